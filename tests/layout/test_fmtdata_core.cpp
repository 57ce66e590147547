// The formatted document's core: construction, the formatting state, clearing, deselecting,
// selecting everything, forwarding to the root document, merging and hover ranges.
#include <cmath>

#include "FmtTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRVFontCache.h"
#include "support/RVTestDocDump.h"

using namespace fmttest;
using rvtest::TRVTestNestedFormattedData;

// Pins the neutral values a new document starts from. Item and draw item numbers use -1 for
// "none", because 0 is a valid index, while selection offsets and the jump count start at 0. Both
// widths start at -1, which sets "not computed yet" apart from a real width of 0, whereas the
// height starts at 0.
TEST(FmtCore, ConstructionDefaults) {
    TRVTestFormattedData doc;
    EXPECT_FLOAT_EQ(doc.DocumentWidth, -1);
    EXPECT_FLOAT_EQ(doc.TextWidth, -1);
    EXPECT_FLOAT_EQ(doc.DocumentHeight, 0);
    const struct {
        const char* Name;
        Integer Value, Want;
    } fields[] = {
        {"LastItemFormatted", doc.LastItemFormatted, -1},
        {"LastJumpDIDowned", doc.LastJumpDIDowned, -1},
        {"LastJumpDIMovedAboveFirst", doc.LastJumpDIMovedAboveFirst, -1},
        {"LastJumpDIMovedAboveLast", doc.LastJumpDIMovedAboveLast, -1},
        {"LastDIMovedAbove", doc.LastDIMovedAbove, -1},
        {"FocusedItemNo", doc.FocusedItemNo, -1},
        {"FSelStartNo", doc.FSelStartNo, -1},
        {"FSelEndNo", doc.FSelEndNo, -1},
        {"FSelStartOffs", doc.FSelStartOffs, 0},
        {"FSelEndOffs", doc.FSelEndOffs, 0},
        {"nJmps", doc.nJmps, 0},
    };
    // One assertion serves the whole table, so the streamed name is what tells which field failed.
    for (const auto& f : fields) EXPECT_EQ(f.Value, f.Want) << f.Name;
    EXPECT_EQ(doc.FActiveItem, nullptr);
    EXPECT_EQ(doc.PartialSelectedItem(), nullptr);
    EXPECT_EQ(doc.CaptureMouseItem(), nullptr);
    ASSERT_NE(doc.DrawItems, nullptr);
    EXPECT_EQ(doc.DrawItems->Count(), 0);
    EXPECT_EQ(doc.GetSoftPageBreaks(), nullptr);
}

// A fresh state stands before the first paragraph: no paragraph, style, line width or tab is known
// yet, and StructuralBreak and FirstLine are already true. A changed default here would affect the
// first line of each document that is formatted from a new state.
TEST(FmtCore, FormattingStateStartsAsFormattingExpects) {
    TRVFormattingState s;
    EXPECT_FLOAT_EQ(s.X, 0);
    EXPECT_FLOAT_EQ(s.PendingSpace, 0);
    EXPECT_EQ(s.ParaNo, -1);
    EXPECT_EQ(s.TextStyleNo, -1);
    EXPECT_TRUE(s.StructuralBreak);
    EXPECT_FLOAT_EQ(s.LineWidth, -1);
    EXPECT_FLOAT_EQ(s.LineLeft, 0);
    EXPECT_EQ(s.ParaStartItemNo, -1);
    EXPECT_EQ(s.LineCharCount, 0);
    EXPECT_TRUE(s.FirstLine);
    EXPECT_FALSE(s.NeedsVAlign);
    EXPECT_FALSE(s.FloatPlaced);
    EXPECT_FALSE(s.PlaceholderPlaced);
    EXPECT_EQ(s.TabDrawItemNo, -1);
    EXPECT_FALSE(s.TrailingSpaceDone);
    EXPECT_FALSE(s.MovedByFloats);
    EXPECT_FALSE(s.ThisLevelOnly);
    // The float lists exist only once asked for, and stay the same object.
    EXPECT_EQ(s.Floats(), nullptr);
    EXPECT_EQ(s.ClearIgnore(), nullptr);
    // GetFloats creates the list on first use, while Floats just reports what exists. The null
    // checks above therefore have to come before this call. The two lists must be separate
    // objects, since a box can be in the float list without being ignored by clearing.
    TRVFloatingDrawItems* f = s.GetFloats();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(s.GetFloats(), f);
    EXPECT_NE(s.GetClearIgnore(), nullptr);
    EXPECT_NE(s.GetClearIgnore(), f);
    // After FreeFloats the reader returns null again, so a pointer obtained earlier from GetFloats
    // must not be used past this point.
    s.FreeFloats();
    EXPECT_EQ(s.Floats(), nullptr);
}

