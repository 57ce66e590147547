// Field codecs and stream helpers of the native format (RVF): raw string and line writers,
// hexadecimal encoding and decoding, the string-field encoding that keeps CR and LF out of lines,
// the encoders and parsers of header-line fields, and the length-prefixed blocks that carry
// pictures and streamed components. Every item's RVF code, the style sheet's INI encoding and the
// RTF and DOCX writers use them.
#pragma once

#include <functional>
#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVHexBlocks.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/Persistence.h"
#include "style/fmxRVStyle.h"

class TCustomRVData;

// ---------------------------------------------------------------- stream writers
// RVWriteAnsiString (the bytes as they are) and RVWriteLine (the bytes, then CR LF) are declared
// with the style sheet's stream helpers (style/fmxRVStyle.h) and shared with them.

// The UTF-16LE code units of s, 2 bytes each, no terminator.
void RVWriteUnicodeString(rtl::TStream* Stream, const TRVUnicodeString& s);
// A text line of a text record. Every zero code unit (Unicode: s holds UTF-16LE bytes) or zero
// byte becomes "?"; the copy is written as hexadecimal when Unicode and Hex, else unchanged; the
// line ends with CR LF, except Unicode without Hex, which ends with U+2029 (bytes 29 20).
void RVWriteRVFTextLine(rtl::TStream* Stream, const TRVRawByteString& s, bool Unicode, bool Hex);
// The source's size as a 32-bit count, then its whole content.
void RVWriteStreamBlock(rtl::TCustomMemoryStream* Source, rtl::TStream* Stream);
// A new memory stream holding the bytes, positioned at its start.
std::unique_ptr<TRVMemoryStream> RVBytesToMemoryStream(const TRVRawByteString& s);
// A 32-bit placeholder, the component as a component stream (children included), then the count.
void RVWriteControlBlock(rtl::TStream* Stream, rtl::TComponent* Component);

// ---------------------------------------------------------------- pictures

TRVRawByteString RVGraphicToHex(TRVGraphicFM* Graphic);
TRVRawByteString RVGraphicToBytes(TRVGraphicFM* Graphic);
// Loads Graphic from the decoded bytes; answers whether the hexadecimal was valid.
bool RVLoadGraphicFromHex(const TRVRawByteString& Hex, TRVGraphicFM* Graphic);
// A graphic of the format the graphic handler detects in the bytes; null when none matches.
std::unique_ptr<TRVGraphicFM> RVCreateGraphicFromHex(const TRVRawByteString& Hex);
void RVLoadGraphicFromBytes(const TRVRawByteString& s, TRVGraphicFM* Graphic);
std::unique_ptr<TRVGraphicFM> RVCreateGraphicFromBytes(const TRVRawByteString& s);
// Reads a block (a count checked against the bytes left) and creates a graphic from its bytes.
// Stream errors (a short block) raise rtl::EReadError.
std::unique_ptr<TRVGraphicFM> RVReadGraphicBlock(rtl::TStream* Stream);

// ---------------------------------------------------------------- components

TRVRawByteString RVSaveControlToHex(rtl::TComponent* Component);
// Creates an instance of the registered class ClassName into Component when ClassName is given,
// then reads its properties from the component stream. A reading error frees the component
// (and clears it) when FreeOnError, and the answer is False.
// Parent is kept for the callers' sake: the framework has no embedded controls yet, so no
// component takes a parent.
using TRVReaderErrorEvent = std::function<void(rtl::TReader* Reader, const String& Message, bool& Handled)>;
bool RVLoadControlFromHex(const TRVRawByteString& Hex, rtl::TComponent*& Component, const String& ClassName,
    bool FreeOnError, const TRVReaderErrorEvent& OnError, rtl::TComponent* Parent);
bool RVLoadControlFromBytes(const TRVRawByteString& s, rtl::TComponent*& Component, const String& ClassName,
    bool FreeOnError, const TRVReaderErrorEvent& OnError, rtl::TComponent* Parent);

// ---------------------------------------------------------------- header-field encoders

// CR becomes 0x01 and LF 0x02, and back.
TRVRawByteString RVEscapeLineBreaks(const TRVRawByteString& s);
TRVRawByteString RVUnescapeLineBreaks(const TRVRawByteString& s);
// UTF-8 of the text with its line breaks escaped.
TRVRawByteString RVEncodeStringField(const TRVUnicodeString& s);
// Line breaks restored, then UTF-8 decoding (an invalid sequence gives an empty string) or
// conversion from CodePage.
TRVUnicodeString RVDecodeStringField(const TRVRawByteString& s, bool UTF8, TRVCodePage CodePage);
void RVDecodeStringField(const TRVRawByteString& s, bool UTF8, TRVCodePage CodePage, TRVUnicodeString& Result);
// "0" for an empty tag; else the tag quoted with inner quotes doubled, as a string field.
TRVRawByteString RVEncodeTagField(const TRVTag& Tag);
// The text style's name quoted (UseNames, Index >= 0 and not MaxInt), else the decimal Index.
TRVRawByteString RVEncodeTextStyleField(TRVStyle* RVStyle, bool UseNames, Integer Index);
TRVRawByteString RVEncodeParaStyleField(TRVStyle* RVStyle, bool UseNames, Integer Index);
// -1 when ContinuesPara, else ParaNo, by name when the document's root options ask for names.
TRVRawByteString RVEncodeItemParaField(Integer ParaNo, TCustomRVData* RVData, bool ContinuesPara);

// ---------------------------------------------------------------- header-field parsers
// Each works on a cursor into a zero-terminated buffer, never reads past the zero and advances
// the cursor past the field and one following space.

bool RVParseInteger(const char*& P, Integer& Value);
bool RVParseIntegerW(const Char*& P, Integer& Value);
bool RVParseToken(const char*& P, TRVRawByteString& Token);
bool RVParseQuotedField(const char*& P, TRVRawByteString& Value);
// A quoted field when Quoted and a quote is at the cursor, else a token; decoded as a string
// field. An unquoted "0" is the empty tag.
bool RVParseTagField(const char*& P, bool Quoted, bool UTF8Strings, TRVCodePage CodePage, TRVTag& Tag);
// A decimal number, or a quoted name looked up among the styles by exact Name (first match;
// 0 when none). NameUsed tells which form was read.
bool RVParseTextStyleField(const char*& P, TRVStyle* RVStyle, bool UTF8Strings, Integer& StyleNo, bool& NameUsed);
bool RVParseParaStyleField(const char*& P, TRVStyle* RVStyle, bool UTF8Strings, Integer& ParaNo, bool& NameUsed);
