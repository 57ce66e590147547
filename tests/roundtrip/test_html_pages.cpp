// HTML pages as a user meets them: a page is opened in the viewer control (with the reader
// settings of the application's window: the page's title is read), saved as HTML as the window
// saves it, and read again by our reader and by LibreOffice. A table of pages, each with what the
// document must hold after the first reading and after the round trip:
// - the page's title;
// - a picture whose file is missing: it keeps its place (the style sheet's placeholder at the
//   size the page gives) and its location, which the save writes back;
// - the blanks beside inline pictures and other inline elements.
// LibreOffice reads the saved page (converted to text: the words and the blanks beside the
// pictures; to ODT: the title and the picture's location). A missing LibreOffice skips that check.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "document/fmxRVDocParams.h"
#include "document/fmxRVHtmlReadProps.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"

namespace fs = std::filesystem;

namespace {

struct THpDir {
    fs::path Path;
    THpDir() {
        char name[] = "/tmp/rvhtmlpagesXXXXXX";
        if (mkdtemp(name)) Path = name;
    }
    ~THpDir() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
};

std::string HpRead(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void HpWrite(const fs::path& P, const std::string& Bytes) { std::ofstream(P, std::ios::binary) << Bytes; }

std::string HpQuote(const fs::path& P) {
    std::string r = "'";
    for (char c : P.string()) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// A PNG of the given size in one colour.
std::string HpPng(int W, int H, QColor C) {
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(C);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The placeholder of the style sheets here: 7 x 5 pixels, a size no picture of the pages has.
constexpr int kHpPlaceholderW = 7, kHpPlaceholderH = 5;

void HpStyleSheet(TRVStyle& Style) {
    const std::string png = HpPng(kHpPlaceholderW, kHpPlaceholderH, QColor(200, 0, 0));
    rtl::TBytesStream s(png);
    Style.InvalidPicture()->LoadFromStream(&s);
}

// The document as a short text: "|" between paragraphs; a picture as "[pic WxH]" (its own size
// in pixels, then ":WxH" with the size it is shown at when it has one), a placeholder as
// "[missing LOCATION WxH]" (the location as a file here would name it, relative to Folder);
// a list marker as "(bullet 12pt)" or "(decimal 3 12pt)": its kind, number and font size; text
// of another size than 12 pt is followed by its size, as "{14pt}".
std::string HpDescribe(TRodoVuda& V, const fs::path& Folder) {
    TCustomRVData* d = V.RVData.get();
    TRVStyle* style = V.Style();
    std::string r;
    char buf[160];
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        TCustomRVItemInfo* it = d->GetItem(i);
        if (i > 0 && d->IsParaStart(i)) r += "|";
        if (it->StyleNo >= 0) {
            r += rtl::UTF8Encode(d->GetItemText(i));
            const double pt = double(style->TextStyles()->GetItem(it->StyleNo)->SizeDouble()) / 2;
            if (pt != 12) {
                std::snprintf(buf, sizeof buf, "{%gpt}", pt);
                r += buf;
            }
        } else if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(it)) {
            TRVGraphicFM* g = pic->GraphicHolder->GetGraphic();
            const int w = g ? int(g->GetWidth()) : 0, h = g ? int(g->GetHeight()) : 0;
            const int sw = int(style->GetAsStandardPixels(pic->ImageWidth)),
                      sh = int(style->GetAsStandardPixels(pic->ImageHeight));
            if (!pic->MissingPictureLocation.empty()) {
                const bool placeholder = w == kHpPlaceholderW && h == kHpPlaceholderH;
                std::snprintf(buf, sizeof buf, "[missing %s%s %dx%d]",
                    rtl::UTF8Encode(pic->MissingLocationFrom(rtl::UTF8DecodeLenient(Folder.string() + "/"))).c_str(),
                    placeholder ? "" : " (not the placeholder)", sw, sh);
            } else if (sw > 0 || sh > 0)
                std::snprintf(buf, sizeof buf, "[pic %dx%d:%dx%d]", w, h, sw, sh);
            else
                std::snprintf(buf, sizeof buf, "[pic %dx%d]", w, h);
            r += buf;
        } else if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(it)) {
            TRVListLevel* L = m->GetLevelInfo(style);
            if (!L) {
                r += "(no level)";
                continue;
            }
            const double pt = L->Font() ? double(L->Font()->FontSize()) : 0;
            if (L->HasNumbering())
                std::snprintf(buf, sizeof buf, "(decimal %d %gpt)", int(m->Counter), pt);
            else
                std::snprintf(buf, sizeof buf, "(bullet %gpt)", pt);
            r += buf;
        } else {
            r += "[item]";
        }
    }
    return r;
}

// LibreOffice's text of a page: its paragraphs joined by "|".
std::string HpLibreOfficeText(const std::string& Text) {
    std::string r = std::regex_replace(Text, std::regex("\r"), "");
    r = std::regex_replace(r, std::regex("\xEF\xBB\xBF"), "");
    r = std::regex_replace(r, std::regex("\n+$"), "");
    r = std::regex_replace(r, std::regex("\n"), "|");
    return r;
}

struct THpPage {
    const char* Name;
    const char* Body;      // inside <body>
    const char* Document;  // HpDescribe after our reader, and after our writer and reader again
    const char* LibreOffice;  // a pattern LibreOffice's text of our saved page must contain
};

// The pages. "small.png" is a 4 x 2 picture beside the page; "nothere.png" does not exist.
const THpPage kHpPages[] = {
    {"missing picture",
     R"(<p>Before <img src="nothere.png" alt="gone picture" width="100" height="50"> after.</p>)",
     "Before [missing nothere.png 100x50] after.", R"(Before\s.*\safter\.)"},
    {"picture between words", R"(<p>AAA <img src="small.png"> BBB</p>)", "AAA [pic 4x2] BBB", R"(AAA\s.*\sBBB)"},
    {"picture after a bold word", R"(<p><b>bold</b> <img src="small.png"> plain</p>)", "bold [pic 4x2] plain",
     R"(bold\s.*\splain)"},
    {"inline elements between words", R"(<p>one <i>two</i> <span>three</span> <a href="http://x.org/">four</a> five</p>)",
     "one two three four five", "one two three four five"},
    {"a bullet list, then a numbered list from 3",
     R"(<p>Before</p><ul><li>Apples</li><li>Pears</li></ul><ol start="3"><li>Third</li><li>Fourth</li></ol><p>After</p>)",
     "Before|(bullet 14.4pt)Apples|(bullet 14.4pt)Pears|(decimal 3 12pt)Third|(decimal 4 12pt)Fourth|After",
     R"(Apples\s*\|.*Pears\s*\|\s*3\.\s*Third\s*\|\s*4\.\s*Fourth)"},
    {"two numbered lists in a row, each from 1",
     R"(<ol><li>One</li><li>Two</li></ol><ol><li>Again one</li></ol><ul><li>Dot</li></ul><ol><li>New one</li></ol>)",
     "(decimal 1 12pt)One|(decimal 2 12pt)Two|(decimal 1 12pt)Again one|(bullet 14.4pt)Dot|(decimal 1 12pt)New one",
     R"(1\.\s*One\s*\|\s*2\.\s*Two\s*\|\s*1\.\s*Again one\s*\|.*Dot\s*\|\s*1\.\s*New one)"},
    {"list elements of other sizes",
     R"(<ul style="font-size: 9pt"><li><span style="font-size: 14pt">Big text</span></li></ul><ol style="font-size: 18pt"><li><span style="font-size: 10pt">Small text</span></li></ol>)",
     "(bullet 10.8pt)Big text{14pt}|(decimal 1 18pt)Small text{10pt}", R"(Big text\s*\|\s*1\.\s*Small text)"},
};

std::string HpPageHtml(const THpPage& P) {
    return std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Missing picture</title></head>"
                       "<body>") +
           P.Body + "</body></html>\n";
}

