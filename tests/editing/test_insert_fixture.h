// The fixture of the insertion and typing tests: an editor control over the fixed-advance style
// sheet of EditDataTestUtil.h whose document data answers the item-text-edit event and the
// change gate through test hooks; helpers to place the caret at an item position, read it back,
// and run one undo or redo on a formatted document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "EditDataTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVGraphicsFM.h"

namespace inserttest {

using editdatatest::Dump;
using editdatatest::Narrow;

class TInsertData : public editdatatest::TLoggingEditData {
public:
    using TLoggingEditData::TLoggingEditData;
    // The item-text-edit handler; unset: no handler.
    std::function<void(const TRVUnicodeString& OldText, Integer ItemNo, TRVTag& Tag, Integer& StyleNo)> OnItemTextEdit;
    bool AllowChange = true;
    bool ClearTagOnStyleApp = false;
    std::vector<std::string> Events;
    bool EditorBeforeChange(bool) override { return AllowChange; }
    bool EditorItemTextEdit(const TRVUnicodeString& OldText, Integer ItemNo, TRVTag& NewTag,
        Integer& NewStyleNo) override {
        if (!OnItemTextEdit) return false;
        Events.push_back("textedit " + Narrow(OldText) + " " + std::to_string(ItemNo));
        OnItemTextEdit(OldText, ItemNo, NewTag, NewStyleNo);
        return true;
    }
    bool EditorClearTagOnStyleApp() override { return ClearTagOnStyleApp; }
};

class TInsertEditor : public TCustomRodoVuda, public IRVUndoControl, public IRVEditDataControl {
public:
    TInsertEditor()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TInsertData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TInsertEditor"; }
    TInsertData* Data() const { return static_cast<TInsertData*>(RVData.get()); }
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
    int Changes = 0;
};

class InsertTest : public editdatatest::EditDataTestOf<TInsertEditor> {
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
            TCustomRVItemInfo* pic = NewPicture();
            pic->ParaNo = w.size() > 1 ? std::stoi(w.substr(1)) : -1;
            D()->AddItem(u"", pic);
            return true;
        }
        if (w[0] == '*') {
            const size_t a = w.find('/');
            auto* m = new TRVMarkerItemInfo(D(), std::stoi(w.substr(1, a - 1)), 0, 1, false);
            m->ParaNo = std::stoi(w.substr(a + 1));
            D()->AddItem(u"", m);
            // Registered in the marker list, as loading does.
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
    TCustomRVItemInfo* NewPicture() {
        fmx::TBitmap bmp(20, 20);
        return new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
    }
    // The caret at an item position, as the caret code puts it there (current styles taken over).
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

}  // namespace inserttest
