// A result set that a database server computes: its registration, the pages that fill it, its executions, its writes
// and its end.
#include "clientcache/SnapShotVXClient.h"

#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/ReconnectInfo.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "items/ItemData.h"
#include "items/ObjectTags.h"
#include "items/Record.h"
#include "items/RecordGeneric.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/CopyContext.h"
#include "storage/Memo.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tablemanager/Containers.h"
#include "tables/Table.h"

namespace {

/// The forms in which a page's records come.
constexpr uint32_t PageRecordWithMemos = recordread::WithMemos;
constexpr uint32_t PageRecordFresh = recordread::DropMemos;
/// The option of the memo of a record that has not come yet.
constexpr uint32_t PageMemoForm = 0x100;
/// What a program's write gives to say that the record's items were set by the program itself.
constexpr uint32_t ItemsGiven = 0x2000;
/// The read of a result set that a program reads before it moves.
constexpr uint64_t AutoReadOptions = 0x2000081;

}  // namespace

CSnapShotVXClient::CSnapShotVXClient(CNAVXConnection* pclSession, const char* pszName, CTable* pclTable,
                                     CDataAccessParameters* pclParameters, CContext* pclContext)
    : CSnapShot(pszName, pclTable, pclParameters, pclContext), m_pclSession(CRef<CNAVXConnection>::Share(pclSession)) {
    m_clSorter.SetSnapShot(this);
}

CSnapShotVXClient::CSnapShotVXClient() {
    m_clSorter.SetSnapShot(this);
}

CSnapShotVXClient::~CSnapShotVXClient() {
    CSnapShotVXClient::_vTerminate();
}

CVXClient* CSnapShotVXClient::pclGetVXClient() const {
    return m_pclSession ? m_pclSession->pclGetVXClient() : nullptr;
}

bool CSnapShotVXClient::bServerSupports(eFONC_CS eCapability) const {
    return m_pclSession && m_pclSession->bIsFoncSupported(eCapability);
}

const char* CSnapShotVXClient::__pszDatabase() const {
    return m_pclSession ? m_pclSession->pszGetSourceName() : pszGetName();
}

void CSnapShotVXClient::__xCheckServerError(uint32_t dwResult, CSerialiseClientServeur* pclReply) const {
    if (!m_pclSession) xThrowError(family::ServerResultSet, 1, err::ServerLinkFailed, pszGetName());
    m_pclSession->xdwCheck(dwResult, pclReply);
}

void CSnapShotVXClient::Register() {
    CVXClient* pclClient = pclGetVXClient();
    if (!pclClient || !gpclCacheManager) return;
    gpclCacheManager->AddSnapShotVXClient(pclClient, m_dwDataAccessServer, this);
    m_pclRegisteredOn = pclClient;
}

bool CSnapShotVXClient::vbUseDBOnServer(CNAVXConnection* pclSession, const char* pszDatabase) {
    if (!m_pclSession || !pclSession || m_pclSession->pclGetVXClient() != pclSession->pclGetVXClient()) return false;
    const char* pszOwn = m_pclSession->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
    return pszOwn && pszDatabase && CTString(pszOwn).bEstEgalI(pszDatabase);
}

void CSnapShotVXClient::AddConnection(CNAVXConnection* pclSession) {
    if (!pclSession || bUseConnection(pclSession)) return;
    m_apclOtherSessions.push_back(CRef<CNAVXConnection>::Share(pclSession));
}

bool CSnapShotVXClient::bUseConnection(const CNAVXConnection* pclSession) const {
    if (pclSession == m_pclSession.get()) return true;
    for (const CRef<CNAVXConnection>& pclOther : m_apclOtherSessions)
        if (pclOther.get() == pclSession) return true;
    return false;
}

