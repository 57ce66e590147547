// The Markdown block parser: the events it reports for a whole file, as a trace compared with
// short expected texts; line reading at the chunk edge; pathological inputs at n and 10n; and
// the events rendered to HTML beside what the CommonMark reference program (cmark) makes of the
// same files.
#include <gtest/gtest.h>

#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <cctype>
#include <cstdlib>
#include <unistd.h>
#include <regex>
#include <string>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVMarkdownParser.h"
#include "support/RVTestOutside.h"

namespace {

std::string MarkdownParserU8(const String& S) { return RVUnicodeToUTF8(S); }

std::string MarkdownParserEsc(const String& S) {
    std::string r;
    for (char c : MarkdownParserU8(S)) {
        if (c == '\r')
            r += "\\r";
        else if (c == '\t')
            r += "\\t";
        else
            r += c;
    }
    return r;
}

const char* MarkdownParserPosName(TRVMDPosition P) { return P == rvmdpNewPara ? "P" : P == rvmdpNewLine ? "L" : "C"; }

std::string TypeName(TRVMarkdownBlockType T, Integer Level) {
    switch (T) {
    case rvmdbParagraph: return "para";
    case rvmdbHeading: return "h" + std::to_string(Level);
    case rvmdbIndentedCode: return "code";
    case rvmdbFencedCode: return "fence";
    case rvmdbTable: return "cell";
    default: return "?";
    }
}

std::string MarkdownParserFlags(PRVMDTextInfo I) {
    if (!I) return "";
    std::string f;
    if (I->EmphasisCounter) f += " em" + std::to_string(I->EmphasisCounter);
    if (I->StrongCounter) f += " strong" + std::to_string(I->StrongCounter);
    if (I->IsCode) f += " code";
    if (I->IsHypertext) f += " link=" + MarkdownParserEsc(I->Target) + (I->Hint.empty() ? "" : " hint=" + MarkdownParserEsc(I->Hint));
    return f;
}

const char* AlignName(TRVMarkdownAlignment A) {
    return A == rvmdaLeft ? "L" : A == rvmdaRight ? "R" : A == rvmdaCenter ? "C" : "D";
}

// One line per event.
struct MarkdownParserTracer {
    TRVMarkdownParser Parser;
    std::string Out;
    size_t Events = 0;
    bool Record = true;
    explicit MarkdownParserTracer(bool Tables = true, TRVMarkdownTableSyntax Syntax = rvmdtsStandard) {
        Parser.AllowTables = Tables;
        Parser.TableSyntax = Syntax;
        auto add = [this](const std::string& S) {
            ++Events;
            if (Record) Out += S + "\n";
        };
        Parser.OnStartList = [=](TRVMarkdownParser*, TRVAnsiChar C, Integer N) {
            add(std::string("list ") + C + " " + std::to_string(N));
        };
        Parser.OnEndList = [=](TRVMarkdownParser*) { add("/list"); };
        Parser.OnStartListItem = [=](TRVMarkdownParser*, TRVAnsiChar, Integer) { add("item"); };
        Parser.OnEndListItem = [=](TRVMarkdownParser*) { add("/item"); };
        Parser.OnStartBlockQuote = [=](TRVMarkdownParser*) { add("quote"); };
        Parser.OnEndBlockQuote = [=](TRVMarkdownParser*) { add("/quote"); };
        Parser.OnStartCodeBlock = [=](TRVMarkdownParser*) { add("code"); };
        Parser.OnEndCodeBlock = [=](TRVMarkdownParser*) { add("/code"); };
        Parser.OnThematicBreak = [=](TRVMarkdownParser*) { add("hr"); };
        Parser.OnText = [=](TRVMarkdownParser*, TRVMDPosition P, const String& T, TRVMarkdownBlockType B, Integer H,
                            PRVMDTextInfo I) {
            add(std::string(MarkdownParserPosName(P)) + " " + TypeName(B, H) + " [" + MarkdownParserEsc(T) + "]" + MarkdownParserFlags(I));
        };
        Parser.OnImage = [=](TRVMarkdownParser*, TRVMDPosition P, TRVMarkdownBlockType B, Integer H, const String& Src,
                             const String& Alt, const String&, PRVMDTextInfo) {
            add(std::string(MarkdownParserPosName(P)) + " " + TypeName(B, H) + " img " + MarkdownParserEsc(Src) + " [" + MarkdownParserEsc(Alt) + "]");
        };
        Parser.OnTableStart = [=](TRVMarkdownParser*, Integer R, Integer C) {
            add("table " + std::to_string(R) + "x" + std::to_string(C));
        };
        Parser.OnTableEnd = [=](TRVMarkdownParser*) { add("/table"); };
        Parser.OnTableRow = [=](TRVMarkdownParser*, bool H) { add(H ? "row H" : "row"); };
        Parser.OnTableCell = [=](TRVMarkdownParser*, TRVMarkdownAlignment A) { add(std::string("cell ") + AlignName(A)); };
    }
    bool Load(const std::string& Source) {
        Out.clear();
        Events = 0;
        rtl::TMemoryStream ms;
        if (!Source.empty()) ms.WriteBuffer(Source.data(), Integer(Source.size()));
        ms.SetPosition(0);
        return Parser.LoadFromStream(&ms);
    }
    std::string Run(const std::string& Source) {
        EXPECT_TRUE(Load(Source)) << Source;
        return Out;
    }
};

struct MarkdownParserTraceCase {
    const char* Source;
    const char* Events;
};

TEST(MarkdownParser, EventTraces) {
    const MarkdownParserTraceCase cases[] = {
        {"", ""},
        {"a\nb\n\nc", "P para [a b]\nP para [c]\n"},
        // headings and breaks
        {"# A #\n## B ##x\n#no", "P h1 [A]\nP h2 [B ##x]\nP para [#no]\n"},
        {"a\n---", "P h2 [a]\n"},
        {"a\nb\n===", "P h1 [a b]\n"},
        {"a\n\n---", "P para [a]\nhr\n"},
        {"- - -", "hr\n"},
        {"* * *\n___", "hr\nhr\n"},
        // lists
        {"- a\n- b", "list - 1\nitem\nP para [a]\n/item\nitem\nP para [b]\n/item\n/list\n"},
        {"- a\n+ b", "list - 1\nitem\nP para [a]\n/item\n/list\nlist + 1\nitem\nP para [b]\n/item\n/list\n"},
        {"1. a\n2) b", "list . 1\nitem\nP para [a]\n/item\n/list\nlist ) 2\nitem\nP para [b]\n/item\n/list\n"},
        {"3. a\n4. b", "list . 3\nitem\nP para [a]\n/item\nitem\nP para [b]\n/item\n/list\n"},
        {"a\n2. b", "P para [a 2. b]\n"},
        {"a\n\n2. b", "P para [a]\nlist . 2\nitem\nP para [b]\n/item\n/list\n"},
        {"a\n- b", "P para [a]\nlist - 1\nitem\nP para [b]\n/item\n/list\n"},
        {"a\n-\nb", "P h2 [a]\nP para [b]\n"},
        {"a\n*\nb", "P para [a * b]\n"},
        {"- a\n\n  b", "list - 1\nitem\nP para [a]\nP para [b]\n/item\n/list\n"},
        {"- a\n  - b\n- c",
         "list - 1\nitem\nP para [a]\nlist - 1\nitem\nP para [b]\n/item\n/list\n/item\nitem\nP para [c]\n/item\n/list\n"},
        {"-\n\n  a", "list - 1\nitem\n/item\n/list\nP para [a]\n"},
        {"-\n  a", "list - 1\nitem\nP para [a]\n/item\n/list\n"},
        {"-      code", "list - 1\nitem\ncode\nP code [ code]\n/code\n/item\n/list\n"},
        {"- a\nlazy", "list - 1\nitem\nP para [a lazy]\n/item\n/list\n"},
        // quotes
        {"> a\nlazy\n\nb", "quote\nP para [a lazy]\n/quote\nP para [b]\n"},
        {"> a\n>\n> b", "quote\nP para [a]\nP para [b]\n/quote\n"},
        {"> - a\n> - b", "quote\nlist - 1\nitem\nP para [a]\n/item\nitem\nP para [b]\n/item\n/list\n/quote\n"},
        {">> a", "quote\nquote\nP para [a]\n/quote\n/quote\n"},
        {"> a\n- b", "quote\nP para [a]\n/quote\nlist - 1\nitem\nP para [b]\n/item\n/list\n"},
        // code
        {"    a\n\n\n    b\n\n", "code\nP code [a]\nP code []\nP code []\nP code [b]\n/code\n"},
        {"    a\n     b\nc", "code\nP code [a]\nP code [ b]\n/code\nP para [c]\n"},
        {"a\n    b", "P para [a b]\n"},
        {"````\nx\n```\n````", "code\nP fence [x]\nP fence [```]\n/code\n"},
        {"```\n```", "code\nP fence []\n/code\n"},
        {"``` a`b\nx", "P para [``` a`b x]\n"},  // no fence, and no code span either
        {"> ```\n> x\ny", "quote\ncode\nP fence [x]\n/code\n/quote\nP para [y]\n"},
        {"  ```\n   x\n  y\n```", "code\nP fence [ x]\nP fence [y]\n/code\n"},
        {"- ```\n  a\n\n  b\n  ```", "list - 1\nitem\ncode\nP fence [a]\nP fence []\nP fence [b]\n/code\n/item\n/list\n"},
        {"\tcode\ttab", "code\nP code [code\\ttab]\n/code\n"},
        // link definitions
        {"[foo]: /url \"t\"\n\n[foo]", "P para [foo] link=/url hint=t\n"},
        {"[foo]: /url\n\"title\" ok\n\n[foo]", "P para [\"title\" ok]\nP para [foo] link=/url\n"},
        {"[foo]\n\n[FOO]: <a b> 't'", "P para [foo] link=a b hint=t\n"},
        {"[a]: /1\n[a]: /2\n[a]", "P para [a] link=/1\n"},
        {"[foo]:\n/url\n[foo]", "P para [foo] link=/url\n"},
        {"[foo]: /url 'x' y\n[foo]", "P para [[foo]: /url 'x' y [foo]]\n"},
        {"[foo]: /url\n===\n[foo]", "P para [=== ]\nC para [foo] link=/url\n"},
        // tables
        {"| a | b |\n|---|:-:|\n| 1 | 2 | 3 |\n| x |",
         "table 3x2\nrow H\ncell L\nP cell [a]\ncell C\nP cell [b]\nrow\ncell L\nP cell [1]\ncell C\nP cell [2]\n"
         "row\ncell L\nP cell [x]\ncell C\nP cell []\n/table\n"},
        {"a|b|c\n-|-", "P para [a|b|c -|-]\n"},
        {"x\n|a|b|\n|--|--:|\n|\\|1|",
         "P para [x]\ntable 2x2\nrow H\ncell L\nP cell [a]\ncell R\nP cell [b]\nrow\ncell L\nP cell [|1]\ncell R\nP cell []\n/table\n"},
        {"|a|\n|-|\nno pipe", "table 1x1\nrow H\ncell L\nP cell [a]\n/table\nP para [no pipe]\n"},
        {"|a|\n|-|\n\n|b|", "table 1x1\nrow H\ncell L\nP cell [a]\n/table\nP para [|b|]\n"},
        // containers deeper than the bound are text of the innermost
        {"> > > a", "quote\nquote\nquote\nP para [a]\n/quote\n/quote\n/quote\n"},
        // line ends: CR, LF, CR LF
        {"a\rb\r\n\r\nc", "P para [a b]\nP para [c]\n"},
        {"a  \nb", "P para [a]\nL para [b]\n"},
    };
    for (const MarkdownParserTraceCase& c : cases) {
        MarkdownParserTracer t;
        EXPECT_EQ(t.Run(c.Source), c.Events) << "source: " << c.Source;
    }
}

TEST(MarkdownParser, AtlassianTables) {
    MarkdownParserTracer t(true, rvmdtsAtlassian);
    EXPECT_EQ(t.Run("||a||b||\n|1|2|3|\n|x||y|\nz"),
              "table 2x3\nrow H\ncell L\nP cell [a]\ncell L\nP cell [b]\ncell L\nP cell []\nrow\ncell L\nP cell "
              "[1]\ncell L\nP cell [2]\ncell L\nP cell [3]\n/table\nP para [|x||y| z]\n");
}

TEST(MarkdownParser, TablesOnlyWhenAllowed) {
    MarkdownParserTracer t(false);
    EXPECT_EQ(t.Run("|a|\n|-|"), "P para [|a| |-|]\n");
}

// A CR LF pair that straddles the 1024-byte chunk edge is one line end, not two.
TEST(MarkdownParser, CRLFAtChunkEdge) {
    for (size_t crAt : {1022u, 1023u, 1024u, 1025u}) {
        std::string s(crAt, 'a');
        s += "\r\nb\r\n\r\nc";
        MarkdownParserTracer t;
        EXPECT_EQ(t.Run(s), "P para [" + std::string(crAt, 'a') + " b]\nP para [c]\n") << crAt;
    }
    // CR, then CR LF across the edge: two line ends, so one blank line inside the code block.
    for (size_t crAt : {1022u, 1023u, 1024u}) {
        std::string s = "    " + std::string(crAt - 4, 'a') + "\r\r\n    b";
        MarkdownParserTracer t;
        EXPECT_EQ(t.Run(s), "code\nP code [" + std::string(crAt - 4, 'a') + "]\nP code []\nP code [b]\n/code\n") << crAt;
    }
}

// Invalid UTF-8 costs the bad byte, not the block.
TEST(MarkdownParser, InvalidUTF8) {
    MarkdownParserTracer t;
    EXPECT_EQ(t.Run("caf\xe9 ok\n\nnext"), "P para [caf\xef\xbf\xbd ok]\nP para [next]\n");
}

// Containers deeper than the bound continue as text of the innermost one.
TEST(MarkdownParser, ContainerDepthBound) {
    MarkdownParserTracer t;
    t.Record = false;
    ASSERT_TRUE(t.Load(std::string(5000, '>') + " a"));
    MarkdownParserTracer u;
    u.Record = false;
    ASSERT_TRUE(u.Load(std::string(size_t(TRVMarkdownParser::MaxContainerDepth) * 2, '>') + " a"));
    EXPECT_EQ(t.Events, u.Events);
    EXPECT_EQ(t.Events, size_t(2 * TRVMarkdownParser::MaxContainerDepth + 1));
}

// Hostile inputs finish in about linear time: the time at 10n is well under 30 times that at n
// (a square would be 100 times). The parser's own processor time is compared, not the clock on
// the wall, which other programs on a busy machine would stretch at random.
double Seconds(const std::function<std::string(size_t)>& Make, size_t N, bool Tables = true) {
    std::string s = Make(N);
    MarkdownParserTracer t(Tables);
    t.Record = false;
    const std::clock_t start = std::clock();
    EXPECT_TRUE(t.Load(s));
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

TEST(MarkdownParser, PathologicalInputsLinear) {
    auto rep = [](const std::string& Unit, size_t N) {
        std::string r;
        r.reserve(Unit.size() * N);
        for (size_t i = 0; i < N; ++i) r += Unit;
        return r;
    };
    const std::vector<std::pair<const char*, std::function<std::string(size_t)>>> inputs = {
        {"nested >", [&](size_t N) { return rep(">", N) + " a"; }},
        {"nested > lines", [&](size_t N) { return rep("> a\n", N); }},
        {"nested -", [&](size_t N) {
             std::string r;
             for (size_t i = 0; i < N; ++i) r += std::string(std::min<size_t>(i, 400) * 2, ' ') + "- a\n";
             return r;
         }},
        {"- on one line", [&](size_t N) { return rep("- ", N) + "a"; }},
        {"[ run", [&](size_t N) { return rep("[", N); }},
        {"[a]( run", [&](size_t N) { return rep("[a](", N); }},
        {"emphasis", [&](size_t N) { return rep("*a **a ", N); }},
        {"backticks", [&](size_t N) { return rep("`", N); }},
        {"definitions", [&](size_t N) {
             std::string r;
             for (size_t i = 0; i < N / 10; ++i) r += "[l" + std::to_string(i) + "]: /u" + std::to_string(i) + "\n";
             r += "\n";
             for (size_t i = 0; i < N / 10; ++i) r += "[l" + std::to_string(i) + "] ";
             return r;
         }},
        {"long line", [&](size_t N) { return rep("abcde fghij ", N); }},
        {"wide table", [&](size_t N) {
             size_t cols = N / 100;
             return "|" + rep("a|", cols) + "\n|" + rep("-|", cols) + "\n" + rep("|x\n", N / 100);
         }},
        {"blank lines in code", [&](size_t N) { return rep("    a\n\n", N); }},
    };
    for (auto& [name, make] : inputs) {
        const size_t n = 10000;
        double t1 = Seconds(make, n);
        double t10 = Seconds(make, 10 * n);
        EXPECT_LT(t10, 30 * t1 + 0.2) << name << ": " << t1 << " s at n, " << t10 << " s at 10n";
    }
}

// A header of 10,000 columns over 10,000 short rows: the empty cells given to short rows stop at
// the cap, so the events stay bounded.
TEST(MarkdownParser, WideTableOfShortRowsIsCapped) {
    std::string s = "|";
    for (int i = 0; i < 10000; ++i) s += "a|";
    s += "\n|";
    for (int i = 0; i < 10000; ++i) s += "-|";
    s += "\n";
    for (int i = 0; i < 10000; ++i) s += "|x\n";
    MarkdownParserTracer t;
    t.Record = false;
    size_t cells = 0;
    t.Parser.OnTableCell = [&](TRVMarkdownParser*, TRVMarkdownAlignment) { ++cells; };
    ASSERT_TRUE(t.Load(s));
    // "|x" without a closing pipe is two cells, an empty one and "x".
    EXPECT_EQ(cells, size_t(10000 + 2 * 10000 + TRVMarkdownParser::MaxFillerCells));
}

// ---------------------------------------------------------------- beside cmark

// The events as HTML in cmark's shape, for comparing structure.
struct HtmlRenderer {
    TRVMarkdownParser Parser;
    std::string Out;
    std::vector<bool> Ordered;
    bool InCode = false, InPara = false;
    TRVMDTextInfo Last;
    void CloseInline() {
        if (Last.IsHypertext) Out += "</a>";
        for (Integer i = 0; i < Last.EmphasisCounter; ++i) Out += "</em>";
        for (Integer i = 0; i < Last.StrongCounter; ++i) Out += "</strong>";
        Last = TRVMDTextInfo();
    }
    void ClosePara() {
        if (!InPara) return;
        CloseInline();
        Out += ParaEnd;
        InPara = false;
    }
    std::string ParaEnd;
    static std::string HtmlEsc(const String& S) {
        std::string r;
        for (char c : MarkdownParserU8(S)) {
            if (c == '<')
                r += "&lt;";
            else if (c == '>')
                r += "&gt;";
            else if (c == '&')
                r += "&amp;";
            else if (c == '"')
                r += "&quot;";
            else
                r += c;
        }
        return r;
    }
    HtmlRenderer() {
        Parser.AllowTables = false;
        Parser.OnStartList = [this](TRVMarkdownParser*, TRVAnsiChar C, Integer N) {
            ClosePara();
            bool ordered = C == '.' || C == ')';
            Ordered.push_back(ordered);
            Out += ordered ? (N == 1 ? "<ol>" : "<ol start=\"" + std::to_string(N) + "\">") : "<ul>";
        };
        Parser.OnEndList = [this](TRVMarkdownParser*) {
            ClosePara();
            Out += Ordered.back() ? "</ol>" : "</ul>";
            Ordered.pop_back();
        };
        Parser.OnStartListItem = [this](TRVMarkdownParser*, TRVAnsiChar, Integer) {
            ClosePara();
            Out += "<li>";
        };
        Parser.OnEndListItem = [this](TRVMarkdownParser*) {
            ClosePara();
            Out += "</li>";
        };
        Parser.OnStartBlockQuote = [this](TRVMarkdownParser*) {
            ClosePara();
            Out += "<blockquote>";
        };
        Parser.OnEndBlockQuote = [this](TRVMarkdownParser*) {
            ClosePara();
            Out += "</blockquote>";
        };
        Parser.OnStartCodeBlock = [this](TRVMarkdownParser*) {
            ClosePara();
            Out += "<pre><code>";
            InCode = true;
        };
        Parser.OnEndCodeBlock = [this](TRVMarkdownParser*) {
            Out += "</code></pre>";
            InCode = false;
        };
        Parser.OnThematicBreak = [this](TRVMarkdownParser*) {
            ClosePara();
            Out += "<hr />";
        };
        Parser.OnText = [this](TRVMarkdownParser*, TRVMDPosition P, const String& T, TRVMarkdownBlockType B,
                               Integer H, PRVMDTextInfo I) {
            if (InCode) {
                Out += HtmlEsc(T) + "\n";
                return;
            }
            if (P == rvmdpNewPara) {
                ClosePara();
                Out += B == rvmdbHeading ? "<h" + std::to_string(H) + ">" : "<p>";
                ParaEnd = B == rvmdbHeading ? "</h" + std::to_string(H) + ">" : "</p>";
                InPara = true;
            } else if (P == rvmdpNewLine) {
                CloseInline();
                Out += "<br />";
            }
            Emit(HtmlEsc(T), I);
        };
        Parser.OnImage = [this](TRVMarkdownParser*, TRVMDPosition P, TRVMarkdownBlockType, Integer,
                                const String& Src, const String& Alt, const String& Title, PRVMDTextInfo I) {
            if (P == rvmdpNewPara) {
                ClosePara();
                Out += "<p>";
                ParaEnd = "</p>";
                InPara = true;
            }
            Emit("<img src=\"" + HtmlEsc(Src) + "\" alt=\"" + HtmlEsc(Alt) + "\"" +
                     (Title.empty() ? "" : " title=\"" + HtmlEsc(Title) + "\"") + " />",
                 I);
        };
    }
    void Emit(const std::string& Html, PRVMDTextInfo I) {
        TRVMDTextInfo want = I ? *I : TRVMDTextInfo();
        if (want.IsHypertext != Last.IsHypertext || want.Target != Last.Target ||
            want.EmphasisCounter != Last.EmphasisCounter || want.StrongCounter != Last.StrongCounter) {
            CloseInline();
            for (Integer i = 0; i < want.StrongCounter; ++i) Out += "<strong>";
            for (Integer i = 0; i < want.EmphasisCounter; ++i) Out += "<em>";
            if (want.IsHypertext)
                Out += "<a href=\"" + HtmlEsc(want.Target) + "\"" +
                       (want.Hint.empty() ? "" : " title=\"" + HtmlEsc(want.Hint) + "\"") + ">";
            Last = want;
            Last.IsCode = false;
        }
        Out += want.IsCode ? "<code>" + Html + "</code>" : Html;
    }
    std::string Render(const std::string& Source) {
        Out.clear();
        rtl::TMemoryStream ms;
        ms.WriteBuffer(Source.data(), Integer(Source.size()));
        ms.SetPosition(0);
        EXPECT_TRUE(Parser.LoadFromStream(&ms));
        ClosePara();
        return Out;
    }
};

std::string MarkdownParserRunCmark(const std::string& Source) {
    char name[] = "/tmp/rvmdblockXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return {};
    {
        std::ofstream f(name, std::ios::binary);
        f << Source;
    }
    std::string out;
    if (FILE* p = popen((std::string("cmark ") + name + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    std::remove(name);
    ::close(fd);
    return out;
}

// Normalised HTML: no line ends, the paragraphs of list items unwrapped (this reader does not
// tell tight lists from loose ones), emphasis nesting written the renderer's way.
std::string NormalizeHtml(std::string S) {
    // Built once: the examples call this over a thousand times.
    static const std::pair<std::regex, const char*> steps[] = {
        {std::regex("\n"), " "},
        {std::regex(" *(<[^>]+>) *"), "$1"},
        {std::regex("<li><p>"), "<li>"},
        {std::regex("</p></li>"), "</li>"},
        {std::regex("<p>"), ""},
        {std::regex("</p>"), "|"},
        {std::regex("<li>([^<]*)\\|"), "<li>$1"},
    };
    for (const auto& [pattern, replacement] : steps) S = std::regex_replace(S, pattern, replacement);
    return S;
}

// Files in the supported subset. Intended deviations, left out of the table: HTML blocks (this
// reader has none; raw HTML is text unless the application's handler takes it), tight and
// loose lists (not told apart: the normalisation unwraps list paragraphs), pipe tables (cmark
// has none), link definitions whose title is left open (they fail here), reference labels
// whose inner blanks differ (compared as written here), empty headings and paragraphs (they
// report no event), a lazy line that starts an ordered item
// with another number (never lazy here), and runs of blanks inside text (collapsed here).
TEST(MarkdownParser, BesideCmark) {
    if (MarkdownParserRunCmark("x").empty()) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    const char* sources[] = {
        "# One\n\nSome *text* and **bold**.\n\n## Two ##\n\nSetext\n======\n",
        "- a\n- b\n  - c\n  - d\n- e\n",
        "1. one\n2. two\n\n   para in two\n3. three\n",
        "7. seven\n8. eight\n",
        "- a\n+ b\n* c\n",
        "> quote\n> more\nlazy\n\n> > nested\n",
        "> - item\n>   in quote\n\nafter\n",
        "    code line\n      indented\n\n    more\n\ntext\n",
        "```\nfenced\n  code\n```\n\n~~~~\n~~~\n~~~~\n",
        "a\n***\nb\n\n---\n\n___\n",
        "[link](/url \"title\") and [ref][r] and [r]\n\n[r]: /ref\n",
        "![img](/p.png \"t\") <http://example.com> <a@b.org>\n",
        "a  \nhard\\\nbreaks\n",
        "text `code span` and ``a ` b``\n",
        "- \n  a\n-\n\n  b\n",
        "1) x\n2) y\n\n- z\n",
        "Heading\n---\n\n* * *\n\n- - -\n",
        "> ```\n> code in quote\n> ```\n",
        "- a\n\n      code in item\n- b\n",
        "\\# not heading\n\n\\- not item\n",
        "### h3 ###   \n#5 not\n",
        "- a\n - b\n  - c\n   - d\n    - e\n",
        "> a\n>\n> b\n",
        "[foo]:\n/url\n'title'\n\n[foo]\n",
    };
    for (const char* s : sources) {
        HtmlRenderer r;
        EXPECT_EQ(NormalizeHtml(r.Render(s)), NormalizeHtml(MarkdownParserRunCmark(s))) << "source:\n" << s;
    }
}


// ---------------------------------------------------------------- the CommonMark examples

// The examples of the CommonMark 0.30 document, as the JSON file that a Debian package installs
// (golang-github-yuin-goldmark-dev; RV_COMMONMARK_EXAMPLES names another copy): an array of
// objects with "markdown", "html", "example" and "section".
struct CommonMarkExample {
    int Number = 0;
    std::string Section, Markdown, Html;
};

std::string CommonMarkExamplesPath() {
    if (const char* env = std::getenv("RV_COMMONMARK_EXAMPLES"); env && *env) return env;
    return "/usr/share/gocode/src/github.com/yuin/goldmark/_test/spec.json";
}

// A reader for exactly that shape: strings (with the JSON escapes, \u as UTF-8 with surrogate
// pairs joined) and integers as values. Answers an empty list on anything else.
std::vector<CommonMarkExample> ReadCommonMarkExamples(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    if (!f) return {};
    const std::string j((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t i = 0;
    auto ws = [&] {
        while (i < j.size() && std::isspace(static_cast<unsigned char>(j[i]))) ++i;
    };
    auto eat = [&](char c) {
        ws();
        if (i < j.size() && j[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    auto hex4 = [&](unsigned& v) {
        if (i + 4 > j.size()) return false;
        v = unsigned(std::stoul(j.substr(i, 4), nullptr, 16));
        i += 4;
        return true;
    };
    auto put = [](std::string& r, unsigned cp) {
        if (cp < 0x80)
            r += char(cp);
        else if (cp < 0x800)
            r += {char(0xC0 | cp >> 6), char(0x80 | (cp & 0x3F))};
        else if (cp < 0x10000)
            r += {char(0xE0 | cp >> 12), char(0x80 | (cp >> 6 & 0x3F)), char(0x80 | (cp & 0x3F))};
        else
            r += {char(0xF0 | cp >> 18), char(0x80 | (cp >> 12 & 0x3F)), char(0x80 | (cp >> 6 & 0x3F)),
                  char(0x80 | (cp & 0x3F))};
    };
    auto str = [&](std::string& r) {
        if (!eat('"')) return false;
        while (i < j.size() && j[i] != '"') {
            if (j[i] != '\\') {
                r += j[i++];
                continue;
            }
            if (++i >= j.size()) return false;
            const char e = j[i++];
            unsigned cp = 0;
            switch (e) {
            case 'n': r += '\n'; break;
            case 't': r += '\t'; break;
            case 'r': r += '\r'; break;
            case 'b': r += '\b'; break;
            case 'f': r += '\f'; break;
            case 'u':
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && j.compare(i, 2, "\\u") == 0) {
                    i += 2;
                    unsigned lo = 0;
                    if (!hex4(lo)) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                put(r, cp);
                break;
            default: r += e;
            }
        }
        return eat('"');
    };
    std::vector<CommonMarkExample> list;
    if (!eat('[')) return {};
    if (eat(']')) return list;
    do {
        if (!eat('{')) return {};
        CommonMarkExample ex;
        do {
            std::string key, value;
            if (!str(key) || !eat(':')) return {};
            ws();
            if (i < j.size() && j[i] == '"') {
                if (!str(value)) return {};
            } else
                while (i < j.size() && (std::isdigit(static_cast<unsigned char>(j[i])) || j[i] == '-'))
                    value += j[i++];
            if (key == "markdown") ex.Markdown = value;
            if (key == "html") ex.Html = value;
            if (key == "section") ex.Section = value;
            if (key == "example") ex.Number = std::atoi(value.c_str());
        } while (eat(','));
        if (!eat('}')) return {};
        list.push_back(ex);
    } while (eat(','));
    if (!eat(']')) return {};
    return list;
}

// The HTML with emphasis and links flattened: each text run is led by the emphasis and strong
// counts and the link around it when they change (so nesting order and where tags close do not
// matter), and link addresses are percent-decoded (cmark percent-encodes the addresses it
// writes; a document keeps them as written).
std::string FlattenInlineHtml(const std::string& S) {
    static const std::regex token("<(/?)(em|strong|a)( [^>]*)?>|<[^>]*>|[^<]+");
    static const std::regex quote("&quot;|\"");
    int em = 0, strong = 0;
    std::vector<std::string> links;
    std::string last = "-", out;
    auto decode = [](const std::string& A) {
        std::string r;
        for (size_t i = 0; i < A.size(); ++i) {
            auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
            if (A[i] == '%' && i + 2 < A.size() && hex(A[i + 1]) && hex(A[i + 2])) {
                r += char(std::stoi(A.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else
                r += A[i];
        }
        return std::regex_replace(r, quote, "'");
    };
    for (auto it = std::sregex_iterator(S.begin(), S.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[2].matched) {
            const bool close = m[1].length() > 0;
            const std::string tag = m[2];
            if (tag == "em") em += close ? -1 : 1;
            if (tag == "strong") strong += close ? -1 : 1;
            if (tag == "a") {
                if (close && !links.empty())
                    links.pop_back();
                else if (!close)
                    links.push_back(decode(m[3].str()));
            }
            continue;
        }
        const std::string text = m[0];
        if (text[0] == '<' && text.compare(0, 5, "<code") != 0 && text.compare(0, 6, "</code") != 0) {
            out += text;
            last = "-";
            continue;
        }
        const std::string state = "{e" + std::to_string(em) + "s" + std::to_string(strong) +
                                  (links.empty() ? "" : " a" + links.back()) + "}";
        if (state != last) out += state;
        last = state;
        out += text;
    }
    return out;
}

// Every example outside the sections this reader leaves out, rendered through the events and
// compared with cmark's HTML of it under the normalisation above. The examples that differ on
// purpose are listed with the reason; a listed example that comes to match must leave the list.
TEST(MarkdownParser, CommonMarkExamples) {
    const std::vector<CommonMarkExample> examples = ReadCommonMarkExamples(CommonMarkExamplesPath());
    if (examples.empty()) GTEST_SKIP() << "no CommonMark examples at " << CommonMarkExamplesPath();
    if (MarkdownParserRunCmark("x").empty()) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    ASSERT_EQ(examples.size(), 652u);
    // Sections left out whole: HTML blocks do not exist here, and raw HTML is text unless the
    // application's handler takes it.
    const std::set<std::string> leftOutSections = {"HTML blocks", "Raw HTML"};
    // Examples that differ on purpose, by reason.
    const std::vector<std::pair<const char*, std::vector<int>>> reasons = {
        // cmark takes an HTML tag, comment or block where this reader sees text (and then reads
        // emphasis, links and breaks across it)
        {"raw HTML is text here", {21, 31, 201, 308, 309, 344, 474, 475, 476, 490, 493, 523, 535, 642, 643}},
        // an item needs text: nothing is reported for them
        {"empty headings and links without text report no event", {79, 483, 486}},
        // labels are compared by simple case folding
        {"a reference label with a letter whose full case folding differs", {539}},
        // the blanks at the end of a line stay when spaces are not collapsed (they go when they
        // are, the loader's default)
        {"blanks before a soft line break kept", {649}},
    };
    std::map<int, const char*> deviations;
    for (const auto& [why, numbers] : reasons)
        for (int n : numbers) deviations[n] = why;
    std::vector<int> failed;
    int compared = 0;
    for (const CommonMarkExample& ex : examples) {
        if (leftOutSections.count(ex.Section)) continue;
        HtmlRenderer r;
        // Info strings of fenced code are not kept here.
        static const std::regex info("<code class=\"[^\"]*\">");
        r.Parser.CollapseSpacesInText = false;
        r.Parser.CollapseSpacesInCodeSpans = false;
        const std::string ours = FlattenInlineHtml(NormalizeHtml(r.Render(ex.Markdown)));
        const std::string cmark =
            FlattenInlineHtml(std::regex_replace(NormalizeHtml(MarkdownParserRunCmark(ex.Markdown)), info, "<code>"));
        const bool listed = deviations.count(ex.Number) != 0;
        if (listed) {
            EXPECT_NE(ours, cmark) << "example " << ex.Number << " (" << deviations[ex.Number]
                                   << ") now matches; take it off the list";
            continue;
        }
        ++compared;
        if (ours != cmark) failed.push_back(ex.Number);
        EXPECT_EQ(ours, cmark) << "example " << ex.Number << " (" << ex.Section << "):\n" << ex.Markdown;
    }
    std::string list;
    for (int n : failed) list += std::to_string(n) + " ";
    EXPECT_TRUE(failed.empty()) << "failed: " << list;
    EXPECT_GT(compared, 450);
}

}  // namespace
