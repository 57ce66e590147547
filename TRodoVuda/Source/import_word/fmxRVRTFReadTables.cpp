// The import builder's tables: the readers report a table as table-start, cell-end, row-end and
// table-end events around the cells' content, and describe each row only by the right
// boundaries of its cells (twips) and merge flags; rows of one table may have boundaries of
// their own. The builder collects the content of the current row in a one-row table (the row
// buffer), keeps every finished row with a copy of its definition, and when the table ends
// builds one grid: the sorted union of all boundaries gives the grid columns, each cell spans
// the columns between its left and right boundary, a row that starts right of the table's left
// edge gets an empty spacer cell, horizontal and vertical merges become spans. Building the grid
// once at the end keeps the work linear in the table's size however many rows bring boundaries
// of their own. Spacing, padding, border widths and colours are averaged over the table.
//
// Bounds against hostile files: a grid has at most RVImportMaxTableCols columns and
// RVImportMaxTableCells cells (boundaries beyond snap to the nearest kept one, so the cells span
// instead and no text is lost), a row buffer has at most RVImportMaxTableCols cells (later cells
// of the row add their content to the last one), and tables nest at most RVImportMaxSubDocDepth
// sub-documents deep (notes and text boxes count), the depth a saved document can be read back
// with; deeper tables are read as text of the deepest one.
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/fmxRVFuncs.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "tables/fmxRVTable.h"

namespace {

constexpr Integer BoundaryTolerance = 1;  // twips
constexpr Integer RVImportMaxTableCols = 1000;
constexpr Int64 RVImportMaxTableCells = 1000000;
constexpr Integer RVImportMaxSubDocDepth = 32;

// Rounds to the nearest integer, ties to even.

bool HasBorder(const TRVRTFBorderSide* Side) { return Side && Side->BorderType() != rtf_brdr_None; }

// The width of a side that has a border. A border that names no width (DOCX w:sz left out, as
// pandoc's table style writes its header rule, or zero) is drawn as a thin line (half a point,
// the RTF reader's width for a border without \brdrw), as other word processors draw it: a
// width of 0 would leave the border out of the table.
Integer DrawnWidthEMU(const TRVRTFBorderSide* Side) {
    constexpr Integer ThinBorderEMU = 6350;
    return Side->WidthEMU() > 0 ? Side->WidthEMU() : ThinBorderEMU;
}

const TRVRTFBorderSide* SideOf(const TRVRTFParaBorder* Border, TRVRTFSide Side) {
    return Border ? Border->FindSide(Side) : nullptr;
}

// Colour 1: the left side's when it has a border, else the top side's; colour 2: the right
// side's, else the bottom side's. Where only one of the two pairs of sides has a border, both
// colours are its colour (a cell bordered only at its right and bottom is drawn in that colour,
// not in the table's default); 0 (unset) when no side has a border.
void RVGetBorderColors(const TRVRTFParaBorder* Border, TRVColor& Color1, TRVColor& Color2) {
    Color1 = Color2 = 0;
    const TRVRTFBorderSide* s;
    bool first = false, second = false;
    if (HasBorder(s = SideOf(Border, rtf_side_Left)) || HasBorder(s = SideOf(Border, rtf_side_Top))) {
        Color1 = s->Color();
        first = true;
    }
    if (HasBorder(s = SideOf(Border, rtf_side_Right)) || HasBorder(s = SideOf(Border, rtf_side_Bottom))) {
        Color2 = s->Color();
        second = true;
    }
    if (!first) Color1 = Color2;
    if (!second) Color2 = Color1;
}

// One finished row: its content (cell k of the buffer's only row holds the k-th cell's items)
// and a copy of its definition.
struct TImportedRow {
    std::unique_ptr<TRVTableItemInfo> Buffer;
    std::unique_ptr<TRVRTFRowProperties> Props;
    bool PageBreakBefore = false;
};

}  // namespace

// The state of one table being read, one entry per open (possibly nested) table on the
// builder's sub-document stack.
class TTableSubDataInfo : public TSubDataInfo {
public:
    String ClassName() const override { return u"TTableSubDataInfo"; }
    bool IsTable() const override { return true; }

    String BookmarkName;
    // The sorted column boundaries in twips: grid column i lies between boundaries i and i + 1.
    std::vector<Integer> HRules;
    // For each boundary of HRules, the row that added it.
    std::vector<Integer> HRuleRows;
    std::unique_ptr<TRVTableItemInfo> table;
    std::unique_ptr<TRVTableItemInfo> lastrow;
    std::vector<TImportedRow> Rows;
    TRVRTFAlignment Alignment = rtf_al_Left;
    bool AlignmentDefined = false;
    // The first row is right to left (RTF \taprtl or \rtlrow, DOCX w:bidiVisual).
    bool RightToLeft = false;
    Int64 VSpacingTw = 0, VBorderSpacing1Tw = 0, VBorderSpacing2Tw = 0, HSpacingTw = 0;
    Int64 CellHPaddingTw = 0, CellVPaddingTw = 0;
    Integer CellHPaddingCount = 0, CellVPaddingCount = 0;
    Integer BestWidth = 0;
    Int64 BorderWidthEMU = 0;
    Integer BorderCount = 0;
    Int64 CellBorderWidthEMU = 0;
    Integer CellBorderCount = 0;
    Integer CellCount = 0;
    std::array<Int64, 4> OutermostCellBorderWidthEMU{};
    std::array<Integer, 4> OutermostCellBorderCount{};
    // The colour of the outermost cells' borders on each side (0: none seen, or without a colour
    // of its own), and whether they differ there.
    std::array<TRVColor, 4> OutermostCellBorderColor{};
    std::array<bool, 4> OutermostCellBorderColorsDiffer{};
    bool UseHSpacing = false, UseCellVSpacing = false, UseBorderVSpacing = false, UsePrevBottomSpacing = false;
    bool Word2000 = false;
    bool CellFlatBorder = true;
    bool RodoVudaSpecial = false;
    bool RowFinished = false;
    bool IsLastRow = false;
    bool Hidden = true;
    bool PageBreakBefore = false;

