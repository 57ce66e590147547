/*
 * Saves objects as a binary stream of tagged values and reads them back, guided by tables of
 * published properties. The writer walks an object's property list, leaves out values equal to
 * their defaults, flattens nested objects into dotted names and then lets the object write its
 * defined properties. The reader resolves each name against the same tables, calls the setters,
 * and skips or reports what it cannot place. Registries of classes and named integer constants,
 * kept to the main thread, serve both. Collections and components supply the notifications and
 * ownership that reading relies on, and Loaded runs only after the whole root record is in.
 */
#include "rtl/Persistence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "rtl/ColorNames.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

namespace rtl {

namespace {

// Nesting of lists, collections and component records that one reader follows. Real streams
// nest a handful of levels; the bound keeps a hostile stream from exhausting the C++ stack.
constexpr Integer kMaxReadDepth = 64;

// Text of a name or string read from a stream: UTF-8 when it is valid, otherwise each byte as
// one character (streams of old writers hold 8-bit names).
String DecodeStreamText(std::string_view bytes) {
    String s;
    if (TryUTF8Decode(bytes, s)) return s;
    // The fallback starts from empty, whatever the failed attempt left. A lone byte 0xE9, which is
    // not valid UTF-8, becomes the one character U+00E9.
    s.clear();
    s.reserve(bytes.size());
    for (unsigned char c : bytes) s.push_back(static_cast<Char>(c));
    return s;
}

// The 10-byte x87 extended form: 64-bit mantissa with explicit integer bit, 15-bit exponent
// biased by 16383, sign bit.
void ToExtended80(long double v, Byte out[10]) {
    // The sign is taken before fabs, so negative zero and negative infinity keep theirs.
    uint16_t se = std::signbit(v) ? 0x8000 : 0;
    uint64_t mant = 0;
    v = std::fabs(v);
    if (std::isnan(v)) {
        mant = 0xC000000000000000ull;
        se |= 0x7FFF;
    } else if (std::isinf(v)) {
        mant = 0x8000000000000000ull;
        se |= 0x7FFF;
    } else if (v != 0) {
        int e = 0;
        long double f = std::frexp(v, &e);  // v = f * 2^e, f in [0.5, 1)
        // For 1.0, frexp gives f = 0.5 and e = 1, so biased is 16383 (0x3FFF) and the mantissa
        // below is 0.5 * 2^64 = 0x8000000000000000, the explicit integer bit alone.
        int biased = e - 1 + 16383;
        if (biased >= 0x7FFF) {
            // A magnitude beyond the format's exponent range is stored as infinity.
            mant = 0x8000000000000000ull;
            se |= 0x7FFF;
        } else if (biased <= 0) {
            // Too small for a normal number: the exponent field stays 0 and the mantissa counts
            // units of 2^-16445. FromExtended80 reads exponent 0 as 1, which gives the same scale
            // (1 - 16383 - 63).
            mant = static_cast<uint64_t>(std::ldexp(v, 16382 + 63));
        } else {
            mant = static_cast<uint64_t>(std::ldexp(f, 64));
            se |= static_cast<uint16_t>(biased);
        }
    }
    // Bytes are laid out low to high by shifting, so the result does not depend on the machine's
    // byte order.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<Byte>(mant >> (8 * i));
    out[8] = static_cast<Byte>(se);
    out[9] = static_cast<Byte>(se >> 8);
}

// The inverse of ToExtended80: the mantissa is taken as a whole number and scaled down by 63 bits
// more than the exponent says. For 1.0 that is 2^63 * 2^(16383 - 16383 - 63) = 1.
long double FromExtended80(const Byte in[10]) {
    uint64_t mant = 0;
    for (int i = 0; i < 8; ++i) mant |= uint64_t(in[i]) << (8 * i);
    uint16_t se = static_cast<uint16_t>(in[8] | (in[9] << 8));
    bool neg = (se & 0x8000) != 0;
    int exp = se & 0x7FFF;
    long double v;
    if (exp == 0x7FFF) {
        // The shift drops the explicit integer bit; only the fraction bits tell infinity (all
        // zero) from NaN.
        v = (mant << 1) == 0 ? std::numeric_limits<long double>::infinity()
                             : std::numeric_limits<long double>::quiet_NaN();
    } else {
        v = std::ldexp(static_cast<long double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    }
    return neg ? -v : v;
}

// The tags ReadInteger accepts. vaInt64 is left out on purpose: callers that can hold 64 bits test
// for it separately.
bool IsIntegerTag(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32; }

constexpr unsigned AsciiUpper(unsigned c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

bool IsAscii(std::string_view Bytes) {
    for (unsigned char b : Bytes)
        if (b >= 0x80) return false;
    return true;
}
bool IsAscii(std::u16string_view Text) {
    for (char16_t c : Text)
        if (c >= 0x80) return false;
    return true;
}

// Whether a name held as a stream's bytes is Name, compared as SameText compares Name with the
// decoded bytes. ASCII on both sides (every name of this system) is compared in place.
bool SameName(std::u16string_view Name, std::string_view Bytes) {
    if (Name.size() == Bytes.size()) {
        std::size_t i = 0;
        for (; i < Bytes.size(); ++i) {
            const unsigned b = static_cast<unsigned char>(Bytes[i]);
            const unsigned c = Name[i];
            // The first character beyond ASCII on either side ends the quick comparison; what came
            // before it matched, and SameText below decides on the whole names.
            if (b >= 0x80 || c >= 0x80) break;
            // Identical characters skip the case folding; only differing ones are upper-cased, so
            // "Left" matches "LEFT" here.
            if (b != c && AsciiUpper(b) != AsciiUpper(c)) return false;
        }
        if (i == Bytes.size()) return true;
    } else if (IsAscii(Bytes) || IsAscii(Name)) {
        // ASCII bytes decode to as many characters; an ASCII name equals no text beyond ASCII.
        return false;
    }
    return SameText(String(Name), DecodeStreamText(Bytes));
}

// FNV-1a over the upper-cased ASCII bytes of a name.
template <class C>
uint32_t NameHash(const C* Text, std::size_t Count) {
    // TPropList::Find repeats this computation inline over the bytes it looks up. The start value,
    // the multiplier and the folding must stay the same in both, or indexed names would no longer
    // be found.
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < Count; ++i) {
        h ^= AsciiUpper(static_cast<unsigned>(Text[i]) & 0xFFFF);
        h *= 16777619u;
    }
    return h;
}

// Counts one level of nesting for as long as it lives. The 64th level is still accepted, the 65th
// raises EReadError.
struct DepthGuard {
    Integer& depth;
    explicit DepthGuard(Integer& d) : depth(d) {
        if (++depth > kMaxReadDepth) {
            // A constructor that throws gets no destructor call, so the count is taken back here.
            --depth;
            throw EReadError(msg::StreamNestingTooDeep);
        }
    }
    ~DepthGuard() { --depth; }
};

// ---------------------------------------------------------------- registries

std::vector<TPersistentClass>& ClassList() {
    // The list is a local static, made at the first call, so classes can be registered during
    // static initialization whatever the order in which the source files are initialized.
    CheckMainThread("the class registry");
    static std::vector<TPersistentClass> list;
    return list;
}

// The two directions of one integer type's named constants: the reader uses IdentToIntFn, the
// writer IntToIdentFn.
struct TIntConstEntry {
    String TypeName;
    TIdentToInt IdentToIntFn;
    TIntToIdent IntToIdentFn;
};

std::vector<TIntConstEntry>& IntConstList() {
    CheckMainThread("the constant registry");
    // The colour types are known from the start, as the run-time's graphics units register
    // them in their initialization.
    static std::vector<TIntConstEntry> list{{u"TColor", IdentToColor, ColorToIdent},
                                            {u"TAlphaColor", IdentToAlphaColor, AlphaColorToIdent}};
    return list;
}

// Searched from the end, so the latest registration of a type name wins, also over the built-in
// colour entries. The pointer goes into the vector and is good only until the list changes; the
// callers here take one function pointer from it at once.
const TIntConstEntry* FindIntConst(const String& TypeName) {
    auto& list = IntConstList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (SameText(it->TypeName, TypeName)) return &*it;
    return nullptr;
}

}  // namespace

// Null and a class already listed are ignored. Another class whose name differs at most in letter
// case raises EFilerError, because GetClass could not tell the two apart.
RTL_STARTUP_CODE void RegisterClass(TPersistentClass AClass) {
    if (!AClass) return;
    for (TPersistentClass c : ClassList()) {
        if (c == AClass) return;
        if (SameText(c->Name, AClass->Name)) throw EFilerError(Format(msg::DuplicateClass, {AClass->Name}));
    }
    ClassList().push_back(AClass);
}

// Matches by pointer, not by name; a class that was never registered changes nothing.
void UnRegisterClass(TPersistentClass AClass) {
    auto& list = ClassList();
    list.erase(std::remove(list.begin(), list.end(), AClass), list.end());
}

// Gives null for an unknown name; FindClass is the variant that raises EClassNotFound instead.
TPersistentClass GetClass(const String& ClassName) {
    for (TPersistentClass c : ClassList())
        if (SameText(c->Name, ClassName)) return c;
    return nullptr;
}

TPersistentClass FindClass(const String& ClassName) {
    TPersistentClass c = GetClass(ClassName);
    if (!c) throw EClassNotFound(Format(msg::ClassNotFound, {ClassName}));
    return c;
}

// The first matching entry wins and the letter case is ignored; Int is left as it was when nothing
// matches.
bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry* Map, std::size_t Count) {
    for (std::size_t i = 0; i < Count; ++i)
        if (SameText(Map[i].Name, Ident)) {
            Int = Map[i].Value;
            return true;
        }
    return false;
}

// When several names share a value, the one listed first in Map is the name given. Ident is
// untouched when no entry has the value.
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry* Map, std::size_t Count) {
    for (std::size_t i = 0; i < Count; ++i)
        if (Map[i].Value == Int) {
            Ident = Map[i].Name;
            return true;
        }
    return false;
}

