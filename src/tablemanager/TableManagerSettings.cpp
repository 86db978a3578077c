// The parameter sets of the tables, and the commands that change them.
#include <functional>
#include <string>

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

namespace {

bool bIsNameEntry(const void* pKey, const CDataAccessParameters& clParameters) {
    return pKey == clParameters.pszGetTableName();
}

}  // namespace

// ---- The registry

uint32_t CTableManager::s_dwTableNameHashVal(const void* pKey) {
    return static_cast<uint32_t>(std::hash<std::string>{}(sLogicalKey(static_cast<const char*>(pKey))));
}

int CTableManager::s_nTableNameCompare(const void* pFirst, const void* pSecond) {
    return sLogicalKey(static_cast<const char*>(pFirst)).compare(sLogicalKey(static_cast<const char*>(pSecond)));
}

CDataAccessParameters* CTableManager::xpclGetDataAccessParameters(Text pszName, Text pszAbbreviation, bool bCreate,
                                                                  bool bKeep) {
    const auto pclFind = [&](Text pszKey) {
        return static_cast<CDataAccessParameters*>(m_clParameters.pGetElement(pszKey));
    };
    const auto xpclResult = [&](CDataAccessParameters* pclKept) {
        if (!bCreate || bKeep) return pclKept;
        return new CDataAccessParameters(m_pclContext, pclKept->pszGetTableName(), pclKept->pszGetTableAbbreviation(),
                                         pclKept);
    };

    const CCriticalScope clSection(*this);
    pszName = __xpszNameOrLastUsed(pszName);
    if (CDataAccessParameters* pclKept = pclFind(pszName)) return xpclResult(pclKept);
    if (const Text pszInFull = __pszUnabbreviated(pszName); STR_nCmpLogiqueAnsiFast(pszInFull, pszName) != 0)
        return xpclGetDataAccessParameters(pszInFull, pszAbbreviation, bCreate, bKeep);
    if (!bCreate) return nullptr;

    CTString sAbbreviation = pszAbbreviation;
    if (sAbbreviation.bEstVide()) {
        const CTableDesc* pclDesc = m_clTableDescs.pclGetTableDesc(pszName);
        const CRZDInfoFichier* pclFile = m_pclAnalysis && !pclDesc ? m_pclAnalysis->pclFindFichier(pszName) : nullptr;
        sAbbreviation = pclFile ? CTString(pclFile->pszGetAbreviation()) : __sAbbreviationOf(pszName, pclDesc);
    }

    if (CDataAccessParameters* pclOther = sAbbreviation.bEstVide() ? nullptr : pclFind(sAbbreviation.pszGet())) {
        // Made under the abbreviation, and not for a table that is called so: it is this table's own set.
        if (sAbbreviation.bEstEgalI(pclOther->pszGetTableName()) &&
            !m_clTableDescs.pclGetTableDesc(sAbbreviation.pszGet()) &&
            !(m_pclAnalysis && m_pclAnalysis->bTableNameExists(sAbbreviation.pszGet()))) {
            const auto pclOwn = CRef<CDataAccessParameters>::Share(pclOther);
            FreeDataAccessParameters(pclOther);
            pclOwn->xSetTableName(pszName);
            pclOwn->SetAbbreviation(sAbbreviation.pszGet());
            __xKeepDataAccessParameters(pclOwn.get());
            return xpclResult(pclOwn.get());
        }
        sAbbreviation.Vide();
    }

    if (!bKeep) return new CDataAccessParameters(m_pclContext, pszName, sAbbreviation.pszGet(), &m_clDefaultParameters);
    const auto pclNew =
        MakeRef<CDataAccessParameters>(m_pclContext, pszName, sAbbreviation.pszGet(), &m_clDefaultParameters);
    __xKeepDataAccessParameters(pclNew.get());
    return pclNew.get();
}

void CTableManager::__xKeepDataAccessParameters(CDataAccessParameters* pclParameters) {
    for (const Text pszKey : {pclParameters->pszGetTableName(), pclParameters->pszGetTableAbbreviation()}) {
        if (!*pszKey || m_clParameters.bGetElement(pszKey)) continue;
        m_clParameters.xAddElement(pszKey, pclParameters);
        pclParameters->dwAddRef();
    }
}

