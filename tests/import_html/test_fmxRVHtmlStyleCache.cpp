// The reader shares one computed style among elements computed from the same parent values,
// matched rules, presentational attributes and style attribute. Each document below is read
// twice: as written, and with a style attribute that is different for every element (a custom
// property of its own), so that no element can share a style. Every element and text run must see
// the same computed values in both reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVHtmlReadTags.h"
#include "import_html/fmxRVHtmlReader.h"
#include "rtl/Classes.h"

namespace {

std::string StyleCacheU8(const String& S) { return RVUnicodeToUTF8(S); }

// The computed values of a style without the custom properties the unshared read adds.
std::string StyleCacheValues(const TRVHTMLStylesInfo* S) {
    if (!S) return "-";
    std::string r;
    const std::string all = StyleCacheU8(S->DumpNonDefault());
    size_t i = 0;
    while (i < all.size()) {
        size_t e = all.find(' ', i);
        if (e == std::string::npos) e = all.size();
        const std::string token = all.substr(i, e - i);
        if (token.compare(0, 4, "--u_") != 0) r += token + " ";
        i = e + 1;
    }
    char size[32];
    std::snprintf(size, sizeof size, "size=%.3f", S->GetFontSize(0));
    return r + size + (S->IsVisible() ? "" : " hidden");
}

// Expands the markers of Template: "%" inside a start tag gives a style attribute, "$" inside a
// style attribute's value a declaration; both empty when !Unshared, else naming a custom
// property used by no other element.
std::string StyleCacheExpand(const std::string& Template, bool Unshared) {
    std::string r;
    int n = 0;
    for (char c : Template) {
        if (c == '%' || c == '$') {
            if (!Unshared) continue;
            const std::string decl = "--u_" + std::to_string(++n) + ":1";
            r += c == '%' ? " style=\"" + decl + "\"" : ";" + decl;
        } else
            r += c;
    }
    return r;
}

// With Columns, each cell is given the column it is in (counted from its row's start), as the
// loader does, so that the table's column styles go into the row group of the cell.
std::string StyleCacheTrace(const std::string& Html, bool Columns = false) {
    TRVHTMLReader reader;
    std::string out;
    Integer column = 0;
    if (Columns)
        reader.OnBeforeHandlingTableCell = [&column](TRVHTMLReader*, TRVTagInfo* Table, TRVTagInfo*) {
            if (auto* data = dynamic_cast<TRVTableTagParserData*>(Table->Data())) data->Column = column++;
        };
    static const char16_t* const names[] = {u"html", u"body", u"p",  u"div", u"b",     u"i",   u"span", u"a",
                                            u"table", u"tbody", u"tr", u"td",  u"ul",    u"ol",  u"li",   u"font",
                                            u"h1",   u"sup",   u"col", u"blockquote", u"em", u"u",  u"thead", u"th",
                                            u"colgroup"};
    for (const char16_t* name : names)
        reader.RegisterTagHandler(
            name,
            [&out, &column](TRVHTMLReader* R, TRVTagInfo* T) {
                if (T->TagName() == u"tr") column = 0;
                out += "<" + StyleCacheU8(T->TagName()) + "> " + StyleCacheValues(R->CurrentStyle()) + "\n";
            },
            nullptr);
    reader.OnText = [&out](TRVHTMLReader* R, const String& Text) {
        out += "'" + StyleCacheU8(Text) + "' " + StyleCacheValues(R->CurrentStyle()) + "\n";
    };
    rtl::TMemoryStream s;
    s.Write(Html.data(), Integer(Html.size()));
    s.SetPosition(0);
    EXPECT_TRUE(reader.LoadFromStream(&s, u"/doc/", false, 65001));
    return out;
}

TEST(HtmlStyleCache, SharedStylesEqualStylesComputedAlone) {
    const char* const documents[] = {
        // the same element under parents with other sizes, colours and custom properties
        "<body%><div style='font-size:20px;color:red;--c:green$'><p class=a%>x<span style='font-size:2em;"
        "color:var(--c)$'>y</span></p></div><div style='--c:blue$'><p class=a%>x<span style='font-size:2em;"
        "color:var(--c)$'>y</span></p></div><p class=a%>x<span style='font-size:2em;color:var(--c)$'>y</span>",
        // positions in the parent and attributes decide which rules match
        "<style>li:first-child{color:red} li:nth-child(3n){font-weight:bold} a[href]{color:green}</style>"
        "<ul%><li%>a<li%>b<li%>c<li%>d</ul><ol%><li%>a<li%>b<li%>c</ol><p%><a%>x</a><a href=y%>y</a><a%>z</a>",
        // "revert" takes the built-in values of the element's and its ancestors' names
        "<style>p, li { margin-left: revert; font-weight: revert } b { font-weight: 300 }</style>"
        "<p%>a</p><ul%><li%>b<p%>c</p></ul><b%><p%>d</p></b><blockquote%><p%>e</p></blockquote><p%>f</p>",
        // inherit and unset, inline and block elements with the same rules
        "<style>.k{color:inherit;margin:unset;border-bottom:1px solid}</style><div style='color:red$'>"
        "<span class=k%>a</span><p class=k%>b</p></div><span class=k%>a</span><p class=k%>b</p>",
        // a sheet and a base address that come in the middle of the body
        "<p class=x style='background-image:url(a.png)$'>a</p><style>.x{color:red}</style>"
        "<p class=x style='background-image:url(a.png)$'>b</p><base href='/other/'>"
        "<p class=x style='background-image:url(a.png)$'>c</p>",
        // the quirks-mode table takes the body's colour once the body is open
        "<table%><tr%><td%>a</table><body style='color:#123456$'><table%><tr%><td%>b</table>"
        "<body style='color:#654321$'><table%><tr%><td%>c</table>",
        // presentational attributes and the column styles put into the cells
        "<font size=5%>a</font><font size=2%>b</font><font size=5%>c</font><table border=1 bordercolor=red%>"
        "<col style='background:yellow$'><col><tr%><td%>a<td%>b<tr%><td%>c<td%>d</table>"
        "<table%><tr%><td%>e<td%>f</table>",
        // misnested formatting elements reopened in new blocks
        "<b%><i%>a<p%>b</b>c</p><i%>d</i><u%><em%>e<div%>f</u>g</div>",
        // the same element with the same parent values under other ancestors: their names, classes,
        // IDs, attributes and positions decide; presentational attributes of the enclosing table
        "<style>div > p{color:red} .q p{font-weight:bold} #z p{font-style:italic} [title] p{color:blue}"
        " li:first-child p{text-decoration:underline}</style><div%><p%>a</div><section%><p%>b</section>"
        "<section class=q%><p%>c</section><section id=z%><p%>d</section><section title=t%><p%>e</section>"
        "<div%><p%>f</div><ul%><li%><p%>g<li%><p%>h</ul><table border=2 cellpadding=3%><tr%><td%>i</table>"
        "<table%><tr%><td%>j</table>",
        // a sheet that asks for positions comes after elements were read without them
        "<ul%><li%><p%>a<li%><p%>b</ul><style>li:first-child p{color:red}</style><ul%><li%><p%>c<li%><p%>d</ul>"
        "<div%><p%>e<p%>f</div>",
    };
    for (const char* doc : documents) {
        const std::string shared = StyleCacheTrace(StyleCacheExpand(doc, false));
        const std::string alone = StyleCacheTrace(StyleCacheExpand(doc, true));
        EXPECT_EQ(shared, alone) << doc;
        EXPECT_FALSE(shared.empty());
    }
}

TEST(HtmlStyleCache, ColumnStylesSharedEqualComputedAlone) {
    // The row group of a cell takes its column's background, alignment and vertical alignment;
    // row groups prepared with equal columns share their styles (and so do their rows and
    // cells), those of columns that differ in any of these do not.
    const char* const documents[] = {
        // the same table twice, then columns that differ only in vertical alignment (which the
        // row group's own rule overrides), only in the background picture, only in alignment
        "<table%><col style='background-color:yellow;text-align:right$'><col style='vertical-align:top$'>"
        "<tr%><td%>a<td%>b<tr%><td%>c<td%>d</table>"
        "<table%><col style='background-color:yellow;text-align:right$'><col style='vertical-align:top$'>"
        "<tr%><td%>a<td%>b</table>"
        "<table%><col style='background-color:yellow;text-align:right;vertical-align:bottom$'><col>"
        "<tr%><td%>e<td%>f</table>"
        "<table%><col style='background-image:url(a.png)$'><tr%><td%>g</table>"
        "<table%><col style='background-image:url(b.png)$'><tr%><td%>h</table>"
        "<table%><col style='text-align:center$'><tr%><td%>i</table><table%><col style='text-align:left$'>"
        "<tr%><td%>j</table>",
        // column groups with spans, a head and a body group, a table inside a cell
        "<table%><colgroup span=2 style='background-color:red$'></colgroup><col style='color:blue$'>"
        "<tr%><td%>a<td%>b<td%>c</table><table%><col style='text-align:center$'><thead%><tr%><th%>h</thead>"
        "<tbody%><tr%><td%>x<td%><table%><col style='background-color:green$'><tr%><td%>y</table></tbody></table>",
    };
    for (const char* doc : documents) {
        const std::string shared = StyleCacheTrace(StyleCacheExpand(doc, false), true);
        EXPECT_EQ(shared, StyleCacheTrace(StyleCacheExpand(doc, true), true)) << doc;
        // The columns did reach the cells.
        EXPECT_NE(shared.find("BackgroundColor="), std::string::npos) << shared;
    }
}

TEST(HtmlStyleCache, ElementsTooLongToShareStillGetTheirStyles) {
    // An element whose name and attributes are longer than the reader keeps for sharing gets an
    // identity of its own: the elements inside it are computed, not shared with another's.
    const std::string big(5000, 'v');
    const std::string doc = "<style>[title] p{color:red} div p{font-weight:bold} [lang] p{font-style:italic}</style>"
                            "<div title='" + big + "'%><p%>a</p></div><div%><p%>b</p></div><div title='" + big +
                            "'%><p%>c</p></div><div lang='" + big + "'%><p%>d</p></div>";
    const std::string shared = StyleCacheTrace(StyleCacheExpand(doc, false));
    EXPECT_EQ(shared, StyleCacheTrace(StyleCacheExpand(doc, true)));
    const size_t c = shared.find("'c' ");
    ASSERT_NE(c, std::string::npos) << shared;
    EXPECT_NE(shared.substr(c, shared.find('\n', c) - c).find(" Color=#FFFF0000"), std::string::npos) << shared;
}

TEST(HtmlStyleCache, ReadsAfterTheFirstStartWithTheirOwnRules) {
    // A reader used again makes its rules again: nothing of the first document's sheet or of
    // its shared styles reaches the second.
    TRVHTMLReader reader;
    std::string out;
    reader.OnText = [&out](TRVHTMLReader* R, const String& Text) {
        out += StyleCacheU8(Text) + ":" + StyleCacheValues(R->CurrentStyle()) + "\n";
    };
    auto read = [&](const std::string& Html) {
        out.clear();
        rtl::TMemoryStream s;
        s.Write(Html.data(), Integer(Html.size()));
        s.SetPosition(0);
        EXPECT_TRUE(reader.LoadFromStream(&s, u"", false, 65001));
        return out;
    };
    const std::string first = read("<style>p{color:red}</style><p>a</p><p>b</p>");
    const std::string second = read("<p>a</p><p>b</p>");
    EXPECT_NE(first, second);
    EXPECT_EQ(second.find("Color="), std::string::npos) << second;
}

}  // namespace