// The ascent is 80 percent of the height rounded to a whole number, with ties going to the even
// neighbour, and the descent is whatever remains, so the two add up to the height. For 13.125 the
// product is 10.5, the ascent 10 and the descent 3.125. Heights below 4 are raised to 4 first: 2
// becomes 4, 3.2 rounds to 3, and 1 is left for the descent.
TEST(FmtCore, FixedLineHeightSplitsEightyTwentyTiesToEven) {
    const struct {
        TRVCoord H, Ascent, Descent;
    } cases[] = {
        {10, 8, 2},
        {15, 12, 3},
        {13.125f, 10, 3.125f},    // 10.5 goes to the even 10
        {15.625f, 12, 3.625f},    // 12.5 goes to 12
        {16.875f, 14, 2.875f},    // 13.5 goes to 14
        {2, 3, 1},                // at least 4: 3.2 rounds to 3
    };
    for (const auto& c : cases) {
        TRVFormattingState s;
        s.SetFixedLineHeight(c.H);
        EXPECT_FLOAT_EQ(s.FixedAscent, c.Ascent) << c.H;
        EXPECT_FLOAT_EQ(s.FixedDescent, c.Descent) << c.H;
    }
}

// The set is gathered from two sources: caching, format canvas, reformatting and this-level-only
// come from the formatting state, and printing comes from the document's flags. A default state on
// a document without the printing flag gives the empty set.
TEST(FmtCore, DocWidthChangeStateFromFlagsAndState) {
    TRVTestFormattedData doc;
    TRVFormattingState s;
    EXPECT_TRUE(doc.GetDocWidthChangeState(s) == TRVDocWidthChangeStates());
    s.NoCaching = true;
    s.UseFormatCanvas = true;
    EXPECT_TRUE(doc.GetDocWidthChangeState(s) == TRVDocWidthChangeStates({rvdwcsNoCaching, rvdwcsUseFormatCanvas}));
    s.NoCaching = false;
    s.UseFormatCanvas = false;
    // The first two fields are switched off again so that the second comparison also shows that
    // nothing is carried over from the previous call.
    s.Reformatting = true;
    s.ThisLevelOnly = true;
    doc.SetFlags({rvflRoot, rvflPrinting});
    EXPECT_TRUE(doc.GetDocWidthChangeState(s) ==
                TRVDocWidthChangeStates({rvdwcsPrinting, rvdwcsReformatting, rvdwcsThisLevelOnly}));
}

// The screen resolution is taken from the style sheet's units, while the device resolution is 96
// scaled by the zoom and rounded to the nearest integer. With units of 120 and a zoom of 100 the
// device value stays 96, and with units of 72 and a zoom of 150 it is 144, so the units do not
// enter into it.
TEST(FmtCore, ScreenAndDeviceResolutions) {
    const struct {
        Integer UnitsPPI, Zoom, Device;
    } cases[] = {
        {96, 100, 96},
        {120, 100, 96},
        {96, 101, 97},   // 96.96
        {96, 52, 50},    // 49.92
        {72, 150, 144},
    };
    for (const auto& c : cases) {
        TRVTestFormattedData doc;
        doc.GetRVStyle()->SetUnitsPixelsPerInch(c.UnitsPPI);
        doc.Props.ZoomPercent = c.Zoom;
        TRVScreenAndDevice sad;
        doc.InitScreenAndDevice(nullptr, sad);
        EXPECT_EQ(sad.ppixScreen, c.UnitsPPI);
        EXPECT_EQ(sad.ppiyScreen, c.UnitsPPI);
        EXPECT_EQ(sad.ppixDevice, c.Device) << c.Zoom;
        EXPECT_EQ(sad.ppiyDevice, c.Device);
        EXPECT_EQ(sad.ppiDocument, c.Device);
    }
    TRVTestFormattedData bare(false);  // no style sheet: 96
    TRVScreenAndDevice sad;
    // The seed value 1 proves that the call writes the field itself: without a style sheet it must
    // replace the 1 with 96, not leave it alone.
    sad.ppixScreen = 1;
    bare.InitScreenAndDevice(nullptr, sad);
    EXPECT_EQ(sad.ppixScreen, 96);
}

