// Tab stops and paragraph indents: the two steps of placing a tab item (the wrap test and the
// final placement), giving a pending right, center or decimal tab its width when the text after
// it is known (decimal separators under a locale with a decimal comma), the indents of list
// paragraphs, continued paragraphs and the application's adjustment, and the width indents take.
// Every character is 10 wide (the fixed-width drawing fixture).
#include <gtest/gtest.h>

#include <string>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVMarker.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestLayoutDump.h"
#include "support/RVTestLocale.h"

namespace {

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

std::unique_ptr<TRVGraphicInterface> MakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A document whose style sheet measures with the fixed-width fixture, with one paragraph
// style the test configures; lines are built the way line breaking builds them.
struct TTabDoc : TRVTestFormattedData {
    TTabDoc() : TRVTestFormattedData(true) {
        Para = GetRVStyle()->ParaStyles()->Add();
        St.FirstLine = false;
        St.LineLeft = 0;
        St.LineWidth = 200;
        St.Canvas = TRVTestGraphicInterface::FakeCanvas(0);
    }
    Integer ParaNo() { return GetRVStyle()->ParaStyles()->Count() - 1; }
    void Stop(TRVStyleLength Position, TRVTabAlign Align) {
        TRVTabInfo* t = Para->Tabs()->Add();
        t->SetPosition(Position);
        t->SetAlign(Align);
    }
    // Places text at the line's current position (every character 10 wide).
    void PlaceText(const std::u16string& S, bool LineStart = false) {
        const Integer no = AddText(S, 0, LineStart ? TRVTestStart::Para : TRVTestStart::Same, ParaNo());
        auto* d = new TRVJustifyDrawLineInfo();
        d->SetData(St.LineLeft + St.X, 0, no, LineStart);
        d->SetSize(10 * static_cast<TRVCoord>(S.size()), 10);
        d->Offs = 1;
        d->TextLength = static_cast<Integer>(S.size());
        d->FromNewPara = LineStart;
        Add(d);
    }
    // Places a tab item as line breaking does; answers the width of the wrap test.
    TRVCoord PlaceTab(bool LineStart = false) {
        const Integer no = AddTab(false, LineStart ? TRVTestStart::Para : TRVTestStart::Same, ParaNo());
        const TRVCoord w = FormatItem_MeasureTab(no, St, SaD);
        auto* d = new TRVJustifyDrawLineInfo();
        d->SetData(St.LineLeft + St.X, 0, no, LineStart);
        d->SetSize(0, 10);
        d->FromNewPara = LineStart;
        FormatItem_PlaceTab(no, d, St, SaD);
        Add(d);
        return w;
    }
    void Add(TRVDrawLineInfo* d) {
        DrawItems->Insert(St.DrawItemIndex, d);
        St.X += d->Width;
        ++St.DrawItemIndex;
    }
    std::string Dump() { return rvtest::DumpDrawItems(this); }
    TRVTabItemInfo* TabItem(Integer ItemNo) { return dynamic_cast<TRVTabItemInfo*>(GetItem(ItemNo)); }

    TParaInfo* Para = nullptr;
    TRVFormattingState St;
    TRVScreenAndDevice SaD;
};

// Makes the document with the fixed-width measuring fixture in its style sheet.
std::unique_ptr<TTabDoc> LinefinishTabsMakeDoc() {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeTestGI);
    auto doc = std::make_unique<TTabDoc>();
    doc->GetRVStyle()->GraphicInterface();
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    return doc;
}

}  // namespace

// ---------------------------------------------------------------- placing tab items

TEST(LineTabs, LeftTabTakesTheWidthUpToTheStop) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(50, rvtaLeft);
    doc->PlaceText(u"ab", true);
    EXPECT_EQ(doc->PlaceTab(), 30);
    doc->PlaceText(u"cd");
    EXPECT_EQ(doc->St.TabDrawItemNo, -1);
    EXPECT_EQ(doc->TabItem(1)->Align, rvtaLeft);
    EXPECT_EQ(doc->Dump(),
        "L0 [0] item 0 1+2 (0,0 20x10) para t1\n"
        "   [1] item 1 0+0 (20,0 30x10) t1\n"
        "   [2] item 2 1+2 (50,0 20x10) t1\n");
}

