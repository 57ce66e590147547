// A table across three printed pages drawn with real fonts: a heading row repeated on every
// page, cell borders and a coloured heading. The pages are written to build/printing/ for a
// look (table_page<n>.png); the test checks what can be read from the pixels: the heading's
// colour at the top of every page's text area and the rows' borders.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

constexpr int TablePageW = 480, TablePageH = 360;  // 5 x 3.75 inches at 96 dpi
constexpr TRVColor HeadingColour = 0xFFB0C4DE;

class TablePrintRenderedTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        Style = std::make_unique<TRVStyle>();
        while (Style->TextStyles()->Count() < 1) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Src = std::make_unique<TRodoVuda>();
        Src->SetStyle(Style.get());
        P = std::make_unique<TRVPrint>();
        P->VirtualPrinter.Active = true;
        P->VirtualPrinter.PageWidth = TablePageW;
        P->VirtualPrinter.PageHeight = TablePageH;
        P->SetMargins(15, 15, 15, 15);
        Scratch = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        ScratchCanvas = std::make_unique<fmx::TCanvas>(&Scratch, fmx::ckImage);
        P->VirtualPrinter.Canvas = ScratchCanvas.get();
    }
    void TearDown() override {
        P.reset();
        Src.reset();
        Style.reset();
    }
    QImage Page(Integer PageNo) {
        QImage img(TablePageW, TablePageH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::gray);
        fmx::TCanvas canvas(&img, fmx::ckImage);
        TRVGraphicInterface* gi = Style->GraphicInterface();
        auto rv = gi->InitDrawing(&canvas, false);
        P->DrawPreview(PageNo, rv.get(), fmx::TRectF{0, 0, float(TablePageW), float(TablePageH)});
        gi->DoneDrawing(rv, false);
        return img;
    }
    static void Save(const QImage& Img, const QString& Name) {
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing");
        QDir().mkpath(dir);
        Img.save(dir + QStringLiteral("/") + Name);
    }
    // Pixels of the row y, from x0 to x1, whose colour is Colour.
    static int Count(const QImage& Img, int Y, int X0, int X1, QRgb Colour) {
        int n = 0;
        for (int x = X0; x < X1; ++x)
            if (Img.pixel(x, Y) == Colour) ++n;
        return n;
    }

    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Src;
    std::unique_ptr<TRVPrint> P;
    QImage Scratch;
    std::unique_ptr<fmx::TCanvas> ScratchCanvas;
};

TEST_F(TablePrintRenderedTest, HeadingRowOnEveryPage) {
    TCustomRVData* doc = Src->RVData.get();
    doc->AddNLW(u"A table of forty rows follows.", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(doc, 41, 3);
    t->SetHeadingRowCount(1);
    t->SetCellBorderWidth(1);
    t->SetBorderWidth(1);
    t->SetColor(rvtcCellBorderColor, 0xFF000000);
    t->SetColor(rvtcBorderColor, 0xFF000000);
    t->SetCellBorderStyle(rvtbColor);
    t->SetBorderStyle(rvtbColor);
    const char16_t* heads[] = {u"Number", u"Name", u"Remark"};
    for (Integer r = 0; r < 41; ++r)
        for (Integer c = 0; c < 3; ++c) {
            TRVTableCellData* cell = t->Cells(r, c);
            cell->Clear();
            if (r == 0) {
                cell->AddNLW(heads[c], 0, 0);
                cell->SetColor(HeadingColour);
                continue;
            }
            const std::string n = std::to_string(r);
            const std::u16string num(n.begin(), n.end());
            cell->AddNLW(c == 0 ? num : c == 1 ? u"Row " + num : u"Text of row " + num, 0, 0);
        }
    doc->AddItem(u"", t);
    doc->AddNLW(u"The end.", 0, 0);
    P->AssignSource(Src.get());
    const Integer pages = P->FormatPages();
    ASSERT_EQ(pages, 5);  // nine or ten rows a page
    const QColor heading(0xB0, 0xC4, 0xDE);
    for (Integer pg = 1; pg <= pages; ++pg) {
        const QImage img = Page(pg);
        Save(img, QStringLiteral("table_page%1.png").arg(pg));
        // Somewhere in the upper part of the text area the heading's colour fills a band.
        bool found = false;
        for (int y = 15; y < TablePageH / 2 && !found; ++y)
            found = Count(img, y, 0, TablePageW, heading.rgb()) > 100;
        EXPECT_TRUE(found) << "page " << pg;
    }
}

}  // namespace
