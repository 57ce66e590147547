// The Markdown inline parser: the events it reports for a block's text, as a trace compared
// with short expected texts, and the same events rendered to runs beside what the CommonMark
// reference program (cmark) makes of the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVMarkdownInlineParser.h"
#include "support/RVTestMarkdownHostile.h"
#include "support/RVTestOutside.h"

namespace {

std::string MarkdownInlineParserU8(const String& S) { return RVUnicodeToUTF8(S); }
String U16(const std::string& S) { return RVUTF8ToUnicode(S); }

std::string Esc(const String& S) {
    std::string r;
    for (char c : MarkdownInlineParserU8(S)) {
        if (c == '\r')
            r += "\\r";
        else if (c == '\t')
            r += "\\t";
        else
            r += c;
    }
    return r;
}

const char* PosName(TRVMDPosition P) { return P == rvmdpNewPara ? "P" : P == rvmdpNewLine ? "L" : "C"; }

std::string Flags(PRVMDTextInfo I) {
    std::string f;
    if (I->EmphasisCounter) f += " em" + std::to_string(I->EmphasisCounter);
    if (I->StrongCounter) f += " strong" + std::to_string(I->StrongCounter);
    if (I->IsCode) f += " code";
    if (I->IsHypertext) f += " link=" + Esc(I->Target) + (I->Hint.empty() ? "" : " hint=" + Esc(I->Hint));
    return f;
}

// One line per event: the position, the text in brackets, the run's state.
struct Tracer {
    TRVMarkdownLinkDefinitionList Defs;
    TRVMarkdownInlineParser Parser;
    std::string Out;
    Tracer() {
        Parser.LinkDefinitions = &Defs;
        Parser.OnText = [this](TRVMarkdownInlineParser*, const String& T, TRVMDPosition P, PRVMDTextInfo I) {
            Out += std::string(PosName(P)) + "[" + Esc(T) + "]" + Flags(I) + "\n";
        };
        Parser.OnImage = [this](TRVMarkdownInlineParser*, TRVMDPosition P, const String& Src, const String& Alt,
                                const String& Title, PRVMDTextInfo I) {
            Out += std::string(PosName(P)) + " img src=" + Esc(Src) + " alt=[" + Esc(Alt) + "]" +
                   (Title.empty() ? "" : " title=" + Esc(Title)) + Flags(I) + "\n";
        };
    }
    std::string Run(const String& S) {
        Out.clear();
        Parser.Parse(S);
        Parser.Output();
        return Out;
    }
};

struct TraceCase {
    const char16_t* Source;  // CR is the line end
    const char* Events;
};

TEST(MarkdownInlineParser, EventTraces) {
    const TraceCase cases[] = {
        // line ends
        {u"a  \rb", "P[a]\nL[b]\n"},
        {u"a \rb", "P[a b]\n"},
        {u"a\\\rb", "P[a]\nL[b]\n"},
        {u"\\a \\* \\\\", "P[\\a * \\]\n"},
        {u"", ""},
        {u"\\\rx", "P[]\nL[x]\n"},
        {u"a  \r  \rb", "P[a]\nL[]\nL[b]\n"},
        // emphasis
        {u"***a***", "P[a] em1 strong1\n"},
        {u"*a**", "P[a] em1\nC[*]\n"},
        {u"*foo**bar*", "P[foo**bar] em1\n"},
        {u"*foo**bar**baz*", "P[foo] em1\nC[bar] em1 strong1\nC[baz] em1\n"},
        {u"**b*a``x``**", "P[b*a] strong1\nC[x] strong1 code\n"},
        {u"**b*a*`x`**", "P[b] strong1\nC[a] em1 strong1\nC[x] strong1 code\n"},
        {u"*b**a`x`**", "P[*b]\nC[a] strong1\nC[x] strong1 code\n"},
        {u"_a_b", "P[_a_b]\n"},
        {u"a*b*c", "P[a]\nC[b] em1\nC[c]\n"},
        {u"a_b_c", "P[a_b_c]\n"},
        {u"* a *", "P[* a *]\n"},
        {u"**a** *b*", "P[a] strong1\nC[ ]\nC[b] em1\n"},
        // the rule of three looks at the runs' lengths as written: "**" after "d" has given one
        // delimiter to "*" and still counts as two against the opening "**"
        {u"word**b (c_*d**", "P[word*]\nC[b (c_] em1\nC[d] em2\n"},
        // code spans
        {u"`a```b`", "P[a```b] code\n"},
        {u"`a```", "P[`a```]\n"},
        {u"`` `a` ``", "P[`a`] code\n"},
        {u"` `", "P[ ] code\n"},
        {u"`a\rb`", "P[a b] code\n"},
        {u"`*a*`", "P[*a*] code\n"},
        // links and images
        {u"[a](/u \"t\")", "P[a] link=/u hint=t\n"},
        {u"[a](</my u>)", "P[a] link=/my u\n"},
        {u"[a](b(c)d)", "P[a] link=b(c)d\n"},
        {u"[a](b c)", "P[[a](b c)]\n"},
        {u"[a](\\(x)", "P[a] link=(x\n"},
        {u"[[a](/u)](/v)", "P[[]\nC[a] link=/u\nC[](/v)]\n"},
        {u"[*a*](/u)", "P[a] em1 link=/u\n"},
        {u"*[a*](/u)", "P[*]\nC[a*] link=/u\n"},
        {u"![*x* y](/p.png 't')", "P img src=/p.png alt=[x y] title=t\n"},
        {u"[a]", "P[[a]]\n"},
        {u"[Foo][]", "P[Foo] link=/foo hint=Foo title\n"},
        {u"[x][FOO]", "P[x] link=/foo hint=Foo title\n"},
        {u"[x][foo  bar]", "P[[x][foo bar]]\n"},  // no such label; the text collapses
        {u"[x][foo bar]", "P[x] link=/fb\n"},
        {u"[x][nope]", "P[[x][nope]]\n"},
        {u"[foo]", "P[foo] link=/foo hint=Foo title\n"},
        {u"[foo][a[b]", "P[foo] link=/foo hint=Foo title\nC[[a[b]]\n"},
        {u"[a&amp;b](/u?a=1&amp;b=2)", "P[a&b] link=/u?a=1&b=2\n"},
        {u"[a]( /u )", "P[a] link=/u\n"},
        // the link text's brackets must balance, counted in the raw text (code spans included)
        {u"[a\\[b](/u)", "P[a[b] link=/u\n"},
        {u"[a `[` b](/u)", "P[[a ]\nC[[] code\nC[ b](/u)]\n"},
        {u"[a [b] c](/u)", "P[a [b] c] link=/u\n"},
        {u"[a]()", "P[a] link=\n"},
        // autolinks, tags, comments, references
        {u"<http://x.y/a?b>", "P[http://x.y/a?b] link=http://x.y/a?b\n"},
        {u"<me@x.org>", "P[me@x.org] link=mailto:me@x.org\n"},
        {u"<http://a b>", "P[<http://a b>]\n"},
        {u"a<br>b<BR/>c", "P[a]\nL[b]\nL[c]\n"},
        {u"a</b>c", "P[a</b>c]\n"},
        {u"<span>x</span>", "P[<span>x</span>]\n"},
        {u"a<!-- c -->b", "P[a]\nC[b]\n"},
        {u"a<!-- c -- d -->b", "P[a<!-- c -- d -->b]\n"},
        {u"&copy; &#65; &#x42; &bogus; & x", "P[\u00a9 A B &bogus; & x]\n"},
        {u"\\&amp; \\`a`", "P[&amp; `a`]\n"},
        // spaces
        {u"a  b\tc", "P[a b\\tc]\n"},
    };
    for (const TraceCase& c : cases) {
        Tracer t;
        t.Defs.AddDefinition(u"Foo", u"/foo", u"Foo title");
        t.Defs.AddDefinition(u"foo bar", u"/fb", u"");
        EXPECT_EQ(t.Run(c.Source), c.Events) << Esc(c.Source);
    }
}

TEST(MarkdownInlineParser, DestinationParenthesesNestAtMost32Deep) {
    for (int depth : {32, 33}) {
        Tracer t;
        String dest = u"b" + String(size_t(depth), u'(') + u"c" + String(size_t(depth), u')');
        std::string out = t.Run(u"[a](" + dest + u")");
        EXPECT_EQ(out.rfind("P[a] link=", 0) == 0, depth == 32) << out;
    }
}

TEST(MarkdownInlineParser, TabsAreRunsOfTheirOwnWithoutCollapsing) {
    Tracer t;
    t.Parser.CollapseSpacesInText = false;
    EXPECT_EQ(t.Run(u"a\tb  c\t"), "P[a]\nC[\\t]\nC[b  c]\nC[\\t]\n");
    EXPECT_EQ(t.Run(u"\tx"), "P[]\nC[\\t]\nC[x]\n");
    t.Parser.CollapseSpacesInCode = false;
    EXPECT_EQ(t.Run(u"`a\t b`"), "P[a] code\nC[\\t] code\nC[ b] code\n");
}

TEST(MarkdownInlineParser, KeepLineBreaks) {
    Tracer t;
    t.Parser.KeepLineBreaks = true;
    EXPECT_EQ(t.Run(u"a\rb\r\rc"), "P[a]\nL[b]\nL[]\nL[c]\n");
}

TEST(MarkdownInlineParser, CustomTagsGoThroughTheHandlers) {
    Tracer t;
    std::string tags;
    t.Parser.OnCustomHTMLTagParse = [](TRVMarkdownInlineParser*, const String& Name, TRVStringList*,
                                       TRVMDCustomHTMLTagType& Processing, bool& NeedCloseTag) {
        if (Name == u"kbd") {
            Processing = rvmdchtText;
            NeedCloseTag = true;
        } else if (Name == u"x-img")
            Processing = rvmdchtItem;
    };
    t.Parser.OnCustomHTMLTagOutput = [&](TRVMarkdownInlineParser*, const String& Name, const String& Content,
                                         TRVStringList* Attributes, TRVMDCustomHTMLTagType Processing,
                                         TRVMDPosition P, PRVMDTextInfo) {
        t.Out += std::string(PosName(P)) + " tag " + MarkdownInlineParserU8(Name) + " (" + MarkdownInlineParserU8(Content) + ")";
        for (Integer k = 0; k < Attributes->Count(); ++k) t.Out += " " + MarkdownInlineParserU8(Attributes->Strings(k));
        t.Out += " " + std::to_string(Processing) + "\n";
    };
    EXPECT_EQ(t.Run(u"a <kbd class=\"k&amp;\\x\" n>Ctrl</kbd> <x-img src=p.png/>b"),
              "P[a ]\nC tag kbd (Ctrl) class=k&\\x n= 2\nC[ ]\nC tag x-img () src=p.png/ 1\nC[b]\n");
    // Without its closing tag a tag that needs one is text; a tag the handler refuses too.
    EXPECT_EQ(t.Run(u"<kbd>x <u>y</u>"), "P[<kbd>x <u>y</u>]\n");
    // Many opening tags without their closing tag: each is text (and the search is not repeated).
    String many;
    for (int i = 0; i < 20000; ++i) many += u"<kbd>x";
    EXPECT_EQ(t.Run(many).size(), many.size() + 4);
    // A line end outside a quoted value makes it no tag.
    EXPECT_EQ(t.Run(u"<x-img\rsrc=a>"), "P[<x-img src=a>]\n");
}

TEST(MarkdownInlineParser, ParseHTMLTag) {
    struct Case {
        const char16_t* In;
        bool Ok;
        const char* Out;
    } cases[] = {
        {u"a", true, "a"},
        {u"a-1 b=\"x y\" c='z' d=e f", true, "a-1 b=x y|c=z|d=e|f="},
        {u"img src=x /", true, "img src=x"},
        {u"img/", true, "img"},
        {u"/a", false, ""},
        {u"1a", false, ""},
        {u"a b=\"x", false, ""},
        {u"a b=x\"y", false, ""},
        {u"a b=", false, ""},
        {u"a/ b", false, ""},
        {u"a\"b\"", false, ""},
    };
    for (const Case& c : cases) {
        String name;
        TRVStringList attrs;
        bool ok = RVMarkdownParseHTMLTag(c.In, name, &attrs);
        EXPECT_EQ(ok, c.Ok) << MarkdownInlineParserU8(c.In);
        if (!ok || !c.Ok) continue;
        std::string out = MarkdownInlineParserU8(name);
        for (Integer k = 0; k < attrs.Count(); ++k) out += (k ? "|" : " ") + MarkdownInlineParserU8(attrs.Strings(k));
        EXPECT_EQ(out, c.Out);
    }
}

// Hostile nesting: the parser finishes, and what it reports stays within the nesting bound.
TEST(MarkdownInlineParser, DeepNestingIsBounded) {
    Tracer t;
    String s = String(5000, u'*') + u"a" + String(5000, u'*');
    std::string out = t.Run(s);
    EXPECT_NE(out.find("strong100"), std::string::npos);
    EXPECT_EQ(out.find("strong101"), std::string::npos);
    String links;
    for (int i = 0; i < 3000; ++i) links += u"![";
    links += u"x";
    for (int i = 0; i < 3000; ++i) links += u"](u)";
    out = t.Run(links);
    EXPECT_NE(out.find("img src=u"), std::string::npos);
}

}  // namespace

