// Splits arbitrary text with TRVStringList::ExtractFrom, the splitter of CSS-like value lists
// that the HTML and CSS readers feed with document text. The first three bytes choose the
// separator, white-space and bracket sets; the rest is UTF-8 text (taken byte for byte when it is
// not valid UTF-8). Every item must be a non-empty piece of the text that starts outside the
// white space.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/fmxRVClasses.h"

namespace {
rtl::TSysCharSet Choose(uint8_t selector) {
    static const char* const sets[] = {",", " ", "(", ";,", " \t", "([{<", ",|", "\"'", "", "(|"};
    rtl::TSysCharSet set;
    for (const char* p = sets[selector % 10]; *p; ++p) set.Include(static_cast<unsigned char>(*p));
    return set;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    rtl::TSysCharSet separators = Choose(data[0]), whiteSpace = Choose(data[1]), brackets = Choose(data[2]);
    String content = rtl::S(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    TRVStringList list;
    list.ExtractFrom(separators, whiteSpace, content, brackets);
    size_t total = 0;
    for (Integer i = 0; i < list.Count(); ++i) {
        const String& item = list.Strings(i);
        if (item.empty() || content.find(item) == String::npos) __builtin_trap();
        if (rtl::CharInSet(item[0], whiteSpace) || item[0] == u'\r' || item[0] == u'\n') __builtin_trap();
        total += item.size();
    }
    if (total > content.size() || list.UpdateCount() != 0) __builtin_trap();
    list.TrimAllItems();
    return 0;
}
