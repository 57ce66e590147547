// Painting what lies behind and beside the content, through the recording canvas: paragraph
// backgrounds and borders, text backgrounds, paragraph and line-break marks with their
// attribute marks.
#include "PaintTestUtil.h"
#include "style/fmxRVDefReadProps.h"

namespace painttest {
namespace {

class PaintMarksTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        TRVOptions o = Doc->GetOptions();
        o.Include(rvoShowSpecialCharacters);
        Doc->SetOptions(o);
        GI->LogFonts = true;
    }
    // A new paragraph style; ParaNo receives its index.
    TParaInfo* AddPara(Integer& ParaNo) {
        TParaInfo* p = Sheet()->ParaStyles()->Add();
        ParaNo = Sheet()->ParaStyles()->Count() - 1;
        return p;
    }
};

// ---------------------------------------------------------------- paragraph backgrounds

TEST_F(PaintMarksTest, ParagraphBackgroundSpansTheIndentsOrHugsTheContent) {
    GI->LogFonts = false;
    Integer pn;
    TParaInfo* p = AddPara(pn);
    p->Background()->SetColor(0xFFFFFF00);
    p->SetLeftIndent(10);
    p->SetRightIndent(20);
    Doc->AddText(u"abc", 0, TRVTestStart::Para, pn);
    Doc->AddText(u"defgh", 0, TRVTestStart::Line, pn);
    Doc->Layout("0 | 1");
    // Left margin + left indent .. area width - right indent - right margin, minus 1 at the
    // right and bottom (the fill adds one device pixel back), over both lines.
    EXPECT_EQ(Only(Paint(), "Fill"), "FillRectAlpha 10,0,380,20 color=FFFFFF00 opacity=255\n");
    // A negative first indent widens it to the left; margins count.
    p->SetFirstIndent(-5);
    Doc->LeftMargin = 3;
    Doc->RightMargin = 7;
    EXPECT_EQ(Only(Paint(), "Fill"), "FillRectAlpha 8,0,373,20 color=FFFFFF00 opacity=255\n");
    // A maximal text width puts the right edge at left margin + max width - right indent.
    Doc->MaxTextWidth = 200;
    EXPECT_EQ(Only(Paint(), "Fill"), "FillRectAlpha 8,0,183,20 color=FFFFFF00 opacity=255\n");
    // Around the content: from the leftmost to the rightmost draw item.
    Sheet()->SetParaBackAroundContent(true);
    EXPECT_EQ(Only(Paint(), "Fill"), "FillRectAlpha 0,0,50,20 color=FFFFFF00 opacity=255\n");
    // The style sheet keeps what its events read: the last item, the document and the shifts
    // (marks, drawn later, would set the item to -1).
    TRVOptions o = Doc->GetOptions();
    o.Exclude(rvoShowSpecialCharacters);
    Doc->SetOptions(o);
    Sheet()->ItemNo = -5;
    Paint();
    EXPECT_EQ(Sheet()->ItemNo, 1);
    EXPECT_EQ(Sheet()->RVData, Doc.get());
}

TEST_F(PaintMarksTest, ParagraphBackgroundIsDrawnBelowTheTextAndEachParagraphOnItsOwn) {
    GI->LogFonts = false;
    Integer pn;
    AddPara(pn)->Background()->SetColor(0xFF00FF00);
    Doc->AddText(u"ab", 0, TRVTestStart::Para, pn);
    Doc->AddText(u"plain");
    Doc->AddText(u"cd", 0, TRVTestStart::Para, pn);
    Doc->Layout("0 | 1 | 2");
    TRVOptions o = Doc->GetOptions();
    o.Exclude(rvoShowSpecialCharacters);
    Doc->SetOptions(o);
    EXPECT_EQ(Paint(),
        "FillRectAlpha 0,0,400,10 color=FF00FF00 opacity=255\n"
        "FillRectAlpha 0,20,400,30 color=FF00FF00 opacity=255\n"
        "TextOut 0,0 \"ab\" bg=20x10 brush=none font=FF000000\n"
        "TextOut 0,10 \"plain\" bg=50x10 brush=none font=FF000000\n"
        "TextOut 0,20 \"cd\" bg=20x10 brush=none font=FF000000\n");
}

TEST_F(PaintMarksTest, ParagraphStartingWithABreakGetsNoBackground) {
    GI->LogFonts = false;
    Integer pn;
    TParaInfo* p = AddPara(pn);
    p->Background()->SetColor(0xFFFFFF00);
    p->Border()->SetStyle(rvbSingle);
    Doc->AddLine(pn);
    Doc->Layout("0");
    EXPECT_EQ(Only(Paint(), "Fill"), "");
    // A handler for paragraph backgrounds is not asked either.
    bool asked = false;
    Sheet()->OnDrawParaBack = [&](TRVStyle*, TRVFMXCanvas*, Integer, const fmx::TRectF&, bool&) { asked = true; };
    Paint();
    EXPECT_FALSE(asked);
}

