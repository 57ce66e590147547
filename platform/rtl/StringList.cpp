/*
 * Keeps strings with attached object pointers in one vector and reports edits to two event
 * handlers. Additions and insertions end in InsertItem; adding to a sorted list first asks Find
 * for the position, which is correct only while the entries are ordered by CompareStrings. Methods
 * that alter entries call Changing before the edit and Changed after it, and a shared update
 * counter reduces a batch to one pair of events. Loading decodes a stream and passes the text to
 * SetText, which adds it line by line; saving encodes what Text joins.
 */
#include "rtl/StringList.h"

#include <algorithm>

namespace rtl {

// Format ignores surplus arguments, so callers whose message has no placeholder pass 0 as Data.
void TStringList::Error(std::string_view Msg, Integer Data) { throw EStringListError(Format(Msg, {Data})); }

void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= Count()) Error(msg::ListIndexError, Index);
}

void TStringList::Changing() {
    if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(this);
}

const String& TStringList::Strings(Integer Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(Integer Index, const String& S) {
    if (FSorted) Error(msg::SortedListError, 0);
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
}

TObject* TStringList::Objects(Integer Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FObject = AObject;
    Changed();
}

Integer TStringList::Add(const String& S) { return AddObject(S, nullptr); }

// On an unsorted list the short-circuit skips Find, so index stays Count and the entry is
// appended. On a sorted list Find overwrites index even when it returns false, giving the
// insertion position. With dupAccept the new entry goes in front of its equals: adding "b" to a,
// b, b returns 1.
Integer TStringList::AddObject(const String& S, TObject* AObject) {
    Integer index = Count();
    if (FSorted && Find(S, index)) {
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError) Error(msg::DuplicateString, 0);
    }
    InsertItem(index, S, AObject);
    return index;
}

void TStringList::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
    if (FSorted) Error(msg::SortedListError, 0);
    // Count itself is accepted here, meaning append, which is why CheckIndex cannot be used.
    if (Index < 0 || Index > Count()) Error(msg::ListIndexError, Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
    Changing();
    // The temporary item copies S before the vector shifts or reallocates its entries.
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    FList.erase(FList.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list returns before the events, so handlers are not told of a change that
    // did not happen.
    if (FList.empty()) return;
    Changing();
    FList.clear();
    FList.shrink_to_fit();
    Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

// Find and IndexOf call each other, but on opposite values of FSorted, so the calls end after one
// step.
Integer TStringList::IndexOf(const String& S) const {
    if (FSorted) {
        Integer index;
        return Find(S, index) ? index : -1;
    }
    for (size_t i = 0; i < FList.size(); ++i)
        if (CompareStrings(FList[i].FString, S) == 0) return static_cast<Integer>(i);
    return -1;
}

bool TStringList::Find(const String& S, Integer& Index) const {
    if (!FSorted) {
        Index = IndexOf(S);
        if (Index >= 0) return true;
        Index = Count();
        return false;
    }
    // Halving that settles on the first of equal entries.
    Integer low = 0, high = Count() - 1;
    bool found = false;
    while (low <= high) {
        Integer mid = low + (high - low) / 2;
        int c = CompareStrings(FList[static_cast<size_t>(mid)].FString, S);
        if (c < 0) {
            low = mid + 1;
        } else {
            // An equal entry also moves high down, so the search continues to the left for an
            // earlier equal one.
            high = mid - 1;
            if (c == 0) found = true;
        }
    }
    Index = low;
    return found;
}

void TStringList::SortEntries(const TStringListSortCompare& Compare) {
    // Bottom-up merge sort of a permutation: Compare always sees the unchanged list, and a
    // Compare that is not a consistent order can only give an odd order, never a bad index.
    size_t n = FList.size();
    std::vector<Integer> perm(n), tmp(n);
    for (size_t i = 0; i < n; ++i) perm[i] = static_cast<Integer>(i);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Clamping to n handles the short last run. With n = 5 and width 1, lo = 4 gives mid =
            // hi = 5, so the single entry is copied across. The right run wins only when strictly
            // less, which keeps equal entries in their earlier order.
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) tmp[k++] = Compare(this, perm[b], perm[a]) < 0 ? perm[b++] : perm[a++];
            while (a < mid) tmp[k++] = perm[a++];
            while (b < hi) tmp[k++] = perm[b++];
        }
        perm.swap(tmp);
    }
    // Strings are moved only after the last comparison, so a Compare that throws leaves the
    // entries in place. The permutation holds each index once, so no entry is moved from twice.
    std::vector<TStringItem> sorted;
    sorted.reserve(n);
    for (Integer i : perm) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
    FList.swap(sorted);
}

