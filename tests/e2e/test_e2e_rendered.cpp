// The pages of documents, drawn with real fonts. The first page of documents written by other
// programs: each is opened
// through the viewer's detecting load (its header and footer into documents of their own, its
// page size and margins into the document's parameters),
// paginated by the print component on an A4 virtual printer with the document's margins and its
// first page drawn into an image. The images are written to build/e2e/ to be looked at beside
// the writing program's own rendering; the test checks that the page has text on it, and the
// header above and the footer below the body when the document has them. Every page of every
// document of tests/data/e2e (those of other programs and those written by hand) is drawn the
// same way into build/e2e/pages/, each checked to have text inside its margins.
#include <QDir>
#include <cmath>

#include "E2ETestUtil.h"
#include "foundation/fmxRVCanvasFM.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"

namespace {

using namespace e2etest;

constexpr int kPageW = 794, kPageH = 1123;  // A4 at 96 pixels per inch

// Rows of the image with dark pixels.
std::vector<int> InkedRows(const QImage& Img) {
    std::vector<int> rows;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            const QRgb p = Img.pixel(x, y);
            if (qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

struct TRenderCase {
    const char* File;
    bool HeaderFooter;  // the document has a header and a footer
};

const TRenderCase kRendered[] = {
    {"libreoffice/letter.docx", false}, {"libreoffice/report.docx", true}, {"libreoffice/report.rtf", true},
    {"libreoffice/tables.docx", false}, {"libreoffice/tables.rtf", false}, {"libreoffice/picture.docx", false},
    {"libreoffice/scripts.docx", false}, {"pandoc/report.docx", false},  {"abiword/report.rtf", true},
    {"abiword/tables.docx", false},
    // The documents of about 300 pages (their first page only).
    {"long/libreoffice/long.docx", false}, {"long/libreoffice/long.rtf.zip", false}, {"long/pandoc/long.docx", false},
    {"long/pandoc/long.rtf.zip", false},   {"long/abiword/long.docx", false},         {"long/abiword/long.rtf.zip", false},
};

class E2ERendered : public ::testing::TestWithParam<TRenderCase> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_P(E2ERendered, FirstPageIsDrawn) {
    const TRenderCase& c = GetParam();
    TRVStyle style;
    TRodoVuda viewer, header, footer;
    for (TRodoVuda* v : {&viewer, &header, &footer}) v->SetStyle(&style);
    viewer.SetHeader(header.RVData.get(), rvhftNormal);
    viewer.SetFooter(footer.RVData.get(), rvhftNormal);
    viewer.RTFReadProperties()->SetReadDocParameters(true);  // the page size and margins of the file
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(LoadBytes(viewer, DocumentBytes(DataPath(c.File)), loaded)) << c.File;
    viewer.SetHeader(nullptr, rvhftNormal);
    viewer.SetFooter(nullptr, rvhftNormal);
    EXPECT_EQ(header.ItemCount() > 0, c.HeaderFooter) << c.File;
    EXPECT_EQ(footer.ItemCount() > 0, c.HeaderFooter) << c.File;

    // The first page, paginated with or without the header and footer.
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
    auto firstPage = [&](bool WithHeaderFooter) {
        TRVPrint print;
        print.VirtualPrinter.Active = true;
        print.VirtualPrinter.PageWidth = kPageW;
        print.VirtualPrinter.PageHeight = kPageH;
        print.VirtualPrinter.Canvas = &scratchCanvas;
        print.AssignSource(&viewer);
        print.AssignDocParameters(viewer.DocParameters());
        if (WithHeaderFooter) {
            print.SetHeader(header.RVData.get(), rvhftNormal);
            print.SetFooter(footer.RVData.get(), rvhftNormal);
        }
        QImage page(kPageW, kPageH, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::gray);
        EXPECT_GE(print.FormatPages(), 1) << c.File;
        fmx::TCanvas canvas(&page, fmx::ckImage);
        TRVGraphicInterface* gi = style.GraphicInterface();
        auto rv = gi->InitDrawing(&canvas, false);
        print.DrawPreview(1, rv.get(), fmx::TRectF{0, 0, float(kPageW), float(kPageH)});
        gi->DoneDrawing(rv, false);
        return page;
    };
    const QImage page = firstPage(true);
    std::string name = c.File;
    for (char& ch : name)
        if (ch == '/' || ch == '.') ch = '_';
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/e2e");
    QDir().mkpath(dir);
    page.save(dir + "/" + QString::fromStdString(name) + ".png");

    const std::vector<int> rows = InkedRows(page);
    ASSERT_GT(rows.size(), 20u) << c.File << ": the page has hardly any text";
    // Nothing is drawn in the top and bottom centimetre (the margins are 2 cm or more, the
    // header and footer lie inside them).
    EXPECT_GT(rows.front(), 38) << c.File;
    EXPECT_LT(rows.back(), kPageH - 38) << c.File;
    if (c.HeaderFooter) {
        // The header is drawn above everything the body draws; the footer changes the bottom of
        // the page (the footnotes there move up to make room for it).
        const QImage bodyOnly = firstPage(false);
        const std::vector<int> bodyRows = InkedRows(bodyOnly);
        ASSERT_FALSE(bodyRows.empty()) << c.File;
        EXPECT_LT(rows.front(), bodyRows.front()) << c.File << ": no header above the body";
        EXPECT_GT(rows.back(), kPageH * 5 / 6) << c.File << ": nothing at the bottom of the page";
        EXPECT_NE(page.copy(0, kPageH * 5 / 6, kPageW, kPageH / 6), bodyOnly.copy(0, kPageH * 5 / 6, kPageW, kPageH / 6))
            << c.File << ": no footer";
    }
}

// Every document of the folder: the fixtures of the three programs and the hand-written ones.
std::vector<std::string> AllDocuments() {
    std::vector<std::string> files;
    for (const char* program : {"libreoffice", "pandoc", "abiword"})
        for (const char* doc : {"letter", "report", "tables", "picture", "scripts"})
            for (const char* ext : {".docx", ".rtf"}) files.push_back(std::string(program) + "/" + doc + ext);
    for (const char* hand : {"tables.rtf", "tables_docx", "picture.rtf", "picture_docx", "scripts.rtf",
                             "scripts_1253.rtf", "scripts_1255.rtf", "scripts_docx"})
        files.push_back(std::string("handmade/") + hand);
    return files;
}

class E2EAllPages : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// Each page, of the document's own size at 96 pixels per inch, is drawn with the document's
// header and footer into build/e2e/pages/<file>-<n>.png; every page has text on it, none of it
// in the top and bottom centimetre.
TEST_P(E2EAllPages, EveryPageIsDrawn) {
    const std::string file = GetParam();
    TRVStyle style;
    TRodoVuda viewer, header, footer;
    for (TRodoVuda* v : {&viewer, &header, &footer}) v->SetStyle(&style);
    viewer.SetHeader(header.RVData.get(), rvhftNormal);
    viewer.SetFooter(footer.RVData.get(), rvhftNormal);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(LoadBytes(viewer, FileOrFolderBytes(DataPath(file)), loaded)) << file;
    viewer.SetHeader(nullptr, rvhftNormal);
    viewer.SetFooter(nullptr, rvhftNormal);

    TRVDocParameters* params = viewer.DocParameters();
    const double perInch = double(params->UnitsPerInch(params->Units));
    const int pageW = int(std::lround(double(params->PageWidth) * 96 / perInch));
    const int pageH = int(std::lround(double(params->PageHeight) * 96 / perInch));
    ASSERT_TRUE(pageW > 300 && pageW < 2000 && pageH > 300 && pageH < 2000) << file << ": " << pageW << "x" << pageH;
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PageWidth = pageW;
    print.VirtualPrinter.PageHeight = pageH;
    print.VirtualPrinter.Canvas = &scratchCanvas;
    print.AssignSource(&viewer);
    print.AssignDocParameters(params);
    print.SetHeader(header.RVData.get(), rvhftNormal);
    print.SetFooter(footer.RVData.get(), rvhftNormal);
    const Integer pages = print.FormatPages();
    ASSERT_GE(pages, 1) << file;
    std::string name = file;
    for (char& ch : name)
        if (ch == '/' || ch == '.') ch = '_';
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/e2e/pages");
    QDir().mkpath(dir);
    for (Integer n = 1; n <= pages; ++n) {
        QImage page(pageW, pageH, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        {
            fmx::TCanvas canvas(&page, fmx::ckImage);
            TRVGraphicInterface* gi = style.GraphicInterface();
            auto rv = gi->InitDrawing(&canvas, false);
            print.DrawPreview(n, rv.get(), fmx::TRectF{0, 0, float(pageW), float(pageH)});
            gi->DoneDrawing(rv, false);
        }
        page.save(dir + "/" + QString::fromStdString(name + "-" + std::to_string(n)) + ".png");
        const std::vector<int> rows = InkedRows(page);
        ASSERT_FALSE(rows.empty()) << file << ": page " << n << " is blank";
        EXPECT_GT(rows.front(), 38) << file << ": page " << n;
        EXPECT_LT(rows.back(), pageH - 38) << file << ": page " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, E2EAllPages, ::testing::ValuesIn(AllDocuments()),
                         [](const auto& Info) { return ParamTestName(Info.param); });

std::string RenderedName(const ::testing::TestParamInfo<TRenderCase>& Info) { return ParamTestName(Info.param.File); }

INSTANTIATE_TEST_SUITE_P(FirstPages, E2ERendered, ::testing::ValuesIn(kRendered), RenderedName);

}  // namespace
