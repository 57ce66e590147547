// Line breaking of text: the wrap table over "aaa bbb ccc" in the three wrap modes with and
// without trimming, overlong words, clusters and surrogate pairs, the line length limit, runs
// that continue into the next item, empty text items, hypertext numbering, the fit search's
// measurements and the reference-canvas scale. Every character is 10 wide; text is 16 high
// with ascent 12 (the fixture's metrics); margins are 0.
#include <gtest/gtest.h>

#include "LineBreakTestUtil.h"

namespace {
class LineBreak : public lbtest::LineBreakTest {};
using lbtest::TRVTestFormatOptions;
using lbtest::TBoxItem;
}  // namespace

// ---------------------------------------------------------------- the wrap table

TEST_F(LineBreak, WrapTableOverThreeWords) {
    struct Case {
        bool Trim;
        TRVLineWrapMode Mode;
        TRVCoord Width;
        const char* Dump;
    };
    const Case cases[] = {
        // Everything fits.
        {true, rvWrapNormal, 110, "L0 [0] item 0 1+11 (0,0 110x16) para\n"},
        // The space at the wrap belongs to no line.
        {true, rvWrapNormal, 70,
            "L0 [0] item 0 1+7 (0,0 70x16) para\n"
            "L1 [1] item 0 9+3 (0,16 30x16)\n"},
        {true, rvWrapNormal, 50,
            "L0 [0] item 0 1+3 (0,0 30x16) para\n"
            "L1 [1] item 0 5+3 (0,16 30x16)\n"
            "L2 [2] item 0 9+3 (0,32 30x16)\n"},
        {true, rvWrapSimple, 50,
            "L0 [0] item 0 1+3 (0,0 30x16) para\n"
            "L1 [1] item 0 5+3 (0,16 30x16)\n"
            "L2 [2] item 0 9+3 (0,32 30x16)\n"},
        // A word that exactly fills the line.
        {true, rvWrapNormal, 30,
            "L0 [0] item 0 1+3 (0,0 30x16) para\n"
            "L1 [1] item 0 5+3 (0,16 30x16)\n"
            "L2 [2] item 0 9+3 (0,32 30x16)\n"},
        // Words longer than the line are cut at the fit count.
        {true, rvWrapNormal, 20,
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 0 3+1 (0,16 10x16)\n"
            "L2 [2] item 0 5+2 (0,32 20x16)\n"
            "L3 [3] item 0 7+1 (0,48 10x16)\n"
            "L4 [4] item 0 9+2 (0,64 20x16)\n"
            "L5 [5] item 0 11+1 (0,80 10x16)\n"},
        // Narrower than one character: one caret stop per line all the same.
        {true, rvWrapNormal, 5,
            "L0 [0] item 0 1+1 (0,0 10x16) para\n"
            "L1 [1] item 0 2+1 (0,16 10x16)\n"
            "L2 [2] item 0 3+1 (0,32 10x16)\n"
            "L3 [3] item 0 5+1 (0,48 10x16)\n"
            "L4 [4] item 0 6+1 (0,64 10x16)\n"
            "L5 [5] item 0 7+1 (0,80 10x16)\n"
            "L6 [6] item 0 9+1 (0,96 10x16)\n"
            "L7 [7] item 0 10+1 (0,112 10x16)\n"
            "L8 [8] item 0 11+1 (0,128 10x16)\n"},
        // Wrapping anywhere cuts at the fit count even where a space comes before.
        {true, rvWrapAnywhere, 50,
            "L0 [0] item 0 1+5 (0,0 50x16) para\n"
            "L1 [1] item 0 6+5 (0,16 50x16)\n"
            "L2 [2] item 0 11+1 (0,32 10x16)\n"},
        // Without trimming the space stays at the end of the upper line.
        {false, rvWrapNormal, 50,
            "L0 [0] item 0 1+4 (0,0 40x16) para\n"
            "L1 [1] item 0 5+4 (0,16 40x16)\n"
            "L2 [2] item 0 9+3 (0,32 30x16)\n"},
        {false, rvWrapNormal, 80,
            "L0 [0] item 0 1+8 (0,0 80x16) para\n"
            "L1 [1] item 0 9+3 (0,16 30x16)\n"},
        {false, rvWrapAnywhere, 50,
            "L0 [0] item 0 1+5 (0,0 50x16) para\n"
            "L1 [1] item 0 6+5 (0,16 50x16)\n"
            "L2 [2] item 0 11+1 (0,32 10x16)\n"},
    };
    Doc->AddText(u"aaa bbb ccc");
    for (const Case& c : cases) {
        SetTrim(c.Trim);
        Sheet()->SetLineWrapMode(c.Mode);
        EXPECT_EQ(Format(c.Width), c.Dump) << "trim " << c.Trim << " mode " << int(c.Mode) << " width " << c.Width;
        // The measuring service of back ends that prefer it gives the same lines.
        GI->MaxFitPreferred = true;
        EXPECT_EQ(Format(c.Width), c.Dump) << "with MaxFit, width " << c.Width;
        GI->MaxFitPreferred = false;
    }
}

