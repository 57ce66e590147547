// Drawing shapes in RTF: a shape whose picture property holds a picture is read as a picture of
// the text (the shape's size, the side of its column it floats at, the picture's own bytes) and
// written back as such a shape, against that edge of its column and with the picture once more as
// its result; shapes without a picture and embedded objects without a result are left out, and
// the read says so in its warnings. Files written by LibreOffice (tests/data/rtf/shapes/, with
// DOCX twins), hand-written shapes read by the reader alone, Save As RTF and reopen, LibreOffice
// reading what the writers wrote (where its PDF shows the pictures), pandoc and AbiWord.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

// The pictures of a document in order, those of its tables' cells included.
void ShpCollectPictures(TCustomRVData* RVData, std::vector<TRVGraphicItemInfo*>& Pictures) {
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(item)) Pictures.push_back(g);
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            ShpCollectPictures(sub->GetRVData(), Pictures);
    }
}

std::vector<TRVGraphicItemInfo*> ShpPictures(TCustomRVData* RVData) {
    std::vector<TRVGraphicItemInfo*> r;
    ShpCollectPictures(RVData, r);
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
    // The centred picture floats at the left; the text box and the line are not read, nor the
    // text in the box; the picture drawn in a SHAPE field (aligned to the right of its paragraph)
    // is read once (not again as the shape's fill).
    EXPECT_EQ(ShpDump(Doc.get()),
        "| pic 6x2 size=115x38 left\n"
        "  \"A centred picture.\"\n"
        "| \"A text box.\"\n"
        "| \"A line.\"\n"
        "| pic 4x3 size=38x29 right\n"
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
// its "posh": where it stands is checked below.)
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

// ---------------------------------------------------------------- sides

// The side each picture of a document floats at, in order: "right", "left" or "inline".
std::string ShpSides(TCustomRVData* RVData) {
    std::string r;
    for (TRVGraphicItemInfo* g : ShpPictures(RVData)) {
        if (!r.empty()) r += " ";
        r += g->VAlign == rvvaRight ? "right" : g->VAlign == rvvaLeft ? "left" : "inline";
    }
    return r;
}

// LibreOffice's files of the hand-written sources in tests/data/rtf/shapes/: the pictures in
// the order of the sources, each of its own colour, and the side it floats at. LibreOffice writes
// every picture as a shape placed by its rectangle, measured from the character it is anchored
// to (the paragraph's start; from the page for a picture aligned to the page).
struct ShpSideFixture {
    const char* File;
    std::vector<const char*> Colors;
    const char* Sides;
};

const std::vector<ShpSideFixture>& ShpSideFixtures() {
    static const std::vector<ShpSideFixture> fixtures = {
        // A letter page, portrait: aligned right, centred and left in the paragraph; right of the
        // margins, of the page and (4.8 inches) of the character; 5.5 inches from the page's left
        // edge; 0.3 inches from the paragraph's.
        {"libreoffice_sides.rtf", {"red", "green", "blue", "magenta", "cyan", "orange", "purple", "olive"},
            "right left left right right right right left"},
        // A letter page, landscape (the column ends 12960 twips from the margin): right, centred,
        // left.
        {"libreoffice_sides_landscape.rtf", {"red", "green", "blue"}, "right left left"},
        // A table of a narrow and a wide column: right in the narrow cell, left in the wide one,
        // right in the wide cell of the second row.
        {"libreoffice_cell.rtf", {"red", "blue", "orange"}, "right left right"},
    };
    return fixtures;
}

TEST_F(RTFShapes, LibreOfficePicturesFloatAtTheSideTheirRectanglesAreNearer) {
    for (const ShpSideFixture& f : ShpSideFixtures()) {
        std::unique_ptr<TRVTestRootData> doc = NewDoc();
        ASSERT_TRUE(LoadRTF(doc.get(), ShpFixture(f.File))) << f.File << " " << Props->RTFErrorCode;
        EXPECT_EQ(ShpSides(doc.get()), f.Sides) << f.File;
        EXPECT_EQ(ShpWarnings(Props->RTFWarnings), "none") << f.File;
    }
    // The landscape page's pictures at the right and the left float as in the DOCX file of the
    // same source (which keeps the centred one in the line).
    std::unique_ptr<TRVTestRootData> rtf = NewDoc();
    ASSERT_TRUE(LoadRTF(rtf.get(), ShpFixture("libreoffice_sides_landscape.rtf")));
    std::unique_ptr<TRVTestRootData> docx = NewDoc();
    ASSERT_TRUE(LoadDocX(docx.get(), ShpFixture("libreoffice_sides_landscape.docx")));
    EXPECT_EQ(ShpSides(docx.get()), "right inline left");
    const std::vector<TRVGraphicItemInfo*> fromRtf = ShpPictures(rtf.get()), fromDocx = ShpPictures(docx.get());
    ASSERT_EQ(fromRtf.size(), 3u);
    ASSERT_EQ(fromDocx.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fromRtf[i]->ImageWidth, fromDocx[i]->ImageWidth) << i;
        EXPECT_EQ(fromRtf[i]->ImageHeight, fromDocx[i]->ImageHeight) << i;
        EXPECT_EQ(fromRtf[i]->Image()->Width(), fromDocx[i]->Image()->Width()) << i;
        EXPECT_EQ(fromRtf[i]->Image()->Height(), fromDocx[i]->Image()->Height()) << i;
    }
}

// A box on a page in points (pixels of a page drawn at 72 dpi).
struct ShpBox {
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
    bool Found() const { return Right >= 0; }
    std::string Text() const {
        return Found() ? std::to_string(Left) + ".." + std::to_string(Right) + " x " + std::to_string(Top) + ".." +
                             std::to_string(Bottom)
                       : "none";
    }
};

uint32_t ShpColor(const std::string& Name) {
    static const std::map<std::string, uint32_t> colors = {{"red", 0xFF0000}, {"green", 0x00A000},
        {"blue", 0x0000FF}, {"magenta", 0xFF00FF}, {"cyan", 0x00C8C8}, {"orange", 0xFF8000}, {"purple", 0x8000FF},
        {"olive", 0xA0A000}};
    return colors.at(Name);
}

// The boxes of the pictures of the first page of Pdf, by colour: pdftoppm draws the page at 72
// dpi, and a picture's box holds the pixels near its colour (the pictures are of one colour each;
// text is grey and black).
std::map<std::string, ShpBox> ShpPdfBoxes(const fs::path& Pdf, const std::vector<const char*>& Colors, int& PageWidth) {
    std::map<std::string, ShpBox> r;
    PageWidth = 0;
    const fs::path out = Pdf.parent_path() / (Pdf.stem().string() + "_page");
    const std::string cmd = "timeout 120 pdftoppm -r 72 -f 1 -l 1 -singlefile '" + Pdf.string() + "' '" + out.string() +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return r;
    std::ifstream f(out.string() + ".ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    f >> magic >> w >> h >> max;
    f.get();
    if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return r;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    f.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
    PageWidth = w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            for (const char* name : Colors) {
                const uint32_t c = ShpColor(name);
                const int d = std::abs(p[0] - int(c >> 16)) + std::abs(p[1] - int((c >> 8) & 0xFF)) + std::abs(p[2] - int(c & 0xFF));
                if (d >= 60) continue;
                ShpBox& b = r[name];
                if (!b.Found()) b = ShpBox{x, y, x + 1, y + 1};
                b.Left = std::min(b.Left, x);
                b.Top = std::min(b.Top, y);
                b.Right = std::max(b.Right, x + 1);
                b.Bottom = std::max(b.Bottom, y + 1);
            }
        }
    return r;
}

// The number of pictures in Pdf as pdfimages lists them (-1 when it cannot tell).
int ShpPdfImageCount(const fs::path& Pdf) {
    const fs::path out = Pdf.parent_path() / (Pdf.stem().string() + "_images.txt");
    const std::string cmd = "timeout 120 pdfimages -list '" + Pdf.string() + "' > '" + out.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream f(out);
    int lines = 0;
    for (std::string line; std::getline(f, line);) ++lines;
    return lines - 2;  // two lines of heading
}

// Each LibreOffice file opened here and saved as RTF and as DOCX, then read by LibreOffice (its
// PDF of each): every picture stands at the side its source had, against that edge of its column
// (the page's text, or its cell). Read back here, the RTF gives the same sides.
TEST_F(RTFShapes, SavedAsRTFAndDocxLibreOfficeShowsThePicturesAtTheirSides) {
    if (!rvtest::RequireProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::RequireProgram("pdftoppm")) GTEST_SKIP() << rvtest::MissingProgram("pdftoppm");
    if (!rvtest::RequireProgram("pdfimages")) GTEST_SKIP() << rvtest::MissingProgram("pdfimages");
    char tmpl[] = "/tmp/rtfshapesidesXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir(tmpl);
    std::string names;
    for (const ShpSideFixture& f : ShpSideFixtures()) {
        std::unique_ptr<TRVTestRootData> doc = NewDoc();
        Props->SetReadDocParameters(true);
        ASSERT_TRUE(LoadRTF(doc.get(), ShpFixture(f.File))) << f.File;
        doc->Props.RTFOptions = doc->Props.RTFOptions + TRVRTFOptions{rvrtfSaveDocParameters};
        const std::string stem = fs::path(f.File).stem().string();
        const std::string rtf = SaveRTF(doc.get());
        std::ofstream(dir / (stem + ".rtf"), std::ios::binary) << rtf;
        TRVMemoryStream m;
        TCustomRVData* none[6] = {};
        ASSERT_TRUE(RVSaveDocXPackage(doc.get(), &m, false, 0xFFFFFFFFu, nullptr, none));
        std::ofstream(dir / (stem + "_docx.docx"), std::ios::binary)
            .write(static_cast<const char*>(m.Memory()), static_cast<std::streamsize>(m.Size()));
        names += " " + stem + ".rtf " + stem + "_docx.docx";
        // Our own reader reads the sides back.
        std::unique_ptr<TRVTestRootData> back = NewDoc();
        ASSERT_TRUE(LoadRTF(back.get(), rtf));
        EXPECT_EQ(ShpSides(back.get()), f.Sides) << f.File;
    }
    const std::string cmd = "cd '" + dir.string() + "' && timeout 300 soffice -env:UserInstallation=file://" +
                            (dir / "profile").string() + " --headless --convert-to pdf --outdir pdf" + names +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const ShpSideFixture& f : ShpSideFixtures()) {
        const std::string stem = fs::path(f.File).stem().string();
        std::vector<std::string> sides;
        std::istringstream in(f.Sides);
        for (std::string side; in >> side;) sides.push_back(side);
        for (const char* kind : {".pdf", "_docx.pdf"}) {
            int pageWidth = 0;
            const std::map<std::string, ShpBox> boxes = ShpPdfBoxes(dir / "pdf" / (stem + kind), f.Colors, pageWidth);
            // Each picture once (LibreOffice does not show the shape's result beside the shape).
            EXPECT_EQ(ShpPdfImageCount(dir / "pdf" / (stem + kind)), static_cast<int>(f.Colors.size())) << stem << kind;
            std::string seen;
            for (const auto& [name, box] : boxes) seen += name + " " + box.Text() + "; ";
            // The text column of a letter page with margins of an inch, in points; in the table
            // the narrow cell is the first 2 inches of it, the wide cell the rest.
            ASSERT_TRUE(pageWidth == 612 || pageWidth == 792) << stem << kind << " " << pageWidth;
            const int columnLeft = 72, columnRight = pageWidth - 72;
            for (size_t i = 0; i < f.Colors.size(); ++i) {
                const ShpBox box = boxes.count(f.Colors[i]) ? boxes.at(f.Colors[i]) : ShpBox{};
                ASSERT_TRUE(box.Found()) << stem << kind << " " << f.Colors[i] << ": " << seen;
                int left = columnLeft, right = columnRight;
                if (stem == "libreoffice_cell") {
                    const bool narrow = std::string(f.Colors[i]) == "red";
                    left = narrow ? 72 : 216;
                    right = narrow ? 216 : columnRight;
                }
                const int middle = (left + right) / 2;
                // Within its column, on its side of the middle, near that edge.
                EXPECT_GE(box.Left, left - 2) << stem << kind << " " << f.Colors[i] << ": " << seen;
                EXPECT_LE(box.Right, right + 2) << stem << kind << " " << f.Colors[i] << ": " << seen;
                if (sides.at(i) == "right") {
                    EXPECT_GT(box.Left, middle) << stem << kind << " " << f.Colors[i] << ": " << seen;
                    EXPECT_GE(box.Right, right - 4) << stem << kind << " " << f.Colors[i] << ": " << seen;
                } else {
                    EXPECT_LT(box.Right, middle) << stem << kind << " " << f.Colors[i] << ": " << seen;
                    EXPECT_LE(box.Left, left + 4) << stem << kind << " " << f.Colors[i] << ": " << seen;
                }
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Readers that know no shapes (pandoc, AbiWord) show a floating picture that the writer wrote as
// a shape once: from the shape's result.
TEST_F(RTFShapes, ReadersWithoutShapesKeepEachFloatingPictureOnce) {
    ASSERT_TRUE(LoadRTF(Doc.get(), ShpFixture("libreoffice_sides.rtf")));
    const std::vector<TRVGraphicItemInfo*> all = ShpPictures(Doc.get());
    const size_t pictures = all.size();
    ASSERT_EQ(pictures, 8u);
    // Every picture floats, at the right and the left by turns.
    for (size_t i = 0; i < pictures; ++i) all[i]->VAlign = i % 2 ? rvvaLeft : rvvaRight;
    const std::string rtf = SaveRTF(Doc.get());
    char tmpl[] = "/tmp/rtfshapesreadersXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir(tmpl);
    std::ofstream(dir / "ours.rtf", std::ios::binary) << rtf;
    auto count = [](const fs::path& File) {
        std::ifstream f(File, std::ios::binary);
        const std::string html((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        size_t n = 0;
        for (size_t at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1)) ++n;
        return n;
    };
    bool ran = false;
    if (rvtest::RequireProgram("pandoc")) {
        const std::string cmd = "cd '" + dir.string() + "' && timeout 120 pandoc -f rtf -t html -o pandoc.html ours.rtf >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(count(dir / "pandoc.html"), pictures);
        ran = true;
    }
    if (rvtest::RequireProgram("abiword")) {
        const std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                "' timeout 120 abiword --to=html ours.rtf >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(count(dir / "ours.html"), pictures);
        ran = true;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ran) GTEST_SKIP() << "neither pandoc nor AbiWord";
}

// A picture floating at the right in a document of this program: written against the right edge
// of the page's text column (the document's page with its parameters saved, else the page that
// readers assume), read back at the right here, and shown at the right by LibreOffice from the RTF
// and from the DOCX file.
TEST_F(RTFShapes, ARightFloatOfOurOwnStandsAtTheRightOfTheColumn) {
    Doc->AddNLW(u"A picture floats at the right of this paragraph.", 0, 0, TRVTag(), false);
    Doc->AddPictureEx(u"pic", RVGetGraphicHandler()->CreateBitmap(8, 4, true, 0xFFFF0000u).release(), -1, rvvaRight);
    auto* pic = ShpPictures(Doc.get()).at(0);
    pic->ImageWidth = 96;  // an inch: 1440 twips
    pic->ImageHeight = 48;
    Doc->AddNLW(u"The text goes on beside it.", 0, -1, TRVTag(), false);
    const bool lo = rvtest::RequireProgram("soffice") && rvtest::RequireProgram("pdftoppm");
    char tmpl[] = "/tmp/rtfshapesownXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir(tmpl);
    // A landscape letter page with margins of an inch, saved with the document: its column ends
    // 12960 twips from the margin (720 points from the page's edge). Without its parameters the
    // RTF has no page: the column is taken to be that of the format's default page (letter with
    // margins of 1.25 inches), 8640 twips. Readers have default pages of their own (LibreOffice's
    // has margins of an inch, where the picture then stands right of the middle, short of the
    // column's edge); the program saves its documents with their parameters.
    TRVDocParameters* params = Doc->GetDocParameters(true);
    params->Units = rvuInches;
    params->PageWidth = 11;
    params->PageHeight = 8.5;
    params->Orientation = rvpoLandscape;
    params->LeftMargin = params->RightMargin = params->TopMargin = params->BottomMargin = 1;
    struct TCase {
        const char* Name;
        bool DocParameters;
        const char* Rectangle;  // in the RTF
    };
    const TCase cases[] = {{"params", true, "\\shpleft11520\\shptop0\\shpright12960"},
                           {"noparams", false, "\\shpleft7200\\shptop0\\shpright8640"}};
    std::string names;
    for (const TCase& c : cases) {
        Doc->Props.RTFOptions = c.DocParameters ? Doc->Props.RTFOptions + TRVRTFOptions{rvrtfSaveDocParameters}
                                                : Doc->Props.RTFOptions - TRVRTFOptions{rvrtfSaveDocParameters};
        const std::string rtf = SaveRTF(Doc.get());
        EXPECT_NE(rtf.find(c.Rectangle), std::string::npos) << c.Name << "\n" << rtf;
        EXPECT_NE(rtf.find("{\\sp{\\sn posh}{\\sv 3}}"), std::string::npos) << c.Name;
        EXPECT_NE(rtf.find("{\\shprslt {\\pict"), std::string::npos) << c.Name;
        std::unique_ptr<TRVTestRootData> back = NewDoc();
        ASSERT_TRUE(LoadRTF(back.get(), rtf));
        EXPECT_EQ(ShpSides(back.get()), "right") << c.Name;
        std::ofstream(dir / (std::string(c.Name) + ".rtf"), std::ios::binary) << rtf;
        names += " " + std::string(c.Name) + ".rtf";
    }
    Doc->Props.RTFOptions = Doc->Props.RTFOptions + TRVRTFOptions{rvrtfSaveDocParameters};
    TRVMemoryStream m;
    TCustomRVData* none[6] = {};
    ASSERT_TRUE(RVSaveDocXPackage(Doc.get(), &m, false, 0xFFFFFFFFu, nullptr, none));
    std::ofstream(dir / "params_docx.docx", std::ios::binary)
        .write(static_cast<const char*>(m.Memory()), static_cast<std::streamsize>(m.Size()));
    names += " params_docx.docx";
    if (lo) {
        const std::string cmd = "cd '" + dir.string() + "' && timeout 300 soffice -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --headless --convert-to pdf --outdir pdf" + names +
                                " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (const char* file : {"params.pdf", "params_docx.pdf"}) {
            int pageWidth = 0;
            const std::map<std::string, ShpBox> boxes = ShpPdfBoxes(dir / "pdf" / file, {"red"}, pageWidth);
            const ShpBox box = boxes.count("red") ? boxes.at("red") : ShpBox{};
            EXPECT_EQ(pageWidth, 792) << file;
            EXPECT_NEAR(box.Right, 720, 3) << file << " " << box.Text();
            EXPECT_NEAR(box.Left, 720 - 72, 3) << file << " " << box.Text();
        }
        int pageWidth = 0;
        const std::map<std::string, ShpBox> boxes = ShpPdfBoxes(dir / "pdf" / "noparams.pdf", {"red"}, pageWidth);
        const ShpBox box = boxes.count("red") ? boxes.at("red") : ShpBox{};
        EXPECT_TRUE(box.Found());
        EXPECT_GT(box.Left, pageWidth / 2) << box.Text();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!lo) GTEST_SKIP() << rvtest::MissingProgram("soffice");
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
            "pict 2x2 tw=1440x720 left\nwarnings: none"},
        ShpReaderCase{"without a rectangle the picture's goal and scaling stand",
            ShpShape(ShpPib("\\picscalex200\\picscaley300\\picwgoal30\\pichgoal45")),
            "pict 2x2 tw=30x45 scale=200x300\nwarnings: none"},
        ShpReaderCase{"posh left", ShpShape("\\shpleft4000\\shpright4100\\shpbottom100{\\sp{\\sn posh}{\\sv 1}}" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"posh right", ShpShape("\\shpright100\\shpbottom100{\\sp{\\sn posh}{\\sv 3}}" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"posh centre floats at the left",
            ShpShape("\\shpleft4000\\shpright4100\\shpbottom100{\\sp{\\sn posh}{\\sv 2}}" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"posh outside: by the rectangle",
            ShpShape("\\shpleft8000\\shpright8100\\shpbottom100{\\sp{\\sn posh}{\\sv 5}}" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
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
        ShpReaderCase{"inside the column, nearer its left",
            ShpShape("\\shpbxcolumn\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"inside the column, nearer its right",
            ShpShape("\\shpbxcolumn\\shpleft6000\\shpright6100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"in the middle of the column",
            ShpShape("\\shpbxcolumn\\shpleft4270\\shpright4370\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"a point right of the middle is the middle",
            ShpShape("\\shpbxcolumn\\shpleft4280\\shpright4380\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"three points right of the middle",
            ShpShape("\\shpbxcolumn\\shpleft4300\\shpright4400\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"beyond the column's right edge",
            ShpShape("\\shpbxcolumn\\shpleft9000\\shpright9100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"beyond the column's left edge",
            ShpShape("\\shpbxcolumn\\shpleft-500\\shpright-400\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"wider than the column",
            ShpShape("\\shpbxcolumn\\shpleft-100\\shpright9000\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=9100x100 left\nwarnings: none"},
        ShpReaderCase{"placed from the page, at its left",
            ShpShape("\\shpbxpage\\shpleft0\\shpright100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"placed from the page, at the column's right",
            ShpShape("\\shpbxpage\\shpleft10300\\shpright10400\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"placed from the page, left of the column's middle",
            ShpShape("\\shpleft5800\\shpright5900\\shpbottom100{\\sp{\\sn posrelh}{\\sv 1}}" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"placed from the margin, at its right",
            ShpShape("\\shpleft8540\\shpright8640\\shpbottom100{\\sp{\\sn posrelh}{\\sv 0}}" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"placed from a character, at the column's left",
            ShpShape("\\shpleft0\\shpright100\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"placed from a character, at the column's right",
            ShpShape("\\shpbxcolumn\\shpbxignore\\shpleft8538\\shpright8638\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"\\shpbx... gives way to posrelh",
            ShpShape("\\shpbxpage\\shpleft8540\\shpright8640\\shpbottom100{\\sp{\\sn posrelh}{\\sv 2}}" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"at the right of a landscape section's column",
            "\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn1440\\margrsxn1440 " +
                ShpShape("\\shpleft10655\\shptop0\\shpright12958\\shpbottom100\\shpbxignore{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()),
            "pict 2x2 tw=2303x100 right\nwarnings: none"},
        ShpReaderCase{"a landscape page given with portrait sides keeps them",
            "\\landscape " + ShpShape("\\shpbxcolumn\\shpleft5000\\shpright5100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 right\nwarnings: none"},
        ShpReaderCase{"a section of two columns keeps it in the line",
            "\\sectd\\cols2 " + ShpShape("\\shpbxcolumn\\shpleft8540\\shpright8640\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100\nwarnings: none"},
        ShpReaderCase{"no rectangle keeps it in the line", ShpShape(ShpPib()), "pict 2x2 tw=30x30\nwarnings: none"},
        ShpReaderCase{"in a cell, at its right",
            "\\trowd\\trpaddl100\\trpaddr100\\trpaddfl3\\trpaddfr3\\cellx2000\\cellx6000\\pard\\intbl a\\cell " +
                ShpShape("\\shpleft3700\\shpright3800\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()) +
                "\\cell\\row\\pard b",
            "table\ntext \"a\"\ntable\npict 2x2 tw=100x100 right\ntable\ntable\ntable\ntext \"b\"\nwarnings: none"},
        ShpReaderCase{"in a cell, at its left",
            "\\trowd\\trgaph100\\cellx2000\\cellx6000\\pard\\intbl a\\cell " +
                ShpShape("\\shpleft0\\shpright100\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()) +
                "\\cell\\row",
            "table\ntext \"a\"\ntable\npict 2x2 tw=100x100 left\ntable\ntable\ntable\nwarnings: none"},
        ShpReaderCase{"in the first cell of the second row",
            "\\trowd\\cellx2000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row\\trowd\\cellx3000\\cellx6000\\pard\\intbl " +
                ShpShape("\\shpleft2800\\shpright2900\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()) +
                "\\cell\\cell\\row",
            "table\ntext \"a\"\ntable\ntext \"b\"\ntable\ntable\npict 2x2 tw=100x100 right\ntable\ntext \"\"\ntable\ntable\ntable\nwarnings: none"},
        ShpReaderCase{"in a cell merged with the next one",
            "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx6000\\pard\\intbl " +
                ShpShape("\\shpleft5800\\shpright5900\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()) +
                "\\cell\\cell\\row",
            "table\npict 2x2 tw=100x100 right\ntable\ntext \"\"\ntable\ntable\ntable\nwarnings: none"},
        ShpReaderCase{"in a cell beyond its row's definition",
            "\\trowd\\cellx2000\\pard\\intbl a\\cell " +
                ShpShape("\\shpleft1800\\shpright1900\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()) +
                "\\cell\\row",
            "table\ntext \"a\"\ntable\npict 2x2 tw=100x100\ntable\ntable\ntable\nwarnings: none"},
        ShpReaderCase{"in a nested table",
            "\\trowd\\cellx6000\\pard\\intbl\\itap2 " +
                ShpShape("\\shpleft5800\\shpright5900\\shpbottom100{\\sp{\\sn posrelh}{\\sv 3}}" + ShpPib()) +
                "\\nestcell{\\*\\nesttableprops\\trowd\\cellx5000\\nestrow}\\pard\\intbl\\itap1\\cell\\row",
            "table\ntable\npict 2x2 tw=100x100\ntable\ntable\ntable\ntext \"\"\ntable\ntable\ntable\nwarnings: none"},
        ShpReaderCase{"wrapping distances, description",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100{\\sp{\\sn dxWrapDistLeft}{\\sv 1000}}"
                     "{\\sp{\\sn dyWrapDistTop}{\\sv 2000}}{\\sp{\\sn dxWrapDistRight}{\\sv 3000}}"
                     "{\\sp{\\sn dyWrapDistBottom}{\\sv -5}}{\\sp{\\sn wzDescription}{\\sv A \\u1046?b}}" + ShpPib()),
            "pict 2x2 tw=100x100 left margins=1000,2000,3000,0 alt=\"A \xD0\x96" "b\"\nwarnings: none"},
        ShpReaderCase{"a rectangle beyond a page is not taken",
            ShpShape("\\shpleft-2147483647\\shpright2147483647\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=30x30 left\nwarnings: none"},
        ShpReaderCase{"only the picture property's picture, once",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100{\\sp{\\sn fillBlip}{\\sv {\\pict" + ShpPNG + "}}}" +
                     "{\\sp{\\sn pib}{\\sv {\\pict\\picwgoal30\\pichgoal30" + ShpPNG + "}{\\pict" + ShpPNG + "}}}"),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"the shape's text, tables and fields are not the document's",
            ShpShape("\\shpright100\\shpbottom100{\\shptxt Boxed\\cell\\row{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"),
            "warnings: shape"},
        ShpReaderCase{"words and text inside the instance are not the document's",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100 stray\\intbl\\cell\\row\\par{\\sp{\\sn pib}{\\sv {\\pict" + ShpPNG + "}}}"),
            "pict 2x2 tw=100x100 left\nwarnings: none"},
        ShpReaderCase{"the result of a shape without a picture is read",
            "a" + ShpShape("\\shpright100\\shpbottom100", "{\\shprslt fallback}") + "b",
            "text \"afallback\"\ntext \"b\"\nwarnings: shape"},
        ShpReaderCase{"the result of a shape with a picture is skipped",
            ShpShape("\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib(), "{\\shprslt{\\pict" + ShpPNG + "}fallback}") + "b",
            "pict 2x2 tw=100x100 left\ntext \"b\"\nwarnings: none"},
        ShpReaderCase{"a shape inside a shape's result is left out",
            ShpShape("\\shpright100", "{\\shprslt " + ShpShape("\\shpright100\\shpbottom100" + ShpPib()) + "}"),
            "warnings: shape"},
        ShpReaderCase{"two shapes in one group",
            "{\\shp{\\*\\shpinst\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib() + "}\\shp}" +
                ShpShape("\\shpleft3000\\shpright3100\\shpbottom100" + ShpPib()),
            "pict 2x2 tw=100x100 left\npict 2x2 tw=100x100 left\nwarnings: shape"},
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
