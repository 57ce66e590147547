// Table painting on the screen: the table background, the vertical and horizontal rules, the
// table border, then for every cell its background (own colour, band colours or the selection),
// its content, its border in one of the five styles (or a grid line where it is invisible) and the
// translucent selection overlay; page-break marks between rows; borders deferred until all cells
// are filled when cells overlap (negative spacing) and backgrounds reach under the borders.
//
// Positions of rows, columns and rules are computed from (Left, Top) and compared with the clip
// unshifted; everything drawn is shifted by (-ExtraX, -ExtraY), and shapes limited by the clip
// use the clip shifted the same way. Device sizes are converted once per paint.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxCRVFData.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"
#include "tables/fmxRVTableInplace.h"

namespace {

// An all-zero rectangle stands for "no clip" in this code. PaintFullWidth passes one for a rotated
// document, and PaintTable and DrawBorder test for it before they compare anything with the clip.
bool IsZeroRect(const fmx::TRectF& R) { return R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0; }

// Subtracts the offsets, so Shifted(R, ExtraX, ExtraY) turns an unshifted table rectangle into the
// one that is drawn.
fmx::TRectF Shifted(const fmx::TRectF& R, TRVCoord DX, TRVCoord DY) {
    return fmx::TRectF{R.Left - DX, R.Top - DY, R.Right - DX, R.Bottom - DY};
}

// Both dimensions grow by 2 * D. The callers grow the clip by 1 before intersecting, so a shape
// that just touches the clip's edge still counts as visible.
fmx::TRectF Inflated(const fmx::TRectF& R, TRVCoord D) {
    return fmx::TRectF{R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}

// The intersection; false when it is empty.
bool Intersect(const fmx::TRectF& A, const fmx::TRectF& B, fmx::TRectF& Out) {
    // Out is written even when the result is false and may then have a right edge left of its left
    // edge, so callers must test the result before they use it.
    Out = fmx::TRectF{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
        std::min(A.Bottom, B.Bottom)};
    // Both comparisons are strict, so rectangles that merely touch do not intersect: with A.Right
    // = 10 and B.Left = 10 the result runs from 10 to 10 and counts as empty.
    return Out.Right > Out.Left && Out.Bottom > Out.Top;
}

// The index in List of the entry that contains V: 0 for fewer than two entries, the last index at
// or beyond the last entry, else the last entry that V exceeds by more than 0.001.
Integer FindCoordIndex(const TRVFMXCoordList& List, TRVCoord V) {
    // The list must be in ascending order for the binary search. With {0, 20, 50}, V = 30 gives 1,
    // while V = 20 gives 0, because a value on a start still belongs to the entry before it.
    // Painting then begins one row early at such a boundary and leaves no row out.
    const Integer n = List.Count();
    if (n < 2) return 0;
    // The last entry is compared without the tolerance, so V = 50 in {0, 20, 50} gives 2 although
    // V = 20 gives 0.
    if (V >= List[n - 1]) return n - 1;
    Integer lo = 0, hi = n - 1;  // List[lo] is exceeded (or lo is 0), List[hi] is not
    if (!(V > List[0] + RVCoordEps)) return 0;
    while (hi - lo > 1) {
        const Integer mid = (lo + hi) / 2;
        // With {0, 20, 50} and V = 30 the middle is entry 1; 30 exceeds 20, so lo becomes 1, hi
        // stays 2 and the loop ends.
        if (V > List[mid] + RVCoordEps)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// One deferred cell border.
struct TRVCellBorderItem {
    // The main position of the cell, by which the last step of PaintTable finds the cell again to
    // read its visible borders.
    Integer Row, Col;
    // Already shifted by (-ExtraX, -ExtraY) and widened by the border width, so the edges go to
    // DrawBorder as they are.
    TRVCoord Left, Top, Right, Bottom;
    TRVColor LightColor, Color, BackgroundColor;
};

}  // namespace

// Everything one paint computes once.
struct TRVTablePaintContext {
    // The pointers are borrowed. The context is a local variable of PaintTable and lasts for one
    // paint.
    TRVTableItemInfo* T;
    TRVFMXCanvas* Canvas;
    TRVGraphicInterface* GI;
    TRVStyle* Style;
    TCustomRVData* Doc;
    TRVTableItemFormattingInfo* Fmt;
    // A mask of rvids... bits, tested with & throughout the painting.
    Integer State;
    // Unshifted; a drawn position is Left - ExtraX or Top - ExtraY.
    TRVCoord Left, Top, ExtraX, ExtraY;
    // Clip goes with unshifted positions and ShiftedClip with drawn ones. Mixing them would hide
    // visible cells as soon as ExtraX or ExtraY is not 0.
    fmx::TRectF Clip, ShiftedClip, TableRect;
    // While this is false, Clip and ShiftedClip must not be used as limits: they come from an
    // all-zero rectangle.
    bool ClipSet;
    TRVColorMode ColorMode;
    bool DarkMode;
    const rtl::TObject* Control;
    float PPI;
    TRVCoord cbx, cby, spx, spy, padx, pady, bwx, bwy, bsx, bsy, HExtra, VExtra;
    // The value 0 means there is no selection colour; a selected cell then gets its normal
    // background.
    TRVColor SelColor;
    bool Editing, AllowThumbnails, VRulesVisible, HRulesVisible, Printing, RightToLeft;
    // Null unless borders have to wait until the last cell is filled; TCellPainter::Paint takes
    // the pointer itself as the switch between collecting a border and drawing it.
    std::unique_ptr<std::vector<TRVCellBorderItem>> Deferred;
};

// ---------------------------------------------------------------- queries

bool TRVTableItemInfo::IsCellSelected(Integer Row, Integer Col) const {
    // A negative start row or column means no selection, whatever the state flag says.
    if (!FState.Contains(rvtsSelExists) || FSelStartRow < 0 || FSelStartCol < 0) return false;
    Integer mr = -1, mc = -1;
    // A position covered by a merged cell is answered for that merged cell, so its whole area
    // reports one and the same state.
    const TRVTableCellData* cell = FRows->GetMainCell(Row, Col, mr, mc);
    if (!cell) return false;
    // The offsets are negative when the selection was extended upwards or to the left: start row 5
    // with offset -2 gives rows 3 to 5.
    const Integer r1 = std::min(FSelStartRow, FSelStartRow + FSelRowOffs);
    const Integer r2 = std::max(FSelStartRow, FSelStartRow + FSelRowOffs);
    const Integer c1 = std::min(FSelStartCol, FSelStartCol + FSelColOffs);
    const Integer c2 = std::max(FSelStartCol, FSelStartCol + FSelColOffs);
    // An overlap test of two inclusive ranges in both directions. A cell at row 2 with RowSpan 3
    // covers rows 2 to 4; for selected rows 4 to 6, 2 <= 6 and 4 >= 4 hold, so its rows match.
    return mr <= r2 && mr + cell->RowSpan() - 1 >= r1 && mc <= c2 && mc + cell->ColSpan() - 1 >= c1;
}

// Tells whether the selection of the document that holds the table encloses the table as a whole.
// This is separate from the cell selection that IsCellSelected examines.
bool TRVTableItemInfo::IsInDocumentSelection() {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc) return false;
    if (doc->State.Contains(rvstCompletelySelected)) return true;
    Integer sn = -1, so = 0, en = -1, eo = 0;
    doc->GetSelBounds(sn, en, so, eo, true);
    if (sn < 0 || en < 0) return false;
    const Integer no = GetMyItemNo();
    if (no < 0) return false;
    // Offset 0 is the place before the table and 1 the place after it. If the table is item 4, a
    // selection from (4, 0) to (4, 1) encloses it, while one that starts at (4, 1) does not.
    return (sn < no || (sn == no && so == 0)) && (en > no || (en == no && eo == 1));
}

// A table colour with full opacity (100000 or more) settles the answer as false before the
// background properties are asked. Colour 0 means no colour and leaves the answer to them.
bool TRVTableItemInfo::IsSemiTransparentBackground() const {
    if (GetColor(rvtcColor) != 0 && FOpacity >= 100000) return false;
    return FBackgroundProperties->IsSemitransparent();
}

// ---------------------------------------------------------------- entry

void TRVTableItemInfo::PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVFMXCanvas* RVCanvas,
    Integer State, TRVStyle* AStyle, const fmx::TRectF& ClipRect, TCustomRVData* ARVData, Integer ADrawItemNo,
    TRVCoord ExtraX, TRVCoord ExtraY, TRVPaintItemPart* PaintPart, bool ForMetafile, bool NoMetafiles) {
    // This comes before Fmt and the document are read for the call to PaintTable.
    DoBeforePaint((State & rvidsPrintSimulation) != 0);
    TCustomRVData* doc = ARVData ? ARVData : FRows->MainRVData();
    // For a rotated document the clip is replaced by the "no clip" rectangle, so nothing is
    // skipped or shortened by comparing unrotated table positions with it.
    const fmx::TRectF clip = doc && doc->IsRotationUsed() ? fmx::TRectF{} : ClipRect;
    TRVDataRootProperties* props = doc ? doc->GetRootProperties() : nullptr;
    PaintTable(RVCanvas, State, Left, Right, Top, AStyle, Fmt.get(), clip,
        doc ? doc->GetScreenColorMode() : TRVColorMode{}, PaintPart, ExtraX, ExtraY, ForMetafile, NoMetafiles,
        props && props->DarkMode, ADrawItemNo);
}

// ---------------------------------------------------------------- borders

void TRVTableItemInfo::DrawBorder(TRVFMXCanvas* RVCanvas, TRVStyleLength AWidth, TRVCoord ALeft, TRVCoord ATop,
    TRVCoord ARight, TRVCoord ABottom, TRVColor LightColor, TRVColor AColor, TRVColor BackgroundColor,
    TRVTableBorderStyle AStyle, bool ShowGrid, bool Editing, bool Printing, const fmx::TRectF& AClip,
    const TRVBooleanRect* AVisibleBorders, Integer Row, Integer Col, TRVColorMode ColorMode, bool DarkMode) {
    // Draws the borders of both the table (Row and Col are -1) and a cell. The steps are the clip
    // test, the OnDrawBorder event, grid lines on the sides without a border, then the bevelled
    // border itself. Coordinates and AClip are both in the shifted system.
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    TCustomRVData* doc = FRows->MainRVData();
    const rtl::TObject* control = doc ? doc->GetParentControl() : nullptr;
    if (!IsZeroRect(AClip)) {
        // A border outside the clip returns here, before the event, so OnDrawBorder is not raised
        // for it. The tolerance keeps a border whose edge coincides with the clip's edge.
        const fmx::TRectF c = gi->AlignRectToPixel(RVCanvas, AClip);
        if (c.Left > ARight + RVCoordEps || ALeft > c.Right + RVCoordEps || c.Top > ABottom + RVCoordEps ||
            ATop > c.Bottom + RVCoordEps)
            return;
    }
    // The handler gets the logical sides, before the swap for right-to-left tables. When it clears
    // doDefault, it replaces the grid lines as well as the border.
    if (OnDrawBorder) {
        bool doDefault = true;
        OnDrawBorder(this, RVCanvas, ALeft, ATop, ARight, ABottom, AWidth, LightColor, AColor, BackgroundColor, AStyle,
            Printing, const_cast<TRVBooleanRect*>(AVisibleBorders), Row, Col, doDefault);
        if (!doDefault) return;
    }
    // Without a visibility object the four sides count as visible.
    bool vl = true, vt = true, vr = true, vb = true;
    if (AVisibleBorders) AVisibleBorders->GetValues(vl, vt, vr, vb);
    // The sides are logical: a right-to-left table shows its left (leading) sides at the right.
    const bool rtl = IsRightToLeft();
    TRVBooleanRect shownSides(true);
    if (rtl && AVisibleBorders) {
        std::swap(vl, vr);
        // The swapped sides go into a local copy, so the object of the cell or table keeps its
        // logical sides. AVisibleBorders is redirected to the copy because the bevel functions
        // below read the sides from it.
        shownSides.SetValues(vl, vt, vr, vb);
        AVisibleBorders = &shownSides;
    }
    const bool noneVisible = !vl && !vt && !vr && !vb;
    const bool allVisible = vl && vt && vr && vb;

    // The grid where the border is not drawn.
    TRVColor gridColor = 0;
    TRVPenStyle gridStyle = rvpsSolid;
    // The colour and pen style of the grid depend on whether the document is being edited; a clear
    // style or colour 0 turns the grid off.
    style->GetGridAttributes(Editing, gridColor, gridStyle);
    TCustomRVData* root = doc ? doc->GetAbsoluteRootData() : nullptr;
    const bool grid = ShowGrid && !Printing && gridStyle != rvpsClear && gridColor != 0 && root &&
                      root->GetOptions().Contains(rvoShowGridLines);
    // Without a brush the Rectangle call below draws an outline and leaves the cell's background
    // and content visible.
    gi->SetBrush(RVCanvas, rvclNone, 255);
    if (grid && (AWidth == 0 || noneVisible)) {
        gi->SetPen(RVCanvas, RVApplyColorModeToColor(control, gridColor, ColorMode, DarkMode), 1, gridStyle);
        // The line is one unit wide, so moving its middle half a unit inwards keeps it within the
        // rectangle: an edge at 10 gets a line from 10 to 11. The inside-frame style is given the
        // edges unchanged.
        const TRVCoord d = gridStyle == rvpsInsideFrame ? 0 : 0.5f;
        gi->Rectangle(RVCanvas, ALeft + d, ATop + d, ARight - d, ABottom - d);
    } else if (grid && !allVisible) {
        // A side is covered when the neighbour across it shows its facing border over a negative
        // spacing; on the table's edge, when the table's own border covers it.
        using TSide = bool (*)(const TRVBooleanRect*);
        // The neighbour is looked up through GetMainCell, so a position inside a merged cell is
        // judged by that cell's borders. Where there is no cell, nothing covers the side.
        auto neighbourShows = [&](Integer r, Integer c, TSide Side) {
            Integer nr = -1, nc = -1;
            const TRVTableCellData* n = FRows->GetMainCell(r, c, nr, nc);
            return n && Side(n->VisibleBorders());
        };
        // A negative spacing between table border and cells lays the table's border over the
        // cell's edge; a grid line there would be drawn on top of that border.
        auto edgeCovered = [&](TRVStyleLength Spacing, bool Side) {
            return Spacing < 0 && FBorderWidth > 0 && Side;
        };
        Integer mr = Row, mc = Col;
        Integer rs = 1, cs = 1;
        // The table's own border has Row = -1. Its spans stay 1, and covered() answers false for
        // it before it looks at neighbours.
        if (Row >= 0)
            if (const TRVTableCellData* cell = FRows->Get(Row)->Get(Col)) {
                rs = cell->RowSpan();
                cs = cell->ColSpan();
            }
        // Side is logical: 2 is the leading side and 3 the trailing one, even in a right-to-left
        // table. The callers below translate from the side on the screen.
        auto covered = [&](int Side) -> bool {
            if (Row < 0) return false;
            switch (Side) {
            case 0:  // top
                if (mr == 0) return edgeCovered(FBorderVSpacing, FVisibleBorders->Top());
                return FCellVSpacing < 0 && neighbourShows(mr - 1, mc, [](const TRVBooleanRect* b) { return b->Bottom(); });
            case 1:  // bottom
                if (mr + rs >= RowCount()) return edgeCovered(FBorderVSpacing, FVisibleBorders->Bottom());
                // The neighbour below is found past the span: a cell at row 2 with RowSpan 3 asks
                // row 5 whether it shows its top border.
                return FCellVSpacing < 0 && neighbourShows(mr + rs, mc, [](const TRVBooleanRect* b) { return b->Top(); });
            case 2:  // left
                if (mc == 0) return edgeCovered(FBorderHSpacing, FVisibleBorders->Left());
                return FCellHSpacing < 0 && neighbourShows(mr, mc - 1, [](const TRVBooleanRect* b) { return b->Right(); });
            default:  // right
                if (mc + cs >= ColCount()) return edgeCovered(FBorderHSpacing, FVisibleBorders->Right());
                return FCellHSpacing < 0 && neighbourShows(mr, mc + cs, [](const TRVBooleanRect* b) { return b->Left(); });
            }
        };
        gi->SetPen(RVCanvas, RVApplyColorModeToColor(control, gridColor, ColorMode, DarkMode), 1, gridStyle);
        const TRVCoord e = RVCanvas && RVCanvas->NeedsLinePatternOffset() ? 0.5f : 0;
        TRVCoord y1 = ATop + e, y2 = ABottom - e;
        if (!IsZeroRect(AClip)) {
            // A tall cell can reach far beyond the clip, so the vertical lines are shortened to
            // it. The extra unit keeps their ends out of the visible part.
            y1 = std::max(y1, AClip.Top - 1);
            y2 = std::min(y2, AClip.Bottom + 1);
        }
        if (!vt && !covered(0)) gi->Line(RVCanvas, ALeft + e, ATop + 0.5f, ARight - e, ATop + 0.5f);
        if (!vb && !covered(1)) gi->Line(RVCanvas, ALeft + e, ABottom - 0.5f, ARight - e, ABottom - 0.5f);
        // After the swap vl is the left side on the screen, which is the logical right side in a
        // right-to-left table, hence 3 in that case. Passing 2 there would ask the neighbour on
        // the wrong side.
        if (!vl && !covered(rtl ? 3 : 2)) gi->Line(RVCanvas, ALeft + 0.5f, y1, ALeft + 0.5f, y2);
        if (!vr && !covered(rtl ? 2 : 3)) gi->Line(RVCanvas, ARight - 0.5f, y1, ARight - 0.5f, y2);
    }
    // This return stands after the grid, because a cell with zero border width still shows its
    // grid lines.
    if (AWidth == 0) return;

    // The two halves: left and top, right and bottom.
    auto shown = [&](TRVColor C) { return RVApplyColorModeToColor(control, C, ColorMode, DarkMode); };
    // On a background that is shown as 0xFFF5F5F5 a highlight of the same colour would disappear,
    // so a darker grey takes its place. Both colours are compared after the colour mode is
    // applied, since that is how they appear.
    const TRVColor light = shown(BackgroundColor) == shown(0xFFF5F5F5) ? 0xFFD3D3D3 : 0xFFF5F5F5;
    TRVColor first = AColor, second = AColor;
    switch (AStyle) {
    case rvtbRaised: first = light; second = 0xFFA9A9A9; break;
    case rvtbLowered: first = 0xFFA9A9A9; second = light; break;
    case rvtbColor: first = second = AColor; break;
    case rvtbRaisedColor: first = LightColor; second = AColor; break;
    case rvtbLoweredColor: first = AColor; second = LightColor; break;
    }
    first = shown(first);
    second = shown(second);
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    // One width, from the vertical conversion, serves the four sides; MinLineWidth is passed as
    // the canvas's minimum.
    TRVCoord w = style->GetAsDevicePixelsY(AWidth, cursad, ppi, gi->MinLineWidth(RVCanvas), false);
    fmx::TRectF r;
    if (Printing) {
        // Printed where the canvas has a pixel grid (a printer's page), every border is a whole
        // number of the device's pixels, placed by its middle line: the borders that meet at a
        // shared edge of two cells have one middle line and cover the same pixels. A fractional
        // width, or edges rounded one by one, filled a pixel more or less by where each border
        // fell, and the lines of one table came out of two widths. Elsewhere (a PDF page) the
        // aligning leaves every length as it is; a width that would round to nothing stays.
        const TRVCoord whole = gi->AlignRectToPixel(RVCanvas, fmx::TRectF{0, 0, w, w}).Height();
        // Half the rounding difference keeps the middle line in place. If a width of 2.4 becomes
        // 2, d is 0.2: a left border from 10 to 12.4 has its middle at 11.2, and so has one from
        // 10.2 to 12.2. If the width grows, d is negative and the edges move outwards.
        const TRVCoord d = whole > 0 ? (w - whole) / 2 : 0;
        if (whole > 0) w = whole;
        r = fmx::TRectF{gi->AlignToPixelHorizontally(RVCanvas, ALeft + d), gi->AlignToPixelVertically(RVCanvas, ATop + d),
            gi->AlignToPixelHorizontally(RVCanvas, ARight - d), gi->AlignToPixelVertically(RVCanvas, ABottom - d)};
    } else {
        r = gi->AlignRectToPixel(RVCanvas, fmx::TRectF{ALeft, ATop, ARight, ABottom});
    }
    if (FOptions.Contains(rvtoOverlappingCorners))
        RVDrawBevelBorderRect(RVCanvas, r, first, AVisibleBorders, gi, w, second);
    else
        RVDrawBevelBorderPoly(RVCanvas, r, first, AVisibleBorders, gi, w, second);
}

// ---------------------------------------------------------------- the table

namespace {

// Draws one cell at its main position (Row, Col); X, Y are its shifted top-left.
class TCellPainter {
public:
    // The context is held by reference, so it must outlive the painter; both are local to
    // PaintTable.
    explicit TCellPainter(TRVTablePaintContext& C) : P(C) {}

