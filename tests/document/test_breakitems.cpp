// Break items (horizontal lines): the RVF header tail with and without alpha, empty and short
// tails, draw-item sizes, painting of each style, and the text, Markdown, HTML, DOCX and RTF forms;
// the container's break operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVSavingData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// Checks horizontal-rule items by building them against a test root document and comparing saved
// bytes, generated markup and logged drawing calls with exact expected text. The fixture creates
// the style and document that every test shares, and keeps a pointer to the style's recording
// graphic interface so that painting can be read back as text. Some tests add breaks through the
// container, others build them on the stack with the document passed as context. RVF is checked in
// both directions: a saved header is cut out, its fixed fields are skipped, and the rest is parsed
// into a second item.
std::unique_ptr<TRVGraphicInterface> MakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

class Breaks : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVItemBreaksInitialization();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeTestGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        // The factory is global, so the test class is withdrawn once the style has handed over its
        // interface. This comes before the assertion, which leaves SetUp on failure and would
        // otherwise leak the setting into later tests.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
    }
    // Fetches the new item back as the last one in the document. The cast gives null if that item
    // is not a break.
    TRVBreakItemInfo* AddBreak(TRVStyleLength w, TRVBreakStyle s, TRVColor c) {
        doc->AddBreakEx(w, s, c);
        return dynamic_cast<TRVBreakItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
    }
    std::string Save(TRVBreakItemInfo* b, bool force = false) {
        rtl::TBytesStream s;
        b->SaveRVF(&s, doc.get(), doc->GetItemNo(b), b->ParaNo, "", force);
        return s.Bytes();
    }
    // Reads the header tail after the six fixed fields of a saved header.
    bool ReadTail(const std::string& header, TRVBreakItemInfo& into) {
        const char* p = header.c_str();
        // RVParseToken moves p forward, so after six calls it stands at the tail. For "-1 3 0 0 0
        // 0 536870911 0 1" the reader gets the last three numbers.
        for (int i = 0; i < 6; ++i) {
            TRVRawByteString tok;
            RVParseToken(p, tok);
        }
        bool used = false;
        return into.ReadRVFHeaderTail(p, doc.get(), true, used);
    }
    std::string Html(TRVBreakItemInfo* b, bool css) {
        // With css true the output carries a style attribute; with false it uses plain attributes
        // such as size and color.
        TRVHTMLSavingData sd;
        sd.HTMLSavingType = css ? rvhtmlstNormal : rvhtmlstSimplified;
        rtl::TBytesStream s;
        b->SaveToHTML(&s, doc.get(), 0, {}, &sd);
        return s.Bytes();
    }

    // Members are destroyed in reverse order, so the document goes before the style it was built
    // on. GI is a borrowed pointer to the style's interface and must not be deleted here.
    std::unique_ptr<TRVStyle> style;
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
};

}  // namespace

TEST_F(Breaks, FactoryAndContainer) {
    TRVBreakItemInfo* b = AddBreak(0, rvbs3d, 0xFF0000FF);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->StyleNo, rvsBreak);
    EXPECT_EQ(b->LineWidth, 1);  // 0 became one standard pixel
    EXPECT_TRUE(b->GetBoolValue(rvbpFullWidth));
    EXPECT_TRUE(b->GetBoolValue(rvbpIgnorePara));
    EXPECT_FALSE(b->GetBoolValueEx(rvbpPrintToBMP, style.get()));
    // The outputs start with values other than the expected ones, so the checks below pass only if
    // GetBreakInfo really writes style and colour.
    TRVStyleLength w = 0;
    TRVBreakStyle st = rvbsLine;
    TRVColor c = 0;
    TRVTag tag;
    doc->GetBreakInfo(0, w, st, c, tag);
    EXPECT_EQ(st, rvbs3d);
    EXPECT_EQ(c, 0xFF0000FFu);
    // The setter edits the item in place: b, fetched earlier, shows the new width, style and tag.
    doc->SetBreakInfo(0, 7, rvbsDashed, 0xFF00FF00, u"t");
    EXPECT_EQ(b->LineWidth, 7);
    EXPECT_EQ(b->Style, rvbsDashed);
    EXPECT_EQ(b->Tag, u"t");
    Integer v = 0;
    EXPECT_TRUE(b->GetExtraIntPropertyEx(rvepBreakStyle, v));
    EXPECT_EQ(v, rvbsDashed);
    // Item 1 is text, so asking for its break data has to throw instead of returning something.
    doc->AddNL(u"text", 0, 0);
    EXPECT_THROW(doc->GetBreakInfo(1, w, st, c, tag), ERodoVudaError);
}

