// Undoable table, row and cell properties: every setter of an inserted table in an editor's
// document is one undo step recorded by name (undo gives the old value back, redo the new one,
// an equal value records nothing), the same setters store directly outside a document, the
// cell padding's two steps and its rounded read, and the table's item answers.
#include <functional>
#include <string>
#include <vector>

#include "TableUndoTestUtil.h"
#include "TablesTestUtil.h"
#include "rtl/TypInfo.h"

using namespace tableundotest;

namespace {

// One row of the property table. The loop in the first test calls Set with NewValue and compares
// Get before, after, on undo and on redo. Int64 carries integers, enums, booleans, colours and bit
// masks alike, so one loop serves them.
struct PropCase {
    const char* Name;      // the name the step is recorded under (empty: a record of its own kind)
    TRVUndoType UndoType;  // the group's type
    // Expected flags of the undo record, compared with its fields of the same names.
    // BorderVSpacing, for example, expects size but not width, while BorderHSpacing expects both.
    bool AffectSize, AffectWidth;
    // Must differ from the value a table fresh from MakeTable has, or the setter would have
    // nothing to record.
    Int64 NewValue;
    std::function<Int64(TRVTableItemInfo*)> Get;
    std::function<void(TRVTableItemInfo*, Int64)> Set;
};

// A cell property of cell (0, 1) read by its published name.
std::function<Int64(TRVTableItemInfo*)> CellOrd(const char16_t* Name) {
    // The lambda keeps the pointer, not a copy of the text, so Name must outlive it; the macros
    // pass string literals. The cell is looked up again on each call, so the read after an undo
    // does not depend on an earlier cell pointer.
    return [Name](TRVTableItemInfo* t) { return rtl::GetOrdProp(t->GetCells(0, 1), Name); };
}

std::function<Int64(TRVTableItemInfo*)> TableOrd(const char16_t* Name) {
    return [Name](TRVTableItemInfo* t) { return rtl::GetOrdProp(t, Name); };
}

using TI = TRVTableItemInfo;

// N has to be a string literal: it is used as it stands for the expected record name, and joined
// to u"" to make the UTF-16 name for the property read.
#define TABLE_PROP(N, S, W, V, Setter) \
    PropCase{N, rvutTable, S, W, V, TableOrd(u"" N), [](TI* t, Int64 v) { t->Setter(static_cast<Integer>(v)); }}
// Both size flags are fixed to false here, so a property that affects layout needs TABLE_PROP or a
// row written out. E is the type the setter takes.
#define TABLE_ENUM(N, V, Setter, E) \
    PropCase{N, rvutTable, false, false, V, TableOrd(u"" N), [](TI* t, Int64 v) { t->Setter(static_cast<E>(v)); }}
// The recorded name gets an underscore, so "Color" is expected as "Color_", while the value is
// read through GetColor and not by name. The colour literal is unsigned and widens to a positive
// Int64, which the getter's result must match.
#define TABLE_COLOR(N, C)                                                                                     \
    PropCase{N "_", rvutTable, false, false, 0xFF123456, [](TI* t) { return Int64(t->GetColor(C)); },         \
        [](TI* t, Int64 v) { t->SetColor(C, static_cast<TRVColor>(v)); }}
// The fixed position 0, 1 has to stay the same as the one in CellOrd, otherwise the row would set
// one cell and read another.
#define CELL_PROP(N, S, W, V, Setter, E)                                                                      \
    PropCase{N, rvutTableCell, S, W, V, CellOrd(u"" N),                                                     \
        [](TI* t, Int64 v) { t->Setter(static_cast<E>(v), 0, 1); }}

// Names may repeat between table and cell, as BestWidth and Opacity do; the group's type tells the
// two apart. Rows with an empty name skip the check of the recorded name but go through all the
// others.
std::vector<PropCase> PropCases() {
    return {
        TABLE_PROP("BestWidth", true, true, 300, SetBestWidth),
        TABLE_PROP("BorderHSpacing", true, true, 7, SetBorderHSpacing),
        TABLE_PROP("BorderVSpacing", true, false, 7, SetBorderVSpacing),
        TABLE_PROP("BorderWidth", true, true, 3, SetBorderWidth),
        TABLE_ENUM("BorderStyle", rvtbColor, SetBorderStyle, TRVTableBorderStyle),
        TABLE_PROP("CellBorderWidth", true, true, 2, SetCellBorderWidth),
        TABLE_ENUM("CellBorderStyle", rvtbColor, SetCellBorderStyle, TRVTableBorderStyle),
        TABLE_PROP("CellHSpacing", true, true, 5, SetCellHSpacing),
        TABLE_PROP("CellVSpacing", true, false, 5, SetCellVSpacing),
        TABLE_PROP("CellHPadding", true, true, 4, SetCellHPadding),
        TABLE_PROP("CellVPadding", true, true, 4, SetCellVPadding),
        TABLE_PROP("Opacity", false, false, 50000, SetOpacity),
        TABLE_ENUM("HOutermostRule", 1, SetHOutermostRule, bool),
        TABLE_ENUM("VOutermostRule", 1, SetVOutermostRule, bool),
        TABLE_PROP("HRuleWidth", false, false, 2, SetHRuleWidth),
        TABLE_PROP("VRuleWidth", false, false, 2, SetVRuleWidth),
        TABLE_PROP("RowBandSize", false, false, 3, SetRowBandSize),
        TABLE_PROP("ColBandSize", false, false, 3, SetColBandSize),
        TABLE_PROP("HeadingRowCount", false, false, 1, SetHeadingRowCount),
        TABLE_COLOR("Color", rvtcColor),
        TABLE_COLOR("BorderColor", rvtcBorderColor),
        TABLE_COLOR("HeadingRowColor", rvtcHeadingRowColor),
        TABLE_COLOR("EvenColumnsColor", rvtcEvenColumnsColor),
        TABLE_COLOR("CellOverrideColor", rvtcCellOverrideColor),
        CELL_PROP("BestWidth", true, true, 120, SetCellBestWidth, TRVHTMLLength),
        CELL_PROP("BestHeight", true, false, 40, SetCellBestHeight, TRVStyleLength),
        CELL_PROP("IgnoreContentHeight", true, false, 1, SetCellIgnoreContentHeight, bool),
        CELL_PROP("Rotation", true, true, rvrot90, SetCellRotation, TRVDocRotation),
        PropCase{"Options", rvutTableCell, true, true, 1, CellOrd(u"Options"),
            [](TI* t, Int64 v) { t->SetCellOptions(TRVTableCellOptions::FromMask(uint64_t(v)), 0, 1); }},
        CELL_PROP("Color_", false, false, 0xFF00FF00, SetCellColor, TRVColor),
        CELL_PROP("Opacity", false, false, 30000, SetCellOpacity, TRVOpacity),
        CELL_PROP("BorderColor_", false, false, 0xFFFF0000, SetCellBorderColor, TRVColor),
        CELL_PROP("BorderLightColor_", false, false, 0xFF0000FF, SetCellBorderLightColor, TRVColor),
        CELL_PROP("VAlign", true, false, rvcBottom, SetCellVAlign, TRVCellVAlign),
        PropCase{"HorizontalAlignment", rvutTableCell, false, false, rvbhaRight,
            [](TI* t) -> Int64 {
                // The cell may have no background object. That reads as rvbhaLeft, which gives the
                // test an old value to compare with before the first write and after an undo.
                TRVBackgroundProperties* bp = t->GetCells(0, 1)->BackgroundProperties();
                return bp ? bp->HorizontalAlignment() : rvbhaLeft;
            },
            [](TI* t, Int64 v) {
                t->SetCellBackgroundProperty(rvbpidHorizontalAlignment, static_cast<Integer>(v), 0, 1);
            }},
        PropCase{"", rvutTableRow, true, false, rvcMiddle, [](TI* t) { return Int64(t->Rows()->Get(1)->VAlign()); },
            [](TI* t, Int64 v) { t->SetRowVAlign(static_cast<TRVCellVAlign>(v), 1); }},
        PropCase{"", rvutTableRow, true, false, 1, [](TI* t) { return Int64(t->Rows()->Get(1)->KeepTogether()); },
            [](TI* t, Int64 v) { t->SetRowKeepTogether(v != 0, 1); }},
        PropCase{"", rvutTableRow, true, false, 1,
            [](TI* t) { return Int64(t->Rows()->Get(1)->PageBreakBefore()); },
            [](TI* t, Int64 v) { t->SetRowPageBreakBefore(v != 0, 1); }},
        PropCase{"", rvutTableCell, false, false, 0b0101,
            [](TI* t) {
                // Packs the sides into bits 0 to 3 as left, top, right, bottom, the order in which
                // the setter below unpacks them. 0b0101 is therefore left and right shown, top and
                // bottom hidden.
                const TRVBooleanRect* b = t->GetCells(0, 1)->VisibleBorders();
                return Int64(b->Left() | b->Top() << 1 | b->Right() << 2 | b->Bottom() << 3);
            },
            [](TI* t, Int64 v) { t->SetCellVisibleBorders(v & 1, v & 2, v & 4, v & 8, 0, 1); }},
        PropCase{"", rvutTable, false, false, 0b1110,
            [](TI* t) {
                // Same packing as for the cell: 0b1110 hides the left side and shows the other
                // three.
                const TRVBooleanRect* b = t->VisibleBorders();
                return Int64(b->Left() | b->Top() << 1 | b->Right() << 2 | b->Bottom() << 3);
            },
            [](TI* t, Int64 v) { t->SetTableVisibleBorders(v & 1, v & 2, v & 4, v & 8); }},
    };
}

#undef TABLE_PROP
#undef TABLE_ENUM
#undef TABLE_COLOR
#undef CELL_PROP

class TableProps : public TableUndoTest {};

TEST_F(TableProps, EverySetterIsOneUndoStepByNameThatUndoesAndRedoes) {
    for (const PropCase& pc : PropCases()) {
        // Names the failing row in the output; rows without a recorded name get a fixed text
        // instead.
        SCOPED_TRACE(pc.Name[0] ? pc.Name : "a record of its own kind");
        // A new table for each row keeps the changes of earlier rows out of the old value.
        TRVTableItemInfo* t = MakeTable(2, 2, {}, "abcd");
        const Int64 old = pc.Get(t);
        // An equal value would record nothing and make the later checks pointless, so a badly
        // chosen row ends the whole test here.
        ASSERT_NE(old, pc.NewValue);
        // Counts are compared relative to this one, because the list is not assumed to be empty
        // when a row starts.
        const Integer groups = D()->UndoList->Count();
        pc.Set(t, pc.NewValue);
        EXPECT_EQ(pc.Get(t), pc.NewValue);
        EXPECT_TRUE(t->State().Contains(rvtsInserted));
        ASSERT_EQ(D()->UndoList->Count(), groups + 1);
        TRVUndoInfos* g = D()->UndoList->LastGroup();
        EXPECT_EQ(g->UndoType, pc.UndoType);
        ASSERT_EQ(g->Count(), 1);
        // The named and unnamed records alike must derive from this class, which holds the two
        // size flags.
        auto* rec = dynamic_cast<TRVUndoModifyItemProps*>(g->Infos(0));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->AffectSize, pc.AffectSize);
        EXPECT_EQ(rec->AffectWidth, pc.AffectWidth);
        if (pc.Name[0]) {
            auto* named = dynamic_cast<TRVUndoModifyItemIntProperty*>(rec);
            ASSERT_NE(named, nullptr);
            // Widens the narrow name character by character through a pointer range, which is
            // enough for the plain ASCII names in the table.
            EXPECT_EQ(named->PropertyName, String(pc.Name, pc.Name + std::char_traits<char>::length(pc.Name)));
        }
        // The same value again records nothing.
        pc.Set(t, pc.NewValue);
        EXPECT_EQ(D()->UndoList->Count(), groups + 1);
        // The second round shows that a step can be undone and redone again after it has already
        // made the trip once.
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(pc.Get(t), old) << "undo, round " << round;
            EXPECT_TRUE(t->State().Contains(rvtsInserted));
            Redo();
            EXPECT_EQ(pc.Get(t), pc.NewValue) << "redo, round " << round;
            EXPECT_TRUE(t->State().Contains(rvtsInserted));
        }
        EXPECT_GRID_OK(t);
    }
}

