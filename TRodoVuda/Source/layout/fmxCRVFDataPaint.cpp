// Painting a formatted document: PaintTo and its main loop (text runs with the selection,
// non-text items, page-break and checkpoint marks), the placeholder pass, word painters, the
// document background, what lies behind an item, and invalidation of draw items. The passes
// that draw backgrounds, soft page breaks and special marks are in fmxCRVFDataPaintMarks.cpp.
#include <algorithm>
#include <cmath>

#include "document/fmxRVBack.h"
#include "document/fmxRVItemBreaks.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVScroll.h"
#include "layout/fmxRVSelectionHandles.h"
#include "style/fmxRVStyle.h"

// Read once per PaintTo call, where it lets special characters show in print mode too. With false,
// print mode clears S.ShowSpecial, which switches off paragraph marks, wrap spaces and the other
// special signs together.
bool SpecialMarksInPrintSimulation = false;
// Needs S.ShowSpecial as well: DrawTextRun then adds a space to a run whose text goes on in
// another draw item.
bool WrapSpaceMarkEnabled = false;
// PaintTo copies this into S.PlaceholderPass as the starting value, so the placeholder pass runs
// outside print mode even when the main loop has met no placeholder that asks for it.
bool PlaceholdersAlwaysShown = false;
bool ArrowStyleParagraphMarks = false;

TRVPaintCallState::TRVPaintCallState() = default;
TRVPaintCallState::~TRVPaintCallState() = default;

namespace {

// Both ends are included, and a negative A means an empty range. So (3, 3, 5) is inside, while a
// selection or hover range starting at -1 holds nothing whatever B is.
bool InDrawItemRange(Integer I, Integer A, Integer B) { return A >= 0 && A <= I && I <= B; }

// The width of a draw item's text before justification spread space over it. The draw items of
// justified and line-spaced paragraphs store it only where justification widened the run (a run
// with spaces on a justified line); every other run (the paragraph's last line, a run without
// spaces, any run of a line-spaced paragraph) is as wide as its text. Read as stored, such a run
// had a text width of 0, and the background behind it (the selection colour of selected text)
// was filled 0 wide: selected text showed in the selection's text colour on the page.
TRVCoord NaturalTextWidth(const TRVDrawLineInfo* D) {
    // Callers subtract this from Width to get the space that justification spread over the run. A
    // run 200 wide with a stored text width of 180 gives 20, and a run with no counted spaces
    // gives 0.
    return D->GetSpaceCount() != 0 ? D->GetTextWidth() : D->Width;
}

// The width of the parent control (the checkpoint line is drawn across it); the document's
// own width without one.
TRVCoord ControlWidth(TCustomRVFormattedData* D) {
    if (auto* c = dynamic_cast<fmx::TControl*>(D->GetParentControl())) return c->Width();
    return D->GetWidth();
}

}  // namespace

// ---------------------------------------------------------------- shared helpers

TRVCoord TCustomRVFormattedData::PaintDItemTop(const TRVPaintCallState& S, Integer DrawItemNo) {
    // TransformedY is null until step 3 of PaintTo, and stays so if BuildTransformedYCoords
    // returns nothing. The stored Top is used then. Code that takes part in a paint should read
    // tops here, so that marks, backgrounds and items agree.
    if (S.TransformedY) return S.TransformedY->Get(DrawItemNo);
    return DrawItems->Get(DrawItemNo)->Top;
}

// Accepts any draw item of a line: it walks back to the one that starts the line, then takes the
// smallest top up to the next line start. Tops of 100, 92 and 104 on one line give 92.
TRVCoord TCustomRVFormattedData::PaintLineTop(const TRVPaintCallState& S, Integer DrawItemNo) {
    // The test for a above 0 stops the walk at the first draw item even if that one is not flagged
    // as starting a line.
    Integer a = DrawItemNo;
    while (a > 0 && !DrawItems->Get(a)->FromNewLine) --a;
    TRVCoord top = PaintDItemTop(S, a);
    for (Integer i = a + 1; i < DrawItems->Count() && !DrawItems->Get(i)->FromNewLine; ++i)
        top = std::min(top, PaintDItemTop(S, i));
    return top;
}

// LineStartNo has to be the first draw item of its line, because this method looks forward and
// does not walk back as PaintLineTop does. The result is the box around every draw item of the
// line, including the extra space below each one.
void TCustomRVFormattedData::PaintLineBounds(const TRVPaintCallState& S, Integer LineStartNo, TRVCoord& LineTop,
    TRVCoord& LineBottom) {
    TRVDrawLineInfo* d = DrawItems->Get(LineStartNo);
    LineTop = PaintDItemTop(S, LineStartNo);
    // Bounds start from the first draw item and can only grow. With a top of 100, a height of 20
    // and 4 below, the bottom starts at 124; a neighbour at 95 with height 40 moves the bounds to
    // 95 and 135.
    LineBottom = LineTop + d->Height + d->GetExtraSpaceBelow();
    for (Integer k = LineStartNo + 1; k < DrawItems->Count() && !DrawItems->Get(k)->FromNewLine; ++k) {
        TRVDrawLineInfo* dk = DrawItems->Get(k);
        const TRVCoord tk = PaintDItemTop(S, k);
        LineTop = std::min(LineTop, tk);
        LineBottom = std::max(LineBottom, tk + dk->Height + dk->GetExtraSpaceBelow());
    }
}

// A TRVScroller is asked through its own FocusedEx before the plain control test is tried. A
// document without a parent control counts as not focused.
bool TCustomRVFormattedData::IsParentControlFocused() {
    rtl::TObject* c = GetParentControl();
    if (auto* sc = dynamic_cast<TRVScroller*>(c)) return sc->FocusedEx();
    auto* fc = dynamic_cast<fmx::TControl*>(c);
    return fc && fc->IsFocused();
}

// For a plain control the whole parent chain must be enabled, so one disabled ancestor is enough
// to paint the text as disabled. Without a control the loop does not run and the answer is true.
bool TCustomRVFormattedData::IsParentControlEnabled() {
    rtl::TObject* c = GetParentControl();
    if (auto* sc = dynamic_cast<TRVScroller*>(c)) return sc->EnabledEx();
    for (auto* fc = dynamic_cast<fmx::TControl*>(c); fc; fc = fc->Parent())
        if (!fc->Enabled()) return false;
    return true;
}

