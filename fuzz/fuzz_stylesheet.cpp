// Fuzz target: the style sheet's readers. The first byte chooses what the rest is read as:
// 0 a whole sheet as a "TPF0" component stream, 1 a text-style collection value, 2 a
// paragraph-style collection value, 3 an INI text with the text and paragraph styles of a
// sheet. Whatever was read is then written back and read again (which must succeed), merged
// into a default sheet in all three modes, converted to other units and searched. An
// rtl::Exception is a clean failure; crashes, hangs and sanitizer reports are faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtl/IniFiles.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

std::string CollectionBytes(TCollection* C) {
    TBytesStream s;
    TRVWriter w(&s, 4096);
    w.WriteCollection(C);
    return s.Bytes();
}

void ReadCollection(const std::string& Bytes, TCollection* C) {
    TBytesStream s(Bytes);
    TReader r(&s, 4096);
    r.CheckValue(vaCollection);
    r.ReadCollection(C);
}

// What a document does with the styles it read.
void Exercise(TRVStyle& St) {
    // Written styles read back without error.
    std::string text = CollectionBytes(St.TextStyles());
    std::string para = CollectionBytes(St.ParaStyles());
    TRVStyle again;
    // An empty collection value leaves a collection as it was: start from empty ones.
    again.TextStyles()->Clear();
    again.ParaStyles()->Clear();
    ReadCollection(text, again.TextStyles());
    ReadCollection(para, again.ParaStyles());
    if (again.TextStyles()->Count() != St.TextStyles()->Count() ||
        again.ParaStyles()->Count() != St.ParaStyles()->Count())
        abort();
    for (TRVStyleMergeMode mode : {rvs_merge_SmartMerge, rvs_merge_Map, rvs_merge_Append}) {
        TRVStyle dst;
        TRVIntegerList textMap, paraMap;
        dst.TextStyles()->MergeWith(St.TextStyles(), mode, &textMap, nullptr);
        dst.ParaStyles()->MergeWith(St.ParaStyles(), mode, &paraMap, &textMap);
        if (textMap.Count() != St.TextStyles()->Count()) abort();
    }
    Integer n = std::min<Integer>(St.TextStyles()->Count(), 64);
    for (Integer i = 0; i < n; ++i) again.FindTextStyle(St.TextStyles()->Items(i));
    n = std::min<Integer>(St.ParaStyles()->Count(), 64);
    for (Integer i = 0; i < n; ++i) again.FindParaStyle(St.ParaStyles()->Items(i));
    St.ConvertToEMU();
    St.ConvertToPixels();
    St.TextStyles()->Items(-1);
    St.ParaStyles()->Items(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const bool init = (fmxRVStyleInitialization(), true);
    (void)init;
    if (Size < 1) return 0;
    std::string rest(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    TRVStyle st;
    try {
        switch (Data[0] % 4) {
        case 0: {
            TBytesStream s(rest);
            TReader r(&s, 4096);
            r.ReadRootComponent(&st);
            break;
        }
        case 1: ReadCollection(rest, st.TextStyles()); break;
        case 2: ReadCollection(rest, st.ParaStyles()); break;
        case 3: {
            TBytesStream s(rest);
            TMemIniFile ini(&s);
            st.TextStyles()->LoadFromINI(&ini, u"Styles", -21);
            st.ParaStyles()->LoadFromINI(&ini, u"Styles");
            break;
        }
        }
    } catch (const rtl::Exception&) {
        return 0;
    }
    try {
        Exercise(st);
    } catch (const rtl::Exception&) {
        // Writing and reading again must not fail for styles that were read once.
        abort();
    }
    return 0;
}
