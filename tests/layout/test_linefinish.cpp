// Finishing lines: alignment and justification (last lines, lines without spaces, spaces in
// two fonts), line spacing (percent, space between, at-least and exact heights), the height of
// a line that holds only a floating box, right-to-left display order, absolute vertical
// alignment of boxed items, and realigning a finished line when a draw item changes width.
// Each test builds the draw items of a line by hand (every character 10 wide), sets the
// formatting state as line breaking leaves it, and compares a dump of the draw items.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/GraphicsQt.h"

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMultiImagePrint.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestLayoutDump.h"

namespace {

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

// A document with one paragraph style the test configures, and draw items placed by hand.
struct TLineDoc : TRVTestFormattedData {
    TLineDoc() { Para = GetRVStyle()->ParaStyles()->Add(); }
    Integer ParaNo() { return GetRVStyle()->ParaStyles()->Count() - 1; }

    Integer Text(const std::u16string& S, TRVTestStart Start = TRVTestStart::Same) { return AddText(S, 0, Start, ParaNo()); }
    Integer Tab() { return AddTab(false, TRVTestStart::Same, ParaNo()); }
    // A boxed item (a bullet) with the given vertical alignment, continuing the line.
    Integer Box(TRVVAlign VAlign) {
        auto* item = new TRVBulletItemInfo(this);
        item->VAlign = VAlign;
        item->ParaNo = ParaNo();
        item->SetSameAsPrev(true);
        AddItemAsIs(u"", item);
        return ItemCount() - 1;
    }
    // Appends a draw item of class T for item ItemNo (text: Len characters from Offs).
    template <class T = TRVJustifyDrawLineInfo>
    T* Put(Integer ItemNo, TRVCoord Left, TRVCoord Top, TRVCoord W, TRVCoord H, bool NewLine = false, Integer Offs = -1,
        Integer Len = -1) {
        auto* d = new T();
        d->SetData(Left, Top, ItemNo, NewLine);
        d->SetSize(W, H);
        TCustomRVItemInfo* item = GetItem(ItemNo);
        if (item->StyleNo >= 0) {
            d->Offs = Offs < 0 ? 1 : Offs;
            d->TextLength = Len < 0 ? static_cast<Integer>(GetItemTextW(ItemNo).size()) : Len;
        }
        d->FromNewPara = NewLine && IsNonHiddenFromNewLine(ItemNo) && d->Offs <= 1;
        if (item->DrawItemNo < 0 || DrawItems->Count() == 0) item->DrawItemNo = DrawItems->Count();
        DrawItems->Insert(DrawItems->Count(), d);
        return d;
    }
    // The state line breaking leaves when the line of all draw items so far is finished.
    void Ready(TRVCoord LineWidth = 100, TRVCoord Y = 8) {
        St.FirstLine = false;
        St.DrawItemIndex = DrawItems->Count();
        St.LineLeft = 0;
        St.LineWidth = LineWidth;
        St.Y = Y;
        St.LineTop = 0;
    }
    TRVCoord Finish(bool LastLine = false) {
        TRVCoord extra = -1;
        FinishLine(SaD, LastLine, nullptr, St, extra);
        return extra;
    }
    std::string Dump() { return rvtest::DumpDrawItems(this); }

    TParaInfo* Para = nullptr;
    TRVFormattingState St;
    TRVScreenAndDevice SaD;
};

}  // namespace

// ---------------------------------------------------------------- pass start, full width

TEST(LineFinish, FirstCallOfAPassOnlyClearsTheFlag) {
    TLineDoc doc;
    doc.Para->SetAlignment(rvaRight);
    doc.Put(doc.Text(u"ab", TRVTestStart::Para), 0, 0, 20, 10, true);
    doc.Ready();
    doc.St.FirstLine = true;
    EXPECT_EQ(doc.Finish(), 0);
    EXPECT_FALSE(doc.St.FirstLine);
    EXPECT_EQ(doc.Dump(), "L0 [0] item 0 1+2 (0,0 20x10) para t1\n");
    doc.Finish();
    EXPECT_EQ(doc.Dump(), "L0 [0] item 0 1+2 (80,0 20x10) para t1\n");
}

TEST(LineFinish, LineEndingInAFullWidthItemIsLeftAlone) {
    TLineDoc doc;
    doc.Para->SetAlignment(rvaCenter);
    doc.Put<TRVDrawLineInfo>(doc.AddLine(doc.ParaNo()), 0, 0, 40, 10, true);
    doc.Ready();
    EXPECT_EQ(doc.Finish(true), 0);
    EXPECT_EQ(doc.Dump(), "L0 [0] item 0 0+0 (0,0 40x10) para\n");
}

// ---------------------------------------------------------------- alignment and justification

