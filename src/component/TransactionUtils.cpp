#include "component/TransactionUtils.h"

#include "access/DataAccess.h"
#include "access/DataAccessParameters.h"
#include "analysis/TableDesc.h"
#include "base/StringFunctions.h"
#include "base/XError.h"
#include "context/Context.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

IVXTransactionUtils* CTransactionUtils::ExternalAddRef() {
    ++m_nExternalRefs;
    return this;
}

int32_t CTransactionUtils::nExternalRelease() {
    const int32_t nLeft = --m_nExternalRefs;
    if (nLeft == 0) delete this;
    return nLeft;
}

const char* CTransactionUtils::pszGetName(IVXContext* piContext, const char* pszName, int64_t llCallerGuard) {
    if (llCallerGuard != llGuard) return nullptr;
    try {
        CTableManager* pclManager = static_cast<CContext*>(piContext)->pclGetTableManager();
        if (STR_nCmpLogiqueAnsiFast(pszName, "JournalIdentification") == 0)
            return pclManager->pszGetPwdJnlIdentification();
        if (STR_nCmpLogiqueAnsiFast(pszName, "JournalOperation") == 0) return pclManager->pszGetPwdJnlOperation();
        // Asked while the change holds its table, which the manager's section must not be taken under: the change
        // has kept the access of its file before, and the access holds the file's parameters.
        const CDataAccess* pclKept = pclManager->pclGetUserDataAccessIfOpened(pszName);
        const CDataAccessParameters* pclParameters =
            pclKept && pclKept->pclGetDataAccessParameters()
                ? pclKept->pclGetDataAccessParameters()
                : pclManager->xpclGetDataAccessParameters(pszName, nullptr, 0, 1);
        return pclParameters ? pclParameters->pszGetPassword() : nullptr;
    } catch (const CXError&) {
        return nullptr;
    }
}

bool CTransactionUtils::bGetFileInfo(IVXContext* piContext, const char* pszName, stTRSFILEINFO* pstInfo,
                                     CXError* pclError) {
    try {
        CDataAccess* pclAccess = static_cast<CContext*>(piContext)->xpclGetUserDataAccess(pszName, eOPENTIME::Write);
        const CTable* pclTable = pclAccess->pclGetTable();
        const CTableDesc* pclDesc = pclTable ? pclTable->pclGetTableDesc() : nullptr;
        if (!pclDesc || pclTable->eGetType() != eDATATYPE::Local)
            xThrowError(family::TableAccess, 90, err::OperationUnavailable);
        STR_nCopy(pstInfo->szPath, sizeof pstInfo->szPath, pclTable->pszGetName());
        pstInfo->bCiphered = pclDesc->eGetFicCryptMethod() != eBUFFER_CRYPTMETHOD::None ||
                             pclDesc->eGetMmoCryptMethod() != eBUFFER_CRYPTMETHOD::None;
        pstInfo->nSecurity = pclAccess->nGetSecurityStatus();
        return true;
    } catch (...) {
        if (pclError) *pclError = clErrorOfCurrentException(family::TableAccess, 90);
        return false;
    }
}

bool CTransactionUtils::bIsTransactionRecord(IVXContext* piContext, const char* pszName, int64_t llRecord,
                                             bool* pbMarked, CXError* pclError) {
    try {
        CDataAccess* pclAccess = static_cast<CContext*>(piContext)->xpclGetUserDataAccess(pszName, eOPENTIME::Write);
        *pbMarked = pclAccess->vxbIsTransactionRecord(llRecord);
        return true;
    } catch (...) {
        if (pclError) *pclError = clErrorOfCurrentException(family::TableAccess, 90);
        return false;
    }
}
