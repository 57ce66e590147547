// Fuzz target: RVF inserted into a non-empty document (styles, checkpoints, a break, a list
// marker, nested notes) at an index given by the second byte, with the styles of the stream
// merged or mapped (flag byte, fuzz/FuzzRVF.h). Every item that was there stays, in order; the
// document stays consistent; the style sheet only grows.
#include <vector>

#include "FuzzRVF.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    rvfuzz::WriteSeeds(true, true, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RegisterKinds();
    if (size < 2) return 0;
    rvfuzz::Flags flags(data[0]);
    auto style = rvfuzz::MakeStyle(6, 4, 1);
    rvfuzz::Root d(style.get());
    rvfuzz::BuildSeedDocument(d, 0);
    flags.Apply(d.Props, true);
    std::vector<TCustomRVItemInfo*> before;
    for (Integer i = 0; i < d.ItemCount(); ++i) before.push_back(d.GetItem(i));
    const Integer nText = style->TextStyles()->Count(), nPara = style->ParaStyles()->Count();
    Integer index = data[1] % (d.ItemCount() + 1);
    std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    rtl::TBytesStream stream(bytes);
    TRVColor color = 0x12345678;
    TRVBackgroundProperties back(false, nullptr);
    d.InsertRVFFromStream(&stream, index, color, flags.Has(1) ? &back : nullptr, nullptr, false);
    rvfuzz::CheckDocument(&d, style.get());
    if (color != 0x12345678) rvfuzz::Fail("insertion changed the colour");
    if (style->TextStyles()->Count() < nText || style->ParaStyles()->Count() < nPara) rvfuzz::Fail("styles removed");
    size_t k = 0;
    for (Integer i = 0; i < d.ItemCount() && k < before.size(); ++i)
        if (d.GetItem(i) == before[k]) ++k;
    if (k != before.size()) rvfuzz::Fail("an existing item was lost or moved out of order");
    return 0;
}
