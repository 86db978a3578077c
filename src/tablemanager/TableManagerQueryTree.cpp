// The nodes of a query's tree that the SQL library has the manager make, and the write statements, which run at once
// on the access that the library prepared.
#include <algorithm>

#include "access/Query.h"
#include "access/SnapShotQuery.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "host/CommandeSql.h"
#include "host/InfoRubrique.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

/// Bits of a statement's options. Either check makes the statement run inside a transaction, which the manager marks.
namespace sqlopt {
inline constexpr uint32_t CheckDuplicates = 0x20000;
inline constexpr uint32_t CheckIntegrity = 0x40000;
// The transaction helpers below test this bit alone, not the two checks, so a statement must pass
// through dwWithTransactionMark before its options reach them.
inline constexpr uint32_t InTransaction = 0x200000;
}  // namespace sqlopt

/// The add that keeps an identifier that the statement gives.
constexpr uint32_t AddKeepingAutoId = 0x100;
/// The reads of an INSERT's source.
constexpr uint32_t SourceReadOptions = 0x80;

// Either check is enough: 0x20000 becomes 0x220000 and 0x60000 becomes 0x260000, while options
// without a check, such as 0x80, come back unchanged.
uint32_t dwWithTransactionMark(uint32_t dwOptions) {
    return dwOptions & (sqlopt::CheckDuplicates | sqlopt::CheckIntegrity) ? dwOptions | sqlopt::InTransaction
                                                                          : dwOptions;
}

}  // namespace

// ---- The nodes

CQueryCartesian* CTableManager::__xpclAllocateQueryCartesian() {
    auto* pclNode =
        new CQueryCartesian("CARTESIAN", xpclGetDataAccessParameters("CARTESIAN", nullptr, true, true), m_pclContext);
    // This is the reference that the creating method drops with dwTMRelease if the initialisation
    // fails, and that passes to the caller if it succeeds.
    pclNode->AddTMRef();
    return pclNode;
}

CQueryJoin* CTableManager::__xpclAllocateQueryJoin() {
    auto* pclNode = new CQueryJoin("JOIN", xpclGetDataAccessParameters("JOIN", nullptr, true, true), m_pclContext);
    pclNode->AddTMRef();
    return pclNode;
}

CQueryAccess* CTableManager::__xpclAllocateQueryAccess(Text pszName, Text pszText, CDataAccess* pclParent) {
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, true, true);
    // Done on the parameters before the query is constructed with them.
    xSetOriginalPasswordInAlias(pclParameters);
    auto* pclQuery = new CQueryAccess(pszName, pszText, pclParent, pclParameters, m_pclContext);
    pclQuery->AddTMRef();
    return pclQuery;
}

CDataAccess* CTableManager::xpclCreateQueryCartesian(IEnumInfoRubrique* piItems, CDataAccess* pclLeft,
                                                     CDataAccess* pclRight) {
    CQueryCartesian* pclNode = __xpclAllocateQueryCartesian();
    // Acts only when an exception leaves the method, so a node whose xInit throws is released and
    // a finished one is not.
    const ScopeFail clDestroy([pclNode] { pclNode->dwTMRelease(); });
    pclNode->xInit(pclLeft, pclRight, piItems);
    return pclNode;
}

// The last argument has no name because it has no effect on the join; it is there for the
// library's slot, which passes it on.
CDataAccess* CTableManager::xpclCreateQueryJoin(IEnumInfoRubrique* piItems, CDataAccess* pclLeft, CDataAccess* pclRight,
                                                int) {
    CQueryJoin* pclNode = __xpclAllocateQueryJoin();
    const ScopeFail clDestroy([pclNode] { pclNode->dwTMRelease(); });
    pclNode->xInit(pclLeft, pclRight, piItems, nullptr);
    return pclNode;
}

