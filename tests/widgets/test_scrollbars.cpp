// The scroll bars inside a widget application: the platform's scroll bar widgets of a scroll box
// follow its framework bars (shown while there is something to scroll, thumb at the value and as
// long as the visible share), take their thickness from the viewport, and move the bars when the
// user drags the thumb, clicks the track or turns the wheel over them; the viewer and the editor
// format their documents for the viewport that the bars leave.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Bitmap.h"
#include "fmx/ControlsQt.h"
#include "fmx/GraphicsQt.h"
#include "fmx/ScrollBoxQt.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"

using fmx::orHorizontal;
using fmx::orVertical;

namespace {

void Pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A scroll box with one child control of a given size inside its content.
class TBox : public fmx::TCustomScrollBox {
public:
    TBox() { Child.SetParent(Content()); }
    ~TBox() override { Child.SetParent(nullptr); }
    fmx::TControl Child;
};

QStyleOptionSlider BarOption(const QScrollBar* Bar) {
    QStyleOptionSlider o;
    o.initFrom(Bar);
    o.subControls = QStyle::SC_All;
    o.orientation = Bar->orientation();
    if (o.orientation == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
    o.minimum = Bar->minimum();
    o.maximum = Bar->maximum();
    o.sliderPosition = Bar->sliderPosition();
    o.sliderValue = Bar->value();
    o.singleStep = Bar->singleStep();
    o.pageStep = Bar->pageStep();
    o.upsideDown = Bar->invertedAppearance();
    return o;
}

QRect BarPart(const QScrollBar* Bar, QStyle::SubControl Part) {
    const QStyleOptionSlider o = BarOption(Bar);
    return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, Part, Bar);
}

void Mouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
    QMouseEvent e(Type, QPointF(At), QPointF(W->mapToGlobal(At)), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        Buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &e);
}

void Wheel(QWidget* W, QPoint At, int AngleY) {
    QWheelEvent e(QPointF(At), QPointF(W->mapToGlobal(At)), QPoint(), QPoint(0, AngleY), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W, &e);
}

std::unique_ptr<TRVStyle> PlainStyle() {
    auto style = std::make_unique<TRVStyle>();
    if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
    if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    return style;
}

// A viewer of 400 x 300 shown in a window, with Lines paragraphs of text.
struct TViewerWindow {
    std::unique_ptr<TRVStyle> Style = PlainStyle();
    TRodoVuda Viewer;
    explicit TViewerWindow(int Lines) {
        Viewer.SetName(u"Viewer1");
        Viewer.SetBounds(0, 0, 400, 300);
        Viewer.SetStyle(Style.get());
        fmx::ShowInWindow(&Viewer, u"Scroll bars");
        for (int i = 0; i < Lines; ++i) Viewer.AddNL(u"Line " + rtl::IntToStr(i + 1) + u" of the document", 0, 0);
        Viewer.Format();
        Pump();
    }
};

int Round(float V) { return int(std::lround(V)); }

}  // namespace

// Which bars a box shows for the size of its content: a bar narrows the viewport by its thickness,
// which may call for the other bar.
TEST(WidgetScrollBars, ShownForTheContentAndTakeTheirRoom) {
    struct TCase {
        float ChildW, ChildH;
        bool V, H;
    };
    const TCase cases[] = {
        {150, 250, false, false},
        {150, 900, true, false},
        {500, 250, false, true},
        {500, 900, true, true},
        {195, 900, true, true},   // fits the box, but not beside the vertical bar
        {500, 295, true, true},   // fits the box, but not above the horizontal bar
        {200, 300, false, false}  // exactly the box
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.ChildW)) + " x " + std::to_string(int(c.ChildH)));
        TBox box;
        box.SetBounds(0, 0, 200, 300);
        box.Child.SetBounds(0, 0, c.ChildW, c.ChildH);
        box.Realign();
        QScrollBar* v = fmx::ScrollBarWidget(&box, orVertical);
        QScrollBar* h = fmx::ScrollBarWidget(&box, orHorizontal);
        ASSERT_TRUE(v && h);
        const float t = box.ScrollBarThickness();
        ASSERT_GT(t, 4.f);
        EXPECT_EQ(!v->isHidden(), c.V);
        EXPECT_EQ(!h->isHidden(), c.H);
        EXPECT_EQ(box.VScrollBar()->Visible(), c.V);
        EXPECT_EQ(box.HScrollBar()->Visible(), c.H);
        EXPECT_FLOAT_EQ(box.ClientWidth(), 200 - (c.V ? t : 0));
        EXPECT_FLOAT_EQ(box.ClientHeight(), 300 - (c.H ? t : 0));
        // The thumb's range is what can be scrolled; a page is the viewport.
        EXPECT_EQ(v->maximum(), Round(std::max(0.f, c.ChildH - box.ClientHeight())));
        EXPECT_EQ(v->pageStep(), Round(box.ClientHeight()));
        EXPECT_EQ(h->maximum(), Round(std::max(0.f, c.ChildW - box.ClientWidth())));
        EXPECT_EQ(h->pageStep(), Round(box.ClientWidth()));
        // At the right and bottom edges, beside each other's corner.
        if (c.V) {
            EXPECT_EQ(v->geometry(), QRect(200 - Round(t), 0, Round(t), Round(box.ClientHeight())));
        }
        if (c.H) {
            EXPECT_EQ(h->geometry(), QRect(0, 300 - Round(t), Round(box.ClientWidth()), Round(t)));
        }
    }
}