// Runs a command; its exit status.
int HpRun(const std::string& Command) {
    const int r = std::system(Command.c_str());
    return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

class HtmlPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }

    // Opens the page as the window does: a style sheet with a placeholder, the page's title read.
    static bool Open(TRodoVuda& V, TRVStyle& Style, const fs::path& File) {
        HpStyleSheet(Style);
        V.SetStyle(&Style);
        V.HTMLReadProperties()->SetReadDocParameters(true);
        const bool ok = V.LoadHTML(rtl::UTF8DecodeLenient(File.string()), 0);
        V.Format();
        return ok;
    }
    static std::string Title(TRodoVuda& V) {
        TRVDocParameters* p = V.RVData->GetDocParameters(false);
        return p ? rtl::UTF8Encode(p->Title) : std::string();
    }
};

// Our reader, our writer, our reader again: the title, the pictures and their blanks, the lists.
TEST_F(HtmlPages, OurReaderAndWriter) {
    for (const THpPage& page : kHpPages) {
        SCOPED_TRACE(page.Name);
        THpDir dir;
        HpWrite(dir.Path / "small.png", HpPng(4, 2, QColor(0, 0, 255)));
        HpWrite(dir.Path / "page.html", HpPageHtml(page));
        TRVStyle style;
        TRodoVuda viewer;
        ASSERT_TRUE(Open(viewer, style, dir.Path / "page.html"));
        EXPECT_EQ(Title(viewer), "Missing picture");
        EXPECT_EQ(HpDescribe(viewer, dir.Path), page.Document) << "as read";
        // Saved in a folder of its own below: the locations are written relative to it.
        fs::create_directories(dir.Path / "saved");
        const fs::path saved = dir.Path / "saved" / "page.html";
        ASSERT_TRUE(viewer.SaveHTML(rtl::UTF8DecodeLenient(saved.string()), rvhtmlspComplete));
        const std::string html = HpRead(saved);
        EXPECT_NE(html.find("<title>Missing picture</title>"), std::string::npos) << html;
        if (std::string(page.Document).find("[missing") != std::string::npos) {
            EXPECT_NE(html.find("src=\"../nothere.png\""), std::string::npos) << html;
            EXPECT_NE(html.find("alt=\"gone picture\""), std::string::npos) << html;
        }
        TRVStyle backStyle;
        TRodoVuda back;
        ASSERT_TRUE(Open(back, backStyle, saved));
        EXPECT_EQ(Title(back), "Missing picture");
        // The picture files written beside the saved page are read from there.
        std::string want = std::regex_replace(std::string(page.Document), std::regex("missing nothere"),
            "missing ../nothere");
        EXPECT_EQ(HpDescribe(back, dir.Path / "saved"), want) << "after our writer\n" << html;
    }
}