// The same type name may be registered again: the new entry covers the older one until it is
// unregistered.
RTL_STARTUP_CODE void RegisterIntegerConsts(const String& TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
    IntConstList().push_back({TypeName, IdentToIntFn, IntToIdentFn});
}

// Takes away one registration, the latest in which the name and both functions match, so an older
// entry for the same type comes back into force.
void UnregisterIntegerConsts(const String& TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
    auto& list = IntConstList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (SameText(it->TypeName, TypeName) && it->IdentToIntFn == IdentToIntFn && it->IntToIdentFn == IntToIdentFn) {
            // A reverse iterator's base() lies one element behind the one it names, so the next
            // iterator's base() is the element itself. The erase invalidates the loop's iterators,
            // hence the return straight after.
            list.erase(std::next(it).base());
            return;
        }
}

// Null means the type has no named constants: the reader then treats an identifier as an invalid
// value.
TIdentToInt FindIdentToInt(const String& TypeName) {
    const TIntConstEntry* e = FindIntConst(TypeName);
    return e ? e->IdentToIntFn : nullptr;
}

// Null means the type has no named constants: the writer then falls back to the plain number.
TIntToIdent FindIntToIdent(const String& TypeName) {
    const TIntConstEntry* e = FindIntConst(TypeName);
    return e ? e->IntToIdentFn : nullptr;
}

const TPropInfo* FindPropInfo(const TPropList& Props, const String& Name) {
    for (const TPropInfo& p : Props)
        if (SameText(p.Name, Name)) return &p;
    return nullptr;
}

// ---------------------------------------------------------------- TPropList

// Open addressing over the names' hashes: a slot holds a property's position + 1 (0: empty).
// Only lists whose names are all ASCII are indexed; the first of equal names wins, as in a search
// from the start. Each name is also held as its bytes, with which a name as written (the usual
// case) compares equal without folding case.
struct TPropList::TNameIndex {
    // The list's length when the index was built. Find compares it with size(), so a list that has
    // grown or shrunk since is searched directly rather than through old positions.
    std::size_t Count = 0;
    // False when some name is not ASCII; Slots and Bytes then stay empty and Find goes through the
    // list.
    bool Usable = false;
    std::vector<uint32_t> Slots;
    std::vector<std::string> Bytes;  // per property
};

// The index describes the old names, so it is dropped before the elements change; the next Find
// builds a new one. Other's index is not copied, and self-assignment keeps what is there.
TPropList& TPropList::operator=(const TPropList& Other) {
    if (this != &Other) {
        DropIndex();
        std::vector<TPropInfo>::operator=(Other);
    }
    return *this;
}

TPropList& TPropList::operator=(TPropList&& Other) noexcept {
    DropIndex();
    std::vector<TPropInfo>::operator=(std::move(Other));
    return *this;
}

TPropList::~TPropList() { DropIndex(); }

// The exchange takes the pointer out before deleting, so that a second call finds null. No other
// thread may be in Find on this list meanwhile, since Find works on the index through a plain
// pointer.
void TPropList::DropIndex() noexcept { delete FIndex.exchange(nullptr, std::memory_order_acq_rel); }

// Builds the index at the first look-up and publishes it without a lock. Several threads may build
// one at the same time; one is kept and the others are discarded. The acquiring load pairs with
// the exchange below, so a thread that sees the pointer also sees the finished tables.
const TPropList::TNameIndex* TPropList::Index() const {
    if (const TNameIndex* index = FIndex.load(std::memory_order_acquire)) return index;
    auto index = std::make_unique<TNameIndex>();
    index->Count = size();
    index->Usable = true;
    for (const TPropInfo& p : *this) index->Usable = index->Usable && IsAscii(std::u16string_view(p.Name));
    if (index->Usable) {
        // A power of two, so that a mask can replace the division, and at least twice the number
        // of names, so that an empty slot always remains to end a search. Five names need 10 slots
        // and get 16.
        std::size_t capacity = 4;
        while (capacity < size() * 2) capacity *= 2;
        index->Slots.assign(capacity, 0);
        index->Bytes.reserve(size());
        for (const TPropInfo& p : *this) index->Bytes.emplace_back(p.Name.begin(), p.Name.end());
        for (std::size_t k = 0; k < size(); ++k) {
            const String& name = (*this)[k].Name;
            // Linear probing: a taken slot leads to the next one, and the mask wraps from the last
            // slot to the first.
            for (std::size_t i = NameHash(name.data(), name.size()) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
                const uint32_t slot = index->Slots[i];
                if (slot == 0) {
                    index->Slots[i] = static_cast<uint32_t>(k + 1);
                    break;
                }
                // The later property is left out of the table, so a look-up gives the first, as
                // the search through the list would.
                if (SameText((*this)[slot - 1].Name, name)) break;  // an earlier property of that name
            }
        }
    }
    // When another thread has published first, the failed exchange puts that thread's pointer into
    // expected, and the index built here is freed on return.
    const TNameIndex* expected = nullptr;
    if (FIndex.compare_exchange_strong(expected, index.get(), std::memory_order_acq_rel)) return index.release();
    return expected;  // another thread was first
}

