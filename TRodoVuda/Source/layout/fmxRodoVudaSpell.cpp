// Live spelling of the viewer control: the control owns the live-spelling thread of its root
// document (layout/fmxRVLiveSpellThread.h; made by the factory RVWordEnumThreadClass, which the
// engine's start-up sets), starts and stops it, clears and validates marks, and keeps the marks
// in step while the editor changes text.
#include "layout/fmxRodoVuda.h"

#include "layout/fmxRVRVData.h"
#include "layout/fmxRVLiveSpellThread.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"

#include <cstdio>

namespace {

// Every item of Data's tree.
void ForEachItem(TCustomRVData* Data, const std::function<void(TCustomRVData*, Integer)>& Fn) {
    if (!Data) return;
    Integer unused = 0;
    // The callback hands Fn just the document and item number. The remaining arguments are ignored
    // and left unchanged, so Fn has no way to pass anything back through the walk.
    Data->EnumItems(
        [&Fn](TCustomRVData* RVData, Integer ItemNo, Integer&, const String&, bool&) { Fn(RVData, ItemNo); }, unused,
        String());
}

}  // namespace

// While this is null, StartLiveSpelling creates no thread and returns before touching the marks.
TRVWordEnumThreadFactory RVWordEnumThreadClass = nullptr;
TRVLiveSpellingStoppedHandler RVLiveSpellingStoppedHandler;

// An assigned handler replaces the stderr message; it does not add to it.
void RVReportLiveSpellingStopped(TCustomRodoVuda* Control, const String& Reason) {
    if (RVLiveSpellingStoppedHandler) {
        RVLiveSpellingStoppedHandler(Control, Reason);
        return;
    }
    std::fprintf(stderr, "Live spelling stopped: %s\n", rtl::UTF8Encode(Reason).c_str());
}

// Goes up to the absolute root document and takes the thread of the control that holds it, so a
// call on a control with a nested document reaches the root's thread and not its own
// FWordEnumThread. Null when the root has no such control or no thread is running, which callers
// must check.
TRVCustomWordEnumThread* TCustomRodoVuda::GetRootWordEnumThread() {
    if (!RVData) return nullptr;
    TCustomRVData* root = RVData->GetAbsoluteRootData();
    auto* owner = dynamic_cast<TCustomRodoVuda*>(root ? root->GetParentControl() : nullptr);
    return owner ? owner->FWordEnumThread.get() : nullptr;
}

void TCustomRodoVuda::ClearAllLiveSpellingResults() {
    ForEachItem(RVData.get(), [](TCustomRVData* Data, Integer ItemNo) { Data->GetItem(ItemNo)->ClearLiveSpellingResult(); });
}

// Restarts checking from a clean state: old marks are cleared and the thread is reset before it
// continues. Does nothing unless this is the root control with a style sheet and its events can
// check spelling.
void TCustomRodoVuda::StartLiveSpelling() {
    if (!IsRootControl() || !Style() || !RVData) return;
    TRVDataRootEvents* events = RootEvents();
    if (!events || !events->CanCheckSpelling()) return;
    // A thread that already exists is paused and reused; the factory is called just for the first
    // start or after DestroyWordEnumThread.
    if (FWordEnumThread)
        FWordEnumThread->Pause(true, true);
    else
        FWordEnumThread = RVWordEnumThreadClass ? RVWordEnumThreadClass() : nullptr;
    if (!FWordEnumThread) return;
    ClearAllLiveSpellingResults();
    FWordEnumThread->Reset(this);
    FWordEnumThread->SetPriority(rtl::tpLowest);
    FWordEnumThread->DoContinueCheck();
}

// Finish and the release have separate try blocks, so a failure in Finish still lets the pointer
// be reset, and no exception leaves this noexcept method.
void TCustomRodoVuda::DestroyWordEnumThread() noexcept {
    if (!FWordEnumThread) return;
    try {
        FWordEnumThread->Finish();
    } catch (...) {
        rtl::UnexpectedError();
    }
    try {
        FWordEnumThread.reset();
    } catch (...) {
        rtl::UnexpectedError();
        // The thread object is gone with the pointer in any case.
    }
}

// The thread goes first, so it cannot add marks while they are being cleared. Without a thread the
// marks are left as they are.
void TCustomRodoVuda::ClearLiveSpellingResults() {
    if (!FWordEnumThread) return;
    DestroyWordEnumThread();
    try {
        ClearAllLiveSpellingResults();
        if (!Destroying()) FullInvalidate();
    } catch (...) {
        rtl::UnexpectedError();
    }
}

// Repaints once after the whole walk, and only if at least one item reported a change.
void TCustomRodoVuda::LiveSpellingValidateWord(const TRVUnicodeString& AWord) {
    bool changed = false;
    ForEachItem(RVData.get(), [&](TCustomRVData* Data, Integer ItemNo) {
        if (Data->GetItem(ItemNo)->ValidateMisspelledWord(Data->GetItemTextW(ItemNo), AWord)) changed = true;
    });
    if (changed) FullInvalidate();
}