// LibreOffice reads our saved page: the words with their blanks, the list numbers, the title and
// the location of the missing picture.
TEST_F(HtmlPages, LibreOfficeReadsOurPage) {
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::HaveProgram("unzip")) GTEST_SKIP() << rvtest::MissingProgram("unzip");
    THpDir dir;
    HpWrite(dir.Path / "small.png", HpPng(4, 2, QColor(0, 0, 255)));
    fs::create_directories(dir.Path / "saved");
    std::string names;
    int n = 0;
    for (const THpPage& page : kHpPages) {
        const std::string name = "page" + std::to_string(n++);
        HpWrite(dir.Path / (name + ".html"), HpPageHtml(page));
        TRVStyle style;
        TRodoVuda viewer;
        ASSERT_TRUE(Open(viewer, style, dir.Path / (name + ".html"))) << page.Name;
        ASSERT_TRUE(viewer.SaveHTML(rtl::UTF8DecodeLenient((dir.Path / "saved" / (name + ".html")).string()),
            rvhtmlspComplete));
        names += " " + name + ".html";
    }
    const fs::path saved = dir.Path / "saved";
    const std::string soffice = "cd " + HpQuote(saved) + " && HOME=" + HpQuote(dir.Path) +
                                " timeout 180 soffice -env:UserInstallation=file://" + (dir.Path / "lo").string() +
                                " --headless --infilter='HTML (StarWriter)' --convert-to ";
    const int textStatus = HpRun(soffice + "txt:Text --outdir " + HpQuote(saved / "txt") + names + " >/dev/null 2>&1");
    const int odtStatus =
        HpRun(soffice + "odt --outdir " + HpQuote(saved / "odt") + names + " >/dev/null 2>&1");
    n = 0;
    for (const THpPage& page : kHpPages) {
        SCOPED_TRACE(page.Name);
        const std::string name = "page" + std::to_string(n++);
        const std::string text = HpRead(saved / "txt" / (name + ".txt"));
        ASSERT_FALSE(text.empty()) << "LibreOffice wrote no text (status " << textStatus << ")";
        EXPECT_TRUE(std::regex_search(HpLibreOfficeText(text), std::regex(page.LibreOffice)))
            << HpLibreOfficeText(text) << "\n" << HpRead(saved / (name + ".html"));
        const fs::path odt = saved / "odt" / (name + ".odt");
        ASSERT_TRUE(fs::exists(odt)) << "LibreOffice wrote no ODT (status " << odtStatus << ")";
        HpRun("unzip -p " + HpQuote(odt) + " meta.xml > " + HpQuote(saved / "odt" / (name + ".meta")));
        HpRun("unzip -p " + HpQuote(odt) + " content.xml > " + HpQuote(saved / "odt" / (name + ".content")));
        EXPECT_NE(HpRead(saved / "odt" / (name + ".meta")).find("<dc:title>Missing picture</dc:title>"),
            std::string::npos);
        if (std::string(page.Document).find("[missing") != std::string::npos) {
            EXPECT_NE(HpRead(saved / "odt" / (name + ".content")).find("nothere.png\""), std::string::npos)
                << HpRead(saved / "odt" / (name + ".content"));
        }
    }
}

}  // namespace
