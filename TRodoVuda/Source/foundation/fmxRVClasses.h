// The engine's small containers: an owning object list, lists of 32-bit integers and of colours,
// a memory stream that grows in 256 KiB steps, and a string list with helpers for Unicode text
// and for splitting CSS-like value lists.
#pragma once

#include <functional>
#include <vector>

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/StringList.h"

// ---------------------------------------------------------------- TRVList

// Compares two objects: negative, zero or positive.
using TRVCompareProc = std::function<int(rtl::TObject* Item1, rtl::TObject* Item2)>;

// A list that owns the objects it holds: Delete, Clear and the destructor free the objects.
// Entries are rtl::TObject pointers (Add and Insert take only those, so a derived object always
// goes in through its TObject base).
class TRVList : public rtl::TList {
public:
    ~TRVList() override;
    String ClassName() const override { return u"TRVList"; }

    // Frees every object (first to last), then empties the list.
    void Clear() override;
    // Frees the object at Index, then removes the entry. (Remove and Extract, inherited, take
    // an entry out without freeing it.)
    void Delete(Integer Index);
    // Removes the entry at Index without freeing its object.
    void DeleteAsPointer(Integer Index) { rtl::TList::Delete(Index); }
    // Sorts the entries by address, ascending.
    void SortPointers();
    // The last object, or null for an empty list.
    rtl::TObject* Last() const;
    // Search by halving in a list sorted for CompareProc, called as CompareProc(entry, FindThis).
    // Returns the index of a matching entry or -1.
    Integer Find(rtl::TObject* FindThis, const TRVCompareProc& CompareProc) const;

    Integer Add(rtl::TObject* Item) { return rtl::TList::Add(Item); }
    void Insert(Integer Index, rtl::TObject* Item) { rtl::TList::Insert(Index, Item); }
    rtl::TObject* Get(Integer Index) const { return static_cast<rtl::TObject*>(rtl::TList::Get(Index)); }
    void Put(Integer Index, rtl::TObject* Item) { rtl::TList::Put(Index, Item); }
    rtl::TObject* Items(Integer Index) const { return Get(Index); }
    rtl::TObject* operator[](Integer Index) const { return Get(Index); }
    Integer IndexOf(const rtl::TObject* Item) const { return rtl::TList::IndexOf(Item); }
};

// ---------------------------------------------------------------- TRVIntegerList

// A list of signed 32-bit integers. Index errors raise rtl::EListError
// "List index out of bounds (%d)".
class TRVIntegerList : public rtl::TObject {
public:
    TRVIntegerList() = default;
    // CreateEx: capacity ACount, then ACount copies of AValue.
    TRVIntegerList(Integer ACount, Integer AValue);
    // CreateCopy: a copy of Source.
    explicit TRVIntegerList(const TRVIntegerList* Source);
    String ClassName() const override { return u"TRVIntegerList"; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    Integer Capacity() const { return static_cast<Integer>(FItems.capacity()); }
    void SetCapacity(Integer NewCapacity);
    Integer Add(Integer Value);
    void Insert(Integer Index, Integer Value);
    Integer Get(Integer Index) const;
    void Put(Integer Index, Integer Value);
    Integer Items(Integer Index) const { return Get(Index); }
    Integer operator[](Integer Index) const { return Get(Index); }
    // Index of Value, or -1 when absent.
    Integer IndexOf(Integer Value) const;
    void Delete(Integer Index);
    void Clear();
    void Exchange(Integer Index1, Integer Index2);
    void Move(Integer CurIndex, Integer NewIndex);

    // Index of Value; when absent, appends it and returns the new last index.
    Integer AddUnique(Integer Value);
    // Clears, then copies every value of Source in order.
    void Assign(const TRVIntegerList* Source);
    // True when every entry equals its own index (true for an empty list).
    bool IsIdentityMap() const;
    // For every index i of this list, sets Map[Items[i]] := i. Map must already hold enough
    // entries (a value outside Map raises the index error).
    void FillReverseMap(TRVIntegerList* Map) const;
    // Removes the last entry.
    void DeleteLast();
    // Clears, then appends ACount copies of AValue.
    void InitWith(Integer AValue, Integer ACount);
    // Overwrites every existing entry with Value.
    void Fill(Integer Value);
    // Sorts ascending by signed value.
    void Sort();
    // True when every entry equals Value (true for an empty list).
    bool AreAllEqualTo(Integer Value) const;
    // The count as a 32-bit little-endian integer, then each value the same way.
    void SaveToStream(rtl::TStream* Stream) const;
    // Reads what SaveToStream writes. A count that is negative or larger than the bytes left in
    // Stream allow raises rtl::EReadError "Stream read error" before anything is allocated.
    void LoadFromStream(rtl::TStream* Stream);

protected:
    [[noreturn]] static void IndexError(Integer Index);
    std::vector<Integer> FItems;
};

// ---------------------------------------------------------------- TRVColorList

// A list of TRVColor values (32-bit ARGB).
class TRVColorList : public TRVIntegerList {
public:
    String ClassName() const override { return u"TRVColorList"; }
    void AddColor(TRVColor Value) { Add(static_cast<Integer>(Value)); }
    // Adds Value unless it is already present or is 0 (no colour).
    void AddUnique(TRVColor Value);
    TRVColor GetColor(Integer Index) const { return static_cast<TRVColor>(Get(Index)); }
    void SetColor(Integer Index, TRVColor Value) { Put(Index, static_cast<Integer>(Value)); }
    TRVColor Items(Integer Index) const { return GetColor(Index); }
    TRVColor operator[](Integer Index) const { return GetColor(Index); }
};

// ---------------------------------------------------------------- TRVMemoryStream

// A memory stream whose capacity grows in steps of 262144 bytes. Setting the size to the current
// size trims the capacity to exactly that size. Bytes that a write past the end or a larger size
// skip over read as zero. Reading, writing, seeking, loading and saving are the run-time
// layer's memory stream; this class only has its own capacity rule (the block underneath still
// grows geometrically, so large documents are written in linear time on any allocator).
class TRVMemoryStream : public rtl::TMemoryStream {
public:
    static constexpr Integer MemoryDelta = 262144;

