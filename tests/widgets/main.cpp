// Entry point of the widget tests: a QApplication (so that controls get their widgets) on the
// offscreen platform, the engine's message queue, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

#include "foundation/fmxRVMessages.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    fmxRVMessagesInitialization();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    fmxRVMessagesFinalization();
    return rc;
}
