// Selection handles of the root document: which kind is active, when the handles appear, move
// and disappear, and the touch tap that collapses the selection.
#include "layout/fmxRVRVData.h"

#include "layout/fmxRVSelectionHandles.h"
#include "layout/fmxRVSelectionHandlesFM.h"
#include "layout/fmxRodoVuda.h"

namespace {

// The innermost chosen document as a formatted document (null when it is none).
TCustomRVFormattedData* TopLevelChosenFormatted(TCustomRVData* Root) {
    return dynamic_cast<TCustomRVFormattedData*>(Root->GetTopLevelChosenRVData());
}

}  // namespace

// A nested document forwards to the absolute root, so a document tree shares one touch handles
// object, kept in the root's properties. The first successful call makes it and passes it to the
// control through AssignSelectionPoints. The result is null without root properties or a control,
// so callers test it.
TRVFMXSelectionHandles* TRodoVudaRVData::GetFMXSelectionHandles() {
    if (!IsRoot()) {
        TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
        // Comparing with this stops endless recursion when a document that is not the root is
        // returned as its own absolute root.
        return root && root != this ? root->GetFMXSelectionHandles() : nullptr;
    }
    TRVDataRootProperties* props = FRootProperties.get();
    if (!props || !FRodoVuda) return nullptr;
    if (!props->FMXSelectionHandles) {
        props->FMXSelectionHandles.reset(new TRVFMXSelectionHandles(FRodoVuda));
        FRodoVuda->AssignSelectionPoints(props->FMXSelectionHandles.get());
    }
    return props->FMXSelectionHandles.get();
}

// Makes the handles without placing them: UpdateSelectionHandles has to follow, as in
// CreateSelectionHandlesAfterMultiTap. Existing handles are kept.
void TRodoVudaRVData::CreateSelectionHandles(bool EvenForEmptySelection) {
    TRVDataRootProperties* props = GetRootProperties();
    if (!props || props->SelectionHandles) return;
    TRVFMXSelectionHandles* touch = GetFMXSelectionHandles();
    // Valid touch handles take precedence, so the two kinds are not shown together.
    if (touch && touch->IsValid(false)) return;
    if (!EvenForEmptySelection) {
        TCustomRVFormattedData* doc = TopLevelChosenFormatted(this);
        if (!doc || !doc->SelectionExists(false, false)) return;
    }
    props->SelectionHandles.reset(new TRVSelectionHandles());
}

// Tries caret-move mode, then touch selection handles, then the root's own SelectionHandles;
// whatever places handles returns at once, and falling through hides them.
void TRodoVudaRVData::UpdateSelectionHandles(bool EvenForEmptySelection, bool AllowCaretMoveMove) {
    TRVDataRootProperties* props = GetRootProperties();
    if (!props) return;
    TCustomRVFormattedData* doc = TopLevelChosenFormatted(this);
    const bool hasSelection = doc && doc->SelectionExists(false, false);
    TRVFMXSelectionHandles* touch = GetFMXSelectionHandles();
    // This test has to come before the IsValid(false) one, which would switch caret-move mode off
    // again.
    if (GetFlags().Contains(rvflRootEditor) && AllowCaretMoveMove && !hasSelection && touch && touch->IsValid(true)) {
        touch->SetCaretMoveMode(true);
        touch->SetPositions(EvenForEmptySelection);
        return;
    }
    if (touch && touch->IsValid(false)) {
        touch->SetCaretMoveMode(false);
        touch->SetPositions(EvenForEmptySelection);
        return;
    }
    if (TRVSelectionHandles* handles = props->SelectionHandles.get()) {
        // Dragging keeps the handles alive while the selection is empty for a moment, as when one
        // end is dragged onto the other.
        if (doc && (hasSelection || EvenForEmptySelection || handles->Dragging())) {
            handles->RVData = doc;
            // The call fills the six coordinates that CalculatePositions works from; when it
            // fails, control drops to the hiding below instead of using stale values.
            if (doc->GetSelectionBoundsCoords(handles->X1, handles->Top1, handles->Bottom1, handles->X2, handles->Top2,
                    handles->Bottom2)) {
                handles->CalculatePositions();
                return;
            }
        }
    }
    props->HideSelectionHandles();
}

void TRodoVudaRVData::CreateSelectionHandlesAfterMultiTap() {
    if (!IsRoot()) {
        TRVControlData::CreateSelectionHandlesAfterMultiTap();
        return;
    }
    if (!State.Contains(rvstTouchMouseDown)) return;
    TRVFMXSelectionHandles* touch = GetFMXSelectionHandles();
    if (touch && touch->IsValid(false)) {
        touch->SetPositions(false);
        return;
    }
    CreateSelectionHandles(false);
    UpdateSelectionHandles(false, false);
}

// Reads the field instead of calling GetFMXSelectionHandles, so scrolling moves existing touch
// handles but does not create them. The base runs first, so positions are taken after the scroll
// has been processed.
void TRodoVudaRVData::AfterHScroll() {
    TRVControlData::AfterHScroll();
    if (IsRoot() && FRootProperties->FMXSelectionHandles) FRootProperties->FMXSelectionHandles->UpdatePositions();
}

void TRodoVudaRVData::AfterVScroll() {
    TRVControlData::AfterVScroll();
    if (IsRoot() && FRootProperties->FMXSelectionHandles) FRootProperties->FMXSelectionHandles->UpdatePositions();
}

// Runs on the root, where the point goes from absolute to control to document coordinates before
// the hit test. A tap that belongs to a long tap is ignored, which leaves the selection as it was.
void TRodoVudaRVData::DoTap(const fmx::TPointF& APoint) {
    if (!IsRoot()) {
        auto* root = dynamic_cast<TRodoVudaRVData*>(GetAbsoluteRootData());
        if (root && root != this) root->DoTap(APoint);
        return;
    }
    if (State.Contains(rvstLongTap) || !FRodoVuda) return;
    const fmx::TPointF local = FRodoVuda->AbsoluteToLocal(APoint);
    TRVCoord x = local.X, y = local.Y;
    AdjustFromClientCoordinates(x, y);
    TCustomRVFormattedData* doc = nullptr;
    Integer itemNo = -1, offs = 0;
    bool inOwner = false;
    GetItemAtEx(x, y, doc, itemNo, offs, false, true, inOwner, true, true);
    if (doc && itemNo >= 0) {
        // The selection goes to the object GetRVData returns, or to doc itself when that is not
        // formatted data.
        auto* edit = dynamic_cast<TCustomRVFormattedData*>(doc->GetRVData());
        if (!edit) edit = doc;
        TCustomRVFormattedData* target = edit;
        AdjustTapPosition(target, itemNo, offs);
        if (target) {
            // Equal start and end collapse the selection to a caret at the tapped place.
            target->SetSelectionBounds(itemNo, offs, itemNo, offs);
            if (auto* control = dynamic_cast<fmx::TControl*>(target->GetParentControl())) control->SetFocus();
        }
    }
    TRVFMXSelectionHandles* touch = GetFMXSelectionHandles();
    // This also runs when the tap hit no item. Passing true twice allows caret-move mode, which
    // UpdateSelectionHandles picks if nothing is selected.
    if (GetFlags().Contains(rvflRootEditor) && touch && touch->IsValid(true))
        UpdateSelectionHandles(true, true);
    else
        FRootProperties->HideSelectionHandles();
    Invalidate();
}