    TRVMemoryStream() = default;
    String ClassName() const override { return u"TRVMemoryStream"; }

    // Bytes allocated as the engine counts them (the rounded capacity, at most 2^31 - 1).
    Integer Capacity() const { return static_cast<Integer>(capacity_); }

protected:
    // Raises rtl::EStreamError "Out of memory while expanding memory stream" when the block
    // cannot be allocated or would not fit the 32-bit capacity (the stream keeps its old block).
    void SetCapacity(Int64 NewCapacity) override;
};

// ---------------------------------------------------------------- TRVStringList

// The run-time's string list with accessors for Unicode text, integers kept in the object slot,
// and the splitter of CSS-like value lists.
class TRVStringList : public rtl::TStringList {
public:
    String ClassName() const override { return u"TRVStringList"; }

    Integer AddUnicodeString(const String& S) { return Add(S); }
    Integer AddUnicodeStringWithInt(const String& S, Integer Val);
    Integer AddUnicodeStringWithObject(const String& S, rtl::TObject* AObject) { return AddObject(S, AObject); }
    // The object slot read or written as an integer.
    Integer GetIntObject(Integer Index) const;
    void SetIntObject(Integer Index, Integer Value);
    const String& GetUnicodeString(Integer Index) const { return Strings(Index); }
    void SetUnicodeString(Integer Index, const String& Value) { Put(Index, Value); }
    bool FindUnicodeString(const String& S, Integer& Index) const { return Find(S, Index); }
    Integer IndexOfUnicodeString(const String& S) const { return IndexOf(S); }
    String GetUnicodeValue(const String& Key) const { return Values(Key); }
    String GetUnicodeName(Integer Index) const { return Names(Index); }
    String GetUnicodeValueFromIndex(Integer Index) const { return ValueFromIndex(Index); }
    Integer IndexOfUnicodeName(const String& AName) const { return IndexOfName(AName); }
    // Splits Content into items at Separators, skipping WhiteSpace before each item; quoted parts
    // and bracketed parts (opened by a character of OpeningBrackets) stay inside their item.
    // Returns false when a quote or bracket is left open; the items found are kept either way.
    bool ExtractFrom(rtl::TSysCharSet Separators, rtl::TSysCharSet WhiteSpace, const String& Content,
                     rtl::TSysCharSet OpeningBrackets);
    // Removes leading and trailing white space from every item; an item is replaced only when
    // trimming changed it.
    void TrimAllItems();
};

// ---------------------------------------------------------------- component streaming helpers
// TRVCollectionBuilderItem, TRVCollectionBuilder and TRVWriter are appended here.

#include <memory>

#include "rtl/Persistence.h"

// One entry of a TRVCollectionBuilder: the class name of a wrapped collection item, then the
// item itself. Setting ItemClassName (as a reader does) creates a new item of that registered
// class; an unregistered name raises ERodoVudaError before any property of the item is read.
class TRVCollectionBuilderItem : public rtl::TCollectionItem {
public:
    String ClassName() const override { return u"TRVCollectionBuilderItem"; }
    // Published: ItemClassName, then Item.
    const rtl::TPropList& PublishedProperties() const override;

    const String& ItemClassName() const { return FItemClassName; }
    // Frees the item this entry created, then creates a new item of the registered class Value
    // with no collection.
    void SetItemClassName(const String& Value);
    rtl::TCollectionItem* Item() const { return FItem; }
    // Assigns Value's properties to the current item.
    void SetItem(rtl::TCollectionItem* Value);

private:
    friend class TRVCollectionBuilder;
    String FItemClassName;
    rtl::TCollectionItem* FItem = nullptr;                 // the wrapped item (owned or not)
    std::unique_ptr<rtl::TCollectionItem> FOwnedItem;      // set while this entry owns FItem
};

// A collection that wraps another so that its items are streamed with their class names: each
// entry refers to one item of the wrapped collection (not a copy). Reading a builder creates
// typed items from their names; BuildCollection hands them to the wrapped collection.
class TRVCollectionBuilder : public rtl::TCollection {
public:
    TRVCollectionBuilder(rtl::TPersistent* AOwner, rtl::TCollection* ACollection);
    String ClassName() const override { return u"TRVCollectionBuilder"; }
    rtl::TPersistent* GetOwner() const override { return FOwner; }
    // Clears the wrapped collection, then moves every entry's item that is not null into it,
    // in order (nothing is copied).
    void BuildCollection();

private:
    rtl::TPersistent* FOwner;
    rtl::TCollection* FCollection;
};

// The engine's component writer: the run-time's writer, used for every component stream.
class TRVWriter : public rtl::TWriter {
public:
    using rtl::TWriter::TWriter;
    String ClassName() const override { return u"TRVWriter"; }
};
