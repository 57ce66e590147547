/*
 * Feeds CSS text to TRVCSSReader and compares the resulting rule list, the sheets asked for by
 * imports, and the parsing, ordering and matching of selectors with fixed expectations. The usual
 * path is ReadCSS filling a TRVCSSList, which Dump flattens to one string, or which
 * TRVCSSComplexSelectorList turns into selectors in cascade order. TFakeHost stands between reader
 * and document: it answers media conditions and reads imported sheets back into the same list
 * through itself. Selector tests skip the reader and call Parse and IsTagMatched on elements built
 * by hand. The last group runs very large inputs through the same path.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVCSSReader.h"
#include "import_html/fmxRVHtmlReader.h"

namespace {

// gtest compares and prints narrow strings, so the UTF-16 results go through UTF-8 first, and
// expectations outside ASCII are written as UTF-8 bytes.
std::string U8(const String& S) { return RVUnicodeToUTF8(S); }

// A reader host that answers media queries from a set of accepted media types and serves style
// sheets from memory, reading each into Styles as the HTML reader does.
class TFakeHost : public TRVCSSReaderHost {
public:
    // Rules of imported sheets go to AStyles, so it has to be the list that is also given to
    // ReadCSS. The host keeps just the pointer, and the list must outlive it.
    explicit TFakeHost(TRVCSSList* AStyles) : Styles(AStyles) {}
    // An empty list means no condition and is accepted; otherwise one accepted query is enough, as
    // the comma in a media list means "or".
    bool CheckMediaQueries(const TRVStringList* Queries) override {
        if (Queries->Count() == 0) return true;
        for (Integer i = 0; i < Queries->Count(); ++i)
            if (Accepts(Queries->Strings(i))) return true;
        return false;
    }
    // Splits the text at commas and passes the trimmed parts on, so both forms of the question are
    // answered by the same rule.
    bool CheckMediaQueriesStr(const String& Queries) override {
        MediaStrings.push_back(Queries);
        TRVStringList list;
        list.ExtractFrom(rtl::TSysCharSet{','}, rtl::TSysCharSet{' '}, Queries, rtl::TSysCharSet{'('});
        list.TrimAllItems();
        return CheckMediaQueries(&list);
    }
    // Judges a query by its first word and ignores the rest: "screen and (min-width: 1px)" is cut
    // to "screen" and accepted, whatever the width. A query that starts with another word, such as
    // "not" or "(", is refused.
    bool Accepts(const String& Query) const {
        String q = rtl::Trim(RVLowerCaseW(Query));
        if (q.empty()) return true;
        size_t sp = q.find(u' ');
        // Without a space, sp is npos and substr gives the whole query.
        String type = q.substr(0, sp);
        return type == u"all" || type == u"screen" || (AcceptPrint && type == u"print");
    }
    // Keyed by the resolved name, such as /d/a.css, not by the name as written in the import
    // statement.
    std::map<String, String> Files;
    // Names in the order in which the loader was called, including names that Files does not hold.
    std::vector<String> Loaded;
    std::vector<String> MediaStrings;
    bool AcceptPrint = false;
    TRVCSSList* Styles;

protected:
    // The name is logged before the lookup, so import tests can check addresses without supplying
    // any sheet. Passing the sheet's own folder as the base makes its imports relative to itself,
    // and passing this host on keeps nested imports under the same bookkeeping of loaded sheets.
    void DoLoadExternalCSS(const String& FileName, TRVCodePage) override {
        Loaded.push_back(FileName);
        auto it = Files.find(FileName);
        if (it == Files.end()) return;
        TRVCSSReader::ReadCSS(it->second, Styles, 1, false, RVExtractFilePath(FileName), this);
    }
};

// "selectors {name=value!, ...}" per rule ("!" marks an important declaration), with the
// priority when it is not 1.
String Dump(const TRVCSSList& L) {
    String r;
    for (Integer i = 0; i < L.Count(); ++i) {
        const TRVCSSItem* item = L.GetItem(i);
        if (i) r += u" | ";
        for (Integer k = 0; k < item->Selectors()->Count(); ++k) r += (k ? u"," : u"") + item->Selectors()->Strings(k);
        r += u" {";
        for (Integer k = 0; k < item->Properties()->Count(); ++k) {
            r += (k ? u";" : u"") + item->Properties()->Strings(k);
            // The integer stored beside a declaration is its importance flag; the text itself no
            // longer holds the "!important".
            if (item->Properties()->GetIntObject(k)) r += u"!";
        }
        r += u"}";
        // Leaving out priority 1 keeps the tables short. A rule from a media or layer block of
        // such a sheet shows up as "@0", and one from a style attribute read with priority 2 as
        // "@2".
        if (item->Priority() != 1) r += u"@" + RVIntToStrW(item->Priority());
    }
    return r;
}

// ReadProps switches to the style attribute form: bare declarations, read with priority 2 instead
// of 1. The result shows the local list, so a Host passed in must not be expected to add its
// imported rules here, since those go to its own Styles.
std::string Read(const String& Text, TFakeHost* Host = nullptr, bool ReadProps = false, const String& Base = u"") {
    TRVCSSList list(true);
    TFakeHost local(&list);
    TRVCSSReader::ReadCSS(Text, &list, ReadProps ? 2 : 1, ReadProps, Base, Host ? Host : &local);
    return U8(Dump(list));
}

}  // namespace

// ---------------------------------------------------------------- scanning rules

TEST(CSSReader, RuleScanningTable) {
    struct Case {
        const char16_t* Css;
        const char* Rules;
    };
    // In the expected text, declarations are joined by ";" and rules by " | ". Background and list
    // image properties carry the base folder after a \x01 character, even when the value is
    // "none", so "url(a.png)" read under /base/ becomes "url(a.png)\x01/base/". Several rows pin
    // how broken input recovers: in "p{a:f(x;b:c} h1{d:e}" the open parenthesis swallows the ";",
    // yet the "}" still ends the rule and h1 is read normally.
    const Case cases[] = {
        {u"a, b { color: red }", "a,b {color=red}"},
        {u"p{}", "p {}"},
        {u"p{color: red !IMPORTANT; x: red ! important}", "p {color=red!;x=red!}"},
        {u"p{font-family: important}", "p {font-family=important}"},
        {u"p{a: b!importantx; c: d !important ;}", "p {a=b!importantx;c=d!}"},
        {u"p{color:red;;x:y}h1{a:b}", "p {color=red;x=y} | h1 {a=b}"},
        {u"p\t{a:\tb\nc}", "p {a=b c}"},
        {u"/* c { } */ p /* x */ { a /* y */ : b }", "p {a=b}"},
        {u"p{content:'a;}b'; c:\"}\"}", "p {content='a;}b';c=\"}\"}"},
        {u"p{a:url(x:y)}", "p {a=url(x:y)}"},
        // A ";" inside parentheses (an unquoted data address) does not end the declaration.
        {u"p{background:url(data:image/png;base64,AA==) no-repeat; color:red}",
         "p {background=url(data:image/png;base64,AA==) no-repeat\x01/base/;color=red}"},
        {u"p{a:f(g(x;y);z) w;b:c}", "p {a=f(g(x;y);z) w;b=c}"},
        {u"p{a:x) ; b:c}", "p {a=x);b=c}"},
        {u"p{a:f(x;b:c} h1{d:e}", "p {a=f(x;b:c} | h1 {d=e}"},
        {u"p{@a:b; :c; d:e}", "p {d=e}"},
        {u"p{a:b", "p {a=b}"},
        {u"p{a:b}}}} h1{c:d}", "p {a=b} | h1 {c=d}"},
        {u"@charset \"x\"; @namespace y; @layer a, b; p{a:b}", "p {a=b}"},
        {u"@font-face { font-family: x }", "@font-face {font-family=x}"},
        {u"@page{}", ""},
        {u"@supports (display:grid) { p { color: red } } h1{a:b}", "h1 {a=b}"},
        {u"@keyframes k { from { a: b } } h1{a:b}", "h1 {a=b}"},
        {u"@layer x { p { a: b } } h1{c:d}", "p {a=b}@0 | h1 {c=d}"},
        {u"{a:b}", " {a=b}"},
        {u"p{a{b:c}d:e}", " {a{b=c}"},
        // After a nested grouping block the enclosing block still ends where its "}" is.
        {u"@media screen { @media screen { p{a:b} } q{c:d} } h1{e:f}", "p {a=b}@0 | q {c=d}@0 | h1 {e=f}"},
        {u"@media print { @media screen { p{a:b} } } h1{e:f}", "h1 {e=f}"},
        {u"@media screen { junk } h1{e:f}", "h1 {e=f}"},
        // An unbalanced selector swallows the block; the text after its last ";" runs into the
        // selector of the next rule.
        {u"a[ {color:red; x:y} b{c:d}", "x:y b {c=d}"},
        {u"a( {color:red} b{c:d}", ""},
        {u"p{a:b} /* open", "p {a=b}"},
        {u"p{a:'open", "p {a='open}"},
        {u"p{background: url(a.png); list-style-image: none; BACKGROUND-IMAGE: x}",
         "p {background=url(a.png)\x01/base/;list-style-image=none\x01/base/;BACKGROUND-IMAGE=x\x01/base/}"},
        {u"", ""},
        {u"   ", ""},
    };
    for (const Case& c : cases) {
        // A new list and host for each row, so that rules and the record of loaded sheets cannot
        // carry over to the next.
        TRVCSSList list(true);
        TFakeHost host(&list);
        TRVCSSReader::ReadCSS(c.Css, &list, 1, false, u"/base/", &host);
        EXPECT_EQ(U8(Dump(list)), c.Rules) << U8(c.Css);
        // Index has to equal the position in the list even where earlier statements were dropped:
        // after a skipped @supports block, h1 is rule 0.
        for (Integer i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItem(i)->Index(), i);
    }
}

