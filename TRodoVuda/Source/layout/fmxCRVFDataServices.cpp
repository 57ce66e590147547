// Document services of the formatted document: repainting its control, the canvas
// transformation of rotated and vertically aligned documents, the point conversions through the
// control, deleting items and whole paragraphs (numbering the hypertext again), the formatting state
// bracket and the after-formatting hook.
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "layout/fmxRodoVuda.h"

#include <exception>

#include "document/fmxRVBack.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "layout/fmxRVScroll.h"
#include "style/fmxRVStyle.h"

namespace {


// The document control that shows Data (its root's), or null.
TCustomRVControl* ParentRVControl(TCustomRVData* Data) {
    return dynamic_cast<TCustomRVControl*>(Data->GetParentControl());
}

}  // namespace

// ---------------------------------------------------------------- canvas transformation

void TCustomRVFormattedData::PrepareTransform(TRVFMXCanvas* RVCanvas, TRVStoreDocTransform& OldState, TRVCoord ExtraX,
    TRVCoord ExtraY, TRVTransformBase Base, TRVCoord DocHeight) {
    if (DocHeight < 0) DocHeight = DocumentHeight;
    TRVCoord HOffs = GetHOffs();
    TRVCoord VOffs = GetVOffs();
    TRVVerticalAlign VAlign;
    if (Base == rvtrbInplaceBackground) {
        // The background of an in-place editor is drawn unaligned; it scrolls with its parent
        // only when that parent is the root document.
        VAlign = rvveraTop;
        TCustomRVData* absParent = GetAbsoluteParentData();
        if (!absParent || !absParent->GetFlags().Contains(rvflRoot)) {
            HOffs = 0;
            VOffs = 0;
        }
    } else {
        VAlign = GetVerticalAlign();
    }
    DoPrepareTransform(RVCanvas, OldState, ExtraX, ExtraY, HOffs, VOffs, GetWidth(), GetHeight(), DocHeight, VAlign,
        Base);
}

void TCustomRVFormattedData::DoPrepareTransform(TRVFMXCanvas* RVCanvas, TRVStoreDocTransform& OldState,
    TRVCoord ExtraX, TRVCoord ExtraY, TRVCoord HOffs, TRVCoord VOffs, TRVCoord Width, TRVCoord Height,
    TRVCoord DocHeight, TRVVerticalAlign VAlign, TRVTransformBase Base) {
    TCustomRVData* parent = GetParentData();
    if (Base == rvtrbRecursive && parent) {
        // The parents' transformations come first; the extras are theirs then.
        if (TCustomRVFormattedData* fparent = RVAsFormatted(parent))
            fparent->PrepareTransform(RVCanvas, OldState, ExtraX, ExtraY, rvtrbRecursive, -1);
        ExtraX = 0;
        ExtraY = 0;
    }
    // A parent that applied a transformation already saved the canvas state to restore.
    const bool writeState = !(Base == rvtrbRecursive && parent && OldState.Used);

    TRVDocRotation rotation;
    switch (Base) {
    case rvtrbRoot:
    case rvtrbRecursive: rotation = GetRealRotation(false); break;
    case rvtrbAbsRoot: rotation = GetRealRotation(true); break;
    case rvtrbInplaceBackground: {
        TCustomRVData* absParent = GetAbsoluteParentData();
        rotation = (absParent ? absParent : this)->GetRealRotation(true);
        break;
    }
    default: rotation = GetRotation(); break;
    }
    const bool ownRotation = GetRotation() != rvrotNone;

    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    if (writeState) OldState.Used = gi && (rotation != rvrotNone || (!parent && ownRotation));
    if (rotation == rvrotNone && (parent || !ownRotation)) return;
    if (!gi) return;

    const bool wasAdvanced = gi->IsAdvancedGraphicsMode(RVCanvas);
    gi->SetGraphicsMode(RVCanvas, true);
    if (writeState) {
        OldState.AdvancedMode = wasAdvanced;
        if (wasAdvanced) gi->GetWorldTransform(RVCanvas, OldState.XForm);
    }
    fmx::TMatrix m;
    RVMakeRotationMatrix(m, rotation, VAlign, DocHeight, Height, Width, VOffs + ExtraY, HOffs + ExtraX);
    if (wasAdvanced)
        gi->ModifyWorldTransform(RVCanvas, m);
    else
        gi->SetWorldTransform(RVCanvas, m);
}

void TCustomRVFormattedData::RestoreTransform(TRVFMXCanvas* RVCanvas, TRVStoreDocTransform& OldState) {
    if (!OldState.Used) return;
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    if (!gi) return;
    if (OldState.AdvancedMode) {
        gi->SetWorldTransform(RVCanvas, OldState.XForm);
    } else {
        // The normal mode has no world transformation: clear it before leaving the advanced
        // mode, so that a back end that keeps the matrix across modes draws unrotated again.
        gi->SetWorldTransform(RVCanvas, fmx::TMatrix{});
        gi->SetGraphicsMode(RVCanvas, false);
    }
}

// ---------------------------------------------------------------- formatting state