    // Adds a boundary of row Row unless the same one is there, one of another row lies within
    // the tolerance (rows that differ by rounding share their columns) or the column bound is
    // reached; the boundary then snaps to the nearest kept one when the grid is built. Boundaries
    // of one row that close to each other are kept apart: each is the edge of a cell of its own.
    void AddBoundary(Integer X, Integer Row) {
        const auto near = std::lower_bound(HRules.begin(), HRules.end(), X - BoundaryTolerance);
        for (auto it = near; it != HRules.end() && *it <= X + BoundaryTolerance; ++it) {
            const size_t i = size_t(it - HRules.begin());
            if (*it == X || i >= HRuleRows.size() || HRuleRows[i] != Row) return;
        }
        if (static_cast<Integer>(HRules.size()) > RVImportMaxTableCols) return;
        const auto at = std::lower_bound(HRules.begin(), HRules.end(), X);
        if (HRuleRows.size() == HRules.size()) HRuleRows.insert(HRuleRows.begin() + (at - HRules.begin()), Row);
        HRules.insert(at, X);
    }
    // The index of the kept boundary nearest to X.
    Integer FindBoundary(Integer X) const {
        auto it = std::lower_bound(HRules.begin(), HRules.end(), X);
        if (it == HRules.end()) return static_cast<Integer>(HRules.size()) - 1;
        Integer i = static_cast<Integer>(it - HRules.begin());
        if (i > 0 && Int64(X) - HRules[i - 1] < Int64(HRules[i]) - X) --i;
        return i;
    }
    void MakeSideInner(TRVRTFSide Side) {
        CellBorderWidthEMU += OutermostCellBorderWidthEMU[Side];
        CellBorderCount += OutermostCellBorderCount[Side];
        OutermostCellBorderWidthEMU[Side] = 0;
        OutermostCellBorderCount[Side] = 0;
        OutermostCellBorderColor[Side] = 0;
        OutermostCellBorderColorsDiffer[Side] = false;
    }
    // Counts a border of an outermost cell on Side.
    void AddOutermostCellBorder(TRVRTFSide Side, const TRVRTFBorderSide* Border) {
        OutermostCellBorderWidthEMU[Side] += DrawnWidthEMU(Border);
        const TRVColor c = Border->Color();
        if (OutermostCellBorderCount[Side]++ == 0)
            OutermostCellBorderColor[Side] = c;
        else if (c != OutermostCellBorderColor[Side])
            OutermostCellBorderColorsDiffer[Side] = true;
    }
    // The one colour of the outermost cells' borders on every side that has them; 0 when they
    // differ or have none of their own.
    TRVColor OutermostCellBorderColorOfAllSides() const {
        TRVColor r = 0;
        for (size_t s = 0; s < 4; ++s) {
            if (OutermostCellBorderCount[s] == 0) continue;
            const TRVColor c = OutermostCellBorderColor[s];
            if (OutermostCellBorderColorsDiffer[s] || !c || (r && c != r)) return 0;
            r = c;
        }
        return r;
    }
    // PageTextWidthTw: the width of the page's text area when a table far wider than it is to
    // be fitted to the page (0: never).
    void Finalize(TRVStyle* RVStyle, Integer DefTextStyleNo, Integer DefParaNo, Integer PageTextWidthTw,
        bool ExplicitTableWidth,
        bool AutoHideTableGridLines, bool UseSingleCellPadding);

private:
    void UnifyCellBorderColors();
};

// ---------------------------------------------------------------- stack helpers

TTableSubDataInfo* TRVRTFReaderProperties::TopTable() const {
    if (SubDataList.empty() || !SubDataList.back()->IsTable()) return nullptr;
    return static_cast<TTableSubDataInfo*>(SubDataList.back().get());
}

Integer TRVRTFReaderProperties::OpenTableCount() const {
    Integer n = 0;
    for (auto it = SubDataList.rbegin(); it != SubDataList.rend() && (*it)->IsTable(); ++it) ++n;
    return n;
}

void TRVRTFReaderProperties::TableCellContentAdded() {
    if (TTableSubDataInfo* ti = TopTable()) ti->RowFinished = false;
}

void TRVRTFReaderProperties::EndAllOpenTables() {
    while (TopTable()) EndTable(rvf_tbl_TableForcedEnd);
    FSkippedTableLevels = 0;
}

// ---------------------------------------------------------------- events

void TRVRTFReaderProperties::HandleTable(TRVRTFTableEventKind WhatHappens, bool ForRootTable, bool& Processed) {
    Processed = true;
    const bool hiddenChars = Reader->CurCharProps()->Hidden();
    switch (WhatHappens) {
    case rvf_tbl_TableStart:
        if (Integer(SubDataList.size()) >= RVImportMaxSubDocDepth) {
            ++FSkippedTableLevels;
            return;
        }
        StartTable();
        return;
    case rvf_tbl_CellEnd:
    case rvf_tbl_RowEnd: {
        if (ForRootTable) {
            FSkippedTableLevels = 0;
            while (OpenTableCount() > 1) EndTable(rvf_tbl_TableForcedEnd);
        } else if (FSkippedTableLevels > 0) {
            return;  // a cell of a table beyond the bound: its text stays in the deepest table's cell
        }
        TTableSubDataInfo* ti = TopTable();
        if (!ti) return;
        if (!hiddenChars) ti->Hidden = false;
        if (WhatHappens == rvf_tbl_RowEnd) {
            FinishTableRow();
            ti->RowFinished = true;
            ++CurrentRow;
            CurrentCol = 0;
            ti->lastrow.reset(RVCreateTableItem(ti->PrevRVData, 1, 1));
            ti->lastrow->BeforeLoading(FDocFormat);
            ti->IsLastRow = Reader->CurRowProps()->LastRow();
            ti->PageBreakBefore = false;
            CurrentRVData = ti->lastrow->Cells(0, 0);
            CurrentRVData->Clear();
            return;
        }
        if (ti->IsLastRow) {
            ti->IsLastRow = false;
            if (EndTable(rvf_tbl_TableLastRowEnd) && Integer(SubDataList.size()) < RVImportMaxSubDocDepth) StartTable();
            ti = TopTable();
            if (!ti) return;
            if (!hiddenChars) ti->Hidden = false;
        }
        if (CurrentRVData->ItemCount() == 0) {
            HandleNewText(TRVAnsiString(), rtf_ts_NewPara);
            // The empty paragraph may have got the paragraph's list marker: it is finished here,
            // while its cell is still the current document.
            if (dynamic_cast<TRVRTFReader*>(Reader))
                HandleUpdateMarker(TRVUpdateMarkerParts{rtf_ump_Indents, rtf_ump_FontName, rtf_ump_FontSize,
                    rtf_ump_Color, rtf_ump_Bold, rtf_ump_Italic, rtf_ump_Underline, rtf_ump_StrikeOut});
        }
        TRVTableRow* row = ti->lastrow->Rows()->Get(0);
        if (CurrentCol + 1 >= RVImportMaxTableCols) return;  // later cells add to the last one
        ++CurrentCol;
        if (CurrentCol >= row->Count()) row->Add();
        CurrentRVData = ti->lastrow->Cells(0, CurrentCol);
        CurrentRVData->Clear();
        return;
    }
    case rvf_tbl_TableEnd:
    case rvf_tbl_TableForcedEnd:
    case rvf_tbl_TableLastRowEnd:
        if (FSkippedTableLevels > 0) {
            --FSkippedTableLevels;
            return;
        }
        if (!TopTable()) return;
        if (WhatHappens == rvf_tbl_TableEnd && !TopTable()->RowFinished) {
            Processed = false;
            return;
        }
        Processed = EndTable(WhatHappens);
        return;
    }
}

