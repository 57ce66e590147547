// Fuzz target: the RVF reader loading a text-variant stream (after a flag byte choosing the
// reader's options) into a new document; the document must stay consistent, and a loaded
// document saved in the text variant must read back (fuzz/FuzzRVF.h).
#include "FuzzRVF.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    rvfuzz::WriteSeeds(true, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RunLoad(data, size, false);
    return 0;
}
