// The result sets and views of a context: made through a factory, with a table of their own.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "access/SnapShot.h"
#include "access/SnapShotFactory.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "clientcache/SnapShotFactoryVXClient.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "tables/TableVX.h"

namespace {

/// The files that a disk result set may make, each created here empty and for the owner alone, so that nothing put
/// there beforehand is ever written through. False, with nothing left behind, when one of them exists already.
bool bClaimFiles(const char* pszDirectory, const char* pszName) {
    static constexpr const char* apszExtensions[] = {".fic", ".ndx", ".mmo"};
    char aszPaths[std::size(apszExtensions)][PathBufferSize];
    size_t nClaimed = 0;
    for (; nClaimed < std::size(apszExtensions); ++nClaimed) {
        CDiskFile::MakePath(aszPaths[nClaimed], pszDirectory, pszName, apszExtensions[nClaimed]);
        const int nFile = open(aszPaths[nClaimed], O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (nFile < 0) break;
        close(nFile);
    }
    if (nClaimed == std::size(apszExtensions)) return true;
    const int nCause = errno;
    while (nClaimed > 0) CDiskFile::bDelete(aszPaths[--nClaimed]);
    if (nCause != EEXIST) {
        CXError clError = clMakeError(family::TableManager, 43, err::NoTemporaryName);
        clError.SetSystemError(static_cast<uint32_t>(nCause));
        xThrowError(&clError);
    }
    return false;
}

}  // namespace

CDataAccess* CTableManager::xpclGetNewSnapShotAndKeepIt(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond,
                                                        int nKind, Text pszItems, eLOCALIZATION eWhere,
                                                        Text pszFirstItem, Text pszSecondItem) {
    const CCriticalScope clSection(*this);
    CDataAccess* pclView = nullptr;
    switch (nKind) {
    case viewkind::Single: pclView = xpclGetNewSnapShot(pszName, pclFirst, pszItems, eWhere); break;
    case viewkind::Union:
    case viewkind::UnionEx: {
        CXError clDifference;
        if (!pclSecond->pclGetTableDesc()->bHasSameDescriptionAs(pclFirst->pclGetTableDesc(), 4, &clDifference)) {
            CXError clError = clMakeError(family::TableManager, 40, err::UnionDescriptionsDiffer,
                                          pclFirst->pszGetName(), pclSecond->pszGetName());
            clError.AddUserMessageNoFormat(clDifference.pszGetUserMessage());
            clError.AddInfo(EIT_LOGICALTABLENAME, pszName);
            xThrowError(&clError);
        }
        pclView = xpclGetNewSnapShotFusion(pszName, pclFirst, pclSecond, nKind, eWhere);
        break;
    }
    case viewkind::Intersection:
    case viewkind::Subtraction: pclView = xpclGetNewSnapShotFusion(pszName, pclFirst, pclSecond, nKind, eWhere); break;
    case viewkind::Join:
        pclView = xpclGetNewSnapShotJoin(pszName, pclFirst, pclSecond, pszFirstItem, pszSecondItem, eWhere);
        break;
    default: return nullptr;
    }
    const ScopeFail clClose([&] { CloseDataAccess(pclView); });
    __xKeepDataAccess(pclView);
    return pclView;
}

CDataAccess* CTableManager::xpclGetNewSnapShot(Text pszName, CDataAccess* pclSource, Text pszItems,
                                               eLOCALIZATION eWhere) {
    const CCriticalScope clSection(*this);
    CSnapShotFactory clFactory(this);
    clFactory.vxInit(pszName, pclSource, pszItems, eWhere);
    return clFactory.pclGetSnapShot();
}

CDataAccess* CTableManager::xpclGetNewSnapShotFusion(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond,
                                                     int nKind, eLOCALIZATION eWhere) {
    const CCriticalScope clSection(*this);
    CSnapShotFactoryFusion clFactory(this);
    clFactory.vxInit(pszName, pclFirst, pclSecond, nKind, eWhere);
    return clFactory.pclGetSnapShot();
}

CDataAccess* CTableManager::xpclGetNewSnapShotJoin(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond,
                                                   Text pszFirstItem, Text pszSecondItem, eLOCALIZATION eWhere) {
    const CCriticalScope clSection(*this);
    CSnapShotFactoryJoin clFactory(this);
    clFactory.vxInit(pszName, pclFirst, pclSecond, pszFirstItem, pszSecondItem, eWhere);
    return clFactory.pclGetSnapShot();
}

uint32_t CTableManager::s_dwNextServerResultSetId() {
    static std::atomic<uint32_t> s_dwLast = 0;
    return ++s_dwLast;
}

CDataAccess* CTableManager::xpclGetNewSnapShotClientServeurAndKeepIt(CNAVXConnection* pclConnection, uint32_t,
                                                                     Text pszName, Text pszFirst, Text pszSecond,
                                                                     int nKind, Text pszItems,
                                                                     CSerialiseClientServeur* pclReply,
                                                                     Text pszFirstItem, Text pszSecondItem) {
    const CCriticalScope clSection(*this);
    CSnapShotFactoryVXClient clFactory(this);
    if (nKind == viewkind::Join)
        clFactory.vxInit(pclConnection, pszName, pszFirst, pszSecond, nKind, pszFirstItem, pszSecondItem,
                         static_cast<uint32_t>(nKind), pclReply);
    else
        clFactory.vxInit(pclConnection, pszName, pszFirst, pszItems, nKind, pszSecond, static_cast<uint32_t>(nKind),
                         pclReply);
    CDataAccess* pclView = clFactory.pclGetSnapShot();
    const ScopeFail clClose([&] { CloseDataAccess(pclView); });
    __xKeepDataAccess(pclView);
    return pclView;
}

CDataAccess* CTableManager::xpclGetNewSnapShotQueryClientServeur(CNAVXConnection* pclConnection, uint32_t, Text pszName,
                                                                 CSerialiseClientServeur* pclReply) {
    const CCriticalScope clSection(*this);
    CSnapShotFactoryVXClient clFactory(this);
    clFactory.vxInit(pclConnection, 0, pszName, pclReply);
    return clFactory.pclGetSnapShot();
}

IDataAccess* CTableManager::xpiGetNewSnapShot(Text pszName, IDataAccess* piSource, Text pszItems,
                                              eLOCALIZATION eWhere) {
    return xpclGetNewSnapShot(pszName, static_cast<CDataAccess*>(piSource), pszItems, eWhere);
}

CTable* CTableManager::__xpclSnapShot_GetNewTable(CTableDesc* pclDesc, eLOCALIZATION eWhere) {
    eDATATYPE eType = eDATATYPE::None;
    switch (eWhere) {
    case eLOCALIZATION::Memory:
    case eLOCALIZATION::MemoryThenDisk: eType = eDATATYPE::Memory; break;
    case eLOCALIZATION::ServerMemory: eType = eDATATYPE::ServerMemory; break;
    case eLOCALIZATION::Disk:
        // A result set made on the disk has no name of its own yet.
        __xSnapShot_SetPhysicalName(pclDesc);
        return __xpclSnapShot_GetNewTableDisk(pclDesc);
    default: return nullptr;
    }
    CTable* pclTable = xpclCreateNewTable(pclDesc->pszGetLogicalName(), eType);
    // The table is no shared one: its only references are the result set's, and this one until the caller's end.
    gpclVXManager->AddRefVXManager(pclTable);
    const ScopeFail clDestroy([&] { gpclVXManager->bReleaseTable(pclTable); });
    pclTable->xInit(this, pclDesc, nullptr,
                    xpclGetDataAccessParameters(pclDesc->pszGetLogicalName(), nullptr, true, true), nullptr);
    return pclTable;
}

CTable* CTableManager::__xpclSnapShot_GetNewTableDisk(CTableDesc* pclDesc) {
    pclDesc->SetType(eDATATYPE::Local);
    pclDesc->SetSubType(-1);
    char szPath[PathBufferSize];
    CDiskFile::MakePath(szPath, pclDesc->pszGetDefaultDirectory(), pclDesc->pszGetPhysicalName(), nullptr);
    auto* pclTable = static_cast<CTableVX*>(xpclCreateNewTable(szPath, eDATATYPE::Local));
    // The files were claimed for this table alone: nobody opens them again once it is gone.
    pclTable->SetDeleteFilesAtEnd();
    gpclVXManager->AddRefVXManager(pclTable);
    const ScopeFail clDestroy([&] { gpclVXManager->bReleaseTable(pclTable); });
    pclTable->xInit(this, pclDesc, nullptr,
                    xpclGetDataAccessParameters(pclDesc->pszGetLogicalName(), nullptr, true, true), nullptr);
    return pclTable;
}

CTable* CTableManager::xpclSwapSnapShotLocalization(CSnapShot* pclResultSet) {
    const CCriticalScope clSection(*this);
    __xSnapShot_SetPhysicalName(pclResultSet);
    return __xpclSnapShot_GetNewTableDisk(pclResultSet->pclGetTable()->pclGetTableDesc());
}

void CTableManager::__xSnapShot_SetPhysicalName(CSnapShot* pclResultSet) {
    __xSnapShot_SetPhysicalName(pclResultSet->pclGetTable()->pclGetTableDesc());
}

void CTableManager::__xSnapShot_SetPhysicalName(CTableDesc* pclDesc) {
    char szDirectory[PathBufferSize];
    CXError clError;
    if (!CDiskFile::bGetTempDirectory(szDirectory, &clError)) {
        CXError clMissing = clMakeError(family::TableManager, 41, err::NoTemporaryDirectory);
        clMissing.SetSystemError(clError.dwGetSystemErrorCode());
        xThrowError(&clMissing);
    }
    // The process number keeps two processes apart, the counter two result sets of one process.
    static std::atomic<uint32_t> s_nCounter = 0;
    const uint64_t ullProcess = static_cast<uint64_t>(getpid()) << 32;
    const uint32_t nFirst = s_nCounter.fetch_add(1);
    for (uint32_t nCounter = nFirst;;) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "%" PRIX64, ullProcess | nCounter);
        if (!bTableNameExists(szName) && bClaimFiles(szDirectory, szName)) {
            pclDesc->xSetPhysicalName(szName);
            pclDesc->xSetExtension(".fic");
            pclDesc->xSetDefaultDirectory(szDirectory);
            return;
        }
        nCounter = s_nCounter.fetch_add(1);
        if (nCounter == nFirst - 1 || nCounter == UINT32_MAX)
            xThrowError(family::TableManager, 42, err::NoTemporaryName);
    }
}
