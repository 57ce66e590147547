// The caret core: the caret stops of a line, the stop a draw-item offset means, and making a
// stop the caret (selection, caret rectangle, platform caret, current styles, hyperlink
// highlight, scrolling, errors). Every character is 10 wide, text is 16 high, the control's
// margins are 5.
#include <functional>

#include "test_caret_fixture.h"

using namespace carettest;

namespace {

struct StopRow {
    const char* Name;
    std::function<void(CaretTest&)> Make;
    Integer DrawItemNo, Offs;  // the caret's draw-item position
    const char* Expected;      // the stops, the caret's marked with *
};

}  // namespace

class CaretStopsTest : public CaretTest {
public:
    void AddText(const std::u16string& S, Integer StyleNo, Integer ParaNo) { D()->AddNL(S, StyleNo, ParaNo); }
    using CaretTest::AddBox;
    using CaretTest::AddMarker;
    using CaretTest::Build;
};

TEST_F(CaretStopsTest, StopsOfSmallLines) {
    auto abcPic = [](CaretTest& t) {
        static_cast<CaretStopsTest&>(t).Build("abc/0/0");
        static_cast<CaretStopsTest&>(t).AddBox(20, 20);
    };
    auto picAb = [](CaretTest& t) {
        auto& s = static_cast<CaretStopsTest&>(t);
        s.AddBox(20, 20, false);
        s.Build("ab/0/-1");
    };
    auto mark = [](CaretTest& t) { static_cast<CaretStopsTest&>(t).AddText(u"a\u0301b", 0, 0); };
    auto pair = [](CaretTest& t) { static_cast<CaretStopsTest&>(t).AddText(u"a\U0001F600b", 0, 0); };
    auto empty = [](CaretTest& t) { static_cast<CaretStopsTest&>(t).Build("_/0/0"); };
    // A zero unit inside the text (a damaged file can carry one): a stop of its own, and the
    // line's stops end instead of growing forever.
    auto zero = [](CaretTest& t) { static_cast<CaretStopsTest&>(t).AddText(std::u16string(u"a\0b", 3), 0, 0); };
    auto marker = [](CaretTest& t) {
        auto& s = static_cast<CaretStopsTest&>(t);
        s.AddMarker();
        s.Build("ab/0/-1");
    };
    auto twoParas = [](CaretTest& t) { static_cast<CaretStopsTest&>(t).Build("ab/0/0 cde/0/0"); };
    auto twoItems = [](CaretTest& t) { static_cast<CaretStopsTest&>(t).Build("ab/0/0 cd/1/-1"); };
    const StopRow rows[] = {
        // Text then a picture: before a, b, c, after c (= before the picture), after the picture.
        {"abc+pic at a", abcPic, 0, 1, "*5:0.1 15:0.2 25:0.3 35:0.4 55:1.1"},
        {"abc+pic after c", abcPic, 0, 4, "5:0.1 15:0.2 25:0.3 *35:0.4 55:1.1"},
        {"abc+pic beyond the end", abcPic, 0, 9, "5:0.1 15:0.2 25:0.3 *35:0.4 55:1.1"},
        {"abc+pic before the picture", abcPic, 1, 0, "5:0.1 15:0.2 25:0.3 *35:0.4 55:1.1"},
        {"abc+pic after the picture", abcPic, 1, 1, "5:0.1 15:0.2 25:0.3 35:0.4 *55:1.1"},
        // A picture first: a stop before it; the start of the text is the end of the picture.
        {"pic+ab before the picture", picAb, 0, 0, "*5:0.0 25:0.1 35:1.2 45:1.3"},
        {"pic+ab at a", picAb, 1, 1, "5:0.0 *25:0.1 35:1.2 45:1.3"},
        {"pic+ab after b", picAb, 1, 3, "5:0.0 25:0.1 35:1.2 *45:1.3"},
        // A combining mark belongs to its letter: no stop between them; the caret asked for
        // between them takes the stop before the letter.
        {"mark between", mark, 0, 2, "*5:0.1 15:0.3 25:0.4"},
        {"mark after", mark, 0, 3, "5:0.1 *15:0.3 25:0.4"},
        {"surrogate pair between", pair, 0, 3, "5:0.1 *15:0.2 25:0.4 35:0.5"},
        {"surrogate pair after", pair, 0, 4, "5:0.1 15:0.2 *25:0.4 35:0.5"},
        {"empty paragraph", empty, 0, 1, "*5:0.1"},
        {"zero unit", zero, 0, 2, "5:0.1 *15:0.2 25:0.3 35:0.4"},
        // A list marker gets no stop; the caret asked for on it goes to the text after it.
        {"marker line at text", marker, 1, 1, "*MARK:1.1 MARK+10:1.2 MARK+20:1.3"},
        {"marker line on the marker", marker, 0, 0, "*MARK:1.1 MARK+10:1.2 MARK+20:1.3"},
        // Only the caret's line.
        {"second line", twoParas, 1, 2, "5:1.1 *15:1.2 25:1.3 35:1.4"},
        // Two items on a line: the end of the first is the start of the second.
        {"start of the second item", twoItems, 1, 1, "5:0.1 15:0.2 *25:0.3 35:1.2 45:1.3"},
        {"inside the second item", twoItems, 1, 2, "5:0.1 15:0.2 25:0.3 *35:1.2 45:1.3"},
    };
    for (const StopRow& r : rows) {
        SCOPED_TRACE(r.Name);
        TearDown();
        SetUp();
        r.Make(*this);
        Format();
        CaretAt(r.DrawItemNo, r.Offs);
        std::string expected = r.Expected;
        // The marker's width comes from the list level: the text's stops follow it.
        if (expected.find("MARK") != std::string::npos) {
            const TRVCoord left = D()->DrawItems->Get(1)->Left;
            for (auto [from, add] : {std::pair{"MARK+20", 20}, {"MARK+10", 10}, {"MARK", 0}})
                for (size_t p; (p = expected.find(from)) != std::string::npos;)
                    expected.replace(p, std::string(from).size(), Num(left + add));
        }
        EXPECT_EQ(Stops(), expected);
        EXPECT_EQ(D()->CaretDrawItemNo, r.DrawItemNo == 0 && std::string(r.Name).find("marker") == 0 ? 1 : r.DrawItemNo);
    }
}

