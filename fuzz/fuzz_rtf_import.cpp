// Fuzz target: RTF bytes read into a document through the import builder, after a flag byte that
// chooses the builder's settings (style modes, templates, tabs, breaks, hidden text, loading or
// inserting after an existing paragraph). After every read the document must be consistent
// (style numbers inside the style sheet, paragraphs well formed, the checkpoint chain), and
// without style templates it must save as RVF and read back consistent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRVF.h"
#include "document/fmxRVItemBreaks.h"
#include "import_word/fmxRVRTFReadProps.h"

// The engine as the program starts it (tables, notes, fields, pictures, the reader defaults).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    rvfuzz::RegisterKinds();
    if (!RVGetItemFactory()->TabItemClass) RVGetItemFactory()->TabItemClass = RVItemClassOf<TRVTabItemInfo>();
    if (Size == 0) return 0;
    const uint8_t flags = Data[0];
    auto bit = [flags](int n) { return ((flags >> n) & 1) != 0; };
    std::string bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    auto style = rvfuzz::MakeStyle(3, 2, 1);
    style->SetSpacesInTab(bit(3) ? 4 : 0);
    rvfuzz::Root d(style.get());
    d.Props.UseStyleTemplates = bit(0);
    TRVRTFReaderProperties props(&d);
    props.SetTextStyleMode(bit(1) ? rvrsUseClosest : rvrsAddIfNeeded);
    props.SetParaStyleMode(bit(2) ? rvrsUseClosest : rvrsAddIfNeeded);
    props.SetLineBreaksAsParagraphs(bit(5));
    props.AllowNewPara = !bit(6);
    props.SetSkipHiddenText(!bit(7));
    if (bit(4)) d.AddNL(u"before", 1, 1);
    rtl::TBytesStream in(bytes);
    const bool ok = props.ReadFromStream(&in, &d, bit(4), rvlfRTF);
    if (ok != (props.RTFErrorCode == rtf_ec_OK)) rvfuzz::Fail("result and error code disagree");
    if (bit(4) && (d.ItemCount() == 0 || d.GetItem(0)->ItemText != u"before")) rvfuzz::Fail("earlier item lost");
    rvfuzz::CheckDocument(&d, style.get());
    if (bit(0)) return 0;
    d.MassSimpleConcateAll();
    rvfuzz::CheckDocument(&d, style.get());
    const std::string saved = rvfuzz::Save(&d, false);
    if (d.ItemCount() > 0 && saved.empty()) rvfuzz::Fail("saving what was read");
    rvfuzz::Root e(style.get());
    rtl::TBytesStream in2(saved);
    TRVColor color = 0;
    if (d.ItemCount() > 0 && !e.LoadRVFFromStream(&in2, color, nullptr, nullptr)) rvfuzz::Fail("reading back the RVF");
    rvfuzz::CheckDocument(&e, style.get());
    if (e.ItemCount() != d.ItemCount()) rvfuzz::Fail("item count changed through RVF");
    return 0;
}
