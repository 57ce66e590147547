#include "editing/fmxRVUndo.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/fmxRVMarker.h"
#include "editing/fmxRVEditHelpers.h"

using namespace rvedit;

namespace {

IRVUndoEditData* EditDataOf(TCustomRVFormattedData* RVData) { return dynamic_cast<IRVUndoEditData*>(RVData); }

// The group is exactly one typing record: it never takes other records, and group mode does not
// add further steps to it.
bool IsSingleTypingGroup(const TRVUndoInfos* Group) {
    return Group->Count() == 1 && Group->Infos(0)->Action == rvuTyping;
}

// Every group an undo or redo list runs counts one (see RVUndoStepsRun). Main thread only.
Cardinal gStepsRun = 0;

bool IsMarker(const TRVUndoInfos* Group) { return dynamic_cast<const TRVUndoInfosBeginOrEnd2*>(Group) != nullptr; }

// The item ItemNo of RVData is a text item whose text can be changed by a typing record.
bool IsTypingTarget(TCustomRVFormattedData* RVData, Integer ItemNo) {
    return RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount() && RVData->GetItem(ItemNo)->StyleNo >= 0;
}

}  // namespace

// ---------------------------------------------------------------- records

TCustomRVFormattedData* TRVUndoList::RVData() const {
    if (!FRVData && FOwnerDocument) {
        FRVData = dynamic_cast<TCustomRVFormattedData*>(FOwnerDocument->GetAbsoluteRootData());
        if (!FRVData) FRVData = dynamic_cast<TCustomRVFormattedData*>(FOwnerDocument);
    }
    return FRVData;
}

TCustomRVFormattedData* TRVUndoInfo::GetUndoListOwnerRVData() const { return FUndoList ? FUndoList->RVData() : nullptr; }

void TRVUndoItemNoInfo::GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) {
    (void)RVData;
    if (ItemNo < 0) return;
    StartItem = ItemNo;
    EndItem = LastAffectedItemNo >= 0 ? LastAffectedItemNo : ItemNo;
}

bool RVWidthChangeNeedsFullReformat(Integer ItemNo, TCustomRVFormattedData* RVData, TRVCoord OldWidth) {
    if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
    return WidthChangeNeedsFullFormat(OldWidth, RVData->CalculateMinItemWidthPlusEx(ItemNo), RVData->DocumentWidth);
}

void TRVUndoTypingInfo::Undo(TCustomRVFormattedData* RVData) {
    const Integer keep = std::clamp<Integer>(KeepLength, 0, Length);
    KeepLength = 0;
    if (!IsTypingTarget(RVData, ItemNo) || Length - keep <= 0) throw ERodoVudaError(rvmsg::UndoError);
    TRVUnicodeString text = RVData->GetItemText(ItemNo);
    // 1-based: the typed characters that go are those from first to last.
    const Integer first = Index + keep, last = Index + Length - 1;
    if (first < 1 || last > static_cast<Integer>(text.size())) throw ERodoVudaError(rvmsg::UndoError);
    OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    const TRVUnicodeString removed = text.substr(first - 1, last - first + 1);
    text.erase(first - 1, last - first + 1);
    RVData->SetItemText(ItemNo, text);
    Length = keep;
    // The redo record holds them last typed first, its Index behind the last of them.
    if (IRVUndoEditData* edit = EditDataOf(RVData))
        if (TRVUndoList* list = edit->GetUndoList())
            list->AddUntyping(TRVUnicodeString(removed.rbegin(), removed.rend()), ItemNo, last + 1,
                edit->GetUndoEditor());
}

void TRVRedoTypingInfo::Undo(TCustomRVFormattedData* RVData) {
    if (!IsTypingTarget(RVData, ItemNo) || s.empty()) throw ERodoVudaError(rvmsg::UndoError);
    TRVUnicodeString text = RVData->GetItemText(ItemNo);
    const Integer pos = Index - static_cast<Integer>(s.size());  // 1-based insertion offset
    if (pos < 1 || pos > static_cast<Integer>(text.size()) + 1) throw ERodoVudaError(rvmsg::UndoError);
    OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    const TRVUnicodeString typed(s.rbegin(), s.rend());  // in typing order
    s.clear();
    text.insert(static_cast<size_t>(pos - 1), typed);
    RVData->SetItemText(ItemNo, text);
    // One typing record again in the undo list, character by character as typing makes it.
    if (IRVUndoEditData* edit = EditDataOf(RVData))
        if (TRVUndoList* list = edit->GetUndoList())
            for (Integer i = 0; i < static_cast<Integer>(typed.size()); ++i) {
                // The first character starts a step of its own; the step takes no characters
                // typed after the Redo.
                if (i == 0) list->CloseTyping();
                list->AddTyping(ItemNo, pos + i, edit->GetUndoEditor());
                if (i + 1 == static_cast<Integer>(typed.size())) list->CloseTyping();
            }
}

