/*
 * Runs whole documents through the HTML reader and compares what its callbacks report. A tracing
 * helper registers a start and an end handler for a list of tag names, turns each callback into an
 * indented line, and keeps the text runs separately for tests that look at text alone. Other tests
 * drive the tokenizer directly with different chunk sizes, convert presentational attributes to
 * CSS, or feed very large, truncated and damaged input. Input goes through a memory stream that
 * must be rewound after it is filled. In many tests one reader loads several documents in a row,
 * so they also depend on each load starting from a fresh state.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVHtmlReadTags.h"
#include "import_html/fmxRVHtmlReader.h"
#include "os/CodePages.h"
#include "rtl/Classes.h"
#include "rtl/FileUtils.h"

#include <cstdlib>
#include <iostream>

namespace {

std::string HtmlReaderEventsU8(const String& S) { return RVUnicodeToUTF8(S); }
String W(const std::string& S) { return RVUTF8ToUnicode(S); }

// The properties shown in a trace.
const std::set<std::string> TraceProps = {"FontWeight", "FontStyle", "TextDecorationLines", "Color",
                                          "BackgroundColor", "ListStyleType", "WhiteSpace", "Display",
                                          "FontSize", "TextAlign", "Float", "VerticalAlign"};

// Lists the traced properties whose printed value differs from that of a freshly made style. They
// appear in the order of the published-property index, not in the set's order, and the expected
// traces rely on that order.
std::string Props(const TRVHTMLStylesInfo* S) {
    if (!S) return "";
    std::string r;
    for (Integer i = 0; i < RVHTMLPublishedPropertyCount(); ++i) {
        const std::string name = HtmlReaderEventsU8(RVHTMLPublishedPropertyName(i));
        if (!TraceProps.count(name)) continue;
        // Built once, on first use, because its values serve as the baseline for every later call.
        static const TRVHTMLStylesInfo defaults;
        const String v = S->DumpProperty(i);
        if (v != defaults.DumpProperty(i)) r += " " + name + "=" + HtmlReaderEventsU8(v);
    }
    return r;
}

// Reads HTML bytes and writes one line per opening, closing and text run, indented by depth,
// with a few computed properties.
class TTrace {
public:
    // The handlers capture this, so a trace object must stay where it was made; a copy's reader
    // would still write into the original. Tags outside the list add no opening or closing lines.
    TTrace() {
        static const char16_t* const names[] = {
            u"html", u"head", u"body", u"title", u"p", u"div", u"b", u"i", u"u", u"span", u"a", u"table", u"tbody",
            u"thead", u"tr", u"td", u"th", u"ul", u"ol", u"li", u"br", u"img", u"hr", u"pre", u"h1", u"h2",
            u"font", u"q", u"em", u"strong", u"col", u"colgroup", u"svg", u"style", u"script", u"dl", u"dd", u"dt",
            u"meta", u"link", u"x", u"section", u"center", u"blockquote"};
        for (const char16_t* n : names)
            Reader.RegisterTagHandler(
                n,
                [this](TRVHTMLReader* R, TRVTagInfo* T) {
                    // When a start handler runs, the element's style is already current but the
                    // element is not yet on the stack. The count is therefore the number of its
                    // ancestors: html is written at depth 0 and body at depth 1.
                    Out += std::string(size_t(R->Context().Count()) * 2, ' ') + "<" + HtmlReaderEventsU8(T->TagName()) +
                           Props(R->CurrentStyle()) + ">\n";
                },
                [this](TRVHTMLReader* R, TRVTagInfo* T) {
                    // In ordinary nesting the closing element is still on the stack, so one level
                    // is taken off to line up with its opening line. The max keeps an empty stack
                    // from giving -1, which would become an enormous size_t.
                    Out += std::string(size_t(std::max<Integer>(R->Context().Count() - 1, 0)) * 2, ' ') + "</" +
                           HtmlReaderEventsU8(T->TagName()) + ">\n";
                });
        // The run is stored bare as well as in the trace, so that text tests need not take the
        // indentation and properties off again.
        Reader.OnText = [this](TRVHTMLReader* R, const String& Text) {
            TextRuns.push_back(HtmlReaderEventsU8(Text));
            Out += std::string(size_t(R->Context().Count()) * 2, ' ') + "'" + HtmlReaderEventsU8(Text) + "'" +
                   Props(R->CurrentStyle()) + "\n";
        };
        Reader.OnTitle = [this](TRVHTMLReader*, const String& Text) { Out += "title '" + HtmlReaderEventsU8(Text) + "'\n"; };
        Reader.OnScript = [this](TRVHTMLReader*, const String& Text) { Out += "script '" + HtmlReaderEventsU8(Text) + "'\n"; };
        Reader.OnSVG = [this](TRVHTMLReader*, const String& Text) { Out += "svg '" + HtmlReaderEventsU8(Text) + "'\n"; };
    }

    // Code page 0 leaves the encoding to the byte-order mark or to a declaration in the document.
    // The old output is cleared first, so one object can read several documents, while handlers
    // registered by a test stay in place.
    bool Read(const std::string& Bytes, TRVCodePage CodePage = 0, bool Strict = false) {
        Out.clear();
        TextRuns.clear();
        rtl::TMemoryStream s;
        s.Write(Bytes.data(), Integer(Bytes.size()));
        // The write has left the position at the end of the stream, and reading starts from the
        // current position.
        s.SetPosition(0);
        return Reader.LoadFromStream(&s, u"/doc/", Strict, CodePage);
    }

    std::string Run(const std::string& Html) {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(Read(Html)) << HtmlReaderEventsU8(Reader.LastError());
        return Out;
    }

    // Public so that a test can register its own handler, which takes the place of the tracing one
    // for that tag.
    TRVHTMLReader Reader;
    std::string Out;
    std::vector<std::string> TextRuns;
};

// Only the text runs of a trace, joined by "|".
std::string Texts(TTrace& T, const std::string& Html, TRVCodePage CodePage = 0) {
    // The result is not examined here: the runs collected are what a caller compares.
    T.Read(Html, CodePage);
    std::string r;
    for (const std::string& t : T.TextRuns) r += (r.empty() ? "" : "|") + t;
    return r;
}

// ---------------------------------------------------------------- structure

struct TTraceCase {
    const char* Name;
    const char* Html;
    // The complete trace, in which indentation, property order and implied elements all count. The
    // html, head and body lines appear even where the input leaves those tags out.
    const char* Expected;
};

TEST(HtmlReaderEvents, StructureGoldens) {
    // In the first misnested case </b> arrives while p is open: the bold ends, p stays, and
    // "after" is written without FontWeight. In the list case the second li closes the first, but
    // the li in the inner ul leaves the outer one open, so "d" still belongs to "b". In the raw
    // text case the "<b" inside the script opens nothing, and the inner svg pair is kept as part
    // of the outer one's text.
    const TTraceCase cases[] = {
        {"text only", "Hello  world",
         "<html>\n"
         "  <body>\n"
         "    'Hello world'\n"
         "  </body>\n"
         "</html>\n"},
        {"misnested b and p: the b end tag removes the bold inside the p (and closes the b)",
         "<b>bold<p>inside</b>after</p>",
         "<html>\n"
         "  <body>\n"
         "    <b FontWeight=700>\n"
         "      'bold' FontWeight=700\n"
         "      <p FontWeight=700>\n"
         "        'inside' FontWeight=700\n"
         "    </b>\n"
         "      'after'\n"
         "    </p>\n"
         "  </body>\n"
         "</html>\n"},
        {"div closes p", "<p>one<div>two</div>",
         "<html>\n"
         "  <body>\n"
         "    <p>\n"
         "      'one'\n"
         "    </p>\n"
         "    <div>\n"
         "      'two'\n"
         "    </div>\n"
         "  </body>\n"
         "</html>\n"},
        {"li closing rules", "<ul><li>a<li>b<ul><li>c</ul>d</ul>",
         "<html>\n"
         "  <body>\n"
         "    <ul>\n"
         "      <li>\n"
         "        'a'\n"
         "      </li>\n"
         "      <li>\n"
         "        'b'\n"
         "        <ul ListStyleType=htmllstCircle>\n"
         "          <li ListStyleType=htmllstCircle>\n"
         "            'c' ListStyleType=htmllstCircle\n"
         "          </li>\n"
         "        </ul>\n"
         "        'd'\n"
         "      </li>\n"
         "    </ul>\n"
         "  </body>\n"
         "</html>\n"},
        {"td after table opens tbody and tr", "<table><td>x<td>y</table>",
         "<html>\n"
         "  <body>\n"
         "    <table>\n"
         "      <tbody VerticalAlign=htmlvaMiddle>\n"
         "        <tr VerticalAlign=htmlvaMiddle>\n"
         "          <td VerticalAlign=htmlvaMiddle>\n"
         "            'x' VerticalAlign=htmlvaMiddle\n"
         "          </td>\n"
         "          <td VerticalAlign=htmlvaMiddle>\n"
         "            'y' VerticalAlign=htmlvaMiddle\n"
         "          </td>\n"
         "        </tr>\n"
         "      </tbody>\n"
         "    </table>\n"
         "  </body>\n"
         "</html>\n"},
        {"white space after the DOCTYPE opens html and body; the document's own open inside",
         "<!DOCTYPE html>\n<html><body>t</body></html>",
         "<html>\n"
         "  <body>\n"
         "    <html>\n"
         "      <body>\n"
         "        't'\n"
         "      </body>\n"
         "    </html>\n"
         "  </body>\n"
         "</html>\n"},
        {"head content and title", "<title>T&amp;C</title><p>x",
         "<html>\n"
         "  <head>\n"
         "    <title>\n"
         "title 'T&C'\n"
         "    </title>\n"
         "  </head>\n"
         "  <body>\n"
         "    <p>\n"
         "      'x'\n"
         "    </p>\n"
         "  </body>\n"
         "</html>\n"},
        {"closing p reopens the formatting elements inside it", "<p><i>a</p>b",
         "<html>\n"
         "  <body>\n"
         "    <p>\n"
         "      <i FontStyle=htmlfsItalic>\n"
         "        'a' FontStyle=htmlfsItalic\n"
         "      </i>\n"
         "    </p>\n"
         "    <i FontStyle=htmlfsItalic>\n"
         "      'b' FontStyle=htmlfsItalic\n"
         "    </i>\n"
         "  </body>\n"
         "</html>\n"},
        {"a inside a closes the first", "<a href='x'>1<a href='y'>2</a>",
         "<html>\n"
         "  <body>\n"
         "    <a TextDecorationLines=[htmltdUnderline] Color=#FF0000FF>\n"
         "      '1' TextDecorationLines=[htmltdUnderline] Color=#FF0000FF\n"
         "    </a>\n"
         "    <a TextDecorationLines=[htmltdUnderline] Color=#FF0000FF>\n"
         "      '2' TextDecorationLines=[htmltdUnderline] Color=#FF0000FF\n"
         "    </a>\n"
         "  </body>\n"
         "</html>\n"},
        {"raw text: script, style and nested svg",
         "<style>p{color:red}</style><script>if (a<b) x();</script><p>r<svg><svg>in</svg></svg>",
         "<html>\n"
         "  <head>\n"
         "    <style>\n"
         "    </style>\n"
         "    <script>\n"
         "script 'if (a<b) x();'\n"
         "    </script>\n"
         "  </head>\n"
         "  <body>\n"
         "    <p Color=#FFFF0000>\n"
         "      'r' Color=#FFFF0000\n"
         "      <svg Color=#FFFF0000>\n"
         "svg '<svg>in</svg>'\n"
         "      </svg>\n"
         "    </p>\n"
         "  </body>\n"
         "</html>\n"},
    };
    for (const TTraceCase& c : cases) {
        // A new trace for each row, so that a failing document cannot affect the next one.
        TTrace t;
        EXPECT_EQ(t.Run(c.Html), c.Expected) << c.Name;
    }
}

// ---------------------------------------------------------------- the tokenizer

TEST(HtmlReaderEvents, AttributesAndComments) {
    TTrace t;
    // Used after the run only to tell that the handler was called. The record belongs to the
    // reader, so what is needed from it is copied inside the handler.
    TRVTagInfo* seen = nullptr;
    std::vector<std::string> attrs;
    // Takes the place of the tracing handlers for x, so the x element itself leaves no lines in
    // the trace.
    t.Reader.RegisterTagHandler(
        u"x",
        [&](TRVHTMLReader*, TRVTagInfo* T) {
            seen = T;
            for (Integer i = 0; i < T->Attributes()->Count(); ++i) attrs.push_back(HtmlReaderEventsU8(T->Attributes()->Strings(i)));
        },
        nullptr);
    t.Run("<x A='1\r\n2' b=\"q>r\">tail");
    ASSERT_NE(seen, nullptr);
    // CR LF in a quoted value gives two spaces; ">" inside quotes ends the tag.
    EXPECT_EQ(attrs, (std::vector<std::string>{"a=1  2", "b=q"}));
    EXPECT_NE(t.Out.find("'r\">tail'"), std::string::npos) << t.Out;

    // The handler appends, so the attributes of the previous document have to be cleared.
    attrs.clear();
    t.Run("<x c=un quoted d e = 'v' f=&lt;&amp;lt; g=&bogus;>");
    // An unquoted value ends at white space, so "quoted" becomes an attribute of its own with an
    // empty value. Blanks around the equals sign are skipped. References are decoded exactly once:
    // &amp;lt; ends as &lt; and not as "<".
    EXPECT_EQ(attrs, (std::vector<std::string>{"c=un", "quoted=", "d=", "e=v", "f=<&lt;", "g=&bogus;"}));

    // The DOCTYPE is a tag: the text before it is a run of its own.
    EXPECT_EQ(Texts(t, "a<!---->b<!-- <p>c</p> -->d<!--x-->e<!DOCTYPE html>f"), "abde|f");
    // A comment without an end takes in the rest of the document, the paragraph included.
    EXPECT_EQ(Texts(t, "a<!-- never ends <p>b"), "a");
    // A "<" followed by a blank or by ">" does not start a tag and remains text.
    EXPECT_EQ(Texts(t, "a < b <> c"), "a < b <> c");
    EXPECT_EQ(Texts(t, "<![CDATA[x]]>y"), "y");
    EXPECT_EQ(Texts(t, "<![CDATA[x y]]>z"), "z");
    // Text is decoded once as well, so &amp;amp; gives &amp;. An unknown name and a reference
    // without its semicolon are left as written.
    EXPECT_EQ(Texts(t, "&lt;&#65;&#x42;&amp;amp;&nosuch;&lt"), "<AB&amp;&nosuch;&lt");
}

// A formatting element that an end tag removes from inside other elements is closed as any other
// element is: its end-tag handler and OnCloseTag see it, once for each time it was opened (the
// copies reopened in new blocks included).
TEST(HtmlReaderEvents, EveryOpenedElementIsSeenClosing) {
    // OnCloseTag is not tied to a name and also sees elements such as the implied body, so its
    // counts are limited to the names that have handlers here.
    const std::set<std::string> names = {"b", "i", "u", "p", "div", "a", "em"};
    TRVHTMLReader reader;
    std::map<std::string, int> opened, ended, closed;
    for (const std::string& n : names)
        reader.RegisterTagHandler(
            W(n), [&](TRVHTMLReader*, TRVTagInfo* T) { ++opened[HtmlReaderEventsU8(T->TagName())]; },
            [&](TRVHTMLReader*, TRVTagInfo* T) { ++ended[HtmlReaderEventsU8(T->TagName())]; });
    reader.OnCloseTag = [&](TRVHTMLReader*, TRVTagInfo* T) {
        if (names.count(HtmlReaderEventsU8(T->TagName()))) ++closed[HtmlReaderEventsU8(T->TagName())];
    };
    const char* const documents[] = {
        "<p><b>x</b>y</p>",
        "<b>bold<p>inside</b>after</p>",
        "<p><i>a<u>b</i>c</u></p><div><a href=x>l<div>m</a>n</div>",
        "<b><i>a<p>b</b>c</p><em>d<div>e</em>f</div>",
    };
    for (const char* doc : documents) {
        // The reader and its callbacks serve all the documents, so the counts must start from
        // nothing for each one.
        opened.clear();
        ended.clear();
        closed.clear();
        const std::string html = doc;
        rtl::TMemoryStream s;
        s.Write(html.data(), Integer(html.size()));
        s.SetPosition(0);
        ASSERT_TRUE(reader.LoadFromStream(&s, u"", false, 65001)) << doc;
        // Without this check two empty maps would compare equal, and a reader that opened nothing
        // would pass.
        EXPECT_FALSE(opened.empty()) << doc;
        EXPECT_EQ(opened, ended) << doc;
        EXPECT_EQ(opened, closed) << doc;
    }
}

// Every token the tokenizer gives for Html (UTF-8) read in chunks of BufSize bytes: text runs,
// tags with their flags and attributes, fallback texts.
std::string TokenizerTrace(const std::string& Html, Integer BufSize) {
    rtl::TMemoryStream s;
    s.Write(Html.data(), Integer(Html.size()));
    s.SetPosition(0);
    // The last argument sets how many bytes are decoded at a time, which decides where the chunk
    // borders fall inside a tag.
    TRVStringReader reader(nullptr, &s, 65001, true, BufSize);
    std::string out;
    std::unique_ptr<TRVTagInfo> tag;
    bool empty = false, closed = false;
    for (;;) {
        String text, fallback;
        // False means that the end came before another "<". The text read up to there still
        // counts, so it is written out before the loop is left.
        const bool more = reader.ReadTo(u"<", false, true, text);
        if (!text.empty()) out += "T'" + HtmlReaderEventsU8(text) + "' ";
        if (!more) break;
        // Reads the tag that follows the "<" found above. The two calls have to alternate, because
        // ReadTag carries on from where ReadTo left the reader.
        const TRVTagParser::TReadTagResult r = TRVTagParser::ReadTag(reader, empty, closed, tag, fallback);
        if (r == TRVTagParser::rtrEnd) {
            out += "end";
            break;
        }
        if (r == TRVTagParser::rtrNothing) out += "nothing ";
        // Input that turned out not to be a tag, such as "< b", comes back as text.
        if (r == TRVTagParser::rtrFallBackText) out += "F'" + HtmlReaderEventsU8(fallback) + "' ";
        if (r == TRVTagParser::rtrTag) {
            out += std::string(closed ? "</" : "<") + HtmlReaderEventsU8(tag->TagName());
            for (Integer i = 0; i < tag->Attributes()->Count(); ++i)
                out += " [" + HtmlReaderEventsU8(tag->Attributes()->Strings(i)) + "]";
            // The id and the classes are printed beside the raw attributes, so a tag read by
            // either way must agree in both forms.
            out += " id=" + HtmlReaderEventsU8(tag->ID());
            if (tag->Classes())
                for (Integer i = 0; i < tag->Classes()->Count(); ++i) out += " ." + HtmlReaderEventsU8(tag->Classes()->Strings(i));
            out += empty ? "/> " : "> ";
        }
    }
    return out;
}

// Tags that lie inside one decoded chunk are read from it directly, others character by
// character: both ways give the same tokens (one-byte chunks take the second way every time).
TEST(HtmlReaderEvents, TagsReadTheSameWithinAndAcrossChunks) {
    const std::string cases[] = {
        "<P Class=' a  b ' ID=n1 style=\"color: red\">x</P>",
        "<x A='1\r\n2' b=\"q>r\">tail",
        "<x c=un quoted d e = 'v' f=&lt;&amp;lt; g=&bogus; h=a/b i/>",
        "<br/><img src=x.png / ><a href=\"http://e.com/?a=1&amp;b=2\">l</a >",
        "a < b <> c </> <\t> </ x>",
        "<!----><!-- <p> -->d<!--x--><!DOCTYPE html><!doctype><![CDATA[x y]]>z<!--startfragment-->",
        "<x 'q r'=1 \"s\"=2 =3 t==4 u='5'v=\"6\"w>",
        "<x y=\"" + std::string(300, 'v') + "\" " + std::string(200, 'n') + "=1>",
        "<" + std::string(150, 'n') + " a=1>",
        "a < b < c < d < e < f",
        "<p unterminated='x",
        "<x a=\"one two\tthree\r\nfour 'five' six seven eight nine\" b='x \"y\" z  w\tv\n' c=\"long value>end\">",
        "<p",
        "<",
    };
    for (const std::string& c : cases) {
        // The longest case is a little over 500 bytes, so with 1024 each one lies in a single
        // chunk. One-byte chunks break it at each character, and 7 puts borders at changing places
        // within names and values.
        const std::string whole = TokenizerTrace(c, 1024);
        EXPECT_EQ(whole, TokenizerTrace(c, 1)) << c;
        EXPECT_EQ(whole, TokenizerTrace(c, 7)) << c;
    }
    // One trace is spelled out, since the comparisons above would still hold if every chunk size
    // went wrong in the same way. The class value keeps its blanks while the class list is split,
    // and the slash in <i/> sets the empty flag.
    EXPECT_EQ(TokenizerTrace("<P Class=' a  b ' ID=n1>x</P><i/>", 1024),
              "<p [class= a  b ] [id=n1] id=n1 .a .b> T'x' </p id=> <i id=/> ");
}

// White space collapsed in runs longer and shorter than the eight characters taken at a time.
TEST(HtmlReaderEvents, WhiteSpaceCollapsedAtEveryPosition) {
    struct TCase {
        // The row of eight line breaks begins after seven letters, so it starts on the last
        // character of one group of eight, runs on into the next, and still has to become a single
        // space.
        std::string In;
        // KeepLineBreaks passes CR LF through where it would otherwise collapse to a space.
        // AfterStart and BeforeEnd drop the blanks at the two ends: with both false "  Some   text
        // " gives " Some text ", with both true the outer spaces go too.
        bool KeepLineBreaks, AfterStart, BeforeEnd;
        std::string Out;
    } cases[] = {
        {"  Some   text\twith \r\n breaks and\x01control  ", false, true, true, "Some text with breaks and\x01control"},
        {"  Some   text\twith \r\n breaks and\x01control  ", true, true, true, "Some text with \r\n breaks and\x01control"},
        {"  Some   text  ", false, false, false, " Some text "},
        {"abcdefghijklmnop qrstuvwxyzABCDEFGH", false, true, true, "abcdefghijklmnop qrstuvwxyzABCDEFGH"},
        {"a        b", false, true, true, "a b"},
        {"abcdefg\n\n\n\n\n\n\n\nhijklmnopq", false, true, true, "abcdefg hijklmnopq"},
        {"x&amp;y       &lt;&#65;", false, true, true, "x&y <A"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC  z", false, true,
         true, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC z"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HtmlReaderEventsU8(TRVTagParser::ProcessText(W(c.In), false, c.KeepLineBreaks, c.AfterStart, c.BeforeEnd)),
                  c.Out)
            << c.In;
}

TEST(HtmlReaderEvents, PreKeepsWhiteSpaceAndQWrapsText) {
    TTrace t;
    // The line breaks just after <pre> and just before </pre> are kept along with the inner
    // spaces. In the p that follows, the same kinds of blanks are trimmed and collapsed.
    EXPECT_EQ(Texts(t, "<pre>\n a  b\n</pre><p>  c   d  </p>"), "\n a  b\n|c d");
    // The quotation marks of q join the run of text inside it and do not form runs of their own.
    // The space before q survives because more inline content follows.
    EXPECT_EQ(Texts(t, "<p>say <q>hi</q>!"), "say |\xE2\x80\x9Chi\xE2\x80\x9D|!");
}

// A character split by byte 1024 of the stream decodes whole in every encoding.
TEST(HtmlReaderEvents, CharactersAcrossTheChunkBorder) {
    struct TCase {
        const char* Name;
        TRVCodePage CodePage;
        std::string Char;    // the character in the page
        std::string Utf8;    // the same character in UTF-8
        size_t Unit;         // bytes per ASCII character (2 in UTF-16)
    } cases[] = {
        {"UTF-8", 65001, "\xE2\x82\xAC", "\xE2\x82\xAC", 1},
        {"Shift_JIS", 932, "\x82\xA0", "\xE3\x81\x82", 1},
        {"GB18030", 54936, "\x81\x30\x81\x30", "\xC2\x80", 1},
        {"Big5", 950, "\xA4\x40", "\xE4\xB8\x80", 1},
        {"EUC-JP", 20932, "\xA4\xA2", "\xE3\x81\x82", 1},
    };
    for (const TCase& c : cases) {
        // The platform may lack a converter for a page; such a row is passed over and does not
        // count as a failure.
        if (!os::IsCodePageSupported(c.CodePage)) continue;
        for (size_t shift = 0; shift < c.Char.size(); ++shift) {
            // The character starts Before bytes before byte 1024.
            const size_t before = 1 + shift;
            // The 3 is the length of "<p>", so the character starts at offset 1024 - before.
            std::string html = "<p>" + std::string(1024 - 3 - before, 'a');
            html += c.Char + "z</p>";
            TTrace t;
            const std::string text = Texts(t, html, c.CodePage);
            EXPECT_EQ(text, std::string(1024 - 3 - before, 'a') + c.Utf8 + "z") << c.Name << " shift " << shift;
        }
    }
    // ISO-2022-JP: a run of two-byte characters across byte 1024 keeps its shift state.
    if (os::IsCodePageSupported(50222))
        for (size_t start : {900u, 901u}) {
            // ESC $ B switches to two-byte characters and ESC ( B goes back to ASCII. With 900
            // letters the two-byte run starts at byte 906 and the border falls between two
            // characters; with 901 it starts at 907 and the border cuts one in half.
            std::string html = "<p>" + std::string(start, 'a') + "\x1B$B";
            std::string expected = std::string(start, 'a');
            for (int k = 0; k < 100; ++k) {
                html += "\x24\x22";
                expected += "\xE3\x81\x82";
            }
            html += "\x1B(Bz</p>";
            TTrace t;
            EXPECT_EQ(Texts(t, html, 50222), expected + "z") << start;
        }
    // UTF-16 LE with a byte-order mark: a surrogate pair across byte 1024.
    for (size_t offset : {1020u, 1022u}) {
        // The byte-order mark selects UTF-16 LE here, as no code page is given. Its two bytes
        // count towards the offset below.
        std::string html = "\xFF\xFE";
        // Little-endian, so the low byte goes first.
        auto add = [&](char16_t u) {
            html += char(u & 0xFF);
            html += char(u >> 8);
        };
        while (html.size() < offset) add(u'a');
        // With offset 1020 the pair fills bytes 1020 to 1023 and ends at the border. With 1022 the
        // high half is in the first chunk and the low half in the second.
        add(0xD83D);
        add(0xDE00);
        add(u'z');
        TTrace t;
        const std::string text = Texts(t, html);
        // The last five bytes are the four UTF-8 bytes of U+1F600, which D83D DE00 encodes, and
        // the closing z.
        EXPECT_EQ(text.substr(text.size() - 5), "\xF0\x9F\x98\x80z") << offset;
    }
}

TEST(HtmlReaderEvents, CharsetDeclarationRestartsOnce) {
    const std::string html = "<meta charset=\"windows-1251\"><p>\xC0\xE1</p>";
    TTrace t;
    EXPECT_EQ(Texts(t, html), "\xD0\x90\xD0\xB1");  // read again as Cyrillic
    // With a byte-order mark or a given code page the declaration is ignored.
    EXPECT_EQ(Texts(t, "\xEF\xBB\xBF" + std::string("<meta charset=\"windows-1251\"><p>\xC3\xA9</p>")), "\xC3\xA9");
    // The same bytes under the given page 1252 are accented Latin letters, which shows that the
    // declaration had no effect.
    EXPECT_EQ(Texts(t, html, 1252), "\xC3\x80\xC3\xA1");
    // The charset may also stand inside the content attribute of an http-equiv declaration. Byte
    // A1 is the first Thai letter, U+0E01, in windows-874.
    EXPECT_EQ(Texts(t, "<meta http-equiv=Content-Type content=\"text/html; charset=windows-874\"><p>\xA1"),
              "\xE0\xB8\x81");
}

TEST(HtmlReaderEvents, CharsetNames) {
    // 0 means an unknown name. Several rows look right but have a number that does not exist, such
    // as utf-9, windows-12 and iso-8859-17: the number has to be checked, not only the prefix.
    // Names are matched without regard to case.
    const std::pair<const char16_t*, TRVCodePage> cases[] = {
        {u"UTF-8", 65001},      {u"utf-16be", 1201},   {u"utf-9", 0},        {u"windows-1252", 1252},
        {u"windows-874", 874},  {u"windows-31j", 932}, {u"windows-12", 0},   {u"iso-8859-2", 28592},
        {u"iso-8859-17", 0},    {u"cp866", 866},       {u"x-cp1251", 1251},  {u"Shift_JIS", 932},
        {u"gb18030", 54936},    {u"nonsense", 0},
    };
    for (const auto& [name, cp] : cases) EXPECT_EQ(RVHTMLCharsetToCodePage(name), cp) << HtmlReaderEventsU8(name);
}

TEST(HtmlReaderEvents, XHTMLErrors) {
    TTrace t;
    // The strict flag and the XML declaration are both needed for these errors. The last two reads
    // drop one of them each and accept an unclosed br, and the last one a stray </p> too.
    EXPECT_FALSE(t.Read("<?xml version=\"1.0\"?><html><body><br><p>x</p></body></html>", 0, true));
    EXPECT_EQ(HtmlReaderEventsU8(t.Reader.LastError()), "XHTML error: tag must be closed: br");
    EXPECT_FALSE(t.Read("<?xml version=\"1.0\"?><html><body></p></body></html>", 0, true));
    EXPECT_EQ(HtmlReaderEventsU8(t.Reader.LastError()), "XHTML error: closing unopened tag: p");
    EXPECT_TRUE(t.Read("<?xml version=\"1.0\"?><html><body><br><p>x</p></body></html>", 0, false));
    EXPECT_TRUE(t.Read("<html><body></p><br><p>x</p></body></html>", 0, true));
}

// A comma separates alternatives and one match is enough: "print, screen" holds although "print"
// alone does not. An empty query does not restrict anything.
TEST(HtmlReaderEvents, MediaQueries) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"", true},           {u"print", false},         {u"screen and (min-width: 10px)", true},
        {u"not print", true},  {u"not screen", false},    {u"only screen", false},
        {u"print, screen", true}, {u"(color)", true},     {u"all", true},
    };
    TRVHTMLReader r;
    for (const auto& [q, expected] : cases) EXPECT_EQ(r.CheckMediaQueriesStr(q), expected) << HtmlReaderEventsU8(q);
}

// ---------------------------------------------------------------- presentational attributes

// The properties a parser makes of an element's attributes.
std::string Presentational(const std::string& Html, const std::string& Tag) {
    TTrace t;
    std::string got;
    // Takes the place of the trace's own handler for the tag. If the tag occurs more than once,
    // the properties of each occurrence are added to the same string.
    t.Reader.RegisterTagHandler(W(Tag),
                                [&](TRVHTMLReader* R, TRVTagInfo* T) {
                                    TRVStringList list;
                                    // Calls the conversion directly to see the bare list, before
                                    // it is merged with inherited and default styles. The reader
                                    // is passed along because some elements look at their
                                    // surroundings: a cell takes its border and padding from
                                    // attributes of its table.
                                    T->TagParser()->ConvertAttributesToStyles(T, R, list);
                                    for (Integer i = 0; i < list.Count(); ++i)
                                        got += (got.empty() ? "" : "; ") + HtmlReaderEventsU8(list.Strings(i));
                                },
                                nullptr);
    t.Run(Html);
    return got;
}

TEST(HtmlReaderEvents, PresentationalAttributeTable) {
    const struct {
        const char *Html, *Tag, *Expected;
    } cases[] = {
        {"<img border=0 align=middle>", "img", "vertical-align=-webkit-baseline-middle; border=currentcolor none 0px"},
        {"<img border=2 align=LEFT hspace=3 width=50%>", "img",
         "float=left; border=currentcolor solid 2px; margin-left=3px; margin-right=3px; width=50%"},
        {"<table border=1><td>", "table", "border=1px  outset"},
        {"<table border=1><td>", "td", "border-width=1px; border-style=inset"},
        {"<table border=1 bordercolor=red><td>", "table", "border-color=red; border=1px red solid"},
        {"<table border=1 bordercolor=red><td>", "td", "border-width=1px; border-color=red; border-style=solid"},
        {"<table frame=box border=0 cellpadding=4><td>", "td", "padding=4px"},
        {"<table frame=hsides align=center cellspacing=2 width=10>", "table",
         "border-width=thin; border-style=solid hidden solid hidden; margin-left=auto; margin-right=auto; "
         "border-spacing=2px; width=10px"},
        {"<hr noshade size=5>", "hr", "background-color=windowtext; border-style=none; height=5px"},
        {"<hr size=1>", "hr", "background-color=transparent; border-style=inset none none none; border-width=1px; "
                              "height=0px"},
        {"<hr color=red>", "hr", "background-color=red; border-style=none; height=2px"},
        {"<font size=5 face=Arial color=#00f dir=rtl>", "font",
         "direction=rtl; font-size=x-large; font-family=Arial; color=#00f"},
        {"<font size=+1>", "font", ""},
        {"<ol type=a>", "ol", "list-style-type=lower-alpha"},
        {"<ol type=I>", "ol", "list-style-type=upper-roman"},
        {"<ol type=i>", "ol", "list-style-type=lower-roman"},
        {"<ol type=disc>", "ol", ""},
        {"<ul type=SQUARE>", "ul", "list-style-type=SQUARE"},
        {"<ul><li type=i>", "li", "list-style-type=lower-roman"},
        {"<p align=center>", "p", "text-align=-webkit-center"},
        {"<br clear=ALL>", "br", "clear=both"},
        {"<body leftmargin=5 text=red background=b.png>", "body",
         "margin-left=5px; color=red; background-image=url(\"b.png\")"},
        {"<table><tr><td nowrap width=20 bgcolor=yellow valign=top>", "td",
         "vertical-align=top; background-color=yellow; white-space=nowrap; width=20px"},
    };
    for (const auto& c : cases) EXPECT_EQ(Presentational(c.Html, c.Tag), c.Expected) << c.Html;
}

TEST(HtmlReaderEvents, ColumnStylesColourTheirCells) {
    TTrace t;
    std::vector<std::string> cells;
    Integer column = 0;
    // Runs before the cell's style is worked out, and the Column stored here decides which col
    // applies. The test numbers the cells itself, 0 and 1, as they arrive; the cast relies on the
    // table record carrying table data.
    t.Reader.OnBeforeHandlingTableCell = [&](TRVHTMLReader*, TRVTagInfo* Table, TRVTagInfo*) {
        static_cast<TRVTableTagParserData*>(Table->Data())->Column = column++;
    };
    t.Reader.RegisterTagHandler(u"td",
                                [&](TRVHTMLReader* R, TRVTagInfo*) {
                                    // The number is a position among the published properties, so
                                    // inserting a property before this one would make the test
                                    // read a different value.
                                    cells.push_back(HtmlReaderEventsU8(R->CurrentStyle()->DumpProperty(42)));  // BackgroundColor
                                },
                                nullptr);
    t.Run("<table><col style='background-color:red'><col><tr><td>a<td>b</table>");
    // The first cell takes the red of its col. The second col sets nothing, so its cell stays
    // fully transparent.
    EXPECT_EQ(cells, (std::vector<std::string>{"#FFFF0000", "#00000000"}));
}

// ---------------------------------------------------------------- hostile input

TEST(HtmlReaderEvents, HostileInputsFinish) {
    const std::string n = std::string(100000, 'x');
    auto repeat = [](const std::string& s, size_t count) {
        std::string r;
        // Reserving the full size first avoids repeated reallocation, as some of these strings run
        // to megabytes.
        r.reserve(s.size() * count);
        for (size_t i = 0; i < count; ++i) r += s;
        return r;
    };
    // One reader takes all the inputs in turn, so whatever one of them left behind would disturb
    // the next.
    TRVHTMLReader r;
    // Each input strains one thing that can grow without bound: nesting depth, formatting elements
    // reopened in block after block, a tag or script that never ends, attributes or references by
    // the hundred thousand. Work that grows with the square of the length would show as a test
    // that does not finish.
    std::vector<std::string> inputs = {
        repeat("<div>", 100000) + "x",
        repeat("<b>", 100000) + "x<p>y</p>",
        repeat("<", 100000),
        "<p " + std::string(1000000, 'a'),
        "<p" + repeat(" a=1", 100000) + ">x",
        "<p>" + repeat("&amp;&#65;&bogus;", 200000),
        "<script>" + std::string(10000000, 'x'),
        repeat("<svg>", 20000),
        repeat("<table><td>", 20000),
        repeat("<p><b>x</p>", 20000),
    };
    Integer texts = 0;
    r.OnText = [&](TRVHTMLReader*, const String&) { ++texts; };
    for (const std::string& in : inputs) {
        rtl::TMemoryStream s;
        s.Write(in.data(), Integer(in.size()));
        s.SetPosition(0);
        // Only the first 20 characters are printed, enough to tell the inputs apart without
        // megabytes of output.
        EXPECT_TRUE(r.LoadFromStream(&s, u"", false, 0)) << in.substr(0, 20);
        // Elements left open at the end of the input have to be closed by the load itself, so the
        // stack is empty again.
        EXPECT_LE(r.Context().Count(), 0);
    }
    // Makes sure that text did come through, as a reader that skipped everything would satisfy the
    // checks in the loop.
    EXPECT_GT(texts, 0);
}

}  // namespace

namespace {

std::string ReadFixture(const std::string& Name) {
    std::string bytes;
    // The outcome of the read is not reported; the prefix test below stops if the string comes
    // back empty.
    rtl::ReadRegularFile(W(std::string(RV_TEST_DATA_DIR) + "/html/" + Name), 1 << 20, bytes);
    return bytes;
}

// Files written by converters: every prefix and a few byte flips read cleanly (they may fail,
// but the stack and the styles are unwound and nothing is left open).
TEST(HtmlReaderEvents, PrefixesAndByteFlipsOfConverterFiles) {
    for (const char* name : {"pandoc.html", "libreoffice.html"}) {
        const std::string bytes = ReadFixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        TRVHTMLReader r;
        auto read = [&](const std::string& b) {
            rtl::TMemoryStream s;
            s.Write(b.data(), Integer(b.size()));
            s.SetPosition(0);
            // The strict flag follows the parity of the length, so prefixes growing by 7 bytes
            // switch between strict and lenient reading. The result is ignored, because damaged
            // input may well be refused.
            r.LoadFromStream(&s, u"/doc/", (b.size() & 1) != 0, 0);
            EXPECT_EQ(r.Context().Count(), 0);
            // A current style without a parent is the root one, so each style added for an element
            // has been taken off again, after a refused read as well.
            EXPECT_EQ(r.CurrentStyle()->Parent(), nullptr);
        };
        // Starts from the empty document, and the uneven step makes the cuts fall inside tags,
        // references and multi-byte characters.
        for (size_t n = 0; n <= bytes.size(); n += 7) read(bytes.substr(0, n));
        // A fixed seed repeats the same 200 changes on each run, so a failure can be reproduced.
        uint32_t seed = 12345;
        for (int k = 0; k < 200; ++k) {
            std::string b = bytes;
            // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
            seed = seed * 1103515245 + 12345;
            // Flips a single bit. The low three bits of the seed choose the bit and the bits from
            // the ninth up choose the byte, so that the two choices draw on different parts of the
            // number.
            b[(seed >> 8) % b.size()] ^= char(1 << (seed % 8));
            read(b);
        }
    }
}

TEST(HtmlReaderEvents, ConverterFileTrace) {
    TTrace t;
    // RV_TRACE_FILE can name another file from the same fixture folder, whose trace is then
    // printed for inspection. The check for the note's text below applies to that file as well.
    const std::string out = t.Run(ReadFixture(getenv("RV_TRACE_FILE") ? getenv("RV_TRACE_FILE") : "pandoc.html"));
    if (getenv("RV_TRACE_FILE")) std::cout << out;
    EXPECT_NE(out.find("'The note.'"), std::string::npos);
}

}  // namespace
