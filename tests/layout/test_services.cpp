// Document services of the formatted document: repainting the control, the point conversions
// through it, deleting items, numbering the hypertext and the root's formatting hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "fmx/Controls.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVScroll.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestNestedFormattedData;
using rvtest::TRVTestStart;

namespace {

// The recording interface, also logging invalidated rectangles.
class TInvalidatingGI : public TRVTestGraphicInterface {
public:
    // A null rectangle gets an entry of its own, so a request for the whole control can be told
    // from one with coordinates.
    void InvalidateRect(fmx::TControl* Control, const fmx::TRectF* lpRect) override {
        (void)Control;
        Log.push_back(lpRect ? "InvalidateRect " + RVTestNum(lpRect->Left) + "," + RVTestNum(lpRect->Top) + "," +
                                   RVTestNum(lpRect->Right) + "," + RVTestNum(lpRect->Bottom)
                             : std::string("InvalidateRect all"));
    }
};

std::unique_ptr<TRVGraphicInterface> ServicesMakeGI() { return std::make_unique<TInvalidatingGI>(); }

// A document control that logs its repaints into its document's event log.
class TLoggingControl : public TCustomRVControl {
public:
    // While this is null, RepaintControl logs nothing and just runs the base repaint.
    std::vector<std::string>* Events = nullptr;
    void RepaintControl(bool OnlyInvalidate) override {
        if (Events) Events->push_back(OnlyInvalidate ? "repaint" : "repaint now");
        TCustomRVControl::RepaintControl(OnlyInvalidate);
    }
};

// A control's document: it has (or has not) a control.
struct ServicesTControlDoc : TRVTestFormattedData {
    fmx::TControl* Control = nullptr;
    bool Reversed = false;
    rtl::TObject* GetParentControl() override { return Control; }
    bool IsLineOrderReversed() override { return Reversed; }
};

class Services : public ::testing::Test {
protected:
    void SetUp() override {
        // The class is set before the document is made and reset once the interface has been
        // fetched, so documents made later do not get this logging class. The reset stands before
        // the assertion, because a failed assertion leaves SetUp at once.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(ServicesMakeGI);
        Doc = std::make_unique<ServicesTControlDoc>();
        GI = dynamic_cast<TInvalidatingGI*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        // The control writes into the document's own event list, so Happened() finds its repaints
        // there.
        Control.Events = &Doc->Events;
        // A top-level control at (100, 200) on the screen (no widget application runs here).
        Control.SetBounds(100, 200, 300, 250);
    }
    // Returns and empties both logs, so a call reports what came since the one before. Document
    // events come first and interface entries after them, whatever their real order was.
    std::string Happened() {
        std::string s = Doc->EventsText();
        for (const auto& l : GI->Log) s += (s.empty() ? "" : "; ") + l;
        Doc->Events.clear();
        GI->ClearLog();
        return s;
    }

    std::unique_ptr<ServicesTControlDoc> Doc;
    TInvalidatingGI* GI = nullptr;
    // Declared after Doc and therefore destroyed before it, while the event list that Events
    // points to still exists.
    TLoggingControl Control;
};

// An item with inner documents: numbers two links of its own from the number it is given.
class TNestedJumpsItem : public TRVTabItemInfo {
public:
    using TRVTabItemInfo::TRVTabItemInfo;
    void BuildJumps(Integer& StartJumpNo) override {
        // Given keeps the number on entry. Raising the reference by 2 uses up two ids: given 7,
        // the item takes 7 and 8 and the next link gets 9.
        Given = StartJumpNo;
        StartJumpNo += 2;
    }
    Integer Given = -1;
};

}  // namespace

TEST_F(Services, InvalidateAndRefreshRepaintTheWholeControl) {
    Doc->Invalidate();
    Doc->Refresh();
    EXPECT_EQ(Happened(), "") << "no control, nothing to repaint";
    Doc->Control = &Control;
    // The entry must be "repaint" and not "repaint now": Invalidate and Refresh both ask
    // RepaintControl for an invalidation only.
    Doc->Invalidate();
    EXPECT_EQ(Happened(), "repaint");
    Doc->Refresh();
    EXPECT_EQ(Happened(), "repaint");
    // A nested document repaints its root's control.
    TRVTestNestedFormattedData cell(Doc.get());
    cell.Invalidate();
    EXPECT_EQ(Happened(), "repaint");
    Doc->UpdateView();
    EXPECT_EQ(Happened(), "");
}

