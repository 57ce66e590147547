// Drawing shapes in RTF: a shape whose picture property holds a picture is read as a picture of
// the text (the shape's size and alignment, the picture's own bytes) and written back as such a
// shape; shapes without a picture and embedded objects without a result are left out, and the
// read says so in its warnings. Files written by LibreOffice (tests/data/rtf/shapes/, with the
// DOCX twin of one), hand-written shapes read by the reader alone, Save As RTF and reopen, and
// LibreOffice reading what the writer wrote.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "import_word/fmxRVRTF.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/Classes.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestOutside.h"

namespace {

namespace fs = std::filesystem;
using rvtest::TRVTestRootData;

std::string ShpFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/rtf/shapes/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The bytes a picture item's graphic saves (a picture read from a file saves the file's bytes).
std::string ShpPictureBytes(TRVGraphicItemInfo* Item) {
    if (!Item || !Item->Image()) return {};
    TRVMemoryStream s;
    Item->Image()->SaveToStream(&s, true);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::vector<TRVGraphicItemInfo*> ShpPictures(TCustomRVData* RVData) {
    std::vector<TRVGraphicItemInfo*> r;
    for (Integer i = 0; i < RVData->ItemCount(); ++i)
        if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(RVData->GetItem(i))) r.push_back(g);
    return r;
}

// One line per item: text with its paragraph start, pictures with their pixels, their size in
// the style's units, their spacing and which side they float at.
std::string ShpDump(TCustomRVData* RVData) {
    std::string r;
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        r += item->SameAsPrev() ? "  " : "| ";
        if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(item)) {
            TRVGraphicFM* img = g->Image();
            r += "pic";
            if (img) r += " " + std::to_string(img->Width()) + "x" + std::to_string(img->Height());
            r += " size=" + std::to_string(g->ImageWidth) + "x" + std::to_string(g->ImageHeight);
            if (g->OuterHSpacing || g->OuterVSpacing)
                r += " outer=" + std::to_string(g->OuterHSpacing) + "x" + std::to_string(g->OuterVSpacing);
            if (g->VAlign == rvvaLeft) r += " left";
            if (g->VAlign == rvvaRight) r += " right";
        } else if (item->StyleNo >= 0) {
            r += "\"" + rtl::ToUTF8(item->ItemText) + "\"";
        } else {
            r += "item " + std::to_string(item->StyleNo);
        }
        r += "\n";
    }
    return r;
}

std::string ShpWarnings(TRVRTFWarnings W) {
    std::string r;
    if (W.Contains(rtf_rw_ShapeDropped)) r += "shape ";
    if (W.Contains(rtf_rw_ObjectDropped)) r += "object ";
    return r.empty() ? "none" : r.substr(0, r.size() - 1);
}