bool TRVUndoModifyItemProps::RequiresFullReformat1(TCustomRVFormattedData* RVData) {
    if (!AffectSize || !AffectWidth || !RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
    OldW = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    return OldW >= RVData->DocumentWidth - kCoordTolerance;
}

bool TRVUndoModifyItemProps::RequiresFullReformat2(TCustomRVFormattedData* RVData) {
    if (!AffectSize || !AffectWidth || !RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
    const TRVCoord newWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    return std::fabs(newWidth - OldW) > kCoordTolerance && newWidth > RVData->DocumentWidth + kCoordTolerance;
}

TRVCompositeUndo::TRVCompositeUndo() = default;

TRVCompositeUndo::~TRVCompositeUndo() = default;

void TRVCompositeUndo::Undo(TCustomRVFormattedData* RVData) {
    if (UndoList && UndoList->Count() > 0) UndoList->Undo(RVData);
}

// ---------------------------------------------------------------- groups

bool TRVUndoInfos::CanDelete() const {
    if (Count() == 0) return true;
    TRVUndoInfo* first = Infos(0);
    if (auto* typing = dynamic_cast<TRVUndoTypingInfo*>(first)) return typing->Length == 0;
    if (auto* untyping = dynamic_cast<TRVRedoTypingInfo*>(first)) return untyping->s.empty();
    if (auto* composite = dynamic_cast<TRVCompositeUndo*>(first))
        return !composite->UndoList || composite->UndoList->Count() == 0;
    return true;
}

void TRVUndoInfos::ChangeUndoList(TRVUndoList* UndoList) {
    for (Integer i = 0; i < Count(); ++i) Infos(i)->FUndoList = UndoList;
}

void TRVUndoInfos::Undo(TCustomRVFormattedData* RVData, bool Reformat) {
    if (IRVUndoEditData* edit = EditDataOf(RVData)) edit->BeginRedoSequence(UndoType, Caption);
    PerformRecords(RVData, Reformat);
}

void TRVUndoInfos::Redo(TCustomRVFormattedData* RVData, bool Reformat) {
    if (IRVUndoEditData* edit = EditDataOf(RVData)) edit->BeginNamedUndoSequence(UndoType, Caption, true);
    PerformRecords(RVData, Reformat);
}

void TRVUndoInfos::PerformRecords(TCustomRVFormattedData* RVData, bool Reformat) {
    if (!RVData) return;
    // rvstNoStyleTemplateAdjustment on the root while the group runs, also left by an exception.
    TRVStateFlagScope guard(RVData->GetAbsoluteRootData(), rvstNoStyleTemplateAdjustment);
    if (Count() == 0) return;
    RVData->Deselect(nullptr, true);

    // First pass, newest record first: what the records need and the items they touch (in item
    // numbers from before the undo).
    bool needFormat = false, stylesChanged = false, superFormat = false, subDocuments = false;
    Integer itemNo1 = RVData->ItemCount() - 1, itemNo2 = 0, added = 0;
    Integer start = -1, end = -1;  // a record without a range keeps the previous one
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVUndoInfo* info = Infos(i);
        if (!needFormat) needFormat = info->RequiresFormat();
        if (!stylesChanged) stylesChanged = info->ChangesStyles();
        if (!superFormat) superFormat = info->RequiresSuperFormat();
        if (!subDocuments) subDocuments = info->RequiresSubDocumentLayout();
        info->GetItemsRange(start, end, RVData);
        if (added > 0) end += added;
        const Integer a = info->ItemsAdded();
        if (a > 0) end += a;
        added += a;
        itemNo1 = std::min(itemNo1, start);
        itemNo2 = std::max(itemNo2, end);
    }
    if (itemNo2 < itemNo1) std::swap(itemNo1, itemNo2);
    if (itemNo1 < 0) itemNo1 = 0;
    if (itemNo2 < itemNo1) itemNo2 = itemNo1;
    if (itemNo2 + added < itemNo1) itemNo2 = itemNo1 - added;
    if (itemNo2 >= RVData->ItemCount()) itemNo2 = RVData->ItemCount() - 1;

    // The paragraphs of draw items that hold them, taken before the layout changes. The item at
    // itemNo1 may come to continue the paragraph of the item before it (items of a paste at the
    // end of a paragraph put back, two paragraphs joined again by a redone Backspace): that
    // paragraph is formatted again too.
    const Integer drawCount = RVData->DrawItems ? RVData->DrawItems->Count() : 0;
    Integer dNo1 = -1, dNo2 = -1, dOffs = 0;
    RVData->Item2DrawItem(itemNo1 > 0 ? itemNo1 - 1 : itemNo1, 1, dNo1, dOffs, rvdpBetterBelow);
    RVData->Item2DrawItem(itemNo2, 1, dNo2, dOffs, rvdpBetterBelow);
    if (dNo1 < 0) dNo1 = 0;
    if (dNo2 < 0) dNo2 = drawCount - 1;
    if (drawCount > 0) {
        Integer paraStart = dNo1, paraEnd = dNo2;
        RVData->GetParaBoundsEx(dNo1, dNo2, paraStart, paraEnd, false);
        dNo1 = paraStart;
        dNo2 = paraEnd;
    }

    // Second pass: undo, judging a run between two terminators as one record.
    bool full = false, repaginate = false;
    Integer nest = 0;
    TRVCoord savedOldW = 0;
    // Markers that the records take out leave the marker list in one batch: it is renumbered
    // once, not after each of them (undoing numbering over a long document).
    TRVMarkerRemovalScope markerRemoval(RVData);
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVUndoInfo* info = Infos(i);
        if (nest == 0) full = needFormat && (full || info->RequiresFullReformat1(RVData));
        repaginate = repaginate || info->RequiresRepagination(RVData);
        if (auto* terminator = dynamic_cast<TRVUndoModifyItemTerminator*>(info)) {
            if (!terminator->Opening) {
                if (nest == 0) savedOldW = terminator->OldW;
                ++nest;
            } else {
                --nest;
                if (nest == 0) terminator->OldW = savedOldW;
            }
        }
        if (info->RequiresFormattedDocBefore()) {
            markerRemoval.Close();
            RVData->Format(false, false, nullptr);
            needFormat = false;
        }
        markerRemoval.Keep();
        info->Undo(RVData);
        if (nest == 0) full = needFormat && (full || info->RequiresFullReformat2(RVData));
    }
    markerRemoval.Close();
    (void)repaginate;  // for a paginated view; nothing here consumes it

    IRVUndoEditData* edit = EditDataOf(RVData);
    if (RVData->ItemCount() > 0) {
        RVData->AdjustInItemsRange(itemNo1);
        RVData->AdjustInItemsRange(itemNo2);
        Integer first = itemNo1, last = itemNo2;
        RVData->ExpandToParaSection(itemNo1, itemNo2, first, last);
        itemNo1 = first;
        itemNo2 = last;
        for (Integer i = itemNo1; i <= itemNo2; ++i) RVData->GetItem(i)->ClearLiveSpellingResult();
        if (edit) edit->LaterSetBackLiveSpellingTo(itemNo1, 0, false);
    }

    if (Reformat && needFormat) {
        // Partial formatting needs the layout from before the undo; an unformatted document is
        // formatted whole.
        bool whole = drawCount == 0;
        if (!whole && full) {
            const TRVCoord minWidth = RVData->CalculateDocWidthNeeded(0, nullptr, nullptr);
            whole = std::fabs(minWidth - RVData->DocumentWidth) > kCoordTolerance;
        }
        if (whole)
            RVData->Format(false, false, nullptr);
        else if (subDocuments)
            RVData->FormatParasExact(dNo1, dNo2, added, true, false);  // without the kept cell layouts
        else
            RVData->FormatParas(dNo1, dNo2, added, false);
    }

    // The caret of a run of typed characters: where the characters left begin to be followed by
    // the ones taken out (undo), behind the run put back (redo).
    if (Count() > 0) {
        if (auto* typing = dynamic_cast<TRVUndoTypingInfo*>(Infos(0)))
            CaretOffs = typing->Index + typing->Length;
        else if (auto* untyping = dynamic_cast<TRVRedoTypingInfo*>(Infos(0)))
            CaretOffs = untyping->Index;
    }
    IRVUndoControl* control = edit ? edit->GetUndoControl() : nullptr;
    if (edit && (!control || control->GetTopLevelEditor() == control)) edit->UndoSetCaret(CaretItemNo, CaretOffs);
    RVData->Invalidate();
    // The whole root document laid out again keeping the caret where it is: a format that
    // deselects would close the cell editor whose group runs here (its document freed under
    // this call) and put the caret at the start of the document. Table cells are laid out anew.
    if (superFormat)
        if (auto* root = dynamic_cast<TCustomRVFormattedData*>(RVData->GetAbsoluteRootData()))
            root->Format_(true, true, true, 0, root->GetFormatCanvas(), nullptr, false, true, false, false, false);
    if (edit) {
        edit->DoAfterFormatAndCaretPositioning(true);
        if (stylesChanged) edit->CallStyleChangeEvents();
    }
}

