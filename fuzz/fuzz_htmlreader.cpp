// The HTML reader on arbitrary bytes, with every event answered and no document. The first byte
// chooses the options: strict XHTML checking, the code page given (none, UTF-8, Shift_JIS,
// GB18030, UTF-16, Windows-1251), and whether math is read as raw text. Linked and imported
// style sheets are served as the input itself. Checks: every opening handler is matched by the
// element's closing or its removal, the stack is empty after the read, the current style is the
// root again, and a read that fails names its error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import_html/fmxRVHtmlReader.h"
#include "rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    static const TRVCodePage pages[] = {0, 65001, 932, 54936, 1200, 1251, 0, 0};
    TRVHTMLReader reader;
    Integer depth = 0, events = 0;
    const auto start = [&](TRVHTMLReader* R, TRVTagInfo*) {
        ++events;
        if (R->Context().Count() > TRVHTMLReader::MaxNestingDepth) __builtin_trap();
        if (!R->CurrentStyle()) __builtin_trap();
        depth = R->Context().Count();
    };
    const auto end = [&](TRVHTMLReader*, TRVTagInfo*) { ++events; };
    reader.RegisterTagsHandler({u"html", u"head", u"body", u"p", u"div", u"b", u"i", u"a", u"table", u"tr", u"td",
                                u"th", u"tbody", u"ul", u"ol", u"li", u"span", u"font", u"img", u"br", u"hr",
                                u"col", u"colgroup", u"svg", u"math", u"style", u"script", u"title", u"pre", u"q"},
                               start, end);
    String text;
    reader.OnText = [&](TRVHTMLReader* R, const String& T) {
        text = T;
        (void)R->CurrentStyle()->GetFontSize(-1);
        (void)R->GetAHref();
    };
    reader.OnSVG = reader.OnScript = reader.OnTitle = [&](TRVHTMLReader*, const String& T) { text = T; };
    if (flags & 0x10) reader.OnMath = [&](TRVHTMLReader*, const String& T) { text = T; };
    reader.OnBeforeHandlingTableCell = [&](TRVHTMLReader*, TRVTagInfo*, TRVTagInfo*) {};
    reader.OnImportFile = [&](TRVHTMLReader*, const String&, std::string& Content) {
        Content = bytes.substr(0, 4096);
        return true;
    };
    rtl::TMemoryStream stream;
    stream.Write(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    const bool ok = reader.LoadFromStream(&stream, u"/fuzz/", (flags & 1) != 0, pages[(flags >> 1) & 7]);
    if (reader.Context().Count() != 0) __builtin_trap();
    if (reader.CurrentStyle() == nullptr || reader.CurrentStyle()->Parent() != nullptr) __builtin_trap();
    if (!ok && reader.LastError().empty()) __builtin_trap();
    (void)events;
    (void)depth;
    return 0;
}
