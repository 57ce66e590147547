#include "tables/fmxRVDataList.h"

#include <atomic>

#include "fmx/Cursor.h"

namespace {
// Documents are arranged on the UI thread only; atomic so that a question from another thread
// reads a whole number.
std::atomic<uint64_t> GItemDataTreeEpoch{1};
}  // namespace

uint64_t RVItemDataTreeEpoch() { return GItemDataTreeEpoch.load(std::memory_order_relaxed); }

void RVItemDataTreeChanged() { GItemDataTreeEpoch.fetch_add(1, std::memory_order_relaxed); }

void TRVItemFormattedData::SetFlags(TRVFlags Value) {
    (void)Value;
    throw ERodoVudaError(rvmsg::ItemFormattedDataFlags);
}

TCustomRVData* TRVItemFormattedData::GetRootData() {
    TCustomRVData* parent = GetParentData();
    return parent ? parent->GetRootData() : this;
}

TCustomRVData* TRVItemFormattedData::GetAbsoluteRootData() {
    TCustomRVData* parent = GetAbsoluteParentData();
    return parent ? parent->GetAbsoluteRootData() : this;
}

void TRVItemFormattedData::ShowRectangle(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) {
    auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
    if (!root || root == this) return;
    // GetOrigin places this document's top-left corner in the absolute root's coordinates.
    TRVCoord x = 0, y = 0;
    GetOrigin(x, y);
    root->ShowRectangle(Left + x, Top + y, Width, Height);
}

TCursor TRVItemFormattedData::GetNormalCursor() {
    if (IsReallyVerticalText()) return fmx::crIBeam;
    auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData());
    return root && root != this ? root->GetNormalCursor() : fmx::crIBeam;
}
