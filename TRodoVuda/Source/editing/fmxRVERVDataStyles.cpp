// Applying paragraph and text styles: ApplyParaStyle gives the paragraphs of the selection a new
// paragraph style, ApplyStyleConversion_ converts the text styles of the selected characters,
// splitting text items at the selection bounds and merging the runs that became equal. Both ask
// the editor control's current conversion (IRVStyleConversionControl) for every new number,
// record every change through the primitives, reformat as little as possible and restore the
// selection. Also the current styles as the style sheet's clean-up sees them: marked as used,
// renumbered after unused styles were deleted, and the style change events.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// The operation's number as items pass it on (a pointer-sized value) and back.
void* UserDataPtr(Integer UserData) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(UserData)); }
Integer UserDataInt(void* UserData) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(UserData)); }

// The caret as a draw-item position: its stop when it has a valid one, else the start of the
// caret's draw item; DrawItemNo -1 without a caret.
void CaretDrawPos(TRVEditRVData& D, Integer& DrawItemNo, Integer& DrawOffs) {
    DrawItemNo = -1;
    DrawOffs = 0;
    if (!ValidDrawItem(D, D.CaretDrawItemNo)) return;
    DrawItemNo = D.CaretDrawItemNo;
    DrawOffs = D.GetOffsBeforeDrawItem(DrawItemNo);
    if (D.CaretOffs >= 0 && D.CaretOffs < D.CharEnds.Count()) {
        const TRVCharPos& p = D.CharEnds.Items(D.CaretOffs);
        if (ValidDrawItem(D, p.DrawItemNo)) {
            DrawItemNo = p.DrawItemNo;
            DrawOffs = p.Offset;
        }
    }
}

// Puts the caret at an item position and rebuilds the caret line; false when no draw item shows
// the position.
bool PlaceCaret(TRVEditRVData& D, Integer ItemNo, Integer Offs) {
    if (ItemNo < 0 || ItemNo >= D.ItemCount()) return false;
    Integer d = -1, o = 0;
    D.Item2CaretDrawItem(ItemNo, Offs, d, o);
    if (!ValidDrawItem(D, d)) return false;
    D.CaretDrawItemNo = d;
    D.OnChangeCaretLine(o - 2);
    return true;
}

}  // namespace

// The state of one text-style conversion over a selection: the operation's number and kind, the
// new selection bounds S2/SO2 - E2/EO2 (item positions, kept up to date while items are split and
// joined) and the count of items added.
struct TRVEditRVData::TRVStyleConversionRun {
    Integer UserData = 0;
    TRVEStyleConversionType ConvType = rvscTextStyle;
    bool Recursive = false;
    bool ClearTag = false;
    Integer S2 = -1, SO2 = 0, E2 = -1, EO2 = 0;
    Integer ItemsAdded = 0;
};

struct TRVEditRVData::TRVStyleConversionSplit {
    TCustomRVItemInfo* Item = nullptr;
    Integer NewStyleNo = 0;
    TRVUnicodeString Text;
};

// ---------------------------------------------------------------- the control's conversion

TRVEditRVData::IRVStyleConversionControl* TRVEditRVData::StyleConversionControl() const {
    return dynamic_cast<IRVStyleConversionControl*>(FRodoVuda);
}

Integer TRVEditRVData::ConvertStyleNo(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText) {
    Integer n = StyleNo;
    if (IRVStyleConversionControl* c = StyleConversionControl())
        if (!c->DoCurStyleConversion(StyleNo, ParaStyleNo, UserData, AppliedToText, n)) n = StyleNo;
    return n;
}

bool TRVEditRVData::StylesReadOnly() const {
    ICaretControl* c = CaretControl();
    return c && c->CaretReadOnly();
}

void TRVEditRVData::DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, Integer UserData,
    bool ToWholeParagraphs) {
    (void)ToWholeParagraphs;
    IRVStyleConversionControl* c = StyleConversionControl();
    Integer n = StyleNo;
    if (!c || !c->DoCurStyleConversion(StyleNo, ParaStyleNo, UserData, true, n)) return;
    // Recorded only on the item this document is converting: a nested document passes its calls
    // to the root with its own item numbers, which do not name items here.
    if (FStyleConversionItem && ItemNo >= 0 && ItemNo < ItemCount() && GetItem(ItemNo) == FStyleConversionItem) {
        FStyleConversionItem = nullptr;
        Do_AssociatedTextStyleNo(ItemNo, n);
    }
    StyleNo = n;
}