// Each condition is tried alone and put back before the next. A missing or invisible control
// yields nothing, rotation or reversed line order turns the rectangle into a repaint of the whole
// control, and otherwise the rectangle arrives with its coordinates unchanged, whatever the second
// argument.
TEST_F(Services, InvalidateRectRepaintsTheRectOrTheWholeRotatedControl) {
    const fmx::TRectF r{1, 2, 30, 40};
    Doc->InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "") << "no control";

    Doc->Control = &Control;
    Doc->InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "InvalidateRect 1,2,30,40");
    Doc->InvalidateRect(r, true);
    EXPECT_EQ(Happened(), "InvalidateRect 1,2,30,40");

    Control.SetVisible(false);
    Doc->InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "") << "an invisible control is not invalidated";
    Control.SetVisible(true);

    Doc->Rotation = rvrot90;
    Doc->InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "repaint") << "a rotated document repaints everything";
    Doc->Rotation = rvrotNone;

    Doc->Reversed = true;
    Doc->InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "repaint") << "reversed lines repaint everything";
    Doc->Reversed = false;

    // A cell rotated inside an unrotated root uses rotation too.
    TRVTestNestedFormattedData cell(Doc.get());
    cell.Rotation = rvrot270;
    cell.InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "repaint");
    cell.Rotation = rvrotNone;
    cell.InvalidateRect(r, false);
    EXPECT_EQ(Happened(), "InvalidateRect 1,2,30,40");
}

TEST(ServicesNoStyle, InvalidateRectWithoutAStyleSheetDoesNothing) {
    struct TDoc : TRVTestFormattedData {
        TDoc() : TRVTestFormattedData(false) {}
        fmx::TControl* Control = nullptr;
        rtl::TObject* GetParentControl() override { return Control; }
    } doc;
    TLoggingControl control;
    std::vector<std::string> repaints;
    control.Events = &repaints;
    // With a control in place, the missing style sheet is what stops the call below, not the lack
    // of something to repaint.
    doc.Control = &control;
    ASSERT_EQ(doc.GetRVStyle(), nullptr);
    // No drawing interface to ask: nothing is invalidated or repainted (and nothing crashes).
    doc.InvalidateRect(fmx::TRectF{0, 0, 5, 5}, false);
    EXPECT_TRUE(repaints.empty());
    EXPECT_EQ(doc.EventsText(), "");
}

TEST_F(Services, PointsConvertThroughTheControl) {
    const fmx::TPointF p{3, 4};
    EXPECT_EQ(Doc->ClientToScreen(p), p) << "no control: unchanged";
    EXPECT_EQ(Doc->ScreenToClient(p), p);
    fmx::TControl plain;  // not a document control: nothing to ask
    Doc->Control = &plain;
    EXPECT_EQ(Doc->ClientToScreen(p), p);
    Doc->Invalidate();
    EXPECT_EQ(Happened(), "");
    Doc->Control = &Control;
    // The control's position from SetUp is added: 3 + 100 and 4 + 200. ScreenToClient takes it off
    // again. The nested document below gives the same numbers, so it converts through the root's
    // control and adds no offset of its own.
    EXPECT_EQ(Doc->ClientToScreen(p), (fmx::TPointF{103, 204}));
    EXPECT_EQ(Doc->ScreenToClient(fmx::TPointF{103, 204}), p);
    TRVTestNestedFormattedData cell(Doc.get());
    EXPECT_EQ(cell.ClientToScreen(p), (fmx::TPointF{103, 204}));
    EXPECT_EQ(cell.ScreenToClient(fmx::TPointF{103, 204}), p);
    // The base answers of the client adjustments and origins.
    TRVCoord x = 7, y = 8;
    cell.AdjustFromClientCoordinates(x, y);
    cell.AdjustToClientCoordinates(x, y);
    EXPECT_FLOAT_EQ(x, 7);
    EXPECT_FLOAT_EQ(y, 8);
    // Starting from 1 makes a GetOriginEx that writes nothing fail the check for 0.
    TRVCoord l = 1, t = 1;
    cell.GetOriginEx(l, t);
    EXPECT_FLOAT_EQ(l + t, 0);
    EXPECT_EQ(cell.GetVerticalAlign(), rvveraTop);
}

