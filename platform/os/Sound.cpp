#include "os/Sound.h"

#include <QApplication>
#include <QGuiApplication>

#include <utility>

namespace os {

namespace {

TBeeper& CurrentBeeper() {
    static TBeeper Beeper;
    return Beeper;
}

void DesktopBeep() {
    // The platform plug-in plays the bell; it exists only once a GUI application runs.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace

TBeeper SetBeeper(TBeeper Beeper) { return std::exchange(CurrentBeeper(), std::move(Beeper)); }

void MessageBeep() {
    const TBeeper& Beeper = CurrentBeeper();
    if (Beeper)
        Beeper();
    else
        DesktopBeep();
}

}  // namespace os
