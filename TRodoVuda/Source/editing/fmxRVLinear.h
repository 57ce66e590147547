// Linear positions: the caret and the selection of an editor as plain character offsets counted
// over the whole document, nested documents (table cells) included, the way a plain-text view of
// the document counts them. Every line start counts as a line break of LineBreakLen units; a
// negative LineBreakLen means 2 (a carriage return and a line feed).
//
// Counting, with B the line-break length: an item adds B when it starts a new line (a paragraph,
// or after a line break), then the characters of its text, 1 for another item, or, for an item
// with sub-documents, the lengths of its sub-documents (each starting with its own B) and B for
// the line end after the item. Position 0 is before the first character: the break before the
// document's first line is not counted.
#pragma once

#include "rtl/Types.h"

class TCustomRVData;
class TCustomRodoVudaEdit;

// The linear length of item ItemNo of RVData (0 for an item that does not exist).
Integer RVGetLinearItemLength(TCustomRVData* RVData, Integer ItemNo, Integer LineBreakLen = 2);
// The sum of the lengths of RVData's items (its first item's leading break included).
Integer RVGetLinearDocumentLength(TCustomRVData* RVData, Integer LineBreakLen = 2);
// Adds to Pos the linear length before the position (ItemNo, Offset) of document Target, scanning
// RVData and, through its items, its sub-documents; true when Target was met (Pos then holds the
// position, the first line's break included). Text offsets count from 1; for another item
// Offset 0 is before it and 1 after it.
bool RVGetLinearPosOf(TCustomRVData* RVData, TCustomRVData* Target, Integer ItemNo, Integer Offset,
    Integer LineBreakLen, Integer& Pos);
// The linear position of (ItemNo, Offset) of Target inside the document RootRVData; -1 when
// Target is not RootRVData nor one of its sub-documents, or ItemNo is not one of its items.
Integer RVGetLinearPos(TCustomRVData* RootRVData, TCustomRVData* Target, Integer ItemNo, Integer Offset,
    Integer LineBreakLen = 2);
// Looks for the position that lies Remaining units further, scanning RVData's items and
// sub-documents; Remaining decreases on the way. True when found: the document, the item and
// the offset in it (within the item's first and last offsets).
bool RVFindLinearPos(TCustomRVData* RVData, Integer& Remaining, Integer LineBreakLen, TCustomRVData*& FoundRVData,
    Integer& ItemNo, Integer& Offset);
// The document position of linear position Pos of RootRVData; false when Pos lies outside it.
// A position on the break between two lines resolves to the start of the following line.
bool RVFindLinearPosFromRoot(TCustomRVData* RootRVData, Integer Pos, Integer LineBreakLen, TCustomRVData*& FoundRVData,
    Integer& ItemNo, Integer& Offset);

// The linear position of the caret of the innermost active editor of Editor, in Editor's
// document; 0 when that editor has no current item.
Integer RVGetLinearCaretPos(TCustomRodoVudaEdit* Editor, Integer LineBreakLen = 2);
// Puts the caret at linear position Pos (starting the cell editor of a cell); nothing when Pos
// lies outside the document.
void RVSetLinearCaretPos(TCustomRodoVudaEdit* Editor, Integer Pos, Integer LineBreakLen = 2);
// The selection of the innermost chosen document as a start and a length (negative for a
// selection made backwards); both 0 without a selection.
void RVGetLinearSelection(TCustomRodoVudaEdit* Editor, Integer& SelStart, Integer& SelLength, Integer LineBreakLen = 2);
// Selects from SelStart to SelStart + SelLength; nothing unless both lie in the same document
// (the same cell).
void RVSetLinearSelection(TCustomRodoVudaEdit* Editor, Integer SelStart, Integer SelLength, Integer LineBreakLen = 2);