void TRVUndoInfosBegin2::Undo(TCustomRVFormattedData* RVData, bool Reformat) {
    (void)Reformat;
    if (IRVUndoEditData* edit = EditDataOf(RVData)) edit->EndRedoGroup2(UndoType, Caption);
}

void TRVUndoInfosBegin2::Redo(TCustomRVFormattedData* RVData, bool Reformat) {
    (void)Reformat;
    if (IRVUndoEditData* edit = EditDataOf(RVData)) edit->EndUndoGroup2(UndoType, Caption);
}

void TRVUndoInfosEnd2::Undo(TCustomRVFormattedData* RVData, bool Reformat) {
    (void)Reformat;
    if (IRVUndoEditData* edit = EditDataOf(RVData)) edit->BeginRedoGroup2(UndoType, Caption);
}

void TRVUndoInfosEnd2::Redo(TCustomRVFormattedData* RVData, bool Reformat) {
    (void)Reformat;
    if (IRVUndoEditData* edit = EditDataOf(RVData)) edit->BeginUndoGroup2(UndoType, Caption);
}

// ---------------------------------------------------------------- the list

bool TRVUndoList::BeginItem(TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo,
    Integer CaretOffs, rtl::TObject* Editor) {
    (void)Editor;
    if (Limit == 0) return false;
    if (GroupModeCount > 0 && Count() > 0 && !IsSingleTypingGroup(LastGroup())) return true;
    // At most Limit groups: the oldest go (more than one when the limit was lowered).
    if (Limit > 0) {
        while (Count() >= Limit && Count() > 0) Delete(0);
        // The oldest group left has nothing before it to join.
        if (Count() > 0) Groups(0)->JoinedWithPrevious = false;
    }
    TRVUnicodeString caption = Caption;
    if (TRVUndoInfos* last = LastGroup(); last && last->IsEmpty()) {
        // An empty group is replaced and keeps the first caret position and name.
        CaretItemNo = last->CaretItemNo;
        CaretOffs = last->CaretOffs;
        caption = last->Caption;
        Delete(Count() - 1);
    }
    auto group = std::make_unique<TRVUndoInfos>();
    group->UndoType = UndoType;
    group->Caption = caption;
    group->CaretItemNo = CaretItemNo;
    group->CaretOffs = CaretOffs;
    Add(group.get());
    group.release();
    return true;
}

