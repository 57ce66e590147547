// Fuzz target: the RVF lines of a picture item. The first byte chooses the read type (0 text,
// 1 without the picture, 2 binary), the second the header tail; the rest is split at LF into the
// record's lines (the last one being the picture). Reading must never crash; whatever was read
// must save as a text record that reads back and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzItems.h"
#include "FuzzQt.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGrHandler.h"
#include "rtl/Classes.h"

namespace {

using rvfuzz::Lines;
using rvfuzz::DataLines;
using rvfuzz::TFuzzRoot;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    fmxRVItemGraphicInitialization();
    RVRegisterSvgGraphicClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 2) return 0;
    const int readType = Data[0] % 3;
    const std::string tail(1, static_cast<char>(Data[1]));
    TRVStyle style;
    TFuzzRoot doc(&style);
    doc.Props.RVFOptions.Include(rvfoIgnoreUnknownPicFmt);
    doc.Props.RVFOptions.Exclude(rvfoSaveBinary);
    TRVGraphicItemInfo item(&doc);
    const char* p = tail.c_str();
    bool used = false;
    if (!item.ReadRVFHeaderTail(p, &doc, true, used)) return 0;
    if (!rvfuzz::ReadDataLines(item, &doc, readType,
        Lines(std::string(reinterpret_cast<const char*>(Data) + 2, Size - 2)))) return 0;
    // What was read saves and reads back to the same record.
    const std::string first = rvfuzz::SaveRecord(item, &doc);
    TRVGraphicItemInfo again(&doc);
    const std::string header = first.substr(0, first.find("\r\n"));
    // The document reader gives the item the header's tag (a "tag=" line may have set it).
    TRVTag tag;
    const std::string savedTail = rvfuzz::HeaderTail(header, nullptr, &tag);
    again.Tag = tag;
    const char* q = savedTail.c_str();
    if (!again.ReadRVFHeaderTail(q, &doc, true, used)) abort();
    if (!rvfuzz::ReadDataLines(again, &doc, 0, DataLines(first))) abort();
    if (rvfuzz::SaveRecord(again, &doc) != first) abort();
    return 0;
}
