// Sub-documents owned by an item: TRVDataList, the owning list of the formatted documents an
// item holds (a table row is one), and TRVItemFormattedData, a formatted document that lives in
// such a list. Such a document has no settings, events or scrolling of its own: the flags are
// its list's, the style sheet, options and events come from the document that holds the item,
// margins and area sizes are 0 (the owner places it), and scrolling and mouse events go nowhere.
#pragma once

#include <cstdint>

#include "foundation/fmxRVClasses.h"
#include "layout/fmxCRVFData.h"

// The number of the arrangement of item documents (table cells) in their lists, items and
// documents: it changes whenever a document of a list is put into a list or taken out of it, a
// list into its owner's grid, an owner into a document, or such a document is freed. What a
// document keeps of the documents above it (TRVTableCellData::TopCell) holds while it stays.
uint64_t RVItemDataTreeEpoch();
void RVItemDataTreeChanged();

// The owning list of an item's sub-documents.
class TRVDataList : public TRVList {
public:
    String ClassName() const override { return u"TRVDataList"; }
    // The document that holds the owning item; none here (a table row answers its table's).
    virtual TCustomRVData* GetParentRVData() { return nullptr; }

    TRVFlags Flags{rvflTrim, rvflMouseXYAlwaysCorrect, rvflCanUseCustomPPI};
};

namespace rvmsg {
inline constexpr std::string_view ItemFormattedDataFlags = "This method is not supported for TRVItemFormattedData";
}  // namespace rvmsg

class TRVItemFormattedData : public TRVOwnerPlacedRVData<TCustomRVFormattedData> {
public:
    explicit TRVItemFormattedData(TRVDataList* AList) : FList(AList) {}
    String ClassName() const override { return u"TRVItemFormattedData"; }

    // The list's flags (none while detached); setting them raises ERodoVudaError.
    TRVFlags GetFlags() const override { return FList ? FList->Flags : TRVFlags(); }
    void SetFlags(TRVFlags Value) override;

    // A detached document (FList null, in the undo list) has no parent and no root above it.
    TCustomRVData* GetParentData() override { return FList ? FList->GetParentRVData() : nullptr; }
    TCustomRVData* GetAbsoluteParentData() override { return GetParentData(); }
    TCustomRVData* GetRootData() override;
    TCustomRVData* GetAbsoluteRootData() override;

    TRVCoord GetAreaWidth() override { return 0; }
    TRVCoord GetAreaHeight() override { return 0; }
    TRVCoord GetWidth() override { return 0; }
    TRVCoord GetHeight() override { return 0; }
    TRVBackgroundProperties* GetBackground() override { return nullptr; }
    TRVCoord GetVSmallStep() override { return 0; }
    // Converts the rectangle to the absolute root's coordinates and lets it show the rectangle.
    void ShowRectangle(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) override;
    void AdjustVScrollUnits() override {}
    void SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) override {
        (void)AWidth; (void)AHeight; (void)UpdateH; (void)AllowEvents;
    }
    bool IsAssignedRVMouseDown() override { return false; }
    bool IsAssignedRVMouseUp() override { return false; }
    bool IsAssignedJump() override { return false; }
    bool IsAssignedCheckpointVisible() override { return false; }
    void DoRVMouseDown(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoRVMouseUp(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoRVMouseMove(Integer id) override { (void)id; }
    void DoJump(Integer id) override { (void)id; }
    void DoCheckpointVisible(TCheckpointData CheckpointData) override { (void)CheckpointData; }
    Integer GetFirstItemVisible() override { return 0; }
    Integer GetLastItemVisible() override { return ItemCount() - 1; }
    // The I-beam for really vertical text, else the absolute root's normal cursor.
    TCursor GetNormalCursor() override;

    // The list the document is in (its row); set through SetList, which tells the change.
    TRVDataList* FList;
    void SetList(TRVDataList* AList) {
        if (FList == AList) return;
        FList = AList;
        RVItemDataTreeChanged();
    }
};