// Looks a name up by hash when the index fits the list and the name is ASCII, else by comparing it
// with each property in turn. Both ways ignore letter case and give the first match, or null.
const TPropInfo* TPropList::Find(std::string_view Name) const {
    const TNameIndex* index = Index();
    if (index->Usable && index->Count == size()) {
        // The hash and whether the bytes are ASCII in one pass.
        uint32_t h = 2166136261u;
        unsigned high = 0;
        for (const char ch : Name) {
            const unsigned b = static_cast<unsigned char>(ch);
            // OR-ing the bytes together leaves bit 7 set if any byte had it, so one test after the
            // loop tells whether the whole name is ASCII.
            high |= b;
            h ^= AsciiUpper(b);
            h *= 16777619u;
        }
        if (high < 0x80) {
            const std::size_t mask = index->Slots.size() - 1;
            for (std::size_t i = h & mask;; i = (i + 1) & mask) {
                const uint32_t slot = index->Slots[i];
                // Names are never taken out of a built table, so an empty slot on the probe path
                // proves that the name is absent.
                if (slot == 0) return nullptr;
                // Both sides are ASCII here: names of another length differ.
                const std::string& bytes = index->Bytes[slot - 1];
                if (bytes.size() != Name.size()) continue;
                const TPropInfo& p = (*this)[slot - 1];
                // An exact byte match settles the usual case; SameName handles a name that differs
                // in letter case, or another name that merely came to the same slot.
                if (std::memcmp(bytes.data(), Name.data(), Name.size()) == 0 || SameName(p.Name, Name)) return &p;
            }
        }
    }
    for (const TPropInfo& p : *this)
        if (SameName(p.Name, Name)) return &p;
    return nullptr;
}

// ---------------------------------------------------------------- TCollectionItem

TCollectionItem::~TCollectionItem() {
    // An item deleted directly takes itself out of its collection. The collection's own deletions
    // detach the item first, so this does nothing for them.
    if (FCollection) FCollection->RemoveItem(this);
}

// An item type without published properties shares this one empty list.
const TPropList& TCollectionItem::PublishedProperties() const {
    static const TPropList props;
    return props;
}

// Moves the item to the end of Value's list, where InsertItem gives it a new ID; null only
// detaches it. Each collection is told once its own list is complete.
void TCollectionItem::SetCollection(TCollection* Value) {
    if (Value == FCollection) return;
    if (FCollection) {
        // RemoveItem clears FCollection, so the old collection is held here for the Changed call.
        TCollection* old = FCollection;
        old->RemoveItem(this);
        old->Changed();
    }
    if (Value) {
        Value->InsertItem(this);
        Value->Changed();
    }
}

// Found by a search through the collection, so the cost grows with its length; -1 for an item that
// is in none.
Integer TCollectionItem::Index() const {
    if (!FCollection) return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<Integer>(it - items.begin());
}

// Value is the position the item has afterwards. Moving A to 2 in A B C D leaves B C D after the
// erase, and the insert gives B C A D. The range is checked before anything moves; an item without
// a collection, or already in place, is left alone without a notification.
void TCollectionItem::SetIndex(Integer Value) {
    Integer cur = Index();
    if (cur < 0 || cur == Value) return;
    auto& items = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<Integer>(items.size()))
        throw EListError(Format(msg::ListIndexError, {Value}));
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// Passes this item to Update when it alone changed, or null when the list as a whole did. Nothing
// is sent during an update; the closing EndUpdate then reports once for everything.
void TCollectionItem::Changed(bool AllItems) {
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------- TCollection

TCollection::TCollection(TPersistentClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
    // The raised count keeps Changed from calling Update while the collection is being torn down.
    ++FUpdateCount;
    while (!FItems.empty()) {
        TCollectionItem* item = FItems.back();
        FItems.pop_back();
        // Detached before the delete, so the item's destructor does not call RemoveItem on a list
        // that is being emptied.
        item->FCollection = nullptr;
        delete item;
    }
}

namespace {

// dynamic_cast<To*>(Obj), answered from a small per-thread cache after the first object of a
// type: the cast moves a pointer by the same amount for every object of one dynamic type seen
// through the same base subobject. The writer asks this for every object it writes (its
// published properties; whether an object property is a collection) and a collection for
// every item it adds (its item part), where a cross-cast searches the class hierarchy each
// time.
template <class To>
To* CachedCast(TPersistent* Obj) {
    // One remembered cast. Type and Base together identify it, because one dynamic type can hold
    // several TPersistent parts at different places, each with its own offset.
    struct TEntry {
        const std::type_info* Type = nullptr;
        std::ptrdiff_t Base = 0;    // where Obj lies in the whole object
        std::ptrdiff_t Offset = 0;  // from Obj to the cast's answer
        bool Found = false;
    };
    // Each target type has its own table on each thread, so no lock is needed.
    static thread_local TEntry cache[16];
    if (!Obj) return nullptr;
    const std::type_info& type = typeid(*Obj);
    // The cast to const void* gives the start of the complete object, from which Obj's place
    // within it is measured.
    const std::ptrdiff_t base =
        reinterpret_cast<const char*>(Obj) - static_cast<const char*>(dynamic_cast<const void*>(Obj));
    // The type_info address picks one of 16 entries; its low four bits are shifted away first. Two
    // types that meet in one entry overwrite each other, which costs a repeated cast but never
    // gives a wrong answer, since the entry is checked before use.
    TEntry& e = cache[(reinterpret_cast<std::uintptr_t>(&type) >> 4) & 15];
    if (e.Type == &type && e.Base == base)
        return e.Found ? reinterpret_cast<To*>(reinterpret_cast<char*>(Obj) + e.Offset) : nullptr;
    To* r = dynamic_cast<To*>(Obj);
    e.Type = &type;
    e.Base = base;
    // A failed cast is remembered too, so types without the wanted part are also answered quickly.
    e.Found = r != nullptr;
    e.Offset = r ? reinterpret_cast<char*>(r) - reinterpret_cast<char*>(Obj) : 0;
    return r;
}

}  // namespace

// Creates an item of FItemClass and appends it. The collection owns it from then on; the pointer
// returned is for use only.
TCollectionItem* TCollection::Add() {
    if (!FItemClass) throw EInvalidOperation(Format(msg::InvalidCollectionItem, {String(u"nil"), ClassName()}));
    std::unique_ptr<TPersistent> obj = FItemClass->Create();
    TCollectionItem* item = CachedCast<TCollectionItem>(obj.get());
    if (!item) throw EInvalidOperation(Format(msg::InvalidCollectionItem, {FItemClass->Name, ClassName()}));
    // An object of the wrong class has been freed by obj at the throw above; from here on the
    // collection is responsible for the item.
    obj.release();
    InsertItem(item);
    Changed();
    return item;
}

// Index may equal Count, which appends. It is checked before Add, so a bad index leaves the
// collection as it was.
TCollectionItem* TCollection::Insert(Integer Index) {
    if (Index < 0 || Index > Count()) throw EListError(Format(msg::ListIndexError, {Index}));
    TCollectionItem* item = Add();
    item->SetIndex(Index);
    return item;
}

// The item is detached first, so its destructor leaves the list alone, and listeners hear of the
// change only when the item is gone.
void TCollection::Delete(Integer Index) {
    TCollectionItem* item = Items(Index);
    RemoveItem(item);
    delete item;
    Changed();
}

// Items go from the last to the first, which RemoveItem finds at once, and the update bracket
// turns it all into one notification. An empty collection sends none.
void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    while (!FItems.empty()) {
        TCollectionItem* item = FItems.back();
        RemoveItem(item);
        delete item;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Items(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format(msg::ListIndexError, {Index}));
    return FItems[static_cast<std::size_t>(Index)];
}

// Copies Value's content into the item at Index; the item itself stays in place and Value is not
// taken over.
void TCollection::SetItem(Integer Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

// IDs are the numbers InsertItem hands out. Unlike positions, they stay with an item when it is
// moved or the list is sorted.
TCollectionItem* TCollection::FindItemID(Integer ID) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == ID) return item;
    return nullptr;
}

// Copies item by item into new items of this collection's own FItemClass, with one notification at
// the end. A source that is no collection goes to the inherited Assign.
void TCollection::Assign(const TPersistent* Source) {
    auto* src = dynamic_cast<const TCollection*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this check, Clear would delete the very items that are to be copied.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
        // The update is closed on failure too, or the collection would stay silent for good; items
        // copied up to then remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Items that Less ranks equal keep their order. Less must be a strict ordering: false for an item
// compared with itself.
void TCollection::SortItems(const std::function<bool(const TCollectionItem*, const TCollectionItem*)>& Less) {
    std::stable_sort(FItems.begin(), FItems.end(), Less);
    Changed();
}

// Only the outermost EndUpdate notifies. One without a matching BeginUpdate is ignored, so the
// count never goes below zero.
void TCollection::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

// Sends no notification itself: callers call Changed when their whole step is done.
void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    Item->FID = FNextID++;
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    // Searched from the end: clearing and rebuilding remove the last item, which costs nothing.
    auto it = std::find(FItems.rbegin(), FItems.rend(), Item);
    // An item that is not in the list is only detached. As in InsertItem, the caller notifies.
    if (it != FItems.rend()) FItems.erase(std::next(it).base());
    Item->FCollection = nullptr;
}

