// DOCX read into documents through the import builder: packages packed from the hand-written
// fixture folders of tests/data/docx and files written by LibreOffice, pandoc and AbiWord
// (tests/data/docx/real), each compared with the item and style dump in its expected.txt and read
// back through RVF; the load dispatch of the viewer without a format, a .docx file dropped on the
// editor, and the failure paths of the entry points.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "editing/fmxRodoVudaEdit.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestDocDump.h"
#include "test_docx_helpers.h"

namespace {

using rvtest::DumpDocument;
using rvtest::TRVTestRootData;

std::string DocxU8(const String& S) {
    std::string r;
    for (Char c : S) {
        if (c >= 0x20 && c < 0x7F) r += static_cast<char>(c);
        else {
            char buf[16];
            snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            r += buf;
        }
    }
    return r;
}

// Text styles and paragraph styles, one line each, with what differs from the defaults.
std::string DocxStyleDump(TRVStyle* Style) {
    std::string r;
    TFontInfos* ts = Style->TextStyles();
    for (Integer i = 0; i < ts->Count(); ++i) {
        TFontInfo* t = ts->Items(i);
        char buf[96];
        snprintf(buf, sizeof buf, "t%d %s %g", i, DocxU8(t->FontName()).c_str(), t->SizeDouble());
        r += buf;
        fmx::TFontStyles fs = t->Style();
        if (fs.Contains(fmx::TFontStyle::fsBold)) r += " b";
        if (fs.Contains(fmx::TFontStyle::fsItalic)) r += " i";
        if (fs.Contains(fmx::TFontStyle::fsUnderline)) r += " u";
        if (fs.Contains(fmx::TFontStyle::fsStrikeOut)) r += " s";
        if (t->StyleEx().Contains(rvfsAllCaps)) r += " caps";
        if (t->Color() != rvclBlack) { snprintf(buf, sizeof buf, " c=%08X", t->Color()); r += buf; }
        if (t->BackColor() != rvclNone) { snprintf(buf, sizeof buf, " bg=%08X", t->BackColor()); r += buf; }
        if (t->SubSuperScriptType() == rvsssSubscript) r += " sub";
        if (t->SubSuperScriptType() == rvsssSuperScript) r += " super";
        if (t->CharSpacing() != 0) r += " sp=" + std::to_string(t->CharSpacing());
        if (t->StyleTemplateId() > 0) r += " st";
        r += "\n";
    }
    r += "--\n";
    static const char* Al[] = {"left", "right", "center", "justify", "distribute"};
    TParaInfos* ps = Style->ParaStyles();
    for (Integer i = 0; i < ps->Count(); ++i) {
        TParaInfo* p = ps->Items(i);
        r += "p" + std::to_string(i) + " " + Al[p->Alignment()];
        if (p->LeftIndent()) r += " li=" + std::to_string(p->LeftIndent());
        if (p->RightIndent()) r += " ri=" + std::to_string(p->RightIndent());
        if (p->FirstIndent()) r += " fi=" + std::to_string(p->FirstIndent());
        if (p->SpaceBefore()) r += " sb=" + std::to_string(p->SpaceBefore());
        if (p->SpaceAfter()) r += " sa=" + std::to_string(p->SpaceAfter());
        if (p->LineSpacingType() != rvlsPercent || p->LineSpacing() != 100)
            r += " ls=" + std::to_string(p->LineSpacingType()) + ":" + std::to_string(p->LineSpacing());
        if (p->OutlineLevel()) r += " ol=" + std::to_string(p->OutlineLevel());
        if (p->Tabs()->Count()) r += " tabs=" + std::to_string(p->Tabs()->Count());
        if (p->Background()->Color() != rvclNone) {
            char buf[32];
            snprintf(buf, sizeof buf, " bg=%08X", p->Background()->Color());
            r += buf;
        }
        if (p->StyleTemplateId() > 0) r += " st";
        r += "\n";
    }
    // List styles, when there are any: each level's type, format (placeholders as %N), indents,
    // start and picture.
    TRVListInfos* ls = Style->ListStyles();
    if (ls->Count() > 0) r += "--\n";
    for (Integer i = 0; i < ls->Count(); ++i) {
        TRVListInfo* l = ls->Items(i);
        r += "l" + std::to_string(i);
        for (Integer k = 0; k < l->Levels()->Count() && k < 3; ++k) {
            TRVListLevel* v = l->Levels()->Items(k);
            std::string fmt;
            for (Char c : v->FormatString())
                fmt += c < 32 ? "%" + std::to_string(int(c)) : DocxU8(String(1, c));
            r += " [" + std::to_string(int(v->ListType())) + " \"" + fmt + "\" li=" + std::to_string(v->LeftIndent()) +
                 " mi=" + std::to_string(v->MarkerIndent()) + " start=" + std::to_string(v->StartFrom()) +
                 (v->HasPicture() ? " pic" : "") + "]";
        }
        r += "\n";
    }
    return r;
}

// The list and level of each marker item, one line each.
std::string DocxMarkersDump(TCustomRVData* RVData) {
    std::string r;
    for (Integer i = 0; i < RVData->ItemCount(); ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(RVData->GetItem(i)))
            r += "marker " + std::to_string(i) + " list=" + std::to_string(m->ListNo) + " level=" +
                 std::to_string(m->Level) + "\n";
    return r;
}

// The documents of the note items, each after a line naming the item and its sequence (and its
// custom mark), indented.
std::string DocxNotesDump(TCustomRVData* RVData) {
    std::string r;
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(RVData->GetItem(i));
        if (!n) continue;
        r += "note " + std::to_string(i) + " " + rtl::ToUTF8(n->SeqName);
        if (!n->FormatString.empty()) r += " fmt=\"" + rtl::ToUTF8(n->FormatString) + "\"";
        r += "\n";
        const std::string doc = DumpDocument(n->Document());
        size_t at = 0;
        while (at < doc.size()) {
            size_t end = doc.find('\n', at);
            if (end == std::string::npos) end = doc.size();
            r += "  " + doc.substr(at, end - at) + "\n";
            at = end + 1;
        }
    }
    return r;
}

class DocxImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        Style->TextStyles()->Clear();
        Style->TextStyles()->Add();
        Style->ParaStyles()->Clear();
        Style->ParaStyles()->Add();
        Doc = std::make_unique<TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(Doc.get());
        Doc->RTFProperties = Props.get();
    }
    bool Load(const std::string& Bytes) {
        rtl::TBytesStream s(Bytes);
        return Doc->LoadDocXFromStream(&s);
    }
    std::string RVFRoundTrip() {
        rtl::TBytesStream saved;
        EXPECT_TRUE(Doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        TRVTestRootData back(Style.get());
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        EXPECT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr));
        return DumpDocument(&back);
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVTestRootData> Doc;
    std::unique_ptr<TRVRTFReaderProperties> Props;
};

// ---------------------------------------------------------------- fixtures

struct DocxFixture {
    const char* Name;   // a folder of tests/data/docx, or a file of tests/data/docx/real
    bool Packed;        // a .docx file written by another program
};

class DocxImportFixture : public DocxImport, public ::testing::WithParamInterface<DocxFixture> {};

TEST_P(DocxImportFixture, LoadsToTheExpectedDumpAndSurvivesRVF) {
    const DocxFixture& c = GetParam();
    const std::string bytes = c.Packed ? docxtest::ReadBytes(docxtest::FixtureDir("real/") + c.Name + ".docx")
                                       : docxtest::PackFolder(c.Name);
    const std::string expectedPath = c.Packed ? docxtest::FixtureDir("real/") + c.Name + ".expected.txt"
                                              : docxtest::FixtureDir(c.Name) + "/expected.txt";
    ASSERT_FALSE(bytes.empty()) << c.Name;
    // Header and footer documents of each kind, as a page layout attaches them.
    TRVTestRootData header(Style.get()), footer(Style.get()), firstHeader(Style.get()), evenFooter(Style.get());
    Props->SetHeader(&header, rvhftNormal);
    Props->SetFooter(&footer, rvhftNormal);
    Props->SetHeader(&firstHeader, rvhftFirstPage);
    Props->SetFooter(&evenFooter, rvhftEvenPages);
    const bool loaded = Load(bytes);
    Props->SetHeader(nullptr, rvhftNormal);
    Props->SetFooter(nullptr, rvhftNormal);
    Props->SetHeader(nullptr, rvhftFirstPage);
    Props->SetFooter(nullptr, rvhftEvenPages);
    ASSERT_TRUE(loaded) << c.Name;
    const std::string dump = DumpDocument(Doc.get());
    std::string all = dump + DocxNotesDump(Doc.get()) + DocxMarkersDump(Doc.get());
    const std::pair<const char*, TRVTestRootData*> hf[] = {
        {"header", &header}, {"footer", &footer}, {"first header", &firstHeader}, {"even footer", &evenFooter}};
    for (const auto& [name, d] : hf)
        if (d->ItemCount() > 0) all += std::string("== ") + name + "\n" + DumpDocument(d);
    if (std::getenv("RV_DOCX_WRITE_ACTUAL"))
        if (std::FILE* f = std::fopen((expectedPath + ".actual").c_str(), "wb")) {
            const std::string text = all + "==\n" + DocxStyleDump(Style.get());
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    EXPECT_EQ(all + "==\n" + DocxStyleDump(Style.get()), docxtest::ReadBytes(expectedPath)) << c.Name;
    EXPECT_EQ(RVFRoundTrip(), dump) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Files, DocxImportFixture,
    ::testing::Values(DocxFixture{"minimal", false}, DocxFixture{"norels", false}, DocxFixture{"styles", false},
        DocxFixture{"breaks_tabs", false}, DocxFixture{"tracked_sdt", false}, DocxFixture{"notes_hf", false},
        DocxFixture{"libreoffice", true}, DocxFixture{"pandoc", true}, DocxFixture{"abiword", true},
        DocxFixture{"lists", false}, DocxFixture{"tables", false}, DocxFixture{"fields", false},
        DocxFixture{"drawings", false}, DocxFixture{"libreoffice_lists", true}, DocxFixture{"pandoc_lists", true},
        DocxFixture{"abiword_lists", true}, DocxFixture{"libreoffice_ooxml_lists", true}),
    [](const ::testing::TestParamInfo<DocxFixture>& I) { return std::string(I.param.Name); });

// Equal list paragraphs get one paragraph style whichever of them comes first, whether their
// paragraph marks have run properties or not, and with indents under the later attribute names.
TEST_F(DocxImport, EqualListParagraphsShareTheirStyle) {
    const std::string numbering = docxtest::PartXml("w:numbering",
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText "
        "w:val=\"%1.\"/><w:pPr><w:ind w:start=\"709\" w:hanging=\"283\"/></w:pPr></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    struct Case {
        const char* Name;
        const char* MarkRun;  // the run properties of each paragraph mark
    } cases[] = {{"with mark properties", "<w:rPr></w:rPr>"}, {"without", ""}};
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        std::string body;
        for (const char* text : {"One", "Two", "Three"})
            body += std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
                                "<w:ind w:start=\"709\" w:hanging=\"283\"/>") +
                    c.MarkRun + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
        ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/numbering.xml", numbering}}))) << c.Name;
        ASSERT_EQ(Doc->ItemCount(), 6) << c.Name;
        for (Integer i = 1; i < 6; ++i) EXPECT_EQ(Doc->GetItem(i)->ParaNo, Doc->GetItem(0)->ParaNo) << c.Name << " item " << i;
        TParaInfo* para = Style->ParaStyles()->Items(Doc->GetItem(0)->ParaNo);
        EXPECT_EQ(para->LeftIndent(), Style->TwipsToUnits(709)) << c.Name;
        TRVListLevel* level = Style->ListStyles()->Items(0)->Levels()->Items(0);
        EXPECT_EQ(level->LeftIndent(), Style->TwipsToUnits(709)) << c.Name;
        EXPECT_EQ(level->MarkerIndent(), Style->TwipsToUnits(709 - 283)) << c.Name;
    }
}

