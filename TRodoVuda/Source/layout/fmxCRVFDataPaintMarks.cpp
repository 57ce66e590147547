// The passes of PaintTo that draw what lies behind and beside the content: paragraph
// backgrounds and borders (which also bound the main loop in clip mode), text backgrounds,
// soft page-break lines, the paragraph and line-break marks of special characters and the
// paragraph attribute marks beside them.
#include <algorithm>
#include <cmath>

#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "style/fmxRVDefReadProps.h"
#include "layout/fmxCRVFData.h"
#include "style/fmxRVStyle.h"

namespace {

// The font that replaces a symbol font for paragraph marks: the bullet font of the default
// load properties (their initial one while the engine is not started).
String DefaultBulletFontName() {
    // Each call looks the name up again, so it follows the global properties when they exist; the
    // static fallback is built once, on the first call that needs it.
    if (const TRVDefaultLoadProperties* props = RVGlobalDefaultLoadProperties()) return props->DefaultBulletFontName();
    static const TRVDefaultLoadProperties Initial;
    return Initial.DefaultBulletFontName();
}

// Releases a text layout of the graphic interface on every way out.
struct TTextInfoGuard {
    TRVGraphicInterface* GI;
    // Filled in by TextSize and reused by TextOut, so the guard has to outlive both calls. Null
    // means that there is nothing to release.
    TRVTextDrawInfo Info = nullptr;
    ~TTextInfoGuard() {
        if (Info) GI->TextDone(Info);
    }
};

}  // namespace

// ---------------------------------------------------------------- paragraph backgrounds

