// A bounded cache that evicts its least recently used entries: at most MaxCount entries and at
// most MaxCost in total (each entry's cost is given when it is inserted). Looking an entry up
// makes it the most recently used one.
//
// Entries are found by a view of their key (TView, made from a key by ViewOf), so a lookup
// needs no copy of the key: a key holding a string is looked up by a string view. A stored key's
// view is made from it again when needed (nodes hold no copy of it: a view is often as large as
// the key and the rest of the node together).
//
// Layout: formatting looks entries up far more often than it stores them, over tens of
// thousands of entries, so a look-up is built to touch little memory, and an entry costs little
// beside its key and value. The entries live in one array (a removed entry's place is reused
// by the next one stored) and are linked in recency order by their 32-bit places, so an entry
// takes no heap block of its own. The index is one flat table of (32-bit hash, place) slots with
// linear probing: a look-up reads one slot, compares the hash there, and reads an entry (its key)
// only on a hash match. The table stays at most half full and grows by doubling; a removed
// slot is refilled by shifting the slots of its probe run back, so no tombstones accumulate.
//
// Keys and values are default-constructible and movable (a removed entry is reset to empty
// ones, so it holds nothing). A value found stays where it is until the next store.
//
// Not thread-safe: the caches of this layer belong to the UI thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace fmx {

template <class TKey, class TView, class TValue, class THash, class TEqual, TView (*ViewOf)(const TKey&)>
class TLruCache {
public:
    TLruCache(std::size_t MaxCount, std::size_t MaxCost) : FMaxCount(MaxCount), FMaxCost(MaxCost) {}
    TLruCache(const TLruCache&) = delete;
    TLruCache& operator=(const TLruCache&) = delete;
    ~TLruCache() = default;

    // The value stored under the key V, made the most recently used; null when absent.
    TValue* Find(const TView& V) { return FCount == 0 ? nullptr : Find(V, FHash(V)); }
    // The same with V's hash given (a caller that looks a key up and may store it next hashes
    // it once).
    TValue* Find(const TView& V, std::size_t Hash) {
        if (FCount == 0) return nullptr;
        const uint32_t h = Fold(Hash);
        for (std::size_t i = Home(h);; i = (i + 1) & FMask) {
            const TSlot& s = FSlots[i];
            if (s.Node == None) return nullptr;
            if (s.Hash == h && FEqual(ViewOf(FNodes[s.Node].Key), V)) {
                MakeFirst(s.Node);
                return &FNodes[s.Node].Value;
            }
        }
    }

    // Stores Value under Key (replacing an entry with the same key) as the most recently used
    // entry, then evicts the least recently used entries beyond the bounds. An entry dearer
    // than the whole cache is not kept.
    void Insert(TKey Key, TValue Value, std::size_t Cost) {
        const std::size_t hash = FHash(ViewOf(Key));
        Insert(std::move(Key), std::move(Value), Cost, hash);
    }
    // The same with the key's hash given.
    void Insert(TKey Key, TValue Value, std::size_t Cost, std::size_t Hash) {
        const uint32_t h = Fold(Hash);
        if (FCount > 0)
            if (const std::size_t i = SlotOf(ViewOf(Key), h); FSlots[i].Node != None) Erase(i);
        if (Cost > FMaxCost || FMaxCount == 0) return;
        if (2 * (FCount + 1) > FSlots.size()) Grow();
        uint32_t n;
        if (FFree != None) {
            n = FFree;
            FFree = FNodes[n].Next;
        } else {
            n = uint32_t(FNodes.size());
            FNodes.emplace_back();
        }
        TNode& node = FNodes[n];
        node.Key = std::move(Key);
        node.Value = std::move(Value);
        node.Cost = Cost;
        std::size_t i = Home(h);
        while (FSlots[i].Node != None) i = (i + 1) & FMask;
        FSlots[i] = {h, n};
        ++FCount;
        FCost += Cost;
        LinkFirst(n);
        while (FCount > FMaxCount || FCost > FMaxCost) EraseLast();
    }

    // New bounds; the least recently used entries beyond them are evicted.
    void SetBounds(std::size_t MaxCount, std::size_t MaxCost) {
        FMaxCount = MaxCount;
        FMaxCost = MaxCost;
        while (FCount > 0 && (FCount > FMaxCount || FCost > FMaxCost)) EraseLast();
    }

    // Makes room for Count entries (at most the bound) in one step, so that a cache about to
    // take that many grows its entries and its table once instead of doubling them step by step.
    void Reserve(std::size_t Count) {
        Count = Count < FMaxCount ? Count : FMaxCount;
        if (Count > FNodes.capacity()) FNodes.reserve(Count);
        if (2 * Count > FSlots.size()) Grow(std::bit_ceil(2 * Count));
    }

