// The framework's spell-checker service as the engine asks it: the suggestions for a word
// (none: the word is spelled correctly). Held through a shared reference by whoever uses it.
#pragma once

#include <vector>

#include "rtl/Types.h"

namespace fmx {

class IFMXSpellCheckerService {
public:
    virtual ~IFMXSpellCheckerService() = default;
    virtual std::vector<String> CheckSpelling(const String& Word) = 0;
};

}  // namespace fmx
