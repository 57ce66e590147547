// Links as URL detection makes them from typed or pasted text, saved by every writer: a web
// address typed without its scheme ("www.example.org") keeps its text as the link's target in
// the document, and the program opens it with "http://" in front. Saved as DOCX, RTF, HTML and
// Markdown it must lead to the same page in other programs too (a browser, LibreOffice, pandoc),
// so it is written as "http://www.example.org"; before, it was written as typed, which those
// programs take for a file beside the document. Links to anything else are written as they are:
// addresses with a scheme, e-mail links, relative file names, anchors in the document. Each file
// is read back by our reader (the link opens the same page as before), by LibreOffice (which
// writes the links it read into HTML) and by pandoc.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVZip.h"
#include "layout/fmxRVRVData.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"

namespace {

struct TTypedLink {
    const char* Tag;      // the link's target in the document, as URL detection or a file made it
    const char* Written;  // the target as every writer writes it
};

const TTypedLink kTypedLinks[] = {
    {"www.example.org", "http://www.example.org"},
    {"www.example.org/page#part", "http://www.example.org/page#part"},
    // Typed with Caps Lock, or an "ftp." server: URL detection makes links of them too.
    {"WWW.Example.org", "http://WWW.Example.org"},
    {"ftp.example.org/pub", "ftp://ftp.example.org/pub"},
    {"www.example.org/a?b=c", "http://www.example.org/a?b=c"},
    {"http://www.example.org/full", "http://www.example.org/full"},
    {"https://example.org/secure", "https://example.org/secure"},
    {"mailto:someone@example.org", "mailto:someone@example.org"},
    {"notes/wwwfile.html", "notes/wwwfile.html"},
    {"www", "www"},
};

std::string TlRead(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TypedLinks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }

    void SetUp() override {
        // Text style 1: the link style.
        while (Style.TextStyles()->Count() < 2) Style.TextStyles()->Add();
        Style.TextStyles()->GetItem(1)->SetJump(true);
        Edit.SetStyle(&Style);
        // One paragraph per link: "see ", the link (its text is its tag, as typed), and an anchor
        // link "to x" in the last paragraph.
        for (const TTypedLink& l : kTypedLinks) {
            Edit.RVData->AddNL(u"see ", 0, 0);
            Edit.RVData->AddNL(rtl::S(l.Tag), 1, -1);
            Edit.RVData->GetItem(Edit.ItemCount() - 1)->Tag = rtl::S(l.Tag);
        }
        Edit.RVData->AddNL(u"to x", 1, 0);
        Edit.RVData->GetItem(Edit.ItemCount() - 1)->Tag = u"#x";
        Edit.Format();
    }

    // The links' targets of a document in order, one a line.
    static std::string Targets(TCustomRVData* D) {
        std::string r;
        for (Integer i = 0; i < D->ItemCount(); ++i)
            if (D->GetItem(i)->GetBoolValueEx(rvbpJump, D->GetRVStyle())) r += rtl::ToUTF8(D->GetItem(i)->Tag) + "\n";
        return r;
    }
    // What every writer must write, and what reading the file back must give: the targets as
    // written, then the anchor.
    static std::string WrittenTargets() {
        std::string r;
        for (const TTypedLink& l : kTypedLinks) r += std::string(l.Written) + "\n";
        return r + "#x\n";
    }

    TRVStyle Style;
    TRodoVudaEdit Edit;
};

// The link targets in the bytes of each format as written.
std::string TlFind(const std::string& Bytes, const std::string& Before, const std::string& After) {
    std::string r;
    for (size_t at = Bytes.find(Before); at != std::string::npos; at = Bytes.find(Before, at + 1)) {
        const size_t start = at + Before.size(), end = Bytes.find(After, start);
        if (end == std::string::npos) break;
        r += Bytes.substr(start, end - start) + "\n";
    }
    return r;
}

