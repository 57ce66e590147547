#include "rtl/MainThreadQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include "rtl/Failures.h"

namespace rtl {

// The calls are queued invocations on a private receiver that lives on the UI thread: Qt runs
// queued invocations of one receiver in posting order, and deleting the receiver removes the
// ones still waiting.
struct TMainThreadQueue::TImpl {
    QObject Receiver;
};

TMainThreadQueue::TMainThreadQueue() : FImpl(std::make_unique<TImpl>()) {
    if (const QCoreApplication* app = QCoreApplication::instance())
        if (FImpl->Receiver.thread() != app->thread()) FImpl->Receiver.moveToThread(app->thread());
}

TMainThreadQueue::~TMainThreadQueue() = default;

void TMainThreadQueue::Queue(std::function<void()> Fn) {
    QMetaObject::invokeMethod(
        &FImpl->Receiver,
        [Fn = std::move(Fn)] {
            try {
                Fn();
            } catch (...) {
                // An exception must not leave an event handler of the event loop: it is reported.
                EventLoopError();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace rtl
