// Painting through the recording canvas: text runs with full and partial selection, opaque,
// translucent and line-style selection, non-text items, placeholders, print simulation, the
// clip, page breaks, checkpoints and word painters.
#include <cstdio>

#include "PaintTestUtil.h"
#include "support/RVTestFormat.h"
#include "support/RVTestLayoutDump.h"
#include "document/fmxRVBack.h"
#include "fmx/Controls.h"

namespace painttest {
namespace {

// Three text runs: "abcd" and "efgh" on the first line, "ijkl" on the second.
class PaintSelectionTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Doc->AddText(u"abcd");
        Doc->AddText(u"efgh", 0, TRVTestStart::Same);
        Doc->AddText(u"ijkl");
        Doc->Layout("0 1 | 2");
    }
};

TEST_F(PaintSelectionTest, AnEmptyDocumentPaintsNothing) {
    PaintTest::SetUp();  // a fresh document without items
    EXPECT_EQ(Paint(), "");
}

TEST_F(PaintSelectionTest, NothingSelectedDrawsEachRunOnce) {
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n");
}

TEST_F(PaintSelectionTest, SelectionFromTheMiddleOfOneRunToTheMiddleOfAnother) {
    // From "ab|cd" to "i|jkl": the first run unselected and then its tail, the middle run
    // selected, the last unselected and then its head.
    Select(0, 3, 2, 2);
    // Saved canvas states are numbered on from First.
    auto expected = [](int First) {
        const std::string a = std::to_string(First), b = std::to_string(First + 1);
        return "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
               "SaveCanvasState " + a + "\n"
               "IntersectClipRect 20,0,40,13.5\n"
               "TextOut 0,0 \"abcd\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n"
               "RestoreCanvasState " + a + "\n"
               "TextOut 40,0 \"efgh\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n"
               "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n"
               "SaveCanvasState " + b + "\n"
               "IntersectClipRect -1000,10,10,23.5\n"
               "TextOut 0,10 \"ijkl\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n"
               "RestoreCanvasState " + b + "\n";
    };
    EXPECT_EQ(Paint(), expected(1));
    // The same selection made backwards paints the same.
    Select(2, 2, 0, 3);
    EXPECT_EQ(Paint(), expected(3));
}

TEST_F(PaintSelectionTest, SelectionEndsAtRunBoundaries) {
    // From the start of "efgh" to the end of "efgh": exactly the middle run, fully selected.
    Select(1, 1, 1, 5);
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n");
    // A collapsed selection (a caret) selects nothing.
    Select(1, 3, 1, 3);
    EXPECT_EQ(Only(Paint(), "TextOut"),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n");
}

TEST_F(PaintSelectionTest, TranslucentSelectionCoversNormalTextAtTheSelectionAlpha) {
    Sheet()->SetSelOpacity(50000);  // alpha round(127.5) = 128
    Select(0, 3, 2, 2);
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "FillRectAlpha 20,0,40,13.5 color=FF0078FF opacity=128\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=none font=FF000000\n"
        "FillRectAlpha 40,0,80,10 color=FF0078FF opacity=128\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n"
        "FillRectAlpha 0,10,10,23.5 color=FF0078FF opacity=128\n");
}

TEST_F(PaintSelectionTest, CompletelySelectedDocument) {
    Select(0, 1, 2, 5);
    Doc->State.Include(rvstCompletelySelected);
    // Translucent: the text keeps its colours and no selected range is drawn over it.
    Sheet()->SetSelOpacity(50000);
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n");
    // Opaque: every run is selected, whatever the selection bounds say.
    Sheet()->SetSelOpacity(100000);
    Select(1, 2, 1, 3);
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=FF0078FF font=FFFFFFFF\n");
}

TEST_F(PaintSelectionTest, LineStyleSelectionFillsTheWholeLineHeight) {
    Sheet()->SetSelectionStyle(rvssLines);
    Doc->DrawItems->Get(1)->Top = 2;  // "efgh" lower on its line: the line still spans 0..12
    Doc->DrawItems->Get(1)->Height = 10;
    Select(1, 1, 2, 2);
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "FillRect 40,0,80,12 brush=FF0078FF\n"
        "TextOut 40,2 \"efgh\" bg=40x10 brush=none font=FFFFFFFF\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n"
        "SaveCanvasState 1\n"
        "IntersectClipRect -1000,10,10,20\n"
        "FillRect 0,10,40,20 brush=FF0078FF\n"
        "RestoreCanvasState 1\n"
        "SaveCanvasState 2\n"
        "IntersectClipRect -1000,10,10,23.5\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FFFFFFFF\n"
        "RestoreCanvasState 2\n");
}