void TRVEditRVData::DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, void* UserData,
    bool ToWholeParagraphs) {
    DoCurrentTextStyleConversion(StyleNo, ParaStyleNo, ItemNo, UserDataInt(UserData), ToWholeParagraphs);
}

// ---------------------------------------------------------------- current styles

Integer TRVEditRVData::GetActualCurStyleNo() { return GetActualStyleEx(FCurTextStyleNo, FCurParaStyleNo); }

void TRVEditRVData::CallStyleChangeEvents() {
    // The active editor: the innermost cell editor when one is active.
    TRVEditRVData* d = this;
    for (int depth = 0; depth < 64; ++depth) {
        auto* editor = dynamic_cast<TCustomRodoVuda*>(d->GetInplaceEditor());
        auto* inner = editor ? dynamic_cast<TRVEditRVData*>(editor->RVData.get()) : nullptr;
        if (!inner || inner == d) break;
        d = inner;
    }
    const bool forced = d->State.Contains(rvstForceStyleChangeEvent);
    d->State.Include(rvstForceStyleChangeEvent);
    d->SetCurParaStyleNo(d->FCurParaStyleNo);
    d->SetCurTextStyleNo(d->FCurTextStyleNo);
    if (!forced) d->State.Exclude(rvstForceStyleChangeEvent);
}

// ---------------------------------------------------------------- unused styles

void TRVEditRVData::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
    if (!Data) return;
    // The current styles of this editor and of every chosen nested editor. They are marked
    // before the items, so that the closure over base and next styles keeps what they need too.
    if (TRVStyle* style = GetRVStyle()) Data->Init(style);
    TCustomRVData* d = this;
    for (int depth = 0; d && depth < 64; ++depth) {
        if (auto* e = dynamic_cast<TRVEditRVData*>(d)) {
            if (e->FCurTextStyleNo != -1) e->FCurTextStyleNo = e->GetActualCurStyleNo();
            if (e->FCurTextStyleNo != -1) TRVDeleteUnusedStylesData::MarkUsed(Data->UsedTextStyles(), e->FCurTextStyleNo);
            if (e->FCurParaStyleNo != -1) TRVDeleteUnusedStylesData::MarkUsed(Data->UsedParaStyles(), e->FCurParaStyleNo);
        }
        TCustomRVData* next = d->GetChosenRVData();
        if (next == d) break;
        d = next;
    }
    TRodoVudaRVData::MarkStylesInUse(Data);
}

void TRVEditRVData::AfterDeleteStyles(TRVDeleteUnusedStylesData* Data) {
    if (!Data) return;
    // The records name styles by their old numbers.
    if (UndoList) UndoList->Clear();
    if (RedoList) RedoList->Clear();
    UndoDest = udNone;
    // new = old + 1 - shift[old]; a style that was deleted (shift 0) has no new number.
    const TRVIntegerList& texts = Data->UsedTextStyles();
    if (FCurTextStyleNo != -1) {
        if (FCurTextStyleNo >= 0 && FCurTextStyleNo < texts.Count())
            FCurTextStyleNo = texts[FCurTextStyleNo] > 0 ? FCurTextStyleNo + 1 - texts[FCurTextStyleNo] : 0;
        else
            FCurTextStyleNo = GetActualCurStyleNo();
        // Never a number the style sheet no longer has.
        TRVStyle* style = GetRVStyle();
        if (style && (FCurTextStyleNo < 0 || FCurTextStyleNo >= style->TextStyles()->Count())) FCurTextStyleNo = 0;
    }
    if (FPrevTextStyleNo >= 0 && FPrevTextStyleNo < texts.Count() && texts[FPrevTextStyleNo] > 0)
        FPrevTextStyleNo = FPrevTextStyleNo + 1 - texts[FPrevTextStyleNo];
    else
        FPrevTextStyleNo = 0;
    const TRVIntegerList& paras = Data->UsedParaStyles();
    if (FCurParaStyleNo >= 0 && FCurParaStyleNo < paras.Count())
        FCurParaStyleNo = paras[FCurParaStyleNo] > 0 ? FCurParaStyleNo + 1 - paras[FCurParaStyleNo] : 0;
    if (!GetInplaceEditor()) {
        const bool forced = State.Contains(rvstForceStyleChangeEvent);
        State.Include(rvstForceStyleChangeEvent);
        SetCurTextStyleNo(FCurTextStyleNo);
        State.Include(rvstForceStyleChangeEvent);
        SetCurParaStyleNo(FCurParaStyleNo);
        if (!forced) State.Exclude(rvstForceStyleChangeEvent);
    }
    TRodoVudaRVData::AfterDeleteStyles(Data);
}

