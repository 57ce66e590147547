// Mouse input and selecting in the formatted document: scripts of presses, moves and releases on
// small documents laid out by hand over the fixed-advance measuring interface (every character
// 10 wide, so caret offset k of a text draw item lies at x = Left + 10 * (k - 1); other items 20
// wide; lines 10 high), checking the selection (anchor-active end as draw-item positions), the
// events the root document received, the cursor and the hover range.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestNestedFormattedData;
using rvtest::TRVTestStart;

namespace {

std::unique_ptr<TRVGraphicInterface> MouseMakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// The root document: scroll offsets, the drag hooks (threshold 2 on either axis), the click
// events and the item cursor are settable, and each is logged.
struct TMouseDoc : TRVTestFormattedData {
    TRVCoord HOffs = 0, VOffs = 0;
    TRVCoord GetHOffs() override { return HOffs; }
    TRVCoord GetVOffs() override { return VOffs; }
    bool DragAllowed = true;
    TRVCoord ClickX = -100, ClickY = -100;
    void SetClickCoords(TRVCoord X, TRVCoord Y) override {
        ClickX = X;
        ClickY = Y;
        Log("clickcoords " + RVTestNum(X) + "," + RVTestNum(Y));
    }
    bool CanStartDragging(TRVCoord X, TRVCoord Y) override {
        return std::fabs(X - ClickX) >= 2 || std::fabs(Y - ClickY) >= 2;
    }
    bool IsDragAllowed() override { return DragAllowed; }
    bool AssignedDblClick = false, AssignedRightClick = false;
    bool IsAssignedRVDblClick() override { return AssignedDblClick; }
    bool IsAssignedRVRightClick() override { return AssignedRightClick; }
    void DoRVDblClick(const TRVUnicodeString& Word, Integer StyleNo) override {
        Log("dblclick " + rtl::ToUTF8(Word) + " " + std::to_string(StyleNo));
    }
    void DoRVRightClick(const TRVUnicodeString& Word, Integer StyleNo, TRVCoord X, TRVCoord Y) override {
        Log("rightclick " + rtl::ToUTF8(Word) + " " + std::to_string(StyleNo) + " " + RVTestNum(X) + "," +
            RVTestNum(Y));
    }
    TCursor ItemCursor = -1;  // what OnGetItemCursor answers (-1: leaves it)
    void DoGetItemCursor(TCustomRVFormattedData*, Integer ItemNo, TCursor& Cursor) override {
        Log("getcursor " + std::to_string(ItemNo));
        if (ItemCursor != -1) Cursor = ItemCursor;
    }
    void CreateSelectionHandlesAfterMultiTap() override { Log("multitap"); }
    TRVBiDiMode BiDi = rvbdUnspecified;
    TRVBiDiMode GetBiDiMode() override { return BiDi; }
};

// A cell: nested in the root, placed at (100, 50) of the root.
struct MouseTCellDoc : TRVTestNestedFormattedData {
    using TRVTestNestedFormattedData::TRVTestNestedFormattedData;
    void GetOriginEx(TRVCoord& L, TRVCoord& T) override {
        L = 100;
        T = 50;
    }
};

// A non-text item that reports the mouse calls it receives and may claim the move.
class TProbeItem : public TRVTabItemInfo {
public:
    explicit TProbeItem(TCustomRVData* D, std::vector<std::string>* ALog = nullptr) : TRVTabItemInfo(D), Log(ALog) {}
    RV_ITEM_CLASS(TProbeItem)
    bool MouseDown(Integer Button, Integer, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData*) override {
        Log->push_back("item down " + std::to_string(Button) + " " + std::to_string(ItemNo) + " " +
                       RVTestNum(X) + "," + RVTestNum(Y));
        return false;
    }
    bool MouseMove(Integer, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData*) override {
        Log->push_back("item move " + std::to_string(ItemNo) + " " + RVTestNum(X) + "," + RVTestNum(Y));
        return ClaimsMove;
    }
    bool MouseUp(Integer Button, Integer, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData*) override {
        Log->push_back("item up " + std::to_string(Button) + " " + std::to_string(ItemNo) + " " + RVTestNum(X) +
                       "," + RVTestNum(Y));
        return false;
    }
    void MouseLeave() override { Log->push_back("item leave"); }
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        if (P == rvbpAllowsFocus) return Focusable;
        return TRVTabItemInfo::GetBoolValueEx(P, S);
    }
    void Focusing() override { Log->push_back("item focusing"); }
    std::vector<std::string>* Log;  // not owned; must be set
    bool ClaimsMove = false, Focusable = false;
};

