// One formatting pass of a document: from the minimum-width pass that decides the document's
// width to the end of the layout of its items.
//
// Formatting changes no document's content, so what an item measured in the minimum-width pass
// still holds when the same pass lays the item out (a table keeps its cells' content minimum
// widths, so that its layout does not measure every cell again). An item keeps such
// measurements with the number of the pass and uses them only while that pass runs: a later
// pass, or a question asked outside any pass, measures again. Passes opened inside a running one
// (the cells' own formatting) belong to the outermost one.
//
// An RVF read outside any pass runs as one too (document/fmxCRVDataRVFLoad.cpp): it lays nothing
// out and moves no document in its tree, so what cells keep for a pass that is not a measurement
// (their roots, root properties, style sheet, options) holds while it fills their documents.
// The RVF writer (document/fmxCRVDataRVFSave.cpp) opens a pass around the items it writes for
// the same reason: a save changes no document, and each cell then finds those once.
#pragma once

#include <cstdint>

class TRVFormatPassScope {
public:
    TRVFormatPassScope() {
        if (Depth()++ == 0) ++Counter();
    }
    ~TRVFormatPassScope() { --Depth(); }
    TRVFormatPassScope(const TRVFormatPassScope&) = delete;
    TRVFormatPassScope& operator=(const TRVFormatPassScope&) = delete;

    // The number of the pass that runs (never 0), or 0 outside any pass.
    static uint64_t Current() { return Depth() ? Counter() : 0; }

private:
    static unsigned& Depth() {
        static thread_local unsigned d = 0;
        return d;
    }
    static uint64_t& Counter() {
        static thread_local uint64_t c = 0;
        return c;
    }
};
