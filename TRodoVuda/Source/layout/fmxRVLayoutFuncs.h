// Small helpers that units of layout and of the folders above it share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/fmxRVGrIn.h"
#include "layout/fmxCRVFData.h"

// Data as a formatted document, or null.
inline TCustomRVFormattedData* RVAsFormatted(TCustomRVData* Data) {
    return dynamic_cast<TCustomRVFormattedData*>(Data);
}

// The nearest whole number, ties to the even neighbour (the default rounding mode of the
// floating-point environment).
inline double RVRoundHalfEven(double V) { return std::nearbyint(V); }

// The document reached by following the chosen documents from Data (Data itself when none is
// chosen). Documents nest far less deep than the bound, which only guards against a cycle.
inline TCustomRVData* RVInnermostChosen(TCustomRVData* Data) {
    constexpr int MaxDepth = 1000;
    for (int depth = 0; Data && depth < MaxDepth; ++depth) {
        TCustomRVData* next = Data->GetChosenRVData();
        if (!next || next == Data) break;
        Data = next;
    }
    return Data;
}

// Line fitting shapes a text item's display text whole when it has at most RVLongTextUnits()
// units (RVLongTextUnitsDefault); a longer one (a whole file on one line, a paragraph of
// megabytes) is shaped in windows of about that many units from the read position, each
// measured as the whole text is (every piece as it measures on its own), so that neither time
// nor memory grows beyond the text's own size. Shaping ahead leaves such texts to the pass.
// Tests set a small size to lay short texts out through windows.
inline constexpr Integer RVLongTextUnitsDefault = 32768;
Integer RVLongTextUnits();
void RVSetLongTextUnits(Integer Units);

// Whether T holds a soft hyphen or a non-breaking hyphen: without them (and without capitals
// for display) a text item's display text is its text. The loop is written so that the
// compiler compares many units at once (every character of a document is looked at).
inline bool RVHasHyphenChars(std::u16string_view T) {
    unsigned found = 0;
    for (const char16_t c : T) found |= unsigned(c == 0x00AD) | unsigned(c == 0x2011);
    return found != 0;
}

// The end of the window of Text that starts at From and holds at least Need units (Need <= the
// units after From): RVLongTextUnits() units, or twice Need when that is more, moved past a
// low surrogate so that no pair is cut; the end of the text when the window would reach it.
inline Integer RVTextWindowEnd(std::u16string_view Text, Integer From, Integer Need) {
    const int64_t n = static_cast<int64_t>(Text.size());
    const int64_t span = std::max<int64_t>(RVLongTextUnits(), 2 * int64_t(Need));
    if (n - From <= span) return static_cast<Integer>(n);
    std::size_t end = static_cast<std::size_t>(From + span);
    if (Text[end] >= 0xDC00 && Text[end] <= 0xDFFF) ++end;
    return static_cast<Integer>(end);
}

// Ends the drawing that GI->InitDrawing began on RV when the scope ends, also when drawing raises.
struct TRVDrawingScope {
    TRVGraphicInterface* GI;
    std::unique_ptr<TRVFMXCanvas>& RV;
    bool InPaintMethod;
    ~TRVDrawingScope() { GI->DoneDrawing(RV, InPaintMethod); }
};