fmx::TShiftState ShiftOf(const std::string& S) {
    fmx::TShiftState r;
    for (char c : S) {
        if (c == 'L') r.Include(fmx::ssLeft);
        if (c == 'S') r.Include(fmx::ssShift);
        if (c == 'T') r.Include(fmx::ssTouch);
        if (c == '2') r.Include(fmx::ssDouble);
    }
    return r;
}

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MouseMakeGI);
        Doc = std::make_unique<TMouseDoc>();
        Doc->GetRVStyle()->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        Doc->Canvas = Screen.Canvas();
        Doc->Options = {rvoAllowSelection};
        Doc->LeftMargin = 0;
        Doc->RightMargin = 0;
        Doc->GetRVStyle()->SetSelectionMode(rvsmChar);
        Doc->GetRVStyle()->SetLineSelectCursor(-1);
        Jump = Doc->AddTextStyle({});
        Doc->GetRVStyle()->TextStyles()->GetItem(Jump)->SetJump(true);
        Doc->GetRVStyle()->TextStyles()->GetItem(Jump)->SetJumpCursor(55);
        Highlight = Doc->AddTextStyle({rvteHighlightable});
        Doc->NormalCursor = 11;
    }
    void TearDown() override {
        Cells.clear();
        Doc.reset();
    }
    void UseJumps(bool On = true) {
        TRVFlags f = Doc->GetFlags();
        if (On) f.Include(rvflUseJumps); else f.Exclude(rvflUseJumps);
        Doc->SetFlags(f);
    }
    // Moves every draw item right by DX (room for a line-selection margin).
    void ShiftRight(TRVCoord DX) {
        for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) Doc->DrawItems->Get(i)->Left += DX;
        Doc->DocumentWidth += DX;
    }
    // "hello big world" and "second line", one line each.
    void BuildTwoParas() {
        Doc->AddText(u"hello big world");
        Doc->AddText(u"second line");
        Doc->Layout("0|1");
    }

    void Down(TRVCoord X, TRVCoord Y, const std::string& Shift = "L", fmx::TMouseButton B = fmx::mbLeft) {
        Doc->MouseDown(B, ShiftOf(Shift), X, Y);
    }
    void Move(TRVCoord X, TRVCoord Y, const std::string& Shift = "L") { Doc->MouseMove(ShiftOf(Shift), X, Y); }
    void Up(TRVCoord X, TRVCoord Y, const std::string& Shift = "", fmx::TMouseButton B = fmx::mbLeft) {
        Doc->MouseUp(B, ShiftOf(Shift), X, Y);
    }
    // Anchor-active end in draw-item positions.
    std::string Sel() const {
        return std::to_string(Doc->FSelStartNo) + ":" + std::to_string(Doc->FSelStartOffs) + "-" +
               std::to_string(Doc->FSelEndNo) + ":" + std::to_string(Doc->FSelEndOffs);
    }
    std::string Hover() const {
        return std::to_string(Doc->LastJumpDIMovedAboveFirst) + ".." + std::to_string(Doc->LastJumpDIMovedAboveLast) +
               (Doc->State.Contains(rvstDrawHover) ? " drawn" : "");
    }
    // The logged events that start with one of the prefixes, in order.
    std::string Events(std::vector<std::string> Prefixes) const {
        std::string s;
        for (const auto& e : Doc->Events)
            for (const auto& p : Prefixes)
                if (e.rfind(p, 0) == 0) {
                    s += (s.empty() ? "" : "; ") + e;
                    break;
                }
        return s;
    }

    // A script step: 'D' press, 'M' move, 'U' release, at (X, Y) with the shift letters, and
    // the selection expected afterwards.
    struct TStep {
        char Op;
        TRVCoord X, Y;
        const char* Shift;
        const char* Want;
        const char* Why;
    };
    void Run(const std::vector<TStep>& Steps) {
        for (const auto& s : Steps) {
            switch (s.Op) {
                case 'D': Down(s.X, s.Y, s.Shift); break;
                case 'M': Move(s.X, s.Y, s.Shift); break;
                case 'U': Up(s.X, s.Y, s.Shift); break;
                default: break;
            }
            EXPECT_EQ(Sel(), s.Want) << s.Op << " " << s.X << "," << s.Y << ": " << s.Why;
        }
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TMouseDoc> Doc;
    std::vector<std::unique_ptr<MouseTCellDoc>> Cells;
    Integer Jump = 0, Highlight = 0;
};

}  // namespace

// ---------------------------------------------------------------- words in draw items

TEST_F(Mouse, WordsInsideDrawItems) {
    Doc->AddText(u"ab cd.ef");
    Doc->AddTab();
    Doc->AddText(u"xyz uv", 0, TRVTestStart::Para);
    Doc->Layout("0 1|2:1+4|2:5+2");  // "xyz " and "uv": the second piece's offsets start at 1
    const struct {
        Integer DI, Offs;
        bool Inside;
        Integer W1, W2;
    } cases[] = {
        {0, 1, false, 1, 3},   // before the first character
        {0, 2, true, 1, 3},    // a|b
        {0, 3, false, 1, 3},   // at the end of "ab" (a space follows)
        {0, 5, true, 4, 6},    // c|d
        {0, 7, false, 7, 9},   // after the full stop
        {0, 8, true, 7, 9},    // e|f
        {0, 9, false, 8, 9},   // the end of the draw item
        {1, 0, false, 0, 0},   // a non-text item
        {2, 3, true, 1, 4},    // xy|z in the first piece
        {3, 2, true, 1, 3},    // u|v: offsets count from the piece's first character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Doc->IsInsideWord(c.DI, c.Offs), c.Inside) << c.DI << "/" << c.Offs;
        if (!c.Inside) continue;
        Integer w1 = -1, w2 = -1;
        Doc->GetWordBoundsInDrawItem(c.DI, c.Offs, w1, w2);
        EXPECT_EQ(w1, c.W1) << c.DI << "/" << c.Offs;
        EXPECT_EQ(w2, c.W2) << c.DI << "/" << c.Offs;
    }
}

// ---------------------------------------------------------------- character selection

TEST_F(Mouse, CharacterSelectionScripts) {
    BuildTwoParas();
    Run({
        {'D', 22, 5, "L", "0:3-0:3", "a press places both ends"},
        {'M', 52, 5, "L", "0:3-0:6", "the active end follows"},
        {'M', 33, 15, "L", "0:3-1:4", "into the next line"},
        {'M', 2, 2, "L", "0:3-0:1", "back before the anchor"},
        {'U', 2, 2, "", "0:3-0:1", "the release keeps it"},
        {'D', 72, 15, "LS", "0:3-1:8", "Shift extends from the anchor"},
        {'U', 72, 15, "S", "0:3-1:8", ""},
        {'D', 500, 5, "L", "0:16-0:16", "right of a line: its end"},
        {'M', 500, 900, "L", "0:16-1:12", "below the document: the last line"},
        {'U', 500, 900, "", "0:16-1:12", ""},
    });
    EXPECT_FALSE(Doc->State.Contains(rvstMakingSelection));
    EXPECT_EQ(Doc->FSelectingInfo, nullptr) << "character mode keeps no word state";
}

TEST_F(Mouse, SelectingNeedsAllowSelectionAndTheLeftButton) {
    BuildTwoParas();
    Doc->Options = {};
    Down(22, 5);
    EXPECT_EQ(Sel(), "-1:0--1:0");
    EXPECT_FALSE(Doc->State.Contains(rvstMakingSelection));
    Doc->Options = {rvoAllowSelection};
    Down(22, 5, "L", fmx::mbRight);
    EXPECT_EQ(Sel(), "-1:0--1:0") << "right button";
    Down(22, 5, "L2");
    EXPECT_EQ(Sel(), "-1:0--1:0") << "the press of a double click";
    Down(22, 5, "");
    EXPECT_EQ(Sel(), "-1:0--1:0") << "no left button held";
    Doc->State.Include(rvstCaretFollowsMouse);
    Down(22, 5);
    EXPECT_EQ(Sel(), "-1:0--1:0") << "the caret follows the mouse instead";
    Doc->State.Exclude(rvstCaretFollowsMouse);
    Down(22, 5, "LT");
    EXPECT_EQ(Sel(), "-1:0--1:0") << "a touch press does not select";
}

