// The live-spelling thread of a viewer control.
//
// TRVWordEnumThread walks the words of a control's whole document tree (sub-documents
// included), asks whether each word is misspelt and records every misspelling on its text item
// as a word painter (TRVWordMisspellPainter), which painting draws as a dotted underline.
//
// Threads. The thread runs beside the UI thread but never touches a document, an item or a
// style sheet itself: the walk (its position, the item text, the word boundaries, the marks) is
// done on the UI thread, in calls the thread makes through Synchronize. One round of the thread:
//   1. TakeWords (UI thread): from the walk position, pass over items without words, and copy
//      the next words of one text item together with its style number and the spelling handler
//      and service of the root events; when they end the item, the words of whole text items
//      after it follow in the same batch (the walk itself stays at the first item);
//   2. the thread checks the copied words itself (TRVDataRootEvents::IsWordMisspelled on a
//      private root-events object that holds the copies), stopping early when it is asked to
//      pause or finish;
//   3. SyncAddMisspelling (UI thread): when the walk was not moved meanwhile (a generation
//      number that every repositioning increases) and the item is still the same object with the
//      same text, the misspelt words get their marks and are repainted, and the walk moves on,
//      item by item of the batch up to the first that changed (the walk takes it again).
// So every field of the walk is read and written on the UI thread only; the thread and the UI
// thread share only the status word and the two delay flags (atomics). Pause and Finish wait on
// the UI thread for the thread to answer, running its synchronised calls every 10 ms meanwhile
// (rtl::CheckSynchronize), so the two never wait for each other.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "layout/fmxRVLiveSpellThread.h"

class TCustomRodoVuda;

// The status word of the thread, changed only by interlocked operations.
struct TRVThreadWorkingStatus {
    std::atomic<int32_t> Value{0};
};

class TRVWordEnumThread : public TRVCustomWordEnumThread {
public:
    // Status word values.
    static constexpr int32_t rvtsRunning = 0, rvtsPauseRequested = 1, rvtsPaused = 2, rvtsFinishRequested = 3,
                             rvtsFinished = 4;

    // Suspended, at the lowest priority, with a wake-up event that is not signalled.
    TRVWordEnumThread();
    // Finishes the thread when that was not done (UI thread), then waits for it to end.
    ~TRVWordEnumThread() override;

    // ---- operations of the UI thread
    // Binds the thread to ARodoVuda (null: nothing to do) and restarts at the first item of its
    // root document, with no pending restart position and both public flags off. Called while
    // the thread is paused or not started.
    void Reset(TCustomRodoVuda* ARodoVuda) override;
    // Asks the thread to pause (only while it runs). ResetNexts drops the pending position and
    // clears the marks of the item being checked. Unless the thread is waiting after an edit and
    // IgnoreDelayed is false, waits until it has paused.
    void Pause(bool ResetNexts, bool IgnoreDelayed) override;
    // Asks a running thread to pause without waiting for it (the change gate of typing): the
    // walk is moved (its generation changes), so whatever the thread is checking meanwhile is
    // dropped when it comes back, and the walk takes the current item again from its start. The
    // thread touches no document, so the edit need not wait.
    void RequestPause() override;
    // Applies the pending position, marks the thread as delayed by an edit (it waits until 50 ms
    // pass without one), then DoContinueCheck.
    void ContinueCheck() override;
    // Sets the thread running, starts it when suspended and wakes it when paused.
    void DoContinueCheck() override;
    // Applies the pending position, nothing else.
    void ContinueCheckWithoutResuming() override;
    // Asks the thread to end and waits until its loop has ended (nothing when it has ended).
    void Finish() override;
    // Records a restart position unless an earlier one in the same document is pending.
    void LaterSetBackTo(TCustomRVData* RVData, Integer ItemNo, Integer Offs) override;
    // When HasModifiedWord: the item is checked again from its start (see the .cpp).
    void SetBackToCurItem(TCustomRVData* RVData, Integer ItemNo) override;
    // RVData is going away: when it is the document being checked, the next repositioning
    // restarts from a safe place.
    void RemoveRVData(TCustomRVData* RVData) override;
    // The item lies at or before the checking position.
    bool IsChecked(TCustomRVData* RVData, Integer ItemNo) override;
    // Typing changed an item the walk has not reached: the walk must pass over every item up to
    // there, so it does not go back to where a keystroke sent it from.
    void ForgetResume() override {
        FResumeRVData = nullptr;
        FResumeItemNo = -1;
    }

