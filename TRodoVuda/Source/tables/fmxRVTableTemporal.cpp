// The table's workbench editor (see fmxRVTableTemporal.h) and what the table does with it: style
// conversions applied to several cells at once, each cell's changes kept as the cell's own undo
// groups in one record (TRVUndoMultiCellsModify, replayed through a workbench editor again).
#include "tables/fmxRVTableTemporal.h"

#include <cstdint>
#include <memory>

#include "editing/fmxRVUndo.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableUndo.h"

namespace {

// These two functions go to the base constructor as a pair, because a virtual call made during
// that constructor would not reach the GetDataClass override of this class. Both places must give
// the same pair, so that the document is freed by the function that matches its creation.
TRodoVudaRVData* CreateTemporalData(TCustomRodoVuda* Owner) { return new TRVTableTemporalEditorData(Owner); }
void FreeTemporalData(TRodoVudaRVData* Data) { delete Data; }

}  // namespace

// ---------------------------------------------------------------- the workbench's document

TCustomRodoVudaEdit* TRVTableTemporalEditorData::ParentEditor() const {
    // The answer is null when the owner is not a workbench editor, which includes the time when
    // the owner's base part is still under construction, and also until Create2 has set the
    // parent.
    auto* e = dynamic_cast<TRVTableTemporalEditor*>(RodoVuda());
    return e ? e->ParentEditor() : nullptr;
}

TCustomRVData* TRVTableTemporalEditorData::GetAbsoluteParentData() {
    TCustomRodoVudaEdit* p = ParentEditor();
    // The parent editor's document itself is the answer here, while GetAbsoluteRootData asks that
    // document in turn for its own root. Without a parent document both fall back to the inherited
    // answer.
    return p && p->RVData ? p->RVData.get() : TRVEditRVData::GetAbsoluteParentData();
}

TCustomRVData* TRVTableTemporalEditorData::GetAbsoluteRootData() {
    TCustomRodoVudaEdit* p = ParentEditor();
    return p && p->RVData ? p->RVData->GetAbsoluteRootData() : TRVEditRVData::GetAbsoluteRootData();
}

// ---------------------------------------------------------------- the workbench

TRVTableTemporalEditor::TRVTableTemporalEditor()
    : TCustomRodoVudaEdit(TRodoVudaRVDataClass{CreateTemporalData, FreeTemporalData}) {
    SetVisible(false);
    // Not the root of anything: the document it works on belongs to the parent editor's root
    // (clearing this editor must not clear that root's document properties).
    Flags.Exclude(rvflRootEditor);
    // The table's Inserted tests this flag: in a document without it, a newly created table first
    // asks GetParentInfo where it lies and leaves its cells alone when there is no parent item.
    Flags.Exclude(rvflRoot);
    SetNoVScroll(true);
    SetNoHScroll(true);
}

TRVTableTemporalEditor::~TRVTableTemporalEditor() = default;

// The constructor is protected, so the object is made with a plain new that is held by a
// unique_ptr at once; an exception in the steps below then frees the half-prepared editor. The
// caller owns the result.
TRVTableTemporalEditor* TRVTableTemporalEditor::Create2(TCustomRodoVudaEdit* AParent) {
    auto e = std::unique_ptr<TRVTableTemporalEditor>(new TRVTableTemporalEditor());
    e->FParentEditor = AParent;
    e->SetVisible(false);
    if (AParent) e->SetParent(AParent);
    // FParentEditor must be set by now: the binding asks the workbench's document for its absolute
    // root, and that answer comes through the parent editor.
    RVBindTableEditorUndoLists(e->EditRVData());
    e->SetLiveSpellingMode(rvlspManualStart);
    return e.release();
}

TRodoVudaRVDataClass TRVTableTemporalEditor::GetDataClass() {
    return TRodoVudaRVDataClass{CreateTemporalData, FreeTemporalData};
}

// A canvas passed in wins. With none passed in and no parent document either, the null is handed
// back as it came.
fmx::TCanvas* TRVTableTemporalEditor::GetFormatCanvas(fmx::TCanvas* DefCanvas) {
    if (DefCanvas || !FParentEditor || !FParentEditor->RVData) return DefCanvas;
    return FParentEditor->RVData->GetFormatCanvas();
}

// ---------------------------------------------------------------- a cell on the workbench

TRVTableCellOnWorkbench::TRVTableCellOnWorkbench(TCustomRodoVudaEdit* Editor, TRVTableCellData* Cell)
    : FEditor(Editor), FCell(Cell) {
    // The items are moved, so the cell holds none of them until the destructor runs. Both Editor
    // and Cell must outlive this object; the users declare it after the editor, so it is destroyed
    // first.
    TRVEditRVData* data = FEditor->EditRVData();
    data->DrainFrom(FCell);
    RebindTablesTo(data);
}

TRVTableCellOnWorkbench::~TRVTableCellOnWorkbench() {
    // The order matters: selection and layout are dropped while the items they refer to are still
    // here, then the items move, and the tables are bound to the cell once they lie in it.
    TRVEditRVData* data = FEditor->EditRVData();
    // The workbench's layout and selection describe items that leave it now.
    data->Deselect(nullptr, false);
    data->ClearTemporal();
    FCell->DrainFrom(data);
    RebindTablesTo(FCell);
}