TEST_F(PaintSelectionTest, InactiveControlUsesTheInactiveSelectionColour) {
    Doc->Focused = false;
    Sheet()->SetInactiveSelColor(0xFF808080);
    Select(1, 1, 1, 5);
    EXPECT_EQ(Only(Paint(), "TextOut 40"), "TextOut 40,0 \"efgh\" bg=40x10 brush=FF808080 font=FFFFFFFF\n");
}

// A justified paragraph selected whole: every run is drawn over the selection colour, as wide
// as the run. Justification widens only the runs with spaces on lines other than the last; the
// runs it leaves alone (a run without spaces, the last line, a one-line paragraph) once had
// their background filled 0 wide, which left their text white on the page.
TEST_F(PaintTest, JustifiedParagraphSelectedWholeHasTheSelectionBehindEveryRun) {
    TParaInfo* justified = Sheet()->ParaStyles()->Add();
    justified->SetAlignment(rvaJustify);
    const Integer para = Sheet()->ParaStyles()->Count() - 1;
    Doc->AddText(u"aa bb ", 0, TRVTestStart::Para, para);
    Doc->AddText(u"cc", 0, TRVTestStart::Same, para);
    Doc->AddText(u" dd ee", 0, TRVTestStart::Same, para);
    Doc->AddText(u"one line", 0, TRVTestStart::Para, para);
    rvtest::FormatTestDocument(*Doc, 125);
    const Integer last = Doc->DrawItems->Count() - 1;
    ASSERT_EQ(rvtest::DumpDrawItems(Doc.get()),
        "L0 [0] item 0 1+6 (0,0 62.5x16) para t1\n"
        "   [1] item 1 1+2 (62.5,0 20x16) t1\n"
        "   [2] item 2 1+4 (82.5,0 42.5x16) t1\n"
        "L1 [3] item 2 5+2 (0,16 20x16) t1\n"
        "L2 [4] item 3 1+8 (0,32 80x16) para t1\n");
    Select(0, 1, last, Doc->GetOffsAfterDrawItem(last));
    // Widened runs fill their whole box before their spread text; the others fill as wide as
    // the run through TextOut ("cc" without spaces, "ee" on the last line, the one-line
    // paragraph).
    EXPECT_EQ(Paint(),
        "FillRect 0,0,62.5,16 brush=FF0078FF\n"
        "TextOutWithDX 0,0 \"aa bb \" spaces=2 extra=2.5 dx=10,10,11.25,10,10,11.25 xl=0,10,20,31.25,41.25,51.25\n"
        "TextOut 62.5,0 \"cc\" bg=20x16 brush=FF0078FF font=FFFFFFFF\n"
        "FillRect 82.5,0,125,16 brush=FF0078FF\n"
        "TextOutWithDX 82.5,0 \" dd \" spaces=2 extra=2.5 dx=11.25,10,10,11.25 xl=0,11.25,21.25,31.25\n"
        "TextOut 0,16 \"ee\" bg=20x16 brush=FF0078FF font=FFFFFFFF\n"
        "TextOut 0,32 \"one line\" bg=80x16 brush=FF0078FF font=FFFFFFFF\n");
}

TEST_F(PaintSelectionTest, PrintSimulationDrawsNoSelection) {
    Select(0, 1, 2, 5);
    EXPECT_EQ(Paint({}, true),
        "TextOut 0,0 \"abcd\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 40,0 \"efgh\" bg=40x10 brush=none font=FF000000\n"
        "TextOut 0,10 \"ijkl\" bg=40x10 brush=none font=FF000000\n");
}

// ---------------------------------------------------------------- non-text items

TEST_F(PaintTest, NonTextItemIsSelectedOnlyWhenTheSelectionCoversIt) {
    Doc->AddText(u"ab");
    AddItem();
    Doc->AddText(u"cd", 0, TRVTestStart::Same);
    Doc->Layout("0 1 2");
    // rvidsUseWordPainters 8192 + rvidsControlFocused 128 (+ rvidsSelected 1).
    const struct {
        Integer SNo, SOffs, ENo, EOffs;
        const char* Expected;
    } cases[] = {
        {0, 1, 2, 3, "Item 20,0 state=8321\n"},
        {0, 1, 1, 0, "Item 20,0 state=8320\n"},  // ends before the item
        {1, 1, 2, 3, "Item 20,0 state=8320\n"},  // starts after the item
        {1, 0, 1, 1, "Item 20,0 state=8321\n"},  // the item alone
        {-1, 0, -1, 0, "Item 20,0 state=8320\n"},
    };
    for (const auto& c : cases) {
        Select(c.SNo, c.SOffs, c.ENo, c.EOffs);
        EXPECT_EQ(Only(Paint(), "Item"), c.Expected) << c.SNo << "," << c.SOffs << " - " << c.ENo << "," << c.EOffs;
    }
}

