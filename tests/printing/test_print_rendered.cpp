// The printing stack from end to end: a viewer's document of three pages with a header, a
// footer, two footnotes and an endnote, formatted by the print component with the virtual
// printer and each page drawn by DrawPreview into an image with real fonts. The images are
// written to build/printing/ for a look and compared, tolerantly, with the goldens of
// tests/data/printing/ (regenerate: run the test, look at build/printing/print_page*.png, copy
// them there).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <string>
#include <memory>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVNote.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormattedData.h"

namespace {

constexpr int PrintPageW = 480, PrintPageH = 360;  // 5 x 3.75 inches at 96 dpi

class PrintRenderedTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init =
            (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(), fmxRVNoteInitialization(), true);
        (void)init;
        Style = std::make_unique<TRVStyle>();
        while (Style->TextStyles()->Count() < 1) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Src = std::make_unique<TRodoVuda>();
        Src->SetStyle(Style.get());
        P = std::make_unique<TRVPrint>();
        P->VirtualPrinter.Active = true;
        P->VirtualPrinter.PageWidth = PrintPageW;
        P->VirtualPrinter.PageHeight = PrintPageH;
        P->SetMargins(15, 15, 15, 15);
        P->SetHeaderY(5);
        P->SetFooterY(5);
        Scratch = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        ScratchCanvas = std::make_unique<fmx::TCanvas>(&Scratch, fmx::ckImage);
        P->VirtualPrinter.Canvas = ScratchCanvas.get();
    }
    void TearDown() override {
        P.reset();
        Src.reset();
        HF.clear();
        Style.reset();
    }
    TCustomRVData* Doc() { return Src->RVData.get(); }
    TCustomRVFormattedData* MakeHF(const char16_t* Text) {
        auto d = std::make_unique<rvtest::TRVTestFormattedData>(false);
        d->SetRVStyle(Style.get());
        d->UseSeqList = true;
        d->AddText(Text);
        HF.push_back(std::move(d));
        return HF.back().get();
    }
    template <class T>
    void AddNote(const char16_t* Text) {
        auto* note = new T(Doc());
        note->Document()->AddNLW(Text, 0, 0);
        note->SetSameAsPrev(true);
        Doc()->AddItem(u"", note);
        Doc()->GetItem(Doc()->ItemCount() - 1)->SetSameAsPrev(true);  // in the paragraph before
    }
    void Build() {
        P->SetHeader(MakeHF(u"Header of every page"), rvhftNormal);
        P->SetFooter(MakeHF(u"Footer"), rvhftNormal);
        for (int k = 1; k <= 30; ++k) {
            const std::string n = std::to_string(k);
            Doc()->AddNLW(u"Paragraph " + std::u16string(n.begin(), n.end()) + u" of the printed document.", 0, 0);
            if (k == 2) AddNote<TRVFootnoteItemInfo>(u"The first footnote.");
            if (k == 4) AddNote<TRVFootnoteItemInfo>(u"The second footnote, on the same page.");
            if (k == 30) AddNote<TRVEndnoteItemInfo>(u"The endnote, after the text.");
        }
    }
    QImage Preview(Integer PageNo) {
        QImage img(PrintPageW, PrintPageH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::gray);
        fmx::TCanvas canvas(&img, fmx::ckImage);
        TRVGraphicInterface* gi = Style->GraphicInterface();
        auto rv = gi->InitDrawing(&canvas, false);
        P->DrawPreview(PageNo, rv.get(), fmx::TRectF{0, 0, float(PrintPageW), float(PrintPageH)});
        gi->DoneDrawing(rv, false);
        return img;
    }
    static void Save(const QImage& Img, const QString& Name) {
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing");
        QDir().mkpath(dir);
        Img.save(dir + QStringLiteral("/") + Name);
    }
    // Pixels that differ by more than 96 in a channel, in per mille of the image; 1000 when the
    // golden is missing or of another size.
    static int DiffPerMille(const QImage& Img, const QString& Golden) {
        QImage g(QStringLiteral(RV_TEST_DATA_DIR "/printing/") + Golden);
        if (g.isNull() || g.size() != Img.size()) return 1000;
        g = g.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int n = 0;
        for (int y = 0; y < Img.height(); ++y)
            for (int x = 0; x < Img.width(); ++x) {
                const QRgb a = Img.pixel(x, y), b = g.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 96 || std::abs(qGreen(a) - qGreen(b)) > 96 ||
                    std::abs(qBlue(a) - qBlue(b)) > 96)
                    ++n;
            }
        return n * 1000 / (Img.width() * Img.height());
    }

    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Src;
    std::vector<std::unique_ptr<rvtest::TRVTestFormattedData>> HF;
    std::unique_ptr<TRVPrint> P;
    QImage Scratch;
    std::unique_ptr<fmx::TCanvas> ScratchCanvas;
};

TEST_F(PrintRenderedTest, ThreePagesWithNotes) {
    Build();
    P->AssignSource(Src.get());
    const Integer pages = P->FormatPages();
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(P->PagesCount(), pages);
    for (Integer pg = 1; pg <= pages; ++pg) {
        const QImage img = Preview(pg);
        const QString name = QStringLiteral("print_page%1.png").arg(pg);
        Save(img, name);
        EXPECT_LE(DiffPerMille(img, name), 10) << "page " << pg;
    }
    // A page outside the formatting is blank paper.
    const QImage blank = Preview(pages + 1);
    EXPECT_EQ(blank.pixel(PrintPageW / 2, PrintPageH / 2), qRgb(255, 255, 255));
    // Dark mode: black paper.
    P->SetDarkMode(true);
    EXPECT_EQ(Preview(pages + 1).pixel(PrintPageW / 2, PrintPageH / 2), qRgb(0, 0, 0));
}