// Puts a text style on a canvas and remembers it in S, so that neighbouring runs of the same
// style, hover state and direction skip the costly ApplyStyle. S.Hover must be set before the
// call, because it is part of the comparison.
void TCustomRVFormattedData::PaintSelectTextStyle(TRVPaintCallState& S, Integer ItemNo, Integer StyleNo, Integer ParaNo,
    bool ToRefCanvas) {
    // When measuring happens on the painting canvas itself, this is an ordinary call and has to go
    // through the remembered state. Otherwise the canvas would change without LastTextStyle
    // knowing.
    if (ToRefCanvas && S.RefCanvas == S.Canvas) ToRefCanvas = false;
    // A negative StyleNo or ParaNo asks for the value to be looked up from the item.
    // PaintWordPainters relies on this for the paragraph, since S.CurPara no longer follows its
    // loop.
    if (StyleNo < 0) StyleNo = GetActualStyle(GetItem(ItemNo));
    if (ParaNo < 0) ParaNo = GetNonHiddenParaNo(ItemNo);
    const TRVBiDiMode bidi = GetParaBiDiMode(ParaNo);
    TRVFMXCanvas* cv = ToRefCanvas ? S.RefCanvas : S.Canvas;
    // The remembered values describe S.Canvas alone, so a separate reference canvas gets the full
    // style on every call and leaves them untouched. Code that changes the font of S.Canvas by
    // other means must set LastTextStyle to -1 to force this branch.
    if (StyleNo != S.LastTextStyle || S.Hover != S.LastHover || ToRefCanvas) {
        S.Style->ApplyStyle(cv, StyleNo, bidi, GetFlags().Contains(rvflCanUseCustomPPI),
            !(S.InplaceOnMainCanvas && S.PrintMode), nullptr, false, ToRefCanvas, UseVerticalFonts(), nullptr,
            S.PixelsPerInch);
        if (!ToRefCanvas) {
            S.LastTextStyle = StyleNo;
            S.LastHover = S.Hover;
        }
    } else if (bidi != S.LastParaBiDi) {
        // The font is already right here and just the reading direction differs, so the direction
        // alone is applied.
        S.Style->TextStyles()->GetItem(StyleNo)->ApplyBiDiMode(cv, bidi, false, nullptr, S.Style, S.PixelsPerInch);
    }
    if (!ToRefCanvas) S.LastParaBiDi = bidi;
}

// ---------------------------------------------------------------- text runs

namespace {

// Draws one text run of draw item I (Selected: drawn as selected; C..E: the selected display
// characters drawn over an unselected run, 0 for none).
void DrawTextRun(TCustomRVFormattedData* D, TRVPaintCallState& S, Integer I, Integer StyleNo, bool Selected,
    Integer C, Integer E) {
    TRVDrawLineInfo* d = D->DrawItems->Get(I);
    TRVStyle* st = S.Style;
    TFontInfo* fi = st->TextStyles()->GetItem(StyleNo);
    const TRVUnicodeString& itemText = D->GetItemTextW(d->ItemNo);

    TRVTextDrawStates states = S.TextDrawStates;
    if (Selected) states.Include(rvtsSelected);
    if (S.Hover) states.Include(rvtsHover);
    // The start and end flags are worked out just when a handler for OnDrawStyleText is set.
    if (st->OnDrawStyleText) {
        states.Include(rvtsDrawItemStart);
        if (d->Offs == 1) states.Include(rvtsItemStart);
        states.Include(rvtsDrawItemEnd);
        // Offs counts from 1, so the run reaches the item's end when Offs plus TextLength is one
        // past the text length. In a text of 10 characters, a draw item with Offs 6 and length 5
        // gives 11 and is the end.
        if (d->Offs + d->TextLength == static_cast<Integer>(itemText.size()) + 1) states.Include(rvtsItemEnd);
    }
    if (S.ShowSpecial) states.Include(rvtsSpecialCharacters);
    // The style object is told the document and item before the colour and drawing calls below,
    // which go through that same object. Setting these later would leave the values of the
    // previous run in place during those calls.
    st->RVData = D;
    st->ItemNo = d->ItemNo;

    // Only the text colour when backgrounds were painted by their own pass.
    if (st->TextBackgroundKind() != rvtbkSimple && !Selected) {
        st->ApplyStyleTextColor(S.Canvas, StyleNo, states, S.PrintMode, S.ColorMode, S.DarkMode, S.Control);
        // The background pass has already painted behind this run, and a brush left set could
        // cover it again.
        S.GI->SetBrush(S.Canvas, rvclNone, 255);
    } else {
        st->ApplyStyleColor(S.Canvas, StyleNo, states, S.PrintMode, S.ColorMode, S.DarkMode, S.Control);
    }

    const bool symbol = fi->IsSymbolCharset();
    const bool allCaps = fi->StyleEx().Contains(rvfsAllCaps);
    const bool atLineEnd = D->IsDrawItemLastOnWrappedLine(I);
    TRVUnicodeString raw;
    // An offset past the end of the text would make substr throw. Such a draw item leaves raw
    // empty and goes on with an empty run.
    if (d->Offs >= 1 && d->Offs - 1 < static_cast<Integer>(itemText.size()))
        raw = itemText.substr(d->Offs - 1, d->TextLength);
    if (C > 0) {
        // The selected characters, as positions in the display text.
        Integer c = C, e1 = E + 1;
        // Preparing the text can shift character positions, so the range is passed by reference
        // and read back. The end is handed over as one past the last selected character:
        // characters 3 to 5 go in as 3 and 6, and E is reduced by one again afterwards.
        RVPrepareDisplayTextEx(raw, allCaps, atLineEnd, S.ShowSpecial, false, symbol, c, e1);
        C = c;
        E = e1 - 1;
    }
    // The whole run is prepared even when just a few characters are selected, because the drawing
    // and range calls below take the full text together with positions inside it.
    TRVUnicodeString s = RVPrepareDisplayText(raw, allCaps, atLineEnd, S.ShowSpecial, false, symbol);
    if (WrapSpaceMarkEnabled && S.ShowSpecial && D->IsTextCutAfterDrawItem(I) &&
        !(Selected && !S.CompletelySelected && I == S.SelEndNo))
        s += u' ';

    // Document coordinates become canvas coordinates by subtracting the shifts, which hold both
    // the scroll position and the extra offsets.
    const TRVCoord left = d->Left - S.XShift, top = D->PaintDItemTop(S, I) - S.YShift;
    const fmx::TRectF itemRect{left, top, left + d->Width, top + d->Height};
    // The line rectangle has meaning just for the line selection style, for which PaintTo
    // refreshes LineTop and LineBottom at each line start. Its left and right edges are those of
    // this draw item, so a line is filled piece by piece.
    const fmx::TRectF lineRect{left, S.LineTop - S.YShift, left + d->Width, S.LineBottom - S.YShift};
    const bool lines = st->SelectionStyle() == rvssLines && S.SelStartNo >= 0;

    // An opaque line-style selection fills the whole line height first.
    if (Selected && lines && d->Width > 0 && !S.Translucent) {
        S.GI->SetBrush(S.Canvas, S.SelColor, 255);
        if (C == 0) {
            S.GI->FillRect(S.Canvas, lineRect);
        } else {
            // For a partial selection the clipping is narrowed to the selected characters, and
            // then the full rectangle is filled through it. This follows selections that are not
            // one continuous stretch on the canvas, as in mixed-direction text.
            TRVRegionSaveStates saved;
            S.GI->SaveMultiClippingRegions(S.Canvas, saved);
            // Positions count from 0 here, while C, E and the no-expand indexes count from 1,
            // hence each minus one. The third width argument is the justification space, without
            // which the region would drift from the drawn letters on a justified line.
            if (S.GI->ApplyTextRangeRegion(S.Canvas, S.RefCanvas, s.data(), static_cast<Integer>(s.size()),
                    d->GetSpaceCount(), d->Width - NaturalTextWidth(d), S.TextBiDi != rvbdUnspecified, symbol, C - 1,
                    E - 1, lineRect.Left, left + d->GetSpaceAtLeft(), lineRect.Top, lineRect.Right, lineRect.Bottom,
                    d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1, saved))
                S.GI->FillRect(S.Canvas, lineRect);
            // Restored whether or not the range region could be applied. Skipping this would leave
            // later runs clipped to this selection.
            S.GI->RestoreMultiClippingRegions(S.Canvas, saved);
        }
        // The selection brush is cleared so that it does not carry over into the text drawing that
        // follows.
        S.GI->SetBrush(S.Canvas, rvclNone, 255);
    }

    // C equal to 0 means the run is drawn whole, in normal or selected look. Any other value draws
    // just the characters C to E over a run that has already been painted.
    if (C == 0) {
        st->DrawStyleText(s, S.Canvas, d->ItemNo, d->Offs, StyleNo, D, d->GetSpaceAtLeft(), left, top, d->Width,
            d->Height, d->DrawOffsY, NaturalTextWidth(d), d->GetSpaceCount(), states, S.InplaceOnMainCanvas,
            S.InplaceOnMainCanvas, S.ForMetafile, S.ColorMode, S.DarkMode, S.TextBiDi, S.RefCanvas,
            d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1, nullptr, S.Control);
        // A translucent selection is laid over the finished text, whereas the opaque line fill
        // above goes under it. A completely selected object gets no tint from this place.
        if (Selected && S.Translucent && !S.CompletelySelected)
            S.GI->FillRectAlpha(S.Canvas, lines ? lineRect : itemRect, S.SelColor, S.SelAlpha);
    } else if (!(S.CompletelySelected && S.Translucent)) {
        st->DrawSelectedStyleText(s, S.Canvas, d->ItemNo, d->Offs, StyleNo, D, d->GetSpaceAtLeft(), left, top,
            d->Width, d->Height, d->DrawOffsY, NaturalTextWidth(d), d->GetSpaceCount(), states, S.InplaceOnMainCanvas,
            S.InplaceOnMainCanvas, S.ForMetafile, S.ColorMode, S.DarkMode, S.TextBiDi, S.RefCanvas, C, E,
            d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1, S.Control, false);
    }
}

}  // namespace