// A quarter turn either way exchanges width and height, and the area width is then read from the
// area height (280 instead of 380). A half turn changes none of the sizes.
TEST(FmtCore, RotatedSizesExchangeForVerticalText) {
    TRVTestFormattedData doc;
    doc.Width = 400;
    doc.Height = 300;
    doc.AreaWidth = 380;
    doc.AreaHeight = 280;
    const struct {
        TRVDocRotation Rotation;
        TRVCoord W, H, Area;
    } cases[] = {
        {rvrotNone, 400, 300, 380}, {rvrot90, 300, 400, 280}, {rvrot180, 400, 300, 380}, {rvrot270, 300, 400, 280}};
    for (const auto& c : cases) {
        doc.Rotation = c.Rotation;
        EXPECT_FLOAT_EQ(doc.GetWidthRot(), c.W);
        EXPECT_FLOAT_EQ(doc.GetHeightRot(), c.H);
        EXPECT_FLOAT_EQ(doc.GetAreaWidthRot(), c.Area);
    }
    TRVCoord w = 0, h = 0;
    // The rotation is still rvrot270 from the last case, yet the size comes back as 400 x 300:
    // this call reports the sizes before rotation.
    doc.GetPrerotatedSize(w, h);
    EXPECT_FLOAT_EQ(w, 400);
    EXPECT_FLOAT_EQ(h, 300);
    doc.DocumentHeight = 77;
    EXPECT_FLOAT_EQ(doc.GetFullDocumentHeight(), 77);
}

// ---------------------------------------------------------------- clearing

TEST(FmtCore, ClearTemporalForgetsTheLayoutButKeepsItems) {
    // Each field is first moved away from its neutral value, so that the checks below can tell a
    // real reset from a value that was never changed. The three items must survive, since only the
    // layout derived from them is dropped.
    TDoc doc;
    doc.Build("TtT");
    doc.LayoutByItems();
    doc.nJmps = 3;
    // A highlighted jump range together with rvstDrawHover is the very state in which
    // ClearJumps(true) raises the mouse-move event. The empty event log at the end therefore shows
    // that ClearTemporal resets the jumps without the event.
    doc.LastJumpDIMovedAboveFirst = 0;
    doc.LastJumpDIMovedAboveLast = 1;
    doc.LastJumpDIDowned = 1;
    doc.State.Include(rvstDrawHover);
    doc.State.Include(rvstMakingSelection);
    doc.FocusedItemNo = 1;
    doc.FClickedDrawItemNo = 2;
    doc.LastDIMovedAbove = 2;
    doc.FSelectingInfo = std::make_unique<TRVSelectingInfo>();
    doc.ClearTemporal();
    EXPECT_EQ(doc.DrawItems->Count(), 0);
    EXPECT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(doc.LastItemFormatted, -1);
    EXPECT_FLOAT_EQ(doc.DocumentHeight, 0);
    EXPECT_EQ(doc.nJmps, 0);
    EXPECT_EQ(doc.LastJumpDIMovedAboveFirst, -1);
    EXPECT_EQ(doc.LastJumpDIMovedAboveLast, -1);
    EXPECT_EQ(doc.LastJumpDIDowned, -1);
    EXPECT_EQ(doc.FocusedItemNo, -1);
    EXPECT_EQ(doc.FClickedDrawItemNo, -1);
    EXPECT_EQ(doc.LastDIMovedAbove, -1);
    EXPECT_EQ(doc.FSelectingInfo, nullptr);
    EXPECT_FALSE(doc.State.Contains(rvstDrawHover));
    EXPECT_FALSE(doc.State.Contains(rvstMakingSelection));
    EXPECT_EQ(doc.EventsText(), "");  // no mouse-move event from here
}

TEST(FmtCore, ClearJumpsRaisesTheMoveEventOnlyForAHighlightedJump) {
    TRVTestFormattedData doc;
    // A pressed jump does not count as a highlighted one: it is reset to -1, but the event log
    // stays empty even though events were asked for.
    doc.LastJumpDIDowned = 4;
    doc.ClearJumps(true);  // nothing highlighted
    EXPECT_EQ(doc.EventsText(), "");
    EXPECT_EQ(doc.LastJumpDIDowned, -1);
    doc.LastJumpDIMovedAboveFirst = 2;
    doc.LastJumpDIMovedAboveLast = 3;
    doc.State.Include(rvstDrawHover);
    // With rvstDrawHover set and the range 2..3 highlighted, the same call reports a move to jump
    // -1, meaning that the pointer is over none, and resets both the flag and the range.
    doc.ClearJumps(true);
    EXPECT_EQ(doc.EventsText(), "mousemove -1");
    EXPECT_FALSE(doc.State.Contains(rvstDrawHover));
    EXPECT_EQ(doc.LastJumpDIMovedAboveFirst, -1);
    EXPECT_EQ(doc.LastJumpDIMovedAboveLast, -1);
}

