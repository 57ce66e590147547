// Plain-text files of the main window: the encoding of text read from a file or stream is
// detected (and kept, so that the file is written back the way it came), and a document is
// written as text in a chosen encoding.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Classes.h"
#include "rtl/Types.h"

class TCustomRodoVuda;

// The encodings a text document is read and written in.
enum TTextEncoding {
    teANSI,     // the system's 8-bit text: UTF-8 without a byte-order mark (the text of Linux)
    teUTF8,     // UTF-8 after its byte-order mark
    teUTF16LE,  // UTF-16 little-endian after its byte-order mark
    teUTF16BE,  // UTF-16 big-endian after its byte-order mark
    teWindows1252  // the engine's 8-bit page for bytes that are no valid UTF-8
};

// The encoding of text bytes: a byte-order mark (UTF-8, UTF-16 LE or BE); else UTF-16 LE when
// the bytes look like UTF-16 (RVTestStreamUnicode: even size and FF FE / FE FF first, or a zero
// byte among the first 502); else UTF-8 without mark (teANSI) when they are valid UTF-8
// (nothing but ASCII too); else code page 1252.
TTextEncoding DetectTextEncoding(std::string_view Bytes);

// The text of Bytes read in Encoding, without a byte-order mark. What is no character (a
// malformed UTF-8 sequence, a lone UTF-16 surrogate, a last odd byte of UTF-16) reads as U+FFFD.
String DecodeText(std::string_view Bytes, TTextEncoding Encoding);

// The bytes that write Text in Encoding: the byte-order mark of the Unicode encodings (none for
// teANSI), then the text. teWindows1252 becomes UTF-8 (teANSI) when the page cannot hold every
// character of Text, so no character is silently lost; Used tells which encoding was written.
std::string EncodeText(const String& Text, TTextEncoding Encoding, TTextEncoding* Used = nullptr);

// How a text file ends its lines.
enum TTextLineBreak {
    tlbLF,    // LF (the text of Linux, and of new files)
    tlbCRLF,  // CR LF
    tlbCR     // CR alone
};

// The first line break of Text; tlbLF for a text without one.
TTextLineBreak DetectLineBreak(const String& Text);
// Text with every line break (CR LF, LF CR, CR, LF: as the text reader pairs them) written as
// Break.
String ConvertLineBreaks(const String& Text, TTextLineBreak Break);

// Whether Bytes are text in the encoding DetectTextEncoding finds: no NUL character, no control
// character but tab, line feed, vertical tab, form feed, carriage return, escape and the old
// end-of-file mark (Ctrl+Z); UTF-16 of an even number of bytes (a lone surrogate is damage
// that reads as U+FFFD, not binary data); 8-bit bytes defined in code page 1252. Binary files
// (pictures, archives, programs) fail it.
bool IsTextContent(std::string_view Bytes);

// Reads the whole stream (from its start) into the editor as text: encoding detected as
// DetectTextEncoding says, text style 0, paragraph style 0, a paragraph per line. Encoding is
// the detected one and LineBreak (when given) the first line break of the text; on failure
// Encoding is teANSI and nothing is loaded. Bytes that are no text (IsTextContent) fail.
bool LoadTextFileFromStream(TCustomRodoVuda& Editor, rtl::TStream* Stream, TTextEncoding& Encoding,
    TTextLineBreak* LineBreak = nullptr);

// Writes the document's plain text (whole document, non-text items as their text forms, lines
// of width 80, paragraphs separated by LineBreak) to the stream in Encoding. Nothing is written
// when the text cannot be made; any failure answers false.
bool SaveTextFileToStream(TCustomRodoVuda& Editor, rtl::TStream* Stream, TTextEncoding Encoding,
    TTextEncoding* Used = nullptr, TTextLineBreak LineBreak = tlbCRLF);

// SaveTextFileToStream into the file: the complete text replaces the old file in one step, so
// a failure leaves the file as it was.
bool SaveTextFile(TCustomRodoVuda& Editor, const String& FileName, TTextEncoding Encoding,
    TTextEncoding* Used = nullptr, TTextLineBreak LineBreak = tlbCRLF);