void TRVRTFReaderProperties::StartTable() {
    auto ti = std::make_unique<TTableSubDataInfo>();
    ti->table.reset(RVCreateTableItem(CurrentRVData, 0, 0));
    if (PageBreak && PageBreakRVData == CurrentRVData) {
        ti->PageBreakBefore = true;
        PageBreak = false;
        PageBreakRVData = nullptr;
    }
    ti->BookmarkName = FBookmarkName;
    FBookmarkName.clear();
    TRVTableItemInfo* t = ti->table.get();
    t->BeforeLoading(FDocFormat);
    t->SetColor(rvtcColor, 0);
    t->SetBorderStyle(rvtbRaisedColor);
    t->SetCellBorderStyle(rvtbLoweredColor);
    t->SetColor(rvtcCellBorderColor, 0xFF000000u);
    t->SetColor(rvtcBorderColor, 0xFF000000u);
    t->SetColor(rvtcBorderLightColor, 0xFF000000u);
    t->SetColor(rvtcCellBorderLightColor, 0xFF000000u);
    const bool takenOver = LastRowForNewTable != nullptr;
    if (takenOver) {
        ti->lastrow = std::move(LastRowForNewTable);
    } else {
        ti->lastrow.reset(RVCreateTableItem(CurrentRVData, 1, 1));
        ti->lastrow->BeforeLoading(FDocFormat);
    }
    SaveSubDataPosition(*ti);
    CurrentRow = 0;
    CurrentCol = 0;
    CurrentRVData = ti->lastrow->Cells(0, 0);
    if (!takenOver) CurrentRVData->Clear();
    SubDataList.push_back(std::move(ti));
}

bool TRVRTFReaderProperties::EndTable(TRVRTFTableEventKind WhatHappens) {
    TTableSubDataInfo* ti = TopTable();
    if (!ti) return false;
    std::unique_ptr<TSubDataInfo> owned = std::move(SubDataList.back());
    SubDataList.pop_back();
    // 1. The grid and the statistics.
    BuildTableGrid(ti);
    const Integer defPara = GetTableParaNo(rtf_al_Left, 0);
    // RTF describes a table only by its cells' edges; a table of the main document whose edges
    // reach far past the page is fitted to the page (see Finalize).
    Integer pageTextWidthTw = 0;
    if (ti->PrevRVData == RVData && dynamic_cast<TRVRTFReader*>(Reader)) {
        const TRVRTFSectionProperties* sect = Reader->CurSectProps();
        const TRVRTFDocProperties* doc = Reader->DocProps();
        auto pick = [](Integer Own, Integer Doc) { return Own >= 0 ? Own : Doc; };
        pageTextWidthTw = std::max(0, pick(sect->PaperWidthTw(), doc->PaperWidthTw()) -
            pick(sect->LeftMarginTw(), doc->LeftMarginTw()) - pick(sect->RightMarginTw(), doc->RightMarginTw()));
    }
    ti->Finalize(FRVStyle, GetTableTextStyleNo(defPara), defPara, pageTextWidthTw, ExplicitTableWidth,
        FAutoHideTableGridLines, FUseSingleCellPadding);
    // 2. Back to the document around the table.
    if (PageBreak && PageBreakRVData == CurrentRVData) PageBreakRVData = ti->PrevRVData;
    const bool pageBreak = PageBreak;
    TCustomRVData* pageBreakData = PageBreakRVData;
    PageBreak = false;
    PageBreakRVData = nullptr;
    RestoreSubDataPosition(*ti);
    // 4. The table's paragraph: the first row's alignment, indented to the table's leading edge
    // (the left one, or the right one of a right-to-left table, whose paragraph is right to left:
    // its columns are then shown from the right).
    TRVTableItemInfo* t = ti->table.get();
    t->ParaNo = GetTableParaNo(ti->AlignmentDefined ? ti->Alignment : rtf_al_Left,
        ti->HRules.empty() ? 0 : std::max(ti->HRules.front(), 0), ti->RightToLeft);
    // 5. The table carries the bookmark that was pending when it started.
    String outerBookmark = FBookmarkName;
    FBookmarkName = ti->BookmarkName;
    // 6. Inserted when it has cells.
    if (t->RowCount() > 0 && t->ColCount() > 0) {
        t->DeleteEmptyRows();
        t->Hidden = ti->Hidden;
        TRVUnicodeString text;
        InsertItem(text, std::move(ti->table), rtf_ts_NewPara);
    }
    if (!FBookmarkName.empty() && outerBookmark.empty()) outerBookmark = FBookmarkName;
    // 7. The row buffer: handed to the next table, or, after a forced end in the middle of a
    // row, its content kept after the table, cell after cell.
    if (WhatHappens == rvf_tbl_TableLastRowEnd) {
        LastRowForNewTable = std::move(ti->lastrow);
    } else if (WhatHappens == rvf_tbl_TableForcedEnd && !ti->RowFinished && ti->lastrow) {
        const bool savedIgnoreLists = IgnoreLists;
        IgnoreLists = true;
        TRVTableRow* row = ti->lastrow->Rows()->Get(0);
        for (Integer c = 0; c < row->Count(); ++c) {
            TRVTableCellData* cell = row->Get(c);
            if (!cell) continue;
            std::vector<std::pair<TCustomRVItemInfo*, TRVUnicodeString>> items;
            for (Integer i = 0; i < cell->ItemCount(); ++i) items.emplace_back(cell->GetItem(i), cell->GetItemTextW(i));
            // The items leave the cell; their checkpoints are made again where they land.
            cell->Items()->Clear();
            cell->FirstCP = cell->LastCP = nullptr;
            cell->CPCount = 0;
            for (auto& [item, text] : items) {
                std::unique_ptr<TCustomRVItemInfo> owned(item);
                if (item->Checkpoint) {
                    FBookmarkName = item->Checkpoint->Name;
                    delete item->Checkpoint;
                    item->Checkpoint = nullptr;
                }
                // Without new paragraphs the item continues the paragraph before it, in its style.
                if (!AllowNewPara && CanContinueParagraph()) item->ParaNo = GetCurrentParaNo(rtf_ts_NewLine);
                InsertItem(text, std::move(owned), rtf_ts_NewPara);
            }
        }
        IgnoreLists = savedIgnoreLists;
        LastMarkerIndex = -1;
        LastNoteRefIndex = -1;
    }
    // 8. The remembered page break and outer bookmark are pending again.
    if (pageBreak) {
        PageBreak = true;
        PageBreakRVData = pageBreakData;
    }
    FBookmarkName = outerBookmark;
    return true;
}

