/*
 * Puts recorded editing changes back into the document and tells how much layout work that costs.
 * Undo casts the document to its editor data and calls one Do_ primitive with the saved values; a
 * document of another kind is left as it is. The two full-reformat questions belong to different
 * moments: RequiresFullReformat1 measures the state that Undo is about to change, while
 * RequiresFullReformat2 reads what Undo left behind, such as OldWidth, EndItemNo or FR. Records
 * that own items or a checkpoint clear the pointer before handing it over and take it back if the
 * primitive throws without having placed it.
 */
#include "editing/fmxRVUndoRecords.h"

#include <cmath>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "layout/fmxRodoVuda.h"

using namespace rvedit;

namespace {

// The editor data a record runs on; null for any other document (nothing is undone then).
TRVEditRVData* EditData(TCustomRVFormattedData* RVData) { return dynamic_cast<TRVEditRVData*>(RVData); }

}  // namespace

// The cast alone is not enough: the control must also name this very object as its RVData. A
// root-type document that merely refers to a control therefore gives null.
TCustomRodoVuda* RVControlOfRootData(TCustomRVData* RVData) {
    auto* root = dynamic_cast<TRodoVudaRVData*>(RVData);
    TCustomRodoVuda* control = root ? root->RodoVuda() : nullptr;
    return control && control->RVData.get() == root ? control : nullptr;
}

// A null Item is accepted, so destructors may call this after Undo has given the item away.
// Without a Record, or when the record has no owner document, only the two notifications are
// skipped; the tags, checkpoint and item are still freed.
void RVFreeUndoListItem(TRVUndoInfo* Record, TCustomRVItemInfo* Item) {
    if (!Item) return;
    if (TCustomRVFormattedData* owner = Record ? Record->GetUndoListOwnerRVData() : nullptr) {
        TRVUnicodeString text = Item->ItemText;
        owner->ItemAction(rviaDestroying, Item, text, owner);
        owner->ControlAction(owner, rvcaDestroyInUndoList, -1, Item);
    }
    Item->Tag.clear();
    // The checkpoint goes first and the pointer is reset, so the item's own destruction cannot
    // meet a pointer to freed memory.
    if (Item->Checkpoint) {
        Item->Checkpoint->Tag.clear();
        delete Item->Checkpoint;
        Item->Checkpoint = nullptr;
    }
    delete Item;
}

// ---------------------------------------------------------------- intermediate classes

TRVUndoItemInfo::~TRVUndoItemInfo() {
    // The field is emptied before the notifications run, so code reached from them no longer sees
    // the record as owner. The derived part of the record is already destroyed here, so virtual
    // calls on it resolve no deeper than this class.
    TCustomRVItemInfo* item = Item;
    Item = nullptr;
    RVFreeUndoListItem(this, item);
}

// The list exists from construction on, which is why the methods here use List without a null
// check.
TRVUndoItemListInfo::TRVUndoItemListInfo() : List(std::make_unique<TRVItemList>()) {}

TRVUndoItemListInfo::~TRVUndoItemListInfo() {
    for (Integer i = 0; i < List->Count(); ++i) RVFreeUndoListItem(this, List->GetObject(i));
    List->Clear();
}

void TRVUndoItemRangeInfo::GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) {
    (void)RVData;
    StartItem = StartItemNo;
    // Without an explicit last item the range ends one past the run: start 5 with 3 items gives 5
    // to 8, although the items themselves are 5, 6 and 7. The count comes from List, so this
    // fallback describes the run only while the record still holds its items.
    EndItem = LastAffectedItemNo != -1 ? LastAffectedItemNo : StartItemNo + List->Count();
}

bool TRVUndoExtraProperty::RequiresFormat() {
    return ReformatType == rvrfNormal || ReformatType == rvrfFull || ReformatType == rvrfSRVReformat;
}

// A negative OldWidth means that no width was measured, and then only rvrfFull asks for a full
// reformat.
bool TRVUndoExtraProperty::RequiresFullReformat2(TCustomRVFormattedData* RVData) {
    if (ReformatType == rvrfFull) return true;
    return OldWidth >= 0 && RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
}

// ---------------------------------------------------------------- items

void TRVUndoDeleteItemInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d || !Item) return;
    TCustomRVItemInfo* item = Item;
    // The document takes the item over before anything can fail twice over it.
    Item = nullptr;
    TRVUnicodeString text = s;
    try {
        d->Do_InsertItem(ItemNo, text, item, true, FR);
    } catch (...) {
        // After a failure the document decides who owns the item. If it is not found there, the
        // record takes it back and will free it; if it is already in the document, the field stays
        // null, as otherwise both would free it.
        if (d->GetItemNo(item) < 0) Item = item;
        throw;
    }
}

