// Items as displayed: which items are skipped as hidden, and the paragraph and line starts,
// paragraph styles and item neighbours that layout sees once they are skipped.
#include <chrono>
#include <vector>

#include "FmtTestUtil.h"
#include "fmx/Bitmap.h"

using namespace fmttest;

namespace {

// The skipped items of a document as a string: "S" skipped, "." shown.
std::string Skips(TDoc& doc) {
    std::string s;
    for (Integer i = 0; i < doc.ItemCount(); ++i) s += doc.IsItemSkippedAsHidden(i) ? 'S' : '.';
    return s;
}

}  // namespace

TEST(FmtHidden, SkippedItemsTable) {
    const struct {
        const char* Items;
        bool ShowHidden;
        const char* Want;
    } cases[] = {
        {"Tth", false, "..S"},
        {"Mh", false, "SS"},        // a marker whose whole line is hidden
        {"Mhx", false, "SSS"},      // hidden text and a hidden tab
        {"Mht", false, ".S."},      // something shown on the line keeps the marker
        {"MhB", false, "SS."},      // the rest of the line is hidden; the next line does not count
        {"TtM", false, "..S"},      // a marker that is the last item
        {"MhMt", false, "SS.."},
        {"Tx", false, ".S"},        // a hidden non-text item
        {"To", false, ".."},
        {"Mhxh", true, "...."},     // rvoShowHiddenText shows everything
        {"TtM", true, "..."},
        {"HhMh", false, "SSSS"},
    };
    for (const auto& c : cases) {
        TDoc doc;
        doc.Build(c.Items);
        if (c.ShowHidden) doc.Options.Include(rvoShowHiddenText);
        EXPECT_EQ(Skips(doc), c.Want) << c.Items;
    }
}

// A pass decides once whether any item is skipped: what it lays out must follow the hidden
// rules as they answer outside a pass. A skipped item has no draw item; a shown item's first
// draw item starts a line exactly when the item starts a displayed line (nothing wraps here).
// No text style hides its text, so only hidden tabs and list markers alone on their line are
// skipped, and documents without them are laid out with nothing skipped.
TEST(FmtHidden, APassSkipsAndStartsLinesAsTheRulesSay) {
    const struct {
        const char* Items;
        bool ShowHidden;
        const char* Want;
    } cases[] = {
        {"Tthtt", false, "....."},
        {"TtLtB", false, "....."},  // the item after a full-width item starts a line
        {"MtTLtt", false, "......"},
        {"Ttx", false, "..S"},      // a hidden tab
        {"TtM", false, "..S"},      // a marker that is the last item
        {"MTt", false, "S.."},      // a marker whose paragraph ends at once
        {"MBt", false, "S.."},      // a marker whose line ends at once
        {"LMxt", false, "..S."},
        {"Ttx", true, "..."},
        {"TtMT", true, "...."},
    };
    fmx::TBitmap screen{10, 10};
    for (const auto& c : cases) {
        TDoc doc(false);
        doc.Canvas = screen.Canvas();
        doc.Build(c.Items);
        if (c.ShowHidden) doc.Options.Include(rvoShowHiddenText);
        ASSERT_EQ(Skips(doc), c.Want) << c.Items;
        std::vector<bool> lineStarts;
        for (Integer i = 0; i < doc.ItemCount(); ++i) lineStarts.push_back(doc.IsNonHiddenFromNewLine(i));
        doc.Format(false, false, nullptr);
        for (Integer i = 0; i < doc.ItemCount(); ++i) {
            const Integer d = doc.GetItem(i)->DrawItemNo;
            if (c.Want[i] == 'S') {
                EXPECT_EQ(d, -1) << c.Items << " item " << i;
                continue;
            }
            ASSERT_GE(d, 0) << c.Items << " item " << i;
            EXPECT_EQ(doc.DrawItems->Get(d)->FromNewLine, lineStarts[size_t(i)]) << c.Items << " item " << i;
        }
    }
    // Decided for each pass: a tab hidden after a pass is skipped at the next one, and shown
    // again it comes back.
    TDoc doc(false);
    doc.Canvas = screen.Canvas();
    doc.Build("Tto");
    auto* tab = dynamic_cast<TRVNonTextItemInfo*>(doc.GetItem(2));
    ASSERT_NE(tab, nullptr);
    for (const bool hidden : {false, true, false}) {
        tab->Hidden = hidden;
        doc.Format(false, false, nullptr);
        EXPECT_EQ(doc.GetItem(2)->DrawItemNo < 0, hidden);
        EXPECT_EQ(doc.DrawItems->Count(), hidden ? 2 : 3);
    }
}

