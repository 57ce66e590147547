// The fixture of the deletion tests: an editor control over the fixed-advance style sheet of
// EditDataTestUtil.h that plays the deletion side of the editor control (the OnDeleting event,
// which can veto, and the rvoFastDeleteProtectedText option), a document data whose drop caret
// the test sets, beeps counted; helpers to build documents with pictures, list markers and
// checkpoints, select item ranges, save RVF bytes and run one undo or redo.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "test_insert_fixture.h"
#include "os/Sound.h"

namespace deletetest {

using editdatatest::Dump;
using editdatatest::Narrow;

class TDeleteData : public inserttest::TInsertData {
public:
    using TInsertData::TInsertData;
    // The drop caret while something is dragged over the editor; null when none.
    TRVDragDropCaretInfo* Drop = nullptr;
    TRVDragDropCaretInfo* GetDragDropCaretInfo() override { return Drop; }
    // A sub-document being edited (as a table cell's editor would be); null: none.
    TCustomRVData* Chosen = nullptr;
    TCustomRVData* GetChosenRVData() override { return Chosen ? Chosen : TInsertData::GetChosenRVData(); }
};

class TDeleteEditor : public editdatatest::TTestEditorOf<TDeleteData>, public TRVEditRVData::IRVDeleteControl {
public:
    String ClassName() const override { return u"TDeleteEditor"; }
    // IRVDeleteControl
    void DoDeleting(bool& CanDelete) override {
        ++DeletingEvents;
        if (Veto) CanDelete = false;
    }
    bool FastDeleteProtectedText() override { return FastDelete; }

    int DeletingEvents = 0;
    bool Veto = false;
    bool FastDelete = false;
};

class DeleteTest : public inserttest::EditorTestOf<TDeleteEditor> {
protected:
    void SetUp() override {
        EditorTestOf::SetUp();
        // A numbered list for the markers; text style 4 modify-protected, 5 delete-protected, 6
        // with a visible empty width, 7 paragraph-start-protected; paragraph style 3 read-only.
        AddNumberedList();
        while (Style->TextStyles()->Count() < 8) Style->TextStyles()->Add();
        Style->TextStyles()->Items(4)->SetProtection(TRVProtectOptions{rvprModifyProtect});
        Style->TextStyles()->Items(5)->SetProtection(TRVProtectOptions{rvprDeleteProtect});
        Style->TextStyles()->Items(6)->SetEmptyWidth(20);
        Style->TextStyles()->Items(7)->SetProtection(TRVProtectOptions{rvprParaStartProtect});
        TRVParaOptions readOnly;
        readOnly.Include(rvpaoReadOnly);
        Style->ParaStyles()->Items(3)->SetOptions(readOnly);
        Style->SetUseSound(true);
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        if (E) {
            E->Data()->Drop = nullptr;
            E->Data()->Chosen = nullptr;
        }
        EditorTestOf::TearDown();
    }

    // A fresh formatted document from Words.
    void Load(const std::string& Words) {
        E->Clear();
        Build(Words);
        Format();
    }
    // A persistent checkpoint (or, with Persistent false, a plain one) named Name on item ItemNo,
    // added as loading does (not recorded).
    void AddCheckpoint(Integer ItemNo, const char16_t* Name, bool Persistent) {
        auto* cp = new TRVCPInfo();
        cp->Name = Name;
        cp->Persistent = Persistent;
        D()->Do_AddCP(ItemNo, cp);
    }
    bool HasSelection() const { return D()->SelectionExists(false, false); }
    // The drop caret of the document at (ItemNo, Offs).
    void SetDrop(Integer ItemNo, Integer Offs) {
        FDrop.RVData = D();
        FDrop.ItemNo = ItemNo;
        FDrop.ItemOffs = Offs;
        D()->Drop = &FDrop;
    }
    const TRVDragDropCaretInfo& Drop() const { return FDrop; }

    int Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
    TRVDragDropCaretInfo FDrop;
};

}  // namespace deletetest
