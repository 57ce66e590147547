// The word processor's entry point. The main window is not built yet: for now the program
// starts the engine (after the application object, which the engine's timers and deferred
// calls need), reports that the window is missing, and shuts the engine down again.
#include <QApplication>
#include <cstdio>

#include "startup/fmxRVStartup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rv_engine_init();
    std::fprintf(stderr, "The main window is not built yet; the document engine is in progress.\n");
    rv_engine_fini();
    return 0;
}