std::string TlDocxRelations(const std::string& Docx) {
    rtl::TBytesStream in(Docx);
    TRVZipUnpacker zip;
    if (!zip.OpenZipStream(&in)) return std::string();
    const Integer i = zip.IndexOfFile("word/_rels/document.xml.rels");
    std::unique_ptr<TRVMemoryStream> entry = i >= 0 ? zip.ExtractFileByIndex(i) : nullptr;
    return entry ? std::string(static_cast<const char*>(entry->Memory()), size_t(entry->GetSize())) : std::string();
}

TEST_F(TypedLinks, EveryWriterWritesAWebAddressAndOurReadersReadItBack) {
    const std::string expected = WrittenTargets();
    // The document itself keeps the targets as typed.
    std::string typed;
    for (const TTypedLink& l : kTypedLinks) typed += std::string(l.Tag) + "\n";
    EXPECT_EQ(Targets(Edit.RVData.get()), typed + "#x\n");

    // RTF and DOCX write a bookmark apart from its address: their addresses are compared without
    // the part after "#" (an anchor alone is found as it is).
    std::string addresses;
    for (const TTypedLink& l : kTypedLinks) {
        const std::string w = l.Written;
        addresses += w.substr(0, w.find('#')) + "\n";
    }
    addresses += "#x\n";
    struct TFormat {
        const char* Name;
        std::function<bool(rtl::TStream*)> Save;
        std::function<std::string(const std::string&)> TargetsWritten;  // from the bytes
        std::function<bool(TRodoVudaEdit&, rtl::TStream*)> Load;
        bool BookmarksApart;
    };
    const TFormat formats[] = {
        {"DOCX", [this](rtl::TStream* S) { return Edit.SaveDocXToStream(S, false); },
         [](const std::string& B) {
             // Relationships of the addresses; the anchor is w:anchor of the document part.
             return TlFind(TlDocxRelations(B), "relationships/hyperlink\" Target=\"", "\"") + "#x\n";
         },
         [](TRodoVudaEdit& E, rtl::TStream* S) { return E.LoadDocXFromStream(S); }, true},
        {"RTF", [this](rtl::TStream* S) { return Edit.SaveRTFToStream(S, false); },
         [](const std::string& B) {
             std::string r = TlFind(B, "HYPERLINK \"", "\"");
             return r + (B.find("HYPERLINK  \\\\l \"x\"") != std::string::npos ? "#x\n" : "");
         },
         [](TRodoVudaEdit& E, rtl::TStream* S) { return E.LoadRTFFromStream(S); }, true},
        {"HTML", [this](rtl::TStream* S) { return Edit.SaveHTMLToStream(S, String(), rvhtmlspComplete); },
         [](const std::string& B) { return TlFind(B, "href=\"", "\""); },
         [](TRodoVudaEdit& E, rtl::TStream* S) { return E.LoadHTMLFromStream(S, String(), 65001); }, false},
        {"Markdown", [this](rtl::TStream* S) { return Edit.SaveMarkdownToStream(S, String(), false, 65001); },
         [](const std::string& B) { return TlFind(B, "](<", ">)"); },
         [](TRodoVudaEdit& E, rtl::TStream* S) { return E.LoadMarkdownFromStream(S, String(), 65001); }, false},
    };
    for (const TFormat& f : formats) {
        SCOPED_TRACE(f.Name);
        rtl::TMemoryStream out;
        ASSERT_TRUE(f.Save(&out));
        const std::string bytes(static_cast<const char*>(out.Memory()), size_t(out.Size()));
        // mailto links and anchors as the format writes them aside, the addresses as expected.
        EXPECT_EQ(f.TargetsWritten(bytes), f.BookmarksApart ? addresses : expected) << bytes;
        TRVStyle backStyle;
        TRodoVudaEdit back;
        back.SetStyle(&backStyle);
        rtl::TBytesStream in(bytes);
        ASSERT_TRUE(f.Load(back, &in));
        EXPECT_EQ(Targets(back.RVData.get()), expected);
        // Every link read back opens what the typed one opens.
        std::vector<String> opened;
        for (Integer i = 0; i < back.ItemCount(); ++i)
            if (back.RVData->GetItem(i)->GetBoolValueEx(rvbpJump, &backStyle))
                opened.push_back(RVLinkTargetURL(back.RVData->GetItem(i)->Tag));
        ASSERT_EQ(opened.size(), std::size(kTypedLinks) + 1);
        for (size_t i = 0; i < std::size(kTypedLinks); ++i)
            EXPECT_EQ(rtl::ToUTF8(opened[i]), rtl::ToUTF8(RVLinkTargetURL(rtl::S(kTypedLinks[i].Tag))));
    }
}

