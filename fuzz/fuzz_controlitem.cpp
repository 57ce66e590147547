// Fuzz target: the RVF lines of an embedded control item. The first byte chooses the read type
// (0 text, 1 without the control, 2 binary) and the options (bit 2: ignore unknown controls, bit
// 3: ignore unknown control properties), the second is the header tail; the rest is split at LF
// into the record's lines (the class name second, the control last). Reading must never crash
// nor create a class that is not a registered control; whatever was read must save as a text
// record that reads back and saves to the same bytes.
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
#include "document/fmxRVItemControl.h"
#include "fmx/Controls.h"
#include "rtl/Classes.h"

namespace {

// The document's host control: controls made by the reader live under it.
class TFuzzRoot : public rvfuzz::TFuzzRoot {
public:
    using rvfuzz::TFuzzRoot::TFuzzRoot;
    rtl::TObject* GetParentControl() override { return &Host; }
    fmx::TControl Host;
};

using rvfuzz::DataLines;
using rvfuzz::Lines;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    fmxRVItemControlInitialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 2) return 0;
    const int readType = Data[0] % 3;
    const std::string tail(1, static_cast<char>(Data[1]));
    TRVStyle style;
    TFuzzRoot doc(&style);
    if (Data[0] & 4) doc.Props.RVFOptions.Include(rvfoIgnoreUnknownCtrls);
    if (Data[0] & 8) doc.Props.RVFOptions.Include(rvfoIgnoreUnknownCtrlProperties);
    doc.Props.RVFOptions.Exclude(rvfoSaveBinary);
    doc.Props.RVFOptions.Include(rvfoSaveControlsBody);
    TRVControlItemInfo item(&doc);
    const char* p = tail.c_str();
    bool used = false;
    if (!item.ReadRVFHeaderTail(p, &doc, true, used)) return 0;
    const bool ok = rvfuzz::ReadDataLines(item, &doc, readType,
        Lines(std::string(reinterpret_cast<const char*>(Data) + 2, Size - 2)));
    // Only registered controls are ever created, and they live under the document's host.
    if (item.Control && !rtl::GetClass(item.Control->ClassName())) abort();
    if (!ok) return 0;
    if (item.Shared() && item.Control) item.SetExtraIntProperty(rvepShared, 0);
    const std::string first = rvfuzz::SaveRecord(item, &doc);
    TRVControlItemInfo again(&doc);
    const std::string header = first.substr(0, first.find("\r\n"));
    const char* q = header.c_str();
    // Five fixed fields, then the tag (quoted when set), as the document reader takes them.
    for (int i = 0; i < 5; ++i) {
        TRVRawByteString tok;
        RVParseToken(q, tok);
    }
    TRVTag tag;
    RVParseTagField(q, true, true, 0, tag);
    again.Tag = tag;
    doc.Props.RVFOptions.Include(rvfoIgnoreUnknownCtrls);
    if (!again.ReadRVFHeaderTail(q, &doc, true, used)) abort();
    if (!rvfuzz::ReadDataLines(again, &doc, 0, DataLines(first))) abort();
    if (rvfuzz::SaveRecord(again, &doc) != first) abort();
    return 0;
}
