// Backgrounds: the fourteen placement properties by name, the table's background with its undo
// routing, the background picture and style of tables and cells, the cell setters by position
// and the copying of table properties.
#include <memory>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "editing/EditDataTestUtil.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

using namespace rvtest;

namespace {

// Gives the caller its own bitmap, 3 wide and 2 high, filled with one colour. The width of 3 is
// what the copy test looks for in the picture a table holds.
std::unique_ptr<TRVGraphicFM> SmallPicture(TRVColor Color) {
    return RVGetGraphicHandler()->CreateBitmap(3, 2, true, Color);
}

TEST(BackgroundProperties, TheFourteenPlacementPropertiesByName) {
    // Default and new value are both Int64, so enumerations, lengths and the Visible flag all go
    // through the same by-name calls in one loop.
    struct Case {
        const char* name;
        TRVBackgroundPropertyId id;
        Int64 def, value;
    };
    // The rows must stand in the order in which the properties are published, because the loop
    // pairs the two lists by index. Each new value differs from its default, so a write that did
    // nothing would show.
    const std::vector<Case> cases{
        {"HorizontalAlignment", rvbpidHorizontalAlignment, rvbhaLeft, rvbhaRight},
        {"VerticalAlignment", rvbpidVerticalAlignment, rvbvaTop, rvbvaCenter},
        {"HorizontalSizeKind", rvbpidHorizontalSizeKind, rvbszAuto, rvbszValue},
        {"VerticalSizeKind", rvbpidVerticalSizeKind, rvbszAuto, rvbszValue},
        {"HorizontalOffsetKind", rvbpidHorizontalOffsetKind, rvdslkAbsolute, rvdslkPercent},
        {"VerticalOffsetKind", rvbpidVerticalOffsetKind, rvdslkAbsolute, rvdslkPercent},
        {"HorizontalOffset", rvbpidHorizontalOffset, 0, -250},
        {"VerticalOffset", rvbpidVerticalOffset, 0, 300},
        {"ImageWidth", rvbpidImageWidth, -100000, 120},
        {"ImageHeight", rvbpidImageHeight, -100000, -50000},
        {"Attachment", rvbpidAttachment, rvbatContent, rvbatOwner},
        {"HorizontalRepeat", rvbpidHorizontalRepeat, rvbrpRepeat, rvbrpSpace},
        {"VerticalRepeat", rvbpidVerticalRepeat, rvbrpRepeat, rvbrpNoRepeat},
        {"Visible", rvbpidVisible, 0, 1},
    };
    // One object serves the whole loop and keeps what each pass wrote; the last check of the test
    // relies on that.
    TRVBackgroundProperties bp(false, nullptr);
    const rtl::TPropList& props = bp.PublishedProperties();
    // The loop indexes the published list by the size of the table of cases, so a length mismatch
    // has to end the test here.
    ASSERT_EQ(props.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(props[i].Name, rtl::UTF8DecodeLenient(c.name));  // in identifier order
        ASSERT_TRUE(props[i].OrdDefault.has_value());
        // The published default and the value a fresh object really holds are compared with the
        // same number, so the two cannot drift apart unnoticed.
        EXPECT_EQ(*props[i].OrdDefault, c.def);
        EXPECT_EQ(rtl::GetOrdProp(&bp, rtl::UTF8DecodeLenient(c.name)), c.def);
        rtl::SetOrdProp(&bp, rtl::UTF8DecodeLenient(c.name), c.value);
        // Written by name, then read by id and again by name: both ways of reading must reach the
        // same stored value.
        EXPECT_EQ(bp.GetPropertyValue(c.id), c.value);
        EXPECT_EQ(rtl::GetOrdProp(&bp, rtl::UTF8DecodeLenient(c.name)), c.value);
    }
    // The enumerations carry their member names.
    EXPECT_EQ((*props[0].Names)[2], u"rvbhaRight");
    // Index 11 counts from 0 and is HorizontalRepeat. The name list is indexed by ordinal, so
    // rvbhaRight at 2 makes 3 a value just above the range of HorizontalAlignment.
    EXPECT_EQ((*props[11].Names)[2], u"rvbrpSpace");
    // A value outside its enumeration is refused and nothing changes.
    EXPECT_THROW(rtl::SetOrdProp(&bp, u"HorizontalAlignment", 3), rtl::EConvertError);
    EXPECT_THROW(rtl::SetOrdProp(&bp, u"Attachment", -1), rtl::EConvertError);
    // Still the value from the first pass of the loop, not the default: the refused 3 neither
    // replaced nor reset it.
    EXPECT_EQ(bp.HorizontalAlignment(), rvbhaRight);
}

class TableBack : public TablesTest {};

// The test switches rvtsInserted by hand, because this flag decides whether a placement setter
// merely stores the value or also reports the change to the table.
TEST_F(TableBack, ThePlacementOfAnInsertedTableIsWrittenByNameAndMarksTheTableChanged) {
    TRVTableItemInfo* t = AddTable(1, 1);
    TRVBackgroundProperties* bp = t->BackgroundProperties();
    // Cleared first, so that finding the flag set later can only come from the write being tested.
    t->State().Exclude(rvtsModified);
    // Not inserted: stored directly.
    t->State().Exclude(rvtsInserted);
    bp->SetHorizontalAlignment(rvbhaCenter);
    EXPECT_EQ(bp->HorizontalAlignment(), rvbhaCenter);
    EXPECT_FALSE(t->State().Contains(rvtsModified));
    // Inserted in a document that is not an editor's: written by name, then Changed.
    t->State().Include(rvtsInserted);
    rtl::SetOrdProp(bp, u"VerticalRepeat", rvbrpNoRepeat);
    EXPECT_EQ(bp->VerticalRepeat(), rvbrpNoRepeat);
    // The flag must still be there after the write; without it the next change would take the
    // direct path above and would not mark the table.
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    EXPECT_TRUE(t->State().Contains(rvtsModified));
    // A failing write leaves the table inserted.
    EXPECT_THROW(rtl::SetOrdProp(bp, u"VerticalRepeat", 9), rtl::EConvertError);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    EXPECT_EQ(bp->VerticalRepeat(), rvbrpNoRepeat);
}

class TableBackInEditor : public editdatatest::EditDataTest {};

TEST_F(TableBackInEditor, APlacementChangeIsOneUndoStep) {
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(D(), 1, 1);
    D()->AddItem(u"", t);
    Format();
    // Precondition: a table without this flag stores the value directly, and there would be no
    // undo step to count.
    ASSERT_TRUE(t->State().Contains(rvtsInserted));
    // Building the document may leave records of its own, so the checks count from here instead of
    // from zero.
    const Integer steps = D()->UndoList->Count();
    rtl::SetOrdProp(t->BackgroundProperties(), u"HorizontalAlignment", rvbhaRight);
    EXPECT_EQ(t->BackgroundProperties()->HorizontalAlignment(), rvbhaRight);
    ASSERT_EQ(D()->UndoList->Count(), steps + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTable);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    D()->UndoList->Undo(D());
    EXPECT_EQ(t->BackgroundProperties()->HorizontalAlignment(), rvbhaLeft);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    // Setting the value it already has records nothing.
    rtl::SetOrdProp(t->BackgroundProperties(), u"HorizontalAlignment", rvbhaLeft);
    // Back at the starting count: the undo took its record off the list, and writing rvbhaLeft
    // over rvbhaLeft added none.
    EXPECT_EQ(D()->UndoList->Count(), steps);
}

TEST_F(TableBackInEditor, ABackgroundStyleChangeIsOneUndoStep) {
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(D(), 1, 1);
    D()->AddItem(u"", t);
    Format();
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(3, 2, true, 0xFF00FF00);
    t->SetBackgroundImage(pic.get());
    // Set by hand so that the style change below starts from an inserted table. The count is taken
    // after the picture is set, so only the style change is measured.
    t->State().Include(rvtsInserted);
    const Integer steps = D()->UndoList->Count();
    t->SetBackgroundStyle(rvbsCentered);
    EXPECT_EQ(t->BackgroundStyle(), rvbsCentered);
    // The centred style changes several placement properties, horizontal alignment and vertical
    // repeat among them, yet they must share one record so that a single undo restores them all.
    ASSERT_EQ(D()->UndoList->Count(), steps + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTable);
    D()->UndoList->Undo(D());
    EXPECT_EQ(t->BackgroundStyle(), rvbsColor);
    EXPECT_EQ(t->BackgroundProperties()->HorizontalAlignment(), rvbhaLeft);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
}

TEST_F(TableBack, TheBackgroundPictureIsACopy) {
    TRVTableItemInfo* t = AddTable(1, 1);
    rtl::TMemoryStream empty;
    t->SaveBackgroundImageToStream(&empty);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_FALSE(t->HasBackgroundImage());
    std::unique_ptr<TRVGraphicFM> pic = SmallPicture(0xFF00FF00);
    t->SetBackgroundImage(pic.get());
    ASSERT_TRUE(t->HasBackgroundImage());
    TRVGraphicFM* held = t->BackgroundImage();
    // The caller's unique_ptr still frees its picture, so a table that kept this same pointer
    // would be left with a dangling one.
    EXPECT_NE(held, pic.get());
    EXPECT_EQ(held->GetWidth(), 3);
    // The picture it already shows: nothing happens.
    t->SetBackgroundImage(held);
    // The same pointer shows the object was not replaced. A setter that dropped the old picture
    // before copying the new one would here read from the picture it had just dropped.
    EXPECT_EQ(t->BackgroundImage(), held);
    rtl::TMemoryStream saved;
    t->SaveBackgroundImageToStream(&saved);
    EXPECT_GT(saved.Size(), 0);
    t->SetBackgroundImage(nullptr);
    EXPECT_FALSE(t->HasBackgroundImage());
}

TEST_F(TableBack, TheBackgroundStyleIsAViewOfThePlacement) {
    TRVTableItemInfo* t = AddTable(1, 1);
    std::unique_ptr<TRVGraphicFM> pic = SmallPicture(0xFF00FF00);
    t->SetBackgroundImage(pic.get());
    // Holding a picture is not enough to change the style: with the default placement it still
    // reads as a plain colour.
    EXPECT_EQ(t->BackgroundStyle(), rvbsColor);
    t->SetBackgroundStyle(rvbsCentered);
    EXPECT_EQ(t->BackgroundStyle(), rvbsCentered);
    // The style has no separate life: setting it writes the placement properties, and reading it
    // works the style out from them.
    EXPECT_EQ(t->BackgroundProperties()->HorizontalAlignment(), rvbhaCenter);
    EXPECT_EQ(t->BackgroundProperties()->VerticalRepeat(), rvbrpNoRepeat);
    t->SetBackgroundStyle(rvbsColor);
    EXPECT_EQ(t->BackgroundStyle(), rvbsColor);
}

// A cell creates its background properties on demand and drops them once they hold nothing but
// defaults, so callers must expect a null pointer from BackgroundProperties.
TEST_F(TableBack, CellBackgroundsExistOnlyWhileNeeded) {
    TRVTableItemInfo* t = AddTable(2, 2);
    TRVTableCellData* cell = t->GetCells(1, 0);
    EXPECT_EQ(cell->BackgroundProperties(), nullptr);
    std::unique_ptr<TRVGraphicFM> pic = SmallPicture(0xFF0000FF);
    // The position is given as row, then column, as in GetCells(1, 0) above.
    t->SetCellBackgroundImage(pic.get(), 1, 0);
    ASSERT_NE(cell->BackgroundProperties(), nullptr);
    EXPECT_TRUE(cell->HasBackgroundImage());
    EXPECT_NE(cell->BackgroundImage(), pic.get());
    // Without the picture and with the default placement they go.
    cell->SetBackgroundImage(nullptr);
    EXPECT_EQ(cell->BackgroundProperties(), nullptr);
    cell->SetBackgroundImage(pic.get());
    cell->SetBackgroundStyle(rvbsStretched);
    EXPECT_EQ(cell->BackgroundStyle(), rvbsStretched);
    cell->SetBackgroundImage(nullptr);
    // A style other than a colour keeps the properties even without a picture.
    cell->SetBackgroundStyle(rvbsCentered);
    EXPECT_NE(cell->BackgroundProperties(), nullptr);
    // Passing null removes the properties whatever style they hold, unlike clearing the picture,
    // which keeps them while the placement is not the default.
    cell->SetBackgroundProperties(nullptr);
    EXPECT_EQ(cell->BackgroundProperties(), nullptr);

    t->SetCellHint(u"hint", 0, 1);
    t->SetCellBackgroundImageFileName(u"a.png", 0, 1);
    EXPECT_EQ(t->GetCells(0, 1)->Hint(), u"hint");
    EXPECT_EQ(t->GetCells(0, 1)->BackgroundImageFileName(), u"a.png");
    // Merges from row 0, column 0 over two columns and one row, so position (0, 1), which took a
    // hint a moment ago, no longer has a cell of its own.
    t->MergeCells(0, 0, 2, 1, false);
    EXPECT_THROW(t->SetCellHint(u"x", 0, 1), ERodoVudaError);  // covered
    EXPECT_THROW(t->SetCellHint(u"x", 2, 0), ERodoVudaError);  // outside
}

TEST_F(TableBack, AssignPropertiesCopiesTheTableLevelProperties) {
    TRVTableItemInfo* src = AddTable(1, 1);
    // A different size from the source, so that a copy which also took over the grid would show in
    // the row and column counts.
    TRVTableItemInfo* dst = AddTable(2, 2);
    src->SetOptions({rvtoEditing});
    src->SetPrintOptions({rvtoContinue});
    src->SetBestWidth(-80);
    src->SetBackgroundImageFileName(u"b.png");
    src->SetHeadingRowCount(1);
    src->SetTextRowSeparator(u"|");
    src->SetTextColSeparator(u";");
    // The widths, spacings and paddings from here on run from 3 to 12 without repeating, so a
    // vertical value copied into its horizontal partner is caught.
    src->SetBorderWidth(3);
    src->SetBorderStyle(rvtbColor);
    src->SetBorderVSpacing(4);
    src->SetBorderHSpacing(5);
    src->SetCellBorderWidth(6);
    src->SetOpacity(70000);
    src->SetCellHPadding(7);
    src->SetCellVPadding(8);
    src->SetCellBorderStyle(rvtbRaisedColor);
    src->SetVRuleWidth(9);
    src->SetHRuleWidth(10);
    src->SetCellVSpacing(11);
    src->SetCellHSpacing(12);
    src->SetVOutermostRule(true);
    src->SetHOutermostRule(true);
    src->SetRowBandSize(2);
    src->SetColBandSize(3);
    // Each colour slot gets its own value, 0xFF000000 plus its index, so two slots swapped in the
    // copy would differ.
    for (Integer i = 0; i < RVTableColorPropertyCount; ++i)
        src->SetColor(static_cast<TRVTableColorProperty>(i), 0xFF000000u + i);
    src->BackgroundProperties()->SetHorizontalAlignment(rvbhaRight);
    src->VisibleBorders()->SetAll(false);
    dst->AssignProperties(src);
    // Everything published but VisibleBorders is equal now; the grid stays.
    for (const rtl::TPropInfo& p : src->PublishedProperties()) {
        // These two are skipped by the generic comparison and checked by hand below: one is not
        // copied at all, the other is compared through its alignment.
        if (p.Name == u"VisibleBorders" || p.Name == u"BackgroundProperties") continue;
        if (p.Kind == rtl::pkString)
            EXPECT_EQ(p.GetStr(dst), p.GetStr(src)) << rtl::ToUTF8(p.Name);
        else
            EXPECT_EQ(p.GetOrd(dst), p.GetOrd(src)) << rtl::ToUTF8(p.Name);
    }
    EXPECT_EQ(dst->BackgroundImageFileName(), u"b.png");
    EXPECT_EQ(dst->BackgroundProperties()->HorizontalAlignment(), rvbhaRight);
    // The source has all its borders switched off, so borders that are still on prove that this
    // property was left out of the copy.
    EXPECT_TRUE(dst->VisibleBorders()->IsAllEqual(true));
    EXPECT_EQ(dst->RowCount(), 2);
    EXPECT_EQ(dst->ColCount(), 2);
}

}  // namespace
