// The Delete and Backspace keys of the editor data, used without a selection.
//
// Backspace decides by where the caret stands. At the start of a line (and of its item) it takes
// away, in this order: a page break, the list marker of the paragraph, an empty item, an empty
// line before, or the paragraph boundary (merging the two touching items when they can be one,
// else joining the paragraphs). Inside a line it removes characters before the caret (one code
// unit, a cluster, or a word with Ctrl), or the whole item before the caret; an item alone on
// its line is replaced by an empty item so that the line remains. Delete at the end of a
// paragraph merges or joins the next one into it, or removes an empty item; elsewhere it moves
// the caret one stop right and deletes backwards, so that it removes whole clusters.
//
// Every branch asks the change gate, checks protections, changes the document through the Do_
// primitives inside one rvutDelete step, reformats the paragraphs of the caret line (with the
// adjacent ones), places the caret and calls Change. A refusal beeps, drops the empty step and
// changes nothing; so does a key that has nothing to delete.
#include <algorithm>
#include <memory>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"


using namespace rvedit;

// ---------------------------------------------------------------- the deletions

struct TRVEditRVData::TRVKeyDeletion {
    explicit TRVKeyDeletion(TRVEditRVData& AR) : R(AR) {
        const Integer last = R.CharEnds.Count() - 1;
        R.GetParaBoundsEx(R.CharEnds.Items(0).DrawItemNo, R.CharEnds.Items(last).DrawItemNo, StartDI, EndDI, true);
    }

    TRVEditRVData& R;
    // The paragraphs of the caret line and the adjacent ones, in draw items before the change.
    Integer StartDI = 0, EndDI = -1;

    // The caret, its line and the selection, put back when a key is refused.
    struct TSavedCaret {
        explicit TSavedCaret(TRVEditRVData& AR)
            : R(AR), DrawItemNo(AR.CaretDrawItemNo), Offs(AR.CaretOffs), Line(AR.CharEnds),
              SelStartNo(AR.FSelStartNo), SelStartOffs(AR.FSelStartOffs), SelEndNo(AR.FSelEndNo),
              SelEndOffs(AR.FSelEndOffs) {}
        void Restore() {
            R.CaretDrawItemNo = DrawItemNo;
            R.CaretOffs = Offs;
            R.CharEnds = Line;
            R.FSelStartNo = SelStartNo;
            R.FSelStartOffs = SelStartOffs;
            R.FSelEndNo = SelEndNo;
            R.FSelEndOffs = SelEndOffs;
        }
        TRVEditRVData& R;
        Integer DrawItemNo, Offs;
        TRVCharPosCollection Line;
        Integer SelStartNo, SelStartOffs, SelEndNo, SelEndOffs;
    };

    bool IsEmptyText(Integer ItemNo) const { return R.GetItem(ItemNo)->StyleNo >= 0 && R.GetItemTextW(ItemNo).empty(); }
    bool ReadOnly(Integer ItemNo) const { return R.IsItemParaProtected(ItemNo); }
    bool ParaHasMarker(Integer ItemNo) const { return IsListMarkerItem(R.GetItem(R.GetFirstParaItem(ItemNo))); }
    Integer TextLength(Integer ItemNo) const {
        return R.GetItem(ItemNo)->StyleNo >= 0 ? static_cast<Integer>(R.GetItemTextW(ItemNo).size()) : 0;
    }
    bool FullForWidth(TRVCoord W) const { return W + kCoordTolerance >= R.DocumentWidth; }
    void Spell(Integer ItemNo, Integer Offs) {
        if (ItemNo >= R.ItemCount()) ItemNo = R.ItemCount() - 1;
        if (ItemNo >= 0) R.LaterSetBackLiveSpellingTo(ItemNo, Offs, true);
    }

    // The change gate (it beeps itself when it refuses).
    bool Gate() { return R.EditorBeforeChange(false); }
    // Nothing changed: the empty step goes.
    bool Decline() {
        R.EndUndoSequence();
        return false;
    }
    bool Refuse() {
        R.Beep();
        return Decline();
    }
    bool Finish(Integer ItemNo, Integer Offs, bool ApplyPara) {
        R.OnBackSpacePress_PlaceCaret(ItemNo, Offs, ApplyPara);
        R.DoAfterFormatAndCaretPositioning(true);
        R.Change();
        return true;
    }

