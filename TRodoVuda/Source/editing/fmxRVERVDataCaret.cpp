// The caret core of the editor data: the caret stops of the caret line (OnChangeCaretLine) and
// making one of them the caret (ChangeCaret), with the caret rectangle, the current styles taken
// from the text at the caret, the hyperlink highlight, scrolling and the platform caret.
//
// The caret line is measured once when it is built (one measuring call per text draw item of
// the line); moves along the line only change CaretOffs and call ChangeCaret, which measures
// nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRVScroll.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

namespace {

// "No stop matched the caret yet".
constexpr Integer kNoCaretStop = 100000;

// The canvas prepared for measuring and the document's transformation on it; both released on
// every path.
class TCaretLineCanvas {
public:
    explicit TCaretLineCanvas(TCustomRVFormattedData* AData) : D(AData) {
        Canvas = D->InitCanvasForFormatting(D->GetFormatCanvas());
        if (Canvas) D->PrepareTransform(Canvas.get(), Saved, 0, 0, rvtrbAbsRoot, -1);
    }
    ~TCaretLineCanvas() {
        if (!Canvas) return;
        D->RestoreTransform(Canvas.get(), Saved);
        D->DoneCanvasForFormatting(Canvas);
    }
    TCaretLineCanvas(const TCaretLineCanvas&) = delete;
    TCaretLineCanvas& operator=(const TCaretLineCanvas&) = delete;
    TRVFMXCanvas* Get() const { return Canvas.get(); }

private:
    TCustomRVFormattedData* D;
    std::unique_ptr<TRVFMXCanvas> Canvas;
    TRVStoreDocTransform Saved;
};

bool IsMarkerDrawItem(TCustomRVFormattedData* D, Integer DrawItemNo) {
    return D->GetItem(D->DrawItems->Get(DrawItemNo)->ItemNo)->StyleNo == rvsListMarker;
}

}  // namespace

// ---------------------------------------------------------------- the caret line