// A fully selected draw item is drawn once in selected look. A partly selected one is drawn
// unselected first and then its selected characters are drawn over it, which keeps letter
// positions the same in both. Print mode ignores the selection.
void TCustomRVFormattedData::PaintTextDrawItem(TRVPaintCallState& S, Integer DrawItemNo) {
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    const Integer styleNo = GetActualStyle(GetItem(d->ItemNo));
    // Set before PaintSelectTextStyle, which compares it with LastHover to decide whether the
    // style has to be applied anew.
    S.Hover = State.Contains(rvstDrawHover) &&
              InDrawItemRange(DrawItemNo, LastJumpDIMovedAboveFirst, LastJumpDIMovedAboveLast);
    PaintSelectTextStyle(S, d->ItemNo, styleNo, S.CurPara, false);
    S.TextBiDi = GetItemBiDiMode(d->ItemNo);

    bool drawn = false;
    if (!S.PrintMode) {
        const bool inSel = InDrawItemRange(DrawItemNo, S.SelStartNo, S.SelEndNo);
        // Full means the selection starts before this draw item or at its first position, and ends
        // after it or at its last. An opaque complete selection counts as full without looking at
        // the bounds.
        const bool full = (S.CompletelySelected && !S.Translucent) ||
                          (inSel &&
                              (S.SelStartNo < DrawItemNo || S.SelStartOffs <= GetOffsBeforeDrawItem(DrawItemNo)) &&
                              (S.SelEndNo > DrawItemNo || S.SelEndOffs >= GetOffsAfterDrawItem(DrawItemNo)));
        if (full) {
            DrawTextRun(this, S, DrawItemNo, styleNo, true, 0, 0);
            drawn = true;
        } else if (inSel) {
            DrawTextRun(this, S, DrawItemNo, styleNo, false, 0, 0);
            drawn = true;
            // Selection offsets stand between characters, so the last selected one is SelEndOffs
            // minus 1. Offsets 3 to 6 inside a single draw item of 10 characters give c = 3 and e
            // = 5. Draw items inside the selection but not at its ends use 1 to TextLength.
            const Integer c = (DrawItemNo == S.SelStartNo && S.SelStartOffs > 1) ? S.SelStartOffs : 1;
            const Integer e = (DrawItemNo == S.SelEndNo && S.SelEndOffs <= d->TextLength) ? S.SelEndOffs - 1
                                                                                            : d->TextLength;
            // A selection that ends at offset 1 of this draw item gives e = 0, and nothing is
            // drawn over the run.
            if (e >= c) DrawTextRun(this, S, DrawItemNo, styleNo, true, c, e);
        }
    }
    if (!drawn) DrawTextRun(this, S, DrawItemNo, styleNo, false, 0, 0);
    if (S.ShowSpecial && RVVisibleSpecialCharacters().Contains(rvscParagraph)) PaintParagraphMark(S, DrawItemNo);
}

// ---------------------------------------------------------------- non-text items