    // A page break before the item (a list paragraph keeps it on its marker).
    bool HasPageBreak(Integer ItemNo) const {
        if (R.GetItem(ItemNo)->PageBreakBefore()) return true;
        return ItemNo > 0 && R.GetItem(ItemNo)->SameAsPrev() && IsListMarkerItem(R.GetItem(ItemNo - 1)) &&
               R.GetItem(ItemNo - 1)->PageBreakBefore();
    }

    // Backspace at a paragraph with a page break: only the break goes; the whole document is
    // formatted again since the pages move.
    bool RemovePageBreak(Integer I) {
        if (!Gate()) return Decline();
        R.Do_PageBreak(I, false);
        R.Format_(true, true, false, 0, R.GetFormatCanvas(), nullptr, false, false, false, false, false);
        R.DoAfterFormatAndCaretPositioning(true);
        R.Change();
        R.Invalidate();
        return true;
    }

    // Item X (a list marker or the item before the caret) goes whole; what follows it on its
    // line is joined to the item before or takes over the line start.
    bool DeleteItem(Integer X) {
        if (!Gate()) return Decline();
        if (ReadOnly(X) || R.IsProtected(X, rvprDeleteProtect) || !R.MovePersistentCheckpoint(X, false))
            return Refuse();
        Integer targetNo = X - 1;
        Integer targetOffs = X > 0 ? R.GetOffsAfterItem(X - 1) : 0;
        TRVRenumberState lists;
        lists.Collect(R, X, X, true);
        const TRVCoord W = R.CalculateMinItemWidthPlusEx(X);
        const TCustomRVItemInfo* item = R.GetItem(X);
        const bool wasSameAsPrev = item->SameAsPrev(), br = item->BR(), pageBreak = item->PageBreakBefore(),
                   clearLeft = item->ClearLeft(), clearRight = item->ClearRight();
        bool full = false, fr = false;
        R.Do_DeleteItem(X, fr);
        full |= fr;
        Integer added = -1;
        bool handled = false;
        if (X < R.ItemCount() && R.GetItem(X)->SameAsPrev()) {
            if (wasSameAsPrev && X > 0 && R.CanMergeWithNextItem(X - 1, R.GetItem(X - 1), R.GetItem(X), false, false)) {
                const Integer len = TextLength(X - 1);
                R.Do_Concate(X - 1);
                Spell(X - 1, len + 1);
                added = -2;
                handled = true;
            } else if (!wasSameAsPrev) {
                R.Do_NewLine(X, false, -1, fr);
                full |= fr;
                Spell(X, 0);
                R.Do_BR(X, br, fr);
                full |= fr;
                R.Do_PageBreak(X, pageBreak);
                R.Do_ClearTextFlow(X, clearLeft, clearRight);
                targetNo = X;
                targetOffs = R.GetOffsBeforeItem(X);
                handled = true;
            }
        }
        if (!handled) Spell(X < R.ItemCount() ? X : X - 1, 0);
        R.Reformat_(full || FullForWidth(W), StartDI, EndDI, added, true);
        if (!full) lists.Update(R, -1, added);
        return Finish(targetNo, targetOffs, false);
    }

    // Backspace at an empty item that starts the line: it goes, the caret to the end of what
    // precedes it.
    bool DeleteEmptyItem(Integer I) {
        const Integer P = R.GetPrevNonHiddenItemNo(I);
        // The only shown item stays: an editor document keeps at least one paragraph.
        if (P < 0 && R.GetNextNonHiddenItemNo(I) < 0) {
            R.EndUndoSequence();
            return true;
        }
        if (!Gate()) return Decline();
        if (R.IsProtected(I, rvprDeleteProtect) || ReadOnly(I) || R.HasPersistentCheckpoint(I)) return Refuse();
        bool fr = false;
        R.Do_DeleteItem(I, fr);
        Spell(P >= 0 ? P : I, 0);
        R.Reformat_(fr, StartDI, EndDI, -1, true);
        if (P >= 0) return Finish(P, R.GetOffsAfterItem(P), true);
        const Integer first = R.GetFirstNonHiddenItemNo();
        return Finish(first, first >= 0 ? R.GetOffsBeforeItem(first) : 0, true);
    }