// With the fourth argument true, the whole text is one declaration block. It becomes a single
// inline rule without selector text, which is why the dumps begin with a space, and it keeps the
// priority passed in. No host is needed for this form, and an empty text adds no rule.
TEST(CSSReader, StyleAttributeDeclarations) {
    TRVCSSList list(true);
    TRVCSSReader::ReadCSS(u"color:red;font-weight:bold", &list, 2, true, u"", nullptr);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.GetItem(0)->IsInline());
    EXPECT_EQ(list.GetItem(0)->Priority(), 2);
    EXPECT_EQ(U8(Dump(list)), " {color=red;font-weight=bold}@2");
    EXPECT_EQ(Read(u"color:red;font-weight:bold;", nullptr, true), " {color=red;font-weight=bold}@2");
    EXPECT_EQ(Read(u"color:red !important", nullptr, true), " {color=red!}@2");
    EXPECT_EQ(Read(u"", nullptr, true), "");
    TRVCSSList imp(true);
    TRVCSSReader::ReadCSS(u"a:b; c:d!important", &imp, 2, true, u"", nullptr);
    ASSERT_EQ(imp.Count(), 1);
    // One important declaration is enough to flag the rule; "a:b" beside it is a plain one.
    EXPECT_TRUE(imp.GetItem(0)->HasImportantProperties());
}

