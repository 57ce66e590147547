// Runs code as a program without the privilege to raise thread priorities: drops that privilege
// (CAP_SYS_NICE) from the calling thread's effective set, where the thread has it, and sets the
// soft nice limit (RLIMIT_NICE, per process) to Limit; both come back when the object goes. The
// privilege stays permitted, so it can be taken back; threads created meanwhile inherit the set.
#pragma once

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rvtest {

// Whether the calling thread's effective set holds the privilege to raise priorities
// (capabilities are per thread on Linux).
inline bool ThreadHasNicePrivilege() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

class TWithoutNicePrivilege {
public:
    explicit TWithoutNicePrivilege(rlim_t Limit = 0) {
        if (ThreadHasNicePrivilege() && syscall(SYS_capget, &FHeader, FSaved) == 0) {
            __user_cap_data_struct data[2] = {FSaved[0], FSaved[1]};
            data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
            FDropped = syscall(SYS_capset, &FHeader, data) == 0;
        }
        FHaveLimit = getrlimit(RLIMIT_NICE, &FLimit) == 0;
        if (FHaveLimit) {
            rlimit lower = FLimit;
            lower.rlim_cur = Limit < FLimit.rlim_max ? Limit : FLimit.rlim_max;
            setrlimit(RLIMIT_NICE, &lower);
        }
    }
    ~TWithoutNicePrivilege() {
        if (FHaveLimit) setrlimit(RLIMIT_NICE, &FLimit);
        if (FDropped) syscall(SYS_capset, &FHeader, FSaved);
    }
    TWithoutNicePrivilege(const TWithoutNicePrivilege&) = delete;
    TWithoutNicePrivilege& operator=(const TWithoutNicePrivilege&) = delete;

    // The calling thread had the privilege, and it was dropped.
    bool Dropped() const { return FDropped; }

private:
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FSaved[2]{};
    rlimit FLimit{};
    bool FDropped = false, FHaveLimit = false;
};

}  // namespace rvtest