void CTableManager::FreeDataAccessParameters(CDataAccessParameters* pclParameters) {
    const CCriticalScope clSection(*this);
    const auto pclHeld = CRef<CDataAccessParameters>::Share(pclParameters);
    for (const Text pszKey : {pclParameters->pszGetTableName(), pclParameters->pszGetTableAbbreviation()})
        if (m_clParameters.pGetElement(pszKey) == pclParameters && m_clParameters.xbDeleteElement(pszKey))
            pclParameters->dwRelease();
}

void CTableManager::__DeleteAllDataAccessParameters() {
    ReleaseValuesOf<CDataAccessParameters>(m_clParameters);
}

bool CTableManager::bParseDataAccessParameter(uint32_t* pnCursor, CDataAccessParameters** ppclParameters) {
    const CCriticalScope clSection(*this);
    *ppclParameters = pclNextValue<CDataAccessParameters>(m_clParameters, pnCursor, bIsNameEntry);
    return *ppclParameters != nullptr;
}

std::vector<CDataAccessParameters*> CTableManager::apclGetDataAccessParameters() const {
    const CCriticalScope clSection(*this);
    return apclValuesOf<CDataAccessParameters>(m_clParameters, bIsNameEntry);
}

// ---- Modes

_eVMODE CTableManager::xeSetVMode(Text pszTable, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    return bIsAllName(pszTable) ? xeSetAllMode(eMode, eMethod) : xeSetMode(pszTable, eMode, eMethod);
}

_eVMODE CTableManager::xeSetMode(Text pszTable, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    pszTable = __xpszNameOrLastUsed(pszTable);
    _eVMODE eFormer = eGetMode();
    const bool bGeneral = eMode == eGetMode() && eMethod == eGetLockMode();
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszTable, nullptr, !bGeneral, true);
    _eVLOCKMETHOD eFormerMethod = eGetLockMode();
    if (pclParameters) {
        eFormer = pclParameters->SetLockMode(eMode);
        eFormerMethod = pclParameters->SetLockMethode(eMethod);
    }
    // A table that cannot take the mode keeps the former one, and so do the settings.
    const ScopeFail clRestore([&] {
        if (!pclParameters) return;
        pclParameters->SetLockMode(eFormer);
        pclParameters->SetLockMethode(eFormerMethod);
    });

    CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszTable);
    if (!pclAccess || !pclAccess->bMonoTable()) return eFormer;
    if (CTable* pclTable = pclAccess->pclGetTable()) xeSetTableMode(__nGetContextID(), pclTable, eMode, eMethod);
    SetLastUsedDataAccess(pclAccess);
    return eFormer;
}

_eVMODE CTableManager::xeSetTableMode(uint32_t nContext, CTable* pclTable, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    for (const CDataAccess* pclAccess : apclGetOpenedDataAccesses())
        if (pclAccess->pclGetTable() == pclTable) return pclTable->xeSetMode(nContext, eMode, eMethod);
    return eGetMode();
}

_eVMODE CTableManager::xeSetAllMode(_eVMODE eMode, _eVLOCKMETHOD eMethod) {
    m_clDefaultParameters.SetLockMethode(eMethod);
    gpclVXManager->xSetAllMode(this, __nGetContextID(), eMode, eMethod);
    const _eVMODE eFormer = m_clDefaultParameters.SetLockMode(eMode);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters()) {
        pclParameters->SetLockMode(eMode);
        pclParameters->SetLockMethode(eMethod);
    }
    return eFormer;
}

// ---- Settings

void CTableManager::xVSurErreur(Text pszTable, eONERRORTYPE eType, uint32_t dwKinds, Text pszName,
                                IAppelMethode* piMethod) {
    if (bIsAllName(pszTable)) {
        m_clDefaultParameters.xVSurErreur(dwKinds, eType, pszName, piMethod);
        for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
            pclParameters->xVSurErreur(dwKinds, eType, pszName, piMethod);
        for (CDataAccess* pclAccess : apclGetOpenedDataAccesses())
            pclAccess->xVSurErreur(dwKinds, eType, pszName, piMethod);
    } else if (CDataAccess* pclAccess = m_pclContext->xpclGetUserDataAccessIfOpened(pszTable)) {
        pclAccess->xVSurErreur(dwKinds, eType, pszName, piMethod);
    } else {
        xpclGetDataAccessParameters(pszTable, nullptr, true, true)->xVSurErreur(dwKinds, eType, pszName, piMethod);
    }
}

