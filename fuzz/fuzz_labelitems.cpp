// Fuzz target: the RVF records of labels and sequence fields, and a label's stored formatting.
// The first byte chooses the kind; the first LF-separated line is the header tail, the others the
// record's data lines. Reading must never crash; whatever was read must save as a record that
// reads back and saves to the same bytes, and a sequence field must number itself (its format
// pattern goes through the checked formatter) and write its RTF, DOCX and HTML forms. The bytes
// after the first line are also read as stored formatting, which must save and load back to the
// same bytes.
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
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSavingData.h"
#include "rtl/Classes.h"

namespace {

using rvfuzz::Lines;
using rvfuzz::TFuzzRoot;

// The shared reader; a malformed number fails the record, as in the document reader.
bool ReadRecordOrFail(TCustomRVItemInfo& Item, TCustomRVData* Doc, const std::string& Tail,
    const std::vector<std::string>& L, Integer ReadType = 0) {
    try {
        return rvfuzz::ReadRecord(Item, Doc, Tail, L, ReadType);
    } catch (const rtl::Exception&) {
        return false;
    }
}

// The tail (after the six fixed header fields) and the data lines of a saved record.
void SplitRecord(const std::string& rec, std::string& Tail, std::vector<std::string>& L) {
    const std::string header = rec.substr(0, rec.find("\r\n"));
    Tail = rvfuzz::HeaderTail(header);
    L = rvfuzz::DataLines(rec);
}

std::unique_ptr<TRVLabelItemInfo> Make(bool Seq, TCustomRVData* Doc) {
    if (Seq) return std::make_unique<TRVSeqItemInfo>(Doc);
    return std::make_unique<TRVLabelItemInfo>(Doc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    fmxRVLabelItemInitialization();
    fmxRVSeqItemInitialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    const bool seq = (Data[0] & 1) != 0;
    TRVStyle style;
    style.TextStyles()->Add();
    style.TextStyles()->Add()->SetStyleName(u"Second");
    style.ParaStyles()->Add();
    TFuzzRoot doc(&style);
    doc.Props.RVFOptions.Exclude(rvfoSaveBinary);
    if (Data[0] & 2) doc.Props.RVFOptions.Include(rvfoUseStyleNames);
    std::vector<std::string> lines = Lines(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
    const std::string tail = lines.front();
    lines.erase(lines.begin());

    // Stored formatting.
    {
        const size_t off = std::min(Size, tail.size() + 2);
        rtl::TBytesStream fs(std::string(reinterpret_cast<const char*>(Data) + off, Size - off));
        TRVLabelItemInfo label(&doc);
        if (label.LoadFormattingFromStream(&fs)) {
            rtl::TBytesStream out;
            label.SaveFormattingToStream(&out);
            TRVLabelItemInfo back(&doc);
            rtl::TBytesStream in(out.Bytes().substr(4));
            if (!back.LoadFormattingFromStream(&in)) abort();
            rtl::TBytesStream out2;
            back.SaveFormattingToStream(&out2);
            if (out2.Bytes() != out.Bytes()) abort();
        }
    }

    std::unique_ptr<TRVLabelItemInfo> item = Make(seq, &doc);
    if (!ReadRecordOrFail(*item, &doc, tail, lines)) return 0;
    const std::string first = rvfuzz::SaveRecord(*item, &doc);
    std::string tail2;
    std::vector<std::string> lines2;
    SplitRecord(first, tail2, lines2);
    std::unique_ptr<TRVLabelItemInfo> again = Make(seq, &doc);
    if (!ReadRecordOrFail(*again, &doc, tail2, lines2)) abort();
    if (rvfuzz::SaveRecord(*again, &doc) != first) abort();

    // Numbering and the export forms of what was read.
    if (auto* s = dynamic_cast<TRVSeqItemInfo*>(item.get())) {
        TRVSeqItemInfo other(&doc, s->SeqName, rvseqUpperRoman, 0, 0, false);
        TRVSeqList list;
        list.InsertAfter(s, nullptr);
        list.InsertAfter(&other, s);
        list.RecalcCounters(0, &style, true);
        list.RecalcDisplayStrings(&style);
        rtl::TBytesStream out;
        s->SaveRTF(&out, &doc, 0, 0, nullptr, 0, false);
        s->SaveOOXMLBeforeRun(&out, &doc, 0, nullptr, false);
        s->SaveOOXML(&out, &doc, 0, nullptr, false);
        s->SaveOOXMLAfterRun(&out, &doc, 0, nullptr, false);
        list.Clear();
    }
    rtl::TBytesStream out;
    TRVHTMLSavingData sd;
    item->SaveRTF(&out, &doc, 0, 0, nullptr, 0, false);
    item->SaveToHTML(&out, &doc, 0, {}, &sd);
    item->GetAdditionalOOXMLRunProperties(&doc, 0, nullptr);
    return 0;
}