TEST_F(PaintMarksTest, HandlerForParagraphBackgroundsIsAskedForEveryParagraph) {
    std::vector<std::string> asked;
    Sheet()->OnDrawParaBack = [&](TRVStyle* S, TRVFMXCanvas*, Integer ParaNo, const fmx::TRectF& R, bool& DoDefault) {
        asked.push_back(std::to_string(ParaNo) + " " + RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," +
                        RVTestNum(R.Right) + "," + RVTestNum(R.Bottom) + " item " + std::to_string(S->ItemNo));
        DoDefault = false;
    };
    Doc->AddText(u"ab");
    Doc->AddText(u"cd");
    Doc->Layout("0 | 1");
    Paint();
    EXPECT_EQ(asked, (std::vector<std::string>{"0 0,0,399,9 item 0", "0 0,10,399,19 item 1"}));
}

TEST_F(PaintMarksTest, ParagraphBorderIsDrawnAroundTheUnwidenedRectangle) {
    GI->LogFonts = false;
    Integer pn;
    TParaInfo* p = AddPara(pn);
    p->Border()->SetStyle(rvbSingle);
    p->Border()->SetColor(0xFFFF0000);
    Doc->AddText(u"ab", 0, TRVTestStart::Para, pn);
    Doc->Layout("0");
    Sheet()->SetParaBackAroundContent(true);
    // Around (0, 0, 19, 9), before the text.
    const std::string log = Paint();
    EXPECT_EQ(Only(log, "Fill"),
        "FillRect -1,-1,21,0 brush=FFFF0000\n"
        "FillRect -1,10,21,11 brush=FFFF0000\n"
        "FillRect 20,-1,21,11 brush=FFFF0000\n"
        "FillRect -1,-1,0,11 brush=FFFF0000\n");
    EXPECT_LT(log.find("FillRect"), log.find("TextOut")) << log;
}

// ---------------------------------------------------------------- text backgrounds

TEST_F(PaintMarksTest, TextBackgroundsFormRunsOfOneStyleWithinALine) {
    GI->LogFonts = false;
    TRVOptions o = Doc->GetOptions();
    o.Exclude(rvoShowSpecialCharacters);
    Doc->SetOptions(o);
    Sheet()->TextStyles()->Items(0)->SetBackColor(0xFF00FFFF);
    Doc->AddText(u"ab");
    Doc->AddText(u"cd", 0, TRVTestStart::Same);
    Doc->AddText(u"ef", 1, TRVTestStart::Same);
    Doc->AddText(u"gh");
    Doc->Layout("0 1 2 | 3");
    Doc->DrawItems->Get(2)->Height = 14;  // "ef" is taller: its line reaches to 14
    std::vector<std::string> backs;
    Sheet()->OnDrawTextBack = [&](TRVStyle*, TRVFMXCanvas*, Integer StyleNo, TRVCoord L, TRVCoord T, TRVCoord W,
                                  TRVCoord H, TRVTextDrawStates, bool&) {
        backs.push_back(std::to_string(StyleNo) + " " + RVTestNum(L) + "," + RVTestNum(T) + " " + RVTestNum(W) + "x" +
                        RVTestNum(H));
    };
    Sheet()->SetTextBackgroundKind(rvtbkItems);
    Paint();
    EXPECT_EQ(backs, (std::vector<std::string>{"0 0,0 40x10", "1 40,0 20x14", "0 0,10 20x10"}));
    backs.clear();
    Sheet()->SetTextBackgroundKind(rvtbkLines);
    Paint();
    EXPECT_EQ(backs, (std::vector<std::string>{"0 0,0 40x14", "1 40,0 20x14", "0 0,10 20x10"}));
    // Simple backgrounds without a handler are drawn by the text itself: no pass.
    backs.clear();
    Sheet()->OnDrawTextBack = nullptr;
    Sheet()->SetTextBackgroundKind(rvtbkSimple);
    EXPECT_EQ(Only(Paint(), "Fill"), "");
}

// ---------------------------------------------------------------- paragraph marks

