/*
 * Routes the framework's spelling requests either to the back end of the attached checker or to
 * the services registered earlier. Each request method copies the attachment under the lock
 * through Attached() and then works on that copy with the lock released, so a long dictionary
 * lookup does not hold up SetChecker or RemoveChecker. Installing and removing form a pair around
 * one shared instance: installing captures the platform's current services before replacing them,
 * and removing needs those captured pointers to restore them.
 */
#include "spelling/fmxRVSpellCheckerServiceFM.h"

#include "spelling/fmxRVSpellChecker.h"
#include "rtl/StartupCode.h"

namespace {

// A static inside the function is built on first use, so start-up code may call this whatever the
// order in which other static objects are initialised.
std::shared_ptr<TRVSpellCheckerService>& InstalledService() {
    static std::shared_ptr<TRVSpellCheckerService> service;
    return service;
}

}  // namespace

std::vector<String> RVStringListToArray(const TRVStringList* List) {
    std::vector<String> r;
    if (!List) return r;
    r.reserve(static_cast<size_t>(List->Count()));
    for (Integer i = 0; i < List->Count(); ++i) r.push_back(List->Strings(i));
    return r;
}

TRVSpellCheckerService::TRVSpellCheckerService(std::shared_ptr<fmx::IFMXSpellCheckerService> OldService,
                                               std::shared_ptr<fmx::IFMXSpellCheckerExService> OldServiceEx)
    : FOldService(std::move(OldService)), FOldServiceEx(std::move(OldServiceEx)) {}

void TRVSpellCheckerService::SetChecker(TRVSpellChecker* AChecker) {
    std::lock_guard<std::mutex> lock(FLock);
    FChecker = AChecker;
    // Pointer and back end change under one lock, so a reader cannot pair a new checker with the
    // old back end.
    FHelper = AChecker ? AChecker->SharedHelper() : nullptr;
}

void TRVSpellCheckerService::RemoveChecker(TRVSpellChecker* AChecker) {
    std::lock_guard<std::mutex> lock(FLock);
    // A checker that was already replaced must not detach its successor: after SetChecker(A) and
    // SetChecker(B), RemoveChecker(A) leaves B attached.
    if (!AChecker || FChecker != AChecker) return;
    FChecker = nullptr;
    FHelper.reset();
}

TRVSpellChecker* TRVSpellCheckerService::Checker() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FChecker;
}

TRVSpellCheckerService::TAttached TRVSpellCheckerService::Attached() const {
    std::lock_guard<std::mutex> lock(FLock);
    return {FChecker != nullptr, FHelper};
}

// With a checker, the answers are the checker's (TRVSpellChecker), made from its back end
// directly so that they hold no pointer to the checker itself.

std::vector<String> TRVSpellCheckerService::CheckSpelling(const String& Word) {
    TAttached a = Attached();
    if (!a.Attached) return FOldService ? FOldService->CheckSpelling(Word) : std::vector<String>();
    // An attached checker without a back end gives an empty list here; it does not fall back to
    // the old service.
    if (!a.Helper || a.Helper->IsWordValid(Word)) return {};
    return RVStringListToArray(a.Helper->Suggest(Word).get());
}

std::vector<String> TRVSpellCheckerService::GuessCompletions(const String& Word) {
    TAttached a = Attached();
    if (!a.Attached) return FOldService ? FOldService->GuessCompletions(Word) : std::vector<String>();
    return a.Helper ? RVStringListToArray(a.Helper->GuessCompletions(Word).get()) : std::vector<String>();
}

bool TRVSpellCheckerService::IsSupported(const String& ALanguageTag) {
    TAttached a = Attached();
    if (!a.Attached) return FOldServiceEx && FOldServiceEx->IsSupported(ALanguageTag);
    return a.Helper && a.Helper->SupportsLanguage(ALanguageTag);
}

std::vector<fmx::TTextReplacement> TRVSpellCheckerService::Check(const String& ALanguageTag,
                                                                 const String& ASentence) {
    TAttached a = Attached();
    if (!a.Attached)
        return FOldServiceEx ? FOldServiceEx->Check(ALanguageTag, ASentence) : std::vector<fmx::TTextReplacement>();
    return a.Helper ? a.Helper->CheckSentence(ALanguageTag, ASentence) : std::vector<fmx::TTextReplacement>();
}

std::vector<String> TRVSpellCheckerService::Suggest(const String& ALanguageTag, const String& AWord) {
    TAttached a = Attached();
    if (!a.Attached) return FOldServiceEx ? FOldServiceEx->Suggest(ALanguageTag, AWord) : std::vector<String>();
    if (!a.Helper || a.Helper->IsWordValid(AWord)) return {};
    return RVStringListToArray(a.Helper->SuggestEx(ALanguageTag, AWord).get());
}

RTL_STARTUP_CODE void RVInstallSpellCheckerService() {
    // A second installation would capture the first service as the "previous" one, and the
    // platform's own would no longer be what removal restores.
    if (InstalledService()) return;
    try {
        auto service = std::make_shared<TRVSpellCheckerService>(fmx::PlatformSpellCheckerService(),
                                                                fmx::PlatformSpellCheckerExService());
        fmx::SetPlatformSpellCheckerService(service);
        fmx::SetPlatformSpellCheckerExService(service);
        InstalledService() = service;
    } catch (...) {
        // The program runs without the service.
    }
}

RTL_STARTUP_CODE void RVRemoveSpellCheckerService() {
    // This local reference keeps the object alive while its old services are read, even when the
    // platform lets go of it.
    std::shared_ptr<TRVSpellCheckerService> service = std::move(InstalledService());
    InstalledService().reset();
    if (!service) return;
    // Each registration is tested separately, and one that something else has taken over since is
    // left alone. The cast gives the same interface pointer type as the getter returns.
    if (fmx::PlatformSpellCheckerService() == std::static_pointer_cast<fmx::IFMXSpellCheckerService>(service))
        fmx::SetPlatformSpellCheckerService(service->OldService());
    if (fmx::PlatformSpellCheckerExService() == std::static_pointer_cast<fmx::IFMXSpellCheckerExService>(service))
        fmx::SetPlatformSpellCheckerExService(service->OldServiceEx());
}

std::shared_ptr<TRVSpellCheckerService> RVInstalledSpellCheckerService() { return InstalledService(); }