    // The status word (interlocked compare-exchange of 0 with 0; interlocked exchange).
    int32_t GetStatus();
    void SetStatus(int32_t Value);

    // ---- public flags (UI thread): HasModifiedWord and CheckUnchecked, in the base.

    // ---- for tests: the walk position (UI thread)
    TCustomRVData* CurrentRVData() const { return CurRVData; }
    Integer CurrentItemNo() const { return CurItemNo; }
    TCustomRVData* PendingRVData() const { return NextRVData; }
    Integer PendingItemNo() const { return NextItemNo; }
    Integer PendingOffs() const { return NextOffs; }
    bool IsDelaying() const { return Delaying.load(); }

    // The next word of Text from the 0-based position Pos: WordOffs is 1-based, WordLen its
    // length; Pos moves past it. Delimiters are those of RVData (IsDelimiterW) and "&";
    // apostrophes (U+0027, U+0092, U+2019) belong to a word only between two word characters.
    // With SkipMarked, a word whose first character is covered by a misspelling mark of Item is
    // passed over. False at the end of Text.
    static bool GetNextWord(TCustomRVData* RVData, const TRVUnicodeString& Text, size_t& Pos, Integer& WordOffs,
        Integer& WordLen, const TCustomRVItemInfo* Item = nullptr, bool SkipMarked = false);

protected:
    void Execute() override;

private:
    // One word taken for checking, and the answer.
    struct TRVCheckedWord {
        Integer Offs = 0, Len = 0;
        TRVUnicodeString Text;
        bool Misspelled = false;
    };
    // The words of one text item taken on the UI thread. The item's text is not copied (a
    // paragraph may be megabytes long and a batch holds a few hundred of its words): only its
    // length and the part the words were taken from, with the characters around it that decide
    // where a word ends, which tell whether the words still stand where they were taken.
    struct TRVItemWords {
        TCustomRVData* RVData = nullptr;
        Integer ItemNo = -1;
        const TCustomRVItemInfo* Item = nullptr;
        Integer StyleNo = -1;
        // The length of the item's text when the words were taken, and its characters from
        // SpanStart on that the words were read from (one before the scan's start, two after its
        // end).
        size_t TextSize = 0;
        size_t SpanStart = 0;
        TRVUnicodeString Span;
        // The scan position after the last word taken; AtEnd: no word follows in the item.
        size_t EndPos = 0;
        bool AtEnd = false;
        std::vector<TRVCheckedWord> Words;
        // Appends the word of Len units at Offs (counted from 1) of Text, to be checked.
        void AddWord(const TRVUnicodeString& Text, Integer Offs, Integer Len) {
            Words.push_back({Offs, Len, Text.substr(static_cast<size_t>(Offs - 1), static_cast<size_t>(Len)), false});
        }
        // Keeps what tells Text again: its length and its characters around From .. EndPos.
        void KeepSpan(const TRVUnicodeString& Text, size_t From) {
            TextSize = Text.size();
            SpanStart = From > 0 ? std::min(From - 1, Text.size()) : 0;
            Span = Text.substr(SpanStart, std::min(EndPos + 2, Text.size()) - SpanStart);
        }
        // Text holds the words where they were taken (the same length, the same characters
        // around them).
        bool SameSpan(const TRVUnicodeString& Text) const {
            return Text.size() == TextSize && Text.compare(SpanStart, Span.size(), Span) == 0;
        }
    };
    // The words taken in one synchronised call, with what checking them needs: those of the
    // walk's current item, and when they end that item, the words of whole text items after it
    // (the walk stays at the first item until the answers come).
    struct TRVWordBatch {
        bool Valid = false;
        uint64_t Generation = 0;
        std::vector<TRVItemWords> Items;
        std::function<void(const TRVUnicodeString& AWord, Integer StyleNo, bool& Misspelled)> Handler;
        std::shared_ptr<fmx::IFMXSpellCheckerService> Service;
        size_t WordCount() const {
            size_t n = 0;
            for (const TRVItemWords& i : Items) n += i.Words.size();
            return n;
        }
    };

