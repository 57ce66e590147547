// A small formatting pass for layout tests: formats a whole test document for exactly the text
// width given (the formatting driver, Format_, decides the widths itself from the visible width
// and the document's minimal width, and sizes the document area; tests of line layout want the
// width fixed).
//
// The pass starts as a full formatting pass does (X 0, Y the top margin, draw items appended
// after the existing ones, a structural break pending, no line width yet, the first line not
// finished, no paragraph and no text style selected), with a font cache of its own over the
// canvas given (a fixture handle by default), then calls FormatItem for every shown item, the
// pending tab and the last FinishLine. Draw items of an earlier pass are removed first. Finish runs
// the layout check of the formatting passes (layout/fmxRVLayoutCheck.h) as they do.
#pragma once

#include <memory>

#include "support/RVTestFormattedData.h"

class TRVFontInfoCacheLowResource;

namespace rvtest {

struct TRVTestFormatOptions {
    // The canvas text is measured on (null: the fixture handle FakeCanvas(0)).
    TRVFMXCanvas* Canvas = nullptr;
    // Measure on a reference canvas at 100 times the size (measured values are divided by 100).
    bool UseFormatCanvas = false;
    // What the control would answer for its line length limit and for wrapping.
    Integer MaxLength = 0;
    bool WordWrap = true;
    // The thinnest line of the canvas (fixture handles cannot be asked).
    TRVCoord MinLineWidth = 1;
};

// One pass over a test document, for tests that look at the state between items: the
// constructor prepares the document and the state, Item formats one item (nothing for a
// skipped one), Finish finishes the pending tab and the last line.
class TRVTestFormatPass {
public:
    TRVTestFormatPass(TRVTestFormattedData& ADoc, TRVCoord TextWidth, const TRVTestFormatOptions& Options = {});
    ~TRVTestFormatPass();
    TRVTestFormatPass(const TRVTestFormatPass&) = delete;
    TRVTestFormatPass& operator=(const TRVTestFormatPass&) = delete;
    void Item(Integer ItemNo);
    void Finish();

    TRVFormattingState State;
    TRVScreenAndDevice SaD;
    TRVFMXCanvas* Canvas;

private:
    TRVTestFormattedData& Doc;
    std::unique_ptr<TRVFontInfoCacheLowResource> Cache;
};

// Formats Doc for lines TextWidth wide (DocumentWidth, the width of no-wrap lines, is the same).
void FormatTestDocument(TRVTestFormattedData& Doc, TRVCoord TextWidth, const TRVTestFormatOptions& Options = {});

}  // namespace rvtest
