// Document services of the formatted document: repainting, the canvas transformation of rotated
// and vertically aligned documents, the formatting state bracket and the after-formatting hook.
#include "layout/fmxCRVFData.h"

#include "foundation/fmxRVDrawFuncs.h"
#include "style/fmxRVStyle.h"

namespace {

TCustomRVFormattedData* AsFormatted(TCustomRVData* Data) { return dynamic_cast<TCustomRVFormattedData*>(Data); }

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
        if (TCustomRVFormattedData* fparent = AsFormatted(parent))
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
