// The caret keys of the editor data: Left, Right, Up, Down, Home, End, Page Up and Page Down with
// Shift and Ctrl, the paragraph moves of the paragraph selection mode, the selection end that
// follows the caret, the X remembered for vertical moves and the small questions about the caret
// position that deleting and the new-paragraph key ask too.
//
// A key moves the caret within the caret line by changing CaretOffs only; a move to another line
// places the caret at a draw-item position and rebuilds the line (OnChangeCaretLine). Every key
// ends with ChangeCaret, which shows the caret and scrolls to it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// The remembered X is "not set" (the largest Single value, within the tolerance).
bool IsUpDownXUnset(float X) { return std::fabs(X - FLT_MAX) <= kCoordTolerance; }

// Virtual key codes handed to a partly selected item.
constexpr Word vkLeftKey = 37, vkUpKey = 38, vkRightKey = 39, vkDownKey = 40;

}  // namespace

// ---------------------------------------------------------------- helpers of the keys

namespace {

// The root editor data that keeps the remembered X (this document when its root is none).
TRVEditRVData* UpDownRoot(TRVEditRVData* D) {
    auto* root = dynamic_cast<TRVEditRVData*>(D->GetAbsoluteRootData());
    return root ? root : D;
}

}  // namespace

float TRVEditRVData::GetUpDownMovingX() {
    TRVEditRVData* root = UpDownRoot(this);
    float x = root->FUpDownMovingX;
    if (root != this && !IsUpDownXUnset(x)) {
        TRVCoord left = 0, top = 0;
        GetOriginEx(left, top);
        x -= left;
    }
    return x;
}

void TRVEditRVData::SetUpDownMovingX(float Value) {
    TRVEditRVData* root = UpDownRoot(this);
    if (root != this && !IsUpDownXUnset(Value)) {
        // Rotated documents have no common horizontal axis with the root.
        if (IsRotationUsed()) {
            root->ResetUpDownMovingX();
            return;
        }
        TRVCoord left = 0, top = 0;
        GetOriginEx(left, top);
        Value += left;
    }
    root->FUpDownMovingX = Value;
}

bool TRVEditRVData::IsCaretOnTheLastLine() {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    return CharEnds.Count() > 0 && CharEnds.Items(CharEnds.Count() - 1).DrawItemNo == count - 1;
}

bool TRVEditRVData::IsCaretAtTheBeginningOfParaOrLine(bool ParaStart, bool WideEmptyAtStart) {
    if (CaretOffs < 0 || CaretOffs >= CharEnds.Count()) return false;
    bool atStart = CaretOffs == 0;
    if (!atStart && WideEmptyAtStart && CaretOffs == 1 && CharEnds.Count() == 2 &&
        CharEnds.Items(0).DrawItemNo == CharEnds.Items(1).DrawItemNo)
        atStart = IsWideEmptyTextItem(DrawItems->Get(CharEnds.Items(0).DrawItemNo)->ItemNo);
    if (!atStart) return false;
    Integer itemNo = DrawItems->Get(CharEnds.Items(0).DrawItemNo)->ItemNo;
    if (CharPosToItemOffs(0) > GetOffsBeforeItem(itemNo)) return false;
    if (!IsNonHiddenFromNewLine(itemNo) && itemNo > 0 && IsListMarkerItem(GetItem(itemNo - 1))) --itemNo;
    return ParaStart ? IsNonHiddenParaStart(itemNo) : IsNonHiddenFromNewLine(itemNo);
}

bool TRVEditRVData::IsCaretAtTheEndOfParaOrLine(bool ParaEnd) {
    if (CaretOffs < 0 || CaretOffs >= CharEnds.Count()) return false;
    CaretDrawItemNo = CharEnds.Items(CaretOffs).DrawItemNo;
    if (CaretOffs != CharEnds.Count() - 1) return false;
    const Integer itemNo = DrawItems->Get(CaretDrawItemNo)->ItemNo;
    if (CharPosToItemOffs(CaretOffs) < GetOffsAfterItem(itemNo)) return false;
    if (CaretDrawItemNo == DrawItems->Count() - 1) return true;
    const Integer next = DrawItems->Get(CaretDrawItemNo + 1)->ItemNo;
    return ParaEnd ? IsNonHiddenParaStart(next) : IsNonHiddenFromNewLine(next);
}