TEST_F(Mouse, MouseSelectionEndsWhenTheButtonIsNoLongerHeld) {
    BuildTwoParas();
    Down(22, 5);
    EXPECT_TRUE(Doc->State.Contains(rvstMakingSelection));
    Move(52, 5, "");
    EXPECT_FALSE(Doc->State.Contains(rvstMakingSelection));
    Move(82, 5, "L");
    EXPECT_EQ(Sel(), "0:3-0:3") << "a later move does not select any more";
}

TEST_F(Mouse, PressAndReleaseRaiseTheEventsOnce) {
    BuildTwoParas();
    Down(22, 5);
    Move(52, 5);
    Up(52, 5);
    EXPECT_EQ(Events({"select", "onselection", "beforeselchange"}),
        "beforeselchange; onselection; onselection scroll; onselection scroll; select");
    EXPECT_EQ(Doc->SelectCount, 1) << "OnSelect once, at the release";
    Doc->AssignedMouseDown = Doc->AssignedMouseUp = true;
    Doc->Events.clear();
    Down(33, 15, "L", fmx::mbLeft);
    Up(500, 500, "", fmx::mbRight);
    EXPECT_EQ(Events({"mousedown", "mouseup"}), "mousedown 0 1 33,15; mouseup 1 -1 500,500")
        << "the item under the mouse, -1 for none";
}

// Moving outside the visible area clamps the point unless the root says coordinates are
// always correct.
TEST_F(Mouse, MovesOutsideTheVisibleAreaAreClamped) {
    for (int i = 0; i < 8; ++i) Doc->AddText(u"line" + std::u16string(1, char16_t('0' + i)));
    Doc->LayoutByItems();
    Doc->Height = 30;  // three lines visible
    Doc->VOffs = 20;   // lines 2..4
    Down(12, 5);
    EXPECT_EQ(Sel(), "2:2-2:2");
    Move(22, 100);
    EXPECT_EQ(Sel(), "2:2-5:3") << "clamped to the bottom of the view: y 30 + 20 is line 5";
    Move(22, -40);
    EXPECT_EQ(Sel(), "2:2-2:3") << "clamped to the top";
    TRVFlags f = Doc->GetFlags();
    f.Include(rvflMouseXYAlwaysCorrect);
    Doc->SetFlags(f);
    Move(22, 100);
    EXPECT_EQ(Sel(), "2:2-7:3") << "unclamped: y 120 is below the last line";
    Up(22, 100);
    EXPECT_EQ(Sel(), "2:2-7:3");
}

// ---------------------------------------------------------------- word selection

TEST_F(Mouse, WordModeSnapsOnlyAfterLeavingTheStartWord) {
    Doc->GetRVStyle()->SetSelectionMode(rvsmWord);
    BuildTwoParas();
    // "hello big world": hello 1..6, big 7..10, world 11..16.
    Run({
        {'D', 22, 5, "L", "0:3-0:3", "inside \"hello\""},
        {'M', 42, 5, "L", "0:3-0:5", "inside the start word: characters"},
        {'M', 82, 5, "L", "0:1-0:10", "right into \"big\": anchor at the word start, end snapped to its end"},
        {'M', 122, 5, "L", "0:1-0:16", "\"world\": snapped"},
        {'M', 112, 5, "L", "0:1-0:12", "turning back inside the end word: free"},
        {'M', 132, 5, "L", "0:1-0:14", "the end word stays free"},
        {'M', 32, 5, "L", "0:3-0:4", "back into the start word: characters from the press point"},
        {'M', 82, 5, "L", "0:3-0:10", "out again: the end snaps, the anchor stays at the press point"},
        {'M', 52, 15, "L", "0:3-1:7", "\"second\" in the next line: snapped to its end"},
        {'U', 52, 15, "", "0:3-1:7", ""},
    });
    EXPECT_EQ(Doc->FSelectingInfo, nullptr) << "freed at the release";
}

TEST_F(Mouse, WordModeBackwardsAnchorsAtTheWordEnd) {
    Doc->GetRVStyle()->SetSelectionMode(rvsmWord);
    BuildTwoParas();
    Run({
        {'D', 82, 5, "L", "0:9-0:9", "inside \"big\""},
        {'M', 22, 5, "L", "0:10-0:1", "left into \"hello\": anchor at the end of \"big\", end at the start of \"hello\""},
        {'M', 42, 5, "L", "0:10-0:5", "turning back inside \"hello\": free"},
        {'M', 52, 5, "L", "0:10-0:6", "after \"hello\": no word under the end, nothing to snap to"},
        {'M', 62, 5, "L", "0:9-0:7", "at the start word's first offset: back in it, characters from the press"},
    });
}

TEST_F(Mouse, WordModeFromAPressOutsideAWord) {
    Doc->GetRVStyle()->SetSelectionMode(rvsmWord);
    BuildTwoParas();
    Run({
        {'D', 62, 5, "L", "0:7-0:7", "at the start of \"big\" (after the space): not inside a word"},
        {'M', 82, 5, "L", "0:7-0:10", "right: snapped to the end of \"big\""},
        {'M', 22, 5, "L", "0:7-0:1", "left: snapped to the start of \"hello\""},
    });
}

// ---------------------------------------------------------------- paragraph selection

TEST_F(Mouse, ParagraphModeWidensOnlyAcrossParagraphs) {
    Doc->GetRVStyle()->SetSelectionMode(rvsmParagraph);
    Doc->AddText(u"abcd efgh");
    Doc->AddText(u"ij", 0, TRVTestStart::Para);
    Doc->AddText(u"kl", 0, TRVTestStart::Para);
    Doc->Layout("0:1+5|0:6+4|1|2");
    Run({
        {'D', 22, 5, "L", "0:3-0:3", ""},
        {'M', 32, 15, "L", "0:3-1:4", "two lines of one paragraph: exact"},
        {'M', 12, 25, "L", "0:1-2:3", "into the next paragraph: both whole"},
        {'M', 2, 15, "L", "0:3-1:1", "back into one paragraph: exact from the press point"},
        {'M', 12, 35, "L", "0:1-3:3", ""},
        {'U', 12, 35, "", "0:1-3:3", ""},
    });
    Doc->Deselect(nullptr, false);
    Run({
        {'D', 12, 35, "L", "3:2-3:2", ""},
        {'U', 12, 35, "", "3:2-3:2", ""},
        {'D', 22, 5, "LS", "3:3-0:1", "Shift extends by paragraphs from the old anchor"},
    });
}