CDataAccess* CTableManager::xpclCreateQueryAccess(ICommandeSql* piCommand, Text pszName, const CAUStringManip& clText,
                                                  CDataAccess* pclParent, int nItemOptions) {
    IEnumInfoRubrique* piItems = piCommand->piGetSelectList();
    const CAUString sText(clText);
    CQueryAccess* pclQuery = __xpclAllocateQueryAccess(pszName, sText.pszGetAnsi(), pclParent);
    // Covers both initialisation steps below: a failure in either one releases the query.
    const ScopeFail clDestroy([pclQuery] { pclQuery->dwTMRelease(); });
    pclQuery->vxQuery_InitItemData(piItems, nItemOptions);
    pclQuery->xQuery_InitTableDesc();
    return pclQuery;
}

// ---- The slots of the library

IDataAccess* CTableManager::xpiCreateQueryCartesian(IEnumInfoRubrique* piItems, IDataAccess* piLeft,
                                                    IDataAccess* piRight) {
    // The casts are unchecked, so the accesses that the library hands back must be CDataAccess
    // objects.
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
    // The count reaches the context on every way out, exceptions included. A SELECT therefore sets
    // it to 0, and a write statement sets it to what its loop had counted when it ended or failed.
    const ScopeExit clCount([&] { m_pclContext->SetNbModifiedRecord(nRecords); });
    switch (piCommand->eGetKind()) {
    case eCOMMANDKIND::Select: return xpclCreateQueryAccess(piCommand, pszName, clText, pclTarget, nItemOptions);
    case eCOMMANDKIND::Update:
    case eCOMMANDKIND::Delete:
        // The write statements do their work before returning, so there is no access to hand back.
        // They also set pclTarget to null, as they consume the prepared access.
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
    // Must precede the helpers below, which all receive these same options: a start without the
    // mark would leave the commit and the cancel with nothing to act on.
    dwOptions = dwWithTransactionMark(dwOptions);
    CDataAccess* pclAccess = *ppclAccess;
    *ppclAccess = nullptr;
    // The prepared access is consumed, whatever happens.
    const auto pclHeld = CRef<CDataAccess>::Share(pclAccess);
    IVXTransaction* piTransaction = nullptr;
    bool bStartedHere = false;
    CDataAccess::_stSQLOPERATION stOperation{piCommand, pclAccess};
    // Tells the undo step whether xQueryMode_EndOperation is still owed. It turns true only once
    // the start has returned.
    bool bStarted = false;
    // Declared after pclHeld, hence run before it is destroyed, while the access is still held.
    // The operation is ended first and the transaction cancelled after it.
    const ScopeFail clUndo([&] {
        if (bStarted) pclAccess->xQueryMode_EndOperation();
        __xCancelQueryTransaction(dwOptions, piTransaction, bStartedHere);
    });
    pclAccess->xQueryMode_StartOperation(dwOptions);
    bStarted = true;
    __xInitQueryTransaction(dwOptions, piTransaction, bStartedHere);
    pclAccess->xQueryMode_ParseTable(ePARSEDIRECTION::First, 1, 1, &stOperation, false);
    while (!pclAccess->bGetVEnDehors() && pclAccess->bGetVTrouve()) {
        // The walk only notes the numbers of the matching records and counts them. The statement
        // is applied to them in one go by xQueryMode_ExecuteOperation, after the last read, so the
        // walk does not run over records that the statement is changing.
        pclAccess->xQueryMode_KeepCurrentRecNum();
        ++*pnRecords;
        pclAccess->xQueryMode_ParseTable(ePARSEDIRECTION::Next, 1, 1, &stOperation, false);
    }
    pclAccess->xQueryMode_ExecuteOperation(&stOperation, dwOptions);
    // Cleared before the call, so that an exception from xQueryMode_EndOperation does not make the
    // undo step call it a second time.
    bStarted = false;
    pclAccess->xQueryMode_EndOperation();
    // Still under the undo step, but a failed commit has already cancelled the transaction and
    // cleared both variables, so the undo then finds nothing to cancel.
    __xCommitQueryTransaction(dwOptions, piTransaction, bStartedHere);
}

void CTableManager::__xCreateQueryAccessInsert(ICommandeSql* piCommand, uint32_t dwOptions, CDataAccess** ppclAccess,
                                               int32_t* pnRecords) {
    CDataAccess* pclAccess = *ppclAccess;
    *ppclAccess = nullptr;
    const auto pclHeld = CRef<CDataAccess>::Share(pclAccess);
    IValeursSql* piValues = piCommand->piGetValues();
    CItemData* pclAutoId = pclAccess->pclGetIdAutoItem();
    // The identifier is kept only when the access is a table, it has an automatic identifier and
    // the statement's values set that item. An INSERT that names the identifier column adds with
    // 0x100; one that omits it, or has no values, adds with 0.
    const uint32_t dwAdd = pclAccess->eGetAccessType() == eDATAACCESSTYPE::Table && pclAutoId && piValues &&
                                   piValues->bSetsItem(pclAutoId->pszGetName())
                               ? AddKeepingAutoId
                               : 0;
    const bool bDuplicates = dwOptions & sqlopt::CheckDuplicates;
    const bool bIntegrity = dwOptions & sqlopt::CheckIntegrity;
    // When both checks are asked for, the access keeps its settings. Otherwise the status source
    // is made private first, and then each check that was not asked for is turned off for all
    // items.
    if (!bDuplicates || !bIntegrity) pclAccess->xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
    if (!bDuplicates) pclAccess->vxnSetStatus("*", eSTATUS::Duplicates, 0, true);
    if (!bIntegrity) pclAccess->xbSetIntegrityCheckToAll(eSTATUS::Integrity, false);

    const auto AddOne = [&] {
        if (piValues) piValues->xSetValues(pclAccess);
        pclAccess->xVAjoute(dwAdd);
        // Counted after the add has returned, so a record whose add throws is not included.
        ++*pnRecords;
    };
    // With a source, one record is added per source row, inside a transaction if a check is asked
    // for. Without one, a single add is made and no transaction is opened here.
    if (IDataAccess* piSource = piCommand->piGetInsertSource()) {
        dwOptions = dwWithTransactionMark(dwOptions);
        IVXTransaction* piTransaction = nullptr;
        bool bStartedHere = false;
        // If the options carry the transaction mark and the fifth row fails, the four rows added
        // before it are undone too.
        const ScopeFail clUndo([&] { __xCancelQueryTransaction(dwOptions, piTransaction, bStartedHere); });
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

    // Reads the identifier from the access after the last add, so an INSERT of several rows
    // publishes that of the last one. The program's IdAuto keeps its former value if the cast to
    // I8 fails or the value is null.
    if (pclAutoId) {
        CAny clValue;
        pclAutoId->xGetValue(&clValue, 0);
        if (!result::bFailed(clValue.nCastTo(type::I8)) && !clValue.bIsNull() && clValue.wGetType() == type::I8)
            m_pclContext->pstGetVariableSQL55()->IdAuto = clValue.Get<int64_t>();
    }
    // The number is taken from the statement's own access, then the program's access of the same
    // name is moved to that record without asking for a lock.
    const int64_t llAdded = pclAccess->llVNumEnr();
    m_pclContext->xpclGetUserDataAccess(pclAccess->pszGetName(), eOPENTIME::Read)
        ->xVLit(llAdded, 0, eLOCKTYPE::NotAsked, false);
}

// ---- The transaction of a statement

void CTableManager::__xInitQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere) {
    // Without the mark, piTransaction stays null and bStartedHere false, as the callers set them.
    if (!(dwOptions & sqlopt::InTransaction)) return;
    // Two cases: with no transaction running, the statement starts its own; within the program's
    // transaction, it opens a savepoint, so that a failure undoes the statement and not the
    // program's earlier work.
    if (!m_pclContext->bIsTransactionInProgress()) {
        if (!m_pclContext->bVTransactionDebut(nullptr, nullptr)) {
            const CXError clError(m_pclContext->clGetCurrentError());
            xThrowError(&clError);
        }
        // Set only after the start has succeeded, so the undo step does not cancel a transaction
        // that never began.
        bStartedHere = true;
    }
    piTransaction = m_pclContext->piGetTransaction();
    if (!bStartedHere && piTransaction && !piTransaction->bOpenSavepoint()) {
        const CXError clError(*piTransaction->pclGetLastError());
        xThrowError(&clError);
    }
}

void CTableManager::__xCommitQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere) {
    // A statement that ran inside the program's transaction commits nothing: its changes wait for
    // the program's own commit or cancel.
    if (!(dwOptions & sqlopt::InTransaction) || !bStartedHere) return;
    if (m_pclContext->bVTransactionFin()) {
        // The transaction is over. Clearing this keeps a later cancel from treating it as still
        // open.
        bStartedHere = false;
        return;
    }
    // A commit that failed leaves the transaction open: it is cancelled, and the commit's error is the statement's.
    const CXError clError(m_pclContext->clGetCurrentError());
    // The error was copied beforehand because the cancel may set another one in the context. The
    // cancel also clears bStartedHere and piTransaction, which makes the caller's undo step
    // harmless when the throw below reaches it.
    __xCancelQueryTransaction(dwOptions, piTransaction, bStartedHere);
    xThrowError(&clError);
}