// ---------------------------------------------------------------- TComponent

const TPropList& TComponent::PublishedProperties() const {
    static const TPropList props;
    return props;
}

TComponent::~TComponent() {
    // A listener's Notification may remove links (its own or others'): take them one at a time.
    while (!FFreeNotifies.empty()) {
        TComponent* c = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Both directions of the link are gone before the call, so the listener keeps no pointer
        // to this component. Derived parts are already destroyed by now: a listener may compare
        // the pointer but not use it as its former type.
        auto& back = c->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        c->Notification(this, opRemove);
    }
}

// The link is entered on both sides, so whichever component dies first tells the other. Repeated
// calls add nothing, and null or the component itself is ignored.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& back = AComponent->FFreeNotifies;
    if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
}

// Undoes the link on both sides, so neither component is told of the other's end any more.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    auto& back = AComponent->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

// ---------------------------------------------------------------- TWriter

namespace {

// Appends the UTF-16 units of S to Out when they are all ASCII; false (Out as it was up to
// then unspecified) when one is not.
bool AppendAscii(std::string& Out, std::u16string_view S) {
    for (Char c : S) {
        if (c >= 0x80) return false;
        Out.push_back(static_cast<char>(c));
    }
    return true;
}

// A memory stream that starts empty again with the block it has.
class TScratchStream : public TMemoryStream {
public:
    // Only the size and position go back to zero; the memory block stays for the next value.
    void Reset() {
        size_ = 0;
        position_ = 0;
    }
};

// The empty stream that a binary value is written into before its size is known: one per level
// of values nested in values (a table cell's document holding a table) on each thread, kept from
// one value to the next, so that the values of many small objects (table cells) allocate no
// block each. A large block is given back after its value.
class TScratchScope {
public:
    // Takes the stream of the current nesting depth, adding one the first time a depth is reached.
    // The pool holds pointers, so its growth does not move the streams that outer scopes are
    // using.
    TScratchScope() {
        std::vector<std::unique_ptr<TScratchStream>>& pool = Pool();
        if (Depth() == pool.size()) pool.push_back(std::make_unique<TScratchStream>());
        FStream = pool[Depth()].get();
        ++Depth();
        FStream->Reset();
    }
    ~TScratchScope() {
        // Runs on exceptions too, so the depth stays right when a value fails halfway. Scopes must
        // end in the reverse order of their start, as local variables do.
        --Depth();
        if (FStream->Capacity() > kKeptBlock) FStream->Clear();
    }
    TScratchScope(const TScratchScope&) = delete;
    TScratchScope& operator=(const TScratchScope&) = delete;
    TMemoryStream& Stream() const { return *FStream; }

private:
    // 1,048,576 bytes: a block larger than this is released when its value is finished.
    static constexpr Int64 kKeptBlock = 1 << 20;
    static std::vector<std::unique_ptr<TScratchStream>>& Pool() {
        static thread_local std::vector<std::unique_ptr<TScratchStream>> pool;
        return pool;
    }
    static std::size_t& Depth() {
        static thread_local std::size_t depth = 0;
        return depth;
    }
    TScratchStream* FStream;
};

}  // namespace

// BufSize has no effect: output goes to the stream as it is produced.
TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream) { (void)BufSize; }

// WriteData must write exactly one complete value after the name, since the reader passes over an
// unknown property by skipping one value. Without data, not even the name is written.
void TWriter::DefineProperty(std::u16string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
    (void)ReadData;
    if (!HasData || !WriteData) return;
    WriteName(Name);
    WriteData(this);
}

void TWriter::DefineBinaryProperty(std::u16string_view Name, const TStreamProc& ReadData,
                                   const TStreamProc& WriteData, bool HasData) {
    (void)ReadData;
    if (!HasData || !WriteData) return;
    WriteName(Name);
    // The length stands before the bytes but is known only once they are written, so they are
    // collected here first.
    TScratchScope scratch;
    TMemoryStream& data = scratch.Stream();
    WriteData(&data);
    Int64 size = data.Size();
    if (size > std::numeric_limits<Integer>::max()) throw EWriteError(msg::WriteError);
    // Tag and length form one five-byte head; 300 bytes of data have the length bytes 2C 01 00 00.
    Byte head[5] = {vaBinary};
    LittleEndian::Encode(static_cast<int32_t>(size), head + 1);
    Write(head, 5);
    Write(data.Memory(), static_cast<Integer>(size));
}

void TWriter::WriteSignature() { FStream->WriteBytes("TPF0"); }

// Ancestor is not used: what gets written depends on the properties' own defaults, not on a
// comparison with another component.
void TWriter::WriteDescendent(TComponent* Root, TComponent* Ancestor) {
    (void)Ancestor;
    WriteSignature();
    WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
    // A component's properties are named from the component itself; the path outside it comes
    // back afterwards (as a rule there is none, and the path's block is kept).
    String saved;
    if (!FPropPath.empty()) saved = FPropPath;
    FPropPath.clear();
    try {
        WriteStr(Component->ClassName());
        WriteStr(Component->Name());
        WriteProperties(Component);
        // The first end mark closes the property list, the second the list of child components,
        // which the reader requires to be empty.
        WriteListEnd();
        WriteListEnd();  // no child components
    } catch (...) {
        FPropPath = saved;
        throw;
    }
    FPropPath = saved;
}

