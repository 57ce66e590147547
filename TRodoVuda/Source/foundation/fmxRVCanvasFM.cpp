#include "foundation/fmxRVCanvasFM.h"

#include <algorithm>
#include <cmath>

#include "foundation/fmxRVFuncs.h"

namespace {

const String SampleText = u"Wg";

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

void RVSwitchCourierFont(fmx::TFont& Font) {
    if (IsCourier(Font.Family())) Font.SetFamily(u"Courier New");
}

TRVFMXCanvasFactory RVFMXCanvasSkiaClass = &RVCreateFMXCanvasSkia;

std::unique_ptr<TRVFMXCanvas> RVCreateFMXCanvasSkia(fmx::TCanvas* ACanvas, TRVColor AFontColor) {
    return std::make_unique<TRVFMXCanvasSkia>(ACanvas, AFontColor);
}

TRVFMXCanvas::TRVFMXCanvas(fmx::TCanvas* ACanvas, TRVColor AFontColor) : FCanvas(ACanvas), FFontColor(AFontColor) {}

TRVFMXCanvas::~TRVFMXCanvas() = default;

fmx::TFont& TRVFMXCanvas::CanvasFont() { return FCanvas ? FCanvas->Font() : FNoCanvasFont; }

fmx::TFont& TRVFMXCanvas::ShapingFont() {
    fmx::TFont& font = CanvasFont();
    RVSwitchCourierFont(font);
    return font;
}

// ---------------------------------------------------------------- virtual operations

// The line metrics of the font's tables (fmx::TFontMetrics::Line*), where it has them, become
// the outline metrics' typographic ascent, descent and line gap, with bit 7 of the selection
// flags set: lines are spaced by them (ascender + descender + line gap, the gap above the text),
// not by the rounded ascent and descent of the font engine.
static void RVPutFontLineMetrics(TRVFMXOutlineTextmetric& OTM, const fmx::TFont& Font) {
    const fmx::TFontMetrics m = fmx::GetFontMetrics(Font);
    if (!m.LineValid) return;
    OTM.otmAscent = m.LineAscent;
    OTM.otmDescent = -m.LineDescent;
    OTM.otmLineGap = m.LineGap;
    OTM.otmfsSelection |= 0x80;
}


std::unique_ptr<fmx::TTextLayout> TRVFMXCanvas::NewTextLayout() { return std::make_unique<fmx::TTextLayout>(); }

void TRVFMXCanvas::GetTextMetrics(TRVFMXTextMetric& ATextMetric, fmx::TTextLayout* ATextLayout) {
    std::unique_ptr<fmx::TTextLayout> own;
    if (!ATextLayout) {
        own = CreateTextLayout(SampleText, 0, 0, true);
        ATextLayout = own.get();
    }
    ATextMetric = TRVFMXTextMetric();
    ATextMetric.tmHeight = ATextLayout->TextRect().Height();
    ATextMetric.tmAscent = fmx::GetFontMetrics(ATextLayout->Font()).Ascent;
    ATextMetric.tmDescent = ATextMetric.tmHeight - ATextMetric.tmAscent;
}

void TRVFMXCanvas::GetOutlineTextMetrics(TRVFMXOutlineTextmetric& OTM, fmx::TTextLayout* ATextLayout) {
    std::unique_ptr<fmx::TTextLayout> own;
    if (!ATextLayout) {
        own = CreateTextLayout(SampleText, 0, 0, true);
        ATextLayout = own.get();
    }
    OTM = TRVFMXOutlineTextmetric();
    GetTextMetrics(OTM.otmTextMetrics, ATextLayout);
    const TRVFMXTextMetric& tm = OTM.otmTextMetrics;
    const TRVCoord F = ATextLayout->Font().Size();
    OTM.otmptSubscriptSize = {0, F * 2 / 3};
    OTM.otmptSuperscriptSize = {0, F * 2 / 3};
    OTM.otmptSubscriptOffset = {0, tm.tmDescent};
    OTM.otmptSuperscriptOffset = {0, tm.tmHeight * 3 / 4};
    OTM.otmfsSelection = 0;
    OTM.otmAscent = tm.tmAscent;
    OTM.otmDescent = -tm.tmDescent;
    OTM.otmLineGap = 0;
    const TRVCoord u = RVGetUnderlineWidth(F);
    OTM.otmsUnderscoreSize = u;
    OTM.otmsUnderscorePosition = -u / 2;
    OTM.otmsStrikeoutSize = u;
    OTM.otmsStrikeoutPosition = (tm.tmAscent + u) / 2;
    RVPutFontLineMetrics(OTM, ATextLayout->Font());
}

void TRVFMXCanvas::SetPenAntiAliasing(bool) {}
bool TRVFMXCanvas::DrawJustifiedText(fmx::TTextLayout*, TRVCoord) { return false; }
Integer TRVFMXCanvas::GetPenAntiAliasing() { return 0; }
void TRVFMXCanvas::RestorePenAntiAliasing(Integer) {}
bool TRVFMXCanvas::FastImageScaling() { return false; }
bool TRVFMXCanvas::NeedsLinePatternOffset() { return true; }
bool TRVFMXCanvas::SupportsJustifiedText() { return false; }
bool TRVFMXCanvas::CanBeAssignedToBitmap() { return true; }

// ---------------------------------------------------------------- text layouts

TFillTextFlags TRVFMXCanvas::GetFillTextFlags() const {
    TFillTextFlags flags;
    if (FTextAlignOptions.Contains(rvtaoRTLReading)) flags.Include(ftRightToLeft);
    return flags;
}

void TRVFMXCanvas::SetTextSource(const Char* Piece, Integer PieceLength, std::u16string_view Whole, Integer Offset) {
    FSourcePiece = Piece && PieceLength > 0 && Offset >= 0 ? Piece : nullptr;
    FSourcePieceLength = PieceLength;
    FSourceWhole = Whole;
    FSourceOffset = Offset;
}

fmx::TShapedText TRVFMXCanvas::ShapeFromSource(const Char* At, std::u16string_view S) {
    if (!FSourcePiece || !At || S.empty() || At < FSourcePiece ||
        std::size_t(At - FSourcePiece) + S.size() > std::size_t(FSourcePieceLength))
        return {};
    const std::size_t at = std::size_t(FSourceOffset) + std::size_t(At - FSourcePiece);
    if (at > FSourceWhole.size() || S.size() > FSourceWhole.size() - at || FSourceWhole.substr(at, S.size()) != S)
        return {};
    return fmx::ShapedPiece(ShapingFont(), FSourceWhole, at, S.size(), FTextAlignOptions.Contains(rvtaoRTLReading));
}

std::unique_ptr<fmx::TTextLayout> TRVFMXCanvas::CreateTextLayout(const String& S, TRVCoord Left, TRVCoord Top,
                                                                 bool AdjustCoord, const Char* At) {
    const fmx::TFont& font = ShapingFont();
    std::unique_ptr<fmx::TTextLayout> layout = NewTextLayout();
    const bool rtl = FTextAlignOptions.Contains(rvtaoRTLReading);
    layout->SetTopLeft({Left, Top});
    layout->SetMaxSize({65535, 65535});
    layout->SetText(S);
    layout->SetFont(font);
    layout->SetColor(FFontColor);
    layout->SetWordWrap(false);
    layout->SetVerticalAlign(fmx::taLeading);
    layout->SetHorizontalAlign(rtl ? fmx::taTrailing : fmx::taLeading);
    layout->SetRightToLeft(rtl);
    if (At) layout->SetShape(ShapeFromSource(At, S));
    if (AdjustCoord) layout->SetTopLeft({Left + GetTextXShift(layout.get()), Top});
    return layout;
}

void TRVFMXCanvas::MergeTouchingRects(std::vector<fmx::TRectF>& Rects) {
    for (std::size_t i = 0; i < Rects.size(); ++i) {
        std::size_t k = i + 1;
        while (k < Rects.size()) {
            if (RVSameCoord(Rects[k].Right, Rects[i].Left)) {
                Rects[i].Left = Rects[k].Left;
                Rects.erase(Rects.begin() + std::ptrdiff_t(k));
            } else if (RVSameCoord(Rects[k].Left, Rects[i].Right)) {
                Rects[i].Right = Rects[k].Right;
                Rects.erase(Rects.begin() + std::ptrdiff_t(k));
            } else {
                ++k;
            }
        }
    }
}

TRVCoord TRVFMXCanvas::GetTextXShift(fmx::TTextLayout* ATextLayout) {
    if (!ATextLayout) return 0;
    std::vector<fmx::TRectF> region = ATextLayout->RegionForRange(0, Integer(ATextLayout->Text().size()));
    MergeTouchingRects(region);
    if (region.size() != 1) return 0;
    return ATextLayout->TextRect().Left - region[0].Left;
}

fmx::TShapedText TRVFMXCanvas::ShapeText(std::u16string_view S) {
    return fmx::ShapeText(ShapingFont(), S, FTextAlignOptions.Contains(rvtaoRTLReading));
}

fmx::TSizeF TRVFMXCanvas::GetTextSize(std::u16string_view S, fmx::TTextLayout* ATextLayout) {
    std::unique_ptr<fmx::TTextLayout> own;
    if (!ATextLayout) {
        // Measuring a word asks the shaped text directly: a layout's whole one-line text is
        // one piece of the width the shaped text gives.
        // A text of the piece being drawn is read from its whole text where that is exact.
        fmx::TShapedText shape = ShapeFromSource(S.data(), S);
        if (!shape.IsAssigned()) shape = ShapeText(S);
        if (!shape.MultiLine()) return {shape.Width(), shape.Height()};
        own = CreateTextLayout(String(S), 0, 0, true);
        ATextLayout = own.get();
    }
    const fmx::TRectF box = ATextLayout->TextRect();
    std::vector<fmx::TRectF> region = ATextLayout->RegionForRange(0, Integer(ATextLayout->Text().size()));
    MergeTouchingRects(region);
    const TRVCoord width = region.size() == 1 ? region[0].Width() : box.Width();
    return {width, box.Height()};
}

fmx::TSizeF TRVFMXCanvas::GetTextStartSize(TRVTextDrawInfo& ATextLayout, Integer ALength) {
    fmx::TTextLayout* layout = dynamic_cast<fmx::TTextLayout*>(ATextLayout.get());
    if (!layout) return {0, 0};
    for (;;) {
        const fmx::TRectF box = layout->TextRect();
        std::vector<fmx::TRectF> region = layout->RegionForRange(0, ALength);
        MergeTouchingRects(region);
        if (region.size() == 1) return {region[0].Width(), box.Height()};
        const Integer textLength = Integer(layout->Text().size());
        if (region.size() >= 2 && ALength >= 0 && ALength < textLength) {
            // The start of a mixed-direction text is not one piece: measure it on its own.
            std::unique_ptr<fmx::TTextLayout> shorter =
                CreateTextLayout(layout->Text().substr(0, std::size_t(ALength)), 0, 0, false);
            shorter->SetTopLeft(layout->TopLeft());
            layout = shorter.get();
            ATextLayout = std::move(shorter);
            continue;
        }
        return {box.Width(), box.Height()};
    }
}

TRVCoord TRVFMXCanvas::GetTextRangeWidth(fmx::TTextLayout* ATextLayout, Integer APos, Integer ALength) {
    if (ALength == 0 || !ATextLayout) return 0;
    TRVCoord w = 0;
    for (const fmx::TRectF& r : ATextLayout->RegionForRange(APos, ALength)) w += r.Width();
    return w;
}

// ---------------------------------------------------------------- saved states

void TRVFMXCanvas::SaveState() {
    ++FSaveStateIndex;
    if (std::size_t(FSaveStateIndex) >= FSaveStates.size()) FSaveStates.resize(FSaveStates.size() + 10, nullptr);
    FSaveStates[std::size_t(FSaveStateIndex)] = FCanvas ? FCanvas->SaveState() : nullptr;
}

void TRVFMXCanvas::RestoreState() {
    if (FSaveStateIndex <= 0) throw ERodoVudaError(std::string_view("Unmatched restore canvas state"));
    if (FCanvas) FCanvas->RestoreState(FSaveStates[std::size_t(FSaveStateIndex)]);
    FSaveStates[std::size_t(FSaveStateIndex)] = nullptr;
    --FSaveStateIndex;
}

// ---------------------------------------------------------------- gradients

void TRVFMXCanvas::AdjustGradientFor(const fmx::TRectF& R) {
    if (!FCanvas || FCanvas->Fill().Kind() != fmx::bkGradient) return;
    fmx::TGradient& g = FCanvas->Fill().Gradient();
    const fmx::TPointF S = FStartGradientPoint, E = FEndGradientPoint;
    const TRVCoord w = R.Width(), h = R.Height();
    if (!RVSameCoord(S.X, E.X) && !RVSameCoord(w, 0)) {
        g.StartPosition.X = (S.X - R.Left) / w;
        g.StopPosition.X = (E.X - R.Left) / w;
    }
    if (!RVSameCoord(S.Y, E.Y) && !RVSameCoord(h, 0)) {
        g.StartPosition.Y = (S.Y - R.Top) / h;
        g.StopPosition.Y = (E.Y - R.Top) / h;
    }
}

void TRVFMXCanvas::AdjustGradientFor(const fmx::TPolygon& P) {
    if (P.empty()) return;
    fmx::TRectF box{P[0].X, P[0].Y, P[0].X, P[0].Y};
    for (const fmx::TPointF& pt : P) {
        box.Left = std::min(box.Left, pt.X);
        box.Top = std::min(box.Top, pt.Y);
        box.Right = std::max(box.Right, pt.X);
        box.Bottom = std::max(box.Bottom, pt.Y);
    }
    AdjustGradientFor(box);
}

// ---------------------------------------------------------------- TRVFMXCanvasSkia

void TRVFMXCanvasSkia::GetTextMetrics(TRVFMXTextMetric& ATextMetric, fmx::TTextLayout* ATextLayout) {
    const fmx::TFontMetrics m = fmx::GetFontMetrics(ATextLayout ? ATextLayout->Font() : CanvasFont());
    ATextMetric = TRVFMXTextMetric();
    ATextMetric.tmAscent = std::fabs(m.Ascent);
    ATextMetric.tmDescent = std::fabs(m.Descent);
    ATextMetric.tmHeight = ATextMetric.tmAscent + ATextMetric.tmDescent;
}

void TRVFMXCanvasSkia::GetOutlineTextMetrics(TRVFMXOutlineTextmetric& OTM, fmx::TTextLayout* ATextLayout) {
    const fmx::TFont font = ATextLayout ? ATextLayout->Font() : CanvasFont();
    const fmx::TFontMetrics m = fmx::GetFontMetrics(font);
    OTM = TRVFMXOutlineTextmetric();
    GetTextMetrics(OTM.otmTextMetrics, ATextLayout);
    const TRVFMXTextMetric& tm = OTM.otmTextMetrics;
    const TRVCoord F = font.Size();
    OTM.otmptSubscriptSize = {0, F * 2 / 3};
    OTM.otmptSuperscriptSize = {0, F * 2 / 3};
    OTM.otmptSubscriptOffset = {0, tm.tmDescent};
    OTM.otmptSuperscriptOffset = {0, tm.tmHeight * 3 / 4};
    OTM.otmAscent = tm.tmAscent;
    OTM.otmDescent = -tm.tmDescent;
    const TRVCoord u = RVGetUnderlineWidth(F);
    OTM.otmsUnderscoreSize = m.UnderlineValid ? m.UnderlineThickness : u;
    OTM.otmsUnderscorePosition = m.UnderlineValid ? m.UnderlinePosition : -u / 2;
    OTM.otmsStrikeoutSize = m.StrikeOutValid ? m.StrikeOutThickness : OTM.otmsUnderscoreSize;
    OTM.otmsStrikeoutPosition =
        m.StrikeOutValid ? std::fabs(m.StrikeOutPosition) : (tm.tmAscent + OTM.otmsUnderscoreSize) / 2;
    RVPutFontLineMetrics(OTM, font);
}
