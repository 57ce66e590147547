// Starting lines and placing non-text items: the draw-item class chosen by line spacing, the
// trailing space of a wrapped line, fixed line heights, raising a line for a taller item,
// vertical alignment of inline items, paragraph spacing and indents, full-width items, and the
// end of an unbreakable run across items.
#include <gtest/gtest.h>

#include <algorithm>

#include "LineBreakTestUtil.h"
#include "document/fmxRVItemBreaks.h"

namespace {

class LineStarts : public lbtest::LineBreakTest {
protected:
    // A new paragraph style; its number is ParaStyles()->Count() - 1.
    TParaInfo* AddPara() {
        TParaInfo* p = Sheet()->ParaStyles()->Add();
        LastPara = Sheet()->ParaStyles()->Count() - 1;
        return p;
    }
    Integer LastPara = 0;
    TParaInfo* Para(Integer N) { return Sheet()->ParaStyles()->GetItem(N); }
    TRVDrawLineInfo* DI(Integer N) { return Doc->DrawItems->Get(N); }
};

using lbtest::TBoxItem;
using lbtest::TRVTestFormatOptions;
using rvtest::TRVTestFormatPass;
using rvtest::TRVTestStart;

// A full-width item of a fixed size that ignores its paragraph (centred, no indents).
class TWideItem : public TRVFullLineItemInfo {
public:
    explicit TWideItem(TCustomRVData* D) : TRVFullLineItemInfo(D) { StyleNo = -70; }
    RV_ITEM_CLASS(TWideItem)
    float GetWidth(TRVStyle*, TRVCoord, float) override { return W; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return 10; }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpIgnorePara ? IgnorePara : TRVFullLineItemInfo::GetBoolValue(P);
    }
    float W = 50;
    bool IgnorePara = true;
};

}  // namespace

TEST_F(LineStarts, DrawItemClassFollowsLineSpacing) {
    struct Case {
        TRVLineSpacingType Type;
        Integer Value;
        TRVAlignment Align;
        const char* Text;    // class for a text item
        const char* Marker;  // class for a list marker
    };
    const Case cases[] = {
        {rvlsPercent, 100, rvaLeft, "TRVDrawLineInfo", "TRVJustifyDrawLineInfo"},
        {rvlsPercent, 100, rvaJustify, "TRVJustifyDrawLineInfo", "TRVJustifyDrawLineInfo"},
        {rvlsPercent, 100, rvaDistribute, "TRVJustifyDrawLineInfo", "TRVJustifyDrawLineInfo"},
        {rvlsSpaceBetween, 0, rvaCenter, "TRVDrawLineInfo", "TRVJustifyDrawLineInfo"},
        {rvlsPercent, 150, rvaLeft, "TRVSimpleLineHeightDrawLineInfo", "TRVSimpleLineHeightDrawLineInfo"},
        {rvlsSpaceBetween, 5, rvaJustify, "TRVSimpleLineHeightDrawLineInfo", "TRVSimpleLineHeightDrawLineInfo"},
        {rvlsLineHeightAtLeast, 20, rvaLeft, "TRVComplexLineHeightDrawLineInfo", "TRVComplexLineHeightDrawLineInfo"},
        {rvlsLineHeightExact, 20, rvaLeft, "TRVComplexLineHeightDrawLineInfo", "TRVComplexLineHeightDrawLineInfo"},
    };
    const Integer text = Doc->AddText(u"a");
    const Integer marker = Doc->AddListMarker();
    for (const Case& c : cases) {
        Para(0)->SetLineSpacingType(c.Type);
        Para(0)->SetLineSpacing(c.Value);
        Para(0)->SetAlignment(c.Align);
        EXPECT_EQ(rtl::ToUTF8(Doc->GetStandardDrawLineInfoClass(Doc->GetItem(text), 0)->Name), c.Text);
        EXPECT_EQ(rtl::ToUTF8(Doc->GetStandardDrawLineInfoClass(Doc->GetItem(marker), 0)->Name), c.Marker);
    }
    // A floating box gets the floating class whatever the spacing.
    TBoxItem box(Doc.get());
    box.VAlign = rvvaLeft;
    EXPECT_EQ(Doc->GetStandardDrawLineInfoClass(&box, 0), RVDrawLineInfoClassOf<TRVFloatingDrawLineInfo>());
}

