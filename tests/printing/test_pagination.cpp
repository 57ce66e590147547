// Pagination: where pages end (page breaks, keep rules, widows and orphans, lines and items
// taller than a page, footnote room), compared as page dumps. Every line is 100 device pixels,
// a page 1000 unless a case says otherwise; paragraph styles 1 keep lines together, 2 keep
// with next, 3 widow/orphan control.
#include "PrintTestUtil.h"

namespace printtest {
namespace {

struct TCase {
    const char* Name;
    std::vector<TPara> Paras;
    const char* Expected;
};

TEST_F(PrintTest, PageBreakRules) {
    const TCase cases[] = {
        {"plain flow", std::vector<TPara>(25, TPara{}),
            "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=1000\npage 3: di 20 y=2000 h=500\n"},
        {"page break before, mid-page", {{1}, {1}, {1}, {1, 0, true}, {1}},
            "page 1: di 0 y=0 h=300\npage 2: di 3 y=300 h=200\n"},
        {"page break before an item already first on its page: no empty page",
            {{5}, {5}, {1, 0, true}, {1}},
            "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=200\n"},
        {"keep lines together, fits the next page: moves whole", {{8}, {4, 1}},
            "page 1: di 0 y=0 h=800\npage 2: di 8 y=800 h=400\n"},
        {"keep lines together, longer than a page: broken where the page is full", {{2}, {12, 1}},
            "page 1: di 0 y=0 h=200\npage 2: di 2 y=200 h=1000\npage 3: di 12 y=1200 h=200\n"},
        {"keep-with-next chain lower on the page: moves as a whole",
            {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1, 2}, {1, 2}, {2, 3}},
            "page 1: di 0 y=0 h=700\npage 2: di 7 y=700 h=400\n"},
        {"keep-with-next chain from the page top, longer than a page: broken at the failing paragraph",
            {{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1}},
            "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=200\n"},
        {"widow/orphan: no break before the last line", {{7}, {4, 3}},
            "page 1: di 0 y=0 h=900\npage 2: di 9 y=900 h=200\n"},
        {"widow/orphan: no break before the second line either", {{8}, {3, 3}},
            "page 1: di 0 y=0 h=800\npage 2: di 8 y=800 h=300\n"},
        {"without widow/orphan control the page is filled", {{8}, {3}},
            "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=100\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        EXPECT_EQ(Paginate(c.Paras), c.Expected);
    }
}

TEST_F(PrintTest, LineTallerThanPageStaysAlone) {
    Build({{1}, {1}, {1}});
    LayoutPrintable(P(), "0:1+1 | 1:1+1*1500 | 2:1+1", 100);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=100\npage 2: di 1 y=100 h=1500\npage 3: di 2 y=1600 h=100\n");
}

TEST_F(PrintTest, TinyPagesStillMoveForward) {
    // A page lower than one line (and one of no height) takes one line each.
    for (TRVCoord height : {50.0f, 0.0f, -10.0f}) {
        SCOPED_TRACE(height);
        TearDown();
        SetUp();
        EXPECT_EQ(Paginate({{1}, {2}}, height),
            "page 1: di 0 y=0 h=100\npage 2: di 1 y=100 h=100\npage 3: di 2 y=200 h=100\n");
    }
}

TEST_F(PrintTest, ParagraphLongerThanPage) {
    EXPECT_EQ(Paginate({{25}}),
        "page 1: di 0 y=0 h=1000\npage 2: di 10 y=1000 h=1000\npage 3: di 20 y=2000 h=500\n");
    EXPECT_EQ(Ranges(), "1: 0..9\n2: 10..19\n3: 20..24\n");
}

TEST_F(PrintTest, EmptyDocumentHasNoPages) {
    EXPECT_EQ(P()->Paginate(1000), 0);
    EXPECT_EQ(DumpPages(P()), "");
    Integer a = 0, b = 0, part = 0;
    P()->GetDrawItemsRange(1, a, b, part);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

TEST_F(PrintTest, TallItemAfterTextContinuesInParts) {
    // A line, a picture 2500 high, a line: the picture starts under the first line and goes on
    // over two more pages; the last line follows its last part.
    Build({{1}, {1}, {1}});
    LayoutPrintable(P(), "0:1+1 | 1:1+1*2500 | 2:1+1", 100);
    rvtest::MakeTallDrawItem(P(), 1);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()),
        "page 1: di 0 y=0 h=1000\n"
        "page 2: di 1 part 2 y=100 y2=1600 h=1000\n"
        "page 3: di 1 part 3 y=100 y2=2000 h=700\n");
    // The picture belongs to every page it is printed on.
    EXPECT_EQ(Ranges(), "1: 0..1\n2: 1..1 part 1\n3: 1..2 part 2\n");
}

TEST_F(PrintTest, TallItemFirstOnPage) {
    Build({{1}});
    LayoutPrintable(P(), "0:1+1*3000", 100);
    rvtest::MakeTallDrawItem(P(), 0);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()),
        "page 1: di 0 part 1 y=0 y2=2000 h=1000\n"
        "page 2: di 0 part 2 y=0 y2=2000 h=1000\n"
        "page 3: di 0 part 3 y=0 y2=2000 h=1000\n");
}

