// The editor control's item, checkpoint and document-property operations.
//
// Each change asks the change gate, opens one undo group of a fixed type in the editor's document
// data, changes the document through the data's primitives (so that undo can reverse it) and
// announces itself with Change. The operations on the current item descend to the top-level
// (innermost active) editor first; the ones that take an item number work on the document of the
// editor they are called on.
#include <cmath>
#include <memory>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

// The item that owns the checkpoint at the caret of editor E: the item that starts at the caret
// (the caret item when the caret is at its start, the next item when it is at its end); -1 when
// the caret is inside an item or there is no caret.
Integer CheckpointItemNoAtCaret(TCustomRodoVudaEdit* E) {
    TRVEditRVData* data = E->EditRVData();
    const Integer itemNo = E->CurItemNo();
    if (itemNo < 0 || itemNo >= data->ItemCount()) return -1;
    const Integer offs = E->OffsetInCurItem();
    // The start test comes first, so an item whose two offsets coincide counts as starting at the
    // caret. If the offsets before and after the item are 1 and 6, offset 1 gives itemNo, offset 6
    // gives itemNo + 1, and offset 3 gives -1.
    if (offs <= data->GetOffsBeforeItem(itemNo)) return itemNo;
    // At the end of the last item there is no following item to own a checkpoint, so the function
    // falls through to -1.
    if (offs >= data->GetOffsAfterItem(itemNo) && itemNo + 1 < data->ItemCount()) return itemNo + 1;
    return -1;
}

// Opens the undo group of one operation in E's document data (the previous group is finalized).
void OpenGroup(TCustomRodoVudaEdit* E, TRVUndoType UndoType) { E->EditRVData()->BeginUndoSequence(UndoType, true); }

}  // namespace

// ---------------------------------------------------------------- reading the current item

TCustomRVItemInfo* TCustomRodoVudaEdit::GetCurrentItem() {
    // An item number only has meaning in the document of the editor that gave it, so both the
    // number and the lookup come from E and not from this editor.
    TCustomRodoVudaEdit* E = TopLevelEditor();
    const Integer itemNo = E->CurItemNo();
    if (itemNo < 0) return nullptr;
    return E->EditRVData()->GetItem(itemNo);
}

// Works from this editor inwards: its own caret item is tested first, then the search recurses
// into the active inplace editor. If item A here hosts an editor whose caret item is B, a test
// that both pass gives B, and one that only A passes gives A. Both outputs are set together, so
// ItemRodoVudaEdit is the editor whose document holds Item; both are null when the result is
// false.
bool TCustomRodoVudaEdit::GetCurrentItemEx(TRVItemClassTest RequiredClass, TCustomRodoVudaEdit*& ItemRodoVudaEdit,
    TCustomRVItemInfo*& Item) {
    ItemRodoVudaEdit = nullptr;
    Item = nullptr;
    // A null test matches nothing. The outputs are cleared before this return, so the caller never
    // sees stale pointers.
    if (!RequiredClass) return false;
    const Integer itemNo = CurItemNo();
    if (itemNo >= 0) {
        TCustomRVItemInfo* own = EditRVData()->GetItem(itemNo);
        if (RequiredClass(own)) {
            Item = own;
            ItemRodoVudaEdit = this;
        }
    }
    // The innermost match wins; this editor's own item stays as the fallback.
    TCustomRodoVudaEdit* inplace = InplaceEdit();
    if (inplace && inplace->CurItemNo() >= 0) {
        // Separate variables are needed because the recursive call nulls its outputs at once;
        // passing Item and ItemRodoVudaEdit directly would lose the fallback when the inner search
        // fails.
        TCustomRodoVudaEdit* innerEdit = nullptr;
        TCustomRVItemInfo* innerItem = nullptr;
        if (inplace->GetCurrentItemEx(RequiredClass, innerEdit, innerItem)) {
            Item = innerItem;
            ItemRodoVudaEdit = innerEdit;
        }
    }
    return Item != nullptr;
}

TRVUnicodeString TCustomRodoVudaEdit::GetCurrentItemTextW() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // PrepareForEdit runs before CurItemNo is read, so the number passed on belongs to the state
    // that the preparation leaves.
    E->EditRVData()->PrepareForEdit();
    return E->GetItemTextW(E->CurItemNo());
}

TRVAnsiString TCustomRodoVudaEdit::GetCurrentItemTextA() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->EditRVData()->PrepareForEdit();
    return E->GetItemTextA(E->CurItemNo());
}

TRVTag TCustomRodoVudaEdit::GetCurrentTag() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->EditRVData()->PrepareForEdit();
    return E->GetItemTag(E->CurItemNo());
}

TRVVAlign TCustomRodoVudaEdit::GetCurrentItemVAlign() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->EditRVData()->PrepareForEdit();
    return E->GetItemVAlign(E->CurItemNo());
}

void TCustomRodoVudaEdit::GetCurrentBreakInfo(TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor,
    TRVTag& ATag) {
    // The outputs get defined values first, so the caller can read them even where GetBreakInfo
    // leaves them alone. The other readers of the current item's data below do the same.
    AWidth = 0;
    AStyle = rvbsLine;
    AColor = 0;
    ATag.clear();
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->GetBreakInfo(E->CurItemNo(), AWidth, AStyle, AColor, ATag);
}

