// Full formatting: the document height as the exact sum of margins, lines and paragraph
// spacing (and at least the lowest floating box), the widths, rebuilding only when the wrapping
// width changed, the one nested pass when a scroll bar appears, the view and the selection kept
// across a resize, formatting only the tail, refusals, and the closing steps after a failure.
#include "test_driver_fixture.h"

using namespace drivertest;

namespace {

// A box that fails when it is measured (the formatting pass meets an exception).
class TFailingBox : public TBoxItem {
public:
    using TBoxItem::TBoxItem;
    RV_ITEM_CLASS(TFailingBox)
    TRVCoord GetMinWidth(const TRVScreenAndDevice*, TRVFMXCanvas*, TCustomRVData*) override { return 20; }
    float GetWidth(TRVStyle*, TRVCoord, float) override { throw std::runtime_error("measuring failed"); }
};

}  // namespace

// Margins 7 above and 11 below; paragraph style 1 has 3 before and 6 after. Lines are 16 high.
// The height is the top margin, each line, the spacing between paragraphs (the space after the
// one above plus the space before the next), the last paragraph's space after and the bottom
// margin, added exactly.
TEST_F(DriverTest, DocumentHeightIsTheExactSum) {
    Doc->TopMargin = 7;
    Doc->BottomMargin = 11;
    Doc->LeftMargin = Doc->RightMargin = 5;
    Doc->Width = 70;  // 60 for the text
    Doc->AddText(u"aaa", 0, TRVTestStart::Para, 0);
    Doc->AddText(u"bbbb bbbb", 0, TRVTestStart::Para, 1);  // two lines
    Doc->AddText(u"ccc", 0, TRVTestStart::Para, 1);
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+3 (5,7 30x16) para\n"
        "L1 [1] item 1 1+4 (5,26 40x16) para\n"
        "L2 [2] item 1 6+4 (5,42 40x16)\n"
        "L3 [3] item 2 1+3 (5,67 30x16) para\n");
    // 7 + 16 + 3 + 16 + 16 + 6 + 3 + 16 + 6 + 11
    EXPECT_EQ(Doc->DocumentHeight, 100);
    EXPECT_EQ(Doc->DocumentWidth, 60);
    EXPECT_EQ(Doc->TextWidth, 60);
    EXPECT_EQ(Doc->LastItemFormatted, 2);
}

// A floating box that reaches below the last line makes the document as high as the box's
// bottom plus the bottom margin.
TEST_F(DriverTest, DocumentHeightCoversTheLowestFloatingBox) {
    Doc->BottomMargin = 4;
    AddFloat(*Doc, rvvaLeft, 40, 50, TRVTestStart::Para);
    Doc->AddText(u"a", 0, TRVTestStart::Same);
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Doc->DocumentHeight, 54);
    Doc->AddText(u"b");
    Doc->AddText(u"c");
    Doc->AddText(u"d");
    Doc->AddText(u"e");
    Doc->Format(false, false, nullptr);
    // The fifth line starts below the box: 64 + 16 + 4.
    EXPECT_EQ(Doc->DocumentHeight, 84);
}

// DocumentWidth is the visible width less the margins, at least the width the lines need (text
// in wrapping paragraphs needs none: a word longer than the line is cut) and the minimal text
// width; TextWidth follows it, capped by a maximal text width, or is the
// client width less the margins with rvoClientTextWidth.
TEST_F(DriverTest, WidthsFollowTheFormula) {
    struct Case {
        TRVCoord Width;
        Integer MinText, MaxText;
        bool ClientTextWidth;
        TRVCoord DocumentWidth, TextWidth;
    };
    const Case cases[] = {
        {200, 0, 0, false, 190, 190},   // the visible width less 5 + 5
        {40, 0, 0, false, 30, 30},      // a word longer than the line is cut: it does not widen
        {200, 250, 0, false, 250, 250}, // the minimal text width wins
        {200, 0, 100, false, 190, 100}, // capped by the maximal text width
        {40, 0, 0, true, 30, 30},       // the client width less the margins
        {40, 50, 0, true, 50, 50},      // ... but at least the minimal text width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        Doc = MakeDoc();
        Doc->LeftMargin = Doc->RightMargin = 5;
        Doc->AddText(u"aaaaaaaa bb");
        Doc->Width = c.Width;
        Doc->MinTextWidth = c.MinText;
        Doc->MaxTextWidth = c.MaxText;
        if (c.ClientTextWidth) Doc->Options.Include(rvoClientTextWidth);
        Doc->Format(false, false, nullptr);
        EXPECT_EQ(Doc->DocumentWidth, c.DocumentWidth);
        EXPECT_EQ(Doc->TextWidth, c.TextWidth);
        // The area is the document width with the margins, as high as the document.
        EXPECT_NE(Doc->EventsText().find("areasize " + RVTestNum(c.DocumentWidth + 10) + "x" +
                                         RVTestNum(Doc->DocumentHeight) + " h ev"),
            std::string::npos)
            << Doc->EventsText();
    }
}

