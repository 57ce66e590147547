// Text routines of the document container that the writers share: the Unicode error and the
// split of hyperlink targets.
#include "document/fmxCRVData.h"
#include "document/fmxRVItemFuncs.h"

#include "foundation/fmxRVInputError.h"
#include "foundation/fmxRVStrFuncs.h"

void RVRaiseUnicodeError() { throw ERodoVudaInputError("Can't perform Unicode operation"); }

void RVCheckEvenByteCount(Int64 Count) {
    if (Count % 2 != 0) RVRaiseUnicodeError();
}

void RVSplitTargetAndBookmark(String& Target, String& Bookmark) {
    Bookmark.clear();
    if (!Target.empty() && Target[0] == u'#') {
        Bookmark = Target.substr(1);
        Target.clear();
        return;
    }
    // One pass: the part before each "#" runs from the previous "#"; the first part that holds
    // a dot ends the address.
    bool dotInPart = false;
    for (size_t i = 0; i < Target.size(); ++i) {
        if (Target[i] == u'.') {
            dotInPart = true;
        } else if (Target[i] == u'#') {
            if (dotInPart) {
                Bookmark = Target.substr(i + 1);
                Target.resize(i);
                return;
            }
            dotInPart = false;
        }
    }
}

void RVHyperlinkAddressAndBookmark(TRVDataRootEvents* Events, TCustomRVData* D, Integer ItemNo,
    TCustomRVItemInfo* Item, TRVSaveFormat Format, TRVBookmarkNameMap* Names, String& Address, String& Bookmark,
    TRVUnicodeString& Extras) {
    TRVUnicodeString target;
    RVJumpTarget(Events, D, ItemNo, Item, Format, target, Extras);
    Address = target;
    Bookmark.clear();
    RVSplitTargetAndBookmark(Address, Bookmark);
    if (!Bookmark.empty())
        Bookmark = Address.empty() && Names ? Names->Get(Bookmark) : RVMakeBookmarkName(Bookmark);
}