// LibreOffice reads our DOCX, RTF and HTML and pandoc our DOCX, HTML and Markdown: the links they
// find lead to the web addresses (written into HTML by them).
TEST_F(TypedLinks, OtherProgramsFollowTheWebAddresses) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    ASSERT_TRUE(Edit.SaveDocX(rtl::S(dir + "/links.docx"), false));
    ASSERT_TRUE(Edit.SaveRTF(rtl::S(dir + "/links.rtf"), false));
    ASSERT_TRUE(Edit.SaveHTML(rtl::S(dir + "/links.html"), rvhtmlspComplete));
    ASSERT_TRUE(Edit.SaveMarkdown(rtl::S(dir + "/links.md"), false, 65001));
    // The web addresses and e-mail links as another program's HTML has them.
    auto addresses = [](const std::string& Html) {
        std::string r;
        for (const TTypedLink& l : kTypedLinks) {
            const std::string written = l.Written;
            if (written.find(':') == std::string::npos) continue;  // relative names: each program its own way
            // LibreOffice ends an address without a path with "/".
            const std::string href = "href=\"" + written;
            const bool found = Html.find(href + "\"") != std::string::npos || Html.find(href + "/\"") != std::string::npos;
            r += written + (found ? "" : " missing") + "\n";
        }
        return r;
    };
    std::string want;
    for (const TTypedLink& l : kTypedLinks)
        if (std::string(l.Written).find(':') != std::string::npos) want += std::string(l.Written) + "\n";
    if (rvtest::HaveProgram("pandoc")) {
        for (const char* name : {"links.docx", "links.html", "links.md"}) {
            SCOPED_TRACE(std::string("pandoc ") + name);
            const std::string from = std::string(name).ends_with(".md") ? " -f commonmark" : "";
            const std::string html =
                rvtest::CommandOutput("cd '" + dir + "' && timeout 60 pandoc" + from + " -t html " + name);
            EXPECT_EQ(addresses(html), want) << html;
        }
    } else {
        rvtest::MissingProgram("pandoc");
    }
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    const std::string soffice = "cd '" + dir + "' && HOME='" + dir + "' timeout 180 soffice -env:UserInstallation=file://" +
                                dir + "/lo --headless ";
    rvtest::CommandOutput(soffice + "--convert-to 'html:XHTML Writer File:UTF8' --outdir lo_docx links.docx");
    rvtest::CommandOutput(soffice + "--convert-to 'html:XHTML Writer File:UTF8' --outdir lo_rtf links.rtf");
    rvtest::CommandOutput(soffice + "--infilter='HTML (StarWriter)' --convert-to 'html:XHTML Writer File:UTF8' --outdir lo_html links.html");
    for (const std::string out : {"lo_docx/links.html", "lo_rtf/links.html", "lo_html/links.html"}) {
        SCOPED_TRACE("LibreOffice " + out);
        const std::string html = TlRead(dir + "/" + out);
        ASSERT_FALSE(html.empty());
        EXPECT_EQ(addresses(html), want) << html;
    }
}

}  // namespace
