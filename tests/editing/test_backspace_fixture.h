// The fixture of the Delete and Backspace tests: the insertion tests' document data (change
// gate and item-text-edit hooks), an editor control that counts change notifications and answers
// the option that deletes modify-protected text whole, and the helpers of the insertion fixture
// (pictures "#", list markers "*L/p", the caret at an item position, one undo or redo).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_insert_fixture.h"

namespace backspacetest {

using editdatatest::Dump;
using editdatatest::Narrow;

// Records whether the gate was asked during a key press (rvstKeyPress in the state).
class TBackspaceData : public inserttest::TInsertData {
public:
    using TInsertData::TInsertData;
    std::vector<bool> GateKeyPress;
    bool EditorBeforeChange(bool FromOutside) override {
        GateKeyPress.push_back(State.Contains(rvstKeyPress));
        return TInsertData::EditorBeforeChange(FromOutside);
    }
};

class TBackspaceEditor : public TCustomRodoVuda, public IRVUndoControl, public IRVEditDataControl,
                         public TRVEditRVData::IRVDeleteControl {
public:
    TBackspaceEditor()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TBackspaceData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TBackspaceEditor"; }
    TBackspaceData* Data() const { return static_cast<TBackspaceData*>(RVData.get()); }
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
    // The editor option rvoFastDeleteProtectedText.
    bool FastDeleteProtectedText() override { return FastDelete; }
    int Changes = 0;
    bool FastDelete = false;
};

class BackspaceFixture : public editdatatest::EditDataTestOf<TBackspaceEditor> {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVMarkerInitialization(), true);
        (void)init;
        EditDataTestOf::SetUp();
    }
    // Besides the words of Build: "#" a picture continuing the line ("#p": starting a paragraph
    // of style p), "*L/p" a list marker of list L starting a paragraph of style p.
    bool BuildWord(const std::string& w) override {
        if (w[0] == '#') {
            fmx::TBitmap bmp(20, 20);
            TCustomRVItemInfo* pic =
                new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
            pic->ParaNo = w.size() > 1 ? std::stoi(w.substr(1)) : -1;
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
    // A numbered list style (decimal, one level): its index.
    Integer AddNumberedList() {
        TRVListInfo* li = Style->ListStyles()->Add();
        TRVListLevel* l = li->Levels()->Add();
        l->SetListType(rvlstDecimal);
        l->SetFormatString(u"%0:s.");
        return Style->ListStyles()->Count() - 1;
    }
    void SetCaret(Integer ItemNo, Integer Offs) {
        Integer d = -1, o = 0;
        D()->Item2DrawItem(ItemNo, Offs, d, o, rvdpBetterBelow);
        ASSERT_GE(d, 0);
        D()->CaretDrawItemNo = d;
        D()->OnChangeCaretLine(o - 2);
        D()->ChangeCaret(false, false, false, false);
    }
    std::pair<Integer, Integer> Caret() const { return {D()->GetCurItemNo(), D()->GetOffsetInCurItem()}; }
    void Undo() {
        Format();
        D()->UndoList->Undo(D());
    }
    void Redo() {
        Format();
        D()->RedoList->Redo(D());
    }
};

}  // namespace backspacetest