TEST(LineTabs, TabStoresTheLeaderOfItsStop) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(50, rvtaLeft);
    doc->Para->Tabs()->Items(0)->SetLeader(u".");
    doc->PlaceText(u"ab", true);
    doc->PlaceTab();
    EXPECT_EQ(doc->TabItem(1)->Leader, u".");
}

TEST(LineTabs, RightTabBeyondTheLineEndAlignsToTheLineEnd) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(300, rvtaRight);
    doc->PlaceText(u"ab", true);
    // The stop lies beyond the line: the wrap test sees the whole distance.
    EXPECT_EQ(doc->PlaceTab(), 280);
    doc->PlaceText(u"cd");
    EXPECT_EQ(doc->St.TabDrawItemNo, 1);
    EXPECT_EQ(doc->St.TabPosition, 300);
    doc->FinishPendingTab(doc->St, doc->SaD);
    EXPECT_EQ(doc->St.TabDrawItemNo, -1);
    EXPECT_EQ(doc->St.X, 200);
    EXPECT_EQ(doc->Dump(),
        "L0 [0] item 0 1+2 (0,0 20x10) para t1\n"
        "   [1] item 1 0+0 (20,0 160x10) t1\n"
        "   [2] item 2 1+2 (180,0 20x10) t1\n");
}

TEST(LineTabs, RightTabInsideTheLineCountsNothingForTheWrapTest) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(100, rvtaRight);
    doc->PlaceText(u"ab", true);
    EXPECT_EQ(doc->PlaceTab(), 0);
    doc->PlaceText(u"cd");
    doc->FinishPendingTab(doc->St, doc->SaD);
    EXPECT_EQ(doc->DrawItems->Get(2)->Left, 80);
}

TEST(LineTabs, TextWiderThanTheRoomBeforeARightStopLeavesTheTabEmpty) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(50, rvtaRight);
    doc->PlaceText(u"ab", true);
    doc->PlaceTab();
    doc->PlaceText(u"cdefgh");
    doc->FinishPendingTab(doc->St, doc->SaD);
    EXPECT_EQ(doc->Dump(),
        "L0 [0] item 0 1+2 (0,0 20x10) para t1\n"
        "   [1] item 1 0+0 (20,0 0x10) t1\n"
        "   [2] item 2 1+6 (20,0 60x10) t1\n");
    EXPECT_EQ(doc->St.X, 80);
}

TEST(LineTabs, CenterTabCentresTheFollowingTextOnTheStop) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(150, rvtaCenter);
    // The tab starts 100 wide (150 minus the 50 left after the stop), then gives back half of
    // what the text lacks: "abcd" (40) ends up at 130..170.
    EXPECT_EQ(doc->PlaceTab(true), 100);
    doc->PlaceText(u"abcd");
    EXPECT_EQ(doc->St.TabDrawItemNo, 0);
    doc->FinishPendingTab(doc->St, doc->SaD);
    EXPECT_EQ(doc->Dump(),
        "L0 [0] item 0 0+0 (0,0 130x10) para t1\n"
        "   [1] item 1 1+4 (130,0 40x10) t1\n");
}

TEST(LineTabs, CenterTabNearTheLineEndStartsEmpty) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(90, rvtaCenter);
    doc->St.LineWidth = 100;
    doc->PlaceText(u"abcdefgh", true);  // 80: the stop is 10 away, 10 are left after it
    EXPECT_EQ(doc->PlaceTab(), 0);
    EXPECT_EQ(doc->DrawItems->Get(1)->Width, 0);
}