TEST(FmtCore, ClearRestoresTheClearingFlagOnlyWhenItWasNotSet) {
    // Clear sets rvstClearing for its own duration. If a caller had already set the flag, Clear
    // must leave it set on return, otherwise the outer operation would lose its mark halfway
    // through.
    for (bool wasSet : {false, true}) {
        bool clearingDuringEvent = false;
        TDoc doc;
        doc.Build("Tt");
        doc.LayoutByItems();
        doc.FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
        if (wasSet) doc.State.Include(rvstClearing);
        // The flag can be observed only while Clear is running, so it is sampled from inside the
        // selection event that Clear raises.
        doc.OnSelect = [&] { clearingDuringEvent = doc.State.Contains(rvstClearing); };
        doc.Clear();
        EXPECT_TRUE(clearingDuringEvent);
        EXPECT_EQ(doc.State.Contains(rvstClearing), wasSet);
        EXPECT_EQ(doc.ItemCount(), 0);
        EXPECT_EQ(doc.DrawItems->Count(), 0);
        EXPECT_EQ(doc.GetSoftPageBreaks(), nullptr);
        EXPECT_EQ(doc.SelectCount, 1);
    }
}

// ---------------------------------------------------------------- deselecting and selecting

TEST(FmtCore, DeselectClearsTheSelectionAndIgnoresReentry) {
    TDoc doc;
    doc.Build("Tt");
    doc.LayoutByItems();
    doc.FSelStartNo = 0;
    doc.FSelStartOffs = 2;
    doc.FSelEndNo = 1;
    doc.FSelEndOffs = 3;
    doc.FocusedItemNo = 1;
    doc.State.Include(rvstMakingSelection);
    doc.State.Include(rvstLineSelection);
    static Integer reentries;
    // The counter is static and keeps its value if the test is repeated in the same process, so it
    // has to be set to zero here.
    reentries = 0;
    doc.OnSelect = [&] {
        EXPECT_TRUE(doc.State.Contains(rvstDeselecting));
        ++reentries;
        // The handler calls back into the method that raised the event. The rvstDeselecting flag
        // stops the inner call; without it each call would raise another event and the recursion
        // would not end.
        doc.Deselect(nullptr, true);  // returns at once: no second event
    };
    doc.Deselect(nullptr, true);
    EXPECT_EQ(reentries, 1);
    EXPECT_EQ(doc.SelectCount, 1);
    EXPECT_FALSE(doc.State.Contains(rvstDeselecting));
    EXPECT_FALSE(doc.State.Contains(rvstMakingSelection));
    EXPECT_FALSE(doc.State.Contains(rvstLineSelection));
    EXPECT_EQ(doc.FSelStartNo, -1);
    EXPECT_EQ(doc.FSelEndNo, -1);
    EXPECT_EQ(doc.FSelStartOffs, 0);
    EXPECT_EQ(doc.FSelEndOffs, 0);
    EXPECT_EQ(doc.FocusedItemNo, -1);

    // SelectCount is kept apart from the handler, so events can still be counted once the handler
    // is removed.
    doc.OnSelect = nullptr;
    doc.Deselect(nullptr, false);
    EXPECT_EQ(doc.SelectCount, 1);  // no event without MakeEvent
    // While the flag is set from outside, Deselect does nothing at all.
    doc.FSelStartNo = 0;
    // A flag set by someone else blocks the call just as a nested call would: the selection start
    // stays at 0 and no event is added.
    doc.State.Include(rvstDeselecting);
    doc.Deselect(nullptr, true);
    EXPECT_EQ(doc.FSelStartNo, 0);
    EXPECT_EQ(doc.SelectCount, 1);
}

namespace {
// An item with an inner selection of its own (as a table with selected cells).
class TPartialItem : public TRVTabItemInfo {
public:
    // The counter belongs to the test and is shared by the items through a pointer, so it must
    // outlive them.
    explicit TPartialItem(TCustomRVData* D, Integer* ADeselects) : TRVTabItemInfo(D), Deselects(ADeselects) {}
    void DeselectPartial() override { ++*Deselects; }
    Integer* Deselects;
};
}  // namespace

