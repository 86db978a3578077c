// How the library reports what went wrong: a CXError, thrown, until an operation of the interface catches it.
#pragma once

#include <string>

#include "base/Messages.h"
#include "base/XError.h"

/// The log could not be handled: one of the file messages with the path, and the system's error.
[[noreturn]] inline void xThrowFileError(MessageFor<const char*> nMessage, const std::string& sPath, int nSystemError) {
    CXError clError;
    clError.SetUserError(err::InternalError);
    clError.AddUserMessageListFirst(nMessage, MakeMessageArgs(sPath.c_str()));
    clError.SetSystemError(static_cast<uint32_t>(nSystemError));
    throw clError;
}

/// A call that the library's protocol does not allow, or a log that does not make sense.
[[noreturn]] inline void xThrowInternal(const char* pszWhat) {
    CXError clError;
    clError.SetUserError(err::InternalError);
    clError.AddDebugMessageNoFormat(pszWhat);
    throw clError;
}
