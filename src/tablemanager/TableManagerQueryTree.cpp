// The nodes of a query's tree that the SQL library has the manager make, and the write statements, which run at once
// on the access that the library prepared.
#include "access/Query.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "host/CommandeSql.h"
#include "host/VXTransaction.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// Bits of a statement's options. Either check makes the statement run inside a transaction, which the manager marks.
namespace sqlopt {
inline constexpr uint32_t CheckDuplicates = 0x20000;
inline constexpr uint32_t CheckIntegrity = 0x40000;
inline constexpr uint32_t InTransaction = 0x200000;
}  // namespace sqlopt

/// The add that keeps an identifier that the statement gives.
constexpr uint32_t AddKeepingAutoId = 0x100;
/// The reads of an INSERT's source.
constexpr uint32_t SourceReadOptions = 0x80;

uint32_t dwWithTransactionMark(uint32_t dwOptions) {
    return dwOptions & (sqlopt::CheckDuplicates | sqlopt::CheckIntegrity) ? dwOptions | sqlopt::InTransaction
                                                                          : dwOptions;
}

}  // namespace

// ---- The nodes

CDataAccess* CTableManager::xpclCreateQueryCartesian(IEnumInfoRubrique* piItems, CDataAccess* pclLeft,
                                                     CDataAccess* pclRight) {
    auto* pclNode =
        new CQueryCartesian("CARTESIAN", xpclGetDataAccessParameters("CARTESIAN", nullptr, true, true), m_pclContext);
    pclNode->AddTMRef();
    const ScopeFail clDestroy([pclNode] { pclNode->dwTMRelease(); });
    pclNode->xInit(pclLeft, pclRight, piItems);
    return pclNode;
}

CDataAccess* CTableManager::xpclCreateQueryJoin(IEnumInfoRubrique* piItems, CDataAccess* pclLeft, CDataAccess* pclRight,
                                                int) {
    auto* pclNode = new CQueryJoin("JOIN", xpclGetDataAccessParameters("JOIN", nullptr, true, true), m_pclContext);
    pclNode->AddTMRef();
    const ScopeFail clDestroy([pclNode] { pclNode->dwTMRelease(); });
    pclNode->xInit(pclLeft, pclRight, piItems, nullptr);
    return pclNode;
}

CDataAccess* CTableManager::xpclCreateQueryAccess(ICommandeSql* piCommand, Text pszName, const CAUStringManip& clText,
                                                  CDataAccess* pclParent, int nItemOptions) {
    IEnumInfoRubrique* piItems = piCommand->piGetSelectList();
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, true, true);
    xSetOriginalPasswordInAlias(pclParameters);
    const CAUString sText(clText);
    auto* pclQuery = new CQueryAccess(pszName, sText.pszGetAnsi(), pclParent, pclParameters, m_pclContext);
    pclQuery->AddTMRef();
    const ScopeFail clDestroy([pclQuery] { pclQuery->dwTMRelease(); });
    pclQuery->vxQuery_InitItemData(piItems, nItemOptions);
    pclQuery->xQuery_InitTableDesc();
    return pclQuery;
}

// ---- The slots of the library

IDataAccess* CTableManager::xpiCreateQueryCartesian(IEnumInfoRubrique* piItems, IDataAccess* piLeft,
                                                    IDataAccess* piRight) {
    return xpclCreateQueryCartesian(piItems, static_cast<CDataAccess*>(piLeft), static_cast<CDataAccess*>(piRight));
}

IDataAccess* CTableManager::xpiCreateQueryJoin(IEnumInfoRubrique* piItems, IDataAccess* piLeft, IDataAccess* piRight,
                                               int nUnused) {
    return xpclCreateQueryJoin(piItems, static_cast<CDataAccess*>(piLeft), static_cast<CDataAccess*>(piRight), nUnused);
}

IDataAccess* CTableManager::xpiCreateQueryAccess(ICommandeSql* piCommand, Text pszName, const CAUStringManip& clText,
                                                 int nOptions, IDataAccess* piTarget, int nItemOptions) {
    auto* pclTarget = static_cast<CDataAccess*>(piTarget);
    int32_t nRecords = 0;
    const ScopeExit clCount([&] { m_pclContext->SetNbModifiedRecord(nRecords); });
    switch (piCommand->eGetKind()) {
    case eCOMMANDKIND::Select: return xpclCreateQueryAccess(piCommand, pszName, clText, pclTarget, nItemOptions);
    case eCOMMANDKIND::Update:
    case eCOMMANDKIND::Delete:
        __xCreateQueryAccessUpdateDelete(piCommand, static_cast<uint32_t>(nOptions), &pclTarget, &nRecords);
        return nullptr;
    case eCOMMANDKIND::Insert:
        __xCreateQueryAccessInsert(piCommand, static_cast<uint32_t>(nOptions), &pclTarget, &nRecords);
        return nullptr;
    default: return nullptr;
    }
}

// ---- Write statements