void TCustomRodoVudaEdit::GetCurrentBulletInfo(TRVUnicodeString& AName, Integer& AImageIndex,
    fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight) {
    AName.clear();
    AImageIndex = 0;
    AImageList = nullptr;
    ATag.clear();
    ImageWidth = 0;
    ImageHeight = 0;
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->GetBulletInfo(E->CurItemNo(), AName, AImageIndex, AImageList, ATag, ImageWidth, ImageHeight);
}

void TCustomRodoVudaEdit::GetCurrentHotspotInfo(TRVUnicodeString& AName, Integer& AImageIndex,
    Integer& AHotImageIndex, fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth,
    TRVStyleLength& ImageHeight) {
    AName.clear();
    AImageIndex = 0;
    AHotImageIndex = 0;
    AImageList = nullptr;
    ATag.clear();
    ImageWidth = 0;
    ImageHeight = 0;
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->GetHotspotInfo(E->CurItemNo(), AName, AImageIndex, AHotImageIndex, AImageList, ATag, ImageWidth, ImageHeight);
}

void TCustomRodoVudaEdit::GetCurrentPictureInfo(TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign,
    TRVTag& ATag) {
    AName.clear();
    Agr = nullptr;
    AVAlign = rvvaBaseline;
    ATag.clear();
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->GetPictureInfo(E->CurItemNo(), AName, Agr, AVAlign, ATag);
}

void TCustomRodoVudaEdit::GetCurrentControlInfo(TRVUnicodeString& AName, fmx::TControl*& ACtrl, TRVVAlign& AVAlign,
    TRVTag& ATag) {
    AName.clear();
    ACtrl = nullptr;
    AVAlign = rvvaBaseline;
    ATag.clear();
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->GetControlInfo(E->CurItemNo(), AName, ACtrl, AVAlign, ATag);
}

void TCustomRodoVudaEdit::GetCurrentTextInfo(TRVUnicodeString& AText, TRVTag& ATag) {
    AText.clear();
    ATag.clear();
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->GetTextInfo(E->CurItemNo(), AText, ATag);
}

bool TCustomRodoVudaEdit::GetCurrentItemExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    // The enumerated form is a plain cast onto the integer form, so both go through one path.
    return GetCurrentItemExtraIntPropertyEx(static_cast<Integer>(Prop), Value);
}

bool TCustomRodoVudaEdit::GetCurrentItemExtraIntPropertyEx(Integer Prop, Integer& Value) {
    // A Value of 0 does not by itself tell an absent property from one that is zero; the caller
    // has to look at the result.
    Value = 0;
    TCustomRodoVudaEdit* E = TopLevelEditor();
    return E->GetItemExtraIntPropertyEx(E->CurItemNo(), Prop, Value);
}

bool TCustomRodoVudaEdit::GetCurrentItemExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    return GetCurrentItemExtraStrPropertyEx(static_cast<Integer>(Prop), Value);
}

bool TCustomRodoVudaEdit::GetCurrentItemExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) {
    Value.clear();
    TCustomRodoVudaEdit* E = TopLevelEditor();
    return E->GetItemExtraStrPropertyEx(E->CurItemNo(), Prop, Value);
}

TCheckpointData TCustomRodoVudaEdit::GetCurrentCheckpoint() {
    // Reads the caret item itself wherever the caret stands in it, while GetCheckpointAtCaret goes
    // by the item that starts at the caret. With the caret at the end of item 4 and an item 5
    // after it, this method reads item 4 and the other reads item 5.
    TCustomRodoVudaEdit* E = TopLevelEditor();
    const Integer itemNo = E->CurItemNo();
    if (itemNo < 0) return nullptr;
    return E->EditRVData()->GetItemCheckpoint(itemNo);
}

TCheckpointData TCustomRodoVudaEdit::GetCheckpointAtCaret() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    const Integer itemNo = CheckpointItemNoAtCaret(E);
    if (itemNo < 0) return nullptr;
    return E->EditRVData()->GetItemCheckpoint(itemNo);
}

// ---------------------------------------------------------------- changing an item given by number

void TCustomRodoVudaEdit::CheckItemClass(Integer ItemNo, TRVItemClassTest RequiredClass) {
    // The setters call this before OpenGroup, so a wrong class ends the operation by exception
    // before an undo group is opened. It also justifies the static_casts that follow it in them. A
    // null test is refused like a wrong class.
    if (!RequiredClass || !RequiredClass(EditRVData()->GetItem(ItemNo))) throw ERodoVudaError(rvmsg::ItemClassError);
}

void TCustomRodoVudaEdit::SetBreakInfoEd(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor,
    const TRVTag& ATag) {
    if (!BeforeChange(false)) return;
    CheckItemClass(ItemNo, RVIsItemOf<TRVBreakItemInfo>);
    TRVEditRVData* data = EditRVData();
    OpenGroup(this, rvutModifyItem);
    // The values are not written into the existing item: a new item is built and swapped in whole,
    // which leaves the old one as it was for undo.
    auto item = std::make_unique<TRVBreakItemInfo>(data, AWidth, AStyle, AColor);
    item->Tag = ATag;
    // The unique_ptr keeps ownership until Do_ModifyItem has returned, so an exception before that
    // point frees the new item. Releasing it earlier would leak it, and not releasing it at all
    // would delete an item that the document still uses.
    data->Do_ModifyItem(ItemNo, TRVUnicodeString(), item.get());
    item.release();  // the document holds it now
    Change();
    RepaintControl(true);
}