TEST(WidgetScrollBars, TheWidgetAndTheBarMoveEachOther) {
    TBox box;
    box.SetBounds(0, 0, 200, 300);
    box.Child.SetBounds(0, 0, 150, 900);
    box.Realign();
    QScrollBar* v = fmx::ScrollBarWidget(&box, orVertical);
    ASSERT_TRUE(v);
    box.SetViewportPosition({0, 250});
    EXPECT_EQ(v->value(), 250);
    v->setValue(400);  // as a drag of the thumb ends
    EXPECT_FLOAT_EQ(box.ViewportPosition().Y, 400);
    EXPECT_FLOAT_EQ(box.Content()->Top(), -400);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a click on the track below the thumb
    EXPECT_FLOAT_EQ(box.ViewportPosition().Y, 600);        // the end: 900 - 300
    // Smaller content pulls the value back, and the widget with it.
    box.Child.SetHeight(500);
    box.Realign();
    EXPECT_FLOAT_EQ(box.ViewportPosition().Y, 200);
    EXPECT_EQ(v->value(), 200);
    EXPECT_EQ(v->maximum(), 200);
    // Without scroll bars nothing is shown and the viewport is the whole box.
    box.SetShowScrollBars(false);
    EXPECT_TRUE(v->isHidden());
    EXPECT_FLOAT_EQ(box.ClientWidth(), 200);
    EXPECT_FLOAT_EQ(box.ViewportPosition().Y, 0);
}

