/*
 * Switches the numeric locale on construction and back on destruction. Installed locales are tried
 * first; only if none has a decimal comma is one compiled into a temporary folder. A non-empty
 * dir_ then tells the destructor to restore LOCPATH and remove that folder. Both the locale and
 * the environment belong to the whole process, so other threads see the change too.
 */
#include "support/RVTestLocale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace rvtest {

CommaLocale::CommaLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since later setlocale calls may overwrite the returned string.
    saved_ = old ? old : "C";
    if (TryInstalled()) return;
    const char* locpath = std::getenv("LOCPATH");
    savedLocPath_ = locpath ? std::optional<std::string>(locpath) : std::nullopt;
    // The process id keeps test programs that run side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("rv-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const std::string cmd = "localedef -c -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(cmd.c_str());  // warnings give a non-zero status
    ::setenv("LOCPATH", dir_.c_str(), 1);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) active_ = std::localeconv()->decimal_point[0] == ',';
    if (!active_) std::setlocale(LC_NUMERIC, saved_.c_str());
}

CommaLocale::~CommaLocale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    if (dir_.empty()) return;
    if (savedLocPath_) ::setenv("LOCPATH", savedLocPath_->c_str(), 1);
    else ::unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool CommaLocale::TryInstalled() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            active_ = std::localeconv()->decimal_point[0] == ',';
            if (active_) return true;
        }
    }
    std::setlocale(LC_NUMERIC, saved_.c_str());
    return false;
}

}  // namespace rvtest