void TCustomRVFormattedData::PaintParaBackgrounds(TRVPaintCallState& S) {
    // Walks paragraph by paragraph and gives each painted one a single rectangle united from its
    // draw items. In clip mode the walk also lowers S.Last, so it has to run before anything that
    // relies on that bound.
    const Integer count = DrawItems->Count();
    TRVStyle* st = S.Style;
    // The first visible item may lie in the middle of a paragraph. Going back to the paragraph's
    // start lets the rectangle cover the lines above it too.
    Integer start = S.First;
    while (start > 0 && !IsDrawItemParaStart(start)) --start;
    Integer para = GetNonHiddenParaNo(DrawItems->Get(start)->ItemNo);
    const bool noRotation = GetRotation() == rvrotNone;
    // Once set, this stays set. The stop itself waits for the next line start, so a line that has
    // been begun is completed.
    bool belowClip = false;
    // After each draw item the pass looks at: is it below the clip?
    auto look = [&](Integer j) {
        if (S.ClipMode && noRotation && RVCoordGreater(DrawItems->Get(j)->Top, S.DocClip.Bottom)) belowClip = true;
    };
    // Painting stops at line start J: the main loop ends with the line before it (never raised).
    auto lower = [&](Integer j) {
        // With First 10 and Last 50, a stop at 20 sets Last to 19, a later stop at 25 changes
        // nothing, and a stop at 10 is ignored because it would leave no item.
        if (j - 1 < S.Last && j - 1 >= S.First) S.Last = j - 1;
    };

    Integer i = start;
    while (i < count && i <= S.Last) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        TParaInfo* ps = nullptr;
        bool paint = false;
        if (IsDrawItemParaStart(i) && IsNonHiddenParaStart(d->ItemNo)) {
            // At the starting item the number is already known; later paragraphs derive theirs
            // from the previous one.
            if (i > start) para = GetNonHiddenParaNoEx(d->ItemNo, para);
            ps = st->ParaStyles()->GetItem(para);
            // A paragraph without border and background still counts as painted when
            // OnDrawParaBack is assigned, because the handler may draw something itself.
            paint = i <= S.MaxDItemNo && GetItem(d->ItemNo)->StyleNo != rvsBreak &&
                    (ps->Border()->Style() != rvbNone || ps->Background()->Color() != rvclNone ||
                        st->OnDrawParaBack);
        }
        if (!paint) {
            // Between painted paragraphs, or a paragraph without border and background.
            if (belowClip && d->FromNewLine) {
                // An earlier item was already below the clip and this one begins a new line, so
                // nothing from here on needs painting.
                lower(i);
                return;
            }
            look(i);
            ++i;
            continue;
        }
        // Horizontal bounds from the indents.
        const TRVCoord leftInd = st->GetAsPixels(ps->LeftIndent(), S.PixelsPerInch, S.MinLineWidth);
        const TRVCoord firstInd = st->GetAsPixels(ps->FirstIndent(), S.PixelsPerInch, S.MinLineWidth);
        const TRVCoord rightInd = st->GetAsPixels(ps->RightIndent(), S.PixelsPerInch, S.MinLineWidth);
        // A negative first indent hangs out to the left and widens the box: margin 10, left indent
        // 40 and first indent -15 give 35. A positive first indent is ignored, giving 50.
        TRVCoord left = S.LeftMargin + leftInd + (firstInd < 0 ? firstInd : 0);
        TRVCoord right;
        // The right edge comes from the client width, from a fixed text width or from the laid-out
        // area. With left margin 10, MaxTextWidth 500 and right indent 20, the second case gives
        // 490.
        if (GetOptions().Contains(rvoClientTextWidth))
            right = GetWidthRot() - (rightInd + S.RightMargin);
        else if (S.MaxTextWidth > 0)
            right = S.LeftMargin + S.MaxTextWidth - rightInd;
        else
            right = GetAreaWidthRot() - (rightInd + S.RightMargin);
        const bool around = st->ParaBackAroundContent();
        TRVCoord top = 0, bottom = 0;
        bool measured = false;
        Integer j = i, lastWalked = i;
        // This runs to MaxDItemNo and not to S.Last, so the box gets the paragraph's full height
        // even when line painting stops earlier.
        for (; j < count && j <= S.MaxDItemNo; ++j) {
            TRVDrawLineInfo* dj = DrawItems->Get(j);
            // One item can be spread over several draw items, so a new paragraph is accepted only
            // where the item number changes.
            if (j > i && dj->ItemNo != DrawItems->Get(j - 1)->ItemNo && IsNonHiddenParaStart(dj->ItemNo)) break;
            // Lowers the main loop's end but does not leave this loop, because the remaining lines
            // still add to the height of the box.
            if (belowClip && dj->FromNewLine && j > i) lower(j);
            lastWalked = j;
            if (j >= S.MinDItemNo) {
                const TRVCoord tj = PaintDItemTop(S, j);
                const TRVCoord t = tj - dj->GetExtraSpaceAbove();
                const TRVCoord b = tj + dj->Height + dj->GetExtraSpaceBelow();
                if (!measured) {
                    top = t;
                    bottom = b;
                    // When the background hugs the content, the first measured item replaces the
                    // bounds taken from the indents, and the later items widen them.
                    if (around) {
                        left = dj->Left;
                        right = dj->Left + dj->Width;
                    }
                } else {
                    top = std::min(top, t);
                    bottom = std::max(bottom, b);
                    if (around) left = std::min(left, dj->Left);
                }
                // Applies in both modes: content wider than the indents allow pushes the edge out,
                // so an item ending at 530 moves a right edge of 490 to 530.
                right = std::max(right, dj->Left + dj->Width);
                measured = true;
                if (S.ClipMode && S.MaxTextWidth <= 0 && RVCoordGreater(tj, S.DocClip.Bottom)) belowClip = true;
            }
            look(j);
        }
        // Nothing was measured if the whole walk lay before MinDItemNo; then neither background
        // nor border is drawn.
        if (measured) {
            fmx::TRectF r{left - S.XShift, top - S.YShift, right - S.XShift - 1, bottom - S.YShift - 1};
            // The border is drawn from r later, so the background works on a rectangle of its own.
            fmx::TRectF backRect = r;
            TRVBackgroundRect* back = ps->Background();
            back->PrepareDraw(backRect, st, S.PixelsPerInch, S.Canvas, S.GI);
            // Read by the sheet's events; left as they are afterwards.
            st->ItemNo = DrawItems->Get(lastWalked)->ItemNo;
            st->RVData = this;
            st->XShiftParam = S.XShift;
            st->YShiftParam = S.YShift;
            if (S.PrintMode && back->Color() != rvclNone && back->Opacity() < 100000) {
                // Translucent background in print simulation: what lies behind it, in a bitmap.
                const Integer w = static_cast<Integer>(std::nearbyint(backRect.Width()));
                const Integer h = static_cast<Integer>(std::nearbyint(backRect.Height()));
                if (w > 0 && h > 0) {
                    std::unique_ptr<TRVGraphicFM> bmp = RVGetGraphicHandler()->CreateBitmap(w, h, true, rvclWhite);
                    if (bmp) {
                        // Adds the scroll shifts back, because the background behind is looked up
                        // in document coordinates and not in canvas coordinates.
                        fmx::TRectF under = backRect;
                        under.Offset(S.XShift, S.YShift);
                        TRVColor color = rvclNone;
                        bool useBitmap = false;
                        GetItemBackground(DrawItems->Get(lastWalked)->ItemNo, under, false, color, bmp, useBitmap,
                            S.GI, false, true, 1);
                        // Without a background image the bitmap is filled with the plain colour
                        // that was found.
                        if (!useBitmap) RVGetGraphicHandler()->FillBitmapGraphic(bmp.get(), color);
                        RVRotateBitmap(bmp, static_cast<Integer>(GetRotation()), S.GI);
                        RVDrawOrPrintBitmap(S.Canvas, nullptr, bmp.get(), true, S.GI, true, backRect.Left,
                            backRect.Top, backRect.Width(), backRect.Height());
                    }
                }
            } else {
                st->DrawParaBack(S.Canvas, para, backRect, false, S.ColorMode, S.DarkMode, true, S.Control);
            }
            // Drawn after the background so that the border stays visible on top of it.
            ps->Border()->Draw(r, S.Canvas, st, S.GI, S.ColorMode, S.DarkMode, S.PixelsPerInch, S.Control);
        }
        // The walk above always passes at least item i, so the outer loop advances; if S.Last was
        // lowered meanwhile, its condition ends the pass.
        i = j;
    }
}