// A level's list tab, suffix and indents give its marker indent, left indent and first indent;
// the text of the first line starts at LeftIndent + FirstIndent. A list tab at or before the
// marker is passed over to the left indent; the other cases keep the stop as read.
TEST_F(DocxImport, ListTabAfterTheMarkerGivesTheTextStart) {
    struct Case {
        const char* Name;
        const char* LevelXml;  // w:suff and w:pPr of the level
        Integer TextStartTw;  // LeftIndent + FirstIndent in twips; 0 here: the text follows the marker
    } cases[] = {
        {"num tab at 0 before a hanging marker",
         "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"0\"/></w:tabs><w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>",
         680},
        {"num tab at the marker's position",
         "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"340\"/></w:tabs><w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>",
         680},
        {"num tab between marker and left indent",
         "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"500\"/></w:tabs><w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>",
         500},
        {"num tab beyond the left indent",
         "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"1000\"/></w:tabs><w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>",
         1000},
        {"no num tab", "<w:pPr><w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>", 680},
        {"space after the marker",
         "<w:suff w:val=\"space\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"0\"/></w:tabs>"
         "<w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>",
         0},
        {"nothing after the marker",
         "<w:suff w:val=\"nothing\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"0\"/></w:tabs>"
         "<w:ind w:left=\"680\" w:hanging=\"340\"/></w:pPr>",
         0},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        const std::string numbering = docxtest::PartXml("w:numbering",
            std::string("<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                        "<w:numFmt w:val=\"decimal\"/>") +
                c.LevelXml + "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                             "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
        ASSERT_TRUE(Load(docxtest::BodyPackage(
            "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
            "<w:r><w:t>Item</w:t></w:r></w:p>",
            {{"word/numbering.xml", numbering}})))
            << c.Name;
        ASSERT_EQ(Style->ListStyles()->Count(), 1) << c.Name;
        TRVListLevel* level = Style->ListStyles()->Items(0)->Levels()->Items(0);
        const TRVStyleLength left = Style->TwipsToUnits(680);
        EXPECT_EQ(level->LeftIndent(), left) << c.Name;
        EXPECT_EQ(level->MarkerIndent(), left + Style->TwipsToUnits(-340)) << c.Name;
        EXPECT_EQ(level->FirstIndent(), Style->TwipsToUnits(c.TextStartTw) - left) << c.Name;
    }
}

// A level without fonts of its own draws its marker in the Normal style's font (the document
// defaults' without one), not in no font at all; a level's own font is kept.
TEST_F(DocxImport, AMarkerWithoutAFontTakesTheNormalStylesFont) {
    struct Case {
        const char* Name;
        const char* Styles;    // the content of word/styles.xml, none when null
        const char* LevelRPr;  // w:rPr of the level
        const char* Font;      // the marker's font
    } cases[] = {
        {"Normal style's font",
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Liberation Serif\"/></w:rPr></w:rPrDefault>"
         "</w:docDefaults><w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
         "<w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\"/></w:rPr></w:style>",
         "", "DejaVu Sans"},
        {"document defaults' font",
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Liberation Sans\"/></w:rPr></w:rPrDefault>"
         "</w:docDefaults>",
         "", "Liberation Sans"},
        {"the level's own font",
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Liberation Sans\"/></w:rPr></w:rPrDefault>"
         "</w:docDefaults>",
         "<w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr>", "Courier New"},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        const std::string numbering = docxtest::PartXml("w:numbering",
            std::string("<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>") +
                c.LevelRPr + "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
        ASSERT_TRUE(Load(docxtest::BodyPackage(
            "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
            "<w:r><w:t>Item</w:t></w:r></w:p>",
            {{"word/numbering.xml", numbering}, {"word/styles.xml", docxtest::PartXml("w:styles", c.Styles)}})))
            << c.Name;
        ASSERT_EQ(Style->ListStyles()->Count(), 1) << c.Name;
        EXPECT_EQ(rtl::ToUTF8(Style->ListStyles()->Items(0)->Levels()->Items(0)->Font()->Name()), c.Font) << c.Name;
    }
}

// A spacing element that gives only the space before or after a paragraph leaves the line
// spacing as the style or the earlier spacing element of the same properties gave it.
TEST_F(DocxImport, SpacingWithoutALineKeepsTheLineSpacingGivenBefore) {
    struct Case {
        const char* Name;
        const char* StyleSpacing;  // the spacing element of the paragraph's style
        const char* ParaSpacing;   // the spacing elements of the paragraph's own properties
    } cases[] = {
        {"exact, then after", "<w:spacing w:line=\"360\" w:lineRule=\"exact\"/>", "<w:spacing w:after=\"0\"/>"},
        {"at least, then before", "<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>", "<w:spacing w:before=\"120\"/>"},
        {"multiple, then after", "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", "<w:spacing w:after=\"0\"/>"},
        {"exact in the paragraph, then a second element", "",
         "<w:spacing w:line=\"360\" w:lineRule=\"exact\"/><w:spacing w:before=\"0\"/>"},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        const std::string styles = docxtest::PartXml("w:styles",
            std::string("<w:style w:type=\"paragraph\" w:styleId=\"Lines\"><w:name w:val=\"Lines\"/><w:pPr>") +
                c.StyleSpacing + "</w:pPr></w:style>");
        // The first paragraph without a spacing element of its own, the second with it; the
        // first spacing element of the last case is given to both.
        const std::string first = std::string(c.ParaSpacing).find("w:line=") != std::string::npos
                                      ? "<w:spacing w:line=\"360\" w:lineRule=\"exact\"/>"
                                      : "";
        const std::string body =
            "<w:p><w:pPr><w:pStyle w:val=\"Lines\"/>" + first + "</w:pPr><w:r><w:t>One</w:t></w:r></w:p>"
            "<w:p><w:pPr><w:pStyle w:val=\"Lines\"/>" + c.ParaSpacing + "</w:pPr><w:r><w:t>Two</w:t></w:r></w:p>";
        ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/styles.xml", styles}}))) << c.Name;
        ASSERT_EQ(Doc->ItemCount(), 2) << c.Name;
        TParaInfo* one = Style->ParaStyles()->Items(Doc->GetItem(0)->ParaNo);
        TParaInfo* two = Style->ParaStyles()->Items(Doc->GetItem(1)->ParaNo);
        EXPECT_EQ(two->LineSpacingType(), one->LineSpacingType()) << c.Name;
        EXPECT_EQ(two->LineSpacing(), one->LineSpacing()) << c.Name;
        EXPECT_FALSE(one->LineSpacingType() == rvlsPercent && one->LineSpacing() == 100) << c.Name << ": the style's line spacing was not read";
    }
}

TEST_F(DocxImport, HiddenTextIsKeptWhenAsked) {
    Props->SetSkipHiddenText(false);
    ASSERT_TRUE(Load(docxtest::BodyPackage(
        "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>h</w:t></w:r></w:p>")));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s1 p0 para \"a\"\ntext s2 p0 cont \"h\"\n");
}

TEST_F(DocxImport, RunsFormattedAlikeShareTheirStyleAndTheirSymbolFontConversion) {
    // Runs in a symbol font met again take the style and the text conversion of the first one;
    // runs that differ only in their font get styles of their own.
    ASSERT_TRUE(Load(docxtest::BodyPackage(
        "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr><w:t>a</w:t></w:r>"
        "<w:r><w:t>-</w:t></w:r>"
        "<w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr><w:t>b</w:t></w:r>"
        "<w:r><w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr><w:t>c</w:t></w:r>"
        "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>d</w:t></w:r>"
        "<w:r><w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr><w:t>e</w:t></w:r></w:p>")));
    EXPECT_EQ(DumpDocument(Doc.get()),
              "text s1 p0 para \"\u03B1\"\n"
              "text s2 p0 cont \"-\"\n"
              "text s1 p0 cont \"\u03B2\"\n"
              "text s3 p0 cont \"c\"\n"
              "text s4 p0 cont \"d\"\n"
              "text s3 p0 cont \"e\"\n");
}

// The list markers' numbers as displayed, on one line.
std::string DocxDisplayedNumbers(TCustomRVData* RVData, TRVStyle* RVStyle) {
    TRVMarkerList* markers = RVData->GetMarkers(false);
    if (!markers) return {};
    markers->RecalcCounters(0, RVStyle, true);
    markers->RecalcDisplayStrings(RVStyle);
    std::string r;
    for (Integer i = 0; i < RVData->ItemCount(); ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(RVData->GetItem(i)))
            r += (r.empty() ? "" : " ") + DocxU8(m->DisplayString);
    return r;
}

// A list that LibreOffice restarts within the same list style (source_restart.fodt): the second
// part is a numbering instance over the same abstract numbering with a start override, and its
// second item goes back to the first instance, counting on from the restart.
TEST_F(DocxImport, ARestartedListFromLibreOfficeStartsAgain) {
    const std::string bytes = docxtest::ReadBytes(docxtest::FixtureDir("real/") + "libreoffice_restart.docx");
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(DocxDisplayedNumbers(Doc.get(), Style.get()), "1. 2. 3. 1. 2.");
    // One list: the restart is a marker that starts again, not a list of its own.
    std::vector<Integer> lists;
    for (Integer i = 0; i < Doc->ItemCount(); ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(Doc->GetItem(i))) lists.push_back(m->ListNo);
    EXPECT_EQ(lists, std::vector<Integer>(5, lists.empty() ? -1 : lists[0]));
}

// Start overrides of numbering instances: the first paragraph of the instance at the overridden
// level starts there, the paragraphs after it count on; an override without a value or of a level
// the list does not have changes nothing.
TEST_F(DocxImport, StartOverridesRestartTheirLevel) {
    struct Case {
        const char* Name;
        const char* Override;  // the content of the second w:num after its w:abstractNumId
        const char* Numbers;
    } cases[] = {
        {"no override", "", "1. 2. 3. 4. 5."},
        {"restart at 1", "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride>",
         "1. 2. 1. 2. 3."},
        {"start at 5", "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>",
         "1. 2. 5. 6. 7."},
        {"only the second level overridden",
         "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"4\"/></w:lvlOverride>", "1. 2. 3. 4. 5."},
        {"override without a value", "<w:lvlOverride w:ilvl=\"0\"><w:startOverride/></w:lvlOverride>",
         "1. 2. 3. 4. 5."},
        {"level out of range", "<w:lvlOverride w:ilvl=\"9\"><w:startOverride w:val=\"1\"/></w:lvlOverride>"
                               "<w:lvlOverride w:ilvl=\"-1\"><w:startOverride w:val=\"1\"/></w:lvlOverride>",
         "1. 2. 3. 4. 5."},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        const std::string numbering = docxtest::PartXml("w:numbering",
            std::string("<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/>") +
                c.Override + "</w:num>");
        std::string body;
        for (const char* numId : {"1", "1", "2", "2", "1"})
            body += std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"") + numId +
                    "\"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>";
        ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/numbering.xml", numbering}}))) << c.Name;
        EXPECT_EQ(DocxDisplayedNumbers(Doc.get(), Style.get()), c.Numbers) << c.Name;
    }
}

