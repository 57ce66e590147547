// The engine's asynchronous message queue: any code, on any thread, posts a message for a target
// object; the message is delivered later on the UI thread to the handler that the target
// registered for its number. Controls use it to act after the current event has been handled
// (after a mouse event, after an undo step, to close an in-place editor from its own event).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "fmx/Timer.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/MainThreadQueue.h"

// One message. The queue gives the numbers no meaning (the controls use 1034 to 1040, 1042 to
// 1045 and 1124). The parameters are pointer-sized: LParam may carry the address of an object
// made for the message (see RVMessageData).
struct TRVMessage {
    Cardinal Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

// A handler takes the message by reference and may set Result.
using TRVMessageHandler = std::function<void(TRVMessage& Message)>;

// One queued message and its target.
class TRVMessagingObject : public rtl::TPersistent {
public:
    String ClassName() const override { return u"TRVMessagingObject"; }
    // From another TRVMessagingObject: Obj, Msg and UseTimer (a data object stays with Source);
    // anything else as inherited.
    void Assign(const rtl::TPersistent* Source) override;

    rtl::TObject* Obj = nullptr;
    TRVMessage Msg;
    bool UseTimer = false;
    // The object whose address is Msg.LParam, when the message was posted with one: owned here
    // until a handler receives the message, freed with the message when it is dropped.
    std::unique_ptr<rtl::TObject> Data;
};

class TRVMessagingSystem;

// A one-shot 10 ms timer that delivers one message after the rest of its batch, then frees
// itself.
class TRVMessageTimer : public fmx::TTimer {
public:
    // CreateForMessage: takes the message, 10 ms, enabled.
    TRVMessageTimer(TRVMessagingSystem* AQueue, std::unique_ptr<TRVMessagingObject> AMsgObj);
    ~TRVMessageTimer() override;
    String ClassName() const override { return u"TRVMessageTimer"; }
    TRVMessagingObject* MessageObject() const { return FMsgObj.get(); }

private:
    void ProcessTimer(rtl::TObject* Sender);
    TRVMessagingSystem* FQueue;
    std::unique_ptr<TRVMessagingObject> FMsgObj;
};

// The queue. Messages posted before the queue next wakes form one batch, delivered on the UI
// thread in posting order; a message posted while a batch is delivered goes into the next one.
// The waking is a queued call into the UI thread's event loop (rtl::TMainThreadQueue) rather than
// a worker thread that hands batches over: the order and the rules are the same, and no thread
// has to be stopped at shutdown.
class TRVMessagingSystem : public rtl::TObject {
public:
    // Made suspended, on the UI thread: messages are collected but not delivered before Start.
    TRVMessagingSystem();
    // On the UI thread, never from a handler: stops delivering and frees every message still
    // waiting (in the queue, in a pending timer) undelivered, with its data object.
    ~TRVMessagingSystem() override;
    String ClassName() const override { return u"TRVMessagingSystem"; }

    void Start();
    // Any thread. The message is queued even when the target has no handler: lookups happen at
    // delivery. The second form carries a data object, whose address becomes LParam; the handler
    // that receives the message takes it over (RVMessageData), a dropped message frees it.
    void PostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, intptr_t ALParam, bool UseTimer);
    void PostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, std::unique_ptr<rtl::TObject> AData,
                     bool UseTimer);
    // Any thread. Registers AHandler for number AMsg of AObject; always true. A second handler for
    // the same number of the same object raises rtl::EListError "Duplicates not allowed".
    bool RegisterMessageHandler(rtl::TObject* AObject, Cardinal AMsg, TRVMessageHandler AHandler);
    // Any thread. Removes every handler of AObject and drops its messages still waiting: the
    // queued ones at once (with their data objects), and, when called on the UI thread, those of
    // the batch being delivered and of pending timers when their turn comes. So a message never
    // reaches an object made later at the same address. Controls call it in their destructors.
    void UnRegister(rtl::TObject* AObject);
    // Calls the handler of AObject for Message.Msg with a copy of Message and returns the copy's
    // Result; 0 and nothing called when there is no handler. The handler is looked up under the
    // lock and called outside it, so it may post, register and unregister. Exceptions of the
    // handler pass to the caller.
    intptr_t DeliverMessage(rtl::TObject* AObject, const TRVMessage& Message);

    // Messages waiting for delivery (posted, or held by a timer); for tests.
    Integer PendingCount() const;

private:
    friend class TRVMessageTimer;
    // Under FCritSect: asks the UI thread for one pass unless one is asked for already.
    void WakeLocked();
    // One pass on the UI thread: takes the batch under the lock, then dispatches it.
    void ProcessBatch();
    void DispatchMessages(std::vector<std::unique_ptr<TRVMessagingObject>>& Batch);
    // Delivers one queued message: its data object goes to the handler, or is freed with the
    // message when there is none. An exception of the handler is caught and dropped so that the
    // messages after it are still delivered.
    void DeliverQueued(TRVMessagingObject& MsgObj);
    bool FindHandler(rtl::TObject* AObject, Cardinal AMsg, TRVMessageHandler& Handler);
    std::unique_ptr<TRVMessageTimer> TakeTimer(TRVMessageTimer* Timer);

    mutable std::mutex FCritSect;  // guards FMessages, FWindows, FWakePending, FStarted, FEvent
    std::vector<std::unique_ptr<TRVMessagingObject>> FMessages;
    std::unordered_map<const rtl::TObject*, std::unordered_map<Cardinal, TRVMessageHandler>> FWindows;
    std::unique_ptr<rtl::TMainThreadQueue> FEvent;
    bool FWakePending = false;
    bool FStarted = false;
    bool FTerminated = false;  // UI thread only
    std::vector<std::unique_ptr<TRVMessageTimer>> FTimers;  // pending timers; UI thread only
    // The batches being delivered (more than one when a handler runs a nested event loop); UI
    // thread only.
    std::vector<std::vector<std::unique_ptr<TRVMessagingObject>>*> FDelivering;
};

// The object carried by a message posted with a data object, now owned by the caller (the
// handler that received the message); null for a message without one.
template <class T>
std::unique_ptr<T> RVMessageData(const TRVMessage& Message) {
    return std::unique_ptr<T>(static_cast<T*>(reinterpret_cast<rtl::TObject*>(Message.LParam)));
}

// The queue made by start-up; null before start-up and after shutdown.
TRVMessagingSystem* RVMessagingSystem();
// Posts through the queue made by start-up; without one (before start-up, after shutdown) the
// message is dropped and its data object freed.
void RVPostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, intptr_t ALParam, bool UseTimer);
void RVPostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, std::unique_ptr<rtl::TObject> AData,
                   bool UseTimer);

// Unit start-up and shutdown, on the UI thread: makes and starts the global queue, and frees it
// (pending messages are freed undelivered). Counted: only the first initialization and the
// matching last finalization act.
void fmxRVMessagesInitialization();
void fmxRVMessagesFinalization();
