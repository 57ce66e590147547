#include "foundation/fmxRVGrInFM.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "fmx/Controls.h"
#include "fmx/ImageList.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

constexpr Cardinal OutlineTextmetricSize = 84;

// The Length units at Str as a string; nothing for a null pointer or a negative length.
String TextOf(const Char* Str, Integer Length) {
    if (!Str || Length <= 0) return String();
    return String(Str, std::size_t(Length));
}

// The unit after the caret stop that starts at P (a character with its marks, or a surrogate
// pair); always past P and never past the end.
Integer NextCaretStop(const String& S, Integer P) {
    const Char* base = S.c_str();
    Integer n = Integer(RVSkipToNextCharW(base + P) - base);
    if (n <= P) n = P + 1;
    return std::min(n, Integer(S.size()));
}

fmx::TRectF Rect(TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) { return {X1, Y1, X2, Y2}; }

// Character spacing. A wrapper with CharExtra gives every caret stop of the text that much more
// room after it: the width of a text grows by CharExtra for each of its stops (the last one
// too), a stop's advance by CharExtra, and each stop stands CharExtra further right for every
// stop left of it. A piece of a text has the stops it has on its own, so the widths that line
// breaking puts together are those of the draw items that are drawn.

// The caret stops of the Length units at Str.
Integer CountCaretStopsOf(const Char* Str, Integer Length) {
    if (!Str || Length <= 0) return 0;
    const String s(Str, std::size_t(Length));
    Integer n = 0;
    for (Integer p = 0; p < Length; p = NextCaretStop(s, p)) ++n;
    return n;
}

// The extra width of the Length units at Str on RVCanvas.
TRVCoord SpacingOf(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length) {
    if (!RVCanvas || RVCanvas->CharExtra() == 0) return 0;
    return RVCanvas->CharExtra() * TRVCoord(CountCaretStopsOf(Str, Length));
}

// A piece of text drawn on its own by the segmenting text output: it ends before a space and
// before a unit whose extent does not touch the extent of the unit before it.
struct TSegment {
    Integer Start;
    Integer Length;
    TRVCoord MinLeft;
};

std::vector<TSegment> CutSegments(const Char* Str, Integer Length, const TRVCoord* PXL, const TRVCoord* PXR) {
    std::vector<TSegment> result;
    TSegment cur{0, 0, 0};
    auto flush = [&] {
        if (cur.Length > 0) result.push_back(cur);
        cur.Length = 0;
    };
    for (Integer i = 0; i < Length; ++i) {
        if (Str[i] == u' ') {
            flush();
            continue;
        }
        if (cur.Length > 0) {
            const bool touches = RVSameCoord(PXL[i], PXR[i - 1]) || RVSameCoord(PXR[i], PXL[i - 1]);
            if (!touches) flush();
        }
        if (cur.Length == 0) {
            cur.Start = i;
            cur.MinLeft = PXL[i];
        }
        ++cur.Length;
        cur.MinLeft = std::min(cur.MinLeft, PXL[i]);
    }
    flush();
    return result;
}

// The fill's colour and kind, put back when the scope ends (also when drawing raises).
class TFillGuard {
public:
    explicit TFillGuard(fmx::TCanvas* C) : FCanvas(C) {
        if (FCanvas) {
            FColor = FCanvas->Fill().Color();
            FKind = FCanvas->Fill().Kind();
        }
    }
    ~TFillGuard() {
        if (FCanvas) {
            FCanvas->Fill().SetColor(FColor);
            FCanvas->Fill().SetKind(FKind);
        }
    }
    TFillGuard(const TFillGuard&) = delete;
    TFillGuard& operator=(const TFillGuard&) = delete;

private:
    fmx::TCanvas* FCanvas;
    fmx::TAlphaColor FColor = 0;
    fmx::TBrushKind FKind = fmx::bkNone;
};

// A 1 x 1 bitmap with its canvas: the screen-compatible canvas for measuring.
struct TCompatibleCanvas {
    fmx::TBitmap Image{1, 1};
    fmx::TCanvas& Canvas = *Image.Canvas();
};

// Character spacing in the geometry of S's units: each caret stop's advance grows by Extra,
// and the stops, taken from left to right as they stand, move right by Extra for each stop
// before them (the spacing goes after each stop, the last one too, in visual order).
void AddCharExtraToGlyphDX(const String& S, TRVCoord Extra, TCustomRVGlyphDXData& Data) {
    const Integer n = Integer(S.size());
    if (Integer(Data.PXL.size()) < n || Integer(Data.PXR.size()) < n || Integer(Data.PDX.size()) < n) return;
    std::vector<Integer> stops;
    for (Integer p = 0; p < n; p = NextCaretStop(S, p)) stops.push_back(p);
    std::vector<Integer> visual = stops;
    std::stable_sort(visual.begin(), visual.end(), [&](Integer a, Integer b) {
        return Data.PXL[std::size_t(a)] < Data.PXL[std::size_t(b)];
    });
    for (std::size_t rank = 0; rank < visual.size(); ++rank) {
        const Integer p = visual[rank];
        const Integer next = NextCaretStop(S, p);
        const TRVCoord shift = Extra * TRVCoord(rank);
        Data.PDX[std::size_t(p)] += Extra;
        Data.PXL[std::size_t(p)] += shift;
        Data.PXR[std::size_t(p)] += shift + Extra;
        // The units inside the stop stand at its right edge, as without spacing.
        for (Integer k = p + 1; k < next; ++k) Data.PXL[std::size_t(k)] = Data.PXR[std::size_t(k)] = Data.PXR[std::size_t(p)];
    }
}

TRVColor WithAlpha(TRVColor Color, unsigned Alpha) { return (Color & 0x00FFFFFFu) | (TRVColor(Alpha & 0xFF) << 24); }

}  // namespace

// ---------------------------------------------------------------- lifetime and canvas

std::unique_ptr<TRVFMXCanvas> TRVFMXGraphicInterface::InitDrawing(fmx::TCanvas* Canvas, bool InPaintMethod) {
    if (!Canvas) return nullptr;
    // Every canvas of this system (widget, image, printer and PDF pages) draws outline fonts
    // through Qt, so all get the wrapper registered for such canvases.
    if (!RVFMXCanvasSkiaClass)
        throw ERodoVudaError(std::string_view("Skia canvas is detected. Include fmxRVSkiaFM unit in the project"));
    std::unique_ptr<TRVFMXCanvas> result = RVFMXCanvasSkiaClass(Canvas, rvclBlack);
    if (!InPaintMethod && Canvas->BeginScene()) ++result->BeginSceneCounter;
    return result;
}

void TRVFMXGraphicInterface::DoneDrawing(std::unique_ptr<TRVFMXCanvas>& RVCanvas, bool InPaintMethod) {
    if (!RVCanvas) return;
    if (!InPaintMethod && RVCanvas->BeginSceneCounter > 0 && RVCanvas->Canvas()) RVCanvas->Canvas()->EndScene();
    RVCanvas.reset();
}

fmx::TCanvas* TRVFMXGraphicInterface::GetCanvas(TRVFMXCanvas* RVCanvas) {
    return RVCanvas ? RVCanvas->Canvas() : nullptr;
}

Cardinal TRVFMXGraphicInterface::GetCanvasHandle(TRVFMXCanvas*) { return 0; }

// ---------------------------------------------------------------- text

