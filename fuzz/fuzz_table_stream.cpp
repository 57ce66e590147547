// Fuzz target: a table's component stream read into an existing table with LoadFromStreamEx,
// the path by which tables are joined and copied. The first byte chooses the start row and
// column (bits 0-1 and 2-3) and whether the table may be rebuilt (bit 4); the rest is the
// stream. The target is a 3 x 3 table with a merged cell and some content. A failure that input
// can cause is a clean failure; afterwards the grid must be sound, what the table writes must
// read back into a fresh table, and what that one writes must read back to the same bytes.
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder> to write its seeds there
// (tests/data/fuzz/table_stream/ holds the ones made so).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzItems.h"
#include "FuzzQt.h"
#include "foundation/fmxRVGrHandler.h"
#include "rtl/Failures.h"
#include "rtl/Persistence.h"
#include "tables/fmxRVTable.h"

namespace {

// The table class of -60, so that tables nested in cells are read as tables.
void RegisterTables() {
    static const bool done = [] {
        fmxRVTableInitialization();
        return true;
    }();
    (void)done;
}

std::string Write(TRVTableItemInfo* Table) {
    rtl::TBytesStream s;
    Table->SaveToStream(&s);
    return s.Bytes();
}

TRVTableItemInfo* MakeTarget(TCustomRVData* Doc) {
    TRVTableItemInfo* t = RVCreateTableItem(Doc, 3, 3);
    Doc->AddItem(u"", t);
    t->MergeCells(0, 1, 2, 2, true, false);
    t->Cells(0, 0)->SetItemTextW(0, u"kept");
    return t;
}

void WriteSeeds() {
    const char* dir = std::getenv("RV_FUZZ_WRITE_SEEDS");
    if (!dir) return;
    TRVStyle style;
    style.TextStyles()->Add();
    style.ParaStyles()->Add();
    rvfuzz::TFuzzRoot doc(&style);
    auto seed = [&](const std::string& Name, Byte Flag, TRVTableItemInfo* T) {
        std::ofstream f(std::string(dir) + "/" + Name, std::ios::binary);
        f.put(static_cast<char>(Flag));
        const std::string bytes = Write(T);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    // A merged 2 x 2 table, whole (rebuilding) and joined at row 1.
    TRVTableItemInfo* a = RVCreateTableItem(&doc, 2, 2);
    doc.AddItem(u"", a);
    a->MergeCells(0, 0, 2, 1, true, false);
    seed("merged", 0x10, a);
    seed("merged_join", 0x01, a);
    // Colours, row lists, cell properties and a picture.
    TRVTableItemInfo* b = RVCreateTableItem(&doc, 2, 3);
    doc.AddItem(u"", b);
    b->SetColor(rvtcOddRowsColor, 0x80FF0000u);
    b->SetColor(rvtcBorderColor, 0);
    b->SetCellHPadding(3);
    b->Rows()->Get(1)->SetVAlign(rvcBottom);
    b->Rows()->Get(0)->SetKeepTogether(true);
    b->Cells(0, 0)->SetColor(0x40123456u);
    b->Cells(0, 1)->SetHint(u"h\u00E9\u4E2D");
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(2, 2, true, 0xFF00FF00);
    b->Cells(0, 2)->SetBackgroundImage(pic.get());
    b->Cells(0, 2)->SetBackgroundStyle(rvbsCentered);
    seed("properties", 0x10, b);
    seed("properties_join", 0x04, b);
    // A nested table in a cell.
    TRVTableItemInfo* c = RVCreateTableItem(&doc, 1, 2);
    doc.AddItem(u"", c);
    TRVTableCellData* host = c->Cells(0, 1);
    host->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 1);
    host->AddItem(u"", inner);
    inner->Cells(1, 0)->SetItemTextW(0, u"inner");
    seed("nested", 0x10, c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    RegisterTables();
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    RegisterTables();
    const Byte flag = Data[0];
    TRVStyle style;
    style.TextStyles()->Add();
    style.ParaStyles()->Add();
    rvfuzz::TFuzzRoot doc(&style);
    TRVTableItemInfo* t = MakeTarget(&doc);
    bool ok = true;
    try {
        rtl::TBytesStream s(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
        t->LoadFromStreamEx(&s, flag & 3, (flag >> 2) & 3, (flag & 0x10) != 0);
    } catch (...) {
        rtl::InputFailureOnly(rtl::ifxListErrors);
        ok = false;
    }
    if (!RVCheckTableGrid(t->Rows()).empty()) abort();
    if (t->StreamSaveInfo()) abort();
    (void)ok;
    // What the table holds now writes bytes that read back; from there on reading and writing
    // is a fixed point. (Not from the first write: an empty separator, of this table or of one
    // nested in a cell, is left out of the stream, and a fresh table starts with CR LF.)
    const std::string once = Write(t);
    auto readBack = [&](const std::string& Bytes) {
        TRVTableItemInfo* other = RVCreateTableItem(&doc, 1, 1);
        doc.AddItem(u"", other);
        rtl::TBytesStream in(Bytes);
        other->LoadFromStream(&in);
        if (!RVCheckTableGrid(other->Rows()).empty()) abort();
        return Write(other);
    };
    const std::string twice = readBack(once);
    if (readBack(twice) != twice) abort();
    return 0;
}
