// Fuzz target: the formatting snapshot of a small formatted document (text, a tab, more text and
// a label; the tab and the label have formatting data of their own). Reading must never crash:
// a damaged snapshot raises an rtl::Exception and leaves the document unformatted. What was
// read must have a last formatted item among the items, finite sizes and draw items of existing
// items; written and read back it writes the same bytes, and writing keeps the selection.
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder> to write snapshots of a few
// hand-made layouts into that folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzLayout.h"
#include "FuzzQt.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVLabelItem.h"
#include "layout/fmxCRVFData.h"
#include "rtl/Classes.h"

namespace {

using fuzzlayout::Check;
using TDoc = fuzzlayout::TDoc;

struct Fixture {
    TRVStyle Style;
    std::unique_ptr<TDoc> Doc;
    Fixture() {
        fuzzlayout::AddSampleStyles(Style);
        Doc = std::make_unique<TDoc>(&Style);
        fuzzlayout::AddSampleItems(Doc.get());
    }
};

std::string SaveBytes(TDoc& Doc) {
    rtl::TBytesStream s;
    Doc.SaveFormattingToStream(&s);
    return s.Bytes();
}

TRVDrawLineInfo* Line(TRVCoord Left, TRVCoord Top, TRVCoord Width, Integer ItemNo, Integer Offs, Integer Len,
    bool NewLine) {
    auto* d = new TRVDrawLineInfo(Left, Top, Width, 10, ItemNo, NewLine);
    d->Offs = Offs;
    d->TextLength = Len;
    return d;
}

// Sets the draw items and the header by hand, each item's DrawItemNo to its first draw item.
void Lay(TDoc& Doc, Integer Last, TRVCoord Width, TRVCoord Height, TRVCoord TextWidth) {
    for (Integer i = 0; i < Doc.ItemCount(); ++i) Doc.GetItem(i)->DrawItemNo = -1;
    for (Integer i = Doc.DrawItems->Count() - 1; i >= 0; --i) {
        const Integer no = Doc.DrawItems->Get(i)->ItemNo;
        Doc.GetItem(no)->DrawItemNo = i;
    }
    Doc.LastItemFormatted = Last;
    Doc.DocumentWidth = Width;
    Doc.DocumentHeight = Height;
    Doc.TextWidth = TextWidth;
}

void WriteSeeds() {
    if (!fuzzlayout::WritingSeeds()) return;
    const auto write = fuzzlayout::WriteSeed;
    {
        Fixture fx;
        write("unformatted", SaveBytes(*fx.Doc));
    }
    {
        Fixture fx;
        TRVDrawLines* L = fx.Doc->DrawItems.get();
        L->Add(Line(0, 0, 110, 0, 1, 11, true));
        L->Add(Line(110, 0, 20, 1, 0, 0, false));
        L->Add(Line(130, 0, 30, 2, 1, 3, false));
        L->Add(Line(160, 0, 20, 3, 0, 0, false));
        L->Add(Line(0, 10, 160, 4, 1, 16, true));
        Lay(*fx.Doc, 4, 300, 20, 300);
        write("formatted", SaveBytes(*fx.Doc));
    }
    {
        // Formatted up to item 2 only, the text wrapped in two lines.
        Fixture fx;
        TRVDrawLines* L = fx.Doc->DrawItems.get();
        L->Add(Line(0, 0, 60, 0, 1, 6, true));
        L->Add(Line(0, 10, 50, 0, 7, 5, true));
        L->Add(Line(50, 10, 20, 1, 0, 0, false));
        L->Add(Line(70, 10, 30, 2, 1, 3, false));
        Lay(*fx.Doc, 2, 100.5f, 20, 100);
        write("partial", SaveBytes(*fx.Doc));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    fmxRVItemBreaksInitialization();
    fmxRVLabelItemInitialization();
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    Fixture fx;
    TDoc& doc = *fx.Doc;
    rtl::TBytesStream in(std::string_view(reinterpret_cast<const char*>(Data), Size));
    try {
        doc.LoadFormattingFromStream(&in);
    } catch (const rtl::Exception&) {
        Check(doc.DrawItems->Count() == 0 && doc.LastItemFormatted == -1 && doc.DocumentHeight == 0);
        return 0;
    }
    Check(doc.LastItemFormatted >= -1 && doc.LastItemFormatted < doc.ItemCount());
    Check(std::isfinite(doc.DocumentWidth) && std::isfinite(doc.DocumentHeight) && std::isfinite(doc.TextWidth));
    for (Integer i = 0; i < doc.DrawItems->Count(); ++i) {
        const TRVDrawLineInfo* d = doc.DrawItems->Get(i);
        Check(d && d->ItemNo >= 0 && d->ItemNo < doc.ItemCount());
    }
    // Written and read back into a fresh document with the same items, the same bytes; writing
    // leaves the selection as it was.
    doc.FSelStartNo = 4;
    doc.FSelStartOffs = 3;
    doc.FSelEndNo = 0;
    doc.FSelEndOffs = 2;
    const std::string once = SaveBytes(doc);
    Check(doc.FSelStartNo == 4 && doc.FSelStartOffs == 3 && doc.FSelEndNo == 0 && doc.FSelEndOffs == 2);
    Fixture other;
    rtl::TBytesStream again(once);
    other.Doc->LoadFormattingFromStream(&again);
    Check(SaveBytes(*other.Doc) == once);
    return 0;
}