void TCustomRodoVuda::SetSpellingCheckEvent(TRVSpellingCheckEvent Event) {
    TRVDataRootEvents* events = RootEvents();
    if (!events) return;
    // An empty Event must clear the handler: wrapped in the lambda it would count as assigned in
    // IsSpellingCheckEventAssigned and fail when called.
    if (!Event) {
        events->OnSpellingCheck = nullptr;
        return;
    }
    events->OnSpellingCheck = [this, Event](const TRVUnicodeString& AWord, Integer StyleNo, bool& Misspelled) {
        Event(this, AWord, StyleNo, Misspelled);
    };
}

bool TCustomRodoVuda::IsSpellingCheckEventAssigned() {
    TRVDataRootEvents* events = RootEvents();
    return events && static_cast<bool>(events->OnSpellingCheck);
}

// Unlike StartLiveSpelling, keeps the existing marks and does not reset the thread.
void TCustomRodoVuda::ResumeLiveSpelling() {
    if (!FWordEnumThread) return;
    FWordEnumThread->Pause(false, false);
    FWordEnumThread->ContinueCheck();
}

void TCustomRodoVuda::LaterSetBackLiveSpellingTo(TCustomRVData* ARVData, Integer ItemNo, Integer Offs) {
    if (TRVCustomWordEnumThread* t = GetRootWordEnumThread(); t && ARVData) t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, Offs);
}

void TCustomRodoVuda::RemoveRVDataFromLiveSpelling(TCustomRVData* ARVData) {
    if (TRVCustomWordEnumThread* t = GetRootWordEnumThread()) t->RemoveRVData(ARVData);
}

// Call after the character is in the item, since the item's current text is passed on with Index.
// ItemNo must exist: with 3 items, 0 to 2 are accepted and 3 is ignored.
void TCustomRodoVuda::AdjustLiveSpellingOnKeyPress(TCustomRVData* ARVData, Integer ItemNo, Integer Index, Char ch) {
    TRVCustomWordEnumThread* t = GetRootWordEnumThread();
    if (!t || !ARVData) return;
    TCustomRVData* data = ARVData->GetRVData();
    if (ItemNo < 0 || ItemNo >= data->ItemCount()) return;
    if (!t->IsChecked(ARVData, ItemNo)) {
        // Ahead of the walk: its marks stay until the walk gets there and checks it again from
        // its start (an item checked before a keystroke sent the walk back would otherwise be
        // passed over as checked, its typed words never checked).
        data->GetItem(ItemNo)->ItemState.Exclude(rvisSpellChecked);
        t->ForgetResume();
        return;
    }
    // True queues the item for a recheck from offset 0. False only records a modified word, which
    // waits for LiveSpellingCheckCurrentItem.
    if (data->GetItem(ItemNo)->AdjustWordPaintersOnInsert(Index, data->GetItemTextW(ItemNo), ch, ARVData)) {
        t->HasModifiedWord = false;
        t->CheckUnchecked = true;
        t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, 0);
    } else {
        t->HasModifiedWord = true;
    }
}

void TCustomRodoVuda::AdjustLiveSpellingOnDelete(TCustomRVData* ARVData, Integer ItemNo, Integer Index, Integer Count) {
    TRVCustomWordEnumThread* t = GetRootWordEnumThread();
    if (!t || !ARVData) return;
    if (ItemNo < 0 || ItemNo >= ARVData->ItemCount()) return;
    if (!t->IsChecked(ARVData->GetSourceRVData(), ItemNo)) {
        // Ahead of the walk: as for typing.
        ARVData->GetItem(ItemNo)->ItemState.Exclude(rvisSpellChecked);
        t->ForgetResume();
        return;
    }
    // Same two outcomes as for typing: an immediate request to recheck the item, or a modified
    // word left pending.
    if (ARVData->GetItem(ItemNo)->AdjustWordPaintersOnDelete(Index, Count)) {
        t->HasModifiedWord = false;
        t->CheckUnchecked = true;
        t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, 0);
    } else {
        t->HasModifiedWord = true;
    }
}

// Rechecks the item whose edit left HasModifiedWord set. The flag is cleared here, so repeated
// calls do nothing until another edit sets it.
void TCustomRodoVuda::LiveSpellingCheckCurrentItem(TCustomRVData* ARVData, Integer ItemNo) {
    TRVCustomWordEnumThread* t = GetRootWordEnumThread();
    if (!t || !t->HasModifiedWord || !ARVData || ItemNo < 0) return;
    // The thread is paused while its flags and position change, and continues only once all are
    // set.
    t->Pause(true, false);
    t->HasModifiedWord = false;
    t->CheckUnchecked = true;
    t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, 0);
    t->ContinueCheck();
}