namespace {

// S drawn at (X, Y) from one layout, as TextOut draws it without spacing.
void RenderPlainText(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, const String& S) {
    if (S.empty()) return;
    std::unique_ptr<fmx::TTextLayout> layout = RVCanvas->CreateTextLayout(S, 0, 0, true);
    const fmx::TPointF p = layout->TopLeft();
    layout->SetTopLeft({p.X + X, p.Y + Y});
    layout->SetColor(RVCanvas->FontColor());
    layout->RenderLayout(RVCanvas->Canvas());
}

// S drawn at (X, Y) with each caret stop where Data places it (Data holds the geometry of S's
// units as GetGlyphDX gives it): the glyphs shaped for the whole text, each moved by how far
// Data moved its stop from where the shaper put it, so that kerning and joining stay as
// measured. Text a Qt layout draws is drawn piece by piece instead, each piece (a run of stops
// that touch) from a layout of its own at its place.
void RenderPlacedText(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, const String& S,
                      const TCustomRVGlyphDXData& Data) {
    const Integer n = Integer(S.size());
    if (n == 0) return;
    std::unique_ptr<fmx::TTextLayout> layout = RVCanvas->CreateTextLayout(S, 0, 0, true);
    const fmx::TShapedText& sh = layout->Shape();
    const TRVCoord dx = layout->TextRect().Left - layout->TopLeft().X;
    std::vector<float> shifts(std::size_t(n), 0.0f);
    for (Integer p = 0; p < n;) {
        const Integer next = NextCaretStop(S, p);
        TRVCoord base = 0;
        bool any = false;
        for (Integer k = p; k < next; ++k)
            if (sh.IsClusterStart(k)) {
                const TRVCoord l = sh.ClusterLeft(k) + dx;
                base = any ? std::min(base, l) : l;
                any = true;
            }
        if (any)
            for (Integer k = p; k < next; ++k) shifts[std::size_t(k)] = Data.PXL[std::size_t(p)] - base;
        p = next;
    }
    const fmx::TPointF at = layout->TopLeft();
    layout->SetTopLeft({at.X + X, at.Y + Y});
    layout->SetColor(RVCanvas->FontColor());
    if (layout->RenderLayoutShifted(RVCanvas->Canvas(), shifts)) return;
    for (const TSegment& seg : CutSegments(S.c_str(), n, Data.PXL.data(), Data.PXR.data()))
        RenderPlainText(RVCanvas, X + seg.MinLeft, Y, S.substr(std::size_t(seg.Start), std::size_t(seg.Length)));
}

// Small capitals. A wrapper with SmallCaps shows each caret stop that has a capital form of the
// same length (a lower-case letter with its marks) as that capital at SmallCapsScale of the
// font's size, on the same baseline, and every other stop as it is; the text itself is not
// changed. The text is cut into runs of stops of one kind, each measured and drawn on its own in
// its font and put one after another from the left in logical order (cased scripts are written
// left to right).
constexpr float SmallCapsScale = 0.8f;  // the size LibreOffice draws small capitals at

struct TSmallCapsRun {
    Integer Start = 0, Length = 0;
    bool Small = false;
    String Shown;  // the run as drawn (in capitals when Small)
};

std::vector<TSmallCapsRun> SmallCapsRunsOf(const String& S) {
    std::vector<TSmallCapsRun> runs;
    const Integer n = Integer(S.size());
    for (Integer p = 0; p < n;) {
        const Integer next = NextCaretStop(S, p);
        const String stop = S.substr(std::size_t(p), std::size_t(next - p));
        const String upper = RVUpperCaseW(stop);
        const bool small = upper.size() == stop.size() && upper != stop;
        if (runs.empty() || runs.back().Small != small) runs.push_back({p, 0, small, String()});
        runs.back().Length += next - p;
        runs.back().Shown += small ? upper : stop;
        p = next;
    }
    return runs;
}

// Switches the wrapper to measuring one run on its own (no small capitals, no spacing; the
// font at the run's size) and back when it ends.
class TSmallCapsRunScope {
public:
    TSmallCapsRunScope(TRVFMXCanvas* ACanvas, fmx::TFont* AFont)
        : FCanvas(ACanvas), FFont(AFont), FExtra(ACanvas->CharExtra()), FSize(AFont ? AFont->Size() : 0) {
        FCanvas->SetSmallCaps(false);
        FCanvas->SetCharExtra(0);
    }
    ~TSmallCapsRunScope() {
        if (FFont) FFont->SetSize(FSize);
        FCanvas->SetCharExtra(FExtra);
        FCanvas->SetSmallCaps(true);
    }
    TSmallCapsRunScope(const TSmallCapsRunScope&) = delete;
    TSmallCapsRunScope& operator=(const TSmallCapsRunScope&) = delete;
    void Use(bool Small) {
        if (FFont) FFont->SetSize(Small ? FSize * SmallCapsScale : FSize);
    }
    float FullSize() const { return FSize; }

private:
    TRVFMXCanvas* FCanvas;
    fmx::TFont* FFont;
    TRVCoord FExtra;
    float FSize;
};

// S drawn at (X, Y) in small capitals with each caret stop where Data places it (Data as
// GetGlyphDX gives it on the wrapper): each run in its font, the small ones lowered so that
// their baseline is the one the text has at full size.
void RenderSmallCapsText(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, const String& S,
                         const TCustomRVGlyphDXData& Data) {
    TSmallCapsRunScope scope(RVCanvas, RVCanvas->Canvas() ? &RVCanvas->Canvas()->Font() : nullptr);
    for (const TSmallCapsRun& run : SmallCapsRunsOf(S)) {
        TCustomRVGlyphDXData part;
        const auto from = std::ptrdiff_t(run.Start), to = std::ptrdiff_t(run.Start + run.Length);
        part.PDX.assign(Data.PDX.begin() + from, Data.PDX.begin() + to);
        part.PXL.assign(Data.PXL.begin() + from, Data.PXL.begin() + to);
        part.PXR.assign(Data.PXR.begin() + from, Data.PXR.begin() + to);
        TRVCoord drop = 0;
        if (run.Small) {
            scope.Use(false);
            const float full = RVCanvas->CreateTextLayout(run.Shown, 0, 0, false)->Baseline();
            scope.Use(true);
            drop = full - RVCanvas->CreateTextLayout(run.Shown, 0, 0, false)->Baseline();
        } else {
            scope.Use(false);
        }
        RenderPlacedText(RVCanvas, X, Y + drop, run.Shown, part);
    }
}

// S drawn at (X, Y) as Data places its stops: in small capitals when the wrapper asks for them.
void RenderTextAsPlaced(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, const String& S,
                        const TCustomRVGlyphDXData& Data) {
    if (RVCanvas->SmallCaps())
        RenderSmallCapsText(RVCanvas, X, Y, S, Data);
    else
        RenderPlacedText(RVCanvas, X, Y, S, Data);
}

}  // namespace

void TRVFMXGraphicInterface::SetTextSource(TRVFMXCanvas* RVCanvas, const Char* Piece, Integer PieceLength,
                                           std::u16string_view Whole, Integer Offset) {
    if (RVCanvas) RVCanvas->SetTextSource(Piece, PieceLength, Whole, Offset);
}

void TRVFMXGraphicInterface::ClearTextSource(TRVFMXCanvas* RVCanvas) {
    if (RVCanvas) RVCanvas->ClearTextSource();
}

void TRVFMXGraphicInterface::TextOut(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width,
                                     TRVCoord Height, const Char* Str, Integer Length, bool,
                                     rtl::TObject* TextDrawInfo) {
    if (!RVCanvas || !RVCanvas->Canvas()) return;
    fmx::TCanvas* canvas = RVCanvas->Canvas();
    if (!RVSameCoord(Width, 0) && !RVSameCoord(Height, 0)) FillRect(RVCanvas, Rect(X, Y, X + Width, Y + Height));
    TFillGuard fillGuard(canvas);
    canvas->Fill().SetKind(fmx::bkSolid);
    canvas->Fill().SetColor(RVCanvas->FontColor());
    fmx::TTextLayout* layout = dynamic_cast<fmx::TTextLayout*>(TextDrawInfo);
    if (RVCanvas->CharExtra() != 0 || RVCanvas->SmallCaps()) {
        // Letter-spaced or in small capitals: every stop where the measuring placed it. A
        // layout made by TextInit stands at its own place, moved as GetGlyphDX's layout would be.
        String s = TextOf(Str, Length);
        if (layout) {
            s = layout->Text();
            X += layout->TopLeft().X - RVCanvas->GetTextXShift(layout);
            Y += layout->TopLeft().Y;
        }
        if (s.empty()) return;
        std::unique_ptr<TCustomRVGlyphDXData> data =
            GetGlyphDX(RVCanvas, s.c_str(), Integer(s.size()), 0, 0, false, false, true, true, -1, -1);
        if (Integer(data->PXL.size()) != Integer(s.size())) return;
        RenderTextAsPlaced(RVCanvas, X, Y, s, *data);
        return;
    }
    std::unique_ptr<fmx::TTextLayout> own;
    if (!layout) {
        const String s = TextOf(Str, Length);
        if (s.empty()) return;
        own = RVCanvas->CreateTextLayout(s, 0, 0, true, Str);
        layout = own.get();
    }
    const fmx::TPointF p = layout->TopLeft();
    layout->SetTopLeft({p.X + X, p.Y + Y});
    layout->SetColor(RVCanvas->FontColor());
    layout->RenderLayout(canvas);
}

fmx::TSizeF TRVFMXGraphicInterface::TextSizeBasic(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool,
                                                  TRVTextDrawInfo& TextDrawInfo) {
    if (!RVCanvas || Length <= 0 || !Str) return {0, 0};
    if (RVCanvas->SmallCaps()) {
        // The height of the text at full size, the width of its runs (with their spacing).
        const fmx::TSizeF full = RVCanvas->GetTextSize(std::u16string_view(Str, std::size_t(Length)), nullptr);
        std::unique_ptr<TCustomRVGlyphDXData> data =
            GetGlyphDX(RVCanvas, Str, Length, 0, 0, false, false, true, false, -1, -1);
        double w = 0;
        for (TRVCoord a : data->PDX) w += a;
        return {TRVCoord(w), full.cy};
    }
    const TRVCoord spacing = SpacingOf(RVCanvas, Str, Length);
    fmx::TTextLayout* layout = dynamic_cast<fmx::TTextLayout*>(TextDrawInfo.get());
    fmx::TSizeF size;
    if (!layout) {
        size = RVCanvas->GetTextSize(std::u16string_view(Str, std::size_t(Length)), nullptr);
    } else {
        if (Integer(layout->Text().size()) < Length) {
            // A layout too short for the text is replaced (at the same place), never extended.
            const fmx::TPointF at = layout->TopLeft();
            TextDrawInfo = RVCanvas->CreateTextLayout(TextOf(Str, Length), at.X, at.Y, false);
        }
        size = RVCanvas->GetTextStartSize(TextDrawInfo, Length);
    }
    size.cx += spacing;
    return size;
}

TRVTextDrawInfo TRVFMXGraphicInterface::TextInit(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool,
                                                 bool, TRVCoord X, TRVCoord Y) {
    if (!RVCanvas || Length <= 0 || !Str) return nullptr;
    return RVCanvas->CreateTextLayout(TextOf(Str, Length), X, Y, true);
}

Cardinal TRVFMXGraphicInterface::GetOutlineTextMetrics(TRVFMXCanvas* RVCanvas, Cardinal, PRVOutlineTextmetric POTM,
                                                       rtl::TObject* TextDrawInfo) {
    if (POTM && RVCanvas) RVCanvas->GetOutlineTextMetrics(*POTM, dynamic_cast<fmx::TTextLayout*>(TextDrawInfo));
    return OutlineTextmetricSize;
}

bool TRVFMXGraphicInterface::GetTextMetrics(TRVFMXCanvas* RVCanvas, TRVFMXTextMetric& TM, rtl::TObject* TextDrawInfo) {
    if (!RVCanvas) return false;
    RVCanvas->GetTextMetrics(TM, dynamic_cast<fmx::TTextLayout*>(TextDrawInfo));
    return true;
}

