/*
 * Implements the engine's containers and the wrapper that streams a collection whose items have
 * different classes. The integer list works on one vector, and the colour list reuses it by
 * casting each colour to a signed integer and back. The string list stores integers in its object
 * pointers and splits text with one scan that tracks an open quote and a stack of expected closing
 * brackets. A collection builder starts with entries that borrow the wrapped collection's items;
 * setting a class name makes an entry own a new item instead. BuildCollection then settles both
 * kinds into the wrapped collection, after which the entries own nothing.
 */
#include "foundation/fmxRVClasses.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/fmxRVInputError.h"

// ================================================================ TRVList

TRVList::~TRVList() { Clear(); }

void TRVList::Clear() {
    // Index-based, so that the list is still consistent while each destructor runs.
    for (size_t i = 0; i < items_.size(); ++i) delete static_cast<rtl::TObject*>(items_[i]);
    // The qualified call drops the entries, which are dangling pointers by now. An unqualified
    // Clear would call this method again without end.
    rtl::TList::Clear();
}

void TRVList::Delete(Integer Index) {
    delete Get(Index);
    rtl::TList::Delete(Index);
}

void TRVList::SortPointers() {
    // std::less gives a total order even for pointers to unrelated objects, which the plain <
    // operator does not promise.
    std::sort(items_.begin(), items_.end(), [](void* a, void* b) { return std::less<void*>()(a, b); });
}

rtl::TObject* TRVList::Last() const {
    return items_.empty() ? nullptr : static_cast<rtl::TObject*>(items_.back());
}

// The list must already be ordered by the same CompareProc. Among several matching entries, the
// one returned is whichever the halving meets first, not necessarily the lowest index. An empty
// list starts with high = -1 and goes straight to the -1 result.
Integer TRVList::Find(rtl::TObject* FindThis, const TRVCompareProc& CompareProc) const {
    Integer low = 0, high = Count() - 1;
    while (low <= high) {
        Integer mid = low + (high - low) / 2;
        int c = CompareProc(static_cast<rtl::TObject*>(items_[static_cast<size_t>(mid)]), FindThis);
        if (c < 0) low = mid + 1;
        else if (c > 0) high = mid - 1;
        else return mid;
    }
    return -1;
}

// ================================================================ TRVIntegerList

namespace {
// Writing byte by byte keeps the stream format the same on hosts of either byte order.
void putLE32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
uint32_t getLE32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 128 or more
    // would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

void TRVIntegerList::IndexError(Integer Index) {
    throw rtl::EListError(rtl::Format(rtl::msg::ListIndexError, {Index}));
}

TRVIntegerList::TRVIntegerList(Integer ACount, Integer AValue) { InitWith(AValue, ACount); }

TRVIntegerList::TRVIntegerList(const TRVIntegerList* Source) { Assign(Source); }

// Only ever grows the block: a value between Count and the present capacity changes nothing, and
// one below Count, including any negative value, raises the error.
void TRVIntegerList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < Count()) throw rtl::EListError(rtl::Format(rtl::msg::ListCapacityError, {NewCapacity}));
    if (NewCapacity > Capacity()) FItems.reserve(static_cast<size_t>(NewCapacity));
}

Integer TRVIntegerList::Add(Integer Value) {
    FItems.push_back(Value);
    return Count() - 1;
}

void TRVIntegerList::Insert(Integer Index, Integer Value) {
    // Index may equal Count, which appends; the other index checks stop at Count - 1.
    if (Index < 0 || Index > Count()) IndexError(Index);
    FItems.insert(FItems.begin() + Index, Value);
}

Integer TRVIntegerList::Get(Integer Index) const {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TRVIntegerList::Put(Integer Index, Integer Value) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    FItems[static_cast<size_t>(Index)] = Value;
}