// ---------------------------------------------------------------- beside the reference program

namespace {

// A run of text with its formatting, as both sides are reduced to: emphasis and strong depth,
// code, link target and title; a picture is a run of its own; a hard line break is "\n".
struct Run {
    std::string Text, State;
};

void AddRun(std::vector<Run>& Runs, const std::string& Text, const std::string& State) {
    if (Text.empty()) return;
    if (!Runs.empty() && Runs.back().State == State)
        Runs.back().Text += Text;
    else
        Runs.push_back({Text, State});
}

std::string Dump(const std::vector<Run>& Runs) {
    std::string r;
    for (const Run& x : Runs) {
        // Blank runs collapse as the reader collapses them.
        std::string t;
        for (char c : x.Text)
            if (!(c == ' ' && !t.empty() && t.back() == ' ')) t += c;
        r += "[" + t + "]" + x.State + "\n";
    }
    return r;
}

std::string OurRuns(const String& Source, TRVMarkdownLinkDefinitionList* Defs) {
    std::vector<Run> runs;
    TRVMarkdownInlineParser p;
    p.LinkDefinitions = Defs;
    auto state = [](PRVMDTextInfo I) {
        return " em" + std::to_string(I->EmphasisCounter) + " strong" + std::to_string(I->StrongCounter) +
               (I->IsCode ? " code" : "") + (I->IsHypertext ? " a=" + MarkdownInlineParserU8(I->Target) + "|" + MarkdownInlineParserU8(I->Hint) : "");
    };
    p.OnText = [&](TRVMarkdownInlineParser*, const String& T, TRVMDPosition P, PRVMDTextInfo I) {
        if (P == rvmdpNewLine) AddRun(runs, "\n", "");
        AddRun(runs, MarkdownInlineParserU8(T), state(I));
    };
    p.OnImage = [&](TRVMarkdownInlineParser*, TRVMDPosition P, const String& Src, const String& Alt,
                    const String& Title, PRVMDTextInfo I) {
        if (P == rvmdpNewLine) AddRun(runs, "\n", "");
        runs.push_back({"img " + MarkdownInlineParserU8(Src) + "|" + MarkdownInlineParserU8(Alt) + "|" + MarkdownInlineParserU8(Title), state(I)});
    };
    p.Parse(Source);
    p.Output();
    return Dump(runs);
}

std::string DecodeHtmlText(const std::string& S) {
    std::string r;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '&') {
            size_t semi = S.find(';', i);
            std::string name = S.substr(i + 1, semi - i - 1);
            const char* rep = name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : name == "quot" ? "\"" : nullptr;
            if (rep) {
                r += rep;
                i = semi;
                continue;
            }
        }
        r += S[i];
    }
    return r;
}

