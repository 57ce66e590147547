// The primitive changes of an editor document. Each one returns without a change in its no-op
// case, then appends the record that reverses it to the list GetUndoList answers (AddInfo may
// raise: the document is still untouched then), then changes the document. None formats; those
// that may move the document's minimum width report it in FullReformat.
#include <cmath>
#include <memory>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "editing/fmxRVUndoRecords.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

const char* const kCheckpointError = "Checkpoint error";

}  // namespace

// ---------------------------------------------------------------- helpers

void TRVEditRVData::ItemLeaves(Integer ItemNo, TCustomRVItemInfo* Item, rtl::TObject* Record) {
    // Shared last step of the deletions. The document's pointers to the item are cleared first,
    // since it is about to be handed to the undo record or freed. It must be called before the
    // item is taken out of the list, while ItemNo still is its place.
    if (FActiveItem == Item) FActiveItem = nullptr;
    if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
    if (FPartialSelectedItem == Item) FPartialSelectedItem = nullptr;
    if (Record)
        Item->MovingToUndoList(ItemNo, this, Record);
    else
        FreeItem(ItemNo, false);
}

// Walks on until the next item begins a visible paragraph or the document ends. From item 2, with
// item 5 the next such start, the answer is 4. The given item itself is not tested, so it may be a
// paragraph start.
Integer TRVEditRVData::GetParaEndItemNo(Integer ItemNo) {
    while (ItemNo + 1 < ItemCount() && !IsNonHiddenParaStart(ItemNo + 1)) ++ItemNo;
    return ItemNo;
}

// Gives the range one paragraph style without recording it; Do_Para has done that before calling.
// The result tells whether at least one item changed, and FullReformat whether the change can move
// the document's minimum width.
bool TRVEditRVData::SetParaNoOfRange(Integer FirstItemNo, Integer EndItemNo, Integer ParaNo, bool& FullReformat) {
    FullReformat = false;
    const TRVCoord a = CalculateParaSectionsMinWidthDef(FirstItemNo, EndItemNo);
    bool changed = false;
    // The direction matters: an item that continues a protected paragraph looks at the style of
    // the item before it, which this loop has just dealt with.
    for (Integer i = FirstItemNo; i <= EndItemNo; ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (item->ParaNo == ParaNo) continue;
        TParaInfo* para = GetItemParaStyle(i);
        if (para && para->Options().Contains(rvpaoStyleProtect)) {
            // A protected paragraph keeps its style; an item continuing it follows only when
            // the item before it already has the new style.
            if (item->CanBeBorderStart() || i == 0 || GetItem(i - 1)->ParaNo != ParaNo) continue;
        }
        item->ParaNo = ParaNo;
        changed = true;
    }
    if (changed) {
        const TRVCoord b = CalculateParaSectionsMinWidthDef(FirstItemNo, EndItemNo);
        // Two cases call for a full format. With a DocumentWidth of 500, a new minimum of 520 no
        // longer fits, and an old minimum of 500 means that this range was holding the width,
        // which may now shrink. Going from 300 to 400 needs neither.
        FullReformat = b > DocumentWidth + kCoordTolerance || a >= DocumentWidth - kCoordTolerance;
    }
    return changed;
}

// Makes the item for the other half of a split text. The options are reset after Assign, so line
// and page flags are not inherited, and only SameAsPrev and the tag are then copied. The
// checkpoint is cleared because it can belong to one item only. The caller owns the result until
// it inserts it.
TCustomRVItemInfo* RVCloneTextItemForSplit(TCustomRVItemInfo* Item, TCustomRVData* RVData) {
    TCustomRVItemInfo* r = RVGetItemFactory()->CreateItem(Item->StyleNo >= 0 ? Item->StyleNo : 0, RVData);
    r->Assign(Item);
    r->ItemOptions = TRVItemOptions{rvioUnicode};
    r->SetSameAsPrev(Item->SameAsPrev());
    r->Tag = Item->Tag;
    r->Checkpoint = nullptr;
    return r;
}

TCustomRVItemInfo* TRVEditRVData::CreateTextItem(const TRVTag& Tag, Integer ParaNo, Integer StyleNo, bool SameAsPrev,
    bool BR) {
    // The factory is asked for style 0 when StyleNo is negative, so a text item is made in that
    // case too. The real number is stored right afterwards.
    TCustomRVItemInfo* item = RVGetItemFactory()->CreateItem(StyleNo >= 0 ? StyleNo : 0, this);
    item->StyleNo = StyleNo;
    item->ParaNo = ParaNo;
    // SameAsPrev first, so that a true BR wins.
    item->SetSameAsPrev(SameAsPrev);
    item->SetBR(BR);
    item->Tag = Tag;
    return item;
}

TCustomRVItemInfo* TRVEditRVData::CreateTextItemFrom(const TRVTag& Tag, TCustomRVItemInfo* Source, bool SameAsPrev,
    bool BR) {
    TCustomRVItemInfo* item = RVGetItemFactory()->CreateItem(Source->StyleNo >= 0 ? Source->StyleNo : 0, this);
    // Assign has to come first, because the options, the line start and the tag that follow are
    // meant to replace what it copied from Source. The checkpoint of Source is left to
    // Do_InsertItem's handling of the item.
    item->Assign(Source);
    item->ItemOptions = TRVItemOptions{rvioUnicode};
    item->SetSameAsPrev(SameAsPrev);
    item->SetBR(BR);
    item->Tag = Tag;
    return item;
}

