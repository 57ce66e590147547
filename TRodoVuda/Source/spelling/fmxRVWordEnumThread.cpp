#include "spelling/fmxRVWordEnumThread.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <system_error>
#include <string_view>
#include <thread>

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "rtl/ThreadQueue.h"
#include "spelling/fmxRVWordEnumerator.h"
#include "style/fmxRVStyle.h"
#include "rtl/StartupCode.h"

namespace {

// At most this many words go to the thread in one batch, and at most this many items: the marks
// of a long paragraph appear as it goes, and the synchronised calls that take and answer a batch
// stay short (some tens of microseconds). A pause request stops the check of a batch after the
// current word, so a larger batch does not hold a pause longer. A batch costs two synchronised
// calls however many words it has: each makes the two threads hand the processor to each other,
// and the UI thread, woken thousands of times a second by batches of a few words, waits for a
// processor now and then while other programs run (a keystroke arriving meanwhile waits with it).
constexpr size_t MaxBatchWords = 256;
constexpr size_t MaxBatchItems = 128;
// At most this many items are passed over in one call on the UI thread.
constexpr Integer MaxItemsPerTake = 2000;

// The document that holds Data's items now: Data itself, or for a table cell being edited the
// cell editor's document. The walk keeps its positions in the cells (where edits report them)
// and reads the items where they are.
TCustomRVData* Current(TCustomRVData* Data) { return Data ? Data->GetRVData() : nullptr; }

std::unique_ptr<TRVCustomWordEnumThread> CreateWordEnumThread() { return std::make_unique<TRVWordEnumThread>(); }

// The root document's items read as stored (TRVItemList::TStoredReads) while the walk reads them.
// An edit leaves the renumbering of the draw items of every item after it pending, to be done
// when an item is next handed out; the walk reads no draw item number, and reading items far
// below the edit would do the renumbering up to the walk's place, which every later edit above
// it (a keystroke that adds a line or an item) would then have to do again up to there.
std::optional<TRVItemList::TStoredReads> StoredReads(TCustomRodoVuda* Control) {
    TRVItemList* items = Control && Control->RVData ? Control->RVData->Items() : nullptr;
    if (!items) return std::nullopt;
    return std::optional<TRVItemList::TStoredReads>(std::in_place, items);
}

// The item's first draw item lies more than a shown height below the part of the document
// that Data's control shows, told without doing a move or renumbering of draw items that an
// edit above left pending (TRVDrawLines::Peek, TRVItemList::PeekDrawItemNo). Only for the root
// document laid out from top to bottom (its lines in order, no rotation, no reversed lines);
// false when in doubt. Nothing of such an item is on the screen, so its new marks need no
// repaint now.
bool FarBelowShownPart(TCustomRVData* Data, Integer ItemNo) {
    auto* data = dynamic_cast<TCustomRVFormattedData*>(Data);
    if (!data || data->GetRVData() != Data || !data->GetFlags().Contains(rvflRoot) || !data->Items()) return false;
    if (!data->DrawItems || !data->DrawItems->LinesInOrder || data->IsRotationUsed() || data->IsLineOrderReversed())
        return false;
    if (ItemNo < 0 || ItemNo >= data->Items()->Count()) return false;
    const Integer first = data->Items()->PeekDrawItemNo(ItemNo);
    if (first < 0 || first >= data->DrawItems->Count()) return false;
    TRVCoord pending = 0;
    const TRVDrawLineInfo* d = data->DrawItems->Peek(first, pending);
    if (!d) return false;
    const TRVCoord shown = data->GetHeight();
    return d->Top + pending - data->GetVOffs() > 2 * shown;
}

}  // namespace

TRVWordEnumThread* RVWordEnumThreadOf(const TCustomRodoVuda* Control) {
    return Control ? dynamic_cast<TRVWordEnumThread*>(Control->WordEnumThread()) : nullptr;
}

RTL_STARTUP_CODE void RVRegisterWordEnumThreadClass() { RVWordEnumThreadClass = CreateWordEnumThread; }

RTL_STARTUP_CODE void RVUnregisterWordEnumThreadClass() {
    if (RVWordEnumThreadClass == CreateWordEnumThread) RVWordEnumThreadClass = nullptr;
}

// ---------------------------------------------------------------- construction

TRVWordEnumThread::TRVWordEnumThread() { SetPriority(rtl::tpLowest); }

TRVWordEnumThread::~TRVWordEnumThread() {
    FAlive.reset();
    try {
        Finish();
    } catch (...) {
        rtl::UnexpectedError();
    }
    WaitFor();
}