// A table finds its document through its rows' main data, so a moved table would otherwise go on
// answering for the place it left. One level is enough: tables deeper down belong to cells that do
// not move.
void TRVTableCellOnWorkbench::RebindTablesTo(TCustomRVData* Data) {
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) t->Rows()->SetMainRVData(Data);
}

// ---------------------------------------------------------------- the table's side

TCustomRodoVudaEdit* TRVTableItemInfo::CreateTemporalEditor_() {
    // The workbench takes over the settings of the control that shows the table's document, so
    // that commands run on a cell act as they would in that editor. A table outside an editor
    // raises an exception instead of giving null.
    TCustomRVData* doc = FRows->MainRVData();
    auto* rootEditor = doc ? dynamic_cast<TCustomRodoVudaEdit*>(doc->GetParentControl()) : nullptr;
    if (!rootEditor) throw ERodoVudaError("Table is not in an editor");
    std::unique_ptr<TRVTableTemporalEditor> e(TRVTableTemporalEditor::Create2(rootEditor));
    e->SetOptions(rootEditor->Options());
    e->SetEditorOptions(rootEditor->EditorOptions());
    e->SetStyle(rootEditor->Style());
    e->SetUseStyleTemplates(rootEditor->UseStyleTemplates());
    {
        TRVEditRVData* data = e->EditRVData();
        // The flag is remembered first and cleared afterwards only when it was off before, so an
        // outer hold on formatting survives this block.
        const bool skipping = data->State.Contains(rvstSkipFormatting);
        data->State.Include(rvstSkipFormatting);
        e->SetBiDiMode(rootEditor->BiDiMode());
        if (!skipping) data->State.Exclude(rvstSkipFormatting);
    }
    // The parent's number is not copied: a limit of 5 there becomes -1 here, so that one cell's
    // groups are not held to it, while 0 stays 0.
    e->SetUndoLimit(rootEditor->UndoLimit() != 0 ? -1 : 0);
    return e.release();
}

namespace {

// The editor command of one kind of conversion, run on the workbench with everything selected.
bool RunConversion(TCustomRodoVudaEdit* E, Integer UserData, TRVEStyleConversionType ConvType) {
    switch (ConvType) {
    case rvscParaStyle: return E->ApplyParaStyle(UserData);
    case rvscTextStyle: return E->ApplyTextStyle(UserData);
    case rvscParaStyleConversion: return E->ApplyParaStyleConversion(UserData, true);
    case rvscTextStyleConversion: return E->ApplyStyleConversion(UserData, true);
    case rvscParaStyleTemplateReset: return E->ApplyParaStyleTemplate(UserData, true, true);
    case rvscParaStyleTemplateNoReset: return E->ApplyParaStyleTemplate(UserData, false, true);
    case rvscTextStyleTemplateReset: return E->ApplyTextStyleTemplate(UserData, true, true);
    case rvscTextStyleTemplateNoReset: return E->ApplyTextStyleTemplate(UserData, false, true);
    }
    // Reached when the number cast to the enumeration matches no case. The cell then counts as
    // unchanged and gets no entry in the record.
    return false;
}

// The kind given to the undo group that covers all the cells; the default branch serves the four
// style template conversions.
TRVUndoType ConversionUndoType(TRVEStyleConversionType ConvType) {
    switch (ConvType) {
    case rvscTextStyle:
    case rvscTextStyleConversion: return rvutStyleNo;
    case rvscParaStyle:
    case rvscParaStyleConversion: return rvutPara;
    default: return rvutStyleTemplate;
    }
}

}  // namespace