std::string Attr(const std::string& Tag, const std::string& Name) {
    size_t at = Tag.find(" " + Name + "=\"");
    if (at == std::string::npos) return "";
    at += Name.size() + 3;
    std::string v = DecodeHtmlText(Tag.substr(at, Tag.find('"', at) - at)), r;
    if (Name == "title" || Name == "alt") return v;
    // cmark percent-encodes addresses; the reader keeps them as written.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == '%' && i + 2 < v.size() + 0 && isxdigit(static_cast<unsigned char>(v[i + 1])) &&
            isxdigit(static_cast<unsigned char>(v[i + 2]))) {
            r += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            r += v[i];
    return r;
}

// The runs of cmark's HTML for one paragraph.
std::string ReferenceRuns(const std::string& Html) {
    std::vector<Run> runs;
    int em = 0, strong = 0;
    bool code = false;
    std::string link;
    auto state = [&] {
        return " em" + std::to_string(em) + " strong" + std::to_string(strong) + (code ? " code" : "") + link;
    };
    std::string h = Html;
    if (h.rfind("<p>", 0) == 0) h = h.substr(3);
    size_t endP = h.rfind("</p>");
    if (endP != std::string::npos) h = h.substr(0, endP);
    for (size_t i = 0; i < h.size();) {
        if (h[i] == '<') {
            size_t e = h.find('>', i);
            std::string tag = h.substr(i, e - i + 1);
            i = e + 1;
            if (tag == "<em>") ++em;
            else if (tag == "</em>") --em;
            else if (tag == "<strong>") ++strong;
            else if (tag == "</strong>") --strong;
            else if (tag == "<code>") code = true;
            else if (tag == "</code>") code = false;
            else if (tag.rfind("<a ", 0) == 0) link = " a=" + Attr(tag, "href") + "|" + Attr(tag, "title");
            else if (tag == "</a>") link.clear();
            else if (tag.rfind("<br", 0) == 0) {
                AddRun(runs, "\n", "");
                if (i < h.size() && h[i] == '\n') ++i;
            } else if (tag.rfind("<img ", 0) == 0)
                runs.push_back({"img " + Attr(tag, "src") + "|" + Attr(tag, "alt") + "|" + Attr(tag, "title"), state()});
            continue;
        }
        size_t e = h.find('<', i);
        std::string t = DecodeHtmlText(h.substr(i, e == std::string::npos ? std::string::npos : e - i));
        for (char& c : t)
            if (c == '\n') c = ' ';
        AddRun(runs, t, state());
        i = e == std::string::npos ? h.size() : e;
    }
    return Dump(runs);
}