// Items ask the document they lie in, through the document base class, for the draw-item class
// of their printing draw item and for the draw items: the formatted document answers with the
// class its line spacing chooses and its own list; a document without a layout answers nothing,
// and the item then prints through a plain draw item.
TEST_F(LineStarts, ItemsAskTheirDocumentForTheDrawItemClassAndTheDrawItems) {
    Para(0)->SetLineSpacingType(rvlsPercent);
    Para(0)->SetLineSpacing(150);
    const Integer text = Doc->AddText(u"a");
    TCustomRVItemInfo* item = Doc->GetItem(text);
    TCustomRVData* formatted = Doc.get();
    TRVSubData plain(nullptr, formatted);
    TRVScreenAndDevice sad;
    EXPECT_EQ(rtl::ToUTF8(item->CreatePrintingDrawItem(formatted, 0, sad, 1)->ClassName()),
        "TRVSimpleLineHeightDrawLineInfo");
    EXPECT_EQ(plain.GetStandardDrawLineInfoClass(item, 0), nullptr);
    EXPECT_EQ(rtl::ToUTF8(item->CreatePrintingDrawItem(&plain, 0, sad, 1)->ClassName()), "TRVDrawLineInfo");
    EXPECT_EQ(formatted->GetDrawLines(), Doc->DrawItems.get());
    EXPECT_EQ(plain.GetDrawLines(), nullptr);
}

TEST_F(LineStarts, AWrappedLineLosesItsTrailingSpace) {
    Doc->AddText(u"ab x");
    Doc->AddText(u"cd", 0, TRVTestStart::Same);
    TRVTestFormatPass pass(*Doc, 1000);
    pass.Item(0);
    ASSERT_EQ(Doc->DrawItems->Count(), 1);
    // As if the item had been placed as "ab" and a lone " " on the same line.
    DI(0)->TextLength = 2;
    DI(0)->Width = 20;
    auto* space = new TRVDrawLineInfo(20, 0, 10, 16, 0, false);
    space->Offs = 3;
    space->TextLength = 1;
    Doc->DrawItems->Insert(1, space);
    pass.State.DrawItemIndex = 2;
    Doc->FormatItem_NewLine(1, true, pass.State, pass.SaD, pass.Canvas);
    EXPECT_EQ(Doc->DrawItems->Count(), 1);  // the lone space of the same item is deleted
    EXPECT_EQ(pass.State.DrawItemIndex, 1);
    EXPECT_TRUE(pass.State.TrailingSpaceDone);

    // A longer draw item only loses its last character, and is measured again.
    DI(0)->TextLength = 3;
    DI(0)->Width = 30;
    pass.State.TrailingSpaceDone = false;
    Doc->FormatItem_NewLine(1, true, pass.State, pass.SaD, pass.Canvas);
    EXPECT_EQ(DI(0)->TextLength, 2);
    EXPECT_EQ(DI(0)->Width, 20);
    EXPECT_TRUE(pass.State.TrailingSpaceDone);

    // Once the space is consumed, or for a structural break, nothing changes.
    DI(0)->TextLength = 3;
    Doc->FormatItem_NewLine(1, true, pass.State, pass.SaD, pass.Canvas);
    pass.State.TrailingSpaceDone = false;
    Doc->FormatItem_NewLine(1, false, pass.State, pass.SaD, pass.Canvas);
    EXPECT_EQ(DI(0)->TextLength, 3);
}