TEST(FmtCore, PartialSelectionAndChosenDocumentAreEndedByDeselecting) {
    // Declared before the document, and so destroyed after it, because the items added below keep
    // a pointer to this counter.
    Integer deselects = 0;
    TRVTestFormattedData sub(false);
    TDoc doc;
    auto* a = new TPartialItem(&doc, &deselects);
    auto* b = new TPartialItem(&doc, &deselects);
    doc.AddItemAsIs(u"", a);
    doc.AddItemAsIs(u"", b);
    doc.LayoutByItems();

    doc.SetPartialSelectedItem(a);
    EXPECT_EQ(doc.PartialSelectedItem(), a);
    EXPECT_EQ(doc.SelectCount, 2);  // the deselection's event, then the new selection's
    doc.SetPartialSelectedItem(a);   // unchanged: nothing
    EXPECT_EQ(doc.SelectCount, 2);
    EXPECT_EQ(deselects, 0);

    doc.DeselectPartiallySelectedItem(a);  // keeping a
    EXPECT_EQ(doc.PartialSelectedItem(), a);
    EXPECT_EQ(deselects, 0);
    // Moving the partial selection to another item first ends the inner selection of the previous
    // one, which is why the count rises to exactly 1: a was deselected, b was not.
    doc.SetPartialSelectedItem(b);
    EXPECT_EQ(deselects, 1);
    EXPECT_EQ(doc.PartialSelectedItem(), b);

    // The chosen sub-document is unassigned unless the kept item is the chosen one.
    doc.ChosenRVData = &sub;
    // The chosen sub-document is tied to item b, so keeping b must also keep the sub-document, and
    // the call that keeps nothing must release both.
    doc.ChosenItem = b;
    doc.Events.clear();
    doc.DeselectPartiallySelectedItem(b);
    EXPECT_EQ(doc.EventsText(), "");
    // With null no item is kept: b loses its inner selection, which brings the count to 2, the
    // sub-document is unassigned, and rvstForceStyleChangeEvent is left set for later.
    doc.DeselectPartiallySelectedItem(nullptr);
    EXPECT_EQ(doc.EventsText(), "unassign");
    EXPECT_EQ(deselects, 2);
    EXPECT_EQ(doc.PartialSelectedItem(), nullptr);
    EXPECT_TRUE(doc.State.Contains(rvstForceStyleChangeEvent));
}

TEST(FmtCore, SelectAllOnEmptyDocumentDoesNothing) {
    TRVTestFormattedData doc;
    doc.SelectAll();
    EXPECT_EQ(doc.EventsText(), "");
    EXPECT_EQ(doc.FSelStartNo, -1);
    // Items but no layout yet: nothing to select either.
    TDoc unformatted;
    // A selection is expressed in draw items, which exist only after layout, so an item without a
    // layout gives SelectAll nothing to refer to and no event is raised.
    unformatted.Build("T");
    unformatted.SelectAll();
    EXPECT_EQ(unformatted.EventsText(), "");
}

// The selection runs from the offset before the first draw item to the offset after the last one.
// In "oTt" it starts at 0 because the first item is not text, and ends in draw item 2 at offset 3,
// one past its two characters.
TEST(FmtCore, SelectAllSelectsFirstToLastDrawItem) {
    const struct {
        const char* Items;
        Integer StartOffs, EndNo, EndOffs;
    } cases[] = {
        {"Tt", 1, 1, 3},     // text to text: 1 .. length + 1
        {"oTt", 0, 2, 3},    // a non-text item starts at 0
        {"To", 1, 1, 1},     // and ends at 1
        {"Te", 1, 1, 2},     // an empty text item with a width ends at 2
    };
    for (const auto& c : cases) {
        TDoc doc;
        doc.Build(c.Items);
        doc.LayoutByItems();
        doc.SelectAll();
        EXPECT_EQ(doc.FSelStartNo, 0) << c.Items;
        EXPECT_EQ(doc.FSelStartOffs, c.StartOffs) << c.Items;
        EXPECT_EQ(doc.FSelEndNo, c.EndNo) << c.Items;
        EXPECT_EQ(doc.FSelEndOffs, c.EndOffs) << c.Items;
        // The comparison fixes the order of the notifications as well as their presence: the
        // warning comes before anything changes, and the select event comes last.
        EXPECT_EQ(doc.EventsText(), "beforeselchange; destroyinplace; onselection; resetani; select") << c.Items;
    }
}

TEST(FmtCore, DrawItemOffsetBounds) {
    TDoc doc;
    doc.Build("Tto");
    doc.AddText(u"", doc.Wide, TRVTestStart::Same);    // 3: empty, with a width
    doc.AddText(u"", 0, TRVTestStart::Same);           // 4: empty, without
    doc.AddText(u"hello", 0, TRVTestStart::Same);      // 5
    // Item 5 is split over two lines, giving draw items 5 ("hel") and 6 ("lo"). Offsets count
    // within the draw item, not within the item: draw item 6 runs from 1 to 3, although its text
    // starts at character 4 of the item.
    doc.Layout("0 1 2 3 4 5:1+3 | 5:4+2");
    const struct {
        Integer DrawItemNo, Before, After;
    } cases[] = {{0, 1, 3}, {2, 0, 1}, {3, 1, 2}, {4, 1, 1}, {5, 1, 4}, {6, 1, 3}};
    // The empty items 3 and 4 differ only in having a width. With one, the offsets are 1 and 2, so
    // the item can be selected; without one, both are 1 and there is nothing between them.
    for (const auto& c : cases) {
        EXPECT_EQ(doc.GetOffsBeforeDrawItem(c.DrawItemNo), c.Before) << c.DrawItemNo;
        EXPECT_EQ(doc.GetOffsAfterDrawItem(c.DrawItemNo), c.After) << c.DrawItemNo;
    }
}