void TCustomRodoVudaEdit::SetBulletInfoEd(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
    fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    (void)AImageList;  // a bullet keeps its own image list
    if (!BeforeChange(false)) return;
    CheckItemClass(ItemNo, RVIsItemOf<TRVBulletItemInfo>);
    TRVEditRVData* data = EditRVData();
    // The old item is needed while it is still in the document: the new one takes its image list
    // and vertical alignment from it, as neither can be set through this method.
    auto* old = static_cast<TRVBulletItemInfo*>(data->GetItem(ItemNo));
    OpenGroup(this, rvutModifyItem);
    auto item = std::make_unique<TRVBulletItemInfo>(data, AImageIndex, old->ImageList, old->VAlign, ImageWidth,
        ImageHeight);
    item->Tag = ATag;
    data->Do_ModifyItem(ItemNo, AName, item.get());
    item.release();
    Change();
    RepaintControl(true);
}

void TCustomRodoVudaEdit::SetHotspotInfoEd(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
    Integer AHotImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth,
    TRVStyleLength ImageHeight) {
    (void)AImageList;  // a hotspot keeps its own image list
    if (!BeforeChange(false)) return;
    CheckItemClass(ItemNo, RVIsItemOf<TRVHotspotItemInfo>);
    TRVEditRVData* data = EditRVData();
    // Read before the swap for the same reason as in SetBulletInfoEd: the image list and alignment
    // are carried over, while both image indexes come from the caller.
    auto* old = static_cast<TRVHotspotItemInfo*>(data->GetItem(ItemNo));
    OpenGroup(this, rvutModifyItem);
    auto item = std::make_unique<TRVHotspotItemInfo>(data, AImageIndex, AHotImageIndex, old->ImageList, old->VAlign,
        ImageWidth, ImageHeight);
    item->Tag = ATag;
    data->Do_ModifyItem(ItemNo, AName, item.get());
    item.release();
    Change();
    RepaintControl(true);
}

void TCustomRodoVudaEdit::SetPictureInfoEd(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr,
    TRVVAlign AVAlign, const TRVTag& ATag) {
    // The work runs in a fixed order: gate and class check, creation of the new item, undo group,
    // choice of picture, swap, and then layout only if the size or alignment changed. A null Agr
    // means that the current picture is kept.
    if (!BeforeChange(false)) return;
    CheckItemClass(ItemNo, RVIsItemOf<TRVGraphicItemInfo>);
    TRVEditRVData* data = EditRVData();
    auto* old = static_cast<TRVGraphicItemInfo*>(data->GetItem(ItemNo));
    // The new item is made before anything changes, so that a class that cannot be made leaves
    // the document as it was.
    std::unique_ptr<TCustomRVItemInfo> made(old->ItemClass()->Create(data));
    // This is only a typed view of the object that made still owns. A class that creates something
    // other than a graphic item is rejected here, with no undo group opened yet.
    auto* item = dynamic_cast<TRVGraphicItemInfo*>(made.get());
    if (!item) throw ERodoVudaError(rvmsg::ItemClassError);

    OpenGroup(this, rvutModifyItem);
    old->FreeThumbnail(data);
    TRVCoord modifyData = 0;
    // modifyData is filled while the old item is in place and goes to EndItemModify after the
    // swap, so the two calls have to stand on either side of Do_ModifyItem.
    data->BeginItemModify(ItemNo, modifyData);

    TRVGraphicFM* G = old->GraphicHolder->GetGraphic();
    // The old item goes to the undo list with its picture: passing the item's own picture (or
    // none) gives the new item a copy of it.
    std::unique_ptr<TRVGraphicFM> copy;
    // An unshared item that is given its own picture or null gets a clone, so that the old and new
    // items do not hold the same object. A shared item given null goes on using G itself. Any
    // other picture is used as passed, and if both Agr and G are null, Agr stays null.
    if ((Agr == G || !Agr) && G && !old->Shared()) {
        copy = RVGetGraphicHandler()->Clone(G);
        Agr = copy.get();
    } else if (!Agr) {
        Agr = G;
    }
    // Worked out before the swap, while the old picture and alignment can still be compared.
    // Replacing a 100 by 50 picture by another of 100 by 50 with the same alignment gives false,
    // so only a repaint follows. A missing picture on either side counts as a change of size.
    const bool sizeChanged = !G || !Agr || G->Width() != Agr->Width() || G->Height() != Agr->Height() ||
        AVAlign != old->VAlign;

    // Assign has to come first: the lines after it override the picture, alignment, options,
    // paragraph and tag, and a later Assign could overwrite them again.
    item->Assign(old);
    item->GraphicHolder->SetGraphic(Agr);
    copy.release();  // the holder owns the copy now
    item->VAlign = AVAlign;
    // The options are replaced as a whole, so just rvioUnicode is left whatever the old item had.
    item->ItemOptions = TRVItemOptions{rvioUnicode};
    item->ParaNo = old->ParaNo;
    item->Tag = ATag;
    data->Do_ModifyItem(ItemNo, AName, item);
    // Only now does the document hold the item; until this line an exception would still free it
    // through made.
    made.release();
    if (sizeChanged) data->EndItemModify(ItemNo, modifyData);
    Change();
    RepaintControl(true);
}