// ---------------------------------------------------------------- paragraph styles

bool TRVEditRVData::ApplyParaStyle_ConvertPara(Integer ItemNo, Integer UserData, Integer& NewParaNo) {
    const Integer old = GetItem(ItemNo)->ParaNo;
    NewParaNo = ConvertStyleNo(old, old, UserData, false);
    return NewParaNo != old;
}

bool TRVEditRVData::ApplyParaStyle(Integer ParaStyleNo, TRVEStyleConversionType ConvType, bool Recursive,
    bool CallOnChange) {
    if (FPartialSelectedItem)
        return FPartialSelectedItem->ApplyStyleConversionToSubRVDatas(UserDataPtr(ParaStyleNo), true, ConvType);
    if (StylesReadOnly()) {
        Beep();
        return false;
    }
    // 1. The range as draw-item positions: the selection, or the caret.
    Integer dStart = -1, dEnd = -1, dStartOffs = 0, dEndOffs = 0;
    if (SelectionExists(false, false)) {
        TCustomRVFormattedData::GetSelBounds(dStart, dEnd, dStartOffs, dEndOffs, true);
    } else {
        CaretDrawPos(*this, dStart, dStartOffs);
        dEnd = dStart;
        dEndOffs = dStartOffs;
    }
    if (!ValidDrawItem(*this, dStart) || !ValidDrawItem(*this, dEnd)) return false;
    Integer first = DrawItems->Get(dStart)->ItemNo, last = DrawItems->Get(dEnd)->ItemNo;
    // The items whose sub-documents are converted: those the selection really covers.
    Integer subFirst = first, subLast = last;
    if (dStartOffs >= GetOffsAfterDrawItem(dStart)) ++subFirst;
    if (dEndOffs <= GetOffsBeforeDrawItem(dEnd)) --subLast;
    // 2. The caret and the selection as item positions (the selection's direction kept), the
    // range widened to whole displayed paragraphs.
    Integer caretItemNo = -1, caretOffs = 0;
    {
        Integer cd = -1, co = 0;
        CaretDrawPos(*this, cd, co);
        DrawItem2Item(cd, co, caretItemNo, caretOffs);
    }
    Integer selStart = -1, selEnd = -1, selStartOffs = 0, selEndOffs = 0;
    StoreSelBounds(selStart, selEnd, selStartOffs, selEndOffs, false);
    ExpandToNonHiddenParas(first, last);
    // 3. The new paragraph styles.
    bool changed = false, fullReformat = false;
    if (ConvType == rvscParaStyle) {
        changed = Do_Para(first, last, ParaStyleNo, fullReformat);
    } else {
        TRVIntegerList list;
        list.SetCapacity(last - first + 1);
        for (Integer i = first; i <= last; ++i) {
            Integer n = 0;
            ApplyParaStyle_ConvertPara(i, ParaStyleNo, n);
            list.Add(n);
        }
        changed = Do_ParaList(first, &list, fullReformat);
    }
    // 4. Sub-documents.
    if (Recursive)
        for (Integer i = subFirst; i <= subLast; ++i)
            if (GetItem(i)->ApplyStyleConversionToSubRVDatas(UserDataPtr(ParaStyleNo), false, ConvType)) changed = true;
    if (!changed) return false;
    // 5. Reformat the draw items of the range, then the selection and the caret come back.
    Integer d1 = -1, d2 = -1, o = 0;
    Item2DrawItem(first, GetOffsBeforeItem(first), d1, o, rvdpBetterBelow);
    Item2DrawItem(last, GetOffsAfterItem(last), d2, o, rvdpBetterAbove);
    DestroyResizer();
    {
        TRVStateFlagScope invalidSelection(this, rvstInvalidSelection);
        if (fullReformat || !ValidDrawItem(*this, d1) || !ValidDrawItem(*this, d2) || d2 < d1) {
            // Formatting everything puts the caret at the start for a while: the current styles
            // must not follow it there.
            TRVStateScope keepStyles(State, rvstNoStyleChangeEvent);
            Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
        } else
            FormatParas(d1, d2, 0, !Recursive);
    }
    if (selStart >= 0 && selEnd >= 0) RestoreSelBounds(selStart, selEnd, selStartOffs, selEndOffs, false);
    if (!PlaceCaret(*this, caretItemNo, caretOffs) && DrawItems && DrawItems->Count() > 0) {
        CaretDrawItemNo = 0;
        OnChangeCaretLine(GetOffsBeforeDrawItem(0) - 2);
    }
    ChangeCaret(false, true, true, false);
    // The current paragraph style is the caret paragraph's, which may have a new style now.
    if (ValidDrawItem(*this, CaretDrawItemNo)) {
        const Integer p = GetItem(DrawItems->Get(CaretDrawItemNo)->ItemNo)->ParaNo;
        if (p != FCurParaStyleNo) SetCurParaStyleNo(p);
    }
    DoAfterFormatAndCaretPositioning(true);
    if (CallOnChange) Change();
    Invalidate();
    return true;
}