// Undoes the whole transaction if the statement started it, or goes back to the savepoint if it
// did not. For a transaction started here, a second call does nothing, since the first one clears
// both variables.
void CTableManager::__xCancelQueryTransaction(uint32_t dwOptions, IVXTransaction*& piTransaction, bool& bStartedHere) {
    if (!(dwOptions & sqlopt::InTransaction)) return;
    if (bStartedHere) {
        // The object ends with the transaction: nothing is to be undone through it afterwards.
        bStartedHere = false;
        piTransaction = nullptr;
        m_pclContext->bVTransactionAnnule(nullptr);
    } else if (piTransaction) {
        piTransaction->bCancel(transactionopt::ToSavepoint);
    }
}

// ---- The result set of a SELECT with grouping

namespace {

/// Every item of a grouped result set can be browsed and sorted: a source key keeps its kind and order, and the case,
/// accents and punctuation that it ignores, so that the texts that it holds equal are one group.
void MakeKeyOf(CItem& clItem, const CItem* pclSource, CTableDesc& clDesc) {
    // A column without a source item counts as having no key, and so takes the plain branch below.
    const uint16_t wSource = pclSource ? pclSource->wGetKeyType() : 0;
    if (pclSource && (wSource & keyword::AnyKey)) {
        clItem.SetKeyType(wSource & (keyword::AnyKind | keyword::TextOptions));
        clItem.SetAscendant(!(wSource & keyword::Descending), -1);
        // Read back after SetAscendant, so that the final SetKeyType keeps what the two earlier
        // calls stored. Unique and Primary are removed here and decided again from the source.
        uint16_t wKey = clItem.wGetKeyType() & ~(keyword::Unique | keyword::Primary);
        wKey = (wSource & keyword::Duplicates) ? wKey | keyword::Duplicates : wKey & ~keyword::Duplicates;
        // Has the last word over the line above: a source with any unique bit gives a Unique key,
        // never Primary, and without Duplicates even if the source had that bit.
        if (wSource & keyword::AnyUnique) wKey = (wKey | keyword::Unique) & ~(keyword::Primary | keyword::Duplicates);
        clItem.SetKeyType(wKey);
    } else if (!clItem.bMemo_()) {
        // A column that is no key in the source still becomes an ascending key with duplicates,
        // unless it is a memo. A memo without a source key stays without a key and without an
        // index.
        clItem.SetKeyType(keyword::Duplicates);
        clItem.SetAscendant(true, -1);
    } else {
        return;
    }
    // The item is not in the description yet, so the number of keys there is its own index: 0 for
    // the first key, 2 when two are present. This must therefore run before xAddItem.
    clItem.SetKeyIndice(static_cast<int32_t>(clDesc.nGetNumKeys()));
    clItem.SetComponent(0, &clItem, 0);
}

}  // namespace