class RTFShapes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        Style->TextStyles()->Clear();
        Style->TextStyles()->Add();
        Style->ParaStyles()->Clear();
        Style->ParaStyles()->Add();
        Doc = NewDoc();
    }
    std::unique_ptr<TRVTestRootData> NewDoc() {
        auto doc = std::make_unique<TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(doc.get());
        doc->RTFProperties = Props.get();
        return doc;
    }
    bool LoadRTF(TRVTestRootData* D, const std::string& Rtf) {
        rtl::TBytesStream s(Rtf);
        return D->LoadRTFFromStream(&s);
    }
    bool LoadDocX(TRVTestRootData* D, const std::string& Docx) {
        rtl::TBytesStream s(Docx);
        return D->LoadDocXFromStream(&s);
    }
    std::string SaveRTF(TRVTestRootData* D) {
        TRVMemoryStream m;
        TRVRTFSavingData sd;
        EXPECT_TRUE(D->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVRTFReaderProperties> Props;
    std::unique_ptr<TRVTestRootData> Doc;
};

TEST_F(RTFShapes, LibreOfficeAnchoredPictureIsReadAsItsDocxTwinReadsIt) {
    ASSERT_TRUE(LoadRTF(Doc.get(), ShpFixture("libreoffice_pictures.rtf"))) << Props->RTFErrorCode;
    EXPECT_EQ(ShpWarnings(Props->RTFWarnings), "none");
    std::unique_ptr<TRVTestRootData> docx = NewDoc();
    ASSERT_TRUE(LoadDocX(docx.get(), ShpFixture("libreoffice_pictures.docx")));
    const std::vector<TRVGraphicItemInfo*> fromRtf = ShpPictures(Doc.get()), fromDocx = ShpPictures(docx.get());
    ASSERT_EQ(fromRtf.size(), 2u) << ShpDump(Doc.get());
    ASSERT_EQ(fromDocx.size(), 2u) << ShpDump(docx.get());
    EXPECT_EQ(ShpDump(Doc.get()),
        "| \"Inline \"\n"
        "  pic 4x3 size=38x29\n"
        "  \" picture.\"\n"
        "| pic 6x2 size=115x38 right\n"
        "  \"Anchored picture.\"\n");
    // The same pictures, sizes and sides as the DOCX file of the same document, and the PNG bytes
    // the file holds.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fromRtf[i]->Image()->Width(), fromDocx[i]->Image()->Width()) << i;
        EXPECT_EQ(fromRtf[i]->Image()->Height(), fromDocx[i]->Image()->Height()) << i;
        EXPECT_EQ(fromRtf[i]->ImageWidth, fromDocx[i]->ImageWidth) << i;
        EXPECT_EQ(fromRtf[i]->ImageHeight, fromDocx[i]->ImageHeight) << i;
        EXPECT_EQ(fromRtf[i]->VAlign, fromDocx[i]->VAlign) << i;
        const std::string bytes = ShpPictureBytes(fromRtf[i]);
        EXPECT_EQ(bytes.substr(0, 4), "\x89PNG") << i;
        EXPECT_EQ(bytes, ShpPictureBytes(fromDocx[i])) << i;
    }
    // The anchored picture is blue, the inline one red.
    auto* anchored = dynamic_cast<TRVRasterGraphicFM*>(fromRtf[1]->Image());
    ASSERT_TRUE(anchored && anchored->Bitmap());
    EXPECT_EQ(anchored->Bitmap()->Pixel(5, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RTFShapes, SaveAsRTFAndReopenKeepsBothPicturesWithTheirBytesSizesAndSides) {
    ASSERT_TRUE(LoadRTF(Doc.get(), ShpFixture("libreoffice_pictures.rtf")));
    const std::string dump = ShpDump(Doc.get());
    const std::vector<TRVGraphicItemInfo*> before = ShpPictures(Doc.get());
    ASSERT_EQ(before.size(), 2u);
    const std::string rtf = SaveRTF(Doc.get());
    // The floating picture is a shape aligned to the right of the column.
    EXPECT_NE(rtf.find("{\\shp{\\*\\shpinst"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\sp{\\sn posh}{\\sv 3}}"), std::string::npos) << rtf;
    std::unique_ptr<TRVTestRootData> back = NewDoc();
    ASSERT_TRUE(LoadRTF(back.get(), rtf)) << rtf;
    EXPECT_EQ(ShpWarnings(Props->RTFWarnings), "none");
    EXPECT_EQ(ShpDump(back.get()), dump);
    const std::vector<TRVGraphicItemInfo*> after = ShpPictures(back.get());
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(ShpPictureBytes(after[i]), ShpPictureBytes(before[i])) << i;
}

TEST_F(RTFShapes, SpacingAroundAFloatingPictureAndALeftSideSurviveSaveAndReopen) {
    ASSERT_TRUE(LoadRTF(Doc.get(), ShpFixture("libreoffice_pictures.rtf")));
    TRVGraphicItemInfo* anchored = ShpPictures(Doc.get()).at(1);
    anchored->VAlign = rvvaLeft;
    anchored->OuterHSpacing = 6;
    anchored->OuterVSpacing = 4;
    const std::string dump = ShpDump(Doc.get());
    std::unique_ptr<TRVTestRootData> back = NewDoc();
    ASSERT_TRUE(LoadRTF(back.get(), SaveRTF(Doc.get())));
    EXPECT_EQ(ShpDump(back.get()), dump);
    EXPECT_NE(dump.find("pic 6x2 size=115x38 outer=6x4 left"), std::string::npos) << dump;
}

TEST_F(RTFShapes, ShapesWithoutAPictureAreLeftOutWithAWarning) {
    ASSERT_TRUE(LoadRTF(Doc.get(), ShpFixture("libreoffice_shapes.rtf"))) << Props->RTFErrorCode;
    // The centred picture stays in the line (as DOCX reads a centred anchor); the text box and
    // the line are not read, nor the text in the box; the picture drawn in a SHAPE field is read
    // once (not again as the shape's fill).
    EXPECT_EQ(ShpDump(Doc.get()),
        "| pic 6x2 size=115x38\n"
        "  \"A centred picture.\"\n"
        "| \"A text box.\"\n"
        "| \"A line.\"\n"
        "| pic 4x3 size=38x29\n"
        "  \"A picture as a drawing.\"\n");
    EXPECT_EQ(ShpWarnings(Props->RTFWarnings), "shape");
    // A read without such shapes has no warnings.
    std::unique_ptr<TRVTestRootData> other = NewDoc();
    ASSERT_TRUE(LoadRTF(other.get(), "{\\rtf1 Plain\\par}"));
    EXPECT_EQ(ShpWarnings(Props->RTFWarnings), "none");
}

// LibreOffice reads the floating picture the writer wrote as an anchored picture: its DOCX of our
// RTF file holds one picture in the line and one anchored, and read back they have the sizes and
// bytes they had. (LibreOffice 7.4 places a picture shape by its rectangle and does not follow
// its "posh": the anchored picture stands at the column's left there.)
TEST_F(RTFShapes, LibreOfficeReadsTheWrittenShapeAsAnAnchoredPicture) {
    if (!rvtest::RequireProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::RequireProgram("unzip")) GTEST_SKIP() << rvtest::MissingProgram("unzip");
    ASSERT_TRUE(LoadRTF(Doc.get(), ShpFixture("libreoffice_pictures.rtf")));
    const std::string rtf = SaveRTF(Doc.get());
    char tmpl[] = "/tmp/rtfshapesXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir(tmpl);
    std::ofstream(dir / "ours.rtf", std::ios::binary) << rtf;
    const std::string cmd = "cd '" + dir.string() + "' && timeout 180 soffice -env:UserInstallation=file://" +
                            (dir / "profile").string() + " --headless --convert-to docx --outdir lo ours.rtf " +
                            ">/dev/null 2>&1 && unzip -p lo/ours.docx word/document.xml > document.xml";
    const int status = std::system(cmd.c_str());
    auto readFile = [&](const char* Name) {
        std::ifstream f(dir / Name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    const std::string docx = readFile("lo/ours.docx"), xml = readFile("document.xml");
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto count = [&](const std::string& What) {
        size_t n = 0;
        for (size_t at = xml.find(What); at != std::string::npos; at = xml.find(What, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<wp:inline"), 1u) << xml;
    EXPECT_EQ(count("<wp:anchor"), 1u) << xml;
    std::unique_ptr<TRVTestRootData> back = NewDoc();
    ASSERT_TRUE(LoadDocX(back.get(), docx));
    const std::vector<TRVGraphicItemInfo*> before = ShpPictures(Doc.get()), after = ShpPictures(back.get());
    ASSERT_EQ(after.size(), 2u) << ShpDump(back.get());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i]->ImageWidth, before[i]->ImageWidth) << i;
        EXPECT_EQ(after[i]->ImageHeight, before[i]->ImageHeight) << i;
        EXPECT_EQ(ShpPictureBytes(after[i]), ShpPictureBytes(before[i])) << i;
    }
}

// ---------------------------------------------------------------- the reader alone

// The pictures a read reports (suggested size in twips, scaling, side, margins in EMU, text),
// then its warnings.
std::string ShpReaderEvents(const std::string& Body) {
    TRVRTFReader reader;
    std::string r;
    reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture* Pict, std::unique_ptr<TRVGraphicFM> Graphic,
                              TRVRTFPosition, const String&, bool& Inserted) {
        r += "pict";
        if (Graphic) r += " " + std::to_string(Graphic->Width()) + "x" + std::to_string(Graphic->Height());
        r += " tw=" + std::to_string(Pict->SuggestedWidthTw()) + "x" + std::to_string(Pict->SuggestedHeightTw());
        if (Pict->PicScaleX() != 100 || Pict->PicScaleY() != 100)
            r += " scale=" + std::to_string(Pict->PicScaleX()) + "x" + std::to_string(Pict->PicScaleY());
        r += Pict->AlignH() == rtf_pa_Left ? " left" : Pict->AlignH() == rtf_pa_Right ? " right" : "";
        if (Pict->MarginLeftEMU() || Pict->MarginTopEMU() || Pict->MarginRightEMU() || Pict->MarginBottomEMU())
            r += " margins=" + std::to_string(Pict->MarginLeftEMU()) + "," + std::to_string(Pict->MarginTopEMU()) + "," +
                 std::to_string(Pict->MarginRightEMU()) + "," + std::to_string(Pict->MarginBottomEMU());
        if (!Pict->AltText().empty()) r += " alt=\"" + rtl::ToUTF8(Pict->AltText()) + "\"";
        r += "\n";
        Inserted = true;
    };
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String& Text, TRVRTFPosition) {
        r += "text \"" + rtl::ToUTF8(Text) + "\"\n";
    };
    reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString& Text, TRVRTFPosition) {
        r += "text \"" + Text + "\"\n";
    };
    reader.OnTable = [&](TCustomRVMSWordReader*, TRVRTFTableEventKind, bool, bool& Processed) {
        r += "table\n";
        Processed = true;
    };
    // A letter-size page with 1.25-inch margins: the text column is 8640 twips wide.
    rtl::TBytesStream in("{\\rtf1\\ansi\\paperw12240\\margl1800\\margr1800 " + Body + "}");
    const bool ok = reader.ReadFromStream(&in);
    if (!ok) r += "error " + std::to_string(reader.ErrorCode()) + "\n";
    return r + "warnings: " + ShpWarnings(reader.Warnings());
}

// A PNG of 2 x 2 pixels.
const std::string ShpPNG = "\\pngblip 89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a7300000012"
                           "49444154789c63f8cfc0c000c20cff8100001fee05fb0bd9688b0000000049454e44ae426082";

std::string ShpPib(const std::string& Extra = "\\picw2\\pich2\\picwgoal30\\pichgoal30") {
    return "{\\sp{\\sn pib}{\\sv {\\pict" + Extra + ShpPNG + "}}}";
}

std::string ShpShape(const std::string& Inst, const std::string& After = "") {
    return "{\\shp{\\*\\shpinst" + Inst + "}" + After + "}";
}

struct ShpReaderCase {
    const char* Name;
    std::string Body;
    const char* Events;
};

class RTFShapesReader : public ::testing::TestWithParam<ShpReaderCase> {};

TEST_P(RTFShapesReader, ReportsThePictureOfAShapeAndWarnsOfWhatItLeavesOut) {
    EXPECT_EQ(ShpReaderEvents(GetParam().Body), GetParam().Events) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RTFShapesReader,
    ::testing::Values(
        ShpReaderCase{"size from the rectangle, scaling dropped",
            ShpShape("\\shpleft100\\shptop0\\shpright1540\\shpbottom720" +
                     ShpPib("\\picscalex200\\picscaley300\\picwgoal30\\pichgoal30")),
            "pict 2x2 tw=1440x720\nwarnings: none"},
        ShpReaderCase{"without a rectangle the picture's goal and scaling stand",
            ShpShape(ShpPib("\\picscalex200\\picscaley300\\picwgoal30\\pichgoal45")),
            "pict 2x2 tw=30x45 scale=200x300\nwarnings: none"},
        ShpReaderCase{"posh left", ShpShape("\\shpleft4000\\shpright4100\\shpbottom100{\\sp{\\sn posh}{\\sv 1}}" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"posh right", ShpShape("\\shpright100\\shpbottom100{\\sp{\\sn posh}{\\sv 3}}" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"posh centre stays in the line",
            ShpShape("\\shpright100\\shpbottom100{\\sp{\\sn posh}{\\sv 2}}" + ShpPib()),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"at the column's left edge",
            ShpShape("\\shpbxcolumn\\shpbxignore\\shpleft0\\shpright100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"at the column's right edge",
            ShpShape("\\shpbxcolumn\\shpbxignore\\shpleft8540\\shpright8640\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"at the right edge of the section's column",
            "\\sectd\\pgwsxn11906\\marglsxn1134\\margrsxn1134 " +
                ShpShape("\\shpbxmargin\\shpleft9538\\shpright9638\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"inside the column", ShpShape("\\shpbxcolumn\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"placed from the page", ShpShape("\\shpbxpage\\shpleft0\\shpright100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"placed from a character",
            ShpShape("\\shpleft0\\shpright100\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"wrapping distances, description",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100{\\sp{\\sn dxWrapDistLeft}{\\sv 1000}}"
                     "{\\sp{\\sn dyWrapDistTop}{\\sv 2000}}{\\sp{\\sn dxWrapDistRight}{\\sv 3000}}"
                     "{\\sp{\\sn dyWrapDistBottom}{\\sv -5}}{\\sp{\\sn wzDescription}{\\sv A \\u1046?b}}" + ShpPib()),
            "pict 2x2 tw=100x100 margins=1000,2000,3000,0 alt=\"A \xD0\x96" "b\"\nwarnings: none"},
        ShpReaderCase{"a rectangle beyond a page is not taken",
            ShpShape("\\shpleft-2147483647\\shpright2147483647\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=30x30\nwarnings: none"},
        ShpReaderCase{"only the picture property's picture, once",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100{\\sp{\\sn fillBlip}{\\sv {\\pict" + ShpPNG + "}}}" +
                     "{\\sp{\\sn pib}{\\sv {\\pict\\picwgoal30\\pichgoal30" + ShpPNG + "}{\\pict" + ShpPNG + "}}}"),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"the shape's text, tables and fields are not the document's",
            ShpShape("\\shpright100\\shpbottom100{\\shptxt Boxed\\cell\\row{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"),
            "warnings: shape"},
        ShpReaderCase{"words and text inside the instance are not the document's",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100 stray\\intbl\\cell\\row\\par{\\sp{\\sn pib}{\\sv {\\pict" + ShpPNG + "}}}"),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"the result of a shape without a picture is read",
            "a" + ShpShape("\\shpright100\\shpbottom100", "{\\shprslt fallback}") + "b",
            "text \"afallback\"\ntext \"b\"\nwarnings: shape"},
        ShpReaderCase{"the result of a shape with a picture is skipped",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib(), "{\\shprslt{\\pict" + ShpPNG + "}fallback}") + "b",
            "pict 2x2 tw=100x100\ntext \"b\"\nwarnings: none"},
        ShpReaderCase{"a shape inside a shape's result is left out",
            ShpShape("\\shpright100", "{\\shprslt " + ShpShape("\\shpright100\\shpbottom100" + ShpPib()) + "}"),
            "warnings: shape"},
        ShpReaderCase{"two shapes in one group",
            "{\\shp{\\*\\shpinst\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib() + "}\\shp}" +
                ShpShape("\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100\npict 2x2 tw=100x100\nwarnings: shape"},
        ShpReaderCase{"a group of shapes", "{\\shpgrp{\\*\\shpinst" + ShpShape("\\shpright100" + ShpPib()) + "}}after",
            "text \"after\"\nwarnings: shape"},
        ShpReaderCase{"an old-style drawing object", "{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext text}}after",
            "text \"after\"\nwarnings: shape"},
        ShpReaderCase{"an embedded object with a result",
            "{\\object\\objemb{\\*\\objdata 0102}{\\result shown}}", "text \"shown\"\nwarnings: none"},
        ShpReaderCase{"an embedded object without a result",
            "{\\object\\objemb{\\*\\objdata 0102}}after", "text \"after\"\nwarnings: object"},
        ShpReaderCase{"shape words in the text change nothing",
            "\\shpleft5\\shpbxpage{\\sp{\\sn pib}{\\sv {\\pict" + ShpPNG + "}}}{\\sn x}{\\sv y}z",
            "text \"z\"\nwarnings: none"},
        ShpReaderCase{"a shape that ends with the file", "{\\shp{\\*\\shpinst\\shpright100", "error 3\nwarnings: none"}),
    [](const ::testing::TestParamInfo<ShpReaderCase>& Info) { return "Case" + std::to_string(Info.index); });

}  // namespace
