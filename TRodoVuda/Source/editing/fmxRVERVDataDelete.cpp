// Deleting the selection. CanDelete answers whether the selection may go (protection of items,
// paragraphs and persistent checkpoints, then the OnDeleting event); DeleteSelection_ deletes it
// as one undoable step: the head of the end item, the items between, the tail of the start item;
// an empty placeholder item where a line or a list item would otherwise be left empty; the rest
// joined with its neighbours, a drop position after the selection kept on its character, the
// affected paragraphs reformatted and the caret put at the deletion point.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// The drop position kept valid while items go: the drop caret of this document that lies after
// the selection (null when there is none to keep).
struct TDropPos {
    TRVDragDropCaretInfo* Info = nullptr;
    explicit operator bool() const { return Info != nullptr; }
    bool In(Integer ItemNo) const { return Info && Info->ItemNo == ItemNo; }
    bool After(Integer ItemNo) const { return Info && Info->ItemNo > ItemNo; }
    void Set(Integer ItemNo, Integer Offs) const {
        Info->ItemNo = ItemNo;
        Info->ItemOffs = Offs;
    }
};

}  // namespace

TRVEditRVData::IRVDeleteControl* TRVEditRVData::DeleteControl() {
    return dynamic_cast<IRVDeleteControl*>(RootEditRVData()->FRodoVuda);
}

void TRVEditRVData::ExtendBoundsToProtectedItems(Integer& StartNo, Integer& EndNo, Integer& StartOffs,
    Integer& EndOffs) {
    IRVDeleteControl* c = DeleteControl();
    if (!c || !c->FastDeleteProtectedText()) return;
    const auto inside = [this](Integer ItemNo, Integer Offs) {
        return ItemNo >= 0 && ItemNo < ItemCount() && Offs > GetOffsBeforeItem(ItemNo) &&
               Offs < GetOffsAfterItem(ItemNo) && IsProtected(ItemNo, rvprModifyProtect);
    };
    if (inside(StartNo, StartOffs)) StartOffs = GetOffsBeforeItem(StartNo);
    if (inside(EndNo, EndOffs)) EndOffs = GetOffsAfterItem(EndNo);
}

// ---------------------------------------------------------------- CanDelete

bool TRVEditRVData::CanDelete(bool IsBackspace) {
    const auto askEvent = [this](bool Result) {
        if (IRVDeleteControl* c = DeleteControl()) c->DoDeleting(Result);
        return Result;
    };
    if (!SelectionExists(true, false)) {
        // Nothing selected here; an item with an inner selection (table cells) answers itself.
        if (!FPartialSelectedItem) return true;
        const bool r = FPartialSelectedItem->CanDeletePartiallySelected(IsBackspace);
        return r ? askEvent(true) : false;
    }
    if (TCustomRVData* chosen = GetChosenRVData()) {
        auto* edit = dynamic_cast<TRVEditRVData*>(chosen->GetRVData());
        return edit && edit != this ? edit->CanDelete(IsBackspace) : false;
    }
    Integer StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;
    StoreSelBounds(StartNo, EndNo, StartOffs, EndOffs, true);
    if (StartNo < 0 || EndNo < 0 || StartNo >= ItemCount() || EndNo >= ItemCount()) return false;
    ExtendBoundsToProtectedItems(StartNo, EndNo, StartOffs, EndOffs);

    // One text item of a style with a visible empty width: deleting only empties it.
    Integer single = -1;
    if (DoGetSingleSelectedItem(StartNo, StartOffs, EndNo, EndOffs, single) && IsTextItem(GetItem(single)) &&
        !GetItemTextW(single).empty()) {
        TFontInfo* f = TextStyleOf(GetActualStyle(GetItem(single)));
        if (f && f->EmptyWidth() > 0) return !IsProtected(single, rvprModifyProtect);
    }

    // Items between the bounds go whole.
    for (Integer i = StartNo + 1; i < EndNo; ++i)
        if (IsProtected(i, rvprDeleteProtect)) return false;

    // The parts of the bound items.
    const auto partMayGo = [this](Integer ItemNo, Integer A, Integer B) {
        const Integer first = GetOffsBeforeItem(ItemNo), last = GetOffsAfterItem(ItemNo);
        if (A >= B || !(first < B && A < last)) return true;
        if (!IsTextItem(GetItem(ItemNo))) return !IsProtected(ItemNo, rvprDeleteProtect);
        if (A <= first && B >= last) return !IsProtected(ItemNo, rvprDeleteProtect);
        return !IsProtected(ItemNo, rvprModifyProtect);
    };
    if (StartNo == EndNo) {
        if (!partMayGo(StartNo, StartOffs, EndOffs)) return false;
    } else {
        if (!partMayGo(StartNo, StartOffs, GetOffsAfterItem(StartNo))) return false;
        if (!partMayGo(EndNo, GetOffsBeforeItem(EndNo), EndOffs)) return false;
    }

    // Read-only paragraphs may only go whole.
    if (IsItemParaProtected(StartNo) &&
        !(IsParaStart(StartNo) && StartOffs <= GetOffsBeforeItem(StartNo)))
        return false;
    if (IsItemParaProtected(EndNo) &&
        !(EndOffs >= GetOffsAfterItem(EndNo) && (EndNo + 1 >= ItemCount() || IsParaStart(EndNo + 1))))
        return false;
    if (StartNo == EndNo && StartOffs == EndOffs && IsItemParaProtected(StartNo)) return false;
    if (IsParaProtected(FCurParaStyleNo, rvpaoReadOnly)) return false;

    // A persistent checkpoint may not be pulled into another paragraph.
    bool paraStartMet = false;
    for (Integer i = StartNo + 1; i <= EndNo; ++i) {
        if (!paraStartMet && IsParaStart(i)) paraStartMet = true;
        if (paraStartMet && HasPersistentCheckpoint(i)) return false;
    }
    if (paraStartMet)
        for (Integer i = EndNo + 1; i < ItemCount() && !IsParaStart(i); ++i)
            if (HasPersistentCheckpoint(i)) return false;

    return askEvent(true);
}

