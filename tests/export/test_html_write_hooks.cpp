// The HTML writers' item hooks and encodings: picture ids (from the application's event and from
// the item's own hook), the tab leader's final blank, the declared charset of 8-bit output, and
// outside parsers (XML for XHTML, libxml2's HTML parser for HTML) over the outputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <pugixml.hpp>

#include "HtmlWriteTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "support/RVTestOutside.h"

using namespace htmltest;

namespace {

// A picture whose own hook names it.
class TNamedPicture : public TRVGraphicItemInfo {
public:
    using TRVGraphicItemInfo::TRVGraphicItemInfo;
    void InitAdditionalHTMLProperties(TCustomRVData*, Integer, bool, TRVHTMLEncoding,
        TRVObjectExportProperties& Props) override {
        Props.Id = u"own\"id";
    }
};

void AddPicture(rvtest::TRVTestRootData* Doc, bool Named) {
    auto g = RVGetGraphicHandler()->CreateBitmap(4, 3, false, 0xFF2080C0u);
    g->SetGraphicType(rvgtPNG);
    if (!Named) {
        Doc->AddPictureEx(u"", g.release(), -1, rvvaBaseline);
        return;
    }
    auto* item = new TNamedPicture(Doc, g.release(), rvvaBaseline);
    item->StyleNo = rvsPicture;
    item->ParaNo = -1;
    Doc->AddItem(u"", item);
}

bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// libxml2's HTML parser's complaints about Html (empty when it has none).
std::string XmllintErrors(const std::string& Html) {
    char name[] = "/tmp/rvhtmlXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "no temporary file";
    const bool written = write(fd, Html.data(), Html.size()) == static_cast<ssize_t>(Html.size());
    close(fd);
    std::string out = written ? "" : "not written";
    if (FILE* p = popen((std::string("xmllint --html --noout ") + name + " 2>&1").c_str(), "r")) {
        char buf[1024];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    std::remove(name);
    return out;
}

}  // namespace

TEST_F(HtmlWriter, PictureIdsFromTheEventAndFromTheItem) {
    fmxRVItemGraphicInitialization();
    sd.ImageOptions.Include(rvhtmlsioInlineImages);
    Para(u"a");
    AddPicture(doc.get(), false);  // item 1: no id
    AddPicture(doc.get(), false);  // item 2: id from the event
    AddPicture(doc.get(), true);   // item 3: id from its hook
    doc->Events.OnWriteObjectProperties = [](TCustomRVData*, Integer ItemNo, TRVSaveFormat Format,
                                              TRVObjectExportProperties& Props) {
        if (Format == rvsfHTML && ItemNo == 2) Props.Id = u"p<2>";
    };
    for (bool css : {true, false}) {
        const std::string body = Body(css);
        EXPECT_EQ(Count(body, " id="), 2u) << body;
        EXPECT_NE(body.find(" id=\"p&lt;2&gt;\""), std::string::npos) << body;
        EXPECT_NE(body.find(" id=\"own&quot;id\""), std::string::npos) << body;
    }
}

TEST_F(HtmlWriter, TabLeaderFinalBlank) {
    fmxRVItemBreaksInitialization();
    struct Case {
        const char* Name;
        int Follow;  // 0: text starting with a blank, 1: a tab, 2: nothing (line end), 3: text without a blank
        const char* Leader;
    } cases[] = {
        {"blank follows", 0, ".&nbsp; b"},
        {"tab follows", 1, ".&nbsp; &nbsp;"},
        {"line end", 2, ". </p>"},
        {"text follows", 3, ". b"},
    };
    for (const Case& c : cases) {
        SetUp();
        style->SetSpacesInTab(2);
        Para(u"a");
        doc->AddTab(0, -1);
        static_cast<TRVTabItemInfo*>(doc->GetItem(1))->Leader = u". ";
        if (c.Follow == 0) More(u" b");
        if (c.Follow == 1) doc->AddTab(0, -1);
        if (c.Follow == 3) More(u"b");
        const std::string body = Body(true);
        // The leader's unit is written ceil(2 / 2) = once per tab.
        EXPECT_NE(body.find(std::string("a") + c.Leader), std::string::npos) << c.Name << "\n" << body;
    }
}

TEST_F(HtmlWriter, EightBitOutputDeclaresTheCodePageOfItsText) {
    style->SetDefCodePage(1251);
    ASSERT_EQ(style->TextStyles()->GetItem(0)->Charset(), 1);  // the default character set
    sd.Encoding = rvhtmleANSI;
    sd.Title = u"Отчёт";
    Para(u"Привет");
    const std::string html = Save(true);
    const std::string meta = Between(html, "charset=", "\"");
    EXPECT_EQ(meta, "charset=Windows-1251") << html;
    // The title's bytes are in that page (body text of a style with the default character set
    // is written as character references, which any page reads).
    EXPECT_NE(html.find("&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;"), std::string::npos) << html;
    EXPECT_NE(html.find("<title>" + RVUnicodeToAnsi(1251, u"Отчёт") + "</title>"), std::string::npos) << html;
}

// Every kind of output passes an outside parser: XHTML parses as XML, HTML passes libxml2's HTML
// parser; a document whose title, anchors, hints and picture names carry markup gets no element
// it did not ask for.
TEST_F(HtmlWriter, OutsideParsersReadTheOutput) {
    fmxRVItemGraphicInitialization();
    auto build = [&] {
        SetUp();
        sd.Title = u"</title><script>alert(1)</script>";
        sd.ImageOptions.Include(rvhtmlsioInlineImages);
        Para(u"<b>not bold</b> & \"quoted\"", tsNormal, psH2);
        doc->SetCheckpointInfo(0, TRVTag(), u"a\"<name>", false);
        Para(u"bold ", tsBold);
        More(u"link", tsLink, u"http://example.com/?a=1&b=\"2\"");
        AddPicture(doc.get(), false);
        doc->GetItem(doc->ItemCount() - 1)->Hint = u"hint\"><script>";
        Item(0, 0, u"one");
        Item(0, 1, u"two");
        Item(1, 0, u"three");
        Para(u"end", tsRed, psCenter);
    };
    for (TRVHTMLVersion version : {rvhtmlvHTML, rvhtmlvXHTML})
        for (bool css : {true, false}) {
            build();
            sd.HTMLVersion = version;
            const std::string html = Save(css);
            EXPECT_EQ(Count(html, "<script"), 0u) << html;
            if (version == rvhtmlvXHTML) {
                pugi::xml_document x;
                const pugi::xml_parse_result r = x.load_buffer(html.data(), html.size());
                EXPECT_TRUE(r) << r.description() << " at " << r.offset << "\n" << html;
            } else if (HaveXmllint()) {
                EXPECT_EQ(XmllintErrors(html), "") << html;
            } else {
                rvtest::MissingProgram("xmllint");
            }
        }
}
