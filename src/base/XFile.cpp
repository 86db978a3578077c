/*
 * Forwards file operations to one held stream, which is either given from outside or made here as
 * a disk file when first needed. m_bOwnStream records which of the two it is and decides whether
 * Close drops the stream or keeps it for the next open. Apart from the few methods that test
 * m_piStream, calls go straight through it, so a stream must be held by then.
 */
#include "base/XFile.h"

#include <cstring>

#include "base/DiskFile.h"
#include "base/Scope.h"
#include "base/StreamAlgorithms.h"

namespace {
constexpr uint32_t CopyBlockSize = 64 * 1024;
}  // namespace

CXFile::~CXFile() = default;

// The flag is cleared together with the stream; otherwise a stream given later would pass for the
// holder's own.
void CXFile::__FreeStream() {
    m_piStream.Reset();
    m_bOwnStream = false;
}

CRef<IXStream> CXFile::__xpclAllocDiskFile() {
    return MakeRef<CDiskFile>();
}

void CXFile::SetStream(IXStream* piStream) {
    // The reference comes first, since the stream may be the one that is held already.
    auto piShared = CRef<IXStream>::Share(piStream);
    __FreeStream();
    m_piStream = std::move(piShared);
}

void CXFile::xCreateStream() {
    SetStream(__xpclAllocDiskFile().get());
    // Must come after SetStream, which clears the flag through __FreeStream.
    m_bOwnStream = true;
}

// Detach and Adopt move the references as they are. m_bOwnStream is not touched, so putting the
// old stream back restores the earlier state in full.
IXStream* CXFile::piChangeStream(IXStream* piStream) {
    IXStream* piOld = m_piStream.pclDetach();
    m_piStream = CRef<IXStream>::Adopt(piStream);
    return piOld;
}

void CXFile::xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag, bool* pbCreated) {
    // A stream made here stays held even if the open below throws, and the next attempt uses it
    // again.
    if (!m_piStream) xCreateStream();
    m_piStream->xOpen(pszName, eAccess, eShare, eCreate, eFlag, pbCreated);
}

void CXFile::xSetNameForError(const char* pszName) {
    // Makes the stream early so that a name can be set before the file is opened; xOpen then uses
    // this same stream.
    if (!m_piStream) xCreateStream();
    m_piStream->vxSetNameForError(pszName);
}

void CXFile::Close() {
    if (!m_piStream) return;
    m_piStream->Close();
    // Once a given stream is dropped, a later xOpen makes a disk file instead of using that stream
    // again.
    if (!m_bOwnStream) __FreeStream();
}

const char* CXFile::pszGetName() const {
    return m_piStream ? m_piStream->pszGetName() : nullptr;
}

bool CXFile::bIsOpen() const {
    return m_piStream && m_piStream->bIsOpen();
}

eACCESS CXFile::veGetAccess() const {
    return m_piStream ? m_piStream->veGetAccess() : eACCESS::None;
}

void CXFile::xWriteString(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // Ends the argument list even when the write throws.
    const ScopeExit clEndArgs([&] { va_end(args); });
    xWriteStringList(pszFormat, args);
}

// The text is not a format, so a percent sign is written as it stands. The line end is a separate
// write, so a failure there can leave the text without it.
void CXFile::xWriteLine(const char* pszText) {
    m_piStream->xWrite(pszText, static_cast<uint32_t>(std::strlen(pszText)));
    m_piStream->xWrite("\r\n", 2);
}

void CXFile::xExtract(CXFile* pclTarget, int64_t oCount) {
    xCopyStream(*this, *pclTarget, oCount, CopyBlockSize);
}

// Unlike xOpen this makes no stream. It can follow Close only when the stream was the holder's
// own.
void CXFile::xReopen(eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag) {
    m_piStream->xReopen(eAccess, eShare, eCreate, eFlag);
}

void CXFile::xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    m_piStream->xWrite(oOffset, pData, nSize, pnWritten);
}

void CXFile::xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    m_piStream->xRead(oOffset, pBuffer, nSize, pnRead);
}

void CXFile::xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    m_piStream->xWrite(pData, nSize, pnWritten);
}

void CXFile::xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    m_piStream->xRead(pBuffer, nSize, pnRead);
}

void CXFile::xSeek(int64_t oOffset, eSEEK eFrom) {
    m_piStream->xSeek(oOffset, eFrom);
}

int64_t CXFile::xoGetSize() {
    return m_piStream->xoGetSize();
}

int64_t CXFile::xoGetSizeFast() {
    return m_piStream->xoGetSizeFast();
}

void CXFile::xFlush() {
    m_piStream->xFlush();
}

void CXFile::xSetSize(int64_t oSize, eGROW eGrow) {
    m_piStream->xSetSize(oSize, eGrow);
}

void CXFile::xIncreaseSize(int64_t oCount) {
    m_piStream->xIncreaseSize(oCount);
}

// xWriteString also comes through this virtual method, so an override here covers both. Ending the
// argument list stays with the caller.
void CXFile::xWriteStringList(const char* pszFormat, va_list args) {
    m_piStream->xWriteStringList(pszFormat, args);
}

bool CXFile::xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated) {
    return m_piStream->xbReadLine(pszBuffer, nSize, pbTruncated);
}

void CXFile::xLockFile(uint64_t llStart, uint64_t llLength) const {
    m_piStream->xLockFile(llStart, llLength);
}

void CXFile::xUnlockFile(uint64_t llStart, uint64_t llLength) const {
    m_piStream->xUnlockFile(llStart, llLength);
}

bool CXFile::bLock(uint64_t llStart, uint64_t llLength) const {
    return m_piStream->bLock(llStart, llLength);
}

bool CXFile::bUnlock(uint64_t llStart, uint64_t llLength) const {
    return m_piStream->bUnlock(llStart, llLength);
}

int64_t CXFile::oGetOffset() {
    return m_piStream->oGetOffset();
}

// The error belongs to the stream, so ask before Close, which may leave no stream to ask.
CXError* CXFile::_pclGetXError() const {
    return m_piStream->_pclGetXError();
}

bool CXFile::xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated) {
    return m_piStream->xbReadLineUNICODE(pszBuffer, nSize, pbTruncated);
}
