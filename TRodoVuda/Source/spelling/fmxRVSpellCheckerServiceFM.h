// The framework's spell-check service of this system: one object that takes the place of the
// platform's spell-check services (fmx::IFMXSpellCheckerService and the extended
// fmx::IFMXSpellCheckerExService) at start-up. It answers through the spell checker attached
// to it (TRVSpellChecker::RegisterAsService) and, while none is, passes every request on to
// the service that was registered before it; uninstalling puts that one back.
//
// Threads: editors hold the service and ask it on their live-spelling threads while the UI
// thread attaches and detaches checkers; the attachment is kept under a lock, with the
// checker's back end held by a shared reference, so an answer never uses a freed checker.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "fmx/SpellCheckerService.h"
#include "foundation/fmxRVClasses.h"

class TRVSpellChecker;
class TRVSpellCheckerHelper;

// What a spell checker asks of the service.
// {ECE73EC9-2CA3-4200-A0DD-64F6E219F082}
class IRVSpellCheckerService {
public:
    virtual ~IRVSpellCheckerService() = default;
    // Attaches AChecker (replacing one attached before).
    virtual void SetChecker(TRVSpellChecker* AChecker) = 0;
    // Detaches AChecker when it is the one attached.
    virtual void RemoveChecker(TRVSpellChecker* AChecker) = 0;
};

class TRVSpellCheckerService : public IRVSpellCheckerService,
                               public fmx::IFMXSpellCheckerService,
                               public fmx::IFMXSpellCheckerExService {
public:
    TRVSpellCheckerService(std::shared_ptr<fmx::IFMXSpellCheckerService> OldService,
                           std::shared_ptr<fmx::IFMXSpellCheckerExService> OldServiceEx);

    void SetChecker(TRVSpellChecker* AChecker) override;
    void RemoveChecker(TRVSpellChecker* AChecker) override;
    TRVSpellChecker* Checker() const;

    // Empty for a valid word and for a misspelt word without suggestions.
    std::vector<String> CheckSpelling(const String& Word) override;
    std::vector<String> GuessCompletions(const String& Word) override;
    bool IsSupported(const String& ALanguageTag) override;
    std::vector<fmx::TTextReplacement> Check(const String& ALanguageTag, const String& ASentence) override;
    std::vector<String> Suggest(const String& ALanguageTag, const String& AWord) override;

    const std::shared_ptr<fmx::IFMXSpellCheckerService>& OldService() const { return FOldService; }
    const std::shared_ptr<fmx::IFMXSpellCheckerExService>& OldServiceEx() const { return FOldServiceEx; }

private:
    // The attachment as one answer sees it: whether a checker is attached, and its back end
    // (null: a checker without one, which answers neutrally).
    struct TAttached {
        bool Attached = false;
        std::shared_ptr<TRVSpellCheckerHelper> Helper;
    };
    TAttached Attached() const;

    mutable std::mutex FLock;
    TRVSpellChecker* FChecker = nullptr;
    std::shared_ptr<TRVSpellCheckerHelper> FHelper;
    std::shared_ptr<fmx::IFMXSpellCheckerService> FOldService;
    std::shared_ptr<fmx::IFMXSpellCheckerExService> FOldServiceEx;
};

// A suggestion list as an array, in its order; null gives an empty array.
std::vector<String> RVStringListToArray(const TRVStringList* List);

// Registers a new service in place of the platform's services, keeping those as the previous
// ones (start-up; nothing when installed already). Failures are swallowed: the program then
// runs without the service.
void RVInstallSpellCheckerService();
// Puts the previous services back where this one is still registered, and drops it.
void RVRemoveSpellCheckerService();
// The installed service; null when none is.
std::shared_ptr<TRVSpellCheckerService> RVInstalledSpellCheckerService();
