// Feeds arbitrary bytes to the plain-text import in every code-page path: the first byte picks
// the path (UTF-16LE through LoadTextFromStreamW, or 8-bit text of one of a choice of code pages
// of every kind through LoadTextFromStream), the second the options (one paragraph or many, tab
// items or spaces, the paragraph style). No input may crash or hang; no item may
// keep a break character or U+0000; and the export of what was imported must be a fixed point:
// importing it again with the same options exports the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzQt.h"
#include "document/fmxCRVData.h"
#include "foundation/fmxRVStrFuncs.h"

// The engine as the program starts it (tables, notes, fields, pictures, the reader defaults).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

namespace {

// A root document with its own settings and events over a style sheet.
class TFuzzRootData : public TCustomRVData {
public:
    explicit TFuzzRootData(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~TFuzzRootData() override { Clear(); }
    TRVFlags GetFlags() const override { return FFlags; }
    void SetFlags(TRVFlags Value) override { FFlags = Value; }
    TRVDataRootProperties* GetRootProperties() override { return &FProps; }
    TRVDataRootEvents* GetRootEvents() override { return &FEvents; }
    TRVStyle* GetRVStyle() override { return FStyle; }

private:
    TRVStyle* FStyle;
    TRVFlags FFlags{rvflRoot};
    TRVDataRootProperties FProps;
    TRVDataRootEvents FEvents;
};

String ExportText(TCustomRVData& Doc) {
    TRVMemoryStream s;
    if (!Doc.SaveTextToStreamW(u"", &s, 80, false, false, false, false, true)) __builtin_trap();
    return RVRawBytesToUnicode(std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size())));
}

void Load(TCustomRVData& Doc, rtl::TStream* Stream, TRVCodePage CodePage, Integer ParaNo, bool Single) {
    if (CodePage == 1200) {
        Doc.LoadTextFromStreamW(Stream, 0, ParaNo, Single);
    } else {
        Doc.LoadTextFromStream(Stream, 0, ParaNo, Single, CodePage);
    }
}

void CheckItems(TCustomRVData& Doc) {
    for (Integer i = 0; i < Doc.ItemCount(); ++i) {
        if (Doc.GetItemStyle(i) < 0) continue;
        for (Char c : Doc.GetItemTextW(i))
            if (c == 0 || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == 0x2028 || c == 0x2029) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TRVCodePage pages[] = {1200, 65001, 1251, 1252, 936, 932, 949, 950, 1250, 1253, 1255,
                                        1256, 866,   437,  874,  1361, 20127, 50220, 54936, 10000, 12000};
    if (size < 2) return 0;
    const TRVCodePage cp = pages[data[0] % std::size(pages)];
    const bool single = data[1] & 1;
    const Integer paraNo = (data[1] & 2) ? 0 : 1;
    const Integer spaces = (data[1] & 4) ? 4 : 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    TRVStyle style;
    while (style.ParaStyles()->Count() < 2) style.ParaStyles()->Add();
    style.SetSpacesInTab(spaces);
    TFuzzRootData doc(&style);
    rtl::TBytesStream in(bytes);
    Load(doc, &in, cp, paraNo, single);
    CheckItems(doc);
    const String first = ExportText(doc);

    // The fixed point: the export imported again exports the same text (a leading mark of the
    // export would be taken for a byte-order mark, so such texts are left out).
    if (!first.empty() && (first[0] == 0xFEFF || first[0] == 0xFFFE)) return 0;
    TFuzzRootData again(&style);
    again.AddTextNLW(first, 0, paraNo, paraNo, single);
    CheckItems(again);
    if (ExportText(again) != first) __builtin_trap();
    return 0;
}
