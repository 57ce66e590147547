// Cells as documents: flags, content tests, vertical alignment, heights and offsets, minimum
// width, attribute copying, the colour of a cell, the background behind its items and the state
// of a cell in the undo list.
#include <memory>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/TypInfo.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestGraphicInterface.h"

using namespace rvtest;

namespace {

// Checks a table cell through its public calls, mostly with small tables of case rows that set a
// few inputs and compare one result. Each test gets its own fixture object, so styles added to Doc
// in one test do not reach another. A table made by AddTable belongs to Doc and goes with
// Doc.Clear(); one made by RVCreateTableItem and never added is owned by the test's unique_ptr.
// The last tests turn a cell into stream bytes and back with WriteCell and ReadCell, which rely on
// the same closing 0 byte.
class CellData : public TablesTest {};

// A cell stores no flags of its own: GetFlags derives them from the row that holds it, SetFlags
// throws, and data made without an owner has no flags and is its own root.
TEST_F(CellData, FlagsAreTheListsAndCannotBeSet) {
    TRVTableItemInfo* t = AddTable(1, 1);
    TRVTableCellData* cell = t->GetCells(0, 0);
    EXPECT_EQ(cell->GetFlags(), (TRVFlags{rvflTrim, rvflMouseXYAlwaysCorrect, rvflCanUseCustomPPI}));
    // The flag is put on the row, not on the cell, and the next GetFlags call of the cell must
    // show it.
    t->Rows()->Get(0)->Flags.Include(rvflShareContents);
    EXPECT_TRUE(cell->GetFlags().Contains(rvflShareContents));
    try {
        cell->SetFlags({});
        ADD_FAILURE() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "This method is not supported for TRVItemFormattedData");
    }
    TRVItemFormattedData detached(nullptr);
    EXPECT_TRUE(detached.GetFlags().Empty());
    EXPECT_EQ(detached.GetParentData(), nullptr);
    EXPECT_EQ(detached.GetAbsoluteRootData(), &detached);
}

// HasData(true) also counts a non-zero text or paragraph style as content, while HasData(false)
// looks past the styles. A single empty text is no data, but a checkpoint on it or a second empty
// text is data in both modes.
TEST_F(CellData, HasData) {
    struct Case {
        const char* name;
        std::function<void(TRVTableCellData*)> fill;
        bool withStyles, withoutStyles;
    };
    // Cases below set StyleNo and ParaNo to 1, so both style lists need at least two entries.
    TRVStyle* style = Doc.GetRVStyle();
    while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    const std::vector<Case> cases{
        {"a new cell", [](TRVTableCellData*) {}, false, false},
        {"no items", [](TRVTableCellData* c) { c->Clear(); }, false, false},
        {"text", [](TRVTableCellData* c) { c->SetItemTextW(0, u"x"); }, true, true},
        {"empty text of style 1", [](TRVTableCellData* c) { c->GetItem(0)->StyleNo = 1; }, true, false},
        {"empty text in para 1", [](TRVTableCellData* c) { c->GetItem(0)->ParaNo = 1; }, true, false},
        {"empty text with a checkpoint",
            [](TRVTableCellData* c) { c->SetCheckpointInfo(0, {}, u"here", false); }, true, true},
        {"two empty items", [](TRVTableCellData* c) { c->AddNLW(u"", 0, 0); }, true, true},
        {"a nested table", [](TRVTableCellData* c) {
             // The initial empty text is removed first; left in place, the cell would hold two
             // items and count as filled whatever the table contributes.
             c->Clear();
             c->AddItem(u"", RVCreateTableItem(c, 1, 1));
         }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, because the fill functions change the cell and nothing undoes
        // them.
        std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 1));
        TRVTableCellData* cell = t->GetCells(0, 0);
        c.fill(cell);
        EXPECT_EQ(cell->HasData(true), c.withStyles);
        EXPECT_EQ(cell->HasData(false), c.withoutStyles);
    }
}

