// The pointer shape of a control: the framework's numbers and the Qt shapes the widget shows.
#include <gtest/gtest.h>

#include "fmx/ControlsQt.h"
#include "fmx/Cursor.h"

using namespace fmx;

TEST(FmxCursor, FrameworkNumbersMapToQtShapes) {
    struct Case {
        TCursor cursor;
        Qt::CursorShape shape;
    };
    // crNo and crNoDrop share one Qt shape, so the mapping cannot be reversed. The last two rows
    // pass bare numbers, 11 and -5, and expect the arrow: a number without a shape of its own
    // falls back instead of failing.
    const Case cases[] = {
        {crArrow, Qt::ArrowCursor},             {crIBeam, Qt::IBeamCursor},        {crCross, Qt::CrossCursor},
        {crHandPoint, Qt::PointingHandCursor},  {crSizeWE, Qt::SizeHorCursor},     {crSizeNS, Qt::SizeVerCursor},
        {crSizeNWSE, Qt::SizeFDiagCursor},      {crSizeNESW, Qt::SizeBDiagCursor}, {crNone, Qt::BlankCursor},
        {crNo, Qt::ForbiddenCursor},            {crNoDrop, Qt::ForbiddenCursor},   {crSizeAll, Qt::SizeAllCursor},
        {crHourGlass, Qt::WaitCursor},          {crDrag, Qt::DragCopyCursor},      {crHelp, Qt::WhatsThisCursor},
        {11, Qt::ArrowCursor},                  {-5, Qt::ArrowCursor},
    };
    for (const Case& c : cases) EXPECT_EQ(QtCursorShape(c.cursor), c.shape) << c.cursor;
}

// A new control starts at crDefault, and that value is stored like the others: it reads back as
// crDefault, not as the shape it leads to.
TEST(FmxCursor, TheControlKeepsItsCursor) {
    TControl control;
    EXPECT_EQ(control.Cursor(), crDefault);
    control.SetCursor(crIBeam);
    EXPECT_EQ(control.Cursor(), crIBeam);
    control.SetCursor(crDefault);
    EXPECT_EQ(control.Cursor(), crDefault);
}
