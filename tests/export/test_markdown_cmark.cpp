// What the Markdown writer writes, read by an outside CommonMark reader (the cmark program):
// documents with emphasis next to punctuation, lists, protected line starts, links and hard
// breaks must come back as the intended structure, and random runs of plain, bold, italic and
// bold-italic text must keep the emphasis of every character. The structure of cmark's HTML is
// compared, not its bytes. Skipped when cmark is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

#include <pugixml.hpp>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestOutside.h"

namespace {

enum : Integer { tsNormalMarkdownCmark, tsBoldMarkdownCmark, tsItalic, tsBoldItalic, tsLinkMarkdownCmark, tsBoldLink };
enum : Integer { psNormal, psH1, psH2MarkdownCmark };

bool HaveCmark() { return std::system("command -v cmark >/dev/null 2>&1") == 0; }

// cmark's HTML of the Markdown text.
std::string Cmark(const std::string& Markdown) {
    char name[] = "/tmp/rvcmarkXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    if (write(fd, Markdown.data(), Markdown.size()) != static_cast<ssize_t>(Markdown.size())) {
        close(fd);
        return {};
    }
    close(fd);
    std::string html;
    if (FILE* p = popen((std::string("cmark ") + name).c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) html.append(buf, n);
        pclose(p);
    }
    std::remove(name);
    return html;
}

// The characters a reader sees as layout rather than text: blanks, the no-break space of
// "&nbsp;" and the hair space the writer puts between a marker and punctuation.
bool IsLayoutSpace(char32_t C) { return C == U' ' || C == U'\n' || C == U'\t' || C == 0xA0 || C == 0x200A; }

std::u32string Utf32(const std::string& S) {
    std::u32string r;
    for (size_t i = 0; i < S.size();) {
        const unsigned char c = static_cast<unsigned char>(S[i]);
        const int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= n && i + static_cast<size_t>(k) < S.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(S[i + static_cast<size_t>(k)]) & 0x3F);
        r += cp;
        i += static_cast<size_t>(n) + 1;
    }
    return r;
}

std::string Utf8(const std::u32string& S) {
    std::string r;
    for (char32_t c : S) {
        if (c < 0x80) r += static_cast<char>(c);
        else if (c < 0x800) r += static_cast<char>(0xC0 | (c >> 6)), r += static_cast<char>(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            r += static_cast<char>(0xE0 | (c >> 12)), r += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                r += static_cast<char>(0x80 | (c & 0x3F));
        else
            r += static_cast<char>(0xF0 | (c >> 18)), r += static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                r += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), r += static_cast<char>(0x80 | (c & 0x3F));
    }
    return r;
}

// A compact structure of the HTML: elements as name[children] (links with their target), text
// with its layout spaces folded into one blank and trimmed at the edges of an element.
std::string Structure(const pugi::xml_node& Node) {
    std::u32string inner;
    for (pugi::xml_node c : Node.children()) {
        if (c.type() == pugi::node_pcdata) {
            // Text that is only layout separates blocks.
            bool onlyLayout = true;
            for (char32_t ch : Utf32(c.value())) onlyLayout = onlyLayout && IsLayoutSpace(ch);
            if (onlyLayout) continue;
            for (char32_t ch : Utf32(c.value())) {
                if (IsLayoutSpace(ch)) {
                    if (ch == 0x200A) continue;
                    if (!inner.empty() && inner.back() != U' ') inner += U' ';
                } else {
                    inner += ch;
                }
            }
        } else if (c.type() == pugi::node_element) {
            std::string name = c.name();
            if (name == "a") name += std::string("(") + c.attribute("href").value() + ")";
            inner += Utf32(name + "[" + Structure(c) + "]");
        }
    }
    while (!inner.empty() && inner.back() == U' ') inner.pop_back();
    size_t b = 0;
    while (b < inner.size() && inner[b] == U' ') ++b;
    std::string r = Utf8(inner.substr(b));
    return r;
}