Integer TRVIntegerList::IndexOf(Integer Value) const {
    auto it = std::find(FItems.begin(), FItems.end(), Value);
    return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

void TRVIntegerList::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    FItems.erase(FItems.begin() + Index);
}

void TRVIntegerList::Clear() {
    FItems.clear();
    // clear alone keeps the block; this asks the vector to give the memory back too, so Capacity
    // can drop.
    FItems.shrink_to_fit();
}

void TRVIntegerList::Exchange(Integer Index1, Integer Index2) {
    if (Index1 < 0 || Index1 >= Count()) IndexError(Index1);
    if (Index2 < 0 || Index2 >= Count()) IndexError(Index2);
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// NewIndex is the position the value has afterwards, counted with the value already taken out.
// Moving 0 to 2 in [5, 6, 7, 8] first leaves [6, 7, 8], then gives [6, 7, 5, 8]. Equal indexes
// return before the range checks, so they raise no error even when out of range.
void TRVIntegerList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (CurIndex < 0 || CurIndex >= Count()) IndexError(CurIndex);
    if (NewIndex < 0 || NewIndex >= Count()) IndexError(NewIndex);
    Integer v = FItems[static_cast<size_t>(CurIndex)];
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, v);
}

Integer TRVIntegerList::AddUnique(Integer Value) {
    Integer i = IndexOf(Value);
    return i >= 0 ? i : Add(Value);
}

void TRVIntegerList::Assign(const TRVIntegerList* Source) {
    // Without this test, Clear would empty the source before it is copied. A null Source leaves
    // the list empty.
    if (Source == this) return;
    Clear();
    if (!Source) return;
    FItems.reserve(Source->FItems.size());
    FItems.insert(FItems.end(), Source->FItems.begin(), Source->FItems.end());
}

bool TRVIntegerList::IsIdentityMap() const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] != static_cast<Integer>(i)) return false;
    return true;
}

void TRVIntegerList::FillReverseMap(TRVIntegerList* Map) const {
    // For the list [2, 0, 1], Map becomes [1, 2, 0]: value 2 stands at index 0, so Map[2] is 0. If
    // a value occurs twice, its later index wins.
    for (size_t i = 0; i < FItems.size(); ++i) Map->Put(FItems[i], static_cast<Integer>(i));
}

// On an empty list this asks for index -1 and so raises the index error.
void TRVIntegerList::DeleteLast() { Delete(Count() - 1); }

void TRVIntegerList::InitWith(Integer AValue, Integer ACount) {
    Clear();
    // A negative ACount is refused here, before the cast below could turn it into a huge size. The
    // old contents are already gone by then.
    SetCapacity(ACount);
    FItems.assign(static_cast<size_t>(ACount), AValue);
}

void TRVIntegerList::Fill(Integer Value) { std::fill(FItems.begin(), FItems.end(), Value); }

void TRVIntegerList::Sort() { std::sort(FItems.begin(), FItems.end()); }

bool TRVIntegerList::AreAllEqualTo(Integer Value) const {
    return std::all_of(FItems.begin(), FItems.end(), [Value](Integer v) { return v == Value; });
}

void TRVIntegerList::SaveToStream(rtl::TStream* Stream) const {
    // The count takes the first four bytes and value i starts at 4 * (i + 1), so [1, -1] makes 12
    // bytes: 02 00 00 00, 01 00 00 00, FF FF FF FF. An empty list still writes its count.
    std::vector<unsigned char> buf((FItems.size() + 1) * 4);
    putLE32(buf.data(), static_cast<uint32_t>(Count()));
    for (size_t i = 0; i < FItems.size(); ++i) putLE32(buf.data() + 4 * (i + 1), static_cast<uint32_t>(FItems[i]));
    Stream->WriteBuffer(buf.data(), static_cast<Int64>(buf.size()));
}

