// The editor control's operations on items, checkpoints and document properties: each change is
// one undo group of its own type that undo reverses, announced with OnChange; wrong item kinds
// are refused with the class error before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Controls.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGraphicsFM.h"

namespace {

using editdatatest::Narrow;

// The full text of the error, compared with EXPECT_STREQ, so a reworded message in the editor must
// be changed here too.
const char* const kClassError = "Can't get or set this kind of information for this item";

// Fixture for the item operations. It adds item words to the ones the base class can build and
// reads the results from the undo list, the draw items and the counters Changes and Beeps. A test
// usually builds a document, places the caret, calls one operation of E, compares Dump() and the
// counters, then undoes. Groups() counts the steps still on the undo list, so it tells "one step"
// from "no step at all".
class EditorItemsTest : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        // The factory's picture classes, which the conversions between pictures use.
        static const bool init = (fmxRVItemGraphicInitialization(), true);
        (void)init;
        // The picture classes are registered before the base set-up runs. The static above makes
        // that happen once per process, not once per test.
        EditorControlTest::SetUp();
    }
    // A new empty editor (the counters start again).
    void NewEditor() {
        // The canvas belongs to Screen and is shared, so it is taken from the old editor before
        // the assignment below destroys that editor.
        E->SetTempCanvas(nullptr);
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        // The handler belongs to the editor object, so a replaced editor needs it set again. The
        // counters are zeroed last, so nothing done during the set-up is counted.
        E->OnChange = [this](rtl::TObject*) { ++Changes; };
        Changes = 0;
        Beeps = 0;
    }
    // Besides the shared words: "pic:WxH" and "hot:WxH" a picture and a hot picture W x H,
    // "bullet" and "hotspot" image-list items of List1, "ctl" a 30 x 10 button; each continues
    // the paragraph.
    bool BuildWord(const std::string& W) override {
        TCustomRVItemInfo* item = nullptr;
        if (W.rfind("pic:", 0) == 0 || W.rfind("hot:", 0) == 0) {
            // For "pic:40x20" the x is at index 6: substr(4, 2) gives the width 40 and substr(7)
            // the height 20. A word without numbers makes std::stoi throw, which fails the test.
            const size_t x = W.find('x');
            fmx::TBitmap bmp(std::stoi(W.substr(4, x - 4)), std::stoi(W.substr(x + 1)));
            // The picture is held by a smart pointer only until release() hands it to the new
            // item, which owns it from then on.
            auto g = TRVRasterGraphicFM::CreateFromBitmap(bmp);
            if (W[0] == 'p')
                item = new TRVGraphicItemInfo(D(), g.release(), rvvaBaseline);
            else
                item = new TRVHotGraphicItemInfo(D(), g.release(), rvvaBaseline);
        } else if (W == "bullet") {
            item = new TRVBulletItemInfo(D(), 1, &List1, rvvaBaseline, 0, 0);
        } else if (W == "hotspot") {
            // The alignment is deliberately not the baseline used for the bullet, so a test can
            // tell a kept alignment from one that was reset.
            item = new TRVHotspotItemInfo(D(), 1, 2, &List1, rvvaMiddle, 0, 0);
        } else if (W == "ctl") {
            // Button points to the button of the latest "ctl" word; a second such word in one
            // document would replace the pointer.
            Button = new fmx::TButton();
            Button->SetBounds(0, 0, 30, 10);
            item = new TRVControlItemInfo(D(), Button, rvvaBaseline);
        } else {
            // False tells the caller that the word is none of these and that nothing was added.
            return false;
        }
        // Paragraph -1 means "continue the current paragraph", the same as the last number in a
        // text word such as "cd/0/-1". After AddItem the item reports the real paragraph, which is
        // why dumps show "cd/0/0[S]".
        item->ParaNo = -1;
        D()->AddItem(u"", item);
        return true;
    }
    // A selection as a selection change makes it.
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        D()->DoOnSelection(false);
    }
    std::string CaretPos() const { return std::to_string(E->CurItemNo()) + ":" + std::to_string(E->OffsetInCurItem()); }
    Integer Groups() const { return D()->UndoList->Count(); }
    // On an empty list this is rvutNone, so it is normally read after an operation that must have
    // added a group.
    TRVUndoType LastUndoType() const { return D()->UndoList->CurrentUndoType(); }
    // Works on the list directly instead of through an editor command, so it can also be used
    // while the editor is read-only.
    void Undo() { D()->UndoList->Undo(D()); }
    // The width of the first draw item of item ItemNo.
    TRVCoord DrawWidth(Integer ItemNo) const {
        // Stays -1 when the item has no draw item, and the width returned is then -1 too. Tests
        // compare differences of widths, not absolute values, so any fixed spacing around an item
        // cancels out.
        Integer d = -1;
        D()->Item2FirstDrawItem(ItemNo, d);
        return d >= 0 ? D()->DrawItems->Get(d)->Width : -1;
    }
    TRVCoord DrawLeft(Integer ItemNo) const {
        Integer d = -1;
        D()->Item2FirstDrawItem(ItemNo, d);
        return d >= 0 ? D()->DrawItems->Get(d)->Left : -1;
    }
    // Null when the item is of another class. The pointer is good only while that item exists, so
    // tests fetch it again after an operation that puts a new item in its place.
    template <class T>
    T* ItemAs(Integer ItemNo) const {
        return dynamic_cast<T*>(D()->GetItem(ItemNo));
    }

    // List1 is the list the built bullets and hotspots use. List2 exists only to be passed to the
    // setters, to show that they do not adopt it.
    fmx::TCustomImageList List1{16, 16}, List2{16, 16};
    fmx::TButton* Button = nullptr;  // owned by its control item
};

