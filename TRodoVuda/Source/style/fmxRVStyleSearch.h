// The exact search of a style collection through its search index, shared by the text- and
// paragraph-style collections (private to the style sheet's .cpp files).
#pragma once

#include "style/fmxRVStyle.h"

// Folds the value V into the search key H (the keys start from 0xCBF29CE484222325).
inline uint64_t RVFoldSearchKey(uint64_t H, uint64_t V) { return (H ^ V) * 0x100000001B3ull + (H >> 29); }

// The lowest index other than BaseStyle whose style Matches, among the candidates with the same
// key as Style; the index is rebuilt first when the collection changed since it was made.
// Key(i) is the key of the collection's item i, StyleKey the key of the style searched for.
template <typename KeyOfItem, typename Match>
Integer RVFindInSearchIndex(TRVStyleSearchIndex& Index, uint64_t Version, Integer Count, Integer BaseStyle,
                            uint64_t StyleKey, KeyOfItem Key, Match Matches) {
    if (Index.Version != Version) {
        Index.Map.clear();
        Index.Map.reserve(static_cast<std::size_t>(Count));
        for (Integer i = 0; i < Count; ++i) Index.Map.emplace(Key(i), i);
        Index.Version = Version;
    }
    Integer best = -1;
    auto range = Index.Map.equal_range(StyleKey);
    for (auto it = range.first; it != range.second; ++it)
        if ((best < 0 || it->second < best) && it->second != BaseStyle && Matches(it->second)) best = it->second;
    return best;
}