// The first paragraph style of the document with the outline level asked for: its name (the
// name of its style template when templates are used) and its level, or "-".
std::string DocxHeadingStyleOf(TCustomRVData* RVData, TRVStyle* RVStyle, Integer Level, bool Templates) {
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TParaInfo* p = RVStyle->ParaStyles()->Items(RVData->GetItem(i)->ParaNo);
        if (p->OutlineLevel() != Level) continue;
        if (!Templates) return DocxU8(p->StyleName());
        TRVStyleTemplate* t = RVStyle->StyleTemplates()->FindItemById(p->StyleTemplateId());
        return t ? DocxU8(t->Name()) : "no template";
    }
    return "-";
}

// Headings of files written by pandoc, LibreOffice and AbiWord keep their style's name and their
// outline level (LibreOffice's and AbiWord's "Heading 1" gives no w:outlineLvl: the name gives
// the level) with and without style templates; without templates the name and the level come
// back through our DOCX writer, which names the heading style of the level ("heading 1").
TEST_F(DocxImport, HeadingsKeepTheirStyleNameAndLevel) {
    struct Case {
        const char* File;
        Integer Level;
        const char* Name;
    } cases[] = {
        {"pandoc", 1, "Heading 1"},
        {"pandoc", 2, "Heading 2"},
        {"libreoffice", 1, "Heading 1"},
        {"abiword", 1, "Heading 1"},
    };
    for (const Case& c : cases)
        for (bool templates : {false, true}) {
            const std::string what = std::string(c.File) + (templates ? " with templates" : " without templates");
            Props.reset();
            Doc.reset();
            Style.reset();
            SetUp();
            Doc->Props.UseStyleTemplates = templates;
            ASSERT_TRUE(Load(docxtest::ReadBytes(docxtest::FixtureDir("real/") + c.File + ".docx"))) << what;
            EXPECT_EQ(DocxHeadingStyleOf(Doc.get(), Style.get(), c.Level, templates), c.Name) << what;
            // The last paragraph is in another style (pandoc's "Body Text", LibreOffice's and
            // AbiWord's "Normal", which keeps the default name): it does not take the heading's name.
            if (!templates) {
                const String last = Style->ParaStyles()->Items(Doc->GetItem(Doc->ItemCount() - 1)->ParaNo)->StyleName();
                EXPECT_NE(DocxU8(last), c.Name) << what;
                if (std::string(c.File) == "libreoffice") EXPECT_EQ(DocxU8(last), "Paragraph Style") << what;
            }
            if (templates) continue;
            TRVMemoryStream saved;
            TCustomRVData* none[6] = {};
            ASSERT_TRUE(RVSaveDocXPackage(Doc.get(), &saved, false, 0xFFFFFFFFu, nullptr, none)) << what;
            TRVStyle backStyle;
            TRVTestRootData back(&backStyle);
            TRVRTFReaderProperties backProps(&back);
            back.RTFProperties = &backProps;
            rtl::TBytesStream in(std::string(static_cast<const char*>(saved.Memory()), size_t(saved.Size())));
            ASSERT_TRUE(back.LoadDocXFromStream(&in)) << what;
            EXPECT_EQ(DocxHeadingStyleOf(&back, &backStyle, c.Level, false), "heading " + std::to_string(c.Level))
                << what;
        }
}

