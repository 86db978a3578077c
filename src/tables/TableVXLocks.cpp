#include "access/TableAccess.h"
#include "base/Scope.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/FileNdx.h"
#include "tables/TableVX.h"

void CTableVX::__xForEachLockedFile(CFunctionRef<void(CVXFile&)> fnWork) {
    for (CVXFile* pclFile : std::initializer_list<CVXFile*>{m_pclFic.get(), m_pclNdx.get(), m_pclMmo.get()})
        if (pclFile && pclFile->bIsOpen()) fnWork(*pclFile);
}

void CTableVX::__xLockAllFile(uint32_t nContext) {
    __xForEachLockedFile(
        [&](CVXFile& clFile) { clFile.clGetLocks().xeLockFile(nullptr, nContext, eLOCKTYPE::Header); });
}

void CTableVX::__xUnlockAllFile(uint32_t nContext) {
    __xForEachLockedFile([&](CVXFile& clFile) { clFile.clGetLocks().xUnlockFile(nContext, eLOCKTYPE::Header); });
}

void CTableVX::__xDeleteAllLocks() {
    __xForEachLockedFile([](CVXFile& clFile) { clFile.clGetLocks().xDeleteAllLocks(); });
}

void CTableVX::xDeleteAllLocks(uint32_t nContext) {
    const CCriticalScope clSection(*this);
    __xForEachLockedFile([&](CVXFile& clFile) { clFile.clGetLocks().xDeleteAllLocksSetByContext(nContext); });
}

void CTableVX::xDeleteAllLocks(CDataAccess* pclAccess, eDELETE_LOCKS_MODE eMode) {
    const CCriticalScope clSection(*this);
    // Only the data file has record locks, and a file lock that stays there stays on the index too.
    __xForEachLockedFile(
        [&](CVXFile& clFile) { clFile.clGetLocks().xDeleteAllLocksSetByDataAccess(pclAccess, eMode); });
}

eLOCKTYPE CTableVX::xeVBloqueFichier(CTableAccess* pclAccess, eLOCKTYPE eLock) {
    const CCriticalScope clSection(*this);
    if (m_pclFic->bVInterditModifActive(pclAccess)) xVFinInterditModif(pclAccess);
    return __xeLockFiles(pclAccess, eLock);
}

eLOCKTYPE CTableVX::__xeLockFiles(CTableAccess* pclAccess, eLOCKTYPE eLock) {
    const uint32_t nContext = pclAccess->nGetContextID();
    const eLOCKTYPE ePrevious = m_pclFic->clGetLocks().xeLockFile(pclAccess, nContext, eLock);
    if (!m_pclNdx || !m_pclNdx->bIsOpen()) return ePrevious;

    const ScopeFail clRestore([&] {
        if (ePrevious < eLOCKTYPE::Write)
            m_pclFic->clGetLocks().xUnlockFile(nContext, eLOCKTYPE::NoLock);
        else
            m_pclFic->clGetLocks().xeLockFile(pclAccess, nContext, ePrevious);
    });
    m_pclNdx->clGetLocks().xeLockFile(pclAccess, nContext, eLock);
    return ePrevious;
}

void CTableVX::__xRestoreFileLock(CTableAccess* pclAccess, eLOCKTYPE ePrevious) {
    if (ePrevious < eLOCKTYPE::Write)
        xVDebloqueFichier(pclAccess);
    else
        __xeLockFiles(pclAccess, ePrevious);
}

void CTableVX::xVDebloqueFichier(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    const uint32_t nContext = pclAccess->nGetContextID();
    if (m_pclNdx && m_pclNdx->bIsOpen()) m_pclNdx->clGetLocks().xUnlockFile(nContext, eLOCKTYPE::NoLock);
    m_pclFic->clGetLocks().xUnlockFile(nContext, eLOCKTYPE::NoLock);
}

void CTableVX::xVInterditModif(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    if (bMonoUser()) return;
    // The zone comes first: a refusal then leaves the file lock in force, and no change slips in between the two.
    m_pclFic->clGetLocks().xUserLockFileZoneW(pclAccess, pclAccess->nGetContextID());
    xVDebloqueFichier(pclAccess);
}

void CTableVX::xVFinInterditModif(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    m_pclFic->clGetLocks().xUserUnlockFileZoneW(pclAccess, pclAccess->nGetContextID());
}

eLOCKTYPE CTableVX::xeVBloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock) {
    const CCriticalScope clSection(*this);
    return __xeLockRecord(pclAccess, llRecord, eLock);
}

eLOCKTYPE CTableVX::__xeLockRecord(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock) {
    m_pclFic->xValidRecordNumber(llRecord);
    return m_pclFic->xeLockRecord(pclAccess, llRecord, eLock, eLOCKTYPE::NotAsked);
}

void CTableVX::xVDebloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    m_pclFic->xValidRecordNumber(llRecord);
    m_pclFic->xUnlockRecord(pclAccess, llRecord, eDELETE_LOCKS_MODE::User);
}

void CTableVX::__xChangeLockRecNum(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE ePrevious) {
    if (eAsked == eLOCKTYPE::NotAsked || eAsked == ePrevious) return;
    if (ePrevious == eLOCKTYPE::NoLock)
        m_pclFic->xUnlockRecord(pclAccess, llRecord, eDELETE_LOCKS_MODE::User);
    else
        m_pclFic->xeLockRecord(pclAccess, llRecord, ePrevious, eLOCKTYPE::NotAsked);
}
