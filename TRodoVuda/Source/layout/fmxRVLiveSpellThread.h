// The live-spelling thread as the viewer control sees it.
//
// A root viewer control owns one live-spelling thread for its document tree; the control and the
// editor start, pause, redirect and finish it through the operations below. The class that does
// the work (TRVWordEnumThread, spelling/fmxRVWordEnumThread.h) implements them; the control
// makes its thread through the factory RVWordEnumThreadClass, which the engine's start-up sets
// (row 18). Without a factory no control spells live.
#pragma once

#include <functional>
#include <memory>

#include "document/fmxCRVData.h"
#include "rtl/Threads.h"

class TCustomRodoVuda;

class TRVCustomWordEnumThread : public rtl::TThread {
public:
    // Created suspended.
    TRVCustomWordEnumThread() : rtl::TThread(true) {}

    // ---- operations of the UI thread (the class that implements them says how)
    // Binds the thread to ARodoVuda and restarts at the first item of its root document.
    virtual void Reset(TCustomRodoVuda* ARodoVuda) = 0;
    // Asks the thread to pause; ResetNexts drops the pending position; unless IgnoreDelayed is
    // false while the thread waits after an edit, waits until it has paused.
    virtual void Pause(bool ResetNexts, bool IgnoreDelayed) = 0;
    // Asks a running thread to pause without waiting for it (the change gate of typing).
    virtual void RequestPause() = 0;
    // Applies the pending position, lets the thread wait for the end of the edits, then
    // DoContinueCheck.
    virtual void ContinueCheck() = 0;
    // Sets the thread running, starting or waking it.
    virtual void DoContinueCheck() = 0;
    // Applies the pending position, nothing else.
    virtual void ContinueCheckWithoutResuming() = 0;
    // Asks the thread to end and waits until it has.
    virtual void Finish() = 0;
    // Records a restart position unless an earlier one in the same document is pending.
    virtual void LaterSetBackTo(TCustomRVData* RVData, Integer ItemNo, Integer Offs) = 0;
    // When HasModifiedWord: the item is checked again from its start.
    virtual void SetBackToCurItem(TCustomRVData* RVData, Integer ItemNo) = 0;
    // RVData is going away.
    virtual void RemoveRVData(TCustomRVData* RVData) = 0;
    // The item lies at or before the checking position.
    virtual bool IsChecked(TCustomRVData* RVData, Integer ItemNo) = 0;
    // Typing changed an item the walk has not reached: the walk goes on from there.
    virtual void ForgetResume() = 0;

    // ---- public flags (UI thread)
    // An edit touched a word of an item already checked, not yet checked again.
    bool HasModifiedWord = false;
    // Check again only the words of the current item that carry no mark.
    bool CheckUnchecked = false;
};

// The factory of the live-spelling thread that root viewer controls create (null: none is made).
using TRVWordEnumThreadFactory = std::unique_ptr<TRVCustomWordEnumThread> (*)();
extern TRVWordEnumThreadFactory RVWordEnumThreadClass;

// Told on the UI thread when a control's live spelling stops for good, its document left
// unchecked (the system refused the thread, or its walk ran out of memory), with the reason in
// words ("not enough memory"): the application says so. Without a handler the reason is written
// to the standard error.
using TRVLiveSpellingStoppedHandler = std::function<void(TCustomRodoVuda* Control, const String& Reason)>;
extern TRVLiveSpellingStoppedHandler RVLiveSpellingStoppedHandler;
// Tells the handler (or the standard error) that Control's live spelling stopped.
void RVReportLiveSpellingStopped(TCustomRodoVuda* Control, const String& Reason);