// ---------------------------------------------------------------- line selection

TEST_F(Mouse, TheLineMarginSelectsWholeLines) {
    Doc->GetRVStyle()->SetLineSelectCursor(77);
    Doc->LeftMargin = 20;
    Doc->AddText(u"abcd efgh");
    Doc->AddText(u"ij", 0, TRVTestStart::Para);
    Doc->AddText(u"kl", 0, TRVTestStart::Para);
    Doc->Layout("0:1+5|0:6+4|1|2");
    ShiftRight(20);
    Move(5, 15, "");
    EXPECT_EQ(Doc->ControlCursor(), 77) << "the margin shows the line-selection cursor";
    Move(45, 15, "");
    EXPECT_EQ(Doc->ControlCursor(), 11) << "the text the normal cursor";
    Run({
        {'D', 5, 15, "L", "1:1-1:5", "the press selects its line"},
        {'M', 5, 25, "L", "1:1-2:3", "dragging adds whole lines"},
        {'M', 45, 5, "L", "1:5-0:1", "upwards: from the end of the first line"},
        {'U', 45, 5, "", "1:5-0:1", ""},
    });
    EXPECT_FALSE(Doc->State.Contains(rvstLineSelection));
    Run({{'D', 5, 25, "LS", "1:5-2:1", "with Shift the margin extends by characters"}});
    Doc->GetRVStyle()->SetLineSelectCursor(-1);
    Run({{'D', 5, 25, "L", "2:1-2:1", "without a line-selection cursor there is no margin"}});
}

TEST_F(Mouse, InParagraphModeTheMarginSelectsParagraphsWhenSpanningThem) {
    Doc->GetRVStyle()->SetLineSelectCursor(77);
    Doc->GetRVStyle()->SetSelectionMode(rvsmParagraph);
    Doc->LeftMargin = 20;
    Doc->AddText(u"abcd efgh");
    Doc->AddText(u"ij", 0, TRVTestStart::Para);
    Doc->Layout("0:1+5|0:6+4|1");
    ShiftRight(20);
    Run({
        {'D', 5, 5, "L", "0:1-0:6", "one line"},
        {'M', 5, 15, "L", "0:1-1:5", "second line of the same paragraph"},
        {'M', 5, 25, "L", "0:1-2:3", ""},
        {'M', 5, 15, "L", "0:1-1:5", ""},
    });
}

TEST_F(Mouse, TheMarginOfARightToLeftDocumentIsOnTheRight) {
    Doc->GetRVStyle()->SetLineSelectCursor(77);
    Doc->RightMargin = 20;
    Doc->LeftMargin = 20;
    BuildTwoParas();  // the first line is 150 wide: DocumentWidth 150
    const struct {
        TRVBiDiMode BiDi;
        TRVCoord X;
        bool Want;
    } cases[] = {
        {rvbdUnspecified, 19, true}, {rvbdUnspecified, 20, false}, {rvbdUnspecified, 145, false},
        {rvbdRightToLeft, 19, false}, {rvbdRightToLeft, 130, false}, {rvbdRightToLeft, 131, true},
    };
    for (const auto& c : cases) {
        Doc->BiDi = c.BiDi;
        EXPECT_EQ(Doc->IsAboveLineSelectMargin(c.X, 5), c.Want) << int(c.BiDi) << " " << c.X;
    }
    Doc->HOffs = 10;
    Doc->BiDi = rvbdRightToLeft;
    Run({
        {'D', 125, 5, "L", "0:1-0:16", "the press right of DocumentWidth - 20 (with the scroll offset) selects the line"},
    });
}

// ---------------------------------------------------------------- dragging the selection

TEST_F(Mouse, APressOnTheSelectionMayStartDraggingIt) {
    BuildTwoParas();
    Run({{'D', 22, 5, "L", "0:3-0:3", ""}, {'M', 82, 5, "L", "0:3-0:9", ""}, {'U', 82, 5, "", "0:3-0:9", ""}});
    Doc->Events.clear();
    Run({{'D', 52, 5, "L", "0:3-0:9", "the selection stays"}});
    EXPECT_TRUE(Doc->State.Contains(rvstStartingDragDrop));
    EXPECT_EQ(Events({"clickcoords"}), "clickcoords 52,5");
    EXPECT_FALSE(Doc->State.Contains(rvstMakingSelection));
    // A move below the threshold changes nothing; the arrow shows over the selection.
    Run({{'M', 53, 5, "L", "0:3-0:9", "below the threshold"}});
    EXPECT_EQ(Doc->ControlCursor(), crArrow);
    EXPECT_TRUE(Doc->State.Contains(rvstStartingDragDrop));
    // Releasing without dragging places a caret at the point: the viewer's document keeps no
    // empty selection, so nothing stays selected.
    Doc->Events.clear();
    Run({{'U', 52, 5, "", "-1:0--1:0", "the selection collapsed"}});
    EXPECT_EQ(Events({"select"}), "select");
    EXPECT_FALSE(Doc->State.Contains(rvstStartingDragDrop));
}

TEST_F(Mouse, DraggingStartsBeyondTheThreshold) {
    BuildTwoParas();
    Run({{'D', 22, 5, "L", "0:3-0:3", ""}, {'M', 82, 5, "L", "0:3-0:9", ""}, {'U', 82, 5, "", "0:3-0:9", ""}});
    Down(52, 5);
    Doc->State.Include(rvstJumpsJustBuilt);
    Doc->Events.clear();
    Run({{'M', 62, 5, "L", "0:3-0:9", "beyond the threshold: the control drags (a posted message)"}});
    EXPECT_FALSE(Doc->State.Contains(rvstJumpsJustBuilt));
    EXPECT_EQ(Events({"onselection", "select"}), "") << "the move did nothing else";
}

TEST_F(Mouse, NoDragStartForShiftTheMarginOrWhenNotAllowed) {
    BuildTwoParas();
    auto select = [&] {
        Doc->State.Exclude(rvstStartingDragDrop);
        Doc->SetSelectionBounds(0, 3, 0, 9);
    };
    select();
    Run({{'D', 52, 5, "LS", "0:3-0:6", "Shift: extends instead"}});
    EXPECT_FALSE(Doc->State.Contains(rvstStartingDragDrop));
    Up(52, 5, "S");
    select();
    Doc->DragAllowed = false;
    Run({{'D', 52, 5, "L", "0:6-0:6", "dragging not allowed: a new selection starts"}});
    Up(52, 5);
    Doc->DragAllowed = true;
    select();
    Run({{'D', 100, 5, "L", "0:11-0:11", "after the selection: a new one"}});
    Up(100, 5);
    Doc->GetRVStyle()->SetLineSelectCursor(77);
    Doc->LeftMargin = 60;
    select();
    Run({{'D', 52, 5, "L", "0:1-0:16", "in the line margin: the line is selected instead"}});
}

