// Live spelling of the viewer control: when a thread is made, the marks it records, restarting,
// clearing, validating a word, and the restart positions the editing hooks record.
#include "SpellTestUtil.h"
#include "layout/RootDataTestUtil.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestNicePrivilege.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace spelltest;

namespace {

// Threads made by the test factory of TheThreadComesFromTheRegisteredFactory.
int gLiveSpellThreadsMade = 0;

class LiveSpellingViewerTest : public rootdatatest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        while (Style->TextStyles()->Count() < 3) Style->TextStyles()->Add();
    }
    void TearDown() override {
        // The thread goes before the word list its handler reads.
        if (V) V->ClearLiveSpellingResults();
        ViewerTest::TearDown();
    }
    // Paragraphs of text in style 0, formatted.
    void Build(std::initializer_list<const char16_t*> Paras, Integer StyleNo = 0) {
        for (const char16_t* p : Paras) V->AddNL(p, StyleNo, 0);
        V->Format();
    }
    void Start() {
        V->RootEvents()->OnSpellingCheck = Words.Handler();
        V->StartLiveSpelling();
    }
    TMisspelt Words{{u"helo", u"wrld", u"cant"}};
    TThreadClassScope ThreadClass;
};

}  // namespace

TEST_F(LiveSpellingViewerTest, NoThreadWithoutHandlerStyleSheetOrRootRole) {
    Build({u"helo wrld"});
    V->StartLiveSpelling();  // neither a handler nor a service
    EXPECT_EQ(V->WordEnumThread(), nullptr);

    V->RootEvents()->OnSpellingCheck = Words.Handler();
    V->Flags.Exclude(rvflRoot);
    V->StartLiveSpelling();
    EXPECT_EQ(V->WordEnumThread(), nullptr) << "not a root control";
    V->Flags.Include(rvflRoot);

    V->SetStyle(nullptr);
    V->StartLiveSpelling();
    EXPECT_EQ(V->WordEnumThread(), nullptr) << "no style sheet";
}

// The control makes its thread through the registered factory: with none, no thread is made and
// nothing is marked; a factory of the application makes the thread the control then drives.
TEST_F(LiveSpellingViewerTest, TheThreadComesFromTheRegisteredFactory) {
    Build({u"helo world, wrld"});
    RVWordEnumThreadClass = nullptr;
    Start();
    EXPECT_EQ(V->WordEnumThread(), nullptr);
    EXPECT_EQ(Marks(D()), "");

    gLiveSpellThreadsMade = 0;
    RVWordEnumThreadClass = []() -> std::unique_ptr<TRVCustomWordEnumThread> {
        ++gLiveSpellThreadsMade;
        return std::make_unique<TRVWordEnumThread>();
    };
    Start();
    EXPECT_EQ(gLiveSpellThreadsMade, 1);
    ASSERT_NE(RVWordEnumThreadOf(V.get()), nullptr);
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(Marks(D()), "0:helo 0:wrld");
    Start();  // a second start reuses the thread
    EXPECT_EQ(gLiveSpellThreadsMade, 1);
}

