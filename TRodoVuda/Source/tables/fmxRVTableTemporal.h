// The table's workbench editor: an invisible editor control, parented to the editor of the
// table's document, into which the table moves one cell's items at a time to change them with
// the editor's own commands (style conversions of several cells) or to replay a cell's undo
// groups. Its document answers for the document of that editor wherever it is asked where it
// lives, so the style sheet, the root properties and the conversion events are the document's.
// It lives for one call: the caller owns and frees it, and moves the items back first.
#pragma once

#include "editing/fmxRodoVudaEdit.h"

class TRVTableTemporalEditor;
class TRVTableCellData;

class TRVTableTemporalEditorData : public TRVEditRVData {
public:
    explicit TRVTableTemporalEditorData(TCustomRodoVuda* AOwner) : TRVEditRVData(AOwner) {}
    String ClassName() const override { return u"TRVTableTemporalEditorData"; }
    // The editor this one is parented to (null before it is parented).
    TCustomRodoVudaEdit* ParentEditor() const;
    // The parent editor's document, and its absolute root.
    TCustomRVData* GetAbsoluteParentData() override;
    TCustomRVData* GetAbsoluteRootData() override;
};

class TRVTableTemporalEditor : public TCustomRodoVudaEdit {
public:
    // Invisible, parented to AParent, its undo and redo lists bound to its document's absolute
    // root (the root of AParent's document), live spelling started only on demand.
    static TRVTableTemporalEditor* Create2(TCustomRodoVudaEdit* AParent);
    ~TRVTableTemporalEditor() override;
    String ClassName() const override { return u"TRVTableTemporalEditor"; }
    TRodoVudaRVDataClass GetDataClass() override;
    TCustomRodoVudaEdit* ParentEditor() const { return FParentEditor; }
    // Without a canvas of its own, the editor formats on its parent document's.
    fmx::TCanvas* GetFormatCanvas(fmx::TCanvas* DefCanvas) override;
    // Nothing is announced: a cell's steps made or replayed here are parts of one change of the
    // table's document, which its editor announces once (the application's change handlers are
    // not called while a cell's items lie on the workbench).
    void DoChange(bool AClearRedo) override { (void)AClearRedo; }

protected:
    TRVTableTemporalEditor();

private:
    TCustomRodoVudaEdit* FParentEditor = nullptr;
};

// One cell's items on the workbench for a scope: moved into Editor's document on construction
// and back into the cell on destruction, also when an exception passes, so that no cell loses
// its content. Tables among the items follow the document they are in.
class TRVTableCellOnWorkbench {
public:
    TRVTableCellOnWorkbench(TCustomRodoVudaEdit* Editor, TRVTableCellData* Cell);
    ~TRVTableCellOnWorkbench();
    TRVTableCellOnWorkbench(const TRVTableCellOnWorkbench&) = delete;
    TRVTableCellOnWorkbench& operator=(const TRVTableCellOnWorkbench&) = delete;

private:
    static void RebindTablesTo(TCustomRVData* Data);
    TCustomRodoVudaEdit* FEditor;
    TRVTableCellData* FCell;
};