TCustomRVItemInfo* TRVEditRVData::InsertNewTextItem(const TRVUnicodeString& s, Integer ItemNo, const TRVTag& Tag,
    Integer ParaNo, Integer StyleNo, bool SameAsPrev, bool BR, bool& FullReformat) {
    TCustomRVItemInfo* item = CreateTextItem(Tag, ParaNo, StyleNo, SameAsPrev, BR);
    // Do_InsertItem takes the text by reference and not as a constant, so it is given a copy.
    // Afterwards the item belongs to the document, and the returned pointer is only for looking at
    // it.
    TRVUnicodeString text = s;
    Do_InsertItem(ItemNo, text, item, false, FullReformat);
    return item;
}

TCustomRVItemInfo* TRVEditRVData::InsertNewTextItemFrom(const TRVUnicodeString& s, Integer ItemNo, const TRVTag& Tag,
    TCustomRVItemInfo* Source, bool SameAsPrev, bool BR, bool& FullReformat) {
    TCustomRVItemInfo* item = CreateTextItemFrom(Tag, Source, SameAsPrev, BR);
    TRVUnicodeString text = s;
    Do_InsertItem(ItemNo, text, item, false, FullReformat);
    return item;
}

void TRVEditRVData::InsertEmptyTextItem(Integer ItemNo, const TRVTag& Tag, Integer ParaNo, Integer StyleNo,
    bool SameAsPrev, bool BR) {
    // The report on the minimum width ends here; this method does not pass it to its caller.
    bool fr = false;
    InsertNewTextItem(TRVUnicodeString(), ItemNo, Tag, ParaNo, StyleNo, SameAsPrev, BR, fr);
}

// ---------------------------------------------------------------- items

void TRVEditRVData::Do_InsertItem(Integer ItemNo, TRVUnicodeString& s, TCustomRVItemInfo* item, bool FromUndo,
    bool& FullReformat) {
    FullReformat = false;
    // ItemNo may equal the item count, which appends at the end. The test runs before the record
    // is made, so a refused call leaves both the undo list and the document alone.
    if (!item || ItemNo < 0 || ItemNo > ItemCount()) RaiseUndoError();
    TRVUndoInsertItemInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoInsertItemInfo>();
        r->ItemNo = ItemNo;
        // Append takes over the record and answers a plain pointer to it. It is kept because the
        // last affected item is known only after the insertion; it stays null when nothing is
        // being recorded.
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    // The checkpoint is added back through Do_AddCP once the item is in place.
    std::unique_ptr<TRVCPInfo> cp(item->Checkpoint);
    item->Checkpoint = nullptr;
    if (cp) cp->ItemInfo = nullptr;
    // The calls on the item follow its way into the document: Inserting runs while it is still
    // outside the list, MovingFromUndoList and Inserted once ItemNo is its place.
    item->Inserting(this, s, true);
    Items()->InsertObject(ItemNo, s, item);
    if (FromUndo) item->MovingFromUndoList(ItemNo, this);
    item->Inserted(this, ItemNo);
    DoOnAddSpecialItem(ItemNo);
    if (item->CanBeBorderStart() && ItemNo + 1 < ItemCount() && !GetItem(ItemNo + 1)->CanBeBorderStart()) {
        // The item now starts the paragraph it was put into: the rest of it takes its style.
        const Integer e = GetParaEndItemNo(ItemNo);
        if (ui) ui->LastAffectedItemNo = e;
        // Inserting a paragraph start as item 3 in front of the continuing items 4 and 5 gives e =
        // 5, and items 4 to 5 take the new item's style. Do_Para records that separately, with the
        // old style of each item.
        Do_Para(ItemNo + 1, e, item->ParaNo, FullReformat);
    }
    if (cp) {
        // Do_AddCP makes its own undo record. The pointer is released only after it has returned,
        // so if it throws the checkpoint is freed here and not lost.
        Do_AddCP(ItemNo, cp.get());
        cp.release();
    }
}

// First half of inserting several items: it writes the record while the document is still
// unchanged. The caller puts the items in and then calls Do_InsertItems_2 with the returned
// pointer, which is null when nothing was recorded.
TRVUndoInsertItemsInfo* TRVEditRVData::Do_InsertItems_1(Integer ItemNo, Integer Count) {
    if (Count == 0) return nullptr;
    TRVUndoList* list = GetUndoList();
    if (!list) return nullptr;
    auto r = std::make_unique<TRVUndoInsertItemsInfo>();
    r->ItemNo = ItemNo;
    r->Count = Count;
    return Append(list, std::move(r), GetUndoEditor());
}

void TRVEditRVData::Do_InsertItems_2(Integer ItemNo, Integer Count, TRVUndoInsertItemsInfo* ui, bool& FullReformat) {
    FullReformat = false;
    if (Count == 0) return;
    const Integer last = ItemNo + Count - 1;
    if (last + 1 < ItemCount() && !IsNonHiddenParaStart(last + 1)) {
        const Integer e = GetParaEndItemNo(last);
        if (ui) ui->LastAffectedItemNo = e;
        // With ItemNo 3 and Count 4 the last new item is 6. If items 7 and 8 continue its
        // paragraph, the range 6 to 8 takes the style of item 6. A paragraph start right behind
        // the new items needs no such change, and the record then says -1.
        Do_Para(last, e, GetItem(last)->ParaNo, FullReformat);
    } else if (ui) {
        ui->LastAffectedItemNo = -1;
    }
    for (Integer i = ItemNo; i <= last; ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        std::unique_ptr<TRVCPInfo> cp(item->Checkpoint);
        if (!cp) continue;
        // Do_AddCP throws when the item already has a checkpoint, so the one that came with the
        // item is detached before it is added. This way it is counted and gets its own undo
        // record.
        item->Checkpoint = nullptr;
        cp->ItemInfo = nullptr;
        Do_AddCP(i, cp.get());
        cp.release();
    }
}