// Uses row 1, column 0 of a table with two rows and one column, so a setter that swapped row and
// column would not reach the right cell.
TEST_F(TableProps, StringPropertiesOfCellsAreStepsByName) {
    struct Case {
        const char16_t* Name;
        std::function<void(TI*, const TRVUnicodeString&)> Set;
    };
    const std::vector<Case> cases = {
        {u"Tag", [](TI* t, const TRVUnicodeString& v) { t->SetCellTag(v, 1, 0); }},
        {u"Hint", [](TI* t, const TRVUnicodeString& v) { t->SetCellHint(v, 1, 0); }},
        {u"BackgroundImageFileName", [](TI* t, const TRVUnicodeString& v) { t->SetCellBackgroundImageFileName(v, 1, 0); }},
    };
    for (const Case& c : cases) {
        TRVTableItemInfo* t = MakeTable(2, 1, {}, "ab");
        const Integer groups = D()->UndoList->Count();
        c.Set(t, u"new");
        ASSERT_EQ(D()->UndoList->Count(), groups + 1);
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTableCell);
        EXPECT_EQ(rtl::GetStrProp(t->GetCells(1, 0), c.Name), u"new");
        // Repeating the value must leave the count where the first write put it; the single Undo
        // below relies on that to reach the old text.
        c.Set(t, u"new");
        EXPECT_EQ(D()->UndoList->Count(), groups + 1);
        Undo();
        EXPECT_EQ(rtl::GetStrProp(t->GetCells(1, 0), c.Name), u"");
        Redo();
        EXPECT_EQ(rtl::GetStrProp(t->GetCells(1, 0), c.Name), u"new");
    }
}