void TCustomRodoVudaEdit::SetControlInfoEd(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign,
    const TRVTag& ATag) {
    if (!BeforeChange(false)) return;
    CheckItemClass(ItemNo, RVIsItemOf<TRVControlItemInfo>);
    TRVEditRVData* data = EditRVData();
    // Kept aside because Do_ChangeVAlign overwrites the value, and the comparison after the block
    // decides whether the item is laid out again. This setter changes the existing item through
    // primitives instead of swapping in a new one.
    const TRVVAlign oldVAlign = static_cast<TRVControlItemInfo*>(data->GetItem(ItemNo))->VAlign;
    OpenGroup(this, rvutModifyItem);
    {
        // Group mode holds the three changes together in the group opened above. SetItemTagEd
        // calls OpenGroup itself, so without this scope the tag would become an undo step of its
        // own.
        TRVUndoGroupModeScope groupMode(*data);
        data->Do_ChangeText(ItemNo, AName, true);
        data->Do_ChangeVAlign(ItemNo, AVAlign);
        SetItemTagEd(ItemNo, ATag);
    }
    if (oldVAlign != AVAlign) data->Reformat(false, false, false, ItemNo, true, true);
    Change();
}

void TCustomRodoVudaEdit::SetItemTextEdW(Integer ItemNo, const TRVUnicodeString& s) {
    if (!BeforeChange(false)) return;
    TRVEditRVData* data = EditRVData();
    OpenGroup(this, rvutModifyItem);
    Integer selStartNo = -1, selEndNo = -1, selStartOffs = 0, selEndOffs = 0;
    // The selection is stored before the text changes, because its offsets refer to the old text.
    // It is corrected below and given back through EndItemModifyEx.
    data->StoreSelBounds(selStartNo, selEndNo, selStartOffs, selEndOffs, false);
    TRVCoord modifyData = 0;
    data->BeginItemModify(ItemNo, modifyData);
    // The old text is fetched before Do_ChangeText replaces it, since DoItemTextEdit needs it
    // afterwards.
    const TRVUnicodeString oldText = data->GetItemText(ItemNo);
    data->Do_ChangeText(ItemNo, s, true);
    data->DoItemTextEdit(oldText, ItemNo);
    // A bound that lay in this item beyond its new end moves to the end.
    const Integer lastOffs = data->GetOffsAfterItem(ItemNo);
    // If the new text ends at offset 5, a bound at 9 moves to 5 and a bound at 3 stays. Bounds in
    // other items are left alone, as their offsets do not depend on this text.
    if (selStartNo == ItemNo && selStartOffs > lastOffs) selStartOffs = lastOffs;
    if (selEndNo == ItemNo && selEndOffs > lastOffs) selEndOffs = lastOffs;
    // Live spelling goes back to offset 0 of this item, as what was checked there was the old
    // text.
    data->LaterSetBackLiveSpellingTo(ItemNo, 0, true);
    data->EndItemModifyEx(ItemNo, modifyData, selStartNo, selStartOffs, selEndNo, selEndOffs);
    Change();
}

void TCustomRodoVudaEdit::SetItemTextEdA(Integer ItemNo, const TRVAnsiString& s) {
    // The conversion uses the code page of the item itself, so the same bytes can give different
    // text in different items.
    SetItemTextEdW(ItemNo, RVAnsiToUnicode(EditRVData()->GetItemCodePage(ItemNo), s));
}

void TCustomRodoVudaEdit::SetItemTagEd(Integer ItemNo, const TRVTag& ATag) {
    TRVEditRVData* data = EditRVData();
    // An equal tag returns before the gate is asked, so setting the same value opens no undo group
    // and sends no Change.
    if (data->GetItem(ItemNo)->Tag == ATag) return;
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutTag);
    data->Do_Tag(ItemNo, ATag, true);
    Change();
}

void TCustomRodoVudaEdit::SetItemVAlignEd(Integer ItemNo, TRVVAlign AVAlign) {
    // Unlike in the setters above, the class check stands before the gate here, so a wrong class
    // throws even when the editor would refuse the change. It has to precede the cast in the
    // comparison below.
    CheckItemClass(ItemNo, RVIsItemOf<TRVRectItemInfo>);
    TRVEditRVData* data = EditRVData();
    if (static_cast<TRVRectItemInfo*>(data->GetItem(ItemNo))->VAlign == AVAlign) return;
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutModifyItem);
    TRVCoord modifyData = 0;
    data->BeginItemModify(ItemNo, modifyData);
    data->Do_ChangeVAlign(ItemNo, AVAlign);
    data->EndItemModify(ItemNo, modifyData);
    Change();
}

void TCustomRodoVudaEdit::SetItemExtraIntPropertyEd(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value,
    bool AutoReformat) {
    SetItemExtraIntPropertyExEd(ItemNo, static_cast<Integer>(Prop), Value, AutoReformat);
}