    // Backspace after an empty line Q: Q goes and the caret's paragraph keeps its own style
    // (taking Q's list place when Q followed a marker).
    bool DeletePrevEmptyLine(Integer Q, Integer I) {
        if (!Gate()) return Decline();
        const bool afterMarker = Q > 0 && IsListMarkerItem(R.GetItem(Q - 1));
        if (R.IsProtected(Q, rvprDeleteProtect) || ReadOnly(Q) || ReadOnly(I) || R.ParaHasPersistentCheckpoint(Q) ||
            (afterMarker && ParaHasMarker(I)))
            return Refuse();
        bool full = false, fr = false;
        if (!R.GetItem(Q)->BR()) {
            R.Do_BR(I, false, fr);
            full |= fr;
        }
        if (afterMarker) {
            R.Do_NewLine(I, true, -1, fr);
            full |= fr;
        }
        R.Do_DeleteItem(Q, fr);
        full |= fr;
        Spell(Q, 0);
        R.Reformat_(full, StartDI, EndDI, -1, true);
        return Finish(I - 1, R.GetOffsBeforeItem(I - 1), false);
    }

    // Backspace at a paragraph start whose first item can be one with the last item before.
    bool MergeWithPrev(Integer P, Integer I) {
        if (!Gate()) return Decline();
        if (ReadOnly(P) || ReadOnly(I) || R.IsProtected(I, rvprParaStartProtect) || R.ParaHasPersistentCheckpoint(I))
            return Refuse();
        const Integer len = TextLength(P);
        const TRVUnicodeString oldText = R.GetItemTextW(P);
        R.Do_Concate(P);
        R.DoItemTextEdit(oldText, P);
        Spell(P, len + 1);
        R.FormatParasExact(StartDI, EndDI, -1, false, true);
        return Finish(P, len + 1, true);
    }

    // Backspace at a paragraph start: the paragraph joins the previous one and takes its style.
    bool JoinWithPrev(Integer I) {
        if (!Gate()) return Decline();
        if (R.IsProtected(I, rvprParaStartProtect) || ReadOnly(I) || ReadOnly(I - 1) || R.ParaHasPersistentCheckpoint(I))
            return Refuse();
        bool fr = false;
        R.Do_NewLine(I, true, -1, fr);
        R.Reformat_(fr, StartDI, EndDI, 0, true);
        return Finish(I, R.GetOffsBeforeItem(I), true);
    }

    // N characters before Pos - 1 (Pos: one past the caret's item offset) go from text item I.
    bool DeleteChars(Integer I, Integer Pos, Integer N) {
        {
            TRVStateScope keyPress(R.State, rvstKeyPress);
            if (!Gate()) return Decline();
        }
        if (R.IsProtected(I, rvprModifyProtect)) return Refuse();
        const TRVCoord W = R.CalculateParaSectionMinWidthDef(I);
        N = std::max(1, std::min(N, Pos - 2));
        const Integer start = Pos - N - 1;
        const TRVUnicodeString oldText = R.GetItemTextW(I);
        R.Do_DeleteSubstring(I, start, N);
        R.DoItemTextEdit(oldText, I);
        // The item's spelling marks follow the deletion; live spelling learns what changed.
        R.AdjustLiveSpellingOnDelete(I, start, N);
        R.Reformat_(FullForWidth(W), StartDI, EndDI, 0, true);
        return Finish(I, start + (R.IsWideEmptyTextItem(I) ? 1 : 0), false);
    }

