// Hit-testing: the caret position a click means (left of a line, right of it, between
// characters, ties, picture halves, empty text, list markers, floating boxes, right-to-left
// paragraphs), the draw item under a point (half-open boxes, extra space above, overlapping
// lines) and the floating box there. Draw items are laid out by hand over the fixed-advance
// fixture (every character 10 wide, so caret positions are at multiples of 10; any other item
// 20 wide; lines 10 high).
#include <memory>

#include "FmtTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "support/RVTestGraphicInterface.h"

using namespace fmttest;

namespace {

std::unique_ptr<TRVGraphicInterface> HittestMakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

struct THitPos {
    Integer No, Offs;
    bool operator==(const THitPos&) const = default;
};
std::ostream& operator<<(std::ostream& os, const THitPos& p) { return os << "[" << p.No << "] " << p.Offs; }

// Replaces draw item Index by a floating box with the given float rectangle.
TRVFloatingDrawLineInfo* MakeFloat(TDoc& doc, Integer Index, TRVCoord L, TRVCoord T, TRVCoord W, TRVCoord H) {
    TRVDrawLineInfo* old = doc.DrawItems->Get(Index);
    auto* f = new TRVFloatingDrawLineInfo(old->Left, old->Top, 0, 1, old->ItemNo, old->FromNewLine);
    f->FloatLeft = L;
    f->FloatTop = T;
    f->FloatWidth = W;
    f->FloatHeight = H;
    doc.DrawItems->Delete(Index);
    doc.DrawItems->Insert(Index, f);
    return f;
}

// Places the draw items of a line at the given lefts (a right-to-left line laid out by hand).
void PlaceAt(TDoc& doc, std::initializer_list<std::pair<Integer, TRVCoord>> Lefts) {
    for (const auto& [index, left] : Lefts) doc.DrawItems->Get(index)->Left = left;
}

class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(HittestMakeGI);
        Doc = std::make_unique<TDoc>();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        Doc->Canvas = Screen.Canvas();
        while (Doc->GetRVStyle()->ParaStyles()->Count() < 2) Doc->GetRVStyle()->ParaStyles()->Add();
        Doc->GetRVStyle()->ParaStyles()->GetItem(1)->SetBiDiMode(rvbdRightToLeft);
    }
    THitPos Sel(TRVCoord X, TRVCoord Y, bool Strict = false, bool IgnoreFloating = false) {
        THitPos p{-7, -7};
        Doc->FindDrawItemForSel(X, Y, p.No, p.Offs, Strict, IgnoreFloating, false, false);
        return p;
    }
    // "hello world" wrapped after "hello ", then a tab and "ab" on the second line:
    //   L0 [0] "hello " 0..60        L1 [1] "world" 0..50, [2] tab 50..70, [3] "ab" 70..90
    void BuildTwoLines() {
        Doc->AddText(u"hello world");
        Doc->AddTab();
        Doc->AddText(u"ab", 0, TRVTestStart::Same);
        Doc->Layout("0:1+6 | 0:7+5 1 2");
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TDoc> Doc;
    TRVTestGraphicInterface* GI = nullptr;
};

}  // namespace