TEST_F(PrintTest, TallItemThatCannotStartLowStartsOnNextPage) {
    // Only 100 pixels are left under nine lines; the item needs 300 for its first part.
    Build({{9}, {1}});
    LayoutPrintable(P(), "0:1+1 | 0:2+1 | 0:3+1 | 0:4+1 | 0:5+1 | 0:6+1 | 0:7+1 | 0:8+1 | 0:9+1 | 1:1+1*1500", 100);
    rvtest::MakeTallDrawItem(P(), 9, 300);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()),
        "page 1: di 0 y=0 h=900\n"
        "page 2: di 9 part 1 y=900 y2=1400 h=1000\n"
        "page 3: di 9 part 2 y=900 y2=1900 h=500\n");
}

TEST_F(PrintTest, RepaginationStartsFromScratch) {
    Build({{1}, {1}});
    LayoutPrintable(P(), "0:1+1 | 1:1+1*2500", 100);
    rvtest::MakeTallDrawItem(P(), 1);
    P()->Paginate(1000);
    const std::string first = DumpPages(P());
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()), first);
}

TEST_F(PrintTest, PaginationThatReachesItsBoundFailsWithNoPages) {
    // A picture of 200,000 pages (a multi-page item whose splitting does not end within the
    // bound of calls, 4 per draw item plus 100,000): the pagination answers -1 and keeps no
    // page, rather than the pages made so far as a shorter document.
    Build({{1}, {1}});
    LayoutPrintable(P(), "0:1+1 | 1:1+1*200000000", 100);
    rvtest::MakeTallDrawItem(P(), 1, 1000);
    EXPECT_EQ(P()->Paginate(1000), -1);
    EXPECT_EQ(DumpPages(P()), "");
    // On pages of 10,000,000 pixels it ends: a page for the first line and the picture's first
    // part, then 20 parts.
    EXPECT_EQ(P()->Paginate(10000000), 21);
}

// ---------------------------------------------------------------- footnotes

class FootnoteTest : public PrintTest {
protected:
    // Nine one-line paragraphs, then a line whose reference points to a note NoteHeight high,
    // then three more lines.
    void BuildWithNote(TRVCoord NoteHeight, Integer LinesBefore = 9) {
        std::string layout;
        for (Integer k = 0; k < LinesBefore; ++k) {
            Src->AddText(u"x");
            layout += std::to_string(k) + " | ";
        }
        const Integer ref = Src->AddText(u"r");
        auto* note = new TRVFootnoteItemInfo(Src.get());
        note->SetSameAsPrev(true);
        Src->AddItem(u"", note);
        layout += std::to_string(ref) + " " + std::to_string(ref + 1);
        for (Integer k = 0; k < 3; ++k) layout += " | " + std::to_string(Src->AddText(u"x"));
        NoteData = std::make_unique<TRVFootnotePtblRVData>(Ctrl.get());
        NoteData->Footnote = note;
        NoteData->DocumentHeight = NoteHeight;
        P()->Footnotes[note] = NoteData.get();
        P()->SeparatorHeight = 20;
        LayoutPrintable(P(), layout, 100);
    }
    void TearDown() override {
        NoteData.reset();
        PrintTest::TearDown();
    }
    std::unique_ptr<TRVFootnotePtblRVData> NoteData;
};