TEST_F(Services, DeleteItemsDeselectsSilentlyAndKeepsTheDrawItems) {
    Doc->AddText(u"ab");
    Doc->AddText(u"cd");
    Doc->AddText(u"ef");
    Doc->Layout("0|1|2");
    Doc->FSelStartNo = 0;
    Doc->FSelStartOffs = 1;
    Doc->FSelEndNo = 2;
    Doc->FSelEndOffs = 3;
    Doc->FocusedItemNo = 1;
    // Item 1 is the focused one, so the focus is lost, and "ef" moves up from 2 to 1. Three draw
    // items stay for two items, so the layout no longer matches the document until it is formatted
    // again.
    Doc->DeleteItems(1, 1);
    EXPECT_EQ(Doc->ItemCount(), 2);
    EXPECT_EQ(Doc->GetItemText(1), u"ef");
    EXPECT_EQ(Doc->FSelStartNo, -1);
    EXPECT_EQ(Doc->FSelEndNo, -1);
    EXPECT_EQ(Doc->FocusedItemNo, -1);
    EXPECT_EQ(Doc->SelectCount, 0) << "no selection event";
    EXPECT_EQ(Doc->DrawItems->Count(), 3) << "no reformatting";
}

TEST(ServicesShift, ShiftIndexAfterDeletionTable) {
    const struct {
        // An index before First stays, one within First..Last becomes -1, and a later one drops by
        // Last - First + 1: with 2..4 deleted, 5 becomes 2 and 9 becomes 6. An index of -1 lies
        // before First and so stays -1.
        Integer Index, First, Last, Want;
    } cases[] = {
        {0, 2, 4, 0}, {1, 2, 4, 1}, {2, 2, 4, -1}, {3, 2, 4, -1}, {4, 2, 4, -1},
        {5, 2, 4, 2}, {9, 2, 4, 6}, {-1, 2, 4, -1}, {3, 3, 3, -1}, {4, 3, 3, 3},
    };
    for (const auto& c : cases) {
        Integer i = c.Index;
        TCustomRVFormattedData::ShiftIndexAfterDeletion(i, c.First, c.Last);
        EXPECT_EQ(i, c.Want) << c.Index << " after deleting " << c.First << ".." << c.Last;
    }
}

// Hypertext is numbered in draw-item order; the draw items of one item share its id and an
// item with inner documents numbers its own links with the running number.
TEST_F(Services, BuildJumpsNumbersHypertextInDrawItemOrder) {
    const Integer jump = Doc->AddTextStyle({});
    Doc->GetRVStyle()->TextStyles()->GetItem(jump)->SetJump(true);
    Doc->AddText(u"abcd", jump);                          // 0: wrapped over two lines
    Doc->AddText(u"xx", 0, TRVTestStart::Same);           // 1: plain
    Doc->AddText(u"yy", jump, TRVTestStart::Same);        // 2
    auto* nested = new TNestedJumpsItem(Doc.get());       // 3
    nested->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", nested);
    Doc->AddText(u"zz", jump);                            // 4
    // "0:1+2" is two characters of item 0 from offset 1, "ab", and "0:3+2" is "cd". Item 0 has two
    // draw items but must use up a single id.
    Doc->Layout("0:1+2|0:3+2 1 2 3|4");
    // Counting from 5, item 0 takes 5, item 2 takes 6, the nested item takes 7 and 8, and item 4
    // takes 9. The start value ends at 10, the next free id, while nJmps is 5, the number of links
    // and not the last id.
    Integer start = 5;
    Doc->BuildJumps(start);
    EXPECT_EQ(Doc->GetItem(0)->JumpID, 5);
    EXPECT_EQ(Doc->GetItem(2)->JumpID, 6);
    EXPECT_EQ(nested->Given, 7);
    EXPECT_EQ(Doc->GetItem(4)->JumpID, 9);
    EXPECT_EQ(Doc->nJmps, 5);
    EXPECT_EQ(start, 10);
    // From 0 again the ids start over.
    start = 0;
    Doc->BuildJumps(start);
    EXPECT_EQ(Doc->GetItem(0)->JumpID, 0);
    EXPECT_EQ(Doc->GetItem(4)->JumpID, 4);
    EXPECT_EQ(start, 5);
}