void TCustomRodoVudaEdit::SetItemExtraIntPropertyExEd(Integer ItemNo, Integer Prop, Integer Value,
    bool AutoReformat) {
    Integer old = 0;
    // A property that the item does not report is ignored without an error, and an unchanged value
    // stops here too, before the gate and the undo group.
    if (!GetItemExtraIntPropertyEx(ItemNo, Prop, old) || old == Value) return;
    if (!BeforeChange(false)) return;
    TRVEditRVData* data = EditRVData();
    OpenGroup(this, rvutModifyItem);
    // The item itself says what a change of this property calls for. It is asked before the
    // change, because rvrfNormal needs BeginItemModify to run ahead of Do_ExtraIntProperty.
    const TRVReformatType reformat = data->GetItem(ItemNo)->GetExtraIntPropertyReformat(Prop);
    TRVCoord modifyData = 0;
    // The condition has to match the path to EndItemModify below: both calls run only with
    // AutoReformat and rvrfNormal. In the other cases modifyData stays 0 and is not used.
    if (AutoReformat && reformat == rvrfNormal) data->BeginItemModify(ItemNo, modifyData);
    data->Do_ExtraIntProperty(ItemNo, Prop, Value, reformat);
    // Without AutoReformat the value is changed and recorded for undo, but no layout, repaint or
    // Change follows; these are left to the caller, who can then set several properties and
    // refresh once.
    if (!AutoReformat) return;
    // The work grows with the type: a repaint alone, a new layout around this item, or a reformat
    // of the editor.
    switch (reformat) {
    case rvrfNormal: data->EndItemModify(ItemNo, modifyData); break;
    case rvrfFull: Reformat(); break;
    case rvrfRepaint: RepaintControl(true); break;
    default: break;  // nothing to redo for the others here
    }
    Change();
}

void TCustomRodoVudaEdit::SetItemExtraStrPropertyEd(Integer ItemNo, TRVExtraItemStrProperty Prop,
    const TRVUnicodeString& Value, bool AutoReformat) {
    SetItemExtraStrPropertyExEd(ItemNo, static_cast<Integer>(Prop), Value, AutoReformat);
}

void TCustomRodoVudaEdit::SetItemExtraStrPropertyExEd(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value,
    bool AutoReformat) {
    TRVUnicodeString old;
    // The string counterpart of SetItemExtraIntPropertyExEd, with the same early exits and the
    // same order of steps; a change to one usually has to be made in the other.
    if (!GetItemExtraStrPropertyEx(ItemNo, Prop, old) || old == Value) return;
    if (!BeforeChange(false)) return;
    TRVEditRVData* data = EditRVData();
    OpenGroup(this, rvutModifyItem);
    const TRVReformatType reformat = data->GetItem(ItemNo)->GetExtraStrPropertyReformat(Prop);
    TRVCoord modifyData = 0;
    if (AutoReformat && reformat == rvrfNormal) data->BeginItemModify(ItemNo, modifyData);
    data->Do_ExtraStrProperty(ItemNo, Prop, Value, reformat);
    // As with integer properties, the caller takes over the refresh and Change when AutoReformat
    // is false.
    if (!AutoReformat) return;
    switch (reformat) {
    case rvrfNormal: data->EndItemModify(ItemNo, modifyData); break;
    case rvrfFull: Reformat(); break;
    case rvrfRepaint: RepaintControl(true); break;
    default: break;
    }
    Change();
}

bool TCustomRodoVudaEdit::SetCheckpointInfoEd(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName,
    bool ARaiseEvent) {
    // A refused gate is the one case in which this method returns false.
    if (!BeforeChange(false)) return false;
    TRVEditRVData* data = EditRVData();
    auto cp = std::make_unique<TRVCPInfo>();
    cp->Name = AName;
    cp->Tag = ATag;
    cp->RaiseEvent = ARaiseEvent;
    // An existing checkpoint is not edited but deleted and added anew. Both steps fall into the
    // one group, so a single undo brings the old checkpoint back; the undo type tells a
    // modification from an addition.
    if (data->GetItem(ItemNo)->Checkpoint) {
        OpenGroup(this, rvutModifyCheckpoint);
        data->Do_DeleteCP(ItemNo);
    } else {
        OpenGroup(this, rvutAddCheckpoint);
    }
    data->Do_AddCP(ItemNo, cp.get());
    cp.release();  // the item holds it now
    Change();
    RepaintControl(true);
    return true;
}

void TCustomRodoVudaEdit::RemoveCheckpointEd(Integer ItemNo) {
    TRVEditRVData* data = EditRVData();
    // With no checkpoint there is nothing to undo, so the method returns before asking the gate or
    // opening a group.
    if (!data->GetItem(ItemNo)->Checkpoint) return;
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutRemoveCheckpoint);
    data->Do_DeleteCP(ItemNo);
    Change();
    RepaintControl(true);
}

void TCustomRodoVudaEdit::BeginItemModify(Integer ItemNo, TRVCoord& ModifyData) {
    // ModifyData is filled here for the caller, who has to keep it unchanged and pass it to
    // EndItemModify for the same item once the change is made.
    EditRVData()->BeginItemModify(ItemNo, ModifyData);
}