void TRVEditRVData::SkipMarkerAtCaret(bool Forward, Integer& DIOffs) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (CaretDrawItemNo < 0 || CaretDrawItemNo >= count) return;
    if (!IsListMarkerItem(GetItem(DrawItems->Get(CaretDrawItemNo)->ItemNo))) return;
    if ((Forward || CaretDrawItemNo == 0) && CaretDrawItemNo + 1 < count) {
        ++CaretDrawItemNo;
        DIOffs = GetOffsBeforeDrawItem(CaretDrawItemNo);
    } else if (CaretDrawItemNo > 0) {
        --CaretDrawItemNo;
        DIOffs = GetOffsAfterDrawItem(CaretDrawItemNo);
    }
}

void TRVEditRVData::PlaceCaretOnLine(Integer DrawItemNo, Integer DIOffs, bool Forward) {
    CaretDrawItemNo = DrawItemNo;
    SkipMarkerAtCaret(Forward, DIOffs);
    OnChangeCaretLine(DIOffs - 2);
}

bool TRVEditRVData::PlaceCaretAtItem(Integer ItemNo, Integer Offs, bool Forward) {
    Integer dNo = -1, dOffs = 0;
    Item2CaretDrawItem(ItemNo, Offs, dNo, dOffs);
    if (dNo < 0) return false;
    PlaceCaretOnLine(dNo, dOffs, Forward);
    return true;
}

void TRVEditRVData::MovePosOffMarker(Integer& ItemNo, Integer& Offs, bool Forward) {
    if (ItemNo < 0 || ItemNo >= ItemCount() || !IsListMarkerItem(GetItem(ItemNo))) return;
    if (!Forward && ItemNo > 0 && Offs != 1) {
        --ItemNo;
        Offs = GetOffsAfterItem(ItemNo);
    } else if (ItemNo + 1 < ItemCount()) {
        ++ItemNo;
        Offs = GetOffsBeforeItem(ItemNo);
    }
}

void TRVEditRVData::UpdateSelectionEnd() {
    if (CaretOffs < 0 || CaretOffs >= CharEnds.Count()) return;
    FSelEndNo = CharEnds.Items(CaretOffs).DrawItemNo;
    FSelEndOffs = CharEnds.Items(CaretOffs).Offset;
}

void TRVEditRVData::StartShiftMoving() {
    if (CaretOffs < 0 || CaretOffs >= CharEnds.Count()) return;
    if (SelectionExists(false, false)) return;
    FSelStartNo = FSelEndNo = CharEnds.Items(CaretOffs).DrawItemNo;
    FSelStartOffs = FSelEndOffs = CharEnds.Items(CaretOffs).Offset;
}

void TRVEditRVData::EndShiftMoving() {
    UpdateSelectionEnd();
    TRVStyle* style = GetRVStyle();
    if (style && style->SelectionMode() == rvsmParagraph) ExpandSelectionToParagraph(true);
    DoOnSelection(true);
    DoSelect();
}

bool TRVEditRVData::EnterItem(TCustomRVItemInfo* Item, TRVEnterDirection From, TRVCoord Coord) {
    LockSelectionEvents();
    bool taken = false;
    try {
        taken = Item->EnterItem(From, Coord);
    } catch (...) {
        UnlockSelectionEvents();
        throw;
    }
    UnlockSelectionEvents();
    return taken;
}