namespace {
struct TAlignCase {
    const char* Name;
    TRVAlignment Align;
    TRVLastLineAlignment LastAlign;
    TRVBiDiMode BiDi;
    bool LastLine;
    const char16_t* Text;
    const char* Expected;  // the draw item's box and flags
};
}  // namespace

TEST(LineFinish, AlignmentAndLastLineTable) {
    // A 50-wide text on a 100-wide line.
    const TAlignCase cases[] = {
        {"left", rvaLeft, rvllaDefault, rvbdUnspecified, false, u"aa bb", "(0,0 50x10) para t1"},
        {"center", rvaCenter, rvllaDefault, rvbdUnspecified, false, u"aa bb", "(25,0 50x10) para t1"},
        {"right", rvaRight, rvllaDefault, rvbdUnspecified, true, u"aa bb", "(50,0 50x10) para t1"},
        {"justified", rvaJustify, rvllaDefault, rvbdUnspecified, false, u"aa bb", "(0,0 100x10) para t1"},
        {"distributed", rvaDistribute, rvllaDefault, rvbdUnspecified, false, u"aa bb", "(0,0 100x10) para t1"},
        {"last line default", rvaJustify, rvllaDefault, rvbdUnspecified, true, u"aa bb", "(0,0 50x10) para t1"},
        {"last line default rtl", rvaJustify, rvllaDefault, rvbdRightToLeft, true, u"aa bb", "(50,0 50x10) para t1"},
        {"last line center", rvaJustify, rvllaCenter, rvbdUnspecified, true, u"aa bb", "(25,0 50x10) para t1"},
        {"last line right", rvaJustify, rvllaRight, rvbdUnspecified, true, u"aa bb", "(50,0 50x10) para t1"},
        {"last line left rtl", rvaJustify, rvllaLeft, rvbdRightToLeft, true, u"aa bb", "(0,0 50x10) para t1"},
        {"last line justified", rvaJustify, rvllaJustify, rvbdUnspecified, true, u"aa bb", "(0,0 100x10) para t1"},
        {"no spaces", rvaJustify, rvllaDefault, rvbdUnspecified, false, u"aabbc", "(0,0 50x10) para t1"},
        {"no spaces rtl", rvaJustify, rvllaDefault, rvbdRightToLeft, false, u"aabbc", "(50,0 50x10) para t1"},
        {"no spaces, last line centered", rvaJustify, rvllaCenter, rvbdUnspecified, false, u"aabbc",
            "(25,0 50x10) para t1"},
        {"no spaces, justified last line", rvaJustify, rvllaJustify, rvbdUnspecified, true, u"aabbc",
            "(0,0 50x10) para t1"},
    };
    for (const TAlignCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLineDoc doc;
        doc.Para->SetAlignment(c.Align);
        doc.Para->SetLastLineAlignment(c.LastAlign);
        doc.Para->SetBiDiMode(c.BiDi);
        doc.Put(doc.Text(c.Text, TRVTestStart::Para), 0, 0, 50, 10, true);
        doc.Ready();
        EXPECT_EQ(doc.Finish(c.LastLine), 0);
        EXPECT_EQ(doc.Dump(), std::string("L0 [0] item 0 1+5 ") + c.Expected + "\n");
        const bool stretched = std::string(c.Expected).find("100x") != std::string::npos;
        EXPECT_EQ(doc.DrawItems->Get(0)->GetSpaceCount(), stretched ? 1 : 0);
        EXPECT_EQ(doc.DrawItems->Get(0)->GetTextWidth(), stretched ? 50 : 0);
    }
}

TEST(LineFinish, JustificationWeightsSpacesByTheHeightOfTheirFont) {
    // "a a" 10 high and "b b" 30 high share 40 units of free space 1 : 3.
    TLineDoc doc;
    doc.Para->SetAlignment(rvaJustify);
    doc.Put(doc.Text(u"a a", TRVTestStart::Para), 0, 20, 30, 10, true);
    doc.Put(doc.Text(u"b b"), 30, 0, 30, 30);
    doc.Ready();
    doc.Finish();
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+3 (0,20 40x10) para t1\n"
        "   [1] item 1 1+3 (40,0 60x30) t1\n");
    EXPECT_EQ(doc.DrawItems->Get(0)->GetTextWidth(), 30);
    EXPECT_EQ(doc.DrawItems->Get(1)->GetTextWidth(), 30);
    EXPECT_EQ(doc.DrawItems->Get(1)->GetSpaceCount(), 1);
}