// ---------------------------------------------------------------- hypertext

class MouseJumps : public Mouse {
protected:
    void SetUp() override {
        Mouse::SetUp();
        UseJumps();
        Doc->AssignedJump = true;
        // 0 "go here" (link, wrapped after "go "), 1 "plain"; 2 "hl" highlightable; 3 "next" link
        Doc->AddText(u"go here", Jump);
        Doc->GetItem(0)->Tag = u"http://a";
        Doc->AddText(u"plain", 0, TRVTestStart::Same);
        Doc->AddText(u"hl", Highlight);
        Doc->AddText(u"next", Jump, TRVTestStart::Same);
        Doc->GetItem(3)->Tag = u"http://b";
        Doc->Layout("0:1+3|0:4+4 1|2 3");
        Doc->SetFirstJumpNo(10);
        Integer start = 0;
        Doc->BuildJumps(start);
    }
};

TEST_F(MouseJumps, AClickOnALinkJumps) {
    const struct {
        TRVCoord DownX, DownY, UpX, UpY;
        const char* Want;
        const char* Why;
    } cases[] = {
        {12, 5, 12, 5, "jump 10", "press and release on the link's draw item"},
        {12, 5, 22, 5, "jump 10", "another point of the same draw item"},
        {12, 5, 12, 15, "", "the same link, another draw item"},
        {12, 5, 60, 15, "", "released on plain text"},
        {60, 15, 12, 5, "", "pressed on plain text"},
        {42, 25, 42, 25, "jump 11", "the second link"},
    };
    for (const auto& c : cases) {
        Doc->Deselect(nullptr, false);
        Doc->Events.clear();
        Down(c.DownX, c.DownY);
        Up(c.UpX, c.UpY);
        EXPECT_EQ(Events({"jump"}), c.Want) << c.Why;
        EXPECT_EQ(Doc->LastJumpDIDowned, -1);
        EXPECT_EQ(Doc->FClickedDrawItemNo, -1);
    }
}

TEST_F(MouseJumps, NoJumpWithASelectionWithoutTheEventOrWithoutHypertext) {
    Doc->SetSelectionBounds(1, 1, 1, 3);
    Doc->Events.clear();
    Down(12, 5, "");  // no left button held: the selection stays
    Up(12, 5);
    EXPECT_EQ(Sel(), "2:1-2:3");
    EXPECT_EQ(Events({"jump"}), "") << "something was selected before the release";
    Doc->Deselect(nullptr, false);
    Doc->AssignedJump = false;
    Down(12, 5);
    Up(12, 5);
    EXPECT_EQ(Events({"jump"}), "");
    Doc->AssignedJump = true;
    UseJumps(false);
    Down(12, 5);
    Up(12, 5);
    EXPECT_EQ(Events({"jump"}), "") << "the root does not use hypertext";
    UseJumps(true);
    Down(12, 5, "L", fmx::mbRight);
    Up(12, 5, "", fmx::mbRight);
    EXPECT_EQ(Events({"jump"}), "") << "right button";
}

TEST_F(MouseJumps, ASelectedPictureDoesNotStopTheJump) {
    fmx::TBitmap bmp(4, 3);
    std::unique_ptr<TRVRasterGraphicFM> gr = TRVRasterGraphicFM::CreateFromBitmap(bmp);
    auto* pic = new TRVHotGraphicItemInfo(Doc.get(), gr.release(), rvvaBaseline);
    Doc->AddItemAsIs(u"", pic);  // item 4, a linked picture on a line of its own
    Doc->Layout("0:1+3|0:4+4 1|2 3|4");
    Integer start = 0;
    Doc->BuildJumps(start);
    Doc->SetSelectionBounds(4, 0, 4, 1);
    ASSERT_NE(Doc->GetSelectedImage(), nullptr);
    Doc->Events.clear();
    Down(5, 35, "");
    Up(5, 35);
    EXPECT_EQ(Events({"jump"}), "jump 12");
}

TEST_F(MouseJumps, HoverHighlightsTheLinkAndRaisesTheMoveEvent) {
    Move(12, 5, "");
    EXPECT_EQ(Hover(), "0..1 drawn") << "both draw items of the wrapped link";
    EXPECT_EQ(Doc->ControlCursor(), 55) << "the link's text style cursor";
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10");
    Move(22, 5, "");
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10") << "the same draw item: nothing new";
    Move(12, 15, "");
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10; mousemove 10") << "the link's other draw item";
    Move(60, 15, "");
    EXPECT_EQ(Hover(), "-1..-1");
    EXPECT_EQ(Doc->ControlCursor(), 11);
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10; mousemove 10; mousemove -1");
    Move(12, 25, "");
    EXPECT_EQ(Hover(), "3..3 drawn") << "highlightable text";
    EXPECT_EQ(Doc->ControlCursor(), 11) << "highlightable text sets no cursor";
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10; mousemove 10; mousemove -1") << "and raises nothing";
    Move(42, 25, "");
    EXPECT_EQ(Hover(), "4..4 drawn") << "the next link, with its own tag";
    Move(300, 200, "");
    EXPECT_EQ(Hover(), "-1..-1");
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10; mousemove 10; mousemove -1; mousemove 11; mousemove -1");
}

TEST_F(MouseJumps, RebuiltHypertextRenewsTheHoverOverTheSameDrawItem) {
    Move(12, 5, "");
    Doc->Events.clear();
    Doc->State.Include(rvstJumpsJustBuilt);
    Move(13, 5, "");
    EXPECT_EQ(Events({"mousemove"}), "mousemove 10");
    EXPECT_FALSE(Doc->State.Contains(rvstJumpsJustBuilt)) << "cleared by the move";
    // Hypertext switched off: the forced move clears the hover with its event.
    UseJumps(false);
    Doc->State.Include(rvstJumpsJustBuilt);
    Doc->Events.clear();
    Move(14, 5, "");
    EXPECT_EQ(Events({"mousemove"}), "mousemove -1");
    EXPECT_EQ(Hover(), "-1..-1");
}

