// Entry point of the application's tests: a QApplication on the offscreen platform (so the main
// window and the editor get their widgets), the engine started as the program starts it, then
// GoogleTest. A programming error that reaches a guard aborts instead of passing for bad input.
// A run in which an outside program was missing ends with rvtest::kSkipExitCode.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

#include "rtl/Failures.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestOutside.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rtl::SetUnexpectedErrorMode(rtl::uemAbort);
    QApplication app(argc, argv);
    rv_engine_init();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    rv_engine_fini();
    // A check whose outside program is missing did not run: the program is reported as skipped
    // (unless something failed), never as passed.
    if (rc == 0 && rvtest::MissingProgramCount() > 0) return rvtest::kSkipExitCode;
    return rc;
}