// ---------------------------------------------------------------- ChangeCaret

TEST_F(CaretTest, EmptySelectionFollowsTheCaretAndASelectionKeepsItsAnchor) {
    Build("abcd/0/0");
    Format();
    CaretAt(0, 3);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(CaretText(), "caret 0.3 sel 0.3-0.3");
    // A selection from 0.2 to 0.3: only its end moves.
    D()->FSelStartOffs = 2;
    CaretAt(0, 5);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(CaretText(), "caret 0.5 sel 0.2-0.5");
    EXPECT_GE(CE->CaretMoves, 2);
}

TEST_F(CaretTest, CaretRectangleAndVisibility) {
    fmx::TControl Other;
    Build("abc/0/0");
    Format();
    E->SetFocus();
    ASSERT_TRUE(D()->IsParentControlFocused());
    CaretAt(0, 2);
    D()->ChangeCaret(false, false, false, false);
    // Text draw item at top 5, 16 high: the caret is 18 high, from 1 above to 1 below it.
    fmx::TCaret* c = D()->Caret();
    EXPECT_TRUE(c->Shown());
    EXPECT_EQ(Num(c->Pos().X) + "," + Num(c->Pos().Y), "15,3");
    EXPECT_EQ(Num(c->Size().cx) + "x" + Num(c->Size().cy), Num(fmx::TCaret::SystemCaretWidth()) + "x18");
    EXPECT_EQ(D()->CaretHeight, 18);
    EXPECT_TRUE(D()->CaretPosAdjustable());

    // Read-only with the hiding option, or without the focus: hidden, but the selection follows.
    struct Row {
        bool ReadOnly, Hide, Focus, Shown;
    };
    for (const Row& r : {Row{true, true, true, false}, Row{true, false, true, true}, Row{false, true, true, true},
             Row{false, false, false, false}}) {
        CE->ReadOnly = r.ReadOnly;
        CE->HideReadOnly = r.Hide;
        if (r.Focus) E->SetFocus(); else Other.SetFocus();
        CaretAt(0, 4);
        D()->ChangeCaret(false, false, false, false);
        EXPECT_EQ(c->Shown(), r.Shown) << r.ReadOnly << r.Hide << r.Focus;
        EXPECT_EQ(CaretText(), "caret 0.4 sel 0.4-0.4");
    }
}

TEST_F(CaretTest, CaretHeightIsTheDrawItemsPlusTwoUpTo1000) {
    struct Row {
        float H;
        TRVCoord Expected;
    };
    for (const Row& r : {Row{20, 22}, Row{998, 1000}, Row{999, 1000}, Row{5000, 1000}}) {
        TearDown();
        SetUp();
        AddBox(20, r.H, false);
        Format();
        E->SetFocus();
        CaretAt(0, 1);
        D()->ChangeCaret(false, false, false, false);
        EXPECT_EQ(D()->CaretHeight, r.Expected) << r.H;
        EXPECT_EQ(D()->Caret()->Size().cy, r.Expected) << r.H;
    }
}

