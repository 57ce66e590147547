// Page queries: whether the start of a document fits in the room left, on which page an item
// is printed, where pages start (the viewer's soft page breaks), and pages saved as RVF.
#include "PrintTestUtil.h"

#include "foundation/fmxRVClasses.h"
#include "support/RVTestDocDump.h"

namespace printtest {
namespace {

TEST_F(PrintTest, CanPlaceFirstPageHere) {
    struct TCase {
        const char* Name;
        std::vector<TPara> Paras;
        bool FirstOnPage;
        TRVCoord Height;
        bool Expected;
    };
    const TCase cases[] = {
        {"one line at the page top", {{1}}, true, 10, false},
        {"two lines at the page top, nothing measured", {{2}}, true, 10, true},
        {"the first line fits", {{3}}, false, 150, true},
        {"not even the first line fits", {{3}}, false, 100, false},
        {"keep lines together: all three must fit", {{3, 1}, {1}}, false, 300, false},
        {"keep lines together: they do", {{3, 1}, {1}}, false, 301, true},
        {"widow/orphan: one line is not enough", {{4, 3}}, false, 150, false},
        {"widow/orphan: two lines are", {{4, 3}}, false, 250, true},
        {"keep with next: the next paragraph's first line must fit too", {{1, 2}, {2}}, false, 150, false},
        {"keep with next: it does", {{1, 2}, {2}}, false, 201, true},
        {"a page break before the second paragraph ends the test", {{1, 2}, {2, 0, true}}, false, 150, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        LayoutPrintable(P(), Build(c.Paras), 100);
        TRVCoord h = c.Height;
        EXPECT_EQ(P()->CanPlaceFirstPageHere(h, c.FirstOnPage, P()->PrnSad, false, true, 1), c.Expected);
        EXPECT_EQ(h, c.Height);  // no footnotes: the room is unchanged
    }
}

TEST_F(PrintTest, CanPlaceFirstPageHereReservesFootnotes) {
    // A reference on the first line to a note 300 high; the separator (20) is reserved only by
    // the first note of a page.
    const Integer ref = Src->AddText(u"r");
    auto* note = new TRVFootnoteItemInfo(Src.get());
    note->SetSameAsPrev(true);
    Src->AddItem(u"", note);
    Src->AddText(u"x");
    TRVFootnotePtblRVData noteData(Ctrl.get());
    noteData.Footnote = note;
    noteData.DocumentHeight = 300;
    P()->Footnotes[note] = &noteData;
    P()->SeparatorHeight = 20;
    LayoutPrintable(P(), std::to_string(ref) + " " + std::to_string(ref + 1) + " | " + std::to_string(ref + 2), 100);
    TRVCoord h = 500;
    EXPECT_TRUE(P()->CanPlaceFirstPageHere(h, false, P()->PrnSad, false, true, 1));
    EXPECT_EQ(h, 180);
    h = 500;
    EXPECT_TRUE(P()->CanPlaceFirstPageHere(h, false, P()->PrnSad, true, true, 1));
    EXPECT_EQ(h, 200);
    // The note no longer fits beside its line.
    h = 400;
    EXPECT_FALSE(P()->CanPlaceFirstPageHere(h, false, P()->PrnSad, false, true, 1));
    // Without FootnotesChangeHeight nothing is reserved.
    h = 400;
    EXPECT_TRUE(P()->CanPlaceFirstPageHere(h, false, P()->PrnSad, false, false, 1));
    EXPECT_EQ(h, 400);
}

TEST_F(PrintTest, GetPageNo) {
    // One paragraph of 25 lines (characters 1..25 of item 0), then a paragraph on page 3.
    Paginate({{25}, {1}});
    const struct {
        Integer ItemNo, Offset, Page;
    } cases[] = {{0, 1, 1}, {0, 10, 1}, {0, 11, 2}, {0, 20, 2}, {0, 21, 3}, {1, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ItemNo) + ":" + std::to_string(c.Offset));
        Integer page = 0, local = 0, count = 0;
        TCustomMultiPagePtblRVData* pt = nullptr;
        ASSERT_TRUE(P()->GetPageNo(Src.get(), c.ItemNo, c.Offset, page, local, count, pt));
        EXPECT_EQ(page, c.Page);
        EXPECT_EQ(local, c.Page);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(pt, P());
    }
    // A document that is neither the source nor inside an item of it.
    TRVTestFormattedData other;
    Integer page = 0, local = 0, count = 0;
    TCustomMultiPagePtblRVData* pt = nullptr;
    EXPECT_FALSE(P()->GetPageNo(&other, 0, 1, page, local, count, pt));
}

TEST_F(PrintTest, SoftPageBreaksOfTheViewerAreThePageStarts) {
    ASSERT_EQ(Paginate({{12}, {9}, {4}}),
        "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=1000\npage 3: di 20 y=2000 h=500\n");
    Src->AssignSoftPageBreaks(P(), P()->Pages->Count());
    TRVSoftPageBreakList* breaks = Src->SoftPageBreaks();
    ASSERT_NE(breaks, nullptr);
    std::string s;
    for (Integer k = 0; k < breaks->Count(); ++k)
        s += std::to_string(breaks->Info(k)->ItemNo) + ":" + std::to_string(breaks->Info(k)->Offset) + " " +
             std::to_string(breaks->Info(k)->ExtraData) + "\n";
    // Page 2 starts at character 11 of item 0, page 3 at character 9 of item 1.
    EXPECT_EQ(s, "0:11 -1\n1:9 -1\n");
    EXPECT_FALSE(P()->IsComplexSoftPageBreak(2));
}

class SavePageTest : public PrintTest {
protected:
    // Page PageNo saved as RVF and loaded into a new document, dumped.
    std::string SaveAndLoad(Integer PageNo, bool FromPage = false) {
        TRVMemoryStream stream;
        const bool ok = FromPage ? P()->SaveFromPageAsRVF(&stream, PageNo, 0, nullptr, nullptr)
                                 : P()->SavePageAsRVF(&stream, PageNo, 0, nullptr, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_FALSE(P()->State.Contains(rvstSavingPage));
        stream.SetPosition(0);
        rvtest::TRVTestRootData loaded(Style());
        TRVColor color = 0;
        EXPECT_TRUE(loaded.LoadRVFFromStream(&stream, color, nullptr, nullptr));
        return rvtest::DumpDocument(&loaded);
    }
};

TEST_F(SavePageTest, OnePageHoldsExactlyItsItems) {
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) Src->AddText(s);
    LayoutPrintable(P(), "0 | 1 | 2 | 3 | 4", 100);
    ASSERT_EQ(P()->Paginate(200), 3);
    EXPECT_EQ(SaveAndLoad(2), "text s0 p0 para \"c\"\ntext s0 p0 para \"d\"\n");
    EXPECT_EQ(SaveAndLoad(2, true), "text s0 p0 para \"c\"\ntext s0 p0 para \"d\"\ntext s0 p0 para \"e\"\n");
    // A page that does not exist saves no items.
    EXPECT_EQ(SaveAndLoad(9), "");
}

TEST_F(SavePageTest, PageStartingInsideAParagraph) {
    Paginate({{15}});
    // Page 2 holds characters 11..15 of the paragraph.
    EXPECT_EQ(SaveAndLoad(2), "text s0 p0 para \"xxxxx\"\n");
}

TEST_F(SavePageTest, PageStartingInsideATallItem) {
    for (const char16_t* s : {u"a", u"b", u"c"}) Src->AddText(s);
    LayoutPrintable(P(), "0 | 1*2500 | 2", 100);
    rvtest::MakeTallDrawItem(P(), 1);
    P()->Paginate(1000);
    // Page 2 shows only the middle part of item 1; page 3 its last part and item 2.
    EXPECT_EQ(SaveAndLoad(2), "text s0 p0 para \"b\"\n");
    EXPECT_EQ(SaveAndLoad(3), "text s0 p0 para \"b\"\ntext s0 p0 para \"c\"\n");
}

}  // namespace
}  // namespace printtest