void CSnapShotVXClient::DeserializeSnapShotAfterInit(CRZBuffer* pclPart) {
    m_dwCountEstimate = pclPart->Read<uint32_t>();
    m_byFillState = pclPart->Read<uint8_t>();
    const auto bySort = pclPart->Read<uint8_t>();
    const CTString sSortItem = bySort != resultsort::None ? pclPart->xpszGetString() : nullptr;
    m_dwDataAccessServer = pclPart->Read<uint32_t>();
    m_dwCharset = pclPart->Read<uint32_t>();
    // The order in which the server holds the records, such as a query's ORDER BY, is the result set's sort: what is
    // browsed along it, and a view of it that names no sort, comes in that order. A creation that names a sort of its
    // own replaces it.
    if (bySort != resultsort::None && !sSortItem.bEstVide() && pclGetItemData(sSortItem.pszGet())) {
        CTString sSort = bySort == resultsort::Descending ? "-" : "+";
        sSort += sSortItem;
        _xInitSortingItem(sSort.pszGet());
    }
}

// ---- Executions and fill

void CSnapShotVXClient::__NextExecution() {
    const uint8_t byGivenUp = m_byExecNumber.fetch_add(1);
    m_clSorter.AbortExec(byGivenUp);
}

void CSnapShotVXClient::xVExecuteVue(const CAUStringManip& clCondition) {
    if (!m_pclSession) xThrowError(family::ServerResultSet, 2, err::ServerLinkFailed, pszGetName());
    CSnapShot::xVExecuteVue(clCondition);
}

void CSnapShotVXClient::__xExecuteOnServer(const CAUStringManip& clCondition) {
    CVXClient* pclClient = pclGetVXClient();
    if (!pclClient) xThrowError(family::ServerResultSet, 3, err::ServerLinkFailed, pszGetName());
    {
        // The fill thread takes its state from the memory table only; nothing of an earlier execution is left.
        const std::lock_guard clLock(m_clServerErrorMutex);
        m_pclServerError.reset();
    }
    // Both sides count the executions: pages of this one carry the new number.
    m_bComplete = false;
    __NextExecution();
    CSerialiseClientServeur clReply(0, 10000);
    const uint64_t qwView = m_dwCountEstimate;
    CTString sCondition;
    clCondition.Get(&sCondition);
    const uint32_t dwResult =
        bServerSupports(eFONC_CS::UnicodeConditions)
            ? pclClient->dwVExecuteVueAU(m_pclSession.get(), m_dwDataAccessServer, qwView, clCondition, &clReply)
            : pclClient->dwVExecuteVue(m_pclSession.get(), m_dwDataAccessServer, qwView,
                                       clCondition.bIsNull() ? nullptr : sCondition.pszGet(), &clReply);
    __xCheckServerError(dwResult, &clReply);
    if (!clReply.bDeserialisation() || clReply.nGetNbPartieTotal() < 1) xThrowInvalidMessage(__pszDatabase());
    CRZBuffer& clState = *clReply.pclGetRZBufferPartie(0, true);
    m_abyViewState[0] = clState.Read<uint8_t>();
    m_abyViewState[1] = clState.Read<uint8_t>();
}

void CSnapShotVXClient::_vxFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions,
                                     CXError*) {
    __xExecuteOnServer(clCondition);
    if (m_bThreadedFill) return __xStartThread(pclItem, dwOptions);
    __xFillFromPages(nullptr);
}

void CSnapShotVXClient::vxThread_xFill(stFillThread& stThread) {
    __xFillFromPages(&stThread);
}

std::unique_ptr<CXError> CSnapShotVXClient::__pclTakeServerError() {
    std::unique_ptr<CXError> pclError;
    {
        const std::lock_guard clLock(m_clServerErrorMutex);
        pclError = std::move(m_pclServerError);
    }
    // The error names its result set only once it leaves it: kept inside, that reference would keep it alive.
    if (pclError) pclError->AddInfo(EIT_DATAACCESS, static_cast<CDataAccess*>(this));
    return pclError;
}