TEST(LineFinish, OnlyTheTextAfterTheLastTabIsStretched) {
    TLineDoc doc;
    doc.Para->SetAlignment(rvaJustify);
    doc.Put(doc.Text(u"a a", TRVTestStart::Para), 0, 0, 30, 10, true);
    doc.Put(doc.Tab(), 30, 0, 10, 10);
    doc.Put(doc.Text(u"b  b"), 40, 0, 40, 10);
    doc.Ready();
    doc.Finish();
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+3 (0,0 30x10) para t1\n"
        "   [1] item 1 0+0 (30,0 10x10) t1\n"
        "   [2] item 2 1+4 (40,0 60x10) t1\n");
    EXPECT_EQ(doc.DrawItems->Get(0)->GetSpaceCount(), 0);
    EXPECT_EQ(doc.DrawItems->Get(2)->GetSpaceCount(), 2);
}

TEST(LineFinish, JustifiedLineEndsAtTheRightEdgeAfterAnItemSnapsToAPixel) {
    // Tabs and boxes snap to whole pixels when their line is finished, each moving alone (up to
    // half a pixel). The justified text after them stretches to the line's right edge and stays
    // where line breaking put it: it does not follow the snapped item's right edge past the line.
    struct TPiece {
        char Kind;  // 't' text, 'o' a tab, 'b' a box; the first piece starts the paragraph
        std::u16string Text;
        TRVCoord Left, Width;
    };
    struct TCase {
        const char* Name;
        std::vector<TPiece> Pieces;
        const char* Expected;
    } cases[] = {
        {"the last tab snaps right",
            {{'o', u"", 0, 25}, {'t', u".", 25, 3.625f}, {'o', u"", 28.625f, 21.375f}, {'t', u"a b", 50, 30}},
            "L0 [0] item 0 0+0 (0,0 25x10) para t1\n"
            "   [1] item 1 1+1 (25,0 3.625x10) t1\n"
            "   [2] item 2 0+0 (29,0 21.375x10) t1\n"
            "   [3] item 3 1+3 (50,0 50x10) t1\n"},
        {"the last tab snaps left",
            {{'o', u"", 0, 25}, {'t', u".", 25, 3.375f}, {'o', u"", 28.375f, 21.625f}, {'t', u"a b", 50, 30}},
            "L0 [0] item 0 0+0 (0,0 25x10) para t1\n"
            "   [1] item 1 1+1 (25,0 3.375x10) t1\n"
            "   [2] item 2 0+0 (28,0 21.625x10) t1\n"
            "   [3] item 3 1+3 (50,0 50x10) t1\n"},
        {"a box that starts the line snaps right",
            {{'b', u"", 0.625f, 20}, {'t', u"a b", 20.625f, 30}},
            "L0 [0] item 0 0+0 (1,0 20x10) para t1\n"
            "   [1] item 1 1+3 (20.625,0 79.375x10) t1\n"},
    };
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLineDoc doc;
        doc.Para->SetAlignment(rvaJustify);
        for (const TPiece& p : c.Pieces) {
            const bool first = &p == &c.Pieces.front();
            Integer no = 0;
            if (p.Kind == 't') {
                no = doc.Text(p.Text, first ? TRVTestStart::Para : TRVTestStart::Same);
            } else if (p.Kind == 'o') {
                no = doc.AddTab(false, first ? TRVTestStart::Para : TRVTestStart::Same, doc.ParaNo());
            } else {
                no = doc.Box(rvvaBaseline);
                doc.GetItem(no)->SetSameAsPrev(!first);
            }
            doc.Put(no, p.Left, 0, p.Width, 10, first);
        }
        doc.Ready();
        doc.St.NeedsVAlign = true;
        TRVGraphicInterface* gi = doc.GetRVStyle()->GraphicInterface();
        std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, false);
        TRVCoord extra = -1;
        doc.FinishLine(doc.SaD, false, rv.get(), doc.St, extra);
        gi->DoneDrawing(rv, false);
        EXPECT_EQ(doc.Dump(), c.Expected);
    }
}

TEST(LineFinish, WiderLineThanRoomIsNotShiftedLeft) {
    TLineDoc doc;
    doc.Para->SetAlignment(rvaRight);
    doc.Put(doc.Text(u"abcdefghijkl", TRVTestStart::Para), 0, 0, 120, 10, true);
    doc.Ready();
    doc.Finish(true);
    EXPECT_EQ(doc.DrawItems->Get(0)->Left, 0);
}

// ---------------------------------------------------------------- line spacing

namespace {
struct TSpacingCase {
    const char* Name;
    TRVLineSpacingType Type;
    Integer Value;
    TRVCoord FixedAscent, FixedDescent;
    TRVCoord Top, Height, Y;  // the text draw item and the baseline as line breaking left them
    TRVCoord Extra;           // what FinishLine returns
    const char* Flags;        // the dump's spacing flags
};
}  // namespace

