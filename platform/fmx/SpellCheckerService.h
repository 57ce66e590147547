// The framework's spell-checker service as the engine asks it: the suggestions for a word
// (none: the word is spelled correctly). Held through a shared reference by whoever uses it.
//
// The platform offers a service only when the application registered one
// (SetPlatformSpellCheckerService): this system has none of its own, so by default an editor
// that asks for the platform's spell checking gets nothing.
#pragma once

#include <memory>
#include <vector>

#include "rtl/Types.h"

namespace fmx {

class IFMXSpellCheckerService {
public:
    virtual ~IFMXSpellCheckerService() = default;
    virtual std::vector<String> CheckSpelling(const String& Word) = 0;
};

// The registered service; null when none is (the default).
std::shared_ptr<IFMXSpellCheckerService> PlatformSpellCheckerService();
// Registers Service (null: none again); answers the one registered before. Registration belongs
// to start-up and tests, on the UI thread.
std::shared_ptr<IFMXSpellCheckerService> SetPlatformSpellCheckerService(
    std::shared_ptr<IFMXSpellCheckerService> Service);

}  // namespace fmx
