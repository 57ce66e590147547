// Loads arbitrary bytes as Markdown into a document: the first byte chooses the options (no
// tables, the "||" table syntax, kept line breaks, spaces kept in text, list levels not forced,
// tabs as tab items, a second load appended to the first, a table bound of 4 cells so that
// larger tables are read as text);
// the rest is the file. Pictures come from "data:" URIs in the input (or fail). Checks: the load
// succeeds, and the document is consistent (style references, paragraphs that share one
// paragraph style, markers with their list styles and in document order, see FuzzRVF.h), also
// after a second load into the non-empty document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRVF.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "style/fmxRVDefReadProps.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    rvfuzz::RegisterKinds();
    static bool defaults = (fmxRVDefReadPropsInitialization(), true);
    (void)defaults;
    const uint8_t flags = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto style = rvfuzz::MakeStyle(3, 2, 0);
    if (flags & 32) style->SetSpacesInTab(0);
    rvfuzz::Root d(style.get());
    TRVMarkdownProperties* props = d.Props.MarkdownProperties();
    TRVMarkdownExtensions ext = props->Extensions();
    if (flags & 1) ext.Exclude(rvmdeTables);
    props->SetExtensions(ext);
    if (flags & 2) props->SetTableSyntax(rvmdtsAtlassian);
    TRVMarkdownLoadOptions opts = props->LoadOptions();
    if (flags & 4) opts.Include(rvmdloKeepLineBreaks);
    if (flags & 8) opts.Exclude(rvmdloCollapseWhitespace);
    if (flags & 16) opts.Exclude(rvmdloEnforceListLevels);
    props->SetLoadOptions(opts);
    {
        TRVMarkdownItemLoader loader(props);
        if (flags & 128) loader.MaxTableCells = 4;
        rtl::TBytesStream stream(bytes);
        if (!loader.LoadFromStream(&stream, &d, u"")) __builtin_trap();
    }
    rvfuzz::CheckDocument(&d, style.get());
    if (flags & 64) {
        TRVMarkdownItemLoader loader(props);
        rtl::TBytesStream stream(bytes);
        if (!loader.LoadFromStream(&stream, &d, u"")) __builtin_trap();
        d.MassSimpleConcate(-1, d.ItemCount() - 1, true);
        rvfuzz::CheckDocument(&d, style.get());
    }
    return 0;
}
