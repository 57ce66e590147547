#include "rtl/MainThreadQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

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
                // Dropped: an exception must not leave an event handler of the event loop.
            }
        },
        Qt::QueuedConnection);
}

}  // namespace rtl