void CSnapShotVXClient::__xFillFromPages(stFillThread* pstThread) {
    {
        const CCriticalScope clSection(*this);
        if (!m_pclPageRecord) _xAllocOneRecord(&m_pclPageRecord);
    }
    while (!m_bComplete) {
        if (pstThread && _bFillStopAsked(*pstThread)) break;
        if (std::unique_ptr<CXError> pclError = __pclTakeServerError()) {
            // In the command, the command fails; on the thread, the program decides whether the fill goes on.
            if (!pstThread) xThrowError(pclError.get());
            // Given up, the execution ends on both sides when the server is told (vSetFillingErrorHandled); a stop
            // tells the server nothing.
            if (!__bCatchErrorDuringThreadFilling(*pstThread, *pclError)) break;
            continue;
        }
        m_clSorter.bProcess();
    }
    if (pstThread) {
        const CCriticalScope clSection(*this);
        _xTermFillTable(nullptr, 0);
    }
}

bool CSnapShotVXClient::bDeserialisePageNew(CSerialiseClientServeur* pclPage) {
    if (pclPage->nGetNbPartieTotal() < 2) xThrowInvalidMessage(__pszDatabase());
    CRZBuffer& clHead = *pclPage->pclGetRZBufferPartie(1, true);
    const auto llCount = clHead.Read<int64_t>();
    const bool bMore = clHead.Read<uint8_t>() != 0;
    CRZBuffer& clLines = *pclPage->pclGetRZBufferPartie(0, true);
    // A line takes at least its identifier and its kind.
    if (llCount < 0 || static_cast<uint64_t>(llCount) > clLines.dwGetBytesLeft() / 5)
        xThrowInvalidMessage(__pszDatabase());
    CVXClient* pclClient = pclGetVXClient();
    const uint32_t dwForm = bServerSupports(eFONC_CS::ResultSetFormCS) ? PageRecordWithMemos : 0;
    for (int64_t i = 0; i < llCount && !m_bComplete; ++i) {
        const auto dwRecord = clLines.Read<uint32_t>();
        const auto byKind = clLines.Read<uint8_t>();
        const auto itMemos = m_mapMemoRecords.find(dwRecord);
        const bool bHasMemos = itMemos != m_mapMemoRecords.end();
        CRecord* pclRecord = bHasMemos ? itMemos->second.pclRecord.get() : m_pclPageRecord.get();
        const uint32_t dwOptions = dwForm | (bHasMemos ? 0 : PageRecordFresh);
        bool bRead = false;
        if (byKind == objecttag::GenericRecordCS && dynamic_cast<CRecordGeneric*>(pclRecord))
            bRead = pclRecord->bDeserializeCS(&clLines, pclClient, dwOptions, nullptr);
        else if (byKind == objecttag::RecordCS && dynamic_cast<CRecordVX*>(pclRecord))
            bRead =
                static_cast<CRecordVX*>(pclRecord)->CRecordVX::bDeserializeCS(&clLines, pclClient, dwOptions, nullptr);
        if (!bRead) xThrowInvalidMessage(__pszDatabase());
        m_pclResultSetRecord = CRef<CRecord>::Share(pclRecord);
        const ScopeExit clRelease([this] { m_pclResultSetRecord.Reset(); });
        CTableAccess::_xVAjoute(opt::IgnoreDuplicates);
        // Its memos are the record's now: the server can no longer reach them.
        if (bHasMemos) m_mapMemoRecords.erase(itMemos);
    }
    if (!bMore) m_bComplete = true;
    __SignalReaders();
    return bMore;
}