TEST_F(LineBreak, SurrogatePairsAndCombiningSequencesAreNeverSplit) {
    // The interpolation lands between the two halves ("ab" + the high half is exactly 30 wide);
    // the count moves on to the end of the pair, which still fits.
    Doc->AddText(u"ab\U0001F600cdef");
    Doc->AddText(u"abe\u0301cdef");
    EXPECT_EQ(Format(30),
        "L0 [0] item 0 1+4 (0,0 30x16) para\n"
        "L1 [1] item 0 5+3 (0,16 30x16)\n"
        "L2 [2] item 0 8+1 (0,32 10x16)\n"
        "L3 [3] item 1 1+4 (0,48 30x16) para\n"
        "L4 [4] item 1 5+3 (0,64 30x16)\n"
        "L5 [5] item 1 8+1 (0,80 10x16)\n");
    // Narrower than one character: the whole pair or sequence is the one caret stop taken.
    Doc->Clear();
    Doc->AddText(u"\U0001F600e\u0301");
    EXPECT_EQ(Format(5),
        "L0 [0] item 0 1+2 (0,0 10x16) para\n"
        "L1 [1] item 0 3+2 (0,16 10x16)\n");
}

TEST_F(LineBreak, MaxLengthLimitsCharactersPerLineAndAPictureCountsOne) {
    Doc->AddText(u"abc");
    AddBox();
    Same(u"defgh");
    TRVTestFormatOptions o;
    o.MaxLength = 5;
    // "abc" and the picture make 4; one more character is allowed, but "defgh" is one word.
    EXPECT_EQ(Format(1000, o),
        "L0 [0] item 0 1+3 (0,8 30x16) para\n"
        "   [1] item 1 0+0 (30,0 20x20)\n"
        "L1 [2] item 2 1+5 (0,24 50x16)\n");
    // A long word is cut every five characters.
    Doc->Clear();
    Doc->AddText(u"abcdefghijkl");
    EXPECT_EQ(Format(1000, o),
        "L0 [0] item 0 1+5 (0,0 50x16) para\n"
        "L1 [1] item 0 6+5 (0,16 50x16)\n"
        "L2 [2] item 0 11+2 (0,32 20x16)\n");
    // Without wrapping there is no limit.
    o.WordWrap = false;
    EXPECT_EQ(Format(1000, o), "L0 [0] item 0 1+12 (0,0 120x16) para\n");
    // A combining sequence that the limit would cut is kept whole.
    Doc->Clear();
    Doc->AddText(u"ae\u0301b");
    o.MaxLength = 2;
    o.WordWrap = true;
    EXPECT_EQ(Format(1000, o),
        "L0 [0] item 0 1+3 (0,0 20x16) para\n"
        "L1 [1] item 0 4+1 (0,16 10x16)\n");
}

TEST_F(LineBreak, NormalWrapKeepsTextWithTheItemItRunsInto) {
    // "abc" runs into "def" without a break: the two move to the next line together.
    Doc->AddText(u"xx abc");
    Same(u"def");
    EXPECT_EQ(Format(70),
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "L1 [1] item 0 4+3 (0,16 30x16)\n"
        "   [2] item 1 1+3 (30,16 30x16)\n");
    // Simple wrapping looks at one item at a time.
    Sheet()->SetLineWrapMode(rvWrapSimple);
    EXPECT_EQ(Format(70),
        "L0 [0] item 0 1+6 (0,0 60x16) para\n"
        "L1 [1] item 1 1+3 (0,16 30x16)\n");
    Sheet()->SetLineWrapMode(rvWrapNormal);

    // A picture that does not keep with the text before it ends the run.
    Doc->Clear();
    Doc->AddText(u"xx abc");
    AddBox();
    Same(u"def");
    EXPECT_EQ(Format(70),
        "L0 [0] item 0 1+6 (0,0 60x16) para\n"
        "L1 [1] item 1 0+0 (0,16 20x20)\n"
        "   [2] item 2 1+3 (20,24 30x16)\n");
    // One that keeps with it takes "abc" along; the text after it is a run of its own.
    Doc->Clear();
    Doc->AddText(u"xx abc");
    AddBox(20, 20, true);
    Same(u"def");
    EXPECT_EQ(Format(70),
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "L1 [1] item 0 4+3 (0,24 30x16)\n"
        "   [2] item 1 0+0 (30,16 20x20)\n"
        "L2 [3] item 2 1+3 (0,40 30x16)\n");
}