TEST_F(PaintTest, NonTextItemStates) {
    Doc->AddText(u"ab");
    TLogItem* item = AddItem();
    Doc->Layout("0 1");
    // Disabled control, active item, print simulation.
    Doc->Enabled = false;
    Doc->FActiveItem = item;
    EXPECT_EQ(Only(Paint(), "Item"), "Item 20,0 state=8578\n");  // 8192 + 256 + 128 + 2
    Doc->Enabled = true;
    Doc->FActiveItem = nullptr;
    Select(0, 1, 1, 1);
    EXPECT_EQ(Only(Paint({}, true), "Item"), "Item 20,0 state=16528\n");  // 16384 + 128 + 16, unselected
    // Hover over a hyperlink item only: this item is no jump.
    Doc->State.Include(rvstDrawHover);
    Doc->LastJumpDIMovedAboveFirst = Doc->LastJumpDIMovedAboveLast = 1;
    Select(-1, 0, -1, 0);
    EXPECT_EQ(Only(Paint(), "Item"), "Item 20,0 state=8320\n");
}

TEST_F(PaintTest, TranslucentSelectionCoversASelectedItem) {
    Doc->AddText(u"ab");
    AddItem();
    Doc->Layout("0 1");
    Sheet()->SetSelOpacity(25000);  // round(63.75) = 64
    Select(1, 0, 1, 1);
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"ab\" bg=20x10 brush=none font=FF000000\n"
        "Item 20,0 state=8321\n"
        "FillRectAlpha 20,0,40,10 color=FF0078FF opacity=64\n");
}

TEST_F(PaintTest, PlaceholdersAreShownOnlyWhenActiveOrWithSpecialCharacters) {
    Doc->AddText(u"ab");
    TLogItem* ph = AddItem();
    ph->Placeholder = true;
    Doc->AddText(u"cd", 0, TRVTestStart::Same);
    Doc->Layout("0 1 2");
    EXPECT_EQ(Only(Paint(), "Item"), "");
    // The active placeholder is painted after everything else.
    Doc->FActiveItem = ph;
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"ab\" bg=20x10 brush=none font=FF000000\n"
        "TextOut 40,0 \"cd\" bg=20x10 brush=none font=FF000000\n"
        "Item 20,0 state=8322\n");
    Doc->FActiveItem = nullptr;
    TRVOptions o = Doc->GetOptions();
    o.Include(rvoShowSpecialCharacters);
    Doc->SetOptions(o);
    EXPECT_EQ(Only(Paint(), "Item"), "Item 20,0 state=10368\n");  // + rvidsShowSpecialCharacters
    EXPECT_EQ(Only(Paint({}, true), "Item"), "");                    // never in print simulation
}

// ---------------------------------------------------------------- the clip

class PaintClipTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        for (int i = 0; i < 10; ++i) Doc->AddText(u"line" + std::u16string(1, char16_t(u'0' + i)));
        Doc->LayoutByItems();  // ten lines 10 high
    }
    int TextCalls(const std::string& Log) {
        int n = 0;
        for (size_t p = Log.find("TextOut"); p != std::string::npos; p = Log.find("TextOut", p + 1)) ++n;
        return n;
    }
};

TEST_F(PaintClipTest, ClipStopsAfterTheFirstLineBelowIt) {
    // Lines at 0, 10, 20 are in a clip 25 high; line 30 is the first below it, and painting
    // stops at the next line start (draw item 4).
    EXPECT_EQ(TextCalls(Paint(fmx::TRectF{0, 0, 100, 25})), 4);
    EXPECT_EQ(TextCalls(Paint(fmx::TRectF{0, 0, 100, 65})), 8);
    // An all-zero clip paints everything.
    EXPECT_EQ(TextCalls(Paint()), 10);
}

TEST_F(PaintClipTest, ScrolledClipStartsNearTheFirstVisibleLine) {
    // Scrolled down by 60 (a document whose vertical offset is 60): lines from 60 on are
    // visible, and painting starts no more than two lines above them.
    auto doc = std::make_unique<TPaintDoc>();
    doc->VOffs = 60;
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
    auto* gi = dynamic_cast<TPaintGI*>(doc->GetRVStyle()->GraphicInterface());
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    for (int i = 0; i < 10; ++i) doc->AddText(u"line" + std::u16string(1, char16_t(u'0' + i)));
    doc->LayoutByItems();
    doc->PaintTo(Cv(), fmx::TRectF{0, 0, 100, 15}, false, false, false, false, true, 0, 0, 0, 9, nullptr, nullptr,
        false, false);
    const std::string log = gi->LogText();
    EXPECT_EQ(log.find("line0"), std::string::npos);
    EXPECT_NE(log.find("TextOut 0,0 \"line6\""), std::string::npos) << log;
    EXPECT_NE(log.find("TextOut 0,10 \"line7\""), std::string::npos) << log;
    EXPECT_EQ(log.find("line9"), std::string::npos) << log;
    // With StrictTop the lines above the clip are not painted.
    gi->ClearLog();
    doc->PaintTo(Cv(), fmx::TRectF{0, 0, 100, 15}, true, false, false, false, true, 0, 0, 0, 9, nullptr, nullptr,
        false, false);
    EXPECT_EQ(gi->LogText().find("line5"), std::string::npos) << gi->LogText();
    EXPECT_NE(gi->LogText().find("line6"), std::string::npos) << gi->LogText();
}