// Published properties come first, in list order, then whatever DefineProperties adds. An object
// that publishes nothing, or null, writes nothing.
void TWriter::WriteProperties(TPersistent* Instance) {
    IPublishedProperties* pub = CachedCast<IPublishedProperties>(Instance);
    if (!pub) return;
    for (const TPropInfo& p : pub->PublishedProperties()) {
        if (p.IsStored && !p.IsStored(Instance)) continue;
        WriteProperty(Instance, p);
    }
    pub->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop) {
    switch (Prop.Kind) {
    case pkInteger:
    case pkInt64:
    case pkBoolean:
    case pkEnumeration:
    case pkSet: {
        if (!Prop.GetOrd) return;
        Int64 v = Prop.GetOrd(Instance);
        // A value equal to its default is left out, and reading then leaves the property as the
        // object was created. OrdDefault must therefore match what the constructor sets.
        if (Prop.OrdDefault && *Prop.OrdDefault == v) return;
        WritePropName(Prop.Name);
        if (Prop.Kind == pkBoolean) {
            WriteBoolean(v != 0);
        } else if (Prop.Kind == pkSet) {
            static const std::vector<String> none;
            WriteSet(static_cast<uint64_t>(v), Prop.Names ? *Prop.Names : none);
        } else if (Prop.Kind == pkEnumeration) {
            if (Prop.Names && v >= 0 && v < static_cast<Int64>(Prop.Names->size()))
                WriteIdent((*Prop.Names)[static_cast<std::size_t>(v)]);
            else
                WriteInteger(v);
        } else {
            String ident;
            // Only pkInteger properties are tried for a named constant. The conversion takes an
            // Integer, so the range is checked before the value is narrowed.
            TIntToIdent fn = Prop.Kind == pkInteger ? FindIntToIdent(Prop.TypeName) : nullptr;
            if (fn && v >= std::numeric_limits<Integer>::min() && v <= std::numeric_limits<Integer>::max() &&
                fn(static_cast<Integer>(v), ident))
                WriteIdent(ident);
            else
                WriteInteger(v);
        }
        return;
    }
    case pkFloat: {
        if (!Prop.GetFloat) return;
        long double v = Prop.GetFloat(Instance);
        if (v == Prop.FloatDefault) return;
        WritePropName(Prop.Name);
        // FloatKind sets only the stored form; ReadFloat recognises each of these by its tag,
        // whatever the property's kind.
        switch (Prop.FloatKind) {
        case fkDouble: WriteDouble(static_cast<double>(v)); break;
        case fkSingle: WriteSingle(static_cast<float>(v)); break;
        case fkCurrency: WriteCurrency(v); break;
        case fkDate: WriteDate(static_cast<double>(v)); break;
        default: WriteFloat(v); break;
        }
        return;
    }
    case pkString: {
        if (!Prop.GetStr) return;
        String v = Prop.GetStr(Instance);
        // The empty string counts as the default, so reading leaves such a property as it was.
        if (v.empty()) return;
        WritePropName(Prop.Name);
        WriteString(v);
        return;
    }
    case pkClass: {
        if (!Prop.GetObj) return;
        TPersistent* obj = Prop.GetObj(Instance);
        if (!obj) {
            // Null is written out as a value, so that reading can clear a reference the new object
            // already holds.
            WritePropName(Prop.Name);
            WriteValue(vaNil);
        } else if (auto* coll = CachedCast<TCollection>(obj)) {
            // An empty collection is left out altogether; the reader then does not touch the
            // property.
            if (coll->Count() == 0) return;
            WritePropName(Prop.Name);
            WriteCollection(coll);
        } else {
            // The path grows by the name and shrinks back (its block is kept for the next one).
            const std::size_t keep = FPropPath.size();
            // An object property has no value of its own: its properties are written under a
            // longer name. Size inside Font becomes "Font.Size", which ReadPropertyOf takes apart
            // at the dots.
            FPropPath += Prop.Name;
            FPropPath += u'.';
            try {
                WriteProperties(obj);
            } catch (...) {
                // Cut back on failure too, so later names do not carry a stale prefix.
                FPropPath.resize(keep);
                throw;
            }
            FPropPath.resize(keep);
        }
        return;
    }
    }
}

// Each item is a list of its own, with names counted from the item, so the path outside is set
// aside and put back on both ways out. Null is written as an empty collection.
void TWriter::WriteCollection(TCollection* Value) {
    String saved = std::move(FPropPath);
    FPropPath.clear();
    try {
        WriteValue(vaCollection);
        if (Value)
            for (Integer i = 0; i < Value->Count(); ++i) {
                WriteListBegin();
                WriteProperties(Value->Items(i));
                WriteListEnd();
            }
        WriteListEnd();
    } catch (...) {
        FPropPath = std::move(saved);
        throw;
    }
    FPropPath = std::move(saved);
}

void TWriter::WriteValue(TValueType Value) {
    Byte b = Value;
    Write(&b, 1);
}

// The tag and the value go to the stream in one write.
void TWriter::WriteInteger(Int64 Value) {
    // Room for the tag and eight bytes. The smallest type that holds the value is chosen: 100
    // takes 2 bytes, 200 is beyond an int8 and takes 3 (tag, C8, 00).
    Byte b[9];
    Integer n;
    if (Value >= -128 && Value <= 127) {
        b[0] = vaInt8;
        LittleEndian::Encode(static_cast<int8_t>(Value), b + 1);
        n = 2;
    } else if (Value >= -32768 && Value <= 32767) {
        b[0] = vaInt16;
        LittleEndian::Encode(static_cast<int16_t>(Value), b + 1);
        n = 3;
    } else if (Value >= std::numeric_limits<int32_t>::min() && Value <= std::numeric_limits<int32_t>::max()) {
        b[0] = vaInt32;
        LittleEndian::Encode(static_cast<int32_t>(Value), b + 1);
        n = 5;
    } else {
        b[0] = vaInt64;
        LittleEndian::Encode(static_cast<int64_t>(Value), b + 1);
        n = 9;
    }
    Write(b, n);
}

void TWriter::WriteBytes(const std::string& Bytes, TValueType ShortTag, TValueType LongTag) {
    if (Bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) throw EWriteError(msg::WriteError);
    Byte head[5];
    Integer n;
    // The short form counts in one byte, so it ends at 255 bytes; 256 need LongTag with a
    // four-byte count. ShortTag vaNull says that there is no short form.
    if (ShortTag != vaNull && Bytes.size() <= 255) {
        head[0] = ShortTag;
        head[1] = static_cast<Byte>(Bytes.size());
        n = 2;
    } else {
        head[0] = LongTag;
        LittleEndian::Encode(static_cast<int32_t>(Bytes.size()), head + 1);
        n = 5;
    }
    Write(head, n);
    FStream->WriteBytes(Bytes);
}

namespace {
// True when Value holds a surrogate unit without its partner: UTF-8 cannot carry it.
bool HasLoneSurrogate(const String& Value) {
    for (std::size_t i = 0; i < Value.size(); ++i) {
        // A high unit followed by a low one is a proper pair; stepping over both keeps the low one
        // from being taken as a lone surrogate.
        if (IsHighSurrogate(Value[i]) && i + 1 < Value.size() && IsLowSurrogate(Value[i + 1]))
            ++i;
        else if (IsHighSurrogate(Value[i]) || IsLowSurrogate(Value[i]))
            return true;
    }
    return false;
}
}  // namespace

void TWriter::WriteString(const String& Value) {
    // UTF-8 is used only when it is shorter than the UTF-16 form. "abc" takes 3 bytes against 6
    // and goes as UTF-8; three characters of 3 bytes each take 9 against 6 and go wide. An empty
    // string is 0 against 0 and is written as a wide string of no units.
    std::string utf8 = UTF8Encode(Value);
    // A lone surrogate would turn into U+FFFD in UTF-8; the UTF-16 form keeps it as it is.
    if (utf8.size() < Value.size() * 2 && !HasLoneSurrogate(Value)) {
        bool high = std::any_of(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
        if (high)
            WriteBytes(utf8, vaNull, vaUTF8String);
        else
            WriteBytes(utf8, vaString, vaLString);
    } else {
        WriteWideString(Value);
    }
}

void TWriter::WriteWideString(const String& Value) {
    // The count is in 16-bit units, so half the int32 maximum keeps the length in bytes within 32
    // bits.
    if (Value.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2)) throw EWriteError(msg::WriteError);
    WriteValue(vaWString);
    FStream->WriteValue<int32_t>(static_cast<int32_t>(Value.size()));
    for (Char c : Value) FStream->WriteValue<uint16_t>(static_cast<uint16_t>(c));
}

void TWriter::WriteUTF8Str(const String& Value) { WriteBytes(UTF8Encode(Value), vaNull, vaUTF8String); }