// A resize that leaves the wrapping width unchanged rebuilds nothing: the draw items stay the
// same objects and the after-formatting event is not raised. A resize that changes it rebuilds.
TEST_F(DriverTest, ResizeWithoutTextWidthChangeRebuildsNothing) {
    Doc->MaxTextWidth = 100;
    Doc->AddText(u"aaaa bbbb cccc");
    Doc->AddText(u"dd");
    Doc->Format(false, false, nullptr);
    const auto before = DrawItemObjects(*Doc);
    const std::string dump = Dump();

    Doc->Width = 500;  // TextWidth stays 100 (the maximal text width)
    Doc->Height = 200;
    Doc->Events.clear();
    EXPECT_FALSE(Doc->Format_(true, false, false, 0, nullptr, nullptr, false, false, false, false, false));
    EXPECT_EQ(DrawItemObjects(*Doc), before);
    EXPECT_EQ(Dump(), dump);
    EXPECT_EQ(Doc->EventsText().find("afterformatting"), std::string::npos) << Doc->EventsText();
    EXPECT_EQ(Doc->LastItemFormatted, 1);

    Doc->MaxTextWidth = 0;
    Doc->Width = 60;
    EXPECT_TRUE(Doc->Format_(true, false, false, 0, nullptr, nullptr, false, false, false, false, false));
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 0 6+4 (0,16 40x16)\n"
        "L2 [2] item 0 11+4 (0,32 40x16)\n"
        "L3 [3] item 1 1+2 (0,48 20x16) para\n");
}

// The reformat decision compares exactly: a width that differs by less than the coordinate
// tolerance still rebuilds.
TEST_F(DriverTest, ReformatDecisionComparesExactly) {
    Doc->AddText(u"aaaa");
    Doc->Format(false, false, nullptr);
    Doc->Width = 400.0005f;
    EXPECT_TRUE(Doc->Format_(true, false, false, 0, nullptr, nullptr, false, false, false, false, false));
    Doc->Width = 400.0005f;
    EXPECT_FALSE(Doc->Format_(true, false, false, 0, nullptr, nullptr, false, false, false, false, false));
    EXPECT_TRUE(Doc->Format_(true, true, false, 0, nullptr, nullptr, false, false, false, false, false))
        << "ForceFormat rebuilds";
}

// When the area resize after formatting shows the vertical scroll bar (the visible width
// shrinks), one nested pass formats again for the narrower width, and only one.
TEST_F(DriverTest, ScrollBarAppearingGivesExactlyOneNestedPass) {
    Doc->Height = 40;
    Doc->Width = 100;
    Doc->AddText(u"aaaa bbbb");
    Doc->AddText(u"cc");
    Doc->AddText(u"dd");
    Doc->OnAreaSize = [this](TRVCoord, TRVCoord H) {
        // The bar comes when the content is higher than the view, and goes when it fits; each
        // toggle changes the visible width by 15.
        const bool bar = Doc->Width < 100;
        if (H > Doc->Height && !bar) Doc->Width -= 15;
        if (H <= Doc->Height && bar) Doc->Width += 15;
    };
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Doc->FormatDepths, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(Doc->TextWidth, 85);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 0 6+4 (0,16 40x16)\n"
        "L2 [2] item 1 1+2 (0,32 20x16) para\n"
        "L3 [3] item 2 1+2 (0,48 20x16) para\n");
    // One after-formatting event, for the whole document; the state bracket is closed.
    EXPECT_EQ(Doc->EventsText(),
        "vscrollunits; areasize 100x48 h ev; vscrollunits; areasize 85x64 h ev; afterformatting 0..2");
    EXPECT_FALSE(Doc->State.Contains(rvstSkipFormatting));
    EXPECT_FALSE(Doc->State.Contains(rvstFormatting));

    // A bar that toggles on every resize still gets no second nested pass.
    Doc->FormatDepths.clear();
    Doc->OnAreaSize = [this](TRVCoord, TRVCoord) { Doc->Width = Doc->Width == 100 ? 85 : 100; };
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Doc->FormatDepths, (std::vector<Integer>{0, 1}));
}

