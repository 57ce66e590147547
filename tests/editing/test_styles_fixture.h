// The fixture of the style-application tests: an editor control over the fixed-advance style
// sheet of EditDataTestUtil.h that plays the style conversion of the control (a settable handler,
// by default "the style given to the operation", with every call logged), read-only mode and the
// tag option; helpers that select item ranges (also backwards), describe the selection and the
// caret, and run one undo or redo on a formatted document.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_insert_fixture.h"
#include "document/fmxRVItemBreaks.h"
#include "os/Sound.h"
#include "style/fmxRVStyle.h"

namespace stylestest {

using editdatatest::Dump;
using editdatatest::Narrow;

class TStylesData : public editdatatest::TLoggingEditData {
public:
    using TLoggingEditData::TLoggingEditData;
    bool ClearTagOnStyleApp = false;
    // Formatting paragraphs raises (for the exception path), and whether the invalid-selection
    // state was on while paragraphs were formatted.
    bool ThrowInFormatParas = false;
    bool InvalidSelectionSeen = false;
    bool EditorClearTagOnStyleApp() override { return ClearTagOnStyleApp; }
    void NotifyFormatParas() override {
        if (State.Contains(rvstInvalidSelection)) InvalidSelectionSeen = true;
        TLoggingEditData::NotifyFormatParas();
        if (ThrowInFormatParas) throw rtl::Exception("format failed");
    }
};

class TStylesEditor : public editdatatest::TTestEditorOf<TStylesData>,
                      public TRVEditRVData::ICaretControl,
                      public TRVEditRVData::IRVStyleConversionControl {
public:
    String ClassName() const override { return u"TStylesEditor"; }
    // IRVEditDataControl: the current styles and the change notifications logged.
    void CurTextStyleChanged() override { Log.push_back("curtext " + std::to_string(Data()->CurTextStyleNo())); }
    void CurParaStyleChanged() override { Log.push_back("curpara " + std::to_string(Data()->CurParaStyleNo())); }
    void Change() override { Log.push_back("change"); }
    // ICaretControl
    bool CaretReadOnly() override { return ReadOnly; }
    bool HideReadOnlyCaret() override { return false; }
    bool NoCaretHighlightJumps() override { return false; }
    void AfterCaretMove() override {}
    // IRVStyleConversionControl: "StyleNo ParaStyleNo UserData text|para" per call.
    bool DoCurStyleConversion(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText,
        Integer& NewStyleNo) override {
        if (NoHandler) return false;
        Calls.push_back(std::to_string(StyleNo) + " " + std::to_string(ParaStyleNo) + " " + std::to_string(UserData) +
            (AppliedToText ? " text" : " cur"));
        if (Conversion)
            Conversion(StyleNo, ParaStyleNo, UserData, AppliedToText, NewStyleNo);
        else
            NewStyleNo = UserData;
        return true;
    }

    std::function<void(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo)>
        Conversion;
    bool NoHandler = false;
    bool ReadOnly = false;
    std::vector<std::string> Calls;
    std::vector<std::string> Log;
};

class StylesTest : public inserttest::EditorTestOf<TStylesEditor> {
protected:
    void SetUp() override {
        EditorTestOf::SetUp();
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        EditorTestOf::TearDown();
    }
    // Besides the words of Build: "@s" a tab item of associated text style s continuing the line.
    bool BuildWord(const std::string& w) override {
        if (w[0] != '@') return false;
        auto* tab = new TRVTabItemInfo(D());
        tab->SetAssociatedTextStyleNo(std::stoi(w.substr(1)));
        tab->ParaNo = -1;
        D()->AddItem(u"", tab);
        return true;
    }
    // The caret at an item position as a click puts it (an empty selection there, which the
    // current styles follow).
    void Caret(Integer ItemNo, Integer Offs) { Select(ItemNo, Offs, ItemNo, Offs); }
    std::string CaretPos() const {
        return std::to_string(D()->GetCurItemNo()) + ":" + std::to_string(D()->GetOffsetInCurItem());
    }
    // The selection as item positions, "start-end" (not normalised).
    std::string Sel() const {
        Integer s = -1, so = 0, e = -1, eo = 0;
        D()->GetSelectionBounds(s, so, e, eo, false);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }
    // The text of the selection.
    std::string SelText() const { return Narrow(D()->GetSelTextW(false)); }
    // A paragraph style as the control applies it: in an rvutPara step of its own.
    bool ApplyPara(Integer ParaStyleNo, TRVEStyleConversionType ConvType, bool Recursive, bool CallOnChange) {
        D()->BeginUndoSequence(rvutPara, true);
        return D()->ApplyParaStyle(ParaStyleNo, ConvType, Recursive, CallOnChange);
    }
    Integer UndoGroups() const { return D()->UndoList->Count(); }

    int Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace stylestest
