// Searching a formatted document: the string helpers (whole words, the last and overlapping
// occurrences), the start position, searching down and up, case, whole words at the search
// start, the multi-item collection (pieces across styled items and tabs, never across a line),
// tab items, hidden items, and the report through OnTextFound with its DoDefault.
#include "LineBreakTestUtil.h"
#include "SearchTestUtil.h"

using namespace searchtest;

namespace {

struct SearchDoc : ::testing::Test {
    TDoc Doc;
    TFoundLog Log;
    void SetUp() override {
        Log.Names.push_back({&Doc, "doc"});
        Log.Attach(Doc);
    }
    // Searches and answers the report, or "none"; a search that reports nothing must say false.
    std::string Find(const std::u16string& Str, const TOpts& o, Integer AStartItemNo = -1) {
        const size_t before = Log.Reports.size();
        const bool r = Search(Doc, Str, o, AStartItemNo);
        EXPECT_EQ(r, Log.Reports.size() > before) << rtl::ToUTF8(Str);
        return Log.Reports.size() > before ? Log.Last() : "none";
    }
};

}  // namespace

// ================================================================ string helpers

TEST(SearchStrings, FindInStringTable) {
    TDoc doc;
    const struct {
        std::u16string Pattern, S;
        Integer From;
        bool WholeWord;
        Integer Want;
    } cases[] = {
        {u"ab", u"xxabyyab", 1, false, 3},
        {u"ab", u"xxabyyab", 4, false, 7},
        {u"ab", u"ab", 1, false, 1},
        {u"ab", u"a", 1, false, 0},       // longer than the text
        {u"ab", u"xab", 4, false, 0},     // From after the end
        {u"ab", u"xab", 3, false, 0},     // the rest is shorter than the pattern
        {u"ab", u"xab", 0, false, 0},     // no position 0
        {u"ab", u"", 1, false, 0},
        {u"cat", u"concat cat", 1, true, 8},
        {u"cat", u"cat", 1, true, 1},     // both ends of the text count as word bounds
        {u"cat", u"xcat", 2, true, 2},    // an occurrence at From is a word start
        {u"cat", u"xcat", 1, true, 0},
        {u"cat", u"cats cat", 1, true, 6},
        {u"cat", u"(cat),", 1, true, 2},  // the root properties' delimiters
        {u"cat", u"a\tcat\tb", 1, true, 3},  // TAB is always a delimiter
        {u"aa", u"aaa aa", 1, true, 5},
        // After a rejected occurrence the search goes on after its end: the occurrence at 4
        // overlaps the rejected one at 2 and is not looked at.
        {u"a a", u"ba a a", 1, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.SearchText_FindInString(c.Pattern, c.S, c.From, c.WholeWord), c.Want)
            << rtl::ToUTF8(c.Pattern) << " in " << rtl::ToUTF8(c.S) << " from " << c.From << " ww " << c.WholeWord;
}

TEST(SearchStrings, FindLastInStringTable) {
    TDoc doc;
    const struct {
        std::u16string Pattern, S;
        bool WholeWord;
        Integer Want;
    } cases[] = {
        {u"aa", u"aaaa", false, 3},  // overlapping occurrences count
        {u"ab", u"abab", false, 3},
        {u"aba", u"ababa", false, 3},
        {u"ab", u"xx", false, 0},
        {u"ab", u"", false, 0},
        {u"aa", u"aa aa", true, 4},
        {u"a", u"a ab a", true, 6},
        {u"a", u"a ab", true, 1},
        {u"ab", u"abab", true, 0},
        {u"aa", u"aaa", true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.SearchText_FindLastInString(c.Pattern, c.S, c.WholeWord), c.Want)
            << rtl::ToUTF8(c.Pattern) << " in " << rtl::ToUTF8(c.S) << " ww " << c.WholeWord;
}

TEST(SearchStrings, SurrogatesAndLongRepeats) {
    TDoc doc;
    // A supplementary character is two code units; positions count code units.
    const std::u16string s = u"a\U0001F600b\U0001F600";
    EXPECT_EQ(doc.SearchText_FindInString(u"\U0001F600", s, 1, false), 2);
    EXPECT_EQ(doc.SearchText_FindLastInString(u"\U0001F600", s, false), 5);
    // A pattern that almost matches everywhere: the answer must still be exact.
    std::u16string text(5000, u'a');
    text += u"b";
    EXPECT_EQ(doc.SearchText_FindInString(std::u16string(100, u'a') + u"b", text, 1, false), 4901);
    EXPECT_EQ(doc.SearchText_FindLastInString(std::u16string(100, u'a'), text, false), 4901);
}

// ================================================================ the table

// Down twice from the top of the view (a caret is no selection in a viewer) finds the next
// occurrence each time, from the active end of the last match; the third search finds nothing
// and leaves the selection alone.
TEST_F(SearchDoc, DownTwice) {
    Doc.AddText(u"the cat and the dog");
    Doc.LayoutByItems();
    Select(Doc, 0, 1, 0, 1);
    EXPECT_EQ(Find(u"the", {}), "doc 0:1-0:4");
    EXPECT_EQ(Sel(Doc), "0:1-0:4");
    EXPECT_EQ(Find(u"the", {}), "doc 0:13-0:16");
    EXPECT_EQ(Sel(Doc), "0:13-0:16");
    EXPECT_EQ(Find(u"the", {}), "none");
    EXPECT_EQ(Sel(Doc), "0:13-0:16");
}

// With SmartStart and a match selected, the next search starts one offset after the selection
// start and finds an overlapping occurrence; without it, the search starts at the active end.
TEST_F(SearchDoc, SmartStartFindsOverlappingOccurrences) {
    Doc.AddText(u"aaaaa");
    Doc.LayoutByItems();
    TOpts smart;
    smart.SmartStart = true;
    const struct {
        TOpts O;
        std::string Want;
    } cases[] = {
        {smart, "doc 0:2-0:4"},
        {{}, "doc 0:3-0:5"},
    };
    for (const auto& c : cases) {
        Select(Doc, 0, 1, 0, 3);
        EXPECT_EQ(Find(u"aa", c.O), c.Want) << c.O.SmartStart;
    }
    // Going up with SmartStart: one offset back from the selection end.
    TOpts up = Up();
    up.SmartStart = true;
    Select(Doc, 0, 3, 0, 5);
    EXPECT_EQ(Find(u"aa", up), "doc 0:2-0:4 inv");
}

// Going up from inside a word finds occurrences before the active end, and the match is
// selected inverted: the anchor at its end, the active end at its start, where the next search
// up continues.
TEST_F(SearchDoc, UpLeavesTheActiveEndAtTheMatchStart) {
    Doc.AddText(u"abc abc abc");
    Doc.LayoutByItems();
    Select(Doc, 0, 9, 0, 10);  // "a" of the third "abc": the active end is inside the word
    EXPECT_EQ(Find(u"abc", Up()), "doc 0:5-0:8 inv");
    EXPECT_EQ(Sel(Doc), "0:8-0:5");
    EXPECT_FALSE(Doc.IsSelectionForward());
    EXPECT_EQ(Find(u"abc", Up()), "doc 0:1-0:4 inv");
    EXPECT_EQ(Find(u"abc", Up()), "none");
}

// WholeWord: an occurrence that begins exactly at the search start counts as a word start,
// whatever precedes it; elsewhere the character before must be a delimiter.
TEST_F(SearchDoc, WholeWordAtTheStartPosition) {
    Doc.AddText(u"xcat cats cat");
    Doc.LayoutByItems();
    TOpts ww;
    ww.WholeWord = true;
    // The search starts at the active end of a one-character selection (-1: no selection, the
    // first visible item).
    const struct {
        Integer Start;
        std::string Want;
    } cases[] = {
        {2, "doc 0:2-0:5"},    // after "x": "cat" starts at the search start
        {-1, "doc 0:11-0:14"}, // "xcat" and "cats" are no whole words
        {6, "doc 0:11-0:14"},
        {7, "doc 0:11-0:14"},  // "ats": not the pattern; "cat" at 11
    };
    for (const auto& c : cases) {
        if (c.Start < 0)
            Select(Doc, -1, 0, -1, 0);
        else
            Select(Doc, 0, c.Start - 1, 0, c.Start);
        EXPECT_EQ(Find(u"cat", ww), c.Want) << c.Start;
    }
    // Going up, the text before the caret ends at the caret: "xca|t" has no whole "ca" there
    // since "xca" does not start at a delimiter; "cat" before offset 5 is not a whole word.
    TOpts wwUp = Up();
    wwUp.WholeWord = true;
    Select(Doc, 0, 4, 0, 5);
    EXPECT_EQ(Find(u"cat", wwUp), "none");
}

// A word split over two items of different styles on one line is found only with MultiItem,
// and is selected across both items; never across a line break or a paragraph boundary.
TEST_F(SearchDoc, MultiItemAcrossStyledItemsButNotAcrossLines) {
    const Integer bold = Doc.AddTextStyle({});
    Doc.AddText(u"say hel");                              // 0
    Doc.AddText(u"lo now", bold, TRVTestStart::Same);     // 1
    Doc.AddText(u"wor", 0, TRVTestStart::Para);           // 2
    Doc.AddText(u"ld", bold, TRVTestStart::Line);         // 3: a new line of the paragraph
    Doc.AddText(u"pea", 0, TRVTestStart::Para);           // 4
    Doc.AddText(u"ce", bold, TRVTestStart::Para);         // 5: a new paragraph
    Doc.LayoutByItems();
    TOpts multi;
    multi.MultiItem = true;
    TOpts multiUp = Up();
    multiUp.MultiItem = true;
    TOpts fromStart;
    fromStart.FromStart = true;
    multi.FromStart = true;
    TOpts multiUpFromStart = multiUp;
    multiUpFromStart.FromStart = true;
    const struct {
        std::u16string Str;
        TOpts O;
        std::string Want;
    } cases[] = {
        {u"hello", fromStart, "none"},
        {u"hello", multi, "doc 0:5-1:3"},
        {u"hello", multiUpFromStart, "doc 0:5-1:3 inv"},
        {u"world", multi, "none"},
        {u"world", multiUpFromStart, "none"},
        {u"peace", multi, "none"},
        {u"lo now", multi, "doc 1:1-1:7"},   // inside one item of the collection
        {u"say", multi, "doc 0:1-0:4"},
        {u"ld", multiUpFromStart, "doc 3:1-3:3 inv"},
    };
    for (const auto& c : cases) {
        Select(Doc, -1, 0, -1, 0);
        EXPECT_EQ(Find(c.Str, c.O), c.Want) << rtl::ToUTF8(c.Str) << " down " << c.O.Down;
    }
    EXPECT_EQ(Sel(Doc), "3:3-3:1");
}

// The collection starts at the search start inside the first item (going down) and ends at it
// (going up); positions map back into the items.
TEST_F(SearchDoc, MultiItemFromInsideTheFirstItem) {
    Doc.AddText(u"xabx");
    Doc.AddText(u"cdx", Doc.AddTextStyle({}), TRVTestStart::Same);
    Doc.LayoutByItems();
    TOpts multi;
    multi.MultiItem = true;
    Select(Doc, 0, 1, 0, 2);
    EXPECT_EQ(Find(u"bxc", multi), "doc 0:3-1:2");
    Select(Doc, 0, 3, 0, 4);  // after "xab": the first "x" is behind the start
    EXPECT_EQ(Find(u"xc", multi), "doc 0:4-1:2");
    Select(Doc, 0, 4, 0, 5);
    EXPECT_EQ(Find(u"xc", multi), "none");
    TOpts multiUp = Up();
    multiUp.MultiItem = true;
    Select(Doc, 1, 2, 1, 3);  // the active end before the last "x"
    EXPECT_EQ(Find(u"bxcd", multiUp), "doc 0:3-1:3 inv");
    Select(Doc, 1, 1, 1, 2);
    EXPECT_EQ(Find(u"bxcd", multiUp), "none");
}

// Tab items are one TAB in the collection; a range that starts or ends on a tab maps to the
// tab's offsets 0 and 1, also when the collection begins with the tab.
TEST_F(SearchDoc, MultiItemWithTabs) {
    Doc.AddText(u"ab");                            // 0
    Doc.AddTab(false, TRVTestStart::Same);         // 1
    Doc.AddText(u"cd", 0, TRVTestStart::Same);     // 2
    Doc.AddTab(false, TRVTestStart::Para);         // 3: starts a paragraph
    Doc.AddText(u"ef", 0, TRVTestStart::Same);     // 4
    Doc.AddTab(false, TRVTestStart::Same);         // 5
    Doc.LayoutByItems();
    TOpts multi;
    multi.MultiItem = true;
    multi.FromStart = true;
    TOpts multiUp = Up();
    multiUp.MultiItem = true;
    multiUp.FromStart = true;
    const struct {
        std::u16string Str;
        TOpts O;
        std::string Want;
    } cases[] = {
        {u"b\tc", multi, "doc 0:2-2:2"},
        {u"b\tc", multiUp, "doc 0:2-2:2 inv"},
        {u"\tc", multi, "doc 1:0-2:2"},
        {u"b\t", multi, "doc 0:2-1:1"},
        {u"\te", multi, "doc 3:0-4:2"},        // the collection begins with the tab
        {u"\te", multiUp, "doc 3:0-4:2 inv"},
        {u"f\t", multiUp, "doc 4:2-5:1 inv"},
        {u"\tef\t", multi, "doc 3:0-5:1"},
        {u"d\te", multi, "none"},              // across the paragraph start
    };
    for (const auto& c : cases) EXPECT_EQ(Find(c.Str, c.O), c.Want) << rtl::ToUTF8(c.Str) << " down " << c.O.Down;
}

// A pattern that is exactly one TAB finds tab items, one after the other going down and up;
// a found tab is not found again.
TEST_F(SearchDoc, OneTabPatternFindsTabItems) {
    Doc.AddText(u"a\tb");                          // 0: a TAB character inside text
    Doc.AddTab(false, TRVTestStart::Same);         // 1
    Doc.AddText(u"c", 0, TRVTestStart::Same);      // 2
    Doc.AddTab(false, TRVTestStart::Same);         // 3
    Doc.LayoutByItems();
    Select(Doc, 0, 3, 0, 4);
    EXPECT_EQ(Find(u"\t", {}), "doc 1:0-1:1");
    EXPECT_EQ(Sel(Doc), "1:0-1:1");
    EXPECT_EQ(Find(u"\t", {}), "doc 3:0-3:1");
    EXPECT_EQ(Find(u"\t", {}), "none");
    // Going up from the active end after the selected tab finds that tab (it lies before the
    // start), then the earlier ones.
    EXPECT_EQ(Find(u"\t", Up()), "doc 3:0-3:1 inv");
    EXPECT_EQ(Sel(Doc), "3:1-3:0");
    EXPECT_EQ(Find(u"\t", Up()), "doc 1:0-1:1 inv");
    EXPECT_EQ(Find(u"\t", Up()), "doc 0:2-0:3 inv");  // the TAB character of the text
    TOpts fromStart;
    fromStart.FromStart = true;
    EXPECT_EQ(Find(u"\t", fromStart), "doc 0:2-0:3");
    // Two TABs are no tab item.
    EXPECT_EQ(Find(u"\t\t", fromStart), "none");
}

// A handler that clears DoDefault gets the match, the selection stays, the search says true.
TEST_F(SearchDoc, DoDefaultFalseKeepsTheSelection) {
    Doc.AddText(u"one two");
    Doc.LayoutByItems();
    Select(Doc, 0, 1, 0, 2);
    Doc.Events.clear();
    Log.Accept = false;
    EXPECT_TRUE(Search(Doc, u"TWO", {}));
    EXPECT_EQ(Log.Last(), "doc 0:5-0:8");
    EXPECT_EQ(rtl::ToUTF8(Log.LastText), "TWO");  // the string as the caller gave it
    EXPECT_EQ(Sel(Doc), "0:1-0:2");
    EXPECT_EQ(Doc.EventsText(), "");
    Log.Accept = true;
    EXPECT_TRUE(Search(Doc, u"TWO", {}));
    EXPECT_EQ(Sel(Doc), "0:5-0:8");
    EXPECT_EQ(Doc.EventsText(), "beforeselchange; onselection scroll; resetani; select");
}

// ================================================================ options and start rules

TEST_F(SearchDoc, MatchCase) {
    Doc.AddText(u"Straße STRASSE straße");
    Doc.LayoutByItems();
    TOpts fromStart;
    fromStart.FromStart = true;
    TOpts mc = fromStart;
    mc.MatchCase = true;
    EXPECT_EQ(Find(u"straße", fromStart), "doc 0:1-0:7");
    EXPECT_EQ(Find(u"straße", mc), "doc 0:16-0:22");
    EXPECT_EQ(Find(u"STRAßE", mc), "none");
    // Case mapping keeps the length: positions stay those of the original text.
    EXPECT_EQ(Find(u"ÄÖ", fromStart), "none");
    Doc.AddText(u"xäöy", 0, TRVTestStart::Para);
    Doc.LayoutByItems();
    EXPECT_EQ(Find(u"ÄÖ", fromStart), "doc 1:2-1:4");
}

TEST_F(SearchDoc, EmptyPatternOrDocument) {
    EXPECT_EQ(Find(u"a", {}), "none");
    Doc.AddText(u"abc");
    Doc.LayoutByItems();
    EXPECT_EQ(Find(u"", {}), "none");
    EXPECT_EQ(Find(u"abcd", {}), "none");
}

// Without a selection the search begins at the first (last) item visible on the screen; with
// FromStart at the first (last) shown item; a position past an item's end is clamped.
TEST_F(SearchDoc, StartPositions) {
    Doc.AddText(u"ab");                        // 0
    Doc.AddText(u"ab", 0, TRVTestStart::Para); // 1
    Doc.AddText(u"ab", Doc.Hidden, TRVTestStart::Para);  // 2: hidden
    Doc.LayoutByItems();
    Integer strt = -5, offs = -5;
    Doc.SrchStart(true, true, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:1-0:1");
    Doc.SrchStart(false, true, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "1:4-1:4");  // last shown item, last offset plus 1
    Doc.SrchStart(true, false, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:1-0:1");  // first visible
    Doc.SrchStart(false, false, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "1:4-1:4");  // last visible
    EXPECT_EQ(Find(u"ab", Up()), "doc 1:1-1:3 inv");
    Select(Doc, 0, 2, 0, 2);  // a caret is no selection: the first visible item
    Doc.SrchStart(true, false, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:1-0:1");
    Select(Doc, 1, 1, 0, 2);  // a backward selection: the active end is 0:2
    Doc.SrchStart(true, false, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:2-0:2");
    Doc.SrchStart(true, false, true, false, strt, offs);  // SmartStart: the normalised start + 1
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:3-0:3");
    Select(Doc, 0, 3, 1, 1);  // at the end of item 0: the next item at its first offset plus 1
    Doc.SrchStart(true, false, true, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "1:2-1:2");
    Doc.SrchStart(false, false, true, false, strt, offs);  // the end at the start of item 1
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:2-0:2");
}

// The end of one draw item and the start of the next one on the same line are one caret
// position, no selection; the end of a line and the start of the next line are a selection.
TEST_F(SearchDoc, EmptyRangesAreNoStart) {
    Doc.AddText(u"ab");                          // 0
    Doc.AddText(u"ab", 0, TRVTestStart::Same);   // 1
    Doc.AddText(u"ab", 0, TRVTestStart::Para);   // 2
    Doc.LayoutByItems();
    Integer strt = -5, offs = -5;
    Select(Doc, 0, 3, 1, 1);
    Doc.SrchStart(true, false, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "0:1-0:1");  // the first visible item
    Select(Doc, 1, 3, 2, 1);
    Doc.SrchStart(true, false, false, false, strt, offs);
    EXPECT_EQ(Range(strt, offs, strt, offs), "2:1-2:1");  // the active end
}

// FromStored resumes at the stored result of this document (its end; SmartStart: one offset
// after its normalised start) and beats the selection.
TEST_F(SearchDoc, FromStoredInThisDocument) {
    Doc.AddText(u"aaaaaa");
    Doc.LayoutByItems();
    Select(Doc, 0, 1, 0, 1);
    Doc.Props.StoreSearchResult(&Doc, 0, 2, 0, 4, false);
    TOpts stored;
    stored.FromStored = true;
    EXPECT_EQ(Find(u"aa", stored), "doc 0:4-0:6");
    Doc.Props.StoreSearchResult(&Doc, 0, 2, 0, 4, false);
    stored.SmartStart = true;
    EXPECT_EQ(Find(u"aa", stored), "doc 0:3-0:5");
    // A stored result of an unrelated document is no start: the selection is.
    TDoc other;
    Doc.Props.StoreSearchResult(&other, 0, 2, 0, 4, false);
    Select(Doc, 0, 1, 0, 1);
    stored.SmartStart = false;
    EXPECT_EQ(Find(u"aa", stored), "doc 0:1-0:3");
    // A stale stored result outside the items finds nothing and reads nothing.
    Doc.Props.StoreSearchResult(&Doc, 7, 2, 9, 40, false);
    EXPECT_EQ(Find(u"aa", stored), "none");
    Doc.Props.StoreSearchResult(&Doc, 0, 2, 0, 40, false);
    EXPECT_EQ(Find(u"aa", stored), "none");
    EXPECT_EQ(Find(u"aa", Up()), "doc 0:1-0:3 inv");
}

// Hidden items are skipped unless hidden text is shown; the collection closes over them.
TEST_F(SearchDoc, HiddenItems) {
    Doc.AddText(u"ab");                                    // 0
    Doc.AddText(u"zz", Doc.Hidden, TRVTestStart::Same);    // 1
    Doc.AddText(u"cd", 0, TRVTestStart::Same);             // 2
    Doc.LayoutByItems();
    TOpts o;
    o.FromStart = true;
    TOpts multi = o;
    multi.MultiItem = true;
    EXPECT_EQ(Find(u"zz", o), "none");
    EXPECT_EQ(Find(u"bc", multi), "doc 0:2-2:2");
    Doc.Options.Include(rvoShowHiddenText);
    Doc.LayoutByItems();
    EXPECT_EQ(Find(u"zz", o), "doc 1:1-1:3");
    EXPECT_EQ(Find(u"bc", multi), "none");
    EXPECT_EQ(Find(u"bzzc", multi), "doc 0:2-2:2");
}

// Non-text items other than tabs close the collection; a start right after a non-text item
// does not find it again.
TEST_F(SearchDoc, NonTextItemsSplitTheCollection) {
    Doc.AddText(u"ab");                   // 0
    auto* box = new lbtest::TBoxItem(&Doc);
    box->SetSameAsPrev(true);
    Doc.AddItemAsIs(u"", box);            // 1
    Doc.AddText(u"cd", 0, TRVTestStart::Same);  // 2
    Doc.LayoutByItems();
    TOpts multi;
    multi.MultiItem = true;
    multi.FromStart = true;
    EXPECT_EQ(Find(u"bc", multi), "none");
    EXPECT_EQ(Find(u"cd", multi), "doc 2:1-2:3");
    TOpts multiUp = Up();
    multiUp.MultiItem = true;
    multiUp.FromStart = true;
    EXPECT_EQ(Find(u"ab", multiUp), "doc 0:1-0:3 inv");
}

// AStartItemNo >= 0 begins with the item after (before) it.
TEST_F(SearchDoc, StartItemNo) {
    Doc.AddText(u"ab");
    Doc.AddText(u"ab", 0, TRVTestStart::Para);
    Doc.AddText(u"ab", 0, TRVTestStart::Para);
    Doc.LayoutByItems();
    EXPECT_EQ(Find(u"ab", {}, 0), "doc 1:1-1:3");
    EXPECT_EQ(Find(u"ab", Up(), 2), "doc 1:1-1:3 inv");
    EXPECT_EQ(Find(u"ab", {}, 2), "none");
    EXPECT_EQ(Find(u"ab", Up(), 0), "none");
    EXPECT_EQ(Find(u"ab", {}, 9), "none");
}

// The match is scrolled into view by the box of the anchor's draw item.
TEST_F(SearchDoc, ScrollsTheAnchorIntoView) {
    for (int i = 0; i < 60; ++i) Doc.AddText(i == 50 ? u"needle" : u"hay");
    Doc.LayoutByItems();  // item i on line i, 10 high
    Doc.Height = 100;
    Select(Doc, 0, 1, 0, 1);
    Doc.Events.clear();
    EXPECT_EQ(Find(u"needle", {}), "doc 50:1-50:7");
    EXPECT_EQ(Doc.EventsText(), "beforeselchange; scrollto 420 redraw; onselection scroll; resetani; select");
}