// With auto-hidden scroll bars the area is first made 1 wide and twice the view high, so that
// the first pass already assumes the vertical bar; then no nested pass is needed.
TEST_F(DriverTest, AutoHiddenScrollBarsAreAssumedShownFirst) {
    Doc->AutoHide = true;
    Doc->Height = 40;
    Doc->Width = 100;
    Doc->AddText(u"aaaa bbbb");
    Doc->AddText(u"cc");
    Doc->AddText(u"dd");
    Doc->OnAreaSize = [this](TRVCoord, TRVCoord H) {
        const bool bar = Doc->Width < 100;
        if (H > Doc->Height && !bar) Doc->Width -= 15;
        if (H <= Doc->Height && bar) Doc->Width += 15;
    };
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Doc->FormatDepths, (std::vector<Integer>{0}));
    EXPECT_EQ(Doc->TextWidth, 85);
    EXPECT_EQ(Doc->EventsText(), "areasize 1x80 h; vscrollunits; areasize 85x64 h ev; afterformatting 0..2");

    // Not for a tail, and not for a rotated document.
    Doc->Events.clear();
    Doc->AddText(u"ee");
    Doc->Format_(false, false, false, 0, nullptr, nullptr, true, false, false, false, false);
    EXPECT_EQ(Doc->EventsText().find("areasize 1x"), std::string::npos) << Doc->EventsText();
}

// A request made while the area is resized after formatting is skipped once.
TEST_F(DriverTest, RequestFromTheAreaResizeIsSkippedOnce) {
    Doc->AddText(u"aa");
    Integer inner = 0;
    bool innerResult = true;
    Doc->OnAreaSize = [&](TRVCoord, TRVCoord) {
        if (inner++ == 0)
            innerResult = Doc->Format_(true, true, false, 0, nullptr, nullptr, false, false, false, false, false);
    };
    Doc->Format(false, false, nullptr);
    EXPECT_FALSE(innerResult);
    EXPECT_FALSE(Doc->AlreadyFormatted);
    EXPECT_EQ(Doc->FormatDepths, (std::vector<Integer>{0, 0}));
}

// Refusals: nested deeper than one level, no style sheet, formatting already running, a tail
// with nothing after the formatted part. Each leaves the document as it was.
TEST_F(DriverTest, RefusedCallsChangeNothing) {
    Doc->AddText(u"aa");
    Doc->Format(false, false, nullptr);
    const std::string dump = Dump();
    Doc->Events.clear();
    EXPECT_FALSE(Doc->Format_(false, true, false, 2, nullptr, nullptr, false, false, false, false, false));
    EXPECT_FALSE(Doc->Format_(false, true, false, 0, nullptr, nullptr, true, false, false, false, false));
    Doc->State.Include(rvstSkipFormatting);
    EXPECT_FALSE(Doc->Format_(false, true, false, 0, nullptr, nullptr, false, false, false, false, false));
    EXPECT_TRUE(Doc->State.Contains(rvstSkipFormatting)) << "the caller's flag stays";
    Doc->State.Exclude(rvstSkipFormatting);
    EXPECT_EQ(Doc->EventsText(), "");
    EXPECT_EQ(Dump(), dump);

    rvtest::TRVTestFormattedData bare(false);
    bare.AddText(u"aa");
    bare.Format(false, false, nullptr);
    EXPECT_EQ(bare.DrawItems->Count(), 0);
    EXPECT_EQ(bare.LastItemFormatted, -1);
}

// Without a canvas nothing is formatted: no draw items, no event, still unformatted.
TEST_F(DriverTest, WithoutACanvasTheDocumentStaysUnformatted) {
    Doc->Canvas = nullptr;
    Doc->AddText(u"aa");
    EXPECT_FALSE(Doc->Format_(false, true, false, 0, nullptr, nullptr, false, false, false, false, false));
    EXPECT_EQ(Doc->DrawItems->Count(), 0);
    EXPECT_EQ(Doc->LastItemFormatted, -1);
    EXPECT_EQ(Doc->EventsText(), "");
    EXPECT_FALSE(Doc->State.Contains(rvstFormatting));
}

