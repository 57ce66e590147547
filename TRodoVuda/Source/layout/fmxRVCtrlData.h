// The control data: the formatted document that belongs directly to a control (the base of the
// control's root document). It adds keyboard focus among the focusable items of the document
// (controls of control items, hyperlinks, items inside sub-documents), moving that focus with
// Tab and Shift+Tab, executing the focused item, drawing its focus rectangle, and the painting
// entry of the document area: background and document on the control's canvas, with an error
// text in place of the document when painting fails.
#pragma once

#include "layout/fmxCRVFData.h"

namespace fmx {
class TControl;
}  // namespace fmx

// Which key moves the focus between the focusable items: none, Tab, or Ctrl+Tab.
enum TRVTabNavigationType : Byte { rvtnNone, rvtnTab, rvtnCtrlTab };

class TRVControlData : public TCustomRVFormattedData {
public:
    TRVControlData() = default;
    String ClassName() const override { return u"TRVControlData"; }

    // ---- fields
    // The item holding the keyboard focus inside TopLevelFocusedRVData (this document or a
    // sub-document); -1 and null when none. FocusedItemNo is the item of this document that
    // leads to it.
    Integer TopLevelFocusedItemNo = -1;
    TCustomRVFormattedData* TopLevelFocusedRVData = nullptr;
    // Read by the control's key handling.
    TRVTabNavigationType TabNavigation = rvtnTab;

    // ---- operations
    // Moves the focus to the next (Shift false) or previous focusable item. PrevCtrl is the
    // control that had the focus, or null. A pending rvstDoNotTab swallows this one call.
    // Past the last item the focus goes to the next control in the tab order of the parent
    // control's parent; when there is none, it wraps round to the first (last) item.
    void DoTabNavigation(bool Shift, fmx::TControl* PrevCtrl);
    // The focused item's Execute (the Enter key); nothing without one.
    void ExecuteFocused();
    // The focus rectangle around each draw item of the top-level focused item, when that item
    // asks for one (rvbpXORFocus): the draw item grown by 1 on every side, in this document's
    // client coordinates.
    void DrawFocusedRect(TRVFMXCanvas* RVCanvas);
    // Paints background and document on the control's canvas translated by the clip's top-left
    // corner. Nothing while this document is being formatted (rvstSkipFormatting) or the
    // absolute root is partly reformatted (rvstFormattingPart). A failure of the general
    // exception class is shown as "Error: " and its message (Arial 10, red on white) at the
    // clip's top-left instead of escaping; other exceptions propagate. AClientRect is not read.
    virtual void PaintBuffered(const fmx::TRectF& AClipRect, const fmx::TRectF& AClientRect);

    // ---- overrides
    // The old top-level item loses the focus (when it is still inside its document), then the
    // new focused item, top-level document and item are stored.
    void AdjustFocus(Integer NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData, Integer TopLevelItemNo) override;
    // With draw items, the top-level focus is reset first.
    void ClearTemporal() override;
    void DeleteParas(Integer FirstItemNo, Integer LastItemNo) override;
    // Clears the focus (invalidating when an item had the top-level focus) before deselecting;
    // nothing while already deselecting.
    void Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) override;

private:
    // The top-level focused item drops the focus (when it is still an item of its document).
    void ClearTopLevelFocus();
    void ResetTopLevelFocus() {
        TopLevelFocusedItemNo = -1;
        TopLevelFocusedRVData = nullptr;
    }
};
