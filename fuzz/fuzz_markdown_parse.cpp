// Feeds arbitrary bytes to the Markdown block parser with every event answered and no document:
// the first byte chooses the options (tables, the "||" table syntax, kept line breaks, spaces
// not collapsed in text or code spans, a table that must start its block, tags accepted by the
// application); the rest is the file. Checks: the parse succeeds, list, item, quote, code and
// table events nest properly and close, containers nest within the bound, a table reports at
// most its column count of cells per row, and text events come inside a block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import_html/fmxRVMarkdownParser.h"
#include "rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    TRVMarkdownParser p;
    p.AllowTables = !(flags & 1);
    p.TableSyntax = flags & 2 ? rvmdtsAtlassian : rvmdtsStandard;
    p.KeepLineBreaks = flags & 4;
    p.CollapseSpacesInText = !(flags & 8);
    p.CollapseSpacesInCodeSpans = !(flags & 16);
    p.TableMustStartBlock = flags & 32;
    if (flags & 64)
        p.OnCustomHTMLTagParse = [](TRVMarkdownInlineParser*, const String& Name, TRVStringList*,
                                    TRVMDCustomHTMLTagType& Processing, bool& NeedCloseTag) {
            Processing = Name.size() % 2 ? rvmdchtText : rvmdchtItem;
            NeedCloseTag = Name.size() % 3 == 0;
        };
    p.OnCustomHTMLTagOutput = [](TRVMarkdownParser*, TRVMDPosition, TRVMarkdownBlockType, Integer, const String&,
                                 const String&, TRVStringList*, TRVMDCustomHTMLTagType, PRVMDTextInfo) {};
    std::vector<char> stack;  // 'L' list, 'I' item, 'Q' quote, 'C' code, 'T' table
    Integer containers = 0, cols = 0, cells = 0;
    auto push = [&](char c) {
        if (c == 'I' || c == 'Q') {
            if (++containers > TRVMarkdownParser::MaxContainerDepth) __builtin_trap();
        }
        stack.push_back(c);
    };
    auto pop = [&](char c) {
        if (stack.empty() || stack.back() != c) __builtin_trap();
        stack.pop_back();
        if (c == 'I' || c == 'Q') --containers;
    };
    p.OnStartList = [&](TRVMarkdownParser*, TRVAnsiChar, Integer N) {
        if (N < 0 || N > 999999999) __builtin_trap();
        if (!stack.empty() && (stack.back() == 'C' || stack.back() == 'T' || stack.back() == 'L')) __builtin_trap();
        push('L');
    };
    p.OnEndList = [&](TRVMarkdownParser*) { pop('L'); };
    p.OnStartListItem = [&](TRVMarkdownParser*, TRVAnsiChar, Integer) {
        if (stack.empty() || stack.back() != 'L') __builtin_trap();
        push('I');
    };
    p.OnEndListItem = [&](TRVMarkdownParser*) { pop('I'); };
    p.OnStartBlockQuote = [&](TRVMarkdownParser*) { push('Q'); };
    p.OnEndBlockQuote = [&](TRVMarkdownParser*) { pop('Q'); };
    p.OnStartCodeBlock = [&](TRVMarkdownParser*) { push('C'); };
    p.OnEndCodeBlock = [&](TRVMarkdownParser*) { pop('C'); };
    p.OnTableStart = [&](TRVMarkdownParser*, Integer R, Integer C) {
        if (R < 1 || C < 1) __builtin_trap();
        cols = C;
        push('T');
    };
    p.OnTableEnd = [&](TRVMarkdownParser*) { pop('T'); };
    p.OnTableRow = [&](TRVMarkdownParser*, bool) { cells = 0; };
    p.OnTableCell = [&](TRVMarkdownParser*, TRVMarkdownAlignment A) {
        if (++cells > cols || A == rvmdaDefault) __builtin_trap();
    };
    p.OnThematicBreak = [&](TRVMarkdownParser*) {
        if (!stack.empty() && (stack.back() == 'C' || stack.back() == 'T' || stack.back() == 'L')) __builtin_trap();
    };
    p.OnText = [&](TRVMarkdownParser*, TRVMDPosition, const String&, TRVMarkdownBlockType B, Integer H, PRVMDTextInfo) {
        const bool code = B == rvmdbIndentedCode || B == rvmdbFencedCode;
        if (code != (!stack.empty() && stack.back() == 'C')) __builtin_trap();
        if ((B == rvmdbTable) != (!stack.empty() && stack.back() == 'T')) __builtin_trap();
        if ((B == rvmdbHeading) != (H >= 1 && H <= 6)) __builtin_trap();
        if (!stack.empty() && stack.back() == 'L') __builtin_trap();
    };
    p.OnImage = [&](TRVMarkdownParser*, TRVMDPosition, TRVMarkdownBlockType B, Integer, const String&, const String&,
                    const String&, PRVMDTextInfo) {
        if (B == rvmdbIndentedCode || B == rvmdbFencedCode) __builtin_trap();
    };
    rtl::TBytesStream stream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!p.LoadFromStream(&stream)) __builtin_trap();
    if (!stack.empty()) __builtin_trap();
    return 0;
}
