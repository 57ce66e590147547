// The engine's error for a check on input, which the readers' guards tell from programming errors.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Failures.h"

// Raised by the engine's checks on input (a malformed file, stream or stored value): the guards of
// the readers answer false for it as for the run-time's read errors (rtl/Failures.h). It is an
// ERodoVudaError with the same fixed texts.
class ERodoVudaInputError : public ERodoVudaError, public rtl::TInputCheckError {
public:
    using ERodoVudaError::ERodoVudaError;
};