// cmark's HTML of Markdown, through a file of a name of its own (mkstemp), so that runs of this
// program at the same time never read each other's texts; empty when cmark failed.
std::string RunCmark(const std::string& Markdown) {
    char path[] = "/tmp/rvmdinlineXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    const bool written = write(fd, Markdown.data(), Markdown.size()) == static_cast<ssize_t>(Markdown.size());
    close(fd);
    std::string out;
    if (written)
        if (FILE* f = popen(("cmark '" + std::string(path) + "' 2>/dev/null").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            if (pclose(f) != 0) out.clear();
        }
    std::remove(path);
    return out;
}

// Inline texts of the supported subset; each is one paragraph for cmark. The intended
// deviations are left out: raw HTML (cmark passes it through; here a tag is text unless the
// application accepts it, and "br" is a line break), reference labels with inner blank runs
// (cmark collapses them, this reader compares them as written), and runs of blanks (this reader
// collapses them by default; both sides are collapsed before comparing). Link destinations are
// plain ASCII without characters that cmark percent-encodes.
const char* const kReferenceCases[] = {
    "*a* **b** ***c***",
    "*foo**bar*",
    "*foo**bar**baz*",
    "**b*a*`x`**",
    "*b**a`x`**",
    "foo*bar*baz _a_b a_b_c",
    "**foo \"*bar*\" foo**",
    "*(*foo*)*",
    "_foo_bar_baz_",
    "**foo*bar**",
    "*a **b** c* d",
    "***strong emph***",
    "*foo *bar**",
    "a `b` ``c`d`` ` e ` `  `",
    "`a\nb`",
    "`unclosed ``",
    "[link](/u 'title') [x](<a b>) [y](b(c)d)",
    "[a *b* `c`](/u)",
    "[[a](/u)](/v)",
    "![alt *em* text](/p.png \"t\")",
    "[ref] [Ref][] [x][ref] [no][missing] [shortcut]",
    "<http://example.com/a?b=c> <me@example.org>",
    "a  \nb\\\nc\nd",
    "\\*not em\\* \\\\ \\a",
    "&copy; &#65; &#x42; &bogus; a & b",
    "*a `*` b*",
    "[a](/u)*b*",
    "**a [b** c](/u)",
    // Closers that found no opener bound the search of later closers of their own kind only:
    // of their character, whether they can also open, and their count mod 3.
    "x* **_*_* x",
    "x* *_**_** x",
    "x_**a.._*_* x",
    "xa*_*a**_*a.a*x",
    // The rule of three over the runs' lengths as written, not what earlier pairs left of them.
    "word**b (c_*d**",
};

}  // namespace