void TRVEditRVData::Do_InsertItems(Integer ItemNo, TRVItemList* sl, bool FromUndo, bool& FullReformat) {
    FullReformat = false;
    if (!sl || sl->Count() == 0) return;
    if (ItemNo < 0 || ItemNo > ItemCount()) RaiseUndoError();
    const Integer count = sl->Count();
    TRVUndoInsertItemsInfo* ui = Do_InsertItems_1(ItemNo, count);
    // The list holds the items last first: each goes in at ItemNo itself.
    for (Integer i = 0; i < count; ++i) {
        // For a list holding C, B, A and ItemNo 5, C goes in at 5, B pushes it to 6, and A pushes
        // both on, which leaves A, B, C at 5, 6 and 7.
        TCustomRVItemInfo* item = sl->GetObject(i);
        TRVUnicodeString s = item->ItemText;
        item->Inserting(this, s, true);
        Items()->InsertObject(ItemNo, s, item);
        // The document has the item from here on, so its entry is emptied and the final Clear
        // finds no items left in the list.
        sl->Put(i, nullptr);
        if (FromUndo) item->MovingFromUndoList(ItemNo, this);
        item->Inserted(this, ItemNo);
        DoOnAddSpecialItem(ItemNo);
    }
    sl->Clear();
    Do_InsertItems_2(ItemNo, count, ui, FullReformat);
}

void TRVEditRVData::Do_DeleteItem(Integer ItemNo, bool& FullReformat) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    // Exact equality: the deleted item set the document width.
    FullReformat = DocumentWidth == CalculateMinItemWidthPlusEx(ItemNo);
    // The checkpoint is deleted as a step of its own and before the item. Undoing runs through the
    // records backwards, so the item is back in place by the time its checkpoint is added again.
    if (GetItem(ItemNo)->Checkpoint) Do_DeleteCP(ItemNo);
    TCustomRVItemInfo* item = GetItem(ItemNo);
    TRVUndoDeleteItemInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoDeleteItemInfo>();
        r->ItemNo = ItemNo;
        r->s = item->ItemText;
        ui = Append(list, std::move(r), GetUndoEditor());
        // The record gets the item only once it is in the list. If Append raises, the record is
        // freed without an item and the document still has it.
        ui->Item = item;
    }
    ItemLeaves(ItemNo, item, ui);
    Items()->Delete(ItemNo);
}

void TRVEditRVData::Do_DeleteItems(Integer StartItemNo, Integer EndItemNo, bool& FullReformat) {
    FullReformat = false;
    if (EndItemNo < StartItemNo) return;
    if (StartItemNo < 0 || EndItemNo >= ItemCount()) RaiseUndoError();
    FullReformat = DocumentWidth == CalculateMinItemsWidthPlusEx(StartItemNo, EndItemNo);
    // All checkpoints go before the record of the items is made, for the same reason as in
    // Do_DeleteItem. Item numbers do not move yet, as nothing is taken out in this loop.
    for (Integer i = EndItemNo; i >= StartItemNo; --i)
        if (GetItem(i)->Checkpoint) Do_DeleteCP(i);
    TRVUndoDeleteItemsInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoDeleteItemsInfo>();
        r->StartItemNo = StartItemNo;
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    // Working backwards keeps the lower numbers valid while items disappear. It also fills the
    // record last item first, which is the order Do_InsertItems expects in its list.
    for (Integer i = EndItemNo; i >= StartItemNo; --i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (ui) ui->List->AddObject(item->ItemText, item);
        ItemLeaves(i, item, ui);
        Items()->Delete(i);
    }
}