// The cell's own alignment wins, then the row's; when both are the default the result is the
// middle.
TEST_F(CellData, RealVerticalAlignment) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 1));
    TRVTableCellData* cell = t->GetCells(0, 0);
    TRVTableRow* row = t->Rows()->Get(0);
    struct Case {
        TRVCellVAlign cell, row, expected;
    };
    for (const Case& c : std::vector<Case>{{rvcVDefault, rvcTop, rvcTop}, {rvcVDefault, rvcVDefault, rvcMiddle},
             {rvcVDefault, rvcBottom, rvcBottom}, {rvcBottom, rvcVDefault, rvcBottom}, {rvcTop, rvcMiddle, rvcTop}}) {
        cell->SetVAlign(c.cell);
        row->SetVAlign(c.row);
        EXPECT_EQ(cell->GetRealVAlign(), c.expected) << int(c.cell) << " " << int(c.row);
    }
}

// The height is the larger of best height and content: 50 and 30 give 50, 50 and 80 give 80.
// Ignoring the content, set on either the cell or the table, leaves the best height alone, but
// only if there is one: with 0 the content's 80 is used even with both settings on.
TEST_F(CellData, CellHeight) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 1));
    TRVTableCellData* cell = t->GetCells(0, 0);
    struct Case {
        const char* name;
        TRVStyleLength bestHeight;
        TRVCoord content;
        bool ignoreCell, ignoreTable;
        TRVCoord expected;
    };
    const std::vector<Case> cases{
        {"best height above the content", 50, 30, false, false, 50},
        {"content above the best height", 50, 80, false, false, 80},
        {"the cell ignores its content", 50, 80, true, false, 50},
        {"the table ignores content", 50, 80, false, true, 50},
        {"ignoring needs a best height", 0, 80, true, true, 80},
        {"no best height", 0, 30, false, false, 30},
    };
    for (const Case& c : cases) {
        cell->SetBestHeight(c.bestHeight);
        cell->DocumentHeight = c.content;
        cell->SetIgnoreContentHeight(c.ignoreCell);
        // The table is shared by the cases, so the option is switched both ways, on a local copy
        // that SetOptions then hands back.
        TRVTableOptions o = t->Options();
        if (c.ignoreTable)
            o.Include(rvtoIgnoreContentHeight);
        else
            o.Exclude(rvtoIgnoreContentHeight);
        t->SetOptions(o);
        EXPECT_EQ(cell->GetCellHeight(), c.expected) << c.name;
    }
    // Vertical text asks nothing of its content.
    cell->SetBestHeight(0);
    // The last case left a content height of 30 and both ignore settings off, so the 0 comes from
    // the rotation alone.
    cell->SetRotation(rvrot90);
    EXPECT_EQ(cell->GetCellHeight(), 0);
}

// The free height is 100 - 2 * 3 - 40 = 54: top alignment puts none of it above the content,
// middle 27, bottom 54. Rotated content gets no shift even when aligned to the middle.
TEST_F(CellData, OffsetsFollowTheAlignmentAndThePaddings) {
    TRVTableItemInfo* t = AddTable(1, 1);
    t->SetCellVPadding(3);
    t->SetCellHPadding(2);
    t->MyClientLeft = 100;
    t->MyClientTop = 200;
    TRVTableCellData* cell = t->GetCells(0, 0);
    cell->SetBounds(10, 20, 60, 100);
    cell->DocumentHeight = 40;
    struct Case {
        TRVCellVAlign valign;
        TRVDocRotation rotation;
        // The space the vertical alignment leaves above the content.
        TRVCoord extra;
    };
    for (const Case& c : std::vector<Case>{{rvcTop, rvrotNone, 0}, {rvcMiddle, rvrotNone, 27},
             {rvcBottom, rvrotNone, 54}, {rvcMiddle, rvrot90, 0}}) {
        cell->SetVAlign(c.valign);
        cell->SetRotation(c.rotation);
        EXPECT_EQ(cell->GetExtraVOffs(), c.extra) << int(c.valign);
        // Offsets are the negated distance from the document's origin to the cell's content.
        // Horizontally that is padding 2, table 100 and cell 10, so -112; vertically the alignment
        // shift joins in, for the middle -(3 + 200 + 27 + 20) = -250.
        EXPECT_EQ(cell->GetHOffs(), -(2 + 100 + 10));
        EXPECT_EQ(cell->GetVOffs(), -(3 + 200 + c.extra + 20));
    }
    // The inner size loses the padding on both sides: 60 - 2 * 2 = 56 and 100 - 2 * 3 = 94.
    EXPECT_EQ(cell->GetWidth(), 60 - 4);
    EXPECT_EQ(cell->GetHeight(), 100 - 6);
    EXPECT_EQ(cell->GetAreaWidth(), 56);
    EXPECT_EQ(cell->GetLeftMargin(), 0);
    EXPECT_EQ(cell->GetTopMargin(), 0);
}