// ---------------------------------------------------------------- wrong kinds of items

TEST_F(EditorItemsTest, WrongItemKindRaisesTheClassErrorBeforeAnyGroup) {
    // Words are text/style/paragraph. Both items are text, so item 0 is the wrong kind for each
    // operation below.
    BuildAndFormat("ab/0/0 cd/0/-1");
    const std::string before = Dump();
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"break", [&] { E->SetBreakInfoEd(0, 2, rvbsLine, 0, u"t"); }},
        {"bullet", [&] { E->SetBulletInfoEd(0, u"n", 0, &List1, u"t", 0, 0); }},
        {"hotspot", [&] { E->SetHotspotInfoEd(0, u"n", 0, 1, &List1, u"t", 0, 0); }},
        {"picture", [&] { E->SetPictureInfoEd(0, u"n", nullptr, rvvaBaseline, u"t"); }},
        {"control", [&] { E->SetControlInfoEd(0, u"n", rvvaBaseline, u"t"); }},
        {"valign", [&] { E->SetItemVAlignEd(0, rvvaMiddle); }},
    };
    // All operations run on the same document, and the state is checked after each one.
    // ADD_FAILURE lets the loop go on, so one run reports every operation that fails to raise the
    // error.
    for (const auto& [name, op] : ops) {
        try {
            op();
            ADD_FAILURE() << name << ": no error";
        } catch (const ERodoVudaError& e) {
            EXPECT_STREQ(e.what(), kClassError) << name;
        }
        EXPECT_EQ(Groups(), 0) << name;
        EXPECT_EQ(Changes, 0) << name;
        EXPECT_EQ(Dump(), before) << name;
    }
}

TEST_F(EditorItemsTest, ReadOnlyRefusesQuietlyExceptTheAlignmentCheck) {
    BuildAndFormat("ab/0/0 cd/0/-1");
    E->SetReadOnly(true);
    // The gate comes first: a refused change of a wrong kind of item is silent.
    EXPECT_NO_THROW(E->SetBreakInfoEd(0, 2, rvbsLine, 0, u"t"));
    EXPECT_NO_THROW(E->SetPictureInfoEd(0, u"n", nullptr, rvvaBaseline, u"t"));
    // The alignment's class check comes before the gate.
    EXPECT_THROW(E->SetItemVAlignEd(0, rvvaMiddle), ERodoVudaError);
    // This setter reports the refusal through its result; the two calls below return nothing, so
    // only the dump and the counters show that they were refused.
    EXPECT_FALSE(E->SetCheckpointInfoEd(0, u"t", u"cp", false));
    E->SetItemTagEd(0, u"t");
    // The value differs from the current one on purpose: an unchanged value would make no group
    // anyway, and the test would then prove nothing about read-only mode.
    E->SetIntPropertyEd(rvipLeftMargin, E->GetIntProperty(rvipLeftMargin) + 10, true);
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[S]");
    EXPECT_EQ(Groups(), 0);
    EXPECT_EQ(Changes, 0);
}

// ---------------------------------------------------------------- tags and alignment

