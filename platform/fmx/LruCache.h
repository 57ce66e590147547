// A bounded cache that evicts its least recently used entries: at most MaxCount entries and at
// most MaxCost in total (each entry's cost is given when it is inserted). Looking an entry up
// makes it the most recently used one.
//
// Entries are found by a view of their key (TView, made from a key by ViewOf), so a lookup
// needs no copy of the key: a key holding a string is looked up by a string view. Views point
// into the keys stored in the cache's own list nodes, whose addresses never change.
//
// Not thread-safe: the caches of this layer belong to the UI thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace fmx {

template <class TKey, class TView, class TValue, class THash, class TEqual, TView (*ViewOf)(const TKey&)>
class TLruCache {
public:
    TLruCache(std::size_t MaxCount, std::size_t MaxCost) : FMaxCount(MaxCount), FMaxCost(MaxCost) {
        FMap.reserve(std::min<std::size_t>(MaxCount, 1u << 16) + 1);
    }
    TLruCache(const TLruCache&) = delete;
    TLruCache& operator=(const TLruCache&) = delete;

    // The value stored under the key V, made the most recently used; null when absent.
    TValue* Find(const TView& V) {
        auto it = FMap.find(V);
        if (it == FMap.end()) return nullptr;
        if (it->second != FList.begin()) FList.splice(FList.begin(), FList, it->second);
        return &it->second->Value;
    }

    // Stores Value under Key (replacing an entry with the same key) as the most recently used
    // entry, then evicts the least recently used entries beyond the bounds. An entry dearer
    // than the whole cache is not kept.
    void Insert(TKey Key, TValue Value, std::size_t Cost) {
        if (Cost > FMaxCost || FMaxCount == 0) {
            if (auto it = FMap.find(ViewOf(Key)); it != FMap.end()) Erase(it);
            return;
        }
        FList.push_front(TNode{std::move(Key), std::move(Value), Cost});
        // One look-up: the new node takes the place of an entry with the same key.
        auto [it, added] = FMap.try_emplace(ViewOf(FList.front().Key), FList.begin());
        if (!added) {
            // The entry's key views the old node's key: the entry is made again for the new one.
            auto old = it->second;
            FCost -= old->Cost;
            FMap.erase(it);
            FList.erase(old);
            FMap.emplace(ViewOf(FList.front().Key), FList.begin());
        }
        FCost += Cost;
        while (FList.size() > FMaxCount || FCost > FMaxCost) Erase(FMap.find(ViewOf(FList.back().Key)));
    }

    void Clear() {
        FMap.clear();
        FList.clear();
        FCost = 0;
    }
    std::size_t Count() const { return FList.size(); }
    std::size_t Cost() const { return FCost; }

private:
    struct TNode {
        TKey Key;
        TValue Value;
        std::size_t Cost;
    };
    using TMap = std::unordered_map<TView, typename std::list<TNode>::iterator, THash, TEqual>;

    void Erase(typename TMap::iterator it) {
        auto node = it->second;
        FCost -= node->Cost;
        FMap.erase(it);
        FList.erase(node);
    }

    std::size_t FMaxCount;
    std::size_t FMaxCost;
    std::size_t FCost = 0;
    std::list<TNode> FList;
    TMap FMap;
};

}  // namespace fmx