// These four words have tags of their own and are written without text. ReadIdent gives them back
// in one fixed spelling, so "TRUE" returns as "True".
void TWriter::WriteIdent(const String& Ident) {
    if (SameText(Ident, u"False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, u"True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, u"Null"))
        WriteValue(vaNull);
    else if (SameText(Ident, u"nil"))
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteFloat(long double Value) {
    Byte b[10];
    ToExtended80(Value, b);
    WriteValue(vaExtended);
    Write(b, 10);
}

void TWriter::WriteDouble(double Value) {
    WriteValue(vaDouble);
    FStream->WriteValue<double>(Value);
}

void TWriter::WriteSingle(float Value) {
    WriteValue(vaSingle);
    FStream->WriteValue<float>(Value);
}

void TWriter::WriteCurrency(long double Value) {
    // Currency is a whole number of ten-thousandths: 12.34 is stored as 123400.
    long double scaled = std::nearbyint(Value * 10000);
    Int64 v = 0;
    // The bounds lie just inside the Int64 range, so the conversion is defined; a value outside
    // them, an infinity or NaN is stored as 0.
    if (std::isfinite(scaled) && scaled > -9.2e18L && scaled < 9.2e18L) v = static_cast<Int64>(scaled);
    WriteValue(vaCurrency);
    FStream->WriteValue<int64_t>(v);
}

void TWriter::WriteDate(double Value) {
    WriteValue(vaDate);
    FStream->WriteValue<double>(Value);
}

// Writes the name of each set bit, then an empty name as the end mark, so no member may have an
// empty name. Mask 5 writes Names[0] and Names[2]; bits without a name are not written.
void TWriter::WriteSet(uint64_t Mask, const std::vector<String>& Names) {
    WriteValue(vaSet);
    for (std::size_t i = 0; i < 64 && i < Names.size(); ++i)
        if (Mask & (uint64_t(1) << i)) WriteStr(Names[i]);
    WriteStr(String());
}

void TWriter::WriteStr(const String& Value) {
    FName.assign(1, '\0');
    if (!AppendAscii(FName, Value)) {
        // The ASCII attempt may have added the first characters already; only the placeholder byte
        // is kept before the whole text goes in as UTF-8.
        FName.resize(1);
        FName += UTF8Encode(Value);
    }
    WriteNameBytes();
}

void TWriter::WritePropName(const String& Name) { WriteName(Name); }

// The property's name after the path of the objects it is in, as WriteStr writes it. Names are
// ASCII as a rule: those go without a UTF-16 copy of the whole name.
void TWriter::WriteName(std::u16string_view Name) {
    FName.assign(1, '\0');
    if (!AppendAscii(FName, FPropPath) || !AppendAscii(FName, Name)) {
        // WriteStr starts FName afresh, so a partly filled one does no harm here.
        WriteStr(FPropPath + String(Name));
        return;
    }
    WriteNameBytes();
}

// FName (a placeholder byte, then the name's UTF-8) as a short string: at most 255 bytes after
// their count, the count and the bytes in one write.
void TWriter::WriteNameBytes() {
    // One count byte and at most 255 bytes of name; anything longer is cut off.
    if (FName.size() > 256) FName.resize(256);
    // "Left" makes FName five bytes long, so the count is 4 and the stream gets 04 4C 65 66 74.
    FName[0] = static_cast<char>(FName.size() - 1);
    FStream->WriteBytes(FName);
}

// ---------------------------------------------------------------- TReader

TReader::TReader(TStream* Stream, Integer BufSize) : TFiler(Stream) {
    (void)BufSize;
    // Position and size are taken once and then tracked here, so nobody else may move or resize
    // the stream while the reader is at work.
    FPos = Stream->Position();
    FSize = Stream->Size();
    // A memory stream is read straight from its block. Its own position then stands still until
    // SyncStream, and the block must not move as long as the reader uses it.
    if (auto* mem = dynamic_cast<TCustomMemoryStream*>(Stream); mem && mem->Memory() && FPos >= 0 && FPos <= FSize)
        FMem = static_cast<const Byte*>(mem->Memory());
}

TReader::~TReader() { SyncStream(); }

// Brings a memory stream's position up to the reader's. Other streams move with each read and need
// nothing.
void TReader::SyncStream() {
    if (FMem) FStream->Seek(FPos, soBeginning);
}

bool TReader::Offered(std::u16string_view Name) const {
    // An empty name means that nothing is on offer, or that an earlier DefineProperty call has
    // already taken it.
    if (FPropName.empty()) return false;
    // ASCII bytes decode to as many characters: a name of another length is another name.
    if (FPropNameAscii && Name.size() != FPropName.size()) return false;
    return SameName(Name, FPropName);
}

void TReader::DefineProperty(std::u16string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
    (void)WriteData;
    (void)HasData;
    if (!Offered(Name) || !ReadData) return;
    // Cleared before ReadData runs: this marks the property as taken for ReadPropertyOf, and no
    // later DefineProperty call can match it.
    FPropName = {};
    ReadData(this);
}

void TReader::DefineBinaryProperty(std::u16string_view Name, const TStreamProc& ReadData,
                                   const TStreamProc& WriteData, bool HasData) {
    (void)WriteData;
    (void)HasData;
    if (!Offered(Name) || !ReadData) return;
    FPropName = {};
    if (ReadValue() != vaBinary) throw EReadError(msg::InvalidPropertyValue);
    Integer n = ReadLength();
    if (FMem) {
        // The value's bytes as they lie in the stream.
        TMemoryViewStream data(FMem + FPos, n);
        // Moved past the value before ReadData sees it, so the reader goes on at the next property
        // however little of the view is read.
        FPos += n;
        ReadData(&data);
        return;
    }
    TMemoryStream data;
    data.SetSize(n);
    if (n > 0) Read(data.Memory(), n);
    data.SetPosition(0);
    ReadData(&data);
}

void TReader::ReadSignature() {
    char sig[4];
    Read(sig, 4);
    if (std::memcmp(sig, "TPF0", 4) != 0) throw EReadError(msg::InvalidImage);
}

// Reads a stream that starts with the signature into Root, which must exist already: the class
// name in the stream does not create anything.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
    if (!Root) throw EReadError(msg::InvalidImage);
    ReadSignature();
    FLoaded.clear();
    ReadComponentRecord(Root);
    SyncStream();
    std::vector<TComponent*> loaded;
    // Loaded runs when every property has been read and the stream stands behind the record. The
    // list is moved out first, so a Loaded that uses this reader again does not change the list
    // being walked.
    loaded.swap(FLoaded);
    for (TComponent* c : loaded) c->Loaded();
    return Root;
}

// Reads one record without a signature, such as one nested in a defined property. Loaded is not
// called here: the component waits in FLoaded until ReadRootComponent finishes.
TComponent* TReader::ReadComponent(TComponent* Component) {
    if (!Component) throw EReadError(msg::InvalidImage);
    ReadComponentRecord(Component);
    SyncStream();
    return Component;
}

void TReader::ReadComponentRecord(TComponent* Component) {
    DepthGuard guard(FDepth);
    // A prefix byte 0xF0..0xFF carries filer flags; "child position" adds an integer.
    if ((PeekByte() & 0xF0) == 0xF0) {
        // A record without a prefix begins with the length of the class name, so a length below
        // 240 cannot be taken for one. The position itself is read and dropped.
        if (ReadByte() & 0x02) ReadInteger();
    }
    FLoaded.push_back(Component);
    SkipBytes(ReadByte());  // class name: the component to read into is given
    std::string scratch;
    const std::string_view name = ReadNameBytes(scratch);
    // A record without a name leaves the component's present name alone.
    if (!name.empty()) Component->SetName(DecodeStreamText(name));
    while (!EndOfList()) ReadPropertyOf(Component, Component);
    ReadListEnd();
    // The components of this system own no child components.
    if (!EndOfList()) throw EReadError(msg::InvalidImage);
    ReadListEnd();
}

void TReader::ReadProperty(TPersistent* Instance) { ReadPropertyOf(Instance, PublishedOf(Instance)); }