CRef<CTableDesc> CTableManager::__xpclSnapShotQuery_MakeTableDesc(uint32_t nRoutingSize, Text pszName,
                                                                  IEnumInfoRubrique* piItems, CDataAccess* pclSource) {
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->SetType(eDATATYPE::ResultSet);
    pclDesc->SetSubType(-1);
    pclDesc->xSetLogicalName(pszName);
    pclDesc->SetNullSupported(pclSource->bNullSupported());
    // Items are laid out after the routing bytes. With 16 bytes of routing and items of total size
    // 4 and 8, the offsets are 16 and 20, and the next item would start at 28.
    uint32_t nOffset = nRoutingSize;
    uint32_t nItem = 0;
    for (IInfoRubrique* piColumn = piItems->piGetSelectItem(true); piColumn;
         piColumn = piItems->piGetSelectItem(false)) {
        CItemData* pclSourceItem = pclSource->pclGetItemData(piColumn->pszGetName());
        const bool bComputed = piColumn->eGetKind() != eCOLUMNKIND::Item;
        // A plain column that the source does not have is skipped without using up a position or
        // an offset. A computed column is kept, as it needs no source item.
        if (!pclSourceItem && !bComputed) continue;
        const eVXTYPES eType = piColumn->eGetType(pclSource);
        uint32_t nSize = piColumn->nGetSize(pclSource);
        int nInteger = 32;
        int nDecimal = 6;
        if (eType == eVXTYPES::Decimal) {
            piColumn->GetDigits(pclSource, &nInteger, &nDecimal);
            // The size of a decimal follows from its digits: 10 integer and 2 decimal digits look
            // up entry 12. The sum is capped at MaxDigits before it indexes the table, and a sum
            // of zero or less takes 18 bytes.
            const int nDigits = std::min(nInteger + nDecimal, static_cast<int>(decimal::MaxDigits));
            nSize = nDigits <= 0 ? 18 : IDecimal::mg_PToN[nDigits];
        }
        // A computed column is found in the source access under its own name, a plain one under
        // its table and its name there.
        const char* pszFile = bComputed ? pclSource->pszGetName() : piColumn->pszGetTableName();
        const char* pszInSource = bComputed ? piColumn->pszGetName() : piColumn->pszGetSourceItemName();
        auto pclItem = MakeRef<CItem>(piColumn->pszGetName(), pszFile, pszInSource, -1, nItem, nItem,
                                      static_cast<int32_t>(pclDesc->nGetNumKeys()), 1u, nSize, nOffset, eType, "");
        const CItem* pclSourceDesc = pclSourceItem ? pclSourceItem->pclGetItem() : nullptr;
        if (pclSourceDesc) pclItem->xSetCaption(pclSourceDesc->pszGetCaption());
        // Null is passed for a computed column even if the source has an item of that name, so it
        // does not inherit that item's key.
        MakeKeyOf(*pclItem, bComputed ? nullptr : pclSourceDesc, *pclDesc);
        if (eType == eVXTYPES::Decimal) {
            pclItem->SetIntegerPart(nInteger);
            pclItem->SetDecimalPart(nDecimal);
        }
        // A default that is given a type but no value: Buffer for a memo, the item's own type for
        // the rest.
        CAny clDefault;
        if (pclItem->bMemo_()) {
            clDefault.__SetType(type::Buffer);
        } else {
            clDefault.__SetType(pclItem->wGetKLType());
        }
        pclItem->xSetDefaultValue(&clDefault, 0);
        pclDesc->xAddItem(pclItem.get(), true);
        ++nItem;
        // Advances by the total size that the item reports, not by nSize.
        nOffset += pclItem->nGetTotalSize();
    }
    for (IInfoRubrique* piColumn = piItems->piGetHavingItem(true); piColumn; piColumn = piItems->piGetHavingItem(false))
        if (!pclDesc->pclGetItem(piColumn->pszGetName())) {
            // A HAVING column that is not selected still needs room in the record, so it gets a
            // hidden item. For a plain column found in the source, the size comes from the source
            // item instead.
            uint32_t nSize = piColumn->nGetSize(pclSource);
            if (piColumn->eGetKind() == eCOLUMNKIND::Item)
                if (const CItemData* pclSourceItem = pclSource->pclGetItemData(piColumn->pszGetName()))
                    nSize = pclSourceItem->pclGetItem()->nGetItemSize();
            pclDesc->xnAddHiddenItem(nSize);
        }
    // Comes last because the record must cover the visible and the hidden items.
    pclDesc->xCreateDefaultRecord();
    return pclDesc;
}