TEST_F(TableProps, CellPaddingIsTwoStepsAndReadsTheMeanRoundedToEven) {
    TRVTableItemInfo* t = MakeTable(1, 1, {}, "a");
    const Integer groups = D()->UndoList->Count();
    t->SetCellPadding(6);
    EXPECT_EQ(t->CellHPadding(), 6);
    EXPECT_EQ(t->CellVPadding(), 6);
    // One call makes two groups, horizontal first and vertical last, so the undo steps below take
    // the vertical value back first.
    ASSERT_EQ(D()->UndoList->Count(), groups + 2);
    // Expects the group's first record to be an integer property step, as both padding steps are.
    auto nameOf = [](TRVUndoInfos* g) { return dynamic_cast<TRVUndoModifyItemIntProperty*>(g->Infos(0))->PropertyName; };
    EXPECT_EQ(nameOf(D()->UndoList->LastGroup()), u"CellVPadding");
    Undo();
    EXPECT_EQ(t->CellHPadding(), 6);
    // Only the vertical step is undone so far: it is back at the starting padding of 1 while the
    // horizontal one keeps 6.
    EXPECT_EQ(t->CellVPadding(), 1);
    EXPECT_EQ(nameOf(D()->UndoList->LastGroup()), u"CellHPadding");
    Undo();
    EXPECT_EQ(t->CellHPadding(), 1);
    EXPECT_EQ(t->CellVPadding(), 1);

    struct Read {
        TRVStyleLength H, V, Padding;
    };
    // Halves go to the even neighbour: 1 and 2 give 1.5, read as 2; 2 and 3 give 2.5, also read as
    // 2; 3 and 4 give 3.5, read as 4; 0 and 1 give 0.5, read as 0.
    for (const Read& r : {Read{1, 2, 2}, Read{2, 3, 2}, Read{3, 4, 4}, Read{4, 4, 4}, Read{0, 1, 0}, Read{5, 0, 2}}) {
        // Without this flag the table counts as standing outside a document, so the setters store
        // directly.
        t->State().Exclude(rvtsInserted);
        t->SetCellHPadding(r.H);
        t->SetCellVPadding(r.V);
        EXPECT_EQ(t->CellPadding(), r.Padding) << r.H << " and " << r.V;
    }
}