void TRVUndoList::EndItem(rtl::TObject* Editor) {
    (void)Editor;
    if (TRVUndoInfos* last = LastGroup(); last && last->IsEmpty()) Delete(Count() - 1);
}

void TRVUndoList::PopIfEmpty() {
    if (GroupModeCount > 0) return;
    if (TRVUndoInfos* last = LastGroup(); last && last->IsEmpty()) Delete(Count() - 1);
}

void TRVUndoList::AddInfo(TRVUndoInfo* Info, rtl::TObject* Editor) {
    (void)Editor;
    TRVUndoInfos* last = LastGroup();
    if (!last || IsMarker(last)) throw ERodoVudaError(rvmsg::UndoEmpty);
    if (IsSingleTypingGroup(last)) throw ERodoVudaError(rvmsg::UndoAddError);
    Info->FUndoList = this;
    last->Add(Info);
}

void TRVUndoList::AddInfoIfPossible(TRVUndoInfo* Info, rtl::TObject* Editor) {
    TRVUndoInfos* last = LastGroup();
    if (!last || IsMarker(last) || IsSingleTypingGroup(last)) {
        delete Info;
        return;
    }
    AddInfo(Info, Editor);
}

void TRVUndoList::AddInfos(TRVUndoInfos* Infos, rtl::TObject* Editor) {
    (void)Editor;
    Infos->ChangeUndoList(this);
    Add(Infos);
}