// With trimming, a line broken at a space that ends an item leaves that space on no line; what
// follows on the same line in the document must then start the next line, even when it would
// fit in the room the space left (a box without width, or one under a line length limit).
TEST_F(LineStarts, ALineBrokenAtTheEndOfAnItemStaysBroken) {
    struct Case {
        const char16_t* Text;
        float BoxWidth;   // < 0: a text item "c" follows instead of a box
        TRVCoord Width;
        Integer MaxLength;
        const char* Expected;
    };
    const Case cases[] = {
        // "ab" fills 25 but its space does not fit: the box without width goes to the next line.
        {u"ab ", 0, 25, 0,
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 0+0 (0,16 0x20)\n"},
        // Two characters a line: the box would fit in 1000 but the line is full.
        {u"ab ", 30, 1000, 2,
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 0+0 (0,16 30x20)\n"},
        // Text after it under the same limit.
        {u"ab ", -1, 1000, 2,
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 1+1 (0,16 10x16)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::ToUTF8(c.Text));
        Doc->Clear();
        Doc->AddText(c.Text);
        if (c.BoxWidth >= 0)
            AddBox(c.BoxWidth, 20);
        else
            Same(u"c");
        TRVTestFormatOptions options;
        options.MaxLength = c.MaxLength;
        EXPECT_EQ(Format(c.Width, options), c.Expected);
    }
}

TEST_F(LineStarts, ExactLineHeightIsAtLeastFourAndSplitEightyTwenty) {
    Para(0)->SetLineSpacingType(rvlsLineHeightExact);
    Para(0)->SetLineSpacing(2);
    Doc->AddText(u"ab");
    Doc->AddText(u"cd");
    TRVTestFormatPass pass(*Doc, 1000);
    pass.Item(0);
    // 2 is raised to 4, then 80 % (3.2) rounds to 3 above the baseline and 1 stays below.
    EXPECT_EQ(pass.State.FixedAscent, 3);
    EXPECT_EQ(pass.State.FixedDescent, 1);
    EXPECT_EQ(pass.State.Ascent, 3);
    EXPECT_EQ(pass.State.Y, 3);  // the baseline
    EXPECT_EQ(pass.State.PendingSpace, 1);
    EXPECT_EQ(DI(0)->Top, 3 - 12);  // the text keeps its baseline and overlaps the neighbours
    EXPECT_EQ(DI(0)->GetTypeCode(), 3);
    pass.Item(1);
    EXPECT_EQ(pass.State.LineTop, 4);
    EXPECT_EQ(DI(1)->Top, 4 + 3 - 12);

    // An exact line is not raised by a taller item once it holds a draw item.
    AddBox(20, 40);
    pass.Item(2);
    EXPECT_EQ(pass.State.Ascent, 3);
    EXPECT_EQ(DI(1)->Top, 4 + 3 - 12);

    // At least 30: 24 above, 6 below, both larger than the text's own.
    Para(0)->SetLineSpacingType(rvlsLineHeightAtLeast);
    Para(0)->SetLineSpacing(30);
    TRVTestFormatPass pass2(*Doc, 1000);
    pass2.Item(0);
    EXPECT_EQ(pass2.State.FixedAscent, 24);
    EXPECT_EQ(pass2.State.FixedDescent, 6);
    EXPECT_EQ(DI(0)->Top, 24 - 12);
    EXPECT_EQ(pass2.State.PendingSpace, 6);
}

TEST_F(LineStarts, ATallerItemRaisesTheLine) {
    Doc->AddText(u"ab");
    Same(u"c");
    AddBox(20, 30);
    Same(u"d");
    EXPECT_EQ(Format(1000),
        "L0 [0] item 0 1+2 (0,18 20x16) para\n"
        "   [1] item 1 1+1 (20,18 10x16)\n"
        "   [2] item 2 0+0 (30,0 20x30)\n"
        "   [3] item 3 1+1 (50,18 10x16)\n");
    EXPECT_EQ(Doc->DocumentHeight, 30 + 4);
}

TEST_F(LineStarts, ABoxReachesBelowTheBaselineByItsBorderWidth) {
    // The spacing, border and outer spacing of a rectangle item go below the baseline (the
    // item's descent), so the box's content stands on it.
    Doc->AddText(u"ab");
    TBoxItem* box = AddBox(20, 40);
    box->Spacing = 2;
    box->BorderWidth = 1;
    TRVTestFormatPass pass(*Doc, 1000);
    pass.Item(0);
    pass.Item(1);
    // 40 high with 3 below the baseline: the line rises to 37 above it.
    EXPECT_EQ(pass.State.Y, 37);
    EXPECT_EQ(DI(1)->Top, 0);
    EXPECT_EQ(pass.State.PendingSpace, 4);
}

TEST_F(LineStarts, VerticalAlignmentOfInlineItems) {
    struct Case {
        TRVVAlign Align;
        Integer VShift;
        bool VShiftAbs;
        TRVCoord TextTop, BoxTop, Baseline, Pending;
        bool NeedsVAlign;
    };
    const Case cases[] = {
        // On the baseline the 40-high box raises the line by 28.
        {rvvaBaseline, 0, false, 28, 0, 40, 4, false},
        // Centred on the baseline: 20 above it (raises by 8), 20 below.
        {rvvaMiddle, 0, false, 8, 0, 20, 20, false},
        // Absolutely aligned items neither raise the line nor add below it; finishing the
        // line places them.
        {rvvaAbsMiddle, 0, false, 0, 12, 12, 4, true},
        {rvvaAbsTop, 0, false, 0, 12, 12, 4, true},
        {rvvaAbsBottom, 0, false, 0, 12, 12, 4, true},
        // A shift of 25 % of the height raises the box by 10.
        {rvvaBaseline, 25, false, 38, 0, 50, 4, false},
        // An absolute shift in pixels.
        {rvvaBaseline, 5, true, 33, 0, 45, 4, false},
    };
    Doc->AddText(u"ab");
    TBoxItem* box = AddBox(20, 40);
    for (const Case& c : cases) {
        box->VAlign = c.Align;
        box->VShift = c.VShift;
        box->VShiftAbs = c.VShiftAbs;
        TRVTestFormatPass pass(*Doc, 1000);
        pass.Item(0);
        pass.Item(1);
        SCOPED_TRACE(int(c.Align));
        EXPECT_EQ(DI(0)->Top, c.TextTop);
        EXPECT_EQ(DI(1)->Top, c.BoxTop);
        EXPECT_EQ(DI(1)->Left, 20);
        EXPECT_EQ(pass.State.Y, c.Baseline);
        EXPECT_EQ(pass.State.PendingSpace, c.Pending);
        EXPECT_EQ(pass.State.NeedsVAlign, c.NeedsVAlign);
        EXPECT_EQ(pass.State.LineCharCount, 3);
    }
    // An absolutely aligned item that wraps to a new line still asks for the alignment.
    box->VAlign = rvvaAbsBottom;
    box->VShift = 0;
    box->W = 200;
    TRVTestFormatPass pass(*Doc, 100);
    pass.Item(0);
    pass.Item(1);
    EXPECT_TRUE(DI(1)->FromNewLine);
    EXPECT_TRUE(pass.State.NeedsVAlign);
    EXPECT_EQ(pass.State.PendingSpace, 0);
}

TEST_F(LineStarts, ABoxThatStartsAParagraphOrWraps) {
    Doc->AddText(u"abcd");
    TBoxItem* box = AddBox(30, 20);
    Doc->AddText(u"e", 0, TRVTestStart::Same);
    // The box does not fit after "abcd" in 60 and wraps; "e" follows it.
    EXPECT_EQ(Format(60),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 1 0+0 (0,16 30x20)\n"
        "   [2] item 2 1+1 (30,24 10x16)\n");
    EXPECT_EQ(box->DrawItemNo, 1);
    // A box that starts a paragraph.
    Doc->Clear();
    Doc->AddText(u"a");
    box = AddBox(30, 20);
    box->SetSameAsPrev(false);
    EXPECT_EQ(Format(60),
        "L0 [0] item 0 1+1 (0,0 10x16) para\n"
        "L1 [1] item 1 0+0 (0,16 30x20) para\n");
}

TEST_F(LineStarts, ParagraphSpacingAndIndents) {
    TParaInfo* p1 = AddPara();
    Para(0)->SetSpaceBefore(2);
    Para(0)->SetSpaceAfter(3);
    p1->SetSpaceBefore(6);
    p1->SetLeftIndent(10);
    p1->SetRightIndent(20);
    Doc->AddText(u"ab");
    Doc->AddText(u"cd ef gh", 0, TRVTestStart::Para, LastPara);
    Doc->AddText(u"ij", 0, TRVTestStart::Line, LastPara);
    // The document's first paragraph starts 2 down (its space before). Lines of the second are
    // 100 - 30 = 70 wide from x 10; above it: the descent (4), the space after the paragraph
    // before (3) and its own space before (6); a line break inside it adds nothing.
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 1+2 (0,2 20x16) para\n"
        "L1 [1] item 1 1+5 (10,27 50x16) para\n"
        "L2 [2] item 1 7+2 (10,43 20x16)\n"
        "L3 [3] item 2 1+2 (10,59 20x16) para\n");
}

TEST_F(LineStarts, NoWrapParagraphsTakeTheDocumentWidth) {
    Para(0)->SetOptions(TRVParaOptions{rvpaoNoWrap});
    Doc->AddText(u"aaa bbb ccc");
    EXPECT_EQ(Format(50), "L0 [0] item 0 1+11 (0,0 110x16) para\n");
}

TEST_F(LineStarts, FullWidthItemIgnoringItsParagraphIsCentredButNeverLeftOfZero) {
    TParaInfo* p1 = AddPara();
    Para(0)->SetSpaceBefore(7);
    p1->SetSpaceBefore(100);
    p1->SetSpaceAfter(3);
    p1->SetLeftIndent(30);
    Doc->AddText(u"ab", 0, TRVTestStart::Para, LastPara);
    auto* wide = new TWideItem(Doc.get());
    wide->ParaNo = LastPara;
    Doc->AddItemAsIs(u"", wide);
    Doc->LeftMargin = 5;
    // Narrower than the line: centred in it, the indents ignored. Above it: the text's descent,
    // the space after the paragraph before and the space before of paragraph style 0.
    wide->W = 60;
    Format(100);
    ASSERT_EQ(Doc->DrawItems->Count(), 2);
    EXPECT_EQ(DI(1)->Left, 5 + 20);
    EXPECT_EQ(DI(1)->Top, 100 + 16 + 3 + 7);
    EXPECT_TRUE(DI(1)->FromNewLine);
    EXPECT_EQ(Doc->GetItem(1)->DrawItemNo, 1);
    // Wider than the line: at 0, not at a negative position.
    wide->W = 150;
    Format(100);
    EXPECT_EQ(DI(1)->Left, 0);
    // Following its paragraph instead: its indents and alignment.
    wide->IgnorePara = false;
    wide->W = 40;
    p1->SetAlignment(rvaRight);
    Format(100);
    EXPECT_EQ(DI(1)->Left, 5 + 30 + (100 - 30) - 40);  // right edge at the margin + text width
    EXPECT_EQ(DI(1)->Top, 100 + 16 + 3 + 100);
}

TEST_F(LineStarts, ABreakTakesALineOfItsOwn) {
    Doc->AddText(u"ab");
    Doc->AddLine();
    Doc->AddText(u"cd");
    Format(100);
    ASSERT_EQ(Doc->DrawItems->Count(), 3);
    EXPECT_TRUE(DI(1)->FromNewLine);
    EXPECT_EQ(DI(1)->Top, 16);
    EXPECT_EQ(DI(2)->Top, DI(1)->Top + DI(1)->Height);
    EXPECT_EQ(DI(2)->Left, 0);
}

TEST_F(LineStarts, UnbreakableRunsAcrossItems) {
    struct Case {
        const char16_t* First;
        const char16_t* Second;
        TRVTestStart Start;
        Integer Item, Offs;  // where the run from the end of item 0 ends
    };
    const Case cases[] = {
        {u"ab", u"cd", TRVTestStart::Same, 1, 3},    // "abcd": after "cd"
        {u"ab", u"c d", TRVTestStart::Same, 1, 2},   // inside: before the space
        {u"ab", u" cd", TRVTestStart::Same, 1, 1},   // at the start of the next item
        {u"ab ", u"cd", TRVTestStart::Same, 0, 4},   // a space ends "ab"
        {u"ab", u"cd", TRVTestStart::Line, 0, 3},    // the next item starts a line
        {u"ab", u"  ", TRVTestStart::Same, 0, 3},    // spaces only
    };
    for (const Case& c : cases) {
        Doc->Clear();
        Doc->AddText(c.First);
        Doc->AddText(c.Second, 0, c.Start);
        Integer item = 0, offs = 0;
        Doc->FindUnbreakableRunEnd(item, offs);
        EXPECT_EQ(item, c.Item) << rtl::ToUTF8(c.First) << "|" << rtl::ToUTF8(c.Second);
        EXPECT_EQ(offs, c.Offs) << rtl::ToUTF8(c.First) << "|" << rtl::ToUTF8(c.Second);
    }
    // Hidden items are passed over; a picture that keeps with the text joins the run and text
    // after it ends the run; one that does not keep ends it.
    const Integer hidden = Doc->AddTextStyle({rvteoHidden});
    Doc->Clear();
    Doc->AddText(u"ab");
    Same(u"xx", hidden);
    Same(u"cd");
    Integer item = 0, offs = 0;
    Doc->FindUnbreakableRunEnd(item, offs);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(offs, 3);
    Doc->Clear();
    Doc->AddText(u"ab");
    AddBox(20, 20, true);
    Same(u"cd");
    item = 0;
    Doc->FindUnbreakableRunEnd(item, offs);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(offs, 1);
    Doc->Clear();
    Doc->AddText(u"ab");
    AddBox();
    Same(u"cd");
    item = 0;
    Doc->FindUnbreakableRunEnd(item, offs);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(offs, 3);
}

TEST_F(LineStarts, FormattedLinesAreFinishedWithTabsAndAlignment) {
    // Line breaking hands its lines to line finishing: a tab item reaches the next default
    // stop (48), a centred line moves by half its free space, a justified line is stretched
    // except the paragraph's last one.
    Doc->AddText(u"ab");
    Doc->AddTab();
    Same(u"cd");
    EXPECT_EQ(Format(400),
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "   [1] item 1 0+0 (20,0 28x16)\n"
        "   [2] item 2 1+2 (48,0 20x16)\n");
    Para(0)->SetAlignment(rvaCenter);
    EXPECT_EQ(Format(400),
        "L0 [0] item 0 1+2 (166,0 20x16) para\n"
        "   [1] item 1 0+0 (186,0 28x16)\n"
        "   [2] item 2 1+2 (214,0 20x16)\n");
    Para(0)->SetAlignment(rvaJustify);
    Doc->AddText(u"aaa bbb ccc ddd");
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 1+2 (0,0 20x16) para t1\n"
        "   [1] item 1 0+0 (20,0 28x16) t1\n"
        "   [2] item 2 1+2 (48,0 20x16) t1\n"
        "L1 [3] item 3 1+7 (0,16 100x16) para t1\n"
        "L2 [4] item 3 9+7 (0,32 70x16) t1\n");
    EXPECT_EQ(DI(3)->GetTextWidth(), 70);
    EXPECT_EQ(DI(3)->GetSpaceCount(), 1);
}