void TCustomRodoVudaEdit::EndItemModify(Integer ItemNo, TRVCoord ModifyData) {
    EditRVData()->EndItemModify(ItemNo, ModifyData);
}

void TCustomRodoVudaEdit::AdjustControlPlacement(Integer ItemNo) { EditRVData()->AdjustControlPlacement(ItemNo); }

void TCustomRodoVudaEdit::AdjustControlPlacement2(fmx::TControl* Control) {
    // The control may stand in this document or in that of a nested editor, and the caller gives
    // no item number. The inplace editor is therefore asked first, by recursion, and this document
    // is searched in any case.
    if (TCustomRodoVudaEdit* inplace = InplaceEdit()) inplace->AdjustControlPlacement2(Control);
    const Integer itemNo = FindControlItemNo(Control);
    // A negative number means that the control was not found in this document. The class test
    // limits the adjustment to control items.
    if (itemNo >= 0 && RVIsItemOf<TRVControlItemInfo>(EditRVData()->GetItem(itemNo))) AdjustControlPlacement(itemNo);
}

void TCustomRodoVudaEdit::ResizeControl(Integer ItemNo, float NewWidth, float NewHeight) {
    OpenGroup(this, rvutModifyItem);
    EditRVData()->Do_Resize(ItemNo, NewWidth, NewHeight, true);
    Change();
}

namespace {

// Replaces picture item ItemNo of E by an item of class ToClass that takes its picture and
// properties over (one undo group of UndoType). Only an item of style FromStyle is converted.
void ConvertPictureItem(TCustomRodoVudaEdit* E, Integer ItemNo, Integer FromStyle, TRVItemClass ToClass,
    TRVUndoType UndoType) {
    TRVEditRVData* data = E->EditRVData();
    // A negative number stands for the caret item of E. The two callers below have already gone
    // down to the innermost editor in that case.
    if (ItemNo < 0) ItemNo = E->CurItemNo();
    // No current item, another style or a null class ends the conversion quietly, before the gate
    // is asked. Converting an item that already has the target style therefore does nothing.
    if (ItemNo < 0 || data->GetItem(ItemNo)->StyleNo != FromStyle || !ToClass) return;
    if (!E->BeforeChange(false)) return;
    std::unique_ptr<TCustomRVItemInfo> item(ToClass->Create(data));
    if (auto* rect = dynamic_cast<TRVRectItemInfo*>(item.get())) rect->VAlign = static_cast<TRVVAlign>(0);
    E->EditRVData()->BeginUndoSequence(UndoType, true);
    {
        // Keeps everything that Do_ReplaceItem records inside the group opened just above, so the
        // conversion is undone in one step.
        TRVUndoGroupModeScope groupMode(*data);
        data->Do_ReplaceItem(ItemNo, item.get());
        item.release();  // the document holds it now
    }
    E->Change();
}

}  // namespace

void TCustomRodoVudaEdit::ConvertToPicture(Integer ItemNo) {
    // The negative number is passed down unchanged, so each nested editor goes one level further
    // until one without an inplace editor uses its own caret item. A number of 0 or more always
    // means an item of this editor's document, even while an inplace editor is active.
    if (ItemNo < 0) {
        if (TCustomRodoVudaEdit* inplace = InplaceEdit()) {
            inplace->ConvertToPicture(ItemNo);
            return;
        }
    }
    ConvertPictureItem(this, ItemNo, rvsHotPicture, RVGetItemFactory()->GraphicItemClass, rvutFromHypertext);
}

void TCustomRodoVudaEdit::ConvertToHotPicture(Integer ItemNo) {
    if (ItemNo < 0) {
        if (TCustomRodoVudaEdit* inplace = InplaceEdit()) {
            inplace->ConvertToHotPicture(ItemNo);
            return;
        }
    }
    // The reverse of ConvertToPicture: it accepts rvsPicture items only and records the change
    // under rvutToHypertext.
    ConvertPictureItem(this, ItemNo, rvsPicture, RVGetItemFactory()->HotGraphicItemClass, rvutToHypertext);
}

// ---------------------------------------------------------------- the same at the caret

void TCustomRodoVudaEdit::SetCurrentBreakInfo(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor,
    const TRVTag& ATag) {
    // The class check of SetBreakInfoEd holds here too: once the gate has agreed, a caret on an
    // item that is not a break raises an exception and is not passed over.
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetBreakInfoEd(E->CurItemNo(), AWidth, AStyle, AColor, ATag);
}

void TCustomRodoVudaEdit::SetCurrentBulletInfo(const TRVUnicodeString& AName, Integer AImageIndex,
    fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    // AImageList is passed on but has no effect, as SetBulletInfoEd keeps the list of the existing
    // bullet.
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetBulletInfoEd(E->CurItemNo(), AName, AImageIndex, AImageList, ATag, ImageWidth, ImageHeight);
}

void TCustomRodoVudaEdit::SetCurrentHotspotInfo(const TRVUnicodeString& AName, Integer AImageIndex,
    Integer AHotImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth,
    TRVStyleLength ImageHeight) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetHotspotInfoEd(E->CurItemNo(), AName, AImageIndex, AHotImageIndex, AImageList, ATag, ImageWidth,
        ImageHeight);
}

