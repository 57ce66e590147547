#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "layout/fmxRodoVuda.h"

using namespace rvedit;

namespace {

// The largest Single value: no X is remembered for Up/Down moves.
float NoUpDownMovingX() { return std::bit_cast<float>(std::uint32_t{0x7F7FFFFF}); }

}  // namespace

// ---------------------------------------------------------------- life cycle

TRVEditRVData::TRVEditRVData(TCustomRodoVuda* ARodoVuda)
    : TRVEditRootHolder(ARodoVuda), TRodoVudaRVData(ARodoVuda), FUpDownMovingX(NoUpDownMovingX()) {
    // The lists belong to the absolute root document, so that a cell editor's records are run
    // on the document that holds the table. The lists ask for it on their first use: a virtual
    // call here would not reach the override of a derived document.
    UndoList = std::make_unique<TRVUndoList>(TRVUndoList::TOwnerDocument{this});
    RedoList = std::make_unique<TRVRedoList>(TRVUndoList::TOwnerDocument{this});
    TabNavigation = rvtnNone;
}

TRVEditRVData::~TRVEditRVData() {
    // The records may touch the document while they are freed: the lists go before the items.
    UndoList.reset();
    RedoList.reset();
    // The inherited destructor runs next; the root edit events and properties (TRVEditRootHolder)
    // are freed after it.
}

IRVEditDataControl* TRVEditRVData::EditControl() const { return dynamic_cast<IRVEditDataControl*>(FRodoVuda); }

TRVEditRVData::IRVEditorHooksControl* TRVEditRVData::HooksControl() const {
    return dynamic_cast<IRVEditorHooksControl*>(FRodoVuda);
}

bool TRVEditRVData::EditorBeforeChange(bool FromOutside) {
    IRVEditorHooksControl* c = HooksControl();
    return c ? c->ControlBeforeChange(FromOutside) : true;
}

bool TRVEditRVData::EditorItemTextEdit(const TRVUnicodeString& OldText, Integer ItemNo, TRVTag& NewTag,
    Integer& NewStyleNo) {
    IRVEditorHooksControl* c = HooksControl();
    return c ? c->ControlItemTextEdit(this, OldText, ItemNo, NewTag, NewStyleNo) : false;
}

bool TRVEditRVData::EditorClearTagOnStyleApp() {
    IRVEditorHooksControl* c = HooksControl();
    return c ? c->ControlClearTagOnStyleApp() : false;
}

void TRVEditRVData::SetCurTextStyleNo(Integer Value) {
    FCurTextStyleNo = Value;
    if (IRVEditDataControl* c = EditControl()) c->CurTextStyleChanged();
}

void TRVEditRVData::SetCurParaStyleNo(Integer Value) {
    FCurParaStyleNo = Value;
    if (IRVEditDataControl* c = EditControl()) c->CurParaStyleChanged();
}

void TRVEditRVData::Clear() {
    const bool destroying = FRodoVuda && FRodoVuda->Destroying();
    FPrevTextStyleNo = 0;
    if (!destroying) {
        SetCurTextStyleNo(0);
        SetCurParaStyleNo(0);
    }
    TRodoVudaRVData::Clear();
    if (IRVEditDataControl* c = EditControl()) c->SetModified(false);
    if (UndoList) UndoList->Clear();
    if (RedoList) RedoList->Clear();
    // The groups are gone: nothing may record into them any more.
    UndoDest = udNone;
    // The inherited clear may have raised events that changed the current styles.
    if (!destroying) {
        SetCurTextStyleNo(0);
        SetCurParaStyleNo(0);
    }
    State.Include(rvstEditorUnformatted);
}

void TRVEditRVData::ClearTemporal() {
    CharEnds.Clear();
    CaretDrawItemNo = -1;
    CaretOffs = -1;
    DestroyResizer();
    if (!State.Contains(rvstDoNotClearCurTag)) ClearCurTag();
    State.Exclude(rvstDoNotClearCurTag);
    TCustomRVData* root = GetAbsoluteRootData();
    if (!State.Contains(rvstPreserveSoftPageBreaks) && !(root && root->State.Contains(rvstCreatingInplace)))
        ResetUpDownMovingX();
    TRodoVudaRVData::ClearTemporal();
}