TEST_F(MouseJumps, LeavingTheControlEndsTheHover) {
    auto* probe = new TProbeItem(Doc.get(), &Doc->Events);
    Doc->AddItemAsIs(u"", probe);
    Doc->Layout("0:1+3|0:4+4 1|2 3|4");
    Move(12, 5, "");
    Doc->Events.clear();
    Doc->MouseLeave();
    EXPECT_EQ(Events({"mousemove", "item"}), "mousemove -1");
    EXPECT_EQ(Hover(), "-1..-1");
    EXPECT_EQ(Doc->LastDIMovedAbove, -1);
    Move(5, 35, "");
    Doc->Events.clear();
    Doc->MouseLeave();
    EXPECT_EQ(Events({"mousemove", "item"}), "item leave") << "the item under the mouse is told";
    UseJumps(false);
    Move(5, 35, "");
    Doc->Events.clear();
    Doc->MouseLeave();
    EXPECT_EQ(Events({"item"}), "") << "without hypertext nothing happens";
    EXPECT_EQ(Doc->LastDIMovedAbove, 5);
}

// ---------------------------------------------------------------- items under the mouse and the cursor

TEST_F(Mouse, ItemsReceiveTheMouseRelativeToTheirDrawItem) {
    Doc->AddText(u"ab");
    auto* probe = new TProbeItem(Doc.get(), &Doc->Events);
    probe->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", probe);
    Doc->Layout("0 1");
    Doc->VOffs = 3;
    Down(25, 2);
    Move(27, 4);
    Up(30, 6);
    EXPECT_EQ(Events({"item"}), "item down 0 1 5,5; item move 1 7,7; item up 0 1 10,9");
    // Moving off the item: it is told it was left only with hypertext on.
    UseJumps();
    Doc->Events.clear();
    Move(5, 2, "");
    EXPECT_EQ(Events({"item"}), "item leave");
}

TEST_F(Mouse, TheCursorFollowsItsPriorities) {
    Doc->AddText(u"abcdef");
    auto* probe = new TProbeItem(Doc.get(), &Doc->Events);
    probe->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", probe);
    Doc->Layout("0 1");
    Move(15, 5, "");
    EXPECT_EQ(Doc->ControlCursor(), 11) << "the normal cursor";
    EXPECT_EQ(Events({"getcursor"}), "getcursor 0") << "OnGetItemCursor was asked";
    Doc->ItemCursor = 33;
    Move(16, 5, "");
    EXPECT_EQ(Doc->ControlCursor(), 33) << "OnGetItemCursor's answer";
    Doc->SetSelectionBounds(0, 1, 0, 4);
    Move(17, 5, "");
    EXPECT_EQ(Doc->ControlCursor(), crArrow) << "over the selection";
    Move(17, 5, "S");
    EXPECT_EQ(Doc->ControlCursor(), 33) << "with Shift the selection is not dragged";
    Doc->DragAllowed = false;
    Move(17, 5, "");
    EXPECT_EQ(Doc->ControlCursor(), 33) << "dragging not allowed";
    probe->ClaimsMove = true;
    Doc->SetCursor(44);
    Move(65, 5, "");
    EXPECT_EQ(Doc->ControlCursor(), 44) << "an item that handles the move keeps its own cursor";
    Move(300, 300, "");
    EXPECT_EQ(Doc->ControlCursor(), 11) << "no item: the normal cursor";
}

TEST_F(Mouse, HintsForNoItemWhenItemHintsAreShown) {
    Doc->AddText(u"ab");
    Doc->GetItem(0)->Hint = u"item hint";
    Doc->Layout("0");
    Doc->Options = {rvoAllowSelection, rvoShowItemHints};
    Doc->ShownHint = u"old";
    Move(300, 300, "");
    EXPECT_EQ(Doc->ShownHint, u"") << "no item under the mouse";
}

TEST_F(Mouse, AFocusableItemTakesTheFocusOnAClick) {
    Doc->AddText(u"ab");
    auto* probe = new TProbeItem(Doc.get(), &Doc->Events);
    probe->Focusable = true;
    probe->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", probe);
    Doc->Layout("0 1");
    Down(25, 5);
    Up(25, 5);
    // The test document is not a control's document: no focus moves.
    EXPECT_EQ(Events({"item focusing"}), "");
    EXPECT_EQ(Doc->FocusedItemNo, -1);
}

// ---------------------------------------------------------------- right, double and triple clicks

TEST_F(Mouse, RightClickDeselectsOutsideTheSelectionOnly) {
    BuildTwoParas();
    Doc->Options = {rvoAllowSelection, rvoRClickDeselects};
    Doc->SetSelectionBounds(0, 3, 0, 9);
    Down(52, 5, "", fmx::mbRight);
    Up(52, 5, "", fmx::mbRight);
    EXPECT_EQ(Sel(), "0:3-0:9") << "the click is inside";
    Up(82, 5, "", fmx::mbRight);
    EXPECT_EQ(Sel(), "0:3-0:9") << "the selection's end counts as inside";
    Up(122, 5, "", fmx::mbRight);
    EXPECT_EQ(Sel(), "0:13-0:13") << "outside: a caret there";
    Doc->Options = {rvoAllowSelection};
    Doc->SetSelectionBounds(0, 3, 0, 9);
    Up(122, 5, "", fmx::mbRight);
    EXPECT_EQ(Sel(), "0:3-0:9") << "without the option nothing changes";
}

TEST_F(Mouse, RightClickRaisesTheWordEventInScreenCoordinates) {
    BuildTwoParas();
    Doc->AssignedRightClick = true;
    Up(72, 5, "", fmx::mbRight);
    Up(500, 500, "", fmx::mbRight);
    Up(72, 5, "", fmx::mbLeft);
    EXPECT_EQ(Events({"rightclick"}), "rightclick big 0 72,5") << "only a right click on something";
}

TEST_F(Mouse, DoubleClickSelectsTheWord) {
    BuildTwoParas();
    Doc->AssignedDblClick = true;
    Doc->Options = {rvoAllowSelection, rvoDblClickSelectsWord};
    Doc->DblClickAt({72, 5});
    EXPECT_EQ(Sel(), "0:7-0:10");
    EXPECT_EQ(Events({"dblclick", "multitap"}), "multitap; dblclick big 0");
    Doc->Options = {rvoAllowSelection};
    Doc->Deselect(nullptr, false);
    Doc->Events.clear();
    Doc->DblClickAt({72, 5});
    EXPECT_EQ(Sel(), "-1:0--1:0") << "without rvoDblClickSelectsWord nothing is selected";
    EXPECT_EQ(Events({"dblclick"}), "dblclick big 0");
    Doc->Options = {rvoDblClickSelectsWord};
    Doc->Events.clear();
    Doc->DblClickAt({72, 5});
    EXPECT_EQ(Sel(), "-1:0--1:0") << "selection not allowed";
    EXPECT_EQ(Events({"dblclick"}), "dblclick big 0");
}