void TCustomRVFormattedData::PaintNonTextDrawItem(TRVPaintCallState& S, Integer DrawItemNo, bool MainPass) {
    // MainPass is false for floating boxes anchored above the painted range. It suppresses the
    // line between anchor and box and changes nothing else.
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    Integer states = S.ItemDrawStates;
    bool selected = false;
    if (!S.PrintMode) {
        // A non-text item has offset 0 before it and 1 after it. A selection that ends at 0 or
        // starts at 1 merely touches the item, so the item is not shown as selected.
        selected = (InDrawItemRange(DrawItemNo, S.SelStartNo, S.SelEndNo) &&
                       !(DrawItemNo == S.SelEndNo && S.SelEndOffs == 0) &&
                       !(DrawItemNo == S.SelStartNo && S.SelStartOffs == 1)) ||
                   (S.CompletelySelected && !S.Translucent);
        if (selected) states |= rvidsSelected;
    } else {
        states |= rvidsPrint | rvidsPrintSimulation;
    }
    if (State.Contains(rvstDrawHover) && InDrawItemRange(DrawItemNo, LastJumpDIMovedAboveFirst, LastJumpDIMovedAboveLast) &&
        item->GetBoolValueEx(rvbpJump, S.Style))
        states |= rvidsHover;
    if (GetParaBiDiMode(S.CurPara) == rvbdRightToLeft) states |= rvidsRTL;
    if (S.ShowSpecial) states |= rvidsShowSpecialCharacters;
    if (item == FActiveItem) states |= rvidsCurrent;
    if (GetFlags().Contains(rvflCanUseCustomPPI)) states |= rvidsCanUseCustomPPI;
    if (S.InplaceOnMainCanvas) states |= rvidsDrawInplaceOnMainCanvas;

    const TRVCoord top = PaintDItemTop(S, DrawItemNo);
    const TRVCoord left = d->Left - S.XShift, y = top - S.YShift;
    const fmx::TRectF itemRect{left, y, left + d->Width, y + d->Height};
    const bool lines = S.Style->SelectionStyle() == rvssLines && S.SelStartNo >= 0;
    const fmx::TRectF lineRect{left, S.LineTop - S.YShift, left + d->Width, S.LineBottom - S.YShift};
    const bool marker = item->StyleNo == rvsListMarker;

    // Full-width items such as these stretch to the text area's right edge instead of using the
    // draw item's width. They are finished in this branch, so the floating and bitmap handling
    // below does not apply to them.
    if (item->GetBoolValue(rvbpFullWidth)) {
        TRVCoord right;
        if (GetOptions().Contains(rvoClientTextWidth)) {
            right = GetWidthRot();
        } else {
            right = GetAreaWidthRot();
            // The maximum text width excludes margins, so both are added before comparing. With an
            // area of 800, a maximum of 600 and margins of 10, right becomes 620, and the item
            // ends at 610 once the right margin is taken off below.
            if (S.MaxTextWidth > 0) right = std::min(right, S.MaxTextWidth + S.LeftMargin + S.RightMargin);
        }
        // Just the two ends of the requested range can be painted in part. If both ends are the
        // same draw item, MinItemPart is the one used.
        TRVPaintItemPart* part = DrawItemNo == S.MinDItemNo ? S.MinItemPart
                                 : DrawItemNo == S.MaxDItemNo ? S.MaxItemPart
                                                              : nullptr;
        // XShift and YShift already contain the extra offsets, so adding them back cancels them
        // and they are passed on separately. With no scrolling, an extra offset of 20 and Left 50,
        // the item receives 50 and 20 rather than 30.
        item->PaintFullWidth(d->Left - S.XShift + S.ExtraXOffs, right - S.RightMargin - S.XShift + S.ExtraXOffs,
            top - S.YShift + S.ExtraYOffs, S.Canvas, states, S.Style, S.LocalClip, this, DrawItemNo, S.ExtraXOffs,
            S.ExtraYOffs, part, S.ForMetafile, S.NoMetafiles);
        if (selected && S.Translucent) S.GI->FillRectAlpha(S.Canvas, itemRect, S.SelColor, S.SelAlpha);
        return;
    }

    // The opaque fill must come before the item is painted, or it would hide it. List markers are
    // left out here and in the translucent case at the end.
    if (selected && !marker && lines && !S.Translucent) {
        S.GI->SetBrush(S.Canvas, S.SelColor, 255);
        S.GI->FillRect(S.Canvas, lineRect);
        S.GI->SetBrush(S.Canvas, rvclNone, 255);
    }

    TRVCoord x = left, yy = y;
    // For a floating item the draw item's own rectangle is the anchor place in the text, and the
    // Float fields give the box. The item is painted at x and yy, so just these two move to the
    // box.
    if (auto* fl = dynamic_cast<TRVFloatingDrawLineInfo*>(d)) {
        x = fl->FloatLeft - S.XShift;
        yy = GetTransformedDItemObjectTop(DrawItemNo) - S.YShift;
        const TRVColor lineColor = S.Style->GetColorProperty(rvscpFloatingLineColor);
        // The anchor line is an editing aid: it shows for the active item, or for all floating
        // items when that special mark is on. A style colour of 0 turns it off.
        if (MainPass && !S.PrintMode && lineColor != 0 &&
            (item == FActiveItem || (S.ShowSpecial && RVVisibleSpecialCharacters().Contains(rvscFloatingLines)))) {
            S.GI->SetPen(S.Canvas, GetActualColor(lineColor), 1, rvpsSolid);
            S.GI->Line(S.Canvas, left, y, left, y + d->Height);
            RVDrawLineBetweenRects(S.Canvas, S.GI, left, y, d->Width, d->Height, x, yy, fl->FloatWidth,
                fl->FloatHeight);
        }
    }
    // Which property decides depends on the target: one applies when metafiles are allowed,
    // another when they are not. When painting for a metafile, an item that does not support
    // metafiles goes through a bitmap as well.
    const bool throughBitmap = S.PrintMode &&
        ((!S.NoMetafiles && item->GetBoolValueEx(rvbpPrintToBMP, S.Style)) ||
            (S.NoMetafiles && item->GetBoolValueEx(rvbpPrintToBMPIfNoMetafiles, S.Style)) ||
            (S.ForMetafile && !item->GetBoolValueEx(rvbpPrintSupportsMetafiles, S.Style)));
    if (throughBitmap)
        PaintItemThroughBitmap(S, DrawItemNo, x, yy, states);
    else
        item->Paint(x, yy, S.Canvas, states, d, this, S.ForMetafile, S.NoMetafiles);

    if (selected && !marker && S.Translucent)
        S.GI->FillRectAlpha(S.Canvas, lines ? lineRect : itemRect, S.SelColor, S.SelAlpha);
}

// Print simulation of an item that prints through a bitmap: its frame, then a bitmap of its
// image size filled with its own colour or with what lies behind it, turned with the document,
// drawn into by the item and placed inside the item's border.
void TCustomRVFormattedData::PaintItemThroughBitmap(TRVPaintCallState& S, Integer DrawItemNo, TRVCoord X,
    TRVCoord Y, Integer States) {
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    // The frame is painted first, at the draw item's full size. It stays visible even if one of
    // the returns below ends the work before a bitmap exists.
    if (auto* rect = dynamic_cast<TRVRectItemInfo*>(item)) rect->PaintDef(S.Canvas, States, true, this, X, Y, d->Width, d->Height);
    const float ppi = GetPixelsPerInch();
    const Integer w = item->GetImageWidth(S.Style, ppi), h = item->GetImageHeight(S.Style, ppi);
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<TRVGraphicFM> bmp;
    TRVColor color = rvclNone;
    Integer own = 0;
    bool useBitmap = false;
    // The item's own colour, if it has one, fills the bitmap and the background behind the item is
    // not looked at.
    if (item->GetExtraIntProperty(rvepColor, own) && static_cast<TRVColor>(own) != rvclNone) {
        color = GetActualColor(static_cast<TRVColor>(own));
    } else {
        // The empty rectangle is just a placeholder argument: with MakeImageRect true,
        // GetItemBackground works out the image area itself when it needs one. On return,
        // useBitmap tells whether bmp or the plain colour is to be used.
        GetItemBackground(d->ItemNo, fmx::TRectF{}, true, color, bmp, useBitmap, S.GI, false, true, 1);
    }
    // Without a ready background picture, a new bitmap of the image size is filled with the chosen
    // colour.
    if (!useBitmap || !bmp) bmp = RVGetGraphicHandler()->CreateBitmap(w, h, true, color);
    if (!bmp) return;
    // Turning comes before the item draws into the bitmap. The raster pointer is taken afterwards,
    // since the call receives the owning pointer itself.
    RVRotateBitmap(bmp, static_cast<Integer>(GetRotation()), S.GI);
    auto* raster = dynamic_cast<TRVRasterGraphicFM*>(bmp.get());
    if (!raster) return;
    item->PrintToBitmap(raster->GetBitmap(), false, this, DrawItemNo, nullptr, S.ColorMode, S.DarkMode);
    const TRVCoord mlw = S.GI->MinLineWidth(S.Canvas);
    // The bitmap covers the image area without the border, so it is moved in by the border sizes
    // to leave the frame visible.
    const TRVCoord bw = S.Style->GetAsPixels(item->GetBorderWidth(), ppi, mlw);
    const TRVCoord bh = S.Style->GetAsPixels(item->GetBorderHeight(), ppi, mlw);
    Integer smooth = 1;
    // Smooth scaling is used unless the item carries the property with a value of 0.
    if (!item->GetExtraIntProperty(rvepSmoothScaling, smooth)) smooth = 1;
    RVDrawOrPrintBitmap(S.Canvas, nullptr, bmp.get(), smooth != 0, S.GI, true, X + bw, Y + bh,
        static_cast<TRVCoord>(w), static_cast<TRVCoord>(h));
}