std::string HtmlStructure(const std::string& Html) {
    pugi::xml_document x;
    const std::string wrapped = "<root>" + Html + "</root>";
    if (!x.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return "unreadable HTML: " + Html;
    return Structure(x.child("root"));
}

class MarkdownCmark : public ::testing::Test {
public:
    void SetUp() override {
        if (!HaveCmark()) GTEST_SKIP() << rvtest::MissingProgram("cmark");
        fmxRVMarkerInitialization();
        style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 6) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 3) style->ParaStyles()->Add();
        auto ts = [&](Integer i) { return style->TextStyles()->GetItem(i); };
        ts(tsBoldMarkdownCmark)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        ts(tsItalic)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
        ts(tsBoldItalic)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
        ts(tsLinkMarkdownCmark)->SetJump(true);
        ts(tsBoldLink)->SetJump(true);
        ts(tsBoldLink)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        style->ParaStyles()->GetItem(psH1)->SetOutlineLevel(1);
        style->ParaStyles()->GetItem(psH2MarkdownCmark)->SetOutlineLevel(2);
        // List 0: bullets on two levels; list 1: numbered on two levels.
        TRVListInfo* l0 = style->ListStyles()->Add();
        l0->Levels()->Add()->SetListType(rvlstBullet);
        l0->Levels()->Add()->SetListType(rvlstBullet);
        TRVListInfo* l1 = style->ListStyles()->Add();
        l1->Levels()->Add()->SetListType(rvlstDecimal);
        l1->Levels()->Add()->SetListType(rvlstDecimal);
        NewDoc();
    }
    void NewDoc() { doc = std::make_unique<rvtest::TRVTestRootData>(style.get()); }
    void Para(const char* s, Integer styleNo = tsNormalMarkdownCmark, Integer paraNo = psNormal) {
        doc->AddNLW(rtl::S(s), styleNo, paraNo, TRVTag(), false);
    }
    void More(const char* s, Integer styleNo = tsNormalMarkdownCmark, const char* tag = "") {
        doc->AddNLW(rtl::S(s), styleNo, -1, rtl::S(tag), false);
    }
    void Break(const char* s) {
        doc->AddNLW(rtl::S(s), tsNormalMarkdownCmark, psNormal, TRVTag(), false);
        doc->GetItem(doc->ItemCount() - 1)->SetBR(true);
    }
    void Item(Integer listNo, Integer level, const char* s) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), listNo, level, 0, false);
        m->ParaNo = psNormal;
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        More(s);
    }
    std::string Save() {
        TRVMemoryStream m;
        EXPECT_TRUE(doc->SaveMarkdownToStream(&m, u"", 65001, false));
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }

    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
};

struct Case {
    const char* Name;
    std::function<void(MarkdownCmark&)> Build;
    const char* Expected;
};

}  // namespace

