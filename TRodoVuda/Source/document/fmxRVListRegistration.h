// Numbered items (list markers, sequence fields such as note numbers) that enter a document in
// bulk: what readers and builders call once such items stand in their document. The RVF reader,
// the RTF and DOCX import builder and the HTML loader share these; they are defined in
// fmxCRVDataLists.cpp.
//
// The cells of a table being built keep no numbering (a table that stands in no document has no
// lists to join), so the numbered items read into them join nothing; and a list marker whose
// earlier marker is not registered stays out of the list too, so every list after such a table
// would show no numbers either. Once the table is placed, its items join their document's lists
// in document order.
#pragma once

#include <functional>

#include "foundation/fmxRVTypes.h"

class TCustomRVData;
class TCustomRVItemInfo;
class TRVSeqList;

// Calls Visit(Doc, ItemNo, Item) for every item of Data's items First..Last-1 and of their
// sub-documents, in document order, that is not text and holds no documents itself (fields,
// list markers, pictures, ...). The first sub-document of an item is walked first; an item that
// answers a document again ends its list of documents there; a cell edited in place is walked
// in its editor's document. Enter, when given, is asked about Data's own items that are not text:
// one it answers false for is passed over with its documents. False when the walk was cut short:
// documents nested more than 10,000 deep, which only a document that holds itself reaches (the
// deeper documents are not walked).
bool RVForEachLeafItemInOrder(TCustomRVData* Data, Integer First, Integer Last,
                              const std::function<void(TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* Item)>& Visit,
                              const std::function<bool(const TCustomRVItemInfo* Item)>& Enter = {});

// Registers the list markers of Data's items First..Last-1 and of their sub-documents that no
// list holds yet, in document order (each after the one before it): the markers of a table just
// placed at First (Last = First + 1), or of the items a read appended. OtherLeaf, when given, is
// called for every other item of the same walk (RVForEachLeafItemInOrder), so that a caller with
// more to do for the placed items walks them once.
void RVAddMarkersOfRangeInList(TCustomRVData* Data, Integer First, Integer Last,
    const std::function<void(TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* Item)>& OtherLeaf = {});

// Sequence fields entering a document while a read runs. The read names the list whose new
// fields wait (RVSetDeferredSeqList, which answers the list named before); AddSeqInList leaves
// such fields out, and the read adds them at its end with RVAddSeqFieldsInList: the fields of
// items First..Last-1 of Data and of their sub-documents, in document order, after the nearest
// earlier field of the list, numbered once. A long read thus needs no search back from every
// field, and fields in the cells of a table that is not placed yet land in their place.
// MayHold, when given, is asked about Data's own items First..Last-1 that are not text: an item
// it answers false for holds no such field, nor do its documents, which are not walked.
TRVSeqList* RVDeferredSeqList();
TRVSeqList* RVSetDeferredSeqList(TRVSeqList* List);
void RVAddSeqFieldsInList(TCustomRVData* Data, Integer First, Integer Last,
                          const std::function<bool(const TCustomRVItemInfo* Item)>& MayHold = {});