namespace {

// What every key shares: the caret line before the key, the placing of the caret at a
// draw-item position and the ending (selection end, ChangeCaret).
class TCaretKey {
public:
    explicit TCaretKey(TRVEditRVData* AData) : D(AData) {
        Valid = D->DrawItems && D->DrawItems->Count() > 0 && D->CaretOffs >= 0 &&
                D->CaretOffs < D->CharEnds.Count();
        if (Valid) OldLineStart = D->CharEnds.Items(0).DrawItemNo;
    }
    // The caret at draw item No, draw-item offset Offs; the line is rebuilt.
    void Place(Integer No, Integer Offs) {
        D->CaretDrawItemNo = No;
        D->OnChangeCaretLine(Offs - 2);
    }
    const TRVCharPos& Stop() const { return D->CharEnds.Items(D->CaretOffs); }
    Integer LastStop() const { return D->CharEnds.Count() - 1; }
    Integer Count() const { return D->DrawItems->Count(); }
    void Finish(bool Shift) {
        if (Shift) D->UpdateSelectionEnd();
        D->ChangeCaret(false, true, false, false);
        if (!Shift && D->CharEnds.Count() > 0 && D->CharEnds.Items(0).DrawItemNo != OldLineStart)
            D->InvalidateAfterCaretMove();
    }
    TRVEditRVData* D;
    bool Valid = false;
    Integer OldLineStart = -1;
};

}  // namespace