TEST_F(Breaks, RVFHeaderTail) {
    struct Case {
        TRVColor color;
        TRVBreakStyle style;
        TRVStyleLength width;
        std::string tail;
    };
    // The tail holds colour, style and width, then alpha when it is needed. 0xFF112233 has red
    // 0x11 and blue 0x33; exchanged they give 0x332211, which is 3351057. Alpha 0x80 is written as
    // 128.
    const std::vector<Case> cases = {
        {0, rvbsLine, 1, "536870911 0 1"},                   // colour 0 is the legacy "none"
        {0xFF112233, rvbsDotted, 4, "3351057 3 4"},          // opaque: red and blue exchanged, no alpha
        {0x80112233, rvbsRectangle, 2, "3351057 1 2 128"},   // half transparent: a fourth number
    };
    for (const Case& c : cases) {
        TRVBreakItemInfo* b = AddBreak(c.width, c.style, c.color);
        const std::string rec = Save(b);
        const std::string header = rec.substr(0, rec.find("\r\n"));
        EXPECT_EQ(header, "-1 0 0 0 0 0 " + c.tail);
        EXPECT_EQ(rec.size(), header.size() + 2) << "no name line";
        // A fresh item receives the tail, so its values can come from nowhere else. Reading must
        // also undo the two special forms: 536870911 becomes colour 0 again, and a tail of three
        // numbers gives an opaque colour.
        TRVBreakItemInfo back(doc.get());
        ASSERT_TRUE(ReadTail(header, back));
        EXPECT_EQ(back.Color, c.color);
        EXPECT_EQ(back.Style, c.style);
        EXPECT_EQ(back.LineWidth, c.width);
    }
}

TEST_F(Breaks, RVFEmptyShortTailsAndExtraLines) {
    TRVBreakItemInfo b(doc.get());
    // Non-default values are set first to show that an empty tail resets all three fields and does
    // not merely leave them alone.
    b.Color = 5;
    b.Style = rvbs3d;
    b.LineWidth = 9;
    ASSERT_TRUE(ReadTail("-1 0 0 0 0 0 ", b));
    EXPECT_EQ(b.Color, 0u);
    EXPECT_EQ(b.Style, rvbsLine);
    EXPECT_EQ(b.LineWidth, style->StandardPixelsToUnits(1));
    // A tail is all or nothing up to the width: none of the numbers is accepted, but one or two of
    // the required three make reading fail.
    EXPECT_FALSE(ReadTail("-1 0 0 0 0 0 255 1", b));
    EXPECT_FALSE(ReadTail("-1 0 0 0 0 0 255", b));

    // Hint, protection and hidden flag are the only data lines; options are written as stored.
    TRVBreakItemInfo* h = AddBreak(1, rvbsLine, 0);
    h->Hint = u"rule";
    h->Hidden = true;
    h->DeleteProtect = true;
    rtl::TBytesStream forced;
    h->SaveRVF(&forced, doc.get(), doc->GetItemNo(h), -1, "", true);
    // The second header number counts the lines that follow: here 3, for hint, unremovable and
    // hidden. An item with none of these writes 0 there.
    EXPECT_EQ(forced.Bytes(), "-1 3 0 0 0 0 536870911 0 1\r\nhint=rule\r\nunremovable=1\r\nhidden=1\r\n");
}