// Levels that a numbering instance defines anew (w:lvl inside w:lvlOverride): the instance's
// paragraphs are numbered with the overriding level's format and text, and count on with the other
// instance of the same abstract numbering (the numbers LibreOffice shows for these packages: its
// count goes on, so the level's own start counts only where the group begins; a start override
// sets it); a level that the (single-level) list lacks, or out of range, changes nothing.
TEST_F(DocxImport, LevelsDefinedByANumberingInstanceNumberItsParagraphs) {
    struct Case {
        const char* Name;
        const char* Multi;     // the abstract numbering's w:multiLevelType
        const char* Override;  // the content of the second w:num
        const char* Numbers;
    } cases[] = {
        {"letters with a parenthesis", "multilevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
         "<w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1)\"/></w:lvl></w:lvlOverride>",
         "1. 2. c) d) 5."},
        {"upper roman from 4", "multilevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"4\"/>"
         "<w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:lvlOverride>",
         "1. 2. III. IV. 5."},
        {"start override beside the level", "multilevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/>"
         "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
         "<w:lvlText w:val=\"(%1)\"/></w:lvl></w:lvlOverride>",
         "1. 2. (c) (d) 5."},
        {"a level given without a format", "multilevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
         "<w:lvlText w:val=\"[%1]\"/></w:lvl></w:lvlOverride>",
         "1. 2. [3] [4] 5."},
        {"a bullet", "multilevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
         "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"-\"/></w:lvl></w:lvlOverride>",
         "1. 2. - - 5."},
        {"a level the single-level list lacks", "singleLevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\">"
         "<w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/></w:lvl></w:lvlOverride>",
         "1. 2. 3. 4. 5."},
        {"level number out of range", "multilevel",
         "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"12\"><w:lvl w:ilvl=\"12\">"
         "<w:numFmt w:val=\"lowerLetter\"/></w:lvl></w:lvlOverride>",
         "1. 2. 3. 4. 5."},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        const std::string numbering = docxtest::PartXml("w:numbering",
            std::string("<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"") + c.Multi +
                "\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                "<w:num w:numId=\"2\">" +
                c.Override + "</w:num>");
        std::string body;
        for (const char* numId : {"1", "1", "2", "2", "1"})
            body += std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"") + numId +
                    "\"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>";
        ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/numbering.xml", numbering}}))) << c.Name;
        EXPECT_EQ(DocxDisplayedNumbers(Doc.get(), Style.get()), c.Numbers) << c.Name;
    }
    // The group's count begins in the overriding instance: its level's own start holds there.
    Props.reset();
    Doc.reset();
    Style.reset();
    SetUp();
    const std::string numbering = docxtest::PartXml("w:numbering",
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
        "<w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
        "<w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
        "<w:start w:val=\"7\"/><w:numFmt w:val=\"upperLetter\"/><w:lvlText w:val=\"%1:\"/></w:lvl></w:lvlOverride></w:num>");
    std::string body;
    for (const char* p : {"2 0", "2 1", "2 1", "1 0", "1 1", "2 0"})
        body += std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"") + p[2] + "\"/><w:numId w:val=\"" + p[0] +
                "\"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>";
    ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/numbering.xml", numbering}})));
    EXPECT_EQ(DocxDisplayedNumbers(Doc.get(), Style.get()), "G: a) b) 8. a) I:");
    // A level that starts at 0 counts on from 0.
    Props.reset();
    Doc.reset();
    Style.reset();
    SetUp();
    const std::string zero = docxtest::PartXml("w:numbering",
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"0\"/><w:numFmt w:val=\"decimal\"/>"
        "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
        "<w:start w:val=\"0\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"(%1)\"/></w:lvl></w:lvlOverride></w:num>");
    body.clear();
    for (const char* numId : {"1", "1", "2", "2", "1"})
        body += std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"") + numId +
                "\"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>";
    ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/numbering.xml", zero}})));
    EXPECT_EQ(DocxDisplayedNumbers(Doc.get(), Style.get()), "0. 1. (2) (3) 4.");
}

