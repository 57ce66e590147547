// Shaping ahead of a whole-document formatting pass for the framework drawing back end: the
// texts the pass will measure are collected in the font and reading direction their canvas has
// selected, then shaped on the platform's worker pool (fmx::StartShapingAhead) while the pass
// runs and asks for them in turn. The measurements do not change; only when the work is done
// does.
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
    // RVCanvas's current font and reading direction, as the back end will shape in them, kept
    // for the texts added in them (-1: nothing is shaped ahead).
    Integer AddFont(TRVFMXCanvas* RVCanvas);
    // A text in a font AddFont kept, unless the shaped-text cache holds it already. Lasting: the
    // text stays where it is, unchanged, until Finish (an item's own text: viewed, not copied);
    // otherwise (a text made for display) it is copied.
    void Add(Integer Font, std::u16string_view Text, bool Lasting = false);
    // Room for at most Texts texts to be added, made at once (the list of a document's texts
    // does not grow step by step into fresh memory).
    void Reserve(Integer Texts);
    // Starts shaping what was added on the worker pool and forgets it; the formatting pass
    // that follows takes the texts from the workers as it asks for them.
    void Run();
    // Waits for the workers and leaves what they shaped in the shaped-text cache (at the end of
    // the pass; also when the object goes).
    void Finish();
    ~TRVShapeAhead();
    TRVShapeAhead(const TRVShapeAhead&) = delete;
    TRVShapeAhead& operator=(const TRVShapeAhead&) = delete;

private:
    // The pass over the whole document, over every back end: the platform keeps only the short
    // texts it shapes (fmx::TShapingPass), so a document's shaped text is not held as a whole.
    fmx::TShapingPass FPass;
    TRVGraphicInterface* FGI = nullptr;
    bool FActive = false;
    bool FRunning = false;
    fmx::TShapeRequests FRequests;  // the fonts kept are its fonts
    std::vector<bool> FRightToLeft;  // the reading direction of each
};