// ---------------------------------------------------------------- converting text items

bool TRVEditRVData::ApplyStyleConversion_ConvertItem(TRVStyleConversionRun& R, Integer ItemNo) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->StyleNo < 0) {
        // A non-text item converts its associated text style (and, with Recursive, its
        // sub-documents) itself; the first conversion it asks for is recorded on it.
        FStyleConversionItem = item;
        bool r = false;
        try {
            r = item->ApplyStyleConversion(this, ItemNo, UserDataPtr(R.UserData), R.ConvType, R.Recursive);
        } catch (...) {
            FStyleConversionItem = nullptr;
            throw;
        }
        FStyleConversionItem = nullptr;
        return r;
    }
    const Integer n = ConvertStyleNo(GetActualStyle(item), item->ParaNo, R.UserData, true);
    if (n == item->StyleNo) return false;
    if (R.ClearTag) Do_Tag(ItemNo, TRVTag(), true);
    Do_StyleNo(ItemNo, n);
    return true;
}

bool TRVEditRVData::ApplyStyleConversion_SplitSource(const TRVStyleConversionRun& R, Integer ItemNo,
    TRVStyleConversionSplit& Split) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    Split.Item = item;
    Split.NewStyleNo = ConvertStyleNo(GetActualStyle(item), item->ParaNo, R.UserData, true);
    if (Split.NewStyleNo == item->StyleNo) return false;
    Split.Text = GetItemTextW(ItemNo);
    return true;
}

bool TRVEditRVData::ApplyStyleConversion_ConvertItemStart(TRVStyleConversionRun& R, Integer ItemNo, Integer EndOffs) {
    TRVStyleConversionSplit src;
    if (!ApplyStyleConversion_SplitSource(R, ItemNo, src)) return false;
    TCustomRVItemInfo* item = src.Item;
    const Integer headLen = std::clamp<Integer>(EndOffs - 1, 0, static_cast<Integer>(src.Text.size()));
    if (headLen == 0) return false;
    TRVUnicodeString head = src.Text.substr(0, static_cast<size_t>(headLen));
    bool fr = false;
    Do_DeleteSubstring(ItemNo, 1, headLen);
    // The head, in the new style, takes the item's place at the line start (if it has one).
    TCustomRVItemInfo* created = CreateTextItem(R.ClearTag ? TRVTag() : item->Tag.Get(), item->ParaNo,
        src.NewStyleNo, item->SameAsPrev(), item->BR());
    created->SetPageBreakBefore(item->PageBreakBefore());
    created->SetClearLeft(item->ClearLeft());
    created->SetClearRight(item->ClearRight());
    Do_InsertItem(ItemNo, head, created, false, fr);
    // The rest (now ItemNo + 1) continues the line; its checkpoint goes to the head.
    if (GetItem(ItemNo + 1)->Checkpoint) Do_MoveCP(ItemNo + 1, ItemNo);
    if (!GetItem(ItemNo + 1)->SameAsPrev()) Do_NewLine(ItemNo + 1, true, -1, fr);
    ++R.ItemsAdded;
    // The selection starts at or before the head; it ends with the head now.
    R.E2 = ItemNo;
    R.EO2 = headLen + 1;
    return true;
}