TEST_F(PaintClipTest, DrawItemRangeBoundsTheMainLoop) {
    GI->ClearLog();
    Doc->PaintTo(Cv(), {}, false, false, false, false, true, 0, 0, 3, 5, nullptr, nullptr, false, false);
    EXPECT_EQ(Only(GI->LogText(), "TextOut"),
        "TextOut 0,30 \"line3\" bg=50x10 brush=none font=FF000000\n"
        "TextOut 0,40 \"line4\" bg=50x10 brush=none font=FF000000\n"
        "TextOut 0,50 \"line5\" bg=50x10 brush=none font=FF000000\n");
    // Extra offsets shift everything.
    GI->ClearLog();
    Doc->PaintTo(Cv(), {}, false, false, false, false, true, 5, 20, 3, 3, nullptr, nullptr, false, false);
    EXPECT_EQ(Only(GI->LogText(), "TextOut"), "TextOut -5,10 \"line3\" bg=50x10 brush=none font=FF000000\n");
}

// ---------------------------------------------------------------- page breaks and checkpoints

TEST_F(PaintTest, PageBreakBeforeAnItemIsDrawnAboveItsLine) {
    Doc->AddText(u"ab");
    Integer second = Doc->AddText(u"cd");
    Doc->GetItem(second)->SetPageBreakBefore(true);
    Doc->Layout("0 | 1");
    Doc->Width = 100;
    EXPECT_EQ(Only(Paint(), "Line"), "");  // not without rvoShowPageBreaks
    TRVOptions o = Doc->GetOptions();
    o.Include(rvoShowPageBreaks);
    Doc->SetOptions(o);
    std::vector<std::string> breaks;
    Sheet()->OnDrawPageBreak = [&](TRVStyle*, TRVFMXCanvas*, TRVCoord Y, TRVCoord XShift, TRVPageBreakType T,
                                   const rtl::TObject*, bool& DoDefault) {
        breaks.push_back(RVTestNum(Y) + " " + RVTestNum(XShift) + (T == rvpbPageBreak ? " hard" : " soft"));
        DoDefault = false;
    };
    Paint();
    EXPECT_EQ(breaks, (std::vector<std::string>{"9 0 hard"}));
}

class PaintSoftBreakTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Doc->AddText(u"ab");
        Doc->AddText(u"cd");
        Doc->AddText(u"ef");
        Doc->Layout("0 | 1 | 2");
        TRVOptions o = Doc->GetOptions();
        o.Include(rvoShowPageBreaks);
        Doc->SetOptions(o);
        Sheet()->OnDrawPageBreak = [&](TRVStyle*, TRVFMXCanvas*, TRVCoord Y, TRVCoord, TRVPageBreakType T,
                                       const rtl::TObject*, bool& DoDefault) {
            Breaks.push_back(RVTestNum(Y) + (T == rvpbPageBreak ? " hard" : " soft"));
            DoDefault = false;
        };
        Doc->FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
    }
    void AddBreak(Integer ItemNo, Integer Offset, Integer ExtraData) {
        auto* b = new TRVSoftPageBreakInfo;
        b->ItemNo = ItemNo;
        b->Offset = Offset;
        b->ExtraData = ExtraData;
        Doc->FSoftPageBreaks->Add(b);
    }
    std::vector<std::string> Breaks;
};

TEST_F(PaintSoftBreakTest, BreakAtTheFirstDrawItemIsDrawnOnlyInsideAMultiPageItem) {
    AddBreak(0, 1, -1);
    Paint();
    EXPECT_TRUE(Breaks.empty());
    Doc->FSoftPageBreaks->Clear();
    AddBreak(0, 1, 0);  // the part of a multi-page item: top + GetSoftPageBreakDY(0) - 1
    Paint();
    EXPECT_EQ(Breaks, (std::vector<std::string>{"-1 soft"}));
}