TEST(LineFinish, LineSpacingTable) {
    const TSpacingCase cases[] = {
        {"percent 100", rvlsPercent, 100, 0, 0, 0, 10, 8, 0, ""},
        {"percent 40 is ignored", rvlsPercent, 40, 0, 0, 0, 10, 8, 0, ""},
        {"percent 150", rvlsPercent, 150, 0, 0, 0, 10, 8, 5, " below 5"},
        {"percent 80", rvlsPercent, 80, 0, 0, 0, 10, 8, -2, " below -2"},
        {"space between 4", rvlsSpaceBetween, 4, 0, 0, 0, 10, 8, 4, " below 4"},
        {"space between -5 adds nothing", rvlsSpaceBetween, -5, 0, 0, 0, 10, 8, 0, ""},
        // Exact 20: 16 above the baseline, 4 below. Text 16 high with ascent 12 was moved
        // down by 4; the line box starts 4 above it and ends at its bottom.
        {"exact", rvlsLineHeightExact, 20, 16, 4, 4, 16, 16, 0, " above 4"},
        // Exact 2 is raised to 4: 3 above, 1 below; the text (ascent 12, 16 high) overlaps
        // the neighbouring lines by 9 above and 3 below.
        {"exact smaller than the text", rvlsLineHeightExact, 2, 3, 1, -9, 16, 3, 0, " below -3 above -9"},
        {"at least, text smaller", rvlsLineHeightAtLeast, 20, 16, 4, 4, 16, 16, 0, " above 4"},
        {"at least, text larger", rvlsLineHeightAtLeast, 20, 16, 4, 0, 32, 24, 0, ""},
        {"at least, deep text", rvlsLineHeightAtLeast, 20, 16, 4, 4, 20, 16, 0, " above 4"},
    };
    for (const TSpacingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLineDoc doc;
        doc.Para->SetLineSpacingType(c.Type);
        doc.Para->SetLineSpacing(c.Value);
        doc.Put<TRVComplexLineHeightDrawLineInfo>(doc.Text(u"ab", TRVTestStart::Para), 0, c.Top, 20, c.Height, true);
        doc.Ready(100, c.Y);
        doc.St.FixedAscent = c.FixedAscent;
        doc.St.FixedDescent = c.FixedDescent;
        EXPECT_FLOAT_EQ(doc.Finish(), c.Extra);
        EXPECT_EQ(doc.Dump(), "L0 [0] item 0 1+2 (0," + std::to_string(static_cast<int>(c.Top)) + " 20x" +
                                  std::to_string(static_cast<int>(c.Height)) + ") para t3" + c.Flags + "\n");
    }
}

TEST(LineFinish, PercentSpacingMeasuresOnlyTextAndSetsEveryDrawItem) {
    TLineDoc doc;
    doc.Para->SetLineSpacing(150);
    doc.Put<TRVSimpleLineHeightDrawLineInfo>(doc.Text(u"ab", TRVTestStart::Para), 0, 10, 20, 10, true);
    doc.Put<TRVSimpleLineHeightDrawLineInfo>(doc.Box(rvvaBaseline), 20, 0, 20, 30);
    doc.Ready(100, 18);
    EXPECT_EQ(doc.Finish(), 5);
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+2 (0,10 20x10) para t2 below 5\n"
        "   [1] item 1 0+0 (20,0 20x30) t2 below 5\n");

    TLineDoc boxes;
    boxes.Para->SetLineSpacing(150);
    boxes.Text(u"", TRVTestStart::Para);
    boxes.Put<TRVSimpleLineHeightDrawLineInfo>(boxes.Box(rvvaBaseline), 0, 0, 20, 30, true);
    boxes.Ready(100, 30);
    EXPECT_EQ(boxes.Finish(), 0);
}

// ---------------------------------------------------------------- floats and placeholders

TEST(LineFinish, LineHoldingOnlyAFloatingBoxIsFiveHigh) {
    TLineDoc doc;
    doc.Put<TRVFloatingDrawLineInfo>(doc.Box(rvvaBaseline), 0, 10, 0, 1, true);
    doc.Ready(100, 10);
    doc.St.FloatPlaced = true;
    EXPECT_EQ(doc.Finish(), 0);
    EXPECT_EQ(doc.DrawItems->Get(0)->Top, 6);
    EXPECT_EQ(doc.DrawItems->Get(0)->Height, 5);
}

TEST(LineFinish, FloatingBoxOnATextLineTakesTheLineHeight) {
    TLineDoc doc;
    doc.Put(doc.Text(u"ab", TRVTestStart::Para), 0, 0, 20, 16, true);
    doc.Put<TRVFloatingDrawLineInfo>(doc.Box(rvvaBaseline), 20, 12, 0, 1);
    doc.Ready(100, 12);
    doc.St.FloatPlaced = true;
    doc.Finish();
    EXPECT_EQ(doc.DrawItems->Get(1)->Top, 0);
    EXPECT_EQ(doc.DrawItems->Get(1)->Height, 16);
}