TEST_F(LiveSpellingViewerTest, MisspeltWordsOfEveryItemGetMarks) {
    Build({u"helo world, wrld", u"fine text", u"cant\x2019t can\x2019t wrld\x2019"});
    Start();
    ASSERT_NE(V->WordEnumThread(), nullptr);
    ASSERT_TRUE(WaitChecked(V.get()));
    // "can't" written with U+2019 is one word; a trailing apostrophe is not part of a word.
    EXPECT_EQ(Marks(D()), "0:helo 0:wrld 2:wrld");
    for (Integer i = 0; i < D()->ItemCount(); ++i)
        EXPECT_TRUE(D()->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
}

TEST_F(LiveSpellingViewerTest, SpellingServiceAnswersWithoutHandler) {
    struct TService : fmx::IFMXSpellCheckerService {
        std::vector<String> CheckSpelling(const String& Word) override {
            return Word == u"wrld" ? std::vector<String>{u"world"} : std::vector<String>{};
        }
    };
    Build({u"helo wrld"});
    V->RootEvents()->SpellService = std::make_shared<TService>();
    V->StartLiveSpelling();
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(Marks(D()), "0:wrld");
}

TEST_F(LiveSpellingViewerTest, AddressesAndSymbolTextAreNeverMarked) {
    Style->TextStyles()->GetItem(1)->SetJump(true);
    Style->TextStyles()->GetItem(2)->SetCharset(2);
    V->AddNL(u"http://helo.wrld", 1, 0);
    V->AddNL(u"helo", 1, 0);  // hypertext that is no address is checked
    V->AddNL(u"helo wrld", 2, 0);
    V->Format();
    D()->GetItem(0)->AddMisspelling(1, 4);  // an old mark goes too
    D()->GetItem(2)->AddMisspelling(1, 4);
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(Marks(D()), "1:helo");
}

TEST_F(LiveSpellingViewerTest, SecondStartReusesTheThreadAndChecksAgainFromTheStart) {
    Build({u"helo wrld", u"ok"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* first = RVWordEnumThreadOf(V.get());
    EXPECT_EQ(Marks(D()), "0:helo 0:wrld");

    Words.Set({u"ok"});
    V->StartLiveSpelling();
    EXPECT_EQ(V->WordEnumThread(), first);
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(Marks(D()), "1:ok");
}

TEST_F(LiveSpellingViewerTest, ClearLiveSpellingResultsFreesTheThreadAndRemovesMarks) {
    Build({u"helo wrld"});
    V->ClearLiveSpellingResults();  // no thread: nothing happens
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    const int repaints = V->Repaints;
    EXPECT_NO_THROW(V->ClearLiveSpellingResults());
    EXPECT_EQ(V->WordEnumThread(), nullptr);
    EXPECT_EQ(Marks(D()), "");
    EXPECT_GT(V->Repaints, repaints);

    // Finishing a thread that is still walking a long document.
    V->Clear();
    for (int i = 0; i < 300; ++i) V->AddNL(u"helo wrld helo wrld helo wrld", 0, 0);
    V->Format();
    Start();
    EXPECT_NO_THROW(V->ClearLiveSpellingResults());
    EXPECT_EQ(V->WordEnumThread(), nullptr);
    EXPECT_EQ(Marks(D()), "");
}

TEST_F(LiveSpellingViewerTest, ClearAndLoadStopLiveSpelling) {
    Build({u"helo wrld"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    V->Clear();
    EXPECT_EQ(V->WordEnumThread(), nullptr);

    Build({u"helo wrld"});
    Start();
    ASSERT_NE(V->WordEnumThread(), nullptr);
    rtl::TMemoryStream stream;
    ASSERT_TRUE(V->SaveRVFToStream(&stream, false));
    stream.SetPosition(0);
    ASSERT_TRUE(V->LoadRVFFromStream(&stream));
    EXPECT_EQ(V->WordEnumThread(), nullptr);
    EXPECT_EQ(Marks(D()), "");
}

TEST_F(LiveSpellingViewerTest, ValidatingAWordRemovesItsMarksAndRepaintsOnlyThen) {
    Build({u"helo wrld", u"wrld"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    int repaints = V->Repaints;
    V->LiveSpellingValidateWord(u"nowhere");
    EXPECT_EQ(V->Repaints, repaints);
    EXPECT_EQ(Marks(D()), "0:helo 0:wrld 1:wrld");

    V->LiveSpellingValidateWord(u"wrld");
    EXPECT_GT(V->Repaints, repaints);
    EXPECT_EQ(Marks(D()), "0:helo");
}

TEST_F(LiveSpellingViewerTest, SpellingCheckEventThroughTheInterface) {
    Build({u"helo wrld"});
    IRVLiveSpell* spell = V.get();
    EXPECT_FALSE(spell->IsSpellingCheckEventAssigned());
    std::mutex lock;
    std::set<TCustomRodoVuda*> senders;
    spell->SetSpellingCheckEvent([&](TCustomRodoVuda* Sender, const TRVUnicodeString& AWord, Integer StyleNo,
                                     bool& Misspelled) {
        std::lock_guard<std::mutex> g(lock);
        senders.insert(Sender);
        Misspelled = AWord == u"wrld" && StyleNo == 0;
    });
    EXPECT_TRUE(spell->IsSpellingCheckEventAssigned());
    spell->StartLiveSpelling();
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(Marks(D()), "0:wrld");
    spell->ClearLiveSpellingResults();
    EXPECT_EQ(senders, (std::set<TCustomRodoVuda*>{V.get()}));
    spell->SetSpellingCheckEvent(nullptr);
    EXPECT_FALSE(spell->IsSpellingCheckEventAssigned());
}

// ---------------------------------------------------------------- restart positions

TEST_F(LiveSpellingViewerTest, TypingInsideACheckedMarkedWordRestartsAtTheItemStart) {
    Build({u"helo world", u"wrld"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    // "hel|o": the mark of the word goes, and the thread is to check the item's unmarked
    // words again from its start.
    V->AdjustLiveSpellingOnKeyPress(D(), 0, 4, u'l');
    EXPECT_EQ(Marks(D()), "1:wrld");
    EXPECT_EQ(t->PendingRVData(), D());
    EXPECT_EQ(t->PendingItemNo(), 0);
    EXPECT_EQ(t->PendingOffs(), 0);
    EXPECT_TRUE(t->CheckUnchecked);
    EXPECT_FALSE(t->HasModifiedWord);
}

TEST_F(LiveSpellingViewerTest, TypingInsideAnUnmarkedWordOnlySetsHasModifiedWord) {
    Build({u"helo world", u"wrld"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    V->AdjustLiveSpellingOnKeyPress(D(), 0, 8, u'x');  // "wo|rld": no mark there
    EXPECT_TRUE(t->HasModifiedWord);
    EXPECT_EQ(t->PendingItemNo(), -1);
    EXPECT_EQ(Marks(D()), "0:helo 1:wrld");
}

TEST_F(LiveSpellingViewerTest, EditsAheadOfTheThreadChangeNothing) {
    Build({u"helo", u"wrld"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    t->Reset(V.get());  // paused at the first item again
    EXPECT_TRUE(t->IsChecked(D(), 0));
    EXPECT_FALSE(t->IsChecked(D(), 1));
    V->AdjustLiveSpellingOnKeyPress(D(), 1, 2, u'x');
    V->AdjustLiveSpellingOnDelete(D(), 1, 2, 1);
    EXPECT_FALSE(t->HasModifiedWord);
    EXPECT_EQ(t->PendingItemNo(), -1);
    EXPECT_EQ(Marks(D()), "0:helo 1:wrld");
}

TEST_F(LiveSpellingViewerTest, LaterSetBackToKeepsTheEarliestPosition) {
    Build({u"a", u"b", u"c", u"d"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    struct Row {
        Integer ItemNo, Offs;
        Integer PendingItemNo, PendingOffs;
    };
    const Row rows[] = {
        {2, 5, 2, 5},  // none pending: taken
        {3, 0, 2, 5},  // later item: kept
        {2, 7, 2, 5},  // same item, later offset: kept
        {2, 1, 2, 1},  // same item, earlier offset: taken
        {1, 9, 1, 9},  // earlier item: taken
    };
    for (const Row& r : rows) {
        V->LaterSetBackLiveSpellingTo(D(), r.ItemNo, r.Offs);
        EXPECT_EQ(t->PendingItemNo(), r.PendingItemNo) << r.ItemNo << "," << r.Offs;
        EXPECT_EQ(t->PendingOffs(), r.PendingOffs) << r.ItemNo << "," << r.Offs;
    }
    // Pausing with ResetNexts drops it; a paused thread is not asked again.
    t->DoContinueCheck();
    t->Pause(true, true);
    EXPECT_EQ(t->PendingItemNo(), -1);
    t->Pause(true, true);
    EXPECT_TRUE(WaitPaused(t));
}

TEST_F(LiveSpellingViewerTest, ContinuingAfterAnEditRechecksTheWordAroundIt) {
    Build({u"helo wrld", u"ok"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    // The text changes as an editor would change it: the thread is paused, the marks from the
    // edited word on are dropped, the restart position is recorded, and the thread continues.
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    t->Pause(true, true);
    D()->SetItemTextW(0, u"helo wrlx ok");
    D()->GetItem(0)->ClearWordPainters(6);
    Words.Set({u"helo", u"wrlx"});
    V->LaterSetBackLiveSpellingTo(D(), 0, 9);
    t->ContinueCheck();
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:wrlx"), "0:helo 0:wrlx");
    ASSERT_TRUE(WaitChecked(V.get()));
}

TEST_F(LiveSpellingViewerTest, TypingAsksForAPauseWithoutWaitingAndLosesNothing) {
    Build({u"helo wrld", u"ok cant"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    // A paused thread is left as it is.
    t->RequestPause();
    EXPECT_EQ(t->GetStatus(), TRVWordEnumThread::rvtsPaused);
    // A running one is asked at once and not waited for; what it was checking is dropped and
    // taken again from the item's start when it continues.
    D()->GetItem(1)->ClearLiveSpellingResult();
    D()->GetItem(1)->ItemState.Exclude(rvisSpellChecked);
    V->LaterSetBackLiveSpellingTo(D(), 1, 0);
    t->ContinueCheck();
    t->RequestPause();
    EXPECT_EQ(t->GetStatus(), TRVWordEnumThread::rvtsPauseRequested);
    t->ContinueCheck();
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:wrld 1:cant"), "0:helo 0:wrld 1:cant");
    ASSERT_TRUE(WaitChecked(V.get()));
}

TEST_F(LiveSpellingViewerTest, ContinuingAPausedThreadWakesItAfterTheEditNotInsideIt) {
    Build({u"helo wrld", u"ok cant"});
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    // As after a keystroke: the edited item is to be checked again and the thread continues.
    D()->GetItem(1)->ClearLiveSpellingResult();
    D()->GetItem(1)->ItemState.Exclude(rvisSpellChecked);
    V->LaterSetBackLiveSpellingTo(D(), 1, 0);
    t->ContinueCheck();
    EXPECT_EQ(t->GetStatus(), TRVWordEnumThread::rvtsRunning);
    // Woken at once it would have ended its 50 ms wait by now; its wake-up waits for the UI
    // thread's event loop (or a wait loop that serves calls).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(t->IsDelaying()) << "the thread was not woken inside the edit";
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:wrld 1:cant"), "0:helo 0:wrld 1:cant");
    ASSERT_TRUE(WaitChecked(V.get()));
    // A pause or a finish asked before the wake-up ran does not wait for it for ever.
    D()->GetItem(1)->ItemState.Exclude(rvisSpellChecked);
    t->ContinueCheck();
    t->Pause(true, true);
    EXPECT_TRUE(WaitPaused(t));
    t->ContinueCheck();
    V->ClearLiveSpellingResults();
    EXPECT_EQ(V->WordEnumThread(), nullptr);
}

TEST_F(LiveSpellingViewerTest, ShortItemsCheckedTogetherGetTheirMarksAsOneByOne) {
    // The thread takes the words of several items at once: text items of other styles, addresses,
    // symbol text, a break and an item of more words than one batch holds come between them.
    Style->TextStyles()->GetItem(1)->SetJump(true);
    Style->TextStyles()->GetItem(2)->SetCharset(2);
    std::u16string longText;
    for (int i = 0; i < 300; ++i) longText += i == 0 ? u"helo " : i == 280 ? u"cant " : u"ok ";
    for (int i = 0; i < 40; ++i) V->AddNL(i % 3 == 0 ? u"helo ok" : u"ok", 0, i % 5 == 0 ? 0 : -1);
    V->AddNL(u"http://helo.wrld", 1, -1);
    V->AddNL(u"wrld", 1, -1);
    V->AddNL(u"helo wrld", 2, -1);
    V->AddNL(u"", 0, 0);
    V->AddBreakTag({});
    V->AddNL(longText, 0, 0);
    V->AddNL(u"wrld", 0, -1);
    V->Format();
    Start();
    ASSERT_TRUE(WaitChecked(V.get()));
    std::string expected;
    for (int i = 0; i < 40; i += 3) expected += std::to_string(i) + ":helo ";
    expected += "41:wrld 45:helo 45:cant 46:wrld";
    EXPECT_EQ(Marks(D()), expected);
    for (Integer i = 0; i < D()->ItemCount(); ++i)
        if (D()->GetItemStyle(i) >= 0) EXPECT_TRUE(D()->GetItem(i)->ItemState.Contains(rvisSpellChecked)) << i;
}

TEST_F(LiveSpellingViewerTest, ChangesWhileItemsAreCheckedTogetherLoseNoMark) {
    // The check stops inside the second of four items that the thread took together (at "stop"),
    // the UI thread changes something, then the check goes on.
    struct Row {
        const char* Name;
        std::function<void(TCustomRodoVuda* V, TCustomRVData* D, TRVWordEnumThread* T)> Change;
        const char* Marks;
    };
    const Row rows[] = {
        {"nothing", [](TCustomRodoVuda*, TCustomRVData*, TRVWordEnumThread*) {},
            "0:helo 1:wrld 2:cant 3:wrld"},
        {"the text of a later item of the batch", [](TCustomRodoVuda*, TCustomRVData* D,
                                                      TRVWordEnumThread*) { D->SetItemTextW(2, u"fine helo"); },
            "0:helo 1:wrld 2:helo 3:wrld"},
        {"the text of the first item of the batch", [](TCustomRodoVuda*, TCustomRVData* D,
                                                        TRVWordEnumThread*) { D->SetItemTextW(0, u"helo cant"); },
            "0:helo 0:cant 1:wrld 2:cant 3:wrld"},
        {"typing into the last item (a pause without waiting)",
            [](TCustomRodoVuda* V, TCustomRVData* D, TRVWordEnumThread* T) {
                T->RequestPause();
                D->SetItemTextW(3, u"wrld helo");
                V->LaterSetBackLiveSpellingTo(D, 3, 0);
                T->ContinueCheck();
            },
            "0:helo 1:wrld 2:cant 3:wrld 3:helo"},
        {"a change that is not typing (a pause that waits)",
            [](TCustomRodoVuda* V, TCustomRVData* D, TRVWordEnumThread* T) {
                T->Pause(true, true);
                D->SetItemTextW(1, u"stop cant");
                D->GetItem(1)->ClearLiveSpellingResult();
                V->LaterSetBackLiveSpellingTo(D, 1, 0);
                T->ContinueCheck();
            },
            "0:helo 1:cant 2:cant 3:wrld"},
        {"a change that is not typing, without the privilege to raise the thread (a pause without waiting)",
            [](TCustomRodoVuda* V, TCustomRVData* D, TRVWordEnumThread* T) {
                rvtest::TWithoutNicePrivilege unprivileged;
                ASSERT_TRUE(T->InIdleClass());
                // The thread waits in the check; Pause comes back at once and leaves it in the
                // idle class.
                T->Pause(true, true);
                EXPECT_EQ(T->GetStatus(), TRVWordEnumThread::rvtsPauseRequested);
                EXPECT_TRUE(T->InIdleClass());
                D->SetItemTextW(1, u"stop cant");
                D->GetItem(1)->ClearLiveSpellingResult();
                V->LaterSetBackLiveSpellingTo(D, 1, 0);
                T->ContinueCheck();
            },
            "0:helo 1:cant 2:cant 3:wrld"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        V->ClearLiveSpellingResults();
        V->Clear();
        Build({u"helo ok", u"stop wrld", u"cant fine", u"wrld"});
        std::mutex lock;
        std::condition_variable signal;
        bool blocked = false, released = false, once = false;
        V->RootEvents()->OnSpellingCheck = [&](const TRVUnicodeString& AWord, Integer, bool& Misspelled) {
            if (AWord == u"stop") {
                std::unique_lock<std::mutex> l(lock);
                if (!once) {
                    once = true;
                    blocked = true;
                    signal.notify_all();
                    signal.wait(l, [&] { return released; });
                }
            }
            Misspelled = Words.Check(AWord);
        };
        V->StartLiveSpelling();
        TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
        ASSERT_NE(t, nullptr);
        // The thread takes its words in a synchronised call: the UI thread serves it.
        ASSERT_TRUE(rvtest::PumpUntil(
            [&] {
                std::lock_guard<std::mutex> l(lock);
                return blocked;
            },
            10000));
        if (std::string(row.Name).find("pause that waits") != std::string::npos) {
            // Pause waits for the thread, which waits in the check: let it go first.
            std::lock_guard<std::mutex> l(lock);
            released = true;
            signal.notify_all();
        }
        row.Change(V.get(), D(), t);
        {
            std::lock_guard<std::mutex> l(lock);
            released = true;
            signal.notify_all();
        }
        ASSERT_TRUE(WaitChecked(V.get()));
        EXPECT_EQ(Marks(D()), row.Marks);
    }
}

TEST_F(LiveSpellingViewerTest, ALongParagraphChangedBehindTheScanIsCheckedAgain) {
    // One paragraph of 1,000 words, four batches: while the thread checks the third batch (at
    // "stop"), a word of the first batch becomes a misspelt one of the same length without an
    // edit of the editor. The words around the batch being checked are unchanged, so its answers
    // are taken; when the paragraph's words end, its text is no longer the one the scan began
    // on, and the paragraph is checked again from its start.
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += i == 600 ? u"stop " : i == 900 ? u"cant " : u"fine ";
    V->AddNL(text, 0, 0);
    V->Format();
    std::mutex lock;
    std::condition_variable signal;
    bool blocked = false, released = false, once = false;
    V->RootEvents()->OnSpellingCheck = [&](const TRVUnicodeString& AWord, Integer, bool& Misspelled) {
        if (AWord == u"stop") {
            std::unique_lock<std::mutex> l(lock);
            if (!once) {
                once = true;
                blocked = true;
                signal.notify_all();
                signal.wait(l, [&] { return released; });
            }
        }
        Misspelled = Words.Check(AWord);
    };
    V->StartLiveSpelling();
    ASSERT_TRUE(rvtest::PumpUntil(
        [&] {
            std::lock_guard<std::mutex> l(lock);
            return blocked;
        },
        10000));
    std::u16string changed = text;
    changed.replace(10 * 5, 4, u"helo");
    D()->SetItemTextW(0, changed);
    {
        std::lock_guard<std::mutex> l(lock);
        released = true;
        signal.notify_all();
    }
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(Marks(D()), "0:helo 0:cant");
    EXPECT_TRUE(D()->GetItem(0)->ItemState.Contains(rvisSpellChecked));
}

TEST_F(LiveSpellingViewerTest, AThreadTheSystemRefusesIsReportedAndNothingWaitsForIt) {
    Build({u"helo wrld"});
    std::vector<std::string> reasons;
    const TRVLiveSpellingStoppedHandler saved = RVLiveSpellingStoppedHandler;
    RVLiveSpellingStoppedHandler = [&](TCustomRodoVuda* Control, const String& Reason) {
        EXPECT_EQ(Control, V.get());
        reasons.push_back(Narrow(Reason));
    };
    // Every new thread asks for a stack larger than the system gives: its start is refused.
    pthread_attr_t before{}, huge{};
    ASSERT_EQ(pthread_getattr_default_np(&before), 0);
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t(1) << 46);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    Start();
    pthread_setattr_default_np(&before);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&before);
    TRVWordEnumThread* t = RVWordEnumThreadOf(V.get());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Suspended());
    EXPECT_EQ(t->GetStatus(), TRVWordEnumThread::rvtsFinished);
    // The report comes through the UI thread's queue, once.
    EXPECT_TRUE(rvtest::PumpUntil([&] { return !reasons.empty(); }, 5000));
    ASSERT_EQ(reasons, std::vector<std::string>{"the system could not start its thread"});
    // Nothing waits for the thread that never ran; a later continue starts it.
    t->Pause(true, true);
    t->ContinueCheck();
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:wrld"), "0:helo 0:wrld");
    ASSERT_TRUE(WaitChecked(V.get()));
    EXPECT_EQ(reasons.size(), 1u);
    RVLiveSpellingStoppedHandler = saved;
    // Finishing a thread that never started returns at once.
    V->ClearLiveSpellingResults();
    V->Clear();
    Build({u"helo"});
    ASSERT_EQ(pthread_getattr_default_np(&before), 0);
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t(1) << 46);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    RVLiveSpellingStoppedHandler = [](TCustomRodoVuda*, const String&) {};
    Start();
    pthread_setattr_default_np(&before);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&before);
    V->ClearLiveSpellingResults();
    EXPECT_EQ(V->WordEnumThread(), nullptr);
    RVLiveSpellingStoppedHandler = saved;
}

TEST_F(LiveSpellingViewerTest, GetNextWordSplitsAtDelimitersAmpersandsAndApostrophes) {
    struct Row {
        const char16_t* Text;
        const char* Words;
    };
    const Row rows[] = {
        {u"one two", "1+3 5+3"},
        {u"don't", "1+5"},
        {u"can\x2019t", "1+5"},
        {u"dogs' bone", "1+4 7+4"},
        {u"'quoted'", "2+6"},
        {u"salt&pepper", "1+4 6+6"},
        {u"a\tb", "1+1 3+1"},
        {u"  ,. ", ""},
        {u"x\x0092", "1+1"},
    };
    for (const Row& r : rows) {
        std::string got;
        size_t pos = 0;
        Integer offs = 0, len = 0;
        const TRVUnicodeString text = r.Text;
        while (TRVWordEnumThread::GetNextWord(D(), text, pos, offs, len)) {
            if (!got.empty()) got += ' ';
            got += std::to_string(offs) + "+" + std::to_string(len);
        }
        EXPECT_EQ(got, r.Words) << Narrow(text);
    }
}

// ---------------------------------------------------------------- the mark

TEST_F(LiveSpellingViewerTest, MisspellingMarkIsADottedOnePixelLineUnderTheCharacters) {
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    ASSERT_NE(gi, nullptr);
    fmx::TBitmap bmp(100, 40);
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(bmp.Canvas(), false);
    Style->SetColorProperty(rvscpLiveSpellingColor, 0xFFFF0000);
    gi->SetPen(rv.get(), 0xFF00FF00, 3, rvpsSolid);
    TRVWordMisspellPainter mark(1, 4);
    EXPECT_EQ(mark.GetVisibility(), TRVWordPainterVisibilities{rvwpvNormal}) << "on screen only";
    gi->ClearLog();
    mark.Draw(rv.get(), nullptr, D(), fmx::TRectF{10.2f, 2, 50.2f, 18}, 0);
    // Then the saved pen is back. The line lies on the box's last pixel row (17 to 18), inside
    // it: a cell clips its text at the box's end and draws its border there.
    gi->LineTo(rv.get(), 0, 0);
    EXPECT_EQ(gi->LogText(),
        "MoveTo 10.7,17.5\n"
        "LineTo 50.2,17.5 pen=FFFF0000 w=1 dot\n"
        "LineTo 0,0 pen=FF00FF00 w=3 solid\n");

    // In dark mode the colour's lightness is inverted.
    Style->SetColorProperty(rvscpLiveSpellingColor, 0xFF800000);
    D()->GetRootProperties()->DarkMode = true;
    gi->ClearLog();
    mark.Draw(rv.get(), nullptr, D(), fmx::TRectF{10, 2, 50, 18}, 0);
    char expected[80];
    std::snprintf(expected, sizeof expected, "LineTo 50,17.5 pen=%08X w=1 dot", RVInvertColorLightness(0xFF800000));
    ASSERT_EQ(gi->Log.size(), 2u);
    EXPECT_EQ(gi->Log[1], expected);
    EXPECT_NE(RVInvertColorLightness(0xFF800000), 0xFF800000u);
    gi->DoneDrawing(rv, false);
}
