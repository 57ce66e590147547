#include "TextFileFunc.h"

#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "os/CodePages.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

namespace {

bool StartsWith(std::string_view Bytes, std::string_view Mark) { return Bytes.substr(0, Mark.size()) == Mark; }

constexpr std::string_view kBOMUTF8 = "\xEF\xBB\xBF", kBOMUTF16LE = "\xFF\xFE", kBOMUTF16BE = "\xFE\xFF";

String FromUTF16(std::string_view Bytes, bool BigEndian) {
    String r;
    r.reserve(Bytes.size() / 2);
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(Bytes[BigEndian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(Bytes[BigEndian ? i : i + 1]);
        r.push_back(char16_t(lo | (hi << 8)));
    }
    // A last odd byte is no character.
    if (Bytes.size() % 2) r.push_back(u'\xFFFD');
    // Nor is a surrogate without its partner: U+FFFD takes its place, as the UTF-8 decoder gives
    // for a malformed sequence, so a damaged file still opens with its readable text.
    for (size_t k = 0; k < r.size(); ++k) {
        if (!rtl::IsHighSurrogate(r[k]) && !rtl::IsLowSurrogate(r[k])) continue;
        if (rtl::IsHighSurrogate(r[k]) && k + 1 < r.size() && rtl::IsLowSurrogate(r[k + 1])) ++k;
        else r[k] = u'\xFFFD';
    }
    return r;
}

std::string ToUTF16(const String& Text, bool BigEndian) {
    std::string r;
    r.reserve(Text.size() * 2);
    for (char16_t c : Text) {
        const char lo = char(c & 0xFF), hi = char(c >> 8);
        r.push_back(BigEndian ? hi : lo);
        r.push_back(BigEndian ? lo : hi);
    }
    return r;
}

}  // namespace

TTextEncoding DetectTextEncoding(std::string_view Bytes) {
    if (StartsWith(Bytes, kBOMUTF8)) return teUTF8;
    if (StartsWith(Bytes, kBOMUTF16LE)) return teUTF16LE;
    if (StartsWith(Bytes, kBOMUTF16BE)) return teUTF16BE;
    rtl::TBytesStream stream(Bytes);
    if (RVTestStreamUnicode(&stream) == 1) return teUTF16LE;
    String unused;
    if (rtl::TryUTF8Decode(Bytes, unused)) return teANSI;
    return teWindows1252;
}

String DecodeText(std::string_view Bytes, TTextEncoding Encoding) {
    switch (Encoding) {
        case teUTF8:
        case teANSI:
            if (StartsWith(Bytes, kBOMUTF8)) Bytes.remove_prefix(kBOMUTF8.size());
            return rtl::UTF8DecodeLenient(Bytes);
        case teUTF16LE:
            if (StartsWith(Bytes, kBOMUTF16LE)) Bytes.remove_prefix(2);
            return FromUTF16(Bytes, false);
        case teUTF16BE:
            if (StartsWith(Bytes, kBOMUTF16BE)) Bytes.remove_prefix(2);
            return FromUTF16(Bytes, true);
        case teWindows1252: {
            String r;
            os::MultiByteToWide(1252, Bytes, r);
            return r;
        }
    }
    return {};
}

std::string EncodeText(const String& Text, TTextEncoding Encoding, TTextEncoding* Used) {
    if (Used) *Used = Encoding;
    switch (Encoding) {
        case teANSI: return rtl::UTF8Encode(Text);
        case teUTF8: return std::string(kBOMUTF8) + rtl::UTF8Encode(Text);
        case teUTF16LE: return std::string(kBOMUTF16LE) + ToUTF16(Text, false);
        case teUTF16BE: return std::string(kBOMUTF16BE) + ToUTF16(Text, true);
        case teWindows1252: {
            std::string r;
            bool lost = false;
            if (os::WideToMultiByte(1252, Text, r, &lost) && !lost) return r;
            // The page cannot hold every character: UTF-8 keeps them all.
            if (Used) *Used = teANSI;
            return rtl::UTF8Encode(Text);
        }
    }
    return {};
}

TTextLineBreak DetectLineBreak(const String& Text) {
    const size_t at = Text.find_first_of(u"\r\n");
    if (at == String::npos || Text[at] == u'\n') return tlbLF;
    return at + 1 < Text.size() && Text[at + 1] == u'\n' ? tlbCRLF : tlbCR;
}

String ConvertLineBreaks(const String& Text, TTextLineBreak Break) {
    const std::u16string_view lineBreak = Break == tlbCRLF ? u"\r\n" : Break == tlbCR ? u"\r" : u"\n";
    String r;
    r.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i];
        if (c != u'\r' && c != u'\n') {
            r.push_back(c);
            continue;
        }
        // CR LF and LF CR are one break, as the text reader takes them.
        if (i + 1 < Text.size() && (Text[i + 1] == u'\r' || Text[i + 1] == u'\n') && Text[i + 1] != c) ++i;
        r.append(lineBreak);
    }
    return r;
}