// ---------------------------------------------------------------- right-to-left order

TEST(LineFinish, RightToLeftRunInALeftToRightParagraphIsReversed) {
    TLineDoc doc;
    doc.Para->SetBiDiMode(rvbdLeftToRight);
    doc.Put(doc.Text(u"ab", TRVTestStart::Para), 0, 0, 20, 10, true);
    const Integer heb = doc.Text(u"\u05D0\u05D1");
    doc.Put(heb, 20, 0, 10, 10, false, 1, 1);
    doc.Put(heb, 30, 0, 10, 10, false, 2, 1);
    doc.Put(doc.Text(u"cd"), 40, 0, 20, 10);
    doc.Ready();
    doc.Finish(true);
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+2 (0,0 20x10) para t1\n"
        "   [1] item 1 1+1 (30,0 10x10) t1\n"
        "   [2] item 1 2+1 (20,0 10x10) t1\n"
        "   [3] item 2 1+2 (40,0 20x10) t1\n");
}

TEST(LineFinish, ParagraphWithoutDirectionIsNotReordered) {
    TLineDoc doc;
    doc.Put(doc.Text(u"\u05D0", TRVTestStart::Para), 0, 0, 10, 10, true);
    doc.Put(doc.Text(u"\u05D1"), 10, 0, 10, 10);
    doc.Ready();
    doc.Finish(true);
    EXPECT_EQ(doc.DrawItems->Get(0)->Left, 0);
    EXPECT_EQ(doc.DrawItems->Get(1)->Left, 10);
}

TEST(LineFinish, RightToLeftParagraphRunsFromTheRight) {
    // Logical order: Hebrew, "ab ", "cd" (a left-to-right run of two draw items), Hebrew,
    // aligned right. Visual order, left to right: the second Hebrew word, "ab cd", the first
    // Hebrew word.
    TLineDoc doc;
    doc.Para->SetBiDiMode(rvbdRightToLeft);
    doc.Para->SetAlignment(rvaRight);
    doc.Put(doc.Text(u"\u05D0", TRVTestStart::Para), 0, 0, 10, 10, true);
    doc.Put(doc.Text(u"ab "), 10, 0, 30, 10);
    doc.Put(doc.Text(u"cd"), 40, 0, 20, 10);
    doc.Put(doc.Text(u"\u05D1"), 60, 0, 10, 10);
    doc.Ready();
    doc.Finish(true);
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+1 (90,0 10x10) para t1\n"
        "   [1] item 1 1+3 (40,0 30x10) t1\n"
        "   [2] item 2 1+2 (70,0 20x10) t1\n"
        "   [3] item 3 1+1 (30,0 10x10) t1\n");
}

TEST(LineFinish, RightToLeftFirstLineKeepsItsFirstIndentOnTheRight) {
    // Line breaking put the first indent (15) on the left; the paragraph's first line ends
    // that far from the right edge instead. A wrapped line (not starting the item) does not move.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        TLineDoc doc;
        doc.Para->SetBiDiMode(rvbdRightToLeft);
        doc.Para->SetAlignment(rvaRight);
        doc.Put(doc.Text(u"\u05D0\u05D1", TRVTestStart::Para), 15, 0, 10, 10, true, first ? 1 : 2, 1);
        doc.Ready(85);
        doc.St.LineLeft = 15;
        doc.St.FirstIndent = 15;
        doc.Finish(true);
        EXPECT_EQ(doc.DrawItems->Get(0)->Left, first ? 75 : 90);
    }
}

TEST(LineFinish, NeutralTextBeforeAnOppositeRunTakesTheParagraphDirection) {
    // "1 " has no strong character; the Hebrew that follows it differs from the running
    // left-to-right direction, so "1 " reads in the paragraph's direction and stays before it.
    TLineDoc doc;
    doc.Para->SetBiDiMode(rvbdLeftToRight);
    doc.Put(doc.Text(u"ab", TRVTestStart::Para), 0, 0, 20, 10, true);
    doc.Put(doc.Text(u"1 "), 20, 0, 20, 10);
    doc.Put(doc.Text(u"\u05D0"), 40, 0, 10, 10);
    doc.Put(doc.Text(u"\u05D1"), 50, 0, 10, 10);
    doc.Ready();
    doc.Finish(true);
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+2 (0,0 20x10) para t1\n"
        "   [1] item 1 1+2 (20,0 20x10) t1\n"
        "   [2] item 2 1+1 (50,0 10x10) t1\n"
        "   [3] item 3 1+1 (40,0 10x10) t1\n");
}

// ---------------------------------------------------------------- vertical alignment