void TRVFMXGraphicInterface::SetTextAlign(TRVFMXCanvas* RVCanvas, TRVTextAlignOptions Options) {
    if (RVCanvas) RVCanvas->SetTextAlignOptions(Options);
}

TRVTextAlignOptions TRVFMXGraphicInterface::GetTextAlign(TRVFMXCanvas* RVCanvas) {
    return RVCanvas ? RVCanvas->TextAlignOptions() : TRVTextAlignOptions{rvtaoTop, rvtaoLeft};
}

bool TRVFMXGraphicInterface::GetTextSmallCaps(TRVFMXCanvas* RVCanvas) { return RVCanvas && RVCanvas->SmallCaps(); }

void TRVFMXGraphicInterface::SetTextSmallCaps(TRVFMXCanvas* RVCanvas, bool SmallCaps) {
    if (RVCanvas) RVCanvas->SetSmallCaps(SmallCaps);
}

TRVCoord TRVFMXGraphicInterface::GetTextCharacterExtra(TRVFMXCanvas* RVCanvas) {
    return RVCanvas ? RVCanvas->CharExtra() : 0;
}

void TRVFMXGraphicInterface::SetTextCharacterExtra(TRVFMXCanvas* RVCanvas, TRVCoord CharExtra) {
    // A spacing that is not a number, or one so large that no text could be laid out with it,
    // counts as none.
    if (!std::isfinite(CharExtra) || std::fabs(CharExtra) > 1e6f) CharExtra = 0;
    if (RVCanvas) RVCanvas->SetCharExtra(CharExtra);
}

void TRVFMXGraphicInterface::GetTextExtentExPoint(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
                                                  TRVCoord MaxExtent, bool, bool, TRVCoord*, Integer& Fit,
                                                  fmx::TSizeF& Size) {
    Fit = 0;
    Size = {0, 0};
    if (!RVCanvas || Length <= 0 || !Str) return;
    if (RVCanvas->SmallCaps()) {
        // From the runs' geometry: the stops that fit, in logical order.
        std::unique_ptr<TCustomRVGlyphDXData> data =
            GetGlyphDX(RVCanvas, Str, Length, 0, 0, false, false, true, false, -1, -1);
        TRVTextDrawInfo none;
        Size = TextSizeBasic(RVCanvas, Str, Length, false, none);
        if (Integer(data->PDX.size()) != Length) return;
        const String s = TextOf(Str, Length);
        double x = 0;
        for (Integer p = 0; p < Length;) {
            const Integer next = NextCaretStop(s, p);
            for (Integer k = p; k < next; ++k) x += data->PDX[std::size_t(k)];
            if (x > double(MaxExtent) + 0.001) break;
            Fit = next;
            p = next;
        }
        return;
    }
    // The layout of the text would stand at (0, 0) with its first glyph there: its text
    // rectangle is the shaped text's size, and the leading characters that fit are those
    // within x = MaxExtent. Read from the shaped text without making the layout.
    const fmx::TShapedText shape = RVCanvas->ShapeText(std::u16string_view(Str, std::size_t(Length)));
    Size = {shape.Width(), shape.Height()};
    const TRVCoord extra = RVCanvas->CharExtra();
    if (extra == 0) {
        Fit = shape.FitCount(MaxExtent);
        return;
    }
    // Letter-spaced: the stops that fit with their spacing, read in one pass; a stop never
    // ends inside a cluster of the shaper (a cluster that spans stops goes whole or not at all).
    const String s = TextOf(Str, Length);
    Integer stops = 0;
    for (Integer p = 0; p < Length;) {
        const Integer next = NextCaretStop(s, p);
        ++stops;
        if (next == Length || shape.IsClusterStart(next)) {
            if (shape.AdvanceBefore(next) + double(extra) * stops > double(MaxExtent) + 0.001) break;
            Fit = next;
        }
        p = next;
    }
    Size.cx += SpacingOf(RVCanvas, Str, Length);
}

// ---------------------------------------------------------------- widths of pieces of one text

namespace {

// The text is shaped once (in the wrapper's font and reading direction, through the shaped-text
// cache); a piece of it is then measured from that without shaping the piece again, as the
// shaped text's own pieces are put together: a clean cut K (the text from K on shapes as it does
// inside the whole text, see TShapedText::IsCleanCut) divides a piece into clusters that keep
// their widths from the whole text and a rest that is shaped on its own. So a piece [From, E)
// with clean cuts K1 <= K inside it is
//     the head [From, K1) shaped with the one unit after it (nothing when From starts the text
//         or is itself a clean cut), as a piece of the shaped text is shaped with its neighbours,
//   + the clusters [K1, K) of the whole text, read from its running sums,
//   + the last word [K, E) shaped on its own, so that the piece's end has no pair adjustment
//         or ligature with what follows it, exactly as when the piece is drawn on its own.
// Widths are the clusters' room in logical order, whatever their visual order, as the width of
// any one-line text is. A start of the piece that is a safe break of the whole text (see
// TShapedText::IsSafeBreak) needs no head, an end that is a safe end (TShapedText::IsSafeEnd)
// no last word: the piece's clusters there keep their widths from the whole text, so a piece
// from a safe break to a safe end is read from the running sums alone. The last word is short and usually found in the cache. Pieces without a
// clean cut, and text on several lines, are measured on their own as TextSize would (text with
// tabs or line separators has no clean cuts). The widths follow a change of the wrapper's font
// or reading direction: the text is shaped again.
class TFMXTextPieceWidths : public TRVTextPieceWidths {
public:
    TFMXTextPieceWidths(TRVFMXGraphicInterface* AGI, TRVFMXCanvas* ACanvas, String AText, bool ABiDi,
                        bool AIgnoreSpecialChars)
        : FGI(AGI), FCanvas(ACanvas), FText(std::move(AText)), FBiDi(ABiDi), FIgnoreSpecialChars(AIgnoreSpecialChars),
          // Only soft hyphens adjust a width: a text without them needs no look at its pieces.
          FAdjusts(!AIgnoreSpecialChars && FText.find(u'\u00AD') != String::npos) {}

    TRVCoord Width(Integer From, Integer Length) override {
        const Integer n = Integer(FText.size());
        From = std::clamp(From, 0, n);
        Length = std::clamp(Length, 0, n - From);
        if (Length == 0 || !FCanvas) return 0;
        if (FCanvas->SmallCaps()) return Direct(From, Length);  // runs in two sizes: measured alone
        if (!IsCurrent()) Reshape();
        TRVCoord w;
        if (FComposable && FWhole.IsSafeBreak(From) && FWhole.IsSafeEnd(From + Length))
            // It starts at a safe break and ends at a safe end: the piece alone shapes as it
            // does inside the text.
            w = TRVCoord(FWhole.AdvanceBefore(From + Length) - FWhole.AdvanceBefore(From));
        else if (!FComposable || !Composed(From, From + Length, w))
            return Direct(From, Length);
        if (FAdjusts) w += FGI->GetTextWidthAdjustingDeltaEx(FCanvas, FText.data() + From, Length, FAdj);
        if (FExtra != 0) w += SpacingOf(FCanvas, FText.data() + From, Length);
        return w;
    }

    // Far from Near, the clusters' widths in the whole text: a piece measured on its own
    // differs from them only at an end that is not the text's start, its end or a clean cut,
    // by what the units there share with their neighbours (a pair adjustment, a ligature, a
    // joining form), far less than twice the line height.
    TRVCoord WidthNear(Integer From, Integer Length, TRVCoord Near) override {
        const Integer n = Integer(FText.size());
        From = std::clamp(From, 0, n);
        Length = std::clamp(Length, 0, n - From);
        if (Length == 0 || !FCanvas) return 0;
        if (FCanvas->SmallCaps()) return Direct(From, Length);
        if (!IsCurrent()) Reshape();
        if (FComposable) {
            const Integer e = From + Length;
            const int open = int(From > 0 && !FWhole.IsCleanCut(From)) + int(e < n);
            double w = FWhole.AdvanceBefore(e) - FWhole.AdvanceBefore(From);
            if (FAdjusts) w += FGI->GetTextWidthAdjustingDeltaEx(FCanvas, FText.data() + From, Length, FAdj);
            if (FExtra != 0) w += SpacingOf(FCanvas, FText.data() + From, Length);
            if (std::fabs(w - double(Near)) > open * 2.0 * FWhole.Height() + 1) return TRVCoord(w);
        }
        return Width(From, Length);
    }

private:
    TRVFMXGraphicInterface* FGI;
    TRVFMXCanvas* FCanvas;
    String FText;
    bool FBiDi;
    bool FIgnoreSpecialChars;
    bool FAdjusts;  // GetTextWidthAdjustingDeltaEx may change a width
    bool FShaped = false;
    bool FComposable = false;
    fmx::TShapedText FWhole;
    fmx::TFont FFont;
    bool FRightToLeft = false;
    TRVCoord FExtra = 0;  // the wrapper's character spacing when the text was shaped
    TRVStringAdjRecord FAdj;