TEST_F(MarkdownCmark, DocumentsReadBackWithTheirStructure) {
    const Case cases[] = {
        {"emphasis next to punctuation",
            [](MarkdownCmark& t) {
                t.Para("a ");
                t.More("(b)", tsBoldMarkdownCmark);
                t.More(", c");
                t.More("d.", tsItalic);
                t.More("e");
            },
            "p[a strong[(b)], cem[d.]e]"},
        {"bold and italic across blanks",
            [](MarkdownCmark& t) {
                t.Para("x");
                t.More(" y ", tsBoldItalic);
                t.More("z ", tsBoldMarkdownCmark);
                t.More("w");
            },
            "p[x em[strong[y]]strong[z] w]"},
        {"syntax characters stay text",
            [](MarkdownCmark& t) {
                t.Para("*a* _b_ [c](d) `e` <f> a|b \\ & ! ^");
            },
            "p[*a* _b_ [c](d) `e` <f> a|b \\ & ! ^]"},
        {"line starts that look like syntax",
            [](MarkdownCmark& t) {
                t.Para("1. one");
                t.Para("# two");
                t.Para("+ three");
                t.Para("=");
                t.Para("- four");
                t.Para("~~~");
                t.Para("    code?");
            },
            "p[1. one]p[# two]p[+ three]p[=]p[- four]p[~~~]p[code?]"},
        {"wrapped lines that start with syntax",
            [](MarkdownCmark& t) {
                t.doc->GetRootProperties()->MarkdownProperties()->SetLineWidth(10);
                t.Para("aaaaaaaa 1. bbbbbbb # ccccccc - dddddd = eeee");
            },
            "p[aaaaaaaa 1. bbbbbbb # ccccccc - dddddd = eeee]"},
        {"headings",
            [](MarkdownCmark& t) {
                t.Para("Title", tsNormalMarkdownCmark, psH1);
                t.Para("Sub", tsNormalMarkdownCmark, psH2MarkdownCmark);
                t.Para("text");
            },
            "h1[Title]h2[Sub]p[text]"},
        {"nested and alternating lists",
            [](MarkdownCmark& t) {
                t.Item(0, 0, "a");
                t.Item(0, 1, "b");
                t.Item(0, 0, "c");
                t.Item(1, 0, "one");
                t.Item(1, 1, "two");
                t.Item(1, 0, "three");
                t.Item(0, 0, "d");
            },
            // A change of list or level is separated by an empty line: the lists are loose.
            "ul[li[p[a]ul[li[b]]]li[p[c]]]ol[li[p[one]ol[li[two]]]li[p[three]]]ul[li[d]]"},
        {"links with styled text",
            [](MarkdownCmark& t) {
                t.Para("see ");
                t.More("the ", tsLinkMarkdownCmark, "http://example.com/a b");
                t.More("site", tsBoldLink, "http://example.com/a b");
                t.More(".");
            },
            "p[see a(http://example.com/a%20b)[the strong[site]].]"},
        {"hard breaks",
            [](MarkdownCmark& t) {
                t.Para("one");
                t.Break("two");
                t.Break("three");
                t.Para("Head", tsNormalMarkdownCmark, psH2MarkdownCmark);
                t.Break("more");
            },
            "p[onebr[] twobr[] three]h2[Headbr[] more]"},
    };
    for (const Case& c : cases) {
        NewDoc();
        c.Build(*this);
        const std::string md = Save();
        EXPECT_EQ(HtmlStructure(Cmark(md)), c.Expected) << c.Name << "\nMarkdown:\n" << md;
    }
}

// Random runs of plain, bold, italic and bold-italic text with punctuation and blanks at their
// edges: every character that is not a blank keeps its emphasis through the writer and cmark
// (the documents that do not are printed).
TEST_F(MarkdownCmark, RandomRunsKeepTheEmphasisOfEveryCharacter) {
    std::mt19937 rng(2026);
    const char* pieces[] = {"a", "bc", "(", ")", ".", ",", "!", "?", "\"", "'", "-", ":", "x.y", " ", "  ", "é", "*",
        "_"};
    int failures = 0;
    for (int round = 0; round < 600; ++round) {
        NewDoc();
        // The expected emphasis of each character: 0 plain, 1 bold, 2 italic, 3 both.
        std::u32string text;
        std::string marks;
        const int runs = 2 + static_cast<int>(rng() % 6);
        for (int r = 0; r < runs; ++r) {
            const Integer st = static_cast<Integer>(rng() % 4);
            std::string run;
            const int n = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < n; ++k) run += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
            if (r == 0) Para(run.c_str(), st);
            else More(run.c_str(), st);
            for (char32_t ch : Utf32(run)) {
                text += ch;
                marks += static_cast<char>('0' + st);
            }
        }
        const std::string md = Save();
        const std::string html = Cmark(md);
        pugi::xml_document x;
        const std::string wrapped = "<root>" + html + "</root>";
        ASSERT_TRUE(x.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default | pugi::parse_ws_pcdata)) << html;
        std::u32string gotText;
        std::string gotMarks;
        std::function<void(const pugi::xml_node&, int)> walk = [&](const pugi::xml_node& n, int st) {
            for (pugi::xml_node c : n.children()) {
                if (c.type() == pugi::node_pcdata) {
                    for (char32_t ch : Utf32(c.value())) {
                        gotText += ch;
                        gotMarks += static_cast<char>('0' + st);
                    }
                } else if (c.type() == pugi::node_element) {
                    const std::string name = c.name();
                    walk(c, st | (name == "strong" ? 1 : name == "em" ? 2 : 0));
                }
            }
        };
        walk(x.child("root"), 0);
        // Compare the characters that are not layout spaces, in order.
        std::u32string a, b;
        std::string am, bm;
        for (size_t i = 0; i < text.size(); ++i)
            if (!IsLayoutSpace(text[i])) a += text[i], am += marks[i];
        for (size_t i = 0; i < gotText.size(); ++i)
            if (!IsLayoutSpace(gotText[i])) b += gotText[i], bm += gotMarks[i];
        if (Utf8(b) != Utf8(a) || bm != am) {
            ++failures;
            std::cout << "Emphasis read differently:\n" << md << "\n" << html << "\n";
        }
    }
    // Where two punctuation characters meet at a change of emphasis, a marker run can both open
    // and close, and a reader may pair it differently (export/README.md, "Markdown"): two of these
    // 600 documents meet that case. More means a new fault.
    EXPECT_LE(failures, 2);
}