// ---------------------------------------------------------------- text backgrounds

void TCustomRVFormattedData::PaintTextBackgrounds(TRVPaintCallState& S) {
    // Neighbouring draw items of one style on a line are merged into one rectangle. In the
    // rvtbkLines mode it takes the height of the line, otherwise that of the run's first item.
    const TRVTextBackgroundKind kind = S.Style->TextBackgroundKind();
    Integer i = S.First;
    if (kind == rvtbkLines)
        while (i > 0 && !DrawItems->Get(i)->FromNewLine) --i;
    TRVCoord lineTop = 0, lineBottom = 0;
    auto lineBounds = [&](Integer a) { PaintLineBounds(S, a, lineTop, lineBottom); };
    if (kind == rvtbkLines) lineBounds(i);
    while (i <= S.Last) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (kind == rvtbkLines && d->FromNewLine) lineBounds(i);
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        // In line mode the walk may begin before S.First, just to find the line's bounds; those
        // items are passed over here, as are non-text items, whose style number is negative.
        if (i < S.First || i < S.MinDItemNo || i > S.MaxDItemNo || item->StyleNo < 0) {
            ++i;
            continue;
        }
        const Integer runStyle = GetActualStyle(item);
        TRVCoord l = d->Left, r = d->Left + d->Width;
        Integer j = i + 1;
        // A run ends at a new line, at another style or at S.Last.
        while (j <= S.Last && !DrawItems->Get(j)->FromNewLine && GetItemStyle(DrawItems->Get(j)->ItemNo) == runStyle) {
            TRVDrawLineInfo* dj = DrawItems->Get(j);
            // Minimum and maximum work for any horizontal order of the items: 100 to 150 followed
            // by 60 to 100 gives 60 to 150.
            l = std::min(l, dj->Left);
            r = std::max(r, dj->Left + dj->Width);
            ++j;
        }
        const TRVCoord top = kind == rvtbkLines ? lineTop : PaintDItemTop(S, i);
        const TRVCoord bottom = kind == rvtbkLines ? lineBottom : PaintDItemTop(S, i) + d->Height;
        TRVTextDrawStates states;
        // The hover state is tested for the run's first item and then applies to the whole
        // rectangle; a negative first index means no hover range.
        if (State.Contains(rvstDrawHover) && LastJumpDIMovedAboveFirst >= 0 && i >= LastJumpDIMovedAboveFirst &&
            i <= LastJumpDIMovedAboveLast)
            states.Include(rvtsHover);
        S.Style->DrawTextBack(S.Canvas, d->ItemNo, runStyle, this, l - S.XShift, top - S.YShift, r - l, bottom - top,
            states, false, S.ColorMode, S.DarkMode, S.Control);
        i = j;
    }
}