// ---------------------------------------------------------------- word painters

void TCustomRVFormattedData::PaintWordPainters(TRVPaintCallState& S) {
    // Runs after the main loop, which has lowered S.Last to the last draw item it painted. Marks
    // therefore lie over finished text.
    for (Integer i = S.First; i <= S.Last; ++i) {
        if (i < S.MinDItemNo) continue;
        if (i > S.MaxDItemNo) break;
        TRVDrawLineInfo* d = DrawItems->Get(i);
        const TRVCoord top = PaintDItemTop(S, i);
        if (S.ClipMode && S.StrictBottom && RVCoordGreater(top + d->Height, S.DocClip.Bottom)) break;
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        // Items without marks and non-text items are passed over, so the style and measuring work
        // below is done for marked text alone.
        if (!item->WordPaintList || item->StyleNo < 0) continue;
        const Integer styleNo = GetActualStyle(item);
        // The style goes to the reference canvas because the character positions are measured
        // there. Measuring with the font of an earlier run would put the marks in the wrong
        // places.
        PaintSelectTextStyle(S, d->ItemNo, styleNo, -1, true);
        TFontInfo* fi = S.Style->TextStyles()->GetItem(styleNo);
        const TRVUnicodeString& itemText = GetItemTextW(d->ItemNo);
        if (d->Offs < 1 || d->Offs - 1 >= static_cast<Integer>(itemText.size())) continue;
        const TRVUnicodeString s = RVPrepareDisplayText(itemText.substr(d->Offs - 1, d->TextLength),
            fi->StyleEx().Contains(rvfsAllCaps), IsDrawItemLastOnWrappedLine(i), S.ShowSpecial, false,
            fi->IsSymbolCharset());
        // A separate reference canvas works in units a hundred times finer. The justification
        // space is multiplied by 100 for it and the results are divided by 100: an extra of 6 goes
        // in as 600, and a left of 1200 comes back as 12.
        const bool scaled = S.RefCanvas != S.Canvas;
        const TRVCoord extra = d->Width - NaturalTextWidth(d);
        for (Integer k = 0; k < item->WordPaintList->Count(); ++k) {
            TRVWordPainter* wp = item->WordPaintList->GetItem(k);
            if (!wp->GetVisibility().Contains(rvwpvNormal)) continue;
            // The overlap of the mark with the draw item's characters, 0-based in the draw item.
            const Integer a = std::max(wp->StartOffs, d->Offs) - d->Offs;
            // The last overlapping character, counted from 0. A mark at 4 with length 5 covers
            // characters 4 to 8; in a draw item with Offs 6 and length 10 this gives a = 0 and b =
            // min(9, 16) - 6 - 1 = 2, that is characters 6 to 8.
            const Integer b = std::min(wp->StartOffs + wp->Length, d->Offs + d->TextLength) - d->Offs - 1;
            // b is below a when the mark lies wholly before or after this draw item. The second
            // test covers a display text shorter than the range.
            if (b < a || a >= static_cast<Integer>(s.size())) continue;
            TRVCoordRangeRecord coords;
            S.GI->GetTextRangeCoords(S.RefCanvas, s.data(), static_cast<Integer>(s.size()), d->GetSpaceCount(),
                scaled ? extra * 100 : extra, GetItemBiDiMode(d->ItemNo) != rvbdUnspecified, fi->IsSymbolCharset(), a,
                std::min<Integer>(b, static_cast<Integer>(s.size()) - 1), coords, d->GetLeftNoExpandIndex() - 1,
                d->GetRightNoExpandIndex() - 1);
            const TRVCoord shift = d->Left + d->GetSpaceAtLeft() - S.XShift;
            // One stretch of characters can fall apart into several pieces on the canvas when
            // directions mix, so the mark is drawn once for each record in the chain.
            for (TRVCoordRangeRecord* r = &coords; r; r = r->PNext.get()) {
                TRVCoord l = r->Left, rr = r->Right;
                if (scaled) {
                    l /= 100;
                    rr /= 100;
                }
                wp->Draw(S.Canvas, d, this,
                    fmx::TRectF{l + shift, top - S.YShift, rr + shift, top - S.YShift + d->Height}, k);
            }
            // The first record lives on the stack, and the further ones are released here before
            // the next mark is measured.
            TRVGraphicInterface::FreeAdditionalCoordRangeRecords(coords);
        }
    }
}

// ---------------------------------------------------------------- PaintTo

