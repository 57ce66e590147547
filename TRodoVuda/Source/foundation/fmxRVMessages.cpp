#include "foundation/fmxRVMessages.h"

#include <atomic>

#include "rtl/Failures.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

// ---------------------------------------------------------------- TRVMessagingObject

void TRVMessagingObject::Assign(const rtl::TPersistent* Source) {
    if (const auto* src = dynamic_cast<const TRVMessagingObject*>(Source)) {
        Obj = src->Obj;
        Msg = src->Msg;
        UseTimer = src->UseTimer;
        return;
    }
    rtl::TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- TRVMessageTimer

TRVMessageTimer::TRVMessageTimer(TRVMessagingSystem* AQueue, std::unique_ptr<TRVMessagingObject> AMsgObj)
    : FQueue(AQueue), FMsgObj(std::move(AMsgObj)) {
    SetInterval(10);
    SetOnTimer([this](rtl::TObject* Sender) { ProcessTimer(Sender); });
    SetEnabled(true);
}

TRVMessageTimer::~TRVMessageTimer() = default;

void TRVMessageTimer::ProcessTimer(rtl::TObject*) {
    SetEnabled(false);
    // The queue holds pending timers so that shutdown can free them; this one leaves the list
    // now and is freed, with its message, when the delivery is over.
    std::unique_ptr<TRVMessageTimer> self = FQueue->TakeTimer(this);
    FQueue->DeliverQueued(*FMsgObj);
}

// ---------------------------------------------------------------- TRVMessagingSystem

RTL_STARTUP_CODE TRVMessagingSystem::TRVMessagingSystem() : FEvent(std::make_unique<rtl::TMainThreadQueue>()) {
    rtl::CheckMainThread("the message queue");
}

TRVMessagingSystem::~TRVMessagingSystem() {
    rtl::CheckMainThread("the message queue");
    FTerminated = true;
    std::vector<std::unique_ptr<TRVMessagingObject>> waiting;
    {
        std::lock_guard lock(FCritSect);
        // Drops the pass that may have been asked for; no post can queue another one meanwhile.
        FEvent.reset();
        waiting.swap(FMessages);
        FWindows.clear();
    }
    FTimers.clear();
    // `waiting` frees the messages (and their data objects) here, undelivered.
}

void TRVMessagingSystem::Start() {
    std::lock_guard lock(FCritSect);
    if (FStarted) return;
    FStarted = true;
    if (!FMessages.empty()) WakeLocked();
}

void TRVMessagingSystem::WakeLocked() {
    if (FWakePending || !FStarted || !FEvent) return;
    FWakePending = true;
    FEvent->Queue([this] { ProcessBatch(); });
}

void TRVMessagingSystem::PostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, intptr_t ALParam,
                                     bool UseTimer) {
    auto m = std::make_unique<TRVMessagingObject>();
    m->Obj = AObject;
    m->Msg.Msg = AMsg;
    m->Msg.WParam = AWParam;
    m->Msg.LParam = ALParam;
    m->UseTimer = UseTimer;
    std::lock_guard lock(FCritSect);
    FMessages.push_back(std::move(m));
    WakeLocked();
}

void TRVMessagingSystem::PostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam,
                                     std::unique_ptr<rtl::TObject> AData, bool UseTimer) {
    auto m = std::make_unique<TRVMessagingObject>();
    m->Obj = AObject;
    m->Msg.Msg = AMsg;
    m->Msg.WParam = AWParam;
    m->Msg.LParam = reinterpret_cast<intptr_t>(AData.get());
    m->Data = std::move(AData);
    m->UseTimer = UseTimer;
    std::lock_guard lock(FCritSect);
    FMessages.push_back(std::move(m));
    WakeLocked();
}

bool TRVMessagingSystem::RegisterMessageHandler(rtl::TObject* AObject, Cardinal AMsg, TRVMessageHandler AHandler) {
    std::lock_guard lock(FCritSect);
    auto& handlers = FWindows[AObject];
    if (!handlers.emplace(AMsg, std::move(AHandler)).second) throw rtl::EListError("Duplicates not allowed");
    return true;
}

void TRVMessagingSystem::UnRegister(rtl::TObject* AObject) {
    // The handlers and the dropped messages are freed outside the lock: destroying one may run
    // code that posts.
    std::unordered_map<Cardinal, TRVMessageHandler> removed;
    std::vector<std::unique_ptr<TRVMessagingObject>> dropped;
    {
        std::lock_guard lock(FCritSect);
        auto it = FWindows.find(AObject);
        if (it != FWindows.end()) {
            removed.swap(it->second);
            FWindows.erase(it);
        }
        // Dropped now rather than at delivery: by then another object may live at this address
        // and have registered the same number (a cell editor closed and a new one opened).
        auto keep = FMessages.begin();
        for (auto& m : FMessages)
            if (m->Obj == AObject)
                dropped.push_back(std::move(m));
            else
                *keep++ = std::move(m);
        FMessages.erase(keep, FMessages.end());
    }
    if (!AObject || !rtl::IsMainThread()) return;
    // Messages that left the queue already: a cleared target is never delivered.
    for (auto* batch : FDelivering)
        for (auto& m : *batch)
            if (m && m->Obj == AObject) m->Obj = nullptr;
    for (auto& t : FTimers)
        if (TRVMessagingObject* m = t->MessageObject(); m && m->Obj == AObject) m->Obj = nullptr;
}