// ---------------------------------------------------------------- the root answers

TEST(FmtCore, NestedDocumentsAskTheRoot) {
    TDoc root;
    TRVTestNestedFormattedData cell(&root);
    // These root settings differ from what the nested document holds, so a right answer from the
    // cell shows that the question went up. The style conversion, for example, adds the root's
    // delta: 2 + 5 = 7.
    root.ResizeItems = true;
    root.ConversionDelta = 5;

    cell.DoSelect();
    cell.BeforeSelectionChange();
    cell.DoOnSelection(true);
    EXPECT_EQ(root.EventsText(), "select; beforeselchange; resetani");
    EXPECT_EQ(cell.EventsText(), "");
    EXPECT_TRUE(cell.CanResizeItems());
    cell.SetControlHint(u"hint");
    EXPECT_EQ(root.ShownHint, u"hint");
    Integer style = 2;
    cell.DoCurrentTextStyleConversion(style, 0, 0, nullptr, false);
    EXPECT_EQ(style, 7);
    // Compared by address: the cell must hand out the root's own caret record, not a copy, so that
    // both see the same drag-and-drop position.
    EXPECT_EQ(cell.GetDragDropCaretInfo(), &root.DragDropCaret);
    root.CPEventKind = cpeWhenVisible;
    EXPECT_EQ(cell.GetCPEventKind(), cpeWhenVisible);
    EXPECT_EQ(cell.GetRVStyle(), root.GetRVStyle());
}

TEST(FmtCore, TheRootAnswersNeutrallyWhereNoOneAbove) {
    TDoc root;
    root.SetFlags({rvflRoot});
    // A nested document of a root built on the base answers: no canvas, the given format
    // canvas, no font cache, no caret, false for the optional events.
    TRVTestNestedFormattedData cell(&root);
    EXPECT_EQ(cell.GetCanvas(), nullptr);
    EXPECT_EQ(cell.GetFormatCanvasEx(nullptr), nullptr);
    EXPECT_EQ(cell.GetFontInfoCache(false, nullptr, &cell), nullptr);
    EXPECT_FALSE(cell.IsAssignedRVRightClick());
    EXPECT_FALSE(cell.IsAssignedRVDblClick());
    EXPECT_FALSE(cell.AllowAnimation());
    EXPECT_EQ(cell.GetFMXSelectionHandles(), nullptr);
    // The cursor is passed by reference, and a root without an opinion must leave the caller's
    // value as it was, here 7.
    TCursor cursor = 7;
    cell.DoGetItemCursor(&cell, 0, cursor);
    EXPECT_EQ(cursor, 7);
}

TEST(FmtCore, AllowChangingTable) {
    {
        TRVTestFormattedData root;  // rvflRoot: never from here
        // With no prepared answer the root gives its own, and a document flagged as root refuses.
        root.AllowChangingAnswer.reset();
        EXPECT_FALSE(root.AllowChanging());
    }
    for (bool rootAnswer : {false, true}) {
        TRVTestFormattedData root;
        root.AllowChangingAnswer = rootAnswer;
        TRVTestNestedFormattedData cell(&root);
        EXPECT_EQ(cell.AllowChanging(), rootAnswer);
        // The flag on the document itself is tested before the root is asked: even where the root
        // would answer true, the cell now refuses.
        cell.SetFlags({rvflRoot});
        EXPECT_FALSE(cell.AllowChanging());
    }
    {
        // A formatted document under a plain (not formatted) root.
        rvtest::TRVTestRootData plain;
        struct TUnder : TRVTestFormattedData {
            // Clearing the flags removes the root flag, so the refusal below comes from the type
            // of the root and not from the document being a root itself.
            explicit TUnder(TCustomRVData* R) : TRVTestFormattedData(false), Root(R) { SetFlags({}); }
            TCustomRVData* GetAbsoluteRootData() override { return Root; }
            // Calls the formatted-data implementation by name, because the test class in between
            // overrides it with prepared answers.
            bool AllowChanging() override { return TCustomRVFormattedData::AllowChanging(); }
            TCustomRVData* Root;
        } under(&plain);
        EXPECT_FALSE(under.AllowChanging());
    }
}

// ---------------------------------------------------------------- items

