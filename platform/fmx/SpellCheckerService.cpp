/*
 * Keeps one process-wide slot for each of the two spell-checker interfaces. The setters empty a
 * slot, fill it with the new service and hand the old one back, so a caller can restore it later.
 */
#include "fmx/SpellCheckerService.h"

namespace fmx {

namespace {

// The static is built at the first call, so registration works even from another file's static
// initialiser; it starts out null.
std::shared_ptr<IFMXSpellCheckerService>& RegisteredService() {
    static std::shared_ptr<IFMXSpellCheckerService> service;
    return service;
}

std::shared_ptr<IFMXSpellCheckerExService>& RegisteredExService() {
    static std::shared_ptr<IFMXSpellCheckerExService> service;
    return service;
}

}  // namespace

std::shared_ptr<IFMXSpellCheckerService> PlatformSpellCheckerService() { return RegisteredService(); }

std::shared_ptr<IFMXSpellCheckerService> SetPlatformSpellCheckerService(
    std::shared_ptr<IFMXSpellCheckerService> Service) {
    std::shared_ptr<IFMXSpellCheckerService> old = std::move(RegisteredService());
    RegisteredService() = std::move(Service);
    return old;
}

std::shared_ptr<IFMXSpellCheckerExService> PlatformSpellCheckerExService() { return RegisteredExService(); }

std::shared_ptr<IFMXSpellCheckerExService> SetPlatformSpellCheckerExService(
    std::shared_ptr<IFMXSpellCheckerExService> Service) {
    std::shared_ptr<IFMXSpellCheckerExService> old = std::move(RegisteredExService());
    RegisteredExService() = std::move(Service);
    return old;
}

}  // namespace fmx