void TCustomRodoVudaEdit::SetCurrentPictureInfo(const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign,
    const TRVTag& ATag) {
    // Passing null for Agr changes the name, alignment and tag and keeps the picture.
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetPictureInfoEd(E->CurItemNo(), AName, Agr, AVAlign, ATag);
}

void TCustomRodoVudaEdit::SetCurrentControlInfo(const TRVUnicodeString& AName, TRVVAlign AVAlign,
    const TRVTag& ATag) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetControlInfoEd(E->CurItemNo(), AName, AVAlign, ATag);
}

void TCustomRodoVudaEdit::SetCurrentItemTextW(const TRVUnicodeString& s) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // The preparation comes before CurItemNo is read, as in GetCurrentItemTextW, so the text goes
    // to the item that is current afterwards.
    E->EditRVData()->PrepareForEdit();
    E->SetItemTextEdW(E->CurItemNo(), s);
}

void TCustomRodoVudaEdit::SetCurrentItemTextA(const TRVAnsiString& s) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->EditRVData()->PrepareForEdit();
    E->SetItemTextEdA(E->CurItemNo(), s);
}

void TCustomRodoVudaEdit::SetCurrentTag(const TRVTag& ATag) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // The gate is asked here even if the tag turns out to be equal, because SetItemTagEd compares
    // first and asks the gate only for a real change.
    if (!E->BeforeChange(false)) return;
    E->SetItemTagEd(E->CurItemNo(), ATag);
}

void TCustomRodoVudaEdit::SetCurrentItemVAlign(TRVVAlign AVAlign) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // Asking the gate here makes a refused change return quietly; SetItemVAlignEd alone would
    // first check the class and could throw.
    if (!E->BeforeChange(false)) return;
    E->SetItemVAlignEd(E->CurItemNo(), AVAlign);
}

void TCustomRodoVudaEdit::SetCurrentItemExtraIntProperty(TRVExtraItemProperty Prop, Integer Value,
    bool AutoReformat) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetItemExtraIntPropertyEd(E->CurItemNo(), Prop, Value, AutoReformat);
}

void TCustomRodoVudaEdit::SetCurrentItemExtraIntPropertyEx(Integer Prop, Integer Value, bool AutoReformat) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetItemExtraIntPropertyExEd(E->CurItemNo(), Prop, Value, AutoReformat);
}

void TCustomRodoVudaEdit::SetCurrentItemExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value,
    bool AutoReformat) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetItemExtraStrPropertyEd(E->CurItemNo(), Prop, Value, AutoReformat);
}

void TCustomRodoVudaEdit::SetCurrentItemExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value,
    bool AutoReformat) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->SetItemExtraStrPropertyExEd(E->CurItemNo(), Prop, Value, AutoReformat);
}

bool TCustomRodoVudaEdit::SetCurrentCheckpointInfo(const TRVTag& ATag, const TRVUnicodeString& AName,
    bool ARaiseEvent) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    return E->SetCheckpointInfoEd(E->CurItemNo(), ATag, AName, ARaiseEvent);
}

void TCustomRodoVudaEdit::RemoveCurrentCheckpoint() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->RemoveCheckpointEd(E->CurItemNo());
}

void TCustomRodoVudaEdit::RemoveCheckpointAtCaret() {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // Follows the same rule as GetCheckpointAtCaret, so this removes the checkpoint which that
    // method reports. With the caret inside an item nothing happens, whereas
    // RemoveCurrentCheckpoint would act on that item.
    const Integer itemNo = CheckpointItemNoAtCaret(E);
    if (itemNo >= 0) E->RemoveCheckpointEd(itemNo);
}

bool TCustomRodoVudaEdit::InsertCheckpoint(const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // The body splits the item at the caret, finds the item that starts there, gives it the
    // checkpoint and leaves the caret at that place. Its result tells whether a checkpoint was
    // really set.
    return E->GuardedEdit(false, [&] {
        TRVEditRVData* data = E->EditRVData();
        OpenGroup(E, rvutAddCheckpoint);
        // The split and the checkpoint are one undo step.
        TRVUndoGroupModeScope groupMode(*data);
        // Remembered before the split, which can change the current item; live spelling is set
        // back to this earlier item further down.
        const Integer firstItemNo = E->CurItemNo();
        if (!E->SplitAtCaret()) return false;
        // The position is read again after the split, since the item number and offset from before
        // it may no longer hold.
        Integer itemNo = E->CurItemNo();
        Integer offs = E->OffsetInCurItem();
        // A checkpoint belongs to the item that starts at the caret: at the end of a non-empty item
        // it goes to the next item (past a list marker).
        if (offs >= data->GetOffsAfterItem(itemNo)) {
            // An empty item, with equal offsets before and after, keeps the checkpoint itself.
            // With offsets 1 and 6 and the caret at 6, the next item gets it; with 1 and 1 and the
            // caret at 1, itemNo stays.
            if (data->GetOffsBeforeItem(itemNo) < offs) {
                if (itemNo + 1 >= data->ItemCount()) {
                    // No item starts at the document end: no checkpoint, and no success reported.
                    data->Beep();
                    return false;
                }
                ++itemNo;
            }
            // This test covers the next item as well as an empty current one. A marker is stepped
            // over so that the checkpoint goes to the item after it.
            if (data->GetItem(itemNo)->StyleNo == rvsListMarker) {
                if (itemNo + 1 >= data->ItemCount()) {
                    // No item starts at the document end: no checkpoint, and no success reported.
                    data->Beep();
                    return false;
                }
                ++itemNo;
            }
            // offs still belongs to the item the caret was in; it is taken anew so that the
            // selection set below fits the chosen item.
            offs = data->GetOffsBeforeItem(itemNo);
        }
        // The group that SetCheckpointInfoEd opens falls under the group mode above, so replacing
        // a checkpoint already on this item stays part of the same undo step.
        const bool result = E->SetCheckpointInfoEd(itemNo, ATag, AName, ARaiseEvent);
        // With no current item before the split, the item that received the checkpoint is used as
        // the starting point.
        data->LaterSetBackLiveSpellingTo(firstItemNo >= 0 ? firstItemNo : itemNo, 0, false);
        // Both bounds are the same position, so the selection is empty and the caret stands where
        // the checkpoint was put.
        E->SetSelectionBounds(itemNo, offs, itemNo, offs);
        E->Change();
        E->RepaintControl(true);
        return result;
    });
}