TEST_F(Mouse, SingleClickModeRaisesTheDoubleClickEventOnAPress) {
    BuildTwoParas();
    Doc->AssignedDblClick = true;
    Doc->Options = {rvoAllowSelection, rvoSingleClick};
    Down(72, 5);
    EXPECT_EQ(Events({"dblclick"}), "dblclick big 0");
    Doc->Events.clear();
    Doc->DblClickAt({72, 5});
    EXPECT_EQ(Events({"dblclick"}), "") << "the double click itself raises nothing more";
    Doc->Options = {rvoAllowSelection, rvoSingleClick, rvoDblClickSelectsWord};
    Doc->DblClickAt({72, 5});
    EXPECT_EQ(Events({"dblclick"}), "dblclick big 0") << "unless it selects the word";
}

TEST_F(Mouse, DoubleClickOnANonTextItemSelectsIt) {
    Doc->AddText(u"ab");
    Doc->AddTab();
    Doc->Layout("0 1");
    Doc->Options = {rvoAllowSelection, rvoDblClickSelectsWord};
    Doc->DblClickAt({25, 5});
    EXPECT_EQ(Sel(), "1:0-1:1");
}

TEST_F(Mouse, TripleClickSelectsWholeParagraphs) {
    Doc->AddText(u"abcd efgh");
    Doc->AddText(u"ij", 0, TRVTestStart::Para);
    Doc->AddText(u"kl", 0, TRVTestStart::Para);
    Doc->Layout("0:1+5|0:6+4|1|2");
    Doc->Options = {rvoAllowSelection, rvoDblClickSelectsWord};
    Doc->TripleClick();
    EXPECT_EQ(Sel(), "-1:0--1:0") << "nothing without a selection";
    Doc->SetSelectionBounds(0, 7, 1, 2);
    Doc->Events.clear();
    Doc->TripleClick();
    EXPECT_EQ(Sel(), "0:1-2:3");
    EXPECT_EQ(Events({"multitap"}), "multitap");
    Doc->Options = {rvoAllowSelection};
    Doc->SetSelectionBounds(0, 7, 0, 8);
    Doc->TripleClick();
    EXPECT_EQ(Sel(), "1:2-1:3") << "without rvoDblClickSelectsWord nothing changes";
}

// ---------------------------------------------------------------- capture, touch and in-place editing

TEST_F(Mouse, APressWhileAnItemCapturesTheMouse) {
    BuildTwoParas();
    TRVCoord left = -1, top = -1;
    Doc->LastDIMovedAbove = -1;
    Doc->SetMouseCapture(Doc->GetItem(1), left, top);
    EXPECT_EQ(Doc->LastDIMovedAbove, 1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 10);
    Down(22, 5, "LT");
    EXPECT_EQ(Sel(), "-1:0--1:0") << "a touch press is ignored";
    Down(22, 5);
    EXPECT_EQ(Sel(), "1:1-1:1") << "the captured draw item, offset 1";
    EXPECT_FALSE(Doc->State.Contains(rvstMakingSelection));
    Move(500, 500, "L");
    EXPECT_EQ(Doc->LastDIMovedAbove, 1) << "the draw item under the mouse is frozen";
    Doc->ReleaseMouseCapture(Doc->GetItem(0));
    EXPECT_EQ(Doc->FCaptureMouseItem, Doc->GetItem(1)) << "only the capturing item releases";
    Doc->ReleaseMouseCapture(Doc->GetItem(1));
    EXPECT_EQ(Doc->FCaptureMouseItem, nullptr);
}

TEST_F(Mouse, DestroyingAnItemForgetsItAsCaptureAndActiveItem) {
    BuildTwoParas();
    TRVCoord left = 0, top = 0;
    Doc->SetMouseCapture(Doc->GetItem(1), left, top);
    Doc->FActiveItem = Doc->GetItem(1);
    Doc->DeleteItems(1, 1);
    EXPECT_EQ(Doc->FCaptureMouseItem, nullptr);
    EXPECT_EQ(Doc->FActiveItem, nullptr);
}

// ---------------------------------------------------------------- resize feedback

TEST_F(Mouse, ResizeFeedbackIsDrawnTwiceToEraseIt) {
    BuildTwoParas();
    std::vector<std::string> drawn;
    auto callback = [&](rtl::TObject* Sender, fmx::TShiftState, TRVCoord X, TRVCoord Y, TRVFMXCanvas*, bool PostPaint) {
        drawn.push_back((Sender == Doc.get() ? "doc " : "? ") + RVTestNum(X) + "," + RVTestNum(Y) +
                        (PostPaint ? " post" : ""));
    };
    static const int tokenA = 0, tokenB = 0;
    Doc->AssignXorDrawing(nullptr, callback, &tokenA);
    EXPECT_TRUE(Doc->UsingThisXorDrawing(&tokenA));
    EXPECT_FALSE(Doc->UsingThisXorDrawing(&tokenB));
    Doc->VOffs = 7;
    Move(30, 5, "");
    EXPECT_EQ(drawn, (std::vector<std::string>{"doc 30,12"})) << "drawn at the document point";
    EXPECT_TRUE(Doc->XorImageDrawn);
    Move(40, 5, "");
    EXPECT_EQ(drawn, (std::vector<std::string>{"doc 30,12", "doc 30,12", "doc 40,12"})) << "erased, then drawn anew";
    Doc->UnAssignXorDrawing(nullptr, &tokenB);
    EXPECT_TRUE(Doc->UsingThisXorDrawing(&tokenA)) << "another installer's token removes nothing";
    EXPECT_TRUE(Doc->ClearXorDrawing(nullptr));
    EXPECT_FALSE(Doc->ClearXorDrawing(nullptr));
    EXPECT_EQ(drawn.size(), 4u);
    Doc->XorDrawingEx(50, 1, nullptr);
    Doc->UnAssignXorDrawing(nullptr, &tokenA);
    EXPECT_EQ(drawn.back(), "doc 50,8") << "removing erases the drawn feedback";
    EXPECT_EQ(drawn.size(), 6u);
    EXPECT_FALSE(Doc->UsingThisXorDrawing(&tokenA));
    Move(60, 5, "");
    EXPECT_EQ(drawn.size(), 6u) << "nothing installed, nothing drawn";
}