bool CSnapShotVXClient::bDeserialisePageOld(CSerialiseClientServeur* pclPage) {
    if (pclPage->nGetNbPartieTotal() < 2) xThrowInvalidMessage(__pszDatabase());
    CRZBuffer& clHead = *pclPage->pclGetRZBufferPartie(1, true);
    const auto llCount = clHead.Read<int64_t>();
    const bool bMore = clHead.Read<uint8_t>() != 0;
    CRZBuffer& clLines = *pclPage->pclGetRZBufferPartie(0, true);
    if (llCount < 0 || static_cast<uint64_t>(llCount) > clLines.dwGetBytesLeft()) xThrowInvalidMessage(__pszDatabase());
    for (int64_t i = 0; i < llCount && !m_bComplete; ++i) {
        clLines.Read<uint8_t>();
        CRecord* pclRecord = m_pclPageRecord.get();
        if (!pclRecord->bDeserialize(&clLines, PageRecordFresh)) xThrowInvalidMessage(__pszDatabase());
        m_pclResultSetRecord = CRef<CRecord>::Share(pclRecord);
        const ScopeExit clRelease([this] { m_pclResultSetRecord.Reset(); });
        CTableAccess::_xVAjoute(opt::IgnoreDuplicates);
    }
    if (!bMore) m_bComplete = true;
    __SignalReaders();
    return bMore;
}

void CSnapShotVXClient::SetErrorDuringThreadFilling(CXError* pclError) {
    {
        const std::lock_guard clLock(m_clServerErrorMutex);
        if (!m_pclServerError) m_pclServerError = std::make_unique<CXError>();
        m_pclServerError->LightCopy(pclError);
        m_pclServerError->DeleteInfo(EIT_DATAACCESS);
    }
    m_clSorter.OnError();
}

CMemo* CSnapShotVXClient::pclAddRecordMemoForPage(uint32_t dwRecord, uint32_t nMemo,
                                                  CSerialiseClientServeur* pclMessage, uint32_t* pdwLent) {
    const CCriticalScope clSection(*this);
    CVXClient* pclClient = pclGetVXClient();
    if (m_bEnded || !pclClient) xThrowInvalidMessage(__pszDatabase());
    // Only a memo of the description can receive one.
    if (nMemo >= pclGetTableDesc()->nGetNumMemos()) xThrowInvalidMessage(__pszDatabase());
    if (!pclMessage->bDeserialisation() || pclMessage->nGetNbPartieTotal() < 1) xThrowInvalidMessage(__pszDatabase());
    auto pclMemo = CRef<CMemo>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CMemo>(
        pclMessage->pclGetRZBufferPartie(0, true), pclClient, PageMemoForm));
    stMemoRecord& stRecord = m_mapMemoRecords[dwRecord];
    if (!stRecord.pclRecord) _xAllocOneRecord(&stRecord.pclRecord);
    stRecord.pclRecord->SetMemo(nMemo, pclMemo.get());
    const CHandle& clLent = stRecord.aclLent.emplace_back(handle::ResultSetMemo, pclClient, pclMemo.get());
    *pdwLent = clLent.dwGet();
    return pclMemo.get();
}

// ---- Operations of a result set

void CSnapShotVXClient::xVEffaceVue() {
    // The pages of the current execution that still come are dropped; the number itself stays.
    m_clSorter.AbortExec(m_byExecNumber.load());
    CSnapShot::xVEffaceVue();
}

void CSnapShotVXClient::xVVueVersFichier() {
    xThrowError(family::ServerResultSet, 7, err::ServerLacksFunction, __pszDatabase());
}

void CSnapShotVXClient::vSetFillingErrorHandled(bool bRetry) {
    CVXClient* pclClient = pclGetVXClient();
    const bool bTellServer = pclClient && m_dwDataAccessServer != 0;
    // The server ends the execution when it reads that the fill is given up, whether or not one failed: so does this
    // side, before the fill thread learns it, and the pages still on their way are dropped.
    if (bTellServer && !bRetry) __NextExecution();
    CSnapShot::vSetFillingErrorHandled(bRetry);
    if (!bTellServer) return;
    CSerialiseClientServeur clReply(0, 10000);
    try {
        pclClient->dwSetFillingErrorHandled(m_pclSession.get(), m_dwDataAccessServer, bRetry ? 1 : 0, &clReply);
    } catch (const CXError&) {
        // A lost link ends the execution on the server as well.
    }
}

void CSnapShotVXClient::xAutoRead() {
    xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, AutoReadOptions);
}