TEST_F(PrintRenderedTest, PreviewIntoARectangleLeavesTheRestAlone) {
    Build();
    P->AssignSource(Src.get());
    ASSERT_GT(P->FormatPages(), 0);
    QImage img(PrintPageW, PrintPageH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    fmx::TCanvas canvas(&img, fmx::ckImage);
    TRVGraphicInterface* gi = Style->GraphicInterface();
    auto rv = gi->InitDrawing(&canvas, false);
    const TRVMapMode mode = gi->GetMapMode(rv.get());
    // Half size in the bottom-right quarter, twice: the mapping is given back after each.
    P->DrawPreview(1, rv.get(), fmx::TRectF{PrintPageW / 2.f, PrintPageH / 2.f, float(PrintPageW), float(PrintPageH)});
    P->DrawPreview(1, rv.get(), fmx::TRectF{PrintPageW / 2.f, PrintPageH / 2.f, float(PrintPageW), float(PrintPageH)});
    EXPECT_EQ(gi->GetMapMode(rv.get()), mode);
    gi->DoneDrawing(rv, false);
    EXPECT_EQ(img.pixel(PrintPageW / 4, PrintPageH / 4), QColor(Qt::gray).rgb());
    EXPECT_EQ(img.pixel(PrintPageW - 2, PrintPageH - 2), qRgb(255, 255, 255));
}

// The canvas the preview draws a page on comes back as it was: the preview control's canvas is
// scrolled and zoomed (a matrix of its own) and gets the page's outlines drawn after the page.
TEST_F(PrintRenderedTest, PreviewGivesTheCanvasBackAsItWas) {
    Build();
    P->AssignSource(Src.get());
    const Integer pages = P->FormatPages();
    ASSERT_GT(pages, 0);
    QImage img(PrintPageW, PrintPageH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    fmx::TCanvas canvas(&img, fmx::ckImage);
    TRVGraphicInterface* gi = Style->GraphicInterface();
    auto rv = gi->InitDrawing(&canvas, false);
    fmx::TMatrix scrolled;
    scrolled.m11 = scrolled.m22 = 1.5f;
    scrolled.m31 = -40;
    scrolled.m32 = 25;
    gi->SetWorldTransform(rv.get(), scrolled);
    auto mapping = [&] {
        fmx::TMatrix m;
        fmx::TSizeF window{}, viewport{};
        fmx::TPointF origin{};
        gi->GetWorldTransform(rv.get(), m);
        gi->GetWindowExtEx(rv.get(), window);
        gi->GetViewportExtEx(rv.get(), viewport);
        gi->GetViewportOrgEx(rv.get(), origin);
        std::string out = "matrix";
        for (float v : {m.m11, m.m12, m.m21, m.m22, m.m31, m.m32}) out += " " + std::to_string(v);
        out += " window " + std::to_string(window.cx) + "x" + std::to_string(window.cy) + " viewport " +
               std::to_string(viewport.cx) + "x" + std::to_string(viewport.cy) + " at " + std::to_string(origin.X) +
               "," + std::to_string(origin.Y) + " mode " + std::to_string(int(gi->GetMapMode(rv.get()))) +
               " font " + std::to_string(gi->GetFontPixelsPerInch(rv.get()));
        return out;
    };
    const std::string before = mapping();
    // A page, a page beyond the formatting (blank paper) and a page in a part of the canvas.
    for (Integer page : {Integer(1), pages + 1, Integer(1)}) {
        P->DrawPreview(page, rv.get(), fmx::TRectF{10, 20, PrintPageW / 2.f, PrintPageH / 2.f});
        EXPECT_EQ(mapping(), before) << "after page " << page;
    }
    gi->DoneDrawing(rv, false);
}

}  // namespace

namespace {

// Footnote numbers restarting on each page, rendered: the footnote of page 2 is number 1 there,
// in the text and before its note (written to build/printing/print_footnote_page2.png).
TEST_F(PrintRenderedTest, FootnoteNumbersRestartOnEachPage) {
    P->SetHeader(MakeHF(u"Header of every page"), rvhftNormal);
    for (int k = 1; k <= 30; ++k) {
        const std::string n = std::to_string(k);
        Doc()->AddNLW(u"Paragraph " + std::u16string(n.begin(), n.end()) + u" of the printed document.", 0, 0);
        if (k == 2) AddNote<TRVFootnoteItemInfo>(u"The first footnote.");
        if (k == 4) AddNote<TRVFootnoteItemInfo>(u"The second footnote, on the same page.");
        if (k == 16) {
            // A footnote whose text starts with its own number.
            auto* note = new TRVFootnoteItemInfo(Doc());
            note->Document()->AddItem(u"", new TRVNoteReferenceItemInfo(note->Document()));
            note->Document()->AddNLW(u" A footnote of page 2.", 0, -1);
            note->SetSameAsPrev(true);
            Doc()->AddItem(u"", note);
            Doc()->GetItem(Doc()->ItemCount() - 1)->SetSameAsPrev(true);
        }
    }
    QImage running, restarting;
    for (const bool reset : {false, true}) {
        Style->SetFootnotePageReset(reset);
        P->AssignSource(Src.get());
        ASSERT_GE(P->FormatPages(), 2);
        (reset ? restarting : running) = Preview(2);
    }
    Save(restarting, QStringLiteral("print_footnote_page2.png"));
    EXPECT_NE(running, restarting) << "3 becomes 1";
    // Page 1 is numbered 1 and 2 either way.
    const QImage page1 = Preview(1);
    Style->SetFootnotePageReset(false);
    P->AssignSource(Src.get());
    P->FormatPages();
    EXPECT_EQ(Preview(1), page1);
}

}  // namespace