    bool RightToLeft() const { return FCanvas->TextAlignOptions().Contains(rvtaoRTLReading); }
    // Whether the text was shaped in the wrapper's current font and reading direction.
    bool IsCurrent() {
        if (!FShaped) return false;
        const fmx::TFont* font = FGI->GetFont(FCanvas);
        return (!font || *font == FFont) && RightToLeft() == FRightToLeft && FCanvas->CharExtra() == FExtra;
    }
    void Reshape() {
        FWhole = FCanvas->ShapeText(FText);  // may switch the canvas font (Courier): read it after
        const fmx::TFont* font = FGI->GetFont(FCanvas);
        if (font) FFont = *font;
        FRightToLeft = RightToLeft();
        FExtra = FCanvas->CharExtra();
        FAdj = TRVStringAdjRecord();
        FComposable = !FWhole.MultiLine();
        FShaped = true;
    }
    TRVCoord Direct(Integer From, Integer Length) {
        TRVTextDrawInfo layout;
        const fmx::TSizeF size =
            FGI->TextSize(FCanvas, FText.data() + From, Length, FBiDi, FIgnoreSpecialChars, layout);
        if (layout) FGI->TextDone(layout);
        return size.cx;
    }
    // The width of [From, E) without soft-hyphen correction; false when the piece holds no clean
    // cut to divide it at.
    bool Composed(Integer From, Integer E, TRVCoord& W) {
        Integer k = E - 1;
        while (k >= From + 2 && !FWhole.IsCleanCut(k)) --k;
        if (k < From + 2) return false;
        Integer k1 = From;
        double head = 0;
        if (From > 0 && !FWhole.IsCleanCut(From) && !FWhole.IsSafeBreak(From)) {
            k1 = From + 2;
            while (k1 < k && !FWhole.IsCleanCut(k1)) ++k1;
            const fmx::TShapedText h =
                FCanvas->ShapeText(std::u16string_view(FText).substr(std::size_t(From), std::size_t(k1 + 1 - From)));
            if (h.MultiLine()) return false;
            head = h.AdvanceBefore(k1 - From);
        }
        double tail;
        if (E == FWhole.Length() || FWhole.IsSafeEnd(E)) {
            // The end of the text: from a clean cut on it shapes as it does in the whole text.
            tail = FWhole.AdvanceBefore(E) - FWhole.AdvanceBefore(k);
        } else {
            const fmx::TShapedText t =
                FCanvas->ShapeText(std::u16string_view(FText).substr(std::size_t(k), std::size_t(E - k)));
            if (t.MultiLine()) return false;
            tail = t.Width();
        }
        W = TRVCoord(head + (FWhole.AdvanceBefore(k) - FWhole.AdvanceBefore(k1)) + tail);
        return true;
    }
};

}  // namespace

std::unique_ptr<TRVTextPieceWidths> TRVFMXGraphicInterface::MeasureTextPieces(TRVFMXCanvas* RVCanvas, const Char* Str,
                                                                              Integer Length, bool BiDi,
                                                                              bool IgnoreSpecialChars) {
    String text = Str && Length > 0 ? String(Str, std::size_t(Length)) : String();
    return std::make_unique<TFMXTextPieceWidths>(this, RVCanvas, std::move(text), BiDi, IgnoreSpecialChars);
}

void TRVFMXGraphicInterface::SetDiagonalBrush(TRVFMXCanvas* RVCanvas, TRVColor, TRVColor ForeColor, TRVCoord,
                                              TRVCoord) {
    SetBrush(RVCanvas, ForeColor, 128);
}

bool TRVFMXGraphicInterface::TextOutJustified(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width,
                                              TRVCoord Height, const Char* Str, Integer Length, bool,
                                              TRVCoord ExtraSpaceWidth) {
    if (!RVCanvas || !RVCanvas->Canvas()) return false;
    fmx::TCanvas* canvas = RVCanvas->Canvas();
    if (!RVSameCoord(Width, 0) && !RVSameCoord(Height, 0)) FillRect(RVCanvas, Rect(X, Y, X + Width, Y + Height));
    TFillGuard fillGuard(canvas);
    canvas->Fill().SetKind(fmx::bkSolid);
    canvas->Fill().SetColor(RVCanvas->FontColor());
    const String s = TextOf(Str, Length);
    if (s.empty()) return false;
    std::unique_ptr<fmx::TTextLayout> layout = RVCanvas->CreateTextLayout(s, X, Y, true);
    return RVCanvas->DrawJustifiedText(layout.get(), ExtraSpaceWidth);
}

// ---------------------------------------------------------------- canvases for measuring and printing

void TRVFMXGraphicInterface::CreateScreenCompatibleCanvas(fmx::TCanvas*& Canvas, void*& ExtraData) {
    auto holder = std::make_unique<TCompatibleCanvas>();
    Canvas = &holder->Canvas;
    ExtraData = holder.release();
}

void TRVFMXGraphicInterface::DestroyCompatibleCanvas(fmx::TCanvas*, void* ExtraData) {
    std::unique_ptr<TCompatibleCanvas> holder(static_cast<TCompatibleCanvas*>(ExtraData));
}

void TRVFMXGraphicInterface::CreatePrinterCanvas(fmx::TCanvas*& Canvas, void*& ExtraData) {
    // The pages of a platform printer are formatted on a canvas of the screen's kind: every
    // canvas of this system measures text alike, at the resolution the font sizes are given in
    // (the printer's own canvas exists only while a job runs).
    CreateScreenCompatibleCanvas(Canvas, ExtraData);
}

void TRVFMXGraphicInterface::PreparePrinterCanvas(fmx::TCanvas*) {}

bool TRVFMXGraphicInterface::PrinterSupportsCopies(Integer) { return false; }

// ---------------------------------------------------------------- coordinate systems

void TRVFMXGraphicInterface::GetViewportExtEx(TRVFMXCanvas* RVCanvas, fmx::TSizeF& Size) {
    if (RVCanvas) Size = {RVCanvas->ViewPortRect.Width(), RVCanvas->ViewPortRect.Height()};
}

void TRVFMXGraphicInterface::GetViewportOrgEx(TRVFMXCanvas* RVCanvas, fmx::TPointF& Point) {
    if (RVCanvas) Point = RVCanvas->ViewPortRect.TopLeft();
}

void TRVFMXGraphicInterface::GetWindowExtEx(TRVFMXCanvas* RVCanvas, fmx::TSizeF& Size) {
    if (RVCanvas) Size = {RVCanvas->WindowRect.Width(), RVCanvas->WindowRect.Height()};
}

void TRVFMXGraphicInterface::GetWindowOrgEx(TRVFMXCanvas* RVCanvas, fmx::TPointF& Point) {
    if (RVCanvas) Point = RVCanvas->WindowRect.TopLeft();
}

namespace {

void SetExtent(fmx::TRectF& R, TRVCoord XExt, TRVCoord YExt, fmx::TSizeF* Size) {
    if (Size) *Size = {R.Width(), R.Height()};
    R.Right = R.Left + XExt;
    R.Bottom = R.Top + YExt;
}

void SetOrigin(fmx::TRectF& R, TRVCoord X, TRVCoord Y, fmx::TPointF* Point) {
    if (Point) *Point = R.TopLeft();
    R.Offset(X - R.Left, Y - R.Top);
}

}  // namespace

void TRVFMXGraphicInterface::SetViewportExtEx(TRVFMXCanvas* RVCanvas, TRVCoord XExt, TRVCoord YExt,
                                              fmx::TSizeF* Size) {
    if (RVCanvas) SetExtent(RVCanvas->ViewPortRect, XExt, YExt, Size);
}

void TRVFMXGraphicInterface::SetViewportOrgEx(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, fmx::TPointF* Point) {
    if (RVCanvas) SetOrigin(RVCanvas->ViewPortRect, X, Y, Point);
}

void TRVFMXGraphicInterface::SetWindowExtEx(TRVFMXCanvas* RVCanvas, TRVCoord XExt, TRVCoord YExt,
                                            fmx::TSizeF* Size) {
    if (RVCanvas) SetExtent(RVCanvas->WindowRect, XExt, YExt, Size);
}

void TRVFMXGraphicInterface::SetWindowOrgEx(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, fmx::TPointF* Point) {
    if (RVCanvas) SetOrigin(RVCanvas->WindowRect, X, Y, Point);
}

void TRVFMXGraphicInterface::MoveWindowOrgAdvanced(TRVFMXCanvas* RVCanvas, TRVCoord DX, TRVCoord DY) {
    fmx::TMatrix m;
    m.m31 = DX;
    m.m32 = DY;
    ModifyWorldTransform(RVCanvas, m);
}

void TRVFMXGraphicInterface::ApplyWindowViewportTransform(TRVFMXCanvas* RVCanvas) {
    if (!RVCanvas) return;
    const fmx::TRectF& v = RVCanvas->ViewPortRect;
    const fmx::TRectF& w = RVCanvas->WindowRect;
    // A window without width or height maps nothing anywhere; dividing by it would put
    // infinities into every later coordinate.
    if (RVSameCoord(w.Width(), 0) || RVSameCoord(w.Height(), 0)) return;
    const TRVCoord sx = v.Width() / w.Width();
    const TRVCoord sy = v.Height() / w.Height();
    fmx::TMatrix toWindow, scale, toViewport;
    toWindow.m31 = -w.Left;
    toWindow.m32 = -w.Top;
    scale.m11 = sx;
    scale.m22 = sy;
    toViewport.m31 = v.Left;
    toViewport.m32 = v.Top;
    ModifyWorldTransform(RVCanvas, toWindow * scale * toViewport);
}

TRVMapMode TRVFMXGraphicInterface::GetMapMode(TRVFMXCanvas*) { return rvMMAnisotropic; }

TRVMapMode TRVFMXGraphicInterface::SetMapMode(TRVFMXCanvas* RVCanvas, TRVMapMode Mode) {
    if (Mode == rvMMText && RVCanvas) {
        RVCanvas->ViewPortRect = {0, 0, 1, 1};
        RVCanvas->WindowRect = {0, 0, 1, 1};
        ApplyWindowViewportTransform(RVCanvas);
    }
    return rvMMAnisotropic;
}

bool TRVFMXGraphicInterface::SetGraphicsMode(TRVFMXCanvas*, bool) { return true; }
bool TRVFMXGraphicInterface::IsAdvancedGraphicsMode(TRVFMXCanvas*) { return true; }