// At a row end: the row buffer and a copy of the row definition are kept; the row's boundaries
// join the table's. The grid is built when the table ends.
void TRVRTFReaderProperties::FinishTableRow() {
    TTableSubDataInfo* ti = TopTable();
    if (!ti) return;
    TRVRTFRowProperties* rp = Reader->CurRowProps();
    TImportedRow row;
    row.Buffer = std::move(ti->lastrow);
    row.Props = std::make_unique<TRVRTFRowProperties>();
    row.Props->Assign(rp, true);
    row.Props->SetHeading(rp->Heading());
    row.PageBreakBefore = ti->PageBreakBefore;
    TRVRTFRowProperties* p = row.Props.get();
    TRVRTFCellPropsList* cells = p->CellProps();
    // A row without a definition (no \cellx): its cells get an inch each, so that their text
    // stays in a table instead of vanishing with a table of no columns.
    Integer used = row.Buffer->ColCount();
    if (used > 1 && row.Buffer->Cells(0, used - 1)->ItemCount() == 0) --used;  // the cell after the last \cell
    if (cells->Count() == 0)
        for (Integer k = 0; k < used; ++k)
            cells->AddNew()->SetRightBoundaryTw(static_cast<Integer>(
                std::min<Int64>(Int64(p->LeftTw()) + 1440 * Int64(k + 1), INT32_MAX)));
    // A left edge right of the first cell's right boundary is taken as just left of it.
    if (cells->Count() > 0 && Int64(p->LeftTw()) > Int64(cells->Items(0)->RightBoundaryTw()) + BoundaryTolerance)
        p->SetLeftTw(cells->Items(0)->RightBoundaryTw() - 10);
    const Integer rowIndex = Integer(ti->Rows.size());
    ti->AddBoundary(p->LeftTw(), rowIndex);
    // The right boundary of a cell that a next cell continues (horizontal merge) is no column
    // boundary.
    for (Integer k = 0; k < cells->Count(); ++k)
        if (k + 1 >= cells->Count() || cells->Items(k + 1)->HMerge() != rtf_cm_Merged)
            ti->AddBoundary(cells->Items(k)->RightBoundaryTw(), rowIndex);
    ti->Rows.push_back(std::move(row));
}

// ---------------------------------------------------------------- the grid

namespace {

// The builder's per-table work of building the grid, with the table's statistics.
class TTableGridBuilder {
public:
    TTableGridBuilder(TTableSubDataInfo* Info, TRVStyle* RVStyle, Integer TextStyleNo, Integer ParaNo)
        : ti(Info), T(Info->table.get()), Style(RVStyle), FTextStyleNo(TextStyleNo), FParaNo(ParaNo) {}

    void Build();

private:
    struct TGroup {
        Integer S = 0, E = 0;
        std::vector<Integer> Cells;  // RTF cell indexes whose content goes here, the first one defines it
    };

    TRVStyleLength Tw(Int64 Twips) const {
        return Style->TwipsToUnits(static_cast<Integer>(std::clamp<Int64>(Twips, INT32_MIN / 2, INT32_MAX / 2)));
    }
    void ResetCell(Integer Row, Integer Col);
    void RowStatistics(Integer Row, const TRVRTFRowProperties* rp);
    void ApplyCellProperties(TRVTableCellData* Cell, const TRVRTFRowProperties* rp, const TRVRTFCellProperties* cp,
        Integer Row, Integer S, Integer E);
    void PlaceRow(Integer Row, TImportedRow& Imported);
    void MergeArea(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan);
    static bool OnlyEmptyText(TCustomRVData* Data);
    // Whether the columns From..To-1 of Row hold cells of that row alone, each within them.
    bool FreshCells(Integer Row, Integer From, Integer To) const;

    TTableSubDataInfo* ti;
    TRVTableItemInfo* T;
    TRVStyle* Style;
    Integer FTextStyleNo, FParaNo;
    Integer NCols = 0;
    // For each column, the cell covering it in the row above (row -1 when none).
    std::vector<std::pair<Integer, Integer>> Above;
};

bool TTableGridBuilder::FreshCells(Integer Row, Integer From, Integer To) const {
    TRVTableRow* row = T->Rows()->Get(Row);
    for (Integer c = From; c < To;) {
        TRVTableCellData* cell = row->Get(c);
        if (!cell || cell->RowSpan() != 1 || c + cell->ColSpan() > To) return false;
        c += std::max<Integer>(cell->ColSpan(), 1);
    }
    return true;
}

// Moves the items of Source to the end of Target; tables among them now live in Target.
void DrainCell(TCustomRVData* Target, TCustomRVData* Source) {
    const Integer first = Target->ItemCount();
    Target->DrainFrom(Source);
    for (Integer i = first; i < Target->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Target->GetItem(i))) t->Rows()->SetMainRVData(Target);
}

bool TTableGridBuilder::OnlyEmptyText(TCustomRVData* Data) {
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (Data->GetItem(i)->StyleNo < 0 || !Data->GetItemTextW(i).empty()) return false;
    return true;
}

