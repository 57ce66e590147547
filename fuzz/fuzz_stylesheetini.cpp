// Fuzz target: a whole style sheet read from an INI section (settings, text, paragraph and list
// styles, templates), then written back as INI and read again, and written as CSS with every
// option, with the HTML tags of every list level. An rtl::Exception is a clean failure; crashes,
// hangs and sanitizer reports are faults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/IniFiles.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const bool init = (fmxRVStyleInitialization(), true);
    (void)init;
    TBytesStream in(std::string_view(reinterpret_cast<const char*>(Data), Size));
    TMemIniFile ini(&in);
    TRVStyle st;
    try {
        st.LoadFromINI(&ini, u"Sheet");
    } catch (const Exception&) {
        return 0;
    }
    TMemIniFile out(u"");
    st.SaveToINI(&out, u"Sheet");
    TRVStyle again;
    try {
        again.LoadFromINI(&out, u"Sheet");
    } catch (const Exception&) {
        // What the sheet wrote itself must read back.
        __builtin_trap();
    }
    const TRVSaveCSSOptions options[] = {
        {}, {rvcssOnlyDifference, rvcssIgnoreLeftAlignment}, {rvcssNoDefCSSStyle, rvcssMarkersAsText},
        {rvcssDefault0Style, rvcssOnlyDifference}};
    for (const TRVSaveCSSOptions& o : options) {
        TBytesStream css;
        st.SaveCSSToStream(&css, o, (o.Contains(rvcssNoDefCSSStyle) ? rvhtmleANSI : rvhtmleUTF8), " ");
    }
    TRVHTMLListCSSList bullets;
    st.ListStyles()->SaveCSSToStream(nullptr, &bullets, {}, rvhtmleUTF8, "/* */");
    Integer n = std::min<Integer>(st.ListStyles()->Count(), 16);
    for (Integer i = 0; i < n; ++i) {
        TRVListLevelCollection* levels = st.ListStyles()->Items(i)->Levels();
        Integer m = std::min<Integer>(levels->Count(), 16);
        for (Integer j = 0; j < m; ++j) {
            TBytesStream tags;
            const TRVListLevel* lv = levels->Items(j);
            lv->HTMLOpenTag(&tags, rvhtmlstNormal, rvhtmlvHTML, true, &st, rvhtmleUTF8, &bullets, rvbdRightToLeft);
            lv->HTMLOpenTag(&tags, rvhtmlstSimplified, rvhtmlvXHTML, false, &st, rvhtmleANSI, nullptr, rvbdUnspecified);
            lv->HTMLOpenTag(&tags, rvhtmlstSimplified, rvhtmlvHTML, true, &st, rvhtmleUTF8, nullptr, rvbdUnspecified);
            lv->HTMLCloseTag(&tags);
            (void)lv->GetIndentCSSForTextVersion(&st, rvbdRightToLeft);
        }
    }
    return 0;
}