void TStringList::Sort() {
    CustomSort([](TStringList* List, Integer Index1, Integer Index2) {
        return List->CompareStrings(List->FList[static_cast<size_t>(Index1)].FString,
                                    List->FList[static_cast<size_t>(Index2)].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    if (FSorted || FList.size() < 2) return;
    Changing();
    SortEntries(Compare);
    Changed();
}

// FSorted is set after Sort because CustomSort does nothing while it is true. Switching it off
// keeps the current order.
void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    if (FSorted) {
        // Both calls are needed: SetSorted(true) alone would return at once, leaving entries in
        // the order of the old comparison, which Find cannot search.
        SetSorted(false);
        SetSorted(true);
    }
}

int TStringList::CompareStrings(const String& S1, const String& S2) const {
    return FCaseSensitive ? CompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// ---------------------------------------------------------------- name=value

String TStringList::Names(Integer Index) const {
    const String& s = Strings(Index);
    size_t p = s.find(FNameValueSeparator);
    return p == String::npos ? String() : s.substr(0, p);
}

String TStringList::ValueFromIndex(Integer Index) const {
    const String& s = Strings(Index);
    size_t p = s.find(FNameValueSeparator);
    // Only the first separator splits the entry: "a=b=c" has the value "b=c", and "a=" has an
    // empty one.
    return p == String::npos ? String() : s.substr(p + 1);
}

// The search is linear even on a sorted list, since the order is that of whole entries. Entries
// without a separator are skipped.
Integer TStringList::IndexOfName(const String& Name) const {
    for (size_t i = 0; i < FList.size(); ++i) {
        const String& s = FList[i].FString;
        size_t p = s.find(FNameValueSeparator);
        if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return static_cast<Integer>(i);
    }
    return -1;
}

String TStringList::Values(const String& Name) const {
    Integer i = IndexOfName(Name);
    return i < 0 ? String() : ValueFromIndex(i);
}

void TStringList::SetValue(const String& Name, const String& Value) {
    Integer i = IndexOfName(Name);
    if (!Value.empty()) {
        String entry = Name + FNameValueSeparator + Value;
        if (i < 0) Add(entry);
        else Put(i, entry);
    } else if (i >= 0) {
        Delete(i);
    }
}

// ---------------------------------------------------------------- text

String TStringList::Text() const {
    size_t total = 0;
    for (const auto& e : FList) total += e.FString.size() + sLineBreak.size();
    String out;
    out.reserve(total);
    for (const auto& e : FList) {
        out += e.FString;
        out += sLineBreak;
    }
    return out;
}

namespace {
// Ends an update when it goes out of scope, also when an exception leaves the block.
class TUpdateScope {
public:
    explicit TUpdateScope(TStringList* List) : list_(List) { list_->BeginUpdate(); }
    ~TUpdateScope() { list_->EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TStringList* list_;
};
}  // namespace

void TStringList::SetText(const String& Value) {
    // The scope holds the events back, so clearing and adding the lines reports one change. On a
    // sorted list Add still orders the lines and applies Duplicates.
    TUpdateScope update(this);
    Clear();
    size_t i = 0, n = Value.size();
    while (i < n) {
        size_t start = i;
        while (i < n && Value[i] != u'\r' && Value[i] != u'\n') ++i;
        Add(Value.substr(start, i - start));
        // Testing CR and then LF consumes CR LF as one break. "a", CR LF, LF, "b" therefore gives
        // "a", an empty entry and "b".
        if (i < n && Value[i] == u'\r') ++i;
        if (i < n && Value[i] == u'\n') ++i;
    }
}

// ---------------------------------------------------------------- updates

void TStringList::BeginUpdate() {
    // Changing must run before the count rises, as it is silent while the count is above zero;
    // EndUpdate lowers the count first for the same reason.
    if (FUpdateCount == 0) Changing();
    ++FUpdateCount;
}

void TStringList::EndUpdate() {
    // An unmatched EndUpdate is ignored: a negative count would silence the events for good.
    if (FUpdateCount == 0) return;
    --FUpdateCount;
    if (FUpdateCount == 0) Changed();
}

// ---------------------------------------------------------------- copying

void TStringList::Assign(const TPersistent* Source) {
    if (auto* src = dynamic_cast<const TStringList*>(Source)) {
        // Without this return, Clear would empty the source before it is copied.
        if (src == this) return;
        TUpdateScope update(this);
        Clear();
        // The separator is copied too, but sorting, duplicates and case settings remain those of
        // the target and govern how the entries are added.
        FNameValueSeparator = src->FNameValueSeparator;
        AddStrings(src);
        return;
    }
    TPersistent::Assign(Source);
}

void TStringList::AddStrings(const TStringList* Strings) {
    if (!Strings) return;
    // A copy, so that adding a list to itself sees only the entries it had.
    std::vector<TStringItem> items = Strings->FList;
    TUpdateScope update(this);
    for (const auto& e : items) AddObject(e.FString, e.FObject);
}

// ---------------------------------------------------------------- streams

void TStringList::LoadFromStream(TStream* Stream) {
    // The stream is read and decoded before SetText clears the list, so an exception while reading
    // keeps the old entries.
    const std::string bytes = Stream->ReadRemainingBytes();
    SetText(DecodeTextFileBytes(bytes));
}

void TStringList::SaveToStream(TStream* Stream) const {
    String text = Text();
    std::string bytes = UTF8Encode(text);
    // Loading drops a leading byte-order mark; a text that itself starts with U+FEFF gets one
    // in front so that it reads back unchanged.
    if (!text.empty() && text[0] == u'\uFEFF') bytes.insert(0, "\xEF\xBB\xBF");
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

}  // namespace rtl