void TCustomRVFormattedData::PaintTo(TRVFMXCanvas* RVCanvas, const fmx::TRectF& AClipRect, bool StrictTop,
    bool StrictBottom, bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, TRVCoord ExtraXOffs,
    TRVCoord ExtraYOffs, Integer MinDItemNo, Integer MaxDItemNo, TRVPaintItemPart* MinItemPart,
    TRVPaintItemPart* MaxItemPart, bool ForMetafile, bool NoMetafiles) {
    // All state of one paint lives in S and is passed to each pass, so the passes depend on their
    // order: later ones read the range, the tops and the current style that earlier ones left
    // there.
    TRVPaintCallState S;
    S.Style = GetRVStyle();
    // Leaves before any canvas is prepared, so there is nothing to release yet.
    if (!S.Style || !RVCanvas || !DrawItems) return;
    S.Canvas = RVCanvas;
    S.StrictTop = StrictTop;
    S.StrictBottom = StrictBottom;
    S.InplaceOnMainCanvas = InplaceOnMainCanvas;
    S.PrintMode = PrintMode;
    S.UseWordPainters = UseWordPainters;
    S.ExtraXOffs = ExtraXOffs;
    S.ExtraYOffs = ExtraYOffs;
    S.MinDItemNo = MinDItemNo;
    S.MaxDItemNo = MaxDItemNo;
    S.MinItemPart = MinItemPart;
    S.MaxItemPart = MaxItemPart;
    S.ForMetafile = ForMetafile;
    S.NoMetafiles = NoMetafiles;

    // 1. The call state.
    S.GI = S.Style->GraphicInterface();
    S.Control = GetParentControl();
    S.ColorMode = GetScreenColorMode();
    TRVDataRootProperties* props = GetRootProperties();
    S.DarkMode = props && props->DarkMode;
    S.PixelsPerInch = GetPixelsPerInch();
    S.LeftMargin = S.Style->StandardPixelsToPixels(GetLeftMargin(), S.PixelsPerInch);
    S.RightMargin = S.Style->StandardPixelsToPixels(GetRightMargin(), S.PixelsPerInch);
    S.MaxTextWidth = S.Style->StandardPixelsToPixels(GetMaxTextWidth(), S.PixelsPerInch);
    S.MinLineWidth = S.GI->MinLineWidth(RVCanvas);
    fmx::TCanvas* platformCanvas = S.GI->GetCanvas(RVCanvas);
    fmx::TCanvas* formatCanvas = GetFormatCanvasEx(platformCanvas);
    // If formatting measures on the very canvas being painted, one canvas serves both purposes.
    // Otherwise a reference canvas is prepared, so that character positions match those the layout
    // was made with; should that give nothing, the painting canvas stands in.
    if (formatCanvas == platformCanvas) {
        S.RefCanvas = RVCanvas;
    } else {
        S.OwnRefCanvas = InitCanvasForFormatting(formatCanvas);
        S.RefCanvas = S.OwnRefCanvas ? S.OwnRefCanvas.get() : RVCanvas;
    }
    // The reference canvas made here is released on every way out, also by an exception.
    struct TRefRelease {
        // Declared after S and so destroyed before it, which means S still holds the reference
        // canvas when the destructor hands it back.
        TCustomRVFormattedData* D;
        TRVPaintCallState& S;
        ~TRefRelease() {
            if (S.OwnRefCanvas) D->DoneCanvasForFormatting(S.OwnRefCanvas);
        }
    } refRelease{this, S};

    GetSelBounds(S.SelStartNo, S.SelEndNo, S.SelStartOffs, S.SelEndOffs, true);
    // A clip rectangle of four zeros stands for no clipping, and the whole document is then
    // considered.
    const bool zeroClip = AClipRect.Left == 0 && AClipRect.Top == 0 && AClipRect.Right == 0 && AClipRect.Bottom == 0;
    // Skipping by position relies on draw items following each other down the page in document
    // order. With rotation or reversed lines this is given up and all draw items are walked.
    S.ClipMode = !zeroClip && !IsRotationUsed() && !IsLineOrderReversed();
    const TRVCoord hOffs = GetHOffs(), vOffs = GetVOffs();
    // Just the size of AClipRect counts; its place comes from the scroll position. Scrolled down
    // by 500 with a clip height of 300, the document clip runs from 500 to 800.
    S.DocClip = fmx::TRectF{hOffs, vOffs, hOffs + AClipRect.Width(), vOffs + AClipRect.Height()};
    S.LocalClip = fmx::TRectF{0, 0, AClipRect.Width(), AClipRect.Height()};
    S.YShift = vOffs + ExtraYOffs;
    S.XShift = hOffs + ExtraXOffs;
    const bool focused = IsParentControlFocused();
    const bool enabled = IsParentControlEnabled();
    if (focused) S.TextDrawStates.Include(rvtsControlFocused);
    if (!enabled) S.TextDrawStates.Include(rvtstControlDisabled);
    if (UseWordPainters) S.ItemDrawStates |= rvidsUseWordPainters;
    if (focused) S.ItemDrawStates |= rvidsControlFocused;
    if (!enabled) S.ItemDrawStates |= rvidsControlDisabled;
    S.ShowSpecial = AreSpecialCharactersShown() && (SpecialMarksInPrintSimulation || !PrintMode);
    S.SelColor = GetActualColor(S.Style->GetSelectionColor(focused, true));
    // An opacity of 100000 is fully opaque, and anything below it switches the selection from a
    // fill under the content to a tint over it.
    S.Translucent = S.Style->SelOpacity() < 100000;
    S.SelAlpha = RVOpacityToAlpha(S.Style->SelOpacity());
    S.CompletelySelected = State.Contains(rvstCompletelySelected);
    // Tells the main loop whether it needs to keep LineTop and LineBottom up to date.
    S.LineSelection = FSelStartNo >= 0 && S.Style->SelectionStyle() == rvssLines;
    S.PlaceholderPass = PlaceholdersAlwaysShown;
    S.GI->SetBrush(RVCanvas, rvclNone, 255);

    // 2. The first draw item.
    const Integer count = DrawItems->Count();
    // An empty document gives -1 and ends the paint at the next line. A negative answer from
    // GetFirstVisible is raised to 0, so a document with content still paints.
    S.First = count == 0 ? -1 : (S.ClipMode ? std::max<Integer>(GetFirstVisible(S.DocClip.Top), 0) : 0);
    if (S.First < 0) return;
    // 3. The last draw item, the transformed tops, the floating boxes anchored above.
    S.Last = count - 1;
    // From here on PaintDItemTop returns transformed tops where there are any, so it has to
    // precede the strict-top search and the painting passes.
    S.TransformedY = BuildTransformedYCoords();
    std::unique_ptr<TRVIntegerList> floatsAbove;
    if (S.First > 0) floatsAbove = std::make_unique<TRVIntegerList>();

    // 4. StrictTop: lines that begin above the clip are skipped.
    if (StrictTop && S.ClipMode) {
        // First moves from line start to line start until a line has a draw item at or below the
        // clip top, and the next line start ends the search. With lines starting at 80, 95 and 120
        // and a clip top of 100, the third line becomes the first. If no line qualifies, the last
        // one stays.
        bool met = false;
        for (Integer j = S.First; j <= S.Last; ++j) {
            if (DrawItems->Get(j)->FromNewLine) {
                if (met) break;
                S.First = j;
            }
            if (RVCoordGreaterOrEqual(PaintDItemTop(S, j), S.DocClip.Top)) met = true;
        }
    }
    // 5. The current paragraph.
    S.CurPara = GetNonHiddenParaNo(DrawItems->Get(S.First)->ItemNo);
    // 6. Paragraph backgrounds and borders (may lower the last draw item in clip mode).
    PaintParaBackgrounds(S);
    // 7. Floating boxes anchored above the first draw item.
    if (floatsAbove) {
        // The main loop starts at S.First and does not reach these anchors, although their boxes
        // may hang down into the painted area.
        DrawItems->AssignFloatingAboveDrawItem(S.First, floatsAbove.get());
        for (Integer k = 0; k < floatsAbove->Count(); ++k) {
            const Integer fi = floatsAbove->Get(k);
            if (fi >= MinDItemNo && fi <= MaxDItemNo) PaintNonTextDrawItem(S, fi, false);
        }
    }
    // 8. Text backgrounds.
    if (S.Style->OnDrawTextBack || S.Style->TextBackgroundKind() != rvtbkSimple) PaintTextBackgrounds(S);
    // 9. Soft page breaks.
    if (GetSoftPageBreaks() && GetOptions().Contains(rvoShowPageBreaks)) PaintSoftPageBreaks(S);

    // 10. The main loop.
    Integer lastPainted = S.First;
    for (Integer i = S.First; i <= S.Last; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        const TRVCoord top = PaintDItemTop(S, i);
        // Goes on instead of stopping, because a tall draw item may cross the clip bottom while a
        // lower one later on the same line still fits.
        if (S.ClipMode && StrictBottom && RVCoordGreater(top + d->Height, S.DocClip.Bottom)) continue;
        if (i < MinDItemNo) continue;
        if (i > MaxDItemNo) break;
        lastPainted = i;
        // Worked out once at the line start and then shared by the other draw items of the line,
        // whose selection fills thus get equal height.
        if (d->FromNewLine && S.LineSelection) PaintLineBounds(S, i, S.LineTop, S.LineBottom);
        if (i > S.First) S.CurPara = GetNonHiddenParaNoEx(d->ItemNo, S.CurPara);
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        // A wrapped item has several draw items. The page break and checkpoint marks belong to the
        // item, so they are drawn at its first draw item alone.
        const bool firstOfItem = i == 0 || DrawItems->Get(i - 1)->ItemNo != d->ItemNo;
        if (item->PageBreakBefore() && GetOptions().Contains(rvoShowPageBreaks) && firstOfItem) {
            S.Style->DrawPageBreak(RVCanvas, PaintLineTop(S, i) - S.YShift - 1, S.XShift, rvpbPageBreak, S.Control,
                this, d->ItemNo);
            // Drawing the mark may have changed the font on the canvas. Style numbers of text
            // start at 0, so -1 matches none and the next run applies its style in full.
            S.LastTextStyle = -1;
        }
        if (!PrintMode && item->Checkpoint && GetOptions().Contains(rvoShowCheckpoints) && firstOfItem) {
            S.Style->DrawCheckpoint(RVCanvas, d->Left - S.XShift, top - S.YShift, 0, ControlWidth(this), this,
                d->ItemNo, S.XShift, item->Checkpoint->RaiseEvent, S.Control);
            S.LastTextStyle = -1;
        }
        // The application may draw under or mark a hyperlink before the item is painted.
        if (item->GetBoolValueEx(rvbpJump, S.Style))
            if (TRVDataRootEvents* events = GetRootEvents())
                events->DoDrawHyperlink(this, d->ItemNo, fmx::TRectF{d->Left, top, d->Left + d->Width, top + d->Height});
        if (GetActualStyle(item) < 0) {
            // Placeholders are put off to step 11. The flag is raised just for those that are to
            // be shown, which spares the second walk when there are none.
            if (item->GetBoolValue(rvbpPlaceholder)) {
                if (PlaceholdersAlwaysShown ||
                    (S.ShowSpecial && RVVisibleSpecialCharacters().Contains(rvscPlaceholders)) || item == FActiveItem)
                    S.PlaceholderPass = true;
            } else {
                PaintNonTextDrawItem(S, i, true);
            }
            if (S.ShowSpecial && RVVisibleSpecialCharacters().Contains(rvscParagraph)) PaintParagraphMark(S, i);
            // Same reason as after the page break mark: an item that changes the font makes the
            // remembered style untrue.
            if (item->GetBoolValue(rvbpDrawingChangesFont)) S.LastTextStyle = -1;
        } else {
            PaintTextDrawItem(S, i);
        }
    }
    // Narrows the range to what was painted; the placeholder pass, the word painters, the
    // selection handles and the caret call below all work with this value. It does not fall below
    // S.First even if the loop skipped everything.
    S.Last = std::max(lastPainted, S.First);

    // 11. Placeholders lie over everything else.
    if (!PrintMode && S.PlaceholderPass) {
        for (Integer i = S.First; i <= S.Last; ++i) {
            if (i < MinDItemNo) continue;
            if (i > MaxDItemNo) break;
            TCustomRVItemInfo* item = GetItem(DrawItems->Get(i)->ItemNo);
            if (GetActualStyle(item) >= 0 || !item->GetBoolValue(rvbpPlaceholder)) continue;
            // This condition has to stay the same as the one in the main loop. A placeholder that
            // passes there but fails here would not be painted at all.
            if (PlaceholdersAlwaysShown ||
                (S.ShowSpecial && RVVisibleSpecialCharacters().Contains(rvscPlaceholders)) || item == FActiveItem)
                PaintNonTextDrawItem(S, i, true);
        }
    }
    // 12. Word painters.
    if (!PrintMode && UseWordPainters) PaintWordPainters(S);
    // 13. The checkpoint after the last item.
    if (!PrintMode && NotAddedCP && GetOptions().Contains(rvoShowCheckpoints) && MinDItemNo >= 0 &&
        MinDItemNo < count && MaxDItemNo >= 0 && MaxDItemNo < count &&
        DrawItems->Get(MaxDItemNo)->ItemNo == ItemCount() - 1) {
        // No item owns this checkpoint, hence the item number -1. Its height is the document's end
        // without the bottom margin, moved by the scroll shift.
        S.Style->DrawCheckpoint(RVCanvas, -1,
            DocumentHeight - S.YShift - S.Style->StandardPixelsToPixels(GetBottomMargin(), S.PixelsPerInch), 0,
            ControlWidth(this), this, -1, S.XShift, NotAddedCP->RaiseEvent, S.Control);
    }
    // 14. The document-drawn selection handles of this document; on the main canvas of an
    // in-place editor only the ends whose draw items were painted.
    if (TRVSelectionHandles* handles = PrintMode || !UseWordPainters ? nullptr : GetSelectionHandles();
        handles && handles->RVData == this) {
        bool draw1 = true, draw2 = true;
        if (InplaceOnMainCanvas) {
            // The selection may have been made backwards, so the stored ends are put in order
            // first. draw1 belongs to the upper end of the selection and draw2 to the lower.
            const Integer lo = std::min(FSelStartNo, FSelEndNo), hi = std::max(FSelStartNo, FSelEndNo);
            draw1 = lo >= S.First && lo <= S.Last;
            draw2 = hi >= S.First && hi <= S.Last;
        }
        handles->Draw(RVCanvas, S.XShift, S.YShift, S.Style, draw1, draw2);
    }
    // 15. The editor's hooks.
    DrawMarkedText(RVCanvas, S.XShift, S.YShift);
    DrawCaretAndResizer(RVCanvas, S.First, S.XShift, S.YShift, S.Last, PrintMode, StrictTop, StrictBottom,
        S.TransformedY.get());
}

