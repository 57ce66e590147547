/*
 * Looks up and runs outside programs through the shell, and keeps a record of those a test lacked.
 * Lookup results and missing names live in two process-wide containers, both guarded by
 * OutsideMutex. HaveProgram alone records nothing as missing; that happens through MissingProgram
 * or RequireProgram.
 */
#include "support/RVTestOutside.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <map>
#include <mutex>
#include <set>

namespace rvtest {

namespace {
std::mutex OutsideMutex;
std::map<std::string, bool> OutsideFound;
std::set<std::string> OutsideMissing;
}  // namespace

bool HaveProgram(const std::string& Name) {
    {
        std::lock_guard<std::mutex> lock(OutsideMutex);
        auto it = OutsideFound.find(Name);
        if (it != OutsideFound.end()) return it->second;
    }
    // The lock isn't held while the shell runs, so two threads may look up the same name at once;
    // each then stores its own result.
    bool found = false;
    // Name becomes part of a shell command, so one that is empty or has other characters counts as
    // not found without a shell being started.
    if (!Name.empty() && Name.find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-+") == std::string::npos)
        found = std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0;
    std::lock_guard<std::mutex> lock(OutsideMutex);
    OutsideFound[Name] = found;
    return found;
}

std::string MissingProgram(const std::string& Name) {
    std::lock_guard<std::mutex> lock(OutsideMutex);
    OutsideMissing.insert(Name);
    return Name + " is not installed (scripts/packages.txt): its check did not run";
}

bool RequireProgram(const std::string& Name) {
    if (HaveProgram(Name)) return true;
    MissingProgram(Name);
    return false;
}

int MissingProgramCount() {
    std::lock_guard<std::mutex> lock(OutsideMutex);
    return static_cast<int>(OutsideMissing.size());
}

std::string CommandOutput(const std::string& Cmd, bool WithErrors, int* Status) {
    std::string out;
    FILE* f = popen((Cmd + (WithErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!f) {
        if (Status) *Status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const int rc = pclose(f);
    if (Status) *Status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace rvtest
