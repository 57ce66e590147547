// Fuzz target: a table cell's stored properties and extras ("Data" with the cell's RVF document,
// "BackgroundImg", the colours and their opacities, "BackgroundProps" with its nested component
// stream) read from arbitrary bytes into a cell of a table in a document, as the table's
// component stream reader will. A failure that input can cause is a clean failure; afterwards
// the grid must be sound and what the cell writes must read back into a fresh cell and write
// the same bytes again.
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder> to write its seeds there
// (tests/data/fuzz/tablecell/ holds the ones made so).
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

std::string WriteCell(TRVTableCellData* Cell) {
    rtl::TMemoryStream s;
    {
        rtl::TWriter w(&s, 4096);
        w.WriteProperties(Cell);
        w.WriteListEnd();
    }
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

void ReadCell(const std::string& Bytes, TRVTableCellData* Cell) {
    rtl::TMemoryStream s;
    if (!Bytes.empty()) s.WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size()));
    s.SetPosition(0);
    rtl::TReader r(&s, 4096);
    while (!r.EndOfList()) r.ReadProperty(Cell);
}

void WriteSeeds() {
    const char* dir = std::getenv("RV_FUZZ_WRITE_SEEDS");
    if (!dir) return;
    TRVStyle style;
    style.TextStyles()->Add();
    style.ParaStyles()->Add();
    rvfuzz::TFuzzRoot doc(&style);
    TRVTableItemInfo* t = RVCreateTableItem(&doc, 1, 3);
    doc.AddItem(u"", t);
    TRVTableCellData* a = t->GetCells(0, 0);
    a->SetItemTextW(0, u"cell text");
    a->AddNLW(u"second", 0, 0);
    a->SetColor(0x80112233);
    a->SetBorderColor(0xFF445566);
    a->SetBorderLightColor(0x40778899);
    a->SetHint(u"hint");
    a->SetVAlign(rvcBottom);
    a->SetBestWidth(-50);
    TRVTableCellData* b = t->GetCells(0, 1);
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(2, 2, true, 0xFF00FF00);
    b->SetBackgroundImage(pic.get());
    b->SetBackgroundStyle(rvbsCentered);
    TRVTableCellData* c = t->GetCells(0, 2);
    c->SetRotation(rvrot90);
    c->SetCellOptions({rvtcoReverseLineOrder});
    c->VisibleBorders()->SetValues(false, true, false, true);
    int n = 0;
    for (TRVTableCellData* cell : {a, b, c}) {
        std::ofstream f(std::string(dir) + "/seed" + std::to_string(n++), std::ios::binary);
        const std::string bytes = WriteCell(cell);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TRVStyle style;
    style.TextStyles()->Add();
    style.ParaStyles()->Add();
    rvfuzz::TFuzzRoot doc(&style);
    TRVTableItemInfo* t = RVCreateTableItem(&doc, 1, 2);
    doc.AddItem(u"", t);
    TRVTableCellData* cell = t->GetCells(0, 0);
    try {
        ReadCell(std::string(reinterpret_cast<const char*>(Data), Size), cell);
    } catch (...) {
        rtl::InputFailureOnly(rtl::ifxListErrors);
    }
    if (!RVCheckTableGrid(t->Rows()).empty()) abort();
    // What was read writes bytes that read back and write the same bytes.
    const std::string once = WriteCell(cell);
    TRVTableCellData* other = t->GetCells(0, 1);
    ReadCell(once, other);
    if (WriteCell(other) != once) abort();
    return 0;
}
