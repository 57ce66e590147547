// The page of a document control inside a widget application: with no colour of its own (the
// control's and the style sheet's Color are 0) the document shows the palette's base colour, the
// paper of a text area, not the window's colour around it; a colour of its own still wins.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "fmx/Bitmap.h"
#include "fmx/ControlsQt.h"
#include "fmx/GraphicsQt.h"
#include "layout/fmxRodoVuda.h"

namespace {

// The application's palette for the life of a test.
class TPaletteScope {
public:
    explicit TPaletteScope(const QPalette& P) : FSaved(QApplication::palette()) { QApplication::setPalette(P); }
    ~TPaletteScope() { QApplication::setPalette(FSaved); }

private:
    QPalette FSaved;
};

QPalette ThemePalette(QColor Window, QColor Base, QColor Text) {
    QPalette p = QApplication::palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, Window);
        p.setColor(g, QPalette::Base, Base);
        p.setColor(g, QPalette::Text, Text);
        p.setColor(g, QPalette::WindowText, Text);
    }
    return p;
}

}  // namespace

TEST(WidgetPageColour, AFreshDocumentIsThePalettesPaper) {
    struct TCase {
        const char* Name;
        QColor Window, Base, Text;
        TRVColor StyleColor;  // 0: none
        QRgb Expected;
    };
    const TCase cases[] = {
        {"light theme", QColor(0xEF, 0xEF, 0xEF), Qt::white, Qt::black, 0, qRgb(255, 255, 255)},
        {"dark theme", QColor(0x35, 0x35, 0x35), QColor(0x1E, 0x1E, 0x1E), Qt::white, 0, qRgb(0x1E, 0x1E, 0x1E)},
        {"a style sheet's colour", QColor(0xEF, 0xEF, 0xEF), Qt::white, Qt::black, 0xFFFFFFF0u, qRgb(255, 255, 0xF0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaletteScope palette(ThemePalette(c.Window, c.Base, c.Text));
        auto style = std::make_unique<TRVStyle>();
        if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
        if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
        style->SetColor(c.StyleColor);
        TRodoVuda viewer;
        viewer.SetBounds(0, 0, 200, 100);
        viewer.SetStyle(style.get());
        fmx::ShowInWindow(&viewer, u"Page");
        viewer.AddNL(u"Text", 0, 0);
        viewer.Format();
        QApplication::processEvents();
        QWidget* w = fmx::ControlWidget(&viewer);
        ASSERT_TRUE(w);
        // The text area's ink is the palette's text colour.
        EXPECT_EQ(w->foregroundRole(), QPalette::Text);
        std::unique_ptr<fmx::TBitmap> shot = viewer.MakeScreenshot();
        ASSERT_TRUE(shot);
        const QImage img = fmx::QtImage(*shot).copy();
        // Right of the short text and below it: only the page.
        for (QPoint p : {QPoint(150, 2), QPoint(190, 50), QPoint(10, 90)})
            EXPECT_EQ(img.pixel(p) & 0xFFFFFF, c.Expected & 0xFFFFFF) << p.x() << "," << p.y();
    }
}