// ---------------------------------------------------------------- DeleteSelection_

bool TRVEditRVData::DeleteSelection_(bool IsBackspace) {
    if (!SelectionExists(true, false)) {
        if (!FPartialSelectedItem) return true;
        if (!FPartialSelectedItem->CanDeletePartiallySelected(IsBackspace)) {
            Beep();
            return false;
        }
        FPartialSelectedItem->DeletePartiallySelected(IsBackspace);
        return true;
    }
    if (!CanDelete(IsBackspace) || GetChosenRVData()) {
        Beep();
        return false;
    }
    // The drop position of this document; one inside the selection makes the deletion fail.
    TDropPos drop;
    drop.Info = GetDragDropCaretInfo();
    if (drop.Info && drop.Info->RVData != this && drop.Info->RVData != GetSourceRVData()) drop.Info = nullptr;
    if (drop) {
        // The range that goes includes the modify-protected items that the selection's bounds
        // were extended over; a drop position there would lose its text just the same.
        Integer s = -1, e = -1, so = 0, eo = 0;
        StoreSelBounds(s, e, so, eo, true);
        ExtendBoundsToProtectedItems(s, e, so, eo);
        const auto pos = [](Integer ItemNo, Integer Offs) { return std::make_pair(ItemNo, Offs); };
        const auto dropPos = pos(drop.Info->ItemNo, drop.Info->ItemOffs);
        if (Item_InsideSelection(drop.Info->ItemNo, drop.Info->ItemOffs, true) ||
            (pos(s, so) <= dropPos && dropPos <= pos(e, eo))) {
            Beep();
            return false;
        }
    }

    const Integer savedTextStyleNo = FCurTextStyleNo;
    // Whatever happens from here on: the current text style comes back, the view is refreshed and
    // the change is announced.
    const auto finish = [this, savedTextStyleNo] {
        if (FCurTextStyleNo != savedTextStyleNo) SetCurTextStyleNo(savedTextStyleNo);
        DoAfterFormatAndCaretPositioning(true);
        Change();
        DoSelect();
    };
    try {
        BeginUndoSequence(rvutDelete, true);

        // The paragraphs to format again: those of the selection and one on each side.
        Integer FirstDI = 0, LastDI = -1;
        {
            Integer s = -1, e = -1, so = 0, eo = 0;
            TRodoVudaRVData::GetSelBounds(s, e, so, eo, true);
            GetParaBoundsEx(s, e, FirstDI, LastDI, true);
        }
        // The tag of the item at the caret end, when typing there would continue it.
        TRVTag KeepTag;
        Integer StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;
        StoreSelBounds(StartNo, EndNo, StartOffs, EndOffs, false);
        if (EndNo >= 0 && EndNo < ItemCount() && GetItem(EndNo)->StyleNo == FCurTextStyleNo)
            KeepTag = GetItem(EndNo)->Tag;

        StoreSelBounds(StartNo, EndNo, StartOffs, EndOffs, true);
        ExtendBoundsToProtectedItems(StartNo, EndNo, StartOffs, EndOffs);
        // Only a drop position after the selection needs keeping.
        if (drop && !(drop.After(EndNo) || (drop.In(EndNo) && drop.Info->ItemOffs > EndOffs))) drop.Info = nullptr;
        Deselect(nullptr, false);

        // A start at the first position of an item that continues a line is the end of the item
        // before; bounds never stand on a list marker.
        if (StartNo > 0 && GetItem(StartNo)->SameAsPrev() && StartOffs <= GetOffsBeforeItem(StartNo)) {
            --StartNo;
            StartOffs = GetOffsAfterItem(StartNo);
        }
        MovePosOffMarker(StartNo, StartOffs, true);
        MovePosOffMarker(EndNo, EndOffs, true);

        Integer Deleted = 0;
        TRVCoord MaxWidth = 0;
        bool Placeholder = true, EndKept = false, FullReformat = false;
        Integer CaretItemNo = StartNo, CaretItemOffs = StartOffs;

        TRVRenumberState renumber;
        renumber.Collect(*this, StartNo, EndNo, true);

        const auto textEdited = [this](Integer ItemNo, const TRVUnicodeString& OldText) {
            DoItemTextEdit(OldText, ItemNo);
        };

        Integer single = -1;
        const bool emptyWide = DoGetSingleSelectedItem(StartNo, StartOffs, EndNo, EndOffs, single) &&
                               IsTextItem(GetItem(single)) && !GetItemTextW(single).empty() && [&] {
                                   TFontInfo* f = TextStyleOf(GetActualStyle(GetItem(single)));
                                   return f && f->EmptyWidth() > 0;
                               }();
        if (emptyWide) {
            // The visible empty item stays; only its text goes.
            const TRVUnicodeString oldText = GetItemTextW(single);
            GetItem(single)->ClearLiveSpellingResult();
            Do_ChangeText(single, TRVUnicodeString(), true);
            textEdited(single, oldText);
            if (drop.In(single)) drop.Set(single, GetOffsBeforeItem(single));
            CaretItemNo = single;
            CaretItemOffs = GetOffsAfterItem(single);
        } else {
            // Persistent checkpoints that the deletion would take along move out of its way.
            {
                Integer found = -1;
                if (HasPersistentCheckpoint(StartNo) && StartOffs < GetOffsAfterItem(StartNo)) {
                    found = StartNo;
                } else {
                    bool paraStartMet = false;
                    for (Integer i = StartNo + 1; i < EndNo; ++i) {
                        if (IsParaStart(i)) {
                            paraStartMet = true;
                            break;
                        }
                        if (HasPersistentCheckpoint(i)) {
                            found = i;
                            break;
                        }
                    }
                    if (found < 0 && !paraStartMet && StartNo < EndNo && !IsParaStart(EndNo) &&
                        EndOffs >= GetOffsAfterItem(EndNo) && HasPersistentCheckpoint(EndNo))
                        found = EndNo;
                }
                if (found >= 0) {
                    const Integer dest =
                        (StartOffs > GetOffsBeforeItem(StartNo) || StartNo == 0 || IsParaStart(StartNo)) ? StartNo
                                                                                                        : StartNo - 1;
                    if (dest < found) Do_MoveCP(found, dest);
                }
            }

            // The tail of the start item from A to B, or the whole item.
            const auto deleteInStartItem = [&](Integer A, Integer B) {
                bool fr = false;
                MaxWidth = std::max(MaxWidth, CalculateMinItemWidthPlusEx(StartNo));
                TCustomRVItemInfo* item = GetItem(StartNo);
                if (A <= GetOffsBeforeItem(StartNo) && B >= GetOffsAfterItem(StartNo)) {
                    // A list paragraph keeps an item after its marker; a line keeps an item when
                    // nothing else is left on it.
                    if (Placeholder && item->SameAsPrev() && StartNo > 0 && !IsListMarkerItem(GetItem(StartNo - 1)))
                        Placeholder = false;
                    std::unique_ptr<TRVCPInfo> cpCopy;
                    if (Placeholder && HasPersistentCheckpoint(StartNo))
                        cpCopy.reset(item->Checkpoint->CreateCopy(GetOptions().Contains(rvoTagsArePChars)));
                    if (!Placeholder) MovePersistentCheckpoint(StartNo, false);
                    item = GetItem(StartNo);
                    const bool startedLine = !item->SameAsPrev(), sameAsPrev = item->SameAsPrev(), br = item->BR();
                    // The line's own flags stay with the line (with the placeholder, or with the
                    // item that takes over the line start).
                    const bool pageBreak = item->PageBreakBefore(), clearLeft = item->ClearLeft(),
                               clearRight = item->ClearRight();
                    const bool wasText = IsTextItem(item);
                    const Integer paraNo = item->ParaNo;
                    const TRVUnicodeString oldText = GetItemTextW(StartNo);
                    Do_DeleteItem(StartNo, fr);
                    FullReformat = FullReformat || fr;
                    ++Deleted;
                    if (Placeholder) {
                        TCustomRVItemInfo* empty = CreateTextItem(KeepTag, paraNo, FCurTextStyleNo, sameAsPrev, br);
                        if (startedLine) {
                            empty->SetPageBreakBefore(pageBreak);
                            empty->SetClearLeft(clearLeft);
                            empty->SetClearRight(clearRight);
                        }
                        TRVUnicodeString noText;
                        Do_InsertItem(StartNo, noText, empty, false, fr);
                        FullReformat = FullReformat || fr;
                        if (wasText) textEdited(StartNo, oldText);
                        if (cpCopy) {
                            Do_AddCP(StartNo, cpCopy.get());
                            cpCopy.release();
                        }
                        --Deleted;
                        CaretItemNo = StartNo;
                        CaretItemOffs = 1;
                    } else if (startedLine && StartNo < ItemCount() &&
                               !(IsProtected(StartNo, rvprParaStartProtect) && StartNo != 0)) {
                        // The next item takes over the line start. One that continued the line
                        // gets all the line's flags: first those it loses, then those it gets (a
                        // page break set over a line break would drop the line break unrecorded,
                        // and undo could not give it back); a page break wins over a line break.
                        // One that starts a line of its own keeps its flags but the line break.
                        const bool continued = GetItem(StartNo)->SameAsPrev();
                        Do_NewLine(StartNo, false, -1, fr);
                        FullReformat = FullReformat || fr;
                        if (continued) {
                            const bool newBR = br && !pageBreak;
                            if (!newBR) {
                                Do_BR(StartNo, false, fr);
                                FullReformat = FullReformat || fr;
                            }
                            if (!pageBreak) Do_PageBreak(StartNo, false);
                            Do_ClearTextFlow(StartNo, clearLeft, clearRight);
                            if (newBR) {
                                Do_BR(StartNo, true, fr);
                                FullReformat = FullReformat || fr;
                            }
                            if (pageBreak) Do_PageBreak(StartNo, true);
                        } else {
                            Do_BR(StartNo, br, fr);
                            FullReformat = FullReformat || fr;
                        }
                        CaretItemNo = StartNo;
                        CaretItemOffs = GetOffsBeforeItem(StartNo);
                    } else {
                        CaretItemNo = std::max(StartNo - 1, Integer(0));
                        CaretItemOffs = StartNo > 0 ? GetOffsAfterItem(StartNo - 1) : 0;
                        if (StartNo < ItemCount() && EndKept) {
                            Do_NewLine(StartNo, true, -1, fr);
                            FullReformat = FullReformat || fr;
                        }
                    }
                    // (The drop position still has its numbers from before the item went.)
                    if (drop.In(StartNo))
                        drop.Set(CaretItemNo, CaretItemOffs);
                    else if (drop.After(StartNo) && !Placeholder)
                        drop.Set(drop.Info->ItemNo - 1, drop.Info->ItemOffs);
                } else {
                    if (IsTextItem(item) && B > A) {
                        const TRVUnicodeString oldText = GetItemTextW(StartNo);
                        Do_DeleteSubstring(StartNo, A, B - A);
                        textEdited(StartNo, oldText);
                    }
                    if (drop.In(StartNo) && B > A) drop.Set(StartNo, drop.Info->ItemOffs - (B - A));
                    CaretItemNo = StartNo;
                    CaretItemOffs = A;
                    if (StartNo + 1 < ItemCount()) {
                        if (IsFullWidth(GetItem(StartNo))) {
                            Do_NewLine(StartNo + 1, false, -1, fr);
                        } else if (EndKept) {
                            Do_NewLine(StartNo + 1, true, -1, fr);
                        }
                        FullReformat = FullReformat || fr;
                    }
                }
            };

            if (StartNo == EndNo) {
                Placeholder = StartNo == ItemCount() - 1 || IsFromNewLine(StartNo + 1);
                deleteInStartItem(StartOffs, EndOffs);
            } else {
                // The head of the end item, or the whole of it.
                bool fr = false;
                MaxWidth = CalculateMinItemWidthPlusEx(EndNo);
                if (EndOffs < GetOffsAfterItem(EndNo)) {
                    if (IsTextItem(GetItem(EndNo)) && EndOffs > 1) {
                        const TRVUnicodeString oldText = GetItemTextW(EndNo);
                        GetItem(EndNo)->ClearLiveSpellingResult();
                        Do_DeleteSubstring(EndNo, 1, EndOffs - 1);
                        textEdited(EndNo, oldText);
                        if (drop.In(EndNo)) drop.Set(EndNo, drop.Info->ItemOffs - (EndOffs - 1));
                    }
                    EndKept = true;
                    Placeholder = false;
                } else {
                    Placeholder = EndNo == ItemCount() - 1 || IsFromNewLine(EndNo + 1);
                    Do_DeleteItem(EndNo, fr);
                    FullReformat = FullReformat || fr;
                    ++Deleted;
                    if (drop.In(EndNo))
                        drop.Set(EndNo - 1, GetOffsAfterItem(EndNo - 1));
                    else if (drop.After(EndNo))
                        drop.Set(drop.Info->ItemNo - 1, drop.Info->ItemOffs);
                }
                // The items between.
                if (EndNo - 1 >= StartNo + 1) {
                    const Integer n = EndNo - 1 - StartNo;
                    MaxWidth = std::max(MaxWidth, CalculateMinItemsWidthPlusEx(StartNo + 1, EndNo - 1));
                    Do_DeleteItems(StartNo + 1, EndNo - 1, fr);
                    FullReformat = FullReformat || fr;
                    Deleted += n;
                    if (drop && drop.Info->ItemNo > StartNo && drop.Info->ItemNo < EndNo)
                        drop.Set(StartNo, GetOffsAfterItem(StartNo));
                    else if (drop.After(EndNo - 1))
                        drop.Set(drop.Info->ItemNo - n, drop.Info->ItemOffs);
                }
                deleteInStartItem(StartOffs, GetOffsAfterItem(StartNo));
            }

            // What remains at the caret joins the next item when they can be one.
            if (CaretItemNo >= 0 && CaretItemNo + 1 < ItemCount() &&
                CanMergeWithNextItem(CaretItemNo, GetItem(CaretItemNo), GetItem(CaretItemNo + 1), false, false)) {
                const Integer caretLen = GetOffsAfterItem(CaretItemNo) - GetOffsBeforeItem(CaretItemNo);
                Do_Concate(CaretItemNo);
                ++Deleted;
                if (drop.In(CaretItemNo + 1))
                    drop.Set(CaretItemNo, drop.Info->ItemOffs + caretLen);
                else if (drop.After(CaretItemNo + 1))
                    drop.Set(drop.Info->ItemNo - 1, drop.Info->ItemOffs);
            }
        }

        LaterSetBackLiveSpellingTo(CaretItemNo, 0, true);

        const bool FullFormat = FullReformat || MaxWidth >= DocumentWidth - kCoordTolerance;
        Reformat_(FullFormat, FirstDI, LastDI, -Deleted, true);
        if (!FullFormat && ItemCount() > 0) {
            const Integer from = GetFirstParaItem(std::clamp(StartNo, Integer(0), ItemCount() - 1));
            renumber.Update(*this, from, -Deleted);
        }

        // The caret at the deletion point.
        if (CaretItemNo >= 0 && CaretItemNo < ItemCount()) {
            if (PlaceCaretAtItem(CaretItemNo, CaretItemOffs, true)) ChangeCaret(false, true, true, false);
            // The joined paragraph takes the style of the paragraph the caret is in, and that
            // is the current paragraph style from now on (the caret was placed keeping the
            // current styles, which still named the paragraph of the selection's other end).
            const Integer joinedParaNo = GetItem(CaretItemNo)->ParaNo;
            ApplyParaStyle(joinedParaNo, rvscParaStyle, false, false);
            if (FCurParaStyleNo != joinedParaNo) SetCurParaStyleNo(joinedParaNo);
        }
    } catch (...) {
        try {
            finish();
        } catch (...) {
            rtl::UnexpectedError();
        }
        throw;
    }
    finish();
    return true;
}