// GetOrigin adds the table's place, the cell's place, the padding and the alignment shift: x = 0 +
// 10 + 2 = 12 and y = 10 + 20 + 3 + 54 = 87.
TEST_F(CellData, TheOriginAddsTheTablesPlaceInItsDocument) {
    Doc.AddText(u"x");
    TRVTableItemInfo* t = AddTable(1, 1);
    Doc.LayoutByItems();  // the table's draw item is the second line: left 0, top 10
    // Both start at -1 so that the expected 0 cannot be a leftover of the initial value.
    TRVCoord l = -1, top = -1;
    t->GetItemCoords(l, top);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(top, 10);
    t->SetCellHPadding(2);
    t->SetCellVPadding(3);
    TRVTableCellData* cell = t->GetCells(0, 0);
    cell->SetBounds(10, 20, 60, 100);
    cell->DocumentHeight = 40;
    cell->SetVAlign(rvcBottom);
    TRVCoord x = 0, y = 0;
    cell->GetOrigin(x, y);
    EXPECT_EQ(x, 0 + 10 + 2);
    EXPECT_EQ(y, 10 + 20 + 3 + (100 - 40 - 6));
    // Controls of an in-place editor are placed without the paddings.
    cell->GetOriginForInsertedControlsEx(x, y, true);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10 + 20 + 54);
}

// Without the option GetTransformedY returns the position unchanged; with it the line is moved to
// its mirrored place within DocumentHeight.
TEST_F(CellData, ReversedLinesAreMirroredInTheCell) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 1));
    TRVTableCellData* cell = t->GetCells(0, 0);
    // Set directly instead of by formatting, since the mirrored line is measured from this height:
    // its new top is 100 - 30 = 70.
    cell->DocumentHeight = 100;
    EXPECT_EQ(cell->GetTransformedY(25, 20, 30), 25);
    cell->SetCellOptions({rvtcoReverseLineOrder});
    EXPECT_TRUE(cell->IsLineOrderReversed());
    // The line 20..30 becomes 70..80; the point 5 below its top stays 5 below it.
    EXPECT_EQ(cell->GetTransformedY(25, 20, 30), 75);
}

// An empty text still needs room for the indents of its paragraph, 10 + 20 + 5 = 35. A cell
// without items has no paragraph to take indents from, so it needs 0.
TEST_F(CellData, MinimumWidthOfAnEmptyCellIsItsIndents) {
    TRVStyle* style = Doc.GetRVStyle();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    TParaInfo* para = style->ParaStyles()->GetItem(1);
    para->SetLeftIndent(10);
    para->SetRightIndent(20);
    para->SetFirstIndent(5);
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 1));
    TRVTableCellData* cell = t->GetCells(0, 0);
    EXPECT_EQ(cell->GetMinWidth(nullptr, nullptr, 1), 0);
    cell->GetItem(0)->ParaNo = 1;
    EXPECT_EQ(cell->GetMinWidth(nullptr, nullptr, 1), 35);
    cell->Clear();
    EXPECT_EQ(cell->GetMinWidth(nullptr, nullptr, 1), 0);
}