// Merges an area that CanMergeCells accepts into its top-left cell: the content of the other
// cells, unless only empty paragraphs, joins it in reading order. (The grid primitives' own merge
// checks the whole grid after every step in debug builds, which a table of many rows cannot
// afford.)
void TTableGridBuilder::MergeArea(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan) {
    TRVTableRows* rows = T->Rows();
    TRVTableCellData* main = rows->Get(Row)->Get(Col);
    for (Integer r = Row; r < Row + RowSpan; ++r)
        for (Integer c = Col; c < Col + ColSpan; ++c) {
            if (r == Row && c == Col) continue;
            TRVTableCellData* cell = rows->Get(r)->Get(c);
            if (!cell) continue;
            if (!OnlyEmptyText(cell)) DrainCell(main, cell);
            rows->Get(r)->Put(c, nullptr);
            delete cell;
        }
    main->SetColSpan_(ColSpan);
    main->SetRowSpan_(RowSpan);
}

void TTableGridBuilder::ResetCell(Integer Row, Integer Col) {
    TRVTableCellData* cell = T->Cells(Row, Col);
    if (!cell) return;
    cell->VisibleBorders()->SetAll(false);
    cell->Clear();
    cell->AddNLW(TRVUnicodeString(), FTextStyleNo, FParaNo);
}

void TTableGridBuilder::RowStatistics(Integer Row, const TRVRTFRowProperties* rp) {
    TRVTableRow* row = T->Rows()->Get(Row);
    if (rp->Heading()) T->SetHeadingRowCount(Row + 1);
    if (Row == 0) {
        ti->Alignment = rp->Alignment();
        ti->AlignmentDefined = rp->AlignmentDefined();
        ti->RightToLeft = rp->RightToLeft();
    } else {
        ti->MakeSideInner(rtf_side_Bottom);
    }
    // Spacing.
    const TRVRTFParaBorder* border = rp->Border();
    auto spacing = [&](TRVRTFSide s) -> Integer { return rp->GetUseSpacing(s) ? rp->GetSpacingTw(s) : -1; };
    Integer top = spacing(rtf_side_Top), bottom = spacing(rtf_side_Bottom);
    Integer left = spacing(rtf_side_Left), right = spacing(rtf_side_Right);
    if (Row > 0) {
        if (top > 0) ti->VSpacingTw += top;
    } else {
        if (top >= 0) {
            ti->VBorderSpacing1Tw = top;
            ti->UseBorderVSpacing = true;
        }
        TRVBooleanRect* vb = T->VisibleBorders();
        vb->SetTop(HasBorder(SideOf(border, rtf_side_Top)));
        vb->SetLeft(HasBorder(SideOf(border, rtf_side_Left)));
        vb->SetRight(HasBorder(SideOf(border, rtf_side_Right)));
    }
    T->VisibleBorders()->SetBottom(HasBorder(SideOf(border, rtf_side_Bottom)));
    ti->VSpacingTw += ti->VBorderSpacing2Tw;
    if (left >= 0 || right >= 0) ti->UseHSpacing = true;
    if (Row > 0 && (top >= 0 || ti->UsePrevBottomSpacing)) ti->UseCellVSpacing = true;
    ti->UsePrevBottomSpacing = bottom >= 0;
    ti->VBorderSpacing2Tw = std::max(bottom, 0);
    for (TRVRTFSide s : {rtf_side_Left, rtf_side_Right}) {
        if (spacing(s) >= 0)
            ti->HSpacingTw += spacing(s);
        else
            ti->HSpacingTw += rp->GapHTw() - (rp->GetUsePadding(s) ? rp->GetPaddingTw(s) : 0);
    }
    // Borders and padding.
    for (TRVRTFSide s : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
        const TRVRTFBorderSide* side = SideOf(border, s);
        if (HasBorder(side)) {
            ti->BorderWidthEMU += DrawnWidthEMU(side);
            ++ti->BorderCount;
        }
        const bool vertical = s == rtf_side_Top || s == rtf_side_Bottom;
        // A side without padding of its own has, left and right, half the gap between cells
        // (\trgaph), as the cells' texts are set apart in the file's own program.
        const Integer pad = rp->GetUsePadding(s) ? rp->GetPaddingTw(s) : vertical ? 0 : std::max(rp->GapHTw(), 0);
        if (vertical) {
            ti->CellVPaddingTw += pad;
            ++ti->CellVPaddingCount;
        } else {
            ti->CellHPaddingTw += pad;
            ++ti->CellHPaddingCount;
        }
    }
    // Width.
    const Integer w = rp->BestWidth();
    if (rp->RodoVudaSpecial()) {
        ti->BestWidth = w;
        ti->RodoVudaSpecial = true;
    } else if ((w > 0 && ti->BestWidth >= 0 && w > ti->BestWidth) || (w < 0 && ti->BestWidth <= 0 && w < ti->BestWidth)) {
        ti->BestWidth = w;
    }
    // Colours.
    TRVColor c1, c2;
    RVGetBorderColors(border, c1, c2);
    if (c1) T->SetColor(rvtcBorderLightColor, c1);
    if (c2) T->SetColor(rvtcBorderColor, c2);
    row->SetKeepTogether(rp->KeepTogether());
    if (Row == 0) T->SetColor(rvtcColor, rp->Color());
}

void TTableGridBuilder::ApplyCellProperties(TRVTableCellData* Cell, const TRVRTFRowProperties* rp,
    const TRVRTFCellProperties* cp, Integer Row, Integer S, Integer E) {
    ++ti->CellCount;
    Cell->SetColor(cp->Color());
    if (rp->RodoVudaSpecial())
        Cell->SetBestHeight(Tw(cp->BestHeightTw()));
    else if (rp->HeightTw() > 0)
        Cell->SetBestHeight(Tw(rp->HeightTw()));
    Cell->SetIgnoreContentHeight(rp->ExactHeight());
    const TRVRTFParaBorder* border = cp->Border();
    bool visible[4] = {};
    for (TRVRTFSide s : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
        const TRVRTFBorderSide* side = SideOf(border, s);
        if (!HasBorder(side)) continue;
        visible[s] = true;
        bool outer = s == rtf_side_Bottom || (s == rtf_side_Left && S == 0) || (s == rtf_side_Top && Row == 0) ||
                     (s == rtf_side_Right && E >= NCols);
        if (outer) {
            ti->AddOutermostCellBorder(s, side);
        } else {
            ti->CellBorderWidthEMU += DrawnWidthEMU(side);
            ++ti->CellBorderCount;
        }
    }
    Cell->VisibleBorders()->SetValues(visible[rtf_side_Left], visible[rtf_side_Top], visible[rtf_side_Right],
        visible[rtf_side_Bottom]);
    TRVColor c1, c2;
    RVGetBorderColors(border, c1, c2);
    Cell->SetBorderColor(c1);
    Cell->SetBorderLightColor(c2);
    if (c1 && c2 && c1 != c2) ti->CellFlatBorder = false;
    const Integer bw = cp->BestWidth();
    if (rp->RodoVudaSpecial()) {
        Cell->SetBestWidth(bw > 0 ? Tw(bw) : bw);
    } else {
        if (bw != 0) ti->Word2000 = true;
        if (ti->Word2000)
            Cell->SetBestWidth(bw > 0 ? Tw(bw) : bw / 50);
        else
            Cell->SetBestWidth(Tw(Int64(ti->HRules[E]) - ti->HRules[S]));
    }
    switch (cp->TextFlow()) {
    case rtf_ctf_TopDown: Cell->SetRotation(rvrot90); break;
    case rtf_ctf_BottomUp: Cell->SetRotation(rvrot270); break;
    default: break;
    }
    switch (cp->VAlign()) {
    case rtf_val_Top: Cell->SetVAlign(rvcTop); break;
    case rtf_val_Bottom: Cell->SetVAlign(rvcBottom); break;
    case rtf_val_Center: Cell->SetVAlign(rvcMiddle); break;
    }
}