// The same sheet is read with print refused and then accepted. A refused block is skipped up to
// its own closing brace, so h1 after it is still read. Rules of an accepted block get priority 0,
// one below the 1 given to the sheet, while h1 keeps 1 and stays in the list though it has no
// declarations.
TEST(CSSReader, MediaBlocksAcceptedOrRefused) {
    const String css = u"@media print { p { color: red } } h1 { }";
    {
        TRVCSSList list(true);
        TFakeHost host(&list);
        TRVCSSReader::ReadCSS(css, &list, 1, false, u"", &host);
        EXPECT_EQ(U8(Dump(list)), "h1 {}");
    }
    {
        TRVCSSList list(true);
        TFakeHost host(&list);
        host.AcceptPrint = true;
        TRVCSSReader::ReadCSS(css, &list, 1, false, u"", &host);
        EXPECT_EQ(U8(Dump(list)), "p {color=red}@0 | h1 {}");
    }
    EXPECT_EQ(Read(u"@media screen, print { a{b:c} }"), "a {b=c}@0");
    // The keyword is matched without regard to case, and a block without a condition is accepted.
    EXPECT_EQ(Read(u"@MEDIA{a{b:c}}"), "a {b=c}@0");
    EXPECT_EQ(Read(u"@media print{a{b:c}} @media screen and (min-width: 1px) {d{e:f} g{h:i}}"),
              "d {e=f}@0 | g {h=i}@0");
}

TEST(CSSReader, RulesInsideMediaLoseToTopLevelRulesOfTheSameSheet) {
    TRVCSSList list(true);
    TFakeHost host(&list);
    // The media rule has the far higher specificity, 65536 + 256 + 1 against 1, so it would come
    // last if specificity were compared first. Its priority 0 against 1 decides instead.
    TRVCSSReader::ReadCSS(u"p { color: blue } @media screen { #x p.y { color: red } }", &list, 1, false, u"", &host);
    TRVCSSComplexSelectorList selectors;
    selectors.AddFromList(&list, 0);
    ASSERT_EQ(selectors.Count(), 2);
    // Applied in list order, so the last entry wins: the top-level rule, whatever specificity.
    EXPECT_EQ(U8(selectors.GetItem(0)->CSSItem()->Selectors()->Strings(0)), "#x p.y");
    EXPECT_EQ(U8(selectors.GetItem(1)->CSSItem()->Selectors()->Strings(0)), "p");
}

TEST(CSSReader, GroupingBlocksNestOnlySoDeep) {
    // Wraps one rule in depth media blocks and puts h1 behind them. The h1 rule shows whether the
    // braces were still counted correctly after the inner blocks were given up.
    auto nested = [](int depth) {
        String s;
        for (int i = 0; i < depth; ++i) s += u"@media{";
        s += u"p{a:b}";
        for (int i = 0; i < depth; ++i) s += u"}";
        return s + u" h1{c:d}";
    };
    EXPECT_EQ(Read(nested(10)), "p {a=b}@0 | h1 {c=d}");
    // 64 levels are the deepest that are still read. With 65 the inner rule is dropped, but h1
    // survives, so going over the limit costs the nested content and not the rest of the sheet.
    EXPECT_EQ(Read(nested(64)), "p {a=b}@0 | h1 {c=d}");
    EXPECT_EQ(Read(nested(65)), "h1 {c=d}");
    EXPECT_EQ(Read(nested(5000)), "h1 {c=d}");
}

// ---------------------------------------------------------------- import statements

TEST(CSSReader, ImportForms) {
    struct Case {
        const char16_t* Css;
        const char* Loaded;  // names passed to the loader, joined by ","
    };
    // Names are resolved against the base /d/, so 'a.css' gives /d/a.css while '/root.css' stays
    // as it is. An empty result means the loader was not called: the address names a scheme or a
    // host, the media type is refused, a supports() condition is present, or the statement is
    // malformed, for example with no space between @import and the quote.
    const Case cases[] = {
        {u"@import url('a.css') screen;", "/d/a.css"},
        {u"@import url(\"a.css\");", "/d/a.css"},
        {u"@import URL( a.css );", "/d/a.css"},
        {u"@import 'a.css';", "/d/a.css"},
        {u"@import \"sub/a.css\" all;", "/d/sub/a.css"},
        {u"@import '/root.css';", "/root.css"},
        {u"@import url('a.css') print;", ""},
        {u"@import 'a.css' supports(display:grid);", ""},
        {u"@import 'a.css' layer(x) supports(display:grid);", ""},
        {u"@import 'a.css' layer screen;", "/d/a.css"},
        {u"@import a.css;", ""},
        {u"@import url();", ""},
        {u"@import'a.css';", ""},
        {u"@IMPORT\t'a.css';", "/d/a.css"},
        {u"@import 'http://example.com/a.css';", ""},
        {u"@import 'https://example.com/a.css';", ""},
        {u"@import '//example.com/a.css';", ""},
        {u"@import 'ftp://x/a.css';", ""},
        {u"p{x:y} @import 'a.css';", "/d/a.css"},
        // A ";" inside an unquoted address belongs to it; the next statement is still read.
        {u"@import url(a;b.css); @import 'c.css';", "/d/a;b.css,/d/c.css"},
        {u"@import url(a;b.css) print; @import 'c.css';", "/d/c.css"},
    };
    for (const Case& c : cases) {
        TRVCSSList list(true);
        // Files stays empty, so the test sees just the names asked for and no rules from them.
        TFakeHost host(&list);
        TRVCSSReader::ReadCSS(c.Css, &list, 1, false, u"/d/", &host);
        String loaded;
        for (size_t i = 0; i < host.Loaded.size(); ++i) loaded += (i ? u"," : u"") + host.Loaded[i];
        EXPECT_EQ(U8(loaded), c.Loaded) << U8(c.Css);
    }
}

