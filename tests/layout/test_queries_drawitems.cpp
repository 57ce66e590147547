// Questions about draw items: item, paragraph and section starts and ends, line starts after
// list markers, wrapped lines, second and last paragraph lines, text cut at a wrap, the style
// of a draw item and the part of an item a position lies in.
#include "FmtTestUtil.h"

using namespace fmttest;

namespace {

// Three paragraphs: "hello world" wrapped (its space dropped) with "xy" after it and a line
// break before "line"; a list marker with "item"; "aaaa bbbb cccc" on three lines.
void BuildSample(TDoc& doc) {
    doc.AddText(u"hello world");                    // 0
    doc.AddText(u"xy", 0, TRVTestStart::Same);      // 1
    doc.AddText(u"line", 0, TRVTestStart::Line);    // 2
    doc.AddListMarker();                            // 3
    doc.AddText(u"item", 0, TRVTestStart::Same);    // 4
    doc.AddText(u"aaaa bbbb cccc");                 // 5
    doc.Layout("0:1+5 | 0:7+5 1 | 2 | 3 4 | 5:1+4 | 5:6+4 | 5:11+4");
}

}  // namespace

TEST(QueriesDrawItems, TheSampleLayout) {
    TDoc doc;
    BuildSample(doc);
    EXPECT_EQ(rvtest::DumpDrawItems(&doc),
        "L0 [0] item 0 1+5 (0,0 50x10) para\n"
        "L1 [1] item 0 7+5 (0,10 50x10)\n"
        "   [2] item 1 1+2 (50,10 20x10)\n"
        "L2 [3] item 2 1+4 (0,20 40x10) para\n"
        "L3 [4] item 3 0+0 (0,30 20x10) para t1\n"
        "   [5] item 4 1+4 (20,30 40x10)\n"
        "L4 [6] item 5 1+4 (0,40 40x10) para\n"
        "L5 [7] item 5 6+4 (0,50 40x10)\n"
        "L6 [8] item 5 11+4 (0,60 40x10)\n");
}

TEST(QueriesDrawItems, QueryTable) {
    TDoc doc;
    BuildSample(doc);
    // One character per draw item 0..8: 1 true, 0 false.
    const struct {
        const char* Name;
        bool (TCustomRVFormattedData::*Query)(Integer);
        const char* Want;
    } cases[] = {
        {"ItemStart", &TCustomRVFormattedData::IsDrawItemItemStart, "101111100"},
        {"ParaStart", &TCustomRVFormattedData::IsDrawItemParaStart, "100010100"},
        {"ParaSectionStart", &TCustomRVFormattedData::IsDrawItemParaSectionStart, "100110100"},
        {"ParaEnd", &TCustomRVFormattedData::IsDrawItemParaEnd, "000101001"},
        {"ParaSectionEnd", &TCustomRVFormattedData::IsDrawItemParaSectionEnd, "001101001"},
        // The draw item after the list marker counts as starting the line.
        {"FromNewLine", &TCustomRVFormattedData::IsDrawItemFromNewLine, "110111111"},
        // Only wrapping makes a last-on-wrapped-line: not the line break before item 2.
        {"LastOnWrappedLine", &TCustomRVFormattedData::IsDrawItemLastOnWrappedLine, "100000110"},
        {"StartsTheSecondParaLine", &TCustomRVFormattedData::IsDrawItemStartsTheSecondParaLine, "010000010"},
        {"StartsTheLastParaLine", &TCustomRVFormattedData::IsDrawItemStartsTheLastParaLine, "000100001"},
        // The dropped spaces after "hello", "aaaa" and "bbbb".
        {"TextCutAfter", &TCustomRVFormattedData::IsTextCutAfterDrawItem, "100000110"},
    };
    for (const auto& c : cases) {
        std::string got;
        for (Integer i = 0; i < doc.DrawItems->Count(); ++i) got += (doc.*c.Query)(i) ? '1' : '0';
        EXPECT_EQ(got, c.Want) << c.Name;
    }
    EXPECT_TRUE(doc.IsDrawItemParaEnd(-1));
    EXPECT_TRUE(doc.IsDrawItemParaSectionEnd(-1));
}