// ---------------------------------------------------------------- background

void TCustomRVFormattedData::DrawBackground(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface,
    bool AllowThumbnails, bool Printing, const fmx::TRectF& ARect, const fmx::TPointF& AOrigin) {
    (void)Printing;  // only a scaling interface reads it; this system has none
    TRVBackgroundProperties* back = GetBackground();
    TRVStyle* style = GetRVStyle();
    if (!back || !RVCanvas) return;
    TRVCoord ox = 0, oy = 0;
    GetOrigin(ox, oy);
    // The owner rectangle is the full view, and the visible one is that rectangle moved back by
    // the scroll position. With the owner's top at 0 and a scroll of 40, the visible area begins
    // at -40.
    const fmx::TRectF owner{AOrigin.X + ox, AOrigin.Y + oy, AOrigin.X + ox + GetWidth(), AOrigin.Y + oy + GetHeight()};
    const TRVCoord vl = owner.Left - GetHOffs(), vt = owner.Top - GetVOffs();
    const fmx::TRectF visible{vl, vt, vl + GetAreaWidth(), vt + GetVSmallStep() * GetAreaHeight()};
    // AOrigin moves the clip and the owner together. GetItemBackground uses this to bring a
    // distant part of the view to the corner of a small bitmap.
    const fmx::TRectF clip{ARect.Left + AOrigin.X, ARect.Top + AOrigin.Y, ARect.Right + AOrigin.X,
        ARect.Bottom + AOrigin.Y};
    TRVColor color = GetColor();
    TRVDataRootProperties* props = GetRootProperties();
    // Turns an unset colour into white first, so that GetActualColor has a real colour to convert
    // for dark mode.
    if (color == rvclNone && props && props->DarkMode) color = rvclWhite;
    color = GetActualColor(color);
    back->Draw(RVCanvas, clip, owner, visible, color, 100000, false, false, GraphicInterface, this,
        GetSourceRVData(), AllowThumbnails, style, GetPixelsPerInch(), 1, 1);
}