// ---------------------------------------------------------------- soft page breaks

void TCustomRVFormattedData::PaintSoftPageBreaks(TRVPaintCallState& S) {
    TRVSoftPageBreakList* list = GetSoftPageBreaks();
    if (!list || DrawItems->Count() == 0) return;
    const Integer firstItem = DrawItems->Get(S.First)->ItemNo;
    // Maps a break to the draw item that holds its offset, or to -1 when its item number is out of
    // range.
    auto drawItemOf = [&](const TRVSoftPageBreakInfo* info) {
        if (info->ItemNo < 0 || info->ItemNo >= ItemCount()) return -1;
        Integer dno = -1, doffs = 0;
        Item2DrawItem(info->ItemNo, info->Offset, dno, doffs, rvdpBetterBelow);
        return dno;
    };
    // Skips ahead to the first break within the painted range; if there is none, k reaches the end
    // and the drawing loop does not run.
    Integer k = 0;
    for (; k < list->Count(); ++k) {
        const TRVSoftPageBreakInfo* info = list->Info(k);
        if (info->ItemNo < firstItem) continue;
        const Integer dno = drawItemOf(info);
        if (dno >= S.MinDItemNo && dno <= S.MaxDItemNo && dno >= 0) break;
    }
    for (; k < list->Count(); ++k) {
        const TRVSoftPageBreakInfo* info = list->Info(k);
        if (info->ItemNo < 0 || info->ItemNo >= ItemCount() || IsItemSkippedAsHidden(info->ItemNo)) continue;
        const Integer dno = drawItemOf(info);
        if (dno < 0 || dno < S.MinDItemNo || dno > S.MaxDItemNo) continue;
        // Stopping here relies on the breaks being listed in document order.
        if (dno > S.Last) break;
        if (dno == 0 && info->ExtraData < 0) continue;  // the page that the document starts with
        // A negative ExtraData places the break at the top of a line; otherwise it falls inside an
        // item, which supplies the distance from its own top.
        const TRVCoord y = info->ExtraData < 0 ? PaintLineTop(S, dno)
                                               : PaintDItemTop(S, dno) + GetItem(info->ItemNo)->GetSoftPageBreakDY(
                                                                             info->ExtraData);
        S.Style->DrawPageBreak(S.Canvas, y - S.YShift - 1, S.XShift, rvpbSoftPageBreak, S.Control, this,
            info->ItemNo);
    }
}

// ---------------------------------------------------------------- paragraph marks