void TTableGridBuilder::PlaceRow(Integer Row, TImportedRow& Imported) {
    const TRVRTFRowProperties* rp = Imported.Props.get();
    const TRVRTFCellPropsList* cells = rp->CellProps();
    TRVTableRow* bufferRow = Imported.Buffer->Rows()->Get(0);
    T->Rows()->Get(Row)->SetPageBreakBefore(Imported.PageBreakBefore);
    RowStatistics(Row, rp);
    // The row's first column; a row that starts right of the table's left edge begins with a
    // spacer cell.
    Integer S = std::min(ti->FindBoundary(rp->LeftTw()), NCols - 1);
    const Integer firstCol = S;
    // The row's cells, in groups: a cell merged horizontally into its predecessor, or one that
    // the bounds left without a column of its own, adds its content to the group before it.
    std::vector<TGroup> groups;
    const Integer contentCells = bufferRow->Count();
    const Integer n = std::max(cells->Count(), contentCells);
    for (Integer k = 0; k < n; ++k) {
        const TRVRTFCellProperties* cp = k < cells->Count() ? cells->Items(k) : nullptr;
        Integer E = cp ? ti->FindBoundary(cp->RightBoundaryTw()) : S;
        const bool merged = cp && cp->HMerge() == rtf_cm_Merged;
        if (!groups.empty() && (merged || E <= S || !cp)) {
            groups.back().Cells.push_back(k);
            if (E > groups.back().E) groups.back().E = S = E;
            continue;
        }
        if (E <= S) E = S + 1;  // the row's first cell always gets a column
        if (E > NCols) E = NCols;
        groups.push_back({S, E, {k}});
        S = E;
    }
    // Spacer before the first cell.
    if (firstCol > 0) {
        MergeArea(Row, 0, firstCol, 1);
        ResetCell(Row, 0);
        Int64 w = Int64(ti->HRules[firstCol]) - ti->HRules[0];
        if (Row > 0 && firstCol >= NCols - 1) w -= 2 * Int64(rp->GapHTw());
        if (TRVTableCellData* spacer = T->Cells(Row, 0)) spacer->SetBestWidth(Tw(std::max<Int64>(w, 0)));
    }
    for (TGroup& g : groups) {
        const Integer k0 = g.Cells.front();
        const TRVRTFCellProperties* cp = k0 < cells->Count() ? cells->Items(k0) : nullptr;
        TRVTableRow* row = T->Rows()->Get(Row);
        TRVTableCellData* cell = row->Get(g.S);
        if (!cell) {
            // Covered by a cell above that an earlier cell of this row merged into: the content
            // joins that cell.
            const auto [mr, mc] = Above[g.S];
            if (TRVTableCellData* main = mr >= 0 ? T->Rows()->Get(mr)->Get(mc) : nullptr)
                for (Integer k : g.Cells)
                    if (k < contentCells)
                        if (TRVTableCellData* src = bufferRow->Get(k); src && !OnlyEmptyText(src)) DrainCell(main, src);
            continue;
        }
        if (g.E - g.S > 1 && FreshCells(Row, g.S + 1, g.E)) MergeArea(Row, g.S, g.E - g.S, 1);
        cell->Clear();
        // The cells joined to the first one add their content unless it is only the empty
        // paragraph every cell has.
        for (Integer k : g.Cells)
            if (k < contentCells)
                if (TRVTableCellData* src = bufferRow->Get(k); src && (k == g.Cells.front() || !OnlyEmptyText(src)))
                    DrainCell(cell, src);
        // Merged into the cell above: that cell grows down over this row (an empty paragraph of
        // the continuation is dropped, any other content joins the cell above).
        if (cp && cp->VMerge() == rtf_cm_Merged && Row > 0 && Above[g.S].first >= 0) {
            const auto [mr, mc] = Above[g.S];
            TRVTableCellData* main = T->Rows()->Get(mr)->Get(mc);
            const Integer colSpan = std::max(g.E - mc, main->ColSpan());
            const Integer rowSpan = Row - mr + 1;
            // The usual case (the same columns) costs one row; a wider span checks its area.
            const bool sameCols = colSpan == main->ColSpan() && main->RowSpan() == Row - mr;
            if (sameCols ? FreshCells(Row, mc, mc + colSpan) : T->Rows()->CanMergeCells(mr, mc, colSpan, rowSpan, true)) {
                if (OnlyEmptyText(cell)) cell->Clear();
                if (!rp->RodoVudaSpecial() && rp->HeightTw() > 0)
                    main->SetBestHeight(main->BestHeight() + Tw(rp->HeightTw()));
                const TRVRTFBorderSide* bottom = SideOf(cp->Border(), rtf_side_Bottom);
                main->VisibleBorders()->SetBottom(HasBorder(bottom));
                if (HasBorder(bottom)) ti->AddOutermostCellBorder(rtf_side_Bottom, bottom);
                if (sameCols) {
                    MergeArea(Row, mc, colSpan, 1);
                    TRVTableCellData* moved = row->Get(mc);
                    if (!OnlyEmptyText(moved)) DrainCell(main, moved);
                    row->Put(mc, nullptr);
                    delete moved;
                    main->SetRowSpan_(rowSpan);
                } else {
                    MergeArea(mr, mc, colSpan, rowSpan);
                }
                for (Integer c = mc; c < mc + colSpan; ++c) Above[c] = {mr, mc};
                continue;
            }
        }
        if (cp) ApplyCellProperties(cell, rp, cp, Row, g.S, g.E);
        if (cell->ItemCount() == 0) cell->AddNLW(TRVUnicodeString(), FTextStyleNo, FParaNo);
    }
    // The columns right of the row's last cell.
    for (Integer c = S; c < NCols; ++c) ResetCell(Row, c);
    // The cells standing in this row are what the next row's merges find above.
    TRVTableRow* row = T->Rows()->Get(Row);
    for (Integer c = 0; c < NCols;) {
        TRVTableCellData* cell = row->Get(c);
        if (!cell) {
            ++c;
            continue;
        }
        for (Integer i = c; i < c + cell->ColSpan() && i < NCols; ++i) Above[i] = {Row, c};
        c += std::max<Integer>(cell->ColSpan(), 1);
    }
}