// Converts cell after cell on one workbench editor and tells whether any cell changed. With
// SelectedOnly the method asks for permission, opens the undo group and announces the change
// itself; without it none of this happens here, and the record goes into whatever step the
// document's list is at.
bool TRVTableItemInfo::ApplyStyleConversionToSubRVDatas(void* UserData, bool SelectedOnly, Integer ConvType) {
    if (!FOptions.Contains(rvtoEditing)) return false;
    auto* doc = dynamic_cast<TRVEditRVData*>(FRows->MainRVData());
    if (!doc || !FState.Contains(rvtsInserted)) return false;
    auto* rootEditor = dynamic_cast<TCustomRodoVudaEdit*>(doc->GetParentControl());
    if (!rootEditor) return false;
    const auto conv = static_cast<TRVEStyleConversionType>(ConvType);
    // UserData carries a number in a pointer. It passes through intptr_t because a pointer cannot
    // be cast directly to an integer type narrower than itself.
    const auto userData = static_cast<Integer>(reinterpret_cast<std::intptr_t>(UserData));
    const Integer itemNo = GetMyItemNo();
    TRVCoord modifyData = 0;
    bool groupOpen = false;
    if (SelectedOnly) {
        Integer top, left, cs, rs;
        if (!GetNormalizedSelectionBounds(false, top, left, cs, rs)) return false;
        // Permission is asked of the control at the root of the document tree, before anything is
        // opened, so a refusal can return with nothing to close.
        auto* gate = dynamic_cast<TCustomRodoVudaEdit*>(doc->GetAbsoluteRootData()->GetParentControl());
        if (gate && !gate->BeforeChange(true)) return false;
        modifyData = BeginItemModify(itemNo);
        BeginUndoGroup(ConversionUndoType(conv));
        groupOpen = true;
    }
    bool anyChanged = false;
    try {
        // Created before the record is added: if this throws, the document's undo list has not yet
        // received a record without content.
        std::unique_ptr<TCustomRodoVudaEdit> e(CreateTemporalEditor_());
        TRVUndoList* recordList = doc->GetUndoList();
        // Null when the document keeps no undo list. The conversions still run then, and the
        // groups they leave on the workbench are dropped.
        TRVUndoMultiCellsModify* record = RVAddMultiCellsModifyUndoInfo(doc, itemNo);
        if (record) {
            auto* root = dynamic_cast<TCustomRVFormattedData*>(rootEditor->RVData->GetAbsoluteRootData());
            record->UndoList = std::make_unique<TRVUndoList>(root);
        }
        e->FCurStyleConversion = rootEditor->FCurStyleConversion;
        if (conv == rvscParaStyleConversion) e->OnParaStyleConversion = rootEditor->OnParaStyleConversion;
        if (conv == rvscTextStyleConversion) e->OnStyleConversion = rootEditor->OnStyleConversion;
        TRVEditRVData* ed = e->EditRVData();
        for (Integer r = 0; r < RowCount(); ++r)
            for (Integer c = 0; c < FRows->Get(r)->Count(); ++c) {
                TRVTableCellData* cell = FRows->Get(r)->Get(c);
                // DoCellEditing is asked last, so it is called just for existing cells that are
                // wanted. A null entry is a position covered by a merged neighbour.
                if (!cell || (SelectedOnly && !IsCellSelected(r, c)) || !DoCellEditing(r, c, true)) continue;
                // The workbench is shared by all the cells, and the number of groups found after
                // the conversion is stored as this cell's count, so earlier groups must be gone.
                e->ClearUndo();
                TRVTableCellOnWorkbench onBench(e.get(), cell);
                e->Format();
                e->SelectAll();
                bool changed = false;
                {
                    // Formatting is held off during the command, since the layout would be
                    // discarded when the items return to the cell. The flag is put back on the
                    // exception path too.
                    const bool skipping = ed->State.Contains(rvstSkipFormatting);
                    ed->State.Include(rvstSkipFormatting);
                    try {
                        changed = RunConversion(e.get(), userData, conv);
                    } catch (...) {
                        if (!skipping) ed->State.Exclude(rvstSkipFormatting);
                        throw;
                    }
                    if (!skipping) ed->State.Exclude(rvstSkipFormatting);
                }
                // Leaving the iteration destroys onBench, which returns the items to the cell here
                // as on every other way out.
                if (!changed) continue;
                anyChanged = true;
                // Three parallel lists say whose groups are whose. If cell (0,1) leaves two groups
                // and cell (1,0) one, RowList is 0,1, ColList is 1,0, CountList is 2,1 and
                // UndoList holds three groups. The count is stored first because the loop empties
                // the workbench's list.
                if (record && ed->UndoList->Count() > 0) {
                    record->RowList->Add(r);
                    record->ColList->Add(c);
                    record->CountList->Add(ed->UndoList->Count());
                    while (ed->UndoList->Count() > 0) {
                        TRVUndoInfos* group = ed->UndoList->Groups(0);
                        ed->UndoList->DeleteAsPointer(0);
                        record->UndoList->AddInfos(group, e.get());
                    }
                }
                Changed();
            }
        // A record of no cell would make an undo step that does nothing.
        if (record && record->RowList->Count() == 0 && recordList)
            if (TRVUndoInfos* group = recordList->LastGroup(); group && group->Count() > 0 &&
                                                             group->Get(group->Count() - 1) == record)
                group->Delete(group->Count() - 1);
    } catch (...) {
        // Only what was opened above is closed. Cells finished before the exception stay
        // converted, and their groups are already in the record.
        if (groupOpen) {
            EndUndoGroup();
            EndItemModify(itemNo, modifyData);
        }
        throw;
    }
    // The comparison relies on the declaration order of the conversion kinds: those from
    // rvscTextStyleConversion on count as changes of text, after which live spelling goes back to
    // the table's item.
    if (conv == rvscTextStyle || conv >= rvscTextStyleConversion) {
        if (itemNo >= 0) doc->LaterSetBackLiveSpellingTo(itemNo, 0, false);
    }
    if (SelectedOnly) {
        // The item's modification is ended before its undo group is closed, and the change is
        // announced last, when the step is complete.
        if (FState.Contains(rvtsModified)) EndItemModify(itemNo, modifyData);
        EndUndoGroup();
        NotifyChangedEx(true);
    }
    return anyChanged;
}