// Imported rules take the place of the import statement, depth first: c before a before p. The
// name 'b/c.css' is resolved from the folder of /d/a.css, not from anything in the outer sheet.
TEST(CSSReader, ImportedSheetsAreReadIntoTheDocumentRules) {
    TRVCSSList list(true);
    TFakeHost host(&list);
    host.Files[u"/d/a.css"] = u"@import 'b/c.css'; a{x:1}";
    host.Files[u"/d/b/c.css"] = u"c{y:2}";
    TRVCSSReader::ReadCSS(u"@import 'a.css'; p{z:3}", &list, 1, false, u"/d/", &host);
    EXPECT_EQ(U8(Dump(list)), "c {y=2} | a {x=1} | p {z=3}");
}

// The first sheet is loaded through the host, so it is on record before its imports are read. When
// b.css asks for a.css and for itself, both requests are dropped before DoLoadExternalCSS, which
// is why Loaded holds two names and not four.
TEST(CSSReader, SheetsThatImportEachOtherAreReadOnce) {
    TRVCSSList list(true);
    TFakeHost host(&list);
    host.Files[u"/d/a.css"] = u"@import 'b.css'; a{x:1}";
    host.Files[u"/d/b.css"] = u"@import 'a.css'; @import 'b.css'; b{x:2}";
    host.LoadExternalCSS(u"/d/a.css", 0);
    EXPECT_EQ(U8(Dump(list)), "b {x=2} | a {x=1}");
    EXPECT_EQ(host.Loaded.size(), 2u);
}

TEST(CSSReader, ImportChainsAndSheetCountsAreLimited) {
    TRVCSSList list(true);
    TFakeHost host(&list);
    // Each sheet imports the next one, so the nesting grows by one per sheet. The chain must stay
    // longer than MaxNestedSheets, or it would end by itself and the limit would go untested.
    for (int i = 0; i < 40; ++i)
        host.Files[u"/d/s" + RVIntToStrW(i) + u".css"] =
            u"@import 's" + RVIntToStrW(i + 1) + u".css'; s" + RVIntToStrW(i) + u"{x:1}";
    host.LoadExternalCSS(u"/d/s0.css", 0);
    EXPECT_EQ(Integer(host.Loaded.size()), TRVCSSReaderHost::MaxNestedSheets);
    // Many sheets side by side: at most 64 for one document.
    TRVCSSList wide(true);
    // A new host is needed because sheets are counted per host, and those of the chain above would
    // use up part of the limit.
    TFakeHost many(&wide);
    String css;
    for (int i = 0; i < 100; ++i) {
        css += u"@import 'w" + RVIntToStrW(i) + u".css';";
        many.Files[u"/d/w" + RVIntToStrW(i) + u".css"] = u"w{x:1}";
    }
    TRVCSSReader::ReadCSS(css, &wide, 1, false, u"/d/", &many);
    EXPECT_EQ(Integer(many.Loaded.size()), TRVCSSReaderHost::MaxSheets);
    // Clears the count, so that one host can serve another document with the full allowance.
    many.ResetExternalCSS();
    EXPECT_EQ(many.ExternalCSSCount(), 0);
}

// ---------------------------------------------------------------- selectors

