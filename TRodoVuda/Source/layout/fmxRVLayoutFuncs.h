// Small helpers that units of layout and of the folders above it share.
#pragma once

#include <cmath>
#include <memory>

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

// Ends the drawing that GI->InitDrawing began on RV when the scope ends, also when drawing raises.
struct TRVDrawingScope {
    TRVGraphicInterface* GI;
    std::unique_ptr<TRVFMXCanvas>& RV;
    bool InPaintMethod;
    ~TRVDrawingScope() { GI->DoneDrawing(RV, InPaintMethod); }
};