void TReader::ReadPropertyOf(TPersistent* Instance, IPublishedProperties* Published) {
    // The name is looked at as bytes: each dotted segment names an object property of the
    // object before it, the last one a property of the last object.
    std::string scratch;
    // The view points into the stream's memory or into scratch, and FPropName refers to it later,
    // so scratch must live as long as this call.
    const std::string_view path = ReadNameBytes(scratch);
    TPersistent* obj = Instance;
    IPublishedProperties* pub = Published;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) break;
        const std::string_view segment = path.substr(start, dot - start);
        // For "Font.Size" this finds Font in the first object; the loop goes on with the object it
        // holds, and Size is looked up after the loop.
        const TPropInfo* p = pub ? pub->PublishedProperties().Find(segment) : nullptr;
        TPersistent* next = nullptr;
        IPublishedProperties* nextPub = nullptr;
        if (p && p->Kind == pkClass) {
            if (p->GetPublished) {
                // Gives the object together with its property interface, which saves the casts of
                // the branch below.
                std::tie(next, nextPub) = p->GetPublished(obj);
            } else if (p->GetObj) {
                next = p->GetObj(obj);
                // A collection is not entered through a dotted name: its content comes as a
                // vaCollection value.
                if (next && dynamic_cast<TCollection*>(next)) next = nullptr;
                if (next) nextPub = PublishedOf(next);
            }
        }
        if (!next) {
            // The value is passed over before the report, so that a handler that accepts the error
            // lets reading go on at the next property.
            SkipValue();
            PropertyError(Format(msg::UnknownProperty, {DecodeStreamText(segment)}), pekUnknownProperty);
            return;
        }
        obj = next;
        pub = nextPub;
        start = dot + 1;
    }
    const std::string_view name = path.substr(start);
    if (pub) {
        if (const TPropInfo* p = pub->PublishedProperties().Find(name)) {
            ReadPropValue(obj, *p);
            return;
        }
        // Offered to the defined properties; the first that matches takes it.
        struct TForget {
            std::string_view& Name;
            ~TForget() { Name = {}; }
        } forget{FPropName};
        FPropName = name;
        FPropNameAscii = IsAscii(name);
        pub->DefineProperties(this);
        // The name was cleared by the DefineProperty call that took it, and its value has been
        // read. Otherwise the value is still ahead and is skipped below.
        if (FPropName.empty()) return;
    }
    SkipValue();
    PropertyError(Format(msg::UnknownProperty, {DecodeStreamText(name)}), pekUnknownProperty);
}