void TRVEditRVData::StartPartialFormatting() { DestroyResizer(); }

void TRVEditRVData::ResetUpDownMovingX() { FUpDownMovingX = NoUpDownMovingX(); }

bool TRVEditRVData::UpDownMovingXSet() const {
    return std::bit_cast<std::uint32_t>(FUpDownMovingX) != std::uint32_t{0x7F7FFFFF};
}

// ---------------------------------------------------------------- caret

Integer TRVEditRVData::GetCurItemNo() {
    PrepareForEdit();
    const bool caretValid = DrawItems && CaretDrawItemNo >= 0 && CaretDrawItemNo < DrawItems->Count();
    // A partly selected item (selected table cells) or the item whose sub-document is edited.
    TCustomRVItemInfo* item = FPartialSelectedItem ? FPartialSelectedItem : GetChosenItem();
    if (item) {
        if (caretValid && !State.Contains(rvstFormattingPart)) {
            const Integer no = DrawItems->Get(CaretDrawItemNo)->ItemNo;
            if (no >= 0 && no < ItemCount() && GetItem(no) == item) return no;
        }
        return GetItemNo(item);
    }
    if (!caretValid) return -1;
    return DrawItems->Get(CaretDrawItemNo)->ItemNo;
}

Integer TRVEditRVData::GetOffsetInCurItem() {
    PrepareForEdit();
    if (FPartialSelectedItem) return 1;
    if (!DrawItems || CaretDrawItemNo < 0 || CaretDrawItemNo >= DrawItems->Count()) return -1;
    // A layout that no longer matches the items (read between a change and its formatting).
    if (DrawItems->Get(CaretDrawItemNo)->ItemNo >= ItemCount()) return -1;
    // The item offset of the caret stop (of the start of the caret's draw item without one).
    Integer drawItemNo = CaretDrawItemNo, drawOffs = GetOffsBeforeDrawItem(CaretDrawItemNo);
    if (CaretOffs >= 0 && CaretOffs < CharEnds.Count()) {
        const TRVCharPos& p = CharEnds.Items(CaretOffs);
        if (p.DrawItemNo >= 0 && p.DrawItemNo < DrawItems->Count()) {
            drawItemNo = p.DrawItemNo;
            drawOffs = p.Offset;
        }
    }
    Integer itemNo = -1, offs = -1;
    DrawItem2Item(drawItemNo, drawOffs, itemNo, offs);
    return offs;
}

void TRVEditRVData::LaterSetBackLiveSpellingTo(Integer ItemNo, Integer Offs, bool ClearPainters) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    // The item's spelling marks from Offs on go; the root control's live spelling rechecks
    // from there (nothing without live spelling).
    if (ClearPainters) GetItem(ItemNo)->ClearWordPainters(Offs - 1);
    if (IRVEditServicesControl* s = RootEditRVData()->ServicesControl())
        s->LaterSetBackLiveSpellingTo(GetSourceRVData(), ItemNo, Offs);
}

void TRVEditRVData::UndoSetCaret(Integer ItemNo, Integer Offs) {
    if (!DrawItems || DrawItems->Count() == 0 || ItemNo < 0 || ItemNo >= ItemCount()) return;
    Integer d = -1, o = 0;
    Item2CaretDrawItem(ItemNo, Offs, d, o);
    if (d < 0) return;
    FSelStartNo = FSelEndNo = d;
    FSelStartOffs = FSelEndOffs = o;
    // The caret line is built again at the new position: the stops of the line it had before
    // the undo describe text that may have changed.
    CaretDrawItemNo = d;
    OnChangeCaretLine(o - 2);
    ChangeCaret(false, true, false, false);
}

void TRVEditRVData::Change() { ChangeEx(true); }

// ---------------------------------------------------------------- undo grouping

TRVUndoList* TRVEditRVData::GetUndoList() {
    if (UndoDest == udUndo && UndoList && UndoList->Limit != 0) return UndoList.get();
    if (UndoDest == udRedo) return RedoList.get();
    return nullptr;
}