void TRVEditRVData::Do_ReplaceItem(Integer ItemNo, TCustomRVItemInfo* item) {
    if (!item || ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* old = GetItem(ItemNo);
    TRVUndoReplaceItemInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoReplaceItemInfo>();
        r->ItemNo = ItemNo;
        r->s = old->ItemText;
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    // Assign would overwrite the style number, and that is the one thing the new item is meant to
    // keep. Everything else, down to text, tag and draw item number, is taken from the old item.
    const Integer styleNo = item->StyleNo;
    item->Assign(old);
    item->StyleNo = styleNo;
    item->DrawItemNo = old->DrawItemNo;
    item->Tag = old->Tag;
    item->ItemOptions = old->ItemOptions;
    item->JumpID = old->JumpID;
    item->ItemText = old->ItemText;
    // The checkpoint moves over together with its pointer back to the item. It is cleared in the
    // old item, which would otherwise share it with the new one while waiting in the undo record
    // or being destroyed.
    item->Checkpoint = old->Checkpoint;
    if (item->Checkpoint) item->Checkpoint->ItemInfo = item;
    old->Checkpoint = nullptr;
    old->Tag.clear();
    if (FCaptureMouseItem == old) FCaptureMouseItem = nullptr;
    // The active item continues as the new object, but mouse capture and partial selection are
    // dropped, since they refer to the object that leaves.
    if (FActiveItem == old) FActiveItem = item;
    if (FPartialSelectedItem == old) FPartialSelectedItem = nullptr;
    Items()->SetObject(ItemNo, item);
    if (ui)
        ui->Item = old;
    else
        DestroyItem(old, false);
}

// Unlike Do_ReplaceItem, the new item keeps its own content and style number. From the old one it
// takes its place in the document: paragraph style, options, jump number, draw item number and
// checkpoint. The text is the one passed in s.
void TRVEditRVData::Do_ModifyItem(Integer ItemNo, const TRVUnicodeString& s, TCustomRVItemInfo* item) {
    if (!item || ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* old = GetItem(ItemNo);
    TRVUndoModifyItemInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoModifyItemInfo>();
        r->ItemNo = ItemNo;
        r->s = old->ItemText;
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    item->Checkpoint = old->Checkpoint;
    if (item->Checkpoint) item->Checkpoint->ItemInfo = item;
    old->Checkpoint = nullptr;
    item->ParaNo = old->ParaNo;
    item->ItemOptions = old->ItemOptions;
    item->JumpID = old->JumpID;
    item->DrawItemNo = old->DrawItemNo;
    item->TransferProperties(old, this);
    if (FActiveItem == old) FActiveItem = item;
    // Here the partial selection passes to the new item, where Do_ReplaceItem gives it up. Mouse
    // capture ends in both.
    if (FPartialSelectedItem == old) FPartialSelectedItem = item;
    if (FCaptureMouseItem == old) FCaptureMouseItem = nullptr;
    Items()->SetObject(ItemNo, item);
    item->ItemText = s;
    if (ui)
        ui->Item = old;
    else
        DestroyItem(old, false);
}

void TRVEditRVData::Do_InsertSubstring(Integer ItemNo, Integer Index, const TRVUnicodeString& s) {
    if (s.empty()) return;
    if (ItemNo < 0 || ItemNo >= ItemCount() || GetItem(ItemNo)->StyleNo < 0) RaiseUndoError();
    TRVUnicodeString text = GetItemText(ItemNo);
    // Index counts from 1, and one past the end is allowed and appends. Putting "XY" at index 3 of
    // "abcd" gives "abXYcd".
    if (Index < 1 || Index > static_cast<Integer>(text.size()) + 1) RaiseUndoError();
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoInsertSubstringInfo>();
        r->ItemNo = ItemNo;
        r->Index = Index;
        // Position and length are enough to reverse an insertion, so the inserted text is not
        // stored.
        r->Length = static_cast<Integer>(s.size());
        Append(list, std::move(r), GetUndoEditor());
    }
    text.insert(static_cast<size_t>(Index - 1), s);
    // The action is announced before SetItemText, so the item still has its old text then, while
    // the new one is passed beside it.
    ItemAction(rviaTextModifying, GetItem(ItemNo), text, this);
    SetItemText(ItemNo, text);
}

// Index counts from 1. A negative length, or one that is too large, is cut to what remains: for
// "abcdef" with index 5 and length 10 it becomes 2, and "ef" goes.
void TRVEditRVData::Do_DeleteSubstring(Integer ItemNo, Integer Index, Integer ALength) {
    if (ALength == 0) return;
    if (ItemNo < 0 || ItemNo >= ItemCount() || GetItem(ItemNo)->StyleNo < 0) RaiseUndoError();
    TRVUnicodeString text = GetItemText(ItemNo);
    const Integer len = static_cast<Integer>(text.size());
    if (Index < 1 || Index > len + 1) RaiseUndoError();
    // -1 (or more than remains) means: up to the end of the text.
    if (ALength < 0 || ALength > len - Index + 1) ALength = len - Index + 1;
    // An index one past the end is valid but leaves nothing to delete. It returns here, so no
    // empty record gets into the undo list.
    if (ALength == 0) return;
    const TRVUnicodeString removed = text.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(ALength));
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoDeleteSubstringInfo>();
        r->ItemNo = ItemNo;
        r->Index = Index;
        r->s = removed;
        Append(list, std::move(r), GetUndoEditor());
    }
    text.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(ALength));
    ItemAction(rviaTextModifying, GetItem(ItemNo), text, this);
    SetItemText(ItemNo, text);
}

void TRVEditRVData::Do_ChangeText(Integer ItemNo, const TRVUnicodeString& s, bool AllowEvent) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    // Setting the same text again is no change and leaves no record. AllowEvent is stored with the
    // old text, and it decides below whether the change is announced to the item.
    if (GetItemText(ItemNo) == s) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoChangeTextInfo>();
        r->ItemNo = ItemNo;
        r->AllowEvent = AllowEvent;
        r->s = GetItemText(ItemNo);
        Append(list, std::move(r), GetUndoEditor());
    }
    TRVUnicodeString text = s;
    if (AllowEvent) ItemAction(rviaTextModifying, GetItem(ItemNo), text, this);
    SetItemText(ItemNo, text);
}

// Joins an item with the one after it, using only other primitives, which write all the undo
// records. A number without a following item is ignored quietly instead of raising the undo error.
void TRVEditRVData::Do_Concate(Integer FirstItemNo) {
    const Integer n = FirstItemNo + 1;
    if (FirstItemNo < 0 || n >= ItemCount()) return;
    bool fr = false;
    TCustomRVItemInfo* first = GetItem(FirstItemNo);
    TCustomRVItemInfo* second = GetItem(n);
    const bool tagsArePChars = GetOptions().Contains(rvoTagsArePChars);
    // 1. An empty second item goes.
    if (second->StyleNo >= 0 && GetItemText(n).empty()) {
        Do_DeleteItem(n, fr);
        return;
    }
    // 2. An empty first item: the second takes over its line start and its checkpoint.
    if (first->StyleNo >= 0 && GetItemText(FirstItemNo).empty()) {
        if (first->SameAsPrev()) {
            // The second item is prepared while the first still stands before it: it takes the
            // line start, the line break flag and the text flow flags, and only then is the first
            // deleted. Do_BR and Do_ClearTextFlow would do nothing on a continuing item, so they
            // follow Do_NewLine and only in the other branch.
            Do_NewLine(n, true, first->ParaNo, fr);
        } else {
            Do_NewLine(n, false, first->ParaNo, fr);
            Do_BR(n, first->BR(), fr);
            Do_ClearTextFlow(n, first->ClearLeft(), first->ClearRight());
        }
        if (first->Checkpoint && !second->Checkpoint) {
            // A copy is needed because deleting the first item also deletes its checkpoint. If
            // both items have one, the item that stays keeps its own.
            std::unique_ptr<TRVCPInfo> cp(first->Checkpoint->CreateCopy(tagsArePChars));
            Do_AddCP(n, cp.get());
            cp.release();
        }
        Do_DeleteItem(FirstItemNo, fr);
        return;
    }
    // 3. Only text joins text.
    if (first->StyleNo < 0 || second->StyleNo < 0) return;
    // 4. The second item's text goes to the end of the first.
    Do_InsertSubstring(FirstItemNo, static_cast<Integer>(GetItemText(FirstItemNo).size()) + 1, GetItemText(n));
    if (second->Checkpoint && !first->Checkpoint) {
        std::unique_ptr<TRVCPInfo> cp(second->Checkpoint->CreateCopy(tagsArePChars));
        Do_AddCP(FirstItemNo, cp.get());
        cp.release();
    }
    Do_DeleteItem(n, fr);
}

