// The layout check: each rule's violation, laid out by hand, is named with its draw item; what
// the rules allow (a trimmed space at a wrap, a word or a picture wider than the line, a hidden
// item without draw items) passes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layout/fmxRVLayoutCheck.h"
#include "support/RVTestFormattedData.h"

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

namespace {

// The reason part of a message (after the description of the draw item); the whole message
// when it names no draw item.
std::string Reason(const std::string& Message) {
    // The description ends either in a closing bracket or, for a draw item with text, in the
    // quoted text, so two separators are tried. Both are three characters long, hence the +3. A
    // reason that itself contains a colon, such as "out of order: the draw items", survives
    // because no bracket or quote stands before that colon.
    const size_t at = Message.rfind("): ");
    if (at != std::string::npos) return Message.substr(at + 3);
    const size_t text = Message.rfind("\": ");
    return text == std::string::npos ? Message : Message.substr(text + 3);
}

struct TCase {
    const char* Name;
    std::function<void(TRVTestFormattedData&)> Build;  // items, then Layout, then any tweak
    std::string Reason;                                 // empty: no violation
};

}  // namespace

TEST(LayoutCheck, EachRuleNamesItsFirstViolation) {
    const TCase cases[] = {
        {"two paragraphs, one line each",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abc");
                d.AddText(u"de");
                d.Layout("0 | 1");
            },
            ""},
        {"a text item wrapped into pieces",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abcdef");
                d.Layout("0:1+2 | 0:3+3 | 0:6+1");
            },
            ""},
        {"a space where a line wraps belongs to no line",
            [](TRVTestFormattedData& d) {
                d.AddText(u"ab cd ");
                d.AddText(u"x");
                // Two spaces are left out here: position 3, between the pieces "ab" and "cd", and
                // position 6, after the last piece and before the next paragraph.
                d.Layout("0:1+2 | 0:4+2 | 1");
            },
            ""},
        {"without trimming the space must be on a line",
            [](TRVTestFormattedData& d) {
                d.AddText(u"ab cd");
                d.Layout("0:1+2 | 0:4+2");
                // The loop turns trimming on before Build runs, so this case has to take it off
                // again. The gap at position 3 then counts as a violation.
                TRVFlags f = d.GetFlags();
                f.Exclude(rvflTrim);
                d.SetFlags(f);
            },
            "characters 3..3 are on no draw item"},
        {"a dropped character that is no space",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abcd");
                d.Layout("0:1+2 | 0:4+1");
            },
            "characters 3..3 are on no draw item"},
        {"two pieces share a character",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abcd");
                // The first piece covers 1..2 and the second starts at 2, so the "b" would be
                // drawn twice.
                d.Layout("0:1+2 | 0:2+3");
            },
            "it repeats characters from 2 (covered up to 2)"},
        {"the end of the text on no draw item",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abc");
                // This gap lies after the last piece, where no later piece reveals it, and its
                // message has its own wording.
                d.Layout("0:1+2");
            },
            "the item's characters 3..3 are on no draw item"},
        {"a space dropped in the middle of a line",
            [](TRVTestFormattedData& d) {
                d.AddText(u"ab cd");
                // There is no bar between the pieces, so the missing space is not at a wrap and
                // trimming does not excuse it.
                d.Layout("0:1+2 0:4+2");
            },
            "characters 3..3 are on no draw item"},
        {"an item without draw items",
            [](TRVTestFormattedData& d) {
                d.AddText(u"a");
                d.AddText(u"b");
                d.Layout("0");
            },
            "item 1 is shown but has no draw item (the last draw item is of item 0)"},
        {"a hidden item needs none",
            [](TRVTestFormattedData& d) {
                d.AddText(u"a");
                d.AddTab(true);
                // Same keeps the item in the paragraph of the one before; without it the text
                // would start a new paragraph and could not share a line.
                d.AddText(u"b", 0, TRVTestStart::Same);
                d.Layout("0 2");
            },
            ""},
        {"items out of order",
            [](TRVTestFormattedData& d) {
                d.AddText(u"a");
                d.AddText(u"b", 0, TRVTestStart::Same);
                d.Layout("1 0");
            },
            "item 0 is shown but has no draw item before it"},
        {"an item's draw items apart",
            [](TRVTestFormattedData& d) {
                d.AddText(u"ab");
                d.AddText(u"c", 0, TRVTestStart::Same);
                // Item 0 continues on the second line after item 1 has been drawn, although its
                // characters are covered in full.
                d.Layout("0:1+1 1 | 0:2+1");
            },
            "out of order: the draw items of item 0 are not next to each other, or come after a later item's"},
        {"a non-text item in two draw items",
            [](TRVTestFormattedData& d) {
                d.AddText(u"a");
                d.AddTab(false);
                d.Layout("0 1 | 1");
            },
            "a non-text item has 2 draw items"},
        {"a DrawItemNo that is not the first draw item",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abc");
                d.Layout("0:1+1 | 0:2+2");
                // The tweak follows Layout, which has placed the pieces as draw items 0 and 1, so
                // 0 would be the right value.
                d.GetItem(0)->DrawItemNo = 1;
            },
            "it is the first draw item of its item, whose DrawItemNo is 1"},
        {"the first draw item does not start a line",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abc");
                d.Layout("0");
                d.DrawItems->Get(0)->FromNewLine = false;
            },
            "the first draw item does not start a line"},
        {"a line above the line before",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abc");
                d.AddText(u"de");
                d.Layout("0 | 1");
                d.DrawItems->Get(1)->Top = -5;
            },
            "its line's top -5 is above the top 0 of the line before"},
        {"a line with a break opportunity wider than the document",
            [](TRVTestFormattedData& d) {
                d.AddText(u"ab cdef");
                d.Layout("0");
                // Seven characters end at 70, past 50, and the space at position 3 offers a place
                // to wrap.
                d.DocumentWidth = d.TextWidth = 50;
            },
            "it ends at 70, past the right edge 50 of the text area (DocumentWidth 50, TextWidth 50, left margin "
            "0), and it could be cut"},
        {"a word wider than the line cannot be cut",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abcdefg  ");
                d.Layout("0");
                // The only spaces are at the end, so wrapping there would not shorten the word,
                // which alone takes 70.
                d.DocumentWidth = d.TextWidth = 50;
            },
            ""},
        {"nor can a non-text item, nor what follows it on its line",
            [](TRVTestFormattedData& d) {
                d.AddText(u"abcd");
                d.AddTab(false);
                d.AddText(u"x y", 0, TRVTestStart::Same);
                d.Layout("0 1 2");
                // The first text ends at 40 and fits. The space in "x y" would be a break
                // opportunity, but it comes after the tab.
                d.DocumentWidth = d.TextWidth = 50;
            },
            ""},
        {"a line that passes only its text width stays inside the document width",
            [](TRVTestFormattedData& d) {
                d.AddText(u"ab cd");
                d.Layout("0");
                d.DocumentWidth = 50;
                // The line ends at 50, which passes TextWidth but only reaches DocumentWidth, so
                // the wider of the two limits decides.
                d.TextWidth = 40;
            },
            ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVTestFormattedData d;
        // Trimming is set before Build so that a case can still switch it off.
        TRVFlags f = d.GetFlags();
        f.Include(rvflTrim);
        d.SetFlags(f);
        c.Build(d);
        const std::string message = RVCheckLayout(d, TRVLayoutCheckArea{});
        // A case that expects no violation fails on any message, and the full text is printed
        // because Reason drops the draw item.
        EXPECT_EQ(message.empty() ? "" : Reason(message), c.Reason) << message;
    }
}