TEST_F(PaintSoftBreakTest, BreaksAreDrawnAboveTheLinesTheyStart) {
    AddBreak(1, 1, -1);
    AddBreak(2, 2, -1);
    Paint();
    EXPECT_EQ(Breaks, (std::vector<std::string>{"9 soft", "19 soft"}));
    // Not without rvoShowPageBreaks; nothing for a break outside the painted range; a broken
    // item number is passed over.
    Breaks.clear();
    AddBreak(7, 1, -1);
    GI->ClearLog();
    Doc->PaintTo(Cv(), {}, false, false, false, false, true, 0, 0, 0, 1, nullptr, nullptr, false, false);
    EXPECT_EQ(Breaks, (std::vector<std::string>{"9 soft"}));
    TRVOptions o = Doc->GetOptions();
    o.Exclude(rvoShowPageBreaks);
    Doc->SetOptions(o);
    Breaks.clear();
    Paint();
    EXPECT_TRUE(Breaks.empty());
}

TEST_F(PaintTest, CheckpointsAreMarkedAtTheirItems) {
    Doc->AddText(u"ab");
    Integer second = Doc->AddText(u"cd");
    Doc->Layout("0 | 1");
    TRVCPInfo* cp = new TRVCPInfo;
    cp->RaiseEvent = true;
    Doc->GetItem(second)->Checkpoint = cp;
    TRVOptions o = Doc->GetOptions();
    o.Include(rvoShowCheckpoints);
    Doc->SetOptions(o);
    std::vector<std::string> marks;
    Sheet()->OnDrawCheckpoint = [&](TRVStyle*, TRVFMXCanvas*, TRVCoord X, TRVCoord Y, Integer ItemNo, TRVCoord,
                                    bool RaiseEvent, const rtl::TObject*, bool& DoDefault) {
        marks.push_back(RVTestNum(X) + "," + RVTestNum(Y) + " item " + std::to_string(ItemNo) +
                        (RaiseEvent ? " event" : ""));
        DoDefault = false;
    };
    Paint();
    EXPECT_EQ(marks, (std::vector<std::string>{"0,10 item 1 event"}));
    marks.clear();
    Paint({}, true);  // not in print simulation
    EXPECT_TRUE(marks.empty());
    Doc->GetItem(second)->Checkpoint = nullptr;
    delete cp;
}

TEST_F(PaintTest, HyperlinksAreOfferedToTheApplicationBeforeTheyArePainted) {
    struct TLinkEvents : TRVDataRootEvents {
        std::vector<std::string> Log;
        void DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& R) override {
            Log.push_back("item " + std::to_string(ItemNo) + " " + RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," +
                          RVTestNum(R.Right) + "," + RVTestNum(R.Bottom) + (RVData ? "" : " no document"));
        }
    } events;
    const Integer jump = Doc->AddTextStyle({});
    Sheet()->TextStyles()->GetItem(jump)->SetJump(true);
    Doc->AddText(u"ab");
    Doc->AddText(u"cd", jump, TRVTestStart::Same);
    Doc->AddText(u"ef", jump);
    Doc->Layout("0 1 | 2");
    Doc->Events = &events;
    Paint();
    EXPECT_EQ(events.Log, (std::vector<std::string>{"item 1 20,0,40,10", "item 2 0,10,20,20"}));
}

// ---------------------------------------------------------------- word painters

class TLogPainter : public TRVWordPainter {
public:
    TLogPainter(Integer S, Integer L, std::vector<std::string>* ALog, bool AShown = true)
        : TRVWordPainter(S, L), Log(ALog), Shown(AShown) {}
    TRVWordPainterVisibilities GetVisibility() const override {
        return Shown ? TRVWordPainterVisibilities{rvwpvNormal} : TRVWordPainterVisibilities{rvwpvPrint};
    }
    void Draw(TRVFMXCanvas*, TRVDrawLineInfo* D, TCustomRVData*, const fmx::TRectF& R, Integer Index) override {
        Log->push_back("mark " + std::to_string(Index) + " item " + std::to_string(D->ItemNo) + " " +
                       RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," + RVTestNum(R.Right) + "," +
                       RVTestNum(R.Bottom));
    }
    std::vector<std::string>* Log;
    bool Shown;
};