TEST(LineTabs, NextTabFinishesThePendingOne) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(100, rvtaRight);
    doc->Stop(150, rvtaLeft);
    doc->PlaceTab(true);
    doc->PlaceText(u"ab");
    doc->PlaceTab();
    doc->PlaceText(u"c");
    EXPECT_EQ(doc->Dump(),
        "L0 [0] item 0 0+0 (0,0 80x10) para t1\n"
        "   [1] item 1 1+2 (80,0 20x10) t1\n"
        "   [2] item 2 0+0 (100,0 50x10) t1\n"
        "   [3] item 3 1+1 (150,0 10x10) t1\n");
}

// ---------------------------------------------------------------- decimal tabs

namespace {
// The left edge of the text placed after a decimal tab at 100.
TRVCoord DecimalLeft(const std::u16string& Text) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(100, rvtaDecimal);
    doc->PlaceTab(true);
    doc->PlaceText(Text);
    doc->FinishPendingTab(doc->St, doc->SaD);
    return doc->DrawItems->Get(1)->Left;
}
}  // namespace

TEST(LineTabs, DecimalTabAlignsSeparatorsUnderADecimalComma) {
    rvtest::CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma could be set up";
    EXPECT_EQ(DecimalLeft(u"12,5"), 80);  // the comma at 100
    EXPECT_EQ(DecimalLeft(u"3.75"), 90);  // a full stop after a digit counts
    EXPECT_EQ(DecimalLeft(u"v.2"), 70);   // no separator: aligned as by a right tab
    EXPECT_EQ(DecimalLeft(u"x,y"), 90);   // the locale's own separator needs no digit
}

TEST(LineTabs, DecimalTabUnderADecimalFullStop) {
    EXPECT_EQ(DecimalLeft(u"v.2"), 90);
    EXPECT_EQ(DecimalLeft(u"12,5"), 80);
    EXPECT_EQ(DecimalLeft(u"x,y"), 70);
}

TEST(LineTabs, DecimalSeparatorFollowsADigitInAnEarlierDrawItem) {
    auto doc = LinefinishTabsMakeDoc();
    doc->Stop(100, rvtaDecimal);
    doc->PlaceTab(true);
    doc->PlaceText(u"12");
    doc->PlaceText(u",5");
    doc->PlaceText(u"ab");
    Integer ci = 0, dno = 0;
    ASSERT_TRUE(doc->FindDecimalSeparator(1, 3, ci, dno));
    EXPECT_EQ(ci, 1);
    EXPECT_EQ(dno, 2);
    doc->FinishPendingTab(doc->St, doc->SaD);
    EXPECT_EQ(doc->DrawItems->Get(1)->Left, 80);
    EXPECT_EQ(doc->DrawItems->Get(2)->Left, 100);
}

TEST(LineTabs, NonTextDrawItemBreaksTheDigitBeforeASeparator) {
    auto doc = LinefinishTabsMakeDoc();
    doc->PlaceText(u"1", true);
    doc->PlaceTab();
    doc->PlaceText(u",5");
    Integer ci = 0, dno = 0;
    EXPECT_FALSE(doc->FindDecimalSeparator(0, 2, ci, dno));
    EXPECT_EQ(dno, -1);
}

TEST(LineTabs, CharacterOffsetInADrawItem) {
    auto doc = LinefinishTabsMakeDoc();
    doc->PlaceText(u"abcdef", true);
    EXPECT_EQ(doc->GetCharOffsetInDrawItem(0, 1, doc->St, doc->SaD), 0);
    EXPECT_EQ(doc->GetCharOffsetInDrawItem(0, 4, doc->St, doc->SaD), 30);
    EXPECT_EQ(doc->GetCharOffsetInDrawItem(0, 99, doc->St, doc->SaD), 60);
}

// ---------------------------------------------------------------- indents

