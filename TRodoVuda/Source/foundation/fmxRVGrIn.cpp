// The drawing interface's base bodies and its non-virtual helpers.
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVStrFuncs.h"


#include "fmx/Canvas.h"
#include "rtl/Character.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- records

TRVCoordRangeRecord::~TRVCoordRangeRecord() {
    // A bidirectional text can give a long chain: free it in a loop, not by recursion.
    std::unique_ptr<TRVCoordRangeRecord> P = std::move(PNext);
    while (P) P = std::move(P->PNext);
}

// A negative width means "not measured yet"; GetTextWidthAdjustingDeltaEx fills in SHRWidth when
// it first needs it. Reset the record before using it with another font, or the old width is used
// again.
void InitRVStringAdjRecord(TRVStringAdjRecord& Rec) {
    Rec.ZWSWidth = -1;
    Rec.SHRWidth = -1;
    Rec.WJWidth = -1;
}

namespace {

constexpr Char WordJoiner = 0x2060;

// Being marked noreturn, it lets the bodies below that have a result type end without a return
// statement.
[[noreturn]] void RaiseAbstract() {
    throw rtl::EAbstractError(rtl::msg::AbstractError);
}

// Tolerant test for zero, so that rounding remainders of coordinate arithmetic do not count as a
// width or as spacing to share out.
bool IsZeroCoord(TRVCoord A) {
    return std::fabs(A) <= RVCoordEps;
}

// Characters that take no width in caret coordinates.
bool IsCollapsedChar(Char C) {
    return C == SoftHyphen || C == WordJoiner;
}

// The code point starting at unit I (a surrogate pair counts as one).
char32_t CodePointAt(const Char* Str, Integer Length, Integer I) {
    Char C = Str[I];
    // The length is tested before the next unit is read, so a high surrogate at the very end is
    // returned as it is.
    if (rtl::IsHighSurrogate(C) && I + 1 < Length && rtl::IsLowSurrogate(Str[I + 1]))
        return rtl::SurrogatePairToCodePoint(C, Str[I + 1]);
    return C;
}

// Marks belong to the character before them, so IsCharStart does not let a caret stop or a share
// of spacing fall in front of one.
bool IsMarkCodePoint(char32_t CP) {
    switch (rtl::GetUnicodeCategory(CP)) {
    case rtl::ucNonSpacingMark:
    case rtl::ucCombiningMark:
    case rtl::ucEnclosingMark:
        return true;
    default:
        return false;
    }
}

// After one of these characters the caret stops at once, even if a mark comes next.
bool IsStopCodePoint(char32_t CP) {
    switch (rtl::GetUnicodeCategory(CP)) {
    case rtl::ucControl:
    case rtl::ucFormat:
    case rtl::ucUnassigned:
        return true;
    default:
        return false;
    }
}

// True when a character starts at unit I: the next caret stop after unit I - 1 is I. The next
// caret stop steps over a whole surrogate pair and over the marks that follow a character,
// but stops right after a lone surrogate or a control, format or unassigned character.
bool IsCharStart(const Char* Str, Integer Length, Integer I) {
    if (I <= 0) return true;
    Integer P = I - 1;
    Char C = Str[P];
    // The unit before is the end of a pair, so what follows starts a new caret step whatever it
    // is.
    if (rtl::IsLowSurrogate(C)) return true;
    if (rtl::IsHighSurrogate(C)) {
        if (!rtl::IsLowSurrogate(Str[I])) return true;  // a lone high surrogate
        return false;                                   // I is the low half of a pair
    }
    if (IsStopCodePoint(C)) return true;
    // For "e" followed by U+0301, unit 1 is a mark and gives false, so both units share one caret
    // stop; for "ef" it gives true.
    return !IsMarkCodePoint(CodePointAt(Str, Length, I));
}

// The index used in an advance array for logical position I; -1 when POrder points outside.
Integer OrderIndex(const Cardinal* POrder, Integer Length, Integer I) {
    if (!POrder) return I;
    Cardinal K = POrder[I];
    // The bound is compared as unsigned, the type of the order entries, and an entry that is too
    // large turns into -1 before it can be used as an index.
    return K < static_cast<Cardinal>(Length) ? static_cast<Integer>(K) : -1;
}

}  // namespace

// Equal within the tolerance. This is not transitive: two values that each match a third may still
// differ from one another.
bool RVSameCoord(TRVCoord A, TRVCoord B) { return std::fabs(A - B) <= RVCoordEps; }

// ---------------------------------------------------------------- abstract operations

std::unique_ptr<TRVFMXCanvas> TRVGraphicInterface::InitDrawing(fmx::TCanvas*, bool) {
    // From here on, most bodies raise EAbstractError, so a drawing interface has to override each
    // operation that its callers reach. The bodies that return normally are defaults that an
    // interface may keep.
    RaiseAbstract();
}

fmx::TCanvas* TRVGraphicInterface::GetCanvas(TRVFMXCanvas*) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::GetCanvasHandle(TRVFMXCanvas*) {
    RaiseAbstract();
}

// Does nothing by default, like ClearTextSource, so callers can announce a text source without
// asking whether the interface uses it.
void TRVGraphicInterface::SetTextSource(TRVFMXCanvas*, const Char*, Integer, std::u16string_view, Integer) {}

void TRVGraphicInterface::ClearTextSource(TRVFMXCanvas*) {}

void TRVGraphicInterface::TextOut(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord,
    const Char*, Integer, bool, rtl::TObject*) {
    RaiseAbstract();
}

// The raw measurement, in which soft hyphens may still have width; TextSize calls it and takes
// that width away. A layout returned through the last parameter is given back with TextDone.
fmx::TSizeF TRVGraphicInterface::TextSizeBasic(
    TRVFMXCanvas*, const Char*, Integer, bool, TRVTextDrawInfo&) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::GetOutlineTextMetrics(
    TRVFMXCanvas*, Cardinal, PRVOutlineTextmetric, rtl::TObject*) {
    RaiseAbstract();
}