    // Item I, alone on its line, becomes an empty item of the current styles, so that the line
    // remains.
    bool ReplaceByEmpty(Integer I) {
        if (!Gate()) return Decline();
        if (ReadOnly(I) || R.IsProtected(I, rvprDeleteProtect)) return Refuse();
        TCustomRVItemInfo* old = R.GetItem(I);
        const bool wasText = old->StyleNo >= 0;
        const TRVUnicodeString oldText = R.GetItemTextW(I);
        TRVTag tag;
        if (old->StyleNo == R.FCurTextStyleNo) tag = old->Tag;
        std::unique_ptr<TCustomRVItemInfo> item(
            R.CreateTextItem(tag, R.FCurParaStyleNo, R.FCurTextStyleNo, old->SameAsPrev(), old->BR()));
        // The line's own flags stay with the line.
        if (!old->SameAsPrev()) {
            item->SetPageBreakBefore(old->PageBreakBefore());
            item->SetClearLeft(old->ClearLeft());
            item->SetClearRight(old->ClearRight());
        }
        // The checkpoint moves to the new item (added with it).
        if (old->Checkpoint) {
            item->Checkpoint = old->Checkpoint->CreateCopy(R.GetOptions().Contains(rvoTagsArePChars));
            item->Checkpoint->ItemInfo = item.get();
        }
        const TRVCoord W = R.CalculateMinItemWidthPlusEx(I);
        bool full = false, fr = false;
        R.Do_DeleteItem(I, fr);
        full |= fr;
        TRVUnicodeString empty;
        R.Do_InsertItem(I, empty, item.get(), false, fr);
        item.release();
        full |= fr;
        if (wasText) R.DoItemTextEdit(oldText, I);
        Spell(I, 0);
        R.Reformat_(full || FullForWidth(W), StartDI, EndDI, 0, true);
        return Finish(I, 1, false);
    }

    // Delete at the end of I: the next paragraph's first item N joins I.
    bool MergeNext(Integer I, Integer N) {
        if (!Gate()) return Decline();
        if (ReadOnly(I) || ReadOnly(N) || R.IsProtected(N, rvprParaStartProtect) || R.ParaHasPersistentCheckpoint(N))
            return Refuse();
        const TRVCoord W = R.CalculateParaSectionMinWidthDef(I);
        const Integer len = TextLength(I);
        const TRVUnicodeString oldText = R.GetItemTextW(I);
        R.Do_Concate(I);
        R.DoItemTextEdit(oldText, I);
        Spell(I, len + 1);
        R.Reformat_(FullForWidth(W), StartDI, EndDI, -1, true);
        return Finish(I, len + 1, true);
    }

    // Delete at the end of a paragraph: the next paragraph (from N) joins it; a list marker of
    // the next paragraph goes, and the items it separated are merged when they can be.
    bool JoinNext(Integer N) {
        if (!Gate()) return Decline();
        const bool marker = IsListMarkerItem(R.GetItem(N));
        if (ReadOnly(N - 1) || ReadOnly(N) || R.IsProtected(N, rvprParaStartProtect) ||
            R.ParaHasPersistentCheckpoint(N) || (marker && R.IsProtected(N, rvprDeleteProtect)))
            return Refuse();
        bool full = false, fr = false;
        R.Do_NewLine(N, true, -1, fr);
        full |= fr;
        const Integer P = R.GetPrevNonHiddenItemNo(N);
        const Integer targetOffs = P >= 0 ? R.GetOffsAfterItem(P) : 0;
        Integer added = 0;
        TRVRenumberState lists;
        if (marker) {
            lists.Collect(R, N, N, true);
            R.Do_DeleteItem(N, fr);
            full |= fr;
            --added;
            if (N < R.ItemCount() && R.CanMergeWithNextItem(N - 1, R.GetItem(N - 1), R.GetItem(N), false, false)) {
                const Integer len = TextLength(N - 1);
                R.Do_Concate(N - 1);
                --added;
                Spell(N - 1, len + 1);
            } else {
                Spell(N, 0);
            }
        }
        R.Reformat_(full, StartDI, EndDI, added, true);
        if (!full) lists.Update(R, -1, added);
        return Finish(P, targetOffs, true);
    }