namespace {

// A document with a list paragraph (style 1, a marker of list 0 level 0), a plain paragraph
// (style 2) and answers for the continued-paragraph and indent events.
struct TIndentDoc : TRVTestFormattedData {
    TIndentDoc() {
        TRVStyle* s = GetRVStyle();
        while (s->ParaStyles()->Count() < 3) s->ParaStyles()->Add();
        for (int i = 1; i <= 2; ++i) {
            TParaInfo* p = s->ParaStyles()->Items(i);
            p->SetLeftIndent(5);
            p->SetRightIndent(7);
            p->SetFirstIndent(3);
        }
        Level = s->ListStyles()->Add()->Levels()->Add();
        Level->SetLeftIndent(40);
        Level->SetMarkerIndent(10);
        Level->SetFirstIndent(0);
    }
    bool GetFirstParaListInfo(Integer& ListNo, Integer& LevelNo) override {
        ListNo = ContinuedList;
        LevelNo = 0;
        return ContinuedList >= 0;
    }
    void AdjustIndentsOnFormatting(TCustomRVFormattedData* RVData, Integer ItemNo, TRVStyleLength& L,
        TRVStyleLength& R) override {
        if (!Adjust) return;
        Log("adjust " + std::to_string(ItemNo) + (RVData == this ? "" : " nested"));
        L += 1000;
        R += 2000;
    }
    // First, left and right indents of the line starting with ItemNo.
    std::string Indents(Integer ItemNo, bool IsParaStart) {
        TRVStyleLength f = -1, l = -1, r = -1;
        Integer start = -1;
        GetParaIndents(ItemNo, IsParaStart, f, l, r, start);
        return std::to_string(static_cast<int>(f)) + " " + std::to_string(static_cast<int>(l)) + " " +
               std::to_string(static_cast<int>(r));
    }
    TParaInfo* ParaStyle(Integer No) { return GetRVStyle()->ParaStyles()->Items(No); }
    TRVListLevel* Level = nullptr;
    Integer ContinuedList = -1;
    bool Adjust = false;
};

}  // namespace

TEST(LineIndents, ListAndPlainParagraphTable) {
    TIndentDoc doc;
    const Integer marker = doc.AddListMarker(1);
    const Integer text = doc.AddText(u"ab", 0, TRVTestStart::Same, 1);
    const Integer broken = doc.AddText(u"cd", 0, TRVTestStart::Line, 1);
    const Integer plain = doc.AddText(u"ef", 0, TRVTestStart::Para, 2);
    const Integer plainBroken = doc.AddText(u"gh", 0, TRVTestStart::Line, 2);
    struct TCase {
        Integer ItemNo;
        bool ParaStart;
        const char* Expected;
    };
    const TCase cases[] = {
        {marker, true, "0 10 7"},        // the list's first line starts at the marker indent
        {text, false, "0 40 7"},         // wrapped lines at the level's left indent
        {broken, true, "0 40 7"},        // a line after a line break too
        {broken, false, "0 40 7"},
        {plain, true, "3 5 7"},          // a plain paragraph's first line has its first indent
        {plain, false, "0 5 7"},
        {plainBroken, true, "0 5 7"},    // not after a line break
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ItemNo);
        SCOPED_TRACE(c.ParaStart);
        EXPECT_EQ(doc.Indents(c.ItemNo, c.ParaStart), c.Expected);
    }
    EXPECT_EQ(doc.GetParaListLevel(broken), doc.Level);
    EXPECT_EQ(doc.GetParaListLevel(plainBroken), nullptr);
}

TEST(LineIndents, RightToLeftListIndentsTheRightSide) {
    TIndentDoc doc;
    doc.ParaStyle(1)->SetBiDiMode(rvbdRightToLeft);
    const Integer marker = doc.AddListMarker(1);
    const Integer text = doc.AddText(u"ab", 0, TRVTestStart::Same, 1);
    EXPECT_EQ(doc.Indents(marker, true), "0 5 10");
    EXPECT_EQ(doc.Indents(text, false), "0 5 40");
}

TEST(LineIndents, FullWidthItemGetsNoFirstIndent) {
    TIndentDoc doc;
    const Integer line = doc.AddLine(2);
    EXPECT_EQ(doc.Indents(line, true), "0 5 7");
}