// ---------------------------------------------------------------- paragraph structure

bool TRVEditRVData::Do_Para(Integer FirstItemNo, Integer EndItemNo, Integer ParaNo, bool& FullReformat) {
    FullReformat = false;
    if (EndItemNo < FirstItemNo) return false;
    if (FirstItemNo < 0 || EndItemNo >= ItemCount()) RaiseUndoError();
    bool differs = false;
    // The loop stops at the first item with another style. If there is none, the method returns
    // before making a record.
    for (Integer i = FirstItemNo; i <= EndItemNo && !differs; ++i) differs = GetItem(i)->ParaNo != ParaNo;
    if (!differs) return false;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoParaListInfo>();
        r->StartItemNo = FirstItemNo;
        // The old styles are stored item by item, because the range may have had several of them
        // before it gets a single one.
        for (Integer i = FirstItemNo; i <= EndItemNo; ++i) r->List.Add(GetItem(i)->ParaNo);
        Append(list, std::move(r), GetUndoEditor());
    }
    // The answer is also false when styles differed but every such item was held back by style
    // protection.
    return SetParaNoOfRange(FirstItemNo, EndItemNo, ParaNo, FullReformat);
}

// Gives each item a style of its own: a list of three with FirstItemNo 4 serves items 4 to 6.
// Unlike Do_Para it does not look at style protection.
bool TRVEditRVData::Do_ParaList(Integer FirstItemNo, TRVIntegerList* ParaList, bool& FullReformat) {
    FullReformat = false;
    if (!ParaList || ParaList->Count() == 0) return false;
    if (FirstItemNo < 0 || FirstItemNo + ParaList->Count() > ItemCount()) RaiseUndoError();
    const Integer last = FirstItemNo + ParaList->Count() - 1;
    bool differs = false;
    for (Integer i = FirstItemNo; i <= last && !differs; ++i) differs = GetItem(i)->ParaNo != ParaList->Get(i - FirstItemNo);
    if (!differs) return false;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoParaListInfo>();
        r->StartItemNo = FirstItemNo;
        for (Integer i = FirstItemNo; i <= last; ++i) r->List.Add(GetItem(i)->ParaNo);
        Append(list, std::move(r), GetUndoEditor());
    }
    // The minimum width is taken on both sides of the change, because either a wider new value or
    // an old one that held the document width may call for a full format.
    const TRVCoord a = CalculateParaSectionsMinWidthDef(FirstItemNo, last);
    for (Integer i = FirstItemNo; i <= last; ++i) GetItem(i)->ParaNo = ParaList->Get(i - FirstItemNo);
    const TRVCoord b = CalculateParaSectionsMinWidthDef(FirstItemNo, last);
    FullReformat = WidthChangeNeedsFullFormat(a, b, DocumentWidth);
    return true;
}

void TRVEditRVData::Do_NewLine(Integer ItemNo, bool SameAsPrev, Integer ParaNo, bool& FullReformat) {
    FullReformat = false;
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->GetBoolValue(rvbpFullWidth)) return;
    // Asking for a line start where there already is one does nothing. A request to join goes on
    // even for a continuing item. Full-width items have been left out just above.
    if (!SameAsPrev && !item->SameAsPrev()) return;
    const bool wasSameAsPrev = item->SameAsPrev();
    const Integer wasParaNo = item->ParaNo;
    bool frBR = false, frPara = false;
    if (SameAsPrev) {
        // The line break flag must be cleared while the item still begins a line, since Do_BR
        // ignores continuing items. It writes its own record ahead of the one for the line start.
        Do_BR(ItemNo, false, frBR);
        // The item's own page break goes with its line start. Not through Do_PageBreak: behind a
        // list marker that would clear the marker's break, the break of the paragraph the item
        // joins, and leave the item's own to be dropped unrecorded by SetSameAsPrev.
        if (item->PageBreakBefore()) {
            if (TRVUndoList* list = GetUndoList()) {
                auto r = std::make_unique<TRVUndoPageBreakInfo>();
                r->ItemNo = ItemNo;
                r->WasPageBreak = true;
                Append(list, std::move(r), GetUndoEditor());
            }
            item->SetPageBreakBefore(false);
        }
    }
    Integer e = -1;
    // This finds the rest of the item's paragraph, which has to change style with it. For item 5
    // with 6 and 7 continuing and 8 starting anew, e is 7; with nothing continuing it stays -1 and
    // only the item itself is affected.
    if (ItemNo + 1 < ItemCount() && !GetItem(ItemNo + 1)->CanBeBorderStart()) e = GetParaEndItemNo(ItemNo + 1);
    // Recorded after the flags of the item were cleared, so that undoing restores the line start
    // first and the flags (which a continuing item cannot carry) after it.
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoNewLineInfo>();
        r->ItemNo = ItemNo;
        r->WasSameAsPrev = wasSameAsPrev;
        r->WasParaNo = wasParaNo;
        r->LastAffectedItemNo = e;
        Append(list, std::move(r), GetUndoEditor());
    }
    const Integer last = e < 0 ? ItemNo : e;
    // An item that joins takes the style of the item before it, and ParaNo is ignored. Item 0 has
    // none before it and keeps its style. For a new line start, a ParaNo of -1 also means that the
    // style stays.
    if (SameAsPrev && ItemNo > 0)
        Do_Para(ItemNo, last, GetItem(ItemNo - 1)->ParaNo, frPara);
    else if (!SameAsPrev && ParaNo != -1)
        Do_Para(ItemNo, last, ParaNo, frPara);
    GetItem(ItemNo)->SetSameAsPrev(SameAsPrev);
    FullReformat = frBR || frPara;
}