bool TRVEditRVData::ApplyStyleConversion_ConvertItemEnd(TRVStyleConversionRun& R, Integer ItemNo, Integer StartOffs,
    bool SingleItem) {
    TRVStyleConversionSplit src;
    if (!ApplyStyleConversion_SplitSource(R, ItemNo, src)) return false;
    const Integer from = std::clamp<Integer>(StartOffs, 1, static_cast<Integer>(src.Text.size()) + 1);
    TRVUnicodeString tail = src.Text.substr(static_cast<size_t>(from - 1));
    if (tail.empty()) return false;
    const Integer tailLen = static_cast<Integer>(tail.size());
    bool fr = false;
    Do_DeleteSubstring(ItemNo, from, -1);
    TCustomRVItemInfo* created =
        CreateTextItem(R.ClearTag ? TRVTag() : src.Item->Tag.Get(), src.Item->ParaNo, src.NewStyleNo, true, false);
    Do_InsertItem(ItemNo + 1, tail, created, false, fr);
    ++R.ItemsAdded;
    R.S2 = ItemNo;
    R.SO2 = from;
    if (SingleItem) {
        R.E2 = ItemNo + 1;
        R.EO2 = tailLen + 1;
    } else {
        ++R.E2;
    }
    return true;
}

bool TRVEditRVData::ApplyStyleConversion_ConvertItemMiddle(TRVStyleConversionRun& R, Integer ItemNo, Integer StartOffs,
    Integer EndOffs) {
    TRVStyleConversionSplit src;
    if (!ApplyStyleConversion_SplitSource(R, ItemNo, src)) return false;
    TCustomRVItemInfo* item = src.Item;
    const Integer len = static_cast<Integer>(src.Text.size());
    const Integer so = std::clamp<Integer>(StartOffs, 1, len + 1);
    const Integer eo = std::clamp<Integer>(EndOffs, so, len + 1);
    TRVUnicodeString head = src.Text.substr(0, static_cast<size_t>(so - 1));
    TRVUnicodeString tail = src.Text.substr(static_cast<size_t>(eo - 1));
    const Integer headLen = static_cast<Integer>(head.size()), midLen = eo - so;
    if (midLen == 0) return false;
    bool fr = false;
    Integer at = ItemNo;
    // The tail: a copy in the old style on the same line, after the item.
    if (!tail.empty()) {
        TCustomRVItemInfo* t = RVCloneTextItemForSplit(item, this);
        t->SetSameAsPrev(true);
        Do_InsertItem(at + 1, tail, t, false, fr);
        ++R.ItemsAdded;
    }
    // The head: a copy in the old style that takes the item's line start and checkpoint.
    if (!head.empty()) {
        TCustomRVItemInfo* h = RVCloneTextItemForSplit(item, this);
        h->AssignParaProperties(item);
        Do_InsertItem(at, head, h, false, fr);
        ++R.ItemsAdded;
        ++at;
        if (GetItem(at)->Checkpoint) Do_MoveCP(at, at - 1);
        if (!GetItem(at)->SameAsPrev()) Do_NewLine(at, true, -1, fr);
    }
    // The item keeps the middle and gets the new style.
    if (R.ClearTag) Do_Tag(at, TRVTag(), true);
    if (!tail.empty()) Do_DeleteSubstring(at, eo, -1);
    if (!head.empty()) Do_DeleteSubstring(at, 1, headLen);
    Do_StyleNo(at, src.NewStyleNo);
    if (!head.empty()) {
        R.S2 = at - 1;
        R.SO2 = headLen + 1;
    } else {
        R.S2 = at;
        R.SO2 = 1;
    }
    R.E2 = at;
    R.EO2 = midLen + 1;
    return true;
}