TEST_F(PaintTest, WordPaintersMarkTheirCharactersInEachDrawItem) {
    Integer t = Doc->AddText(u"hello world");
    Doc->Layout("0:1+6 | 0:7+5");  // "hello " / "world"
    std::vector<std::string> marks;
    auto list = std::make_unique<TRVWordPainterList>();
    list->Add(new TLogPainter(1, 5, &marks));          // "hello"
    list->Add(new TLogPainter(5, 4, &marks));          // "o wo", across the wrap
    list->Add(new TLogPainter(8, 2, &marks, false));   // not shown on screen
    Doc->GetItem(t)->WordPaintList = std::move(list);
    Paint();
    EXPECT_EQ(marks, (std::vector<std::string>{"mark 0 item 0 0,0,50,10", "mark 1 item 0 40,0,60,10",
                         "mark 1 item 0 0,10,20,20"}));
    marks.clear();
    Paint({}, true);  // not in print simulation
    EXPECT_TRUE(marks.empty());
}

}  // namespace
}  // namespace painttest

namespace painttest {
namespace {

TEST_F(PaintTest, FloatingBoxIsPaintedAtItsBoxWithAnAnchorLineWhenActive) {
    Doc->AddText(u"ab");
    TLogItem* fl = AddItem(false);
    fl->VAlign = rvvaLeft;
    Doc->AddText(u"cd", 0, TRVTestStart::Same);
    rvtest::FormatTestDocument(*Doc, 200);
    ASSERT_EQ(rvtest::DumpDrawItems(Doc.get()),
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "L1 [1] item 1 0+0 (20,16 0x16) para t4 float (0,16 20x10)\n"
        "   [2] item 2 1+2 (20,16 20x16)\n");
    EXPECT_EQ(Only(Paint(), "Item") + Only(Paint(), "LineTo"), "Item 0,16 state=8320\n");
    // The active box: its anchor line along the placeholder, then a line to the box.
    Doc->FActiveItem = fl;
    const std::string log = Paint();
    EXPECT_NE(log.find("MoveTo 20,16\nLineTo 20,32 pen=FF8AA2BD w=1 solid\n"), std::string::npos) << log;
    EXPECT_LT(log.find("LineTo 20,32"), log.find("Item 0,16 state=8322")) << log;
    // Never in print simulation; not without a floating-line colour.
    EXPECT_EQ(Paint({}, true).find("LineTo"), std::string::npos);
    Sheet()->SetColorProperty(rvscpFloatingLineColor, rvclNone);
    EXPECT_EQ(Paint().find("LineTo"), std::string::npos);
}

TEST_F(PaintTest, FullWidthBreakIsPaintedAcrossTheArea) {
    Doc->AddText(u"ab");
    Doc->AddLine();
    Doc->LeftMargin = Doc->RightMargin = 5;
    rvtest::FormatTestDocument(*Doc, 190);
    ASSERT_EQ(Doc->DrawItems->Count(), 2);
    // The break draws its own line between its left and the area's right edge less the margin.
    std::string log = Paint();
    EXPECT_EQ(Only(log, "MoveTo") + Only(log, "LineTo"), "MoveTo 10,21.5\nLineTo 190,21.5 pen=FF000000 w=1 solid\n");
    // A translucent selection covers a selected break over its draw item.
    Sheet()->SetSelOpacity(50000);
    Select(1, 0, 1, 1);
    EXPECT_EQ(Only(Paint(), "FillRectAlpha"), "FillRectAlpha 10,16,190,27 color=FF0078FF opacity=128\n");
}

TEST_F(PaintTest, DrawStyleTextHandlerSeesItemAndDrawItemBounds) {
    Doc->AddText(u"abcdef");
    Doc->Layout("0:1+3 | 0:4+3");
    std::vector<std::string> seen;
    Sheet()->OnDrawStyleText = [&](TRVStyle* S, const String& s, TRVFMXCanvas*, Integer, TRVCoord, TRVCoord L,
                                   TRVCoord T, TRVCoord, TRVCoord, TRVCoord, TRVCoord, Integer,
                                   TRVTextDrawStates St, bool, bool, bool, TRVColorMode, bool, TRVBiDiMode,
                                   TRVFMXCanvas*, Integer, Integer, const TRVScreenAndDevice*, bool&) {
        std::string f;
        if (St.Contains(rvtsItemStart)) f += " itemstart";
        if (St.Contains(rvtsItemEnd)) f += " itemend";
        if (St.Contains(rvtsDrawItemStart)) f += " distart";
        if (St.Contains(rvtsDrawItemEnd)) f += " diend";
        if (St.Contains(rvtsControlFocused)) f += " focused";
        if (St.Contains(rvtsHover)) f += " hover";
        seen.push_back(rtl::ToUTF8(s) + " " + RVTestNum(L) + "," + RVTestNum(T) + " item " + std::to_string(S->ItemNo) +
                       f);
    };
    Paint();
    EXPECT_EQ(seen, (std::vector<std::string>{"abc 0,0 item 0 itemstart distart diend focused",
                        "def 0,10 item 0 itemend distart diend focused"}));
    // Hover over the highlighted jump range; a disabled, unfocused control.
    seen.clear();
    Doc->State.Include(rvstDrawHover);
    Doc->LastJumpDIMovedAboveFirst = Doc->LastJumpDIMovedAboveLast = 1;
    Doc->Focused = false;
    Paint();
    EXPECT_EQ(seen, (std::vector<std::string>{"abc 0,0 item 0 itemstart distart diend",
                        "def 0,10 item 0 itemend distart diend hover"}));
}

TEST_F(PaintTest, CheckpointAfterTheLastItem) {
    Doc->AddText(u"ab");
    Doc->Layout("0");
    Doc->DocumentHeight = 30;
    Doc->BottomMargin = 5;
    TRVCPInfo cp;
    cp.RaiseEvent = false;
    Doc->NotAddedCP = &cp;
    TRVOptions o = Doc->GetOptions();
    o.Include(rvoShowCheckpoints);
    Doc->SetOptions(o);
    std::vector<std::string> marks;
    Sheet()->OnDrawCheckpoint = [&](TRVStyle*, TRVFMXCanvas*, TRVCoord X, TRVCoord Y, Integer ItemNo, TRVCoord, bool,
                                    const rtl::TObject*, bool& DoDefault) {
        marks.push_back(RVTestNum(X) + "," + RVTestNum(Y) + " item " + std::to_string(ItemNo));
        DoDefault = false;
    };
    Paint();
    Doc->NotAddedCP = nullptr;
    EXPECT_EQ(marks, (std::vector<std::string>{"-1,25 item -1"}));  // document height - bottom margin
}

// ---------------------------------------------------------------- background and invalidation

TEST_F(PaintTest, ItemBackgroundIsTheOpaqueParagraphColourElseTheDocumentColour) {
    Doc->AddText(u"ab");
    Doc->Layout("0");
    TRVColor c = 1;
    bool useBitmap = true;
    std::unique_ptr<TRVGraphicFM> bmp;
    Doc->DocColor = 0xFF112233;
    Doc->GetItemBackground(0, {}, false, c, bmp, useBitmap, GI, false, false, 1);
    EXPECT_EQ(c, 0xFF112233u);
    EXPECT_FALSE(useBitmap);
    Sheet()->ParaStyles()->Items(0)->Background()->SetColor(0xFF445566);
    Doc->GetItemBackground(0, {}, false, c, bmp, useBitmap, GI, false, false, 1);
    EXPECT_EQ(c, 0xFF445566u);
    // A translucent paragraph colour is not mixed in: the document colour.
    Sheet()->ParaStyles()->Items(0)->Background()->SetOpacity(50000);
    Doc->GetItemBackground(0, {}, false, c, bmp, useBitmap, GI, false, false, 1);
    EXPECT_EQ(c, 0xFF112233u);
    EXPECT_EQ(bmp, nullptr);
}

TEST_F(PaintTest, DocumentBackgroundUsesWhiteForATransparentColourInDarkMode) {
    TRVBackgroundProperties back(false, nullptr);
    Doc->Back = &back;
    Doc->Props.DarkMode = false;
    GI->ClearLog();
    Doc->DrawBackground(Cv(), GI, false, false, fmx::TRectF{0, 0, 50, 40}, fmx::TPointF{0, 0});
    const std::string light = GI->LogText();
    Doc->Props.DarkMode = true;
    GI->ClearLog();
    Doc->DrawBackground(Cv(), GI, false, false, fmx::TRectF{0, 0, 50, 40}, fmx::TPointF{0, 0});
    const std::string dark = GI->LogText();
    Doc->Back = nullptr;
    EXPECT_EQ(light.find("FFFFFFFF"), std::string::npos) << light;
    EXPECT_NE(dark, light);
    EXPECT_NE(dark.find("Fill"), std::string::npos) << dark;
}

TEST_F(PaintTest, InvalidatingDrawItemsAndTheHighlightedJump) {
    Doc->AddText(u"ab");
    Doc->AddText(u"cde", 0, TRVTestStart::Same);
    Doc->AddText(u"f");
    Doc->Layout("0 1 | 2");
    Doc->VOffs = 4;
    Doc->InvalidateDrawItem(1, 2, true);
    Doc->InvalidateDrawItem(7, 2, false);  // no such draw item
    EXPECT_EQ(Doc->Invalidated, (std::vector<std::string>{"18,-6,52,8 spelling"}));
    Doc->Invalidated.clear();
    Doc->InvalidateHighlightedJump();  // nothing highlighted
    EXPECT_TRUE(Doc->Invalidated.empty());
    Doc->LastJumpDIMovedAboveFirst = 1;
    Doc->LastJumpDIMovedAboveLast = 2;
    Doc->InvalidateHighlightedJump();
    EXPECT_EQ(Doc->Invalidated, (std::vector<std::string>{"15,-9,55,11", "-5,1,15,21"}));
}

// A document shown by a plain control: its focus and its parents' enablement decide.
class TControlDoc : public TRVTestFormattedData {
public:
    fmx::TControl* Control = nullptr;
    rtl::TObject* GetParentControl() override { return Control; }
};

TEST(PaintControlState, FocusAndEnablementComeFromTheParentControlChain) {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
    TControlDoc doc;
    auto* gi = dynamic_cast<TPaintGI*>(doc.GetRVStyle()->GraphicInterface());
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    ASSERT_NE(gi, nullptr);
    fmx::TControl outer, inner;
    inner.SetParent(&outer);
    doc.Control = &inner;
    EXPECT_FALSE(doc.IsParentControlFocused());
    EXPECT_TRUE(doc.IsParentControlEnabled());
    outer.SetEnabled(false);
    EXPECT_FALSE(doc.IsParentControlEnabled());
    doc.Control = nullptr;  // without a control: not focused, enabled
    EXPECT_FALSE(doc.IsParentControlFocused());
    EXPECT_TRUE(doc.IsParentControlEnabled());
    doc.Control = &inner;
    // A disabled control paints its items with rvidsControlDisabled and without focus.
    auto* item = new TLogItem(&doc);
    item->Log = &gi->Log;
    doc.AddItemAsIs(u"", item);
    doc.Layout("0");
    gi->ClearLog();
    doc.PaintTo(TRVTestGraphicInterface::FakeCanvas(0), {}, false, false, false, false, true, 0, 0, 0, 0, nullptr,
        nullptr, false, false);
    EXPECT_EQ(gi->LogText(), "Item 0,0 state=8448\n");  // 8192 + 256
}

}  // namespace
}  // namespace painttest