TEST_F(Mouse, CancellingAResizeReleasesTheCapture) {
    BuildTwoParas();
    static const int token = 0;
    int calls = 0;
    Doc->AssignXorDrawing(nullptr, [&](rtl::TObject*, fmx::TShiftState, TRVCoord, TRVCoord, TRVFMXCanvas*, bool) { ++calls; },
        &token);
    EXPECT_FALSE(Doc->CancelResize()) << "no item captures the mouse";
    TRVCoord left = 0, top = 0;
    Doc->SetMouseCapture(Doc->GetItem(0), left, top);
    Doc->XorDrawingEx(5, 5, nullptr);
    Doc->SetCursor(99);
    EXPECT_TRUE(Doc->CancelResize());
    EXPECT_EQ(calls, 2) << "the drawn feedback was erased";
    EXPECT_EQ(Doc->FCaptureMouseItem, nullptr);
    EXPECT_FALSE(Doc->UsingThisXorDrawing(&token));
    EXPECT_EQ(Doc->ControlCursor(), 11);
    EXPECT_FALSE(Doc->CancelResize());
}

// ---------------------------------------------------------------- nested documents

TEST_F(Mouse, ANestedDocumentAsksTheAbsoluteRoot) {
    Cells.push_back(std::make_unique<MouseTCellDoc>(Doc.get()));
    MouseTCellDoc* cell = Cells.back().get();
    cell->AddText(u"cell text");
    cell->Layout("0");
    // The cursor is shown by the root.
    cell->SetCursor(66);
    EXPECT_EQ(Doc->ControlCursor(), 66);
    EXPECT_EQ(cell->ControlCursor(), crDefault);
    // Drag hooks: the point moves to the root's coordinates (the cell lies at 100, 50).
    EXPECT_TRUE(cell->IsDragAllowed());
    cell->SetClickCoords(12, 5);
    EXPECT_EQ(Events({"clickcoords"}), "clickcoords 112,55");
    EXPECT_FALSE(cell->CanStartDragging(13, 5));
    EXPECT_TRUE(cell->CanStartDragging(14, 5));
    Doc->DragAllowed = false;
    EXPECT_FALSE(cell->IsDragAllowed());
    Doc->DragAllowed = true;
    // A press on the cell's selection marks the pending drag in the root.
    cell->SetSelectionBounds(0, 1, 0, 5);
    cell->MouseDown(fmx::mbLeft, ShiftOf("L"), 22, 5);
    EXPECT_TRUE(Doc->State.Contains(rvstStartingDragDrop));
    EXPECT_FALSE(cell->State.Contains(rvstStartingDragDrop));
    cell->MouseUp(fmx::mbLeft, ShiftOf(""), 22, 5);
    EXPECT_FALSE(Doc->State.Contains(rvstStartingDragDrop));
    EXPECT_EQ(cell->FSelStartNo, -1) << "the cell's selection collapsed";
}

TEST_F(Mouse, ALinkInANestedDocumentJumpsThroughTheRoot) {
    UseJumps();
    Doc->AssignedJump = true;
    Cells.push_back(std::make_unique<MouseTCellDoc>(Doc.get()));
    MouseTCellDoc* cell = Cells.back().get();
    cell->AddText(u"link", Jump);
    cell->Layout("0");
    cell->SetFirstJumpNo(20);
    Integer start = 3;
    cell->BuildJumps(start);
    cell->MouseDown(fmx::mbLeft, ShiftOf("L"), 12, 5);
    cell->MouseUp(fmx::mbLeft, ShiftOf(""), 12, 5);
    EXPECT_EQ(Events({"jump"}), "jump 23") << "the root raises it";
    EXPECT_EQ(cell->EventsText().find("jump"), std::string::npos) << "not the cell";
}

// ---------------------------------------------------------------- random scripts

// Random presses, moves and releases in every mode, with and without Shift, the margin and
// hypertext: the selection always names existing draw-item positions (or none), and a release
// always ends the mouse selection.
TEST_F(MouseJumps, RandomScriptsKeepTheSelectionValid) {
    Doc->LeftMargin = 10;
    Doc->GetRVStyle()->SetLineSelectCursor(77);
    Doc->Options = {rvoAllowSelection, rvoRClickDeselects, rvoDblClickSelectsWord};
    Doc->AssignedDblClick = true;
    Doc->AssignedRightClick = true;
    unsigned seed = 12345;
    auto next = [&](unsigned N) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % N;
    };
    const TRVSelectionMode modes[] = {rvsmChar, rvsmWord, rvsmParagraph};
    const char* shifts[] = {"L", "LS", "", "S", "L2", "LT"};
    auto valid = [&](Integer No, Integer Offs) {
        if (No == -1) return true;
        if (No < 0 || No >= Doc->DrawItems->Count()) return false;
        return Offs >= Doc->GetOffsBeforeDrawItem(No) && Offs <= Doc->GetOffsAfterDrawItem(No);
    };
    for (int round = 0; round < 400; ++round) {
        Doc->GetRVStyle()->SetSelectionMode(modes[next(3)]);
        const TRVCoord x = TRVCoord(next(140)) - 20, y = TRVCoord(next(60)) - 10;
        const std::string shift = shifts[next(6)];
        const fmx::TMouseButton b = next(4) == 0 ? fmx::mbRight : fmx::mbLeft;
        switch (next(6)) {
            case 0: Down(x, y, shift, b); break;
            case 1:
            case 2: Move(x, y, shift); break;
            case 3: Up(x, y, shift, b); break;
            case 4: Doc->DblClickAt({x, y}); break;
            default: Doc->TripleClick(); break;
        }
        ASSERT_TRUE(valid(Doc->FSelStartNo, Doc->FSelStartOffs)) << round << " " << Sel();
        ASSERT_TRUE(valid(Doc->FSelEndNo, Doc->FSelEndOffs)) << round << " " << Sel();
        if (b == fmx::mbLeft && Doc->State.Contains(rvstMakingSelection)) {
            Up(x, y, "", fmx::mbLeft);
            ASSERT_FALSE(Doc->State.Contains(rvstMakingSelection)) << round;
            ASSERT_EQ(Doc->FSelectingInfo, nullptr) << round;
        }
    }
}
