// The animator as a picture item sees it. A picture item owns the animator that plays its frames
// (when one plays them at all) and calls only the operations below: rebinding it to the item,
// drawing the current frame, and the frame that export writes instead of the picture. The
// animators themselves (TRVAnimator, layout/fmxRVAnimate) derive from this class: the formatted
// document chooses and makes them (TCustomRVData::UpdateItemAnimator), its root lists them and
// the viewer control's timer plays them.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

namespace fmx {
class TCanvas;
}  // namespace fmx
class TCustomRVData;
class TCustomRVItemInfo;
class TRVFMXCanvas;

class TRVItemAnimator : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVItemAnimator"; }
    // Rebinds the animator to AItem of ARVData (the document stays when ARVData has no layout).
    virtual void AssignItem(TCustomRVData* ARVData, TCustomRVItemInfo* AItem) = 0;
    // Draws the current frame with its top left corner at X, Y.
    virtual void Draw(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, bool Animation, bool ForExport) = 0;
    // The size in pixels of the image that export writes for the item.
    virtual void GetExportImageSize(Integer& Width, Integer& Height) = 0;
    // Draws that image on Canvas.
    virtual void DrawForExport(fmx::TCanvas* Canvas) = 0;
    virtual bool ExportIgnoresScale() const { return false; }
    // Whether DOCX (HTML) saving stores the current frame instead of the picture.
    virtual bool SpecialDocXSaving() const { return false; }
    virtual bool SpecialHTMLSaving() const { return false; }
    virtual bool IsResizable() const { return true; }
};

// Frees Animator (when any) and leaves nil.
inline void RVFreeAnimator(TRVItemAnimator*& Animator) {
    TRVItemAnimator* a = Animator;
    Animator = nullptr;
    delete a;
}