    // The order matters: background, content, border, the DoAfterPaintCell hook, then the
    // selection overlay, which therefore tints what was drawn before it. A deferred border is
    // merely recorded here and comes after the overlay.
    void Paint(Integer Row, Integer Col, TRVCoord X, TRVCoord Y) {
        TRVTableItemInfo* t = P.T;
        TRVTableCellData* cell = t->Rows()->Get(Row)->Get(Col);
        // Positions covered by a merged cell hold no cell of their own.
        if (!cell) return;
        const TRVCoord W = cell->Width(), H = cell->Height();
        // Skips a cell that ends left of the clip. X is shifted, so ExtraX is added back: X = -20,
        // ExtraX = 100, W = 50 and cbx = 1 give a right edge of 131, which a clip starting at 140
        // excludes.
        if (P.ClipSet && P.Clip.Left > X + P.ExtraX + W + P.cbx) return;
        const fmx::TRectF R{X + P.ExtraX, Y + P.ExtraY, X + P.ExtraX + W, Y + P.ExtraY + H};
        const bool clearFlag = Background(cell, Row, Col, R);
        // The flag set for a whole selected table goes also when painting fails.
        struct TClear {
            TRVTableCellData* Cell;
            bool Clear;
            ~TClear() {
                if (Clear) Cell->State.Exclude(rvstCompletelySelected);
            }
        } clear{cell, clearFlag};
        Content(cell, X, Y, W, H);
        // The border.
        TRVColor color = cell->BorderColor() ? cell->BorderColor() : t->GetColor(rvtcCellBorderColor);
        // Colour 0 means the cell has no border colour of its own and takes the table's.
        TRVColor light = cell->BorderLightColor() ? cell->BorderLightColor() : t->GetColor(rvtcCellBorderLightColor);
        // The cell's width and height do not include its border, which lies around them: a cell
        // from 10 to 60 with a border of 2 gives 8 to 62.
        const fmx::TRectF B{X - P.cbx, Y - P.cby, X + W + P.cbx, Y + H + P.cby};
        if (P.Deferred)
            P.Deferred->push_back(TRVCellBorderItem{Row, Col, B.Left, B.Top, B.Right, B.Bottom, light, color, 0});
        else
            t->DrawBorder(P.Canvas, t->CellBorderWidth(), B.Left, B.Top, B.Right, B.Bottom, light, color,
                t->GetColor(rvtcColor), t->CellBorderStyle(), !t->Options().Contains(rvtoHideGridLines), P.Editing,
                P.Printing, P.ClipSet ? P.ShiftedClip : fmx::TRectF{}, cell->VisibleBorders(), Row, Col, P.ColorMode,
                P.DarkMode);
        const fmx::TRectF cellRect{X, Y, X + W, Y + H};
        // The hook gets the rectangle without the border.
        t->DoAfterPaintCell(Row, Col, P.Canvas, cellRect);
        // The translucent selection over the content.
        if (!(P.State & rvidsSelected) && P.Style->SelOpacity() < 100000 && !P.Printing && t->IsCellSelected(Row, Col))
            P.GI->FillRectAlpha(P.Canvas, P.GI->AlignRectToPixel(P.Canvas, cellRect), P.SelColor,
                RVOpacityToAlpha(P.Style->SelOpacity()));
    }

private:
    // The cell's background; true when its rvstCompletelySelected flag must be cleared afterwards.
    bool Background(TRVTableCellData* cell, Integer Row, Integer Col, fmx::TRectF R) {
        // R arrives unshifted, to be compared with P.Clip, and is shifted before anything is
        // drawn. From there on area is the part within the clip and R the whole cell, which event
        // handlers and background drawing need for correct placement.
        TRVTableItemInfo* t = P.T;
        fmx::TRectF area = R;
        // This return comes before the selection flag is touched, so false is right: there is
        // nothing to clear.
        if (P.ClipSet && !Intersect(R, Inflated(P.Clip, 1), area)) return false;
        area = Shifted(area, P.ExtraX, P.ExtraY);
        R = Shifted(R, P.ExtraX, P.ExtraY);
        TRVOpacity opacity = 100000;
        TRVColor colour = 0;
        bool clearAfter = false, drawNormal;
        const bool opaqueSelection = P.Style->SelOpacity() >= 100000;
        if (P.State & rvidsSelected) {
            // Remembered before the flag is set, so a cell that was already completely selected
            // keeps its flag after the paint.
            clearAfter = !cell->State.Contains(rvstCompletelySelected);
            cell->State.Include(rvstCompletelySelected);
            if (opaqueSelection) colour = P.SelColor;
            drawNormal = false;
        } else {
            drawNormal = P.Printing || !t->IsCellSelected(Row, Col);
            if (!drawNormal && opaqueSelection) colour = P.SelColor;
        }
        // A translucent selection does not replace the background. The cell is drawn normally and
        // the selection colour is laid over it, by Paint in the case of selected cells.
        if (!opaqueSelection) drawNormal = true;
        if (t->OnDrawBackground) {
            bool doDefault = true;
            t->OnDrawBackground(t, P.Canvas, R.Left, R.Top, R.Right, R.Bottom, (P.State & rvidsSelected) != 0,
                cell->State.Contains(rvstCompletelySelected), (P.State & rvidsPrint) != 0, Row, Col, doDefault);
            // A handler that draws the background itself still needs clearAfter returned, or the
            // temporary selection flag would stay on the cell.
            if (!doDefault) return clearAfter;
        }
        if (!drawNormal && P.SelColor == 0) drawNormal = true;
        // Colour 0 here means no opaque selection colour was chosen. The selection colour keeps
        // the full opacity of 100000; the cell's own opacity applies to the cell's colour alone.
        if (colour == 0) {
            colour = t->GetCellColor(Row, Col, false, false);
            opacity = cell->Opacity();
        }
        if (colour == 0 && !cell->BackgroundProperties()) return clearAfter;
        // White replaces an existing colour; a cell without colour stays unfilled. The opacity is
        // kept.
        if (P.Printing && t->PrintOptions().Contains(rvtoWhiteBackground) && colour != 0) colour = 0xFFFFFFFF;
        colour = RVApplyColorModeToBackColor(P.Control, colour, P.ColorMode, P.DarkMode);
        P.GI->SetPen(P.Canvas, colour, 1, rvpsSolid);
        P.GI->SetBrush(P.Canvas, colour, 255);
        // The background is extended under the border, into the neighbours' area when the spacing
        // is negative. That is why PaintTable defers the borders in this case: the next cell's
        // background would cover them.
        if (t->Options().Contains(rvtoCellBelowBorders))
            R = fmx::TRectF{R.Left - P.cbx, R.Top - P.cby, R.Right + P.cbx, R.Bottom + P.cby};
        // Background properties are skipped for an opaque selection, which is then a plain fill
        // with the selection colour.
        if (drawNormal && cell->BackgroundProperties()) {
            cell->BackgroundProperties()->Draw(P.Canvas, P.ClipSet ? P.ShiftedClip : R, R, R, colour, opacity, true,
                (P.State & rvidsPrintSimulation) != 0, P.GI, cell, cell, P.AllowThumbnails, P.Style, P.PPI, 1, 1);
        } else if (colour != 0) {
            P.GI->FillRectAlpha(P.Canvas, P.GI->AlignRectToPixel(P.Canvas, area), colour, RVOpacityToAlpha(opacity));
        }
        P.GI->SetBrushSolidStyle(P.Canvas);
        if (drawNormal)
            t->DoAfterDrawCellBackground(P.Canvas, R, P.Fmt, t->cursad, P.AllowThumbnails, !P.Printing, Col, Row);
        return clearAfter;
    }

