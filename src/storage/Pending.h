#pragma once

#include "base/XError.h"

/// The body of an operation that is declared and not built yet. Each folder keeps those in its Pending.cpp.
[[noreturn]] inline void xThrowPending(const char* pszOperation) {
    CXError clError(err::OperationUnavailable);
    clError.SetUserErrorMessage(err::OperationUnavailable, "This version of the engine lacks the operation:");
    clError.AddUserMessageNoFormat(pszOperation);
    throw clError;
}