// The divisors share out the best width and height, as when one cell becomes several. Division
// drops the fraction towards zero and keeps the sign: 100 / 3 gives 33, -100 / 3 gives -33 and -7
// / 2 gives -3. The other attributes are copied whole.
TEST_F(CellData, AttributesAreCopiedWithTheSizeDivided) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 2));
    TRVTableCellData* src = t->GetCells(0, 0);
    TRVTableCellData* dst = t->GetCells(0, 1);
    src->SetColor(0xFF102030);
    src->SetOpacity(50000);
    src->SetVAlign(rvcBottom);
    src->SetHint(u"hint");
    src->SetIgnoreContentHeight(true);
    src->VisibleBorders()->SetValues(false, true, true, false);
    struct Case {
        TRVHTMLLength width;
        TRVStyleLength height;
        Integer divCol, divRow;
        TRVHTMLLength expWidth;
        TRVStyleLength expHeight;
    };
    for (const Case& c : std::vector<Case>{{-100, 100, 3, 3, -33, 33}, {100, -7, 3, 2, 33, -3}, {90, 45, 1, 1, 90, 45}}) {
        src->SetBestWidth(c.width);
        src->SetBestHeight(c.height);
        dst->AssignAttributesFrom(src, true, c.divCol, c.divRow);
        EXPECT_EQ(dst->BestWidth(), c.expWidth);
        EXPECT_EQ(dst->BestHeight(), c.expHeight);
    }
    EXPECT_EQ(dst->Color(), 0xFF102030u);
    EXPECT_EQ(dst->Opacity(), 50000);
    EXPECT_EQ(dst->VAlign(), rvcBottom);
    EXPECT_EQ(dst->Hint(), u"hint");
    EXPECT_TRUE(dst->IgnoreContentHeight());
    EXPECT_TRUE(dst->VisibleBorders()->IsEqual2(false, true, true, false));
    // The source's best width is 90 by now, so a 7 that stays shows that false as second argument
    // leaves the size out of the copy.
    dst->SetBestWidth(7);
    dst->AssignAttributesFrom(src, false, 1, 1);
    EXPECT_EQ(dst->BestWidth(), 7);
    // Resetting keeps the spans and IgnoreContentHeight.
    dst->SetColSpan_(2);
    dst->ResetProperties();
    EXPECT_EQ(dst->Color(), 0u);
    EXPECT_EQ(dst->VAlign(), rvcVDefault);
    EXPECT_TRUE(dst->IgnoreContentHeight());
    EXPECT_EQ(dst->ColSpan(), 2);
    // From column 1 a span of 2 would reach past the table's two columns, so it is put back before
    // the table is destroyed.
    dst->SetColSpan_(1);
}

