// A viewer control for the tests of its input and selection side: the fixed-advance style sheet
// of RootDataTestUtil.h, a root document that logs the mouse calls the control hands it (and
// can be told to fail one), a clock the test sets, the auto-scroll timer and the tick handler
// within reach, and a popup-menu service that records what was shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RootDataTestUtil.h"
#include "fmx/Menus.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace viewerinputtest {

// Writes each mouse call of the control as "down L 10,20", "move 10,20 [L]", "up R 5,5",
// "leave", "dblclick", "tripleclick" (points as whole numbers).
class TMouseLogData : public TRodoVudaRVData {
public:
    using TRodoVudaRVData::TRodoVudaRVData;
    std::vector<std::string> Log;
    bool FailMouseUp = false;
    bool CallBase = true;

    static std::string Button(fmx::TMouseButton B) { return B == fmx::mbLeft ? "L" : B == fmx::mbRight ? "R" : "M"; }
    static std::string Pt(TRVCoord X, TRVCoord Y) { return std::to_string(int(X)) + "," + std::to_string(int(Y)); }

    void MouseDown(fmx::TMouseButton B, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) override {
        Log.push_back("down " + Button(B) + " " + Pt(X, Y));
        if (CallBase) TRodoVudaRVData::MouseDown(B, Shift, X, Y);
    }
    void MouseMove(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) override {
        Log.push_back("move " + Pt(X, Y) + (Shift.Contains(fmx::ssLeft) ? " [L]" : ""));
        if (CallBase) TRodoVudaRVData::MouseMove(Shift, X, Y);
    }
    void MouseUp(fmx::TMouseButton B, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) override {
        Log.push_back("up " + Button(B) + " " + Pt(X, Y));
        if (FailMouseUp) throw rtl::Exception(u"mouse up failed");
        if (CallBase) TRodoVudaRVData::MouseUp(B, Shift, X, Y);
    }
    void MouseLeave() override {
        Log.push_back("leave");
        if (CallBase) TRodoVudaRVData::MouseLeave();
    }
    void DblClick() override {
        Log.push_back("dblclick");
        if (CallBase) TRodoVudaRVData::DblClick();
    }
    void TripleClick() override {
        Log.push_back("tripleclick");
        if (CallBase) TRodoVudaRVData::TripleClick();
    }
    // The background colour each RTF writing was given (copying passes it).
    std::vector<TRVColor> RTFColors;
    bool SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly, Integer Level, TRVColor Color,
        TRVBackgroundProperties* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType,
        bool CompleteDocument, bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer,
        TCustomRVData* FirstPageHeader, TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader,
        TCustomRVData* EvenPagesFooter) override {
        RTFColors.push_back(Color);
        return TRodoVudaRVData::SaveRTFToStream(Stream, SelectionOnly, Level, Color, Background, SavingData, DocType,
            CompleteDocument, HiddenParent, Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader,
            EvenPagesFooter);
    }
};

class TInputViewer : public TCustomRodoVuda {
public:
    TInputViewer()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TMouseLogData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TInputViewer"; }
    TMouseLogData* Data() const { return static_cast<TMouseLogData*>(RVData.get()); }
    std::vector<std::string>& Log() { return Data()->Log; }

    // The clock of triple-click detection.
    Cardinal Now = 1000;
    Cardinal GetTickCount() override { return Now; }
    Cardinal DblClickTime() const { return FDblClickTime; }
    // The auto-scroll timer (null when none) and one tick of it.
    fmx::TTimer* ScrollTimer() const { return FScrollTimer.get(); }
    void Tick() { FScrollTimer->OnTimer()(FScrollTimer.get()); }
    std::vector<fmx::TPointF> LongTaps;
    void DoLongTap(const fmx::TPointF& P) override { LongTaps.push_back(P); }
    int Repaints = 0;
    void Repaint() override {
        ++Repaints;
        TCustomRodoVuda::Repaint();
    }
};

// Records every menu shown (the menu, its items' enabled states, the point) and answers the
// item whose StyleName is Choose (none when empty).
class TRecordingPopupService : public fmx::IFMXPopupMenuService {
public:
    struct TShown {
        fmx::TPopupMenu* Menu;
        fmx::TPointF Point;
        std::string Items;  // "copy:0 selectall:1"
        bool IgnoreMouseLeave;
    };
    std::vector<TShown> Shown;
    String Choose;
    TCustomRodoVuda* Watch = nullptr;  // whose flags are read while the menu shows
    fmx::TMenuItem* Popup(fmx::TPopupMenu* Menu, const fmx::TPointF& ScreenPoint) override {
        std::string items;
        for (Integer i = 0; i < Menu->ItemsCount(); ++i) {
            fmx::TMenuItem* item = Menu->Items(i);
            if (!items.empty()) items += " ";
            for (char16_t c : item->StyleName()) items += char(c);
            items += item->Enabled() ? ":1" : ":0";
        }
        Shown.push_back({Menu, ScreenPoint, items, Watch && Watch->Flags.Contains(rvflIgnoreMouseLeave)});
        return Choose.empty() ? nullptr : Menu->FindItem(Choose);
    }
};

// A control of 400 x 300 on an image canvas with the fixed-advance style sheet.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(),
            fmxRVItemGraphicInitialization(), true);
        (void)init;
        fmxRVMessagesInitialization();
        Style = lbtest::MakeFixedAdvanceStyle();
        V = std::make_unique<TInputViewer>();
        V->SetBounds(0, 0, 400, 300);
        V->SetStyle(Style.get());
        V->SetTempCanvas(Screen.Canvas());
    }
    void TearDown() override {
        if (V) V->SetTempCanvas(nullptr);
        V.reset();
        Style.reset();
        fmxRVMessagesFinalization();
    }
    // Paragraphs "line 0" .. "line N-1", formatted (16 high each).
    void AddLines(int N) {
        for (int i = 0; i < N; ++i) {
            const std::string s = "line " + std::to_string(i);
            V->AddNL(TRVUnicodeString(s.begin(), s.end()), 0, 0);
        }
        V->Format();
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TInputViewer> V;
};

}  // namespace viewerinputtest