TEST(MarkdownInlineParser, MatchesTheReferenceProgramOnTheSupportedSubset) {
    if (RunCmark("x").empty()) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    TRVMarkdownLinkDefinitionList defs;
    defs.AddDefinition(u"ref", u"/r", u"R");
    defs.AddDefinition(u"shortcut", u"/s", u"");
    const std::string definitions = "\n\n[ref]: /r \"R\"\n[shortcut]: /s\n";
    for (const char* source : kReferenceCases) {
        String text = U16(source);
        for (Char& c : text)
            if (c == u'\n') c = u'\r';
        EXPECT_EQ(OurRuns(text, &defs), ReferenceRuns(RunCmark(std::string(source) + definitions))) << source;
    }
}

namespace {

// Short random texts of emphasis delimiters, letters, blanks and punctuation (seeded, the same on
// every machine): each is one paragraph for cmark, so a text that would begin a list or a rule
// ("* a", "***") gets a letter in front; blanks at the end go, as the block parser removes them.
std::vector<std::string> RandomEmphasisTexts(unsigned Seed, int Count) {
    static const char kChars[] = "***__a b.(";
    std::mt19937 rng(Seed);
    std::vector<std::string> texts;
    for (int k = 0; k < Count; ++k) {
        std::string t;
        const int length = 2 + static_cast<int>(rng() % 13);
        for (int i = 0; i < length; ++i) t += kChars[rng() % (sizeof kChars - 1)];
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.empty() || t[0] == '*' || t[0] == '_' || t[0] == ' ') t = "x" + t;
        texts.push_back(t);
    }
    return texts;
}