// A pass finishes each line in the displayed paragraph the rules give outside a pass (its
// alignment shows it here: paragraph style 1 is right-aligned), also for lines after line
// breaks and full-width items, and again at the next pass after the paragraphs changed.
TEST(FmtHidden, APassAlignsEachLineAsItsDisplayedParagraph) {
    fmx::TBitmap screen{10, 10};
    TDoc doc(false);
    doc.Canvas = screen.Canvas();
    TRVStyle* style = doc.GetRVStyle();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    style->ParaStyles()->Items(1)->SetAlignment(rvaRight);
    doc.Build("T1t1B1t1T0t0L0t0t0T1t1t1B1t1");
    for (const int pass : {0, 1}) {
        if (pass == 1)
            for (const Integer i : {0, 1, 2, 3}) doc.GetItem(i)->ParaNo = 0;  // the first paragraph left-aligned
        std::vector<Integer> paras;
        for (Integer i = 0; i < doc.ItemCount(); ++i) paras.push_back(doc.GetNonHiddenParaNo(i));
        doc.Format(false, false, nullptr);
        const Integer n = doc.DrawItems->Count();
        for (Integer first = 0; first < n;) {
            Integer last = first;
            while (last + 1 < n && !doc.DrawItems->Get(last + 1)->FromNewLine) ++last;
            const TRVDrawLineInfo* a = doc.DrawItems->Get(first);
            const TRVDrawLineInfo* b = doc.DrawItems->Get(last);
            if (!doc.GetItem(a->ItemNo)->GetBoolValue(rvbpFullWidth)) {
                if (paras[size_t(a->ItemNo)] == 1)
                    EXPECT_FLOAT_EQ(b->Left + b->Width, TRVCoord(doc.LeftMargin) + doc.TextWidth)
                        << "pass " << pass << " item " << a->ItemNo;
                else
                    EXPECT_FLOAT_EQ(a->Left, TRVCoord(doc.LeftMargin)) << "pass " << pass << " item " << a->ItemNo;
            }
            first = last + 1;
        }
    }
}

TEST(FmtHidden, ObjectTestHasNoMarkerRule) {
    TDoc doc;
    doc.Build("Mhx");
    EXPECT_FALSE(doc.IsItemObjectHidden(doc.GetItem(0)));  // the marker itself is not hidden
    EXPECT_TRUE(doc.IsItemObjectHidden(doc.GetItem(1)));
    EXPECT_TRUE(doc.IsItemObjectHidden(doc.GetItem(2)));
    doc.Options.Include(rvoShowHiddenText);
    EXPECT_FALSE(doc.IsItemObjectHidden(doc.GetItem(1)));
    EXPECT_FALSE(doc.IsItemObjectHidden(doc.GetItem(2)));
}

TEST(FmtHidden, HiddenUpToLineEnd) {
    TDoc doc;
    doc.Build("ThxBhtMh");
    // items: 0 T, 1 h, 2 x, 3 B, 4 h, 5 t, 6 M, 7 h
    EXPECT_FALSE(doc.IsHiddenUpToLineEnd(0));
    EXPECT_TRUE(doc.IsHiddenUpToLineEnd(1));
    EXPECT_TRUE(doc.IsHiddenUpToLineEnd(2));
    EXPECT_FALSE(doc.IsHiddenUpToLineEnd(4));  // shown text follows on the line
    EXPECT_TRUE(doc.IsHiddenUpToLineEnd(6));   // a marker with a hidden line
    EXPECT_TRUE(doc.IsHiddenUpToLineEnd(7));
    doc.Options.Include(rvoShowHiddenText);
    EXPECT_FALSE(doc.IsHiddenUpToLineEnd(1));
}

TEST(FmtHidden, SpecialCharactersShown) {
    TDoc doc;
    EXPECT_FALSE(doc.AreSpecialCharactersShown());
    doc.Options.Include(rvoShowSpecialCharacters);
    EXPECT_TRUE(doc.AreSpecialCharactersShown());
    doc.State.Include(rvstNoSpecialCharacters);
    EXPECT_FALSE(doc.AreSpecialCharactersShown());
}

