// A document printed at a high resolution is the same page as at 96 pixels per inch, scaled:
// the window's virtual printer works at 1,440 (twips), printers at 300 to 1,200. Items whose
// descent the formatter scales to the device itself (list markers, tabs) must not hand it a
// descent already measured on the device: that placed them far below their line and made every
// line with a marker or a tab several lines tall (a list of 2 pages printed on 4).
//
// The files are two of the page-fidelity corpus: LibreOffice's lists (list markers) and pandoc's
// (numbers written as text followed by a tab).
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/E2ETestUtil.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "support/RVTestWordImport.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"

namespace {

struct TPrintedLine {
    double Top = 0, Bottom = 0;  // the line's extent: its draw items' tops and bottoms
};

// The lines of the printed document (all pages) at PerInch pixels per inch, in that unit, and
// the page count.
std::vector<TPrintedLine> PrintedLines(const std::string& File, int PerInch, int& Pages) {
    TRVStyle style;
    rvtest::TWordImportInstalled wordImport;  // the viewer reads through the import builder
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    Pages = 0;
    if (!e2etest::LoadBytes(viewer, e2etest::ReadFile(File), loaded)) return {};
    TRVDocParameters* params = viewer.DocParameters();
    const double perInch = double(params->UnitsPerInch(params->Units));
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PixelsPerInch = PerInch;
    print.VirtualPrinter.PageWidth = int(std::lround(double(params->PageWidth) * PerInch / perInch));
    print.VirtualPrinter.PageHeight = int(std::lround(double(params->PageHeight) * PerInch / perInch));
    print.VirtualPrinter.Canvas = &scratchCanvas;
    print.AssignSource(&viewer);
    print.AssignDocParameters(params);
    Pages = print.FormatPages();
    std::vector<TPrintedLine> lines;
    auto* data = static_cast<TCustomRVFormattedData*>(print.rv()->RVData.get());
    for (Integer i = 0; data->DrawItems && i < data->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = data->DrawItems->Get(i);
        if (d->FromNewLine || lines.empty()) lines.push_back({d->Top, d->Top + d->Height});
        lines.back().Top = std::min<double>(lines.back().Top, d->Top);
        lines.back().Bottom = std::max<double>(lines.back().Bottom, d->Top + d->Height);
    }
    return lines;
}

}  // namespace

TEST(PrintResolution, ListMarkersAndTabsStayInTheirLinesAtEveryResolution) {
    for (const char* name : {"libreoffice/lists.rtf", "libreoffice/lists.docx", "pandoc/lists.rtf"}) {
        const std::string file = std::string(RV_TEST_DATA_DIR) + "/fidelity/" + name;
        int pages96 = 0;
        const std::vector<TPrintedLine> at96 = PrintedLines(file, 96, pages96);
        ASSERT_FALSE(at96.empty()) << name;
        for (int perInch : {600, 1440}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(perInch) + " pixels per inch");
            int pages = 0;
            const std::vector<TPrintedLine> lines = PrintedLines(file, perInch, pages);
            EXPECT_EQ(pages, pages96);
            ASSERT_FALSE(lines.empty());
            // No line taller than the tallest at 96 pixels per inch, scaled (fonts at another size
            // round their metrics a little differently, and a word can wrap elsewhere; a marker or
            // tab below its line made it 4 times as tall as a line of text).
            auto tallest = [](const std::vector<TPrintedLine>& L) {
                double t = 0;
                for (const TPrintedLine& l : L) t = std::max(t, l.Bottom - l.Top);
                return t;
            };
            EXPECT_LE(tallest(lines) / (perInch / 96.0), tallest(at96) * 1.08 + 1.5);
        }
    }
}