IRVUndoControl* TRVEditRVData::GetUndoControl() { return dynamic_cast<IRVUndoControl*>(FRodoVuda); }

rtl::TObject* TRVEditRVData::GetUndoEditor() { return FRodoVuda; }

void TRVEditRVData::BeginUndoSequence(TRVUndoType UndoType, bool AllowFinalize) {
    BeginNamedUndoSequence(UndoType, TRVUnicodeString(), AllowFinalize);
}

void TRVEditRVData::BeginNamedUndoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption, bool AllowFinalize) {
    if (AllowFinalize) FinalizeUndoGroup();
    UndoDest = udUndo;
    if (!UndoList->BeginItem(UndoType, Caption, GetCurItemNo(), GetOffsetInCurItem(), GetUndoEditor()))
        UndoDest = udNone;
}

void TRVEditRVData::BeginRedoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption) {
    UndoDest = udRedo;
    if (!RedoList->BeginItem(UndoType, Caption, GetCurItemNo(), GetOffsetInCurItem(), GetUndoEditor()))
        UndoDest = udNone;
}

void TRVEditRVData::EndUndoSequence() {
    UndoList->EndItem(GetUndoEditor());
    // A primitive run after the step ended must not record into it (or into an older, unrelated
    // group): recording needs a new Begin...Sequence.
    UndoDest = udNone;
}

void TRVEditRVData::DropUnchangedStep() {
    if (UndoList->GroupModeCount == 0) EndUndoSequence();
}

void TRVEditRVData::SetUndoGroupMode(bool GroupUndo) { UndoList->SetUndoGroupMode(GroupUndo, GetUndoEditor()); }

void TRVEditRVData::BeginUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) {
    (void)Caption;
    if (UndoList->GroupModeCount > 0)
        throw ERodoVudaError("Can't start undo group: undo is already in a grouping mode");
    FinalizeUndoGroup();
    UndoDest = udUndo;
    UndoList->AddBeginGroup2(UndoType, TRVUnicodeString(), GetCurItemNo(), GetOffsetInCurItem(), GetUndoEditor());
    UndoDest = udNone;
}

void TRVEditRVData::EndUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) {
    (void)Caption;
    if (UndoList->GroupModeCount > 0) throw ERodoVudaError("Can't end undo group: undo is in a grouping mode");
    FinalizeUndoGroup();
    UndoDest = udUndo;
    UndoList->AddEndGroup2(UndoType, TRVUnicodeString(), GetCurItemNo(), GetOffsetInCurItem(), GetUndoEditor());
    UndoDest = udNone;
}

void TRVEditRVData::BeginRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) {
    (void)Caption;
    UndoDest = udRedo;
    RedoList->AddBeginGroup2(UndoType, TRVUnicodeString(), GetCurItemNo(), GetOffsetInCurItem(), GetUndoEditor());
    UndoDest = udNone;
}

void TRVEditRVData::EndRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) {
    (void)Caption;
    UndoDest = udRedo;
    RedoList->AddEndGroup2(UndoType, TRVUnicodeString(), GetCurItemNo(), GetOffsetInCurItem(), GetUndoEditor());
    UndoDest = udNone;
}

void TRVEditRVData::FinalizeUndoGroup() {
    if (State.Contains(rvstFinalizingUndo)) return;
    TRVStateFlagScope guard(this, rvstFinalizingUndo);
    if (FPartialSelectedItem)
        FPartialSelectedItem->FinalizeUndoGroup();
    else if (TCustomRVItemInfo* chosen = GetChosenItem())
        chosen->FinalizeUndoGroup();
}

void TRVEditRVData::Reformat_(bool FullFormat, Integer StartDrawItem, Integer EndDrawItem, Integer ItemsAdded,
    bool ThisLevelOnly) {
    if (FullFormat) {
        const TRVCoord minWidth = CalculateDocWidthNeeded(0, nullptr, nullptr);
        if (std::fabs(minWidth - DocumentWidth) > kCoordTolerance) {
            Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
            Invalidate();
            return;
        }
    }
    FormatParas(StartDrawItem, EndDrawItem, ItemsAdded, ThisLevelOnly);
}
