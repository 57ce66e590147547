// A C locale whose decimal separator is a comma, for tests that show number conversion does not
// depend on the process locale.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rvtest {

// Switches LC_NUMERIC to a locale with a decimal comma for the lifetime of the object. When the
// system has none installed, one is compiled from the system's locale sources (the "locales"
// package of scripts/packages.txt) into a private folder with localedef, which needs no root,
// and found through LOCPATH.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return active_; }

private:
    bool TryInstalled();
    std::string saved_;
    std::optional<std::string> savedLocPath_;
    std::filesystem::path dir_;
    bool active_ = false;
};

}  // namespace rvtest
