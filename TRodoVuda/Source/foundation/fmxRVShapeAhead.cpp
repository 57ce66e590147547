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

Integer TRVShapeAhead::AddFont(TRVFMXCanvas* RVCanvas) {
    if (!FActive || !RVCanvas) return -1;
    const fmx::TFont* canvasFont = FGI->GetFont(RVCanvas);
    if (!canvasFont) return -1;
    TFontEntry e{*canvasFont, RVCanvas->TextAlignOptions().Contains(rvtaoRTLReading)};
    if (IsCourier(e.Font.Family())) e.Font.SetFamily(u"Courier New");
    e.Font.Resolved();  // once: the requests' copies share it
    FFonts.push_back(std::move(e));
    return Integer(FFonts.size()) - 1;
}

void TRVShapeAhead::Add(Integer Font, TRVUnicodeString Text) {
    if (!FActive || Font < 0 || std::size_t(Font) >= FFonts.size() || Text.empty()) return;
    const TFontEntry& e = FFonts[std::size_t(Font)];
    // Its words are added by the platform, for a text it has not measured yet.
    FRequests.push_back({e.Font, std::move(Text), e.RightToLeft});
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
