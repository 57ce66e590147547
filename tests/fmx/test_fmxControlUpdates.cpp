// Suspended painting of a control: BeginUpdate and EndUpdate nest, the widget's updates are off
// in between and on again after the outermost EndUpdate.
#include <gtest/gtest.h>

#include <QWidget>

#include "fmx/Controls.h"
#include "fmx/ControlsQt.h"

using namespace fmx;

TEST(FmxControlUpdates, BeginAndEndUpdateNest) {
    TControl control;
    QWidget* w = ControlWidget(&control);
    auto widgetUpdates = [w] { return !w || w->updatesEnabled(); };
    EXPECT_FALSE(control.IsUpdating());
    control.BeginUpdate();
    control.BeginUpdate();
    EXPECT_TRUE(control.IsUpdating());
    if (w) EXPECT_FALSE(w->updatesEnabled());
    control.EndUpdate();
    EXPECT_TRUE(control.IsUpdating());
    if (w) EXPECT_FALSE(w->updatesEnabled());
    control.EndUpdate();
    EXPECT_FALSE(control.IsUpdating());
    EXPECT_TRUE(widgetUpdates());
    // An EndUpdate without its BeginUpdate changes nothing.
    control.EndUpdate();
    EXPECT_FALSE(control.IsUpdating());
    control.BeginUpdate();
    EXPECT_TRUE(control.IsUpdating());
    control.EndUpdate();
    EXPECT_TRUE(widgetUpdates());
}