void TCustomRVFormattedData::EnterFormattingState() {
    State.Include(rvstSkipFormatting);
    State.Include(rvstFormatting);
}

void TCustomRVFormattedData::LeaveFormattingState() {
    State.Exclude(rvstSkipFormatting);
    State.Exclude(rvstFormatting);
}

void TCustomRVFormattedData::DoAfterFormatting(Integer FirstItemNo, Integer LastItemNo, bool Partial, bool Suppress) {
    (void)Partial;  // a partial reformatting reports its item range like a full one
    if (Suppress) return;
    if (TRVDataRootEvents* events = GetRootEvents()) events->AfterFormatting(this, FirstItemNo, LastItemNo);
}

// ---------------------------------------------------------------- repainting

void TCustomRVFormattedData::Invalidate() {
    if (auto* control = ParentRVControl(this)) control->RepaintControl(true);
}

void TCustomRVFormattedData::Refresh() { Invalidate(); }

void TCustomRVFormattedData::InvalidateRect(const fmx::TRectF& R, bool FromLiveSpelling) {
    (void)FromLiveSpelling;  // only a scaled view would care
    rtl::TObject* control = GetParentControl();
    if (!control) return;
    // R does not follow the rotation or the reversed line order: what it covers may be shown
    // anywhere on the control.
    if (IsRotationUsed() || IsLineOrderReversed()) {
        Invalidate();
        return;
    }
    auto* fcontrol = dynamic_cast<fmx::TControl*>(control);
    TRVStyle* style = GetRVStyle();
    if (fcontrol && fcontrol->Visible() && style) style->GraphicInterface()->InvalidateRect(fcontrol, &R);
}

// ---------------------------------------------------------------- coordinates

fmx::TPointF TCustomRVFormattedData::ClientToScreen(const fmx::TPointF& P) {
    auto* control = ParentRVControl(this);
    return control ? control->ClientToScreen(P) : P;
}

fmx::TPointF TCustomRVFormattedData::ScreenToClient(const fmx::TPointF& P) {
    auto* control = ParentRVControl(this);
    return control ? control->ScreenToClient(P) : P;
}

// ---------------------------------------------------------------- deleting

void TCustomRVFormattedData::DeleteItems(Integer FirstItemNo, Integer Count) {
    Deselect(nullptr, false);
    TCustomRVData::DeleteItems(FirstItemNo, Count);
}

void TCustomRVFormattedData::DeleteParas(Integer FirstItemNo, Integer LastItemNo) {
    if (SharesItems() || FirstItemNo < 0 || LastItemNo < FirstItemNo || LastItemNo >= ItemCount()) return;
    Integer first = 0, last = -1;
    ExpandToPara(FirstItemNo, LastItemNo, first, last);
    // The shown paragraphs around the deleted ones are formatted again.
    Integer first2 = first > 0 ? first - 1 : first;
    Integer last2 = last < ItemCount() - 1 ? last + 1 : last;
    ExpandToNonHiddenParas(first2, last2);
    Integer d1 = -1, d2 = -1, d3 = -1, d4 = -1;
    Item2FirstDrawItem(first, d1);
    Item2LastDrawItem(last, d2);
    Item2FirstDrawItem(first2, d3);
    Item2LastDrawItem(last2, d4);
    const bool formatted = DrawItems && DrawItems->Count() > 0;

    // Deleting deselects, which also drops the focus; the focused item is followed through the
    // deletion instead, so that a focus after the deleted paragraphs stays on its item.
    Integer focused = FocusedItemNo;
    std::exception_ptr failure;
    try {
        DeleteItems(first, last - first + 1);
    } catch (...) {
        // The items are gone even when releasing one failed: the layout still has to follow.
        failure = std::current_exception();
    }
    ShiftIndexAfterDeletion(focused, first, last);
    FocusedItemNo = focused;
    ShiftIndexAfterDeletion(LastDIMovedAbove, d1, d2);
    ShiftIndexAfterDeletion(FClickedDrawItemNo, d1, d2);
    if (formatted) FormatParasExact(d3, d4, first - last - 1, false, false);
    ClearJumps(true);
    Integer startJumpNo = 0;
    BuildJumps(startJumpNo);
    if (failure) std::rethrow_exception(failure);
}

void TCustomRVFormattedData::ShiftIndexAfterDeletion(Integer& Index, Integer First, Integer Last) {
    if (Index < First) return;
    if (Index <= Last)
        Index = -1;
    else
        Index -= Last - First + 1;
}

// ---------------------------------------------------------------- default hooks

void TCustomRVFormattedData::FreeBackgroundThumbnail() {
    TRVBackgroundProperties* background = GetBackground();
    if (background && background->HasThumbnail()) background->FreeThumbnail();
}

void TCustomRVFormattedData::AfterDeleteStyles(TRVDeleteUnusedStylesData* Data) {
    if (auto* editor = dynamic_cast<TCustomRodoVuda*>(GetInplaceEditor()); editor && editor->RVData)
        static_cast<TCustomRVFormattedData*>(editor->RVData.get())->AfterDeleteStyles(Data);
}
