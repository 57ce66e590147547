// Fuzz target: the RVF reader loading a binary-variant stream (blocks, raw UTF-16 text lines),
// after a flag byte choosing the reader's options, into a new document; the document must stay
// consistent, and a loaded document saved in the binary variant must read back (fuzz/FuzzRVF.h).
#include "FuzzRVF.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    rvfuzz::WriteSeeds(false, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RunLoad(data, size, true);
    return 0;
}