// A canvas given ready for drawing is used and not released.
TEST_F(DriverTest, AGivenCanvasIsUsedAndKept) {
    Doc->Canvas = nullptr;
    Doc->AddText(u"aa");
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Doc->GetRVStyle()->GraphicInterface());
    ASSERT_NE(gi, nullptr);
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(Screen.Canvas(), true);
    gi->ClearLog();
    Doc->Format(false, false, rv.get());
    EXPECT_EQ(Dump(), "L0 [0] item 0 1+2 (0,0 20x16) para\n");
    EXPECT_EQ(gi->LogText().find("DoneDrawing"), std::string::npos);
    gi->DoneDrawing(rv, true);
}

// After a failure inside the pass the state bracket is closed, the half-built layout is gone
// and the document counts as unformatted; formatting works again afterwards.
TEST_F(DriverTest, ClosingStepsRunAfterAFailure) {
    Doc->AddText(u"aa");
    Doc->Format(false, false, nullptr);
    ASSERT_EQ(Doc->DrawItems->Count(), 1);
    auto* box = new TFailingBox(Doc.get());
    box->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", box);
    EXPECT_THROW(Doc->Format(false, false, nullptr), std::runtime_error);
    EXPECT_FALSE(Doc->State.Contains(rvstSkipFormatting));
    EXPECT_FALSE(Doc->State.Contains(rvstFormatting));
    EXPECT_EQ(Doc->DrawItems->Count(), 0);
    EXPECT_EQ(Doc->LastItemFormatted, -1);
    EXPECT_FALSE(Doc->AlreadyFormatted);

    Doc->DeleteItems(1, 1);
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Dump(), "L0 [0] item 0 1+2 (0,0 20x16) para\n");
}

// A resize that rewraps keeps the first visible item at the same distance from the top of the
// view (the item two lines above the line at the scroll offset is remembered) and the selection
// at the same item positions.
TEST_F(DriverTest, ResizeKeepsTheViewAndTheSelection) {
    Doc->Width = 100;
    Doc->AddText(u"aaaa bbbb cccc dddd");  // 2 lines at 100, 4 at 50
    for (int i = 0; i < 12; ++i) Doc->AddText(u"x");
    Doc->Format(false, false, nullptr);
    // Item 9 is on line 10 (top 160); scroll 5 below its top. The item remembered is item 8,
    // the last of the line two lines above the first line that starts below the offset.
    Doc->VOffs = 165;
    Integer d = -1, offs = 0;
    Doc->Item2DrawItem(9, 1, d, offs, rvdpStrict);
    Doc->FSelStartNo = d;
    Doc->FSelStartOffs = 1;
    Doc->Item2DrawItem(10, 2, d, offs, rvdpStrict);
    Doc->FSelEndNo = d;
    Doc->FSelEndOffs = offs;

    Doc->Width = 50;
    Doc->Events.clear();
    EXPECT_TRUE(Doc->Format_(true, false, false, 0, nullptr, nullptr, false, false, false, false, false));
    // Two more lines above: everything moved down by 32.
    EXPECT_NE(Doc->EventsText().find("scrollto 197"), std::string::npos) << Doc->EventsText();
    Integer item = -1, itemOffs = -1;
    Doc->DrawItem2Item(Doc->FSelStartNo, Doc->FSelStartOffs, item, itemOffs);
    EXPECT_EQ(item, 9);
    EXPECT_EQ(itemOffs, 1);
    Doc->DrawItem2Item(Doc->FSelEndNo, Doc->FSelEndOffs, item, itemOffs);
    EXPECT_EQ(item, 10);
    EXPECT_EQ(itemOffs, 2);

    // NoScroll leaves the scroll position alone.
    Doc->Width = 100;
    Doc->Events.clear();
    EXPECT_TRUE(Doc->Format_(true, false, true, 0, nullptr, nullptr, false, false, false, false, false));
    EXPECT_EQ(Doc->EventsText().find("scrollto"), std::string::npos) << Doc->EventsText();
}

