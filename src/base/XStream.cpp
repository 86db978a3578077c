/*
 * Gives a stream its default behaviour, so that a derived class overrides only the operations it
 * supports. The defaults ignore their arguments and report success without writing through a
 * pointer: a count or flag that the caller passed in keeps its value. Formatted text funnels into
 * one virtual method. The error object is made with the stream and lives as long as its reference.
 */
#include "base/XStream.h"

#include "base/Scope.h"
#include "base/XError.h"

IXStream::IXStream() : m_pclError(MakeRef<CXError>()) {}

IXStream::~IXStream() = default;

// The pointer is borrowed from the stream's own reference. It is not const, so even const
// operations such as the locks can fill in the error.
CXError* IXStream::_pclGetXError() const {
    return m_pclError.get();
}

void IXStream::xWriteString(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // An override of `xWriteStringList` may throw, and `va_end` must still run in the function
    // that called `va_start`.
    const ScopeExit clEndArgs([&] { va_end(args); });
    xWriteStringList(pszFormat, args);
}

// A stream that overrides nothing is open and empty, and accepts everything.

void IXStream::xOpen(const char*, eACCESS, eSHARE, eCREATE, eFLAG, bool*) {}
void IXStream::xReopen(eACCESS, eSHARE, eCREATE, eFLAG) {}
void IXStream::xWrite(int64_t, const void*, uint32_t, uint32_t*) {}
void IXStream::xRead(int64_t, void*, uint32_t, uint32_t*) {}
void IXStream::xWrite(const void*, uint32_t, uint32_t*) {}
void IXStream::xRead(void*, uint32_t, uint32_t*) {}
void IXStream::xSeek(int64_t, eSEEK) {}
void IXStream::xFlush() {}
void IXStream::xSetSize(int64_t, eGROW) {}
void IXStream::xIncreaseSize(int64_t) {}
void IXStream::xWriteStringList(const char*, va_list) {}
void IXStream::xExtract(IXStream*, int64_t) {}
void IXStream::xLockFile(uint64_t, uint64_t) const {}
void IXStream::xUnlockFile(uint64_t, uint64_t) const {}
void IXStream::xLockFileEx(bool, bool) const {}
void IXStream::vxSetNameForError(const char*) {}

int64_t IXStream::xoGetSize() {
    return 0;
}

int64_t IXStream::xoGetSizeFast() {
    return 0;
}

bool IXStream::xbReadLine(char*, uint32_t, bool*, uint32_t) {
    return true;
}

bool IXStream::xbReadLineUNICODE(wchar_t*, uint32_t, bool*, uint32_t) {
    return true;
}

bool IXStream::bLock(uint64_t, uint64_t) const {
    return true;
}

bool IXStream::bUnlock(uint64_t, uint64_t) const {
    return true;
}

const char* IXStream::pszGetName() const {
    return nullptr;
}

int64_t IXStream::oGetOffset() {
    return -1;
}

bool IXStream::bIsOpen() const {
    return true;
}

bool IXStream::bGetVFSFileName(char*) {
    return false;
}
