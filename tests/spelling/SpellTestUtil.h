// Helpers of the live-spelling tests: a thread-safe word list that answers the spelling check,
// the dump of an item tree's misspelling marks, and waiting for the thread.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVItem.h"
#include "layout/fmxRodoVuda.h"
#include "spelling/fmxRVWordEnumThread.h"
#include "support/RVTestEventLoop.h"

namespace spelltest {

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The words the spelling check calls misspelt. The check runs on the live-spelling thread: the
// list is locked, and the words asked are counted.
class TMisspelt {
public:
    explicit TMisspelt(std::set<std::u16string> Words) : FWords(std::move(Words)) {}
    bool Check(const std::u16string& Word) {
        std::lock_guard<std::mutex> lock(FLock);
        ++FAsked;
        return FWords.count(Word) > 0;
    }
    void Set(std::set<std::u16string> Words) {
        std::lock_guard<std::mutex> lock(FLock);
        FWords = std::move(Words);
    }
    int Asked() {
        std::lock_guard<std::mutex> lock(FLock);
        return FAsked;
    }
    // A handler of the root events over this list.
    auto Handler() {
        return [this](const TRVUnicodeString& AWord, Integer, bool& Misspelled) { Misspelled = Check(AWord); };
    }

private:
    std::mutex FLock;
    std::set<std::u16string> FWords;
    int FAsked = 0;
};

// The misspelling marks of Data's items: "item:word" for each, in item and mark order.
inline std::string Marks(TCustomRVData* Data) {
    std::string r;
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (!item->WordPaintList) continue;
        const TRVUnicodeString& text = Data->GetItemTextW(i);
        for (Integer k = 0; k < item->WordPaintList->Count(); ++k) {
            TRVWordPainter* wp = item->WordPaintList->GetItem(k);
            if (!wp->IsMisspelling()) continue;
            if (!r.empty()) r += ' ';
            r += std::to_string(i) + ":";
            if (wp->StartOffs >= 1 && wp->StartOffs - 1 + wp->Length <= static_cast<Integer>(text.size()))
                r += Narrow(text.substr(static_cast<size_t>(wp->StartOffs - 1), static_cast<size_t>(wp->Length)));
            else
                r += "?" + std::to_string(wp->StartOffs) + "+" + std::to_string(wp->Length);
        }
    }
    return r;
}

// Live spelling for the span of a test: the thread class that the engine's start-up registers
// (the test programs do not run the start-up); the factory found before comes back afterwards.
class TThreadClassScope {
public:
    TThreadClassScope() : FSaved(RVWordEnumThreadClass) { RVRegisterWordEnumThreadClass(); }
    ~TThreadClassScope() { RVWordEnumThreadClass = FSaved; }
    TThreadClassScope(const TThreadClassScope&) = delete;
    TThreadClassScope& operator=(const TThreadClassScope&) = delete;

private:
    TRVWordEnumThreadFactory FSaved;
};

// Waits (running the event loop) until the control's thread has checked the whole document and
// paused itself; false after the time limit.
inline bool WaitChecked(TCustomRodoVuda* Control, int TimeoutMs = 10000) {
    return rvtest::PumpUntil(
        [Control] {
            TRVWordEnumThread* t = RVWordEnumThreadOf(Control);
            return t && t->GetStatus() == TRVWordEnumThread::rvtsPaused && !t->IsDelaying();
        },
        TimeoutMs);
}

// Waits (running the event loop) until the thread has paused after a pause request. Pause waits
// for that itself unless the thread is left in the idle class (a program without the privilege
// to raise it), and then the thread pauses at its next step.
inline bool WaitPaused(TRVWordEnumThread* T, int TimeoutMs = 10000) {
    return rvtest::PumpUntil([T] { return T->GetStatus() == TRVWordEnumThread::rvtsPaused; }, TimeoutMs);
}

// Waits until the marks of Data read Expected; the last reading is returned for the message.
inline std::string WaitMarks(TCustomRVData* Data, const std::string& Expected, int TimeoutMs = 10000) {
    rvtest::PumpUntil([&] { return Marks(Data) == Expected; }, TimeoutMs);
    return Marks(Data);
}

}  // namespace spelltest