    // The cell document, clipped to the cell, in its own transformation.
    void Content(TRVTableCellData* cell, TRVCoord X, TRVCoord Y, TRVCoord W, TRVCoord H) {
        TRVRegionSaveState rgn;
        // The clip is set in shifted table coordinates, so it has to come before PrepareTransform
        // changes the coordinate system.
        P.GI->IntersectClipRectEx(P.Canvas, X, Y, X + W, Y + H, rgn);
        TRVStoreDocTransform old;
        struct TRestore {
            TRVTablePaintContext& P;
            TRVTableCellData* Cell;
            TRVRegionSaveState& Rgn;
            TRVStoreDocTransform& Old;
            // Undone in the reverse order of setting, the transformation first and then the clip
            // region, also when painting throws. Otherwise the next cell would be drawn in this
            // cell's coordinates and clip.
            ~TRestore() {
                Cell->RestoreTransform(P.Canvas, Old);
                P.GI->RestoreClippingRegion(P.Canvas, Rgn);
            }
        } restore{P, cell, rgn, old};
        // Painted on one canvas with the document, the cell editor's document (which holds the
        // cell's items meanwhile) is drawn here, where the cell's content would be.
        auto* editor = (P.State & rvidsDrawInplaceOnMainCanvas) != 0
                           ? dynamic_cast<TRVTableInplaceEdit*>(P.T->GetInplaceEditor())
                           : nullptr;
        // The table has one in-place editor, and it stands in for the cell it edits; the other
        // cells are painted from their own documents.
        if (editor && editor->Cell() != cell) editor = nullptr;
        TRVCoord docHeight = -1, dx = 0, dy = 0;
        if (editor) {
            if (cell->IsVerticalText()) {
                // The padding on two sides is taken off the editor's height to get that of the
                // content; vertical text uses the horizontal padding for this. A height of 100
                // with padx = 5 gives 90.
                docHeight = editor->EditRVData()->DocumentHeight - 2 * P.padx;
                // With vertical text the two paddings change roles, and the editor's document is
                // moved by the difference: padx = 5 and pady = 2 give dx = -3 and dy = 3.
                dx = P.pady - P.padx;
                dy = P.padx - P.pady;
            } else {
                docHeight = editor->EditRVData()->DocumentHeight - 2 * P.pady;
            }
        }
        cell->PrepareTransform(P.Canvas, old, P.ExtraX, P.ExtraY, rvtrbLocal, docHeight);
        if (editor) {
            TRVTableInplaceRVData* ed = editor->InplaceRVData();
            struct TParentMode {
                TRVTableInplaceRVData* D;
                // Reset when the editor branch ends, before the cell's own items are painted, and
                // also when painting throws.
                ~TParentMode() { D->DrawOnParentMode = false; }
            } mode{ed};
            ed->DrawOnParentMode = true;
            const Integer n = ed->DrawItems ? ed->DrawItems->Count() : 0;
            // The last item is passed as n - 1, so an empty document must be skipped or the range
            // would end at -1.
            if (n > 0)
                ed->PaintTo(P.Canvas, P.ClipSet ? P.Clip : fmx::TRectF{}, false, false, true,
                    (P.State & rvidsPrintSimulation) != 0, (P.State & rvidsUseWordPainters) != 0, P.ExtraX + dx,
                    P.ExtraY + dy, 0, n - 1, nullptr, nullptr, false, false);
        }
        const Integer count = cell->DrawItems ? cell->DrawItems->Count() : 0;
        if (count > 0)
            cell->PaintTo(P.Canvas, P.ClipSet ? P.Clip : fmx::TRectF{}, false, false,
                (P.State & rvidsDrawInplaceOnMainCanvas) != 0, (P.State & rvidsPrintSimulation) != 0,
                (P.State & rvidsUseWordPainters) != 0, P.ExtraX, P.ExtraY, 0, count - 1, nullptr, nullptr, false,
                false);
    }

