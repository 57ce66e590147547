// The main window made in this process at the size of the program's window and laid out as the
// program lays it out, so that a test knows where the program shows its tool buttons and boxes.
// For the programs of this folder that link the window (tests/app/CMakeLists.txt).
#pragma once

#include <QApplication>
#include <QSize>
#include <QTemporaryDir>
#include <functional>

#include "MainForm.h"
#include "rtl/StringQt.h"

namespace rvuser {

// Makes the window at WindowSize, off the screen, and hands it to Read.
inline void WithWindowLaidOut(QSize WindowSize, const std::function<void(TForm1&)>& Read) {
    QTemporaryDir dir;
    TAppEnvironment env;
    env.ProgramFile = rtl::FromQString(dir.filePath(QStringLiteral("rvwriter")));
    env.ProgramDir = rtl::FromQString(dir.path());
    env.ConfigHome = rtl::FromQString(dir.path());
    env.SpellChecking = false;
    TForm1 form(env);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.resize(WindowSize);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Read(form);
    form.hide();
}

}  // namespace rvuser
