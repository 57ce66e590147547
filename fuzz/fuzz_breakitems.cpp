// Fuzz target: the RVF records of breaks, tabs, bullets and hotspots, and the stored formatting
// of tabs. The first byte chooses the kind; the first LF-separated line is the header tail, the
// others the record's data lines. Reading must never crash; whatever was read must save as a
// record that reads back and saves to the same bytes. For tabs, the bytes after the first line
// are also read as stored formatting, which must save and load back unchanged.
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
#include "document/fmxRVItemBreaks.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "rtl/Classes.h"

namespace {

using rvfuzz::Lines;
using rvfuzz::TFuzzRoot;

const Integer Kinds[] = {rvsBreak, rvsTab, rvsBullet, rvsHotspot};

std::unique_ptr<TCustomRVItemInfo> Make(Integer StyleNo, TCustomRVData* Doc) {
    return std::unique_ptr<TCustomRVItemInfo>(RVCreateItem(StyleNo, Doc));
}

// The tag (the sixth fixed field, quoted when set), the header tail (after the six fixed
// fields) and the data lines of a saved record.
void SplitRecord(const std::string& rec, TRVTag& Tag, std::string& Tail, std::vector<std::string>& L) {
    const std::string header = rec.substr(0, rec.find("\r\n"));
    Tail = rvfuzz::HeaderTail(header, nullptr, &Tag);
    L = rvfuzz::DataLines(rec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    fmxRVItemBreaksInitialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    const Integer kind = Kinds[Data[0] % 4];
    const bool toZero = (Data[0] & 4) != 0;
    TRVStyle style;
    style.TextStyles()->Add();
    style.TextStyles()->Add();
    style.ParaStyles()->Add();
    TFuzzRoot doc(&style);
    doc.Props.RVFOptions.Exclude(rvfoSaveBinary);
    if (toZero) doc.Props.RVFOptions.Include(rvfoConvLargeImageIdxToZero);
    fmx::TCustomImageList list;
    list.Tag = 7;
    list.Add(fmx::TBitmap(2, 2));
    list.Add(fmx::TBitmap(3, 1));
    doc.Events.OnRVFImageListNeeded = [&list](TCustomRVData*, Integer tag) -> fmx::TCustomImageList* {
        return tag == 7 ? &list : nullptr;
    };
    std::vector<std::string> lines = Lines(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
    const std::string tail = lines.front();
    lines.erase(lines.begin());

    if (kind == rvsTab) {
        const size_t off = std::min(Size, tail.size() + 2);
        rtl::TBytesStream fs(std::string(reinterpret_cast<const char*>(Data) + off, Size - off));
        TRVTabItemInfo tab(&doc);
        if (tab.LoadFormattingFromStream(&fs)) {
            rtl::TBytesStream out;
            tab.SaveFormattingToStream(&out);
            TRVTabItemInfo back(&doc);
            rtl::TBytesStream in(out.Bytes().substr(4));
            if (!back.LoadFormattingFromStream(&in) || back.Leader != tab.Leader || back.Align != tab.Align) abort();
        }
    }

    std::unique_ptr<TCustomRVItemInfo> item = Make(kind, &doc);
    if (!item || !rvfuzz::ReadRecord(*item, &doc, tail, lines)) return 0;
    const std::string first = rvfuzz::SaveRecord(*item, &doc);
    std::string tail2;
    std::vector<std::string> lines2;
    TRVTag tag2;
    SplitRecord(first, tag2, tail2, lines2);
    std::unique_ptr<TCustomRVItemInfo> again = Make(kind, &doc);
    again->Tag = tag2;
    if (!rvfuzz::ReadRecord(*again, &doc, tail2, lines2)) abort();
    if (rvfuzz::SaveRecord(*again, &doc) != first) abort();
    return 0;
}