TEST_F(FootnoteTest, ReferenceOnLastLineMovesWithItsNote) {
    // The reference fits on line 10, but with its 300-pixel note and the separator it does not:
    // the line and the reservation go to page 2.
    BuildWithNote(300);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=900\npage 2: di 9 y=900 h=400 notes=1\n");
}

TEST_F(FootnoteTest, NoteThatFitsStaysWithItsLine) {
    BuildWithNote(300, 2);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=600 notes=1\n");
}

TEST_F(FootnoteTest, NoteTallerThanPageOnFirstLineStays) {
    // The reference is on the first line of page 1 and its note is taller than the page: the
    // line stays with its note and the next line starts the next page.
    BuildWithNote(1500, 0);
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=100 notes=1\npage 2: di 2 y=100 h=300\n");
}

TEST_F(FootnoteTest, OnlyTheMainDocumentRecordsNotes) {
    BuildWithNote(300, 2);
    P()->MainDocument = false;
    P()->Paginate(1000);
    EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=600\n");
}

TEST_F(PrintTest, FootnoteRefListSearchesFromTheEndAndSortsByCounter) {
    TRVFootnoteRefList list;
    TRVFootnotePtblRVData a(Ctrl.get()), b(Ctrl.get()), a2(Ctrl.get());
    TRVFootnoteItemInfo na(Src.get()), nb(Src.get());
    na.Counter = 2;
    nb.Counter = 1;
    a.Footnote = &na;
    a2.Footnote = &na;
    b.Footnote = &nb;
    list.Add(&a);
    list.Add(&b);
    list.Add(&a2);
    EXPECT_EQ(list.GetFootnoteIndex(&na), 2);
    list.DeleteByFootnote(&na);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0), &a);
    list.Sort();
    EXPECT_EQ(list.Get(0), &b);
    EXPECT_EQ(list.Get(1), &a);
    EXPECT_EQ(list.GetFootnoteIndex(nullptr), -1);
}

TEST(PageInfo, AssignCopiesNumbersAndANewNoteList) {
    TRVPageInfo a, b;
    a.StartY = 1;
    a.StartY2 = 2;
    a.DocumentHeight = 3;
    a.StartDrawItemNo = 4;
    a.StartPart = 5;
    a.FootnoteRVDataList = std::make_unique<TRVFootnoteRefList>();
    int dummy = 0;
    a.FootnoteRVDataList->Add(&dummy);
    b.Assign(a);
    EXPECT_EQ(b.StartY, 1);
    EXPECT_EQ(b.StartY2, 2);
    EXPECT_EQ(b.DocumentHeight, 3);
    EXPECT_EQ(b.StartDrawItemNo, 4);
    EXPECT_EQ(b.StartPart, 5);
    ASSERT_NE(b.FootnoteRVDataList, nullptr);
    EXPECT_NE(b.FootnoteRVDataList.get(), a.FootnoteRVDataList.get());
    EXPECT_EQ(b.FootnoteRVDataList->Get(0), a.FootnoteRVDataList->Get(0));
    TRVPageInfo none;
    b.Assign(none);
    EXPECT_EQ(b.FootnoteRVDataList, nullptr);
}

}  // namespace
}  // namespace printtest

namespace printtest {
namespace {

// An item whose printed width depends on its page (as a page-number field's does): it records
// the page numbers it is measured for.
class TPageWidthItem : public TRVRectItemInfo {
public:
    explicit TPageWidthItem(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TPageWidthItem)
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        return P == rvbpHasPrintingWidth || TRVRectItemInfo::GetBoolValueEx(P, S);
    }
    TRVCoord GetFinalPrintingWidth(TRVFMXCanvas*, TRVDrawLineInfo*, TCustomRVData*, Integer PageNo,
        Integer PageCount, const TRVScreenAndDevice*) override {
        Measured.push_back(std::to_string(PageNo) + "/" + std::to_string(PageCount));
        return static_cast<TRVCoord>(10 * PageNo);
    }
    std::vector<std::string> Measured;
};

TEST_F(PrintTest, PostFormatMeasuresPageDependentItemsPerPage) {
    std::vector<TPageWidthItem*> fields;
    std::string layout;
    for (Integer k = 0; k < 3; ++k) {
        auto* f = new TPageWidthItem(Src.get());
        Src->AddItem(u"", f);
        fields.push_back(f);
        layout += (k ? " | " : "") + std::to_string(k);
    }
    LayoutPrintable(P(), layout, 100);
    ASSERT_EQ(P()->Paginate(100), 3);
    // Page k of the document is page 4 + k of the job.
    P()->PostFormat(5);
    for (Integer k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fields[static_cast<size_t>(k)]->Measured,
            std::vector<std::string>{std::to_string(5 + k) + "/3"});
        EXPECT_EQ(P()->DrawItems->Get(k)->Width, 10 * (5 + k));
    }
}

}  // namespace
}  // namespace printtest