// ---------------------------------------------------------------- status

int32_t TRVWordEnumThread::GetStatus() {
    int32_t expected = 0;
    FThreadWorkingStatus.Value.compare_exchange_strong(expected, 0);
    return expected;
}

void TRVWordEnumThread::SetStatus(int32_t Value) { FThreadWorkingStatus.Value.exchange(Value); }

template <class F>
void TRVWordEnumThread::WaitServing(F Done) {
    while (!Done()) rtl::CheckSynchronize(10);
}

// ---------------------------------------------------------------- the thread's loop

void TRVWordEnumThread::Execute() {
    try {
        while (!Terminated()) {
            if (Delaying.load()) {
                // Typing keeps the thread waiting until 50 ms pass without an edit.
                EditedWhileDelayed.store(false);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                Delaying.store(EditedWhileDelayed.load());
                continue;
            }
            switch (GetStatus()) {
                case rvtsPauseRequested: {
                    int32_t expected = rvtsPauseRequested;
                    // Only a pending pause request becomes "paused": a finish or continue that
                    // came meanwhile is answered on the next round.
                    if (!FThreadWorkingStatus.Value.compare_exchange_strong(expected, rvtsPaused)) break;
                    // Every earlier synchronised call has been served when this empty one is.
                    Synchronize([] {});
                    FWakeUpEvent.WaitFor(-1);
                    break;
                }
                case rvtsFinishRequested:
                    Terminate();
                    break;
                case rvtsPaused:
                case rvtsFinished:
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    break;
                default: {
                    TRVWordBatch batch;
                    Synchronize([this, &batch] { TakeWords(batch); });
                    if (!batch.Valid) break;
                    // The check runs here, on the copies; a pause or finish request stops it
                    // after the current word, and what was checked is kept.
                    size_t checked = 0;
                    Integer styleNo = -1;
                    FCheckEvents.OnSpellingCheck = [&batch, &styleNo](const TRVUnicodeString& AWord, Integer,
                                                       bool& Misspelled) { batch.Handler(AWord, styleNo, Misspelled); };
                    if (!batch.Handler) FCheckEvents.OnSpellingCheck = nullptr;
                    FCheckEvents.SpellService = batch.Service;
                    bool stopped = false;
                    for (TRVItemWords& item : batch.Items) {
                        styleNo = item.StyleNo;
                        for (TRVCheckedWord& w : item.Words) {
                            if (GetStatus() != rvtsRunning || Terminated()) {
                                stopped = true;
                                break;
                            }
                            try {
                                w.Misspelled = FCheckEvents.IsWordMisspelled(nullptr, -1, w.Offs, w.Text);
                            } catch (...) {
                                rtl::InputFailureOnly();
                                w.Misspelled = false;
                            }
                            ++checked;
                        }
                        if (stopped) break;
                    }
                    FCheckEvents.OnSpellingCheck = nullptr;
                    FCheckEvents.SpellService.reset();
                    Synchronize([this, &batch, checked] { SyncAddMisspelling(batch, checked); });
                    break;
                }
            }
        }
    } catch (...) {
        const unsigned long outOfMemory = rtl::OutOfMemoryFailures();
        rtl::InputFailureOnly();
        // The loop ends; the status below tells the UI thread, and the application says that
        // the document is no longer checked.
        try {
            ReportStopped(rtl::OutOfMemoryFailures() > outOfMemory ? u"not enough memory" : u"an error");
        } catch (...) {
            rtl::InputFailureOnly();
        }
    }
    SetStatus(rvtsFinished);
}

void TRVWordEnumThread::ReportStopped(const String& Reason) {
    // Queued: from the thread, and from the UI thread inside an operation of the control.
    std::weak_ptr<bool> alive = FAliveToken;
    rtl::QueueOnMainThread([this, alive, Reason] {
        if (alive.expired()) return;
        RVReportLiveSpellingStopped(FRodoVuda, Reason);
    });
}