TEST(CSSSelector, ParsingAndSpecificity) {
    struct Case {
        const char16_t* Text;
        bool Ok;
        Cardinal Specificity;
        Integer Compounds;
    };
    // Specificity is one number: 65536 for an ID, 256 for each class or attribute condition, 1 for
    // an element type. Thus "#a.b[c]" gives 65536 + 256 + 256 and "a.b.c" gives 1 + 2 * 256 = 513.
    // Neither "*" nor :first-child, :nth-child and :root add anything. Compounds counts the parts
    // between combinators, so "ul > li" has 2.
    const Case cases[] = {
        {u"ul > li", true, 2, 2},
        {u"ul>li", true, 2, 2},
        {u"div p", true, 2, 2},
        {u"  div   p  ", true, 2, 2},
        {u"*", true, 0, 1},
        {u"*|p", true, 1, 1},
        {u"|p", true, 1, 1},
        {u"ns|p", true, 1, 1},
        {u"li:first-child", true, 1, 1},
        {u":root", true, 0, 1},
        {u"li:nth-child(2n+1)", true, 1, 1},
        {u"#a.b[c]", true, 65536 + 256 + 256, 1},
        {u"a.b.c", true, 513, 1},
        {u"[a][b=c][d~=e][f^=g][h$=i][j*=k][l|=m]", true, 7 * 256, 1},
        {u"[a = \"x y\" i]", true, 256, 1},
        {u"[a='x' s]", true, 256, 1},
        {u"[*|a]", true, 256, 1},
        {u"p::first-line", false, 0, 0},
        {u"h1 + p", false, 0, 0},
        {u"h1 ~ p", false, 0, 0},
        {u"h1+p", false, 0, 0},
        {u"col || td", false, 0, 0},
        {u"a:hover", false, 0, 0},
        {u"a[href]:hover", false, 0, 0},
        {u"a:not(.b)", false, 0, 0},
        {u"li:last-child", false, 0, 0},
        {u"li:nth-child(2n+)", false, 0, 0},
        {u"li:nth-child(2n+1)x", false, 0, 0},
        {u"li:nth-child(99999999999)", false, 0, 0},
        {u"li:nth-child(1, 2)", false, 0, 0},
        {u"#a#b", false, 0, 0},
        {u"> p", false, 0, 0},
        {u"p >", false, 0, 0},
        {u"", false, 0, 0},
        {u"p,", false, 0, 0},
        {u"[a", false, 0, 0},
        {u"[a=b", false, 0, 0},
        {u"[a^b]", false, 0, 0},
        {u"[a=\"b]", false, 0, 0},
        {u"[a=b c]", false, 0, 0},
        {u"[a] b", true, 257, 2},
        {u"[a]:first-child", false, 0, 0},
        {u"#", false, 0, 0},
        {u"p.", false, 0, 0},
        {u"p!", false, 0, 0},
        {u"a|", true, 1, 1},
        {u".a|b", false, 0, 0},
        {u"@font-face", false, 0, 0},
        {u"\u00e9l\u00e9ment.cl\u00e4ss", true, 257, 1},
    };
    for (const Case& c : cases) {
        // The argument is the rule that the selector belongs to; parsing and matching work without
        // one.
        TRVCSSComplexSelector sel(nullptr);
        bool ok = sel.Parse(c.Text);
        EXPECT_EQ(ok, c.Ok) << U8(c.Text);
        // Refused rows hold zeros as fillers, and nothing is asserted about the numbers of a
        // selector that failed to parse.
        if (ok && c.Ok) {
            EXPECT_EQ(sel.Specificity(), c.Specificity) << U8(c.Text);
            EXPECT_EQ(sel.Count(), c.Compounds) << U8(c.Text);
        }
    }
}

TEST(CSSSelector, CompoundParts) {
    TRVCSSComplexSelector sel(nullptr);
    ASSERT_TRUE(sel.Parse(u"div#Main.x.y[lang|=en][type=TEXT i] > li:nth-child(odd):first-child"));
    ASSERT_EQ(sel.Count(), 2);
    const TRVCSSCompoundSelector* a = sel.GetItem(0);
    EXPECT_EQ(U8(a->TagName()), "div");
    EXPECT_EQ(U8(a->IDs()->Strings(0)), "Main");
    EXPECT_EQ(a->Classes()->Count(), 2);
    ASSERT_EQ(a->Attributes()->Count(), 2);
    // The operator is taken out of the text: "lang|=en" is stored as "lang=en", with the kind of
    // comparison in the integer beside it.
    EXPECT_EQ(U8(a->Attributes()->Strings(0)), "lang=en");
    EXPECT_EQ(a->Attributes()->GetIntObject(0), rvcssaoDashMatch);
    EXPECT_EQ(U8(a->Attributes()->Strings(1)), "type=TEXT");
    // The "i" flag is a bit added to the operator, so code that tests for the operator has to mask
    // it out.
    EXPECT_EQ(a->Attributes()->GetIntObject(1), rvcssaoEquals | rvcssaoCaseInsensitive);
    // A combinator is stored on the compound to its right: the ">" belongs to li, and the leftmost
    // compound has the descendant value by default.
    EXPECT_EQ(a->Combinator(), rvssscDescendant);
    const TRVCSSCompoundSelector* b = sel.GetItem(1);
    EXPECT_EQ(b->Combinator(), rvssscChild);
    EXPECT_TRUE(b->IsFirstChild());
    // First-child and nth-child are kept in their own members, so the list of pseudo-classes is
    // not even created for them.
    EXPECT_EQ(b->PseudoClasses(), nullptr);
    ASSERT_NE(b->NthChildList(), nullptr);
    auto* nth = static_cast<TRVNthChildItem*>(b->NthChildList()->Get(0));
    // The word "odd" is stored as the formula 2n+1.
    EXPECT_EQ(nth->A, 2);
    EXPECT_EQ(nth->B, 1);
}