CDataAccess* CTableManager::xpclCreateSnapShotQuery(Text pszName, CDataAccess* pclSource, IEnumInfoRubrique* piItems,
                                                    eLOCALIZATION eWhere) {
    const CCriticalScope clSection(*this);
    // Must come before the routing size is read, since that size fixes where the first item of the
    // result starts.
    pclSource->xInitRouting();
    const uint32_t nRouting = pclSource->nGetRecordRoutingSize();
    const CRef<CTableDesc> pclDesc = __xpclSnapShotQuery_MakeTableDesc(nRouting, pszName, piItems, pclSource);
    CTable* pclTable = __xpclSnapShot_GetNewTable(pclDesc.get(), eWhere);
    if (!pclTable) xThrowError(family::ResultSet, 21, err::OperationUnavailable);
    // Runs on success as well as on failure, giving back the reference that this method held on
    // the table.
    const ScopeExit clTable([pclTable] { gpclVXManager->bReleaseTable(pclTable); });
    auto* pclResult = static_cast<CSnapShotQuery*>(__xpclAllocateDataAccess(pclDesc->pszGetLogicalName(), pclTable,
                                                                            pclDesc.get(), pclSource->pclGetContext(),
                                                                            eDATAACCESSTYPE::SnapShotQuery));
    // Declared after the table's release, so on failure it runs first: the access is closed while
    // this method still holds the table.
    const ScopeFail clClose([&] { CloseDataAccess(pclResult); });
    pclResult->vSetSourceDataAccess(pclSource);
    pclResult->xInit(piItems);
    pclResult->xInitRouting();
    pclResult->SetLocalization(eWhere);
    // Only a result set on disk is created here; for another location this step is skipped.
    if (eWhere == eLOCALIZATION::Disk) pclResult->xVCreation(eACCESS::ReadWrite, nullptr, openopt::NoClose);
    return pclResult;
}

IDataAccess* CTableManager::xpiCreateSnapShotQuery(Text pszName, IDataAccess* piSource, IEnumInfoRubrique* piItems,
                                                   eLOCALIZATION eWhere) {
    return xpclCreateSnapShotQuery(pszName, static_cast<CDataAccess*>(piSource), piItems, eWhere);
}

// ---- Unions

CQueryUnion* CTableManager::__xpclAllocateQueryUnion(Text pszName) {
    auto* pclUnion = new CQueryUnion(pszName, xpclGetDataAccessParameters(pszName, nullptr, true, true), m_pclContext);
    pclUnion->AddTMRef();
    return pclUnion;
}

IDataAccess* CTableManager::xpiCreateQueryUnion(ICommandeSql* piCommand, Text pszName) {
    CQueryUnion* pclUnion = __xpclAllocateQueryUnion(pszName);
    // As with the other nodes, the reference is dropped only if xInit throws; otherwise it goes to
    // the library with the returned union.
    const ScopeFail clDestroy([pclUnion] { pclUnion->dwTMRelease(); });
    pclUnion->xInit(piCommand);
    return pclUnion;
}
