// Minimum widths: wrapping sections (widest word + indents), no-wrap sections with tabs pulling
// text back, floating boxes, the first indent of a line, hidden items, list paragraphs, the
// reference-canvas scale, the document minimum and the minimum after an insertion. Every
// character is 10 wide (the fixed-advance fixture); style lengths are pixels; margins are 0.
#include <gtest/gtest.h>

#include <memory>

#include "document/fmxRVItemRects.h"
#include "document/fmxRVMarker.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

std::unique_ptr<TRVGraphicInterface> MinwidthMakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A picture-like item whose minimal width is W; Floating makes it a floating box.
class TMinBox : public TRVRectItemInfo {
public:
    explicit TMinBox(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TMinBox)
    TRVCoord GetMinWidth(const TRVScreenAndDevice*, TRVFMXCanvas*, TCustomRVData*) override { return W; }
    float GetWidth(TRVStyle*, TRVCoord, float) override { return W; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return 10; }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpFloating ? Floating : TRVRectItemInfo::GetBoolValue(P);
    }
    TRVCoord W = 20;
    bool Floating = false;
};

// A test document whose control may turn wrapping off.
struct TMinDoc : TRVTestFormattedData {
    bool GetWordWrap() override { return WordWrap; }
    bool SharesItems() const override { return Shares; }
    bool WordWrap = true;
    bool Shares = false;
};

class MinWidth : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MinwidthMakeGI);
        Doc = std::make_unique<TMinDoc>();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        Doc->Canvas = Screen.Canvas();
        // Paragraph style 1: wrapping with indents; 2: no-wrap; 3: a list paragraph.
        TRVStyle* s = Sheet();
        while (s->ParaStyles()->Count() < 4) s->ParaStyles()->Add();
        Para(1)->SetLeftIndent(7);
        Para(1)->SetRightIndent(3);
        Para(1)->SetFirstIndent(5);
        Para(2)->SetOptions(TRVParaOptions{rvpaoNoWrap});
        Level = s->ListStyles()->Add()->Levels()->Add();
        Level->SetListType(rvlstBullet);
        Level->SetFormatString(u"*");
        Level->SetLeftIndent(40);
        Level->SetMarkerIndent(10);
        Level->SetFirstIndent(0);
    }
    TRVStyle* Sheet() { return Doc->GetRVStyle(); }
    TParaInfo* Para(Integer No) { return Sheet()->ParaStyles()->Items(No); }
    void Stop(Integer ParaNo, TRVStyleLength Position, TRVTabAlign Align) {
        TRVTabInfo* t = Para(ParaNo)->Tabs()->Add();
        t->SetPosition(Position);
        t->SetAlign(Align);
    }
    TMinBox* AddBox(TRVCoord W, bool Floating, Integer ParaNo, TRVTestStart Start = TRVTestStart::Same) {
        auto* box = new TMinBox(Doc.get());
        box->W = W;
        box->Floating = Floating;
        box->ParaNo = ParaNo;
        box->SetSameAsPrev(Start == TRVTestStart::Same);
        if (Start == TRVTestStart::Line) box->SetBR(true);
        Doc->AddItemAsIs(u"", box);
        return box;
    }
    Integer HiddenStyle() { return Doc->AddTextStyle(TRVTextOptions{rvteoHidden}); }
    TRVCoord NoWrap(Integer From, Integer To, bool IgnoreFloating = false, bool IgnoreMarkers = false) {
        return Doc->CalculateMinItemsWidthNoWrap(From, To, nullptr, nullptr, IgnoreFloating, IgnoreMarkers);
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TMinDoc> Doc;
    TRVTestGraphicInterface* GI = nullptr;
    TRVListLevel* Level = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- wrapping sections

TEST_F(MinWidth, AWrappingSectionNeedsItsWidestWordPlusItsIndents) {
    Doc->AddText(u"aa bbbb c", 0, TRVTestStart::Para, 1);  // widest word 40
    Doc->AddText(u"dd eeeee", 0, TRVTestStart::Line, 1);   // after a line break: widest 50
    // Indents: left 7 + right 3 + first 5 (a positive first indent counts on every line).
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(0), 55);
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(1), 65);
    EXPECT_EQ(Doc->CalculateMinItemWidthPlusEx(0), 55);
    EXPECT_EQ(Doc->CalculateParaSectionsMinWidthDef(0, 1), 65);
    EXPECT_EQ(Doc->CalculateParaSectionsMinWidthDef(0, 0), 55);
    EXPECT_EQ(Doc->CalculateMinDocWidthPlus(0, nullptr, nullptr), 65);
    // A single item: its widest unbreakable piece, trailing spaces left out.
    EXPECT_EQ(Doc->CalculateMinItemWidthWrap(0, nullptr, nullptr, false, false), 40);
}

