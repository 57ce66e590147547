// Fuzz target: the snapshot of a draw-item list, read over a small document (text, a tab, more
// text and a label; the tab and the label have formatting data of their own). Reading must never
// crash: a damaged snapshot raises an rtl::Exception and leaves the list empty. What was read
// must point at existing items and characters, save, read back and save to the same bytes; the
// floating-box walks and the narrowing of a line around the boxes that were read must end.
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder> to write snapshots of a few
// hand-made layouts into that folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzItems.h"
#include "FuzzLayout.h"
#include "FuzzQt.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxDLines.h"
#include "rtl/Classes.h"

namespace {

using rvfuzz::TFuzzRoot;

struct Fixture {
    TRVStyle Style;
    std::unique_ptr<TFuzzRoot> Doc;
    Fixture() {
        fuzzlayout::AddSampleStyles(Style);
        Doc = std::make_unique<TFuzzRoot>(&Style);
        fuzzlayout::AddSampleItems(Doc.get());
    }
};

std::string SaveBytes(const TRVDrawLines& L, const TRVItemList* Items) {
    rtl::TBytesStream s;
    L.SaveToStream(&s, Items);
    return s.Bytes();
}

TRVFloatingDrawLineInfo* Float(TRVDItemFloatingType Side, TRVCoord L, TRVCoord T, TRVCoord W, TRVCoord H,
    Integer ItemNo) {
    auto* f = new TRVFloatingDrawLineInfo(0, T, 0, 1, ItemNo, false);
    f->FloatType = Side;
    f->FloatLeft = L;
    f->FloatTop = T;
    f->FloatWidth = W;
    f->FloatHeight = H;
    return f;
}

void WriteSeeds() {
    if (!fuzzlayout::WritingSeeds()) return;
    const auto write = fuzzlayout::WriteSeed;
    Fixture fx;
    const TRVItemList* items = fx.Doc->Items();
    {
        TRVDrawLines L;
        write("empty", SaveBytes(L, items));
    }
    {
        // One draw item of each kind; the label's data comes after the last one.
        TRVDrawLines L;
        auto* d0 = new TRVDrawLineInfo(0, 0, 50, 10, 0, true);
        d0->Offs = 1;
        d0->TextLength = 5;
        d0->FromNewPara = true;
        L.Add(d0);
        auto* d1 = new TRVJustifyDrawLineInfo(55, 0, 45, 10, 0, false);
        d1->Offs = 7;
        d1->TextLength = 5;
        d1->SetTextWidth(40);
        d1->SetSpaceCount(1);
        L.Add(d1);
        auto* d2 = new TRVSimpleLineHeightDrawLineInfo(100, 0, 20, 10, 1, false);
        d2->SetExtraSpaceBelow(4);
        L.Add(d2);
        auto* d3 = new TRVComplexLineHeightDrawLineInfo(0, 12, 30, 10, 2, true);
        d3->Offs = 1;
        d3->TextLength = 3;
        d3->SetExtraSpaceAbove(5);
        L.Add(d3);
        L.Add(Float(rvdifRight, 200, 12, 30, 12, 3));
        write("all_kinds", SaveBytes(L, items));
    }
    {
        // Boxes on both sides with lines beside and below them.
        TRVDrawLines L;
        auto* first = new TRVDrawLineInfo(0, 0, 50, 10, 0, true);
        first->Offs = 1;
        first->TextLength = 11;
        L.Add(first);
        L.Add(Float(rvdifLeft, 0, 10, 100, 40, 1));
        L.Add(Float(rvdifRight, 300, 10, 200, 60, 3));
        for (int i = 0; i < 4; ++i) {
            auto* d = new TRVJustifyDrawLineInfo(100, TRVCoord(10 + 12 * i), 200, 12, 4, true);
            d->Offs = 1 + 4 * i;
            d->TextLength = 4;
            d->FloatingAboveUsed = true;
            L.Add(d);
        }
        write("floats", SaveBytes(L, items));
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
    const TRVItemList* items = fx.Doc->Items();
    TRVDrawLines L;
    rtl::TBytesStream in(std::string_view(reinterpret_cast<const char*>(Data), Size));
    try {
        L.LoadFromStream(&in, items);
    } catch (const rtl::Exception&) {
        if (L.Count() != 0) abort();
        return 0;
    }
    // Every draw item belongs to an existing item and covers characters of its text.
    for (Integer i = 0; i < L.Count(); ++i) {
        const TRVDrawLineInfo* d = L.Get(i);
        if (!d || d->ItemNo < 0 || d->ItemNo >= items->Count()) abort();
        if (d->TextLength > 0 && static_cast<Int64>(L.GetString(i, items).size()) != d->TextLength) abort();
        (void)L.GetSubString(i, items, d->TextLength / 2, 3);
        (void)L.GetRightString(i, items, 2);
    }
    // Saved and read back, it saves to the same bytes.
    const std::string once = SaveBytes(L, items);
    TRVDrawLines back;
    rtl::TBytesStream again(once);
    back.LoadFromStream(&again, items);
    if (SaveBytes(back, items) != once) abort();

    // The walks over the boxes that were read, and a line narrowed around them.
    if (L.Count() > 0) {
        const Integer last = L.Count() - 1;
        (void)L.FindFirstFloatingAboveDrawItem(last, 0, 0, false);
        TRVIntegerList crossing;
        L.AssignFloatingAboveDrawItem(last, &crossing);
        for (Integer i = 1; i < crossing.Count(); ++i)
            if (crossing.Get(i - 1) >= crossing.Get(i)) abort();
        for (bool allowDelete : {true, false}) {
            TRVFloatingDrawItems floats;
            floats.FillFloatingCrossingY(L.Get(0)->Top, L.Count(), &L);
            TRVCoord y = L.Get(0)->Top, left = 10, width = 300;
            floats.AdjustLineSize(0, 20, 400, y, left, width, allowDelete, (Size & 1) != 0, (Size & 2) != 0, nullptr);
            if (floats.GetFloatBottom() < 0) abort();
        }
    }
    return 0;
}