TEST_F(CaretTest, RightToLeftCaretStandsAtTheRightEdge) {
    Style->ParaStyles()->Items(1)->SetBiDiMode(rvbdRightToLeft);
    D()->AddNL(u"\u05D0\u05D1\u05D2", 0, 1);
    Format();
    // The measuring back end draws the run right to left: each character's leading edge (its
    // right) first, its trailing edge second.
    GI->GlyphDXHook = [](const Char*, Integer Length, TCustomRVGlyphDXData& Data) {
        for (Integer i = 0; i < Length; ++i) {
            Data.PXL[i] = static_cast<TRVCoord>(10 * (Length - i));
            Data.PXR[i] = Data.PXL[i] - 10;
            Data.PDX[i] = 10;
        }
    };
    CaretAt(0, 1);
    // The stops run from the right edge of the text to its left edge.
    const TRVCoord x0 = D()->CharEnds.Items(0).X, x1 = D()->CharEnds.Items(1).X, x3 = D()->CharEnds.Items(3).X;
    EXPECT_GT(x0, x1);
    EXPECT_GT(x1, x3);
    EXPECT_EQ(x0 - x3, 30);
    fmx::TRectF r{10, 0, 14, 18};
    D()->AdjustCaretRectForBiDi(r);
    EXPECT_EQ(Num(r.Left) + ".." + Num(r.Right), "7..11");
    GI->GlyphDXHook = nullptr;
    // Left-to-right: unchanged.
    TearDown();
    SetUp();
    Build("abc/0/0");
    Format();
    CaretAt(0, 1);
    fmx::TRectF l{10, 0, 14, 18};
    D()->AdjustCaretRectForBiDi(l);
    EXPECT_EQ(Num(l.Left) + ".." + Num(l.Right), "10..14");
}

TEST_F(CaretTest, InvalidCaretStopRaisesAndResetsTheCaretToTheStart) {
    AddMarker();
    Build("ab/0/-1 cd/0/0");
    Format();
    CaretAt(2, 2);
    for (Integer bad : {-5, 100000, 3}) {
        D()->CaretDrawItemNo = 2;
        D()->OnChangeCaretLine(0);
        D()->CaretOffs = bad;
        try {
            D()->ChangeCaret(false, false, false, false);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ERodoVudaError& e) {
            EXPECT_STREQ(e.what(), "Invalid caret position. Please contact the developer, if you can reproduce this problem");
        }
        // The start of the first line, off the list marker.
        EXPECT_EQ(D()->CaretDrawItemNo, 1);
        EXPECT_EQ(D()->CaretOffs, 0);
        EXPECT_EQ(D()->CharEnds.Items(0).Offset, 1);
    }
    // And the editor goes on working.
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(CaretText(), "caret 1.1 sel 1.1-1.1");
}

TEST_F(CaretTest, NothingHappensWhileFormattingOrWithAPartlySelectedItem) {
    Build("abc/0/0");
    Format();
    CaretAt(0, 2);
    // Formatting placed the caret already: compare with what it left.
    const Integer selEndOffs = D()->FSelEndOffs;
    const int caretMoves = CE->CaretMoves;
    D()->State.Include(rvstFormattingPart);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(D()->FSelEndOffs, selEndOffs);
    EXPECT_EQ(CE->CaretMoves, caretMoves);
    D()->State.Exclude(rvstFormattingPart);
    // Everything selected: the caret is hidden and the editor told, nothing else.
    E->SetFocus();
    D()->ChangeCaret(false, false, false, false);
    EXPECT_TRUE(D()->Caret()->Shown());
    D()->State.Include(rvstCompletelySelected);
    const int moves = CE->CaretMoves;
    CaretAt(0, 4);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_FALSE(D()->Caret()->Shown());
    EXPECT_EQ(CE->CaretMoves, moves + 1);
    EXPECT_EQ(D()->FSelEndOffs, 2);
}

