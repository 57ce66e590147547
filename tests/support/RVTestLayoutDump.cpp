/*
 * Turns formatted draw items into text, so that a layout can be compared as a string. Two
 * functions call each other: DumpDrawItems writes one line per draw item and, for a table, asks
 * DumpTable for the block below it, which in turn calls DumpDrawItems for every cell. Each returns
 * a finished block that its caller indents, so no nesting depth is passed down. The document is
 * only read.
 */
#include "support/RVTestLayoutDump.h"

#include "support/RVTestGraphicInterface.h"
#include "tables/fmxRVTable.h"

namespace rvtest {

namespace {

// Indents every line of Text by Pad.
std::string Indented(const std::string& Text, const std::string& Pad) {
    // Text that ends in a line break gets no extra padded line, because the loop stops once a
    // reaches the end; a last line without a break is given one.
    std::string out;
    size_t a = 0;
    while (a < Text.size()) {
        const size_t b = Text.find('\n', a);
        out += Pad + Text.substr(a, b - a) + "\n";
        if (b == std::string::npos) break;
        a = b + 1;
    }
    return out;
}

// The layout of a table below its draw item: its size, the column and row starts with their
// widths and heights, then every cell's rectangle (relative to the table) with the cell's own
// draw items below it.
std::string DumpTable(TRVTableItemInfo* T) {
    const TRVTableItemFormattingInfo* f = T->GetFormattingInfo();
    std::string out = "table " + RVTestNum(f->FWidth) + "x" + RVTestNum(f->FHeight) + "\ncols";
    // The two lists are walked together and the shorter one ends the loop, so neither is indexed
    // past its end.
    for (Integer i = 0; i < f->ColStarts.Count() && i < f->ColWidths.Count(); ++i)
        out += " " + RVTestNum(f->ColStarts[i]) + "+" + RVTestNum(f->ColWidths[i]);
    out += "\nrows";
    for (Integer i = 0; i < f->RowStarts.Count() && i < f->RowHeights.Count(); ++i)
        out += " " + RVTestNum(f->RowStarts[i]) + "+" + RVTestNum(f->RowHeights[i]);
    out += "\n";
    for (Integer r = 0; r < T->RowCount(); ++r)
        for (Integer c = 0; c < T->ColCount(); ++c) {
            TRVTableCellData* cell = T->GetCells(r, c);
            // A grid position without a cell of its own gives no output line.
            if (!cell) continue;
            out += "cell " + std::to_string(r) + "," + std::to_string(c) + " (" + RVTestNum(cell->Left()) + "," +
                   RVTestNum(cell->Top()) + " " + RVTestNum(cell->Width()) + "x" + RVTestNum(cell->Height()) + ")";
            if (cell->RowSpan() > 1 || cell->ColSpan() > 1)
                out += " span " + std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan());
            out += "\n" + Indented(DumpDrawItems(cell), "  ");
        }
    return out;
}

}  // namespace

std::string DumpDrawItems(TCustomRVFormattedData* RVData) {
    return DumpDrawItems(RVData, 0, RVData->DrawItems ? RVData->DrawItems->Count() - 1 : -1);
}

std::string DumpDrawItems(TCustomRVFormattedData* RVData, Integer First, Integer Last) {
    std::string out;
    if (!RVData->DrawItems) return out;
    Integer line = -1;
    // The walk starts at 0 even when First is larger, because the line number comes from counting
    // the line starts on the way. If items 0 and 2 start lines, a dump from First = 2 begins with
    // L1. A Last beyond the list is cut off by the Count check.
    for (Integer i = 0; i <= Last && i < RVData->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = RVData->DrawItems->Get(i);
        if (d->FromNewLine || line < 0) ++line;
        if (i < First) continue;
        std::string head = "L" + std::to_string(line);
        // Blanks as long as the label keep the columns aligned: after "L12" they are three.
        if (!d->FromNewLine) head = std::string(head.size(), ' ');
        out += head + " [" + std::to_string(i) + "] item " + std::to_string(d->ItemNo) + " " +
               std::to_string(d->Offs) + "+" + std::to_string(d->TextLength) + " (" + RVTestNum(d->Left) + "," +
               RVTestNum(d->Top) + " " + RVTestNum(d->Width) + "x" + RVTestNum(d->Height) + ")";
        if (d->FromNewPara) out += " para";
        if (d->FloatingAboveUsed) out += " floatabove";
        if (d->GetTypeCode() != 0) out += " t" + std::to_string(d->GetTypeCode());
        if (d->GetExtraSpaceBelow() != 0) out += " below " + RVTestNum(d->GetExtraSpaceBelow());
        if (d->GetExtraSpaceAbove() != 0) out += " above " + RVTestNum(d->GetExtraSpaceAbove());
        if (d->GetTypeCode() == 4)
            out += " float (" + RVTestNum(d->GetObjectLeft()) + "," + RVTestNum(d->GetObjectTop()) + " " +
                   RVTestNum(d->GetObjectWidth()) + "x" + RVTestNum(d->GetObjectHeight()) + ")";
        out += "\n";
        // A table shows its layout and its cells below its draw item.
        if (d->ItemNo >= 0 && d->ItemNo < RVData->ItemCount())
            if (auto* table = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(d->ItemNo)))
                out += Indented(DumpTable(table), "    ");
    }
    return out;
}

}  // namespace rvtest