void TRVEditRVData::OnChangeCaretLine(Integer DLOffs) {
    CharEnds.Clear();
    if (CaretDrawItemNo == -1) return;
    CaretOffs = kNoCaretStop;
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    // A caret draw item that does not exist has no line: ChangeCaret reports it.
    if (CaretDrawItemNo < 0 || CaretDrawItemNo >= count) return;
    Integer first = 0, last = 0;
    GetLineDrawItemRange(CaretDrawItemNo, first, last);
    // A list marker that starts the line gets no stop; the caret on it goes to what follows.
    if (first < last && IsMarkerDrawItem(this, first)) {
        if (first == CaretDrawItemNo) {
            CaretDrawItemNo = first + 1;
            DLOffs = GetOffsBeforeDrawItem(CaretDrawItemNo) - 2;
        }
        ++first;
    }

    const bool scaled = GetCanvas() != GetFormatCanvas();
    const TRVCoord scale = scaled ? 100 : 1;
    TRVStyle* style = GetRVStyle();
    TCaretLineCanvas canvas(this);
    std::vector<TRVCoord> positions;

    auto addStop = [&](TRVCoord X, Integer DrawItemNo, Integer Offset) {
        TRVCharPos* p = CharEnds.Add();
        p->X = X;
        p->DrawItemNo = DrawItemNo;
        p->Offset = Offset;
    };

    for (Integer i = first; i <= last; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        const bool isText = item->StyleNo >= 0;
        const bool rtl = GetItemBiDiMode(d->ItemNo) == rvbdRightToLeft;
        const bool wideEmpty = isText && IsWideEmptyTextItem(d->ItemNo);
        // a. The leading stop of a line that starts with a non-text item or a wide empty item.
        if (i == first && (!isText || wideEmpty)) {
            addStop(rtl ? d->Left + d->Width : d->Left, i, isText ? 1 : 0);
            if (i == CaretDrawItemNo && DLOffs < 0) CaretOffs = CharEnds.Count() - 1;
        }
        // b. The stops between the characters of a text draw item.
        TRVUnicodeString s;
        if (isText) {
            const TRVUnicodeString& text = GetItemTextW(d->ItemNo);
            const Integer start = std::clamp<Integer>(d->Offs - 1, 0, static_cast<Integer>(text.size()));
            const Integer len = std::clamp<Integer>(d->TextLength, 0, static_cast<Integer>(text.size()) - start);
            s = text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
        }
        if (isText && !s.empty()) {
            const Integer styleNo = GetActualStyle(item);
            TFontInfo* fi = TextStyleOf(styleNo);
            const bool symbol = IsSymbolCharset(d->ItemNo);
            TRVUnicodeString disp = RVPrepareDisplayText(s, fi && fi->StyleEx().Contains(rvfsAllCaps),
                IsDrawItemLastOnWrappedLine(i), AreSpecialCharactersShown(), false, symbol);
            // The stops refer to the characters of the item: a display text of another length
            // (case mapping that changes the length) is measured as the item's text.
            if (disp.size() != s.size()) disp = s;
            const Integer len = static_cast<Integer>(disp.size());
            positions.assign(static_cast<size_t>(len) + 1, 0);
            bool measured = false;
            if (style && canvas.Get()) {
                style->ApplyStyle(canvas.Get(), styleNo, GetParaBiDiMode(GetNonHiddenParaNo(d->ItemNo)), true, true,
                    nullptr, false, scaled, UseVerticalFonts(), nullptr, GetPixelsPerInch());
                const TRVCoord extra = (d->Width - d->GetSpaceAtLeft() - d->GetTextWidth()) * scale;
                measured = style->GraphicInterface()->GetCaretPositions(canvas.Get(), disp.data(), len,
                    d->GetSpaceCount(), extra, GetItemBiDiMode(d->ItemNo) != rvbdUnspecified, symbol, positions.data(),
                    d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
            }
            if (!measured) {
                // Nothing to measure with: the characters share the width evenly.
                for (Integer k = 0; k <= len; ++k) {
                    const TRVCoord part = d->GetTextWidth() * static_cast<TRVCoord>(k) / static_cast<TRVCoord>(len);
                    positions[static_cast<size_t>(k)] = (rtl ? d->GetTextWidth() - part : part) * scale;
                }
            }
            const TRVCoord base = d->Left + d->GetSpaceAtLeft();
            const bool isCaretItem = i == CaretDrawItemNo;
            const bool isBeforeCaretItem = i + 1 == CaretDrawItemNo;
            Integer prevIdx = 0;
            Integer idx = i == first ? 0 : GetNextCharPos(disp, 1) - 1;
            while (true) {
                addStop(base + positions[static_cast<size_t>(idx)] / scale, i, idx + 1);
                const Integer stop = CharEnds.Count() - 1;
                if (isCaretItem) {
                    if ((idx == 0 && DLOffs < 0) || idx == DLOffs + 1 ||
                        (DLOffs > d->TextLength - 2 && idx == d->TextLength))
                        CaretOffs = stop;
                    else if (DLOffs < idx - 1 && DLOffs > prevIdx - 1 && CharEnds.Count() >= 2)
                        // Inside the cluster that ends here: the stop before the cluster.
                        CaretOffs = stop - 1;
                }
                if (isBeforeCaretItem && DLOffs < 0 && idx == d->TextLength) CaretOffs = stop;
                if (idx >= len) break;
                prevIdx = idx;
                idx = std::min(GetNextCharPos(disp, idx + 1) - 1, len);
            }
        } else {
            // c. The trailing stop of a non-text item or an empty text item.
            addStop(rtl ? d->Left : d->Left + d->Width, i, GetOffsAfterDrawItem(i));
            const Integer stop = CharEnds.Count() - 1;
            if (i + 1 == CaretDrawItemNo && DLOffs < 0) CaretOffs = stop;
            if (i == CaretDrawItemNo && DLOffs > (wideEmpty ? -1 : -2)) CaretOffs = stop;
        }
        // d. Spaces hanging after the line's last draw item (typed where the line was full and
        // left out of its layout): a stop after each, so that the caret stays after a typed
        // space and the next character follows it. They stand past the line's end, but the
        // caret is kept at the right edge of the text area.
        if (i == last && isText) {
            const Integer hanging = HangingCharsAfterDrawItem(i);
            if (hanging > 0) {
                const TRVUnicodeString& text = GetItemTextW(d->ItemNo);
                const size_t from = static_cast<size_t>(std::max<Integer>(0, d->Offs - 1 + d->TextLength));
                const TRVUnicodeString tail = text.substr(std::min(from, text.size()), static_cast<size_t>(hanging));
                const Integer n = static_cast<Integer>(tail.size());
                std::vector<TRVCoord> tailPos(static_cast<size_t>(n) + 1, 0);
                bool measured = false;
                const Integer styleNo = GetActualStyle(item);
                if (style && canvas.Get() && n > 0) {
                    style->ApplyStyle(canvas.Get(), styleNo, GetParaBiDiMode(GetNonHiddenParaNo(d->ItemNo)), true, true,
                        nullptr, false, scaled, UseVerticalFonts(), nullptr, GetPixelsPerInch());
                    measured = style->GraphicInterface()->GetCaretPositions(canvas.Get(), tail.data(), n, 0, 0,
                        false, IsSymbolCharset(d->ItemNo), tailPos.data(), -1, -1);
                }
                const TRVCoord lineEnd = CharEnds.Items(CharEnds.Count() - 1).X;
                const TRVCoord edge = std::max(lineEnd, static_cast<TRVCoord>(DocumentWidth - GetRightMargin()));
                const Integer base = d->TextLength + 1;
                for (Integer k = 1; k <= n; ++k) {
                    const TRVCoord w = measured ? std::abs(tailPos[static_cast<size_t>(k)] - tailPos[0]) / scale : 0;
                    const TRVCoord x = rtl ? std::max<TRVCoord>(0, lineEnd - w) : std::min(edge, lineEnd + w);
                    addStop(x, i, base + k);
                    if (i == CaretDrawItemNo && DLOffs == base + k - 2) CaretOffs = CharEnds.Count() - 1;
                }
            }
        }
    }
}

Integer TRVEditRVData::HangingCharsAfterDrawItem(Integer DrawItemNo) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (DrawItemNo < 0 || DrawItemNo >= count) return 0;
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    if (d->ItemNo < 0 || d->ItemNo >= ItemCount() || GetItem(d->ItemNo)->StyleNo < 0) return 0;
    if (IsWideEmptyTextItem(d->ItemNo)) return 0;
    if (DrawItemNo + 1 < count) {
        const Integer nextItem = DrawItems->Get(DrawItemNo + 1)->ItemNo;
        // A later part of the same item, or an item that goes on in the same line flow, shows
        // what follows at the start of the next line.
        if (nextItem == d->ItemNo || nextItem < 0 || nextItem >= ItemCount() || !IsFromNewLine(nextItem)) return 0;
    }
    const Integer shownEnd = d->Offs - 1 + d->TextLength;
    return std::max<Integer>(0, GetItemTextLength(d->ItemNo) - shownEnd);
}