void CSnapShotVXClient::xInitFromSnapShot(CSnapShotVXClient* pclOther) {
    m_dwCountEstimate = pclOther->m_dwCountEstimate;
    m_dwCharset = pclOther->m_dwCharset;
    if (!bServerSupports(eFONC_CS::DataAccessFromDataAccess))
        xThrowError(family::ServerResultSet, 6, err::ServerLacksFunction, __pszDatabase());
    CSerialiseClientServeur clReply(0, 10000);
    uint32_t dwAccess = 0;
    __xCheckServerError(pclGetVXClient()->dwGetNewDataAccessFromDataAccess(
                            m_pclSession.get(), pclOther->m_dwDataAccessServer, &dwAccess, &clReply),
                        &clReply);
    m_dwDataAccessServer = dwAccess;
}

void CSnapShotVXClient::OnEscape() {
    if (!bServerSupports(eFONC_CS::Escape) || m_dwDataAccessServer == 0) return;
    CSerialiseClientServeur clReply(0, 10000);
    __xCheckServerError(pclGetVXClient()->dwOnEscape(m_pclSession.get(), m_dwDataAccessServer, &clReply), &clReply);
}

// ---- Writes: the memory table, after the server for a query's result that it keeps

void CSnapShotVXClient::__xWriteOnServer(eWRITE eWrite, int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) {
    CVXClient* pclClient = pclGetVXClient();
    if (!pclClient) xThrowError(family::ServerResultSet, 4, err::ServerLinkFailed, pszGetName());
    const CCriticalScope clSection(*this);
    CSerialiseClientServeur clBody(0, 10000);
    CRecord* pclRecord = pclGetCurrentRecord();
    const eOPERATION eOperation = eWrite == eWRITE::Add      ? eOPERATION::Add
                                  : eWrite == eWRITE::Modify ? eOPERATION::Modify
                                  : eWrite == eWRITE::Delete ? eOPERATION::Delete
                                                             : eOPERATION::Cross;
    const std::vector<CHandle> aclLent =
        _SerializeEnregAndMemo(pclClient, eWrite == eWRITE::Add ? recnum::Current : llRecord, pclRecord,
                               eWrite == eWRITE::Modify ? pclGetOriginalRecord() : nullptr, eOperation,
                               bServerSupports(eFONC_CS::RecordFormCS), &clBody);
    uint32_t dwResult = 0;
    switch (eWrite) {
    case eWRITE::Add:
        dwResult = pclClient->dwAjouteRecordSnapShot(m_pclSession.get(), m_dwDataAccessServer, dwOptions, &clBody);
        break;
    case eWRITE::Modify:
        dwResult = pclClient->dwModifieRecordSnapShot(m_pclSession.get(), m_dwDataAccessServer, dwOptions, &clBody);
        break;
    case eWRITE::Delete:
        dwResult = pclClient->dwSupprimeRecordSnapShot(m_pclSession.get(), m_dwDataAccessServer, dwOptions, &clBody);
        break;
    case eWRITE::CrossOut:
        dwResult = pclClient->dwRayeRecordSnapShot(m_pclSession.get(), m_dwDataAccessServer, dwOptions, &clBody);
        break;
    }
    __xCheckServerError(dwResult, &clBody);
    if (eWrite != eWRITE::Add && eWrite != eWRITE::Modify) return;
    // The record as the server stored it.
    if (!clBody.bDeserialisation() || clBody.nGetNbPartieTotal() < 1) xThrowInvalidMessage(__pszDatabase());
    CRZBuffer& clStored = *clBody.pclGetRZBufferPartie(0, true);
    const auto byKind = clStored.Read<uint8_t>();
    const bool bRead =
        byKind == objecttag::GenericRecordCS && dynamic_cast<CRecordGeneric*>(pclRecord)
            ? pclRecord->bDeserializeCS(&clStored, pclClient, 0, nullptr)
        : byKind == objecttag::RecordCS && dynamic_cast<CRecordVX*>(pclRecord)
            ? static_cast<CRecordVX*>(pclRecord)->CRecordVX::bDeserializeCS(&clStored, pclClient, 0, nullptr)
            : false;
    if (!bRead) xThrowInvalidMessage(__pszDatabase());
    (void)pwState;
}