bool TRVGraphicInterface::GetTextMetrics(TRVFMXCanvas*, TRVFMXTextMetric&, rtl::TObject*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetTextAlign(TRVFMXCanvas*, TRVTextAlignOptions) {
    RaiseAbstract();
}

TRVTextAlignOptions TRVGraphicInterface::GetTextAlign(TRVFMXCanvas*) {
    RaiseAbstract();
}

// CopyCanvasFont reads this from the source canvas and sets it on the destination, so both
// accessors have to be overridden for it to work.
TRVCoord TRVGraphicInterface::GetTextCharacterExtra(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetTextCharacterExtra(TRVFMXCanvas*, TRVCoord) {
    RaiseAbstract();
}

// The default pair reports no small caps and ignores the setting, so CopyCanvasFont also works
// with an interface that does not support them.
bool TRVGraphicInterface::GetTextSmallCaps(TRVFMXCanvas*) { return false; }

void TRVGraphicInterface::SetTextSmallCaps(TRVFMXCanvas*, bool) {}

// MaxFit passes null for the coordinate array and does not call this with a length of 0, so an
// override must accept the null.
void TRVGraphicInterface::GetTextExtentExPoint(
    TRVFMXCanvas*, const Char*, Integer, TRVCoord, bool, bool, TRVCoord*, Integer&, fmx::TSizeF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetDiagonalBrush(TRVFMXCanvas*, TRVColor, TRVColor, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::CreateScreenCompatibleCanvas(fmx::TCanvas*&, void*&) {
    RaiseAbstract();
}

void TRVGraphicInterface::DestroyCompatibleCanvas(fmx::TCanvas*, void*) {
    RaiseAbstract();
}

void TRVGraphicInterface::CreatePrinterCanvas(fmx::TCanvas*&, void*&) {
    RaiseAbstract();
}

bool TRVGraphicInterface::PrinterSupportsCopies(Integer) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetViewportExtEx(TRVFMXCanvas*, fmx::TSizeF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetViewportOrgEx(TRVFMXCanvas*, fmx::TPointF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetWindowExtEx(TRVFMXCanvas*, fmx::TSizeF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetWindowOrgEx(TRVFMXCanvas*, fmx::TPointF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetViewportExtEx(TRVFMXCanvas*, TRVCoord, TRVCoord, fmx::TSizeF*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetViewportOrgEx(TRVFMXCanvas*, TRVCoord, TRVCoord, fmx::TPointF*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetWindowExtEx(TRVFMXCanvas*, TRVCoord, TRVCoord, fmx::TSizeF*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetWindowOrgEx(TRVFMXCanvas*, TRVCoord, TRVCoord, fmx::TPointF*) {
    RaiseAbstract();
}

void TRVGraphicInterface::MoveWindowOrgAdvanced(TRVFMXCanvas*, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

TRVMapMode TRVGraphicInterface::GetMapMode(TRVFMXCanvas*) {
    RaiseAbstract();
}

TRVMapMode TRVGraphicInterface::SetMapMode(TRVFMXCanvas*, TRVMapMode) {
    RaiseAbstract();
}

bool TRVGraphicInterface::SetGraphicsMode(TRVFMXCanvas*, bool) {
    RaiseAbstract();
}

bool TRVGraphicInterface::IsAdvancedGraphicsMode(TRVFMXCanvas*) {
    RaiseAbstract();
}

bool TRVGraphicInterface::GetWorldTransform(TRVFMXCanvas*, fmx::TMatrix&) {
    RaiseAbstract();
}

bool TRVGraphicInterface::SetWorldTransform(TRVFMXCanvas*, const fmx::TMatrix&) {
    RaiseAbstract();
}

bool TRVGraphicInterface::ModifyWorldTransform(TRVFMXCanvas*, const fmx::TMatrix&) {
    RaiseAbstract();
}

void TRVGraphicInterface::InvalidateRect(fmx::TControl*, const fmx::TRectF*) {
    RaiseAbstract();
}

void TRVGraphicInterface::IntersectClipRect(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::ExcludeClipRect(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

// Decides between region handles and saved canvas states in SaveClippingRegion and
// RestoreClippingRegion. The answer must not change between the two calls, because each asks anew
// and uses a different field of the state.
bool TRVGraphicInterface::SupportsRegions() {
    RaiseAbstract();
}

void TRVGraphicInterface::LPtoDP(TRVFMXCanvas*, std::vector<fmx::TPointF>&) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetClipRgn(TRVFMXCanvas*, Cardinal&) {
    RaiseAbstract();
}

// ApplyTextRangeRegion relies on this to hand over the current clip and leave the canvas without
// one, so that the next IntersectClipRect yields just its own rectangle.
void TRVGraphicInterface::RemoveClipRgn(TRVFMXCanvas*, Cardinal&) {
    RaiseAbstract();
}

// An override has to free the region it is given: RestoreClippingRegion clears its own handle and
// does not free it afterwards.
void TRVGraphicInterface::RestoreClipRgn(TRVFMXCanvas*, Cardinal) {
    RaiseAbstract();
}

void TRVGraphicInterface::IntersectClipRgn(TRVFMXCanvas*, Cardinal) {
    RaiseAbstract();
}

void TRVGraphicInterface::ExcludeClipRgn(TRVFMXCanvas*, Cardinal) {
    RaiseAbstract();
}

// Must leave the passed region alive, since ApplyTextRangeRegion frees it straight after the call.
// The same holds for IntersectClipRgn.
void TRVGraphicInterface::UnionClipRgn(TRVFMXCanvas*, Cardinal) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::CreatePolygonRgn(TRVFMXCanvas*, const std::vector<fmx::TPointF>&) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::CreateEllipticRgn(
    TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::CreateRectRgn(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::FreeClipRgn(Cardinal) {
    RaiseAbstract();
}

// The way to save a clip when SupportsRegions is false; the result is handed to RestoreCanvasState
// later.
fmx::TCanvasSaveState* TRVGraphicInterface::SaveCanvasState(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::RestoreCanvasState(TRVFMXCanvas*, fmx::TCanvasSaveState*) {
    RaiseAbstract();
}

void TRVGraphicInterface::FillRect(TRVFMXCanvas*, const fmx::TRectF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::FillRectAlpha(TRVFMXCanvas*, const fmx::TRectF&, TRVColor, Byte) {
    RaiseAbstract();
}

void TRVGraphicInterface::FillColorRect(TRVFMXCanvas*, const fmx::TRectF&, TRVColor) {
    RaiseAbstract();
}

void TRVGraphicInterface::Polyline(TRVFMXCanvas*, const std::vector<fmx::TPointF>&) {
    RaiseAbstract();
}

void TRVGraphicInterface::Polygon(TRVFMXCanvas*, const std::vector<fmx::TPointF>&) {
    RaiseAbstract();
}

void TRVGraphicInterface::Ellipse(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::Rectangle(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::RectangleGradient(
    TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord, TRVColor, TRVColor, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetRectangleGradientBrush(
    TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord, TRVColor, TRVColor, bool, Byte, Byte) {
    RaiseAbstract();
}

// Sets the current point from which LineTo draws. Line and PathAddLine are built on this pair, so
// an override has to keep the point between the two calls.
void TRVGraphicInterface::MoveTo(TRVFMXCanvas*, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::LineTo(TRVFMXCanvas*, TRVCoord, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::Pie(
    TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord, double, double) {
    RaiseAbstract();
}

void TRVGraphicInterface::Arc(
    TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord, double, double) {
    RaiseAbstract();
}

void TRVGraphicInterface::DrawFocusRect(TRVFMXCanvas*, const fmx::TRectF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::DrawBitmap(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVGraphicFM*, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::StretchDrawBitmap(
    TRVFMXCanvas*, const fmx::TRectF&, TRVGraphicFM*, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::DrawGraphic(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVGraphicFM*, bool) {
    RaiseAbstract();
}

// PrintBitmap forwards to this by default, so an override serves printing as well.
void TRVGraphicInterface::StretchDrawGraphic(
    TRVFMXCanvas*, const fmx::TRectF&, TRVGraphicFM*, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::DrawImageList(TRVFMXCanvas*, fmx::TCustomImageList*, Integer, TRVCoord,
    TRVCoord, TRVCoord, TRVCoord, TRVColor, Integer) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetImageListSize(
    fmx::TCustomImageList*, Integer, Integer, Integer&, Integer&) {
    RaiseAbstract();
}

void TRVGraphicInterface::CopyRect(
    TRVRasterGraphicFM*, Integer, Integer, TRVRasterGraphicFM*, const fmx::TRect&) {
    RaiseAbstract();
}

// Supplies the left edges (PXL), right edges (PXR) and advances (PDX) that the range and text
// helpers below work on. It may return null, and those helpers then draw nothing or report an
// empty range.
std::unique_ptr<TCustomRVGlyphDXData> TRVGraphicInterface::GetGlyphDX(TRVFMXCanvas*, const Char*,
    Integer, Integer, TRVCoord, bool, bool, bool, bool, Integer, Integer) {
    RaiseAbstract();
}

void TRVGraphicInterface::TextOutWithDX(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord,
    const Char*, Integer, Integer, TRVCoord, bool, TCustomRVGlyphDXData*) {
    RaiseAbstract();
}

Integer TRVGraphicInterface::GetExpandableCharCount(
    TRVFMXCanvas*, const Char*, Integer, bool, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetOutermostNonExpandableCharacters(
    TRVFMXCanvas*, const Char*, Integer, bool, bool, bool, bool, Integer&, Integer&) {
    RaiseAbstract();
}

bool TRVGraphicInterface::GetCaretPositions(TRVFMXCanvas*, const Char*, Integer, Integer, TRVCoord,
    bool, bool, TRVCoord*, Integer, Integer) {
    RaiseAbstract();
}

bool TRVGraphicInterface::DoesTextOutSupportSpacing(Integer, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::ScaleCanvasTransform(
    TRVFMXCanvas*, TRVCanvasStoreTransformParams&, Integer) {
    RaiseAbstract();
}

void TRVGraphicInterface::RestoreCanvasTransform(
    TRVFMXCanvas*, const TRVCanvasStoreTransformParams&) {
    RaiseAbstract();
}

bool TRVGraphicInterface::PreferMaxFit(bool, bool, Integer, Integer) {
    RaiseAbstract();
}

// May return null: CopyCanvasFont and FinalizeCopyCanvasFont test for it and leave the font alone.
fmx::TFont* TRVGraphicInterface::GetFont(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetFontColor(TRVFMXCanvas*, TRVColor) {
    RaiseAbstract();
}

TRVColor TRVGraphicInterface::GetFontColor(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetFontPixelsPerInch(TRVFMXCanvas*, Integer) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetFontPixelsPerInch2(fmx::TCanvas*, Integer) {
    RaiseAbstract();
}

// TextOutRef compares this value for its two canvases to get the scale between them; a result of 0
// or less turns the scaling off.
Integer TRVGraphicInterface::GetFontPixelsPerInch(TRVFMXCanvas*) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::GetFontHandle(TRVFMXCanvas*) {
    RaiseAbstract();
}

Cardinal TRVGraphicInterface::SetFontHandle(TRVFMXCanvas*, Cardinal) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetPenColor(TRVFMXCanvas*, TRVColor) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetPenWidth(TRVFMXCanvas*, TRVCoord) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetPen(TRVFMXCanvas*, fmx::TStrokeBrush*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetPen(TRVFMXCanvas*, TRVColor, TRVCoord, TRVPenStyle) {
    RaiseAbstract();
}

void TRVGraphicInterface::GetPen(TRVFMXCanvas*, TRVColor&, TRVCoord&, TRVPenStyle&) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetPenXorMode(TRVFMXCanvas*, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetBrush(TRVFMXCanvas*, fmx::TBrush*, Byte) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetBrush(TRVFMXCanvas*, TRVColor, Byte) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetBrushSolidStyle(TRVFMXCanvas*) {
    RaiseAbstract();
}

bool TRVGraphicInterface::IsBrushVisible(TRVFMXCanvas*) {
    RaiseAbstract();
}

TRVColor TRVGraphicInterface::GetBrushColor(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::BeginPath(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::EndPath(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::FillPath(TRVFMXCanvas*, bool, bool) {
    RaiseAbstract();
}

void TRVGraphicInterface::PathAddBezierTo(
    TRVFMXCanvas*, const fmx::TPointF&, const fmx::TPointF&, const fmx::TPointF&) {
    RaiseAbstract();
}

void TRVGraphicInterface::PathCloseFigure(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::PathStartFigure(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetPenColorToBrush(TRVFMXCanvas*) {
    RaiseAbstract();
}

std::unique_ptr<fmx::TBrush> TRVGraphicInterface::CloneBrush(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SetRVBrush(TRVFMXCanvas*, std::unique_ptr<fmx::TBrush>&&) {
    RaiseAbstract();
}

void TRVGraphicInterface::LockCanvas(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::UnLockCanvas(TRVFMXCanvas*) {
    RaiseAbstract();
}

void TRVGraphicInterface::SaveMultiClippingRegions(TRVFMXCanvas*, TRVRegionSaveStates&) {
    RaiseAbstract();
}

// ApplyTextRangeRegion calls this once before each rectangle it excludes, so the states pile up in
// the order of the exclusions.
void TRVGraphicInterface::SaveAdditionalMultiClippingRegion(TRVFMXCanvas*, TRVRegionSaveStates&) {
    RaiseAbstract();
}

void TRVGraphicInterface::RestoreMultiClippingRegions(TRVFMXCanvas*, TRVRegionSaveStates&) {
    RaiseAbstract();
}

// ---------------------------------------------------------------- base bodies

void TRVGraphicInterface::DoneDrawing(std::unique_ptr<TRVFMXCanvas>&, bool) {}

void TRVGraphicInterface::RefreshCanvas(TRVFMXCanvas*) {}

// No layout is prepared by default, which is why the measuring helpers test the layout before they
// call TextDone.
TRVTextDrawInfo TRVGraphicInterface::TextInit(TRVFMXCanvas*, const Char*, Integer, bool, bool,
    TRVCoord, TRVCoord) {
    return nullptr;
}

// Leaves the caller's variable empty, so a later test of it shows that nothing is held any more.
void TRVGraphicInterface::TextDone(TRVTextDrawInfo& TextDrawInfo) { TextDrawInfo.reset(); }

namespace {

// Measures every piece anew with TextSize.
class TRVTextPieceWidthsBasic : public TRVTextPieceWidths {
public:
    // The interface and the canvas are kept as plain pointers and must outlive this object. The
    // text is owned, so the caller's buffer may go away after construction.
    TRVTextPieceWidthsBasic(TRVGraphicInterface* AGI, TRVFMXCanvas* ACanvas, String AText,
        bool ABiDi, bool AIgnoreSpecialChars)
        : FGI(AGI), FCanvas(ACanvas), FText(std::move(AText)), FBiDi(ABiDi),
          FIgnoreSpecialChars(AIgnoreSpecialChars) {}
    TRVCoord Width(Integer From, Integer Length) override {
        const Integer n = static_cast<Integer>(FText.size());
        // Clamping From first keeps n - From from going negative, which std::clamp needs for a
        // valid range. With 10 units, From 8 and Length 5 measure the last 2 units; From 12
        // becomes 10 and leaves nothing.
        From = std::clamp(From, 0, n);
        Length = std::clamp(Length, 0, n - From);
        // An empty piece is answered without a measuring call.
        if (Length == 0) return 0;
        TRVTextDrawInfo layout;
        const fmx::TSizeF size =
            FGI->TextSize(FCanvas, FText.data() + From, Length, FBiDi, FIgnoreSpecialChars, layout);
        // TextSize may hand out a layout even though just the width is wanted; it is returned here
        // for every piece.
        if (layout) FGI->TextDone(layout);
        return size.cx;
    }

private:
    // Not owned, and neither is the canvas below.
    TRVGraphicInterface* FGI;
    TRVFMXCanvas* FCanvas;
    String FText;
    bool FBiDi;
    bool FIgnoreSpecialChars;
};

}  // namespace

std::unique_ptr<TRVTextPieceWidths> TRVGraphicInterface::MeasureTextPieces(TRVFMXCanvas* RVCanvas,
    const Char* Str, Integer Length, bool BiDi, bool IgnoreSpecialChars) {
    // A null pointer or a length of 0 or less becomes an empty text, for which every Width call
    // returns 0. Copying here lets the caller reuse Str at once.
    String text = Str && Length > 0 ? String(Str, std::size_t(Length)) : String();
    return std::make_unique<TRVTextPieceWidthsBasic>(this, RVCanvas, std::move(text), BiDi,
        IgnoreSpecialChars);
}

void TRVGraphicInterface::PreparePrinterCanvas(fmx::TCanvas*) {}

void TRVGraphicInterface::ApplyWindowViewportTransform(TRVFMXCanvas*) {}

void TRVGraphicInterface::Line(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
    TRVCoord Y2) {
    // Also leaves the current point wherever LineTo puts it, so code that relies on a point set
    // earlier has to set it again.
    MoveTo(RVCanvas, X1, Y1);
    LineTo(RVCanvas, X2, Y2);
}

// Turns centre and radius into the bounding box that Arc expects: centre (10, 10) with radius 5
// gives the box from (5, 5) to (15, 15).
void TRVGraphicInterface::Arc2(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord R,
    double StartAngle, double SweepAngle) {
    Arc(RVCanvas, X - R, Y - R, X + R, Y + R, StartAngle, SweepAngle);
}

bool TRVGraphicInterface::FastImageScaling(TRVFMXCanvas*) {
    return false;
}

void TRVGraphicInterface::PrintBitmap(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R,
    TRVGraphicFM* bmp, bool SmoothDrawing) {
    StretchDrawGraphic(RVCanvas, R, bmp, SmoothDrawing);
}

// Line caps are optional: without an override the setting is dropped silently and not reported as
// an error.
void TRVGraphicInterface::SetStartCap(TRVFMXCanvas*, TRVLineCap) {}

void TRVGraphicInterface::SetEndCap(TRVFMXCanvas*, TRVLineCap) {}

void TRVGraphicInterface::SetPenAntiAliasing(TRVFMXCanvas*, bool) {}

// The 0 is just a placeholder for RestorePenAntiAliasing, which ignores it by default. An
// interface that overrides one of the two should override both, so that the value means something.
Integer TRVGraphicInterface::GetPenAntiAliasing(TRVFMXCanvas*) {
    return 0;
}

void TRVGraphicInterface::RestorePenAntiAliasing(TRVFMXCanvas*, Integer) {}

// The PathAdd bodies forward to the plain drawing calls. They build a path only where the derived
// Ellipse, Arc, LineTo, Rectangle or Polygon adds to an open path itself; otherwise the matching
// PathAdd method has to be overridden.
void TRVGraphicInterface::PathAddEllipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2) {
    Ellipse(RVCanvas, X1, Y1, X2, Y2);
}

void TRVGraphicInterface::PathAddArc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2, double StartAngle, double SweepAngle) {
    Arc(RVCanvas, X1, Y1, X2, Y2, StartAngle, SweepAngle);
}

// Reaches Arc through Arc2 and does not pass through PathAddArc, so an override of PathAddArc
// alone has no effect here.
void TRVGraphicInterface::PathAddArc2(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y,
    TRVCoord R, double StartAngle, double SweepAngle) {
    Arc2(RVCanvas, X, Y, R, StartAngle, SweepAngle);
}

// An interface whose Arc cannot draw every arc has to override this to say so.
bool TRVGraphicInterface::IsArcSupportedCompletely() {
    return true;
}

// Starts with a move, so the line is not joined to the current point; PathAddLineTo continues from
// that point instead.
void TRVGraphicInterface::PathAddLine(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2) {
    MoveTo(RVCanvas, X1, Y1);
    LineTo(RVCanvas, X2, Y2);
}

void TRVGraphicInterface::PathMoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
    MoveTo(RVCanvas, X, Y);
}

void TRVGraphicInterface::PathAddLineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
    LineTo(RVCanvas, X, Y);
}

void TRVGraphicInterface::PathAddRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2) {
    Rectangle(RVCanvas, X1, Y1, X2, Y2);
}

void TRVGraphicInterface::PathAddPolygon(TRVFMXCanvas* RVCanvas,
    const std::vector<fmx::TPointF>& Points) {
    Polygon(RVCanvas, Points);
}

void TRVGraphicInterface::SetCoordCorrectionMode(bool) {}

// The alignment functions return their input unchanged by default, so coordinates stay fractional
// unless an interface snaps them to pixels.
fmx::TPointF TRVGraphicInterface::AlignPointToPixel(TRVFMXCanvas*, const fmx::TPointF& Value) {
    return Value;
}

fmx::TRectF TRVGraphicInterface::AlignRectToPixel(TRVFMXCanvas*, const fmx::TRectF& Rect) {
    return Rect;
}

TRVCoord TRVGraphicInterface::AlignToPixelVertically(TRVFMXCanvas*, TRVCoord Value) {
    return Value;
}

TRVCoord TRVGraphicInterface::AlignToPixelHorizontally(TRVFMXCanvas*, TRVCoord Value) {
    return Value;
}

void TRVGraphicInterface::ShiftCoordsByHalf(TRVFMXCanvas*, bool) {}

// ---------------------------------------------------------------- non-virtual helpers

bool TRVGraphicInterface::SameCanvas(TRVFMXCanvas* RVCanvas1, TRVFMXCanvas* RVCanvas2) {
    // Compares the underlying canvases and not the wrappers, so two different wrappers around one
    // canvas count as the same.
    return GetCanvas(RVCanvas1) == GetCanvas(RVCanvas2);
}

// Fills just one field of State, the region handle or the canvas state, depending on
// SupportsRegions. Every save needs one RestoreClippingRegion with the same record.
void TRVGraphicInterface::SaveClippingRegion(TRVFMXCanvas* RVCanvas, TRVRegionSaveState& State) {
    if (SupportsRegions())
        GetClipRgn(RVCanvas, State.Rgn);
    else
        State.CanvasSaveState = SaveCanvasState(RVCanvas);
}

void TRVGraphicInterface::RestoreClippingRegion(TRVFMXCanvas* RVCanvas,
    TRVRegionSaveState& State) {
    if (SupportsRegions()) {
        // RestoreClipRgn frees the region: forget the handle so that it is not used again.
        Cardinal Rgn = State.Rgn;
        // Cleared before the call, so the record holds no stale handle even if RestoreClipRgn
        // throws.
        State.Rgn = 0;
        RestoreClipRgn(RVCanvas, Rgn);
    } else {
        RestoreCanvasState(RVCanvas, State.CanvasSaveState);
    }
}

void TRVGraphicInterface::IntersectClipRectEx(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2, TRVRegionSaveState& RgnSaveState) {
    // Saving comes first, so that the record holds the clip as it was before the rectangle
    // narrowed it. The caller undoes the change with RestoreClippingRegion.
    SaveClippingRegion(RVCanvas, RgnSaveState);
    IntersectClipRect(RVCanvas, X1, Y1, X2, Y2);
}

TRVCoord TRVGraphicInterface::MinLineWidth(TRVFMXCanvas* RVCanvas) {
    if (!RVCanvas) return 1;
    fmx::TCanvas* Canvas = GetCanvas(RVCanvas);
    float Scale = Canvas ? Canvas->Scale() : 1;
    // One device pixel in canvas units: a scale of 2 gives 0.5. At a scale of 1 or less the width
    // stays 1.
    return Scale > 1 ? 1 / Scale : 1;
}

void TRVGraphicInterface::LineDragDropCaret(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y1,
    TRVCoord Y2) {
    // std::nearbyint rounds halves to even in the default rounding mode.
    double From = std::nearbyint(static_cast<double>(Y1));
    double To = std::nearbyint(static_cast<double>(Y2));
    // An infinite or NaN coordinate would give a count that is useless for the loop below, so
    // nothing is drawn.
    if (!std::isfinite(From) || !std::isfinite(To)) return;
    // Moves an odd start to the next even number, so the marks keep to one fixed grid wherever the
    // caret starts. It works for negative values too: -3 leaves -1 as remainder and becomes -2.
    if (std::fmod(From, 2.0) != 0) From += 1;
    if (From > To) return;
    // The marks are counted first, so that a far coordinate cannot stall the walk.
    const double Count = std::floor((To - From) / 2) + 1;
    for (double K = 0; K < Count; ++K) {
        // Computed from the mark's number instead of by repeated addition, in double, and narrowed
        // just for the call.
        double Y = From + 2 * K;
        Line(RVCanvas, X, static_cast<TRVCoord>(Y), X + 2, static_cast<TRVCoord>(Y));
    }
}

namespace {

// The number of dash groups from A towards B: a group starts at A + 8k while it is below B by
// more than the tolerance. Counted first, so that far coordinates cannot stall the walk.
double GuideGroups(TRVCoord A, TRVCoord B) {
    // The tolerance is taken off so that a distance of exactly 16 gives 2 groups and not a third
    // one starting on B itself. The subtraction is done in double to keep precision for large
    // coordinates.
    double D = static_cast<double>(B) - static_cast<double>(A) - RVCoordEps;
    // A distance of 20 gives ceil(20 / 8) = 3 groups, at offsets 0, 8 and 16. With B at or before
    // A, or with a NaN, the comparison fails and there are none.
    return D > 0 ? std::ceil(D / 8) : 0;
}

}  // namespace

void TRVGraphicInterface::DrawTableResizeVLine(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y1,
    TRVCoord Y2) {
    // Groups of three 1-unit dashes every 8 units; the test is made before each group only,
    // so the last group may end up to 5 units past Y2.
    const double Count = GuideGroups(Y1, Y2);
    for (double K = 0; K < Count; ++K) {
        // From 0 to 20 the groups start at 0, 8 and 16; the last one has its dashes at 16, 18 and
        // 20 and ends at 21. Each start is computed from Y1, so rounding does not build up.
        TRVCoord Y = static_cast<TRVCoord>(static_cast<double>(Y1) + 8 * K);
        Line(RVCanvas, X, Y, X, Y + 1);
        Line(RVCanvas, X, Y + 2, X, Y + 3);
        Line(RVCanvas, X, Y + 4, X, Y + 5);
    }
}

// The horizontal twin of DrawTableResizeVLine with the same 8-unit pattern; keep the two in step.
// X1 has to be the smaller end, since reversed ends draw nothing.
void TRVGraphicInterface::DrawTableResizeHLine(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord X2,
    TRVCoord Y) {
    const double Count = GuideGroups(X1, X2);
    for (double K = 0; K < Count; ++K) {
        TRVCoord X = static_cast<TRVCoord>(static_cast<double>(X1) + 8 * K);
        Line(RVCanvas, X, Y, X + 1, Y);
        Line(RVCanvas, X + 2, Y, X + 3, Y);
        Line(RVCanvas, X + 4, Y, X + 5, Y);
    }
}

void TRVGraphicInterface::CopyCanvasFont(TRVFMXCanvas* SourceCanvas, TRVFMXCanvas* DestCanvas,
    TRVCanvasStoreFontParams& OldState) {
    // Alignment, character spacing and small caps are not saved in OldState, so
    // FinalizeCopyCanvasFont does not bring them back.
    SetTextAlign(DestCanvas, GetTextAlign(SourceCanvas));
    SetTextCharacterExtra(DestCanvas, GetTextCharacterExtra(SourceCanvas));
    SetTextSmallCaps(DestCanvas, GetTextSmallCaps(SourceCanvas));
    fmx::TFont* Dest = GetFont(DestCanvas);
    fmx::TFont* Source = GetFont(SourceCanvas);
    // Without a destination font OldState stays as it was passed; FinalizeCopyCanvasFont then
    // finds no font either and does not read it.
    if (!Dest) return;
    // The old values have to be taken before Assign overwrites them.
    OldState.Family = Dest->Family();
    OldState.Size = Dest->Size();
    OldState.Style = Dest->Style();
    // Two wrappers may share one font object; assigning it to itself is skipped.
    if (Source && Source != Dest) Dest->Assign(*Source);
}

// Puts back the family, size and style saved by CopyCanvasFont. Call it with the OldState from
// that call and the same destination canvas.
void TRVGraphicInterface::FinalizeCopyCanvasFont(TRVFMXCanvas*, TRVFMXCanvas* DestCanvas,
    const TRVCanvasStoreFontParams& OldState) {
    fmx::TFont* Dest = GetFont(DestCanvas);
    if (!Dest) return;
    Dest->SetFamily(OldState.Family);
    Dest->SetSize(OldState.Size);
    Dest->SetStyle(OldState.Style);
}

// For operations that an interface deliberately does not offer; it raises a general exception,
// distinct from the EAbstractError of a body that was not overridden.
void TRVGraphicInterface::RaiseNotImplemented() {
    throw rtl::Exception(rtl::msg::NotImplemented);
}

// ---------------------------------------------------------------- text measuring helpers

TRVCoord TRVGraphicInterface::GetTextWidthAdjustingDeltaEx(TRVFMXCanvas* RVCanvas,
    const Char* Str, Integer Length, TRVStringAdjRecord& Rec) {
    // The result is zero or negative, a correction to be added to a measured width: two soft
    // hyphens of width 3 give -6.
    TRVCoord Result = 0;
    for (Integer I = 0; I < Length; ++I) {
        if (Str[I] != SoftHyphen) continue;
        // Measured on the first soft hyphen and kept in Rec, so a text without one costs no
        // measuring call, and later calls with the same record reuse the width. The record
        // therefore belongs to one font.
        if (Rec.SHRWidth < 0) {
            TRVTextDrawInfo NoLayout;
            Rec.SHRWidth = TextSizeBasic(RVCanvas, &SoftHyphen, 1, false, NoLayout).cx;
            // The measuring call may create a layout that nobody needs; it has to be released
            // here.
            if (NoLayout) TextDone(NoLayout);
        }
        Result -= Rec.SHRWidth;
    }
    return Result;
}

// Uses a record of its own for each call, so the hyphen is measured anew every time. For many
// strings in one font, GetTextWidthAdjustingDeltaEx with a shared record saves that work.
TRVCoord TRVGraphicInterface::GetTextWidthAdjustingDelta(TRVFMXCanvas* RVCanvas,
    const Char* Str, Integer Length) {
    TRVStringAdjRecord Rec;
    return GetTextWidthAdjustingDeltaEx(RVCanvas, Str, Length, Rec);
}

fmx::TSizeF TRVGraphicInterface::TextSize(TRVFMXCanvas* RVCanvas, const Char* Str,
    Integer Length, bool BiDi, bool IgnoreSpecialChars, TRVTextDrawInfo& TextDrawInfo) {
    // TextDrawInfo goes through to the caller, who has to release it with TextDone once it is set,
    // as TextWidth and TextHeight do.
    fmx::TSizeF Result = TextSizeBasic(RVCanvas, Str, Length, BiDi, TextDrawInfo);
    // Just the width is corrected, never the height. IgnoreSpecialChars set to true skips the
    // correction and so keeps the width of soft hyphens.
    if (!IgnoreSpecialChars) Result.cx += GetTextWidthAdjustingDelta(RVCanvas, Str, Length);
    return Result;
}

TRVCoord TRVGraphicInterface::TextWidth(TRVFMXCanvas* RVCanvas, const String& S, bool BiDi,
    bool IgnoreSpecialChars) {
    TRVTextDrawInfo Layout;
    fmx::TSizeF Size = TextSize(RVCanvas, S.data(), static_cast<Integer>(S.size()), BiDi,
        IgnoreSpecialChars, Layout);
    // The layout is used for this one measurement alone, so it is released before returning.
    if (Layout) TextDone(Layout);
    return Size.cx;
}

TRVCoord TRVGraphicInterface::TextHeight(TRVFMXCanvas* RVCanvas, const String& S, bool BiDi,
    bool IgnoreSpecialChars) {
    TRVTextDrawInfo Layout;
    fmx::TSizeF Size = TextSize(RVCanvas, S.data(), static_cast<Integer>(S.size()), BiDi,
        IgnoreSpecialChars, Layout);
    if (Layout) TextDone(Layout);
    return Size.cy;
}

void TRVGraphicInterface::MaxFit(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
    TRVCoord Width, bool BiDi, bool IgnoreSpecialChars, Integer& Fit, fmx::TSizeF& Size) {
    // Text goes to GetTextExtentExPoint, which finds how many units fit. Empty text is handled
    // apart: Fit is 0, and Size is whatever TextSizeBasic reports for no characters.
    if (Length != 0) {
        GetTextExtentExPoint(RVCanvas, Str, Length, Width, BiDi, IgnoreSpecialChars, nullptr,
            Fit, Size);
        return;
    }
    Fit = 0;
    TRVTextDrawInfo NoLayout;
    Size = TextSizeBasic(RVCanvas, Str, 0, BiDi, NoLayout);
    if (NoLayout) TextDone(NoLayout);
}

// Takes the width of soft hyphens and word joiners out of an array of running right edges, for
// text that runs in one direction. With a soft hyphen in the middle, 5, 8, 13 becomes 5, 5, 10.
void TRVGraphicInterface::AdjustCoordArray(const Char* Str, Integer Length, TRVCoord* PCoords) {
    if (!PCoords) return;
    // One pass: Shift is the width taken away so far; it applies to every later element.
    TRVCoord Shift = 0;
    for (Integer I = 0; I < Length; ++I) {
        // Has to come before the width is taken below: the element before is already shifted, so
        // the difference of the two is right only when this one is shifted as well.
        PCoords[I] -= Shift;
        if (!IsCollapsedChar(Str[I])) continue;
        TRVCoord W = I == 0 ? PCoords[0] : PCoords[I] - PCoords[I - 1];
        if (W != 0) {
            // Pulls the character's right edge back onto the previous one, so that its width is
            // zero.
            PCoords[I] -= W;
            Shift += W;
        }
    }
}

// The counterpart of AdjustCoordArray for text of mixed direction. Logical order says nothing
// about position there, so each collapsed character goes through all units and moves those lying
// to its right. The cost grows with the number of collapsed characters times Length.
void TRVGraphicInterface::AdjustCoordArrayBiDi(const Char* Str, Integer Length, TRVCoord* PXL,
    TRVCoord* PXR) {
    if (!PXL || !PXR) return;
    for (Integer I = 0; I < Length; ++I) {
        if (!IsCollapsedChar(Str[I])) continue;
        TRVCoord W = PXR[I] - PXL[I];
        if (std::fabs(W) <= RVCoordEps) continue;
        // Set just past the character's own left edge: that edge stays, while its right edge and
        // everything further right move by W. A hyphen from 5 to 8 shrinks to 5, and a neighbour
        // from 8 to 13 moves to 5 to 10. The value is copied before the arrays change.
        TRVCoord Edge = PXL[I] + RVCoordEps;
        for (Integer J = 0; J < Length; ++J) {
            if (PXL[J] > Edge) PXL[J] -= W;
            if (PXR[J] > Edge) PXR[J] -= W;
        }
    }
}

// Shares ExtraSpacing equally among the characters by raising their advances. PDX is indexed
// through POrder when that is given, while Str and the two excluded indices use logical positions.
void TRVGraphicInterface::DistributeSpacingToDX(const Char* Str, Integer Length, TRVCoord* PDX,
    TRVCoord ExtraSpacing, Integer LeftNoExpIndex, Integer RightNoExpIndex,
    const Cardinal* POrder) {
    if (!PDX || IsZeroCoord(ExtraSpacing)) return;
    auto Counted = [&](Integer I) {
        Integer K = OrderIndex(POrder, Length, I);
        // The test for K comes first because it protects the array access after it. Units without
        // an advance, such as collapsed characters, and units inside a pair or a mark sequence
        // take no share; neither do the two excluded positions.
        return K >= 0 && !IsZeroCoord(PDX[K]) && I != LeftNoExpIndex && I != RightNoExpIndex &&
               IsCharStart(Str, Length, I);
    };
    // The number must be known before the first advance changes, since the share depends on it: 6
    // units over 3 characters give 2 each. With nothing to widen, the spacing is dropped.
    Integer N = 0;
    for (Integer I = 0; I < Length; ++I)
        if (Counted(I)) ++N;
    if (N == 0) return;
    TRVCoord Share = ExtraSpacing / N;
    for (Integer I = 0; I < Length; ++I)
        if (Counted(I)) PDX[OrderIndex(POrder, Length, I)] += Share;
}

// Widens the first SpaceCount blanks of Str in logical order. The shares add up to ExtraSpacing
// only if Str holds at least SpaceCount blanks: 9 over 3 blanks gives 9 / 3, 6 / 2 and 3 / 1, so 3
// each.
void TRVGraphicInterface::ExpandSpacesInDX(const Char* Str, Integer Length, TRVCoord* PDX,
    Integer SpaceCount, TRVCoord ExtraSpacing, const Cardinal* POrder) {
    if (!PDX || SpaceCount <= 0 || IsZeroCoord(ExtraSpacing)) return;
    for (Integer I = 0; I < Length && SpaceCount > 0; ++I) {
        if (Str[I] != u' ') continue;
        // The remaining space over the remaining spaces: the rounding remainders fall on the
        // last spaces and the shares add up to ExtraSpacing.
        TRVCoord B = ExtraSpacing / SpaceCount;
        Integer K = OrderIndex(POrder, Length, I);
        // A blank whose order entry is out of range still uses up its share, so the later blanks
        // keep their size and that part of the spacing is lost.
        if (K >= 0) PDX[K] += B;
        --SpaceCount;
        ExtraSpacing -= B;
    }
}

namespace {

// Moves every coordinate beyond Edge by B: the left and right edges of the Length units and,
// when given, the Length + 1 caret positions.
void ShiftCoordsBeyond(Integer Length, TRVCoord* PCoordsL, TRVCoord* PCoordsR, TRVCoord* PCP,
    TRVCoord Edge, TRVCoord B) {
    // Both edges are tested separately, so a unit that spans Edge grows, and one that lies wholly
    // beyond it moves without changing its width.
    for (Integer J = 0; J < Length; ++J) {
        if (PCoordsL[J] > Edge) PCoordsL[J] += B;
        if (PCoordsR[J] > Edge) PCoordsR[J] += B;
    }
    // Caret positions are optional and number one more than the units, because there is also a
    // stop after the last one.
    if (PCP)
        for (Integer J = 0; J <= Length; ++J)
            if (PCP[J] > Edge) PCP[J] += B;
}

}  // namespace

// Does for edge coordinates what ExpandSpacesInDX does for advances. Coordinates are absolute, so
// widening one blank also has to move everything to its right.
void TRVGraphicInterface::ExpandSpacesInCoords(const Char* Str, Integer Length,
    TRVCoord* PCoordsL, TRVCoord* PCoordsR, TRVCoord* PCP, Integer SpaceCount,
    TRVCoord ExtraSpacing) {
    if (!PCoordsL || !PCoordsR || SpaceCount < 1 || IsZeroCoord(ExtraSpacing)) return;
    for (Integer I = 0; I < Length && SpaceCount > 0; ++I) {
        if (Str[I] != u' ') continue;
        TRVCoord B = ExtraSpacing / SpaceCount;
        // The threshold lies just past the blank's left edge, so the blank itself grows: with B =
        // 2 a blank from 5 to 8 becomes 5 to 10, and the unit from 8 to 13 becomes 10 to 15. The
        // edge is read with all earlier shifts already in it.
        ShiftCoordsBeyond(Length, PCoordsL, PCoordsR, PCP, PCoordsL[I] + RVCoordEps, B);
        --SpaceCount;
        ExtraSpacing -= B;
    }
}

// The coordinate form of DistributeSpacingToDX: the same kinds of units are left out, but the
// added width appears as shifts of everything to the right.
void TRVGraphicInterface::DistributeSpacingInCoords(const Char* Str, Integer Length,
    TRVCoord* PCoordsL, TRVCoord* PCoordsR, TRVCoord* PCP, TRVCoord ExtraSpacing,
    Integer LeftNoExpIndex, Integer RightNoExpIndex) {
    if (!PCoordsL || !PCoordsR || IsZeroCoord(ExtraSpacing)) return;
    // Collected completely before anything moves, because the shifts change the widths that the
    // test looks at.
    std::vector<Integer> Counted;
    for (Integer I = 0; I < Length; ++I)
        if (std::fabs(PCoordsR[I] - PCoordsL[I]) > RVCoordEps && I != LeftNoExpIndex &&
            I != RightNoExpIndex && IsCharStart(Str, Length, I))
            Counted.push_back(I);
    if (Counted.empty()) return;
    TRVCoord X = ExtraSpacing / static_cast<TRVCoord>(Counted.size());
    // PCoordsL[K] is read again for each character, so it includes the shifts made for those
    // before it. The first character gets its share by having its right edge moved away from its
    // left one.
    for (Integer K : Counted)
        ShiftCoordsBeyond(Length, PCoordsL, PCoordsR, PCP, PCoordsL[K] + RVCoordEps, X);
}

// ---------------------------------------------------------------- character ranges

void TRVGraphicInterface::FreeAdditionalCoordRangeRecords(TRVCoordRangeRecord& Coords) {
    // Drops the chained ranges and keeps the Left and Right of the head record, which belongs to
    // the caller.
    Coords.PNext.reset();
}

// Turns the units Index1 to Index2, both included, into a list of horizontal ranges. With First
// set, the list starts anew in Coords itself; otherwise ranges are appended after its last record,
// which lets GetTextRangeOutsideCoords join two parts.
void TRVGraphicInterface::AddCoordRanges(Integer Index1, Integer Index2, bool First,
    TRVCoordRangeRecord& Coords, const TCustomRVGlyphDXData& Data) {
    // The walk never leaves the glyph data, whatever indices the caller passes.
    Integer Count = static_cast<Integer>(std::min(Data.PXL.size(), Data.PXR.size()));
    if (Index1 < 0) Index1 = 0;
    if (Index2 >= Count) Index2 = Count - 1;
    TRVCoordRangeRecord* Last = &Coords;
    Integer I = Index1;
    if (First) {
        Coords.PNext.reset();
        // Also reached when the glyph data is empty, since Index2 is then -1. The caller gets one
        // range of zero width.
        if (Index1 > Index2) {
            Coords.Left = Coords.Right = 0;
            return;
        }
        Coords.Left = Data.PXL[Index1];
        Coords.Right = Data.PXR[Index1];
        // The first unit is already in the head record, so the loop goes on with the second.
        ++I;
    } else {
        while (Last->PNext) Last = Last->PNext.get();
    }
    for (; I <= Index2; ++I) {
        TRVCoord L = Data.PXL[I], R = Data.PXR[I];
        // A gap on either side starts a new range; touching or overlapping units are merged. Units
        // 0 to 5 and 5 to 9 give 0 to 9, and one at 20 to 25 opens a second range. The comparison
        // is with the last range alone, so ranges may end up side by side without being joined.
        if (L > Last->Right + RVCoordEps || Last->Left > R + RVCoordEps) {
            Last->PNext = std::make_unique<TRVCoordRangeRecord>(L, R);
            Last = Last->PNext.get();
        } else {
            // Right-to-left units arrive from right to left, so the range has to be able to grow
            // on its left side too: 15 to 20 after 20 to 25 gives 15 to 25.
            if (Last->Left > L + RVCoordEps) Last->Left = L;
            if (R > Last->Right + RVCoordEps) Last->Right = R;
        }
    }
}

// Finds where the units CharIndex1 to CharIndex2 appear, relative to the start of the text. In
// mixed directions one logical range can fall into several pieces, which follow in the chain of
// Coords.
void TRVGraphicInterface::GetTextRangeCoords(TRVFMXCanvas* RVCanvas, const Char* Str,
    Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
    bool IgnoreSpecialChars, Integer CharIndex1, Integer CharIndex2, TRVCoordRangeRecord& Coords,
    Integer LeftNoExpIndex, Integer RightNoExpIndex) {
    std::unique_ptr<TCustomRVGlyphDXData> Data = GetGlyphDX(RVCanvas, Str, Length, SpaceCount,
        ExtraSpaceWidth, BiDi, IgnoreSpecialChars, false, true, LeftNoExpIndex, RightNoExpIndex);
    // Without glyph data the result is a single empty range, and the chain of an earlier call is
    // dropped so that it cannot be taken for new output.
    if (!Data) {
        Coords.PNext.reset();
        Coords.Left = Coords.Right = 0;
        return;
    }
    AddCoordRanges(CharIndex1, CharIndex2, true, Coords, *Data);
}

// The complement of GetTextRangeCoords: with 10 units and the range 3 to 5 it lists the places of
// 0 to 2 and 6 to 9.
void TRVGraphicInterface::GetTextRangeOutsideCoords(TRVFMXCanvas* RVCanvas, const Char* Str,
    Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
    bool IgnoreSpecialChars, Integer CharIndex1, Integer CharIndex2, TRVCoordRangeRecord& Coords,
    Integer LeftNoExpIndex, Integer RightNoExpIndex) {
    // Set before anything can return, so Coords is an empty range when there is no glyph data or
    // when nothing lies outside.
    Coords.PNext.reset();
    Coords.Left = Coords.Right = 0;
    std::unique_ptr<TCustomRVGlyphDXData> Data = GetGlyphDX(RVCanvas, Str, Length, SpaceCount,
        ExtraSpaceWidth, BiDi, IgnoreSpecialChars, false, true, LeftNoExpIndex, RightNoExpIndex);
    if (!Data) return;
    // Tells the second call whether the list has been started. Appending while no unit lies before
    // the range would leave the zero head record in front of the real ranges.
    bool First = true;
    if (CharIndex1 >= 1) {
        AddCoordRanges(0, CharIndex1 - 1, true, Coords, *Data);
        First = false;
    }
    if (CharIndex2 + 1 < Length) AddCoordRanges(CharIndex2 + 1, Length - 1, First, Coords, *Data);
}

// Clips RVCanvas to the part of a text line that the given units cover, so the whole text can be
// drawn and only that part shows. Returns false for an empty range, when there is nothing to draw.
// No branch saves the clip before first changing it, so a caller that needs the old clip back has
// to save it beforehand.
bool TRVGraphicInterface::ApplyTextRangeRegion(TRVFMXCanvas* RVCanvas, TRVFMXCanvas* RefCanvas,
    const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
    bool IgnoreSpecialChars, Integer CharIndex1, Integer CharIndex2, TRVCoord Left,
    TRVCoord TextLeft, TRVCoord Top, TRVCoord Right, TRVCoord Bottom, Integer LeftNoExpIndex,
    Integer RightNoExpIndex, TRVRegionSaveStates& SaveState) {
    bool Result = CharIndex2 >= CharIndex1;
    // The complete text needs no clip: the result is true and the canvas is left untouched.
    if ((CharIndex1 == 0 && CharIndex2 == Length - 1) || !Result) return Result;
    TRVCoordRangeRecord Coords;
    // Measures on RefCanvas and clips on RVCanvas, so the coordinates have to mean the same on
    // both.
    GetTextRangeCoords(RefCanvas, Str, Length, SpaceCount, ExtraSpaceWidth, BiDi,
        IgnoreSpecialChars, CharIndex1, CharIndex2, Coords, LeftNoExpIndex, RightNoExpIndex);
    // One rectangle is enough for one range, except when the first unit stands away from the left
    // end, as in right-to-left text, and there is also a gap between Left and TextLeft. That gap
    // belongs to the first unit, so two separate areas are needed then.
    if (!Coords.PNext && !(CharIndex1 < 1 && !IsZeroCoord(Coords.Left) &&
                             !RVSameCoord(TextLeft, Left))) {
        // One range: a single clip rectangle. A range that starts at the text start reaches
        // far to the left, over whatever is drawn before the text.
        TRVCoord L = CharIndex1 > 0 ? TextLeft : Left;
        TRVCoord X1 = L + Coords.Left;
        if (IsZeroCoord(Coords.Left)) X1 -= 1000;
        TRVCoord X2 = TextLeft + Coords.Right;
        IntersectClipRect(RVCanvas, X1, Top, X2, Bottom);
    } else if (SupportsRegions()) {
        Cardinal Old = 0;
        // Old keeps the clip that was in force, so the pieces can be joined without it limiting
        // them one by one.
        RemoveClipRgn(RVCanvas, Old);
        IntersectClipRect(RVCanvas, TextLeft + Coords.Left, Top, TextLeft + Coords.Right, Bottom);
        // Adds one rectangle to the clip: takes the area gathered so far off the canvas, clips to
        // the new rectangle alone, and joins the two. Intersecting directly would leave just their
        // overlap.
        auto AddRect = [&](TRVCoord X1, TRVCoord X2) {
            Cardinal Taken = 0;
            RemoveClipRgn(RVCanvas, Taken);
            IntersectClipRect(RVCanvas, X1, Top, X2, Bottom);
            UnionClipRgn(RVCanvas, Taken);
            FreeClipRgn(Taken);
        };
        for (TRVCoordRangeRecord* R = Coords.PNext.get(); R; R = R->PNext.get())
            AddRect(TextLeft + R->Left, TextLeft + R->Right);
        // The gap before the text goes with the first unit, as in FillTextRangeRegion, so that
        // background and clip cover the same area.
        if (CharIndex1 == 0 && !RVSameCoord(TextLeft, Left)) AddRect(Left, TextLeft);
        // Applied last, to the finished union; without it drawing could reach places that the
        // earlier clip had shut out.
        IntersectClipRgn(RVCanvas, Old);
        FreeClipRgn(Old);
    } else {
        // Without regions a union cannot be built, so the way is reversed: clip to the whole line
        // and cut out all that lies outside the range. Coords is filled anew and now holds the
        // parts to remove.
        GetTextRangeOutsideCoords(RefCanvas, Str, Length, SpaceCount, ExtraSpaceWidth, BiDi,
            IgnoreSpecialChars, CharIndex1, CharIndex2, Coords, LeftNoExpIndex,
            RightNoExpIndex);
        IntersectClipRect(RVCanvas, Left, Top, Right, Bottom);
        for (TRVCoordRangeRecord* R = &Coords; R; R = R->PNext.get()) {
            // Done before each exclusion and not once for all, so SaveState receives one entry for
            // every rectangle cut out and the caller can undo them through it.
            SaveAdditionalMultiClippingRegion(RVCanvas, SaveState);
            ExcludeClipRect(RVCanvas, TextLeft + R->Left, Top, TextLeft + R->Right, Bottom);
        }
        // The gap before the text belongs to the first unit, so it is cut out whenever the range
        // starts later.
        if (CharIndex1 > 0 && !RVSameCoord(TextLeft, Left)) {
            SaveAdditionalMultiClippingRegion(RVCanvas, SaveState);
            ExcludeClipRect(RVCanvas, Left, Top, TextLeft, Bottom);
        }
    }
    return Result;
}

// Paints the background behind the same units that ApplyTextRangeRegion clips to. The pieces are
// filled one by one, so no region support is needed and the clip stays as it is.
void TRVGraphicInterface::FillTextRangeRegion(TRVFMXCanvas* RVCanvas, TRVFMXCanvas* RefCanvas,
    const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
    bool IgnoreSpecialChars, Integer CharIndex1, Integer CharIndex2, TRVCoord Left,
    TRVCoord TextLeft, TRVCoord Top, TRVCoord, TRVCoord Bottom, Integer LeftNoExpIndex,
    Integer RightNoExpIndex, TRVColor Color, Byte Opacity) {
    // An empty range has no background (its first character would otherwise be filled).
    if (CharIndex2 < CharIndex1) return;
    TRVCoordRangeRecord Coords;
    GetTextRangeCoords(RefCanvas, Str, Length, SpaceCount, ExtraSpaceWidth, BiDi,
        IgnoreSpecialChars, CharIndex1, CharIndex2, Coords, LeftNoExpIndex, RightNoExpIndex);
    for (TRVCoordRangeRecord* R = &Coords; R; R = R->PNext.get())
        FillRectAlpha(RVCanvas, fmx::TRectF{TextLeft + R->Left, Top, TextLeft + R->Right, Bottom},
            Color, Opacity);
    // A background that starts with the first unit also covers the space between Left and
    // TextLeft, which would otherwise show as an unfilled strip.
    if (CharIndex1 == 0 && !RVSameCoord(TextLeft, Left))
        FillRectAlpha(RVCanvas, fmx::TRectF{Left, Top, TextLeft, Bottom}, Color, Opacity);
}

// Draws on one canvas with the character positions measured on another, so that lines keep the
// layout of RefCanvas, for example a printer's, when shown elsewhere.
void TRVGraphicInterface::TextOutRef(TRVFMXCanvas* RVCanvas, TRVFMXCanvas* RefCanvas, TRVCoord X,
    TRVCoord Y, TRVCoord Width, TRVCoord Height, const Char* Str, Integer Length, bool BiDi,
    bool IgnoreSpecialChars, bool ForMetafile, Integer LeftNoExpIndex, Integer RightNoExpIndex) {
    // With a single canvas there is nothing to transfer, and the text is drawn directly without
    // glyph data.
    if (RVCanvas == RefCanvas) {
        TextOut(RVCanvas, X, Y, Width, Height, Str, Length, ForMetafile, nullptr);
        return;
    }
    std::unique_ptr<TCustomRVGlyphDXData> Data = GetGlyphDX(RefCanvas, Str, Length, 0, 0, BiDi,
        IgnoreSpecialChars, true, true, LeftNoExpIndex, RightNoExpIndex);
    if (!Data) return;
    Integer PPI = GetFontPixelsPerInch(RVCanvas);
    Integer RefPPI = GetFontPixelsPerInch(RefCanvas);
    // Both resolutions must be positive, since one is a divisor and the other would shrink the
    // text to nothing.
    if (PPI != RefPPI && PPI > 0 && RefPPI > 0) {
        // From a reference of 600 to a canvas of 96 the factor is 0.16, so an edge at 100 moves to
        // 16.
        TRVCoord P = static_cast<TRVCoord>(PPI) / static_cast<TRVCoord>(RefPPI);
        for (TRVCoord& C : Data->PXL) C *= P;
        for (TRVCoord& C : Data->PXR) C *= P;
        // Each advance is the difference of scaled running sums, so that the scaled advances
        // add up to the scaled total without drift.
        TRVCoord Sum = 0;
        for (TRVCoord& A : Data->PDX) {
            TRVCoord Next = Sum + A;
            // Sum and Next run over the unscaled advances: 3 and 3 with a factor of 1.5 give 4.5 -
            // 0 and 9 - 4.5.
            A = Next * P - Sum * P;
            Sum = Next;
        }
    }
    TextOutWithDX(RVCanvas, X, Y, Width, Height, Str, Length, 0, 0, ForMetafile, Data.get());
}
