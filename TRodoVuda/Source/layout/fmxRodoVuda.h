// The viewer control. What exists so far is the least that the root events bound to a control
// need: the control's style sheet and its flag for a picture that could not be imported. The
// control's construction, properties, events and operations come with the viewer itself.
#pragma once

#include "layout/fmxRVScroll.h"

class TCustomRodoVuda : public TRVScroller {
public:
    String ClassName() const override { return u"TCustomRodoVuda"; }
    // The style sheet (not owned).
    TRVStyle* Style() const { return FStyle; }
    void SetStyle(TRVStyle* Value) { FStyle = Value; }
    // Set by an application's picture-import handler for a picture it could not read.
    bool CurPictureInvalid = false;

    // ---- building, formatting and item access (fmxRodoVudaBuild.cpp)
    // ---- end of building, formatting and item access

    // ---- document area and document property (fmxRodoVudaDocArea.cpp)
    // ---- end of document area and document property

protected:
    TRVStyle* FStyle = nullptr;
};