TEST_F(MinWidth, WordsThatRunTogetherAreOnePiece) {
    Doc->AddText(u"abc-def  ghij   ", 0, TRVTestStart::Para, 0);
    // A hyphen is a break opportunity: "abc-" (40), "def" (30), "ghij" (40).
    EXPECT_EQ(Doc->CalculateMinItemWidthWrap(0, nullptr, nullptr, false, false), 40);
    Doc->AddText(u"   ", 0, TRVTestStart::Para, 0);
    EXPECT_EQ(Doc->CalculateMinItemWidthWrap(1, nullptr, nullptr, false, false), 0);
}

// ---------------------------------------------------------------- no-wrap sections and tabs

TEST_F(MinWidth, TabsPullTheFollowingTextBackNeverMoreThanTheirWidth) {
    struct TCase {
        const char16_t* Before;
        TRVTabAlign Align;
        TRVCoord Expected;
    };
    const TCase cases[] = {
        // "ab" (20), tab to 100 (80 wide), "xyz" (30) after the stop at 130.
        {u"ab", rvtaRight, 100},    // pulled back by all of its 30
        {u"ab", rvtaDecimal, 100},  // as a right tab
        {u"ab", rvtaCenter, 115},   // by half of it
        {u"ab", rvtaLeft, 130},     // not at all
        // "abcdefghi" (90): the tab is only 10 wide, so the pull-back stops at 10.
        {u"abcdefghi", rvtaRight, 120},
        {u"abcdefghi", rvtaCenter, 120},
    };
    for (const TCase& c : cases) {
        Doc->Clear();
        Para(2)->Tabs()->Clear();
        Stop(2, 100, c.Align);
        Doc->AddText(c.Before, 0, TRVTestStart::Para, 2);
        Doc->AddTab(false, TRVTestStart::Same, 2);
        Doc->AddText(u"xyz", 0, TRVTestStart::Same, 2);
        EXPECT_EQ(NoWrap(0, 2), c.Expected) << static_cast<int>(c.Align) << " after " << static_cast<int>(c.Before[2]);
        // The section: no indents in this paragraph style.
        EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(1), c.Expected);
        EXPECT_EQ(Doc->CalculateMinLineWidth(0, nullptr, nullptr), c.Expected);
    }
}

TEST_F(MinWidth, ANoWrapSectionAddsItsIndents) {
    Para(2)->SetLeftIndent(6);
    Para(2)->SetRightIndent(4);
    Para(2)->SetFirstIndent(-3);
    Doc->AddText(u"aa bb", 0, TRVTestStart::Para, 2);
    Doc->AddText(u"cc", 0, TRVTestStart::Same, 2);
    // Side by side: 70; indents 6 + 4, the negative first indent counted too: 7.
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(1), 77);
    // The whole document does not wrap: paragraph style 0 measures side by side as well.
    Doc->AddText(u"dd ee", 0, TRVTestStart::Para, 0);
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(2), 20);
    Doc->WordWrap = false;
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(2), 50);
}

TEST_F(MinWidth, AFloatInANoWrapLineOnlyRaisesTheMaximum) {
    struct TCase {
        TRVCoord BoxWidth;
        bool IgnoreFloating;
        TRVCoord Expected;
    };
    const TCase cases[] = {
        {50, false, 50},  // wider than the text beside it
        {30, false, 40},  // narrower: the text decides
        {50, true, 40},   // ignored
    };
    for (const TCase& c : cases) {
        Doc->Clear();
        Doc->AddText(u"ab", 0, TRVTestStart::Para, 2);
        AddBox(c.BoxWidth, true, 2);
        Doc->AddText(u"cd", 0, TRVTestStart::Same, 2);
        EXPECT_EQ(NoWrap(0, 2, c.IgnoreFloating), c.Expected) << c.BoxWidth << c.IgnoreFloating;
    }
    // An inline box adds its width; the line width ignores floating boxes.
    Doc->Clear();
    Doc->AddText(u"ab", 0, TRVTestStart::Para, 2);
    AddBox(50, true, 2);
    AddBox(15, false, 2);
    EXPECT_EQ(NoWrap(0, 2), 50);
    EXPECT_EQ(Doc->CalculateMinLineWidth(0, nullptr, nullptr), 35);
    // In a wrapping paragraph the box is an item of its own, ignored for the line.
    Doc->Clear();
    AddBox(50, true, 0, TRVTestStart::Para);
    Doc->AddText(u"abc", 0, TRVTestStart::Same, 0);
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(0), 50);
    EXPECT_EQ(Doc->CalculateMinLineWidth(0, nullptr, nullptr), 0);
}