void TCustomRodoVudaEdit::BeginCurrentItemModify(TRVCoord& ModifyData) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    // This method and EndCurrentItemModify each look up the innermost editor and its caret item
    // afresh, so the caret has to stay in the same item between the two calls.
    E->BeginItemModify(E->CurItemNo(), ModifyData);
}

void TCustomRodoVudaEdit::EndCurrentItemModify(TRVCoord ModifyData) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->EndItemModify(E->CurItemNo(), ModifyData);
}

void TCustomRodoVudaEdit::ResizeCurrentControl(float NewWidth, float NewHeight) {
    TCustomRodoVudaEdit* E = TopLevelEditor();
    E->ResizeControl(E->CurItemNo(), NewWidth, NewHeight);
}

// ---------------------------------------------------------------- document properties

void TCustomRodoVudaEdit::SetIntPropertyEd(TRVIntProperty Prop, Integer Value, bool AutoReformat) {
    if (Value == GetIntProperty(Prop)) return;
    if (!BeforeChange(false)) return;
    TRVUndoType undoType = rvutProperty;
    // The range test relies on the order in which the TRVIntProperty values are declared: each
    // value from rvipLeftMargin to rvipMinTextWidth counts as layout. A new value placed in that
    // span becomes a layout property, and one moved out of it no longer causes a reformat.
    if ((Prop >= rvipLeftMargin && Prop <= rvipMinTextWidth) || Prop == rvipBiDiMode)
        undoType = rvutLayout;
    else if (Prop == rvipBackgroundStyle)
        undoType = rvutBackground;
    OpenGroup(this, undoType);
    EditRVData()->Do_SetIntProperty(Prop, Value);
    // The property is already set and recorded for undo here; a caller that passes false has to
    // reformat or repaint and announce the change itself.
    if (!AutoReformat) return;
    // Layout properties reformat everything and the background style only repaints; the remaining
    // properties need neither and go straight to Change.
    if (undoType == rvutLayout)
        ReformatAll();
    else if (undoType == rvutBackground)
        RepaintControl(true);
    Change();
}

void TCustomRodoVudaEdit::SetStrPropertyEd(TRVStrProperty Prop, const TRVUnicodeString& Value, bool AutoReformat) {
    if (Value == GetStrProperty(Prop)) return;
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutProperty);
    EditRVData()->Do_SetStrProperty(Prop, Value);
    // String properties cause no layout or repaint here, so AutoReformat only decides whether
    // Change is called.
    if (AutoReformat) Change();
}

void TCustomRodoVudaEdit::SetFloatPropertyEd(TRVFloatProperty Prop, TRVLength Value, bool AutoReformat) {
    // The tolerance is so small that this is nearly an exact comparison: 1.5 against 1.5 returns,
    // while 1.5 against 1.5001 goes on to the gate.
    if (std::fabs(Value - GetFloatProperty(Prop)) <= 1e-20L) return;
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutProperty);
    EditRVData()->Do_SetFloatProperty(Prop, Value);
    if (AutoReformat) Change();
}

void TCustomRodoVudaEdit::SetBackgroundPropertyEd(TRVBackgroundPropertyId Prop, Integer Value, bool AutoReformat) {
    // There is no comparison with the current value, so setting the same value again also opens an
    // undo group.
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutBackground);
    EditRVData()->Do_SetBackgroundIntProperty(Prop, Value);
    if (AutoReformat) Change();
}

void TCustomRodoVudaEdit::SetBackgroundImageEd(TRVGraphicFM* Graphic, bool AutoReformat) {
    if (!BeforeChange(false)) return;
    OpenGroup(this, rvutBackground);
    // Graphic is handed on without a test or comparison, so a null pointer reaches the primitive
    // as it is.
    EditRVData()->Do_SetBackgroundImage(Graphic);
    if (AutoReformat) Change();
}
