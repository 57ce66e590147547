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
    FRequests.push_back({font, Text, rtl});
    for (std::size_t k = 0; k < Text.size();) {
        std::size_t e = k;
        while (e < Text.size() && Text[e] != u' ') ++e;
        if (e > k && e - k < Text.size()) {
            FRequests.push_back({font, Text.substr(k, e - k), rtl});
            if (e < Text.size()) FRequests.push_back({font, Text.substr(k, e + 1 - k), rtl});
        }
        k = e + 1;
    }
}

void TRVShapeAhead::Run() {
    if (!FRequests.empty()) fmx::ShapeTextsAhead(FRequests);
    FRequests.clear();
}