// ---------------------------------------------------------------- the width of one line

TEST_F(MinWidth, TheFirstIndentCountsOnlyAtAShownPlainParagraphStart) {
    const Integer hidden = HiddenStyle();
    const Integer start = Doc->AddText(u"abc def", 0, TRVTestStart::Para, 1);
    const Integer afterBreak = Doc->AddText(u"abcd", 0, TRVTestStart::Line, 1);
    const Integer rule = Doc->AddLine(1);
    const Integer hiddenStart = Doc->AddText(u"zzzzzz", hidden, TRVTestStart::Para, 1);
    const Integer afterHidden = Doc->AddText(u"ab", 0, TRVTestStart::Same, 1);
    const Integer marker = Doc->AddListMarker(3);
    Doc->AddText(u"abcde", 0, TRVTestStart::Same, 3);
    const TRVCoord markerWidth = Doc->GetItem(marker)->GetMinWidth(nullptr, nullptr, Doc.get());
    ASSERT_GT(markerWidth, 0);
    struct TCase {
        Integer ItemNo;
        TRVCoord Expected;
    };
    const TCase cases[] = {
        {start, 30 + 5},        // the widest word, then the first indent
        {afterBreak, 40},       // a line after a line break
        {rule, Doc->GetItem(rule)->GetMinWidth(nullptr, nullptr, Doc.get())},  // full-width
        {hiddenStart, 0},       // hidden: nothing, not even the indent
        {afterHidden, 20 + 5},  // the shown paragraph start
        {marker, 50 + markerWidth},  // the item after the marker, with the marker; a list: no first indent
    };
    for (const TCase& c : cases) EXPECT_EQ(Doc->CalculateMinLineWidth(c.ItemNo, nullptr, nullptr), c.Expected) << c.ItemNo;
}

// ---------------------------------------------------------------- hidden items

TEST_F(MinWidth, HiddenItemsCountNothingAndLoseTheirDrawItem) {
    const Integer hidden = HiddenStyle();
    Doc->AddText(u"ab", 0, TRVTestStart::Para, 2);
    const Integer h = Doc->AddText(u"zzzzzzzz", hidden, TRVTestStart::Same, 2);
    Doc->AddText(u"cd", 0, TRVTestStart::Same, 2);
    Doc->GetItem(h)->DrawItemNo = 7;
    Doc->Shares = true;  // the items belong to another document's layout too: left alone
    EXPECT_EQ(NoWrap(0, 2), 40);
    EXPECT_EQ(Doc->GetItem(h)->DrawItemNo, 7);
    Doc->Shares = false;
    EXPECT_EQ(NoWrap(0, 2), 40);
    EXPECT_EQ(Doc->GetItem(h)->DrawItemNo, -1);
    // Shown hidden text counts.
    Doc->Options.Include(rvoShowHiddenText);
    EXPECT_EQ(NoWrap(0, 2), 120);
    Doc->Options.Exclude(rvoShowHiddenText);
    // In a wrapping paragraph too.
    Doc->AddText(u"a", 0, TRVTestStart::Para, 0);
    Doc->AddText(u"zzzzzzzzzz", hidden, TRVTestStart::Same, 0);
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(3), 10);
    // A line whose items are all hidden needs no indent.
    const Integer allHidden = Doc->AddText(u"zz", hidden, TRVTestStart::Para, 1);
    Integer firstPara = -1;
    EXPECT_EQ(Doc->CalculateEmptyParaSectionWidth(allHidden, firstPara, nullptr, nullptr, true), 0);
    // As displayed, the hidden paragraph belongs to the shown line before it ("a").
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(allHidden), 10);
    const Integer shown = Doc->AddText(u"", 0, TRVTestStart::Para, 1);
    firstPara = -1;
    EXPECT_EQ(Doc->CalculateEmptyParaSectionWidth(shown, firstPara, nullptr, nullptr, true), 15);
}