TEST(LineFinish, AbsoluteVerticalAlignmentTable) {
    struct TCase {
        TRVVAlign VAlign;
        const char* Expected;
        TRVCoord Extra;
    };
    // Text 0..10, a box 30 high placed with ascent 0 at the baseline; the line box is 0..10.
    const TCase cases[] = {
        {rvvaAbsTop, "L0 [0] item 0 1+2 (0,0 20x10) para t1\n   [1] item 1 0+0 (20,0 20x30) t1\n", 20},
        {rvvaAbsBottom, "L0 [0] item 0 1+2 (0,20 20x10) para t1\n   [1] item 1 0+0 (20,0 20x30) t1\n", 20},
        {rvvaAbsMiddle, "L0 [0] item 0 1+2 (0,10 20x10) para t1\n   [1] item 1 0+0 (20,0 20x30) t1\n", 20},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.VAlign));
        TLineDoc doc;
        doc.Put(doc.Text(u"ab", TRVTestStart::Para), 0, 0, 20, 10, true);
        doc.Put(doc.Box(c.VAlign), 20, 8, 20, 30);
        doc.Ready();
        doc.St.NeedsVAlign = true;
        EXPECT_EQ(doc.Finish(), c.Extra);
        EXPECT_EQ(doc.Dump(), c.Expected);
    }
}

TEST(LineFinish, SmallAbsolutelyAlignedBoxAddsNoHeight) {
    TLineDoc doc;
    doc.Put(doc.Text(u"ab", TRVTestStart::Para), 0, 0, 20, 20, true);
    doc.Put(doc.Box(rvvaAbsBottom), 20, 16, 10, 6);
    doc.Ready(100, 16);
    doc.St.NeedsVAlign = true;
    EXPECT_EQ(doc.Finish(), 0);
    EXPECT_EQ(doc.DrawItems->Get(1)->Top, 14);
}

// ---------------------------------------------------------------- changing a draw item's width

namespace {
// A line "ab", a box, "cd" (20 + 20 + 20 at 20..80 of 100), and a second line.
void ThreeOnALine(TLineDoc& Doc, TRVAlignment Align) {
    Doc.Para->SetAlignment(Align);
    Doc.Put(Doc.Text(u"ab", TRVTestStart::Para), 20, 0, 20, 10, true);
    Doc.Put(Doc.Box(rvvaBaseline), 40, 0, 20, 10);
    Doc.Put(Doc.Text(u"cd"), 60, 0, 20, 10);
}
}  // namespace

TEST(LineFinish, ChangeDItemWidthRealignsByAlignment) {
    struct TCase {
        TRVAlignment Align;
        TRVCoord Left0, Left1, Left2;
    };
    const TCase cases[] = {{rvaLeft, 20, 40, 70}, {rvaRight, 10, 30, 60}, {rvaCenter, 15, 35, 65}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Align));
        TLineDoc doc;
        ThreeOnALine(doc, c.Align);
        doc.ChangeDItemWidth(1, 30);
        EXPECT_EQ(doc.DrawItems->Get(0)->Left, c.Left0);
        EXPECT_EQ(doc.DrawItems->Get(1)->Left, c.Left1);
        EXPECT_EQ(doc.DrawItems->Get(2)->Left, c.Left2);
        EXPECT_EQ(doc.DrawItems->Get(1)->Width, 30);
    }
}

TEST(LineFinish, ChangeDItemWidthLetsTabsAbsorbTheChange) {
    {
        SCOPED_TRACE("after a right tab the tab shrinks");
        TLineDoc doc;
        const Integer t = doc.Tab();
        doc.Put(t, 0, 0, 50, 10, true);
        dynamic_cast<TRVTabItemInfo*>(doc.GetItem(t))->Align = rvtaRight;
        doc.Put(doc.Box(rvvaBaseline), 50, 0, 20, 10);
        doc.Put(doc.Text(u"x"), 70, 0, 10, 10);
        doc.ChangeDItemWidth(1, 30);
        EXPECT_EQ(doc.Dump(),
            "L0 [0] item 0 0+0 (0,0 40x10) para t1\n"
            "   [1] item 1 0+0 (40,0 30x10) t1\n"
            "   [2] item 2 1+1 (70,0 10x10) t1\n");
    }
    {
        SCOPED_TRACE("after a left tab the next tab shrinks");
        TLineDoc doc;
        doc.Put(doc.Tab(), 0, 0, 20, 10, true);
        doc.Put(doc.Box(rvvaBaseline), 20, 0, 20, 10);
        doc.Put(doc.Tab(), 40, 0, 60, 10);
        doc.Put(doc.Text(u"x"), 100, 0, 10, 10);
        doc.ChangeDItemWidth(1, 30);
        EXPECT_EQ(doc.Dump(),
            "L0 [0] item 0 0+0 (0,0 20x10) para t1\n"
            "   [1] item 1 0+0 (20,0 30x10) t1\n"
            "   [2] item 2 0+0 (50,0 50x10) t1\n"
            "   [3] item 3 1+1 (100,0 10x10) t1\n");
    }
    {
        SCOPED_TRACE("a right tab gives no more than its width");
        TLineDoc doc;
        const Integer t = doc.Tab();
        doc.Put(t, 0, 0, 4, 10, true);
        dynamic_cast<TRVTabItemInfo*>(doc.GetItem(t))->Align = rvtaRight;
        doc.Put(doc.Box(rvvaBaseline), 4, 0, 20, 10);
        doc.Put(doc.Text(u"x"), 24, 0, 10, 10);
        doc.ChangeDItemWidth(1, 30);  // 4 from the tab, 6 moves "x" (left alignment)
        EXPECT_EQ(doc.Dump(),
            "L0 [0] item 0 0+0 (0,0 0x10) para t1\n"
            "   [1] item 1 0+0 (0,0 30x10) t1\n"
            "   [2] item 2 1+1 (30,0 10x10) t1\n");
    }
}