TEST(FmtCore, NormalizeMergesFromTheEnd) {
    // Neighbours merge when they share a style and the second continues the paragraph. "gh", the
    // empty item and "ij" end up as "ghij", which keeps the paragraph start of "gh". The tab is
    // not text, so "kl" after it stays separate although its style matches.
    TDoc doc;
    doc.AddText(u"ab", 0, TRVTestStart::Para);
    doc.AddText(u"cd", 0, TRVTestStart::Same);
    doc.AddText(u"ef", 1, TRVTestStart::Same);   // another style: stays
    doc.AddText(u"gh", 0, TRVTestStart::Para);   // a new paragraph: stays
    doc.AddText(u"", 0, TRVTestStart::Same);     // an empty item goes
    doc.AddText(u"ij", 0, TRVTestStart::Same);
    doc.AddTab();
    doc.AddText(u"kl", 0, TRVTestStart::Same);
    doc.Normalize();
    EXPECT_EQ(rvtest::DumpDocument(&doc),
        "text s0 p0 para \"abcd\"\n"
        "text s1 p0 cont \"ef\"\n"
        "text s0 p0 para \"ghij\"\n"
        "tab s-12 p0 cont \"\"\n"
        "text s0 p0 cont \"kl\"\n");
}

TEST(FmtCore, NormalizeOfALongRunIsOneItem) {
    TDoc doc;
    doc.AddText(u"x", 0, TRVTestStart::Para);
    // One starting item and 19999 continuations must give 20000 characters in a single item; a
    // merge that lost or repeated a piece would change the length.
    for (int i = 1; i < 20000; ++i) doc.AddText(u"x", 0, TRVTestStart::Same);
    doc.Normalize();
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.GetItemTextW(0), std::u16string(20000, u'x'));
}

TEST(FmtCore, HoverJumpRangeGrowsOverEqualTags) {
    TDoc doc;
    doc.Build("TttttT");
    const char16_t* tags[] = {u"", u"a", u"a", u"b", u"a", u"a"};
    // Items 1, 2 and items 4, 5 carry the same tag but are separated by the "b" at 3. Growth stops
    // at the first different neighbour, so starting from 4 gives 4..5 and does not reach back to
    // 1..2.
    for (Integer i = 0; i < 6; ++i) doc.GetItem(i)->Tag = tags[i];
    doc.Layout("0 1 2 3 4 | 5");
    const struct {
        Integer First, Last, WantFirst, WantLast;
        bool TagsArePChars;
    } cases[] = {
        {2, 2, 1, 2, false},
        {1, 1, 1, 2, true},
        {4, 4, 4, 5, false},   // across a line start
        {3, 3, 3, 3, false},   // no neighbour shares "b"
        {0, 0, 0, 0, false},   // an empty tag: unchanged
        {-1, -1, -1, -1, false},
    };
    for (const auto& c : cases) {
        // The option that says how tags are stored is switched on for one case; the range must
        // grow in the same way with it as without it.
        doc.Options = c.TagsArePChars ? TRVOptions({rvoTagsArePChars}) : TRVOptions();
        doc.LastJumpDIMovedAboveFirst = c.First;
        doc.LastJumpDIMovedAboveLast = c.Last;
        doc.ExtendHoverJumpRange();
        EXPECT_EQ(doc.LastJumpDIMovedAboveFirst, c.WantFirst) << c.First;
        EXPECT_EQ(doc.LastJumpDIMovedAboveLast, c.WantLast) << c.First;
    }
}

TEST(FmtCore, HidingTellsEveryItem) {
    struct THidingItem : TRVTabItemInfo {
        THidingItem(TCustomRVData* D, std::vector<TCustomRVData*>* L) : TRVTabItemInfo(D), Log(L) {}
        void Hiding(TCustomRVData* D) override { Log->push_back(D); }
        std::vector<TCustomRVData*>* Log;
    };
    TDoc doc;
    std::vector<TCustomRVData*> told;
    doc.AddItemAsIs(u"", new THidingItem(&doc, &told));
    doc.AddItemAsIs(u"", new THidingItem(&doc, &told));
    doc.Hiding();
    // Each item receives the document being hidden as its argument, so two items leave two equal
    // entries.
    EXPECT_EQ(told, (std::vector<TCustomRVData*>{&doc, &doc}));
}

TEST(FmtCore, ItemAccessByIndexChecksTheIndex) {
    TDoc doc;
    doc.Build("TT");
    doc.SetPageBreaksBeforeItems(1, true);
    EXPECT_TRUE(doc.GetPageBreaksBeforeItems(1));
    EXPECT_FALSE(doc.GetClearLeft(1));
    EXPECT_FALSE(doc.GetClearRight(0));
    // With two items the valid indexes are 0 and 1, so -1 and 2 are the nearest bad values on
    // either side.
    for (Integer bad : {-1, 2}) {
        // The exception is caught by hand because its message is checked too; ADD_FAILURE covers
        // the case where nothing is thrown.
        try {
            doc.GetPageBreaksBeforeItems(bad);
            ADD_FAILURE() << bad;
        } catch (const ERodoVudaError& e) {
            EXPECT_EQ(rtl::ToUTF8(e.Message()), rvmsg::ItemIndexError);
        }
        EXPECT_THROW(doc.SetPageBreaksBeforeItems(bad, true), ERodoVudaError);
    }
    EXPECT_EQ(doc.GetScaleRodoVudaInterface(), nullptr);
}