// As a view of a local file, a numbered view writes the program's record of its file, unless the items are given.
void CSnapShotVXClient::xVAjoute(uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    if (nGetId() != 0 && !(dwOptions & ItemsGiven)) vxInitCurrentRecordFromSource();
    if (__bWritesOnServer()) __xWriteOnServer(eWRITE::Add, recnum::None, dwOptions, nullptr);
    CTableAccess::xVAjoute(dwOptions);
}

void CSnapShotVXClient::xVModifie(int64_t llRecord, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    if (nGetId() != 0 && !(dwOptions & ItemsGiven)) vxInitCurrentRecordFromSource();
    if (__bWritesOnServer()) {
        if (llRecord == 0) llRecord = llVNumEnr();
        if (llRecord > xllVNbEnr(countstate::All, 0))
            xThrowError(family::ServerResultSet, 5, err::RecordOutOfView, pszGetName(), llRecord);
        // Nothing to tell when the record is as it is stored.
        if (llRecord == llVNumEnr() && pclGetOriginalRecord() &&
            pclGetCurrentRecord()->bSameContent(pclGetOriginalRecord(), true))
            return;
        __xWriteOnServer(eWRITE::Modify, llRecord, dwOptions, nullptr);
    }
    CTableAccess::xVModifie(llRecord, dwOptions);
}

void CSnapShotVXClient::vxCopyCurrentRecordIntoSource() {
    const CCriticalScope clSection(*this);
    if (CDataAccess* pclProgram = _pclProgramAccess(m_sTableSrc.pszGet(), true))
        pclProgram->xCopyRecordItems(this, pclGetCurrentRecord(), nullptr, nullptr, copyopt::AutoId);
}

void CSnapShotVXClient::vxInitCurrentRecordFromSource() {
    const CCriticalScope clSection(*this);
    if (CDataAccess* pclProgram = _pclProgramAccess(m_sTableSrc.pszGet(), false))
        xCopyRecordItems(pclProgram, nullptr, nullptr, nullptr, copyopt::AutoId);
}

void CSnapShotVXClient::xVSupprime(int64_t llRecord, uint32_t dwOptions) {
    vxWaitUntilFillTerminated();
    if (__bWritesOnServer()) __xWriteOnServer(eWRITE::Delete, llRecord, dwOptions, nullptr);
    CTableAccess::xVSupprime(llRecord, dwOptions);
}

void CSnapShotVXClient::xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) {
    vxWaitUntilFillTerminated();
    if (__bWritesOnServer()) __xWriteOnServer(eWRITE::CrossOut, llRecord, dwOptions, pwState);
    CTableAccess::xVRaye(llRecord, dwOptions, pwState);
}

void CSnapShotVXClient::xVSupprimeTout() {
    vxWaitUntilFillTerminated();
    if (__bWritesOnServer()) {
        if (!bServerSupports(eFONC_CS::DeleteAll))
            xThrowError(family::ServerResultSet, 11, err::ServerLacksFunction, __pszDatabase());
        CSerialiseClientServeur clBody(0, 10000);
        clBody.InitSerialisation();
        clBody.AddPart([&](CRZBuffer& clPart) { clPart << xllVNbEnr(countstate::All, 0); });
        clBody.bTermineSerialisation();
        __xCheckServerError(
            pclGetVXClient()->dwSupprimeToutSnapShot(m_pclSession.get(), m_dwDataAccessServer, 0, &clBody), &clBody);
    }
    CSnapShot::xVEffaceVue();
}

