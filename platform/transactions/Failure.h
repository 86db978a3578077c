// How the library reports what went wrong: a CXError, thrown, until an operation of the interface catches it.
#pragma once

#include <string>

#include "base/Messages.h"
#include "base/XError.h"

/// The log could not be handled: one of the file messages with the path, and the system's error. It carries no code
/// of its own, as a failed read or write of any other file: the engine gives it the error of file access, so that a
/// full disk or an I/O error under a transaction is the same error to the program as outside one.
[[noreturn]] inline void xThrowFileError(MessageFor<const char*> nMessage, const std::string& sPath, int nSystemError) {
    CXError clError;
    clError.SetErrorLevel(eERRORLEVEL::Fatal);
    clError.AddUserMessageListFirst(nMessage, MakeMessageArgs(sPath.c_str()));
    clError.SetSystemError(static_cast<uint32_t>(nSystemError));
    clError.AddInfo(EIT_SRCFILE, sPath.c_str());
    throw clError;
}

/// A call that the library's protocol does not allow, or a log that does not make sense.
[[noreturn]] inline void xThrowInternal(const char* pszWhat) {
    CXError clError;
    clError.SetUserError(err::InternalError);
    clError.AddDebugMessageNoFormat(pszWhat);
    throw clError;
}
