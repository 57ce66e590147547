// The table of fuzz targets in the CTest replay program (fuzz_replay): every target's entry
// point, renamed when the target is compiled into the program, under the target's name.
#pragma once
#include <cstddef>
#include <cstdint>

struct RVFuzzTarget {
    const char* Name;                                 // "ini" for fuzz/fuzz_ini.cpp
    int (*Run)(const uint8_t* data, size_t size);     // the target's LLVMFuzzerTestOneInput
    int (*Initialize)(int* argc, char*** argv);       // its LLVMFuzzerInitialize, or null
};

extern const RVFuzzTarget RVFuzzTargets[];
extern const size_t RVFuzzTargetCount;
