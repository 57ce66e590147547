// Test entry point shared by every test program: a QGuiApplication on the offscreen platform
// (so fonts, images and painters work without a display), the layout check after every
// formatting pass (a violation fails the running test), then GoogleTest. A programming error
// that reaches a reader's or entry point's guard aborts the test program instead of passing for a
// rejected input (rtl/Failures.h). A run in which an outside program was missing ends with
// rvtest::kSkipExitCode (support/RVTestOutside.h).
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "layout/fmxRVLayoutCheck.h"
#include "rtl/Failures.h"
#include "support/RVTestOutside.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rtl::SetUnexpectedErrorMode(rtl::uemAbort);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RVSetLayoutCheck(true);
    RVSetLayoutCheckHandler([](const std::string& Message) { ADD_FAILURE() << Message; });
    const int result = RUN_ALL_TESTS();
    // A check whose outside program is missing did not run: the program is reported as skipped
    // (unless something failed), never as passed.
    if (result == 0 && rvtest::MissingProgramCount() > 0) {
        std::fprintf(stderr, "%d outside program(s) missing: checks skipped\n", rvtest::MissingProgramCount());
        return rvtest::kSkipExitCode;
    }
    return result;
}