void TTableGridBuilder::Build() {
    std::vector<Integer>& H = ti->HRules;
    const Int64 nRows = Int64(ti->Rows.size());
    if (nRows == 0 || H.size() < 2) {
        T->Rows()->Reset(0, 0);
        return;
    }
    // Too many cells: the boundaries are thinned evenly (the first and the last kept).
    const Int64 maxCols = std::max<Int64>(1, RVImportMaxTableCells / nRows);
    if (Int64(H.size()) - 1 > maxCols) {
        std::vector<Integer> kept;
        const Int64 last = Int64(H.size()) - 1;
        for (Int64 i = 0; i <= maxCols; ++i) kept.push_back(H[static_cast<size_t>(i * last / maxCols)]);
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        H = std::move(kept);
        ti->HRuleRows.clear();  // no longer in step with the boundaries
    }
    NCols = Integer(H.size()) - 1;
    T->Rows()->Reset(Integer(nRows), NCols);
    Above.assign(NCols, {-1, -1});
    for (Integer r = 0; r < Integer(nRows); ++r) PlaceRow(r, ti->Rows[r]);
    ti->Rows.clear();
}

}  // namespace

void TRVRTFReaderProperties::BuildTableGrid(TTableSubDataInfo* ti) {
    const Integer defPara = GetTableParaNo(rtf_al_Left, 0);
    TTableGridBuilder(ti, FRVStyle, GetTableTextStyleNo(defPara), defPara).Build();
}

// ---------------------------------------------------------------- statistics applied

void TTableSubDataInfo::UnifyCellBorderColors() {
    TRVTableItemInfo* t = table.get();
    const bool flat = t->CellBorderStyle() == rvtbColor;
    TRVColor c1 = 0, c2 = 0;
    bool any = false;
    for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c) {
            TRVTableCellData* cell = t->Cells(r, c);
            if (!cell) continue;
            TRVBooleanRect* vb = cell->VisibleBorders();
            if (!(vb->Left() || vb->Top() || vb->Right() || vb->Bottom())) continue;
            if (!cell->BorderColor() && (flat || !cell->BorderLightColor())) continue;
            if (!any) {
                c1 = cell->BorderColor();
                c2 = cell->BorderLightColor();
                any = true;
            } else if (cell->BorderColor() != c1 || (!flat && cell->BorderLightColor() != c2)) {
                return;
            }
        }
    if (!any) return;
    for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c)
            if (TRVTableCellData* cell = t->Cells(r, c)) {
                cell->SetBorderColor(0);
                if (!flat) cell->SetBorderLightColor(0);
            }
    t->SetColor(rvtcCellBorderColor, c1);
    if (!flat) t->SetColor(rvtcCellBorderLightColor, c2);
}