    // Delete removing the empty item E: the caret's own item I (the caret goes to what follows)
    // or the next paragraph's (the caret stays after I). A marker before E goes with it.
    bool RemoveEmpty(Integer I, Integer E) {
        if (!Gate()) return Decline();
        const bool afterMarker = E > 0 && IsListMarkerItem(R.GetItem(E - 1));
        if (R.IsProtected(E, rvprDeleteProtect) || ReadOnly(E) || R.ParaHasPersistentCheckpoint(E) ||
            (afterMarker && R.IsProtected(E - 1, rvprDeleteProtect)))
            return Refuse();
        const bool own = E == I;
        bool full = false, fr = false;
        if (own && E + 1 < R.ItemCount() && !R.GetItem(E)->BR()) {
            R.Do_BR(E + 1, false, fr);
            full |= fr;
        }
        Integer added = -1;
        Integer X = E;
        TRVRenumberState lists;
        if (afterMarker) {
            lists.Collect(R, E - 1, E, true);
            R.Do_DeleteItem(E, fr);
            full |= fr;
            --added;
            X = E - 1;
        }
        R.Do_DeleteItem(X, fr);
        full |= fr;
        Spell(X, 0);
        Integer targetNo = I, targetOffs = 0;
        if (own) {
            targetNo = std::min(X, R.ItemCount() - 1);
            if (IsListMarkerItem(R.GetItem(targetNo)) && targetNo + 1 < R.ItemCount()) ++targetNo;
            targetOffs = R.GetOffsBeforeItem(targetNo);
        } else {
            targetOffs = R.GetOffsAfterItem(I);
        }
        R.Reformat_(full, StartDI, EndDI, added, true);
        if (!full) lists.Update(R, -1, added);
        return Finish(targetNo, targetOffs, !own);
    }
};

// ---------------------------------------------------------------- counting

Integer TRVEditRVData::OnBackSpacePress_GetDeleteCount(const TRVUnicodeString& s, Integer K, bool Ctrl,
    bool MultiDelete, Integer ForceDeleteCount) {
    const Integer len = static_cast<Integer>(s.size());
    if (K < 1 || K > len) return 0;
    if (Ctrl) {
        if (ForceDeleteCount > 0) return std::min(ForceDeleteCount, K);
        // Back over the run the character K belongs to: a word, or delimiters; spaces after a
        // word go with it.
        Integer n = 1;
        for (Integer i = K - 1; i >= 1; --i) {
            const bool d1 = IsDelimiterAt(s, i), d2 = IsDelimiterAt(s, i + 1);
            if ((d1 && !d2) || (!d1 && d2 && s[static_cast<size_t>(i)] != u' ')) break;
            ++n;
        }
        return n;
    }
    if (MultiDelete) return K - GetPrevCharPos(s, K + 1) + 1;
    if (K > 1 && IsHighSurrogate(s[static_cast<size_t>(K - 2)]) && IsLowSurrogate(s[static_cast<size_t>(K - 1)]))
        return 2;
    return 1;
}

Integer TRVEditRVData::OnDeletePress_GetWordLength(const TRVUnicodeString& s, Integer Index) {
    const Integer len = static_cast<Integer>(s.size());
    if (Index < 1) return 0;
    if (Index >= len) return 1;
    Integer n = 1, i = Index;
    while (i < len) {
        const Char c1 = s[static_cast<size_t>(i - 1)], c2 = s[static_cast<size_t>(i)];
        const bool d1 = IsDelimiterAt(s, i), d2 = IsDelimiterAt(s, i + 1);
        const bool sp1 = c1 == u' ', sp2 = c2 == u' ';
        if ((!d1 && d2) || (d1 && !d2) || (d1 && !sp1 && sp2) || (sp1 && d2 && !sp2)) break;
        ++n;
        ++i;
    }
    while (i < len && s[static_cast<size_t>(i)] == u' ') {
        ++n;
        ++i;
    }
    return n;
}

// ---------------------------------------------------------------- caret and page break