// Meant for the time after Undo, when ItemNo is the restored item. Only an item wider than the
// document matters: at a document width of 600, a minimum width of 600 still fits and 601 does
// not.
bool TRVUndoDeleteItemInfo::RequiresFullReformat2(TCustomRVFormattedData* RVData) {
    return FR || (IsValidItemNo(RVData, ItemNo) && RVData->CalculateMinItemWidthPlusEx(ItemNo) > RVData->DocumentWidth);
}

void TRVUndoInsertItemInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_DeleteItem(ItemNo, FR);
}

// Has to be asked while the item is still in the document, since Undo deletes it. Equality counts
// here, unlike for a restored item: an item of 600 in a document 600 wide may be the one that sets
// that width, and removing it may let the document shrink.
bool TRVUndoInsertItemInfo::RequiresFullReformat1(TCustomRVFormattedData* RVData) {
    return IsValidItemNo(RVData, ItemNo) && RVData->CalculateMinItemWidthPlusEx(ItemNo) >= RVData->DocumentWidth;
}

void TRVUndoDeleteItemsInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    // The count must be read before the insertion empties the list. With StartItemNo 5 and 3 items
    // EndItemNo becomes 7, which RequiresFullReformat2 needs later, when List can no longer tell.
    const Integer count = List->Count();
    EndItemNo = StartItemNo + count - 1;
    // Do_InsertItems empties the list as it takes the items.
    d->Do_InsertItems(StartItemNo, List.get(), true, FR);
    List->Pack();
}

bool TRVUndoDeleteItemsInfo::RequiresFullReformat2(TCustomRVFormattedData* RVData) {
    if (FR) return true;
    // EndItemNo is -1 until Undo has run, and an empty list leaves it at StartItemNo - 1; in both
    // cases there is no run to measure.
    if (!RVData || EndItemNo < StartItemNo) return false;
    return RVData->CalculateMinItemsWidthPlusEx(StartItemNo, EndItemNo) > RVData->DocumentWidth;
}

void TRVUndoInsertItemsInfo::Undo(TCustomRVFormattedData* RVData) {
    // The last number is inclusive: ItemNo 4 with Count 3 deletes items 4, 5 and 6.
    if (TRVEditRVData* d = EditData(RVData)) d->Do_DeleteItems(ItemNo, ItemNo + Count - 1, FR);
}

bool TRVUndoInsertItemsInfo::RequiresFullReformat1(TCustomRVFormattedData* RVData) {
    if (!RVData || Count <= 0) return false;
    return RVData->CalculateMinItemsWidthPlusEx(ItemNo, ItemNo + Count - 1) >= RVData->DocumentWidth;
}

// ---------------------------------------------------------------- text

void TRVUndoInsertSubstringInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    // The width has to be taken before the text changes; afterwards the old value can't be
    // measured any more, and RequiresFullReformat2 compares against it.
    if (IsValidItemNo(RVData, ItemNo)) OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    d->Do_DeleteSubstring(ItemNo, Index, Length);
}

void TRVUndoDeleteSubstringInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (IsValidItemNo(RVData, ItemNo)) OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    d->Do_InsertSubstring(ItemNo, Index, s);
}

void TRVUndoChangeTextInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (IsValidItemNo(RVData, ItemNo)) OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    d->Do_ChangeText(ItemNo, s, AllowEvent);
}

void TRVUndoModifyItemInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d || !Item) return;
    TCustomRVItemInfo* item = Item;
    Item = nullptr;
    try {
        d->Do_ModifyItem(ItemNo, s, item);
    } catch (...) {
        // The same ownership rule as for a deleted item: take the new object back only if the
        // document does not contain it.
        if (d->GetItemNo(item) < 0) Item = item;
        throw;
    }
}

// Has to be asked before Undo, which clears Item; after that the answer is false.
bool TRVUndoModifyItemInfo::RequiresFullReformat1(TCustomRVFormattedData* RVData) {
    if (!Item || !IsValidItemNo(RVData, ItemNo)) return false;
    // The new width estimated from the widths of the two item objects alone.
    const TRVCoord w = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    // Swaps one object's share of the width for the other's and keeps the rest. If w is 120, the
    // present item's own minimum 100 and the saved item's 150, w2 is 120 - 100 + 150 = 170, so the
    // surplus of 20 is carried over.
    const TRVCoord w2 = w - RVData->GetItem(ItemNo)->GetMinWidth(nullptr, nullptr, RVData) +
                        Item->GetMinWidth(nullptr, nullptr, RVData);
    return WidthChangeNeedsFullFormat(w, w2, RVData->DocumentWidth);
}

void TRVUndoReplaceItemInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d || !Item) return;
    TCustomRVItemInfo* item = Item;
    Item = nullptr;
    try {
        d->Do_ReplaceItem(ItemNo, item);
    } catch (...) {
        if (d->GetItemNo(item) < 0) Item = item;
        throw;
    }
}

// ---------------------------------------------------------------- paragraph structure

void TRVUndoNewLineInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_NewLine(ItemNo, WasSameAsPrev, WasParaNo, FR);
}

void TRVUndoBRInfo::Undo(TCustomRVFormattedData* RVData) {
    // This record has no FR field, so the flag handed to Do_BR is a local one and is dropped
    // afterwards.
    bool fr = false;
    if (TRVEditRVData* d = EditData(RVData)) d->Do_BR(ItemNo, WasBR, fr);
}

void TRVUndoPageBreakInfo::Undo(TCustomRVFormattedData* RVData) {
    // ItemNo is the target itself (the marker when the break sits on one).
    if (TRVEditRVData* d = EditData(RVData)) d->Do_PageBreak(ItemNo, WasPageBreak, true);
}

void TRVUndoClearTextFlowInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_ClearTextFlow(ItemNo, WasClearLeft, WasClearRight);
}

void TRVUndoParaListInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_ParaList(StartItemNo, &List, FR);
}

// ---------------------------------------------------------------- styles, tags, properties

void TRVUndoStyleNoInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (IsValidItemNo(RVData, ItemNo)) OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    d->Do_StyleNo(ItemNo, WasStyleNo);
}

// Uses the inherited OldWidth and WasStyleNo, so the base class's RequiresFullReformat2 works for
// it unchanged. OldWidth must therefore be set here too, before the style changes.
void TRVUndoAssociatedTextStyleNoInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (IsValidItemNo(RVData, ItemNo)) OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    d->Do_AssociatedTextStyleNo(ItemNo, WasStyleNo);
}

void TRVUndoTagInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_Tag(ItemNo, WasTag, false);
}

void TRVUndoChangeVAlignInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_ChangeVAlign(ItemNo, VAlign);
}

void TRVUndoExtraIntProperty::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    // Measures only when the property affects the layout. Otherwise OldWidth is reset to -1, which
    // switches off the width comparison in RequiresFullReformat2 and clears any value from an
    // earlier run.
    OldWidth = RequiresFormat() && IsValidItemNo(RVData, ItemNo) ? RVData->CalculateMinItemWidthPlusEx(ItemNo) : -1;
    d->Do_ExtraIntProperty(ItemNo, Prop, OldValue, ReformatType);
}

void TRVUndoExtraStrProperty::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    OldWidth = RequiresFormat() && IsValidItemNo(RVData, ItemNo) ? RVData->CalculateMinItemWidthPlusEx(ItemNo) : -1;
    d->Do_ExtraStrProperty(ItemNo, Prop, OldValue, ReformatType);
}

void TRVUndoModifyItemTerminator::Undo(TCustomRVFormattedData* RVData) {
    // The flag is inverted because a group is undone backwards: its closing mark is reached first
    // and has to act as the opening one.
    if (TRVEditRVData* d = EditData(RVData)) d->Do_ItemModifyTerminator(ItemNo, !Opening);
}

void TRVUndoReformateRange::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData))
        d->Do_ReformateRange(ItemNo, LastAffectedItemNo, SuperReformat, SubDocuments);
}

// ---------------------------------------------------------------- checkpoints

void TRVUndoAddCPInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_DeleteCP(ItemNo);
}

// Frees the checkpoint only if it was never given back; Undo leaves the field null once the
// document has it.
TRVUndoDeleteCPInfo::~TRVUndoDeleteCPInfo() {
    if (Checkpoint) {
        Checkpoint->Tag.clear();
        delete Checkpoint;
    }
}

void TRVUndoDeleteCPInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d || !Checkpoint) return;
    TRVCPInfo* cp = Checkpoint;
    Checkpoint = nullptr;
    try {
        d->Do_AddCP(ItemNo, cp);
    } catch (...) {
        // The checkpoint is taken back without asking the document, unlike an item. This relies on
        // Do_AddCP throwing only before it has attached cp; a change there that can fail later
        // would give cp two owners.
        Checkpoint = cp;
        throw;
    }
}

// ---------------------------------------------------------------- document-wide