    // UI thread: the next words to check (Valid false when there is nothing to do now).
    void TakeWords(TRVWordBatch& Batch);
    // UI thread: whole text items after the current one, while Batch has room (see the .cpp).
    void TakeFollowingItems(TRVWordBatch& Batch);
    // UI thread: the marks of the first Checked words of Batch, then the walk moves on.
    void SyncAddMisspelling(const TRVWordBatch& Batch, size_t Checked);
    // UI thread: the marks of the first Checked words of an item after the first of a batch,
    // which the walk has reached; false when the walk stops there.
    bool AddFollowingItem(const TRVItemWords& Words, size_t Checked, bool& Repaint);
    // UI thread: the first and last draw items of a word of item ItemNo of the current document
    // (-1, -1 when there are none).
    void GetWordDrawItems(Integer ItemNo, Integer WordOffs, Integer WordLen, Integer& FirstDrawItem,
        Integer& LastDrawItem);
    // UI thread: moves the walk from an item without words to check (false at the end of the
    // root document, where the thread pauses itself).
    bool MoveToNextItem();
    // UI thread: starts the scan of the current item from its start (its old marks go unless
    // only unmarked words are checked again).
    void StartItemScan();
    // UI thread: the scan of the current item goes on over Text, its text now.
    void StartScanOf(const TRVUnicodeString& Text);
    void ApplyNextPosition();
    // Compares the walk position with (RVData, ItemNo): positive when the item lies before it.
    Integer CompareWithCurrent(TCustomRVData* RVData, Integer ItemNo);
    TCustomRVItemInfo* CurrentItem() const;
    // Lets the UI thread serve synchronised calls until Done answers true.
    template <class F>
    void WaitServing(F Done);

    TRVThreadWorkingStatus FThreadWorkingStatus;
    rtl::TEvent FWakeUpEvent;
    Integer NextItemNo = -1, NextOffs = -1;
    // The scan of the current item: the position in its text (which the walk reads where the
    // item keeps it, on the UI thread), and the length and a hash of the text the scan began on
    // (the hash taken with the first words, CurTextHashKnown). The item is marked as checked only
    // when its text is still that one: a text changed by other means than the editor's edits
    // (which move the walk) is checked again from its start.
    size_t CurTextPos = 0;
    size_t CurTextSize = 0;
    size_t CurTextHash = 0;
    bool CurTextHashKnown = false;
    TCustomRodoVuda* FRodoVuda = nullptr;
    Integer CurItemNo = 0;
    bool CurItemCheckStarted = false;
    TCustomRVData* NextRVData = nullptr;
    TCustomRVData* CurRVData = nullptr;
    bool FForceSetBack = false;
    std::atomic<bool> Delaying{false};
    std::atomic<bool> EditedWhileDelayed{false};
    // Increased whenever the UI thread moves or resets the walk; a batch taken before is stale.
    uint64_t FGeneration = 0;
    // UI thread: the wake-up of a paused thread that ContinueCheck left to the event loop (set
    // while it is pending), and the token that tells a queued wake-up whether the thread still
    // exists.
    bool FWakeQueued = false;
    // UI thread: where the walk was when a keystroke sent it back to the typed item (null:
    // nowhere). The items between were checked, and only typed items changed since (any other
    // change, and typing ahead of the walk, forget it), so once the typed item is checked the
    // walk goes on from there instead of passing over every checked item again. FTyping: the
    // change under way came through the change gate of typing.
    TCustomRVData* FResumeRVData = nullptr;
    Integer FResumeItemNo = -1;
    bool FTyping = false;
    // The walk leaves the item it has checked: to the next item, or back where it was.
    void LeaveCheckedItem();
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    // What the thread copies to queue a call that runs only while this object exists (FAlive is
    // the UI thread's and goes first in the destructor).
    const std::weak_ptr<bool> FAliveToken{FAlive};
    // Starts the thread when it has not started; false when the system refused it (the
    // application is told once, FStartRefusedReported).
    bool StartChecking();
    bool FStartRefusedReported = false;
    // Queues the report to the UI thread that the walk has stopped for good (Reason in words).
    void ReportStopped(const String& Reason);
    // The thread's own root events: IsWordMisspelled over the handler and service copied with
    // a batch (only the thread touches it).
    TRVDataRootEvents FCheckEvents;
};

// The control's live-spelling thread as this class (null when it has none or one of another
// class): what tests and benchmarks that watch the thread's status use.
TRVWordEnumThread* RVWordEnumThreadOf(const TCustomRodoVuda* Control);

// Start-up (row 18): root viewer controls make their live-spelling thread as a
// TRVWordEnumThread (RVWordEnumThreadClass); the finalization takes the factory back when it is
// still this one.
void RVRegisterWordEnumThreadClass();
void RVUnregisterWordEnumThreadClass();