// Each case paints a 3 x 3 table and compares one letter per cell, which shows at once which
// setting won where. Where settings meet, the override beats a cell's own colour, that beats the
// heading row, the last row beats the outer columns, and column bands beat row bands. The table
// colour comes after the bands, and the paragraph background behind the table comes last.
TEST_F(CellData, ColourResolution) {
    constexpr TRVColor A = 0xFF0000AA, B = 0xFF0000BB, H = 0xFF00AA00, F = 0xFFF00000, L = 0xFF111111,
                       LC = 0xFF222222, O = 0xFF333333, W = 0xFFFFFFFF, P = 0xFF445566;
    struct Case {
        const char* name;
        std::function<void(TRVTableItemInfo*)> set;
        // useTable lets a cell without a colour fall back to the table colour, useParent further
        // to the background of the paragraph the table stands in.
        bool useTable, useParent;
        std::string expected;  // 3 x 3, one letter per cell by the map below
    };
    auto letter = [&](TRVColor c) -> char {
        // Colour 0 means that none was found, which is an expected result when the fallbacks are
        // off.
        if (c == 0) return '0';
        if (c == A) return 'A';
        if (c == B) return 'B';
        if (c == H) return 'H';
        if (c == F) return 'F';
        if (c == L) return 'L';
        if (c == LC) return 'C';
        if (c == O) return 'O';
        if (c == W) return 'W';
        if (c == P) return 'P';
        return '?';
    };
    const std::vector<Case> cases{
        {"defaults with the table colour", [](TRVTableItemInfo*) {}, true, true, "WWW WWW WWW"},
        {"defaults, own colour only", [](TRVTableItemInfo*) {}, false, false, "000 000 000"},
        {"row bands", [&](TRVTableItemInfo* t) {
             // Bands count from one, so row 0 is odd and gets A, row 1 gets B and row 2 gets A
             // again.
             t->SetColor(rvtcOddRowsColor, A);
             t->SetColor(rvtcEvenRowsColor, B);
         }, false, false, "AAA BBB AAA"},
        {"row bands under a heading colour", [&](TRVTableItemInfo* t) {
             // A heading colour takes row 0 out of the banding, and counting restarts below it:
             // row 1 is the first odd row. The colour is enough for this, without
             // SetHeadingRowCount.
             t->SetColor(rvtcOddRowsColor, A);
             t->SetColor(rvtcEvenRowsColor, B);
             t->SetColor(rvtcHeadingRowColor, H);
         }, false, false, "HHH AAA BBB"},
        {"row bands after two heading rows without their colour", [&](TRVTableItemInfo* t) {
             // The heading count alone does not move the bands: with no heading colour they still
             // start at row 0.
             t->SetColor(rvtcOddRowsColor, A);
             t->SetColor(rvtcEvenRowsColor, B);
             t->SetHeadingRowCount(2);
         }, false, false, "AAA BBB AAA"},
        {"row bands of two rows", [&](TRVTableItemInfo* t) {
             // Rows 0 and 1 form the first, odd band; row 2 begins the even one.
             t->SetColor(rvtcOddRowsColor, A);
             t->SetColor(rvtcEvenRowsColor, B);
             t->SetRowBandSize(2);
         }, false, false, "AAA AAA BBB"},
        {"only even rows coloured", [&](TRVTableItemInfo* t) { t->SetColor(rvtcEvenRowsColor, B); }, true, false,
            "WWW BBB WWW"},
        {"column bands after a first-column colour", [&](TRVTableItemInfo* t) {
             // The coloured first column is left out of the banding as a heading row is, so column
             // 1 counts as odd and column 2 as even.
             t->SetColor(rvtcOddColumnsColor, A);
             t->SetColor(rvtcEvenColumnsColor, B);
             t->SetColor(rvtcFirstColumnColor, F);
         }, false, false, "FAB FAB FAB"},
        {"column bands beat row bands", [&](TRVTableItemInfo* t) {
             // Odd columns are A everywhere. Column 1 has no column colour and falls through to
             // the rows: B in the odd rows 0 and 2, nothing in row 1.
             t->SetColor(rvtcOddColumnsColor, A);
             t->SetColor(rvtcOddRowsColor, B);
         }, false, false, "ABA A0A ABA"},
        {"last row, first and last column", [&](TRVTableItemInfo* t) {
             // The corners of row 2 belong to two settings and show L, so the row wins. Column 1
             // above it has no setting and stays 0.
             t->SetColor(rvtcLastRowColor, L);
             t->SetColor(rvtcFirstColumnColor, F);
             t->SetColor(rvtcLastColumnColor, LC);
         }, false, false, "F0C F0C LLL"},
        {"a cell's own colour", [&](TRVTableItemInfo* t) {
             t->SetColor(rvtcHeadingRowColor, H);
             t->GetCells(0, 1)->SetColor(A);
         }, false, false, "HAH 000 000"},
        {"the override colour beats all", [&](TRVTableItemInfo* t) {
             t->GetCells(0, 1)->SetColor(A);
             t->SetColor(rvtcCellOverrideColor, O);
         }, true, true, "OOO OOO OOO"},
        {"the table's paragraph background", [&](TRVTableItemInfo* t) {
             // With the table colour removed, the cells show the background of the table's own
             // paragraph style 1, not that of the paragraphs inside them.
             t->SetColor(rvtcColor, 0);
             t->ParaNo = 1;
         }, true, true, "PPP PPP PPP"},
        {"no table colour and no parent", [&](TRVTableItemInfo* t) { t->SetColor(rvtcColor, 0); }, true, false,
            "000 000 000"},
    };
    TRVStyle* style = Doc.GetRVStyle();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    // Must be set before the loop: the paragraph background case expects P from style 1.
    style->ParaStyles()->GetItem(1)->Background()->SetColor(P);
    for (const Case& c : cases) {
        // The table is placed in Doc, since the parent fallback looks behind it.
        TRVTableItemInfo* t = AddTable(3, 3);
        c.set(t);
        std::string got;
        for (Integer r = 0; r < 3; ++r) {
            if (r) got += " ";
            for (Integer col = 0; col < 3; ++col) got += letter(t->GetCellColor(r, col, c.useTable, c.useParent));
        }
        EXPECT_EQ(got, c.expected) << c.name;
        // Frees the table, so t must not be used after this.
        Doc.Clear();
    }
}

