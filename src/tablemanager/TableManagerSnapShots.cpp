// The result sets and views of a context: made through a factory, with a table of their own.
#include "access/SnapShot.h"
#include "access/SnapShotFactory.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "storage/Pending.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

CDataAccess* CTableManager::xpclGetNewSnapShotAndKeepIt(Text pszName, CDataAccess* pclFirst, CDataAccess* pclSecond,
                                                        int nKind, Text pszItems, eLOCALIZATION eWhere,
                                                        Text pszFirstItem, Text pszSecondItem) {
    const CCriticalScope clSection(*this);
    // A view of a file on a database server is computed by that server; that road is not built, and the local one
    // would read the server's records one by one as if they were ours.
    for (CDataAccess* pclSource : {pclFirst, pclSecond}) {
        if (!pclSource) continue;
        const eDATAACCESSTYPE eKind = pclSource->eGetAccessType();
        if (eKind == eDATAACCESSTYPE::ServerTable || eKind == eDATAACCESSTYPE::ServerSnapShot)
            xThrowPending("CTableManager::xpclGetNewSnapShotClientServeurAndKeepIt");
    }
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
