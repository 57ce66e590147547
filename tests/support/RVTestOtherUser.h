// Runs code as an ordinary user: the calling thread's effective user and group become those of
// an unprivileged account (nobody, 65534) without supplementary groups, so that the file system
// asks that user's permissions, as it does for a person using the program; the process's other
// threads stay as they are, and the thread gets its own back when the object goes. Only a
// process running as root can do it (Works() tells): as root every file may be written, so a
// test of what a user may not write needs this.
//
// The credentials are changed with the raw system calls: the C library's setresuid and setgroups
// change every thread of the process. The real and saved user stay root, which lets the thread
// become root again.
#pragma once

#include <cerrno>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace rvtest {

class TRVTestOtherUser {
public:
    static constexpr uid_t NobodyUid = 65534;
    static constexpr gid_t NobodyGid = 65534;

    explicit TRVTestOtherUser(uid_t Uid = NobodyUid, gid_t Gid = NobodyGid) {
        if (::geteuid() != 0) return;
        FGid = ::getegid();
        const int n = ::getgroups(0, nullptr);
        if (n < 0) return;
        FGroups.resize(size_t(n));
        if (n > 0 && ::getgroups(n, FGroups.data()) != n) return;
        if (::syscall(SYS_setgroups, 0, nullptr) != 0) return;
        if (::syscall(SYS_setresgid, -1, Gid, -1) != 0) {
            RestoreGroups();
            return;
        }
        if (::syscall(SYS_setresuid, -1, Uid, -1) != 0) {
            ::syscall(SYS_setresgid, -1, FGid, -1);
            RestoreGroups();
            return;
        }
        FWorks = true;
    }
    ~TRVTestOtherUser() { Leave(); }
    TRVTestOtherUser(const TRVTestOtherUser&) = delete;
    TRVTestOtherUser& operator=(const TRVTestOtherUser&) = delete;

    // The thread runs as the other user.
    bool Works() const { return FWorks; }
    // The thread is root again (also done when the object goes).
    void Leave() {
        if (!FWorks) return;
        FWorks = false;
        ::syscall(SYS_setresuid, -1, 0, -1);
        ::syscall(SYS_setresgid, -1, FGid, -1);
        RestoreGroups();
        // A change of user makes the process not dumpable; the leak checker at the end wants it so.
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    }

private:
    void RestoreGroups() { ::syscall(SYS_setgroups, FGroups.size(), FGroups.empty() ? nullptr : FGroups.data()); }

    bool FWorks = false;
    gid_t FGid = 0;
    std::vector<gid_t> FGroups;
};

}  // namespace rvtest
