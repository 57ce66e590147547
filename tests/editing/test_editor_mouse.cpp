// The editor's mouse end to end: which selection gets a resizer, clicking a picture selects it
// and shows the handles, dragging a handle resizes the item as one undo step (undo gives the
// old size back), cancelling, the change gate, clicking elsewhere, the caret placed by a click,
// control items, painting the handles and the current line, the sticking event and the drop
// caret kept by the root document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditDataTestUtil.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "editing/fmxRVResize.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "os/Sound.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestLayoutDump.h"

namespace {

using editdatatest::Dump;

// The style sheet's drawing interface also takes the pen's XOR switch (the resizer turns it off).
class TMouseTestGI : public TRVTestGraphicInterface {
public:
    // Recorded in the same log as the drawing calls, so a painting test can check both that the
    // switch is made and where it falls among them.
    void SetPenXorMode(TRVFMXCanvas*, bool Value) override {
        Log.push_back(std::string("PenXor ") + (Value ? "on" : "off"));
    }
};

// Document whose change gate a test can close. Counting the questions as well as answering them
// lets a test tell a change that was refused from one that was not asked about.
class TMouseData : public editdatatest::TLoggingEditData {
public:
    using TLoggingEditData::TLoggingEditData;
    // The answer the gate gives; true by default, so tests that don't care about the gate can
    // change the document freely.
    bool AllowChange = true;
    int Gates = 0;
    // The count goes up before the answer is given, so refused requests are counted too.
    bool EditorBeforeChange(bool) override {
        ++Gates;
        return AllowChange;
    }
};

class TMouseEditor : public editdatatest::TTestEditorOf<TMouseData>,
                     public TRVEditRVData::ICaretControl,
                     public TRVEditRVData::IRVEditMouseControl {
public:
    String ClassName() const override { return u"TMouseEditor"; }
    // IRVEditDataControl: the modified flag kept, change notifications logged.
    void SetModified(bool Value) override { Modified = Value; }
    // Goes into the same log as the other events, so a test that compares Events.back() also
    // proves that no change notification came after the event it expects.
    void Change() override { Events.push_back("change"); }
    // ICaretControl
    bool CaretReadOnly() override { return ReadOnly; }
    bool HideReadOnlyCaret() override { return false; }
    bool NoCaretHighlightJumps() override { return false; }
    void AfterCaretMove() override {}
    // IRVEditMouseControl
    bool NoImageResize() override { return NoResize; }
    // The size logged is the one before the resize; the new one has to be read from the item. A
    // picture that was 40 x 20 as item 1 of the main document gives "itemresize root 1 40x20".
    void DoItemResize(TCustomRVFormattedData* RVData, Integer ItemNo, Integer OldWidth, Integer OldHeight) override {
        Events.push_back("itemresize " + std::string(RVData == Data() ? "root " : "other ") + std::to_string(ItemNo) +
                         " " + std::to_string(OldWidth) + "x" + std::to_string(OldHeight));
    }
    bool HasDrawCurrentLine() override { return DrawCurrentLine; }
    // Logged as start item:offset-end item:offset, then left,top,right,bottom of the rectangle,
    // with " pre" added when Prepaint is set. The tests compare the whole string, so a change of
    // format here must be made there too.
    void DoDrawCurrentLine(TRVFMXCanvas*, TCustomRVFormattedData*, Integer StartItemNo, Integer StartOffs,
        Integer EndItemNo, Integer EndOffs, const fmx::TRectF& Rect, bool Prepaint) override {
        Events.push_back("currentline " + std::to_string(StartItemNo) + ":" + std::to_string(StartOffs) + "-" +
                         std::to_string(EndItemNo) + ":" + std::to_string(EndOffs) + " " + RVTestNum(Rect.Left) + "," +
                         RVTestNum(Rect.Top) + "," + RVTestNum(Rect.Right) + "," + RVTestNum(Rect.Bottom) +
                         (Prepaint ? " pre" : ""));
    }
    // Returning false means the event gave no answer, and Sticking is left as the caller set it.
    // With StickingEvent on, the question is logged and only StickingItem is reported as sticking.
    bool DoCheckStickingItems(TCustomRVFormattedData*, Integer FirstItemNo, bool& Sticking) override {
        if (!StickingEvent) return false;
        Events.push_back("sticking " + std::to_string(FirstItemNo));
        Sticking = FirstItemNo == StickingItem;
        return true;
    }

    bool Modified = false, ReadOnly = false, NoResize = false, DrawCurrentLine = false, StickingEvent = false;
    // No item has the number -1, so until a test sets this the event answers "not sticking" for
    // every item.
    Integer StickingItem = -1;
    std::vector<std::string> Events;
};

// A plain function, because the graphic interface factory is handed a creator to call and not an
// object.
std::unique_ptr<TRVGraphicInterface> MakeMouseGI() { return std::make_unique<TMouseTestGI>(); }

class EditorMouseTest : public editdatatest::EditDataTestOf<TMouseEditor> {
protected:
    void SetUp() override {
        EditDataTestOf::SetUp();
        // The same sheet over a drawing interface that takes the XOR switch.
        auto style = std::make_unique<TRVStyle>();
        // The creator is swapped in only for the moment in which the sheet is asked for its
        // interface; that call, whose result is dropped, is what makes the sheet take a
        // TMouseTestGI. Passing nullptr afterwards ends the swap, so interfaces made later are not
        // affected.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeMouseGI);
        style->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        while (style->TextStyles()->Count() < 4) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 4) style->ParaStyles()->Add();
        // The editor gets the new sheet before Style takes it over. The assignment below destroys
        // the sheet Style held until then, and in the opposite order the editor would for a moment
        // still refer to it.
        E->SetStyle(style.get());
        Style = std::move(style);
        // Read through Style, so it must come after the move. The cast gives null if the sheet did
        // not get its interface from MakeMouseGI.
        GI = dynamic_cast<TMouseTestGI*>(Style->GraphicInterface());
        // The beeper is replaced for the whole process and the lambda holds this fixture's
        // address, so the former one is kept to be put back in TearDown.
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override {
        // Done before the base tears down, so that no beep can reach the lambda once the fixture
        // is going away.
        os::SetBeeper(FSavedBeeper);
        EditDataTestOf::TearDown();
    }
    // "ab" + a 40 x 20 picture (no spacing) + "cd", one paragraph; formatted.
    TRVGraphicItemInfo* BuildWithPicture(TRVStyleLength Spacing = 0, TRVStyleLength BorderWidth = 0) {
        // The three items get the numbers 0 (text), 1 (picture) and 2 (text); the tests use these
        // numbers directly.
        D()->AddNL(u"ab", 0, 0);
        fmx::TBitmap bmp(40, 20);
        // release() gives up the graphic, which the item takes as a raw pointer. The item itself
        // is added to the document below, and the pointer returned to the tests is for looking and
        // changing only, not for deleting.
        auto* pic = new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
        pic->Spacing = Spacing;
        pic->BorderWidth = BorderWidth;
        // A paragraph number of -1 continues the paragraph of the item before; the "cd" item does
        // the same through its last argument.
        pic->ParaNo = -1;
        D()->AddItem(u"", pic);
        D()->AddNL(u"cd", 0, -1);
        // Layout has to exist before a test asks for draw items or handle positions. A test that
        // changes the picture's fields afterwards must format again.
        Format();
        return pic;
    }
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        // Setting the bounds is followed by the selection notification, and tests look at the
        // resizer right after this pair. Bounds may be given backwards, with the start after the
        // end.
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        D()->DoOnSelection(false);
    }
    const TRVDrawLineInfo* DrawItemOf(Integer ItemNo) {
        // Stays -1 when the item has no draw item, which gives null. Only the first draw item is
        // returned; ask again after a format or a resize instead of keeping the pointer.
        Integer d = -1;
        D()->Item2FirstDrawItem(ItemNo, d);
        return d >= 0 ? D()->DrawItems->Get(d) : nullptr;
    }
    // The client point of a document point.
    fmx::TPointF Client(TRVCoord X, TRVCoord Y) { return {X - D()->GetHOffs(), Y - D()->GetVOffs()}; }
    // The client point of the (shifted) centre of a handle of the resizer.
    fmx::TPointF HandlePoint(TRVResizeHandleIndex H) {
        // Needs a resizer, which is used without a check, so tests assert one first. The handle's
        // coordinates are relative to the object's top left corner; adding the object's place
        // gives a document point, and Client takes off the scroll offsets.
        TRVItemResizer* r = D()->Resizer();
        TRVCoord x = 0, y = 0;
        r->GetResizeHandleCoords(H, true, D()->GetPixelsPerInch(), x, y);
        return Client(r->DrawItem()->GetObjectLeft() + x, r->DrawItem()->GetObjectTop() + y);
    }
    // The left button is in the shift state during a press and a drag, while Release sends an
    // empty state because the button is already up. To hover without dragging, pass {} to Move.
    void Press(const fmx::TPointF& P, fmx::TShiftState Shift = {fmx::ssLeft}) {
        D()->MouseDown(fmx::mbLeft, Shift, P.X, P.Y);
    }
    void Move(const fmx::TPointF& P, fmx::TShiftState Shift = {fmx::ssLeft}) { D()->MouseMove(Shift, P.X, P.Y); }
    void Release(const fmx::TPointF& P) { D()->MouseUp(fmx::mbLeft, {}, P.X, P.Y); }
    // The size set on the picture, not the size it is shown at. "0x0" means that none is set and
    // the bitmap's own size is used: the 40 x 20 picture is laid out 40 wide with "0x0" here.
    std::string Size(TRVGraphicItemInfo* Pic) {
        return std::to_string(Pic->ImageWidth) + "x" + std::to_string(Pic->ImageHeight);
    }
    // Written as item:offset-item:offset. A picture has offset 0 before it and 1 after it, so the
    // whole of item 1 is "1:0-1:1".
    std::string Sel() {
        Integer s = -1, so = 0, e = -1, eo = 0;
        D()->GetSelectionBounds(s, so, e, eo, true);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }

    // Belongs to the style sheet; valid only as long as Style keeps that sheet.
    TMouseTestGI* GI = nullptr;
    // Raised by the beeper installed in SetUp, so tests need no sound.
    int Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

// ---------------------------------------------------------------- which selection gets a resizer

TEST_F(EditorMouseTest, ResizerOnlyForExactlyOneWholeResizableItem) {
    // Offsets in text count from 1, before the first character, to length + 1, after the last. For
    // "ab" the end is 3, so 0:3 to 2:1 holds nothing but the picture although it starts and ends
    // in text items.
    struct Case {
        const char* What;
        Integer S, SO, E, EO;
        bool Resizer;
    };
    // In the refused rows 1:0 to 2:2 also takes in "c", and 0:2 to 1:1 also takes in "b". One
    // selected character beside the picture is enough to lose the handles.
    const std::vector<Case> cases = {
        {"the picture", 1, 0, 1, 1, true},
        {"from the end of the text before to the start of the text after", 0, 3, 2, 1, true},
        {"the picture backwards", 1, 1, 1, 0, true},
        {"the picture and one character", 1, 0, 2, 2, false},
        {"a character and the picture", 0, 2, 1, 1, false},
        {"the caret after the picture", 1, 1, 1, 1, false},
        {"text only", 0, 1, 0, 3, false},
    };
    BuildWithPicture();
    // All rows run on one document, so the fourth row, coming after three with a resizer, also
    // checks that an existing one is removed.
    for (const Case& c : cases) {
        Select(c.S, c.SO, c.E, c.EO);
        EXPECT_EQ(D()->Resizer() != nullptr, c.Resizer) << c.What;
        // Guarded so that a row which wrongly has no resizer fails once above and does not crash
        // here.
        if (D()->Resizer()) {
            EXPECT_EQ(D()->Resizer()->ItemNo(), 1);
            EXPECT_EQ(D()->Resizer()->Width(), 40);
            EXPECT_EQ(D()->Resizer()->Height(), 20);
            EXPECT_EQ(D()->Resizer()->Position(), rvhpInside);
        }
    }
}

TEST_F(EditorMouseTest, NoResizerWhenReadOnlyNoImageResizeOrProtectedParagraph) {
    BuildWithPicture();
    // Each condition is switched on alone and off again before the next, so every null resizer
    // below has a single cause.
    E->ReadOnly = true;
    Select(1, 0, 1, 1);
    EXPECT_EQ(D()->Resizer(), nullptr);
    // A data-aware editor changes its document even when read-only.
    TRVFlags flags = D()->GetFlags();
    // The flag is set while ReadOnly is still true; the selection is the same as before, so the
    // flag alone makes the difference.
    flags.Include(rvflDBRodoVudaEdit);
    D()->SetFlags(flags);
    Select(1, 0, 1, 1);
    EXPECT_NE(D()->Resizer(), nullptr);
    flags.Exclude(rvflDBRodoVudaEdit);
    D()->SetFlags(flags);
    E->ReadOnly = false;
    E->NoResize = true;
    Select(1, 0, 1, 1);
    EXPECT_EQ(D()->Resizer(), nullptr);
    E->NoResize = false;
    // Paragraph style 0 is the one BuildWithPicture uses. The options are changed in a local copy
    // and take effect only through SetOptions.
    TParaInfo* para = Style->ParaStyles()->GetItem(0);
    TRVParaOptions options = para->Options();
    options.Include(rvpaoReadOnly);
    para->SetOptions(options);
    Select(1, 0, 1, 1);
    EXPECT_EQ(D()->Resizer(), nullptr);
    options.Exclude(rvpaoReadOnly);
    para->SetOptions(options);
    // With the option taken off the handles return, which shows that the null above came from the
    // paragraph and not from something left over.
    Select(1, 0, 1, 1);
    EXPECT_NE(D()->Resizer(), nullptr);
    // A style operation in progress makes none (and keeps the one there is).
    D()->State.Include(rvstInvalidSelection);
    // A caret inside "ab" would normally remove the handles, so their staying shows that the state
    // flag stops the update.
    Select(0, 1, 0, 1);
    EXPECT_NE(D()->Resizer(), nullptr);
    D()->State.Exclude(rvstInvalidSelection);
}

TEST_F(EditorMouseTest, ResizerFollowsFormatting) {
    BuildWithPicture();
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    // A full format keeps the caret only as a position: the selection goes, and the resizer.
    Format();
    EXPECT_EQ(D()->Resizer(), nullptr);
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    // The resizer refers to a draw item, and formatting lays these out anew, so the new resizer
    // must point to the present one.
    EXPECT_EQ(D()->Resizer()->DrawItem(), DrawItemOf(1));
    // A valid resizer stays as it is.
    TRVItemResizer* r = D()->Resizer();
    D()->UpdateResizer();
    EXPECT_EQ(D()->Resizer(), r);
    D()->DestroyResizer();
    EXPECT_EQ(D()->Resizer(), nullptr);
}

TEST_F(EditorMouseTest, WithHandlesTheCaretIsHiddenAndKeepsItsHeight) {
    BuildWithPicture();
    // Focused, so that a hidden caret below is the effect of the handles and not of a lack of
    // focus.
    E->SetFocus();
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    const TRVCoord height = D()->CaretHeight;
    const Integer selStart = D()->FSelStartOffs, selEnd = D()->FSelEndOffs;
    // A height the layout would not produce here: if ChangeCaret worked out a caret rectangle, 77
    // would be overwritten.
    D()->CaretHeight = 77;
    D()->ChangeCaret(false, true, false, true);
    EXPECT_FALSE(D()->Caret()->Shown());
    EXPECT_EQ(D()->CaretHeight, 77) << "no caret rectangle is computed";
    EXPECT_EQ(D()->FSelStartOffs, selStart);
    EXPECT_EQ(D()->FSelEndOffs, selEnd);
    EXPECT_NE(D()->Resizer(), nullptr) << "refreshing keeps a valid resizer";
    // Without handles the caret comes back.
    D()->CaretHeight = height;
    D()->DestroyResizer();
    D()->ChangeCaret(false, false, false, false);
    EXPECT_GT(D()->CaretHeight, 0);
}

// ---------------------------------------------------------------- clicking and dragging

TEST_F(EditorMouseTest, ClickOnPictureSelectsItAndShowsHandles) {
    BuildWithPicture();
    const TRVDrawLineInfo* d = DrawItemOf(1);
    ASSERT_NE(d, nullptr);
    // The centre of the 40 x 20 picture.
    const fmx::TPointF p = Client(d->Left + 20, d->Top + 10);
    Press(p);
    Release(p);
    EXPECT_EQ(Sel(), "1:0-1:1");
    ASSERT_NE(D()->Resizer(), nullptr);
    EXPECT_EQ(D()->Resizer()->ItemNo(), 1);
    // Over a handle the cursor is the handle's.
    Move(HandlePoint(rvrhRight), {});
    EXPECT_EQ(D()->ControlCursor(), fmx::crSizeWE);
    Move(HandlePoint(rvrhLeftBottom), {});
    EXPECT_EQ(D()->ControlCursor(), fmx::crSizeNESW);
}

TEST_F(EditorMouseTest, DraggingACornerResizesAsOneUndoStep) {
    TRVGraphicItemInfo* pic = BuildWithPicture();
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    // Taken once, before the press; the later points are offsets from it, so the distance dragged
    // is exact wherever in the handle the drag began.
    const fmx::TPointF h = HandlePoint(rvrhRightBottom);
    Press(h);
    ASSERT_TRUE(D()->Resizer()->Dragging());
    EXPECT_EQ(D()->ControlCursor(), fmx::crCross);
    // The drag rectangle is a control over the document: nearly transparent selection colour,
    // dashed outline of the same colour.
    TRVStrokedRectangle* frame = D()->Resizer()->RectangleControl();
    ASSERT_NE(frame, nullptr);
    const TRVColor sel = Style->SelColor();
    // The low 24 bits, the colour itself, are kept and the alpha byte is replaced by 0x0A, that is
    // 10 of 255.
    EXPECT_EQ(frame->FillColor(), (sel & 0x00FFFFFFu) | 0x0A000000u);
    EXPECT_EQ(frame->StrokeColor(), sel);
    EXPECT_EQ(frame->StrokeDash(), fmx::sdDash);
    // The rectangle lies under the mouse during the drag; if it took hits, the moves and the
    // release would go to it and not to the document.
    EXPECT_FALSE(frame->HitTest());
    // Right by 40: the corner keeps the proportions, 80 x 40.
    Move({h.X + 40, h.Y});
    // The mouse moved only sideways, but 40 + 40 = 80 wide at a ratio of 2 to 1 gives a height of
    // 40.
    EXPECT_EQ(RVTestNum(frame->Width()) + "x" + RVTestNum(frame->Height()), "80x40");
    // Counted after the move, so the one group added below must come from the release.
    const Integer groupsBefore = D()->UndoList->Count();
    Release({h.X + 40, h.Y});
    EXPECT_EQ(Size(pic), "80x40");
    EXPECT_EQ(D()->UndoList->Count(), groupsBefore + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutResize);
    EXPECT_EQ(D()->ControlCursor(), D()->GetNormalCursor());
    EXPECT_TRUE(E->Modified);
    ASSERT_FALSE(E->Events.empty());
    // The picture had no size of its own set, so the old size reported is 0x0 and not the 40 x 20
    // it was shown at. Undo must bring back exactly this.
    EXPECT_EQ(E->Events.back(), "itemresize root 1 0x0");
    // The layout follows, and the handles go round the new size.
    EXPECT_EQ(DrawItemOf(1)->Width, 80);
    EXPECT_EQ(DrawItemOf(1)->Height, 40);
    ASSERT_NE(D()->Resizer(), nullptr);
    EXPECT_EQ(D()->Resizer()->Width(), 80);
    // One undo gives the old size back.
    Format();
    D()->UndoList->Undo(D());
    EXPECT_EQ(Size(pic), "0x0");
    EXPECT_EQ(DrawItemOf(1)->Width, 40);
    // The undone group leaves the list.
    EXPECT_EQ(D()->UndoList->Count(), groupsBefore);
}

TEST_F(EditorMouseTest, ItemResizeReportsTheOldSizeOfABorderedPicture) {
    // Spacing 2 and border 3: 5 on each side. Resized to 100 x 80 pixels with its borders, the
    // picture's own size is 90 x 70.
    TRVGraphicItemInfo* pic = BuildWithPicture(2, 3);
    // Set explicitly so that the event has a real old size to report, not 0x0. The layout from
    // BuildWithPicture is out of date after this, hence the second format.
    pic->ImageWidth = 40;
    pic->ImageHeight = 20;
    Format();
    D()->ResizeItem(1, 100, 80);
    EXPECT_EQ(Size(pic), "90x70");
    EXPECT_EQ(E->Events.back(), "itemresize root 1 40x20");
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutResize);
    Format();
    D()->UndoList->Undo(D());
    EXPECT_EQ(Size(pic), "40x20");
    // Sizes below one unit become 1.
    Format();
    // 4 pixels less 5 on each side would be -6, so both dimensions are raised to the least size,
    // 1.
    D()->ResizeItem(1, 4, 4);
    EXPECT_EQ(Size(pic), "1x1");
}

