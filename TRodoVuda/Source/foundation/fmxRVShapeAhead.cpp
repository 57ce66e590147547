#include "foundation/fmxRVShapeAhead.h"

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrInFM.h"

TRVShapeAhead::TRVShapeAhead(TRVGraphicInterface* GI)
    : FGI(dynamic_cast<TRVFMXGraphicInterface*>(GI)), FActive(FGI != nullptr && fmx::ShapingThreads() > 1) {}

Integer TRVShapeAhead::AddFont(TRVFMXCanvas* RVCanvas) {
    if (!FActive || !RVCanvas) return -1;
    const fmx::TFont* canvasFont = FGI->GetFont(RVCanvas);
    if (!canvasFont) return -1;
    fmx::TFont font = *canvasFont;
    RVSwitchCourierFont(font);  // as the canvas does before it shapes
    font.Resolved();  // once, for every text's look-up in the cache
    FRightToLeft.push_back(RVCanvas->TextAlignOptions().Contains(rvtaoRTLReading));
    return Integer(FRequests.AddFont(font));
}

void TRVShapeAhead::Add(Integer Font, std::u16string_view Text, bool Lasting) {
    if (!FActive || Font < 0 || std::size_t(Font) >= FRequests.Fonts.size() || Text.empty()) return;
    const std::size_t f = std::size_t(Font);
    // A text shaped before (the document formatted again) costs a look-up, not a copy.
    if (fmx::IsTextShaped(FRequests.Fonts[f], Text, FRightToLeft[f])) return;
    if (Lasting)
        FRequests.AddView(f, Text, FRightToLeft[f]);
    else
        FRequests.Add(f, Text, FRightToLeft[f]);
}

void TRVShapeAhead::Reserve(Integer Texts) {
    if (FActive && Texts > 0) FRequests.Reserve(std::size_t(Texts));
}

void TRVShapeAhead::Run() {
    if (!FRequests.Empty()) {
        fmx::StartShapingAhead(std::move(FRequests));
        FRunning = true;
    }
    FRequests = {};
    FRightToLeft.clear();
}

void TRVShapeAhead::Finish() {
    if (FRunning) fmx::EndShapingAhead();
    FRunning = false;
}

TRVShapeAhead::~TRVShapeAhead() { Finish(); }