TEST(CSSSelector, Escapes) {
    struct Case {
        const char16_t* Text;
        const char* Class;
    };
    // A hexadecimal escape takes up to six digits, and one space after it is swallowed as its end:
    // "\31 23" is "1" followed by "23". In "\000031x" the sixth digit ends it, so x stays. A value
    // beyond 10FFFF, the last Unicode code point, becomes the replacement character U+FFFD.
    const Case cases[] = {
        {u".\\31 23", "123"},   {u".a\\.b", "a.b"},      {u".\\000031x", "1x"},
        {u".a\\:b", "a:b"},     {u".\\1F600", "\xF0\x9F\x98\x80"}, {u".\\110000x", "\xEF\xBF\xBDx"},
    };
    for (const Case& c : cases) {
        TRVCSSComplexSelector sel(nullptr);
        ASSERT_TRUE(sel.Parse(c.Text)) << U8(c.Text);
        ASSERT_NE(sel.GetItem(0)->Classes(), nullptr);
        EXPECT_EQ(U8(sel.GetItem(0)->Classes()->Strings(0)), c.Class) << U8(c.Text);
    }
    TRVCSSComplexSelector sel(nullptr);
    EXPECT_FALSE(sel.Parse(u".a\\"));     // a backslash at the end is no escape
    EXPECT_FALSE(sel.Parse(u".\\0 a"));   // code point 0 is no escape
    EXPECT_FALSE(sel.Parse(u"[a]\\62"));  // no escape after an attribute condition
    ASSERT_TRUE(sel.Parse(u"\\70"));      // in the type
    EXPECT_EQ(U8(sel.GetItem(0)->TagName()), "p");
}

TEST(CSSSelector, NthChildForms) {
    struct Case {
        const char16_t* Arg;
        const char* Matches;  // the positions 1..8 that match
    };
    // A position matches when A*n+B reaches it for some n from 0 up: "3n - 1" gives 2, 5 and 8,
    // and "-2n+5" gives 5, 3 and 1. Spaces are accepted around the sign, but not between the
    // number and n.
    const Case cases[] = {
        {u"2n+1", "1357"}, {u"-n+3", "123"},  {u"3", "3"},       {u"odd", "1357"},  {u"even", "2468"},
        {u"n", "12345678"}, {u"2n", "2468"},  {u" 3n - 1 ", "258"}, {u"+n+6", "678"}, {u"-2n+5", "135"},
        {u"0n+2", "2"},    {u"-3", ""},       {u"EVEN", "2468"},
    };
    for (const Case& c : cases) {
        TRVCSSComplexSelector sel(nullptr);
        ASSERT_TRUE(sel.Parse(u"li:nth-child(" + String(c.Arg) + u")")) << U8(c.Arg);
        std::string got;
        TRVTagInfo parent(u"ol");
        for (int p = 1; p <= 8; ++p) {
            TRVTagInfo li(u"li");
            // The index counts from 0 and nth-child from 1, so index p - 1 makes li the child at
            // position p.
            parent.SetCurrentChildIndex(p - 1);
            TRVTagInfo::DoOnInsertChild(&parent, &li, true);
            if (sel.IsTagMatched(&li, nullptr)) got += char('0' + p);
        }
        EXPECT_EQ(got, c.Matches) << U8(c.Arg);
    }
    TRVCSSComplexSelector sel(nullptr);
    // Covers a sign without a number, a doubled sign, a second constant, text after the
    // parenthesis and a number too large for a signed 32-bit integer.
    for (const char16_t* bad : {u"li:nth-child(2n+)", u"li:nth-child(n-)", u"li:nth-child(2 n)", u"li:nth-child(--n)",
                                u"li:nth-child(n+1+2)", u"li:nth-child()x", u"li:nth-child(3000000000)"})
        EXPECT_FALSE(sel.Parse(bad)) << U8(bad);
}

// ---------------------------------------------------------------- matching

namespace {

// An element with attributes given as "name=value" entries, classes and ID filled in.
std::unique_ptr<TRVTagInfo> Element(const String& Name, std::initializer_list<const char16_t*> Attributes = {},
                                    Integer IndexInParent = 0) {
    auto tag = std::make_unique<TRVTagInfo>(Name);
    for (const char16_t* a : Attributes) tag->Attributes()->Add(a);
    // Has to follow the loop, since classes and ID are taken from the attributes added there.
    tag->FillClassesAndID();
    // The parent exists just to give the tag its position among its siblings. It is gone when the
    // function returns, so matching has to find ancestors on the stack passed to it.
    TRVTagInfo parent(u"parent");
    parent.SetCurrentChildIndex(IndexInParent);
    TRVTagInfo::DoOnInsertChild(&parent, tag.get(), false);
    return tag;
}

bool Matches(const String& Selector, const TRVTagInfo* Tag, const TRVTagInfoStack* Context = nullptr) {
    TRVCSSComplexSelector sel(nullptr);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a selector that fails to
    // parse is reported and the match is still run.
    EXPECT_TRUE(sel.Parse(Selector)) << U8(Selector);
    return sel.IsTagMatched(Tag, Context);
}

}  // namespace