TEST_F(TableProps, OutsideADocumentTheSettersStoreAndFailedWritesKeepTheInsertedState) {
    // The table is created for the document but not added to it, so the test owns it and frees it
    // through the pointer.
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(D(), 2, 2));
    t->SetBorderWidth(4);
    t->SetCellPadding(3);
    t->SetColor(rvtcOddRowsColor, 0xFF112233);
    t->SetCellColor(0xFF00FF00, 1, 1);
    t->SetRowKeepTogether(false, 0);
    EXPECT_EQ(t->BorderWidth(), 4);
    EXPECT_EQ(t->CellHPadding(), 3);
    EXPECT_EQ(t->CellVPadding(), 3);
    EXPECT_EQ(t->GetColor(rvtcOddRowsColor), 0xFF112233u);
    EXPECT_EQ(t->GetCells(1, 1)->Color(), 0xFF00FF00u);
    EXPECT_FALSE(t->State().Contains(rvtsInserted));
    // An absolute zero works here because no table has been inserted yet in this test.
    EXPECT_EQ(D()->UndoList->Count(), 0);

    // Inserted in the editor's document: a name the table does not publish raises, the table
    // stays inserted and nothing is recorded.
    TRVTableItemInfo* ti = MakeTable(1, 1, {}, "a");
    const Integer groups = D()->UndoList->Count();
    EXPECT_ANY_THROW(ti->ChangeIntProperty(u"NoSuchProperty", 1));
    // The flag has to survive the exception: a table that lost it would store later changes
    // directly, without an undo step.
    EXPECT_TRUE(ti->State().Contains(rvtsInserted));
    // Row 3 does not exist in a table of one cell, so this failure comes from the position, not
    // from the property name.
    EXPECT_ANY_THROW(ti->SetCellColor(0xFF000000, 3, 0));
    EXPECT_TRUE(ti->State().Contains(rvtsInserted));
    EXPECT_EQ(D()->UndoList->Count(), groups);
}