// The message names the draw item, its item and its text before the reason.
TEST(LayoutCheck, TheMessageDescribesTheDrawItem) {
    TRVTestFormattedData d;
    d.AddText(u"abcd");
    d.Layout("0:1+2 | 0:4+1");
    // The draw item number counts from 0 while Offs counts from 1, and the quoted text is the
    // whole item's, not just the piece "d".
    EXPECT_EQ(RVCheckLayout(d, TRVLayoutCheckArea{}),
        "draw item 1 of 2 (item 0, Offs 4, TextLength 1, Left 0, Width 10, Top 10) text \"abcd\": characters "
        "3..3 are on no draw item");
}

// A negative right indent moves the right edge into the margin; the left margin moves it too.
TEST(LayoutCheck, TheRightEdgeFollowsTheMarginAndANegativeRightIndent) {
    TRVTestFormattedData d;
    d.AddText(u"ab cdef");
    d.Layout("0");
    d.DocumentWidth = d.TextWidth = 50;
    TRVLayoutCheckArea area;
    EXPECT_NE(RVCheckLayout(d, area), "");
    area.LeftMargin = 20;  // the text area ends at 70 now
    d.DrawItems->Get(0)->Left = 0;
    // The line still ends at 70, and touching the edge is allowed.
    EXPECT_EQ(RVCheckLayout(d, area), "");
    // The margin goes back to 0 so that the indent alone has to move the edge, from 50 to 70.
    area.LeftMargin = 0;
    d.GetRVStyle()->ParaStyles()->Items(0)->SetRightIndent(-20);
    EXPECT_EQ(RVCheckLayout(d, area), "");
}

// The switch: off, nothing is checked; on, the handler hears the first violation.
TEST(LayoutCheck, TheSwitchAndTheHandler) {
    TRVTestFormattedData d;
    d.AddText(u"abcd");
    // Characters 3..4 are left out on purpose, so the handler has something to hear once the
    // switch is on.
    d.Layout("0:1+2");
    std::string heard;
    // The handler holds a reference to the local string, so the old one must be put back before
    // this test returns.
    TRVLayoutCheckHandler old = RVSetLayoutCheckHandler([&](const std::string& M) { heard = M; });
    // The switch outlives this test, so its state is saved here and restored at the end.
    const bool wasOn = RVLayoutCheckOn();
    RVSetLayoutCheck(false);
    RVLayoutCheckAfterFormatting(d, TRVLayoutCheckArea{});
    EXPECT_EQ(heard, "");
    RVSetLayoutCheck(true);
    RVLayoutCheckAfterFormatting(d, TRVLayoutCheckArea{});
    // The handler gets the same message as a direct check, with a prefix naming the moment of the
    // check.
    EXPECT_EQ(heard, "layout check after formatting: " + RVCheckLayout(d, TRVLayoutCheckArea{}));
    RVSetLayoutCheck(wasOn);
    RVSetLayoutCheckHandler(std::move(old));
}