TEST_F(PaintMarksTest, MarksAtLineEndsNeverAtSoftWraps) {
    Doc->AddText(u"abcdef");
    Doc->AddText(u"gh", 0, TRVTestStart::Line);
    Doc->AddText(u"ij");
    Doc->Layout("0:1+3 | 0:4+3 | 1 | 2");
    // Bottom-aligned with the draw item: 10 high lines, marks 16 high.
    EXPECT_EQ(Only(Paint(), "TextOut"),
        "TextOut 0,0 \"abc\" bg=30x10 brush=none font=FF000000 [Arial 13.333333]\n"
        "TextOut 0,10 \"def\" bg=30x10 brush=none font=FF000000 [Arial 13.333333]\n"
        "TextOut 30,4 \"\xEF\x82\xBF\" font=FF000000 [Symbol 13.333333]\n"  // line break: U+21B5 as U+F0BF
        "TextOut 0,20 \"gh\" bg=20x10 brush=none font=FF000000 [Arial 13.333333]\n"
        "TextOut 20,14 \"\xC2\xB6\" font=FF000000 [Arial 13.333333]\n"
        "TextOut 0,30 \"ij\" bg=20x10 brush=none font=FF000000 [Arial 13.333333]\n"
        "TextOut 20,24 \"\xC2\xB6\" font=FF000000 [Arial 13.333333]\n");
    // Arrow-style marks: a paragraph end as U+21B5, a line break as U+2193, both from Symbol.
    ArrowStyleParagraphMarks = true;
    const std::string arrows = Only(Paint(), "TextOut 2");
    ArrowStyleParagraphMarks = false;
    EXPECT_EQ(arrows,
        "TextOut 20,14 \"\xEF\x82\xBF\" font=FF000000 [Symbol 13.333333]\n"
        "TextOut 20,24 \"\xEF\x82\xBF\" font=FF000000 [Symbol 13.333333]\n");
    EXPECT_EQ(Only(Paint(), "TextOut 30"), "TextOut 30,4 \"\xEF\x82\xBF\" font=FF000000 [Symbol 13.333333]\n");
    // No marks without special characters, nor in print simulation.
    EXPECT_EQ(Only(Paint({}, true), "TextOut 2"), "");
}

TEST_F(PaintMarksTest, MarkAfterAnArrowStyleLineBreak) {
    Doc->AddText(u"ab");
    Doc->AddText(u"cd", 0, TRVTestStart::Line);
    Doc->Layout("0 | 1");
    ArrowStyleParagraphMarks = true;
    const std::string log = Only(Paint(), "TextOut 20,-6");
    ArrowStyleParagraphMarks = false;
    EXPECT_EQ(log, "TextOut 20,-6 \"\xEF\x82\xAF\" font=FF000000 [Symbol 13.333333]\n");  // U+2193 as U+F0AF
}

TEST_F(PaintMarksTest, MarkGoesLeftOfARightToLeftRun) {
    TFontInfo* rtl = Sheet()->TextStyles()->Add();
    rtl->SetBiDiMode(rvbdRightToLeft);
    const Integer st = Sheet()->TextStyles()->Count() - 1;
    Doc->AddText(u"abc", st);
    Doc->Layout("0");
    Doc->DrawItems->Get(0)->Left = 50;
    EXPECT_EQ(Only(Paint(), "TextOut 40"), "TextOut 40,-6 \"\xC2\xB6\" font=FF000000 [Arial 13.333333]\n");
}

TEST_F(PaintMarksTest, SymbolFontMarksUseTheBulletFontAtLeast12) {
    TFontInfo* wd = Sheet()->TextStyles()->Add();
    wd->SetFontName(u"Wingdings");
    wd->SetSizeDouble(16);  // 8 points: 10.7 pixels
    const Integer st = Sheet()->TextStyles()->Count() - 1;
    Doc->AddText(u"abc", st);
    Doc->Layout("0");
    EXPECT_EQ(Only(Paint(), "TextOut 30"), "TextOut 30,-6 \"\xC2\xB6\" font=FF000000 [Tahoma 12]\n");
    // The bullet font configured in the default load properties.
    fmxRVDefReadPropsInitialization();
    RVGlobalDefaultLoadProperties()->SetDefaultBulletFontName(u"Symbola");
    const std::string configured = Only(Paint(), "TextOut 30");
    fmxRVDefReadPropsFinalization();
    EXPECT_EQ(configured, "TextOut 30,-6 \"\xC2\xB6\" font=FF000000 [Symbola 12]\n");
}

TEST_F(PaintMarksTest, SpecialCharactersColourColoursTheMark) {
    Sheet()->SetColorProperty(rvscpSpecialCharactersColor, 0xFF808080);
    Doc->AddText(u"ab");
    Doc->Layout("0");
    EXPECT_EQ(Only(Paint(), "TextOut 20"), "TextOut 20,-6 \"\xC2\xB6\" font=FF808080 [Arial 13.333333]\n");
}