void TRVEditRVData::OnBackSpacePress_PlaceCaret(Integer ItemNo, Integer Offs, bool ApplyPara) {
    if (!DrawItems || DrawItems->Count() == 0) return;
    if (ItemNo < 0 || ItemNo >= ItemCount()) {
        ItemNo = std::max(GetFirstNonHiddenItemNo(), 0);
        Offs = GetOffsBeforeItem(ItemNo);
    }
    Integer d = -1, o = 0;
    Item2CaretDrawItem(ItemNo, Offs, d, o);
    if (d < 0 || d >= DrawItems->Count()) {
        d = 0;
        o = GetOffsBeforeDrawItem(0);
    }
    PlaceCaretOnLine(d, o, true);
    // A position that no stop of the line stands for ends the line.
    if (CaretOffs < 0 || CaretOffs >= CharEnds.Count()) CaretOffs = std::max(CharEnds.Count() - 1, 0);
    if (CharEnds.Count() == 0) return;
    ChangeCaret(false, true, false, true);
    if (ApplyPara) ApplyParaStyle(FCurParaStyleNo, rvscParaStyle, false, false);
}

void TRVEditRVData::EditorRemoveCurrentPageBreak() {
    const Integer cur = GetCurItemNo();
    if (cur < 0 || cur >= ItemCount()) return;
    const Integer first = GetFirstParaItem(cur);
    // Nothing to remove: no step, no change.
    if (!GetItem(first)->PageBreakBefore()) return;
    if (!EditorBeforeChange(false)) return;
    BeginUndoSequence(rvutRemovePageBreak, true);
    Do_PageBreak(first, false);
    Reformat(false, true, false, cur, true, true);
    Change();
    Invalidate();
}

// ---------------------------------------------------------------- Backspace

bool TRVEditRVData::OnBackSpacePress_(bool Ctrl, bool MultiDelete, bool FromNextLine, Integer ForceDeleteCount) {
    if (!DrawItems || DrawItems->Count() == 0 || CaretOffs < 0 || CaretOffs >= CharEnds.Count()) return false;
    const TRVCharPos& stop = CharEnds.Items(CaretOffs);
    if (stop.DrawItemNo < 0 || stop.DrawItemNo >= DrawItems->Count()) return false;
    CaretDrawItemNo = stop.DrawItemNo;
    TRVDrawLineInfo* D = DrawItems->Get(CaretDrawItemNo);
    const Integer I = D->ItemNo;
    const bool isText = GetItem(I)->StyleNo >= 0;
    // The caret's item offset.
    Integer offs = isText ? D->Offs + stop.Offset - 1 : stop.Offset;
    if (FromNextLine && CaretDrawItemNo + 1 < DrawItems->Count() && DrawItems->Get(CaretDrawItemNo + 1)->ItemNo != I)
        offs = GetOffsAfterItem(I);
    if (IsItemParaProtected(I)) {
        Beep();
        return false;
    }
    const bool atLineAndItemStart = IsCharOffsAtTheLineStartAndItemStart(CaretOffs);
    if (atLineAndItemStart) {
        if (I == GetFirstNonHiddenItemNo()) {
            if (GetItem(I)->PageBreakBefore()) EditorRemoveCurrentPageBreak();
            return true;
        }
        const Integer prev = GetPrevNonHiddenItemNo(I);
        const bool emptyText = isText && GetItemTextW(I).empty();
        if (IsFullWidth(GetItem(I)) || (prev >= 0 && IsFullWidth(GetItem(prev)) && !emptyText)) {
            OnLeftPress(false, false);
            return true;
        }
    }
    TRVKeyDeletion K(*this);
    if (atLineAndItemStart && !IsNonHiddenFromNewLine(I)) {
        // The line was wrapped before I: Backspace works at the end of the line before.
        const bool afterMarker = CaretDrawItemNo > 0 && IsListMarkerItem(GetItem(DrawItems->Get(CaretDrawItemNo - 1)->ItemNo));
        if (!afterMarker && CaretDrawItemNo > 0) {
            --CaretDrawItemNo;
            OnChangeCaretLine(0);
            if (CharEnds.Count() == 0) return false;
            CaretOffs = CharEnds.Count() - 1;
            OnBackSpacePress_(Ctrl, MultiDelete, true, 0);
            if (CaretOffs >= 0 && CaretOffs < CharEnds.Count()) ChangeCaret(false, true, false, true);
            return true;
        }
    }
    BeginUndoSequence(rvutDelete, true);

    if (IsCaretAtTheBeginningOfParaOrLine(false, true)) {
        if (K.HasPageBreak(I)) return K.RemovePageBreak(I);
        const Integer Q = CaretDrawItemNo > 0 ? DrawItems->Get(CaretDrawItemNo - 1)->ItemNo : -1;
        if (Q >= 0 && IsListMarkerItem(GetItem(Q))) return K.DeleteItem(Q);
        if (K.IsEmptyText(I) && (!IsWideEmptyTextItem(I) || CaretOffs != 0)) return K.DeleteEmptyItem(I);
        if (Q >= 0 && K.IsEmptyText(Q) && (IsNonHiddenFromNewLine(Q) || (Q > 0 && IsListMarkerItem(GetItem(Q - 1)))))
            return K.DeletePrevEmptyLine(Q, I);
        const Integer P = GetPrevNonHiddenItemNo(I);
        if (P < 0) {
            // Nothing before the line (only hidden items).
            EndUndoSequence();
            return true;
        }
        if (P == I - 1 && CanMergeWithNextItem(P, GetItem(P), GetItem(I), true, false)) return K.MergeWithPrev(P, I);
        return K.JoinWithPrev(I);
    }

    // Inside the line: characters before the caret, or the whole item.
    // With rvoFastDeleteProtectedText a modify-protected text item goes only as a whole.
    IRVDeleteControl* deleteControl = DeleteControl();
    const bool fastDelete = deleteControl && deleteControl->FastDeleteProtectedText();
    if (isText && !(IsProtected(I, rvprModifyProtect) && fastDelete)) {
        const TRVUnicodeString& s = GetItemTextW(I);
        const Integer len = static_cast<Integer>(s.size());
        const Integer k = offs - 1;
        const Integer n = OnBackSpacePress_GetDeleteCount(s, k, Ctrl, MultiDelete, ForceDeleteCount);
        TFontInfo* fi = TextStyleOf(GetActualStyle(GetItem(I)));
        if (n > 0 && (n < len || (fi && fi->EmptyWidth() > 0 && len > 0))) return K.DeleteChars(I, offs + 1, n);
    }
    const bool startsLine = !GetItem(I)->SameAsPrev() || (I > 0 && IsListMarkerItem(GetItem(I - 1)));
    const bool lastOfLine = I + 1 >= ItemCount() || !GetItem(I + 1)->SameAsPrev();
    if (startsLine && lastOfLine) return K.ReplaceByEmpty(I);
    return K.DeleteItem(I);
}