// The HTML of Markdown by a reference program (cmark, or pandoc's CommonMark reader), split
// into its lines: one paragraph a line for texts of one line each.
std::vector<std::string> ReferenceLines(const std::string& Command, const std::string& Markdown) {
    char path[] = "/tmp/rvmdrandomXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    const bool written = write(fd, Markdown.data(), Markdown.size()) == static_cast<ssize_t>(Markdown.size());
    close(fd);
    std::string html;
    if (written)
        if (FILE* f = popen((Command + " '" + std::string(path) + "' 2>/dev/null").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) html.append(buf, n);
            if (pclose(f) != 0) html.clear();
        }
    std::remove(path);
    std::vector<std::string> lines;
    for (size_t at = 0; at < html.size();) {
        size_t end = html.find('\n', at);
        if (end == std::string::npos) end = html.size();
        lines.push_back(html.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The texts of Seed compared with both references, each run once over all texts (a paragraph
// each, between empty lines): where cmark and pandoc read a text alike this parser must read it
// so too; where they differ (cmark 0.30 keeps one lower bound for all "_" closers, where
// CommonMark keeps one per length mod 3 and per closer that can also open), it must read it as
// one of them. Counts the texts it reads otherwise and those the references differ on; false
// when a reference gave no paragraph per text. The first few differences are reported.
bool CompareRandomEmphasis(unsigned Seed, int Count, int& Differences, int& ReferencesDiffer, int& Reported) {
    const std::vector<std::string> texts = RandomEmphasisTexts(Seed, Count);
    std::string all;
    for (const std::string& t : texts) all += t + "\n\n";
    const std::vector<std::string> cmark = ReferenceLines("cmark", all),
                                   pandoc = ReferenceLines("pandoc -f commonmark -t html --wrap=none", all);
    if (cmark.size() != texts.size() || pandoc.size() != texts.size()) return false;
    for (size_t k = 0; k < texts.size(); ++k) {
        const std::string ours = OurRuns(U16(texts[k]), nullptr), c = ReferenceRuns(cmark[k]),
                          p = ReferenceRuns(pandoc[k]);
        if (c != p) ++ReferencesDiffer;
        if (ours == c || ours == p) continue;
        ++Differences;
        if (Reported++ < 10)
            ADD_FAILURE() << "seed " << Seed << ", text " << k << ": " << texts[k] << "\nours:\n"
                          << ours << "cmark:\n" << c << (c == p ? "" : "pandoc:\n" + p);
    }
    return true;
}

}  // namespace

// Emphasis is paired as CommonMark pairs it: thousands of random short texts over "*", "_",
// letters, blanks, "." and "(" (where the rule of three and the search's lower bounds decide) are
// read as cmark and pandoc's CommonMark reader read them. The suite runs three seeds;
// RV_MD_EMPHASIS_SEEDS=N runs seeds 1 to N by hand.
TEST(MarkdownInlineParser, PairsEmphasisAsTheReferenceProgramsOnRandomTexts) {
    if (RunCmark("x").empty()) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    if (!rvtest::HaveProgram("pandoc")) GTEST_SKIP() << rvtest::MissingProgram("pandoc");
    unsigned seeds = 3;
    if (const char* n = std::getenv("RV_MD_EMPHASIS_SEEDS")) seeds = static_cast<unsigned>(std::max(1, std::atoi(n)));
    int reported = 0, differences = 0, referencesDiffer = 0;
    for (unsigned seed = 1; seed <= seeds; ++seed)
        ASSERT_TRUE(CompareRandomEmphasis(seed, 3000, differences, referencesDiffer, reported))
            << "a reference program gave no paragraph per text, seed " << seed;
    EXPECT_EQ(differences, 0) << "texts read otherwise than the reference programs read them, of " << seeds * 3000;
    std::printf("%u texts: %d read otherwise, %d read differently by cmark and pandoc\n", seeds * 3000,
        differences, referencesDiffer);
}

// Hostile texts of 100,000 repetitions. Each parses in about linear time (measured by hand at
// 10,000 and 100,000: a few hundred milliseconds at most under the sanitizers); a quadratic
// step would take minutes here. The check is only that each finishes and reports its text.
TEST(MarkdownInlineParser, PathologicalTextsFinish) {
    const char16_t* const units[] = {u"[",  u"[a](", u"*a **a ", u"`",   u"`x``", u"<",    u"<!--", u"![",
                                     u"[a]", u"[x](", u"**_ ",   u"x* ", u"[a](<", u"[a](b '", u"[a](b(("};
    for (const char16_t* unit : units) {
        Tracer t;
        t.Defs.AddDefinition(u"a", u"/a", u"");
        String s;
        for (int i = 0; i < 100000; ++i) s += unit;
        EXPECT_FALSE(t.Run(s).empty()) << MarkdownInlineParserU8(unit);
    }
    Tracer t;
    EXPECT_EQ(t.Run(u"[[[x]]]"), "P[[[[x]]]]\n");
    std::string out = t.Run(String(100000, u'[') + u"x" + String(100000, u']'));
    EXPECT_EQ(out.size(), 200001u + 4u);  // one run: "P[", the text, "]" and a line end
}

// ---------------------------------------------------------------- hostile texts in linear work

namespace {

// A hostile paragraph as the block parser hands it over: CR line ends, no blanks at the end.
String HostileText(const rvtest::TRVTestHostileMarkdown& Text, int Count) {
    String s = U16(Text.Make(Count));
    for (Char& c : s)
        if (c == u'\n') c = u'\r';
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
    return s;
}

// The work of one parse (WorkSteps), the text reported, and its runs as OurRuns gives them.
struct HostileRun {
    Int64 Steps = 0;
    size_t Reported = 0;
};

HostileRun ParseHostile(const String& Text) {
    HostileRun r;
    TRVMarkdownInlineParser p;
    p.OnText = [&](TRVMarkdownInlineParser*, const String& T, TRVMDPosition, PRVMDTextInfo) { r.Reported += T.size(); };
    p.Parse(Text);
    r.Steps = p.WorkSteps();
    p.Output();
    return r;
}

}  // namespace

// The pathological texts of CommonMark's own test suite (and a few of ours), each at a count
// that shows growth, parse with work linear in their length: the objects looked at while
// delimiters are paired and containers filled stay within a few per character, and doubling the
// text at most about doubles them. (Their time is measured in bench/bench_markdown_hostile.)
TEST(MarkdownInlineParser, HostileTextsTakeLinearWork) {
    for (const auto& text : rvtest::RVTestHostileMarkdownTexts()) {
        if (!text.Inline) continue;
        SCOPED_TRACE(text.Name);
        // Backtick runs grow with the square of the count: a smaller count, the same shape.
        const int count = std::string(text.Name) == "backticks" ? 600 : std::max(1, text.Count / 8);
        const String once = HostileText(text, count), twice = HostileText(text, 2 * count);
        const HostileRun a = ParseHostile(once), b = ParseHostile(twice);
        EXPECT_LE(a.Steps, 4 * Int64(once.size()) + 16);
        EXPECT_LE(b.Steps, 4 * Int64(twice.size()) + 16);
        EXPECT_LE(b.Steps, 2 * a.Steps + 64);
        EXPECT_GT(b.Reported, 0u);
        EXPECT_LE(b.Reported, twice.size());
    }
}

// Containers nested as deeply as allowed, and many objects after them, before closers that would
// pair with openers before them: each closer once looked over all those objects again (an
// emphasis closer for every "*" before the deep emphasis, a "]" for every "![" before the deep
// images), which grew with the square of the text. Now a delimiter or bracket before such a
// container is not looked for again; the text keeps its markers.
TEST(MarkdownInlineParser, OpenersBeforeTooDeepContainersCostNoRescans) {
    for (const auto& text : rvtest::RVTestHostileMarkdownTexts()) {
        if (std::string(text.Name).find("past too deep") == std::string::npos) continue;
        SCOPED_TRACE(text.Name);
        Tracer t;
        const String source = HostileText(text, 3000);
        const std::string out = t.Run(source);
        EXPECT_LE(t.Parser.WorkSteps(), 4 * Int64(source.size()));
        // The nesting stops at the bound; the code spans stay code, outside any emphasis.
        EXPECT_EQ(out.find("strong101"), std::string::npos);
        EXPECT_NE(out.find("[c] code\n"), std::string::npos);
    }
}

// The hostile texts give what the reference program gives: at a small count, and at a tenth of
// the suite's count (thousands of repetitions) where the reader's nesting bound is not reached
// ("nested strong emph" nests that many levels deep, and our texts past too deep containers are
// made to pass it; the reader stops at MaxNesting).
TEST(MarkdownInlineParser, HostileTextsMatchTheReferenceProgram) {
    if (RunCmark("x").empty()) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    for (const auto& text : rvtest::RVTestHostileMarkdownTexts()) {
        const std::string name = text.Name;
        if (!text.Inline || name.find("past too deep") != std::string::npos) continue;
        for (int count : {40, std::max(1, text.Count / 10)}) {
            if (count > 40 && name == "nested strong emph") continue;
            SCOPED_TRACE(name + " x " + std::to_string(count));
            const std::string source = text.Make(count);
            EXPECT_EQ(OurRuns(HostileText(text, count), nullptr), ReferenceRuns(RunCmark(source)));
        }
    }
}