namespace printtest {
namespace {

TEST_F(PrintTest, StalePageRecordsAreCheckedBeforeUse) {
    // Pages of a longer layout, then the document laid out again shorter without paginating:
    // the records point past the draw items.
    ASSERT_EQ(Paginate({{25}}), "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=1000\npage 3: di 20 y=2000 h=500\n");
    LayoutPrintable(P(), "0:1+1 | 0:2+1 | 0:3+1", 100);
    Integer a = 0, b = 0, part = 0;
    P()->GetDrawItemsRange(3, a, b, part);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    // Page 1 ends where the draw items end.
    P()->GetDrawItemsRange(1, a, b, part);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    Integer item = 0, offs = 0, extra = 0;
    P()->GetFirstItemOnPageEx(3, item, offs, extra);
    EXPECT_EQ(item, -1);
    EXPECT_FALSE(P()->IsComplexSoftPageBreak(3));
    Integer page = 0, local = 0, count = 0;
    TCustomMultiPagePtblRVData* pt = nullptr;
    EXPECT_TRUE(P()->GetPageNo(Src.get(), 0, 2, page, local, count, pt));
    EXPECT_EQ(page, 1);
    P()->Log = &GI->Log;
    P()->DrawPage(3, 3, TRVTestGraphicInterface::FakeCanvas(0), true, false, false);
    EXPECT_NE(GI->LogText().find("-- postpaint 3"), std::string::npos);
}

}  // namespace
}  // namespace printtest