// ---------------------------------------------------------------- list paragraphs

TEST_F(MinWidth, AListParagraphCountsTheLevelIndentAndTheMarkerOnlyAsIndent) {
    Level->SetLeftIndent(60);
    const Integer marker = Doc->AddListMarker(3);
    Doc->AddText(u"abc defgh", 0, TRVTestStart::Same, 3);
    const TRVCoord markerWidth = Doc->GetItem(marker)->GetMinWidth(nullptr, nullptr, Doc.get());
    ASSERT_LE(10 + markerWidth, 60);  // the marker reaches no further than the level's left indent
    // Level indent 60 + the widest word 50; the marker itself needs only the indent.
    EXPECT_EQ(Doc->CalculateParaSectionMinWidthDef(marker), 110);
    Integer firstPara = -1;
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusWrap(marker, marker, firstPara, nullptr, nullptr), 60);
    EXPECT_EQ(firstPara, marker);
    // In a single-item answer the item after the marker adds the marker unless told not to.
    EXPECT_EQ(Doc->CalculateMinItemWidthWrap(marker + 1, nullptr, nullptr, false, false), 50 + markerWidth);
    EXPECT_EQ(Doc->CalculateMinItemWidthWrap(marker + 1, nullptr, nullptr, false, true), 50);
    // Side by side, with and without the marker.
    EXPECT_EQ(NoWrap(marker, marker + 1), 90 + markerWidth);  // no indents here: items only
    EXPECT_EQ(NoWrap(marker, marker + 1, false, true), 90);
}

// ---------------------------------------------------------------- reference canvas and resolutions

TEST_F(MinWidth, AReferenceCanvasMeasuresAtAHundredTimesAndDivides) {
    Doc->AddText(u"aa bbbb", 0, TRVTestStart::Para, 2);
    Doc->AddText(u"ccc", 0, TRVTestStart::Para, 0);
    fmx::TBitmap reference(10, 10);
    Doc->FormatCanvas = reference.Canvas();
    GI->CharWidth = 1000;  // the fixture does not scale by itself: 100 times 10
    EXPECT_EQ(NoWrap(0, 0), 70);
    EXPECT_EQ(Doc->CalculateMinItemWidthWrap(1, nullptr, nullptr, false, false), 30);
    EXPECT_EQ(Doc->CalculateMinDocWidthPlus(0, nullptr, nullptr), 70);
    // On the screen canvas itself nothing is scaled.
    Doc->FormatCanvas = nullptr;
    GI->CharWidth = 10;
    EXPECT_EQ(NoWrap(0, 0), 70);
}

TEST_F(MinWidth, TheDocumentMinimumTreatsEqualResolutionsAsNone) {
    Para(1)->SetLeftIndent(96);  // one inch
    Doc->AddText(u"abcd", 0, TRVTestStart::Para, 1);
    Doc->AddText(u"ab", 0, TRVTestStart::Para, 2);
    const TRVCoord plain = Doc->CalculateMinDocWidthPlus(0, nullptr, nullptr);
    EXPECT_EQ(plain, 96 + 3 + 5 + 40);
    TRVScreenAndDevice same{144, 144, 144, 144, 144};
    EXPECT_EQ(Doc->CalculateMinDocWidthPlus(0, &same, nullptr), plain);
    // A device of twice the screen resolution doubles the indents.
    TRVScreenAndDevice twice{96, 96, 192, 192, 192};
    EXPECT_EQ(Doc->CalculateMinDocWidthPlus(0, &twice, nullptr), 2 * (96 + 3 + 5) + 40);
}

TEST_F(MinWidth, WithoutAnyCanvasTextMeasuresNothingAndNothingBreaks) {
    Doc->Canvas = nullptr;
    Para(1)->SetFirstIndent(0);
    Doc->AddText(u"abc def", 0, TRVTestStart::Para, 1);
    Doc->AddText(u"abc", 0, TRVTestStart::Para, 2);
    EXPECT_EQ(Doc->CalculateMinDocWidthPlus(0, nullptr, nullptr), 10);  // the indents only
    EXPECT_EQ(Doc->CalculateMinLineWidth(1, nullptr, nullptr), 0);
}

