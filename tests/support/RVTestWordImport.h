// The RTF and DOCX import builder installed as what controls make for their import settings,
// while an object of TWordImportInstalled lives: the engine's start-up installs it in the program;
// a test that reads Word files through a control without starting the whole engine takes this.
// The factory installed before (the engine's, or none) comes back afterwards.
#pragma once

#include <functional>
#include <memory>

#include "document/fmxRVCustomRTFReadProps.h"
#include "import_word/fmxRVRTFReadProps.h"

namespace rvtest {

class TWordImportInstalled {
public:
    TWordImportInstalled() : FSaved(RVRTFReaderPropertiesFactory) { fmxRVRTFReadPropsInitialization(); }
    ~TWordImportInstalled() { RVRTFReaderPropertiesFactory = FSaved; }
    TWordImportInstalled(const TWordImportInstalled&) = delete;
    TWordImportInstalled& operator=(const TWordImportInstalled&) = delete;

private:
    std::function<std::unique_ptr<TRVCustomRTFReaderProperties>(TCustomRVData*)> FSaved;
};

}  // namespace rvtest
