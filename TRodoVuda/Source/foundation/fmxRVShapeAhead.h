// Shaping ahead of a whole-document formatting pass for the framework drawing back end: the
// texts the pass will measure are collected in the font and reading direction their canvas has
// selected, then shaped together on the platform's worker pool (fmx::ShapeTextsAhead) before
// the pass asks for them. The measurements do not change; only when the work is done does.
#pragma once

#include <vector>

#include "fmx/TextLayout.h"
#include "foundation/fmxRVTypes.h"

class TRVGraphicInterface;
class TRVFMXCanvas;

class TRVShapeAhead {
public:
    // Active only over the framework back end (other back ends measure without shaping).
    explicit TRVShapeAhead(TRVGraphicInterface* GI);
    bool Active() const { return FActive; }
    // The text in RVCanvas's current font and reading direction, as the back end will shape
    // it (the platform adds its words).
    void Add(TRVFMXCanvas* RVCanvas, const TRVUnicodeString& Text);
    // Shapes what was added into the shaped-text cache and forgets it.
    void Run();

private:
    TRVGraphicInterface* FGI = nullptr;
    bool FActive = false;
    std::vector<fmx::TShapeRequest> FRequests;
};