namespace {

bool IsTextCharacter(char16_t C) {
    if (C >= 0x20 && C != 0x7F) return true;
    switch (C) {
        case u'\t': case u'\n': case 0x0B: case 0x0C: case u'\r': case 0x1A: case 0x1B: return true;
        default: return false;
    }
}

}  // namespace

namespace {

// Whether Bytes, whose encoding is Encoding and which decode to Text, hold text only.
bool IsTextOf(std::string_view Bytes, TTextEncoding Encoding, const String& Text) {
    if (Encoding == teWindows1252) {
        // The five bytes that code page 1252 leaves undefined, and the control characters.
        for (unsigned char b : Bytes)
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || !IsTextCharacter(char16_t(b)))
                return false;
        return true;
    }
    if ((Encoding == teUTF16LE || Encoding == teUTF16BE) && Bytes.size() % 2) return false;
    // The decoders give U+FFFD for what is no character (a malformed UTF-8 sequence, a lone
    // UTF-16 surrogate): damaged text is still text.
    for (const char16_t c : Text)
        if (!IsTextCharacter(c)) return false;
    return true;
}

}  // namespace

bool IsTextContent(std::string_view Bytes) {
    const TTextEncoding encoding = DetectTextEncoding(Bytes);
    return IsTextOf(Bytes, encoding, encoding == teWindows1252 ? String() : DecodeText(Bytes, encoding));
}

bool LoadTextFileFromStream(TCustomRodoVuda& Editor, rtl::TStream* Stream, TTextEncoding& Encoding,
    TTextLineBreak* LineBreak) {
    Encoding = teANSI;
    if (LineBreak) *LineBreak = tlbLF;
    try {
        Stream->SetPosition(0);
        std::string bytes = Stream->ReadRemainingBytes();
        const TTextEncoding detected = DetectTextEncoding(bytes);
        // The text is decoded once and handed to the editor as it is (a file of many megabytes
        // is not copied again on its way).
        const String text = DecodeText(bytes, detected);
        // Binary bytes are never shown as text (and so never written back as text).
        if (!IsTextOf(bytes, detected, text)) return false;
        std::string().swap(bytes);
        Editor.AddTextNLW(text, 0, 0, 0, false);
        Encoding = detected;
        if (LineBreak) *LineBreak = DetectLineBreak(text);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        Encoding = teANSI;
        return false;
    }
}

namespace {

// The document's plain text, lines broken by LineBreak (the text writer breaks them by CR LF).
bool DocumentText(TCustomRodoVuda& Editor, String& Text, TTextLineBreak LineBreak) {
    rtl::TBytesStream buffer;
    if (!Editor.SaveTextToStreamW(String(), &buffer, 80, false, false, false)) return false;
    Text = FromUTF16(buffer.Bytes(), false);
    if (LineBreak != tlbCRLF) Text = ConvertLineBreaks(Text, LineBreak);
    return true;
}

}  // namespace

bool SaveTextFileToStream(TCustomRodoVuda& Editor, rtl::TStream* Stream, TTextEncoding Encoding, TTextEncoding* Used,
    TTextLineBreak LineBreak) {
    try {
        String text;
        if (!DocumentText(Editor, text, LineBreak)) return false;
        Stream->WriteBytes(EncodeText(text, Encoding, Used));
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool SaveTextFile(TCustomRodoVuda& Editor, const String& FileName, TTextEncoding Encoding, TTextEncoding* Used,
    TTextLineBreak LineBreak) {
    try {
        String text;
        if (!DocumentText(Editor, text, LineBreak)) return false;
        return rtl::WriteFileSafely(FileName, EncodeText(text, Encoding, Used));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}