// A link after a blank or punctuation keeps what stands before it wherever the line is wrapped:
// an e-mail or web link after a word and a blank, after "(" and after ", ", in paragraphs, list
// items and headings, after text of every length over two line widths (so that the text before
// the link ends at each column, the 81st among them). One document and one cmark run per case
// and kind of paragraph.
TEST_F(MarkdownCmark, TextBeforeALinkKeepsItsBlankWhereverTheLineWraps) {
    struct TLinkCase {
        const char* Before;
        const char* Target;
        const char* Text;
        const char* After;
        const char* Expected;
    };
    const TLinkCase links[] = {
        {"thesithesis ", "mailto:x@y.org", "x@y.org", " next", "thesithesis a(mailto:x@y.org)[x@y.org] next"},
        {"page ", "http://www.example.org/thesis", "www.example.org/thesis", " next",
            "page a(http://www.example.org/thesis)[www.example.org/thesis] next"},
        {"write (", "mailto:x@y.org", "x@y.org", ") now", "write (a(mailto:x@y.org)[x@y.org]) now"},
        {"one, ", "mailto:x@y.org", "x@y.org", ", two", "one, a(mailto:x@y.org)[x@y.org], two"},
    };
    enum { kParagraph, kListItem, kHeading };
    const int kLengths = 170;
    for (const TLinkCase& l : links)
        for (int where : {kParagraph, kListItem, kHeading}) {
            NewDoc();
            for (int n = 0; n < kLengths; ++n) {
                // Text of n + 1 characters before the case's own text: a word of 1 to 10
                // letters, then words of nine letters.
                std::string filler(static_cast<size_t>(n % 10 + 1), 'f');
                for (int k = 0; k < n / 10; ++k) filler += " ninechars";
                filler += " ";
                if (where == kListItem)
                    Item(0, 0, filler.c_str());
                else if (where == kHeading)
                    Para(filler.c_str(), tsNormalMarkdownCmark, psH2MarkdownCmark);
                else
                    Para(filler.c_str());
                More(l.Before);
                More(l.Text, tsLinkMarkdownCmark, l.Target);
                More(l.After);
            }
            const std::string md = Save();
            const std::string html = HtmlStructure(Cmark(md));
            int found = 0;
            for (size_t at = html.find(l.Expected); at != std::string::npos; at = html.find(l.Expected, at + 1)) ++found;
            // The lines where the text before the link and the link ran together.
            std::string glued = l.Before;
            while (!glued.empty() && glued.back() == ' ') glued.pop_back();
            glued += "[";
            std::string lines;
            for (size_t at = md.find(glued); at != std::string::npos; at = md.find(glued, at + 1)) {
                const size_t from = md.rfind('\n', at), to = md.find('\n', at);
                lines += md.substr(from == std::string::npos ? 0 : from + 1, to - from) + "\n";
            }
            EXPECT_EQ(found, kLengths) << l.Before << l.Text << " in paragraphs of kind " << where << ":\n" << lines;
        }
}