TEST(FmtCore, FontCacheIsFreedOnlyByItsOwner) {
    TDoc doc;
    TDoc other;
    TRVFontInfoCache* mine = new TRVFontInfoCacheLowResource(&doc, doc.GetRVStyle(), nullptr, false, false);
    // Both caches are built on the same style sheet, so what distinguishes them is the owning
    // document given as the first argument.
    TRVFontInfoCache* theirs = new TRVFontInfoCacheLowResource(&other, doc.GetRVStyle(), nullptr, false, false);
    TRVFontInfoCache* keep = theirs;
    // The pointer is passed by reference: the owner frees the cache and sets the pointer to null,
    // while for another document's cache both stay as they are. The copy in keep makes the
    // untouched pointer checkable, and the cache must still be released through its own document
    // further down.
    doc.DestroyFontInfoCache(theirs);
    EXPECT_EQ(theirs, keep);  // not this document's: left alone
    doc.DestroyFontInfoCache(mine);
    EXPECT_EQ(mine, nullptr);
    other.DestroyFontInfoCache(theirs);
    EXPECT_EQ(theirs, nullptr);
    TRVFontInfoCache* none = nullptr;
    doc.DestroyFontInfoCache(none);
    EXPECT_EQ(none, nullptr);
}

TEST(FmtCore, ItemsSelectedOnASingleClick) {
    // An item that answers the three capabilities as told.
    struct TCapItem : TRVTabItemInfo {
        TCapItem(TCustomRVData* D, bool R, bool F, bool C) : TRVTabItemInfo(D), Resizable(R), Floating(F), Click(C) {}
        // Only the three properties under test are answered here; the rest go to the base class,
        // so the item otherwise behaves as an ordinary tab.
        bool GetBoolValue(TRVItemBoolProperty Prop) const override {
            if (Prop == rvbpResizable) return Resizable;
            if (Prop == rvbpFloating) return Floating;
            if (Prop == rvbpClickSelect) return Click;
            return TRVTabItemInfo::GetBoolValue(Prop);
        }
        bool Resizable, Floating, Click;
    };
    // Being resizable is enough only when the document also allows resizing. The floating and
    // click-select cases have resizing switched off, which shows that those two do not depend on
    // it.
    const struct {
        bool Resizable, Floating, Click, CanResize, Want;
    } cases[] = {
        {false, false, false, true, false},
        {true, false, false, false, false},  // resizable, but resizing is off
        {true, false, false, true, true},
        {false, true, false, false, true},
        {false, false, true, false, true},
    };
    for (const auto& c : cases) {
        TDoc doc;
        doc.ResizeItems = c.CanResize;
        doc.AddItemAsIs(u"", new TCapItem(&doc, c.Resizable, c.Floating, c.Click));
        EXPECT_EQ(doc.IsItemSelectedOnSingleClick(0), c.Want)
            << c.Resizable << c.Floating << c.Click << c.CanResize;
    }
}

TEST(FmtCore, CanvasesComeFromTheRoot) {
    // The bitmaps are declared before the documents, and so outlive them, because the root holds
    // plain pointers to their canvases.
    fmx::TBitmap screen(10, 10), reference(10, 10);
    TDoc root;
    TRVTestNestedFormattedData cell(&root);
    root.Canvas = screen.Canvas();
    EXPECT_EQ(cell.GetCanvas(), screen.Canvas());
    // The canvas used for formatting falls back to the drawing canvas until a separate one is
    // assigned, after which the separate one takes precedence.
    EXPECT_EQ(cell.GetFormatCanvas(), screen.Canvas());  // no separate canvas to format on
    root.FormatCanvas = reference.Canvas();
    EXPECT_EQ(cell.GetFormatCanvas(), reference.Canvas());
    EXPECT_EQ(cell.GetFormatCanvasEx(nullptr), reference.Canvas());

    // The formatting canvas wraps the framework canvas through the style sheet's interface.
    std::unique_ptr<TRVFMXCanvas> rv = root.InitCanvasForFormatting(screen.Canvas());
    ASSERT_NE(rv, nullptr);
    EXPECT_EQ(root.GetRVStyle()->GraphicInterface()->GetCanvas(rv.get()), screen.Canvas());
    // The wrapper is handed back by reference and comes back empty, so it cannot be used after
    // this call. The framework canvas it wrapped still belongs to the bitmap.
    root.DoneCanvasForFormatting(rv);
    EXPECT_EQ(rv, nullptr);
    TRVTestFormattedData bare(false);  // without a style sheet: none
    EXPECT_EQ(bare.InitCanvasForFormatting(screen.Canvas()), nullptr);
}