// ---------------------------------------------------------------- Delete

void TRVEditRVData::OnDeletePress_(bool Ctrl, bool MovedFromLineEnd) {
    if (!DrawItems || DrawItems->Count() == 0 || CaretOffs < 0 || CaretOffs >= CharEnds.Count()) return;
    const TRVCharPos& stop = CharEnds.Items(CaretOffs);
    if (stop.DrawItemNo < 0 || stop.DrawItemNo >= DrawItems->Count()) return;
    CaretDrawItemNo = stop.DrawItemNo;
    const Integer I = DrawItems->Get(CaretDrawItemNo)->ItemNo;
    if (IsItemParaProtected(I)) {
        Beep();
        return;
    }
    const bool emptyText = GetItem(I)->StyleNo >= 0 && GetItemTextW(I).empty();
    const bool atEnd = IsCharOffsAtTheLineEndAndItemEnd(CaretOffs);
    const Integer N = GetNextNonHiddenItemNo(I);
    if (atEnd) {
        if (IsFullWidth(GetItem(I)) || (N >= 0 && IsFullWidth(GetItem(N)) && !emptyText)) {
            OnRightPress(false, false);
            return;
        }
        if (N < 0) {
            if (emptyText) OnBackSpacePress_(false, false, false, 0);
            return;
        }
    }
    TRVKeyDeletion K(*this);
    if (atEnd && !IsNonHiddenFromNewLine(N)) {
        // The line was wrapped after I: Delete works at the start of the next line.
        const Integer next = CharEnds.Items(CharEnds.Count() - 1).DrawItemNo + 1;
        if (next >= DrawItems->Count()) return;
        CaretDrawItemNo = next;
        OnChangeCaretLine(0);
        if (CharEnds.Count() == 0) return;
        CaretOffs = 0;
        OnDeletePress_(Ctrl, true);
        if (CaretOffs >= 0 && CaretOffs < CharEnds.Count()) ChangeCaret(false, true, false, true);
        return;
    }
    BeginUndoSequence(rvutDelete, true);

    if (atEnd) {
        // N starts the next line.
        if (!emptyText || IsWideEmptyTextItem(I)) {
            if (!K.IsEmptyText(N)) {
                if (N == I + 1 && CanMergeWithNextItem(I, GetItem(I), GetItem(N), true, false))
                    K.MergeNext(I, N);
                else
                    K.JoinNext(N);
            } else {
                K.RemoveEmpty(I, N);
            }
        } else {
            K.RemoveEmpty(I, I);
        }
        return;
    }

    if (Ctrl) {
        // The text item whose characters follow the caret: the caret's, or at its end the next
        // item of the line.
        Integer J = I;
        Integer p = CharPosToItemOffs(CaretOffs);
        if (p >= GetOffsAfterItem(I) && CaretOffs < CharEnds.Count() - 1) {
            J = DrawItems->Get(CharEnds.Items(CaretOffs + 1).DrawItemNo)->ItemNo;
            p = GetOffsBeforeItem(J);
        }
        if (GetItem(J)->StyleNo >= 0 && p <= static_cast<Integer>(GetItemTextW(J).size())) {
            const Integer n = OnDeletePress_GetWordLength(GetItemTextW(J), p);
            if (n <= 0) {
                EndUndoSequence();
                return;
            }
            TRVKeyDeletion::TSavedCaret saved(*this);
            Integer d = -1, o = 0;
            Item2CaretDrawItem(J, p + n, d, o);
            if (d < 0) {
                EndUndoSequence();
                return;
            }
            CaretDrawItemNo = d;
            OnChangeCaretLine(o - 2);
            if (CaretOffs < 0 || CaretOffs >= CharEnds.Count() || !OnBackSpacePress_(true, true, false, n)) {
                saved.Restore();
                EndUndoSequence();
            }
            ChangeCaret(false, true, false, true);
            return;
        }
    }

    // One stop right, then Backspace over the whole cluster.
    TRVKeyDeletion::TSavedCaret saved(*this);
    const Integer last = CharEnds.Count() - 1;
    if (CaretOffs == last) {
        const Integer next = CharEnds.Items(last).DrawItemNo + 1;
        if (next >= DrawItems->Count()) {
            EndUndoSequence();
            return;
        }
        TRVDrawLineInfo* cur = DrawItems->Get(next - 1);
        TRVDrawLineInfo* nd = DrawItems->Get(next);
        const bool continuesItem = nd->ItemNo == cur->ItemNo && GetItem(nd->ItemNo)->StyleNo >= 0 &&
                                   nd->Offs == cur->Offs + cur->TextLength;
        CaretDrawItemNo = next;
        OnChangeCaretLine(GetOffsBeforeDrawItem(next) - 2);
        if (CharEnds.Count() == 0) {
            saved.Restore();
            EndUndoSequence();
            return;
        }
        CaretOffs = 0;
        if (continuesItem) {
            OnDeletePress_(Ctrl, true);
            return;
        }
    } else if (MovedFromLineEnd) {
        const Integer di = CharEnds.Items(CaretOffs).DrawItemNo;
        const Integer item = DrawItems->Get(di)->ItemNo;
        const bool beginsItem = GetItem(item)->StyleNo < 0 || DrawItems->Get(di)->Offs <= GetOffsBeforeItem(item);
        if ((di > 0 && DrawItems->Get(di - 1)->ItemNo == item) || beginsItem) ++CaretOffs;
    } else {
        ++CaretOffs;
    }
    if (OnBackSpacePress_(false, true, false, 0)) {
        if (CaretOffs >= 0 && CaretOffs < CharEnds.Count()) ChangeCaret(false, true, false, true);
    } else {
        saved.Restore();
        EndUndoSequence();
    }
}