bool TRVFMXGraphicInterface::GetWorldTransform(TRVFMXCanvas* RVCanvas, fmx::TMatrix& XForm) {
    if (!GetCanvas(RVCanvas)) return false;
    XForm = RVCanvas->Canvas()->Matrix();
    return true;
}

bool TRVFMXGraphicInterface::SetWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm) {
    if (!GetCanvas(RVCanvas)) return false;
    RVCanvas->Canvas()->SetMatrix(XForm);
    return true;
}

bool TRVFMXGraphicInterface::ModifyWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm) {
    if (!GetCanvas(RVCanvas)) return false;
    RVCanvas->Canvas()->MultiplyMatrix(XForm);
    return true;
}

// ---------------------------------------------------------------- invalidation and clipping

void TRVFMXGraphicInterface::InvalidateRect(fmx::TControl* Control, const fmx::TRectF* lpRect) {
    if (!Control) return;
    if (lpRect)
        Control->RepaintRect(*lpRect);
    else
        Control->Repaint();
}

void TRVFMXGraphicInterface::IntersectClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
                                               TRVCoord Y2) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->IntersectClipRect(Rect(X1, Y1, X2, Y2));
}

void TRVFMXGraphicInterface::ExcludeClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
                                             TRVCoord Y2) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->ExcludeClipRect(Rect(X1, Y1, X2, Y2));
}

bool TRVFMXGraphicInterface::SupportsRegions() { return false; }
void TRVFMXGraphicInterface::LPtoDP(TRVFMXCanvas*, std::vector<fmx::TPointF>&) { RaiseNotImplemented(); }
void TRVFMXGraphicInterface::GetClipRgn(TRVFMXCanvas*, Cardinal&) { RaiseNotImplemented(); }
void TRVFMXGraphicInterface::RemoveClipRgn(TRVFMXCanvas*, Cardinal&) { RaiseNotImplemented(); }
void TRVFMXGraphicInterface::RestoreClipRgn(TRVFMXCanvas*, Cardinal) { RaiseNotImplemented(); }
void TRVFMXGraphicInterface::IntersectClipRgn(TRVFMXCanvas*, Cardinal) { RaiseNotImplemented(); }
void TRVFMXGraphicInterface::ExcludeClipRgn(TRVFMXCanvas*, Cardinal) { RaiseNotImplemented(); }
void TRVFMXGraphicInterface::UnionClipRgn(TRVFMXCanvas*, Cardinal) { RaiseNotImplemented(); }
Cardinal TRVFMXGraphicInterface::CreatePolygonRgn(TRVFMXCanvas*, const std::vector<fmx::TPointF>&) {
    RaiseNotImplemented();
}
Cardinal TRVFMXGraphicInterface::CreateEllipticRgn(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseNotImplemented();
}
Cardinal TRVFMXGraphicInterface::CreateRectRgn(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseNotImplemented();
}
void TRVFMXGraphicInterface::FreeClipRgn(Cardinal) { RaiseNotImplemented(); }

fmx::TCanvasSaveState* TRVFMXGraphicInterface::SaveCanvasState(TRVFMXCanvas* RVCanvas) {
    return GetCanvas(RVCanvas) ? RVCanvas->Canvas()->SaveState() : nullptr;
}

void TRVFMXGraphicInterface::RestoreCanvasState(TRVFMXCanvas* RVCanvas, fmx::TCanvasSaveState* State) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->RestoreState(State);
}

// ---------------------------------------------------------------- filling and shapes

namespace {

// With an inside-frame pen the shape shrinks by half the stroke on every side, so that its
// outline lies inside it.
fmx::TRectF PenAdjusted(TRVFMXCanvas* RVCanvas, fmx::TRectF R) {
    if (RVCanvas->IsInsideFrame()) {
        const TRVCoord h = RVCanvas->Canvas()->Stroke().Thickness() / 2;
        R.Inflate(-h, -h);
    }
    return R;
}

bool FillVisible(fmx::TCanvas* C) { return C->Fill().Kind() != fmx::bkNone; }
bool StrokeVisible(fmx::TCanvas* C) { return C->Stroke().Kind() != fmx::bkNone; }

}  // namespace

void TRVFMXGraphicInterface::FillRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || !FillVisible(c)) return;
    RVCanvas->AdjustGradientFor(R);
    c->FillRect(R, 1);
}

void TRVFMXGraphicInterface::FillRectAlpha(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color,
                                           Byte Opacity) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || Color == 0 || Opacity == 0) return;
    SetBrush(RVCanvas, Color, 255);
    c->FillRect(R, Opacity / 255.0f);
}

void TRVFMXGraphicInterface::FillColorRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color) {
    SetBrush(RVCanvas, Color, 255);
    FillRect(RVCanvas, R);
}

void TRVFMXGraphicInterface::Polyline(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || !StrokeVisible(c) || Points.empty()) return;
    // An open figure: the last point is not joined back to the first.
    fmx::TPathData path;
    path.MoveTo(Points[0]);
    for (std::size_t i = 1; i < Points.size(); ++i) path.LineTo(Points[i]);
    c->DrawPath(path, 1);
}

void TRVFMXGraphicInterface::Polygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || Points.empty()) return;
    if (FillVisible(c)) {
        RVCanvas->AdjustGradientFor(Points);
        c->FillPolygon(Points, 1);
    }
    if (StrokeVisible(c)) c->DrawPolygon(Points, 1);
}

void TRVFMXGraphicInterface::Ellipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    const fmx::TRectF r = Rect(X1, Y1, X2, Y2);
    if (FillVisible(c)) {
        RVCanvas->AdjustGradientFor(r);
        c->FillEllipse(r, 1);
    }
    if (StrokeVisible(c)) c->DrawEllipse(PenAdjusted(RVCanvas, r), 1);
}

void TRVFMXGraphicInterface::Rectangle(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
                                       TRVCoord Y2) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    fmx::TRectF r = Rect(X1, Y1, X2, Y2);
    if (StrokeVisible(c)) r = PenAdjusted(RVCanvas, r);
    if (FillVisible(c)) {
        RVCanvas->AdjustGradientFor(r);
        c->FillRect(r, 1);
    }
    if (StrokeVisible(c)) c->DrawRect(r, 1);
}

void TRVFMXGraphicInterface::RectangleGradient(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
                                               TRVCoord Y2, TRVColor Color1, TRVColor Color2, bool Vertical) {
    SetRectangleGradientBrush(RVCanvas, X1, Y1, X2, Y2, Color1, Color2, Vertical, 255, 255);
    Rectangle(RVCanvas, X1, Y1, X2, Y2);
}

void TRVFMXGraphicInterface::SetRectangleGradientBrush(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
                                                       TRVCoord X2, TRVCoord Y2, TRVColor Color1, TRVColor Color2,
                                                       bool Vertical, Byte Opacity1, Byte Opacity2) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    // The opacities scale the colours' alpha, rounded down.
    auto scaled = [](TRVColor color, Byte opacity) {
        if (opacity >= 255) return color;
        return WithAlpha(color, ((color >> 24) * opacity) / 255);
    };
    RVCanvas->SetStartGradientPoint({X1, Y1});
    fmx::TGradient& g = c->Fill().Gradient();
    g.Points = {{scaled(Color1, Opacity1), 0}, {scaled(Color2, Opacity2), 1}};
    g.StartPosition = {0, 0};
    g.StopPosition = Vertical ? fmx::TPointF{0, 1} : fmx::TPointF{1, 0};
    RVCanvas->SetEndGradientPoint(Vertical ? fmx::TPointF{X1, Y2} : fmx::TPointF{X2, Y1});
    c->Fill().SetKind(fmx::bkGradient);
}

void TRVFMXGraphicInterface::MoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
    if (RVCanvas) RVCanvas->SetDrawingPoint({X, Y});
}

void TRVFMXGraphicInterface::LineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!RVCanvas) return;
    if (c && StrokeVisible(c)) c->DrawLine(RVCanvas->DrawingPoint(), {X, Y}, 1);
    RVCanvas->SetDrawingPoint({X, Y});
}

void TRVFMXGraphicInterface::Pie(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
                                 double StartAngle, double SweepAngle) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    const fmx::TRectF r = PenAdjusted(RVCanvas, Rect(X1, Y1, X2, Y2));
    const fmx::TPointF centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    fmx::TPathData path;
    path.MoveTo(centre);
    path.AddArc(centre, {r.Width() / 2, r.Height() / 2}, float(StartAngle), float(SweepAngle));
    path.LineTo(centre);
    path.ClosePath();
    if (FillVisible(c)) {
        RVCanvas->AdjustGradientFor(r);
        c->FillPath(path, 1);
    }
    if (StrokeVisible(c)) c->DrawPath(path, 1);
}

void TRVFMXGraphicInterface::Arc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
                                 double StartAngle, double SweepAngle) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || !StrokeVisible(c)) return;
    const fmx::TRectF r = PenAdjusted(RVCanvas, Rect(X1, Y1, X2, Y2));
    c->DrawArc({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, {r.Width() / 2, r.Height() / 2}, float(StartAngle),
               float(SweepAngle), 1);
}

void TRVFMXGraphicInterface::DrawFocusRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    const fmx::TRectF r = PenAdjusted(RVCanvas, Rect);
    c->Stroke().SetKind(fmx::bkSolid);
    c->Stroke().SetDash(fmx::sdDot);
    c->DrawRect(r, 1);
}

// ---------------------------------------------------------------- pictures

// Pictures draw themselves at full opacity; fast drawing is asked for exactly when smooth
// scaling is not.
void TRVFMXGraphicInterface::DrawBitmap(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* bmp,
                                        bool SmoothScaling) {
    DrawGraphic(RVCanvas, X, Y, bmp, SmoothScaling);
}

void TRVFMXGraphicInterface::StretchDrawBitmap(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* bmp,
                                               bool SmoothScaling) {
    StretchDrawGraphic(RVCanvas, R, bmp, SmoothScaling);
}