void TRVEditRVData::Item2CaretDrawItem(Integer ItemNo, Integer ItemOffs, Integer& DrawItemNo,
    Integer& DrawItemOffs) {
    Item2DrawItem(ItemNo, ItemOffs, DrawItemNo, DrawItemOffs, rvdpBetterBelow);
    if (ItemNo < 0 || ItemNo >= ItemCount() || GetItem(ItemNo)->StyleNo < 0) return;
    const Integer first = GetItem(ItemNo)->DrawItemNo;
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (first < 0 || first >= count) return;
    // The item's last draw item.
    Integer last = first;
    while (last + 1 < count && DrawItems->Get(last + 1)->ItemNo == ItemNo) ++last;
    const Integer hanging = HangingCharsAfterDrawItem(last);
    if (hanging == 0) return;
    TRVDrawLineInfo* d = DrawItems->Get(last);
    const Integer shownEnd = d->Offs + d->TextLength;  // the item offset after the last shown character
    if (ItemOffs <= shownEnd || ItemOffs > shownEnd + hanging) return;
    DrawItemNo = last;
    DrawItemOffs = ItemOffs - d->Offs + 1;
}

Integer TRVEditRVData::CharPosToItemOffs(Integer Index) {
    const TRVCharPos& p = CharEnds.Items(Index);
    TRVDrawLineInfo* d = DrawItems->Get(p.DrawItemNo);
    if (GetItem(d->ItemNo)->StyleNo < 0) return p.Offset;
    return d->Offs + p.Offset - 1;
}