TEST_F(Breaks, DrawItemSizes) {
    struct Case {
        TRVStyleLength width;
        TRVCoord height, desc;
    };
    // The expected heights equal the larger of the width and 10, plus 1, and the descent is half
    // the height rounded down. Width 3 gives 11 and 5; width 12 gives 13 and 6.
    for (const Case& c : std::vector<Case>{{20, 21, 10}, {3, 11, 5}, {10, 11, 5}, {12, 13, 6}}) {
        TRVBreakItemInfo b(doc.get(), c.width, rvbsLine, 0);
        // hs starts at -1 so that the 0 expected below proves it was set.
        TRVCoord w = 0, h = 0, hs = -1, d = 0;
        TRVScreenAndDevice sad;
        b.OnDocWidthChange(300, w, h, TRVTestGraphicInterface::FakeCanvas(0), doc.get(), &sad, hs, d);
        EXPECT_EQ(h, c.height) << c.width;
        EXPECT_EQ(d, c.desc) << c.width;
        EXPECT_EQ(w, 290);
        EXPECT_EQ(hs, 0);
    }
}

TEST_F(Breaks, PaintingByStyle) {
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    TRVBreakItemInfo b(doc.get(), 1, rvbsRectangle, 0xFFFF0000);
    // The size 290 by 11 is what DrawItemSizes expects for a thin line. The line is centred in
    // that height: top 10 plus half of 11, rounded down, is 15, and a width of 1 ends it at 16.
    b.PaintFullWidth(5, 295, 10, 290, 11, cv, 0, doc.get(), 0, 0);
    EXPECT_NE(GI->LogText().find("Rectangle 5,15,295,16 pen=FFFF0000 w=1 insideframe"), std::string::npos)
        << GI->LogText();
    // Clearing the log keeps text from the previous style from satisfying the next search.
    GI->ClearLog();
    b.Style = rvbs3d;
    b.LineWidth = 4;
    b.PaintFullWidth(5, 295, 10, 290, 11, cv, 0, doc.get(), 0, 0);
    const std::string log3d = GI->LogText();
    // The 3D style is drawn with two greys, although the item's own colour is still red.
    EXPECT_NE(log3d.find("FFA9A9A9"), std::string::npos) << log3d;
    EXPECT_NE(log3d.find("FFD3D3D3"), std::string::npos) << log3d;
    GI->ClearLog();
    b.Print(cv, 5, 10, 290, 11, nullptr, rvcmColor, doc.get());
    EXPECT_NE(GI->LogText().find("FFF5F5F5"), std::string::npos) << GI->LogText();
}

TEST_F(Breaks, TextAndMarkdown) {
    // The character depends on the width: 1 gives hyphens and 2 gives equals signs. Without saving
    // data the line is 80 characters long, and a LineWidth of 0 still yields one character.
    TRVBreakItemInfo thin(doc.get(), 1, rvbsLine, 0), thick(doc.get(), 2, rvbsLine, 0);
    EXPECT_EQ(thin.AsText(doc.get(), 0, {}, nullptr), TRVUnicodeString(80, u'-'));
    TRVTextSavingData td;
    td.LineWidth = 5;
    EXPECT_EQ(thick.AsText(doc.get(), 0, {}, &td), u"=====");
    td.LineWidth = 0;
    EXPECT_EQ(thick.AsText(doc.get(), 0, {}, &td), u"=");

    TRVMarkdownSavingData md;
    TRVUnicodeString s;
    bool enc = true;
    md.LineWidth = 5;
    thin.AsMarkdown(doc.get(), 0, {}, &md, s, enc);
    EXPECT_EQ(s, u"*****");
    EXPECT_FALSE(enc);
    // Markdown needs at least three asterisks for a rule, so a LineWidth of 2 is raised to 3.
    // Compact mode writes three whatever the LineWidth.
    md.LineWidth = 2;
    thin.AsMarkdown(doc.get(), 0, {}, &md, s, enc);
    EXPECT_EQ(s, u"***");
    md.LineWidth = 40;
    md.Options.Include(rvmdsoCompact);
    thin.AsMarkdown(doc.get(), 0, {}, &md, s, enc);
    EXPECT_EQ(s, u"***");
    // A rule cannot stand inside a single line, so the result is empty; s still held "***", which
    // shows that the output is replaced and not appended to.
    md.SingleLine = true;
    thin.AsMarkdown(doc.get(), 0, {}, &md, s, enc);
    EXPECT_EQ(s, u"");
}

