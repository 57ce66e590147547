// The fixture of the caret tests: the editor-data fixture (every character 10 wide, text 16
// high) with a test editor that also answers the caret's questions (read-only, caret options)
// and logs the caret moves, and dumps of the caret stops and the caret.
#pragma once

#include <string>

#include "EditDataTestUtil.h"
#include "document/fmxRVMarker.h"
#include "support/RVTestGraphicInterface.h"

namespace carettest {

using namespace editdatatest;

class TCaretTestEditor : public TTestEditor, public TRVEditRVData::ICaretControl {
public:
    bool CaretReadOnly() override { return ReadOnly; }
    bool HideReadOnlyCaret() override { return HideReadOnly; }
    bool NoCaretHighlightJumps() override { return NoHighlightJumps; }
    void AfterCaretMove() override { ++CaretMoves; }
    bool ReadOnly = false, HideReadOnly = false, NoHighlightJumps = false;
    int CaretMoves = 0;
};

inline std::string Num(double V) { return RVTestNum(V); }

class CaretTest : public EditDataTest {
protected:
    void SetUp() override {
        EditDataTest::SetUp();
        // The editor of this fixture answers the caret's questions.
        E->SetTempCanvas(nullptr);
        E.reset();
        CE = new TCaretTestEditor();
        E.reset(CE);
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        GI = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    }
    // The caret stops as "X:DrawItem.Offset", the caret stop marked with "*".
    std::string Stops() {
        std::string r;
        for (Integer i = 0; i < D()->CharEnds.Count(); ++i) {
            const TRVCharPos& p = D()->CharEnds.Items(i);
            if (!r.empty()) r += ' ';
            if (i == D()->CaretOffs) r += '*';
            r += Num(p.X) + ":" + std::to_string(p.DrawItemNo) + "." + std::to_string(p.Offset);
        }
        if (D()->CaretOffs == 100000) r += " (none)";
        return r;
    }
    // Places the caret at draw item No, draw-item offset Offs, and rebuilds the line.
    void CaretAt(Integer No, Integer Offs) {
        D()->CaretDrawItemNo = No;
        D()->OnChangeCaretLine(Offs - 2);
    }
    // The caret as "item.offset" with the selection "start-end" in draw-item positions.
    std::string CaretText() {
        TRVEditRVData* d = D();
        if (d->CaretOffs < 0 || d->CaretOffs >= d->CharEnds.Count()) return "none";
        const TRVCharPos& p = d->CharEnds.Items(d->CaretOffs);
        std::string r = "caret " + std::to_string(p.DrawItemNo) + "." + std::to_string(p.Offset) + " sel " +
                        std::to_string(d->FSelStartNo) + "." + std::to_string(d->FSelStartOffs) + "-" +
                        std::to_string(d->FSelEndNo) + "." + std::to_string(d->FSelEndOffs);
        return r;
    }
    lbtest::TBoxItem* AddBox(float W, float H, bool SameAsPrev = true) {
        auto* box = new lbtest::TBoxItem(D());
        box->W = W;
        box->H = H;
        box->ParaNo = SameAsPrev ? -1 : 0;
        D()->AddItem(u"", box);
        return box;
    }
    // A list marker starting a paragraph (list 0, level 0; a list style is made when none exists).
    void AddMarker(Integer ParaNo = 0) {
        if (Style->ListStyles()->Count() == 0) Style->ListStyles()->Add()->Levels()->Add();
        TRVMarkerItemInfo* m = RVCreateMarkerItem(D(), 0, 0, 1, false);
        m->ParaNo = ParaNo;
        D()->AddItem(u"", m);
    }

    TCaretTestEditor* CE = nullptr;
    TRVTestGraphicInterface* GI = nullptr;
};

}  // namespace carettest
