// Item tests and item lookups that units of several folders share.
#pragma once

#include "document/fmxCRVData.h"
#include "document/fmxRVItem.h"
#include "foundation/fmxRVFileFuncs.h"
#include "style/fmxRVRTFSave.h"

// A text item: a run of a text style (StyleNo >= 0); other items have negative style numbers.
// A null item is none.
inline bool IsTextItem(const TCustomRVItemInfo* Item) { return Item && Item->StyleNo >= 0; }

// A list marker item; a null item is none.
inline bool IsListMarkerItem(const TCustomRVItemInfo* Item) { return Item && Item->StyleNo == rvsListMarker; }

// ItemNo numbers an item of RVData (false without a document).
inline bool IsValidItemNo(TCustomRVData* RVData, Integer ItemNo) {
    return RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount();
}

// The target and the extra attributes of the hyperlink of Item (item ItemNo of D) written in
// Format: what the root events answer, or without events the address the item's tag leads to
// (RVLinkTargetURL, as the events answer without a handler).
inline void RVJumpTarget(TRVDataRootEvents* Events, TCustomRVData* D, Integer ItemNo, TCustomRVItemInfo* Item,
    TRVSaveFormat Format, TRVUnicodeString& Target, TRVUnicodeString& Extras) {
    if (Events)
        Events->WriteHyperlink(Item->JumpID + D->FirstJumpNo(), D, ItemNo, Format, Target, Extras);
    else
        Target = RVLinkTargetURL(Item->Tag);
}

// The hyperlink of Item (item ItemNo of D) as written in Format (RTF, DOCX): its address, its
// extra attributes, and the bookmark after "#" split off and given the name it is written with:
// from Names for a bookmark of this document, the plain made name for one of another document
// (one with an address) or when the save keeps no names.
void RVHyperlinkAddressAndBookmark(TRVDataRootEvents* Events, TCustomRVData* D, Integer ItemNo,
    TCustomRVItemInfo* Item, TRVSaveFormat Format, TRVBookmarkNameMap* Names, String& Address, String& Bookmark,
    TRVUnicodeString& Extras);
