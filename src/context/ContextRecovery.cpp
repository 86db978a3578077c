// What the context repairs by itself before it asks for assistance. A repair that fails is only a repair not made.
#include <strings.h>

#include <cstring>

#include "access/DataAccess.h"
#include "context/Context.h"
#include "storage/VXError.h"
#include "tables/Table.h"

namespace {

constexpr uint32_t nAutomaticFillRate = 80;
constexpr uint32_t nServerDatabaseLock = 170011;

bool bAsksForNewIndex(uint32_t nUserCode) {
    switch (nUserCode) {
    case usererr::IndexDamaged:
    case usererr::KeySizeDiffers:
    case usererr::IndexMissing:
    case usererr::ReindexAbandoned:
    case err::AssistanceAnswerRefused:
    case err::AssistanceAnswerEmpty: return true;
    default: return false;
    }
}

bool bNeverReopens(uint32_t nUserCode) {
    switch (nUserCode) {
    case usererr::Integrity:
    case usererr::Duplicates:
    case usererr::Lock:
    case usererr::Password:
    case err::WrongAnalysisPassword:
    case usererr::ModificationConflict:
    case usererr::ReindexInProgress:
    case usererr::ValueRequired:
    case usererr::DuplicatesNotTested:
    case usererr::IntegrityNotTested:
    case usererr::LockNotTested:
    case usererr::PasswordNotTested:
    case usererr::Disconnected:
    case nServerDatabaseLock: return true;
    default: return false;
    }
}

/// A rebuild that ends with one of these stands, without the records that it names.
bool bTellsOfDroppedRecords(uint32_t nUserCode) {
    return nUserCode == err::RecordsDropped || nUserCode == err::DamagedRecordsDropped;
}

bool bIsFullTextFile(const char* pszPath) {
    const char* pszExtension = pszPath ? std::strrchr(pszPath, '.') : nullptr;
    return pszExtension && strcasecmp(pszExtension, ".ftx") == 0;
}

}  // namespace

bool CContext::__bRetryIndexError(uint8_t* pbyState, Text pszTable) {
    if (!(*pbyState & commandstate::MayRecover) || (*pbyState & commandstate::NoRecovery)) return false;
    const uint32_t nCode = m_clError.nGetUserErrorCode();
    if (!(*pbyState & commandstate::ReindexInProgress) && m_llVLimiteReindexationAutomatique > 0 &&
        bAsksForNewIndex(nCode) && __bAutoIndexingCurrentError(pszTable))
        return true;
    return !bNeverReopens(nCode) && __bReinitPositionAferReindexByOther(pbyState, pszTable);
}

bool CContext::__bAutoIndexingCurrentError(Text pszTable) {
    CDataAccess* pclAccess = nullptr;
    try {
        // Holds the access, whatever the rebuild does to the context's error.
        const CXError clError(m_clError);
        pclAccess = static_cast<CDataAccess*>(clError.pclGetDataAccess());
        if (const char* pszNamed = clError.pszGetInfo(EIT_INFOCS); !pclAccess && pszNamed && *pszNamed)
            pclAccess = xpclGetUserDataAccess(pszNamed, eOPENTIME::Never);
        if (!pclAccess && pszTable && *pszTable) {
            pclAccess = xpclGetUserDataAccessIfOpened(pszTable, false);
            if (pclAccess && pclAccess->eGetAccessType() != eDATAACCESSTYPE::ServerTable) pclAccess = nullptr;
        }
        if (!pclAccess || pclAccess == m_pclAutoReindexedAccess) return false;
        if (!pclAccess->vbAutoIndexing(m_llVLimiteReindexationAutomatique)) return false;

        const bool bFullText = bIsFullTextFile(clError.pszGetInfo(EIT_SRCFILE));
        pclAccess->xVReindexe(bFullText ? reindex::FullText : reindex::Silent | reindex::Delete, nullptr,
                              nAutomaticFillRate);
        m_pclAutoReindexedAccess = pclAccess;
    } catch (CXError& clRebuild) {
        if (bTellsOfDroppedRecords(clRebuild.nGetUserErrorCode()))
            __TakeDroppedRecordsError(&clRebuild, pclAccess, pszTable);
        return false;
    } catch (...) {
        return false;
    }
    m_clError.SetErrorLevel(eERRORLEVEL::Retry);
    return true;
}

// The rebuild has mended the index without the records that it gave up, so the command that asked for it would find
// nothing wrong if it ran again: it fails with what the rebuild dropped instead of the error that led to it, with the
// level that this error had.
void CContext::__TakeDroppedRecordsError(CXError* pclRebuild, CDataAccess* pclAccess, Text pszTable) {
    m_pclAutoReindexedAccess = pclAccess;
    const eERRORLEVEL eLevel = m_clError.eGetErrorLevel();
    __nTransformUserErrorCodeForUser(pclRebuild);
    m_nVErreur = static_cast<int32_t>(pclRebuild->nGetUserErrorCode55());
    m_clError.LightCopy(pclRebuild);
    __SelectMainError();
    m_clError.SetErrorLevel(eLevel == eERRORLEVEL::NonFatal ? eLevel : eERRORLEVEL::Fatal);
    __SetError_LogicalTableName(&m_clError, pszTable);
}

// A server does not say when it has reindexed a file, so any doubtful error reopens its access. A local file shows it
// by the error that this command has met.
bool CContext::__bReinitPositionAferReindexByOther(uint8_t* pbyState, Text pszTable) {
    CDataAccess* pclAccess = nullptr;
    try {
        pclAccess = xpclGetUserDataAccessIfOpened(pszTable, false);
        if (!pclAccess) return false;
        if (pclAccess->eGetAccessType() != eDATAACCESSTYPE::ServerTable) {
            const CTable* pclTable = *pbyState & commandstate::ReindexInProgress ? pclAccess->pclGetTable() : nullptr;
            if (!pclTable || pclTable->eGetType() != eDATATYPE::Local) return false;
        }
        pclAccess->UnvalidateAllSavedPositions();
    } catch (...) {
        return false;
    }
    try {
        pclAccess->xReOpenSameMode();
    } catch (...) {
        // The next command on the file meets this failure again.
    }
    *pbyState &= ~commandstate::MayRecover;
    return true;
}
