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

class TDeleteEditor : public TCustomRodoVuda,
                      public IRVUndoControl,
                      public IRVEditDataControl,
                      public TRVEditRVData::IRVDeleteControl {
public:
    TDeleteEditor()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TDeleteData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TDeleteEditor"; }
    TDeleteData* Data() const { return static_cast<TDeleteData*>(RVData.get()); }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    IRVUndoControl* GetTopLevelEditor() override { return this; }
    IRVUndoControl* GetParentEditor() override { return nullptr; }
    TRVUndoType UndoAction() override { return Data()->UndoList->CurrentUndoType(); }
    TRVUndoType RedoAction() override { return Data()->RedoList->CurrentUndoType(); }
    void DoUndo(bool) override {}
    void DoRedo(bool) override {}
    void SetModified(bool) override {}
    void CurTextStyleChanged() override {}
    void CurParaStyleChanged() override {}
    void Change() override { ++Changes; }
    // IRVDeleteControl
    void DoDeleting(bool& CanDelete) override {
        ++DeletingEvents;
        if (Veto) CanDelete = false;
    }
    bool FastDeleteProtectedText() override { return FastDelete; }

    int Changes = 0;
    int DeletingEvents = 0;
    bool Veto = false;
    bool FastDelete = false;
};

class DeleteTest : public editdatatest::EditDataTestOf<TDeleteEditor> {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVMarkerInitialization(), true);
        (void)init;
        EditDataTestOf::SetUp();
        // A numbered list for the markers; text style 4 modify-protected, 5 delete-protected, 6
        // with a visible empty width, 7 paragraph-start-protected; paragraph style 3 read-only.
        TRVListInfo* li = Style->ListStyles()->Add();
        TRVListLevel* l = li->Levels()->Add();
        l->SetListType(rvlstDecimal);
        l->SetFormatString(u"%0:s.");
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
        EditDataTestOf::TearDown();
    }

    // Besides the words of Build: "#" a picture continuing the line, "*L/p" a list marker of
    // list L starting a paragraph of style p.
    bool BuildWord(const std::string& w) override {
        if (w[0] == '#') {
            fmx::TBitmap bmp(20, 20);
            auto* pic =
                new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
            pic->ParaNo = -1;
            D()->AddItem(u"", pic);
            return true;
        }
        if (w[0] == '*') {
            const size_t a = w.find('/');
            auto* m = new TRVMarkerItemInfo(D(), std::stoi(w.substr(1, a - 1)), 0, 1, false);
            m->ParaNo = std::stoi(w.substr(a + 1));
            D()->AddItem(u"", m);
            D()->AddMarkerInList(D()->ItemCount() - 1);
            return true;
        }
        return false;
    }
    // A fresh formatted document from Spec.
    void Load(const std::string& Spec) {
        E->Clear();
        Build(Spec);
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
    // Selects from (StartNo, StartOffs) to (EndNo, EndOffs), the caret at the end, as a
    // selection change does (the current styles follow the caret).
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        D()->DoOnSelection(false);
    }
    std::pair<Integer, Integer> Caret() const { return {D()->GetCurItemNo(), D()->GetOffsetInCurItem()}; }
    bool HasSelection() const { return D()->SelectionExists(false, false); }
    std::string Rvf() {
        TRVMemoryStream s;
        EXPECT_TRUE(D()->SaveRVFToStream(&s, false, rvclNone, nullptr, nullptr, true));
        const auto* p = static_cast<const char*>(s.Memory());
        return std::string(p, p + s.Size());
    }
    void Undo() {
        Format();
        D()->UndoList->Undo(D());
    }
    void Redo() {
        Format();
        D()->RedoList->Redo(D());
    }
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