TEST(FmtHidden, NeighbourQueries) {
    TDoc doc;
    doc.Build("hThth");  // 0 h, 1 T, 2 h, 3 t, 4 h
    EXPECT_EQ(doc.GetFirstNonHiddenItemNo(), 1);
    EXPECT_EQ(doc.GetLastNonHiddenItemNo(), 3);
    EXPECT_EQ(doc.GetPrevNonHiddenItemNo(3), 1);
    EXPECT_EQ(doc.GetPrevNonHiddenItemNo(1), -1);
    EXPECT_EQ(doc.GetNextNonHiddenItemNo(1), 3);
    EXPECT_EQ(doc.GetNextNonHiddenItemNo(3), -1);
    doc.Options.Include(rvoShowHiddenText);
    EXPECT_EQ(doc.GetFirstNonHiddenItemNo(), 0);
    EXPECT_EQ(doc.GetLastNonHiddenItemNo(), 4);
    EXPECT_EQ(doc.GetPrevNonHiddenItemNo(3), 2);

    TDoc hiddenOnly;
    hiddenOnly.Build("Mh");
    EXPECT_EQ(hiddenOnly.GetFirstNonHiddenItemNo(), -1);
    EXPECT_EQ(hiddenOnly.GetLastNonHiddenItemNo(), -1);
    TDoc empty;
    EXPECT_EQ(empty.GetFirstNonHiddenItemNo(), -1);
    EXPECT_EQ(empty.GetLastNonHiddenItemNo(), -1);
}

TEST(FmtHidden, DisplayedParagraphAndLineStarts) {
    const struct {
        const char* Items;
        Integer ItemNo;
        bool ParaStart, LineStart;
    } cases[] = {
        {"Tt", 1, false, false},
        {"TH2t2", 2, true, true},     // the item after the shown one starts a paragraph
        {"Thh", 2, false, false},     // hidden, not a raw start
        {"ThHht", 4, false, false},   // the item after the shown one continues its line
        {"Tbt", 2, false, true},      // a hidden line break: a line start, not a paragraph start
        {"Hht", 2, true, true},       // only skipped items before it
        {"Lt", 1, true, true},        // after a full-width item
        {"Mht", 2, false, false},     // the marker stays shown and is the item before
        {"TH", 1, true, true},        // a raw paragraph start counts even when hidden
    };
    for (const auto& c : cases) {
        TDoc doc;
        doc.Build(c.Items);
        EXPECT_EQ(doc.IsNonHiddenParaStart(c.ItemNo), c.ParaStart) << c.Items;
        EXPECT_EQ(doc.IsNonHiddenFromNewLine(c.ItemNo), c.LineStart) << c.Items;
    }
    // With hidden text shown only the raw flags count.
    TDoc doc;
    doc.Build("TH2t2");
    doc.Options.Include(rvoShowHiddenText);
    EXPECT_FALSE(doc.IsNonHiddenParaStart(2));
}

TEST(FmtHidden, NextItemStarts) {
    TDoc doc;
    doc.Build("Tbtht");  // 0 T, 1 b, 2 t, 3 h, 4 t
    EXPECT_TRUE(doc.IsNextItemFromNewLine(0));   // the hidden line break before item 2
    EXPECT_FALSE(doc.IsNextItemParaStart(0));
    EXPECT_FALSE(doc.IsNextItemFromNewLine(2));
    EXPECT_TRUE(doc.IsNextItemFromNewLine(4));   // no next item
    EXPECT_TRUE(doc.IsNextItemParaStart(4));
    // Only the item right after the shown one decides: a hidden break behind another hidden
    // item does not start a line on screen.
    TDoc late;
    late.Build("Thbt");
    EXPECT_FALSE(late.IsNextItemFromNewLine(0));
}