TEST(CSSSelector, AttributeOperators) {
    struct Case {
        const char16_t* Selector;
        const char16_t* Attribute;
        bool Match;
    };
    // Attribute names are compared without case, values with case unless the "i" flag is given.
    // Class words are the exception and match in either case. For "|=" the value must be equal or
    // go on with a hyphen: "en-US" matches "en", "english" does not. An empty value still counts
    // as present for "[title]".
    const Case cases[] = {
        {u"[lang|=en]", u"lang=en", true},        {u"[lang|=en]", u"lang=en-US", true},
        {u"[lang|=en]", u"lang=english", false},  {u"[class~=x]", u"class=y x", true},
        {u"[class~=X]", u"class=y x", true},      {u"[class~=x]", u"class=yx", false},
        {u"[class~=\"\"]", u"class=y", true},     {u"[type=TEXT i]", u"type=text", true},
        {u"[type=TEXT]", u"type=text", false},    {u"[type=text]", u"TYPE=text", true},
        {u"[title]", u"title=", true},            {u"[title]", u"alt=x", false},
        {u"[href^=http]", u"href=https://x", true}, {u"[href^=http]", u"href=htt", false},
        {u"[href$='.pdf']", u"href=a.pdf", true},  {u"[href$='.pdf']", u"href=a.PDF", false},
        {u"[href$='.pdf' i]", u"href=a.PDF", true}, {u"[href*=ex]", u"href=text", true},
        {u"[href*=ex]", u"href=tax", false},      {u"[a=\"b c\"]", u"a=b c", true},
        {u"[a='']", u"a=", true},                 {u"[a='']", u"a=x", false},
    };
    for (const Case& c : cases) {
        auto tag = Element(u"input", {c.Attribute});
        EXPECT_EQ(Matches(c.Selector, tag.get()), c.Match) << U8(c.Selector) << " " << U8(c.Attribute);
    }
    auto bare = Element(u"input");
    EXPECT_FALSE(Matches(u"[title]", bare.get()));
}

TEST(CSSSelector, TypeIdClassAndStructure) {
    // Index 2 makes this the third child. The upper-case letters in the name and ID and the double
    // space in the class list are deliberate: type, ID and class are matched without case, and the
    // extra space adds no class.
    auto p = Element(u"P", {u"id=Intro", u"class=a  b"}, 2);
    EXPECT_TRUE(Matches(u"p", p.get()));
    EXPECT_TRUE(Matches(u"*", p.get()));
    EXPECT_TRUE(Matches(u"#intro", p.get()));
    EXPECT_FALSE(Matches(u"#other", p.get()));
    EXPECT_TRUE(Matches(u".A.b", p.get()));
    EXPECT_FALSE(Matches(u".a.c", p.get()));
    EXPECT_FALSE(Matches(u"div", p.get()));
    EXPECT_FALSE(Matches(u"p:first-child", p.get()));
    EXPECT_TRUE(Matches(u"p:nth-child(3)", p.get()));
    auto first = Element(u"li", {}, 0);
    EXPECT_TRUE(Matches(u"li:first-child", first.get()));
    EXPECT_FALSE(Matches(u".a", first.get()));  // no class list at all
    // :root needs an element without open ancestors.
    auto html = Element(u"html");
    EXPECT_TRUE(Matches(u":root", html.get()));
    TRVTagInfoStack stack;
    // release() gives up the unique_ptr's ownership, so from here on the element belongs to the
    // stack.
    stack.Push(Element(u"html").release());
    EXPECT_FALSE(Matches(u":root", html.get(), &stack));
}

TEST(CSSSelector, CombinatorsAndNearestAncestorMatching) {
    // Ancestors are pushed from the outermost inwards, and the element being matched is not on the
    // stack itself.
    TRVTagInfoStack a;  // div > p > em, then span
    a.Push(Element(u"div").release());
    a.Push(Element(u"p").release());
    a.Push(Element(u"em").release());
    auto span = Element(u"span");
    EXPECT_TRUE(Matches(u"div > p span", span.get(), &a));
    EXPECT_TRUE(Matches(u"div span", span.get(), &a));
    EXPECT_TRUE(Matches(u"em > span", span.get(), &a));
    EXPECT_FALSE(Matches(u"p > span", span.get(), &a));
    EXPECT_FALSE(Matches(u"section span", span.get(), &a));
    EXPECT_FALSE(Matches(u"div div span", span.get(), &a));
    TRVTagInfoStack b;  // div > p > p, then span: only the nearest p is tried against "div >"
    b.Push(Element(u"div").release());
    b.Push(Element(u"p").release());
    b.Push(Element(u"p").release());
    EXPECT_FALSE(Matches(u"div > p span", span.get(), &b));
    EXPECT_TRUE(Matches(u"div p span", span.get(), &b));
    // Child combinators name each step, so there is no choice of ancestor to make and the full
    // chain matches.
    EXPECT_TRUE(Matches(u"div > p > p > span", span.get(), &b));
    // The root test of an ancestor uses its own position on the stack.
    EXPECT_TRUE(Matches(u":root > p > p span", span.get(), &b));
    EXPECT_FALSE(Matches(u":root > p span", span.get(), &b));  // the nearest p's parent is no root
}

TEST(CSSSelector, CascadeOrderIsPriorityThenSpecificityThenSourceOrder) {
    TRVCSSList list(true);
    TRVCSSItem* builtin = new TRVCSSItem(0);
    builtin->Selectors()->Add(u"#z");
    list.Add(builtin);
    TFakeHost host(&list);
    // The numbers in the declarations are the source positions. The specificities are 257, 1, 256,
    // 1, 65536 and 2, so the order is 2, 4, 6, 3, 1, 5, with the two p rules, which are equal,
    // left in source order.
    TRVCSSReader::ReadCSS(u"p.x {a:1} p {a:2} .y {a:3} p {a:4} #i {a:5} div p {a:6}", &list, 1, false, u"", &host);
    TRVCSSComplexSelectorList sel;
    sel.AddFromList(&list, 1);  // only the author rules
    std::string order;
    for (Integer i = 0; i < sel.Count(); ++i) order += U8(sel.GetItem(i)->CSSItem()->Properties()->Strings(0)) + " ";
    EXPECT_EQ(order, "a=2 a=4 a=6 a=3 a=1 a=5 ");
    TRVCSSComplexSelectorList all;
    all.AddFromList(&list, 0);
    EXPECT_EQ(all.GetItem(0)->CSSItem(), builtin);  // priority 0 first, whatever its specificity
    // Selectors of one rule: each accepted one is added, refused ones are dropped.
    TRVCSSList two(true);
    TRVCSSReader::ReadCSS(u"a, b:hover, c {x:y}", &two, 1, false, u"", &host);
    TRVCSSComplexSelectorList s2;
    s2.AddFromList(&two, 0);
    EXPECT_EQ(s2.Count(), 2);
}