// ---------------------------------------------------------------- printing through a bitmap

namespace painttest {
namespace {
// A logging item that prints through a 16 x 8 bitmap when asked to.
class TBitmapPrintItem : public TLogItem {
public:
    using TLogItem::TLogItem;
    bool ToBitmap = true, ToBitmapIfNoMetafiles = false;
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        if (P == rvbpPrintToBMP) return ToBitmap;
        if (P == rvbpPrintToBMPIfNoMetafiles) return ToBitmapIfNoMetafiles;
        return TLogItem::GetBoolValueEx(P, S);
    }
    Integer GetImageWidth(TRVStyle*, float) override { return 16; }
    Integer GetImageHeight(TRVStyle*, float) override { return 8; }
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool, TCustomRVData*, Integer DItemNo, TRVMultiDrawItemPart*,
        TRVColorMode, bool) override {
        if (Log)
            Log->push_back("PrintToBitmap " + std::to_string(Bkgnd->Width()) + "x" + std::to_string(Bkgnd->Height()) +
                           " d=" + std::to_string(DItemNo));
        return true;
    }
};

TEST_F(PaintTest, PrintSimulationDrawsItemsThatPrintThroughABitmapIntoOne) {
    Doc->AddText(u"ab");
    auto* item = new TBitmapPrintItem(Doc.get());
    item->Log = &GI->Log;
    item->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", item);
    Doc->Layout("0 1");
    auto paint = [&](bool PrintMode, bool ForMetafile, bool NoMetafiles) {
        GI->ClearLog();
        Doc->PaintTo(Cv(), {}, false, false, false, PrintMode, !PrintMode, 0, 0, 0, 1, nullptr, nullptr, ForMetafile,
            NoMetafiles);
        std::string log = GI->LogText();
        return Only(log, "Item") + Only(log, "PrintToBitmap") + Only(log, "StretchDraw");
    };
    // On screen the item paints itself.
    EXPECT_EQ(paint(false, false, false), "Item 20,0 state=8320\n");
    // In print simulation it draws into a bitmap of its image size, placed at its position.
    const std::string viaBitmap = paint(true, false, false);
    EXPECT_EQ(Only(viaBitmap, "Item"), "");
    EXPECT_EQ(Only(viaBitmap, "PrintToBitmap"), "PrintToBitmap 16x8 d=1\n");
    EXPECT_EQ(Only(viaBitmap, "StretchDraw").substr(0, 29), "StretchDrawGraphic 20,0,36,8 ");
    // Without metafiles only an item that asks for a bitmap in that case gets one.
    EXPECT_EQ(Only(paint(true, false, true), "Item"), "Item 20,0 state=16528\n");
    item->ToBitmapIfNoMetafiles = true;
    EXPECT_EQ(Only(paint(true, false, true), "PrintToBitmap"), "PrintToBitmap 16x8 d=1\n");
}

}  // namespace
}  // namespace painttest