void TRVUndoChangeAllParasInfo::Undo(TCustomRVFormattedData* RVData) {
    // SubDoc is the document whose paragraphs change, while the opposite record goes to the undo
    // list of d, the document being undone. The saved Indices supply the old styles, so no other
    // source is passed.
    if (TRVEditRVData* d = EditData(RVData)) d->Do_ChangeAllParas(nullptr, SubDoc, d->GetUndoList(), &Indices);
}

void TRVUndoChangeAllTextStyleInfo::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_ChangeAllTextStyles(nullptr, SubDoc, d->GetUndoList(), &Indices);
}

void TRVUndoEditorIntProp::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_SetIntProperty(Prop, OldValue);
}

// RequiresFullReformat2 returns this same answer, so a property listed here gets a full reformat,
// not just a format. A new property that moves text needs its own case, or undoing it leaves the
// old layout standing.
bool TRVUndoEditorIntProp::RequiresFormat() {
    switch (Prop) {
    case rvipLeftMargin:
    case rvipRightMargin:
    case rvipTopMargin:
    case rvipBottomMargin:
    case rvipMaxTextWidth:
    case rvipMinTextWidth:
    case rvipBiDiMode: return true;
    default: return false;
    }
}

void TRVUndoEditorStrProp::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_SetStrProperty(Prop, OldValue);
}

void TRVUndoEditorFloatProp::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_SetFloatProperty(Prop, OldValue);
}

void TRVUndoBackgroundProperty::Undo(TCustomRVFormattedData* RVData) {
    if (TRVEditRVData* d = EditData(RVData)) d->Do_SetBackgroundIntProperty(Prop, OldValue);
}

// ---------------------------------------------------------------- more records: sizes and named properties

void TRVUndoResizeInfo::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (IsValidItemNo(RVData, ItemNo)) OldWidth = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    d->Do_Resize(ItemNo, Width, Height, false);
}

void TRVUndoModifyItemIntProperty::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    // The class passed in tells the primitive which kind of record to create for the opposite
    // direction. It may return null, when there is nothing to complete; otherwise this record
    // passes its shared settings on through SetOppositeUndoInfoProps.
    if (TRVUndoModifyItemProps* r =
            d->Do_ModifyItemIntProperty(ItemNo, SubObject, PropertyName, Value, AffectSize, AffectWidth, GetOppositeClass()))
        SetOppositeUndoInfoProps(r);
}

void TRVUndoModifyItemStrProperty::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (TRVUndoModifyItemProps* r = d->Do_ModifyItemStrProperty(ItemNo, SubObject, PropertyName, Value, GetOppositeClass()))
        SetOppositeUndoInfoProps(r);
}

void TRVUndoModifyItemIntProperties::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d) return;
    if (TRVUndoModifyItemProps* r =
            d->Do_ModifyItemIntProperties(ItemNo, SubObject, &PropList, AffectSize, AffectWidth, GetOppositeClass()))
        SetOppositeUndoInfoProps(r);
}

// ---------------------------------------------------------------- more records: whole documents and styles

void TRVUndoChangeSubDoc::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    // Without a saved stream there is nothing to reload, so the sub-document keeps its content.
    // The stream is only lent to the primitive and remains owned by the record.
    if (!d || !Stream) return;
    d->Do_ChangeSubDoc(Stream.get(), SubDoc);
}

void TRVUndoStyleTemplate::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    if (!d || !OldStyleTemplates) return;
    d->Do_ChangeStyleTemplates(OldStyleTemplates.get());
}

void TRVUndoTextParaStyles::Undo(TCustomRVFormattedData* RVData) {
    TRVEditRVData* d = EditData(RVData);
    // The style sheet is that of SubDoc, which need not be the document being undone. All parts
    // are checked before anything changes, so the text and paragraph styles are replaced together
    // or not at all.
    TRVStyle* style = SubDoc ? SubDoc->GetRVStyle() : nullptr;
    if (!d || !style || !OldTextStyles || !OldParaStyles) return;
    // The present styles must be recorded before the two calls below replace them; in the other
    // order the opposite record would hold the restored styles, and redo would change nothing.
    d->Do_RememberStyles(SubDoc, d->GetUndoList());
    style->SetTextStyles(OldTextStyles.get());
    style->SetParaStyles(OldParaStyles.get());
    // Another control's document is formatted here; RVData's own is formatted by the group.
    if (SubDoc != RVData)
        if (TCustomRodoVuda* control = RVControlOfRootData(SubDoc)) control->Format();
}

void TRVUndoBackgroundImage::Undo(TCustomRVFormattedData* RVData) {
    // A null picture is passed on deliberately instead of being skipped: it stands for a document
    // that had no background picture, and undoing must remove the present one.
    if (TRVEditRVData* d = EditData(RVData)) d->Do_SetBackgroundImage(OldGraphic.get());
}
