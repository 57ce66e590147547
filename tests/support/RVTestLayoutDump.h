// A plain-text dump of the draw items of a formatted document, for layout tests.
//
// One line per draw item:
//     L<line> [<no>] item <ItemNo> <Offs>+<TextLength> (<Left>,<Top> <Width>x<Height>)[ flags]
// The line number "L0", "L1", ... appears on the draw item that starts a line (FromNewLine);
// a draw item that continues the line is indented to the same column instead. Numbers are
// written shortest (10, 12.5). Flags, in this order: "para" (FromNewPara), "floatabove"
// (FloatingAboveUsed), "t<code>" for a type code other than 0, "below <ExtraSpaceBelow>" and
// "above <ExtraSpaceAbove>" when not 0, "float (<l>,<t> <w>x<h>)" for a floating box.
// Example:
//     L0 [0] item 0 1+6 (0,0 60x10) para
//        [1] item 1 0+0 (60,0 20x10)
//     L1 [2] item 0 7+5 (0,10 50x10)
// A table's draw item is followed by its layout, indented: "table <W>x<H>", "cols" and "rows"
// with <start>+<size> of each column and row, then per cell "cell <row>,<col> (<left>,<top>
// <width>x<height>)" (" span <cols>x<rows>" for a merged cell) with the cell's own draw items
// indented below it (nested tables recurse).
#pragma once

#include <string>

#include "layout/fmxCRVFData.h"

namespace rvtest {

std::string DumpDrawItems(TCustomRVFormattedData* RVData);
// The same for the draw items First..Last only (line numbers still count from draw item 0).
std::string DumpDrawItems(TCustomRVFormattedData* RVData, Integer First, Integer Last);

}  // namespace rvtest
