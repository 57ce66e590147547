// The framework's spell-checker services as the engine asks them: the suggestions for a word
// (none: the word is spelled correctly) and the completions of a word start; the extended
// service checks in a given language and whole sentences. Held through shared references by
// whoever uses them; a service may be asked from any thread.
//
// The platform offers a service only when one was registered (SetPlatformSpellCheckerService,
// SetPlatformSpellCheckerExService): the engine's start-up registers its own (the spell
// checker's service); without it an editor that asks for the platform's spell checking gets
// nothing.
#pragma once

#include <memory>
#include <vector>

#include "rtl/Types.h"

namespace fmx {

class IFMXSpellCheckerService {
public:
    virtual ~IFMXSpellCheckerService() = default;
    virtual std::vector<String> CheckSpelling(const String& Word) = 0;
    virtual std::vector<String> GuessCompletions(const String& Word) {
        (void)Word;
        return {};
    }
};

// A misspelling in a sentence and one replacement for it: the range (0-based start and length
// in UTF-16 units) and the replacement text.
struct TTextRange {
    Integer Pos = 0;
    Integer Length = 0;
    bool operator==(const TTextRange&) const = default;
};
struct TTextReplacement {
    TTextRange Range;
    String Replacement;
    bool operator==(const TTextReplacement&) const = default;
};

class IFMXSpellCheckerExService {
public:
    virtual ~IFMXSpellCheckerExService() = default;
    virtual bool IsSupported(const String& ALanguageTag) = 0;
    virtual std::vector<TTextReplacement> Check(const String& ALanguageTag, const String& ASentence) = 0;
    virtual std::vector<String> Suggest(const String& ALanguageTag, const String& AWord) = 0;
};

// The registered service; null when none is (the default).
std::shared_ptr<IFMXSpellCheckerService> PlatformSpellCheckerService();
// Registers Service (null: none again); answers the one registered before. Registration belongs
// to start-up and tests, on the UI thread.
std::shared_ptr<IFMXSpellCheckerService> SetPlatformSpellCheckerService(
    std::shared_ptr<IFMXSpellCheckerService> Service);

// The same for the extended service.
std::shared_ptr<IFMXSpellCheckerExService> PlatformSpellCheckerExService();
std::shared_ptr<IFMXSpellCheckerExService> SetPlatformSpellCheckerExService(
    std::shared_ptr<IFMXSpellCheckerExService> Service);

}  // namespace fmx