bool TRVWordEnumThread::StartChecking() {
    if (!Suspended()) return true;
    try {
        Start();
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // The system refused the thread (no memory for its stack, too many threads): nothing
    // checks the document, which the application says once. A later continue tries again.
    SetStatus(rvtsFinished);
    if (!FStartRefusedReported) ReportStopped(u"the system could not start its thread");
    FStartRefusedReported = true;
    return false;
}

// ---------------------------------------------------------------- words

bool TRVWordEnumThread::GetNextWord(TCustomRVData* RVData, const TRVUnicodeString& Text, size_t& Pos,
    Integer& WordOffs, Integer& WordLen, const TCustomRVItemInfo* Item, bool SkipMarked) {
    for (;;) {
        // An apostrophe between two word characters belongs to the word, also U+2019, which the
        // default delimiters contain.
        size_t start = 0;
        if (!RVNextSpellingWord(Text, Pos, start, [RVData](Char ch) { return RVIsSpellDelimiter(RVData, ch); }))
            return false;
        WordOffs = static_cast<Integer>(start) + 1;
        WordLen = static_cast<Integer>(Pos - start);
        // A word that still carries its mark is still misspelt: only the others are checked.
        if (SkipMarked && Item && Item->IsMisspelled(WordOffs)) continue;
        return true;
    }
}

// ---------------------------------------------------------------- the walk (UI thread)

TCustomRVItemInfo* TRVWordEnumThread::CurrentItem() const {
    if (!CurRVData || CurItemNo < 0 || CurItemNo >= Current(CurRVData)->ItemCount()) return nullptr;
    return Current(CurRVData)->GetItem(CurItemNo);
}

Integer TRVWordEnumThread::CompareWithCurrent(TCustomRVData* RVData, Integer ItemNo) {
    if (!CurRVData || !RVData) return 0;
    return CurRVData->ComparePositions(CurItemNo, RVData, ItemNo);
}

namespace {

// Text of the item that live spelling never marks: an address in hypertext, or text in the symbol
// character set.
bool IsNeverMarked(TCustomRVData* Data, const TCustomRVItemInfo* Item, const TRVUnicodeString& Text) {
    TRVStyle* style = Data->GetRVStyle();
    const Integer styleNo = Item->GetActualTextStyleNo(Data);
    TFontInfo* fi = style && styleNo >= 0 && styleNo < style->TextStyles()->Count()
                        ? style->TextStyles()->GetItem(styleNo)
                        : nullptr;
    return fi && ((fi->Jump() && (RVIsURL(Text) || RVIsEmailAddress(Text))) || fi->Charset() == 2);
}

}  // namespace

void TRVWordEnumThread::StartItemScan() {
    TCustomRVItemInfo* item = CurrentItem();
    const TRVUnicodeString& text = Current(CurRVData)->GetItemTextW(CurItemNo);
    CurTextPos = 0;
    if (IsNeverMarked(Current(CurRVData), item, text)) {
        // Addresses and symbol text are never marked: the scan starts at the end.
        item->ClearLiveSpellingResult();
        CurTextPos = text.size();
    } else if (!CheckUnchecked) {
        item->ClearLiveSpellingResult();
    }
    StartScanOf(text);
}

void TRVWordEnumThread::StartScanOf(const TRVUnicodeString& Text) {
    CurTextSize = Text.size();
    CurTextHashKnown = false;
    CurItemCheckStarted = true;
}

namespace {

size_t ScanTextHash(const TRVUnicodeString& Text) { return std::hash<std::u16string_view>()(std::u16string_view(Text)); }

// Items of more characters than this are not added to another item's batch (their text is
// kept whole for the comparison): such an item gets batches of its own.
constexpr size_t MaxFollowingItemSize = 16384;

}  // namespace

bool TRVWordEnumThread::MoveToNextItem() {
    if (!CurRVData) return false;
    TCustomRVData* root = FRodoVuda && FRodoVuda->RVData ? FRodoVuda->RVData->GetSourceRVData() : nullptr;
    if (CurItemNo >= Current(CurRVData)->ItemCount()) {
        if (CurRVData == root || !root) return false;
        // The end of a sub-document: its next sibling in the parent item, else the item after
        // the parent item.
        Integer parentNo = -1;
        std::unique_ptr<TRVStoreSubRVData> location;
        CurRVData->GetParentInfo(parentNo, location);
        TCustomRVData* parent = CurRVData->GetAbsoluteParentData();
        if (parentNo < 0 || !parent) {
            // A document outside the tree: start again at the root.
            CurRVData = root;
            CurItemNo = 0;
            return true;
        }
        parent = parent->GetSourceRVData();
        if (parentNo >= Current(parent)->ItemCount()) {
            CurRVData = parent;
            CurItemNo = Current(parent)->ItemCount();
            return true;
        }
        Integer storeState = 0;
        TCustomRVData* next = Current(parent)->GetItem(parentNo)->GetSubRVData(storeState, rvdNext, CurRVData);
        if (next) {
            CurRVData = next->GetSourceRVData();
            CurItemNo = 0;
        } else {
            CurRVData = parent;
            CurItemNo = parentNo + 1;
        }
        return true;
    }
    // A non-text item (or a checked text item): into its first sub-document, else past it.
    Integer storeState = 0;
    TCustomRVData* sub = Current(CurRVData)->GetItem(CurItemNo)->GetSubRVData(storeState, rvdFirst, nullptr);
    if (sub) {
        CurRVData = sub->GetSourceRVData();
        CurItemNo = 0;
    } else {
        ++CurItemNo;
    }
    return true;
}

void TRVWordEnumThread::TakeWords(TRVWordBatch& Batch) {
    Batch.Valid = false;
    if (GetStatus() != rvtsRunning || !FRodoVuda || !FRodoVuda->RVData || !CurRVData) return;
    TRVDataRootEvents* events = FRodoVuda->RVData->GetRootEvents();
    if (!events || !events->CanCheckSpelling()) return;
    const auto stored = StoredReads(FRodoVuda);
    // The document being checked went away and no edit has repositioned the walk yet.
    if (FForceSetBack) ApplyNextPosition();
    if (!CurRVData) return;
    for (Integer steps = 0; steps < MaxItemsPerTake; ++steps) {
        TCustomRVItemInfo* item = CurrentItem();
        if (!item) {
            if (CurItemNo >= Current(CurRVData)->ItemCount() && MoveToNextItem()) continue;
            // The whole document is checked: the thread pauses until it is started again.
            int32_t expected = rvtsRunning;
            FThreadWorkingStatus.Value.compare_exchange_strong(expected, rvtsPauseRequested);
            return;
        }
        if (item->StyleNo < 0 || (!CheckUnchecked && !CurItemCheckStarted && item->ItemState.Contains(rvisSpellChecked))) {
            CurItemCheckStarted = false;
            MoveToNextItem();
            continue;
        }
        // A text changed without an edit of the editor (the viewer's own operations) is read
        // again from its start: one of another length here, any other when the item's words
        // end (SyncAddMisspelling).
        if (CurItemCheckStarted && Current(CurRVData)->GetItemTextW(CurItemNo).size() != CurTextSize)
            CurItemCheckStarted = false;
        if (!CurItemCheckStarted) StartItemScan();
        const TRVUnicodeString& text = Current(CurRVData)->GetItemTextW(CurItemNo);
        if (!CurTextHashKnown) {
            CurTextHash = ScanTextHash(text);
            CurTextHashKnown = true;
        }
        size_t pos = std::min(CurTextPos, text.size());
        const size_t from = pos;
        Integer offs = 0, len = 0;
        TRVItemWords words;
        while (words.Words.size() < MaxBatchWords && GetNextWord(CurRVData, text, pos, offs, len, item, CheckUnchecked))
            words.AddWord(text, offs, len);
        if (words.Words.empty()) {
            // No word left in the item: it is checked.
            item->ItemState.Include(rvisSpellChecked);
            CheckUnchecked = false;
            CurItemCheckStarted = false;
            LeaveCheckedItem();
            continue;
        }
        Batch.Valid = true;
        Batch.Generation = FGeneration;
        words.RVData = CurRVData;
        words.ItemNo = CurItemNo;
        words.Item = item;
        words.StyleNo = Current(CurRVData)->GetItemStyle(CurItemNo);
        words.EndPos = pos;
        words.KeepSpan(text, from);
        {
            size_t probe = pos;
            Integer o = 0, l = 0;
            words.AtEnd = !GetNextWord(CurRVData, text, probe, o, l, item, CheckUnchecked);
        }
        Batch.Items.push_back(std::move(words));
        Batch.Handler = events->OnSpellingCheck;
        Batch.Service = events->SpellService;
        TakeFollowingItems(Batch);
        return;
    }
}

// The walk stays where it is, at the batch's first item: only when the answers come are the
// items marked and passed (SyncAddMisspelling), so an edit meanwhile, which moves the walk's
// generation, leaves them to be taken again. Only plain cases: the first item's words end in the
// batch, it is not checked again for its unmarked words only, no return place is pending, and
// the following items are text items of the same document, not checked, neither addresses nor
// symbol text, whose words all fit.
void TRVWordEnumThread::TakeFollowingItems(TRVWordBatch& Batch) {
    if (Batch.Items.size() != 1 || !Batch.Items[0].AtEnd || CheckUnchecked || FResumeRVData || FForceSetBack) return;
    TCustomRVData* data = Current(CurRVData);
    size_t count = Batch.WordCount();
    for (Integer no = CurItemNo + 1; no < data->ItemCount() && Batch.Items.size() < MaxBatchItems; ++no) {
        TCustomRVItemInfo* item = data->GetItem(no);
        if (item->StyleNo < 0 || item->ItemState.Contains(rvisSpellChecked)) return;
        const TRVUnicodeString& text = data->GetItemTextW(no);
        if (text.size() > MaxFollowingItemSize || IsNeverMarked(data, item, text)) return;
        TRVItemWords words;
        size_t pos = 0;
        Integer offs = 0, len = 0;
        while (GetNextWord(CurRVData, text, pos, offs, len)) {
            if (count + words.Words.size() >= MaxBatchWords) return;
            words.AddWord(text, offs, len);
        }
        words.RVData = CurRVData;
        words.ItemNo = no;
        words.Item = item;
        words.StyleNo = data->GetItemStyle(no);
        words.EndPos = text.size();
        words.KeepSpan(text, 0);
        words.AtEnd = true;
        count += words.Words.size();
        Batch.Items.push_back(std::move(words));
    }
}

void TRVWordEnumThread::SyncAddMisspelling(const TRVWordBatch& Batch, size_t Checked) {
    const int32_t status = GetStatus();
    if (status == rvtsFinishRequested || status == rvtsFinished) return;
    // The document may have changed since the words were taken: only the same walk position
    // over the same item with the same text takes the results.
    if (Batch.Generation != FGeneration || Batch.Items.empty()) return;  // the UI thread has moved the walk since
    const TRVItemWords& first = Batch.Items[0];
    TCustomRVItemInfo* item = nullptr;
    // Per item of the batch: its marks are repainted.
    std::vector<bool> repaint(Batch.Items.size(), false);
    size_t marked = 0;  // items of the batch whose answers were taken
    {
        const auto stored = StoredReads(FRodoVuda);
        if (first.RVData != CurRVData || first.ItemNo != CurItemNo || CurrentItem() != first.Item ||
            !CurItemCheckStarted || !first.SameSpan(Current(CurRVData)->GetItemTextW(CurItemNo))) {
            // Changed under the walk: the item is taken again from its start.
            CurItemCheckStarted = false;
            return;
        }
        item = CurrentItem();
        const size_t firstChecked = std::min(Checked, first.Words.size());
        // The item's words end here: it counts as checked only when its whole text is still the
        // one its scan began on.
        if (firstChecked >= first.Words.size() && first.AtEnd && CurTextHashKnown &&
            ScanTextHash(Current(CurRVData)->GetItemTextW(CurItemNo)) != CurTextHash) {
            CurItemCheckStarted = false;
            return;
        }
        for (size_t i = 0; i < firstChecked; ++i) {
            const TRVCheckedWord& w = first.Words[i];
            if (!w.Misspelled) continue;
            item->AddMisspelling(w.Offs, w.Len);
            repaint[0] = true;
        }
        marked = 1;
        if (firstChecked >= first.Words.size()) {
            if (first.AtEnd) {
                item->ItemState.Include(rvisSpellChecked);
                CheckUnchecked = false;
                CurItemCheckStarted = false;
                LeaveCheckedItem();
                size_t left = Checked - firstChecked;
                for (size_t b = 1; b < Batch.Items.size(); ++b) {
                    const size_t n = std::min(left, Batch.Items[b].Words.size());
                    bool r = false;
                    const bool passed = AddFollowingItem(Batch.Items[b], n, r);
                    repaint[b] = r;
                    if (r || passed) marked = b + 1;
                    if (!passed) break;
                    left -= n;
                }
            } else {
                CurTextPos = first.EndPos;
            }
        } else if (firstChecked > 0) {
            const TRVCheckedWord& w = first.Words[firstChecked - 1];
            CurTextPos = static_cast<size_t>(w.Offs - 1 + w.Len);
        }
        for (size_t b = 0; b < marked; ++b)
            if (repaint[b] && FarBelowShownPart(first.RVData->GetRVData(), Batch.Items[b].ItemNo)) repaint[b] = false;
    }
    // The marks shown are repainted (this reads the draw items, so the items are read as they
    // are now).
    auto* data = dynamic_cast<TCustomRVFormattedData*>(first.RVData->GetRVData());
    size_t left = Checked;
    for (size_t b = 0; data && b < marked; ++b) {
        const TRVItemWords& words = Batch.Items[b];
        const size_t n = std::min(left, words.Words.size());
        left -= n;
        if (!repaint[b]) continue;
        for (size_t i = 0; i < n; ++i) {
            const TRVCheckedWord& w = words.Words[i];
            if (!w.Misspelled) continue;
            Integer firstDrawItem = -1, lastDrawItem = -1;
            GetWordDrawItems(words.ItemNo, w.Offs, w.Len, firstDrawItem, lastDrawItem);
            if (firstDrawItem >= 0 && lastDrawItem >= firstDrawItem) {
                try {
                    for (Integer d = firstDrawItem; d <= lastDrawItem; ++d) data->InvalidateDrawItem(d, 6, true);
                } catch (...) {
                    rtl::InputFailureOnly();
                }
            }
        }
    }
}

bool TRVWordEnumThread::AddFollowingItem(const TRVItemWords& Words, size_t Checked, bool& Repaint) {
    Repaint = false;
    // The walk must have come to the item, which must be unchanged.
    if (Words.RVData != CurRVData || Words.ItemNo != CurItemNo || CurItemCheckStarted) return false;
    TCustomRVItemInfo* item = CurrentItem();
    if (!item || item != Words.Item || item->ItemState.Contains(rvisSpellChecked) ||
        !Words.SameSpan(Current(CurRVData)->GetItemTextW(CurItemNo)))
        return false;
    // Nothing of it was checked: the walk takes it next.
    if (Checked == 0 && !Words.Words.empty()) return false;
    item->ClearLiveSpellingResult();
    for (size_t i = 0; i < Checked; ++i) {
        const TRVCheckedWord& w = Words.Words[i];
        if (!w.Misspelled) continue;
        item->AddMisspelling(w.Offs, w.Len);
        Repaint = true;
    }
    if (Checked < Words.Words.size()) {
        // Stopped inside the item: the walk goes on after the last word checked.
        StartScanOf(Current(CurRVData)->GetItemTextW(CurItemNo));
        const TRVCheckedWord& w = Words.Words[Checked - 1];
        CurTextPos = static_cast<size_t>(w.Offs - 1 + w.Len);
        return false;
    }
    item->ItemState.Include(rvisSpellChecked);
    LeaveCheckedItem();
    return true;
}

void TRVWordEnumThread::LeaveCheckedItem() {
    ++CurItemNo;
    if (!FResumeRVData) return;
    if (FResumeRVData == CurRVData && FResumeItemNo > CurItemNo)
        CurItemNo = std::min(FResumeItemNo, Current(CurRVData)->ItemCount());
    ForgetResume();
}

void TRVWordEnumThread::GetWordDrawItems(Integer ItemNo, Integer WordOffs, Integer WordLen, Integer& FirstDrawItem,
    Integer& LastDrawItem) {
    FirstDrawItem = -1;
    LastDrawItem = -1;
    auto* data = CurRVData ? dynamic_cast<TCustomRVFormattedData*>(CurRVData->GetRVData()) : nullptr;
    if (!data || !data->DrawItems || data->DrawItems->Count() == 0) return;
    try {
        Integer offs = 0;
        data->Item2DrawItem(ItemNo, WordOffs, FirstDrawItem, offs, rvdpBetterBelow);
        data->Item2DrawItem(ItemNo, WordOffs + WordLen, LastDrawItem, offs, rvdpBetterBelow);
    } catch (...) {
        FirstDrawItem = -1;
        LastDrawItem = -1;
    }
}

// ---------------------------------------------------------------- operations of the UI thread

void TRVWordEnumThread::Reset(TCustomRodoVuda* ARodoVuda) {
    FRodoVuda = ARodoVuda;
    ++FGeneration;
    if (!FRodoVuda) return;
    CurRVData = FRodoVuda->RVData ? FRodoVuda->RVData->GetSourceRVData() : nullptr;
    CurItemNo = 0;
    CurItemCheckStarted = false;
    FForceSetBack = false;
    CheckUnchecked = false;
    HasModifiedWord = false;
    NextRVData = nullptr;
    NextItemNo = -1;
    NextOffs = -1;
    CurTextPos = 0;
    CurTextSize = 0;
    CurTextHashKnown = false;
    ForgetResume();
    FTyping = false;
}

void TRVWordEnumThread::Pause(bool ResetNexts, bool IgnoreDelayed) {
    int32_t expected = rvtsRunning;
    // A change that is not typing (the change gate, the caret leaving a typed word) may touch
    // any item: the walk passes over every item again.
    if (ResetNexts) {
        ForgetResume();
        FTyping = false;
    }
    // Only a running thread is asked (a paused or finished one is left as it is).
    if (GetStatus() != rvtsRunning) return;
    if (ResetNexts) {
        NextRVData = nullptr;
        NextItemNo = -1;
        NextOffs = -1;
    }
    if (!FThreadWorkingStatus.Value.compare_exchange_strong(expected, rvtsPauseRequested)) return;
    if (IgnoreDelayed || !Delaying.load()) {
        SetPriority(rtl::tpHigher);
        // A thread the system keeps in the idle class (the raise refused, as it is to a program
        // without the privilege) is not waited for: while other programs keep every processor
        // busy it might not answer for tens of milliseconds. The change goes on as typing does:
        // the thread touches no document off the UI thread, what it checks meanwhile is dropped
        // when it comes back (the generation moves below), and it pauses at its next step.
        // A thread that never started or has ended cannot answer.
        if (!InIdleClass()) WaitServing([this] {
            const int32_t s = GetStatus();
            return s == rvtsPaused || s == rvtsFinished || Suspended() || Finished();
        });
    }
    ++FGeneration;
    if (ResetNexts)
        if (TCustomRVItemInfo* item = CurrentItem()) item->ClearLiveSpellingResult();
    CurItemCheckStarted = false;
    SetPriority(rtl::tpLowest);
}

void TRVWordEnumThread::RequestPause() {
    FTyping = true;
    int32_t expected = rvtsRunning;
    if (!FThreadWorkingStatus.Value.compare_exchange_strong(expected, rvtsPauseRequested)) return;
    ++FGeneration;
    CurItemCheckStarted = false;
}

void TRVWordEnumThread::ContinueCheck() {
    ApplyNextPosition();
    Delaying.store(true);
    EditedWhileDelayed.store(true);
    // The thread would only start its 50 ms wait when woken now. Woken inside the edit (a
    // keystroke), the system tends to run it on the edit's processor and take that processor
    // from the edit; the wake-up is left to the event loop instead, after the edit. Pause and
    // Finish serve queued calls while they wait, so they never wait for a wake-up still queued.
    const int32_t old = FThreadWorkingStatus.Value.exchange(rvtsRunning);
    if (!StartChecking()) return;
    if (old != rvtsPaused || FWakeQueued) return;
    FWakeQueued = true;
    std::weak_ptr<bool> alive = FAlive;
    rtl::QueueOnMainThread([this, alive] {
        if (alive.expired() || !FWakeQueued) return;
        FWakeQueued = false;
        // A thread paused again meanwhile waits for the next continue; any other status needs
        // the thread awake to answer it.
        if (GetStatus() != rvtsPaused) FWakeUpEvent.SetEvent();
    });
}

void TRVWordEnumThread::DoContinueCheck() {
    const int32_t old = FThreadWorkingStatus.Value.exchange(rvtsRunning);
    if (!StartChecking()) return;
    if (old == rvtsPaused || FWakeQueued) {
        FWakeQueued = false;
        FWakeUpEvent.SetEvent();
    }
}

void TRVWordEnumThread::ContinueCheckWithoutResuming() { ApplyNextPosition(); }

void TRVWordEnumThread::Finish() {
    if (GetStatus() == rvtsFinished) return;
    // A thread that never ran has nothing to end.
    if (Suspended()) {
        SetStatus(rvtsFinished);
        return;
    }
    const int32_t old = FThreadWorkingStatus.Value.exchange(rvtsFinishRequested);
    if (old == rvtsPaused || FWakeQueued) {
        FWakeQueued = false;
        FWakeUpEvent.SetEvent();
    }
    SetPriority(rtl::tpHigher);
    WaitServing([this] { return GetStatus() == rvtsFinished || Finished(); });
}

void TRVWordEnumThread::LaterSetBackTo(TCustomRVData* RVData, Integer ItemNo, Integer Offs) {
    if (NextItemNo < 0 || RVData != NextRVData || ItemNo < NextItemNo || (ItemNo == NextItemNo && Offs < NextOffs)) {
        NextRVData = RVData;
        NextItemNo = ItemNo;
        NextOffs = Offs;
    }
}

void TRVWordEnumThread::ApplyNextPosition() {
    ++FGeneration;
    const bool typing = FTyping;
    FTyping = false;
    if (NextItemNo < 0 || !NextRVData) {
        if (FForceSetBack) Reset(FRodoVuda);
        return;
    }
    TCustomRVData* rvData = NextRVData;
    const Integer itemNo = NextItemNo, offs = NextOffs;
    NextRVData = nullptr;
    NextItemNo = -1;
    NextOffs = -1;
    Integer cmp = 1;
    if (!FForceSetBack) {
        try {
            cmp = CompareWithCurrent(rvData, itemNo);
        } catch (...) {
            // Positions of two trees: start again from the root.
            Reset(FRodoVuda);
            return;
        }
    }
    if (cmp < 0) {
        // Ahead of the thread: it gets there anyway.
        ForgetResume();
    } else if (cmp > 0) {
        // Sent back by typing: the walk comes back here afterwards (where it was, also when a
        // keystroke had sent it back before and it has not finished that item).
        if (typing && !FForceSetBack) {
            FResumeRVData = CurRVData;
            FResumeItemNo = CurItemNo;
        } else {
            ForgetResume();
        }
        CurRVData = rvData;
        CurItemNo = itemNo;
        CurItemCheckStarted = false;
        TCustomRVItemInfo* item = CurrentItem();
        if (offs > 1 && item && item->StyleNo >= 0) {
            // The word around the edit is checked again: the scan goes back from the character
            // before the offset to the nearest delimiter.
            const TRVUnicodeString& text = Current(CurRVData)->GetItemTextW(CurItemNo);
            size_t pos = std::min(static_cast<size_t>(offs - 2), text.size());
            while (pos > 0 && !(pos < text.size() && RVIsSpellDelimiter(CurRVData, text[pos]))) --pos;
            StartScanOf(text);
            CurTextPos = pos;
        }
    } else {
        if (!CheckUnchecked)
            if (TCustomRVItemInfo* item = CurrentItem()) item->ClearLiveSpellingResult();
        CurItemCheckStarted = false;
    }
    FForceSetBack = false;
}

void TRVWordEnumThread::SetBackToCurItem(TCustomRVData* RVData, Integer ItemNo) {
    if (!HasModifiedWord) return;
    HasModifiedWord = false;
    Integer cmp = 0;
    try {
        cmp = CompareWithCurrent(RVData, ItemNo);
    } catch (...) {
        return;
    }
    if (cmp < 0) return;
    if (cmp > 0 && RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount())
        RVData->GetItem(ItemNo)->ClearLiveSpellingResult();
    NextRVData = RVData;
    NextItemNo = ItemNo;
    NextOffs = 0;
    CheckUnchecked = false;
    ApplyNextPosition();
}

void TRVWordEnumThread::RemoveRVData(TCustomRVData* RVData) {
    ForgetResume();
    if (RVData && (RVData == CurRVData || RVData->GetSourceRVData() == CurRVData)) {
        FForceSetBack = true;
        ++FGeneration;
    }
    // A pending position inside the document that goes is dropped.
    if (RVData && (RVData == NextRVData || RVData->GetSourceRVData() == NextRVData)) {
        NextRVData = nullptr;
        NextItemNo = -1;
        NextOffs = -1;
    }
}

bool TRVWordEnumThread::IsChecked(TCustomRVData* RVData, Integer ItemNo) {
    if (!CurRVData || !RVData) return false;
    try {
        return CompareWithCurrent(RVData, ItemNo) >= 0;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------- the misspelling mark

void TRVWordMisspellPainter::Draw(TRVFMXCanvas* RVCanvas, TRVDrawLineInfo* DItem, TCustomRVData* RVData,
    const fmx::TRectF& R, Integer Index) {
    (void)DItem;
    (void)Index;
    TRVStyle* style = RVData ? RVData->GetRVStyle() : nullptr;
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    if (!RVCanvas || !gi) return;
    TRVColor color = style->GetColorProperty(rvscpLiveSpellingColor);
    if (TRVDataRootProperties* props = RVData->GetRootProperties(); props && props->DarkMode)
        color = RVInvertColorLightness(color);
    TRVColor oldColor = 0;
    TRVCoord oldWidth = 1;
    TRVPenStyle oldStyle = rvpsSolid;
    gi->GetPen(RVCanvas, oldColor, oldWidth, oldStyle);
    gi->SetPen(RVCanvas, color, 1, rvpsDot);
    // On the last whole pixel row of the text's box, inside it: below the box begins the next
    // line, or the cell's border where a cell has no padding below its text (its content is
    // clipped there, where the box may end a fraction of a pixel further, and the border drawn
    // over it), and a mark there would not show.
    const fmx::TRectF r = gi->AlignRectToPixel(RVCanvas, R);
    const float scale = RVCanvas->Canvas() && RVCanvas->Canvas()->Scale() > 0 ? RVCanvas->Canvas()->Scale() : 1.0f;
    const TRVCoord y = r.Bottom - (RVCoordGreater(r.Bottom, R.Bottom) ? 1.5f : 0.5f) / scale;
    TRVCoord x1 = r.Left;
    if (RVCanvas->NeedsLinePatternOffset()) x1 += 0.5f / scale;
    gi->Line(RVCanvas, x1, y, r.Right, y);
    gi->SetPen(RVCanvas, oldColor, oldWidth, oldStyle);
}