TEST(ServicesNoStyle, BuildJumpsWithoutAStyleSheetDoesNothing) {
    TRVTestFormattedData doc(false);
    // Both values are nonzero, so a call that reset either of them to 0 would show.
    doc.nJmps = 3;
    Integer start = 2;
    doc.BuildJumps(start);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(doc.nJmps, 3);
}

// The application's hook may change a line's indents; a nested document's request reaches
// the root's events with the nested document named.
TEST_F(Services, AdjustIndentsOnFormattingRaisesTheRootEvent) {
    TRVStyleLength left = 10, right = 20;
    Doc->AdjustIndentsOnFormatting(Doc.get(), 0, left, right);
    EXPECT_EQ(left, 10) << "no handler: unchanged";
    EXPECT_EQ(right, 20);

    std::string seen;
    // The indents are references, so the handler's changes reach the caller. Changing the two
    // differently shows up a swap or a second call: 10 and 20 become 11 and 40, then 12 and 80
    // after the cell's request.
    Doc->RootEvents.OnAdjustIndentsOnFormatting = [&](TCustomRVData* RVData, Integer ItemNo, TRVStyleLength& L,
                                                      TRVStyleLength& R) {
        seen += std::string(RVData == Doc.get() ? "root" : "cell") + " " + std::to_string(ItemNo) + ";";
        L += 1;
        R *= 2;
    };
    Doc->AdjustIndentsOnFormatting(Doc.get(), 3, left, right);
    EXPECT_EQ(left, 11);
    EXPECT_EQ(right, 40);
    TRVTestNestedFormattedData cell(Doc.get());
    // The handler is set on the root alone; the first argument is what it receives as RVData,
    // hence "cell 1".
    cell.AdjustIndentsOnFormatting(&cell, 1, left, right);
    EXPECT_EQ(left, 12);
    EXPECT_EQ(right, 80);
    EXPECT_EQ(seen, "root 3;cell 1;") << "raised once per request";
}

TEST_F(Services, AfterFormattingReachesTheRootEventUnlessSuppressed) {
    std::string seen;
    Doc->RootEvents.OnAfterFormatting = [&](TCustomRVData* RVData, Integer First, Integer Last) {
        seen += std::string(RVData == Doc.get() ? "root " : "cell ") + std::to_string(First) + ".." +
                std::to_string(Last) + ";";
    };
    Doc->DoAfterFormatting(0, 4, false, false);
    Doc->DoAfterFormatting(1, 2, true, false);
    // The last argument suppresses the event, so the result has no second "0..4". The third does
    // not: the call for 1..2 passes true there and still arrives.
    Doc->DoAfterFormatting(0, 4, false, true);
    TRVTestNestedFormattedData cell(Doc.get());
    cell.DoAfterFormatting(0, 0, true, false);
    EXPECT_EQ(seen, "root 0..4;root 1..2;cell 0..0;");
}

TEST_F(Services, FormattingStateBracket) {
    // Both flags must be set and cleared together; one missed on leaving would keep that state on
    // after the bracket.
    Doc->EnterFormattingState();
    EXPECT_TRUE(Doc->State.Contains(rvstSkipFormatting));
    EXPECT_TRUE(Doc->State.Contains(rvstFormatting));
    Doc->LeaveFormattingState();
    EXPECT_FALSE(Doc->State.Contains(rvstSkipFormatting));
    EXPECT_FALSE(Doc->State.Contains(rvstFormatting));
}

TEST_F(Services, FreeBackgroundThumbnailWithoutABackgroundIsHarmless) {
    Doc->FreeBackgroundThumbnail();  // the test document has no background
    // Called directly and with no control, the timer handler must leave both logs empty too.
    Doc->OnTimerScroll();
    EXPECT_EQ(Happened(), "");
}