// Formatting only the tail appends the draw items of the new items below the formatted part
// (the old draw items stay the same objects) and gives the layout a full pass would give.
// With rvoScrollToEnd the view goes to the document end, else back where it was.
TEST_F(DriverTest, TailIsAppendedBelowTheFormattedPart) {
    for (bool toEnd : {false, true}) {
        SCOPED_TRACE(toEnd);
        Doc = MakeDoc();
        Doc->BottomMargin = 5;
        if (toEnd) Doc->Options.Include(rvoScrollToEnd);
        Doc->AddText(u"aaaa", 0, TRVTestStart::Para, 1);
        Doc->AddText(u"bb", 0, TRVTestStart::Para, 1);
        Doc->Format(false, false, nullptr);
        const auto before = DrawItemObjects(*Doc);
        Doc->AddText(u"cc", 0, TRVTestStart::Para, 1);
        Doc->AddText(u"dd", 0, TRVTestStart::Same, 1);
        Doc->VOffs = 7;
        Doc->Events.clear();
        EXPECT_TRUE(Doc->Format_(false, false, false, 0, nullptr, nullptr, true, false, false, false, false));
        const auto after = DrawItemObjects(*Doc);
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], before[1]);
        EXPECT_EQ(Doc->LastItemFormatted, 3);
        EXPECT_NE(Doc->EventsText().find(toEnd ? "scrollto 80" : "scrollto 7"), std::string::npos)
            << Doc->EventsText();
        EXPECT_NE(Doc->EventsText().find("afterformatting 2..3"), std::string::npos) << Doc->EventsText();

        const std::string tail = Dump();
        const TRVCoord height = Doc->DocumentHeight;
        Doc->Format(false, false, nullptr);
        EXPECT_EQ(tail, Dump());
        EXPECT_EQ(height, Doc->DocumentHeight);
        EXPECT_EQ(height, 80);  // 3 + 16 + 9 + 16 + 9 + 16 + 6 + 5
    }
}

// Hidden items lose their draw item and jump number and are told they are hidden.
TEST_F(DriverTest, HiddenItemsLoseTheirDrawItems) {
    const Integer hidden = Doc->AddTextStyle({rvteoHidden});
    Doc->AddText(u"aa");
    const Integer h = Doc->AddText(u"bb", hidden, TRVTestStart::Same);
    Doc->GetItem(h)->DrawItemNo = 5;
    Doc->GetItem(h)->JumpID = 3;
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Doc->GetItem(h)->DrawItemNo, -1);
    EXPECT_EQ(Doc->GetItem(h)->JumpID, -1);
    EXPECT_EQ(Dump(), "L0 [0] item 0 1+2 (0,0 20x16) para\n");
}

// Whether text can be hidden is decided for each pass: a style hidden after a pass hides its
// items at the next one, and shown again they come back.
TEST_F(DriverTest, AStyleHiddenBetweenPassesHidesItsItemsAtTheNext) {
    const Integer st = Doc->AddTextStyle({});
    Doc->AddText(u"aa");
    Doc->AddText(u"bb", st, TRVTestStart::Same);
    const std::string shown =
        "L0 [0] item 0 1+2 (0,0 20x16) para\n"
        "   [1] item 1 1+2 (20,0 20x16)\n";
    TFontInfo* style = Doc->GetRVStyle()->TextStyles()->GetItem(st);
    const struct {
        TRVTextOptions Options;
        std::string Dump;
    } passes[] = {
        {{}, shown},
        {{rvteoHidden}, "L0 [0] item 0 1+2 (0,0 20x16) para\n"},
        {{}, shown},
    };
    for (const auto& pass : passes) {
        style->SetOptions(pass.Options);
        Doc->Format(false, false, nullptr);
        EXPECT_EQ(Dump(), pass.Dump);
    }
}

// Vertical text (a document turned by 90 degrees) is laid out across the visible height, and
// its area is as wide as the document is high and as high as the view.
TEST_F(DriverTest, VerticalTextUsesTheHeightAsItsWidth) {
    Doc->Rotation = rvrot90;
    Doc->Width = 400;
    Doc->Height = 60;
    Doc->AddText(u"aaaa bbbb");
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Doc->DocumentWidth, 60);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 0 6+4 (0,16 40x16)\n");
    EXPECT_NE(Doc->EventsText().find("areasize 32x60 h ev"), std::string::npos) << Doc->EventsText();
}