void TRVEditRVData::ApplyStyleConversion_Concate(TRVStyleConversionRun& R) {
    if (ItemCount() == 0) return;
    LaterSetBackLiveSpellingTo(std::max(R.S2 - 1, 0), 1, false);
    if (R.E2 + 1 < ItemCount()) GetItem(R.E2 + 1)->ClearWordPainters(0);
    const Integer from = R.E2 + 1 < ItemCount() ? R.E2 + 1 : R.E2;
    for (Integer i = from; i >= std::max(R.S2, 1); --i) {
        if (i >= ItemCount()) continue;
        TCustomRVItemInfo* prev = GetItem(i - 1);
        if (!CanMergeWithNextItem(i - 1, prev, GetItem(i), false, false)) continue;
        const Integer prevLen = prev->StyleNo >= 0 ? static_cast<Integer>(GetItemTextW(i - 1).size()) : 0;
        Do_Concate(i - 1);
        --R.ItemsAdded;
        auto shift = [&](Integer& No, Integer& Offs) {
            if (No == i) {
                --No;
                Offs += prevLen;
            } else if (No > i) {
                --No;
            }
        };
        shift(R.S2, R.SO2);
        shift(R.E2, R.EO2);
        GetItem(i - 1)->ClearWordPainters(0);
    }
}

// ---------------------------------------------------------------- text styles