TEST(FmtHidden, ParagraphStylesAsDisplayed) {
    // 0 T1, 1 h1, 2 H2, 3 h2, 4 t2: item 4 continues the paragraph of item 0 on screen.
    TDoc a;
    a.Build("T1h1H2h2t2");
    EXPECT_EQ(a.GetNonHiddenParaNo(4), 1);
    EXPECT_EQ(a.GetNonHiddenParaNoEx(4, 7), 7);  // the walk meets item 0, whose successor continues
    EXPECT_EQ(a.GetNonHiddenParaNo(2), 2);       // a skipped item keeps its own
    EXPECT_EQ(a.GetNonHiddenParaNoEx(2, 7), 2);
    EXPECT_EQ(a.GetNonHiddenParaStart(4), 2);    // walking back stops at the raw start of item 2
    a.Options.Include(rvoShowHiddenText);
    EXPECT_EQ(a.GetNonHiddenParaNo(4), 2);

    // 0 T1, 1 H2, 2 t2: the hidden item after the shown one starts a paragraph.
    TDoc b;
    b.Build("T1H2t2");
    EXPECT_EQ(b.GetNonHiddenParaNo(2), 2);
    EXPECT_EQ(b.GetNonHiddenParaNoEx(2, 7), 2);

    // 0 H2, 1 t2, 2 t3: preceded only by hidden items, the first shown item of the paragraph
    // gives the style.
    TDoc c;
    c.Build("H2t2t3");
    EXPECT_EQ(c.GetNonHiddenParaNo(2), 2);
    EXPECT_EQ(c.GetNonHiddenParaNoEx(2, 7), 7);
    EXPECT_EQ(c.GetNonHiddenParaNoEx(1, 7), 2);
    EXPECT_EQ(c.GetNonHiddenParaStart(2), 1);
    EXPECT_EQ(c.GetNonHiddenLineStart(2), 1);

    // A raw paragraph start keeps its own style.
    TDoc d;
    d.Build("T1h1T3");
    EXPECT_EQ(d.GetNonHiddenParaNo(2), 3);
    EXPECT_EQ(d.GetNonHiddenParaNoEx(2, 7), 3);
}

TEST(FmtHidden, ExpandToDisplayedParagraphsAndLines) {
    const struct {
        const char* Items;
        bool Lines;
        Integer Start, End, WantStart, WantEnd;
    } cases[] = {
        // 0 T, 1 t, 2 H, 3 t, 4 T, 5 t
        {"TtHtTt", false, 3, 3, 3, 3},
        {"TtHtTt", false, 1, 1, 0, 2},
        {"TtHtTt", false, 5, 5, 4, 5},
        {"TtHtTt", false, 2, 2, 0, 2},  // a skipped start moves back to a shown paragraph start
        // 0 T, 1 t, 2 b, 3 t, 4 B, 5 t
        {"TtbtBt", true, 3, 3, 3, 3},
        {"TtbtBt", true, 5, 5, 4, 5},
        {"TtbtBt", false, 3, 3, 0, 5},
        // 0 M, 1 h, 2 T, 3 h: the end takes the hidden tail of the last paragraph.
        {"MhTh", false, 2, 2, 2, 3},
    };
    for (const auto& c : cases) {
        TDoc doc;
        doc.Build(c.Items);
        Integer s = c.Start, e = c.End;
        if (c.Lines)
            doc.ExpandToNonHiddenLines(s, e);
        else
            doc.ExpandToNonHiddenParas(s, e);
        EXPECT_EQ(s, c.WantStart) << c.Items << " " << c.Start;
        EXPECT_EQ(e, c.WantEnd) << c.Items << " " << c.Start;
    }
}

TEST(FmtHidden, LongHiddenRunsStayLinear) {
    // 20000 paragraphs of a marker and hidden text, then one shown paragraph: every item is
    // asked once, as layout does; a walk per item over the run would take minutes here.
    TDoc doc;
    for (int i = 0; i < 20000; ++i) doc.Build("Mhh");
    doc.Build("Tt");
    const auto start = std::chrono::steady_clock::now();
    Integer skipped = 0;
    for (Integer i = 0; i < doc.ItemCount(); ++i) skipped += doc.IsItemSkippedAsHidden(i) ? 1 : 0;
    EXPECT_EQ(skipped, 60000);
    EXPECT_EQ(doc.GetFirstNonHiddenItemNo(), 60000);
    EXPECT_EQ(doc.GetPrevNonHiddenItemNo(60000), -1);
    Integer s = 60001, e = 60001;
    doc.ExpandToNonHiddenParas(s, e);
    EXPECT_EQ(s, 60000);
    EXPECT_EQ(e, 60001);
    doc.LayoutByItems();
    EXPECT_EQ(rvtest::DumpDrawItems(&doc),
        "L0 [0] item 60000 1+2 (0,0 20x10) para\n"
        "   [1] item 60001 1+2 (20,0 20x10)\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