TEST_F(PaintMarksTest, NonTextItemAtALineEndGetsAMark) {
    Doc->AddText(u"ab");
    AddItem();
    Doc->Layout("0 1");
    EXPECT_EQ(Only(Paint(), "TextOut 40"), "TextOut 40,-6 \"\xC2\xB6\" font=FF000000 [Arial 13.333333]\n");
}

// ---------------------------------------------------------------- attribute marks

TEST_F(PaintMarksTest, HeadingLevelMarkFollowsTheParagraphMark) {
    Integer pn;
    TParaInfo* p = AddPara(pn);
    p->SetOutlineLevel(3);
    TRVParaOptions po;
    po.Include(rvpaoKeepWithNext);
    p->SetOptions(po);  // a heading never gets the keep-together square
    Doc->AddText(u"ab", 0, TRVTestStart::Para, pn);
    Doc->Layout("0");
    // Mark 10 wide at 20; the level mark (U+F08B + 3 = U+F08E) in Wingdings right after it.
    EXPECT_EQ(Paint(),
        "TextOut 0,0 \"ab\" bg=20x10 brush=none font=FF000000 [Arial 13.333333]\n"
        "TextOut 20,-6 \"\xC2\xB6\" font=FF000000 [Arial 13.333333]\n"
        "TextOut 30,-6 \"\xEF\x82\x8E\" font=FF000000 [Wingdings 13.333333]\n");
}

TEST_F(PaintMarksTest, DirectionTriangleAndKeepTogetherSquare) {
    Integer pn;
    TParaInfo* p = AddPara(pn);
    p->SetBiDiMode(rvbdLeftToRight);
    TRVParaOptions po;
    po.Include(rvpaoKeepLinesTogether);
    p->SetOptions(po);
    Doc->AddText(u"ab", 0, TRVTestStart::Para, pn);
    Doc->Layout("0");
    // r = 16 * 2 / 5 = 6.4; the triangle's base at 20 + 10 + 2 = 32 from -6 to 0.4, its tip
    // r / 2 to the right; the square below it at (32, 2.4).
    EXPECT_EQ(Only(Paint(), "Polygon") + Only(Paint(), "Rectangle"),
        "Polygon (32,-6) (32,0.4000001) (35.2,-2.8) pen=FF000000 w=1 solid brush=FF000000\n"
        "Rectangle 32,2.4,38.4,8.8 pen=FF000000 w=1 solid brush=FF000000\n");
}

TEST_F(PaintMarksTest, RightToLeftTriangleAndHeadingGoLeftOfTheMark) {
    Integer pn;
    TParaInfo* p = AddPara(pn);
    p->SetBiDiMode(rvbdRightToLeft);
    p->SetOutlineLevel(1);
    TFontInfo* rtl = Sheet()->TextStyles()->Add();
    rtl->SetBiDiMode(rvbdRightToLeft);
    const Integer st = Sheet()->TextStyles()->Count() - 1;
    Doc->AddText(u"ab", st, TRVTestStart::Para, pn);
    Doc->Layout("0");
    Doc->DrawItems->Get(0)->Left = 100;
    // The mark at 100 - 10 = 90; triangle base at 88, tip at 84.8; the level mark at
    // 90 - 10 - r = 73.6.
    const std::string log = Paint();
    EXPECT_EQ(Only(log, "Polygon"), "Polygon (88,-6) (88,0.4000001) (84.8,-2.8) pen=FF000000 w=1 solid brush=FF000000\n");
    EXPECT_EQ(Only(log, "TextOut 73"), "TextOut 73.6,-6 \"\xEF\x82\x8C\" font=FF000000 [Wingdings 13.333333]\n");
}

TEST_F(PaintMarksTest, ClearingItemAfterTheLineEndGetsABarBesideTheMark) {
    Doc->AddText(u"ab");
    Integer next = Doc->AddText(u"cd");
    Doc->GetItem(next)->SetClearLeft(true);
    Doc->Layout("0 | 1");
    std::string log = Paint();
    EXPECT_EQ(Only(log, "MoveTo") + Only(log, "LineTo"), "MoveTo 20,-6\nLineTo 20,10 pen=FF000000 w=1 solid\n");
    Doc->GetItem(next)->SetClearLeft(false);
    Doc->GetItem(next)->SetClearRight(true);
    log = Paint();
    EXPECT_EQ(Only(log, "MoveTo") + Only(log, "LineTo"), "MoveTo 30,-6\nLineTo 30,10 pen=FF000000 w=1 solid\n");
}

}  // namespace
}  // namespace painttest