TEST_F(EditorItemsTest, SetCurrentTagWithTheSameTagMakesNoGroup) {
    BuildAndFormat("ab/0/0 cd/0/-1");
    // Text offsets start at 1, before the first character, and end at length + 1. Offset 2 is
    // therefore between "c" and "d", clearly inside item 1.
    Caret(1, 2);
    E->SetCurrentTag(u"x");
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[ST=x]");
    EXPECT_EQ(Groups(), 1);
    EXPECT_EQ(LastUndoType(), rvutTag);
    EXPECT_EQ(Changes, 1);
    // Setting the tag the item already has adds neither a group nor a notification, so a single
    // undo below is enough to remove the tag.
    E->SetCurrentTag(u"x");
    EXPECT_EQ(Groups(), 1);
    EXPECT_EQ(Changes, 1);
    Undo();
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[S]");
    EXPECT_EQ(Narrow(E->GetCurrentTag()), "");
}

TEST_F(EditorItemsTest, ItemVAlignIsOneStepAndNothingWhenUnchanged) {
    BuildAndFormat("ab/0/0 pic:40x20");
    // The picture was built with the baseline alignment, so this call changes nothing.
    E->SetItemVAlignEd(1, rvvaBaseline);
    EXPECT_EQ(Groups(), 0);
    EXPECT_EQ(Changes, 0);
    // Offset 1 is after the picture. Offset 0 would put the caret at the end of "ab", and the
    // current item would be the text.
    Caret(1, 1);
    E->SetCurrentItemVAlign(rvvaAbsMiddle);
    EXPECT_EQ(E->GetItemVAlign(1), rvvaAbsMiddle);
    EXPECT_EQ(Groups(), 1);
    EXPECT_EQ(LastUndoType(), rvutModifyItem);
    EXPECT_EQ(Changes, 1);
    Undo();
    EXPECT_EQ(E->GetItemVAlign(1), rvvaBaseline);
}

// ---------------------------------------------------------------- breaks, bullets, hotspots

TEST_F(EditorItemsTest, BreakInfoReplacesTheItemAndUndoRestoresIt) {
    BuildAndFormat("ab/0/0 | cd/0/0");
    // The expected text prints the values as decimal numbers: width 3, style rvbs3d as 2, and
    // 0xFF0000FF as 4278190335.
    E->SetBreakInfoEd(1, 3, rvbs3d, 0xFF0000FFu, u"t");
    TRVStyleLength w = 0;
    TRVBreakStyle s = rvbsLine;
    TRVColor c = 0;
    TRVTag tag;
    Caret(1, 0);
    E->GetCurrentBreakInfo(w, s, c, tag);
    EXPECT_EQ(std::to_string(w) + " " + std::to_string(s) + " " + std::to_string(c) + " " + Narrow(tag),
        "3 2 4278190335 t");
    EXPECT_EQ(LastUndoType(), rvutModifyItem);
    EXPECT_EQ(Changes, 1);
    Undo();
    // The variables still hold the changed values here, so a getter that failed to write one of
    // them would be noticed.
    E->GetBreakInfo(1, w, s, c, tag);
    EXPECT_EQ(std::to_string(w) + " " + std::to_string(s) + " " + std::to_string(c) + " [" + Narrow(tag) + "]",
        "1 0 0 []");
}

TEST_F(EditorItemsTest, BulletAndHotspotKeepTheirImageListAndAlignment) {
    // Not formatted: the test sheet's drawing interface measures no image lists.
    Build("ab/0/0 bullet hotspot");
    // List2 is passed although the item was built with List1. The name, index, tag and size are
    // taken over, while the list and the alignment stay as they were.
    E->SetBulletInfoEd(1, u"b", 3, &List2, u"t", 20, 24);
    auto* bullet = ItemAs<TRVBulletItemInfo>(1);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->ImageList, &List1);
    EXPECT_EQ(bullet->VAlign, rvvaBaseline);
    EXPECT_EQ(Narrow(bullet->ItemText) + " " + std::to_string(bullet->ImageIndex) + " " + Narrow(bullet->Tag) + " " +
            std::to_string(bullet->ImageWidth) + "x" + std::to_string(bullet->ImageHeight),
        "b 3 t 20x24");

    E->SetHotspotInfoEd(2, u"h", 4, 5, &List2, u"u", 8, 9);
    auto* hotspot = ItemAs<TRVHotspotItemInfo>(2);
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(hotspot->ImageList, &List1);
    EXPECT_EQ(hotspot->VAlign, rvvaMiddle);
    EXPECT_EQ(Narrow(hotspot->ItemText) + " " + std::to_string(hotspot->ImageIndex) + "/" +
            std::to_string(hotspot->HotImageIndex) + " " + Narrow(hotspot->Tag) + " " +
            std::to_string(hotspot->ImageWidth) + "x" + std::to_string(hotspot->ImageHeight),
        "h 4/5 u 8x9");
    // (Undo would measure the items again, which the test sheet cannot.)
    EXPECT_EQ(Groups(), 2);
    EXPECT_EQ(LastUndoType(), rvutModifyItem);
    EXPECT_EQ(Changes, 2);
}

