/*
 * Converts bytes and UTF-16 text to hexadecimal digits and back, and writes pictures as blocks
 * preceded by their byte count. Encoders size the result first and fill it by index, while
 * decoders check the length before sizing the output and then stop at the first bad digit. A block
 * is written in two passes: a zero count goes out first, then the data, and the count is patched
 * once the end position is known.
 */
#include "foundation/fmxRVHexBlocks.h"

#include "rtl/SysUtils.h"

using rtl::TStream;

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) { return rtl::HexDigitValue(static_cast<unsigned char>(c)); }

}  // namespace

// ---------------------------------------------------------------- hexadecimal

static TRVRawByteString EncodeHex(const Byte* p, size_t n) {
    TRVRawByteString r;
    r.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // The high half goes first, so byte 0x3F becomes "3F".
        r[2 * i] = kHexDigits[p[i] >> 4];
        r[2 * i + 1] = kHexDigits[p[i] & 15];
    }
    return r;
}

TRVRawByteString RVEncodeStreamToHex(rtl::TCustomMemoryStream* Stream) {
    return EncodeHex(static_cast<const Byte*>(Stream->Memory()), static_cast<size_t>(Stream->Size()));
}

TRVRawByteString RVEncodeBytesToHex(const TRVRawByteString& s) {
    return EncodeHex(reinterpret_cast<const Byte*>(s.data()), s.size());
}

template <class TStreamT>
static bool DecodeHexToStream(const TRVRawByteString& Hex, TStreamT* Stream) {
    if (Hex.size() % 2 != 0) return false;
    Stream->SetSize(static_cast<Int64>(Hex.size() / 2));
    Byte* p = static_cast<Byte*>(Stream->Memory());
    for (size_t i = 0; i < Hex.size(); i += 2) {
        int h = HexValue(Hex[i]), l = HexValue(Hex[i + 1]);
        // The stream already has its final size here and holds the pairs decoded so far, so its
        // content is meaningful only when the result is true.
        if (h < 0 || l < 0) return false;
        p[i / 2] = static_cast<Byte>(h * 16 + l);
    }
    return true;
}

bool RVDecodeHexToStream(const TRVRawByteString& Hex, rtl::TMemoryStream* Stream) { return DecodeHexToStream(Hex, Stream); }
bool RVDecodeHexToStream(const TRVRawByteString& Hex, TRVMemoryStream* Stream) { return DecodeHexToStream(Hex, Stream); }

bool RVDecodeHexToString(const TRVRawByteString& Hex, TRVRawByteString& Result) {
    // Clearing comes before Hex is read, so Hex and Result must be different strings.
    Result.clear();
    if (Hex.size() % 2 != 0) return false;
    Result.resize(Hex.size() / 2);
    for (size_t i = 0; i < Hex.size(); i += 2) {
        int h = HexValue(Hex[i]), l = HexValue(Hex[i + 1]);
        if (h < 0 || l < 0) return false;
        Result[i / 2] = static_cast<char>(h * 16 + l);
    }
    return true;
}

void RVEncodeUnicodeToHex(const TRVUnicodeString& s, TRVRawByteString& Result) {
    Result.resize(s.size() * 4);
    // The shifts run 12, 8, 4, 0, so 0x0041 gives "0041".
    for (size_t i = 0; i < s.size(); ++i)
        for (int k = 0; k < 4; ++k) Result[4 * i + k] = kHexDigits[(s[i] >> (12 - 4 * k)) & 15];
}

void RVEncodeUnicodeToHexW(const TRVUnicodeString& s, TRVUnicodeString& Result) {
    TRVRawByteString r;
    RVEncodeUnicodeToHex(s, r);
    Result.assign(r.begin(), r.end());
}

bool RVDecodeHexToUnicode(const TRVRawByteString& Hex, TRVUnicodeString& Result) {
    Result.clear();
    if (Hex.size() % 4 != 0) return false;
    Result.resize(Hex.size() / 4);
    for (size_t i = 0; i < Result.size(); ++i) {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = HexValue(Hex[4 * i + k]);
            if (d < 0) {
                Result.clear();
                return false;
            }
            v = v * 16 + static_cast<unsigned>(d);
        }
        Result[i] = static_cast<Char>(v);
    }
    return true;
}

// ---------------------------------------------------------------- length-prefixed blocks

void RVPatchBlockCount(TStream* Stream, Int64 PlaceholderPos) {
    Int64 endPos = Stream->Position();
    // The 4 is the size of the count itself: a placeholder at 10 and an end at 20 give 6. The
    // stream must stand at the block's end on entry.
    Integer count = static_cast<Integer>(endPos - PlaceholderPos - 4);
    Stream->SetPosition(PlaceholderPos);
    Stream->WriteValue<Integer>(count);
    Stream->SetPosition(endPos);
}

void RVWriteGraphicBlock(TStream* Stream, TRVGraphicFM* Graphic) {
    // Taken before the placeholder is written, because that write moves the end. When appending,
    // the later seek makes the count reach the stream's end wherever SaveToStream left the
    // position; when overwriting inside a stream, that position itself marks the block's end.
    bool atEnd = Stream->Position() >= Stream->Size();
    Int64 placeholder = Stream->Position();
    Stream->WriteValue<Integer>(0);
    if (Graphic) Graphic->SaveToStream(Stream, true);
    if (atEnd) Stream->Seek(0, rtl::soEnd);
    RVPatchBlockCount(Stream, placeholder);
}
