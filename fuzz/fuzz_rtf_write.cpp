// Fuzz target: the RTF writer over documents read from RVF (text variant, after a flag byte that
// chooses the reader's and the writer's options). Whatever document was read is written as a
// complete RTF document, which the RTF reader must read without an error; without raw RTF code
// in the style sheet the groups of the output must balance.
#include "FuzzRVF.h"
#include "export/fmxRVSavingData.h"
#include "import_word/fmxRVRTF.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RegisterKinds();
    if (size == 0) return 0;
    rvfuzz::Flags flags(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto style = rvfuzz::MakeStyle(6, 4, 2);
    rvfuzz::Root d(style.get());
    flags.Apply(d.Props, false);
    TRVColor color = 0;
    rtl::TBytesStream stream(bytes);
    if (!d.LoadRVFFromStream(&stream, color, nullptr, nullptr)) return 0;
    // Writer options from the same byte: bit 1 no duplicated 8-bit text, bit 2 the legacy style
    // sheet, bit 3 the document parameters, bit 5 only the part from the middle item on.
    TRVRTFOptions options{rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};
    if (!flags.Has(1)) options.Include(rvrtfDuplicateUnicode);
    if (flags.Has(2)) options.Include(rvrtfSaveStyleSheet);
    if (flags.Has(3)) options.Include(rvrtfSaveDocParameters);
    d.Props.RTFOptions = options;
    if (flags.Has(5)) d.PageFrom = d.ItemCount() / 2;
    TRVMemoryStream out;
    TRVRTFSavingData sd;
    if (!d.SaveRTFToStream(&out, false, 0, flags.Has(6) ? 0xFF204060u : 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true,
            false))
        rvfuzz::Fail("writing RTF");
    if (sd.RTFTables || sd.StyleToFont) rvfuzz::Fail("the saving data keeps the tables of a finished save");
    const std::string rtf(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
    if (rtf.rfind("{\\rtf1", 0) != 0) rvfuzz::Fail("the output starts with the RTF header");
    bool raw = false;
    for (Integer i = 0; i < style->TextStyles()->Count(); ++i)
        if (style->TextStyles()->GetItem(i)->Options().Contains(rvteoRTFCode)) raw = true;
    if (!raw) {
        Integer depth = 0;
        for (size_t i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\') {
                ++i;  // an escaped character or the first letter of a control word
                continue;
            }
            if (rtf[i] == '{') ++depth;
            if (rtf[i] == '}' && --depth < 0) rvfuzz::Fail("a group closed that was not open");
        }
        if (depth != 0) rvfuzz::Fail("groups left open");
    }
    TRVRTFReader reader;
    Integer texts = 0;
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String&, TRVRTFPosition) { ++texts; };
    reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) { ++texts; };
    rtl::TBytesStream in(rtf);
    if (!reader.ReadFromStream(&in)) rvfuzz::Fail("reading the written RTF");
    return 0;
}
