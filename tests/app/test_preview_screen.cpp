// The print preview window as it is shown: the window is shown on the offscreen platform and what
// it has painted is read back from its backing store (what a screen would show, not a fresh
// rendering), after choices made through the zoom box's own list and its text field. Each zoom
// draws the page at its size; nothing of the page shows in the corner between the scroll bars.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "AppTestUtil.h"
#include "PreviewFrm.h"
#include "fmx/Printer.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPrintPreview.h"

using namespace apptest;

namespace {

// The document printed into a PDF file by Qt: a real printer's page and resolution.
struct TPreviewPdfPrinter {
    QTemporaryDir Dir;
    std::unique_ptr<fmx::TPrinter> Printer;
    TPreviewPdfPrinter() {
        Printer = fmx::CreateQtPdfPrinter(U16(Dir.path().toStdString() + "/out.pdf"));
        fmx::TPrinter::SetPrinter(Printer.get());
    }
    ~TPreviewPdfPrinter() { fmx::TPrinter::SetPrinter(nullptr); }
};

void PreviewSettle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// What the window shows now, as its backing store holds it.
QImage PreviewShown(QWidget& Window) {
    PreviewSettle();
    return Window.screen()->grabWindow(Window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The preview control's widget rectangle in the window.
QRect PreviewControlRect(TfrmPreview& P) {
    QWidget* w = fmx::ControlWidget(&P.RVPrintPreview1());
    return w ? QRect(w->mapTo(&P, QPoint(0, 0)), w->size()) : QRect();
}

// The width of white paper shown on the widest of a few rows across the page (text on a row
// only shortens it).
int PreviewPaperWidth(const QImage& Shot, const QRect& Control, const fmx::TRectF& Page) {
    int widest = 0;
    const int top = Control.top() + std::max(0, int(std::ceil(Page.Top)));
    const int bottom = Control.top() + std::min(Control.height(), int(std::floor(Page.Bottom)));
    for (int y = top + 2; y < bottom - 2; y += 3) {
        int first = -1, last = -1;
        for (int x = Control.left(); x <= Control.right(); ++x)
            if (Shot.pixel(x, y) == qRgb(255, 255, 255)) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) widest = std::max(widest, last - first + 1);
    }
    return widest;
}

// The page's width that the control's client area shows at the present zoom.
int PreviewExpectedPaperWidth(TfrmPreview& P) {
    TRVPrintPreview& c = P.RVPrintPreview1();
    const fmx::TRectF r = c.GetPageRect(false);
    const float left = std::max(0.f, r.Left), right = std::min(c.ClientWidth(), r.Right);
    return int(std::lround(right - left));
}

void PreviewChooseItem(TfrmPreview& P, const QString& Item) {
    QComboBox* box = P.cmbZoom();
    const int index = box->findText(Item);
    ASSERT_GE(index, 0) << Item.toStdString();
    box->showPopup();
    PreviewSettle();
    QAbstractItemView* view = box->view();
    const QRect cell = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    PreviewSettle();
}

void PreviewTypeZoom(TfrmPreview& P, const QString& Text) {
    QLineEdit* edit = P.cmbZoom()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, Text);
    QTest::keyClick(edit, Qt::Key_Return);
    PreviewSettle();
}

// A document of several pages with text on each.
void PreviewDocument(TForm1& Form) {
    TRodoVudaEdit& e = Form.Editor();
    e.Clear();
    for (int i = 1; i <= 160; ++i)
        e.AddNL(U16("Line " + std::to_string(i) + " of the document shown in the preview window."), 0, 0);
    e.Format();
}

}  // namespace