TEST_F(EditorMouseTest, ResizedSizeIsStoredInStyleUnits) {
    // In twips (15 a pixel): a border of 75 (5 px) on each side; 100 x 80 pixels with the
    // borders are 1350 x 1050 without them.
    Style->SetUnits(rvstuTwips);
    TRVGraphicItemInfo* pic = BuildWithPicture(30, 45);
    D()->ResizeItem(1, 100, 80);
    // 100 pixels are 1500 twips, less 2 x 75 gives 1350; 80 pixels are 1200, less 150 gives 1050.
    // The draw item, measured in pixels with its borders, stays at 100 x 80.
    EXPECT_EQ(Size(pic), "1350x1050");
    EXPECT_EQ(RVTestNum(DrawItemOf(1)->Width) + "x" + RVTestNum(DrawItemOf(1)->Height), "100x80");
}

TEST_F(EditorMouseTest, CancelledDragLeavesTheSize) {
    TRVGraphicItemInfo* pic = BuildWithPicture();
    Select(1, 0, 1, 1);
    const fmx::TPointF h = HandlePoint(rvrhRight);
    Press(h);
    Move({h.X + 30, h.Y});
    ASSERT_NE(D()->Resizer()->RectangleControl(), nullptr);
    // The result tells whether there was a drag to cancel: true here, false for the second call at
    // the end.
    EXPECT_TRUE(D()->CancelResize());
    EXPECT_FALSE(D()->Resizer()->Dragging());
    // The rectangle exists only during a drag; the resizer itself stays, ready for another.
    EXPECT_EQ(D()->Resizer()->RectangleControl(), nullptr);
    EXPECT_EQ(D()->ControlCursor(), D()->GetNormalCursor());
    // The release that follows resizes nothing.
    Release({h.X + 30, h.Y});
    EXPECT_EQ(Size(pic), "0x0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_FALSE(D()->CancelResize());
}

TEST_F(EditorMouseTest, RefusedChangeLeavesItemAndUndo) {
    TRVGraphicItemInfo* pic = BuildWithPicture();
    Select(1, 0, 1, 1);
    // Closed before the press, so the whole drag runs against a gate that says no.
    D()->AllowChange = false;
    const fmx::TPointF h = HandlePoint(rvrhRightBottom);
    Press(h);
    Move({h.X + 40, h.Y});
    Release({h.X + 40, h.Y});
    // At least one question; how many times the gate is asked during a drag is not fixed by this
    // test.
    EXPECT_GE(D()->Gates, 1);
    EXPECT_EQ(Size(pic), "0x0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    // A refused resize must still end the drag and remove its rectangle, otherwise the next mouse
    // move would go on resizing.
    EXPECT_FALSE(D()->Resizer()->Dragging());
    EXPECT_EQ(D()->Resizer()->RectangleControl(), nullptr);
}

TEST_F(EditorMouseTest, ClickingElsewhereDestroysTheResizerAndPlacesTheCaret) {
    BuildWithPicture();
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    // Between "c" and "d" of the last item: characters are 10 wide.
    const TRVDrawLineInfo* d = DrawItemOf(2);
    // 12 pixels in is just past the boundary at 10, so the caret goes after "c": offset 2, as
    // offset 1 is before it.
    const fmx::TPointF p = Client(d->Left + 12, d->Top + 5);
    Press(p);
    Release(p);
    EXPECT_EQ(D()->Resizer(), nullptr);
    EXPECT_EQ(std::to_string(D()->GetCurItemNo()) + ":" + std::to_string(D()->GetOffsetInCurItem()), "2:2");
    EXPECT_FALSE(D()->SelectionExists(false, false));
}

TEST_F(EditorMouseTest, ControlItemResizesThroughItsControl) {
    D()->AddNL(u"ab", 0, 0);
    auto* button = new fmx::TButton();
    button->SetBounds(0, 0, 30, 10);
    auto* item = new TRVControlItemInfo(D(), button, rvvaBaseline);
    item->ParaNo = -1;
    // A control gets handles only with this property set; ControlPlacementAfterLayout leaves it
    // out because it resizes from code.
    item->SetExtraIntPropertyEx(rvepResizable, 1);
    D()->AddItem(u"", item);
    Format();
    // Controls show their handles outside.
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    EXPECT_EQ(D()->Resizer()->Position(), rvhpOutside);
    // ResizeItem takes the size with borders. Both borders are added to 60 and 24, so the button
    // itself should end at just 60 x 24.
    const TRVCoord border = 2 * Style->GetAsPixels(item->GetBorderWidth(), D()->GetPixelsPerInch(), 1);
    D()->ResizeItem(1, 60 + border, 24 + border);
    EXPECT_EQ(RVTestNum(button->Width()) + "x" + RVTestNum(button->Height()), "60x24");
    // For a control the old size is that of the control without its borders, here the bounds it
    // was created with.
    EXPECT_EQ(E->Events.back(), "itemresize root 1 30x10");
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutResize);
    Format();
    D()->UndoList->Undo(D());
    EXPECT_EQ(RVTestNum(button->Width()) + "x" + RVTestNum(button->Height()), "30x10");
}

TEST_F(EditorMouseTest, ControlPlacementAfterLayout) {
    D()->AddNL(u"ab", 0, 0);
    auto* button = new fmx::TButton();
    button->SetBounds(0, 0, 30, 10);
    auto* item = new TRVControlItemInfo(D(), button, rvvaBaseline);
    item->ParaNo = -1;
    D()->AddItem(u"", item);
    Format();
    const TRVDrawLineInfo* d = DrawItemOf(1);
    ASSERT_NE(d, nullptr);
    const TRVCoord b = Style->GetAsPixels(item->GetBorderWidth(), D()->GetPixelsPerInch(), 1);
    // Moved away by something else, the control comes back inside its draw item.
    button->SetPosition(300, 300);
    // The expected place is the draw item's corner moved in by one border, not the corner itself.
    D()->AdjustControlPlacement(1);
    EXPECT_EQ(RVTestNum(button->Left()) + "," + RVTestNum(button->Top()),
        RVTestNum(d->Left + b) + "," + RVTestNum(d->Top + b));
    // Resized from code, it is laid out again.
    button->SetBounds(button->Left(), button->Top(), 50, 10);
    // The same call now finds a changed size: 30 became 50, so the draw item must widen to 50 plus
    // a border on each side.
    D()->AdjustControlPlacement(1);
    EXPECT_EQ(RVTestNum(DrawItemOf(1)->Width), RVTestNum(50 + 2 * b));
}

// ---------------------------------------------------------------- painting

TEST_F(EditorMouseTest, PaintsTheHandlesInSelectionColours) {
    BuildWithPicture();
    Select(1, 0, 1, 1);
    ASSERT_NE(D()->Resizer(), nullptr);
    // The active and inactive colours are set alike, so the expected log does not depend on
    // whether the editor has the focus.
    Style->SetSelColor(0xFF0000FF);
    Style->SetColorProperty(rvscpSelTextColor, 0xFFFFFF00);
    Style->SetInactiveSelColor(0xFF0000FF);
    Style->SetColorProperty(rvscpInactiveSelTextColor, 0xFFFFFF00);
    // The calls below paint draw items 0 to last, the whole document; a range without the picture
    // must paint no handles.
    const Integer last = D()->DrawItems->Count() - 1;
    GI->ClearLog();
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, 0, last, false, 0, 0, nullptr);
    // Eight entries come before the pen switch, which is the ninth. An assertion, because Log[8]
    // is read below.
    ASSERT_EQ(GI->Log.size(), 9u) << GI->LogText();
    // Full opacity: the frame in the selection text colour, the handles in the selection colour.
    EXPECT_NE(GI->Log[0].find("pen=FFFFFF00 w=2 insideframe brush=960000FF"), std::string::npos) << GI->Log[0];
    EXPECT_EQ(GI->Log[8], "PenXor off");
    // Translucent selection: reversed.
    Style->SetSelOpacity(50000);
    GI->ClearLog();
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, 0, last, false, 0, 0, nullptr);
    ASSERT_FALSE(GI->Log.empty());
    // Now the pen has the selection colour, and the brush the selection text colour with alpha 96.
    EXPECT_NE(GI->Log[0].find("pen=FF0000FF w=2 insideframe brush=96FFFF00"), std::string::npos) << GI->Log[0];
    // Not when printing, nor outside the painted draw items, nor unfocused without an inactive
    // selection colour.
    GI->ClearLog();
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, 0, last, true, 0, 0, nullptr);
    // Painting starts at draw item 2, after the picture, so the handles are outside the range.
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 2, 0, 0, last, false, 0, 0, nullptr);
    Style->SetInactiveSelColor(0);
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, 0, last, false, 0, 0, nullptr);
    // The log was cleared before the first of the three calls, so one check covers them all.
    EXPECT_EQ(GI->LogText(), "");
}