void TTableSubDataInfo::Finalize(TRVStyle* RVStyle, Integer DefTextStyleNo, Integer DefParaNo,
    Integer PageTextWidthTw, bool ExplicitTableWidth, bool AutoHideTableGridLines, bool UseSingleCellPadding) {
    TRVTableItemInfo* t = table.get();
    if (t->RowCount() == 0 || t->ColCount() == 0) return;
    auto tw = [&](Int64 v) {
        return RVStyle->TwipsToUnits(static_cast<Integer>(std::clamp<Int64>(v, INT32_MIN / 2, INT32_MAX / 2)));
    };
    auto emu = [&](Int64 total, Int64 count) {
        return RVStyle->EMUToUnits(RVRoundFloat(double(total) / double(count)));
    };
    // 1. Flat colours.
    if (CellFlatBorder) t->SetCellBorderStyle(rvtbColor);
    if (t->GetColor(rvtcBorderColor) == t->GetColor(rvtcBorderLightColor)) t->SetBorderStyle(rvtbColor);
    // 2. One colour shared by every bordered cell becomes the table's.
    UnifyCellBorderColors();
    // 3. Padding.
    if (UseSingleCellPadding) {
        const Int64 count = Int64(CellHPaddingCount) + CellVPaddingCount;
        t->SetCellPadding(count ? tw(RVRoundFloat(double(CellHPaddingTw + CellVPaddingTw) / double(count))) : 0);
    } else {
        t->SetCellHPadding(CellHPaddingCount ? tw(RVRoundFloat(double(CellHPaddingTw) / CellHPaddingCount)) : 0);
        t->SetCellVPadding(CellVPaddingCount ? tw(RVRoundFloat(double(CellVPaddingTw) / CellVPaddingCount)) : 0);
    }
    // 4. Width.
    if (RodoVudaSpecial)
        t->SetBestWidth(BestWidth < 1 ? BestWidth : tw(BestWidth));
    else if (BestWidth > 0)
        t->SetBestWidth(tw(BestWidth));
    else if (BestWidth < 0)
        t->SetBestWidth(BestWidth / 50);
    else if (ExplicitTableWidth && HRules.size() >= 2)
        t->SetBestWidth(tw(Int64(HRules.back()) - HRules.front()));
    // A table whose edges reach past half as much again as the page's text width (LibreOffice
    // writes the edges of tables sized as a share of the page on a scale of 65534) is the page's
    // whole width; a table sized as a share of the page lays its columns out within that share:
    // cells given in twips (often on a scale wider than the page) become their share of the grid.
    const bool gridOK = HRules.size() >= 2 && HRules.size() == size_t(t->ColCount()) + 1;
    const Int64 grid = gridOK ? Int64(HRules.back()) - HRules.front() : 0;
    if (!RodoVudaSpecial && grid > 0 && PageTextWidthTw > 0 && t->BestWidth() >= 0 &&
        Int64(HRules.back()) * 2 > Int64(PageTextWidthTw) * 3)
        t->SetBestWidth(-100);
    if (!RodoVudaSpecial && grid > 0 && t->BestWidth() < 0) {
        const Integer cols = t->ColCount();
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer c = 0; c < cols; ++c) {
                TRVTableCellData* cell = t->Cells(r, c);
                if (!cell || cell->BestWidth() <= 0) continue;
                const Integer e = std::min(cols, c + std::max<Integer>(cell->ColSpan(), 1));
                const Int64 share = RVRoundFloat(double(Int64(HRules[size_t(e)]) - HRules[size_t(c)]) * 100.0 / double(grid));
                cell->SetBestWidth(-static_cast<TRVHTMLLength>(std::clamp<Int64>(share, 1, 100)));
            }
    }
    // 5. Border widths.
    const bool pixels = RVStyle->Units() == rvstuPixels;
    auto width = [&](Int64 total, Int64 count) -> TRVStyleLength {
        TRVStyleLength w = emu(total, count);
        if (w == 0 && pixels && double(total) / double(count) >= 3175) w = 1;
        return w;
    };
    if (CellBorderCount > 0) t->SetCellBorderWidth(width(CellBorderWidthEMU, CellBorderCount));
    if (BorderCount > 0) t->SetBorderWidth(width(BorderWidthEMU, BorderCount));
    const TRVStyleLength cbw = t->CellBorderWidth();
    const Integer rows = t->RowCount(), cols = t->ColCount();
    // 6. Vertical spacing between cells.
    UseBorderVSpacing = UseBorderVSpacing || UsePrevBottomSpacing;
    if (UseCellVSpacing && rows > 1)
        t->SetCellVSpacing(tw(RVRoundFloat(double(VSpacingTw) / (rows - 1))));
    else
        t->SetCellVSpacing(-cbw);
    // 7, 8. Spacing around the cells, or the outer cell borders as the table's border.
    bool outermost = false;
    Int64 outerW = 0, outerN = 0;
    auto addSide = [&](TRVRTFSide s) {
        outerW += OutermostCellBorderWidthEMU[s];
        outerN += OutermostCellBorderCount[s];
    };
    if (UseBorderVSpacing) {
        t->SetBorderVSpacing(tw(VBorderSpacing1Tw + VBorderSpacing2Tw));
    } else {
        t->SetBorderWidth(0);
        t->SetBorderVSpacing(0);
        outermost = true;
        addSide(rtf_side_Top);
        addSide(rtf_side_Bottom);
        if (OutermostCellBorderCount[rtf_side_Top] && OutermostCellBorderCount[rtf_side_Bottom])
            t->SetBorderWidth(std::max<TRVStyleLength>(0, emu(outerW, outerN) - cbw));
    }
    if (UseHSpacing) {
        t->SetCellHSpacing(tw(RVRoundFloat(double(HSpacingTw) / rows)));
        t->SetBorderHSpacing(t->CellHSpacing());
    } else {
        t->SetCellHSpacing(-cbw);
        t->SetBorderHSpacing(0);
        t->SetBorderVSpacing(0);
        outermost = true;
        addSide(rtf_side_Left);
        addSide(rtf_side_Right);
        if (outerN > 0) t->SetBorderWidth(std::max<TRVStyleLength>(0, emu(outerW, outerN) - cbw));
    }
    // 9. Which sides of the table show a border.
    if (outermost) {
        if (cbw != 0 || (rows * cols > 1 && outerN >= 2 * Int64(rows + cols))) {
            TRVBooleanRect* vb = t->VisibleBorders();
            vb->SetAll(false);
            for (TRVRTFSide s : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom})
                if (OutermostCellBorderCount[s] > 0 &&
                    cbw < emu(OutermostCellBorderWidthEMU[s], OutermostCellBorderCount[s])) {
                    switch (s) {
                    case rtf_side_Left: vb->SetLeft(true); break;
                    case rtf_side_Top: vb->SetTop(true); break;
                    case rtf_side_Right: vb->SetRight(true); break;
                    default: vb->SetBottom(true); break;
                    }
                }
        } else {
            t->SetCellBorderWidth(t->BorderWidth());
            t->SetBorderWidth(0);
        }
        // A border made of what the outermost cells' borders have beyond the others' is drawn
        // in their colour (a grey frame of thicker cell borders stays grey, not the black the
        // table starts with).
        if (const TRVColor c = OutermostCellBorderColorOfAllSides(); c && t->BorderWidth() > 0) {
            t->SetColor(rvtcBorderColor, c);
            t->SetColor(rvtcBorderLightColor, c);
            t->SetBorderStyle(rvtbColor);
        }
    }
    // 10. Cell widths lose the padding and borders around their content.
    const TRVStyleLength cbw2 = t->CellBorderWidth(), hs = t->CellHSpacing();
    TRVStyleLength M = 2 * (t->CellHPadding() + cbw2);
    if (hs < 0) M -= cbw2;
    if (hs > 0 && !Word2000) M += hs;
    TRVStyleLength H = M;
    if (!Word2000 && hs >= 1) H = cols > 1 ? M + hs / 2 : M + hs;
    for (Integer r = 0; r < rows; ++r)
        for (Integer c = 0; c < cols; ++c) {
            TRVTableCellData* cell = t->Cells(r, c);
            if (!cell) continue;
            if (!RodoVudaSpecial && cell->BestWidth() > 0) {
                const bool edge = c == 0 || c + cell->ColSpan() >= cols;
                cell->SetBestWidth(std::max<TRVHTMLLength>(1, cell->BestWidth() - (edge ? H : M)));
            }
            if (cell->ItemCount() == 0) cell->AddNLW(TRVUnicodeString(), DefTextStyleNo, DefParaNo);
        }
    // 11. The table's width includes its border.
    if (t->BestWidth() > 0 && BestWidth > 0 && !RodoVudaSpecial) {
        TRVHTMLLength w = t->BestWidth() + 2 * t->CellBorderWidth();
        if (t->CellHSpacing() < 0) w += TRVHTMLLength(HRules.size()) * t->CellHSpacing();
        t->SetBestWidth(std::max<TRVHTMLLength>(1, w));
    }
    // 12.
    if (AutoHideTableGridLines) {
        TRVTableOptions o = t->Options();
        o.Include(rvtoHideGridLines);
        t->SetOptions(o);
    }
    t->DeleteEmptyRows();
    t->DeleteEmptyCols();
}