void TRVUndoList::AddTyping(Integer CaretItemNo, Integer CaretOffs, rtl::TObject* Editor) {
    if (Limit == 0) return;
    if (TRVUndoInfos* last = LastGroup(); last && last->IsEmpty()) Delete(Count() - 1);
    TRVUndoInfos* before = LastGroup();
    if (before && before->Count() > 0)
        if (auto* typing = dynamic_cast<TRVUndoTypingInfo*>(before->Infos(0));
            typing && !before->TypingClosed && typing->ItemNo == CaretItemNo &&
            typing->Index + typing->Length == CaretOffs) {
            ++typing->Length;
            ++before->CaretOffs;
            return;
        }
    // The character follows one that the last group typed as an item of its own (the first of a
    // new text style): the run is one step with it.
    const bool continuesRun = before && !before->TypingClosed && before->TypedRunItemNo == CaretItemNo &&
                              before->TypedRunOffs == CaretOffs;
    if (!BeginItem(rvutTyping, TRVUnicodeString(), CaretItemNo, CaretOffs, Editor)) return;
    if (continuesRun && LastGroup() != before && Count() >= 2 && Groups(Count() - 2) == before)
        LastGroup()->JoinedWithPrevious = true;
    auto info = std::make_unique<TRVUndoTypingInfo>();
    info->ItemNo = CaretItemNo;
    info->Index = CaretOffs;
    info->Length = 1;
    AddInfo(info.get(), Editor);
    info.release();
}

void TRVUndoList::CloseTyping() {
    // The newest group with records (an empty group opened for a step is replaced by typing).
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVUndoInfos* g = Groups(i);
        if (g->IsEmpty()) continue;
        if ((g->Count() > 0 && dynamic_cast<TRVUndoTypingInfo*>(g->Infos(0))) || g->TypedRunItemNo >= 0)
            g->TypingClosed = true;
        return;
    }
}

void TRVUndoList::AddUntyping(const TRVUnicodeString& c, Integer CaretItemNo, Integer CaretOffs, rtl::TObject* Editor) {
    // Every Undo of typed characters hands all it took out at once: one redo step each, never
    // joined with the step of another Undo.
    if (TRVUndoInfos* last = LastGroup(); last && last->IsEmpty()) Delete(Count() - 1);
    if (!BeginItem(rvutTyping, TRVUnicodeString(), CaretItemNo, CaretOffs, Editor)) return;
    auto info = std::make_unique<TRVRedoTypingInfo>();
    info->ItemNo = CaretItemNo;
    info->Index = CaretOffs;
    info->s = c;
    AddInfo(info.get(), Editor);
    info.release();
}

namespace {
template <class TMarker>
bool addMarker(TRVUndoList& List, TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo,
    Integer CaretOffs) {
    // A limited list drops its oldest groups, which could separate a bracket: no markers there.
    if (List.Limit >= 0) return false;
    auto marker = std::make_unique<TMarker>();
    marker->UndoType = UndoType;
    marker->Caption = Caption;
    marker->CaretItemNo = CaretItemNo;
    marker->CaretOffs = CaretOffs;
    List.Add(marker.get());
    marker.release();
    return true;
}
}  // namespace

bool TRVUndoList::AddBeginGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo,
    Integer CaretOffs, rtl::TObject* Editor) {
    (void)Editor;
    return addMarker<TRVUndoInfosBegin2>(*this, UndoType, Caption, CaretItemNo, CaretOffs);
}

bool TRVUndoList::AddEndGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo,
    Integer CaretOffs, rtl::TObject* Editor) {
    (void)Editor;
    return addMarker<TRVUndoInfosEnd2>(*this, UndoType, Caption, CaretItemNo, CaretOffs);
}

TRVUndoType TRVUndoList::CurrentUndoType() const {
    const TRVUndoInfos* last = LastGroup();
    return last ? last->UndoType : rvutNone;
}

TRVUnicodeString TRVUndoList::CurrentUndoCaption() const {
    const TRVUndoInfos* last = LastGroup();
    return last ? last->Caption : TRVUnicodeString();
}

