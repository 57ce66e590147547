// Start-up of the Qt application for fuzz targets that use fonts, images or painters. libFuzzer
// calls LLVMFuzzerInitialize once before the first input; a target that needs Qt defines it as
//     extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartQt(argc, argv); }
// The replay driver of CTest calls it the same way. It also turns on the layout check after every
// formatting pass (layout/fmxRVLayoutCheck.h), so that a broken layout is a crash.
// A target that loads documents starts the engine as the program does (RVFuzzStartEngine): the
// item kinds (tables, notes, fields), the HTML and Markdown loaders, the graphic handler and the
// reader defaults are registered by the engine's start-up, not by the readers themselves.
#pragma once

#include <QGuiApplication>
#include <cstdlib>

#include "layout/fmxRVLayoutCheck.h"
#include "startup/fmxRVStartup.h"

inline int RVFuzzStartQt(int* /*argc*/, char*** /*argv*/) {
    // Every formatting pass is checked; a violation aborts.
    RVSetLayoutCheck(true);
    if (QGuiApplication::instance()) return 0;
    // No display: Qt's offscreen platform, unless the caller chose another one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process (held by a static pointer, so no leak is reported).
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

// Qt, then the engine's start-up (once; it lasts as long as the process, like the program's).
inline int RVFuzzStartEngine(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    rv_engine_init();
    return 0;
}
