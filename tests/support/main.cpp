// Test entry point shared by every test program: a QGuiApplication on the offscreen platform
// (so fonts, images and painters work without a display), the layout check after every
// formatting pass (a violation fails the running test), then GoogleTest. A programming error
// that reaches a reader's or entry point's guard aborts the test program instead of passing for a
// rejected input (rtl/Failures.h).
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <cstdlib>

#include "layout/fmxRVLayoutCheck.h"
#include "rtl/Failures.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rtl::SetUnexpectedErrorMode(rtl::uemAbort);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RVSetLayoutCheck(true);
    RVSetLayoutCheckHandler([](const std::string& Message) { ADD_FAILURE() << Message; });
    return RUN_ALL_TESTS();
}