TEST(LineFinish, ChangeDItemWidthAfterACenterTabKeepsTheTextCentred) {
    // The text after a center tab spans 50..80 (centred on 65); the box grows by 10, the tab
    // gives 5 and the text spans 45..85.
    TLineDoc doc;
    const Integer t = doc.Tab();
    doc.Put(t, 0, 0, 50, 10, true);
    dynamic_cast<TRVTabItemInfo*>(doc.GetItem(t))->Align = rvtaCenter;
    doc.Put(doc.Box(rvvaBaseline), 50, 0, 20, 10);
    doc.Put(doc.Text(u"x"), 70, 0, 10, 10);
    doc.ChangeDItemWidth(1, 30);
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 0+0 (0,0 45x10) para t1\n"
        "   [1] item 1 0+0 (45,0 30x10) t1\n"
        "   [2] item 2 1+1 (75,0 10x10) t1\n");
}

TEST(LineFinish, ChangeDItemWidthBeyondTheStretchMovesTheLineByTheFallback) {
    // "a a" was stretched by 2 only; the box grows by 10: the stretch goes and the remaining 8
    // move the line left (the last-line alignment is right), so the line still ends at 62.
    TLineDoc doc;
    doc.Para->SetAlignment(rvaJustify);
    doc.Para->SetLastLineAlignment(rvllaRight);
    auto* a = doc.Put(doc.Text(u"a a", TRVTestStart::Para), 10, 0, 32, 10, true);
    a->SetTextWidth(30);
    a->SetSpaceCount(1);
    doc.Put(doc.Box(rvvaBaseline), 42, 0, 20, 10);
    doc.Put(doc.Text(u"next"), 0, 10, 40, 10, true);
    doc.ChangeDItemWidth(1, 30);
    EXPECT_EQ(rvtest::DumpDrawItems(&doc, 0, 1),
        "L0 [0] item 0 1+3 (2,0 30x10) para t1\n"
        "   [1] item 1 0+0 (32,0 30x10) t1\n");
}

TEST(LineFinish, ChangeDItemWidthTakesTheWidthFromJustifiedSpaces) {
    // "a a" and "b b" were each stretched by 10; the box grows by 10 and each gives up 5.
    TLineDoc doc;
    doc.Para->SetAlignment(rvaJustify);
    auto* a = doc.Put(doc.Text(u"a a", TRVTestStart::Para), 0, 0, 40, 10, true);
    a->SetTextWidth(30);
    a->SetSpaceCount(1);
    doc.Put(doc.Box(rvvaBaseline), 40, 0, 20, 10);
    auto* b = doc.Put(doc.Text(u"b b"), 60, 0, 40, 10);
    b->SetTextWidth(30);
    b->SetSpaceCount(1);
    doc.Put(doc.Text(u"next"), 0, 10, 40, 10, true);  // the paragraph goes on after a wrap
    doc.ChangeDItemWidth(1, 30);
    EXPECT_EQ(rvtest::DumpDrawItems(&doc, 0, 2),
        "L0 [0] item 0 1+3 (0,0 35x10) para t1\n"
        "   [1] item 1 0+0 (35,0 30x10) t1\n"
        "   [2] item 2 1+3 (65,0 35x10) t1\n");
}