// The Shift handling every arrow key starts with: a partly selected item (a table with selected
// cells) takes the key; the paragraph selection mode moves by paragraphs. True when handled.
static bool ArrowKeyStart(TRVEditRVData* D, bool Shift, Word Key, bool Backward) {
    if (!Shift) return false;
    if (TCustomRVItemInfo* partial = D->PartialSelectedItem()) {
        partial->KeyDown(Key, 1);  // Shift held
        return true;
    }
    TRVStyle* style = D->GetRVStyle();
    if (style && style->SelectionMode() == rvsmParagraph && D->IsMultiParagraphSelection()) {
        if (Backward)
            D->MoveCaretToTheBeginningOfThePrevParagraph(true);
        else
            D->MoveCaretToTheEndOfTheNextParagraph(true);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- Left and Right

bool TRVEditRVData::OnLeftPress(bool Shift, bool Ctrl) {
    TCaretKey key(this);
    if (!key.Valid) return false;
    if (ArrowKeyStart(this, Shift, vkLeftKey, true)) return false;
    bool result = false;
    const TRVCharPos& stop = key.Stop();
    const Integer itemNo = DrawItems->Get(stop.DrawItemNo)->ItemNo;
    const Integer p = CharPosToItemOffs(CaretOffs);
    if (Ctrl && GetItem(itemNo)->StyleNo >= 0 && p >= 2) {
        // Word left, never leaving the item: at least one character, then back to the boundary.
        const TRVUnicodeString& s = GetItemTextW(itemNo);
        Integer j = 1;
        for (Integer i = p - 2; i >= 1; --i) {
            const bool d1 = IsDelimiterAt(s, i), d2 = IsDelimiterAt(s, i + 1);
            if ((d1 && !d2) || (!d1 && d2 && s[static_cast<size_t>(i)] != u' ')) break;
            ++j;
        }
        const Integer target = p - j;
        // On the line: the stop j places back, when it is that position of the item.
        const Integer k = CaretOffs - j;
        if (k >= 0 && DrawItems->Get(CharEnds.Items(k).DrawItemNo)->ItemNo == itemNo && CharPosToItemOffs(k) == target) {
            CaretOffs = k;
        } else {
            PlaceCaretAtItem(itemNo, target, false);
        }
    } else if (CaretOffs == 0) {
        if (stop.DrawItemNo == 0) {
            result = true;
        } else {
            const Integer prev = stop.DrawItemNo - 1;
            PlaceCaretOnLine(prev, GetOffsAfterDrawItem(prev), false);
            result = prev == 0 && IsListMarkerItem(GetItem(0));
        }
    } else if (Shift || Ctrl || !EnterItem(GetItem(itemNo), rvedRight, 0)) {
        --CaretOffs;
    }
    key.Finish(Shift);
    return result;
}

bool TRVEditRVData::OnRightPress(bool Shift, bool Ctrl) {
    TCaretKey key(this);
    if (!key.Valid) return false;
    if (ArrowKeyStart(this, Shift, vkRightKey, false)) return false;
    bool result = false;
    if (Ctrl) {
        // One position right first.
        if (CaretOffs < key.LastStop()) {
            ++CaretOffs;
        } else {
            const Integer last = CharEnds.Items(key.LastStop()).DrawItemNo;
            if (last >= key.Count() - 1) return true;
            PlaceCaretOnLine(last + 1, GetOffsBeforeDrawItem(last + 1), true);
        }
        // Then on to the start of the next word of the item.
        const Integer itemNo = DrawItems->Get(key.Stop().DrawItemNo)->ItemNo;
        Integer p = CharPosToItemOffs(CaretOffs);
        if (GetItem(itemNo)->StyleNo >= 0 && p > 1) {
            const TRVUnicodeString& s = GetItemTextW(itemNo);
            const Integer len = static_cast<Integer>(s.size());
            while (p <= len) {
                const Char c1 = s[static_cast<size_t>(p - 2)], c2 = s[static_cast<size_t>(p - 1)];
                const bool d1 = IsDelimiterW(c1), d2 = IsDelimiterW(c2);
                if ((c1 == u' ' && c2 != u' ') || (d1 && !d2) || (!d1 && c2 != u' ' && d2)) break;
                ++p;
            }
            Integer k = -1;
            for (Integer i = CaretOffs; i < CharEnds.Count(); ++i)
                if (DrawItems->Get(CharEnds.Items(i).DrawItemNo)->ItemNo == itemNo && CharPosToItemOffs(i) == p) {
                    k = i;
                    break;
                }
            if (k >= 0) {
                CaretOffs = k;
            } else {
                PlaceCaretAtItem(itemNo, p, true);
            }
        }
    } else if (CaretOffs == key.LastStop()) {
        const Integer last = CharEnds.Items(key.LastStop()).DrawItemNo;
        if (last >= key.Count() - 1) {
            result = true;
        } else {
            PlaceCaretOnLine(last + 1, GetOffsBeforeDrawItem(last + 1), true);
        }
    } else if (Shift || !EnterItem(GetItem(DrawItems->Get(CharEnds.Items(CaretOffs + 1).DrawItemNo)->ItemNo), rvedLeft, 0)) {
        ++CaretOffs;
    }
    key.Finish(Shift);
    return result;
}

// ---------------------------------------------------------------- Home and End

bool TRVEditRVData::OnHomePress(bool Shift, bool Ctrl) {
    TCaretKey key(this);
    if (!key.Valid) return Ctrl;
    if (Ctrl) key.Place(0, GetOffsBeforeDrawItem(0));
    CaretOffs = 0;
    if (CharEnds.Count() > 0) CaretDrawItemNo = CharEnds.Items(0).DrawItemNo;
    key.Finish(Shift);
    return Ctrl;
}

bool TRVEditRVData::OnEndPress(bool Shift, bool Ctrl) {
    TCaretKey key(this);
    if (!key.Valid) return Ctrl;
    if (Ctrl) key.Place(key.Count() - 1, GetOffsAfterDrawItem(key.Count() - 1));
    CaretOffs = CharEnds.Count() - 1;
    if (CharEnds.Count() > 0) CaretDrawItemNo = CharEnds.Items(CaretOffs).DrawItemNo;
    key.Finish(Shift);
    return Ctrl;
}

// ---------------------------------------------------------------- Up and Down

namespace {

// The X of a vertical move: the caret's own with Ctrl, else the remembered one (remembered now
// when none was).
TRVCoord UpDownX(TRVEditRVData* D, bool Ctrl) {
    const TRVCoord own = D->CharEnds.Items(D->CaretOffs).X;
    if (Ctrl) return own;
    const float x = D->GetUpDownMovingX();
    if (!IsUpDownXUnset(x)) return x;
    D->SetUpDownMovingX(own);
    return own;
}

}  // namespace

// The caret to the start of the paragraph (Up) or of the next one (Down), as Ctrl+Up/Down move.
static void CtrlUpDown(TRVEditRVData* D, TCaretKey& Key, bool Up) {
    const Integer count = Key.Count();
    auto isMarker = [&](Integer No) { return IsListMarkerItem(D->GetItem(D->DrawItems->Get(No)->ItemNo)); };
    const Integer from = Key.Stop().DrawItemNo;
    if (Up) {
        const bool atLineStart = D->CaretOffs == 0;
        Integer d = from - (atLineStart ? 1 : 0);
        if (d > 0) {
            if (isMarker(d) && atLineStart) --d;
            while (d > 0 && !D->IsDrawItemParaStart(d)) --d;
        } else {
            d = 0;
        }
        if (isMarker(d) && d + 1 < count) ++d;
        Key.Place(d, D->GetOffsBeforeDrawItem(d));
    } else {
        Integer d = from + 1;
        while (d < count && !D->IsDrawItemParaStart(d)) ++d;
        if (d >= count) {
            Key.Place(count - 1, D->GetOffsAfterDrawItem(count - 1));
            return;
        }
        if (isMarker(d) && d + 1 < count) ++d;
        Key.Place(d, D->GetOffsBeforeDrawItem(d));
    }
}

static bool UpDownPress(TRVEditRVData* D, bool Up, bool Shift, bool Ctrl) {
    TCaretKey key(D);
    if (!key.Valid) return false;
    if (ArrowKeyStart(D, Shift, Up ? vkUpKey : vkDownKey, Up)) return false;
    const TRVCoord x = UpDownX(D, Ctrl);
    const Integer count = key.Count();
    const Integer lineFirst = D->CharEnds.Items(0).DrawItemNo;
    const Integer lineLast = D->CharEnds.Items(key.LastStop()).DrawItemNo;
    // At the document's edge: Shift selects to the line's edge, Ctrl still moves by paragraphs,
    // otherwise the view scrolls to the document's edge.
    auto atEdge = [&]() {
        const Integer edgeStop = Up ? 0 : key.LastStop();
        if (Shift && D->CaretOffs != edgeStop) {
            D->CaretOffs = edgeStop;
            key.Finish(Shift);
        } else if (Ctrl) {
            CtrlUpDown(D, key, Up);
            key.Finish(Shift);
        } else {
            const bool toTop = Up != D->IsLineOrderReversed();
            D->ScrollTo(toTop ? 0 : D->DocumentHeight, true);
        }
        return true;
    };
    if (Up ? lineFirst == 0 : lineLast >= count - 1) return atEdge();
    if (Ctrl) {
        CtrlUpDown(D, key, Up);
        key.Finish(Shift);
        return false;
    }
    Integer target = Up ? lineFirst - 1 : lineLast + 1;
    if (Up && IsListMarkerItem(D->GetItem(D->DrawItems->Get(target)->ItemNo))) {
        if (target == 0) {
            if (Shift && D->CaretOffs != 0) {
                D->CaretOffs = 0;
                key.Finish(Shift);
            } else {
                D->ScrollTo(0, true);
            }
            return true;
        }
        --target;
    }
    TRVDrawLineInfo* t = D->DrawItems->Get(target);
    TRVCoord y = D->GetTransformedDItemTop(target);
    if (!Up) y -= t->GetExtraSpaceAbove();
    y += std::max<TRVCoord>(0, std::min<TRVCoord>(t->Height - 1, 1));
    Integer no = -1, offs = -1;
    D->FindDrawItemForSel(x, y, no, offs, false, true, true, false);
    if (no < 0) {
        key.Finish(Shift);
        return false;
    }
    TRVDrawLineInfo* found = D->DrawItems->Get(no);
    bool entered = false;
    if (!Shift && !Ctrl && x >= found->Left - kCoordTolerance && x <= found->Left + found->Width + kCoordTolerance)
        entered = D->EnterItem(D->GetItem(found->ItemNo), Up ? TRVEditRVData::rvedBottom : TRVEditRVData::rvedTop,
            x - found->Left);
    if (!entered) key.Place(no, offs);
    key.Finish(Shift);
    return false;
}

bool TRVEditRVData::OnUpPress(bool Shift, bool Ctrl) { return UpDownPress(this, true, Shift, Ctrl); }

bool TRVEditRVData::OnDownPress(bool Shift, bool Ctrl) { return UpDownPress(this, false, Shift, Ctrl); }

// ---------------------------------------------------------------- Page Up and Page Down

static bool PagePress(TRVEditRVData* D, bool Up, bool Shift) {
    TCaretKey key(D);
    if (!key.Valid) return false;
    const TRVCoord x = UpDownX(D, false);
    const bool reversed = D->IsLineOrderReversed();
    TRVCoord h = D->GetHeight();
    if (reversed) h = -h;
    TRVCoord y = Up ? D->GetVOffs() - h * 3 / 4 : D->GetVOffs() + h * 3 / 4;
    // Probes go towards the document's start (Page Up) or end until a draw item before (after)
    // the caret's is found; a view without height cannot step.
    const bool towardsZero = Up != reversed;
    Integer no = -1, offs = -1;
    bool found = false;
    while (towardsZero ? y > kCoordTolerance : y + kCoordTolerance < D->DocumentHeight) {
        D->FindDrawItemForSel(x, y, no, offs, false, true, true, false);
        if (no >= 0 && (Up ? no < D->CaretDrawItemNo : no > D->CaretDrawItemNo)) {
            found = true;
            break;
        }
        if (std::fabs(h / 2) <= kCoordTolerance) break;
        y += Up ? -h / 2 : h / 2;
    }
    if (!found) {
        if (Up)
            D->OnHomePress(Shift, true);
        else
            D->OnEndPress(Shift, true);
        return false;
    }
    key.Place(no, offs);
    if (Shift) D->UpdateSelectionEnd();
    D->ChangeCaret(false, Up ? !reversed : reversed, false, false);
    if (Up == reversed && D->CaretDrawItemNo >= 0) D->ScrollTo(D->GetTransformedDItemTop(D->CaretDrawItemNo), true);
    return false;
}

bool TRVEditRVData::OnPgUpPress(bool Shift) { return PagePress(this, true, Shift); }

bool TRVEditRVData::OnPgDownPress(bool Shift) { return PagePress(this, false, Shift); }

// ---------------------------------------------------------------- paragraph moves

void TRVEditRVData::MoveCaretToTheBeginningOfThePrevParagraph(bool Select) {
    TCaretKey key(this);
    if (!key.Valid) return;
    Integer d = CaretDrawItemNo;
    while (d > 0 && !IsDrawItemParaStart(d)) --d;
    if (d > 0) --d;
    while (d > 0 && !IsDrawItemParaStart(d)) --d;
    key.Place(d, GetOffsBeforeDrawItem(d));
    key.Finish(Select);
}

void TRVEditRVData::MoveCaretToTheEndOfTheNextParagraph(bool Select) {
    TCaretKey key(this);
    if (!key.Valid) return;
    const Integer count = key.Count();
    Integer d = std::clamp<Integer>(CaretDrawItemNo, 0, count - 1);
    while (d + 1 < count && !IsDrawItemParaStart(d + 1)) ++d;
    if (d + 1 < count) ++d;
    while (d + 1 < count && !IsDrawItemParaStart(d + 1)) ++d;
    key.Place(d, GetOffsAfterDrawItem(d));
    key.Finish(Select);
}