namespace printtest {
namespace {

// A part that knows where it starts inside its item (as a table row cut between pages) and
// hands its soft page break to the item shown by the viewer.
class TCutPart : public TRVMultiDrawItemPart {
public:
    Integer Top = 0;
    std::vector<std::string>* Log = nullptr;
    Integer GetSoftPageBreakInfo() override { return Top; }
    bool IsComplexSoftPageBreak(TRVMultiDrawItemInfo*) override { return Top > 0; }
    void AssignSoftPageBreaksToItem(TRVMultiDrawItemInfo* D, TCustomRVItemInfo* Item) override {
        Log->push_back("assign item " + std::to_string(D->ItemNo) + " at " + std::to_string(Top) +
                       (Item ? " to an item" : ""));
    }
};

class TCutDrawItem : public rvtest::TRVTestTallDrawItem {
public:
    std::vector<std::string> Log;
    bool SplitAt(TRVCoord Y, const TRVScreenAndDevice& Sad, bool First, TRVNoteListOwner& L, TRVCoord& M, bool F,
        bool I, TRVCoord W) override {
        const bool more = rvtest::TRVTestTallDrawItem::SplitAt(Y, Sad, First, L, M, F, I, W);
        if (more) {
            // The new last part becomes a cut part starting where the parts before it end.
            auto cut = std::make_unique<TCutPart>();
            cut->DrawItem = this;
            cut->Height = PartsList.back()->Height;
            cut->Log = &Log;
            for (size_t k = 0; k + 1 < PartsList.size(); ++k) cut->Top += static_cast<Integer>(PartsList[k]->Height);
            PartsList.back() = std::move(cut);
        }
        return more;
    }
};

TEST_F(PrintTest, SoftPageBreaksInsideAnItem) {
    for (const char16_t* s : {u"a", u"b"}) Src->AddText(s);
    LayoutPrintable(P(), "0 | 1*2500", 100);
    TRVDrawLineInfo* old = P()->DrawItems->Get(1);
    auto* d = new TCutDrawItem();
    d->SetData(old->Left, old->Top, old->ItemNo, true);
    d->SetSize(old->Width, old->Height);
    d->Offs = old->Offs;
    d->TextLength = old->TextLength;
    P()->DrawItems->Delete(1);
    P()->DrawItems->Insert(1, d);
    ASSERT_EQ(P()->Paginate(1000), 3);
    Integer item = 0, offs = 0, extra = 0;
    P()->GetFirstItemOnPageEx(3, item, offs, extra);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(extra, 1900);  // parts of 900 and 1000 come before page 3's
    EXPECT_TRUE(P()->IsComplexSoftPageBreak(2));
    // The viewer's soft page breaks: pages 2 and 3 start inside item 1, which records them.
    Src->AssignSoftPageBreaks(P(), 3);
    EXPECT_EQ(Src->SoftPageBreaks()->Count(), 0);
    EXPECT_EQ(d->Log, (std::vector<std::string>{"assign item 1 at 900 to an item", "assign item 1 at 1900 to an item"}));
}

}  // namespace
}  // namespace printtest