// Returns only when OnError marked the error as handled; otherwise it raises. Callers must
// therefore have consumed the value first and must leave the property alone after the return.
void TReader::PropertyError(const String& Message, TPropertyErrorKind Kind) {
    FErrorKind = Kind;
    bool handled = false;
    if (OnError) OnError(this, Message, handled);
    if (!handled) throw EReadError(Message);
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop) {
    // A value of the wrong type is skipped whole, so that a handled error leaves the stream
    // at the next property.
    auto invalid = [&] {
        SkipValue();
        PropertyError(S(msg::InvalidPropertyValue));
    };
    // A setter that raises is reported like any other property error.
    auto apply = [&](auto&& set) {
        // The value has been read in full by now, so a handled failure needs no skipping. An
        // unhandled one goes on as the original exception, not as EReadError.
        try {
            set();
        } catch (const Exception& e) {
            bool handled = false;
            FErrorKind = pekSetterFailed;
            if (OnError) OnError(this, e.Message(), handled);
            if (!handled) throw;
        }
    };
    // The tag is only looked at, which lets invalid() skip the value from its start. Branches that
    // have already read their value report through PropertyError directly, as a skip would swallow
    // the next property.
    TValueType t = NextValue();
    switch (Prop.Kind) {
    case pkInteger:
    case pkInt64: {
        Int64 v = 0;
        if (t == vaIdent) {
            String ident = ReadIdent();
            Integer iv = 0;
            TIdentToInt fn = FindIdentToInt(Prop.TypeName);
            if (!fn || !fn(ident, iv)) {
                PropertyError(S(msg::InvalidPropertyValue));
                return;
            }
            v = iv;
        } else if (IsIntegerTag(t) || (t == vaInt64 && Prop.Kind == pkInt64)) {
            v = ReadInt64();
        } else {
            return invalid();
        }
        // A property without a setter has its value read and dropped.
        if (Prop.SetOrd) apply([&] { Prop.SetOrd(Instance, v); });
        return;
    }
    case pkBoolean: {
        if (t != vaFalse && t != vaTrue) return invalid();
        // For a boolean the tag is the whole value, so reading it consumes everything.
        ReadValue();
        if (Prop.SetOrd) apply([&] { Prop.SetOrd(Instance, t == vaTrue ? 1 : 0); });
        return;
    }
    case pkEnumeration: {
        if (t != vaIdent) return invalid();
        ReadValue();
        std::string scratch;
        const std::string_view ident = ReadNameBytes(scratch);
        // Stays -1 when the identifier matches no name, which is reported after the value has been
        // consumed.
        Int64 v = -1;
        if (Prop.Names)
            for (std::size_t i = 0; i < Prop.Names->size(); ++i)
                if (SameName((*Prop.Names)[i], ident)) {
                    v = static_cast<Int64>(i);
                    break;
                }
        if (v < 0) {
            PropertyError(S(msg::InvalidPropertyValue));
            return;
        }
        if (Prop.SetOrd) apply([&] { Prop.SetOrd(Instance, v); });
        return;
    }
    case pkSet: {
        if (t != vaSet) return invalid();
        ReadValue();
        // Members are read up to the empty name even after an unknown one, so the stream ends up
        // behind the set. One unknown member rejects the whole set and the setter is not called.
        // The names at positions 0 and 2 give mask 5.
        uint64_t mask = 0;
        bool bad = false;
        std::string scratch;
        for (;;) {
            const std::string_view member = ReadNameBytes(scratch);
            if (member.empty()) break;
            bool found = false;
            if (Prop.Names)
                for (std::size_t i = 0; i < Prop.Names->size() && i < 64; ++i)
                    if (SameName((*Prop.Names)[i], member)) {
                        mask |= uint64_t(1) << i;
                        found = true;
                        break;
                    }
            bad = bad || !found;
        }
        if (bad) {
            PropertyError(S(msg::InvalidPropertyValue));
            return;
        }
        if (Prop.SetOrd) apply([&] { Prop.SetOrd(Instance, static_cast<Int64>(mask)); });
        return;
    }
    case pkFloat: {
        // Whole numbers are accepted for a floating-point property as well.
        bool numeric = IsIntegerTag(t) || t == vaInt64 || t == vaExtended || t == vaSingle || t == vaDouble ||
                       t == vaCurrency || t == vaDate;
        if (!numeric) return invalid();
        long double v = ReadFloat();
        // Infinities and NaN can be stored in the stream but are not passed to a setter.
        if (!std::isfinite(v)) {
            PropertyError(S(msg::InvalidPropertyValue));
            return;
        }
        if (Prop.SetFloat) apply([&] { Prop.SetFloat(Instance, v); });
        return;
    }
    case pkString: {
        if (t != vaString && t != vaLString && t != vaWString && t != vaUTF8String) return invalid();
        String v = ReadString();
        if (Prop.SetStr) apply([&] { Prop.SetStr(Instance, v); });
        return;
    }
    case pkClass: {
        if (t == vaNil) {
            ReadValue();
            if (Prop.SetObj) apply([&] { Prop.SetObj(Instance, nullptr); });
            return;
        }
        // Items are read into the collection the object already has; the reader never creates one.
        // A null property, or one that holds another kind of object, makes the value invalid.
        auto* coll = (t == vaCollection && Prop.GetObj) ? dynamic_cast<TCollection*>(Prop.GetObj(Instance)) : nullptr;
        if (!coll) return invalid();
        ReadValue();
        ReadCollection(coll);
        return;
    }
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    DepthGuard guard(FDepth);
    Collection->BeginUpdate();
    try {
        // The items in the stream replace the present ones, but an empty list leaves those in
        // place.
        if (!EndOfList()) Collection->Clear();
        while (!EndOfList()) {
            if (IsIntegerTag(NextValue())) ReadInteger();  // an item index of inherited forms
            TCollectionItem* item = Collection->Add();
            ReadListBegin();
            while (!EndOfList()) ReadPropertyOf(item, item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        // Closes the update also when an item fails; the items read up to then stay in the
        // collection.
        Collection->EndUpdate();
        throw;
    }
    Collection->EndUpdate();
}

// Raises at the end of the data instead of answering true, so the loops that wait for the end mark
// stop on a stream that is cut short.
bool TReader::EndOfList() { return PeekByte() == vaNull; }

TValueType TReader::NextValue() {
    Byte b = PeekByte();
    // vaDouble is the highest tag known here; a byte above it cannot start a value.
    if (b > vaDouble) throw EReadError(msg::InvalidImage);
    return static_cast<TValueType>(b);
}

TValueType TReader::ReadValue() {
    Byte b = ReadByte();
    if (b > vaDouble) throw EReadError(msg::InvalidImage);
    return static_cast<TValueType>(b);
}

void TReader::CheckValue(TValueType Value) {
    if (ReadValue() != Value) throw EReadError(msg::InvalidImage);
}

// Takes the three smaller integer forms and widens them with their sign. A vaInt64 raises, even if
// its value would fit; ReadInt64 accepts all four.
Integer TReader::ReadInteger() {
    switch (ReadValue()) {
    case vaInt8: {
        return ReadNumber<int8_t>();
    }
    case vaInt16: {
        return ReadNumber<int16_t>();
    }
    case vaInt32: {
        return ReadNumber<int32_t>();
    }
    default: throw EReadError(msg::InvalidPropertyValue);
    }
}

Int64 TReader::ReadInt64() {
    if (NextValue() == vaInt64) {
        ReadValue();
        return ReadNumber<int64_t>();
    }
    return ReadInteger();
}

bool TReader::ReadBoolean() {
    TValueType t = ReadValue();
    if (t != vaTrue && t != vaFalse) throw EReadError(msg::InvalidPropertyValue);
    return t == vaTrue;
}

String TReader::ReadString() {
    switch (ReadValue()) {
    case vaString: {
        std::string scratch;
        return DecodeStreamText(ReadNameBytes(scratch));
    }
    case vaLString:
    case vaUTF8String: {
        // ReadLength has checked the count against the bytes that remain, so the string below is
        // never made larger than the stream.
        Integer n = ReadLength();
        if (FMem) {
            const std::string_view bytes(reinterpret_cast<const char*>(FMem + FPos), static_cast<std::size_t>(n));
            FPos += n;
            return DecodeStreamText(bytes);
        }
        std::string bytes(static_cast<std::size_t>(n), '\0');
        Read(bytes.data(), n);
        return DecodeStreamText(bytes);
    }
    case vaWString: {
        const int32_t n = ReadNumber<int32_t>();
        // Widened before doubling: 1,500,000,000 units are 3,000,000,000 bytes, which a 32-bit
        // product could not hold. The check comes before the string is allocated.
        if (n < 0 || Int64(n) * 2 > Remaining()) throw EReadError(msg::ReadError);
        String s(static_cast<std::size_t>(n), u'\0');
        for (int32_t i = 0; i < n; ++i) {
            s[static_cast<std::size_t>(i)] = static_cast<Char>(ReadNumber<uint16_t>());
        }
        return s;
    }
    default: throw EReadError(msg::InvalidPropertyValue);
    }
}

String TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: throw EReadError(msg::InvalidPropertyValue);
    }
}

// Accepts each numeric tag. The tag is only looked at first, because ReadCurrency and ReadInt64
// read it themselves.
long double TReader::ReadFloat() {
    switch (NextValue()) {
    case vaExtended: {
        ReadValue();
        Byte b[10];
        Read(b, 10);
        return FromExtended80(b);
    }
    case vaDouble:
    case vaDate: {
        ReadValue();
        return ReadNumber<double>();
    }
    case vaSingle: {
        ReadValue();
        return ReadNumber<float>();
    }
    case vaCurrency: return ReadCurrency();
    default: return static_cast<long double>(ReadInt64());
    }
}

namespace {
// V as the narrower floating type T: a finite value beyond T's range is held at T's largest
// value (converting it as it is would be undefined); infinities and NaN are kept.
template <class T>
T NarrowFloat(long double V) {
    if (std::isfinite(V)) V = std::clamp<long double>(V, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max());
    return static_cast<T>(V);
}
}  // namespace

double TReader::ReadDouble() { return NarrowFloat<double>(ReadFloat()); }
float TReader::ReadSingle() { return NarrowFloat<float>(ReadFloat()); }
double TReader::ReadDate() { return NarrowFloat<double>(ReadFloat()); }

long double TReader::ReadCurrency() {
    // The two functions call each other without looping: ReadFloat comes back here only for a
    // vaCurrency tag, which is handled below.
    if (NextValue() != vaCurrency) return ReadFloat();
    ReadValue();
    // Undoes the scaling of WriteCurrency: 123400 gives 12.34.
    return static_cast<long double>(ReadNumber<int64_t>()) / 10000;
}

String TReader::ReadStr() {
    std::string scratch;
    return DecodeStreamText(ReadNameBytes(scratch));
}

// Returns a view, not a copy: into the stream's block when it is in memory, else into Scratch. In
// the second case it holds only until Scratch is used again or destroyed.
std::string_view TReader::ReadNameBytes(std::string& Scratch) {
    const Byte n = ReadByte();
    if (n > Remaining()) throw EReadError(msg::ReadError);
    if (FMem) {
        const std::string_view bytes(reinterpret_cast<const char*>(FMem + FPos), n);
        FPos += n;
        return bytes;
    }
    Scratch.assign(n, '\0');
    Read(Scratch.data(), n);
    return Scratch;
}

// Passes over one complete value of whatever type, following the layouts the writer produces.
// Lists and collections recurse, so the nesting limit applies here too.
void TReader::SkipValue() {
    DepthGuard guard(FDepth);
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32:
    case vaSingle: SkipBytes(4); return;
    case vaExtended: SkipBytes(10); return;
    case vaString:
    case vaIdent: SkipBytes(ReadByte()); return;
    case vaBinary:
    case vaLString:
    case vaUTF8String: SkipBytes(ReadLength()); return;
    case vaSet:
        // A set has no count in front: member names follow one another until one of length zero.
        for (Byte n = ReadByte(); n != 0; n = ReadByte()) SkipBytes(n);
        return;
    case vaCollection:
        while (!EndOfList()) {
            // The optional item index is a value with its own tag, so it is skipped as one before
            // the item's list begins.
            if (IsIntegerTag(NextValue())) SkipValue();
            ReadListBegin();
            while (!EndOfList()) {
                SkipBytes(ReadByte());  // property name
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble: SkipBytes(8); return;
    case vaWString: {
        const int32_t n = ReadNumber<int32_t>();
        if (n < 0) throw EReadError(msg::ReadError);
        // Widened before doubling, so a large count cannot overflow; SkipBytes then checks it
        // against what remains.
        SkipBytes(Int64(n) * 2);
        return;
    }
    }
}

void TReader::Read(void* Buf, Integer Count) {
    if (Count < 0 || Count > Remaining()) throw EReadError(msg::ReadError);
    // Ends here for nothing to read, so Buf may be null when Count is 0.
    if (Count == 0) return;
    if (FMem)
        std::memcpy(Buf, FMem + FPos, static_cast<std::size_t>(Count));
    else
        FStream->ReadBuffer(Buf, Count);
    FPos += Count;
}

void TReader::SkipBytes(Int64 Count) {
    if (Count < 0 || Count > Remaining()) throw EReadError(msg::ReadError);
    // In memory, moving FPos is enough; another stream has to be moved along with it.
    if (!FMem) FStream->Seek(Count, soCurrent);
    FPos += Count;
}

Byte TReader::ReadByte() {
    if (FMem) {
        if (FPos >= FSize) throw EReadError(msg::ReadError);
        return FMem[FPos++];
    }
    Byte b;
    Read(&b, 1);
    return b;
}

Byte TReader::PeekByte() {
    if (FMem) {
        if (FPos >= FSize) throw EReadError(msg::ReadError);
        return FMem[FPos];
    }
    Byte b;
    Read(&b, 1);
    // Both positions go back by one, so the reader and the stream stay in step and the byte is
    // read again next time.
    --FPos;
    FStream->Seek(-1, soCurrent);
    return b;
}

// A negative count, or one beyond the remaining bytes, is refused here, before a caller allocates
// memory or makes a view of that size.
Integer TReader::ReadLength() {
    const int32_t n = ReadNumber<int32_t>();
    if (n < 0 || n > Remaining()) throw EReadError(msg::ReadError);
    return n;
}

}  // namespace rtl