void TRVIntegerList::LoadFromStream(rtl::TStream* Stream) {
    unsigned char head[4];
    Stream->ReadBuffer(head, 4);
    Integer n = static_cast<Integer>(getLE32(head));
    // The count comes from outside: check it against what the stream still holds before
    // allocating anything for it.
    if (n < 0 || Int64(n) * 4 > Stream->Remaining()) throw rtl::EReadError(rtl::msg::ReadError);
    std::vector<unsigned char> buf(static_cast<size_t>(n) * 4);
    if (n > 0) Stream->ReadBuffer(buf.data(), static_cast<Int64>(buf.size()));
    // The values are decoded into a local vector and swapped in last, so a failed read leaves the
    // old list unchanged.
    std::vector<Integer> items(static_cast<size_t>(n));
    for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<Integer>(getLE32(buf.data() + 4 * i));
    FItems.swap(items);
}

// ================================================================ TRVColorList

void TRVColorList::AddUnique(TRVColor Value) {
    if (Value == rvclNone) return;
    // Search and storage use the same cast, so opaque colours, which become negative integers,
    // still match: FF000000 is kept as -16777216.
    if (IndexOf(static_cast<Integer>(Value)) < 0) Add(static_cast<Integer>(Value));
}

// ================================================================ TRVMemoryStream

namespace {
const char* const SMemoryStreamError = "Out of memory while expanding memory stream";
}

void TRVMemoryStream::SetCapacity(Int64 NewCapacity) {
    // The capacity is a 32-bit count: a larger block cannot be described, so it fails like an
    // allocation that cannot be satisfied. Checked before rounding, which cannot overflow then.
    if (NewCapacity < 0 || NewCapacity > std::numeric_limits<Integer>::max()) throw rtl::EStreamError(SMemoryStreamError);
    // A capacity equal to the size is not rounded: setting the unchanged size trims the block.
    if (NewCapacity > 0 && NewCapacity != size_)
        NewCapacity = (NewCapacity + (MemoryDelta - 1)) / MemoryDelta * MemoryDelta;
    // Rounding can pass the limit even after the first check: 2147483647 rounds up to 2147483648.
    // An ordinary request such as 300000 becomes 524288, two steps.
    if (NewCapacity > std::numeric_limits<Integer>::max()) throw rtl::EStreamError(SMemoryStreamError);
    SetBlockCapacity(NewCapacity);
}

// ================================================================ TRVStringList

Integer TRVStringList::AddUnicodeStringWithInt(const String& S, Integer Val) {
    // The number itself is stored in the pointer, so it must not be used or freed as an object.
    // Going through intptr_t keeps the sign, and GetIntObject gets -1 back as -1.
    return AddObject(S, reinterpret_cast<rtl::TObject*>(static_cast<intptr_t>(Val)));
}

Integer TRVStringList::GetIntObject(Integer Index) const {
    return static_cast<Integer>(reinterpret_cast<intptr_t>(Objects(Index)));
}

void TRVStringList::SetIntObject(Integer Index, Integer Value) {
    PutObject(Index, reinterpret_cast<rtl::TObject*>(static_cast<intptr_t>(Value)));
}