TEST_F(Breaks, Html) {
    struct Case {
        TRVBreakStyle style;
        TRVStyleLength width;
        bool hidden, css;
        std::string html;
    };
    // For bordered styles the CSS height leaves out the two 1px borders and stops at 0: width 5
    // gives 3px, width 1 gives 0px. A hidden break gets "display: none" in the CSS form, while the
    // simplified form writes no mark for it.
    const std::vector<Case> cases = {
        {rvbsLine, 2, false, true, "<hr style=\"height : 2px; background-color : #ff0000; border-style : none;\">"},
        {rvbsRectangle, 1, false, true,
         "<hr style=\"height : 0px; background-color : transparent; border-width : 1px; border-style : solid; "
         "border-color : #ff0000;\">"},
        {rvbs3d, 5, false, true,
         "<hr style=\"height : 3px; background-color : transparent; border-width : 1px; border-style : inset; "
         "border-color : #ff0000;\">"},
        {rvbsDotted, 3, true, true,
         "<hr style=\"height : 0px; border-style : none; border-top-style : dotted; border-top-width : 3px; "
         "border-top-color : #ff0000; display: none;\">"},
        {rvbsLine, 2, true, false, "<hr noshade size=2 color=\"#ff0000\">"},
        {rvbs3d, 2, false, false, "<hr size=2 color=\"#ff0000\">"},
    };
    for (const Case& c : cases) {
        TRVBreakItemInfo b(doc.get(), c.width, c.style, 0xFFFF0000);
        b.Hidden = c.hidden;
        EXPECT_EQ(Html(&b, c.css), c.html);
    }
}

TEST_F(Breaks, DocxIdsAndRtf) {
    // One saving-data object serves both saves because its BreakIndex numbers the shapes: the ids
    // are hr0 and hr1, and the counter ends at 2.
    TRVDocXSavingData sd;
    TRVBreakItemInfo a(doc.get(), 1, rvbsLine, 0), b(doc.get(), 1, rvbs3d, 0xFFAB00CD);
    rtl::TBytesStream s1, s2;
    a.SaveOOXML(&s1, doc.get(), 0, &sd, false);
    b.SaveOOXML(&s2, doc.get(), 1, &sd, false);
    EXPECT_EQ(s1.Bytes(),
        "<w:pict><v:rect id=\"hr0\" style=\"width:0;height:1px\" o:hralign=\"center\" o:hrstd=\"t\" "
        "o:hrnoshade=\"t\" o:hr=\"t\" fillcolor=\"#000000\" stroked=\"f\"/></w:pict>");
    EXPECT_NE(s2.Bytes().find("id=\"hr1\""), std::string::npos);
    // A 3D rule is filled with a fixed grey, not with the item's AB00CD, and lacks the noshade
    // attribute.
    EXPECT_NE(s2.Bytes().find("fillcolor=\"#a0a0a0\""), std::string::npos);
    EXPECT_EQ(s2.Bytes().find("hrnoshade"), std::string::npos);
    EXPECT_EQ(sd.BreakIndex, 2);

    rtl::TBytesStream r0, r1, r2;
    // One pixel becomes 15 twips (1440 / 96), hence brdrw15. The fourth argument is the table
    // nesting level, which adds itap1 or itap3 after the paragraph reset; the final true wraps the
    // output in a hidden group.
    a.SaveRTF(&r0, doc.get(), 0, 0, nullptr, 0, false);
    EXPECT_EQ(r0.Bytes(), "\\pard\\plain\\fs6\\brdrb\\brdrs\\brdrw15\\brdrcf0\\par\\pard");
    a.SaveRTF(&r1, doc.get(), 0, 1, nullptr, 0, true);
    EXPECT_EQ(r1.Bytes(), "{\\v\\pard\\intbl\\itap1\\plain\\fs6\\brdrb\\brdrs\\brdrw15\\brdrcf0\\par\\pard\\intbl\\itap1}");
    a.SaveRTF(&r2, doc.get(), 0, 3, nullptr, 0, false);
    EXPECT_NE(r2.Bytes().find("\\pard\\itap3\\plain"), std::string::npos);
}
