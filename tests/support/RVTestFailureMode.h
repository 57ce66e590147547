// The hook for programming errors (rtl/Failures.h) in a program's mode for the life of the object.
// The test programs run in abort mode; a test of what a program does when a handler, a hook or an
// injected fault raises an error that input cannot cause (the guard answers false) holds one.
#pragma once

#include "rtl/Failures.h"

namespace rvtest {

class TUnexpectedErrorModeScope {
public:
    explicit TUnexpectedErrorModeScope(rtl::TUnexpectedErrorMode Mode = rtl::uemAnswer)
        : FSaved(rtl::UnexpectedErrorMode()) {
        rtl::SetUnexpectedErrorMode(Mode);
    }
    ~TUnexpectedErrorModeScope() { rtl::SetUnexpectedErrorMode(FSaved); }
    TUnexpectedErrorModeScope(const TUnexpectedErrorModeScope&) = delete;
    TUnexpectedErrorModeScope& operator=(const TUnexpectedErrorModeScope&) = delete;

private:
    rtl::TUnexpectedErrorMode FSaved;
};

}  // namespace rvtest
