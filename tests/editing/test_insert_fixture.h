// The fixture of the insertion and typing tests: an editor control over the fixed-advance style
// sheet of EditDataTestUtil.h whose document data answers the item-text-edit event and the
// change gate through test hooks. EditorTestOf, the set-up and helpers every editing fixture
// shares (pictures and list markers in the build words, the caret at an item position, a
// selection, RVF bytes, one undo or redo on a formatted document), is here too.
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

class TInsertEditor : public editdatatest::TTestEditorOf<TInsertData> {
public:
    String ClassName() const override { return u"TInsertEditor"; }
};

// The set-up and helpers the editing fixtures share, over the test editor class TEditor: list
// markers registered, pictures and list markers among the build words, the caret at an item
// position, a selection, the document as RVF bytes and one undo or redo on a formatted document.
template <class TEditor>
class EditorTestOf : public editdatatest::EditDataTestOf<TEditor> {
    using Base = editdatatest::EditDataTestOf<TEditor>;

protected:
    using Base::D;
    using Base::Format;
    using Base::Style;

    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVMarkerInitialization(), true);
        (void)init;
        Base::SetUp();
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
    // A 20 x 20 picture on the baseline.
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
    // Selects from (StartNo, StartOffs) to (EndNo, EndOffs), the caret at the end, as a
    // selection change does (the current styles follow the caret).
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        D()->DoOnSelection(false);
    }
    // The document as RVF bytes.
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
};

using InsertTest = EditorTestOf<TInsertEditor>;

}  // namespace inserttest
