// The editor's caret inside a widget application's window: hosted in a widget (as the main
// window hosts its editor), focused and typed into, the caret is drawn where the text goes in its
// own colour, also after the window gave every one of its widgets a palette (a theme).
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ControlsQt.h"

namespace {

// The caret's widget: a shown widget below Host at the caret's place and size.
QWidget* CaretShapeWidget(QWidget* Host, const fmx::TCaret& Caret) {
    QWidget* editor = fmx::ControlWidget(Caret.Parent());
    if (!editor) return nullptr;
    const QRect want(qRound(Caret.ShownPos().X), qRound(Caret.ShownPos().Y), std::max(1, qRound(Caret.Size().cx)),
        std::max(1, qRound(Caret.Size().cy)));
    for (QWidget* w : Host->findChildren<QWidget*>())
        if (w->parentWidget() == editor && w->geometry() == want && !w->isHidden()) return w;
    return nullptr;
}

}  // namespace

TEST(WidgetCaret, DrawnInItsColourInAHostedEditor) {
    auto style = std::make_unique<TRVStyle>();
    if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
    if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    style->TextStyles()->GetItem(0)->SetSize(14);
    QWidget window;
    window.resize(400, 200);
    QWidget* host = new QWidget(&window);
    host->setGeometry(0, 0, 400, 200);
    TRodoVudaEdit edit;
    edit.SetStyle(style.get());
    ASSERT_TRUE(fmx::HostControlInWidget(&edit, host));
    window.show();
    QApplication::setActiveWindow(&window);
    edit.Format();
    edit.SetFocus();
    for (bool themed : {false, true}) {
        SCOPED_TRACE(themed ? "after a palette over every widget" : "as made");
        if (themed) {
            // What a window's theme does: one palette for every widget it holds.
            QPalette p = window.palette();
            p.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
            p.setColor(QPalette::Base, Qt::white);
            for (QWidget* w : window.findChildren<QWidget*>()) w->setPalette(p);
        }
        edit.InsertText(themed ? u" more" : u"Hello");
        QApplication::processEvents();
        TRVCaret* caret = edit.Caret();
        ASSERT_NE(caret, nullptr);
        ASSERT_TRUE(caret->Shown());
        EXPECT_GT(caret->Pos().X, 20.f);
        QWidget* shape = CaretShapeWidget(host, *caret);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->palette().color(QPalette::Window).rgba(), QColor::fromRgba(caret->Color()).rgba());
        // The caret's column in the host's picture carries its colour.
        const QImage img = host->grab().toImage();
        const QPoint at = shape->mapTo(host, QPoint(0, shape->height() / 2));
        ASSERT_TRUE(img.rect().contains(at));
        EXPECT_LT(qGray(img.pixel(at)), 80) << std::hex << img.pixel(at);
    }
    edit.SetModified(false);
}