void TCustomRVFormattedData::PaintParagraphMark(TRVPaintCallState& S, Integer DrawItemNo) {
    const Integer count = DrawItems->Count();
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    // Only where a displayed line ends; a soft wrap gets no mark.
    if (DrawItemNo + 1 < count) {
        TRVDrawLineInfo* n = DrawItems->Get(DrawItemNo + 1);
        // The next draw item continuing the same item means a wrap, and one that does not begin a
        // new line means that this line goes on.
        if (n->ItemNo == d->ItemNo || !IsNonHiddenFromNewLine(n->ItemNo)) return;
    }
    const bool paraEnd = DrawItemNo + 1 >= count || IsNonHiddenParaStart(DrawItems->Get(DrawItemNo + 1)->ItemNo);
    TRVStyle* st = S.Style;
    Integer styleNo = S.LastTextStyle;
    // -1 says that no text style is known to be on the canvas, so the item's own style is used;
    // non-text items fall back to style 0.
    if (styleNo == -1) {
        styleNo = GetItemStyle(d->ItemNo);
        if (styleNo < 1) styleNo = 0;
    }
    const TRVBiDiMode bidi = GetParaBiDiMode(S.CurPara);
    st->ApplyStyle(S.Canvas, styleNo, bidi, true, true, nullptr, false, false, UseVerticalFonts(), nullptr,
        S.PixelsPerInch);
    S.LastParaBiDi = bidi;
    st->RVData = this;
    st->ItemNo = -1;
    // Outside the simple mode only the text colour is applied and the brush is cleared, so the
    // mark does not paint a background of its own.
    if (st->TextBackgroundKind() != rvtbkSimple) {
        st->ApplyStyleTextColor(S.Canvas, styleNo, {}, false, S.ColorMode, S.DarkMode, S.Control);
        S.GI->SetBrush(S.Canvas, rvclNone, 255);
    } else {
        st->ApplyStyleColor(S.Canvas, styleNo, {}, false, S.ColorMode, S.DarkMode, S.Control);
    }
    if (S.RefCanvas != S.Canvas) S.LastTextStyle = -1;
    const TRVColor special = st->GetColorProperty(rvscpSpecialCharactersColor);
    if (special != rvclNone) S.GI->SetFontColor(S.Canvas, GetActualColor(special));
    fmx::TFont* font = S.GI->GetFont(S.Canvas);
    Integer symbolIndex = 0;
    // In a symbol font the pilcrow's code would show some other glyph, hence the change of family.
    // Resetting LastTextStyle records that the canvas font no longer matches a text style.
    if (RVIsSymbolFont(font->Family(), symbolIndex)) {
        font->SetFamily(DefaultBulletFontName());
        S.LastTextStyle = -1;
    }
    if (font->Size() < 12) {
        font->SetSize(12);
        S.LastTextStyle = -1;
    }
    // With arrow marks a paragraph end shows the return arrow and a line break the down arrow;
    // without them these become the pilcrow and the return arrow.
    Char mark = paraEnd ? (ArrowStyleParagraphMarks ? u'\u21B5' : u'\u00B6')
                        : (ArrowStyleParagraphMarks ? u'\u2193' : u'\u21B5');
    if (mark != u'\u00B6') {
        // Arrows come from the font "Symbol", at its private-use code points.
        font->SetFamily(u"Symbol");
        mark = mark == u'\u2193' ? u'\uF0AF' : u'\uF0BF';
        S.LastTextStyle = -1;
    }
    TTextInfoGuard info{S.GI};
    const fmx::TSizeF size = S.GI->TextSize(S.Canvas, &mark, 1, false, false, info.Info);
    const TRVCoord w = size.Width(), h = size.Height();
    // For an item at 100 with width 50 and a mark 8 wide, the mark starts at 150, or at 92 in
    // right-to-left text. Vertically it sits on the item's bottom edge.
    TRVCoord x = S.TextBiDi == rvbdRightToLeft ? d->Left - w : d->Left + d->Width;
    TRVCoord y = PaintDItemTop(S, DrawItemNo) + d->Height - h;
    x -= S.XShift;
    y -= S.YShift;
    S.GI->TextOut(S.Canvas, x, y, 0, 0, &mark, 1, S.ForMetafile, info.Info.get());
    if (RVVisibleSpecialCharacters().Contains(rvscParagraphAttrs))
        PaintParagraphAttrMarks(S, DrawItemNo, paraEnd, fmx::TRectF{x, y, x + w, y + h}, w, h);
}