void TRVEditRVData::Do_BR(Integer ItemNo, bool BR, bool& FullReformat) {
    FullReformat = false;
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // Only an item that begins a line can carry this flag, so a continuing one is left alone, and
    // so is a full-width item.
    if (item->SameAsPrev() || item->BR() == BR || item->GetBoolValue(rvbpFullWidth)) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoBRInfo>();
        r->ItemNo = ItemNo;
        r->WasBR = item->BR();
        Append(list, std::move(r), GetUndoEditor());
    }
    const TRVCoord a = CalculateMinItemWidthPlusEx(ItemNo);
    item->SetBR(BR);
    const TRVCoord b = CalculateMinItemWidthPlusEx(ItemNo);
    FullReformat = WidthChangeNeedsFullFormat(a, b, DocumentWidth);
}

void TRVEditRVData::Do_PageBreak(Integer ItemNo, bool PageBreak, bool Exact) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    // A list paragraph's page break sits on its marker.
    if (!Exact && ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == rvsListMarker) --ItemNo;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (PageBreak == (item->SameAsPrev() || item->PageBreakBefore())) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoPageBreakInfo>();
        r->ItemNo = ItemNo;
        r->WasPageBreak = item->PageBreakBefore();
        Append(list, std::move(r), GetUndoEditor());
    }
    item->SetPageBreakBefore(PageBreak);
}

void TRVEditRVData::Do_ClearTextFlow(Integer ItemNo, bool Left, bool Right) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    // The marker at the head of a list paragraph carries these flags too, so a call for the item
    // behind it is moved to the marker. There is no exact mode here as in Do_PageBreak.
    if (ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == rvsListMarker) --ItemNo;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->SameAsPrev() || (item->ClearLeft() == Left && item->ClearRight() == Right)) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoClearTextFlowInfo>();
        // One record holds both old flags, even when only one side changes, because both are set
        // together below.
        r->ItemNo = ItemNo;
        r->WasClearLeft = item->ClearLeft();
        r->WasClearRight = item->ClearRight();
        Append(list, std::move(r), GetUndoEditor());
    }
    item->SetClearLeft(Left);
    item->SetClearRight(Right);
}

// ---------------------------------------------------------------- styles, tags, properties

void TRVEditRVData::Do_StyleNo(Integer ItemNo, Integer StyleNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // A negative StyleNo marks a non-text item, and changing it would make the item pass for
    // another kind. Such items are skipped without an error; the style of their text goes through
    // Do_AssociatedTextStyleNo.
    if (item->StyleNo < 0 || item->StyleNo == StyleNo) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoStyleNoInfo>();
        r->ItemNo = ItemNo;
        r->WasStyleNo = item->StyleNo;
        Append(list, std::move(r), GetUndoEditor());
    }
    item->StyleNo = StyleNo;
}

void TRVEditRVData::Do_AssociatedTextStyleNo(Integer ItemNo, Integer TextStyleNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->AssociatedTextStyleNo() == TextStyleNo) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoAssociatedTextStyleNoInfo>();
        r->ItemNo = ItemNo;
        r->WasStyleNo = item->AssociatedTextStyleNo();
        Append(list, std::move(r), GetUndoEditor());
    }
    item->SetAssociatedTextStyleNo(TextStyleNo);
}

void TRVEditRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo* Item, Integer NewStyleNo) {
    // This method is given an item and not a number, and it chooses the undo list as its target
    // itself. If the item is not found in this document, no record is made, but the base class
    // still changes the style.
    UndoDest = udUndo;
    TRVUndoList* list = GetUndoList();
    const Integer itemNo = Item ? GetItemNo(Item) : -1;
    if (list && itemNo >= 0) {
        // Text items record their own style number and all others the number of their associated
        // text style. The second record class derives from the first, so one pointer serves both
        // and the common fields are filled once below.
        TRVUndoStyleNoInfo* r;
        if (Item->StyleNo >= 0) {
            r = new TRVUndoStyleNoInfo();
            r->WasStyleNo = Item->StyleNo;
        } else {
            r = new TRVUndoAssociatedTextStyleNoInfo();
            r->WasStyleNo = Item->AssociatedTextStyleNo();
        }
        r->Action = rvuStyleNo;
        r->ItemNo = itemNo;
        list->AddInfoIfPossible(r, GetUndoEditor());
    }
    TRodoVudaRVData::ModifyStyleNoByTemplate(Item, NewStyleNo);
}

bool TRVEditRVData::Do_Tag(Integer ItemNo, const TRVTag& Tag, bool AssignAsIs) {
    (void)AssignAsIs;  // tags are strings: a copy and the value itself are the same
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->Tag == Tag) return false;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoTagInfo>();
        r->ItemNo = ItemNo;
        r->WasTag = item->Tag;
        // The option is stored with the old tag, so the record keeps the setting that was in force
        // when the tag was changed.
        r->TagsArePChars = GetOptions().Contains(rvoTagsArePChars);
        Append(list, std::move(r), GetUndoEditor());
    }
    item->Tag = Tag;
    return true;
}

