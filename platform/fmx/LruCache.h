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
// thousands of entries, so a look-up is built to touch little memory. The index is one flat
// table of (hash, node) slots with linear probing: a look-up reads one slot, compares the full
// hash there, and reads a node (its key and its recency links) only on a hash match.
// The recency order is a doubly linked list threaded through the nodes. The table stays at
// most half full and grows by doubling; a removed slot is refilled by shifting the slots of
// its probe run back, so no tombstones accumulate.
//
// Not thread-safe: the caches of this layer belong to the UI thread.
#pragma once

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
    ~TLruCache() { Clear(); }

    // The value stored under the key V, made the most recently used; null when absent.
    TValue* Find(const TView& V) {
        if (FCount == 0) return nullptr;
        const std::size_t h = FHash(V);
        for (std::size_t i = Home(h);; i = (i + 1) & FMask) {
            const TSlot& s = FSlots[i];
            if (!s.Node) return nullptr;
            if (s.Hash == h && FEqual(ViewOf(s.Node->Key), V)) {
                MakeFirst(s.Node);
                return &s.Node->Value;
            }
        }
    }

    // Stores Value under Key (replacing an entry with the same key) as the most recently used
    // entry, then evicts the least recently used entries beyond the bounds. An entry dearer
    // than the whole cache is not kept.
    void Insert(TKey Key, TValue Value, std::size_t Cost) {
        const std::size_t h = FHash(ViewOf(Key));
        if (FCount > 0)
            if (const std::size_t i = SlotOf(ViewOf(Key), h); FSlots[i].Node) Erase(i);
        if (Cost > FMaxCost || FMaxCount == 0) return;
        if (2 * (FCount + 1) > FSlots.size()) Grow();
        TNode* node = new TNode{std::move(Key), std::move(Value), Cost, nullptr, nullptr};
        std::size_t i = Home(h);
        while (FSlots[i].Node) i = (i + 1) & FMask;
        FSlots[i] = {h, node};
        ++FCount;
        FCost += Cost;
        LinkFirst(node);
        while (FCount > FMaxCount || FCost > FMaxCost) EraseLast();
    }

    // New bounds; the least recently used entries beyond them are evicted.
    void SetBounds(std::size_t MaxCount, std::size_t MaxCost) {
        FMaxCount = MaxCount;
        FMaxCost = MaxCost;
        while (FCount > 0 && (FCount > FMaxCount || FCost > FMaxCost)) EraseLast();
    }

    void Clear() {
        for (TNode* n = FFirst; n;) {
            TNode* next = n->Next;
            delete n;
            n = next;
        }
        FFirst = FLast = nullptr;
        FSlots.clear();
        FMask = 0;
        FShift = 63;
        FCount = 0;
        FCost = 0;
    }
    std::size_t Count() const { return FCount; }
    std::size_t Cost() const { return FCost; }

private:
    // The key first: comparing a key reads the start of the node, and a key that holds a short
    // text inline has it there too.
    struct TNode {
        TKey Key;
        TValue Value;
        std::size_t Cost;
        TNode* Prev;  // towards the most recently used
        TNode* Next;  // towards the least recently used
    };
    struct TSlot {
        std::size_t Hash = 0;
        TNode* Node = nullptr;  // null: an empty slot
    };

    // The slot of the entry whose view equals V (hash H), or the empty slot where its probe
    // run ends. The table is never full.
    std::size_t SlotOf(const TView& V, std::size_t H) const {
        std::size_t i = Home(H);
        while (FSlots[i].Node && !(FSlots[i].Hash == H && FEqual(ViewOf(FSlots[i].Node->Key), V))) i = (i + 1) & FMask;
        return i;
    }
    // Evicts the least recently used entry.
    void EraseLast() {
        const TView v = ViewOf(FLast->Key);
        Erase(SlotOf(v, FHash(v)));
    }

    // The first slot probed for a hash: its top bits after a multiplication by 2^64 / phi, so
    // that hashes which differ only in their high bits still spread over the table.
    std::size_t Home(std::size_t H) const {
        return std::size_t((uint64_t(H) * 0x9E3779B97F4A7C15ull) >> FShift) & FMask;
    }

    void LinkFirst(TNode* N) {
        N->Prev = nullptr;
        N->Next = FFirst;
        if (FFirst) FFirst->Prev = N;
        FFirst = N;
        if (!FLast) FLast = N;
    }
    void Unlink(TNode* N) {
        (N->Prev ? N->Prev->Next : FFirst) = N->Next;
        (N->Next ? N->Next->Prev : FLast) = N->Prev;
    }
    void MakeFirst(TNode* N) {
        if (N == FFirst) return;
        Unlink(N);
        LinkFirst(N);
    }

    // Removes the entry in slot I: the slots after it in its probe run that may move back
    // into the gap do so (backward-shift deletion).
    void Erase(std::size_t I) {
        TNode* node = FSlots[I].Node;
        Unlink(node);
        FCost -= node->Cost;
        --FCount;
        delete node;
        std::size_t gap = I;
        for (std::size_t j = (I + 1) & FMask; FSlots[j].Node; j = (j + 1) & FMask) {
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

    void Grow() {
        const std::size_t size = FSlots.empty() ? 16 : 2 * FSlots.size();
        std::vector<TSlot> old = std::move(FSlots);
        FSlots.assign(size, TSlot{});
        FMask = size - 1;
        FShift = 64;
        for (std::size_t k = size; k > 1; k >>= 1) --FShift;
        for (const TSlot& s : old) {
            if (!s.Node) continue;
            std::size_t i = Home(s.Hash);
            while (FSlots[i].Node) i = (i + 1) & FMask;
            FSlots[i] = s;
        }
    }

    std::size_t FMaxCount;
    std::size_t FMaxCost;
    std::size_t FCount = 0;
    std::size_t FCost = 0;
    std::vector<TSlot> FSlots;
    std::size_t FMask = 0;
    unsigned FShift = 63;  // 64 - log2 of the table's size
    TNode* FFirst = nullptr;  // the most recently used
    TNode* FLast = nullptr;   // the least recently used
    [[no_unique_address]] THash FHash;
    [[no_unique_address]] TEqual FEqual;
};

}  // namespace fmx
