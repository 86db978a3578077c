// What the sources of CDiskFile share.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/XError.h"

/// The path with every backslash turned into a slash. Null is the empty path.
std::string sWithSlashes(const char* pszPath);
/// The same with a final slash, unless it is empty.
std::string sWithEndSlash(const char* pszDirectory);

/// Copies what fits in `nSize` bytes with a terminator; false when the text was cut. The target may be the source.
bool bCopyText(char* pszTarget, std::size_t nSize, std::string_view sText);

/// The attribute word of a file, from its status and its name without directory.
uint32_t dwAttributesOf(const struct stat& stStatus, const char* pszName);

/// The paths that the error of a file-system operation carries as information entries.
struct stErrorPaths {
    const char* pszSource = nullptr;
    const char* pszTarget = nullptr;
};

/// Ends a file-system operation: resets the error object if there is one, and after a failure fills it from `errno`,
/// which is kept. Returns `bSucceeded`.
template <MessageArgument... Args>
bool bReport(bool bSucceeded, CXError* pclError, stErrorPaths stPaths, MessageFor<Args...> nMessage,
             const Args&... args) {
    if (!pclError) return bSucceeded;
    const int nSystemError = errno;
    pclError->RAZ();
    if (!bSucceeded) {
        pclError->SetErrorLevel(eERRORLEVEL::Fatal);
        pclError->SetSystemError(static_cast<uint32_t>(nSystemError));
        pclError->InitModInfo(true);
        pclError->AddUserMessageList(nMessage, MakeMessageArgs(args...));
        pclError->AddInfo(EIT_SRCFILE, stPaths.pszSource);
        pclError->AddInfo(EIT_DSTFILE, stPaths.pszTarget);
    }
    errno = nSystemError;
    return bSucceeded;
}

/// Sets `errno` and answers false.
inline bool bFailWith(int nSystemError) {
    errno = nSystemError;
    return false;
}