bool TRVEditRVData::IsCharOffsAtTheLineEndAndItemEnd(Integer Offs) {
    if (Offs != CharEnds.Count() - 1 || Offs < 0) return false;
    const Integer itemNo = DrawItems->Get(CharEnds.Items(Offs).DrawItemNo)->ItemNo;
    return CharPosToItemOffs(Offs) >= GetOffsAfterItem(itemNo);
}

bool TRVEditRVData::IsCharOffsAtTheLineStartAndItemStart(Integer Offs) {
    if (Offs != 0 || CharEnds.Count() == 0) return false;
    const Integer itemNo = DrawItems->Get(CharEnds.Items(Offs).DrawItemNo)->ItemNo;
    return CharPosToItemOffs(Offs) <= GetOffsBeforeItem(itemNo);
}

bool TRVEditRVData::GetCurrentCharCoord(TRVCoord& Left, TRVCoord& Right) {
    Left = Right = 0;
    if (CaretOffs < 0 || CaretOffs + 1 >= CharEnds.Count()) return false;
    const TRVCharPos& cur = CharEnds.Items(CaretOffs);
    const TRVCharPos& next = CharEnds.Items(CaretOffs + 1);
    // The character after the caret lies in the next stop's draw item, from the caret (or the
    // start of that draw item) to the next stop.
    const Integer dNo = next.DrawItemNo;
    const Integer from = cur.DrawItemNo == dNo ? cur.Offset : GetOffsBeforeDrawItem(dNo);
    if (next.Offset <= from) return false;
    TRVDrawLineInfo* d = DrawItems->Get(dNo);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (item->StyleNo < 0 || d->TextLength == 0) {
        Left = d->Left;
        Right = d->Left + d->Width;
        return true;
    }
    const TRVUnicodeString& text = GetItemTextW(d->ItemNo);
    const Integer start = std::clamp<Integer>(d->Offs - 1, 0, static_cast<Integer>(text.size()));
    const Integer len = std::clamp<Integer>(d->TextLength, 0, static_cast<Integer>(text.size()) - start);
    const TRVUnicodeString s = text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
    const Integer styleNo = GetActualStyle(item);
    TFontInfo* fi = TextStyleOf(styleNo);
    const bool symbol = IsSymbolCharset(d->ItemNo);
    TRVUnicodeString disp = RVPrepareDisplayText(s, fi && fi->StyleEx().Contains(rvfsAllCaps),
        IsDrawItemLastOnWrappedLine(dNo), AreSpecialCharactersShown(), false, symbol);
    if (disp.size() != s.size()) disp = s;
    const Integer c1 = std::clamp<Integer>(from - 1, 0, len - 1);
    const Integer c2 = std::clamp<Integer>(next.Offset - 2, c1, len - 1);
    TRVStyle* style = GetRVStyle();
    TCaretLineCanvas canvas(this);
    if (!style || !canvas.Get()) {
        Left = std::min(cur.X, next.X);
        Right = std::max(cur.X, next.X);
        return true;
    }
    const bool scaled = GetCanvas() != GetFormatCanvas();
    const TRVCoord scale = scaled ? 100 : 1;
    style->ApplyStyle(canvas.Get(), styleNo, GetParaBiDiMode(GetNonHiddenParaNo(d->ItemNo)), true, true, nullptr,
        false, scaled, UseVerticalFonts(), nullptr, GetPixelsPerInch());
    TRVCoordRangeRecord range;
    style->GraphicInterface()->GetTextRangeCoords(canvas.Get(), disp.data(), len, d->GetSpaceCount(),
        (d->Width - d->GetSpaceAtLeft() - d->GetTextWidth()) * scale, GetItemBiDiMode(d->ItemNo) != rvbdUnspecified,
        symbol, c1, c2, range, d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
    const TRVCoord base = d->Left + d->GetSpaceAtLeft();
    Left = base + range.Left / scale;
    Right = base + range.Right / scale;
    return true;
}

// ---------------------------------------------------------------- the caret rectangle

void TRVEditRVData::GetCaretRect(fmx::TRectF& R, TRVCoord X, TRVCoord Top, TRVCoord Height) {
    R.Left = X - GetHOffs();
    R.Top = Top - GetVOffs() + DrawItems->Get(CaretDrawItemNo)->Height + 1 - Height;
    R.Right = R.Left + fmx::TCaret::SystemCaretWidth();
    R.Bottom = R.Top + Height;
    FCaretPosAdjustable = true;
}

void TRVEditRVData::AdjustCaretRectForBiDi(fmx::TRectF& R) {
    if (CaretDrawItemNo < 0 || GetItemBiDiMode(DrawItems->Get(CaretDrawItemNo)->ItemNo) != rvbdRightToLeft) return;
    const TRVCoord shift = R.Width() - 1;
    R.Left -= shift;
    R.Right -= shift;
}

// ---------------------------------------------------------------- the platform caret

fmx::TCaret* TRVEditRVData::Caret() {
    // An editor control owns the caret of its documents; other controls get one made here.
    if (ICaretControl* c = CaretControl())
        if (fmx::TCaret* owned = c->OwnedCaret()) return owned;
    if (!FCaret) {
        fmx::TControl* area = nullptr;
        if (auto* scroller = dynamic_cast<TRVScroller*>(GetParentControl())) area = scroller->DocumentArea();
        FCaret = std::make_unique<fmx::TCaret>(area);
        if (TRVEditRootProperties* props = RootEditProperties()) FCaret->SetColor(props->DefaultCaretColor);
    }
    return FCaret.get();
}

void TRVEditRVData::Caret_Show() {
    if (ChangingCaretVisibility) return;
    ChangingCaretVisibility = true;
    Caret()->Show();
    ChangingCaretVisibility = false;
}

void TRVEditRVData::Caret_Hide() {
    if (ChangingCaretVisibility) return;
    ChangingCaretVisibility = true;
    // The control's caret, else the data's own; a caret that was never made is hidden already.
    fmx::TCaret* caret = nullptr;
    if (ICaretControl* c = CaretControl()) caret = c->OwnedCaret();
    if (!caret) caret = FCaret.get();
    if (caret) caret->Hide();
    ChangingCaretVisibility = false;
}

void TRVEditRVData::SetCaretPosition(TRVCoord X, TRVCoord Y) {
    Caret()->SetPos({X + GetHOffs(), Y + GetVOffs() + GetRVDataExtraVOffs()});
}

void TRVEditRVData::SetCaretSize(TRVCoord W, TRVCoord H) { Caret()->SetSize({W, H}); }

TRVEditRVData::ICaretControl* TRVEditRVData::CaretControl() const { return dynamic_cast<ICaretControl*>(FRodoVuda); }

void TRVEditRVData::AfterCaretMove() {
    if (ICaretControl* c = CaretControl()) {
        c->AfterCaretMove();
        return;
    }
    if (FRodoVuda && FRodoVuda->Destroying()) return;
    TRVEditRootEvents* events = RootEditEvents();
    if (events && !events->IsCaretMoveLocked()) events->ExecuteCaretMove(FRodoVuda);
}

// ---------------------------------------------------------------- making a stop the caret

Integer TRVEditRVData::ChangeCaret_GetItemTextStyle(TCustomRVItemInfo* Item) {
    Integer v = -1;
    if (Item->StyleNo >= 0)
        v = GetActualStyle(Item);
    else if (Item->GetBoolValue(rvbpSwitchToAssStyleNo))
        v = GetActualTextStyle(Item);
    if (v >= 0) {
        TFontInfo* fi = TextStyleOf(v);
        if (!fi || fi->Protection().Contains(rvprDoNotAutoSwitch)) v = -1;
    }
    return v;
}

void TRVEditRVData::ChangeCaret(bool ForceCreate, bool ScrollToCaret, bool DontChangeStyle, bool RefreshBefore) {
    (void)ForceCreate;
    if (State.Contains(rvstSkipFormatting) || State.Contains(rvstFormattingPart) || AlreadyFormatted) return;
    if (State.Contains(rvstNoStyleChangeEvent)) DontChangeStyle = true;
    if (RefreshBefore) {
        UpdateResizer();
        UpdateView();
    }
    if (FPartialSelectedItem || GetInplaceEditor() || State.Contains(rvstCompletelySelected)) {
        Caret_Hide();
        AfterCaretMove();
        return;
    }
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (CaretDrawItemNo >= count) CaretDrawItemNo = -1;
    TRVCoord h = 0, x = 0, top = 0;
    ICaretControl* control = CaretControl();
    const bool readOnly = control && control->CaretReadOnly();
    if (FResizer) {
        // The selected item shows its resize handles instead of a caret; its size and the
        // selection stay as they are (the editor hears of the move once, at the end).
        Caret_Hide();
    } else {
        if (CaretDrawItemNo >= 0) {
            if (CaretOffs < 0 || CaretOffs >= CharEnds.Count()) {
                // Keep the editor usable: the caret goes to the start of the first line (off a list
                // marker), then the misuse is reported.
                CaretDrawItemNo = count > 1 && IsMarkerDrawItem(this, 0) ? 1 : 0;
                OnChangeCaretLine(-2);
                throw ERodoVudaError("Invalid caret position. Please contact the developer, if you can reproduce this problem");
            }
            const TRVCharPos& p = CharEnds.Items(CaretOffs);
            CaretDrawItemNo = p.DrawItemNo;
            if (FSelStartNo == FSelEndNo && FSelStartOffs == FSelEndOffs) {
                FSelStartNo = p.DrawItemNo;
                FSelStartOffs = p.Offset;
            }
            FSelEndNo = p.DrawItemNo;
            FSelEndOffs = p.Offset;
            h = std::clamp<TRVCoord>(DrawItems->Get(CaretDrawItemNo)->Height + 2, 0, 1000);
            x = p.X;
            top = GetTransformedDItemTop(CaretDrawItemNo) - 1;
        }
        if (h == 0 || GetDragDropCaretInfo() || (readOnly && control->HideReadOnlyCaret()) || !IsParentControlFocused()) {
            Caret_Hide();
        } else {
            fmx::TRectF r;
            GetCaretRect(r, x, top, h);
            AdjustCaretRectForBiDi(r);
            RotateRectFromDocToScreen(r, rvtrbRoot);
            SetCaretSize(r.Width(), r.Height());
            SetCaretPosition(r.Left, r.Top);
            Caret_Show();
        }
        CaretHeight = h;
    }

    if (CaretDrawItemNo >= 0) {
        // a. The caret item; at the very start of an item that continues a line, the shown item
        // before it (text typed at the end of a word continues that word's style).
        Integer caretItemNo = DrawItems->Get(CaretDrawItemNo)->ItemNo;
        if (caretItemNo > 0 && CharPosToItemOffs(CaretOffs) <= GetOffsBeforeItem(caretItemNo) &&
            !IsNonHiddenFromNewLine(caretItemNo) && !IsItemSkippedAsHidden(caretItemNo - 1) &&
            GetItem(caretItemNo - 1)->StyleNo != rvsListMarker)
            --caretItemNo;
        TCustomRVItemInfo* caretItem = GetItem(caretItemNo);
        // b. The paragraph style.
        const Integer oldPara = FCurParaStyleNo;
        if (!DontChangeStyle) FCurParaStyleNo = caretItem->ParaNo;
        // c. The active item.
        TRVStyle* style = GetRVStyle();
        if (caretItem->GetBoolValueEx(rvbpDisplayActiveState, style)) {
            FActiveItem = caretItem;
            Invalidate();
        } else if (FActiveItem) {
            FActiveItem = nullptr;
            Invalidate();
        }
        // d. The item that decides the text style, and the one to fall back on.
        Integer decidingItemNo = caretItemNo, decidingDrawItemNo = CaretDrawItemNo, fallbackItemNo = -1;
        // The item before the caret's, shown, ends in the draw item before the caret's.
        if (caretItemNo != DrawItems->Get(CaretDrawItemNo)->ItemNo && CaretDrawItemNo > 0 &&
            DrawItems->Get(CaretDrawItemNo - 1)->ItemNo == caretItemNo)
            decidingDrawItemNo = CaretDrawItemNo - 1;
        const bool selection = !(FSelStartNo == FSelEndNo && FSelStartOffs == FSelEndOffs);
        if (FSelEndNo >= 0 && FSelEndNo < count) {
            if (selection) {
                decidingDrawItemNo = FSelEndNo;
                decidingItemNo = DrawItems->Get(FSelEndNo)->ItemNo;
            }
            if (FSelEndOffs >= GetOffsAfterDrawItem(FSelEndNo) && FSelEndNo + 1 < count) {
                const Integer nextItemNo = DrawItems->Get(FSelEndNo + 1)->ItemNo;
                if (nextItemNo == DrawItems->Get(FSelEndNo)->ItemNo || !IsNonHiddenFromNewLine(nextItemNo)) {
                    if (selection && !IsSelectionForward()) {
                        fallbackItemNo = decidingItemNo;
                        decidingItemNo = nextItemNo;
                        decidingDrawItemNo = FSelEndNo + 1;
                    } else {
                        fallbackItemNo = nextItemNo;
                    }
                }
            }
        }
        // e. The current styles.
        if (!DontChangeStyle) {
            Integer v = ChangeCaret_GetItemTextStyle(GetItem(decidingItemNo));
            if (v < 0 && fallbackItemNo >= 0) v = ChangeCaret_GetItemTextStyle(GetItem(fallbackItemNo));
            if (v >= 0) {
                SetCurTextStyleNo(v);
                FPrevTextStyleNo = v;
            } else {
                TFontInfo* prev = TextStyleOf(FPrevTextStyleNo);
                if (prev && !prev->Protection().Contains(rvprDoNotAutoSwitch)) SetCurTextStyleNo(FPrevTextStyleNo);
            }
            if (FCurParaStyleNo != oldPara) {
                const bool forced = State.Contains(rvstForceStyleChangeEvent);
                State.Include(rvstForceStyleChangeEvent);
                SetCurParaStyleNo(FCurParaStyleNo);
                if (!forced) State.Exclude(rvstForceStyleChangeEvent);
            }
        }
        // f. The hyperlink at the caret is shown as hovered.
        if (!readOnly) {
            TCustomRVItemInfo* deciding = GetItem(decidingItemNo);
            if (deciding->GetBoolValueEx(rvbpHotColdJump, style)) {
                if (!(control && control->NoCaretHighlightJumps())) {
                    LastJumpDIMovedAboveFirst = decidingDrawItemNo;
                    LastJumpDIMovedAboveLast = decidingDrawItemNo;
                    ExtendHoverJumpRange();
                    State.Include(rvstDrawHover);
                    Invalidate();
                }
            } else if (State.Contains(rvstDrawHover)) {
                LastJumpDIMovedAboveFirst = -1;
                State.Exclude(rvstDrawHover);
                Invalidate();
            }
        }
    }
    if (!FResizer && ScrollToCaret && CaretHeight != 0 && !FCaptureMouseItem) ShowRectangle(x, top, 5, CaretHeight);
    AfterCaretMove();
}