TEST(QueriesDrawItems, TextContinuedExactlyIsNotCut) {
    // Wrapped without a dropped space: the next draw item continues right after the first.
    TDoc doc;
    doc.AddText(u"hello world");
    doc.Layout("0:1+6 | 0:7+5");
    EXPECT_FALSE(doc.IsTextCutAfterDrawItem(0));
    EXPECT_FALSE(doc.IsTextCutAfterDrawItem(1));
    // The last draw item ends before the text does.
    doc.Layout("0:1+5");
    EXPECT_TRUE(doc.IsTextCutAfterDrawItem(0));
    // A non-text draw item is never cut.
    TDoc tab;
    tab.AddTab(false, TRVTestStart::Para);
    tab.AddText(u"ab", 0, TRVTestStart::Same);
    tab.Layout("0 1");
    EXPECT_FALSE(tab.IsTextCutAfterDrawItem(0));
}

TEST(QueriesDrawItems, HiddenItemsDoNotStartParagraphs) {
    // Hidden "H" starts the paragraph; the shown text after it starts it as displayed.
    TDoc doc;
    doc.Build("THt");
    doc.Layout("0 | 2");
    EXPECT_TRUE(doc.IsDrawItemParaStart(1));
    EXPECT_TRUE(doc.IsDrawItemParaSectionStart(1));
    EXPECT_TRUE(doc.IsDrawItemParaEnd(0));
    // With hidden text shown, "t" continues the hidden paragraph start's line.
    TDoc shown;
    shown.Build("THt");
    shown.Options.Include(rvoShowHiddenText);
    shown.Layout("0 | 1 2");
    EXPECT_TRUE(shown.IsDrawItemParaStart(1));
    EXPECT_FALSE(shown.IsDrawItemParaStart(2));
    EXPECT_FALSE(shown.IsDrawItemParaEnd(1));
}

TEST(QueriesDrawItems, GetDrawItemStyle) {
    TDoc doc;
    BuildSample(doc);
    EXPECT_EQ(doc.GetDrawItemStyle(0), 0);
    EXPECT_EQ(doc.GetDrawItemStyle(4), rvsListMarker);
    TDoc styled;
    styled.AddText(u"ab", styled.Wide);
    styled.AddTab(false, TRVTestStart::Same);
    styled.Layout("0 1");
    EXPECT_EQ(styled.GetDrawItemStyle(0), styled.Wide);
    EXPECT_EQ(styled.GetDrawItemStyle(1), rvsTab);
}

TEST(QueriesDrawItems, GetItemPartTable) {
    // "hello world" wrapped exactly after the space, "xy" after it; a tab; hidden "ab".
    TDoc doc;
    doc.AddText(u"hello world");                 // 0
    doc.AddText(u"xy", 0, TRVTestStart::Same);   // 1
    doc.AddTab(false, TRVTestStart::Same);       // 2
    doc.AddText(u"ab", doc.Hidden, TRVTestStart::Same);  // 3
    doc.AddText(u"abc def ghi");                 // 4
    doc.Layout("0:1+6 | 0:7+5 1 2 | 4:1+4 | 4:5+4 | 4:9+3");
    const struct {
        Integer ItemNo, Offs;
        bool After;
        Integer Want;
    } cases[] = {
        {0, 1, false, 0},
        {0, 6, false, 0},
        {0, 7, false, 0},   // the wrap boundary belongs to the earlier draw item
        {0, 7, true, 1},    // ... unless the part after is preferred
        {0, 8, false, 1},
        {0, 12, true, 1},   // the end of the item: no later draw item of it
        {1, 1, true, 0},    // the next draw item belongs to another item
        {1, 3, false, 0},
        {2, 0, false, 0},
        {2, 1, true, 0},
        {3, 1, false, -1},  // hidden, without draw item
        {4, 5, false, 0},
        {4, 5, true, 1},
        {4, 9, true, 2},
        {4, 10, false, 2},
        {-1, 1, false, -1},
        {5, 1, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.GetItemPart(c.ItemNo, c.Offs, c.After), c.Want)
            << c.ItemNo << ":" << c.Offs << (c.After ? " after" : "");
}