uint32_t CSnapShotVXClient::xnVVersion() {
    CVXClient* pclClient = pclGetVXClient();
    if (!pclClient) xThrowError(family::ServerResultSet, 10, err::ServerLinkFailed, pszGetName());
    uint32_t dwVersion = 0;
    CSerialiseClientServeur clReply(0, 10000);
    __xCheckServerError(pclClient->dwVVersion(m_pclSession.get(), m_dwDataAccessServer, dwVersion, &clReply), &clReply);
    return dwVersion;
}

// ---- The copy of a context

CDataAccess* CSnapShotVXClient::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    std::unique_ptr<CSnapShotVXClient> pclCopy(new CSnapShotVXClient());
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

void CSnapShotVXClient::vxCopyContext(CContext* pclContext, CSnapShotVXClient* pclSource, CHashTableBounce* pclMap,
                                      ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The base waits for the source's fill: the copy reads the same records, and fills nothing itself.
    CSnapShot::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    const CCriticalScope clSection(*pclSource);
    m_llRoutingOffset = pclSource->m_llRoutingOffset;
    m_nRoutingSize = pclSource->m_nRoutingSize;
    m_dwCharset = pclSource->m_dwCharset;
    m_dwCountEstimate = pclSource->m_dwCountEstimate;
    m_bServerKept = pclSource->m_bServerKept;
    m_sQueryText = pclSource->m_sQueryText;
    m_sTableSrc = pclSource->m_sTableSrc.pszGet();
    m_bJoin = pclSource->m_bJoin;
    m_bComplete = true;
    m_pclSession =
        CRef<CNAVXConnection>::Share(xpclCopyOf(pclSource->m_pclSession.get(), pclContext, pclMap, piInfo, dwOptions));
    m_dwPendingServerReference = pclSource->m_dwDataAccessServer;
    if (CVXClient* pclClient = pclGetVXClient(); pclClient && m_dwPendingServerReference != 0)
        piInfo->AddRequestNoRef(pclClient, m_dwPendingServerReference);
}

void CSnapShotVXClient::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences,
                                           bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    CSnapShot::vxPatchCopyContext(pclMap, pclNewReferences, true);
    const uint32_t dwSource = std::exchange(m_dwPendingServerReference, 0);
    CVXClient* pclClient = pclGetVXClient();
    if (dwSource == 0 || !pclClient) return;
    // Without a copy on the server, the copy has no access there and reads only what it holds.
    const uint32_t* pdwCopy = pclNewReferences->pFindElement({pclClient, dwSource});
    m_dwDataAccessServer = pdwCopy ? *pdwCopy : 0;
    if (m_dwDataAccessServer != 0) Register();
}

// ---- Reconnection

void CSnapShotVXClient::vxReconnect(CReconnectInfo* pclInfo) {
    if (m_dwDataAccessServer == 0 || !m_pclSession || !pclInfo->bMustReconnect(m_pclSession.get(), this)) return;
    const CCriticalScope clSection(*this);
    const bool bFilling = !m_bComplete;
    const CRecord* pclCurrent = pclGetCurrentRecord();
    if (bFilling && pclCurrent && pclCurrent->llGetRecNum() > 0)
        xThrowError(family::ServerResultSet, 8, err::ReconnectDuringFill, pszGetName());
    const bool bQuery = m_bQueryMode;
    if (bQuery && !m_bServerKept) {
        // Its records are all here, and the server has nothing to make again.
        m_dwDataAccessServer = 0;
        return;
    }
    CRZBuffer* pclPart = pclInfo->pclGetPartie(m_pclSession.get(), this);
    if (!pclPart) return;
    *pclPart << nGetContextID() << m_dwCountEstimate << uint32_t{bQuery};
    pclPart->SetString(pszGetName());
    if (bQuery) {
        CTString sText;
        CAUStringManip(m_sQueryText).Get(&sText);
        pclPart->SetString(sText.pszGet());
        *pclPart << (m_bServerKept ? uint32_t{viewopt::WriteThrough} : uint32_t{0});
    } else {
        pclPart->SetString(m_sTableSrc.pszGet());
        CTString sItems;
        for (uint32_t i = 0; i < nGetNumItemData(); ++i) {
            if (i > 0) sItems.Add("\r\n");
            sItems.Add(pclGetNItemData(i)->pszGetName());
        }
        pclPart->SetString(sItems.pszGet());
        CTString sSort;
        if (const CItemData* pclSort = pclGetSortedItem()) {
            sSort.Add(m_eSortOrder == _eVORDER::Descending ? "-" : "+");
            sSort.Add(pclSort->pszGetName());
        }
        pclPart->SetString(sSort.pszGet());
        CTString sCondition;
        CAUStringManip(m_sFilter).Get(&sCondition);
        if (bServerSupports(eFONC_CS::UnicodeConditions))
            CSerialiseClientServeur::SerialiseAUStringManip(pclPart, CAUStringManip(m_sFilter));
        pclPart->SetString(sCondition.pszGet());
        *pclPart << m_dwViewOptions;
    }
    *pclPart << uint32_t{bFilling};
    pclInfo->FinPartie();
}