TEST_F(DocxImport, FailuresAnswerFalseAndLeaveAConsistentDocument) {
    EXPECT_FALSE(Load("not a package"));
    EXPECT_EQ(Doc->ItemCount(), 0);
    EXPECT_FALSE(Load(docxtest::Pack({{"word/document.xml", "<broken"}})));
    EXPECT_EQ(Doc->ItemCount(), 0);
    EXPECT_FALSE(Doc->LoadDocX(u"/nonexistent/folder/file.docx"));
    EXPECT_EQ(Props->DocXErrorCode, rvdocxreFileOpenError);
    EXPECT_FALSE(Load(docxtest::Pack({{"word/styles.xml", "<x/>"}})));
    EXPECT_EQ(Props->DocXErrorCode, rvdocxreDocument);
    EXPECT_FALSE(Load("not a package"));
    EXPECT_EQ(Props->DocXErrorCode, rvdocxreUnpack);
    // A main part that is not well-formed adds nothing.
    ASSERT_FALSE(Load(docxtest::BodyPackage("<w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:r><w:t>x")));
    EXPECT_EQ(Doc->ItemCount(), 0);
    ASSERT_TRUE(Load(docxtest::BodyPackage("<w:p/>")));
    EXPECT_EQ(Props->DocXErrorCode, rvdocxreOK);
}