TEST_F(LineStarts, TheFirstPieceAfterAListMarkerCountsAsALineStart) {
    TRVListInfo* li = Sheet()->ListStyles()->Add();
    TRVListLevel* l = li->Levels()->Add();
    l->SetListType(rvlstBullet);
    l->SetFormatString(u"\u2022");
    l->SetLeftIndent(20);
    Doc->AddListMarker();
    Same(u"aaaaaa");
    // However little room the marker leaves, the text after it is not moved to a line of its
    // own: what fits (at least one character) stays beside the marker.
    Format(40);
    ASSERT_GE(Doc->DrawItems->Count(), 3);
    const TRVCoord markerRight = DI(0)->Left + DI(0)->Width;
    EXPECT_FALSE(DI(1)->FromNewLine);
    EXPECT_EQ(DI(1)->ItemNo, 1);
    EXPECT_EQ(DI(1)->Offs, 1);
    EXPECT_EQ(DI(1)->Left, markerRight);
    EXPECT_EQ(DI(1)->TextLength, std::max(1, static_cast<Integer>((40 - markerRight) / 10)));
    // The following lines start at the level's left indent.
    EXPECT_TRUE(DI(2)->FromNewLine);
    EXPECT_EQ(DI(2)->Left, 20);

    // A picture wider than the line does not wrap away from the marker either.
    Doc->Clear();
    Doc->AddListMarker();
    AddBox(500, 20);
    Format(40);
    ASSERT_EQ(Doc->DrawItems->Count(), 2);
    EXPECT_FALSE(DI(1)->FromNewLine);
}

TEST_F(LineStarts, ItemsWithInnerLinksNumberThemWhenTheRootUsesJumps) {
    const Integer jump = Doc->AddTextStyle({});
    Sheet()->TextStyles()->GetItem(jump)->SetJump(true);
    Doc->AddText(u"a", jump);
    TBoxItem* box = AddBox();
    box->Links = 3;
    Same(u"b", jump);
    Format(1000);
    EXPECT_EQ(box->FirstLink, -1);  // without rvflUseJumps the item keeps its links unnumbered
    EXPECT_EQ(Doc->GetItem(2)->JumpID, 1);
    EXPECT_EQ(box->Shown, 1);       // told that it is shown
    TRVFlags f = Doc->GetFlags();
    f.Include(rvflUseJumps);
    Doc->SetFlags(f);
    Format(1000);
    EXPECT_EQ(box->FirstLink, 1);
    EXPECT_EQ(Doc->GetItem(2)->JumpID, 4);
    EXPECT_EQ(Doc->nJmps, 5);
}