namespace {
// At most this many brackets can be open at once; one more ends the item like a separator.
constexpr size_t MaxOpenBrackets = 101;

Char ClosingBracketOf(Char c) {
    switch (c) {
    case u'(': return u')';
    case u'<': return u'>';
    case u'[': return u']';
    case u'{': return u'}';
    default: return 0;
    }
}

// Ends an update of a string list when it goes out of scope.
class TListUpdate {
public:
    // Pairs BeginUpdate with EndUpdate on every way out of the scope, exceptions included. Copying
    // is deleted because a copy would end the same update twice.
    explicit TListUpdate(rtl::TStringList* List) : list_(List) { list_->BeginUpdate(); }
    ~TListUpdate() { list_->EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    rtl::TStringList* list_;
};
}  // namespace

// With comma as separator, space as white space and "(" as opening bracket, "a, b(c,d)" gives "a"
// and "b(c,d)". Quotes and brackets stay in the item text, empty items are dropped, and white
// space before a separator is kept.
bool TRVStringList::ExtractFrom(rtl::TSysCharSet Separators, rtl::TSysCharSet WhiteSpace, const String& Content,
                                rtl::TSysCharSet OpeningBrackets) {
    WhiteSpace.Include('\r').Include('\n');
    // Quotes and NUL count as separators only so that the scan halts at them; the code after the
    // stop test then decides what they mean.
    Separators.Include('\0').Include('"').Include('\'');
    if (Content.empty()) return true;
    TListUpdate update(this);
    const size_t n = Content.size();
    Char quote = 0;
    std::vector<Char> closers;  // expected closing characters of the open brackets
    size_t i = 0;
    for (;;) {
        while (i < n && rtl::CharInSet(Content[i], WhiteSpace)) ++i;
        const size_t start = i;
        Char c;
        for (;; ++i) {
            if (i >= n) {
                c = 0;
                break;
            }
            c = Content[i];
            bool stop;
            // The innermost state decides what is special. Inside quotes only the same quote or
            // NUL counts, so an apostrophe in a double-quoted part is plain text. Inside brackets
            // separators are ignored, but quotes and further brackets still count.
            if (quote != 0)
                stop = c == 0 || c == quote;
            else if (!closers.empty())
                stop = rtl::CharInSet(c, OpeningBrackets) || c == 0 || c == u'"' || c == u'\'' || c == closers.back();
            else
                stop = rtl::CharInSet(c, Separators) || rtl::CharInSet(c, OpeningBrackets);
            if (!stop) continue;
            if (c == u'"' || c == u'\'') {
                if (quote == c) quote = 0;
                else if (quote == 0) quote = c;
                continue;
            }
            if (rtl::CharInSet(c, OpeningBrackets) && closers.size() < MaxOpenBrackets) {
                // A character of OpeningBrackets with no known partner pushes nothing and stays as
                // ordinary text.
                if (Char closer = ClosingBracketOf(c)) closers.push_back(closer);
                continue;
            }
            // Only the innermost bracket can be closed; a closer of another kind never matches and
            // is read as text.
            if (!closers.empty() && c == closers.back()) {
                closers.pop_back();
                continue;
            }
            break;  // a separator outside quotes and brackets, or NUL
        }
        if (i > start) Add(Content.substr(start, i - start));
        // NUL, or the end of Content, ends the whole run.
        if (c == 0) break;
        ++i;
    }
    return quote == 0 && closers.empty();
}

void TRVStringList::TrimAllItems() {
    for (Integer i = 0; i < Count(); ++i) {
        String trimmed = rtl::Trim(Strings(i));
        // Trimming only removes characters, so an equal length proves the text is unchanged.
        if (trimmed.size() != Strings(i).size()) Put(i, trimmed);
    }
}

#include <unordered_set>

// ================================================================ TRVCollectionBuilderItem

const rtl::TPropList& TRVCollectionBuilderItem::PublishedProperties() const {
    // Built once, on the first call. ItemClassName has to come before Item, because setting it
    // creates the object whose properties Item then receives.
    static const rtl::TPropList props = rtl::InheritProperties(
        rtl::TCollectionItem::PublishedProperties(),
        {rtl::StringProperty<TRVCollectionBuilderItem>(u"ItemClassName", &TRVCollectionBuilderItem::ItemClassName,
                                                       &TRVCollectionBuilderItem::SetItemClassName),
         rtl::ObjectProperty<TRVCollectionBuilderItem>(
             u"Item", [](const TRVCollectionBuilderItem* i) -> rtl::TPersistent* { return i->FItem; },
             [](TRVCollectionBuilderItem* i, rtl::TPersistent* v) { i->SetItem(dynamic_cast<rtl::TCollectionItem*>(v)); })});
    return props;
}

void TRVCollectionBuilderItem::SetItemClassName(const String& Value) {
    // An item that this entry only refers to belongs to its collection and is not freed here.
    FOwnedItem.reset();
    // FItem may have pointed to the object just freed. Clearing it first also leaves the entry
    // without an item if the class turns out to be unusable.
    FItem = nullptr;
    FItemClassName = Value;
    rtl::TPersistentClass cls = rtl::GetClass(Value);
    std::unique_ptr<rtl::TPersistent> obj = cls ? cls->Create() : nullptr;
    auto* item = dynamic_cast<rtl::TCollectionItem*>(obj.get());
    if (!item) throw ERodoVudaInputError(rtl::Format("Unknown collection item class in DocObjects: %s", {Value}));
    // Ownership passes from the general pointer to the typed one; without the release both would
    // free the object.
    obj.release();
    FOwnedItem.reset(item);
    FItem = item;
}

void TRVCollectionBuilderItem::SetItem(rtl::TCollectionItem* Value) {
    // The values are copied into the existing item, so the entry keeps its object and its
    // ownership state. Null, or the item itself, is ignored.
    if (FItem && Value && Value != FItem) FItem->Assign(Value);
}

// ================================================================ TRVCollectionBuilder

TRVCollectionBuilder::TRVCollectionBuilder(rtl::TPersistent* AOwner, rtl::TCollection* ACollection)
    : rtl::TCollection(rtl::ClassOf<TRVCollectionBuilderItem>()), FOwner(AOwner), FCollection(ACollection) {
    if (!ACollection) return;
    for (Integer i = 0; i < ACollection->Count(); ++i) {
        auto* entry = static_cast<TRVCollectionBuilderItem*>(Add());
        // FOwnedItem stays empty, which marks the item as borrowed. Going through SetItemClassName
        // would create a new item instead.
        entry->FItem = ACollection->Items(i);
        entry->FItemClassName = entry->FItem->ClassName();
    }
}

// If the wrapped collection holds A, B, C and the entries hold C, a newly created D, and A, then C
// and A are detached, B is deleted, and the result is C, D, A.
void TRVCollectionBuilder::BuildCollection() {
    if (!FCollection) return;
    // Items that the entries only refer to still sit in the wrapped collection: they are taken
    // out while it is cleared (from the end, so that every removal is cheap), not freed.
    std::unordered_set<rtl::TCollectionItem*> referenced;
    for (Integer i = 0; i < Count(); ++i) {
        auto* entry = static_cast<TRVCollectionBuilderItem*>(Items(i));
        // Owned items are left out because they are not in the wrapped collection yet.
        if (entry->FItem && !entry->FOwnedItem) referenced.insert(entry->FItem);
    }
    FCollection->BeginUpdate();
    try {
        for (Integer i = FCollection->Count() - 1; i >= 0; --i) {
            rtl::TCollectionItem* item = FCollection->Items(i);
            if (referenced.count(item))
                item->SetCollection(nullptr);
            else
                FCollection->Delete(i);
        }
        for (Integer i = 0; i < Count(); ++i) {
            auto* entry = static_cast<TRVCollectionBuilderItem*>(Items(i));
            if (!entry->FItem) continue;
            if (!entry->FOwnedItem) {
                entry->FItem->SetCollection(nullptr);  // an item of some other collection
                // From here borrowed and created items are handled alike. The entry holds the
                // detached item only until the next statement.
                entry->FOwnedItem.reset(entry->FItem);
            }
            // The entry gives up ownership but keeps FItem, so it now refers to an item of the
            // wrapped collection, just as after construction.
            entry->FOwnedItem.release()->SetCollection(FCollection);
        }
    } catch (...) {
        // The update must be closed on failure too, or the collection would stay in its updating
        // state. Items already moved are not moved back.
        FCollection->EndUpdate();
        throw;
    }
    FCollection->EndUpdate();
}