// GetColor falls back to the table colour, GetCellColor does not. Band and override colours count
// as the cell's in both. The cell stands in row 1, an even row, so the even band colour reaches
// it.
TEST_F(CellData, TheTwoColourEntryPointsOfACell) {
    TRVTableItemInfo* t = AddTable(2, 1);
    TRVTableCellData* cell = t->GetCells(1, 0);
    EXPECT_EQ(cell->GetColor(), 0xFFFFFFFFu);  // the table colour
    EXPECT_EQ(cell->GetCellColor(), 0u);       // no colour of its own
    t->SetColor(rvtcEvenRowsColor, 0xFF0000BB);
    EXPECT_EQ(cell->GetColor(), 0xFF0000BBu);
    EXPECT_EQ(cell->GetCellColor(), 0xFF0000BBu);
    t->SetColor(rvtcCellOverrideColor, 0xFF123456);
    EXPECT_EQ(cell->GetColor(), 0xFF123456u);
    EXPECT_EQ(cell->GetCellColor(), 0xFF123456u);
}

// The layers behind an item are the paragraph, the cell or its selection, the table and the page.
// An opaque layer hides those below it and is returned as a plain colour; a semi-transparent one
// needs a bitmap on which it is drawn over what lies beneath.
TEST_F(CellData, TheBackgroundBehindAnItem) {
    TRVStyle* style = Doc.GetRVStyle();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    style->ParaStyles()->GetItem(1)->Background()->SetColor(0xFF00FF00);
    TRVTestGraphicInterface gi;
    // The opaque colour expected for a completely selected cell.
    const TRVColor sel = style->SelColor();
    struct Case {
        const char* name;
        std::function<void(TRVTableItemInfo*, TRVTableCellData*)> set;
        TRVColor color;
        bool useBitmap;
        std::string log;  // the drawing on the bitmap
    };
    const std::vector<Case> cases{
        {"an opaque paragraph background wins", [](TRVTableItemInfo* t, TRVTableCellData* c) {
             c->GetItem(0)->ParaNo = 1;
             c->SetColor(0xFFFF0000);
             t->SetColor(rvtcColor, 0xFF0000FF);
         }, 0xFF00FF00, false, ""},
        {"an opaque cell colour", [](TRVTableItemInfo*, TRVTableCellData* c) { c->SetColor(0xFFFF0000); },
            0xFFFF0000, false, ""},
        {"no cell colour: the table colour", [](TRVTableItemInfo*, TRVTableCellData*) {}, 0xFFFFFFFF, false, ""},
        {"a semi-transparent cell over a coloured table", [](TRVTableItemInfo* t, TRVTableCellData* c) {
             // The opaque table colour is returned as the base, and the cell is drawn over it at
             // 40000 of 100000, which is 102 on the drawing scale of 255.
             t->SetColor(rvtcColor, 0xFF0000FF);
             c->SetColor(0xFFFF0000);
             c->SetOpacity(40000);
         }, 0xFF0000FF, true,
            "InitDrawing\nFillRectAlpha 0,0,10.6,20.4 color=FFFF0000 opacity=102\nDoneDrawing\n"},
        {"a completely selected cell shows the opaque selection", [](TRVTableItemInfo*, TRVTableCellData* c) {
             // The selection takes the place of the cell's red, so no trace of the red is
             // expected.
             c->SetColor(0xFFFF0000);
             c->State.Include(rvstCompletelySelected);
         }, sel, false, ""},
        {"a semi-transparent table over the page", [](TRVTableItemInfo* t, TRVTableCellData*) {
             // Nothing opaque lies below the table here, so the colour stays 0 and only the bitmap
             // carries the fill. 50000 of 100000 is 127.5 of 255, drawn as 128.
             t->SetColor(rvtcColor, 0xFF0000FF);
             t->SetOpacity(50000);
         }, 0, true, "InitDrawing\nFillRectAlpha 0,0,10.6,20.4 color=FF0000FF opacity=128\nDoneDrawing\n"},
        {"an empty cell in a transparent table shows the page", [](TRVTableItemInfo* t, TRVTableCellData*) {
             t->SetColor(rvtcColor, 0);
         }, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRVTableItemInfo* t = AddTable(1, 1);
        TRVTableCellData* cell = t->GetCells(0, 0);
        c.set(t, cell);
        // The drawing interface is shared by the cases, so the log has to start empty for each.
        gi.ClearLog();
        // Colour 1 and a true useBitmap are results that the call has to overwrite where 0 and
        // false are expected.
        TRVColor color = 1;
        std::unique_ptr<TRVGraphicFM> bmp;
        bool useBitmap = true;
        cell->GetItemBackground(0, fmx::TRectF{0, 0, 10.6f, 20.4f}, false, color, bmp, useBitmap, &gi, false, false, 0);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(useBitmap, c.useBitmap);
        if (c.useBitmap) {
            // A fatal check, because the lines after it use the bitmap.
            ASSERT_NE(bmp, nullptr);
            // The bitmap size is rounded to the nearest pixel, 10.6 to 11 and 20.4 to 20, while
            // the fill in the log keeps the fractions.
            EXPECT_EQ(bmp->GetWidth(), 11);
            EXPECT_EQ(bmp->GetHeight(), 20);
        }
        EXPECT_EQ(gi.LogText(), c.log);
        Doc.Clear();
    }
}

// Moving a cell to the undo list detaches it without destroying it: the same object, still
// reachable through the old pointer, loses its table, lists and flags, and has them again after
// the move back.
TEST_F(CellData, ACellInTheUndoListHasNoTableNorLists) {
    // The marker checks need a root with lists of its own; otherwise a null result would say
    // nothing about the undo list.
    TRVTestRootData root(Doc.GetRVStyle());  // owns the marker, sequence and print-field lists
    TRVTableItemInfo* t = RVCreateTableItem(&root, 1, 2);
    root.AddItem(u"", t);
    TRVTableCellData* cell = t->GetCells(0, 1);
    EXPECT_NE(cell->GetMarkers(true), nullptr);
    // Has to live for as long as the cell is in the undo list, so it is declared ahead of both
    // moves.
    rtl::TObject container;
    t->Rows()->MoveCellsToUndoList(0, 1, 1, 1, &container);
    EXPECT_TRUE(cell->InUndoList());
    EXPECT_EQ(cell->GetTable(), nullptr);
    EXPECT_EQ(cell->GetMarkers(true), nullptr);
    EXPECT_EQ(cell->GetSeqList(true), nullptr);
    EXPECT_EQ(cell->GetPrintFieldList(true), nullptr);
    EXPECT_TRUE(cell->GetFlags().Empty());
    t->Rows()->MoveCellsFromUndoList(0, 1, 1, 1, false);
    EXPECT_FALSE(cell->InUndoList());
    EXPECT_EQ(cell->GetTable(), t);
    EXPECT_EQ(cell->GetParentData(), &root);
    EXPECT_NE(cell->GetMarkers(true), nullptr);
    // A table that is not in its document has no lists for its cells.
    std::unique_ptr<TRVTableItemInfo> loose(RVCreateTableItem(&root, 1, 1));
    EXPECT_EQ(loose->GetCells(0, 0)->GetMarkers(true), nullptr);
}

// Values set by property name must arrive unchanged, including a negative width and a colour too
// large for a signed 32-bit number. Opacity was not set and reads as its default of 100000, which
// means opaque.
TEST_F(CellData, CellPropertiesByName) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 1, 1));
    TRVTableCellData* cell = t->GetCells(0, 0);
    rtl::SetOrdProp(cell, u"VAlign", rvcMiddle);
    rtl::SetOrdProp(cell, u"BestWidth", -50);
    rtl::SetOrdProp(cell, u"Color_", 0xFF112233);
    rtl::SetStrProp(cell, u"Hint", u"h");
    EXPECT_EQ(cell->VAlign(), rvcMiddle);
    EXPECT_EQ(cell->BestWidth(), -50);
    EXPECT_EQ(cell->Color(), 0xFF112233u);
    EXPECT_EQ(cell->Hint(), u"h");
    EXPECT_EQ(rtl::GetOrdProp(cell, u"Opacity"), 100000);
}

}  // namespace