TEST(LineIndents, ParagraphContinuedFromThePreviousPage) {
    {
        SCOPED_TRACE("plain paragraph: no first indent");
        TIndentDoc doc;
        const Integer plain = doc.AddText(u"ef", 0, TRVTestStart::Para, 2);
        doc.AddText(u"gh", 0, TRVTestStart::Para, 2);
        doc.State.Include(rvstFirstParaAborted);
        EXPECT_EQ(doc.Indents(plain, true), "0 5 7");
        EXPECT_EQ(doc.Indents(1, true), "3 5 7");  // only the document's first paragraph
        EXPECT_EQ(doc.GetParaListLevel(plain), nullptr);
    }
    {
        SCOPED_TRACE("the list continues from the previous page");
        TIndentDoc doc;
        const Integer plain = doc.AddText(u"ef", 0, TRVTestStart::Para, 2);
        doc.State.Include(rvstFirstParaAborted);
        doc.ContinuedList = 0;
        EXPECT_EQ(doc.Indents(plain, true), "0 40 7");
        EXPECT_EQ(doc.GetParaListLevel(plain), doc.Level);
    }
    {
        SCOPED_TRACE("a list paragraph's first line continues at the level's left indent");
        TIndentDoc doc;
        const Integer marker = doc.AddListMarker(1);
        doc.AddText(u"ab", 0, TRVTestStart::Same, 1);
        doc.State.Include(rvstFirstParaAborted);
        EXPECT_EQ(doc.Indents(marker, true), "0 40 7");
    }
}

TEST(LineIndents, ApplicationAdjustsTheIndentsThroughTheRoot) {
    TIndentDoc doc;
    doc.Adjust = true;
    const Integer plain = doc.AddText(u"ef", 0, TRVTestStart::Para, 2);
    EXPECT_EQ(doc.Indents(plain, true), "3 1005 2007");
    EXPECT_EQ(doc.EventsText(), "adjust 0");

    rvtest::TRVTestNestedFormattedData cell(&doc);
    cell.AddText(u"x", 0, TRVTestStart::Para, 2);
    TRVStyleLength f = 0, l = 0, r = 0;
    Integer start = -1;
    cell.GetParaIndents(0, true, f, l, r, start);
    EXPECT_EQ(l, 1005);
    EXPECT_EQ(r, 2007);
    EXPECT_EQ(doc.Events.back(), "adjust 0 nested");
}

TEST(LineIndents, IndentsWidthTable) {
    TIndentDoc doc;
    const Integer plain = doc.AddText(u"ef", 0, TRVTestStart::Para, 2);
    const Integer line = doc.AddLine(2);
    Integer start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(plain, start, true, nullptr, nullptr), 15);
    EXPECT_EQ(start, plain);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(plain, start, false, nullptr, nullptr), 15);  // first indent >= 1
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(line, start, true, nullptr, nullptr), 12);
    doc.ParaStyle(2)->SetFirstIndent(-2);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(plain, start, false, nullptr, nullptr), 12);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(plain, start, true, nullptr, nullptr), 10);
}

TEST(LineIndents, IndentsWidthOfAListParagraph) {
    TIndentDoc doc;
    doc.Level->SetMarkerAlignment(rvmaRight);  // the marker's own width does not count
    const Integer marker = doc.AddListMarker(1);
    const Integer text = doc.AddText(u"ab", 0, TRVTestStart::Same, 1);
    Integer start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(text, start, false, nullptr, nullptr), 40);
    doc.Level->SetMarkerIndent(60);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(text, start, false, nullptr, nullptr), 60);
    doc.Level->SetFirstIndent(-10);
    doc.Level->SetMarkerIndent(0);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(marker, start, true, nullptr, nullptr), 30);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(text, start, false, nullptr, nullptr), 40);
    doc.ParaStyle(1)->SetBiDiMode(rvbdRightToLeft);
    start = -1;
    EXPECT_EQ(doc.GetParaIndentsWidth(text, start, false, nullptr, nullptr), 45);
}