// ---------------------------------------------------------------- pictures

TEST_F(EditorItemsTest, PictureInfoWithTheItemsOwnPictureKeepsThePictureForUndo) {
    BuildAndFormat("ab/0/0 pic:40x20");
    auto* old = ItemAs<TRVGraphicItemInfo>(1);
    // The address of the picture is kept to tell a copy from the same object later on.
    TRVGraphicFM* own = old->Image();
    const TRVCoord width = DrawWidth(1);
    // The item is replaced and the old one goes to the undo record together with its picture. The
    // new item therefore needs a copy; sharing one picture would leave two owners for it.
    E->SetPictureInfoEd(1, u"p", own, rvvaBaseline, u"t");
    auto* now = ItemAs<TRVGraphicItemInfo>(1);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_NE(now->Image(), own);  // a copy
    EXPECT_EQ(std::to_string(now->Image()->Width()) + "x" + std::to_string(now->Image()->Height()), "40x20");
    EXPECT_EQ(Narrow(now->ItemText) + " " + Narrow(now->Tag), "p t");
    EXPECT_EQ(DrawWidth(1), width);
    EXPECT_EQ(Changes, 1);
    Undo();
    // Undo brings back the very same item object, not an equal one, and it still has its own
    // picture.
    EXPECT_EQ(ItemAs<TRVGraphicItemInfo>(1), old);
    EXPECT_EQ(old->Image(), own);
}

TEST_F(EditorItemsTest, PictureInfoWithALargerPictureIsMeasuredAgain) {
    BuildAndFormat("ab/0/0 pic:40x20");
    const TRVCoord width = DrawWidth(1);
    fmx::TBitmap bmp(60, 30);
    TRVGraphicFM* bigger = TRVRasterGraphicFM::CreateFromBitmap(bmp).release();  // taken by the item
    E->SetPictureInfoEd(1, u"", bigger, rvvaBaseline, u"");
    // A picture that did not come from the item is taken over as it is, without a copy. The test
    // must not free it after the call.
    EXPECT_EQ(ItemAs<TRVGraphicItemInfo>(1)->Image(), bigger);
    // 60 minus 40 pixels: the new picture is 20 wider and the draw item grows by the same amount.
    EXPECT_EQ(DrawWidth(1), width + 20);
    Undo();
    EXPECT_EQ(ItemAs<TRVGraphicItemInfo>(1)->Image()->Width(), 40);
}

TEST_F(EditorItemsTest, ConvertBetweenPictureAndHotPicture) {
    BuildAndFormat("ab/0/0 pic:40x20");
    // Only a picture becomes a hot picture.
    E->ConvertToHotPicture(0);
    EXPECT_EQ(Groups(), 0);
    EXPECT_EQ(Changes, 0);
    // The item is already a plain picture, so there is nothing to convert and no group is made.
    E->ConvertToPicture(1);
    EXPECT_EQ(Groups(), 0);

    Caret(1, 1);
    // -1 stands for the item at the caret, here the picture placed as item 1.
    E->ConvertToHotPicture(-1);
    auto* hot = ItemAs<TRVHotGraphicItemInfo>(1);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(hot->StyleNo, rvsHotPicture);
    EXPECT_EQ(hot->Image()->Width(), 40);
    EXPECT_EQ(LastUndoType(), rvutToHypertext);
    EXPECT_EQ(Changes, 1);
    E->ConvertToPicture(1);
    EXPECT_EQ(D()->GetItem(1)->StyleNo, rvsPicture);
    EXPECT_EQ(LastUndoType(), rvutFromHypertext);
    // Undone in reverse order: the first undo gives the hot picture back, the second the original
    // plain one, and the list is then empty.
    Undo();
    EXPECT_EQ(D()->GetItem(1)->StyleNo, rvsHotPicture);
    Undo();
    EXPECT_EQ(D()->GetItem(1)->StyleNo, rvsPicture);
    EXPECT_EQ(Groups(), 0);
}