namespace printtest {
namespace {

// A draw item with footnotes inside it (as a table with notes in its cells) that cannot split:
// it reserves its note in a list it makes itself, of the plain list class.
class TNotesInsideDrawItem : public TRVMultiDrawItemInfo {
public:
    TRVFootnotePtblRVData* Note = nullptr;
    void AddAllFootnotes(TRVNoteListOwner& List, TRVCoord& AHeight, bool FootnotesChangeHeight) override {
        List.Make<rtl::TList>()->Add(Note);
        if (FootnotesChangeHeight) AHeight -= Note->DocumentHeight;
    }
};

TEST_F(FootnoteTest, NotesReservedByAnItemInAListOfItsOwn) {
    BuildWithNote(300, 2);
    // Draw item 0 (the first line, before any note) becomes an item with a note of its own.
    TRVFootnotePtblRVData inner(Ctrl.get());
    inner.DocumentHeight = 100;
    TRVDrawLineInfo* old = P()->DrawItems->Get(0);
    auto* d = new TNotesInsideDrawItem();
    d->SetData(old->Left, old->Top, old->ItemNo, true);
    d->SetSize(old->Width, old->Height);
    d->Offs = old->Offs;
    d->TextLength = old->TextLength;
    d->Note = &inner;
    P()->DrawItems->Delete(0);
    P()->DrawItems->Insert(0, d);
    P()->Paginate(1000);
    // Both notes are recorded on the page (the item's list was taken over, not lost).
    EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=600 notes=2\n");
}

}  // namespace
}  // namespace printtest

namespace printtest {
namespace {

TEST_F(PrintTest, FloatCrossingThePageBottomTakesItsAnchorLineAlong) {
    // Nine lines, the ninth with a floating box 400 high beside it (reaching 200 below the
    // page), then linesAfter lines; the line under the box was narrowed by it. With three
    // lines after it the page is full when the box is found; with one the document ends first.
    for (Integer linesAfter : {3, 1}) {
        SCOPED_TRACE(linesAfter);
        TearDown();
        SetUp();
        std::string layout;
        for (Integer k = 0; k < 9; ++k) {
            Src->AddText(u"x");
            layout += std::to_string(k) + (k == 8 ? " 9" : "") + " | ";
        }
        Src->AddText(u"f", 0, TRVTestStart::Same);
        for (Integer k = 10; k < 10 + linesAfter; ++k) {
            Src->AddText(u"x");
            layout += std::to_string(k) + (k < 9 + linesAfter ? " | " : "");
        }
        LayoutPrintable(P(), layout, 100);
        TRVDrawLineInfo* old = P()->DrawItems->Get(9);
        auto* fl = new TRVFloatingDrawLineInfo();
        fl->SetData(old->Left, old->Top, old->ItemNo, false);
        fl->SetSize(0, 1);
        fl->Offs = old->Offs;
        fl->TextLength = old->TextLength;
        fl->FloatTop = 800;
        fl->FloatHeight = 400;
        fl->FloatWidth = 50;
        P()->DrawItems->Delete(9);
        P()->DrawItems->Insert(9, fl);
        P()->DrawItems->Get(10)->FloatingAboveUsed = true;
        P()->Paginate(1000);
        EXPECT_EQ(DumpPages(P()), "page 1: di 0 y=0 h=800\npage 2: di 8 y=800 h=400\n");
    }
}

}  // namespace
}  // namespace printtest