void TRVUndoList::SetUndoGroupMode(bool GroupUndo, rtl::TObject* Editor) {
    (void)Editor;
    GroupModeCount += GroupUndo ? 1 : -1;
}

void TRVUndoList::PopOrAdjustLast() {
    TRVUndoInfos* last = LastGroup();
    if (!last) return;
    if (last->CanDelete()) {
        Delete(Count() - 1);
        return;
    }
    // Partly undone: the caret of the next step is one character further back (typing) or on.
    if (dynamic_cast<TRVUndoTypingInfo*>(last->Infos(0)))
        --last->CaretOffs;
    else
        ++last->CaretOffs;
}

void TRVUndoList::Undo(TCustomRVFormattedData* RVData) { Run(RVData, false); }

void TRVUndoList::Redo(TCustomRVFormattedData* RVData) { Run(RVData, true); }

void TRVUndoList::Run(TCustomRVFormattedData* RVData, bool Redo) {
    if (Count() == 0) throw ERodoVudaError(rvmsg::UndoEmptyBuffer);
    IRVUndoEditData* edit = EditDataOf(RVData);
    IRVUndoControl* control = edit ? edit->GetUndoControl() : nullptr;
    Integer depth = 0;
    bool updating = false;
    // The update lock is taken once for the whole bracketed run and released on every way out.
    struct TUpdateGuard {
        IRVUndoControl* Control;
        bool& Updating;
        ~TUpdateGuard() {
            if (Updating && Control) Control->EndUpdate();
        }
    } updateGuard{control, updating};
    TRVUndoInfos* group = LastGroup();
    // A group joined with the one before it: what it put into the other list, which the group
    // that the older one puts there joins in turn (so the two are one step there too).
    bool joining = false;
    TRVUndoInfos* madeByJoined = nullptr;
    while (true) {
        const bool reformat = FReformatLock <= 0;
        ++gStepsRun;
        if (Redo)
            group->Redo(RVData, reformat);
        else
            group->Undo(RVData, reformat);
        TRVUndoList* other = edit ? edit->GetUndoList() : nullptr;
        TRVUndoInfos* made = other && other != this ? other->LastGroup() : nullptr;
        if (joining) {
            if (made && made != madeByJoined && other->Count() >= 2 && other->Groups(other->Count() - 2) == madeByJoined)
                made->JoinedWithPrevious = true;
            joining = false;
        }
        if (dynamic_cast<TRVUndoInfosEnd2*>(group)) {
            if (!updating && control) control->BeginUpdate();
            updating = true;
            ++depth;
        } else if (dynamic_cast<TRVUndoInfosBegin2*>(group) && depth > 0) {
            --depth;
        }
        const bool joined = group->JoinedWithPrevious && group->CanDelete() && !IsMarker(group);
        PopOrAdjustLast();
        if (depth == 0 && joined && Count() > 0 && !IsMarker(LastGroup())) {
            joining = true;
            madeByJoined = made;
            group = LastGroup();
            continue;
        }
        if (depth == 0) break;
        if (control) {
            if (Redo)
                RVRedoCellEditors(control);
            else
                RVUndoCellEditors(control);
        }
        if (Count() == 0) break;
        group = LastGroup();
    }
}

Cardinal RVUndoStepsRun() { return gStepsRun; }

namespace {
void drainCellEditors(IRVUndoControl* Control, bool Redo) {
    if (!Control) return;
    for (IRVUndoControl* editor = Control->GetTopLevelEditor(); editor && editor != Control;
         editor = editor->GetParentEditor()) {
        while ((Redo ? editor->RedoAction() : editor->UndoAction()) != rvutNone) {
            // A pass that runs no step changes nothing, and neither would the next: the editor
            // is read-only (a cell editor waiting for the steps just handed back to it) or its
            // change gate refuses. Its steps stay for a later Undo (Redo).
            const Cardinal before = editor->UndoStepsRun();
            if (Redo)
                editor->DoRedo(false);
            else
                editor->DoUndo(false);
            if (editor->UndoStepsRun() == before) break;
        }
    }
}
}  // namespace

void RVUndoCellEditors(IRVUndoControl* Control) { drainCellEditors(Control, false); }

void RVRedoCellEditors(IRVUndoControl* Control) { drainCellEditors(Control, true); }