// ---------------------------------------------------------------- controls

TEST_F(EditorItemsTest, ControlInfoIsOneUndoStep) {
    BuildAndFormat("ab/0/0 ctl");
    E->SetControlInfoEd(1, u"btn", rvvaAbsMiddle, u"t");
    // The pointer is read again after the undo, which works because the control item is changed in
    // place and not replaced, unlike a picture item.
    auto* item = ItemAs<TRVControlItemInfo>(1);
    EXPECT_EQ(Narrow(item->ItemText) + " " + std::to_string(item->VAlign) + " " + Narrow(item->Tag), "btn 4 t");
    EXPECT_EQ(Groups(), 1);
    Undo();
    EXPECT_EQ(Narrow(item->ItemText) + " " + std::to_string(item->VAlign) + " [" + Narrow(item->Tag) + "]", " 0 []");
    EXPECT_EQ(Groups(), 0);
}

TEST_F(EditorItemsTest, ResizeControlAsksNoGate) {
    BuildAndFormat("ab/0/0 ctl");
    E->SetReadOnly(true);
    // Read-only mode is on, yet the control is resized and the step is recorded. The undo also
    // runs in that mode and restores the 30 x 10 given by BuildWord.
    E->ResizeControl(1, 50, 20);
    EXPECT_EQ(std::to_string(int(Button->Width())) + "x" + std::to_string(int(Button->Height())), "50x20");
    EXPECT_EQ(LastUndoType(), rvutModifyItem);
    Undo();
    EXPECT_EQ(std::to_string(int(Button->Width())) + "x" + std::to_string(int(Button->Height())), "30x10");
}

// ---------------------------------------------------------------- text and extra properties

TEST_F(EditorItemsTest, ItemTextKeepsTheSelectionInsideTheShorterItem) {
    BuildAndFormat("abcdef/0/0 gh/0/-1");
    // Selects "ef": offset 5 is after four characters and offset 7 is the end. The new text "abc"
    // allows offsets 1 to 4, so both ends move to 4 and the selection becomes empty.
    Select(0, 5, 0, 7);
    E->SetItemTextEdW(0, u"abc");
    EXPECT_EQ(Dump(), "abc/0/0 gh/0/0[S]");
    Integer sn = 0, so = 0, en = 0, eo = 0;
    D()->GetSelectionBoundsEx(sn, so, en, eo, false);
    EXPECT_EQ(std::to_string(sn) + ":" + std::to_string(so) + "-" + std::to_string(en) + ":" + std::to_string(eo),
        "0:4-0:4");
    EXPECT_EQ(LastUndoType(), rvutModifyItem);
    EXPECT_EQ(Changes, 1);
    Undo();
    EXPECT_EQ(Dump(), "abcdef/0/0 gh/0/0[S]");
}

TEST_F(EditorItemsTest, CurrentItemTextIsReadAndWrittenAtTheCaret) {
    BuildAndFormat("ab/0/0 cd/0/-1");
    Caret(1, 2);
    EXPECT_EQ(Narrow(E->GetCurrentItemText()), "cd");
    E->SetCurrentItemText(u"xyz");
    EXPECT_EQ(Dump(), "ab/0/0 xyz/0/0[S]");
    TRVUnicodeString text;
    // Starts with a value the item does not have, to show that the getter clears the tag of an
    // untagged item instead of leaving the variable alone.
    TRVTag tag = u"stale";
    E->GetCurrentTextInfo(text, tag);
    EXPECT_EQ(Narrow(text) + "[" + Narrow(tag) + "]", "xyz[]");
}

