// The fixture of the editor-data services tests: the editor-data test control that also plays the
// services and caret sides of the editor control (read-only mode and options settable, every
// notification logged), and helpers that put the caret at an item position and describe it.
#pragma once

#include <string>

#include "EditDataTestUtil.h"
#include "os/Sound.h"

namespace servicestest {

using namespace editdatatest;

class TServicesEditor : public TTestEditor,
                        public TRVEditRVData::IRVEditServicesControl,
                        public TRVEditRVData::ICaretControl {
public:
    String ClassName() const override { return u"TServicesEditor"; }
    // IRVEditServicesControl
    void DoChange(bool ClearRedo) override { Log.push_back(std::string("dochange ") + (ClearRedo ? "1" : "0")); }
    bool NoReadOnlyJumps() override { return NoROJumps; }
    void Selecting() override { Log.push_back("selecting"); }
    void UpdateTextService() override { Log.push_back("textservice"); }
    void DoMeasureCustomCaret(fmx::TRectF& Rect) override {
        if (MeasureCaret) Rect = fmx::TRectF(1, 2, 3, 4);
    }
    void LaterSetBackLiveSpellingTo(TCustomRVData* RVData, Integer ItemNo, Integer Offs) override {
        Log.push_back("recheck " + std::string(RVData == Data() ? "root " : "other ") + std::to_string(ItemNo) + " " +
            std::to_string(Offs));
    }
    void LiveSpellingCheckCurrentItem() override { Log.push_back("checkcurrent"); }
    // ICaretControl
    bool CaretReadOnly() override { return ReadOnly; }
    bool HideReadOnlyCaret() override { return false; }
    bool NoCaretHighlightJumps() override { return false; }
    void AfterCaretMove() override { Log.push_back("caretmove"); }

    bool ReadOnly = false;
    bool NoROJumps = false;
    bool MeasureCaret = false;
};

class ServicesTest : public EditDataTest {
protected:
    void SetUp() override {
        EditDataTest::SetUp();
        E->SetTempCanvas(nullptr);
        E = std::make_unique<TServicesEditor>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        EditDataTest::TearDown();
    }
    TServicesEditor* SE() const { return static_cast<TServicesEditor*>(E.get()); }
    // Puts the caret at an item position as a selection change does.
    void Caret(Integer ItemNo, Integer Offs) {
        D()->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
        D()->DoOnSelection(false);
    }
    // "item:offset" of the caret.
    std::string CaretPos() {
        return std::to_string(D()->GetCurItemNo()) + ":" + std::to_string(D()->GetOffsetInCurItem());
    }
    // The selection as item positions, "start-end" (not normalised).
    std::string Sel() {
        Integer s = -1, so = 0, e = -1, eo = 0;
        D()->GetSelectionBounds(s, so, e, eo, false);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }
    bool Logged(const std::string& What) const {
        for (const std::string& s : E->Log)
            if (s == What) return true;
        return false;
    }

    int Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace servicestest
