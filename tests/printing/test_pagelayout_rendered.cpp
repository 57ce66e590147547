// Whole pages drawn with real fonts: a document formatted once at 600 dpi on a 4 x 3 inch page
// (header, footer, a footnote, a sidenote in the left margin, a text box with a background, a
// second page with mirrored margins) and drawn scaled into images. The images are written to
// build/printing/ for a look and compared, tolerantly, with the goldens of
// tests/data/printing/. The same layout drawn into a 96-dpi image and onto a page of 72 units
// per inch puts its lines at the same places after scaling: drawing scales, it never re-lays out.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>

#include "document/fmxRVNote.h"
#include "document/fmxRVSidenote.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestPrintable.h"

namespace {

using rvtest::TRVTestStart;

constexpr TRVCoord PageW = 2400, PageH = 1800;  // 4 x 3 inches at 600 dpi

class PageLayoutRenderedTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVNoteInitialization(), fmxRVSidenoteInitialization(), true);
        (void)init;
        Src = std::make_unique<rvtest::TRVTestFormattedData>();
        Src->UseSeqList = true;
        Ctrl = std::make_unique<rvtest::TRVTestMainPrintControl>();
        Ctrl->SetStyle(Src->GetRVStyle());
        M()->SetSourceRVData(Src.get());
        TRVPrintSettings& p = M()->Print;
        p.VirtualPrinterActive = true;
        p.VirtualPrinterPixelsPerInch = 600;
        p.VirtualPrinterPageWidth = PageW;
        p.VirtualPrinterPageHeight = PageH;
        p.Units = rvuInches;
        p.LeftMargin = 1.2;
        p.RightMargin = 0.5;
        p.TopMargin = 0.5;
        p.BottomMargin = 0.4;
        p.MirrorMargins = true;
        p.NoteSeparatorHeight = 40;
        p.NoteLineWidth = 6;
        M()->HeaderY = 0.2;
        M()->FooterY = 0.15;
        Scratch = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        ScratchCanvas = std::make_unique<fmx::TCanvas>(&Scratch, fmx::ckImage);
        p.VirtualPrinterCanvas = ScratchCanvas.get();
    }
    void TearDown() override {
        Notes.clear();
        Ctrl.reset();
        Sources.clear();
        Src.reset();
    }
    TPrintableRVData* M() { return Ctrl->Data(); }
    TRVGraphicInterface* GI() { return Src->GetRVStyle()->GraphicInterface(); }

    TCustomRVData* MakeHF(std::unique_ptr<TRVHeaderFooterRVData>& Slot, const char16_t* Text) {
        auto src = std::make_unique<rvtest::TRVTestFormattedData>(false);
        src->SetRVStyle(Src->GetRVStyle());
        src->UseSeqList = true;
        src->AddText(Text);
        Slot = std::make_unique<TRVHeaderFooterRVData>(Ctrl.get(), src.get(), M());
        Sources.push_back(std::move(src));
        return Sources.back().get();
    }
    void Build() {
        MakeHF(M()->Header, u"Header of every page");
        MakeHF(M()->Footer, u"Footer");
        Src->AddText(u"A page laid out at 600 dpi and drawn at any scale. The text runs between the "
                     u"margins; a sidenote sits in the left margin beside its line.");
        auto* side = new TRVSidenoteItemInfo(Src.get());
        side->Document()->AddNLW(u"A sidenote", 0, 0);
        side->SetSameAsPrev(true);
        side->BoxProperties()->SetWidthType(rvbwtRelLeftMargin);
        side->BoxProperties()->SetWidth(80000);
        side->BoxProperties()->Background()->SetColor(0xFFE0F0E0);
        side->BoxPosition()->SetHorizontalAnchor(rvhanLeftMargin);
        side->BoxPosition()->SetHorizontalPositionKind(rvfpkAlignment);
        side->BoxPosition()->SetHorizontalAlignment(rvfphalCenter);
        side->BoxPosition()->SetVerticalAnchor(rvvanLine);
        Src->AddItem(u"", side);
        Src->AddText(u" A footnote is referenced here", 0, TRVTestStart::Same);
        auto* note = new TRVFootnoteItemInfo(Src.get());
        note->Document()->AddNLW(u"The footnote, above the bottom margin.", 0, 0);
        note->SetSameAsPrev(true);
        Src->AddItem(u"", note);
        auto doc = std::make_unique<TRVFootnotePtblRVData>(Ctrl.get(), note->Document(), M());
        doc->Footnote = note;
        doc->ParentDrawsBack = true;
        doc->Transparent = true;
        Notes.push_back(std::move(doc));
        M()->Print.FootnoteRVData = [this](TCustomRVItemInfo* Item) -> TRVFootnotePtblRVData* {
            for (auto& n : Notes)
                if (n->Footnote == Item) return n.get();
            return nullptr;
        };
        Src->AddText(u" and a text box stands at the right of the text area.", 0, TRVTestStart::Same);
        auto* box = new TRVTextBoxItemInfo(Src.get());
        box->Document()->AddNLW(u"Text box", 0, 0);
        box->SetSameAsPrev(true);
        box->BoxProperties()->SetWidth(96);  // one inch
        box->BoxProperties()->Background()->SetColor(0xFFC0D8FF);
        box->BoxPosition()->SetHorizontalAnchor(rvhanMainTextArea);
        box->BoxPosition()->SetHorizontalPositionKind(rvfpkAlignment);
        box->BoxPosition()->SetHorizontalAlignment(rvfphalRight);
        box->BoxPosition()->SetVerticalAnchor(rvvanMainTextArea);  // a little below the middle
        box->BoxPosition()->SetVerticalPositionKind(rvfpkPercentPosition);
        box->BoxPosition()->SetVerticalOffset(55000);
        Src->AddItem(u"", box);
        const Integer second = Src->AddText(u"The second page is even: with mirrored margins its text starts at the "
                                            u"right margin's width, 0.5 inch from the left edge.");
        Src->GetItem(second)->SetPageBreakBefore(true);
    }
    // Formats as the print component does; answers the page count.
    Integer FormatAll() {
        std::unique_ptr<TRVFMXCanvas> canvas = M()->InitFormatPages(fmx::TPoint{600, 600});
        EXPECT_NE(canvas, nullptr);
        if (!canvas) return 0;
        for (auto& n : Notes) {
            n->Left = M()->TmpMNormal.Left;
            n->Width = M()->GetPageWidth() - (M()->TmpMNormal.Left + M()->TmpMNormal.Right);
            n->FormatInRect(canvas.get());
        }
        const Integer pages = M()->FormatPages(GI()->MinLineWidth(canvas.get()));
        RVFormatSidenotes(M(), M(), rvhftNormal, canvas.get());
        M()->FinalizeFormatPages();
        GI()->DoneDrawing(canvas, false);
        return pages;
    }
    // Page PageNo drawn into a white W x H image, the page mapped onto the whole image.
    QImage DrawScaled(Integer PageNo, int W, int H) {
        QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        fmx::TCanvas canvas(&img, fmx::ckImage);
        auto rv = GI()->InitDrawing(&canvas, false);
        GI()->SetMapMode(rv.get(), rvMMAnisotropic);
        GI()->SetWindowExtEx(rv.get(), PageW, PageH, nullptr);
        GI()->SetViewportExtEx(rv.get(), static_cast<TRVCoord>(W), static_cast<TRVCoord>(H), nullptr);
        GI()->SetViewportOrgEx(rv.get(), 0, 0, nullptr);
        GI()->ApplyWindowViewportTransform(rv.get());
        GI()->SetFontPixelsPerInch(rv.get(), M()->PrnSad.ppiyDevice);
        M()->DrawPage(PageNo, PageNo, rv.get(), true, true, false);
        GI()->SetMapMode(rv.get(), rvMMText);
        GI()->DoneDrawing(rv, false);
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
    // The first row of each band of rows with dark ink inside the columns X0..X1, above row Y1.
    static std::vector<int> InkBands(const QImage& Img, int X0, int X1, int Y1) {
        std::vector<int> tops;
        bool inBand = false;
        for (int y = 0; y < Y1 && y < Img.height(); ++y) {
            bool ink = false;
            for (int x = X0; x < X1 && x < Img.width() && !ink; ++x) {
                const QRgb p = Img.pixel(x, y);
                ink = qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
            }
            if (ink && !inBand) tops.push_back(y);
            inBand = ink;
        }
        return tops;
    }

    std::unique_ptr<rvtest::TRVTestFormattedData> Src;
    std::vector<std::unique_ptr<rvtest::TRVTestFormattedData>> Sources;
    std::vector<std::unique_ptr<TRVFootnotePtblRVData>> Notes;
    std::unique_ptr<rvtest::TRVTestMainPrintControl> Ctrl;
    QImage Scratch;
    std::unique_ptr<fmx::TCanvas> ScratchCanvas;
};