    TRVTablePaintContext& P;
};

// Horizontal and vertical lengths are converted by separate style methods. Widths and columns need
// DevX, heights and rows DevY. Both read Style, T and PPI from the context.
TRVCoord DevX(TRVTablePaintContext& P, TRVStyleLength L, TRVCoord mlw) {
    return P.Style->GetAsDevicePixelsX(L, P.T->cursad, P.PPI, mlw, false);
}
TRVCoord DevY(TRVTablePaintContext& P, TRVStyleLength L, TRVCoord mlw) {
    return P.Style->GetAsDevicePixelsY(L, P.T->cursad, P.PPI, mlw, false);
}

}  // namespace

// Paints from back to front: table background, rules, table border, cells, then the borders held
// back. Used for the screen and for printed parts; a part limits the rows and shortens the table
// rectangle.
void TRVTableItemInfo::PaintTable(TRVFMXCanvas* RVCanvas, Integer State, TRVCoord Left, TRVCoord Right, TRVCoord Top,
    TRVStyle* AStyle, TRVTableItemFormattingInfo* AFmt, const fmx::TRectF& ClipRect, TRVColorMode ColorMode,
    TRVPaintItemPart* PaintPart, TRVCoord ExtraX, TRVCoord ExtraY, bool ForMetafile, bool NoMetafiles, bool DarkMode,
    Integer ADrawItemNo) {
    (void)Right;
    (void)ForMetafile;
    (void)NoMetafiles;
    (void)ADrawItemNo;
    TRVStyle* style = AStyle ? AStyle : GetRVStyle();
    if (!style || !RVCanvas || !AFmt) return;
    TRVTablePaintContext P{};
    P.T = this;
    P.Canvas = RVCanvas;
    P.GI = style->GraphicInterface();
    P.Style = style;
    P.Doc = FRows->MainRVData();
    P.Fmt = AFmt;
    P.State = State;
    P.Left = Left;
    P.Top = Top;
    P.ExtraX = ExtraX;
    P.ExtraY = ExtraY;
    P.ColorMode = ColorMode;
    P.DarkMode = DarkMode;
    P.Control = P.Doc ? P.Doc->GetParentControl() : nullptr;
    P.PPI = P.Doc ? P.Doc->GetPixelsPerInch() : 96.0f;
    // Printing is recognised by the formatting info: it carries Rows, which the code takes as the
    // mark of a print layout.
    P.Printing = AFmt->Rows != nullptr;
    P.RightToLeft = IsRightToLeft();
    const TRVCoord mlw = P.GI->MinLineWidth(RVCanvas);
    // T, Style and PPI must be set in the context before this line, because DevX and DevY read
    // them.
    P.cbx = DevX(P, FCellBorderWidth, mlw);
    P.cby = DevY(P, FCellBorderWidth, mlw);
    P.spx = DevX(P, FCellHSpacing, mlw);
    P.spy = DevY(P, FCellVSpacing, mlw);
    P.padx = DevX(P, FCellHPadding, mlw);
    P.pady = DevY(P, FCellVPadding, mlw);
    P.bwx = DevX(P, FBorderWidth, mlw);
    P.bwy = DevY(P, FBorderWidth, mlw);
    P.bsx = DevX(P, FBorderHSpacing, mlw);
    P.bsy = DevY(P, FBorderVSpacing, mlw);
    // What a column takes beyond its content: with padx = 2, spx = 3 and cbx = 1 it is 4 + 3 + 2 =
    // 9. The hook after the cells receives it.
    P.HExtra = 2 * P.padx + P.spx + 2 * P.cbx;
    P.VExtra = 2 * P.pady + P.spy + 2 * P.cby;
    auto* fdoc = dynamic_cast<TCustomRVFormattedData*>(P.Doc);
    P.SelColor = style->GetSelectionColor(fdoc && fdoc->IsParentControlFocused(), true);
    TCustomRVData* root = P.Doc ? P.Doc->GetAbsoluteRootData() : nullptr;
    // Without edit data at the root Editing stays false. With it, a read-only editor control makes
    // it false and any other parent leaves it true.
    if (dynamic_cast<TRVEditRVData*>(root)) {
        auto* editor = dynamic_cast<const TCustomRodoVudaEdit*>(root->GetParentControl());
        P.Editing = !editor || !editor->ReadOnly();
    }
    P.AllowThumbnails = (State & rvidsUseWordPainters) && !(State & rvidsPrint);
    P.VRulesVisible = FVRuleWidth != 0 && GetColor(rvtcVRuleColor) != 0;
    P.HRulesVisible = FHRuleWidth != 0 && GetColor(rvtcHRuleColor) != 0;

    MyClientLeft = Left;
    MyClientTop = Top;
    P.ClipSet = !IsZeroRect(ClipRect);
    P.Clip = ClipRect;
    P.ShiftedClip = Shifted(ClipRect, ExtraX, ExtraY);
    // Both conditions are needed: without overlap, or without backgrounds under the borders, a
    // border can be drawn together with its cell.
    if ((FCellHSpacing < 0 || FCellVSpacing < 0) && FOptions.Contains(rvtoCellBelowBorders))
        P.Deferred = std::make_unique<std::vector<TRVCellBorderItem>>();

    // Rows to paint and the table rectangle.
    const Integer nRows = RowCount(), nCols = ColCount();
    // Subtracting the border width can move the result to an earlier row but not to a later one,
    // so no visible row is lost.
    Integer firstRow = P.ClipSet ? FindCoordIndex(AFmt->RowStarts, ClipRect.Top - Top - P.bwy) : 0;
    // A table without columns gets -1, which keeps the row loops below from running.
    Integer lastRow = nCols == 0 ? -1 : nRows - 1;
    P.TableRect = fmx::TRectF{Left, Top, Left + AFmt->FWidth, Top + AFmt->FHeight};
    // A part of a table that is split between pages narrows the row range and moves the
    // rectangle's edges to the rows it shows.
    if (auto* part = dynamic_cast<TRVTablePaintItemPart*>(PaintPart)) {
        lastRow = std::min(lastRow, part->LastRow);
        firstRow = std::max(firstRow, part->StartRow);
        const Integer heading = GetRealHeadingRowCount();
        const Integer last = AFmt->RowStarts.Count() - 1;
        // The bottom moves from the end of the last row to the end of the part's last row. With
        // starts {0, 20, 50}, heights {18, 28, 18} and LastRow = 1 it changes by 48 - 68 = -20.
        if (part->LastRow >= 0 && part->LastRow < nRows - 1 && part->LastRow >= heading && last >= 0)
            P.TableRect.Bottom += AFmt->RowStarts[part->LastRow] + AFmt->RowHeights[part->LastRow] -
                                  AFmt->RowStarts[last] - AFmt->RowHeights[last];
        if (part->StartRow > 0 && part->StartRow <= last) {
            // The top moves down to the part's first row: with starts {0, 20, 50} and StartRow = 2
            // it moves by 50. One heading row takes 20 back, which leaves room for it above the
            // part.
            P.TableRect.Top += AFmt->RowStarts[part->StartRow] - AFmt->RowStarts[0];
            if (heading > 0) P.TableRect.Top -= AFmt->RowStarts[heading] - AFmt->RowStarts[0];
        }
    }
    // Rows without a position in the formatting info cannot be painted; this keeps the indexing of
    // RowStarts within its count.
    if (lastRow >= AFmt->RowStarts.Count()) lastRow = AFmt->RowStarts.Count() - 1;
    const fmx::TRectF tableShifted = Shifted(P.TableRect, ExtraX, ExtraY);

    // 1. The table background.
    {
        fmx::TRectF area = P.TableRect;
        // Only the result of Intersect is used here. The event and the drawing get the whole table
        // rectangle, so a background image does not shift with the clip.
        const bool visible = !P.ClipSet || Intersect(P.TableRect, Inflated(ClipRect, 1), area);
        bool doDefault = true;
        if (visible && OnDrawBackground)
            OnDrawBackground(this, RVCanvas, tableShifted.Left, tableShifted.Top, tableShifted.Right,
                tableShifted.Bottom, (State & rvidsSelected) != 0, false, (State & rvidsPrint) != 0, -1, -1, doDefault);
        if (visible && doDefault) {
            TRVColor colour = GetColor(rvtcColor);
            if (colour != 0) {
                if (P.Printing && FPrintOptions.Contains(rvtoWhiteBackground))
                    colour = 0xFFFFFFFF;
                else
                    colour = RVApplyColorModeToBackColor(P.Control, colour, ColorMode, DarkMode);
            }
            const fmx::TRectF aligned = P.GI->AlignRectToPixel(RVCanvas, tableShifted);
            FBackgroundProperties->Draw(RVCanvas, P.ClipSet ? P.ShiftedClip : aligned, aligned, aligned, colour,
                FOpacity, true, (State & rvidsPrintSimulation) != 0, P.GI, P.Doc, this, P.AllowThumbnails, style,
                P.PPI, 1, 1);
        }
    }

    // 2. Vertical rules.
    if (P.VRulesVisible) {
        const TRVCoord w = DevX(P, FVRuleWidth, mlw);
        P.GI->SetBrush(RVCanvas, RVApplyColorModeToColor(P.Control, GetColor(rvtcVRuleColor), ColorMode, DarkMode), 255);
        // When outermost horizontal rules are shown, the vertical rules end at their middle lines
        // instead of sticking out: bwy = 2 and bsy = 6 give 5, the distance at which the top rule
        // is drawn below.
        const TRVCoord c = P.HRulesVisible && FHOutermostRule ? P.bwy + P.bsy / 2 : 0;
        TRVCoord top = tableShifted.Top + c, bottom = tableShifted.Bottom - c;
        if (P.ClipSet) {
            // Limits long rules to the clip, with one unit to spare so that their ends stay out of
            // sight.
            top = std::max(top, P.ShiftedClip.Top - 1);
            bottom = std::min(bottom, P.ShiftedClip.Bottom + 1);
        }
        auto rule = [&](TRVCoord X) {
            const fmx::TRectF r{X - w / 2 - ExtraX, top, X + w / 2 - ExtraX, bottom};
            P.GI->FillRect(RVCanvas, P.GI->AlignRectToPixel(RVCanvas, r));
        };
        // The rules of a right-to-left table stand mirrored; the clip then does not shorten
        // the walk (the columns run from the right).
        const Integer i = P.ClipSet && !P.RightToLeft
                              ? FindCoordIndex(AFmt->ColStarts, ClipRect.Left - Left - (P.bwx + P.spx + P.bsx))
                              : 0;
        // When the walk starts at a later column, the left outermost rule lies before the clip and
        // is left out.
        if (FVOutermostRule && i == 0) rule(Left + P.bwx + P.bsx / 2);
        // Rule k stands in the gap before column k, so the first inner rule is i + 1 and a single
        // column has none.
        for (Integer k = i + 1; k < nCols && k < AFmt->ColStarts.Count(); ++k) {
            // The middle of the gap: for a column start of 100 with cbx = 1 and spx = 4, the
            // border takes 99 to 100 and the gap 95 to 99, so the rule is at 97.
            const TRVCoord X = Left + MirrorX(AFmt, AFmt->ColStarts[k] - (P.cbx + P.spx / 2));
            if (P.ClipSet && !P.RightToLeft && ClipRect.Right < X - w) break;
            rule(X);
        }
        if (FVOutermostRule) rule(Left + AFmt->FWidth - (P.bsx / 2 + P.bwx));
    }

    // 3. Horizontal rules.
    if (P.HRulesVisible) {
        const TRVCoord w = DevY(P, FHRuleWidth, mlw);
        P.GI->SetBrush(RVCanvas, RVApplyColorModeToColor(P.Control, GetColor(rvtcHRuleColor), ColorMode, DarkMode), 255);
        const TRVCoord c = P.VRulesVisible && FVOutermostRule ? P.bwx + P.bsx / 2 : 0;
        const TRVCoord left = Left + c - ExtraX, right = Left + AFmt->FWidth - c - ExtraX;
        auto rule = [&](TRVCoord Y) {
            const fmx::TRectF r{left, Y - w / 2 - ExtraY, right, Y + w / 2 - ExtraY};
            P.GI->FillRect(RVCanvas, P.GI->AlignRectToPixel(RVCanvas, r));
        };
        // On the screen the top rule is needed when painting starts near the top. A printed part
        // may start at a later row and still gets the rule, at its own top edge.
        if (FHOutermostRule && (P.Printing || firstRow < 2)) rule(P.TableRect.Top + P.bwy + P.bsy / 2);
        if (lastRow >= firstRow)
            for (Integer k = firstRow + 1; k <= lastRow; ++k) {
                const TRVCoord Y = Top + AFmt->RowStarts[k] - (P.cby + P.spy / 2);
                // Row positions increase, so once a rule is below the clip the rest are too. The
                // rule's full width is allowed as a margin.
                if (P.ClipSet && Y - w > ClipRect.Bottom) break;
                rule(Y);
            }
        if (FHOutermostRule) rule(P.TableRect.Bottom - (P.bsy / 2 + P.bwy));
    }

    // 4. The table border.
    DrawBorder(RVCanvas, FBorderWidth, tableShifted.Left, tableShifted.Top, tableShifted.Right, tableShifted.Bottom,
        GetColor(rvtcBorderLightColor), GetColor(rvtcBorderColor), P.Doc ? P.Doc->GetColor() : 0, FBorderStyle,
        !FOptions.Contains(rvtoHideGridLines), P.Editing, P.Printing, P.ClipSet ? P.ShiftedClip : fmx::TRectF{},
        FVisibleBorders.get(), -1, -1, ColorMode, DarkMode);

    // The cells come after the rules and the table border, so with negative spacings they are
    // drawn over them.
    TCellPainter cells(P);
    // A cell is painted where its layout placed it (cell->Left(): mirrored in a right-to-left
    // table); the clip ends a row's walk only when the columns run from the left.
    auto paintAt = [&](Integer r, Integer c) {
        // The horizontal position comes from the cell, but the vertical one from the formatting
        // info, whose rows can be laid out differently in print.
        const TRVTableCellData* cell = FRows->Get(r)->Get(c);
        const TRVCoord x = cell ? cell->Left() : AFmt->ColStarts[c];
        cells.Paint(r, c, Left + x - ExtraX, Top + AFmt->RowStarts[r] - ExtraY);
    };
    auto pastClip = [&](Integer c) {
        // The left edge of the cell's border is compared, so a column whose border alone reaches
        // into the clip is still painted.
        return P.ClipSet && !P.RightToLeft && Left + AFmt->ColStarts[c] - P.cbx > ClipRect.Right;
    };
    // 5. Cells that start above the first row and reach into it.
    if (firstRow > 0 && firstRow <= lastRow)
        for (Integer c = 0; c < nCols; ++c) {
            if (pastClip(c)) break;
            Integer mr = -1, mc = -1;
            // Comparing mc with c paints a merged cell once. A cell at (1, 2) with RowSpan 3 and
            // ColSpan 2 is found from row 3 at columns 2 and 3, but painted at column 2 alone.
            // Without this step it would be missing, as the row loop starts below its main
            // position.
            if (FRows->GetMainCell(firstRow, c, mr, mc) && mr < firstRow && mc == c) paintAt(mr, mc);
        }
    // 7. The rows, each followed by its page-break mark.
    const bool pageBreaks = fdoc && P.Doc->GetOptions().Contains(rvoShowPageBreaks);
    for (Integer r = firstRow; r <= lastRow; ++r) {
        if (P.ClipSet && Top + AFmt->RowStarts[r] - P.cby > ClipRect.Bottom) break;
        for (Integer c = 0; c < nCols; ++c) {
            if (pastClip(c)) break;
            // Positions covered by a merged cell are empty; the cell is painted from its main
            // position, in this loop or in the step before it.
            if (FRows->Get(r)->Get(c)) paintAt(r, c);
        }
        // There is no mark before the first row, where the table itself begins.
        if (r > 0 && pageBreaks && FRows->Get(r)->PageBreakBefore())
            style->DrawPageBreak(RVCanvas, Top + AFmt->RowStarts[r], fdoc->GetHOffs(), rvpbPageBreak, P.Control, P.Doc,
                GetMyItemNo());
    }
    // 8. The hook after the cells.
    DoAfterPaint(RVCanvas, firstRow, Left - ExtraX, Top - ExtraY, lastRow, P.VExtra, P.HExtra, P.pady, P.padx);
    // 9. Deferred borders, over all cell backgrounds.
    if (P.Deferred)
        for (const TRVCellBorderItem& b : *P.Deferred) {
            // The cell is read again for its visible borders. Borders are drawn in the order in
            // which the cells were painted, so where two overlap, the later cell's border lies on
            // top.
            const TRVTableCellData* cell = FRows->Get(b.Row)->Get(b.Col);
            DrawBorder(RVCanvas, FCellBorderWidth, b.Left, b.Top, b.Right, b.Bottom, b.LightColor, b.Color,
                GetColor(rvtcColor), FCellBorderStyle, !FOptions.Contains(rvtoHideGridLines), P.Editing, P.Printing,
                P.ClipSet ? P.ShiftedClip : fmx::TRectF{}, cell ? cell->VisibleBorders() : nullptr, b.Row, b.Col,
                ColorMode, DarkMode);
        }
}
