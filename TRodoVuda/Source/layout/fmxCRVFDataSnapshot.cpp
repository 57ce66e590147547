// The formatting snapshot: a formatted layout written to a stream and read back for the same
// items, so that a document can be shown again without formatting it.
//
// Form (little-endian): LastItemFormatted as a 32-bit integer; DocumentWidth, DocumentHeight
// and TextWidth as 32-bit floats; then the draw-item list (TRVDrawLines::SaveToStream, with the
// items' own formatting data). Reading checks the header against the items and rejects
// undefined sizes before the draw items are read; any failure leaves the document unformatted.
#include <cmath>

#include "layout/fmxCRVFData.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {

[[noreturn]] void HeaderError() { throw rtl::EReadError(rtl::msg::ReadError); }

// Puts the selection fields back when the snapshot has been written or writing failed.
class TSelectionKeeper {
public:
    explicit TSelectionKeeper(TCustomRVFormattedData* D)
        : FData(D), FStartNo(D->FSelStartNo), FEndNo(D->FSelEndNo), FStartOffs(D->FSelStartOffs),
          FEndOffs(D->FSelEndOffs) {}
    ~TSelectionKeeper() {
        FData->FSelStartNo = FStartNo;
        FData->FSelEndNo = FEndNo;
        FData->FSelStartOffs = FStartOffs;
        FData->FSelEndOffs = FEndOffs;
    }
    TSelectionKeeper(const TSelectionKeeper&) = delete;
    TSelectionKeeper& operator=(const TSelectionKeeper&) = delete;

private:
    TCustomRVFormattedData* FData;
    Integer FStartNo, FEndNo, FStartOffs, FEndOffs;
};

}  // namespace

void TCustomRVFormattedData::SaveFormattingToStream(rtl::TStream* Stream) {
    auto write = [this, Stream]() {
        Stream->WriteValue<Integer>(LastItemFormatted);
        Stream->WriteValue<float>(static_cast<float>(DocumentWidth));
        Stream->WriteValue<float>(static_cast<float>(DocumentHeight));
        Stream->WriteValue<float>(static_cast<float>(TextWidth));
        DrawItems->SaveToStream(Stream, Items());
    };
    if (GetFlags().Contains(rvflPrinting)) {
        write();
        return;
    }
    TSelectionKeeper keep(this);
    // Collapsed to the start of item 0 (no selection in an empty document).
    if (ItemCount() > 0) {
        FSelStartNo = FSelEndNo = 0;
        FSelStartOffs = FSelEndOffs = GetOffsBeforeItem(0);
    } else {
        FSelStartNo = FSelEndNo = -1;
        FSelStartOffs = FSelEndOffs = 0;
    }
    write();
}

void TCustomRVFormattedData::LoadFormattingFromStream(rtl::TStream* Stream) {
    try {
        const Integer last = Stream->ReadValue<Integer>();
        const float width = Stream->ReadValue<float>();
        const float height = Stream->ReadValue<float>();
        const float textWidth = Stream->ReadValue<float>();
        if (last < -1 || last >= ItemCount()) HeaderError();
        if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(textWidth)) HeaderError();
        DrawItems->LoadFromStream(Stream, Items());
        LastItemFormatted = last;
        DocumentWidth = width;
        DocumentHeight = height;
        TextWidth = textWidth;
    } catch (...) {
        ClearTemporal();
        throw;
    }
}