namespace {

// The cell's stored properties and extras as the component writer writes them, ended by 0.
std::string WriteCell(TRVTableCellData* Cell) {
    rtl::TMemoryStream s;
    {
        // The inner block ends the writer before the stream is read, because buffered bytes may
        // reach the stream only when the writer is destroyed.
        rtl::TWriter w(&s, 4096);
        w.WriteProperties(Cell);
        w.WriteListEnd();
    }
    // The size is passed explicitly, as the bytes contain zeros that would cut off a plain C
    // string.
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The reverse of WriteCell: properties are read into the cell until the closing 0 byte. Values the
// bytes do not mention stay as the cell has them.
void ReadCell(const std::string& Bytes, TRVTableCellData* Cell) {
    rtl::TMemoryStream s;
    s.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    // Writing leaves the position at the end, so without this the reader would find nothing.
    s.SetPosition(0);
    rtl::TReader r(&s, 4096);
    while (!r.EndOfList()) r.ReadProperty(Cell);
}

// Each extra is written only when it differs from the default, so the test checks what is absent
// as well as the order of what is present.
TEST_F(CellData, ExtrasAreStreamedInTheirOrderAndReadBack) {
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVTableCellData* cell = t->GetCells(0, 0);
    cell->SetItemTextW(0, u"hello");
    // The alpha of 0x80 is what makes ColorOpacity appear in the stream; the border colour below
    // is opaque and writes no opacity.
    cell->SetColor(0x80112233);
    cell->SetBorderColor(0xFF445566);
    cell->SetHint(u"tip");
    cell->SetBackgroundStyle(rvbsCentered);
    const std::string bytes = WriteCell(cell);
    // A name is stored after its length byte. Searching with that byte keeps "Color" (5) from
    // being found inside "BorderColor" (11) or "ColorOpacity" (12).
    auto at = [&](const std::string& name) { return bytes.find(char(name.size()) + name); };
    for (const char* name : {"Hint", "Data", "Color", "BorderColor", "ColorOpacity", "BackgroundProps"})
        EXPECT_NE(at(name), std::string::npos) << name;
    EXPECT_LT(at("Hint"), at("Data"));
    EXPECT_LT(at("Data"), at("Color"));
    EXPECT_LT(at("Color"), at("BorderColor"));
    EXPECT_LT(at("BorderColor"), at("ColorOpacity"));
    EXPECT_LT(at("ColorOpacity"), at("BackgroundProps"));
    EXPECT_EQ(at("BorderColorOpacity"), std::string::npos);  // opaque
    EXPECT_EQ(at("Color_"), std::string::npos);              // never as a published property
    EXPECT_EQ(at("BackgroundImg"), std::string::npos);       // no picture

    TRVTableCellData* other = t->GetCells(0, 1);
    ReadCell(bytes, other);
    // The alpha has to be back too, so both Color and ColorOpacity were applied.
    EXPECT_EQ(other->Color(), 0x80112233u);
    EXPECT_EQ(other->BorderColor(), 0xFF445566u);
    EXPECT_EQ(other->Hint(), u"tip");
    // A fatal check, because the next line goes through the pointer.
    ASSERT_NE(other->BackgroundProperties(), nullptr);
    EXPECT_EQ(other->BackgroundProperties()->HorizontalAlignment(), rvbhaCenter);
    // The one line of the dump shows that the read document replaced the empty text of the new
    // cell instead of following it.
    EXPECT_EQ(DumpDocument(other), "text s0 p0 para \"hello\"\n");
    // A new cell writes no extras at all.
    TRVTableItemInfo* t2 = AddTable(1, 1);
    // The single byte is the end of the list written by WriteCell itself.
    EXPECT_EQ(WriteCell(t2->GetCells(0, 0)), std::string(1, '\0'));
}

// Feeds ReadCell a hand-made property whose frame is well formed and whose content is not, so the
// error must come from the subdocument.
TEST_F(CellData, ABrokenDocumentInTheStreamIsAReadError) {
    TRVTableItemInfo* t = AddTable(1, 1);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x04Data"
    // would read the D and the a as part of the number.
    std::string bytes = "\x04" "Data" "\x0a";  // a binary value
    // The length 9 is given because of the zero bytes: 4 for the count of 5, then the 5
    // characters.
    const std::string rvf("\x05\x00\x00\x00junk!", 9);  // a count, then no RVF
    const int32_t n = int32_t(rvf.size());
    // The binary value carries its own 4-byte length in front, here 9.
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    bytes += rvf;
    // Closes the property list, so that if no error came the loop in ReadCell would end and the
    // failure below would be reported.
    bytes += '\0';
    try {
        ReadCell(bytes, t->GetCells(0, 0));
        ADD_FAILURE() << "no error";
    } catch (const rtl::EReadError& e) {
        EXPECT_STREQ(e.what(), "Error in reading RVF subdocument");
    }
}

}  // namespace