bool TRVFMXGraphicInterface::FastImageScaling(TRVFMXCanvas* RVCanvas) {
    return RVCanvas ? RVCanvas->FastImageScaling() : false;
}

void TRVFMXGraphicInterface::DrawGraphic(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* Graphic,
                                         bool SmoothScaling) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || !Graphic) return;
    Graphic->Draw(c, Rect(X, Y, X + TRVCoord(Graphic->Width()), Y + TRVCoord(Graphic->Height())), 1, !SmoothScaling);
}

void TRVFMXGraphicInterface::StretchDrawGraphic(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* Graphic,
                                                bool SmoothScaling) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || !Graphic) return;
    Graphic->Draw(c, R, 1, !SmoothScaling);
}

// The list's best size of the image within the box, drawn centred in it; the blend colour and the
// resolution are not used.
void TRVFMXGraphicInterface::DrawImageList(TRVFMXCanvas* RVCanvas, fmx::TCustomImageList* Images, Integer ImageIndex,
                                           TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, TRVColor,
                                           Integer) {
    fmx::TCanvas* canvas = GetCanvas(RVCanvas);
    if (!Images || !canvas) return;
    Images->Draw(canvas, fmx::TRectF{X, Y, X + Width, Y + Height}, ImageIndex, 1.0f);
}

void TRVFMXGraphicInterface::GetImageListSize(fmx::TCustomImageList* Images, Integer ImageIndex, Integer,
                                              Integer& Width, Integer& Height) {
    if (Images) Images->BestSize(ImageIndex, Width, Height);
}

void TRVFMXGraphicInterface::CopyRect(TRVRasterGraphicFM* DestBitmap, Integer DestX, Integer DestY,
                                      TRVRasterGraphicFM* SourceBitmap, const fmx::TRect& Source) {
    if (!DestBitmap || !SourceBitmap) return;
    fmx::TBitmap* dest = DestBitmap->GetBitmap();
    fmx::TBitmap* src = SourceBitmap->GetBitmap();
    // The source pixels replace the destination's (no blending), clipped to both bitmaps.
    dest->CopyRect(*src, Source, DestX, DestY);
}

// ---------------------------------------------------------------- text with per-character geometry

std::unique_ptr<TCustomRVGlyphDXData> TRVFMXGraphicInterface::GetGlyphDX(
    TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
    bool IgnoreSpecialChars, bool NeedDX, bool NeedCoords, Integer, Integer) {
    auto data = std::make_unique<TCustomRVGlyphDXData>();
    const String s = TextOf(Str, Length);
    if (s.empty() || !RVCanvas) return data;
    const Integer n = Integer(s.size());
    data->PDX.assign(std::size_t(n), 0);
    data->PXL.assign(std::size_t(n), 0);
    data->PXR.assign(std::size_t(n), 0);
    if (RVCanvas->SmallCaps()) {
        // Each run measured alone in its font, the runs one after another.
        TSmallCapsRunScope scope(RVCanvas, GetFont(RVCanvas));
        double x = 0;
        for (const TSmallCapsRun& run : SmallCapsRunsOf(s)) {
            scope.Use(run.Small);
            std::unique_ptr<TCustomRVGlyphDXData> part = GetGlyphDX(RVCanvas, run.Shown.c_str(), run.Length, 0, 0,
                BiDi, IgnoreSpecialChars, NeedDX, NeedCoords, -1, -1);
            if (Integer(part->PXL.size()) != run.Length) continue;
            double w = 0;
            for (Integer k = 0; k < run.Length; ++k) {
                const std::size_t d = std::size_t(run.Start + k), src = std::size_t(k);
                data->PDX[d] = part->PDX[src];
                data->PXL[d] = TRVCoord(x) + part->PXL[src];
                data->PXR[d] = TRVCoord(x) + part->PXR[src];
                w += part->PDX[src];
            }
            x += w;
        }
    } else {
        // One cluster model, read from the shaped text in one pass. A caret stop gets the
        // clusters of the shaper that start inside it: their widths add up to its advance and
        // their extents make its coordinates. Where the shaper's cluster spans several caret
        // stops (a flag of two regional indicators, a conjunct, a Hangul syllable of jamo, an
        // emoji sequence), the first stop carries the cluster's advance and the others get 0
        // with both coordinates at the cluster's right edge, like the units inside a stop. The
        // advances thus add up to the width of the text.
        std::unique_ptr<fmx::TTextLayout> layout = RVCanvas->CreateTextLayout(s, 0, 0, true, Str);
        const fmx::TShapedText& sh = layout->Shape();
        const TRVCoord dx = layout->TextRect().Left - layout->TopLeft().X;
        for (Integer p = 0; p < n;) {
            const Integer next = NextCaretStop(s, p);
            double width = 0;
            TRVCoord left = 0, right = 0;
            bool any = false;
            for (Integer k = p; k < next; ++k) {
                if (!sh.IsClusterStart(k)) continue;
                const TRVCoord l = sh.ClusterLeft(k) + dx, r = sh.ClusterRight(k) + dx;
                width += std::max(0.0f, r - l);
                left = any ? std::min(left, l) : l;
                right = any ? std::max(right, r) : r;
                any = true;
            }
            if (!any) left = right = sh.ClusterRight(p) + dx;  // inside a cluster begun earlier
            data->PDX[std::size_t(p)] = TRVCoord(width);
            data->PXL[std::size_t(p)] = left;
            data->PXR[std::size_t(p)] = right;
            for (Integer k = p + 1; k < next; ++k) {
                data->PDX[std::size_t(k)] = 0;
                data->PXL[std::size_t(k)] = right;
                data->PXR[std::size_t(k)] = right;
            }
            p = next;
        }
    }
    if (RVCanvas->CharExtra() != 0) AddCharExtraToGlyphDX(s, RVCanvas->CharExtra(), *data);
    if (SpaceCount > 0) {
        ExpandSpacesInCoords(s.c_str(), n, data->PXL.data(), data->PXR.data(), nullptr, SpaceCount, ExtraSpaceWidth);
        // A space's advance takes its share of the spacing, as its coordinates did.
        for (Integer i = 0; i < n; ++i)
            if (s[std::size_t(i)] == u' ') data->PDX[std::size_t(i)] = data->PXR[std::size_t(i)] - data->PXL[std::size_t(i)];
        if (!RVCanvas->SupportsJustifiedText()) {
            // Text output draws the pieces between spaces one by one; measure them the same
            // way so that the geometry is exactly what is drawn.
            const std::vector<TSegment> segments = CutSegments(s.c_str(), n, data->PXL.data(), data->PXR.data());
            for (const TSegment& seg : segments) {
                // From the caller's text (the same units as s), so that a text source that
                // holds it answers the segment.
                std::unique_ptr<TCustomRVGlyphDXData> part = GetGlyphDX(
                    RVCanvas, Str + seg.Start, seg.Length, 0, 0, BiDi, IgnoreSpecialChars, NeedDX, NeedCoords, -1, -1);
                if (Integer(part->PXL.size()) != seg.Length) continue;
                for (Integer k = 0; k < seg.Length; ++k) {
                    const std::size_t d = std::size_t(seg.Start + k), src = std::size_t(k);
                    data->PDX[d] = part->PDX[src];
                    data->PXL[d] = part->PXL[src] + seg.MinLeft;
                    data->PXR[d] = part->PXR[src] + seg.MinLeft;
                }
            }
        }
    }
    return data;
}

void TRVFMXGraphicInterface::TextOutWithDX(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width,
                                           TRVCoord Height, const Char* Str, Integer Length, Integer SpaceCount,
                                           TRVCoord ExtraSpaceWidth, bool ForMetafile, TCustomRVGlyphDXData* Data) {
    if (!RVCanvas) return;
    if ((RVCanvas->CharExtra() != 0 || RVCanvas->SmallCaps()) && RVCanvas->Canvas() && Data &&
        Integer(Data->PXL.size()) == Length && Integer(Data->PXR.size()) == Length &&
        Integer(Data->PDX.size()) == Length && Length > 0 && Str) {
        // Letter-spaced or in small capitals (and perhaps justified too): each stop where Data
        // places it.
        if (!RVSameCoord(Width, 0) && !RVSameCoord(Height, 0)) FillRect(RVCanvas, Rect(X, Y, X + Width, Y + Height));
        TFillGuard fillGuard(RVCanvas->Canvas());
        RenderTextAsPlaced(RVCanvas, X, Y, TextOf(Str, Length), *Data);
        return;
    }
    if (std::fabs(ExtraSpaceWidth) <= RVCoordEps || SpaceCount < 1) {
        TextOut(RVCanvas, X, Y, Width, Height, Str, Length, ForMetafile, nullptr);
        return;
    }
    if (RVCanvas->SupportsJustifiedText()) {
        TextOutJustified(RVCanvas, X, Y, Width, Height, Str, Length, ForMetafile, ExtraSpaceWidth / SpaceCount);
        return;
    }
    const String s = TextOf(Str, Length);
    const Integer n = Integer(s.size());
    if (!Data || Integer(Data->PXL.size()) < n || Integer(Data->PXR.size()) < n) {
        // Without the geometry of every unit there is nothing to place the pieces by.
        TextOut(RVCanvas, X, Y, Width, Height, Str, Length, ForMetafile, nullptr);
        return;
    }
    if (!RVSameCoord(Width, 0) && !RVSameCoord(Height, 0)) FillRect(RVCanvas, Rect(X, Y, X + Width, Y + Height));
    for (const TSegment& seg : CutSegments(s.c_str(), n, Data->PXL.data(), Data->PXR.data()))
        TextOut(RVCanvas, X + seg.MinLeft, Y, 0, 0, Str + seg.Start, seg.Length, ForMetafile, nullptr);
}