TEST_F(HitTest, ClicksOnLinesOfText) {
    BuildTwoLines();
    const struct {
        TRVCoord X, Y;
        THitPos Want;
        const char* Why;
    } cases[] = {
        {-5, 5, {0, 1}, "left of the first draw item: its start"},
        {200, 5, {0, 7}, "right of the last: its end"},
        {200, 15, {3, 3}, "right of the last of line 1"},
        {14, 5, {0, 2}, "nearest caret position 10"},
        {15, 5, {0, 2}, "halfway between 10 and 20: the earlier"},
        {16, 5, {0, 3}, "nearer 20"},
        {0, 5, {0, 1}, "on the first caret position"},
        {55, 15, {2, 0}, "left half of the tab"},
        {60, 15, {2, 0}, "the tab's middle is still its left half"},
        {65, 15, {2, 1}, "right half of the tab"},
        {70, 15, {3, 1}, "the next draw item starts at X"},
        {5, 10, {1, 1}, "the line's top belongs to the line"},
        {5, -50, {0, 1}, "above the document: the first line"},
        {5, 500, {1, 1}, "below the document: the last line"},
        {47, 500, {1, 6}, "below the document, end of \"world\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Sel(c.X, c.Y), c.Want) << c.X << "," << c.Y << ": " << c.Why;
}

TEST_F(HitTest, StrictClicksNeedTheBox) {
    BuildTwoLines();
    EXPECT_EQ(Sel(14, 5, true), (THitPos{0, 2}));
    EXPECT_EQ(Sel(-5, 5, true), (THitPos{-1, -1}));   // left of the line
    EXPECT_EQ(Sel(60, 5, true), (THitPos{-1, -1}));   // the right edge is outside
    EXPECT_EQ(Sel(89.9f, 15, true), (THitPos{3, 3}));
    EXPECT_EQ(Sel(50, 15, true), (THitPos{2, 0}));    // the left edge is inside
}

TEST_F(HitTest, AnEmptyDocumentAnswersNothing) {
    EXPECT_EQ(Sel(5, 5), (THitPos{-1, -1}));
    EXPECT_EQ(Doc->FindDrawItemAtPoint(5, 5), -1);
    EXPECT_EQ(Doc->FindDrawItemAtPointReversed(5, 5), -1);
    EXPECT_EQ(Doc->FindFloatingDrawItemAt(5, 5, 0), -1);
}

TEST_F(HitTest, TiesBetweenCaretPositionsInMixedOrder) {
    // A run whose caret positions are out of visual order: characters 2 and 3 ("bc") are
    // drawn right to left, so the caret positions are 0, 10, 30, 20, 40.
    Doc->AddText(u"abcd");
    Doc->Layout("0");
    GI->GlyphDXHook = [](const Char*, Integer Length, TCustomRVGlyphDXData& Data) {
        const TRVCoord xl[] = {0, 20, 10, 30};
        for (Integer i = 0; i < Length && i < 4; ++i) {
            Data.PXL[i] = xl[i];
            Data.PXR[i] = xl[i] + 10;
            Data.PDX[i] = 10;
        }
    };
    // Position 1 (x 10) and position 3 (x 20) after it: at 15 they tie; the later one lies
    // right of the click, so the earlier wins.
    EXPECT_EQ(Sel(15, 5), (THitPos{0, 2}));
    // Position 2 (x 30) and position 3 (x 20): at 25 the later one lies left of the click in a
    // left-to-right item, so it wins.
    EXPECT_EQ(Sel(25, 5), (THitPos{0, 4}));
    EXPECT_EQ(Sel(31, 5), (THitPos{0, 3}));
}

TEST_F(HitTest, PositionsInsideACharacterMoveToItsEnd) {
    // "e" + combining acute (one character of two units), then "x".
    Doc->AddText(u"e\u0301x");
    Doc->Layout("0");
    // Caret positions 0, 10, 10, 20: position 1 lies inside the character.
    EXPECT_EQ(Sel(9, 5), (THitPos{0, 3}));
    EXPECT_EQ(Sel(2, 5), (THitPos{0, 1}));
    EXPECT_EQ(Sel(19, 5), (THitPos{0, 4}));
}

TEST_F(HitTest, EmptyTextItems) {
    // "ab", an empty item in a style that keeps an empty width (20..30), "ab" (30..50).
    Doc->Build("Tet");
    Doc->Layout("0 1 2");
    EXPECT_EQ(Sel(24, 5), (THitPos{1, 1}));
    EXPECT_EQ(Sel(25, 5), (THitPos{1, 1}));  // the middle itself
    EXPECT_EQ(Sel(26, 5), (THitPos{1, 2}));
    // An empty item without an empty width takes no room: the draw item after it answers.
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(HittestMakeGI);
    TDoc plain;
    ASSERT_NE(dynamic_cast<TRVTestGraphicInterface*>(plain.GetRVStyle()->GraphicInterface()), nullptr);
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    plain.AddText(u"ab");
    plain.AddText(u"", 0, TRVTestStart::Same);
    plain.AddText(u"cd", 0, TRVTestStart::Same);
    plain.Layout("0 1 2");
    plain.Canvas = Screen.Canvas();
    Integer no = -7, offs = -7;
    plain.FindDrawItemForSel(20, 5, no, offs, false, false, false, false);
    EXPECT_EQ((THitPos{no, offs}), (THitPos{2, 1}));
}

TEST_F(HitTest, AListMarkerGivesTheStartOfWhatFollows) {
    Doc->AddListMarker();                           // 0, 20 wide
    Doc->AddText(u"abc", 0, TRVTestStart::Same);   // 1
    Doc->Layout("0 1");
    EXPECT_EQ(Sel(5, 5), (THitPos{1, 1}));
    EXPECT_EQ(Sel(-5, 5), (THitPos{1, 1}));
    EXPECT_EQ(Sel(5, 5, true), (THitPos{0, 0}));  // strict keeps the marker
}

TEST_F(HitTest, RightToLeftParagraphs) {
    // A right-to-left paragraph laid out right to left: "ab" at 70..90, the tab at 50..70,
    // "cd" at 30..50.
    Doc->AddText(u"ab", 0, TRVTestStart::Para, 1);
    Doc->AddTab(false, TRVTestStart::Same, 1);
    Doc->AddText(u"cd", 0, TRVTestStart::Same, 1);
    Doc->Layout("0 1 2");
    PlaceAt(*Doc, {{0, 70}, {1, 50}, {2, 30}});
    const struct {
        TRVCoord X;
        THitPos Want;
        const char* Why;
    } cases[] = {
        {33, {2, 1}, "visual order: \"cd\" holds 30..50"},
        {10, {2, 1}, "left of the visually first draw item"},
        {100, {0, 3}, "right of the visually last draw item"},
        {55, {1, 1}, "left half of the tab: after it in a right-to-left paragraph"},
        {65, {1, 0}, "right half: before it"},
        {72, {0, 1}, "inside \"ab\""},
        {75, {0, 2}, "a tie in a right-to-left item: the later position, right of the click"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sel(c.X, 5), c.Want) << c.X << ": " << c.Why;
}

TEST_F(HitTest, AFloatingBoxWinsUnlessIgnored) {
    Doc->AddText(u"abc");                              // 0
    Doc->AddTab();                                      // 1: the floating item
    Doc->AddText(u"second", 0, TRVTestStart::Para);    // 2
    Doc->AddText(u"third", 0, TRVTestStart::Para);     // 3
    Doc->Layout("0 1 | 2 | 3");
    MakeFloat(*Doc, 1, 100, 0, 50, 25);  // 100..150 x 0..25
    Doc->DrawItems->Get(2)->FloatingAboveUsed = true;
    Doc->DrawItems->Get(3)->FloatingAboveUsed = true;
    EXPECT_EQ(Sel(120, 15), (THitPos{1, 1}));
    EXPECT_EQ(Sel(120, 15, false, true), (THitPos{2, 7}));
    EXPECT_EQ(Sel(120, 22), (THitPos{1, 1}));  // over line 2, still inside the box
    EXPECT_EQ(Sel(160, 15), (THitPos{2, 7}));  // beside the box
    EXPECT_EQ(Sel(120, 26), (THitPos{3, 6}));  // below the box
    EXPECT_EQ(Doc->FindDrawItemAtPoint(120, 15), 1);
    EXPECT_EQ(Doc->FindDrawItemAtPoint(20, 15), 2);  // text wins where it is
    // A line that boxes above did not move stops the search: no box from above reaches it.
    Doc->DrawItems->Get(2)->FloatingAboveUsed = false;
    EXPECT_EQ(Sel(120, 15), (THitPos{2, 7}));
    EXPECT_EQ(Doc->FindFloatingDrawItemAt(120, 15, 2), -1);
    EXPECT_EQ(Doc->FindFloatingDrawItemAt(120, 5, 0), 1);  // on its own line
}

TEST_F(HitTest, DrawItemAtPointTable) {
    BuildTwoLines();
    const struct {
        TRVCoord X, Y;
        Integer Want;
        const char* Why;
    } cases[] = {
        {5, 5, 0, "inside"},
        {0, 0, 0, "the top left corner is inside"},
        {-0.0005f, -0.0005f, 0, "within the tolerance"},
        {60, 5, -1, "the right edge is outside"},
        {59.9995f, 5, -1, "the right edge within the tolerance is outside too"},
        {5, 10, 1, "the bottom edge of line 0 is the top of line 1"},
        {49.9995f, 15, 2, "the left edge of the tab within the tolerance"},
        {65, 15, 2, "the tab"},
        {85, 19.9995f, -1, "the bottom edge within the tolerance is outside"},
        {5, 20, -1, "below the document"},
        {95, 15, -1, "right of the line"},
        {5, -3, -1, "above the document"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Doc->FindDrawItemAtPoint(c.X, c.Y), c.Want) << c.X << "," << c.Y << ": " << c.Why;
}

TEST_F(HitTest, DrawItemAtPointWithExtraSpaceAndOverlappingLines) {
    Doc->AddText(u"ab");                              // 0: 0..20
    Doc->AddTab();                                     // 1: 20..40
    Doc->AddText(u"cd", 0, TRVTestStart::Para);       // 2: line 1
    Doc->AddTab();                                     // 3: 20..40 on line 1
    Doc->Layout("0 1 | 2 3");
    // The tab of line 0 reaches 15 units into line 1.
    Doc->DrawItems->Get(1)->Height = 25;
    EXPECT_EQ(Doc->FindDrawItemAtPoint(30, 15), 1);
    EXPECT_EQ(Doc->FindDrawItemAtPoint(10, 15), 2);
    // Space above the tab of line 1 makes its box start at 6 (it wins over nothing there).
    Doc->DrawItems->Get(1)->Height = 10;
    {
        TRVDrawLineInfo* old = Doc->DrawItems->Get(3);
        auto* d = new TRVComplexLineHeightDrawLineInfo(old->Left, old->Top, old->Width, old->Height, old->ItemNo,
            old->FromNewLine);
        d->SetExtraSpaceAbove(4);
        Doc->DrawItems->Delete(3);
        Doc->DrawItems->Insert(3, d);
    }
    EXPECT_EQ(Doc->FindDrawItemAtPoint(30, 7), 1);   // line 0's tab comes first
    EXPECT_EQ(Doc->FindDrawItemAtPoint(50, 7), -1);  // right of both
    Doc->DrawItems->Get(1)->Width = 5;               // line 0's tab now ends at 25
    EXPECT_EQ(Doc->FindDrawItemAtPoint(30, 7), 3);
    EXPECT_EQ(Doc->FindDrawItemAtPoint(30, 5.9f), -1);
}

TEST_F(HitTest, ManyLinesAreSearchedNotWalked) {
    // 2,000 lines: every line answers for its own points.
    for (int i = 0; i < 2000; ++i) Doc->AddText(u"abcdef", 0, TRVTestStart::Para);
    std::string layout;
    for (int i = 0; i < 2000; ++i) layout += (i ? " | " : "") + std::to_string(i);
    Doc->Layout(layout);
    for (int line : {0, 1, 2, 999, 1000, 1998, 1999}) {
        const TRVCoord y = line * 10 + 5;
        EXPECT_EQ(Doc->FindDrawItemAtPoint(25, y), line);
        EXPECT_EQ(Sel(25, y), (THitPos{line, 3})) << line;
        EXPECT_EQ(Doc->GetDrawItemNo(y, 3), line + 1 < 2000 ? line + 1 : line);
    }
}

// ---------------------------------------------------------------- measuring and line order

TEST_F(HitTest, AReferenceCanvasMeasuresAtAHundredTimes) {
    // Shown on another canvas than the one it is formatted on: text is measured at 100 times
    // the size (the fixture does not scale by itself: characters 1000 wide) and divided.
    Doc->AddText(u"abcdef");
    Doc->Layout("0");
    fmx::TBitmap reference(10, 10);
    Doc->FormatCanvas = reference.Canvas();
    GI->CharWidth = 1000;
    EXPECT_EQ(Sel(24, 5), (THitPos{0, 3}));
    EXPECT_EQ(Sel(200, 5), (THitPos{0, 7}));
    Doc->FormatCanvas = nullptr;
    GI->CharWidth = 10;
    EXPECT_EQ(Sel(24, 5), (THitPos{0, 3}));
}

TEST_F(HitTest, JustifiedSpacesWidenTheCaretPositions) {
    // "ab cd" justified to 80 (natural width 50, one space): the space takes 40.
    Doc->AddText(u"ab cd");
    Doc->Layout("0");
    TRVDrawLineInfo* old = Doc->DrawItems->Get(0);
    auto* d = new TRVJustifyDrawLineInfo(old->Left, old->Top, 80, old->Height, old->ItemNo, old->FromNewLine);
    d->Offs = 1;
    d->TextLength = 5;
    d->SetTextWidth(50);
    d->SetSpaceCount(1);
    d->SetLeftNoExpandIndex(-1);
    d->SetRightNoExpandIndex(-1);
    Doc->DrawItems->Delete(0);
    Doc->DrawItems->Insert(0, d);
    // Caret positions 0, 10, 20, 60, 70, 80.
    EXPECT_EQ(Sel(38, 5), (THitPos{0, 3}));
    EXPECT_EQ(Sel(42, 5), (THitPos{0, 4}));
    EXPECT_EQ(Sel(66, 5), (THitPos{0, 5}));
    EXPECT_EQ(Sel(79, 5), (THitPos{0, 6}));
}

TEST_F(HitTest, WithoutACanvasTheNearerEndIsTaken) {
    Doc->Canvas = nullptr;
    Doc->AddText(u"abcdef");
    Doc->Layout("0");
    EXPECT_EQ(Sel(24, 5), (THitPos{0, 1}));
    EXPECT_EQ(Sel(36, 5), (THitPos{0, 7}));
}

namespace {

// Lines mirrored inside a 100-high area: the first line at the bottom, later lines above it.
struct TReversedDoc : TDoc {
    bool IsLineOrderReversed() override { return true; }
    TRVCoord GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) override {
        return 100 - LineBottomY + (Y - LineTopY);
    }
};

}  // namespace

TEST_F(HitTest, ReversedLineOrder) {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(HittestMakeGI);
    TReversedDoc doc;
    ASSERT_NE(dynamic_cast<TRVTestGraphicInterface*>(doc.GetRVStyle()->GraphicInterface()), nullptr);
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    doc.Canvas = Screen.Canvas();
    doc.AddText(u"first");
    doc.AddText(u"second", 0, TRVTestStart::Para);
    doc.AddText(u"third", 0, TRVTestStart::Para);
    doc.AddTab();
    doc.Layout("0 | 1 | 2 3");
    // Shown tops: line 0 at 90, line 1 at 80, line 2 at 70 (the tab at 50..70 of it).
    const struct {
        TRVCoord X, Y;
        Integer AtPoint;
        THitPos ForSel;
    } cases[] = {
        {12, 95, 0, {0, 2}},
        {12, 85, 1, {1, 2}},
        {12, 75, 2, {2, 2}},
        {65, 75, 3, {3, 1}},
        {12, 5, -1, {2, 2}},     // above everything: the last line, shown on top
        {12, 200, -1, {0, 2}},   // below everything: the first line
        {12, 90, 0, {1, 2}},     // a line's shown top holds the point; the search takes the line above
        {60, 95, -1, {0, 6}},    // right of "first"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc.FindDrawItemAtPointReversed(c.X, c.Y), c.AtPoint) << c.X << "," << c.Y;
        THitPos p{-7, -7};
        doc.FindDrawItemForSel(c.X, c.Y, p.No, p.Offs, false, false, true, false);
        EXPECT_EQ(p, c.ForSel) << c.X << "," << c.Y;
    }
    // Strict: only the shown box counts.
    THitPos p{-7, -7};
    doc.FindDrawItemForSel(12, 85, p.No, p.Offs, true, false, true, false);
    EXPECT_EQ(p, (THitPos{1, 2}));
    doc.FindDrawItemForSel(12, 15, p.No, p.Offs, true, false, true, false);
    EXPECT_EQ(p, (THitPos{-1, -1}));
}

TEST_F(HitTest, AnEarlierDrawItemOfTheLineIsFoundWhenALaterOneStartsLower) {
    // Line 1: "cd" 10..20 high, then a short "ef" (10..12), then "gh" lower down (16..20). The
    // search lands on "gh" (the last draw item starting above the point); "cd" still holds a
    // point beside "gh" although "ef" right before "gh" ends above it.
    Doc->AddText(u"ab");                             // line 0
    Doc->AddText(u"cd", 0, TRVTestStart::Para);      // 1
    Doc->AddText(u"ef", 0, TRVTestStart::Same);      // 2
    Doc->AddText(u"gh", 0, TRVTestStart::Same);      // 3
    Doc->Layout("0 | 1 2 3");
    Doc->DrawItems->Get(2)->Height = 2;
    Doc->DrawItems->Get(3)->Top = 16;
    Doc->DrawItems->Get(3)->Height = 4;
    EXPECT_EQ(Doc->FindDrawItemAtPoint(5, 17), 1);
    EXPECT_EQ(Doc->FindDrawItemAtPoint(45, 17), 3);
    EXPECT_EQ(Doc->FindDrawItemAtPoint(25, 17), -1);
    EXPECT_EQ(Doc->FindDrawItemAtPoint(25, 11), 2);
}