TEST_F(CaretTest, CurrentStylesFollowTheCaret) {
    // Style 2 never becomes current by itself; "ab " and "cd" wrap into two lines.
    Style->TextStyles()->Items(2)->SetProtection(TRVProtectOptions{rvprDoNotAutoSwitch});
    D()->AddNL(u"ab ", 1, 0);
    D()->AddNL(u"cd", 3, -1);
    D()->AddNL(u"ef", 2, -1);
    D()->AddNL(u"gh", 0, 2);
    E->SetBounds(0, 0, 60, 300);
    Format();
    ASSERT_EQ(D()->DrawItems->Count(), 4);
    ASSERT_TRUE(D()->DrawItems->Get(1)->FromNewLine);
    struct Row {
        const char* Name;
        Integer No, Offs;
        Integer Text, Para;
    };
    const Row rows[] = {
        {"inside ab", 0, 2, 1, 0},
        // At the start of an item that continues a line (here after a wrap): the item before.
        {"start of cd", 1, 1, 1, 0},
        {"inside cd", 1, 2, 3, 0},
        // A style that does not switch by itself keeps the last one that did.
        {"inside ef", 2, 2, 3, 0},
        {"inside gh", 3, 2, 0, 2},
    };
    for (const Row& r : rows) {
        CaretAt(r.No, r.Offs);
        D()->ChangeCaret(false, false, false, false);
        EXPECT_EQ(D()->CurTextStyleNo(), r.Text) << r.Name;
        EXPECT_EQ(D()->CurParaStyleNo(), r.Para) << r.Name;
    }
    // DontChangeStyle keeps both.
    CaretAt(0, 2);
    D()->ChangeCaret(false, false, true, false);
    EXPECT_EQ(D()->CurTextStyleNo(), 0);
    EXPECT_EQ(D()->CurParaStyleNo(), 2);
    // So does the document state that asks for no style change.
    D()->State.Include(rvstNoStyleChangeEvent);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(D()->CurTextStyleNo(), 0);
    EXPECT_EQ(D()->CurParaStyleNo(), 2);
    D()->State.Exclude(rvstNoStyleChangeEvent);
    // A paragraph change is announced even when the setter sees no difference.
    E->Log.clear();
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(E->Log, (std::vector<std::string>{"curtext 1", "curpara 0"}));
    EXPECT_FALSE(D()->State.Contains(rvstForceStyleChangeEvent));
}

TEST_F(CaretTest, SelectionAcrossALineEndTakesTheStyleFromItsDirection) {
    D()->AddNL(u"ab ", 1, 0);
    D()->AddNL(u"cd", 3, -1);
    E->SetBounds(0, 0, 50, 300);
    Format();
    ASSERT_TRUE(D()->DrawItems->Get(1)->FromNewLine);
    // Made backwards from inside "cd" to the end of the first line: the next line's item.
    D()->FSelStartNo = 1;
    D()->FSelStartOffs = 2;
    CaretAt(0, 3);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(CaretText(), "caret 0.3 sel 1.2-0.3");
    EXPECT_EQ(D()->CurTextStyleNo(), 3);
    // Forwards from the start to the end of the first line: its own item.
    D()->FSelStartNo = 0;
    D()->FSelStartOffs = 1;
    D()->FSelEndNo = 0;
    D()->FSelEndOffs = 2;
    CaretAt(0, 3);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(CaretText(), "caret 0.3 sel 0.1-0.3");
    EXPECT_EQ(D()->CurTextStyleNo(), 1);
}

TEST_F(CaretTest, HyperlinkAtTheCaretIsHighlightedOverItsTag) {
    Style->TextStyles()->Items(1)->SetJump(true);
    D()->AddNL(u"ab", 0, 0);
    D()->AddNL(u"cd", 1, -1, u"url");
    D()->AddNL(u"ef", 1, -1, u"url");
    D()->AddNL(u"gh", 0, -1);
    Format();
    CaretAt(1, 2);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_TRUE(D()->State.Contains(rvstDrawHover));
    EXPECT_EQ(D()->LastJumpDIMovedAboveFirst, 1);
    EXPECT_EQ(D()->LastJumpDIMovedAboveLast, 2);
    // Off the link: the highlight goes.
    CaretAt(3, 2);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_FALSE(D()->State.Contains(rvstDrawHover));
    EXPECT_EQ(D()->LastJumpDIMovedAboveFirst, -1);
    // Not in a read-only editor, nor with the option that turns it off.
    for (int k = 0; k < 2; ++k) {
        CE->ReadOnly = k == 0;
        CE->NoHighlightJumps = k == 1;
        CaretAt(1, 2);
        D()->ChangeCaret(false, false, false, false);
        EXPECT_FALSE(D()->State.Contains(rvstDrawHover)) << k;
    }
}