TEST_F(LineBreak, SoftHyphenAtTheCutAddsTheHyphen) {
    Doc->AddText(u"abc\u00ADdef");
    // "abc" and the hyphen fit in 50: the line breaks after the soft hyphen and is 40 wide.
    EXPECT_EQ(Format(50),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 0 5+3 (0,16 30x16)\n");
    // In 35 "abc" fits but "abc-" does not: the cut keeps "c" with its soft hyphen.
    EXPECT_EQ(Format(35),
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "L1 [1] item 0 3+2 (0,16 20x16)\n"
        "L2 [2] item 0 5+3 (0,32 30x16)\n");
}

TEST_F(LineBreak, ASoftHyphenBeforeATrimmedSpaceCountsItsHyphen) {
    // With trimming the space at a wrap belongs to no line, so the soft hyphen before it ends
    // the line and shows a hyphen (10) wider than the space (2): the line must fit with it.
    GI->SetCharWidth(u' ', 2);
    struct Case {
        bool Trim;
        TRVCoord Width;
        const char* Lines;
    } cases[] = {
        {true, 40,
            "L0 [0] item 0 1+4 (0,0 40x16) para\n"
            "L1 [1] item 0 6+3 (0,16 30x16)\n"},
        // "abc" and the space fit in 35, "abc-" does not; the cut keeps "c" with its hyphen.
        {true, 35,
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 0 3+2 (0,16 20x16)\n"
            "L2 [2] item 0 6+3 (0,32 30x16)\n"},
        // Without trimming the space stays at the line's end and no hyphen shows.
        {false, 35,
            "L0 [0] item 0 1+5 (0,0 32x16) para\n"
            "L1 [1] item 0 6+3 (0,16 30x16)\n"},
    };
    for (const Case& c : cases) {
        SetTrim(c.Trim);
        Doc->Clear();
        Doc->AddText(u"abc\u00AD def");
        EXPECT_EQ(Format(c.Width), c.Lines) << c.Trim << " " << c.Width;
    }
}

TEST_F(LineBreak, ABreakAtASoftHyphenIsTakenOnlyWhereItsHyphenFits) {
    // The fit count measures the characters after the soft hyphen ("f", 4 wide), narrower than
    // the hyphen (10) its break would show: the line breaks earlier, or is cut inside the word.
    GI->SetCharWidth(u'f', 4);
    struct Case {
        const char16_t* Text;
        TRVCoord Width;
        const char* Lines;
    } cases[] = {
        {u"xy ab\u00ADfffff", 55,
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 0 4+8 (0,16 40x16)\n"},
        {u"ab\u00ADfffff", 25,
            "L0 [0] item 0 1+4 (0,0 24x16) para\n"
            "L1 [1] item 0 5+4 (0,16 16x16)\n"},
        // Where the hyphen fits, the break stays at the soft hyphen.
        {u"xy ab\u00ADfffff", 60,
            "L0 [0] item 0 1+6 (0,0 60x16) para\n"
            "L1 [1] item 0 7+5 (0,16 20x16)\n"},
    };
    for (const Case& c : cases) {
        Doc->Clear();
        Doc->AddText(c.Text);
        EXPECT_EQ(Format(c.Width), c.Lines) << c.Width;
    }
}

TEST_F(LineBreak, WrappingAnywhereALineEndsAtASoftHyphenOnlyWhereItsHyphenFits) {
    // "ab" and the soft hyphen before "f" (4 wide) fit in 25 but not the hyphen (10) that a line
    // ending at the soft hyphen shows: the soft hyphen starts the next line.
    Sheet()->SetLineWrapMode(rvWrapAnywhere);
    GI->SetCharWidth(u'f', 4);
    Doc->AddText(u"ab\u00ADf\u00ADgh");
    EXPECT_EQ(Format(25),
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "L1 [1] item 0 3+5 (0,16 24x16)\n");
    // Where the hyphen fits, the line ends at the soft hyphen.
    EXPECT_EQ(Format(30),
        "L0 [0] item 0 1+3 (0,0 30x16) para\n"
        "L1 [1] item 0 4+4 (0,16 24x16)\n");
}

// ---------------------------------------------------------------- empty items, jumps

TEST_F(LineBreak, EmptyTextItemsWrapOnlyWithAnEmptyWidth) {
    const Integer wide = Doc->AddTextStyle({}, 12);
    Doc->AddText(u"abc");
    Same(u"", wide);
    EXPECT_EQ(Format(50),
        "L0 [0] item 0 1+3 (0,0 30x16) para\n"
        "   [1] item 1 1+0 (30,0 12x16)\n");
    EXPECT_EQ(Format(35),
        "L0 [0] item 0 1+3 (0,0 30x16) para\n"
        "L1 [1] item 1 1+0 (0,16 12x16)\n");
    // Without an empty width it never wraps by width.
    Doc->Clear();
    Doc->AddText(u"abc");
    Same(u"");
    Doc->AddText(u"");
    EXPECT_EQ(Format(30),
        "L0 [0] item 0 1+3 (0,0 30x16) para\n"
        "   [1] item 1 1+0 (30,0 0x16)\n"
        "L1 [2] item 2 1+0 (0,16 0x16) para\n");
    EXPECT_EQ(Doc->GetItem(1)->DrawItemNo, 1);
    EXPECT_EQ(Doc->GetItem(2)->DrawItemNo, 2);
}

TEST_F(LineBreak, HypertextItemsAreNumberedInOrder) {
    const Integer jump = Doc->AddTextStyle({});
    Sheet()->TextStyles()->GetItem(jump)->SetJump(true);
    Doc->AddText(u"a", jump);
    Same(u"plain");
    AddBox()->Jump = true;
    Same(u"", jump);
    Same(u"b", jump);
    Format(1000);
    EXPECT_EQ(Doc->GetItem(0)->JumpID, 0);
    EXPECT_EQ(Doc->GetItem(2)->JumpID, 1);
    EXPECT_EQ(Doc->GetItem(3)->JumpID, -3);  // an empty hypertext item takes no number
    EXPECT_EQ(Doc->GetItem(4)->JumpID, 2);
    EXPECT_EQ(Doc->nJmps, 3);
}

// ---------------------------------------------------------------- measuring

TEST_F(LineBreak, FitSearchMeasuresPrefixesNotCharacters) {
    Doc->AddText(std::u16string(1000, u'a'));
    const Integer before = GI->TextSizeBasicCalls;
    const std::string dump = Format(100);
    const Integer calls = GI->TextSizeBasicCalls - before;
    EXPECT_EQ(Doc->DrawItems->Count(), 100);
    for (Integer i = 0; i < 100; ++i) {
        EXPECT_EQ(Doc->DrawItems->Get(i)->Offs, 1 + 10 * i);
        EXPECT_EQ(Doc->DrawItems->Get(i)->TextLength, 10);
    }
    // A probe, one interpolation step and the piece's own width per line; measuring character
    // by character would take at least ten per line.
    EXPECT_LE(calls, 4 * 100) << calls;
}

TEST_F(LineBreak, ReferenceCanvasWidthsAreScaledBothWays) {
    Doc->AddText(u"aaa bbb ccc");
    Doc->AddText(u"abc\u00ADdef");
    const std::string plain = Format(50);
    // A reference canvas measures everything 100 times as large.
    GI->CharWidth = 1000;
    GI->CharHeight = 1600;
    GI->OutlineMetrics.otmTextMetrics = {1600, 1200, 400, 0, 0};
    GI->OutlineMetrics.otmAscent = 1200;
    GI->OutlineMetrics.otmDescent = -400;
    TRVTestFormatOptions o;
    o.UseFormatCanvas = true;
    EXPECT_EQ(Format(50, o), plain);
    // The hyphen at the wrapped soft hyphen is 10 wide on both canvases.
    EXPECT_EQ(plain,
        "L0 [0] item 0 1+3 (0,0 30x16) para\n"
        "L1 [1] item 0 5+3 (0,16 30x16)\n"
        "L2 [2] item 0 9+3 (0,32 30x16)\n"
        "L3 [3] item 1 1+4 (0,48 40x16) para\n"
        "L4 [4] item 1 5+3 (0,64 30x16)\n");
}

TEST_F(LineBreak, ASpaceThatEndsTheParagraphAndDoesNotFitBelongsToNoLine) {
    // Only the trailing space passes the line's end; the next paragraph starts a line anyway,
    // so no line is made for the space and "bbb" stays where it is.
    Doc->AddText(u"aaa bbb ");
    Doc->AddText(u"c");
    EXPECT_EQ(Format(70),
        "L0 [0] item 0 1+7 (0,0 70x16) para\n"
        "L1 [1] item 1 1+1 (0,16 10x16) para\n");
    // Without trimming spaces stay at line ends: the break before the last word is taken, so
    // that word keeps its space on the next line.
    SetTrim(false);
    EXPECT_EQ(Format(70),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 0 5+4 (0,16 40x16)\n"
        "L2 [2] item 1 1+1 (0,32 10x16) para\n");
}