TEST_F(DocxImport, InsertingIntoADocumentKeepsWhatWasThere) {
    Doc->AddNL(u"before", 0, 0);
    rtl::TBytesStream s(docxtest::BodyPackage("<w:p><w:r><w:t>inserted</w:t></w:r></w:p>"));
    ASSERT_TRUE(Props->ReadFromStream(&s, Doc.get(), true, rvlfDocX));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s0 p0 para \"before\"\ntext s1 p0 para \"inserted\"\n");
}

// ---------------------------------------------------------------- through the controls

TEST_F(DocxImport, TheViewerRecognisesADocxPackageWithoutAFormat) {
    TRodoVuda V;
    V.SetStyle(Style.get());
    rtl::TBytesStream s(docxtest::PackFolder("minimal"));
    bool unicode = false;
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(V.LoadFromStreamEx(&s, rvynaAuto, {rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX}, unicode, loaded,
        u"", static_cast<TRVCodePage>(-1)));
    EXPECT_EQ(loaded, rvlfDocX);
    EXPECT_EQ(DumpDocument(V.RVData.get()),
        "text s1 p0 para \"Hello, DOCX.\"\ntext s1 p0 para \"\"\ntext s1 p0 para \"Second line\"\n");
    EXPECT_TRUE(TRVRTFReaderProperties::CanRead(rvlfDocX));
}

TEST_F(DocxImport, ADocxFileDroppedOnTheEditorIsInserted) {
    const std::string path =
        std::filesystem::temp_directory_path().string() + "/rv_docx_drop_test_" + std::to_string(::getpid()) + ".docx";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes = docxtest::PackFolder("minimal");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    {
        fmx::TBitmap screen{10, 10};
        TRodoVudaEdit E;
        E.SetBounds(0, 0, 400, 300);
        E.SetStyle(Style.get());
        E.SetTempCanvas(screen.Canvas());
        E.RVData->AddNL(u"ab", 0, 0);
        E.Format();
        E.SetSelectionBounds(0, 2, 0, 2);
        EXPECT_TRUE(E.InsertDroppedFile(rtl::UTF8DecodeLenient(path)));
        const std::string dump = DumpDocument(E.RVData.get());
        EXPECT_NE(dump.find("Hello, DOCX."), std::string::npos) << dump;
        EXPECT_NE(dump.find("Second line"), std::string::npos) << dump;
        E.SetTempCanvas(nullptr);
    }
    std::remove(path.c_str());
}

}  // namespace

// ---------------------------------------------------------------- complex scripts

namespace {

// The items as "text@size" (points) joined by "|".
std::string DocxScriptSizes(TRVTestRootData* Doc, TRVStyle* Style) {
    std::string r;
    for (Integer i = 0; i < Doc->ItemCount(); ++i) {
        const Integer s = Doc->GetItem(i)->StyleNo;
        if (s < 0) continue;
        const std::string text = rtl::UTF8Encode(Doc->GetItemTextW(i));
        r += (r.empty() ? "" : "|") + text + "@" + std::to_string(int(Style->TextStyles()->Items(s)->Size()));
    }
    return r;
}

}  // namespace

