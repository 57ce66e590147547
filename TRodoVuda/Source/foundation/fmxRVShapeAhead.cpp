#include "foundation/fmxRVShapeAhead.h"

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrInFM.h"

namespace {

// The same font switch as the canvas makes before it shapes.
bool IsCourier(const String& Family) {
    if (Family.size() != 7) return false;
    static const char16_t name[] = u"courier";
    for (std::size_t i = 0; i < 7; ++i) {
        Char c = Family[i];
        if (c >= u'A' && c <= u'Z') c = Char(c + 32);
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace

TRVShapeAhead::TRVShapeAhead(TRVGraphicInterface* GI)
    : FGI(dynamic_cast<TRVFMXGraphicInterface*>(GI)), FActive(FGI != nullptr && fmx::ShapingThreads() > 1) {}

void TRVShapeAhead::Add(TRVFMXCanvas* RVCanvas, const TRVUnicodeString& Text) {
    if (!FActive || !RVCanvas || Text.empty()) return;
    const fmx::TFont* canvasFont = FGI->GetFont(RVCanvas);
    if (!canvasFont) return;
    fmx::TFont font = *canvasFont;
    if (IsCourier(font.Family())) font.SetFamily(u"Courier New");
    const bool rtl = RVCanvas->TextAlignOptions().Contains(rvtaoRTLReading);
    // Its words are added by the platform, for a text it has not measured yet.
    FRequests.push_back({font, Text, rtl});
}

void TRVShapeAhead::Run() {
    if (!FRequests.empty()) {
        fmx::StartShapingAhead(std::move(FRequests));
        FRunning = true;
    }
    FRequests.clear();
}

void TRVShapeAhead::Finish() {
    if (FRunning) fmx::EndShapingAhead();
    FRunning = false;
}

TRVShapeAhead::~TRVShapeAhead() { Finish(); }