// Changes the first rule within the first MaxCount whose selector fits, ignoring case, and leaves
// later ones alone. A property that exists is overwritten in place, and one that does not is
// appended: P gets x=1 and then new=2, while the second p rule keeps z=w.
TEST(CSSList, ReplaceValuesFor) {
    TRVCSSList list(true);
    TRVCSSReader::ReadCSS(u"h1 {Color: red !important; margin: 0} P {x:y} p {z:w}", &list, 1, false, u"", nullptr);
    list.ReplaceValuesFor(u"p", 3, {u"x", u"new"}, {u"1", u"2"});
    EXPECT_EQ(U8(Dump(list)), "h1 {Color=red!;margin=0} | P {x=1;new=2} | p {z=w}");
    // The name is replaced along with the value, so Color becomes color, but the importance flag
    // is kept.
    list.ReplaceValuesFor(u"H1", 1, {u"color"}, {u"blue"});
    EXPECT_EQ(U8(Dump(list)), "h1 {color=blue!;margin=0} | P {x=1;new=2} | p {z=w}");
    // The only rule within a count of 1 is h1, so p at index 1 is out of reach.
    list.ReplaceValuesFor(u"p", 1, {u"a"}, {u"b"});  // outside the first MaxCount rules: nothing
    list.ReplaceValuesFor(u"zz", 3, {u"a"}, {u"b"});
    list.ReplaceValuesFor(u"p", 99, {u"q"}, {u"r"});  // a count beyond the list is limited to it
    EXPECT_EQ(U8(Dump(list)), "h1 {color=blue!;margin=0} | P {x=1;new=2;q=r} | p {z=w}");
    EXPECT_EQ(list.IndexOf(list.GetItem(2)), 2);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

// ---------------------------------------------------------------- pathological inputs

namespace {

// Reads Text, orders its selectors and (with Match) matches each against an element under 20
// ancestors; answers the number of selectors.
Integer ReadAndMatch(const String& Text, bool Match = false) {
    // No sheets are given to the host, so import statements add nothing to the count that is
    // returned.
    TRVCSSList list(true);
    TFakeHost host(&list);
    TRVCSSReader::ReadCSS(Text, &list, 1, false, u"", &host);
    TRVCSSComplexSelectorList sel;
    sel.AddFromList(&list, 0);
    if (Match) {
        TRVTagInfoStack stack;
        for (int i = 0; i < 20; ++i) stack.Push(new TRVTagInfo(u"div"));
        TRVTagInfo tag(u"p");
        // The result is thrown away; the call is made for the work it does on long selectors and
        // long lists.
        for (Integer i = 0; i < sel.Count(); ++i) sel.GetItem(i)->IsTagMatched(&tag, &stack);
    }
    return sel.Count();
}

String Repeat(const String& S, size_t N) {
    String r;
    // Reserving the full length avoids repeated reallocation while the string grows to millions of
    // characters.
    r.reserve(S.size() * N);
    for (size_t i = 0; i < N; ++i) r += S;
    return r;
}

}  // namespace

// Inputs of up to 2 million characters that once made the reader quadratic. They are read here
// for their results; a quadratic reader would run into the test's time limit. Their cost per
// character is measured in bench/bench_css.cpp.
TEST(CSSReaderPathological, LargeHostileSheetsReadToTheirEnd) {
    EXPECT_EQ(ReadAndMatch(Repeat(u"{", 2000000)), 0);
    EXPECT_EQ(ReadAndMatch(u"a[" + Repeat(u"{", 2000000)), 0);
    EXPECT_EQ(ReadAndMatch(Repeat(u"@media{", 400000)), 0);
    EXPECT_EQ(ReadAndMatch(Repeat(u";", 2000000)), 0);
    // A single very long value is still one declaration in one rule, hence one selector.
    EXPECT_EQ(ReadAndMatch(u"p{a:" + Repeat(u"x", 2000000) + u"}"), 1);
    // About 33,000 compounds joined by descendant combinators still form a single selector.
    EXPECT_EQ(ReadAndMatch(Repeat(u"div.c ", 200000 / 6) + u"{a:b}", true), 1);
    // A selector list of 1 MB (UTF-16): every selector is kept.
    EXPECT_EQ(ReadAndMatch(Repeat(u"a.b > c,", 524290 / 8) + u"p{a:b}", true), 524290 / 8 + 1);
    // Each statement is 16 characters long, which makes 31250 imports of one name that the host
    // does not hold, so no selector results.
    EXPECT_EQ(ReadAndMatch(Repeat(u"@import 'x.css';", 500000 / 16)), 0);
}