// Every item of the zoom box and typed percentages draw the page at the zoom named, the small
// ones (where the page fits in the window before and after) included.
TEST(PreviewScreen, EachZoomDrawsThePageAtItsSize) {
    TPreviewPdfPrinter printer;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    PreviewDocument(form);
    bool ran = false;
    fx.Dialogs->OnPreview = [&](TfrmPreview& p) {
        ran = true;
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        const struct {
            const char* Text;
            bool Typed;
            TRVZoomMode Mode;
            float Percent;  // custom mode only
        } cases[] = {
            {"20%", false, rvzmCustom, 20},
            {"50%", false, rvzmCustom, 50},
            {"30%", true, rvzmCustom, 30},
            {"20%", false, rvzmCustom, 20},
            {"Full page", false, rvzmFullPage, 0},
            {"30", true, rvzmCustom, 30},
            {"250", true, rvzmCustom, 250},
            {"Page width", false, rvzmPageWidth, 0},
            {"20%", false, rvzmCustom, 20},
            {"100%", false, rvzmCustom, 100},
            {"25%", true, rvzmCustom, 25},
            {"10", true, rvzmCustom, 10},
            {"50", true, rvzmCustom, 50},
            {"150%", false, rvzmCustom, 150},
            {"20%", false, rvzmCustom, 20},
            // A click on the page zooms to 100 %; the item chosen last is then typed.
            {"20%", true, rvzmCustom, 20},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Typed ? "typed " : "chosen ") + c.Text);
            if (c.Typed && p.RVPrintPreview1().ZoomMode() == rvzmCustom && c.Percent == p.RVPrintPreview1().ZoomPercent())
                p.RVPrintPreview1().ZoomAtPoint(10, 10, 100);
            if (c.Typed)
                PreviewTypeZoom(p, QString::fromUtf8(c.Text));
            else
                PreviewChooseItem(p, QString::fromUtf8(c.Text));
            EXPECT_EQ(p.RVPrintPreview1().ZoomMode(), c.Mode);
            if (c.Mode == rvzmCustom) {
                EXPECT_NEAR(p.RVPrintPreview1().ZoomPercent(), c.Percent, 0.01);
            }
            const QImage shot = PreviewShown(p);
            const int shown = PreviewPaperWidth(shot, PreviewControlRect(p), p.RVPrintPreview1().GetPageRect(false));
            EXPECT_NEAR(shown, PreviewExpectedPaperWidth(p), 3);
        }
    };
    form.Action("actPrintPreview")->trigger();
    EXPECT_TRUE(ran);
}

// Where both scroll bars are shown, the square between them shows the window's own colour, never
// a piece of the page, at every zoom and scroll position.
TEST(PreviewScreen, NothingOfThePageBetweenTheScrollBars) {
    TPreviewPdfPrinter printer;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    PreviewDocument(form);
    bool ran = false;
    fx.Dialogs->OnPreview = [&](TfrmPreview& p) {
        ran = true;
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        TRVPrintPreview& c = p.RVPrintPreview1();
        int checked = 0;
        for (int zoom : {150, 200, 300, 500}) {
            p.cmbZoomChange(U16(std::to_string(zoom) + "%"));
            for (float at : {0.f, 0.5f, 1.f}) {
                SCOPED_TRACE("zoom " + std::to_string(zoom) + ", scrolled to " + std::to_string(at));
                c.SetHScrollPos(c.HScrollMax() * at);
                c.SetVScrollPos(c.VScrollMax() * at);
                if (c.ClientWidth() >= c.Width() || c.ClientHeight() >= c.Height()) continue;  // not both bars
                const QImage shot = PreviewShown(p);
                const QRect control = PreviewControlRect(p);
                const QRect corner(control.left() + int(std::lround(c.ClientWidth())),
                    control.top() + int(std::lround(c.ClientHeight())), int(c.ScrollBarThickness()),
                    int(c.ScrollBarThickness()));
                const QRgb window = p.palette().color(QPalette::Window).rgb() | 0xFF000000u;
                int others = 0;
                for (int y = corner.top(); y <= corner.bottom(); ++y)
                    for (int x = corner.left(); x <= corner.right(); ++x)
                        if ((shot.pixel(x, y) | 0xFF000000u) != window) ++others;
                EXPECT_EQ(others, 0) << "corner " << corner.x() << "," << corner.y();
                ++checked;
            }
        }
        EXPECT_GE(checked, 6);
    };
    form.Action("actPrintPreview")->trigger();
    EXPECT_TRUE(ran);
}
