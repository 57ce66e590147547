// Engine start-up and shutdown: one table of the units' initializations, run in a fixed order
// before the first document or control is made, and of their finalizations, run in the reverse
// order at the end. Nothing in the engine registers itself from a static initialiser: every
// registration that the order matters for is a row of this table.
#pragma once

#include <vector>

#include "foundation/fmxRVTypes.h"

// One row: a unit's initialization and finalization (either may be null).
struct TRVStartupUnit {
    Integer Order;         // the unit's place in the engine's start-up order (1, 3, 4, ...)
    const char* UnitName;  // the unit whose start-up this is
    void (*Initialization)();
    void (*Finalization)();
};

// Runs a table: initializations in table order, finalizations in reverse. Each row has a
// counter, so its initialization runs at most once until its finalization has run, and its
// finalization runs only after its initialization did.
class TRVStartupSequence {
public:
    explicit TRVStartupSequence(std::vector<TRVStartupUnit> Units);
    // Initializes every row not initialized yet. When one raises, the rows initialized by this
    // call are finalized in reverse and the exception passes on.
    void Initialize();
    // Finalizes every initialized row, last to first; a finalization that raises does not stop
    // the others (the first exception passes on afterwards).
    void Finalize();
    bool Initialized(Integer Index) const { return FCounters.at(static_cast<size_t>(Index)) != 0; }
    const std::vector<TRVStartupUnit>& Units() const { return FUnits; }

private:
    std::vector<TRVStartupUnit> FUnits;
    std::vector<Integer> FCounters;
};

// The engine's table, in start-up order.
const std::vector<TRVStartupUnit>& RVEngineStartupUnits();

// On the UI thread, after the Qt application object exists: the first call runs the engine's
// initializations; later calls only count. The matching last rv_engine_fini runs the
// finalizations, before the application object goes. The singletons made here (thumbnail maker,
// message queue, graphic handler) must not be used after it.
void rv_engine_init();
void rv_engine_fini();
bool rv_engine_initialized();