TEST_F(TableProps, InsideAGroupedCommandPropertyChangesJoinTheCommandsStep) {
    TRVTableItemInfo* t = MakeTable(2, 2, {}, "abcd");
    // The whole state is compared as text before and after; the single reads further down check
    // some of the values directly.
    const std::string before = State();
    const Integer groups = D()->UndoList->Count();
    Command([&] {
        t->SetBorderWidth(2);
        t->SetCellColor(0xFF00FF00, 1, 1);
        t->SetCellVisibleBorders(false, true, true, true, 0, 0);
        t->SetRowVAlign(rvcBottom, 0);
    });
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    // One record for each of the four setters, whether it changes the table, a cell or a row, all
    // inside one group that a single Undo takes back.
    EXPECT_EQ(D()->UndoList->LastGroup()->Count(), 4);
    const std::string after = State();
    Undo();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(t->BorderWidth(), 0);
    EXPECT_EQ(t->GetCells(1, 1)->Color(), 0u);
    EXPECT_EQ(t->Rows()->Get(0)->VAlign(), rvcTop);
    Redo();
    EXPECT_EQ(State(), after);
    EXPECT_EQ(t->GetCells(1, 1)->Color(), 0xFF00FF00u);
}

TEST_F(TableProps, TransparencyOfCellsAndTheItemsAnswers) {
    TRVTableItemInfo* t = MakeTable(1, 2, {}, "ab");
    t->State().Exclude(rvtsInserted);
    // Colour 0 on the table leaves nothing opaque behind the cells, so the first answers depend on
    // the cell alone.
    t->SetColor(rvtcColor, 0);
    EXPECT_TRUE(t->IsCellTransparent(0, 0));
    EXPECT_TRUE(t->IsCellBackgroundTransparent(0, 0));
    t->SetCellColor(0xFF00FF00, 0, 0);
    EXPECT_FALSE(t->IsCellTransparent(0, 0));
    EXPECT_FALSE(t->IsCellBackgroundTransparent(0, 0));
    t->SetCellOpacity(50000, 0, 0);
    // The cell's colour is still opaque; the reduced opacity alone makes it count as transparent.
    EXPECT_TRUE(t->IsCellTransparent(0, 0));
    // The table's opaque colour stands behind every cell.
    t->SetColor(rvtcColor, 0xFFFFFFFF);
    // Cell 0, 1 has no colour of its own, so it is transparent itself, yet its background is not,
    // because the table's colour covers what lies behind.
    EXPECT_TRUE(t->IsCellTransparent(0, 1));
    EXPECT_FALSE(t->IsCellBackgroundTransparent(0, 1));
    // Just below full opacity is already enough for the table's colour to stop counting as an
    // opaque background.
    t->SetOpacity(99999);
    EXPECT_TRUE(t->IsCellBackgroundTransparent(0, 1));

    // The property's number is printed on failure, since the loop would otherwise not show which
    // answer was wrong.
    for (TRVItemBoolProperty p : {rvbpDrawingChangesFont, rvbpAlwaysInText, rvbpHasSubRVData, rvbpNoHTML_P,
             rvbpNeedFormatForRTFSaving})
        EXPECT_TRUE(t->GetBoolValue(p)) << int(p);
    EXPECT_FALSE(t->GetBoolValue(rvbpDocXInRun));
    EXPECT_FALSE(t->GetBoolValueEx(rvbpPrintToBMP, Style.get()));
}

}  // namespace