TEST_F(EditorItemsTest, ExtraIntPropertyWithoutAutoReformatIsAStepWithoutChange) {
    BuildAndFormat("ab/0/0 pic:40x20");
    const TRVCoord width = DrawWidth(1);
    // Text has no image width: nothing at all.
    E->SetItemExtraIntPropertyEd(0, rvepImageWidth, 80, true);
    EXPECT_EQ(Groups(), 0);
    // The value and its undo step are stored, but the layout is left alone: the draw width is
    // still that of 40 and OnChange is not called.
    E->SetItemExtraIntPropertyEd(1, rvepImageWidth, 80, false);
    Integer v = 0;
    EXPECT_TRUE(E->GetItemExtraIntProperty(1, rvepImageWidth, v));
    EXPECT_EQ(v, 80);
    EXPECT_EQ(Groups(), 1);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(DrawWidth(1), width);
    // With AutoReformat the item is measured again.
    Caret(1, 1);
    E->SetCurrentItemExtraIntProperty(rvepImageWidth, 60, true);
    // Measured from the first layout at 40, so 60 gives +20. The 80 in between never reached the
    // layout.
    EXPECT_EQ(DrawWidth(1), width + 20);
    EXPECT_EQ(Changes, 1);
    Undo();
    EXPECT_TRUE(E->GetCurrentItemExtraIntProperty(rvepImageWidth, v));
    // Only the second step is undone, so the value returns to 80 and not to the picture's own
    // width.
    EXPECT_EQ(v, 80);
}

TEST_F(EditorItemsTest, ExtraStrPropertyIsOneStep) {
    BuildAndFormat("ab/0/0 pic:40x20");
    E->SetItemExtraStrPropertyEd(1, rvespAlt, u"a picture", true);
    TRVUnicodeString v;
    EXPECT_TRUE(E->GetItemExtraStrProperty(1, rvespAlt, v));
    EXPECT_EQ(Narrow(v), "a picture");
    EXPECT_EQ(Changes, 1);
    // The same text again adds no group, so the one undo below is enough to empty the property.
    // The getter still answers true then: a picture has this property even when it is empty.
    E->SetItemExtraStrPropertyEd(1, rvespAlt, u"a picture", true);
    EXPECT_EQ(Groups(), 1);
    Undo();
    EXPECT_TRUE(E->GetItemExtraStrProperty(1, rvespAlt, v));
    EXPECT_EQ(Narrow(v), "");
}

// ---------------------------------------------------------------- checkpoints

TEST_F(EditorItemsTest, CheckpointInfoAddsOrReplacesAndRemoves) {
    BuildAndFormat("ab/0/0 cd/0/-1");
    EXPECT_TRUE(E->SetCheckpointInfoEd(1, u"t", u"one", true));
    EXPECT_EQ(LastUndoType(), rvutAddCheckpoint);
    EXPECT_TRUE(E->SetCheckpointInfoEd(1, u"u", u"two", false));
    EXPECT_EQ(LastUndoType(), rvutModifyCheckpoint);
    // In a dump S marks an item that continues the paragraph, C= gives the checkpoint's name, and
    // cp= after the items shows that the document has a checkpoint.
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[SC=two] cp=1");
    TRVCPInfo* cp = D()->GetItemCheckpoint(1);
    EXPECT_EQ(Narrow(cp->Tag) + " " + std::to_string(cp->RaiseEvent), "u 0");
    // An item without a checkpoint: nothing.
    E->RemoveCheckpointEd(0);
    EXPECT_EQ(Groups(), 2);
    E->RemoveCheckpointEd(1);
    EXPECT_EQ(LastUndoType(), rvutRemoveCheckpoint);
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[S]");
    // The adding, the replacing and the removal each announced one change; the call for item 0
    // announced none.
    EXPECT_EQ(Changes, 3);
    // The first undo brings back "two", the second turns it into "one". The group that added the
    // checkpoint stays on the list.
    Undo();
    Undo();
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[SC=one] cp=1");
}

TEST_F(EditorItemsTest, CheckpointAtCaretBelongsToTheItemThatStartsThere) {
    BuildAndFormat("ab/0/0 cd/0/-1 ef/0/-1");
    E->SetCheckpointInfoEd(1, u"", u"cp", false);
    TRVCPInfo* cp = D()->GetItemCheckpoint(1);
    // AtCaret: the checkpoint starts at the caret; Current: the caret item has it (a caret put
    // at the start of an item stands at the end of the item before).
    struct Case {
        Integer ItemNo, Offs;
        bool AtCaret, Current;
    };
    // The caret at 2:1 is moved to 1:3, the end of "cd", so the current checkpoint is found there
    // although item 2 has none. In the same way 1:1 becomes 0:3, where "ab" is current and the
    // checkpoint starts at the caret.
    const Case cases[] = {{0, 1, false, false}, {0, 2, false, false}, {0, 3, true, false}, {1, 1, true, false},
        {1, 2, false, true}, {1, 3, false, true}, {2, 1, false, true}, {2, 2, false, false}};
    for (const Case& c : cases) {
        Caret(c.ItemNo, c.Offs);
        EXPECT_EQ(E->GetCheckpointAtCaret(), c.AtCaret ? cp : nullptr) << c.ItemNo << ":" << c.Offs;
        EXPECT_EQ(E->GetCurrentCheckpoint(), c.Current ? cp : nullptr) << c.ItemNo << ":" << c.Offs;
    }
    // No item starts in the middle of "ab", so this removal does nothing and the only group is the
    // one that added the checkpoint. At 0:3 the item "cd" starts, and its checkpoint is removed.
    Caret(0, 2);
    E->RemoveCheckpointAtCaret();
    EXPECT_EQ(Groups(), 1);
    Caret(0, 3);
    E->RemoveCheckpointAtCaret();
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[S] ef/0/0[S]");
}