bool TRVEditRVData::ApplyStyleConversion_(Integer UserData, TRVEStyleConversionType ConvType, bool Recursive) {
    if (FPartialSelectedItem)
        return FPartialSelectedItem->ApplyStyleConversionToSubRVDatas(UserDataPtr(UserData), true, ConvType);
    // A read-only editor changes neither its text nor the style for typing.
    if (StylesReadOnly()) {
        Beep();
        return false;
    }
    {
        TFontInfo* actual = TextStyleOf(GetActualCurStyleNo());
        if (actual && !actual->Protection().Contains(rvprDoNotAutoSwitch)) FPrevTextStyleNo = FCurTextStyleNo;
    }
    const Integer newCurStyleNo = ConvertStyleNo(FCurTextStyleNo, FCurParaStyleNo, UserData, false);

    TRVStyleConversionRun R;
    R.UserData = UserData;
    R.ConvType = ConvType;
    R.Recursive = Recursive;
    R.ClearTag = EditorClearTagOnStyleApp();

    if (!SelectionExists(false, false)) {
        // Only the style for typing, and an empty text item at the caret.
        bool changed = false;
        const Integer itemNo = GetCurItemNo();
        if (itemNo >= 0 && itemNo < ItemCount() && GetItem(itemNo)->StyleNo >= 0 && GetItemTextW(itemNo).empty() &&
            ValidDrawItem(*this, CaretDrawItemNo)) {
            BeginUndoSequence(rvutStyleNo, true);
            changed = ApplyStyleConversion_ConvertItem(R, itemNo);
            if (!changed) DropUnchangedStep();
            if (changed) {
                const Integer offs = GetOffsetInCurItem();
                {
                    TRVStateFlagScope invalidSelection(this, rvstInvalidSelection);
                    FormatParas(CaretDrawItemNo, CaretDrawItemNo, 0, !Recursive);
                }
                SetCurTextStyleNo(newCurStyleNo);
                PlaceCaret(*this, itemNo, offs);
                ChangeCaret(false, true, true, true);
                DoAfterFormatAndCaretPositioning(true);
                Change();
            }
        }
        SetCurTextStyleNo(newCurStyleNo);
        return changed;
    }

    BeginUndoSequence(rvutStyleNo, true);
    // The bounds: draw items (normalized), items (normalized, and as made, for the direction).
    Integer dStart = -1, dEnd = -1, dStartOffs = 0, dEndOffs = 0;
    TCustomRVFormattedData::GetSelBounds(dStart, dEnd, dStartOffs, dEndOffs, true);
    Integer S = -1, E = -1, SO = 0, EO = 0;
    StoreSelBounds(S, E, SO, EO, true);
    if (S < 0 || E < 0 || S >= ItemCount() || E >= ItemCount()) {
        DropUnchangedStep();
        return false;
    }
    Integer rawS = -1, rawE = -1, rawSO = 0, rawEO = 0;
    StoreSelBounds(rawS, rawE, rawSO, rawEO, false);
    const bool backwards = rawS != S || rawSO != SO;
    const TRVCoord w0 = CalculateParaSectionsMinWidthDef(S, E);
    R.S2 = S;
    R.SO2 = SO;
    R.E2 = E;
    R.EO2 = EO;
    Integer paraStart = 0, paraEnd = -1;
    GetParaBoundsEx(dStart, dEnd, paraStart, paraEnd, true);

    auto splitProtected = [this](Integer ItemNo) {
        TFontInfo* f = TextStyleOf(GetActualStyle(GetItem(ItemNo)));
        return f && f->Protection().Contains(rvprStyleSplitProtect);
    };
    bool changed = false;
    if (S == E) {
        TCustomRVItemInfo* item = GetItem(S);
        if (item->StyleNo < 0) {
            changed = ApplyStyleConversion_ConvertItem(R, S);
        } else {
            const bool atStart = SO <= GetOffsBeforeItem(S), atEnd = EO >= GetOffsAfterItem(S);
            if (splitProtected(S) || (atStart && atEnd))
                changed = ApplyStyleConversion_ConvertItem(R, S);
            else if (atStart)
                changed = ApplyStyleConversion_ConvertItemStart(R, S, EO);
            else if (atEnd)
                changed = ApplyStyleConversion_ConvertItemEnd(R, S, SO, true);
            else
                changed = ApplyStyleConversion_ConvertItemMiddle(R, S, SO, EO);
        }
    } else {
        // From the last item to the first: what is inserted does not move what is still to do.
        if (GetItem(E)->StyleNo < 0 || splitProtected(E) || EO >= GetOffsAfterItem(E)) {
            if (ApplyStyleConversion_ConvertItem(R, E)) changed = true;
        } else if (ApplyStyleConversion_ConvertItemStart(R, E, EO)) {
            changed = true;
        }
        for (Integer i = E - 1; i > S; --i)
            if (ApplyStyleConversion_ConvertItem(R, i)) changed = true;
        if (GetItem(S)->StyleNo < 0) {
            if (SO <= GetOffsBeforeItem(S) && ApplyStyleConversion_ConvertItem(R, S)) changed = true;
        } else if (splitProtected(S) || SO <= GetOffsBeforeItem(S)) {
            if (ApplyStyleConversion_ConvertItem(R, S)) changed = true;
        } else if (ApplyStyleConversion_ConvertItemEnd(R, S, SO, false)) {
            changed = true;
        }
    }
    if (!changed) {
        // Every item already had its converted style (a size applied again): no step for Undo.
        DropUnchangedStep();
        return false;
    }

    ApplyStyleConversion_Concate(R);
    const TRVCoord w1 = CalculateParaSectionsMinWidthDef(R.S2, R.E2);
    const bool full = std::fabs(w1 - w0) > kCoordTolerance &&
        (w1 >= DocumentWidth - kCoordTolerance || w0 >= DocumentWidth - kCoordTolerance);
    {
        TRVStateFlagScope invalidSelection(this, rvstInvalidSelection);
        TRVStateScope keepStyles(State, rvstNoStyleChangeEvent);
        Reformat_(full, paraStart, paraEnd, R.ItemsAdded, !Recursive);
    }
    if (!State.Contains(rvstSkipFormatting)) {
        if (backwards)
            RestoreSelBounds(R.E2, R.S2, R.EO2, R.SO2, false);
        else
            RestoreSelBounds(R.S2, R.E2, R.SO2, R.EO2, false);
        if (ValidDrawItem(*this, FSelEndNo)) {
            CaretDrawItemNo = FSelEndNo;
            OnChangeCaretLine(FSelEndOffs - 2);
        }
        SetCurTextStyleNo(newCurStyleNo);
        ChangeCaret(false, true, true, true);
        DoAfterFormatAndCaretPositioning(true);
        Change();
    }
    return true;
}