void TRVEditRVData::Do_ChangeVAlign(Integer ItemNo, TRVVAlign VAlign) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    auto* item = dynamic_cast<TRVRectItemInfo*>(GetItem(ItemNo));
    // Only items with a rectangle have a vertical alignment. Another kind of item raises an error
    // here, before a record is made.
    if (!item) throw rtl::Exception(std::string_view("Invalid class typecast"));
    if (item->VAlign == VAlign) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoChangeVAlignInfo>();
        r->ItemNo = ItemNo;
        r->VAlign = item->VAlign;
        Append(list, std::move(r), GetUndoEditor());
    }
    item->VAlign = VAlign;
}

void TRVEditRVData::Do_ExtraIntProperty(Integer ItemNo, Integer Prop, Integer Value, TRVReformatType ReformatType) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    Integer old = 0;
    // An item that does not know the property answers false and is left alone, just like one that
    // already has the value. ReformatType is not used for the change itself but only stored in the
    // record.
    if (!GetItem(ItemNo)->GetExtraIntPropertyEx(Prop, old) || old == Value) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoExtraIntProperty>();
        r->ItemNo = ItemNo;
        r->OldValue = old;
        r->Prop = Prop;
        r->ReformatType = ReformatType;
        Append(list, std::move(r), GetUndoEditor());
    }
    SetItemExtraIntPropertyEx(ItemNo, Prop, Value);
}

void TRVEditRVData::Do_ExtraStrProperty(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value,
    TRVReformatType ReformatType) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    TRVUnicodeString old;
    if (!GetItem(ItemNo)->GetExtraStrPropertyEx(Prop, old) || old == Value) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoExtraStrProperty>();
        r->ItemNo = ItemNo;
        r->OldValue = old;
        r->Prop = Prop;
        r->ReformatType = ReformatType;
        Append(list, std::move(r), GetUndoEditor());
    }
    SetItemExtraStrPropertyEx(ItemNo, Prop, Value);
}

// Writes a record and changes nothing in the document; without an undo list it has nothing to do.
// Opening is stored so that the two ends of a group of modifications can be told apart.
void TRVEditRVData::Do_ItemModifyTerminator(Integer ItemNo, bool Opening) {
    TRVUndoList* list = GetUndoList();
    if (!list) return;
    auto r = std::make_unique<TRVUndoModifyItemTerminator>();
    r->ItemNo = ItemNo;
    r->Opening = Opening;
    Append(list, std::move(r), GetUndoEditor());
}

// Like the terminator, this only leaves a record: the range and the two format options are stored,
// and nothing is formatted now.
void TRVEditRVData::Do_ReformateRange(Integer StartNo, Integer EndNo, bool SuperReformat, bool SubDocuments) {
    TRVUndoList* list = GetUndoList();
    if (!list) return;
    auto r = std::make_unique<TRVUndoReformateRange>();
    r->ItemNo = StartNo;
    r->LastAffectedItemNo = EndNo;
    r->SuperReformat = SuperReformat;
    r->SubDocuments = SubDocuments;
    Append(list, std::move(r), GetUndoEditor());
}

// ---------------------------------------------------------------- document-wide

void TRVEditRVData::Do_SetIntProperty(TRVIntProperty Prop, Integer Value) {
    // The property belongs to the control and not to the document, so without a control there is
    // neither a value to change nor one to record.
    if (!FRodoVuda) return;
    const Integer old = FRodoVuda->GetIntProperty(Prop);
    if (old == Value) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoEditorIntProp>();
        r->Prop = Prop;
        r->OldValue = old;
        Append(list, std::move(r), GetUndoEditor());
    }
    FRodoVuda->SetIntProperty(Prop, Value);
}

void TRVEditRVData::Do_SetStrProperty(TRVStrProperty Prop, const TRVUnicodeString& Value) {
    if (!FRodoVuda) return;
    const TRVUnicodeString old = FRodoVuda->GetStrProperty(Prop);
    if (old == Value) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoEditorStrProp>();
        r->Prop = Prop;
        r->OldValue = old;
        Append(list, std::move(r), GetUndoEditor());
    }
    FRodoVuda->SetStrProperty(Prop, Value);
}

void TRVEditRVData::Do_SetFloatProperty(TRVFloatProperty Prop, TRVLength Value) {
    if (!FRodoVuda) return;
    const TRVLength old = FRodoVuda->GetFloatProperty(Prop);
    // Floating point values are compared with a tiny margin: a difference of at most 1e-20 counts
    // as no change and leaves no record.
    if (std::fabs(old - Value) <= 1e-20L) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoEditorFloatProp>();
        r->Prop = Prop;
        r->OldValue = old;
        Append(list, std::move(r), GetUndoEditor());
    }
    FRodoVuda->SetFloatProperty(Prop, Value);
}

void TRVEditRVData::Do_SetBackgroundIntProperty(TRVBackgroundPropertyId Prop, Integer Value) {
    // The background belongs to the control of the outermost document, so a call from a nested
    // document changes the same one. If there is no such control or it has no background, nothing
    // happens.
    auto* root = dynamic_cast<TRodoVudaRVData*>(GetAbsoluteRootData());
    TRVBackgroundProperties* back =
        root && root->RodoVuda() ? root->RodoVuda()->BackgroundProperties() : nullptr;
    if (!back) return;
    const Integer old = back->GetPropertyValue(Prop);
    if (old == Value) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoBackgroundProperty>();
        r->Prop = Prop;
        r->OldValue = old;
        Append(list, std::move(r), GetUndoEditor());
    }
    back->SetPropertyValue(Prop, Value);
}

