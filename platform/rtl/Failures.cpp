#include "rtl/Failures.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#include <QtGlobal>

#include "rtl/IniFiles.h"
#include "rtl/Persistence.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace rtl {

namespace {

#ifdef RV_ABORT_ON_UNEXPECTED_ERRORS
std::atomic<TUnexpectedErrorMode> gMode{uemAbort};
#else
std::atomic<TUnexpectedErrorMode> gMode{uemAnswer};
#endif

// The exception in flight, told as "type: message" for the report.
std::string Describe() {
    std::exception_ptr e = std::current_exception();
    if (!e) return "no exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return std::string(typeid(x).name()) + ": " + x.what();
    } catch (...) {
        return "an exception of a type not derived from std::exception";
    }
}

}  // namespace

void SetUnexpectedErrorMode(TUnexpectedErrorMode Mode) { gMode.store(Mode); }

TUnexpectedErrorMode UnexpectedErrorMode() { return gMode.load(); }

bool IsInputFailure(TInputFailureExtra Extra) {
    std::exception_ptr e = std::current_exception();
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const TInputCheckError&) {
        return true;
    } catch (const EStreamError&) {  // read, write, open, create, component streaming
        return true;
    } catch (const EConvertError&) {
        return true;
    } catch (const EEncodingError&) {
        return true;
    } catch (const EPropertyError&) {  // a streamed property that does not exist or does not fit
        return true;
    } catch (const EIniFileException&) {
        return true;
    } catch (const EOutOfMemory&) {
        return true;
    } catch (const std::bad_alloc&) {  // also std::bad_array_new_length
        return true;
    } catch (const EListError&) {
        return (Extra & ifxListErrors) != 0;
    } catch (const EStringListError&) {
        return (Extra & ifxListErrors) != 0;
    } catch (...) {
        return false;
    }
}

namespace {

thread_local unsigned long tOutOfMemoryFailures = 0;

bool IsOutOfMemory() {
    std::exception_ptr e = std::current_exception();
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const EOutOfMemory&) {
        return true;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void InputFailureOnly(TInputFailureExtra Extra, TSourcePlace Where) {
    if (!IsInputFailure(Extra)) {
        UnexpectedError(Where);
        return;
    }
    if (IsOutOfMemory()) ++tOutOfMemoryFailures;
}

unsigned long OutOfMemoryFailures() { return tOutOfMemoryFailures; }

void UnexpectedError(TSourcePlace Where) {
    const bool abortNow = gMode.load() == uemAbort;
    std::fprintf(stderr, "%s: unexpected error caught at %s:%u (%s): %s\n", abortNow ? "Fatal" : "Warning",
                 Where.File, Where.Line, Where.Function, Describe().c_str());
    std::fflush(stderr);
    if (abortNow) std::abort();
}

void EventLoopError(TSourcePlace Where) {
    qWarning("Error in an event handler at %s:%u (%s): %s", Where.File, Where.Line,
             Where.Function, Describe().c_str());
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace rtl