void CTableManager::__xCreateQueryAccessUpdateDelete(ICommandeSql* piCommand, uint32_t dwOptions,
                                                     CDataAccess** ppclAccess, int32_t* pnRecords) {
    dwOptions = dwWithTransactionMark(dwOptions);
    CDataAccess* pclAccess = *ppclAccess;
    *ppclAccess = nullptr;
    // The prepared access is consumed, whatever happens.
    const auto pclHeld = CRef<CDataAccess>::Share(pclAccess);
    IVXTransaction* piTransaction = nullptr;
    bool bStartedHere = false;
    CDataAccess::_stSQLOPERATION stOperation{piCommand, pclAccess};
    bool bStarted = false;
    const ScopeFail clUndo([&] {
        if (bStarted) pclAccess->xQueryMode_EndOperation();
        __CancelQueryTransaction(dwOptions, piTransaction, bStartedHere);
    });
    pclAccess->xQueryMode_StartOperation(dwOptions);
    bStarted = true;
    __xInitQueryTransaction(dwOptions, piTransaction, bStartedHere);
    pclAccess->xQueryMode_ParseTable(ePARSEDIRECTION::First, 1, 1, &stOperation, false);
    while (!pclAccess->bGetVEnDehors() && pclAccess->bGetVTrouve()) {
        pclAccess->xQueryMode_KeepCurrentRecNum();
        ++*pnRecords;
        pclAccess->xQueryMode_ParseTable(ePARSEDIRECTION::Next, 1, 1, &stOperation, false);
    }
    pclAccess->xQueryMode_ExecuteOperation(&stOperation, dwOptions);
    bStarted = false;
    pclAccess->xQueryMode_EndOperation();
    __xCommitQueryTransaction(dwOptions, piTransaction, bStartedHere);
}

void CTableManager::__xCreateQueryAccessInsert(ICommandeSql* piCommand, uint32_t dwOptions, CDataAccess** ppclAccess,
                                               int32_t* pnRecords) {
    CDataAccess* pclAccess = *ppclAccess;
    *ppclAccess = nullptr;
    const auto pclHeld = CRef<CDataAccess>::Share(pclAccess);
    IValeursSql* piValues = piCommand->piGetValues();
    CItemData* pclAutoId = pclAccess->pclGetIdAutoItem();
    const uint32_t dwAdd = pclAccess->eGetAccessType() == eDATAACCESSTYPE::Table && pclAutoId && piValues &&
                                   piValues->bSetsItem(pclAutoId->pszGetName())
                               ? AddKeepingAutoId
                               : 0;
    const bool bDuplicates = dwOptions & sqlopt::CheckDuplicates;
    const bool bIntegrity = dwOptions & sqlopt::CheckIntegrity;
    if (!bDuplicates || !bIntegrity) pclAccess->xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
    if (!bDuplicates) pclAccess->vxnSetStatus("*", eSTATUS::Duplicates, 0, true);
    if (!bIntegrity) pclAccess->xbSetIntegrityCheckToAll(eSTATUS::Integrity, false);

    const auto AddOne = [&] {
        if (piValues) piValues->xSetValues(pclAccess);
        pclAccess->xVAjoute(dwAdd);
        ++*pnRecords;
    };
    if (IDataAccess* piSource = piCommand->piGetInsertSource()) {
        dwOptions = dwWithTransactionMark(dwOptions);
        IVXTransaction* piTransaction = nullptr;
        bool bStartedHere = false;
        const ScopeFail clUndo([&] { __CancelQueryTransaction(dwOptions, piTransaction, bStartedHere); });
        __xInitQueryTransaction(dwOptions, piTransaction, bStartedHere);
        for (piSource->xParseFirst(nullptr, SourceReadOptions); !piSource->bGetVEnDehors() && piSource->bGetVTrouve();
             piSource->xParseNext(nullptr, 1, SourceReadOptions))
            AddOne();
        __xCommitQueryTransaction(dwOptions, piTransaction, bStartedHere);
    } else {
        AddOne();
    }
    // A statement that added nothing leaves the program's identifier and record as they were.
    if (*pnRecords == 0) return;

    if (pclAutoId) {
        CAny clValue;
        pclAutoId->xGetValue(&clValue, 0);
        if (!result::bFailed(clValue.nCastTo(type::I8)) && !clValue.bIsNull() && clValue.wGetType() == type::I8)
            m_pclContext->pstGetVariableSQL55()->IdAuto = clValue.Get<int64_t>();
    }
    const int64_t llAdded = pclAccess->llVNumEnr();
    m_pclContext->xpclGetUserDataAccess(pclAccess->pszGetName(), eOPENTIME::Read)
        ->xVLit(llAdded, 0, eLOCKTYPE::NotAsked, false);
}

// ---- The transaction of a statement

void CTableManager::__xInitQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere) {
    if (!(dwOptions & sqlopt::InTransaction)) return;
    if (!m_pclContext->bIsTransactionInProgress()) {
        if (!m_pclContext->bVTransactionDebut(nullptr, nullptr)) {
            const CXError clError(m_pclContext->clGetCurrentError());
            xThrowError(&clError);
        }
        bStartedHere = true;
    }
    piTransaction = m_pclContext->piGetTransaction();
    if (!bStartedHere && piTransaction && !piTransaction->bOpenSavepoint()) {
        const CXError clError(*piTransaction->pclGetLastError());
        xThrowError(&clError);
    }
}

void CTableManager::__xCommitQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere) {
    if (!(dwOptions & sqlopt::InTransaction) || !bStartedHere) return;
    if (m_pclContext->bVTransactionFin()) {
        bStartedHere = false;
        return;
    }
    // A commit that failed leaves the transaction open: it is cancelled, and the commit's error is the statement's.
    const CXError clError(m_pclContext->clGetCurrentError());
    __CancelQueryTransaction(dwOptions, piTransaction, bStartedHere);
    xThrowError(&clError);
}

void CTableManager::__CancelQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere) {
    if (!(dwOptions & sqlopt::InTransaction)) return;
    if (bStartedHere) {
        bStartedHere = false;
        m_pclContext->bVTransactionAnnule(nullptr);
    } else if (piTransaction) {
        piTransaction->bCancel(transactionopt::ToSavepoint);
    }
}