TEST(LineFinish, ChangeDItemWidthTreatsALineBeforeALineBreakAsALastLine) {
    TLineDoc doc;
    doc.Para->SetAlignment(rvaJustify);
    auto* a = doc.Put(doc.Text(u"a a", TRVTestStart::Para), 0, 0, 40, 10, true);
    a->SetTextWidth(30);
    a->SetSpaceCount(1);
    doc.Put(doc.Box(rvvaBaseline), 40, 0, 20, 10);
    doc.Put(doc.Text(u"bb"), 60, 0, 20, 10);
    doc.Put(doc.Text(u"next", TRVTestStart::Line), 0, 10, 40, 10, true);  // after a line break
    doc.ChangeDItemWidth(1, 30);
    EXPECT_EQ(rvtest::DumpDrawItems(&doc, 0, 2),
        "L0 [0] item 0 1+3 (0,0 40x10) para t1\n"
        "   [1] item 1 0+0 (40,0 30x10) t1\n"
        "   [2] item 2 1+2 (70,0 20x10) t1\n");
}

TEST(LineFinish, ChangeDItemWidthToTheSameWidthChangesNothing) {
    TLineDoc doc;
    ThreeOnALine(doc, rvaRight);
    const std::string before = doc.Dump();
    doc.ChangeDItemWidth(1, 20);
    doc.ChangeDItemWidth(7, 50);  // no such draw item
    EXPECT_EQ(doc.Dump(), before);
}

// ---------------------------------------------------------------- printed widths

namespace {
// A label whose printed text names the page ("p1", "p10", ...).
class TPageLabel : public TRVLabelItemInfo {
public:
    explicit TPageLabel(TCustomRVData* AData) : TRVLabelItemInfo(AData, 0, u"p0") {}
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override {
        return Prop == rvbpHasPrintingWidth || TRVLabelItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
    TRVUnicodeString GetTextForPrinting(TCustomRVData*, TRVDrawLineInfo*, Integer, Integer PageNo) override {
        return u"p" + rtl::IntToStr(PageNo);
    }
};
std::unique_ptr<TRVGraphicInterface> MakeFixedGI() { return std::make_unique<TRVTestGraphicInterface>(); }
}  // namespace

TEST(LineFinish, PrintedWidthOfAPageLabelRealignsItsLine) {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeFixedGI);
    TLineDoc doc;
    doc.GetRVStyle()->GraphicInterface();
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    doc.Canvas = &canvas;
    doc.Para->SetAlignment(rvaRight);
    doc.Put(doc.Text(u"ab", TRVTestStart::Para), 60, 0, 20, 10, true);
    auto* label = new TPageLabel(&doc);
    label->ParaNo = doc.ParaNo();
    label->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", label);
    doc.Put(1, 80, 0, 20, 10);
    doc.AdjustAllItemsPrintingWidth(123, 200, nullptr);
    // "p123" is 40 wide: the right-aligned line grows to the left.
    EXPECT_EQ(doc.Dump(),
        "L0 [0] item 0 1+2 (40,0 20x10) para t1\n"
        "   [1] item 1 0+0 (60,0 40x10) t1\n");
}

namespace {
// A box with sub-documents: records the page part each AdjustSubitemsDIWidth call is given.
class TPartsBox : public TRVRectItemInfo {
public:
    explicit TPartsBox(TCustomRVData* AData) : TRVRectItemInfo(AData) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TPartsBox)
    void AdjustSubitemsDIWidth(Integer, Integer, Integer Part, TRVDrawLineInfo*, const TRVScreenAndDevice*) override {
        Parts.push_back(Part);
    }
    std::vector<Integer> Parts;
};
}  // namespace

TEST(LineFinish, PrintedPageGivesItsPartToTheFirstDrawItemAndTheFirstPartToAMultiPageLast) {
    TLineDoc doc;
    std::vector<TPartsBox*> boxes;
    for (int i = 0; i < 3; ++i) {
        auto* box = new TPartsBox(&doc);
        box->ParaNo = doc.ParaNo();
        doc.AddItemAsIs(u"", box);
        boxes.push_back(box);
    }
    doc.Put(0, 0, 0, 20, 10, true);
    doc.Put(1, 0, 10, 20, 10, true);
    // The last one is split across pages.
    auto* multi = new TRVMultiImagePrintInfo(nullptr, &doc);
    multi->ItemNo = 2;
    multi->FromNewLine = true;
    multi->PartsList.push_back(std::make_unique<TRVImagePrintPart>());
    doc.DrawItems->Add(multi);
    doc.AdjustItemsPrintingWidth(0, 2, 3, 1, 5, nullptr);
    EXPECT_EQ(boxes[0]->Parts, std::vector<Integer>{3});
    EXPECT_EQ(boxes[1]->Parts, std::vector<Integer>{-1});
    EXPECT_EQ(boxes[2]->Parts, std::vector<Integer>{0});
    // A range of one draw item keeps the part it is given.
    boxes[2]->Parts.clear();
    doc.AdjustItemsPrintingWidth(2, 2, 4, 1, 5, nullptr);
    EXPECT_EQ(boxes[2]->Parts, std::vector<Integer>{4});
}