int32_t CTableManager::xeVVerifieStructure(Text pszTable, int32_t nMode) {
    if (!bIsAllName(pszTable))
        return xpclGetDataAccessParameters(pszTable, nullptr, true, true)
            ->nSetStatus(eSTATUS::StructureCheck, nMode, true);
    const int32_t nFormer = m_clDefaultParameters.nSetStatus(eSTATUS::StructureCheck, nMode, true);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
        pclParameters->nSetStatus(eSTATUS::StructureCheck, nMode, true);
    return nFormer;
}

int32_t CTableManager::nSetStatus(Text pszTable, eSTATUS eStatus, int32_t nValue) {
    if (bIsAllName(pszTable)) {
        const int32_t nFormer = m_clDefaultParameters.nSetStatus(eStatus, nValue, true);
        for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
            pclParameters->nSetStatus(eStatus, nValue, true);
        for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) pclAccess->nSetStatus(eStatus, nValue);
        return nFormer;
    }

    pszTable = __xpszNameOrLastUsed(pszTable);
    if (CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszTable)) return pclAccess->nSetStatus(eStatus, nValue);
    const int32_t nGeneral = m_clDefaultParameters.nGetStatus(eStatus);
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszTable, nullptr, nValue != nGeneral, true);
    return pclParameters ? pclParameters->nSetStatus(eStatus, nValue, true) : nGeneral;
}

int32_t CTableManager::xnSetStatus(Text pszTable, Text pszItem, eSTATUS eStatus, int32_t nValue) {
    if (bIsAllName(pszTable)) {
        const int32_t nFormer = m_clDefaultParameters.xnSetStatus("*", eStatus, nValue, true);
        for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
            pclParameters->xnSetStatus("*", eStatus, nValue, true);
        for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) pclAccess->vxnSetStatus("*", eStatus, nValue, true);
        return nFormer;
    }

    pszTable = __xpszNameOrLastUsed(pszTable);
    if (CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszTable))
        return pclAccess->vxnSetStatus(pszItem, eStatus, nValue, true);
    if (bIsEmptyName(pszItem)) pszItem = "*";
    const int32_t nGeneral = m_clDefaultParameters.nGetStatus(pszItem, eStatus);
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszTable, nullptr, nValue != nGeneral, true);
    if (!pclParameters) return nGeneral;
    // Single items may differ from the table even when the table has that value already.
    if (!bIsAllName(pszItem) && pclParameters->nGetStatus(pszItem, eStatus) == nValue) return nValue;
    return pclParameters->xnSetStatus(pszItem, eStatus, nValue, true);
}

void CTableManager::xVPasse(Text pszTable, Text pszPassword) {
    if (bIsAllName(pszTable)) {
        m_clDefaultParameters.xSetPassword(pszPassword, true, true);
        for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
            pclParameters->xSetPassword(pszPassword, true, true);
        for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) pclAccess->xVPasse(pszPassword);
        return;
    }

    pszTable = __xpszNameOrLastUsed(pszTable);
    if (STR_nUpCompare(pszTable, "JournalOperation") == 0) {
        m_sPwdJnlOperation = pszPassword;
    } else if (STR_nUpCompare(pszTable, "JournalIdentification") == 0) {
        m_sPwdJnlIdentification = pszPassword;
    } else if (CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszTable)) {
        pclAccess->xVPasse(pszPassword);
        SetLastUsedDataAccess(pclAccess);
    } else {
        xpclGetDataAccessParameters(pszTable, nullptr, true, true)->xSetPassword(pszPassword, true, true);
    }
}

// ---- The directories of a journal

void CTableManager::xVPathJNL(Text pszTable, Text pszJournal, Text pszOperations, Text pszBackup) {
    xVPathJNL(xpclGetUserDataAccess(__xpszNameOrLastUsed(pszTable)), pszJournal, pszOperations, pszBackup);
}

void CTableManager::xVPathJNL(CDataAccess* pclAccess, Text pszJournal, Text pszOperations, Text pszBackup) {
    if (pclAccess->eGetSourceType() != eDATATYPE::Local) return;
    if (xbTableExistsOnDisk(pclAccess->pszGetName()))
        pclAccess->vxChangeLogOperationPath(pszJournal, pszOperations, pszBackup);
    pclAccess->pclGetDataAccessParameters()->xSetPathJNL(pszJournal, pszOperations, pszBackup);
    pclAccess->xVFerme(true);
}