TEST_F(EditorItemsTest, InsertCheckpointAttachesToTheItemStartingAtTheCaret) {
    struct Case {
        const char* Words;
        Integer ItemNo, Offs;
        const char* Expected;
        const char* CaretAfter;
    };
    // In the last two rows "cd" opens its own paragraph, so a caret at 1:1 stays there. In the
    // rows where it continues the paragraph the same place is shown as 0:3.
    const Case cases[] = {
        // Inside a text item: split, the second half takes it (the caret stays at the same
        // place, shown at the end of the first half).
        {"abcd/0/0", 0, 3, "ab/0/0 cd/0/0[SC=n] cp=1", "0:3"},
        // At the end of an item: the next one.
        {"ab/0/0 cd/0/-1", 0, 3, "ab/0/0 cd/0/0[SC=n] cp=1", "0:3"},
        // At the start of an item: that one.
        {"ab/0/0 cd/0/-1", 1, 1, "ab/0/0 cd/0/0[SC=n] cp=1", "0:3"},
        {"ab/0/0 cd/0/0", 0, 1, "ab/0/0[C=n] cd/0/0 cp=1", "0:1"},
        {"ab/0/0 cd/0/0", 1, 1, "ab/0/0 cd/0/0[C=n] cp=1", "1:1"},
    };
    for (const Case& c : cases) {
        // Each row needs an empty undo list and zeroed counters, since the checks below expect
        // exactly one group and no beep.
        NewEditor();
        BuildAndFormat(c.Words);
        Caret(c.ItemNo, c.Offs);
        EXPECT_TRUE(E->InsertCheckpoint(u"t", u"n", false)) << c.Words;
        EXPECT_EQ(Dump(), c.Expected) << c.Words;
        EXPECT_EQ(CaretPos(), c.CaretAfter) << c.Words;
        // The split and the checkpoint are undone together.
        EXPECT_EQ(Groups(), 1) << c.Words;
        Undo();
        // "C=" is found in both "[C=n]" and "[SC=n]", so this covers an item at the start of a
        // paragraph as well as one that continues it.
        EXPECT_EQ(Dump().find("C="), std::string::npos) << c.Words;
        EXPECT_EQ(Beeps, 0) << c.Words;
    }
}

TEST_F(EditorItemsTest, InsertCheckpointAtTheDocumentEndBeepsWithoutACheckpoint) {
    BuildAndFormat("ab/0/0 cd/0/-1");
    // The caret is after the last character of the last item, so no item starts there that could
    // take the checkpoint. The call answers false and beeps once.
    Caret(1, 3);
    EXPECT_FALSE(E->InsertCheckpoint(u"t", u"n", false)) << "no checkpoint was added";
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Dump(), "ab/0/0 cd/0/0[S]");
}

// ---------------------------------------------------------------- document properties