// Answers with a plain colour in Color, or with a picture in bmp when UseBitmap is true. Color is
// filled in for any valid item, so a caller can fall back on it. R is in document coordinates and
// is replaced when MakeImageRect is set.
void TCustomRVFormattedData::GetItemBackground(Integer ItemNo, fmx::TRectF R, bool MakeImageRect, TRVColor& Color,
    std::unique_ptr<TRVGraphicFM>& bmp, bool& UseBitmap, TRVGraphicInterface* GraphicInterface, bool AllowThumbnails,
    bool Printing, Integer LocalPageNo) {
    (void)LocalPageNo;
    UseBitmap = false;
    Color = rvclNone;
    TRVStyle* style = GetRVStyle();
    if (!style || ItemNo < 0 || ItemNo >= ItemCount()) return;
    TParaInfo* para = style->ParaStyles()->GetItem(GetNonHiddenParaNo(ItemNo));
    TRVBackgroundRect* paraBack = para->Background();
    Color = GetActualColor(paraBack->Color());
    // An opaque paragraph colour hides the document background completely, so no picture is
    // needed.
    if (paraBack->Color() != rvclNone && paraBack->Opacity() >= 100000) return;
    Color = GetActualColor(GetColor());
    TRVBackgroundProperties* back = GetBackground();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // Without a visible background the document colour is enough. An item whose draw item number
    // is out of range has no position from which a picture could be cut.
    if (!back || !back->IsVisible() || item->DrawItemNo < 0 || item->DrawItemNo >= DrawItems->Count()) return;
    const float ppi = GetPixelsPerInch();
    if (MakeImageRect) {
        TRVDrawLineInfo* d = DrawItems->Get(item->DrawItemNo);
        const TRVCoord l = d->Left + style->GetAsPixels(item->GetBorderWidth(), ppi, 0);
        const TRVCoord t =
            GetTransformedDItemObjectTop(item->DrawItemNo) + style->GetAsPixels(item->GetBorderHeight(), ppi, 0);
        R = fmx::TRectF{l, t, l + item->GetImageWidth(style, ppi), t + item->GetImageHeight(style, ppi)};
    }
    const Integer w = static_cast<Integer>(std::nearbyint(R.Width()));
    const Integer h = static_cast<Integer>(std::nearbyint(R.Height()));
    if (w <= 0 || h <= 0) return;
    // The bitmap starts out filled with the document colour, so it is usable even if no drawing
    // canvas can be opened on it below.
    std::unique_ptr<TRVRasterGraphicFM> made = RVGetGraphicHandler()->CreateBitmap(w, h, true, Color);
    if (!made) return;
    bmp = std::move(made);
    // Turns document coordinates into view coordinates, which is what DrawBackground works in.
    R.Offset(-GetHOffs(), -GetVOffs());
    std::unique_ptr<TRVFMXCanvas> cv = GraphicInterface ? GraphicInterface->InitDrawing(
        static_cast<TRVRasterGraphicFM*>(bmp.get())->GetBitmap()->Canvas(), false) : nullptr;
    if (cv) {
        // The negative origin puts the item's corner at 0,0 of the bitmap. For an item at 120,300
        // in the view, the background is drawn moved by -120,-300, so background images line up
        // with those around the item.
        DrawBackground(cv.get(), GraphicInterface, AllowThumbnails, Printing, fmx::TRectF{0, 0, R.Width(), R.Height()},
            fmx::TPointF{-R.Left, -R.Top});
        // Laid over the document background in the same order as on the page, so a partly
        // transparent paragraph colour blends with what is beneath it.
        paraBack->Draw(fmx::TRectF{0, 0, R.Width(), R.Height()}, cv.get(), Printing, GetScreenColorMode(),
            GetRootProperties() && GetRootProperties()->DarkMode, GraphicInterface, true, GetParentControl());
        GraphicInterface->DoneDrawing(cv, false);
    }
    UseBitmap = true;
}

// ---------------------------------------------------------------- invalidation

void TCustomRVFormattedData::InvalidateDrawItem(Integer DrawItemNo, TRVCoord Spacing, bool FromLiveSpelling) {
    // Out-of-range numbers are ignored, so callers may pass an index kept from an earlier layout.
    if (!DrawItems || DrawItemNo < 0 || DrawItemNo >= DrawItems->Count()) return;
    ResetSubCoords();
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    const TRVCoord top = GetTransformedDItemTop(DrawItemNo);
    // Spacing widens the area on all four sides for marks drawn outside the draw item's box. The
    // rectangle is built in document coordinates and then moved by the scroll position: at Left
    // 100, scrolled by 30 with spacing 5, it starts at 65.
    fmx::TRectF r{d->Left - Spacing, top - Spacing, d->Left + d->Width + Spacing, top + d->Height + Spacing};
    r.Offset(-GetHOffs(), -GetVOffs());
    InvalidateRect(r, FromLiveSpelling);
}

void TCustomRVFormattedData::InvalidateHighlightedJump() {
    // A negative first index means that no hyperlink is highlighted. Otherwise each draw item in
    // the range is repainted, because a wrapped link covers several of them; these are the same
    // bounds the painters test for the hover look.
    if (LastJumpDIMovedAboveFirst < 0) return;
    for (Integer i = LastJumpDIMovedAboveFirst; i <= LastJumpDIMovedAboveLast; ++i) InvalidateDrawItem(i, 5, false);
}