Integer TRVFMXGraphicInterface::GetExpandableCharCount(TRVFMXCanvas*, const Char*, Integer, bool, bool) { return 0; }

void TRVFMXGraphicInterface::GetOutermostNonExpandableCharacters(TRVFMXCanvas*, const Char*, Integer, bool, bool,
                                                                 bool, bool, Integer& LeftIndex, Integer& RightIndex) {
    LeftIndex = -1;
    RightIndex = -1;
}

bool TRVFMXGraphicInterface::GetCaretPositions(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
                                               Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
                                               bool IgnoreSpecialChars, TRVCoord* PCP, Integer LeftNoExpIndex,
                                               Integer RightNoExpIndex) {
    if (!PCP) return false;
    const String s = TextOf(Str, Length);
    const Integer n = Integer(s.size());
    if (n == 0 || !RVCanvas) {
        PCP[0] = 0;
        return true;
    }
    std::unique_ptr<TCustomRVGlyphDXData> data = GetGlyphDX(RVCanvas, s.c_str(), n, SpaceCount, ExtraSpaceWidth, BiDi,
                                                            IgnoreSpecialChars, false, true, LeftNoExpIndex, RightNoExpIndex);
    if (Integer(data->PXL.size()) != n) {
        std::fill(PCP, PCP + n + 1, 0.0f);
        return true;
    }
    AdjustCoordArrayBiDi(s.c_str(), n, data->PXL.data(), data->PXR.data());
    std::vector<Word> classes(std::size_t(n), 0);
    RVGetCharBiDiClasses(s, std::span<Word>(classes));
    const TRVCoord* xl = data->PXL.data();
    const TRVCoord* xr = data->PXR.data();
    Integer prev = -1;
    for (Integer i = 0; i < n;) {
        const Integer next = NextCaretStop(s, i);
        const bool first = prev < 0;
        bool ltr;
        switch (classes[std::size_t(i)]) {
            case 1: ltr = true; break;
            case 2: ltr = false; break;
            default:
                // A neutral character follows the direction in which the text goes on.
                if (next < n)
                    ltr = xl[next] > xl[i];
                else if (first)
                    ltr = !RVCanvas->TextAlignOptions().Contains(rvtaoRTLReading);
                else
                    ltr = xl[i] > xl[prev];
                break;
        }
        PCP[i + 1] = ltr ? xr[i] : xl[i];
        if (first) PCP[0] = ltr ? xl[i] : xr[i];
        for (Integer k = i + 1; k < next; ++k) PCP[k + 1] = PCP[k];
        prev = i;
        i = next;
    }
    return true;
}

bool TRVFMXGraphicInterface::DoesTextOutSupportSpacing(Integer, bool) { return false; }

void TRVFMXGraphicInterface::ScaleCanvasTransform(TRVFMXCanvas* RVCanvas, TRVCanvasStoreTransformParams& OldState,
                                                  Integer ScaleFactor) {
    GetWorldTransform(RVCanvas, OldState.XForm);
    if (ScaleFactor == 0) return;  // no scale divides by zero
    fmx::TMatrix m;
    m.m11 = 1.0f / float(ScaleFactor);
    m.m22 = 1.0f / float(ScaleFactor);
    ModifyWorldTransform(RVCanvas, m);
}

void TRVFMXGraphicInterface::RestoreCanvasTransform(TRVFMXCanvas* RVCanvas,
                                                    const TRVCanvasStoreTransformParams& OldState) {
    SetWorldTransform(RVCanvas, OldState.XForm);
}

bool TRVFMXGraphicInterface::PreferMaxFit(bool, bool, Integer, Integer) { return false; }

// ---------------------------------------------------------------- font

fmx::TFont* TRVFMXGraphicInterface::GetFont(TRVFMXCanvas* RVCanvas) {
    return GetCanvas(RVCanvas) ? &RVCanvas->Canvas()->Font() : nullptr;
}

void TRVFMXGraphicInterface::SetFontColor(TRVFMXCanvas* RVCanvas, TRVColor Color) {
    if (RVCanvas) RVCanvas->SetFontColor(Color);
}

TRVColor TRVFMXGraphicInterface::GetFontColor(TRVFMXCanvas* RVCanvas) { return RVCanvas ? RVCanvas->FontColor() : 0; }

void TRVFMXGraphicInterface::SetFontPixelsPerInch(TRVFMXCanvas*, Integer) {}
void TRVFMXGraphicInterface::SetFontPixelsPerInch2(fmx::TCanvas*, Integer) {}
Integer TRVFMXGraphicInterface::GetFontPixelsPerInch(TRVFMXCanvas*) { return 96; }
Cardinal TRVFMXGraphicInterface::GetFontHandle(TRVFMXCanvas*) { return 0; }
Cardinal TRVFMXGraphicInterface::SetFontHandle(TRVFMXCanvas*, Cardinal) { return 0; }

// ---------------------------------------------------------------- pen and brush

void TRVFMXGraphicInterface::SetPenColor(TRVFMXCanvas* RVCanvas, TRVColor Color) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->Stroke().SetColor(Color);
}

void TRVFMXGraphicInterface::SetPenWidth(TRVFMXCanvas* RVCanvas, TRVCoord Width) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->Stroke().SetThickness(Width);
}

void TRVFMXGraphicInterface::SetPen(TRVFMXCanvas* RVCanvas, fmx::TStrokeBrush* Pen) {
    if (GetCanvas(RVCanvas) && Pen) RVCanvas->Canvas()->Stroke().Assign(*Pen);
}

void TRVFMXGraphicInterface::SetPen(TRVFMXCanvas* RVCanvas, TRVColor Color, TRVCoord Width, TRVPenStyle Style) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    fmx::TStrokeBrush& stroke = c->Stroke();
    stroke.SetColor(Color);
    stroke.SetThickness(Width);
    RVCanvas->SetIsInsideFrame(false);
    if (Style == rvpsClear) {
        stroke.SetKind(fmx::bkNone);
        return;
    }
    stroke.SetKind(fmx::bkSolid);
    switch (Style) {
        case rvpsDash: stroke.SetDash(fmx::sdDash); break;
        case rvpsDot: stroke.SetDash(fmx::sdDot); break;
        case rvpsDashDot: stroke.SetDash(fmx::sdDashDot); break;
        case rvpsDashDotDot: stroke.SetDash(fmx::sdDashDotDot); break;
        case rvpsInsideFrame:
            stroke.SetDash(fmx::sdSolid);
            RVCanvas->SetIsInsideFrame(true);
            break;
        default: stroke.SetDash(fmx::sdSolid); break;
    }
}

void TRVFMXGraphicInterface::GetPen(TRVFMXCanvas* RVCanvas, TRVColor& Color, TRVCoord& Width, TRVPenStyle& Style) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    const fmx::TStrokeBrush& stroke = c->Stroke();
    Color = stroke.Color();
    Width = stroke.Thickness();
    if (stroke.Kind() == fmx::bkNone) {
        Style = rvpsClear;
        return;
    }
    switch (stroke.Dash()) {
        case fmx::sdDash: Style = rvpsDash; break;
        case fmx::sdDot: Style = rvpsDot; break;
        case fmx::sdDashDot: Style = rvpsDashDot; break;
        case fmx::sdDashDotDot: Style = rvpsDashDotDot; break;
        default: Style = RVCanvas->IsInsideFrame() ? rvpsInsideFrame : rvpsSolid; break;
    }
}

void TRVFMXGraphicInterface::SetPenXorMode(TRVFMXCanvas*, bool) {}

void TRVFMXGraphicInterface::SetStartCap(TRVFMXCanvas* RVCanvas, TRVLineCap LineCap) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->Stroke().SetCap(LineCap == rvlcRound ? fmx::scRound : fmx::scFlat);
}

void TRVFMXGraphicInterface::SetEndCap(TRVFMXCanvas* RVCanvas, TRVLineCap LineCap) { SetStartCap(RVCanvas, LineCap); }

void TRVFMXGraphicInterface::SetPenAntiAliasing(TRVFMXCanvas* RVCanvas, bool Value) {
    if (RVCanvas) RVCanvas->SetPenAntiAliasing(Value);
}

Integer TRVFMXGraphicInterface::GetPenAntiAliasing(TRVFMXCanvas* RVCanvas) {
    return RVCanvas ? RVCanvas->GetPenAntiAliasing() : 0;
}

void TRVFMXGraphicInterface::RestorePenAntiAliasing(TRVFMXCanvas* RVCanvas, Integer Value) {
    if (RVCanvas) RVCanvas->RestorePenAntiAliasing(Value);
}

void TRVFMXGraphicInterface::SetBrush(TRVFMXCanvas* RVCanvas, fmx::TBrush* Brush, Byte) {
    if (GetCanvas(RVCanvas) && Brush) RVCanvas->Canvas()->Fill().Assign(*Brush);
}

void TRVFMXGraphicInterface::SetBrush(TRVFMXCanvas* RVCanvas, TRVColor Color, Byte Opacity) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    if (Color == 0) {
        c->Fill().SetKind(fmx::bkNone);
        return;
    }
    // The opacity scales the colour's alpha, rounded to the nearest (halves to even).
    if (Opacity != 255) Color = WithAlpha(Color, unsigned(std::nearbyint((Color >> 24) * double(Opacity) / 255.0)));
    c->Fill().SetKind(fmx::bkSolid);
    c->Fill().SetColor(Color);
}

void TRVFMXGraphicInterface::SetBrushSolidStyle(TRVFMXCanvas* RVCanvas) {
    if (GetCanvas(RVCanvas)) RVCanvas->Canvas()->Fill().SetKind(fmx::bkSolid);
}