TEST_F(EditorMouseTest, CurrentLineEvent) {
    // "abc" and "de" share the first line; "fg" starts a new paragraph and so a second line. The
    // caret is put in "de".
    Build("abc/0/0 de/0/-1 fg/0/0");
    Format();
    D()->SetSelectionBounds(1, 2, 1, 2);
    D()->DoOnSelection(false);
    E->DrawCurrentLine = true;
    const Integer last = D()->DrawItems->Count() - 1;
    // The offsets 3 and 4 are subtracted from document coordinates: the left edge 0 becomes -3,
    // and top and bottom each lose 4.
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 0, 3, 4, last, false, 0, 0, nullptr);
    ASSERT_FALSE(E->Events.empty());
    TRVCoord top = 0, bottom = 0;
    Integer first = -1, lastDI = -1;
    D()->GetLineVerticalBoundsOrigEx(0, top, bottom, first, lastDI);
    // The range covers the caret's whole line, from before "a" (0:1) to after "e" (1:3), though
    // the caret itself is at 1:2.
    EXPECT_EQ(E->Events.back(), "currentline 0:1-1:3 -3," + RVTestNum(top - 4) + "," +
                                    RVTestNum(D()->GetWidth() - 3) + "," + RVTestNum(bottom - 4));
    // Not when printing, nor when the caret's line is not painted.
    E->Events.clear();
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, 0, last, true, 0, 0, nullptr);
    // Only the last draw item, "fg", is painted here, so the caret's line is left out.
    D()->DrawCaretAndResizer(TRVTestGraphicInterface::FakeCanvas(0), last, 0, 0, last, false, 0, 0, nullptr);
    EXPECT_TRUE(E->Events.empty());
}