void TRVEditRVData::Do_ChangeAllParas(const TRVIntegerList* ParaMapList, TCustomRVData* SubDoc, TRVUndoList* List,
    const TRVIntegerList* NewIndices) {
    if (!SubDoc) return;
    TRVUndoChangeAllParasInfo* ui = nullptr;
    // The list comes from the caller instead of GetUndoList, and a null list means that the change
    // is not recorded. The record names the subdocument that is changed.
    if (List) {
        auto r = std::make_unique<TRVUndoChangeAllParasInfo>();
        r->SubDoc = SubDoc;
        ui = Append(List, std::move(r), GetUndoEditor());
    }
    Integer index = 0;
    // The record is already in the list when its Indices are handed over, so what the call puts
    // into them is stored there directly. Do_ChangeAllTextStyles works in the same way.
    SubDoc->ChangeParagraphStyles(ParaMapList, NewIndices, ui ? &ui->Indices : nullptr, index);
}

void TRVEditRVData::Do_ChangeAllTextStyles(const TRVIntegerList* StyleMapList, TCustomRVData* SubDoc,
    TRVUndoList* List, const TRVIntegerList* NewIndices) {
    if (!SubDoc) return;
    TRVUndoChangeAllTextStyleInfo* ui = nullptr;
    if (List) {
        auto r = std::make_unique<TRVUndoChangeAllTextStyleInfo>();
        r->SubDoc = SubDoc;
        ui = Append(List, std::move(r), GetUndoEditor());
    }
    Integer index = 0;
    SubDoc->ChangeTextStyles(StyleMapList, NewIndices, ui ? &ui->Indices : nullptr, index);
}

// ---------------------------------------------------------------- checkpoints

void TRVEditRVData::Do_AddCP(Integer ItemNo, TRVCPInfo* Checkpoint) {
    // The number -1 is valid here and in the two methods below: it stands for NotAddedCP, the
    // checkpoint that no item holds yet. There is room for one in each place, and a second one
    // raises an error.
    if (ItemNo < -1 || ItemNo >= ItemCount()) RaiseUndoError();
    if (ItemNo == -1 ? NotAddedCP != nullptr : GetItem(ItemNo)->Checkpoint != nullptr)
        throw ERodoVudaError(kCheckpointError);
    if (!Checkpoint) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoAddCPInfo>();
        r->ItemNo = ItemNo;
        // Everything that can raise before the change lies above the linking. After an error the
        // checkpoint is still unlinked and belongs to the caller, which is why callers release
        // their pointer only after the return.
        Append(list, std::move(r), GetUndoEditor());
    }
    Checkpoint->Next = Checkpoint->Prev = nullptr;
    ++CPCount;
    if (ItemNo == -1) {
        Checkpoint->ItemInfo = nullptr;
        NotAddedCP = Checkpoint;
        return;
    }
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // The item and the checkpoint point at each other, and both pointers are set before
    // UpdateCPPos is called with the item's number.
    Checkpoint->ItemInfo = item;
    item->Checkpoint = Checkpoint;
    UpdateCPPos(Checkpoint, ItemNo);
}

void TRVEditRVData::Do_DeleteCP(Integer ItemNo) {
    if (ItemNo < -1 || ItemNo >= ItemCount()) RaiseUndoError();
    TRVCPInfo* cp = ItemNo == -1 ? NotAddedCP : GetItem(ItemNo)->Checkpoint;
    // Deleting where there is no checkpoint is an error and not a quiet no-op, so callers test for
    // one first.
    if (!cp) throw ERodoVudaError(kCheckpointError);
    TRVUndoDeleteCPInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoDeleteCPInfo>();
        r->ItemNo = ItemNo;
        r->TagsArePChars = GetOptions().Contains(rvoTagsArePChars);
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    if (ItemNo == -1) {
        NotAddedCP = nullptr;
        // This branch does not go through UnlinkCheckpoint, so it lowers the count itself,
        // matching the increase in Do_AddCP.
        --CPCount;
    } else {
        UnlinkCheckpoint(cp, true);
        GetItem(ItemNo)->Checkpoint = nullptr;
    }
    // The links are cleared before the checkpoint is handed over, so the one in the undo record
    // does not point at neighbours that may be gone later. Without a record nobody else holds it
    // and it is freed.
    cp->Next = cp->Prev = nullptr;
    if (ui)
        ui->Checkpoint = cp;
    else
        delete cp;
}

void TRVEditRVData::Do_MoveCP(Integer SrcItemNo, Integer DestItemNo) {
    if (SrcItemNo < -1 || SrcItemNo >= ItemCount() || DestItemNo < -1 || DestItemNo >= ItemCount()) RaiseUndoError();
    TRVCPInfo* src = SrcItemNo == -1 ? NotAddedCP : GetItem(SrcItemNo)->Checkpoint;
    // A source without a checkpoint, or one that is also the destination, is left as it is. Going
    // on with equal numbers would delete the checkpoint that is to be moved.
    if (!src || SrcItemNo == DestItemNo) return;
    TRVCPInfo* dest = DestItemNo == -1 ? NotAddedCP : GetItem(DestItemNo)->Checkpoint;
    // Do_AddCP refuses an occupied place, so the checkpoint at the destination is deleted first,
    // with its own record.
    if (dest) Do_DeleteCP(DestItemNo);
    // The move is made of a copy and a deletion, because Do_DeleteCP gives the original to the
    // undo record or frees it. The source goes last, after its copy has safely arrived at the
    // destination.
    std::unique_ptr<TRVCPInfo> copy(src->CreateCopy(GetOptions().Contains(rvoTagsArePChars)));
    Do_AddCP(DestItemNo, copy.get());
    copy.release();
    Do_DeleteCP(SrcItemNo);
}