bool TRVFMXGraphicInterface::IsBrushVisible(TRVFMXCanvas* RVCanvas) {
    return GetCanvas(RVCanvas) && FillVisible(RVCanvas->Canvas());
}

TRVColor TRVFMXGraphicInterface::GetBrushColor(TRVFMXCanvas* RVCanvas) {
    if (!IsBrushVisible(RVCanvas)) return 0;
    return RVCanvas->Canvas()->Fill().Color();
}

// ---------------------------------------------------------------- paths

void TRVFMXGraphicInterface::BeginPath(TRVFMXCanvas* RVCanvas) {
    if (RVCanvas) RVCanvas->SetPath(std::make_unique<fmx::TPathData>());
}

void TRVFMXGraphicInterface::EndPath(TRVFMXCanvas*) {}

void TRVFMXGraphicInterface::FillPath(TRVFMXCanvas* RVCanvas, bool ALine, bool ABack) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c || !RVCanvas->Path()) return;
    if (ABack && FillVisible(c)) {
        RVCanvas->AdjustGradientFor(RVCanvas->Path()->GetBounds());
        c->FillPath(*RVCanvas->Path(), 1);
    }
    if (ALine) c->DrawPath(*RVCanvas->Path(), 1);
}

void TRVFMXGraphicInterface::PathAddEllipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
                                            TRVCoord Y2) {
    if (RVCanvas && RVCanvas->Path()) RVCanvas->Path()->AddEllipse(Rect(X1, Y1, X2, Y2));
}

void TRVFMXGraphicInterface::PathAddArc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
                                        double StartAngle, double SweepAngle) {
    if (!RVCanvas || !RVCanvas->Path()) return;
    RVCanvas->Path()->AddArc({(X1 + X2) / 2, (Y1 + Y2) / 2}, {(X2 - X1) / 2, (Y2 - Y1) / 2}, float(StartAngle),
                             float(SweepAngle));
}

void TRVFMXGraphicInterface::PathAddArc2(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord R,
                                         double StartAngle, double SweepAngle) {
    PathAddArc(RVCanvas, X - R, Y - R, X + R, Y + R, StartAngle, SweepAngle);
}

void TRVFMXGraphicInterface::PathAddLine(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) {
    if (!RVCanvas || !RVCanvas->Path()) return;
    RVCanvas->Path()->MoveTo({X1, Y1});
    RVCanvas->Path()->LineTo({X2, Y2});
}

void TRVFMXGraphicInterface::PathMoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
    if (RVCanvas && RVCanvas->Path()) RVCanvas->Path()->MoveTo({X, Y});
}

void TRVFMXGraphicInterface::PathAddLineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
    if (RVCanvas && RVCanvas->Path()) RVCanvas->Path()->LineTo({X, Y});
}

void TRVFMXGraphicInterface::PathAddRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) {
    if (RVCanvas && RVCanvas->Path()) RVCanvas->Path()->AddRectangle(Rect(X1, Y1, X2, Y2));
}

void TRVFMXGraphicInterface::PathAddPolygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) {
    if (!RVCanvas || !RVCanvas->Path() || Points.empty()) return;
    RVCanvas->Path()->MoveTo(Points[0]);
    for (std::size_t i = 1; i < Points.size(); ++i) RVCanvas->Path()->LineTo(Points[i]);
}

void TRVFMXGraphicInterface::PathAddBezierTo(TRVFMXCanvas* RVCanvas, const fmx::TPointF& Pt1, const fmx::TPointF& Pt2,
                                             const fmx::TPointF& EndPt) {
    if (RVCanvas && RVCanvas->Path()) RVCanvas->Path()->CurveTo(Pt1, Pt2, EndPt);
}

void TRVFMXGraphicInterface::PathCloseFigure(TRVFMXCanvas* RVCanvas) {
    if (RVCanvas && RVCanvas->Path()) RVCanvas->Path()->ClosePath();
}

void TRVFMXGraphicInterface::PathStartFigure(TRVFMXCanvas*) {}

// ---------------------------------------------------------------- brush cloning, locking, clipping stack, pixels

void TRVFMXGraphicInterface::SetPenColorToBrush(TRVFMXCanvas* RVCanvas) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return;
    if (!StrokeVisible(c)) {
        c->Fill().SetKind(fmx::bkNone);
        return;
    }
    c->Fill().SetKind(fmx::bkSolid);
    c->Fill().SetColor(c->Stroke().Color());
}

std::unique_ptr<fmx::TBrush> TRVFMXGraphicInterface::CloneBrush(TRVFMXCanvas* RVCanvas) {
    if (!GetCanvas(RVCanvas)) return nullptr;
    return std::make_unique<fmx::TBrush>(RVCanvas->Canvas()->Fill());
}

void TRVFMXGraphicInterface::SetRVBrush(TRVFMXCanvas* RVCanvas, std::unique_ptr<fmx::TBrush>&& Brush) {
    std::unique_ptr<fmx::TBrush> owned = std::move(Brush);
    if (GetCanvas(RVCanvas) && owned) RVCanvas->Canvas()->Fill().Assign(*owned);
}

void TRVFMXGraphicInterface::SetCoordCorrectionMode(bool) {}

void TRVFMXGraphicInterface::LockCanvas(TRVFMXCanvas*) { fmx::TCanvas::Lock(); }
void TRVFMXGraphicInterface::UnLockCanvas(TRVFMXCanvas*) { fmx::TCanvas::Unlock(); }

void TRVFMXGraphicInterface::SaveMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) {
    State.Index = 0;
    SaveClippingRegion(RVCanvas, State.States[0]);
}

void TRVFMXGraphicInterface::SaveAdditionalMultiClippingRegion(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) {
    // At most 100 states: further saves are ignored.
    if (State.Index < 0 || State.Index >= TRVRegionSaveStates::MaxCount - 1) return;
    ++State.Index;
    SaveClippingRegion(RVCanvas, State.States[State.Index]);
}

void TRVFMXGraphicInterface::RestoreMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) {
    for (Integer i = std::min(State.Index, TRVRegionSaveStates::MaxCount - 1); i >= 0; --i)
        RestoreClippingRegion(RVCanvas, State.States[i]);
}

namespace {

// The device pixels per unit of a printer's page drawn scaled (pages laid out at another
// resolution than the printer's, TRVPrint::LayoutAtVirtualResolution), along one axis: its
// matrix only scales and moves. 0 for any other canvas or matrix: there the scale is left to
// the device (a PDF page, a zoomed preview).
double PrinterScale(fmx::TCanvas* C, const fmx::TMatrix& T, bool Horizontal) {
    if (C->Kind() != fmx::ckPrinter || T.m12 != 0 || T.m21 != 0 || T.m13 != 0 || T.m23 != 0) return 0;
    const double k = double(Horizontal ? T.m11 : T.m22) * C->Scale();
    return k > 0 ? k : 0;
}

// V on the device pixel grid: round(s * (V + m) + 0.0001) / s - m, where m is the matrix's
// translation; on a printer's page drawn scaled, the grid of the printer's pixels; other
// matrices leave V as it is.
TRVCoord AlignCoord(fmx::TCanvas* C, TRVCoord V, bool Horizontal) {
    const fmx::TMatrix t = C->Matrix();
    if (!fmx::IsTranslation(t)) {
        const double k = PrinterScale(C, t, Horizontal);
        if (k <= 0) return V;
        const double m = double(Horizontal ? t.m31 : t.m32) * C->Scale();
        return TRVCoord((std::nearbyint(k * double(V) + m + 0.0001) - m) / k);
    }
    const double s = C->Scale();
    const double m = Horizontal ? t.m31 : t.m32;
    return TRVCoord(std::nearbyint(s * (double(V) + m) + 0.0001) / s - m);
}

}  // namespace

fmx::TPointF TRVFMXGraphicInterface::AlignPointToPixel(TRVFMXCanvas* RVCanvas, const fmx::TPointF& Value) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return Value;
    return {AlignCoord(c, Value.X, true), AlignCoord(c, Value.Y, false)};
}

fmx::TRectF TRVFMXGraphicInterface::AlignRectToPixel(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    if (!c) return Rect;
    const fmx::TMatrix t = c->Matrix();
    if (!fmx::IsTranslation(t)) {
        // A printer's page drawn scaled: the corner on the printer's pixels, the sides whole
        // numbers of them.
        const double kx = PrinterScale(c, t, true), ky = PrinterScale(c, t, false);
        if (kx <= 0 || ky <= 0) return Rect;
        fmx::TRectF r;
        r.Left = AlignCoord(c, Rect.Left, true);
        r.Top = AlignCoord(c, Rect.Top, false);
        r.Right = r.Left + TRVCoord(std::nearbyint(double(Rect.Width()) * kx) / kx);
        r.Bottom = r.Top + TRVCoord(std::nearbyint(double(Rect.Height()) * ky) / ky);
        return r;
    }
    const double s = c->Scale();
    const fmx::TPointF topLeft = c->AlignToPixel(Rect.TopLeft());
    fmx::TRectF r;
    r.Left = topLeft.X;
    r.Top = topLeft.Y;
    r.Right = r.Left + TRVCoord(std::nearbyint(double(Rect.Width()) * s) / s);
    r.Bottom = r.Top + TRVCoord(std::nearbyint(double(Rect.Height()) * s) / s);
    return r;
}

TRVCoord TRVFMXGraphicInterface::AlignToPixelVertically(TRVFMXCanvas* RVCanvas, TRVCoord Value) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    return c ? AlignCoord(c, Value, false) : Value;
}

TRVCoord TRVFMXGraphicInterface::AlignToPixelHorizontally(TRVFMXCanvas* RVCanvas, TRVCoord Value) {
    fmx::TCanvas* c = GetCanvas(RVCanvas);
    return c ? AlignCoord(c, Value, true) : Value;
}