// ---------------------------------------------------------------- sticking, drop caret

TEST_F(EditorMouseTest, StickingAsksTheEventAndBeeps) {
    Build("ab/0/0 cd/0/-1 ef/0/-1");
    Format();
    // With the event off nothing answers, and the items don't stick.
    EXPECT_FALSE(D()->IsSticking(0, false));
    E->StickingEvent = true;
    E->StickingItem = 1;
    EXPECT_FALSE(D()->IsSticking(0, false));
    // The second argument asks silently: the answer is the same, but the beep comes only when it
    // is false.
    EXPECT_TRUE(D()->IsSticking(1, true));
    EXPECT_EQ(Beeps, 0);
    EXPECT_TRUE(D()->IsSticking(1, false));
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(E->Events.back(), "sticking 1");
}

TEST_F(EditorMouseTest, DropCaretIsCountedByItsUsers) {
    Build("abcd/0/0");
    Format();
    EXPECT_EQ(D()->GetDragDropCaretInfo(), nullptr);
    // Each call adds one user and each release takes one away; the object goes with its last user.
    D()->CreateDragDropCaretInfo();
    TRVDragDropCaretInfo* info = D()->GetDragDropCaretInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->RefCount, 1);
    auto* shape = dynamic_cast<TRVStrokedRectangle*>(info->Rectangle.get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->StrokeColor(), Style->SelColor());
    EXPECT_EQ(shape->FillColor(), Style->GetSelectionColor(true, false));
    EXPECT_FALSE(shape->HitTest());
    D()->CreateDragDropCaretInfo();
    // A second user shares the first one's object, so the pointer stays the same and only the
    // count grows.
    EXPECT_EQ(D()->GetDragDropCaretInfo(), info);
    EXPECT_EQ(info->RefCount, 2);
    // Its place at a position: characters are 10 wide.
    D()->SetDragDropCaret(0, 1);
    const TRVCoord x1 = info->X;
    D()->SetDragDropCaret(0, 4);
    // From offset 1 to 4 are three characters, 30 pixels. The difference is compared so that
    // margins play no part.
    EXPECT_EQ(RVTestNum(info->X - x1), "30");
    EXPECT_EQ(info->RVData, D());
    EXPECT_GT(info->Height, 0);
    RVShowDragDropCaret(D(), true);
    // Showing the caret uses the rectangle made at creation and does not replace it.
    EXPECT_EQ(info->Rectangle.get(), shape);
    EXPECT_TRUE(shape->Visible());
    D()->ReleaseDragDropCaretInfo();
    EXPECT_EQ(D()->GetDragDropCaretInfo(), info);
    D()->ReleaseDragDropCaretInfo();
    EXPECT_EQ(D()->GetDragDropCaretInfo(), nullptr);
    D()->ReleaseDragDropCaretInfo();  // nothing left to release
    EXPECT_EQ(D()->GetDragDropCaretInfo(), nullptr);
}

TEST_F(EditorMouseTest, NormalCursorAndSelectionLocks) {
    Build("ab/0/0");
    Format();
    EXPECT_EQ(D()->GetNormalCursor(), E->Cursor());
    // The selection lock also holds the caret-move events.
    D()->LockSelectionEvents();
    EXPECT_TRUE(D()->RootEditEvents()->IsCaretMoveLocked());
    D()->UnlockSelectionEvents();
    EXPECT_FALSE(D()->RootEditEvents()->IsCaretMoveLocked());
}

}  // namespace
