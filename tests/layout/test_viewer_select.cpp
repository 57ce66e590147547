// The viewer control's selection, search, copying colours, hit-testing, coordinate conversion
// and scrolling to a draw item.
#include <QCursor>

#include "ViewerInputTestUtil.h"
#include "fmx/Clipboard.h"

using namespace viewerinputtest;

namespace {

std::string ViewerSelectNarrow(const TRVUnicodeString& s) { return std::string(s.begin(), s.end()); }

using SelectTest = InputTest;

TEST_F(SelectTest, SelectionForwardsReachTheRootDocument) {
    AddLines(3);
    int selects = 0;
    V->OnSelect = [&](rtl::TObject*) { ++selects; };
    EXPECT_FALSE(V->SelectionExists());
    V->SelectAll();
    EXPECT_TRUE(V->SelectionExists());
    EXPECT_EQ(ViewerSelectNarrow(V->GetSelText()), "line 0\r\nline 1\r\nline 2");
    EXPECT_EQ(V->GetSelTextA(), "line 0\r\nline 1\r\nline 2");
    EXPECT_FALSE(V->GetSelectionRect().IsEmpty());
    EXPECT_EQ(V->GetSelectedImage(), nullptr);
    const int before = selects;
    V->Deselect();
    EXPECT_FALSE(V->SelectionExists());
    EXPECT_EQ(selects, before + 1);  // Deselect raises the selection event
    V->SetSelectionBounds(1, 1, 1, 5);
    Integer sn, so, en, eo;
    V->GetSelectionBounds(sn, so, en, eo, true);
    EXPECT_EQ((std::vector<Integer>{sn, so, en, eo}), (std::vector<Integer>{1, 1, 1, 5}));
    EXPECT_EQ(ViewerSelectNarrow(V->GetSelTextW()), "line");
    // The word under a point of the second line ("line 1": 10 per character, 16 high).
    V->SelectWordAt(57, 24);
    EXPECT_EQ(ViewerSelectNarrow(V->GetSelText()), "1");
    EXPECT_EQ(V->GetLineNo(2, 1), 3);
}

// Every option set gives the document search the same flags, one by one, with start item -1:
// two equal controls, one searched through the control and one through its root document
// directly, end in the same state for all 128 sets. The document makes the flags matter (case,
// whole words, direction, start, text across items, the stored result).
TEST_F(SelectTest, SearchOptionsMapOneToOneOntoTheDocumentSearchFlags) {
    TInputViewer& a = *V;
    TInputViewer b;
    b.SetBounds(0, 0, 400, 300);
    b.SetStyle(Style.get());
    b.SetTempCanvas(Screen.Canvas());
    for (TInputViewer* v : {&a, &b}) {
        v->AddNL(u"ab AB abab x", 0, 0);
        v->AddNL(u"a", 0, 0);
        v->Add(u"b cd", 0);
        v->AddNL(u"AB ab", 0, 0);
        v->Format();
    }
    auto state = [](TInputViewer& v, bool Found) {
        Integer sn, so, en, eo;
        v.GetSelectionBounds(sn, so, en, eo, false);
        return std::to_string(Found) + " " + std::to_string(sn) + ":" + std::to_string(so) + "-" +
               std::to_string(en) + ":" + std::to_string(eo);
    };
    std::vector<std::string> singles(8);
    for (int bits = 0; bits < 128; ++bits) {
        TRVSearchOptions opts;
        for (int i = 0; i < 7; ++i)
            if (bits & (1 << i)) opts.Include(TRVSearchOption(i));
        for (TInputViewer* v : {&a, &b}) v->SetSelectionBounds(0, 4, 0, 6);
        const bool fa = a.SearchText(u"ab", opts);
        const bool fb = b.RVData->SearchText(opts.Contains(rvsroDown), opts.Contains(rvsroMatchCase),
            opts.Contains(rvsroWholeWord), opts.Contains(rvsroFromStart), opts.Contains(rvsroMultiItem),
            opts.Contains(rvsroSmartStart), opts.Contains(rvsroFromStored), u"ab", -1);
        const std::string sa = state(a, fa), sb = state(b, fb);
        EXPECT_EQ(sa, sb) << "options " << bits;
        if (bits == 0) singles[7] = sa;
        for (int i = 0; i < 7; ++i)
            if (bits == (1 << i)) singles[size_t(i)] = sa;
    }
    // The document tells the main flags apart: no option, MatchCase, Down and FromStart each
    // find another occurrence.
    const std::vector<std::string> distinct = {singles[7], singles[rvsroMatchCase], singles[rvsroDown],
        singles[rvsroFromStart]};
    for (size_t i = 0; i < distinct.size(); ++i)
        for (size_t j = i + 1; j < distinct.size(); ++j) EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
    b.SetTempCanvas(nullptr);
}

TEST_F(SelectTest, EightBitSearchAndWordsUseTheStyleSheetsCodePage) {
    V->AddNL(u"\u043f\u0440\u0438\u0432\u0435\u0442 world", 0, 0);  // "привет world"
    V->Format();
    Style->SetDefCodePage(1251);
    EXPECT_TRUE(V->SearchTextA("\xEF\xF0\xE8", TRVSearchOptions{rvsroDown, rvsroFromStart}));  // "при"
    EXPECT_EQ(ViewerSelectNarrow(V->GetSelText()).size(), 3u);
    EXPECT_EQ(V->GetWordAtA(15, 8), "\xEF\xF0\xE8\xE2\xE5\xF2");
    Style->SetDefCodePage(1252);
    V->Deselect();
    EXPECT_FALSE(V->SearchTextA("\xEF\xF0\xE8", TRVSearchOptions{rvsroDown, rvsroFromStart}));
}

TEST_F(SelectTest, StoredSearchResultsNameTheSourceDocument) {
    AddLines(2);
    V->StoreSearchResult(V->RVData.get(), 1, 2, 1, 4, false);
    TRVDataRootProperties* props = V->RootProperties();
    EXPECT_EQ(props->FoundRVData, V->RVData->GetSourceRVData());
    EXPECT_EQ((std::vector<Integer>{props->FoundStartItemNo, props->FoundStartItemOffs, props->FoundEndItemNo,
                  props->FoundEndItemOffs}),
        (std::vector<Integer>{1, 2, 1, 4}));
}

TEST_F(SelectTest, CopyAndCopyDefPassTheShownColourCopyRTFTheControlsOwn) {
    AddLines(2);
    V->SelectAll();
    Style->SetColor(0xFFAABBCC);
    ASSERT_EQ(V->Color(), 0u);
    auto& colors = V->Data()->RTFColors;
    V->Copy();
    V->SetOptions(V->Options() + TRVOptions{rvoAutoCopyRTF});
    V->CopyDef();
    V->CopyRTF();
    EXPECT_EQ(colors, (std::vector<TRVColor>{0xFFAABBCC, 0xFFAABBCC, 0}));
    // A colour of the control's own is passed by all of them.
    colors.clear();
    V->SetColor(0xFF102030);
    V->Copy();
    V->CopyRTF();
    EXPECT_EQ(colors, (std::vector<TRVColor>{0xFF102030, 0xFF102030}));
    fmx::SetClipboardContent({});
}

// ---------------------------------------------------------------- hit-testing and words

TEST_F(SelectTest, GetItemAtAnswersFalseExactlyWhenNoItemIsThere) {
    AddLines(3);
    struct Case {
        float X, Y;
        bool Strict;
        Integer ItemNo;  // -1: false
    } cases[] = {
        {12, 8, false, 0},
        {12, 8, true, 0},
        {12, 24, true, 1},
        {300, 8, false, 0},  // right of the text: the nearest position of the line
        {300, 8, true, -1},  // strict: nothing there
    };
    for (const Case& c : cases) {
        TCustomRVFormattedData* data = nullptr;
        Integer itemNo = 99, offs = 99;
        const bool r = V->GetItemAt(c.X, c.Y, data, itemNo, offs, c.Strict);
        EXPECT_EQ(r, c.ItemNo != -1) << c.X << "," << c.Y << " strict " << c.Strict;
        EXPECT_EQ(itemNo, c.ItemNo) << c.X << "," << c.Y << " strict " << c.Strict;
        if (r) EXPECT_EQ(data, V->RVData.get());
    }
}

TEST_F(SelectTest, GetWordAtEmptiesTheWordFirst) {
    AddLines(2);
    EXPECT_EQ(ViewerSelectNarrow(V->GetWordAt(12, 8)), "line");
    EXPECT_EQ(ViewerSelectNarrow(V->GetWordAtW(55, 24)), "1");
    TCustomRVFormattedData* data = nullptr;
    Integer itemNo = 5;
    TRVUnicodeString word = u"junk";
    V->GetWordAt(12, 250, data, itemNo, word);
    EXPECT_EQ(word, u"");
    EXPECT_EQ(itemNo, -1);
}

TEST_F(SelectTest, ItemCoordinatesComeFromTheDocument) {
    AddLines(3);
    TRVCoord left = -1, top = -1;
    ASSERT_TRUE(V->GetItemCoords(2, left, top));
    EXPECT_EQ(top, 37);  // top margin 5, two lines of 16
    V->SetVScrollPos(0);
    ASSERT_TRUE(V->GetItemClientCoords(2, left, top));
    EXPECT_EQ(top, 37);
    fmx::TRectF r;
    ASSERT_TRUE(V->GetItemCoordsEx(V->RVData.get(), 1, 0, false, r));
    EXPECT_EQ(r.Top, 21);
    EXPECT_FALSE(V->GetItemCoordsEx(nullptr, 1, 0, false, r));
}

// ---------------------------------------------------------------- coordinates

TEST_F(SelectTest, ClientAndDocumentCoordinatesRoundTrip) {
    AddLines(100);
    const float scrolls[] = {0, 37, 120};
    const fmx::TPointF points[] = {{0, 0}, {12.5f, 7.25f}, {-3, 400}, {399, 299}};
    for (float s : scrolls) {
        V->SetVScrollPos(s);
        ASSERT_EQ(V->VScrollPos(), s);
        for (const fmx::TPointF& p : points) {
            const fmx::TPointF d = V->ClientToDocument(p);
            // The origin is (0, 0): only the scroll offsets are added.
            EXPECT_FLOAT_EQ(d.X, p.X + V->HScrollPos());
            EXPECT_FLOAT_EQ(d.Y, p.Y + s);
            const fmx::TPointF back = V->DocumentToClient(d);
            EXPECT_FLOAT_EQ(back.X, p.X);
            EXPECT_FLOAT_EQ(back.Y, p.Y);
        }
    }
}

TEST_F(SelectTest, ACentredShortDocumentMovesDocumentPointsUp) {
    AddLines(2);  // 5 + 32 + 5 = 42 high in a control 300 high
    V->SetVAlign(tlCenter);
    const fmx::TPointF d = V->ClientToDocument({10, 150});
    EXPECT_FLOAT_EQ(d.Y, 150 - (300 - V->DocumentHeight()) / 2);
    const fmx::TPointF back = V->DocumentToClient(d);
    EXPECT_FLOAT_EQ(back.Y, 150);
}

// ---------------------------------------------------------------- display

TEST_F(SelectTest, ScrollToDrawItemTakesTheTopOfTheWholeLine) {
    QCursor::setPos(-1000, -1000);
    AddLines(100);
    TRVDrawLines& items = *V->RVData->DrawItems;
    // Draw items 10 and 11 on one line: the first one (Top 165) is taller than the second (Top
    // 171, 10 high).
    items.Get(11)->FromNewLine = false;
    items.Get(11)->Top = 171;
    items.Get(11)->Height = 10;
    struct Case {
        Integer DrawItemNo;
        bool ToCenter;
        float Pos;
    } cases[] = {
        {11, false, 166},  // the line's top 165, plus 1
        {10, false, 166},
        {12, false, 198},  // 5 + 12 * 16 + 1
        {11, true, 26},    // (171 + 181 - 300) / 2: the box is centred
        {10, true, 23},    // (165 + 181 - 300) / 2
    };
    for (const Case& c : cases) {
        V->SetVScrollPos(500);
        V->ScrollToDrawItem(V->RVData.get(), c.DrawItemNo, c.ToCenter, false);
        EXPECT_EQ(V->VScrollPos(), c.Pos) << c.DrawItemNo << (c.ToCenter ? " centred" : "");
    }
    // A draw item that is not there scrolls nowhere.
    V->SetVScrollPos(500);
    for (Integer no : {-1, items.Count(), items.Count() + 5}) {
        V->ScrollToDrawItem(V->RVData.get(), no, false, false);
        EXPECT_EQ(V->VScrollPos(), 500);
    }
    V->ScrollToDrawItem(nullptr, 3, false, false);
    EXPECT_EQ(V->VScrollPos(), 500);
}

TEST_F(SelectTest, ClearingSoftPageBreaksRepaintsOnlyWhenThereWereAny) {
    AddLines(2);
    V->Repaints = 0;
    V->ClearSoftPageBreaks();
    EXPECT_EQ(V->Repaints, 0);
    V->RVData->FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
    V->ClearSoftPageBreaks();
    EXPECT_EQ(V->Repaints, 1);
    EXPECT_EQ(V->RVData->FSoftPageBreaks, nullptr);
    V->FullInvalidate();
    EXPECT_EQ(V->Repaints, 2);
}

}  // namespace