// Letters of complex scripts (Hebrew, Arabic, ...) take the complex-script size (w:szCs, 10 points
// where none is given: w:sz is not theirs), the letters of other scripts w:sz; spaces and
// punctuation go with the letter before them. A run marked w:cs is complex-script throughout.
// Our own DOCX keeps the size of such text (w:szCs is written beside w:sz).
TEST_F(DocxImport, ComplexScriptLettersTakeTheComplexScriptSize) {
    const std::string hebrew = "\xD7\x91\xD7\x99\xD7\xAA";  // bet yod tav
    const struct {
        const char* Name;
        std::string Defaults;  // the w:rPr of w:rPrDefault
        std::string Run;       // the w:rPr of the run
        std::string Text;
        std::string Expect;
    } cases[] = {
        {"no szCs anywhere", "<w:sz w:val=\"22\"/>", "", "see " + hebrew + ". here",
            ("see @11|" + hebrew + ". @10|here@11")},
        {"szCs given", "<w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/>", "", "(" + hebrew + ") x",
            ("(" + hebrew + ") @14|x@12")},
        {"run marked cs", "<w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/>", "<w:cs/>", "ab " + hebrew,
            ("ab " + hebrew + "@14")},
        {"Latin only", "<w:sz w:val=\"24\"/>", "", "plain words", "plain words@12"},
        // A right-to-left run is complex-script throughout, its digits and Latin letters too.
        {"run marked rtl", "<w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/>", "<w:rtl/>", "12 ab " + hebrew,
            ("12 ab " + hebrew + "@14")},
        {"rtl without szCs", "<w:sz w:val=\"24\"/>", "<w:rtl/>", "12 ab", "12 ab@10"},
        {"rtl switched off", "<w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/>", "<w:rtl w:val=\"0\"/>", "12 ab",
            "12 ab@12"},
    };
    for (const auto& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        const std::string styles =
            docxtest::PartXml("w:styles", "<w:docDefaults><w:rPrDefault><w:rPr>" + c.Defaults +
                                              "</w:rPr></w:rPrDefault></w:docDefaults>");
        const std::string body =
            "<w:p><w:r><w:rPr>" + c.Run + "</w:rPr><w:t xml:space=\"preserve\">" + c.Text + "</w:t></w:r></w:p>";
        ASSERT_TRUE(Load(docxtest::BodyPackage(body, {{"word/styles.xml", styles}}))) << c.Name;
        EXPECT_EQ(DocxScriptSizes(Doc.get(), Style.get()), c.Expect) << c.Name;
    }

    // AbiWord's file gives w:sz 22 and no w:szCs: its Hebrew and Arabic paragraphs are 10 points.
    Props.reset();
    Doc.reset();
    Style.reset();
    SetUp();
    ASSERT_TRUE(Load(docxtest::ReadBytes(std::string(RV_TEST_DATA_DIR) + "/fidelity/abiword/rtl.docx")));
    const std::string sizes = DocxScriptSizes(Doc.get(), Style.get());
    EXPECT_NE(sizes.find("Village station described"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("river garden or.@11|" + hebrew), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("@10|Summer"), std::string::npos) << sizes;

    // Saved as DOCX and read again, 12-point Hebrew stays 12 points.
    Props.reset();
    Doc.reset();
    Style.reset();
    SetUp();
    Style->TextStyles()->Items(0)->SetSize(12);
    Doc->AddNL(rtl::UTF8DecodeLenient(hebrew + " " + hebrew), 0, 0);
    TRVMemoryStream saved;
    TCustomRVData* none[6] = {};
    ASSERT_TRUE(RVSaveDocXPackage(Doc.get(), &saved, false, 0xFFFFFFFFu, nullptr, none));
    TRVStyle backStyle;
    TRVTestRootData back(&backStyle);
    TRVRTFReaderProperties backProps(&back);
    back.RTFProperties = &backProps;
    rtl::TBytesStream in(std::string(static_cast<const char*>(saved.Memory()), size_t(saved.Size())));
    ASSERT_TRUE(back.LoadDocXFromStream(&in));
    EXPECT_EQ(DocxScriptSizes(&back, &backStyle), hebrew + " " + hebrew + "@12");
}

// LibreOffice marks the runs of right-to-left text w:rtl (tests/data/docx/real/libreoffice_rtl_runs.docx,
// written by LibreOffice from source_rtl_runs.fodt: Latin text in DejaVu Sans 11 points, complex
// script in DejaVu Serif 16 points; the run "123" after the Hebrew words was then marked w:rtl
// by hand, as Word marks the digits of right-to-left text). A w:rtl run takes the complex-script
// size and font throughout; the digits of a run without it go with the Arabic letter before them,
// across the runs, as LibreOffice shows them (in DejaVu Serif, 16 points).
TEST_F(DocxImport, RightToLeftRunsTakeTheComplexScriptSizeAndFont) {
    ASSERT_TRUE(Load(docxtest::ReadBytes(docxtest::FixtureDir("real/libreoffice_rtl_runs.docx"))));
    std::string runs;
    for (Integer i = 0; i < Doc->ItemCount(); ++i) {
        const Integer s = Doc->GetItem(i)->StyleNo;
        if (s < 0) continue;
        const TFontInfo* f = Style->TextStyles()->Items(s);
        runs += rtl::UTF8Encode(Doc->GetItemTextW(i)) + "@" + std::to_string(int(f->Size())) + " " +
                rtl::UTF8Encode(f->FontName()) + "\n";
    }
    EXPECT_EQ(runs,
        "Latin words@11 DejaVu Sans\n"
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 123@16 DejaVu Serif\n"
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 @16 DejaVu Serif\n"
        "456@16 DejaVu Serif\n");
}
