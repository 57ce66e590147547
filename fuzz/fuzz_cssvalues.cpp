// Feeds arbitrary text (UTF-8, malformed bytes become U+FFFD) to the HTML and CSS value
// functions: colours, declaration lists, lengths and character references. Checks the
// functions' promises: a declaration list is owned only on success and holds "name=value"
// lines; a decoded reference is at most two code points.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text = rtl::UTF8DecodeLenient(std::string_view(reinterpret_cast<const char*>(data), size));
    fmx::TAlphaColor color = 0;
    Byte alpha = 0;
    // The alpha result is the colour's top byte (only "transparent" has alpha 0 and result 255).
    if (RVParseCSSColorAlpha(text, color, alpha) && (color >> 24) != alpha &&
        RVLowerCaseW(text) != u"transparent")
        __builtin_trap();
    fmx::TAlphaColor kept = 0x12345678;
    if (!RVParseCSSColor(text, kept) && kept != 0x12345678) __builtin_trap();
    std::unique_ptr<TRVStringList> list;
    if (RVParseCSSDeclarations(text, list)) {
        if (!list || list->Count() == 0) __builtin_trap();
        for (Integer i = 0; i < list->Count(); ++i)
            if (list->Strings(i).find(u'=') == String::npos) __builtin_trap();
    } else if (list)
        __builtin_trap();
    Integer length = 0;
    RVParseCSSLength(text, length);
    if (RVDecodeHTMLEntity(text).size() > 4) __builtin_trap();
    return 0;
}