void CSnapShotVXClient::vxReconnectPatch(CReconnectInfo*, CRZBuffer* pclAnswer) {
    const auto dwAccess = pclAnswer->Read<uint32_t>();
    const CCriticalScope clSection(*this);
    CVXClient* pclClient = pclGetVXClient();
    if (m_pclRegisteredOn && gpclCacheManager) {
        const CCriticalRelease clOutside(*this);
        gpclCacheManager->RemoveSnapShotVXClient(m_pclRegisteredOn, m_dwDataAccessServer, this);
    }
    m_pclRegisteredOn = nullptr;
    m_dwDataAccessServer = dwAccess;
    // The server's new result set counts its executions from the start again, and so does this one.
    m_clSorter.AbortExec(m_byExecNumber.exchange(0));
    if (pclClient && dwAccess != 0) Register();
}

// ---- The end

void CSnapShotVXClient::__Terminate() {
    if (m_bEnded) return;
    m_bEnded = true;
    // No worker finds it from now on, and none uses it any more.
    if (m_pclRegisteredOn && gpclCacheManager) {
        // The workers take the cache manager's lock before the section: never the other way round.
        const CCriticalRelease clOutside(*this);
        gpclCacheManager->RemoveSnapShotVXClient(m_pclRegisteredOn, m_dwDataAccessServer, this);
    }
    m_pclRegisteredOn = nullptr;
    m_bComplete = true;
    {
        // Unlisted, it receives no filling error any more; one that no fill took goes with it.
        const std::lock_guard clLock(m_clServerErrorMutex);
        m_pclServerError.reset();
    }
    CSnapShot::_vTerminate();
    m_mapMemoRecords.clear();
    m_pclPageRecord.Reset();
    m_sTableSrc.Vide();
    m_apclOtherSessions.clear();
}

void CSnapShotVXClient::Terminate(CHashTerminateDataAccess* pclBatch) {
    if (!m_pclSession || !bServerSupports(eFONC_CS::Terminate)) return;
    __Terminate();
    if (m_dwDataAccessServer != 0) {
        (*pclBatch)[m_pclSession.get()].push_back(m_dwDataAccessServer);
        // The batch stands for the session's reference until the server is told.
        m_pclSession->dwAddRef();
    }
    m_pclSession = nullptr;
    m_dwDataAccessServer = 0;
}

void CSnapShotVXClient::_vTerminate() {
    __Terminate();
    if (m_pclSession && m_dwDataAccessServer != 0) {
        // The end may come from a destructor: a refused close leaves nothing to undo here.
        try {
            if (CVXClient* pclClient = m_pclSession->pclGetVXClient()) {
                CSerialiseClientServeur clReply(0, 10000);
                pclClient->dwCloseDataAccess(m_pclSession.get(), m_dwDataAccessServer, &clReply);
            }
        } catch (...) {
        }
    }
    m_dwDataAccessServer = 0;
    m_pclSession = nullptr;
}