TEST_F(CaretTest, ScrollsTheCaretIntoView) {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line/0/0 ";
    Build(lines);
    Format();
    E->SetFocus();
    ASSERT_EQ(D()->GetVOffs(), 0);
    CaretAt(59, 1);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(D()->GetVOffs(), 0);
    D()->ChangeCaret(false, true, false, false);
    const TRVCoord v = D()->GetVOffs();
    EXPECT_GT(v, 0);
    // The caret's rectangle is in view, and the platform caret sits at the document position.
    const TRVCoord top = D()->DrawItems->Get(59)->Top;
    EXPECT_LE(v, top);
    EXPECT_GE(v + D()->GetHeight(), top + 16);
    EXPECT_EQ(D()->Caret()->Pos().Y, top - 2);
}

TEST_F(CaretTest, LineAndItemEdgesAndTheCharacterAfterTheCaret) {
    // "ab " wraps before "cd": the first line ends inside the item "ab " (its space is trimmed).
    D()->AddNL(u"ab ", 0, 0);
    D()->AddNL(u"cd", 0, -1);
    AddBox(20, 20);
    E->SetBounds(0, 0, 50, 300);
    Format();
    ASSERT_EQ(D()->DrawItems->Count(), 3);
    ASSERT_TRUE(D()->DrawItems->Get(1)->FromNewLine);
    CaretAt(0, 1);
    EXPECT_TRUE(D()->IsCharOffsAtTheLineStartAndItemStart(0));
    EXPECT_FALSE(D()->IsCharOffsAtTheLineStartAndItemStart(1));
    // The line ends before the item's trimmed space.
    EXPECT_FALSE(D()->IsCharOffsAtTheLineEndAndItemEnd(D()->CharEnds.Count() - 1));
    TRVCoord l = 0, r = 0;
    EXPECT_TRUE(D()->GetCurrentCharCoord(l, r));
    EXPECT_EQ(Num(l) + ".." + Num(r), "5..15");
    CaretAt(0, 3);
    EXPECT_FALSE(D()->GetCurrentCharCoord(l, r));  // the last stop of the line
    // Second line: "cd" continues its paragraph, the picture ends it.
    CaretAt(1, 1);
    EXPECT_EQ(Stops(), "*5:1.1 15:1.2 25:1.3 45:2.1");
    // "cd" is an item of its own: the line starts at its start.
    EXPECT_TRUE(D()->IsCharOffsAtTheLineStartAndItemStart(0));
    EXPECT_TRUE(D()->IsCharOffsAtTheLineEndAndItemEnd(3));
    EXPECT_FALSE(D()->IsCharOffsAtTheLineEndAndItemEnd(2));
    D()->CaretOffs = 2;
    EXPECT_TRUE(D()->GetCurrentCharCoord(l, r));
    EXPECT_EQ(Num(l) + ".." + Num(r), "25..45");  // the picture's box
    EXPECT_EQ(D()->CharPosToItemOffs(1), 2);
    EXPECT_EQ(D()->CharPosToItemOffs(3), 1);
}

TEST_F(CaretTest, CaretMoveNotificationWithoutACaretControlRunsTheHandlerList) {
    // The plain test editor does not answer the caret's questions.
    E->SetTempCanvas(nullptr);
    E = std::make_unique<TTestEditor>();
    E->SetBounds(0, 0, 400, 300);
    E->SetStyle(Style.get());
    E->SetTempCanvas(Screen.Canvas());
    Build("ab/0/0");
    Format();
    int calls = 0;
    auto& list = D()->RootEditEvents()->CaretMoveHandlers;
    list = std::make_unique<TRVEventHandlerList>();
    rtl::TComponent listener;
    list->RegisterHandler(&listener, [&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, E.get());
        ++calls;
    });
    CaretAt(0, 2);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(calls, 1);
    D()->RootEditEvents()->LockOnCaretMove();
    D()->ChangeCaret(false, false, false, false);
    EXPECT_EQ(calls, 1);
    D()->RootEditEvents()->UnlockOnCaretMove();
    list.reset();
}

TEST_F(CaretTest, CaretAtTheStartOfAWrappedItemHighlightsTheLinkBeforeIt) {
    Style->TextStyles()->Items(1)->SetJump(true);
    D()->AddNL(u"ab ", 1, 0, u"first");
    D()->AddNL(u"cd", 1, -1, u"second");
    E->SetBounds(0, 0, 50, 300);
    Format();
    ASSERT_TRUE(D()->DrawItems->Get(1)->FromNewLine);
    // The caret at the start of "cd" continues "ab ": that link is the one at the caret.
    CaretAt(1, 1);
    D()->ChangeCaret(false, false, false, false);
    EXPECT_TRUE(D()->State.Contains(rvstDrawHover));
    EXPECT_EQ(D()->LastJumpDIMovedAboveFirst, 0);
    EXPECT_EQ(D()->LastJumpDIMovedAboveLast, 0);
}
