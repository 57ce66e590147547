// Item tests and item lookups that units of several folders share.
#pragma once

#include "document/fmxCRVData.h"
#include "document/fmxRVItem.h"

// A text item: a run of a text style (StyleNo >= 0); other items have negative style numbers.
inline bool IsTextItem(const TCustomRVItemInfo* Item) { return Item->StyleNo >= 0; }

// The target and the extra attributes of the hyperlink of Item (item ItemNo of D) written in
// Format: what the root events answer, or the item's tag without events.
inline void RVJumpTarget(TRVDataRootEvents* Events, TCustomRVData* D, Integer ItemNo, TCustomRVItemInfo* Item,
    TRVSaveFormat Format, TRVUnicodeString& Target, TRVUnicodeString& Extras) {
    if (Events)
        Events->WriteHyperlink(Item->JumpID + D->FirstJumpNo(), D, ItemNo, Format, Target, Extras);
    else
        Target = Item->Tag;
}