// A document three windows long: the bar shows a third of it, its thumb follows scrolling, and
// the thumb, the track and the wheel scroll the document.
TEST(WidgetScrollBars, ViewerShowsTheDocumentsBar) {
    TViewerWindow w(80);
    TRodoVuda& viewer = w.Viewer;
    ASSERT_GE(viewer.DocumentHeight(), 3 * 300.f);
    QScrollBar* v = fmx::ScrollBarWidget(&viewer, orVertical);
    QScrollBar* h = fmx::ScrollBarWidget(&viewer, orHorizontal);
    ASSERT_TRUE(v && h);
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(h->isVisible());
    // The document is formatted for the viewport beside the bar.
    const float t = viewer.ScrollBarThickness();
    EXPECT_FLOAT_EQ(viewer.ClientWidth(), 400 - t);
    EXPECT_LE(viewer.AreaWidth(), viewer.ClientWidth() + 0.01f);
    EXPECT_EQ(v->maximum(), Round(viewer.VScrollMax()));
    EXPECT_EQ(v->pageStep(), 300);

    // The thumb is as long as the visible share of the groove.
    const QRect groove = BarPart(v, QStyle::SC_ScrollBarGroove);
    QRect thumb = BarPart(v, QStyle::SC_ScrollBarSlider);
    const double share = 300.0 / (v->maximum() + 300.0);
    EXPECT_NEAR(thumb.height(), groove.height() * share, 2.0);
    EXPECT_EQ(thumb.top(), groove.top());

    // ScrollToPosition moves the thumb.
    int scrolled = 0;
    viewer.SetOnVScrolled([&](rtl::TObject*) { ++scrolled; });
    viewer.ScrollToPosition(viewer.VScrollMax() / 2, false);
    EXPECT_EQ(v->value(), Round(viewer.VScrollPos()));
    thumb = BarPart(v, QStyle::SC_ScrollBarSlider);
    const double travel = groove.height() - thumb.height();
    EXPECT_NEAR(thumb.top() - groove.top(), travel / 2, 1.5);
    viewer.ScrollToPosition(0, false);
    thumb = BarPart(v, QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(thumb.top(), groove.top());

    // Dragging the thumb down by 40 pixels scrolls the document by 40 pixels' share of the range.
    scrolled = 0;
    const QPoint grab = thumb.center();
    Mouse(v, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    Mouse(v, QEvent::MouseMove, grab + QPoint(0, 20), Qt::LeftButton);
    Mouse(v, QEvent::MouseMove, grab + QPoint(0, 40), Qt::LeftButton);
    Mouse(v, QEvent::MouseButtonRelease, grab + QPoint(0, 40), Qt::NoButton);
    Pump();
    const double perPixel = v->maximum() / travel;
    EXPECT_NEAR(viewer.VScrollPos(), 40 * perPixel, perPixel + 1);
    EXPECT_GT(viewer.VScrollPos(), 0.f);
    EXPECT_FLOAT_EQ(viewer.Content()->Top(), -viewer.VScrollPos());
    EXPECT_GT(scrolled, 0);

    // A click on the track below the thumb scrolls a page.
    float before = viewer.VScrollPos();
    thumb = BarPart(v, QStyle::SC_ScrollBarSlider);
    const QPoint below(thumb.center().x(), thumb.bottom() + 10);
    Mouse(v, QEvent::MouseButtonPress, below, Qt::LeftButton);
    Mouse(v, QEvent::MouseButtonRelease, below, Qt::NoButton);
    Pump();
    EXPECT_FLOAT_EQ(viewer.VScrollPos(), std::min(viewer.VScrollMax(), before + 300));

    // The wheel over the bar and over the document scroll alike, and the thumb follows both.
    before = viewer.VScrollPos();
    Wheel(v, v->rect().center(), -120);
    const float byBar = viewer.VScrollPos() - before;
    EXPECT_GT(byBar, 0.f);
    before = viewer.VScrollPos();
    Wheel(fmx::ControlWidget(&viewer), QPoint(100, 100), -120);
    EXPECT_FLOAT_EQ(viewer.VScrollPos() - before, byBar);
    EXPECT_EQ(v->value(), Round(viewer.VScrollPos()));

    // The bar as it looks: saved for a person to see, and drawn in the bar's strip.
    Pump();
    std::unique_ptr<fmx::TBitmap> shot = viewer.MakeScreenshot();
    ASSERT_TRUE(shot);
    const QImage img = fmx::QtImage(*shot).copy();
    const QString outDir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/widgets");
    QDir().mkpath(outDir);
    img.save(outDir + "/viewer_scrollbar.png");
    const QRgb paper = img.pixel(200, 2);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        if (img.pixel(400 - Round(t) / 2, y) != paper) ++differing;
    EXPECT_GT(differing, 250) << "the bar's strip is painted by the bar";
}

TEST(WidgetScrollBars, ViewerShowsAHorizontalBarForAWideDocument) {
    std::unique_ptr<TRVStyle> style = PlainStyle();
    TRodoVuda viewer;
    viewer.SetBounds(0, 0, 400, 300);
    viewer.SetStyle(style.get());
    viewer.SetMinTextWidth(900);
    fmx::ShowInWindow(&viewer, u"Wide");
    viewer.AddNL(u"A short document that is wider than its window", 0, 0);
    viewer.Format();
    Pump();
    QScrollBar* v = fmx::ScrollBarWidget(&viewer, orVertical);
    QScrollBar* h = fmx::ScrollBarWidget(&viewer, orHorizontal);
    ASSERT_TRUE(v && h);
    EXPECT_FALSE(v->isVisible());
    EXPECT_TRUE(h->isVisible());
    EXPECT_FLOAT_EQ(viewer.ClientHeight(), 300 - viewer.ScrollBarThickness());
    EXPECT_EQ(h->maximum(), Round(viewer.HScrollMax()));
    EXPECT_GT(h->maximum(), 500);
    h->setValue(120);
    EXPECT_FLOAT_EQ(viewer.HScrollPos(), 120);
    EXPECT_FLOAT_EQ(viewer.Content()->Left(), -120);
}

// Text typed into an editor until it is longer than the window: the bar appears, the document is
// formatted again beside it, and the bar follows the caret to the end.
TEST(WidgetScrollBars, EditorShowsTheBarWhenTheTextOutgrowsTheWindow) {
    std::unique_ptr<TRVStyle> style = PlainStyle();
    TRodoVudaEdit edit;
    edit.SetBounds(0, 0, 400, 300);
    edit.SetStyle(style.get());
    fmx::ShowInWindow(&edit, u"Editor");
    edit.Format();
    edit.SetFocus();
    Pump();
    QScrollBar* v = fmx::ScrollBarWidget(&edit, orVertical);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isVisible());
    EXPECT_FLOAT_EQ(edit.ClientWidth(), 400);
    for (int i = 0; i < 40 && !v->isVisible(); ++i) {
        edit.InsertText(u"A line of text that the user typed and then another line\r\n");
        Pump();
    }
    ASSERT_TRUE(v->isVisible());
    for (int i = 0; i < 10; ++i) edit.InsertText(u"More text\r\n");
    Pump();
    EXPECT_FLOAT_EQ(edit.ClientWidth(), 400 - edit.ScrollBarThickness());
    EXPECT_LE(edit.AreaWidth(), edit.ClientWidth() + 0.01f);
    EXPECT_GT(edit.VScrollPos(), 0.f);
    EXPECT_EQ(v->value(), Round(edit.VScrollPos()));
    EXPECT_EQ(v->maximum(), Round(edit.VScrollMax()));
    // The bar drags the editor's document too.
    v->setValue(0);
    EXPECT_FLOAT_EQ(edit.VScrollPos(), 0);
    EXPECT_FLOAT_EQ(edit.Content()->Top(), 0);
}
