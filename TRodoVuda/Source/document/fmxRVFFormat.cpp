/*
 * Writes a document's layout values as a compact binary block, or as one line of hexadecimal text
 * holding the same block. BlockSize decides the length announced in the header, and SaveToStream
 * then emits exactly those fields, so the two must change together.
 */
#include "document/fmxRVFFormat.h"

#include "document/fmxRVFMisc.h"

// ================================================================ TRVLayoutInfo

namespace {

constexpr Integer kFullLayoutSize = 25;       // six margins and widths, then the direction byte
constexpr Integer kAbortedFieldsSize = 16;    // the two flags, the marker's list and level

}  // namespace

// The possible results are 0, 16, 25 and 41 (25 + 16).
Integer TRVLayoutInfo::BlockSize(bool OnlyPageInfo) const {
    Integer size = OnlyPageInfo ? 0 : kFullLayoutSize;
    if (FirstParaAborted != 0 || LastParaAborted != 0) size += kAbortedFieldsSize;
    return size;
}

void TRVLayoutInfo::SaveToStream(rtl::TStream* Stream, bool IncludeSize, bool OnlyPageInfo) const {
    Integer size = BlockSize(OnlyPageInfo);
    // Built in one buffer so the stream sees a single write.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size) + 12);
    auto put = [&bytes](Integer v) {
        Byte b[4];
        rtl::LittleEndian::Encode(v, b);
        bytes.append(reinterpret_cast<const char*>(b), 4);
    };
    // The leading size counts the two integers after it but not itself: a plain full layout has 25
    // bytes, so 33 is written.
    if (IncludeSize) put(size + 8);
    put(OnlyPageInfo ? 1 : 0);
    put(size);
    if (!OnlyPageInfo) {
        put(LeftMargin);
        put(RightMargin);
        put(TopMargin);
        put(BottomMargin);
        put(MinTextWidth);
        put(MaxTextWidth);
        bytes.push_back(static_cast<char>(BiDiMode));
    }
    if (FirstParaAborted != 0 || LastParaAborted != 0) {
        put(FirstParaAborted);
        put(LastParaAborted);
        put(FirstMarkerListNo);
        put(FirstMarkerLevel);
    }
    Stream->WriteBytes(bytes);
}

void TRVLayoutInfo::SaveTextToStream(rtl::TStream* Stream, bool OnlyPageInfo) const {
    TRVMemoryStream block;
    // The size prefix is left out, since the line end already delimits the block.
    SaveToStream(&block, false, OnlyPageInfo);
    RVWriteLine(Stream, RVEncodeStreamToHex(&block));
}
