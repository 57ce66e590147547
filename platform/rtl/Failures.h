// Guards that turn failures into a Boolean answer without hiding programming errors.
//
// Readers, writers and the engine's entry points answer false for bad input instead of letting an
// exception escape. Their catch blocks call InputFailureOnly(): it returns for the failures that
// input (or the file system, or memory) can cause, and hands every other exception — a wrong
// index, a broken assertion, a misused operation in the engine's own code — to the one hook,
// UnexpectedError(). In a program the hook reports the error on stderr and returns, so the guard
// answers false as for a rejected file; the test and fuzz programs switch the process to
// uemAbort, where the hook aborts, so such an error fails the test or becomes a fuzz crash.
#pragma once

namespace rtl {

// Where a guard caught an error: file, line and function of the call, filled in at the call site
// through the default argument. Built on the compiler's builtins rather than std::source_location,
// which the clang of the fuzz build (14) cannot provide with this standard library.
struct TSourcePlace {
    const char* File = "";
    unsigned Line = 0;
    const char* Function = "";
    static TSourcePlace Current(const char* AFile = __builtin_FILE(), unsigned ALine = __builtin_LINE(),
                                const char* AFunction = __builtin_FUNCTION()) {
        return TSourcePlace{AFile, ALine, AFunction};
    }
};

// What UnexpectedError does: report and return (the program), or report and abort (test and fuzz
// programs). The initial mode is uemAnswer, or uemAbort in a build compiled with
// RV_ABORT_ON_UNEXPECTED_ERRORS (the libFuzzer build, which has no main of ours).
enum TUnexpectedErrorMode { uemAnswer, uemAbort };
void SetUnexpectedErrorMode(TUnexpectedErrorMode Mode);
TUnexpectedErrorMode UnexpectedErrorMode();

// Marks an engine exception class whose throws are all checks on input (a malformed file or
// clipboard format): InputFailureOnly lets it through like the run-time's read errors. Derive
// from it beside the exception base: class EX : public ERodoVudaError, public TInputCheckError.
class TInputCheckError {
protected:
    TInputCheckError() = default;
    ~TInputCheckError() = default;
};

// Which failures count as caused by input at a guard besides the ones that always do.
enum TInputFailureExtra {
    ifxNone = 0,
    // List index errors: only where the guarded code checks input by a list access (an index read
    // from a file). Elsewhere a list index error is a bug in the engine's own code.
    ifxListErrors = 1,
};

// Call only inside a catch block. Returns when the exception in flight is a failure that input
// can cause: a stream error (read, write, open, create, component streaming), a conversion or
// encoding error, a property or INI error of a streamed value, out of memory (std::bad_alloc,
// EOutOfMemory), an exception marked TInputCheckError, or one that Extra admits. Any other
// exception goes to UnexpectedError(Where).
void InputFailureOnly(TInputFailureExtra Extra = ifxNone,
                      TSourcePlace Where = TSourcePlace::Current());
// The same question without the hook: true for the failures InputFailureOnly lets through.
bool IsInputFailure(TInputFailureExtra Extra = ifxNone);
// How many times InputFailureOnly has let an out-of-memory failure (std::bad_alloc, EOutOfMemory)
// through on the calling thread: an operation that answered false failed for memory, not for its
// input, when the count grew while it ran (a window then says so instead of blaming the file).
unsigned long OutOfMemoryFailures();

// The hook for a programming error that reached a guard (call inside a catch block, or anywhere
// with no exception in flight). Writes what and where to stderr; aborts in uemAbort mode, returns
// otherwise so that the guard answers as for bad input.
void UnexpectedError(TSourcePlace Where = TSourcePlace::Current());

// For the guards where the event loop calls into the program (widget events, paint, timers,
// queued calls, gestures, the loupe), which nothing may leave: reports the exception in flight,
// whatever its type, with qWarning, and aborts in debug builds, so that it is never dropped
// silently. Call inside a catch (...) block.
void EventLoopError(TSourcePlace Where = TSourcePlace::Current());

}  // namespace rtl