bool TRVMessagingSystem::FindHandler(rtl::TObject* AObject, Cardinal AMsg, TRVMessageHandler& Handler) {
    std::lock_guard lock(FCritSect);
    auto obj = FWindows.find(AObject);
    if (obj == FWindows.end()) return false;
    auto h = obj->second.find(AMsg);
    if (h == obj->second.end() || !h->second) return false;
    // A copy: the handler may unregister its object while it runs.
    Handler = h->second;
    return true;
}

intptr_t TRVMessagingSystem::DeliverMessage(rtl::TObject* AObject, const TRVMessage& Message) {
    TRVMessageHandler handler;
    if (!FindHandler(AObject, Message.Msg, handler)) return 0;
    TRVMessage copy = Message;
    handler(copy);
    return copy.Result;
}

void TRVMessagingSystem::DeliverQueued(TRVMessagingObject& MsgObj) {
    TRVMessageHandler handler;
    if (!MsgObj.Obj) return;  // its target unregistered after the message left the queue
    if (!FindHandler(MsgObj.Obj, MsgObj.Msg.Msg, handler)) return;  // dropped; Data goes with MsgObj
    // From here the handler is responsible for the data object.
    MsgObj.Data.release();
    TRVMessage copy = MsgObj.Msg;
    try {
        handler(copy);
    } catch (...) {
        // Not passed on, so that the rest of the batch and later batches are still delivered.
        rtl::InputFailureOnly();
    }
}

void TRVMessagingSystem::ProcessBatch() {
    std::vector<std::unique_ptr<TRVMessagingObject>> batch;
    {
        std::lock_guard lock(FCritSect);
        FWakePending = false;
        batch.swap(FMessages);
    }
    if (FTerminated) return;
    DispatchMessages(batch);
}

void TRVMessagingSystem::DispatchMessages(std::vector<std::unique_ptr<TRVMessagingObject>>& Batch) {
    FDelivering.push_back(&Batch);
    struct TPop {
        std::vector<std::vector<std::unique_ptr<TRVMessagingObject>>*>& Stack;
        ~TPop() { Stack.pop_back(); }
    } pop{FDelivering};
    for (auto& m : Batch) {
        if (m->UseTimer)
            FTimers.push_back(std::make_unique<TRVMessageTimer>(this, std::move(m)));
        else
            DeliverQueued(*m);
    }
}

std::unique_ptr<TRVMessageTimer> TRVMessagingSystem::TakeTimer(TRVMessageTimer* Timer) {
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
        if (it->get() == Timer) {
            std::unique_ptr<TRVMessageTimer> t = std::move(*it);
            FTimers.erase(it);
            return t;
        }
    return nullptr;
}

Integer TRVMessagingSystem::PendingCount() const {
    std::lock_guard lock(FCritSect);
    return static_cast<Integer>(FMessages.size() + FTimers.size());
}

// ---------------------------------------------------------------- the global queue

namespace {
// Read by posting threads, written by start-up and shutdown on the UI thread.
std::atomic<TRVMessagingSystem*> gMessagingSystem{nullptr};
Integer gMessagingInitCount = 0;
}  // namespace

TRVMessagingSystem* RVMessagingSystem() { return gMessagingSystem.load(std::memory_order_acquire); }

void RVPostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, intptr_t ALParam, bool UseTimer) {
    if (TRVMessagingSystem* q = RVMessagingSystem()) q->PostMessage(AObject, AMsg, AWParam, ALParam, UseTimer);
}

void RVPostMessage(rtl::TObject* AObject, Cardinal AMsg, intptr_t AWParam, std::unique_ptr<rtl::TObject> AData,
                   bool UseTimer) {
    if (TRVMessagingSystem* q = RVMessagingSystem()) q->PostMessage(AObject, AMsg, AWParam, std::move(AData), UseTimer);
}

RTL_STARTUP_CODE void fmxRVMessagesInitialization() {
    rtl::CheckMainThread("the message queue");
    if (gMessagingInitCount++ != 0) return;
    auto q = std::make_unique<TRVMessagingSystem>();
    q->Start();
    gMessagingSystem.store(q.release(), std::memory_order_release);
}

RTL_STARTUP_CODE void fmxRVMessagesFinalization() {
    rtl::CheckMainThread("the message queue");
    if (gMessagingInitCount == 0 || --gMessagingInitCount != 0) return;
    std::unique_ptr<TRVMessagingSystem> q(gMessagingSystem.exchange(nullptr, std::memory_order_acq_rel));
}