TEST_F(EditorItemsTest, IntPropertyLayoutReformatsColourOnlyAnnounces) {
    BuildAndFormat("ab/0/0");
    const Integer margin = E->GetIntProperty(rvipLeftMargin);
    const TRVCoord left = DrawLeft(0);
    // Writing the current value back makes no group, even with AutoReformat on.
    E->SetIntPropertyEd(rvipLeftMargin, margin, true);
    EXPECT_EQ(Groups(), 0);

    E->SetIntPropertyEd(rvipLeftMargin, margin + 20, true);
    EXPECT_EQ(LastUndoType(), rvutLayout);
    // The new margin reached the layout: the first item moved right by the same 20 that were
    // added.
    EXPECT_EQ(DrawLeft(0), left + 20);
    EXPECT_EQ(Changes, 1);

    E->SetIntPropertyEd(rvipColor, 0xFF00FF00, true);
    EXPECT_EQ(LastUndoType(), rvutProperty);
    // The cast gives the same Integer the setter received from this literal, so both sides are
    // compared as one type.
    EXPECT_EQ(E->GetIntProperty(rvipColor), Integer(0xFF00FF00));
    EXPECT_EQ(Changes, 2);

    // Without AutoReformat: the value and the undo step, no layout, no change notification.
    E->SetIntPropertyEd(rvipLeftMargin, margin + 40, false);
    EXPECT_EQ(E->GetIntProperty(rvipLeftMargin), margin + 40);
    EXPECT_EQ(DrawLeft(0), left + 20);
    // Three steps: the first margin, the colour and the second margin. Undoing the last one gives
    // margin + 20, the value of the first step, not the original.
    EXPECT_EQ(Groups(), 3);
    EXPECT_EQ(Changes, 2);
    Undo();
    EXPECT_EQ(E->GetIntProperty(rvipLeftMargin), margin + 20);
}

TEST_F(EditorItemsTest, FloatPropertyWithinTheToleranceDoesNothing) {
    BuildAndFormat("ab/0/0");
    const TRVLength v = E->GetFloatProperty(rvfpDPLeftMargin);
    // A difference of 1e-21 counts as no change, so there is no group. The 0.5 added further down
    // is a real change and makes one.
    E->SetFloatPropertyEd(rvfpDPLeftMargin, v + 1e-21L, true);
    EXPECT_EQ(Groups(), 0);
    EXPECT_EQ(Changes, 0);
    E->SetFloatPropertyEd(rvfpDPLeftMargin, v + 0.5L, true);
    EXPECT_EQ(LastUndoType(), rvutProperty);
    EXPECT_EQ(Changes, 1);
    E->SetFloatPropertyEd(rvfpDPLeftMargin, v + 1, false);
    EXPECT_EQ(Groups(), 2);
    EXPECT_EQ(Changes, 1);
    Undo();
    Undo();
    // Compared exactly: two undos must return the very value read at the start, not merely one
    // within the tolerance.
    EXPECT_EQ(E->GetFloatProperty(rvfpDPLeftMargin), v);
}

TEST_F(EditorItemsTest, StrAndBackgroundPropertiesAreUndoSteps) {
    BuildAndFormat("ab/0/0");
    E->SetStrPropertyEd(rvspDPTitle, u"Title", true);
    EXPECT_EQ(Narrow(E->GetStrProperty(rvspDPTitle)), "Title");
    E->SetStrPropertyEd(rvspDPTitle, u"Title", true);
    EXPECT_EQ(Groups(), 1);
    EXPECT_EQ(Changes, 1);
    E->SetStrPropertyEd(rvspDPAuthor, u"Me", false);
    EXPECT_EQ(Groups(), 2);
    EXPECT_EQ(Changes, 1);
    // The author is undone first, then the title. The repeated title made no group, so two undos
    // empty the list.
    Undo();
    Undo();
    EXPECT_EQ(Narrow(E->GetStrProperty(rvspDPTitle)), "");
}

// ---------------------------------------------------------------- the current item

TEST_F(EditorItemsTest, CurrentItemOfARequiredClass) {
    BuildAndFormat("ab/0/0 pic:40x20");
    TCustomRodoVudaEdit* editor = nullptr;
    TCustomRVItemInfo* item = nullptr;
    Caret(1, 1);
    EXPECT_EQ(E->GetCurrentItem(), D()->GetItem(1));
    // The required class is tested with a predicate that also accepts derived classes, so a
    // picture passes as a TRVRectItemInfo. The editor returned is the one that holds the item,
    // here E itself.
    EXPECT_TRUE(E->GetCurrentItemEx(RVIsItemOf<TRVRectItemInfo>, editor, item));
    EXPECT_EQ(editor, E.get());
    EXPECT_EQ(item, D()->GetItem(1));
    Caret(0, 2);
    // Both variables still hold the results of the call above, so this shows that a failed search
    // sets them to null.
    EXPECT_FALSE(E->GetCurrentItemEx(RVIsItemOf<TRVGraphicItemInfo>, editor, item));
    EXPECT_EQ(editor, nullptr);
    EXPECT_EQ(item, nullptr);
}

}  // namespace