// ---------------------------------------------------------------- ranges and insertion

TEST_F(MinWidth, ARangeCountsItsEndSectionsPartlyAndTheSectionsBetweenWholly) {
    Doc->AddText(u"aaaaaaaa", 0, TRVTestStart::Para, 0);  // 0: 80
    Doc->AddText(u"bb", 0, TRVTestStart::Same, 0);        // 1: 20
    Doc->AddText(u"ccccc", 0, TRVTestStart::Para, 0);     // 2: 50, a section between
    Doc->AddText(u"dd", 0, TRVTestStart::Para, 0);        // 3: 20
    Doc->AddText(u"eeeeeeeeee", 0, TRVTestStart::Same, 0);  // 4: 100
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(1, 3), 50);
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(0, 1), 80);
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(1, 1), 20);
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(1, 4), 100);
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(3, 1), 0);  // empty range
    // A no-wrap end section counts whole.
    Doc->AddText(u"ff", 0, TRVTestStart::Para, 2);          // 5
    Doc->AddText(u"gggg", 0, TRVTestStart::Same, 2);        // 6
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(5, 5), 60);
    // From item 3 to the end of its section takes in item 4.
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(3, 5), 100);
    EXPECT_EQ(Doc->CalculateMinItemsWidthPlusEx(2, 5), 100);  // 3..4 lie wholly between
}

TEST_F(MinWidth, InsertingAnItemNeedsItsOwnWidthAndInNoWrapTheSection) {
    Doc->AddText(u"abc", 0, TRVTestStart::Para, 0);
    Doc->AddText(u"de", 0, TRVTestStart::Para, 2);
    auto box = std::make_unique<TMinBox>(Doc.get());
    box->W = 25;
    EXPECT_EQ(Doc->CalculateMinWidthAfterInsert(box.get(), 0), 25);
    EXPECT_EQ(Doc->CalculateMinWidthAfterInsert(box.get(), 1), 25 + 20);
    box->Hidden = true;
    EXPECT_EQ(Doc->CalculateMinWidthAfterInsert(box.get(), 1), 0);
}

// ---------------------------------------------------------------- controls

namespace {

// A non-text item that records where it is asked to move its control.
class TControlLike : public TRVRectItemInfo {
public:
    explicit TControlLike(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsComponent; }
    RV_ITEM_CLASS(TControlLike)
    void AdjustInserted(TRVCoord, TCustomRVData*, TRVFMXCanvas*, TRVCoord X, TRVCoord Y) override {
        Moves += std::to_string(static_cast<int>(X)) + "," + std::to_string(static_cast<int>(Y)) + ";";
    }
    std::string Moves;
};

struct TControlDoc : TMinDoc {
    rtl::TObject* GetParentControl() override { return Parent; }
    void GetOriginForInsertedControls(TRVCoord& L, TRVCoord& T) override {
        L = 100;
        T = 1000;
    }
    void AdjustSpecialControlsCoords(TCustomRVFormattedData* D) override { Log(D == this ? "special" : "special?"); }
    rtl::TObject* Parent = nullptr;
};

}  // namespace

TEST(MinWidthControls, ControlsMoveToTheirDrawItemsPlusTheOrigin) {
    TControlDoc doc;
    rtl::TObject parent;
    doc.AddText(u"ab", 0, TRVTestStart::Para, 0);
    auto* c = new TControlLike(&doc);
    c->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", c);
    doc.Layout("0 1");  // the control follows "ab" on line 0 (x 20, top 0)
    doc.AdjustChildrenCoords(nullptr);
    EXPECT_EQ(c->Moves, "");  // no parent control: nothing moves
    EXPECT_TRUE(doc.Events.empty());
    doc.Parent = &parent;
    doc.AdjustChildrenCoords(nullptr);
    EXPECT_EQ(c->Moves, "120,1000;");
    ASSERT_EQ(doc.Events.size(), 1u);
    EXPECT_EQ(doc.Events[0], "special");
    // A document sharing its contents moves nothing.
    c->Moves.clear();
    TRVFlags f = doc.GetFlags();
    f.Include(rvflShareContents);
    doc.SetFlags(f);
    doc.AdjustChildrenCoords(nullptr);
    EXPECT_EQ(c->Moves, "");
}
