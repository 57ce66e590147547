#include "fmx/Timer.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>
#include <algorithm>
#include <unordered_map>

#include "rtl/Failures.h"

namespace fmx {

struct TTimerAccess {
    static void Fire(TTimer* Timer) { Timer->Fire(); }
};

namespace {

// All timers run on one receiver that outlives them, so a timer may be freed from inside its
// own OnTimer without deleting the Qt object whose event is being delivered.
class TTimerService : public QObject {
public:
    std::unordered_map<int, TTimer*> Timers;

protected:
    void timerEvent(QTimerEvent* Event) override {
        auto it = Timers.find(Event->timerId());
        if (it != Timers.end()) TTimerAccess::Fire(it->second);
    }
};

QPointer<TTimerService>& ServiceRef() {
    static QPointer<TTimerService> service;
    return service;
}

TTimerService* Service() {
    QPointer<TTimerService>& service = ServiceRef();
    if (!service) service = new TTimerService;
    // Freed with the application object (the service is made on first use, before or after it).
    if (!service->parent())
        if (QCoreApplication* app = QCoreApplication::instance()) service->setParent(app);
    return service;
}

}  // namespace

TTimer::~TTimer() {
    FEnabled = false;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (FInterval == Value) return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(rtl::TNotifyEvent Value) {
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (FTimerId != 0) {
        // Gone with the application object: its system timers went with it.
        if (TTimerService* service = ServiceRef()) {
            service->killTimer(FTimerId);
            service->Timers.erase(FTimerId);
        }
        FTimerId = 0;
    }
    if (FEnabled && FInterval > 0 && FOnTimer) {
        TTimerService* service = Service();
        FTimerId = service->startTimer(static_cast<int>(std::min<Cardinal>(FInterval, 0x7FFFFFFF)));
        if (FTimerId != 0) service->Timers[FTimerId] = this;
    }
}

void TTimer::Fire() {
    // A copy: the handler may free this timer, and with it FOnTimer.
    rtl::TNotifyEvent handler = FOnTimer;
    try {
        if (handler) handler(this);
    } catch (...) {
        // An exception must not leave an event handler of the event loop: it is reported.
        rtl::EventLoopError();
    }
}

}  // namespace fmx