    // Removes every entry and gives back the memory of the entries and the table.
    void Clear() {
        std::vector<TNode>().swap(FNodes);
        std::vector<TSlot>().swap(FSlots);
        FFree = FFirst = FLast = None;
        FMask = 0;
        FShift = 63;
        FCount = 0;
        FCost = 0;
    }
    std::size_t Count() const { return FCount; }
    std::size_t Cost() const { return FCost; }

private:
    static constexpr uint32_t None = 0xFFFFFFFFu;
    // The key first: comparing a key reads the start of the entry, and a key that holds a
    // short text inline has it there too. Prev and Next are places in FNodes; Next also links
    // the free places.
    struct TNode {
        TKey Key{};
        TValue Value{};
        std::size_t Cost = 0;
        uint32_t Prev = None;  // towards the most recently used
        uint32_t Next = None;  // towards the least recently used
    };
    struct TSlot {
        uint32_t Hash = 0;
        uint32_t Node = None;  // None: an empty slot
    };

    // The 32 bits of a hash the table keeps (both halves of a 64-bit hash count).
    static uint32_t Fold(std::size_t H) { return uint32_t(uint64_t(H) ^ (uint64_t(H) >> 32)); }

    // The slot of the entry whose view equals V (hash H), or the empty slot where its probe
    // run ends. The table is never full.
    std::size_t SlotOf(const TView& V, uint32_t H) const {
        std::size_t i = Home(H);
        while (FSlots[i].Node != None && !(FSlots[i].Hash == H && FEqual(ViewOf(FNodes[FSlots[i].Node].Key), V)))
            i = (i + 1) & FMask;
        return i;
    }
    // Evicts the least recently used entry.
    void EraseLast() {
        const TView v = ViewOf(FNodes[FLast].Key);
        Erase(SlotOf(v, Fold(FHash(v))));
    }

    // The first slot probed for a hash: its top bits after a multiplication by 2^64 / phi, so
    // that hashes which differ only in their high bits still spread over the table.
    std::size_t Home(uint32_t H) const {
        return std::size_t((uint64_t(H) * 0x9E3779B97F4A7C15ull) >> FShift) & FMask;
    }

    void LinkFirst(uint32_t N) {
        FNodes[N].Prev = None;
        FNodes[N].Next = FFirst;
        if (FFirst != None) FNodes[FFirst].Prev = N;
        FFirst = N;
        if (FLast == None) FLast = N;
    }
    void Unlink(uint32_t N) {
        const uint32_t prev = FNodes[N].Prev, next = FNodes[N].Next;
        (prev != None ? FNodes[prev].Next : FFirst) = next;
        (next != None ? FNodes[next].Prev : FLast) = prev;
    }
    void MakeFirst(uint32_t N) {
        if (N == FFirst) return;
        Unlink(N);
        LinkFirst(N);
    }

    // Removes the entry in slot I (its key and value freed, its place kept for the next
    // entry): the slots after it in its probe run that may move back into the gap do so
    // (backward-shift deletion).
    void Erase(std::size_t I) {
        const uint32_t n = FSlots[I].Node;
        Unlink(n);
        TNode& node = FNodes[n];
        FCost -= node.Cost;
        --FCount;
        node.Key = TKey{};
        node.Value = TValue{};
        node.Cost = 0;
        node.Prev = None;
        node.Next = FFree;
        FFree = n;
        std::size_t gap = I;
        for (std::size_t j = (I + 1) & FMask; FSlots[j].Node != None; j = (j + 1) & FMask) {
            const std::size_t home = Home(FSlots[j].Hash);
            // The entry at j may fill the gap when its home slot is not between the gap
            // (exclusive) and j (inclusive), counting round the table.
            if (((j - home) & FMask) >= ((j - gap) & FMask)) {
                FSlots[gap] = FSlots[j];
                gap = j;
            }
        }
        FSlots[gap] = TSlot{};
    }

    void Grow() { Grow(FSlots.empty() ? 16 : 2 * FSlots.size()); }
    // Rehashes into a table of size slots (a power of two above twice the entries).
    void Grow(std::size_t size) {
        std::vector<TSlot> old = std::move(FSlots);
        FSlots.assign(size, TSlot{});
        FMask = size - 1;
        FShift = 64;
        for (std::size_t k = size; k > 1; k >>= 1) --FShift;
        for (const TSlot& s : old) {
            if (s.Node == None) continue;
            std::size_t i = Home(s.Hash);
            while (FSlots[i].Node != None) i = (i + 1) & FMask;
            FSlots[i] = s;
        }
    }

    std::size_t FMaxCount;
    std::size_t FMaxCost;
    std::size_t FCount = 0;
    std::size_t FCost = 0;
    std::vector<TNode> FNodes;
    std::vector<TSlot> FSlots;
    std::size_t FMask = 0;
    unsigned FShift = 63;     // 64 - log2 of the table's size
    uint32_t FFree = None;    // the first free place in FNodes
    uint32_t FFirst = None;   // the most recently used
    uint32_t FLast = None;    // the least recently used
    [[no_unique_address]] THash FHash;
    [[no_unique_address]] TEqual FEqual;
};

}  // namespace fmx