TEST_F(PageLayoutRenderedTest, PagesWithHeaderFooterNotesAndBoxes) {
    Build();
    ASSERT_EQ(FormatAll(), 2);
    // 96 dpi: a 4 x 3 inch page is 384 x 288 pixels.
    for (Integer p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        const QImage img = DrawScaled(p, 384, 288);
        const QString name = QStringLiteral("layout_page%1.png").arg(p);
        Save(img, name);
        EXPECT_LT(DiffPerMille(img, name), 20);
    }
}

TEST_F(PageLayoutRenderedTest, LayoutDrawsTheSameAtEveryScale) {
    Build();
    ASSERT_EQ(FormatAll(), 2);
    // The body's text lines between the margins, on a 96-dpi image and on a page of 72 units
    // per inch: the bands of ink start at the same places after scaling.
    const QImage at96 = DrawScaled(1, 384, 288), at72 = DrawScaled(1, 288, 216);
    Save(at72, QStringLiteral("layout_page1_72.png"));
    // The header and the body lines: left of the text box and above it.
    const std::vector<int> a = InkBands(at96, 120, 230, 150), b = InkBands(at72, 90, 172, 112);
    ASSERT_GE(a.size(), 6u);  // the header and the lines of the first paragraph
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k] * 72.0 / 96.0, b[k], 1.5) << k;
    // And they stand where the layout at 600 dpi puts the lines: the first body line's ink
    // (band 1; band 0 is the header) lies inside the line's box, scaled to 96 dpi.
    const TRVDrawLineInfo* first = M()->DrawItems->Get(0);
    const double top = (first->Top - M()->GetPageShiftY(1, 1)) * 96.0 / 600.0;
    EXPECT_GE(a[1], std::floor(top));
    EXPECT_LE(a[1], top + first->Height * 96.0 / 600.0);
}

}  // namespace
