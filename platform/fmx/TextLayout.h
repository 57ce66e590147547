// The framework's text layout over QTextLayout: one line of text in one font and colour, placed
// at a top-left point inside a maximal size, never wrapped. It answers the text's rectangle,
// the rectangles of a character range (one per visual run), hit tests, and draws itself.
//
// Positions are 0-based UTF-16 indices. Measuring happens at the fonts' fixed 96 dpi (see
// Font.h), so a layout measures the same whatever canvas it is drawn on.
#pragma once

#include <memory>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/Font.h"
#include "fmx/Types.h"
#include "rtl/Classes.h"

class QTextLayout;

namespace fmx {

// Leading is the start side of the reading direction (left for left-to-right text, right for
// right-to-left text), Trailing the end side.
enum TTextAlign { taCenter, taLeading, taTrailing };

class TTextLayout : public rtl::TObject {
public:
    TTextLayout();
    ~TTextLayout() override;
    String ClassName() const override { return u"TTextLayout"; }
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    const String& Text() const { return FText; }
    void SetText(const String& Value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TPointF TopLeft() const { return FTopLeft; }
    void SetTopLeft(const TPointF& Value) { FTopLeft = Value; }
    TPointF MaxSize() const { return FMaxSize; }
    void SetMaxSize(const TPointF& Value);
    // Only unwrapped single lines are laid out; the flag is kept for the callers that set it.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    TTextAlign HorizontalAlign() const { return FHorizontalAlign; }
    void SetHorizontalAlign(TTextAlign Value) { FHorizontalAlign = Value; }
    TTextAlign VerticalAlign() const { return FVerticalAlign; }
    void SetVerticalAlign(TTextAlign Value) { FVerticalAlign = Value; }
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool Value);

    // The box of the laid-out text (advance width by ascent + descent), in canvas coordinates.
    TRectF TextRect() const;
    float TextWidth() const { return TextRect().Width(); }
    float TextHeight() const { return TextRect().Height(); }
    // Distance from the top of TextRect to the baseline.
    float Baseline() const;
    // The rectangles covered by the characters Pos .. Pos + Length - 1, one per visual run,
    // left to right; empty for an empty range. A range inside a cluster gives the cluster.
    std::vector<TRectF> RegionForRange(Integer Pos, Integer Length) const;
    // The caret position (0..Length of the text) nearest to P's x.
    Integer PositionAtPoint(const TPointF& P) const;
    // How many leading UTF-16 units lie wholly left of x = TopLeft.X + Width for left-to-right
    // text (a cluster is never split).
    Integer FitCount(float Width) const;
    // Draws the text in Color at TopLeft on the canvas (inside a scene).
    void RenderLayout(TCanvas* Canvas) const;

private:
    struct TExtent {
        float Left;
        float Right;
    };
    void Prepare() const;
    float OffsetX() const;
    bool IsSimple() const;
    TExtent UnitExtent(Integer I) const;

    String FText;
    TFont FFont;
    TAlphaColor FColor = 0xFF000000u;
    TPointF FTopLeft;
    TPointF FMaxSize{65535, 65535};
    bool FWordWrap = false;
    TTextAlign FHorizontalAlign = taLeading;
    TTextAlign FVerticalAlign = taLeading;
    bool FRightToLeft = false;
    mutable std::unique_ptr<QTextLayout> FLayout;
    mutable bool FHasRTL = false;
};

}  // namespace fmx