void TCustomRVFormattedData::PaintParagraphAttrMarks(TRVPaintCallState& S, Integer DrawItemNo, bool ParaEnd,
    fmx::TRectF R, TRVCoord MarkWidth, TRVCoord MarkHeight) {
    // Relies on the font and colour that PaintParagraphMark left on the canvas. R grows with the
    // marks drawn, so that the clearing lines at the end enclose them.
    const TRVCoord x = R.Left, y = R.Top, w = MarkWidth, h = MarkHeight;
    const TRVCoord r = h * 2 / 5;
    bool prepared = false;
    // The first drawing takes the font colour for the brush and the pen.
    auto prepare = [&]() {
        if (prepared) return;
        const TRVColor c = S.GI->GetFontColor(S.Canvas);
        S.GI->SetBrush(S.Canvas, c, 255);
        S.GI->SetPen(S.Canvas, c, 1, rvpsSolid);
        prepared = true;
    };
    if (ParaEnd) {
        TParaInfo* ps = S.Style->ParaStyles()->GetItem(S.CurPara);
        TRVCoord cx = x + w + 2, cy = y;
        bool triangle = false;
        // A triangle points in the reading direction. With the mark at 150, width 8 and height 20,
        // r is 8: the base stands at 160, the tip at 164, and the square for the options goes 10
        // below the top.
        if (ps->BiDiMode() == rvbdLeftToRight) {
            const TRVCoord x0 = x + w + 2;
            prepare();
            S.GI->Polygon(S.Canvas, {{x0, y}, {x0, y + r}, {x0 + r / 2, y + r / 2}});
            R.Right = x0 + r / 2;
            cx = x0;
            cy = y + r + 2;
            triangle = true;
        } else if (ps->BiDiMode() == rvbdRightToLeft) {
            const TRVCoord x0 = x - 2;
            prepare();
            S.GI->Polygon(S.Canvas, {{x0, y}, {x0, y + r}, {x0 - r / 2, y + r / 2}});
            R.Left = x0 - r / 2;
            cx = x0 - r / 2;
            cy = y + r + 2;
            triangle = true;
        }
        const bool heading = ps->IsHeading(9);
        const TRVParaOptions opts = ps->Options();
        if (!heading && (opts.Contains(rvpaoKeepLinesTogether) || opts.Contains(rvpaoKeepWithNext) ||
                            opts.Contains(rvpaoWidowOrphanControl))) {
            prepare();
            S.GI->Rectangle(S.Canvas, cx, cy, cx + r, cy + r);
        }
        // Headings show their outline level in place of the square. The code point is the base
        // plus the level, so level 3 gives 0xF08E.
        if (heading) {
            fmx::TFont* font = S.GI->GetFont(S.Canvas);
            font->SetFamily(u"Wingdings");
            font->SetStyle({});
            const Char level = static_cast<Char>(0xF08B + ps->OutlineLevel());
            TTextInfoGuard info{S.GI};
            const TRVCoord lw = S.GI->TextSize(S.Canvas, &level, 1, false, false, info.Info).Width();
            TRVCoord lx;
            if (S.TextBiDi == rvbdRightToLeft) {
                // Leaves r free for the triangle. With the mark at 92 and a level glyph 14 wide,
                // it starts at 70.
                lx = x - lw - (triangle ? r : 0);
                R.Left = lx;
            } else {
                lx = x + w + (triangle ? r : 0);
                R.Right = lx + lw;
            }
            // The triangle may have left a solid brush, which would fill the area behind the
            // glyph.
            S.GI->SetBrush(S.Canvas, rvclNone, 255);
            S.GI->TextOut(S.Canvas, lx, y, 0, 0, &level, 1, S.ForMetafile, info.Info.get());
            S.LastTextStyle = -1;
        }
    }
    // Clearing of floating boxes by the item after the line end.
    if (DrawItemNo + 1 >= DrawItems->Count()) return;
    TCustomRVItemInfo* next = GetItem(DrawItems->Get(DrawItemNo + 1)->ItemNo);
    if (next->ClearLeft() || next->ClearRight()) {
        const TRVColor c = S.GI->GetFontColor(S.Canvas);
        // The pen is set again because no shape may have been drawn before, and then it was never
        // prepared.
        S.GI->SetPen(S.Canvas, c, 1, rvpsSolid);
        if (next->ClearLeft()) S.GI->Line(S.Canvas, R.Left, R.Top, R.Left, R.Bottom);
        if (next->ClearRight()) S.GI->Line(S.Canvas, R.Right, R.Top, R.Right, R.Bottom);
    }
}
