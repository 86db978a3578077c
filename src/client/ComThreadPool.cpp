#include "client/ComThreadPool.h"

#include <algorithm>

#include "client/ServerCall.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"
#include "storage/VXError.h"

/// What precedes the 32-bit result of a reply.
enum class eREPLYSHAPE { NoReply, Nothing, Body, OutputAndBody, DataAndBody, Data };

struct stClientFunction {
    eCLIENTFUNCTION eFunction;
    uint32_t (*pfnServe)(stServerCall&);
    eREPLYSHAPE eShape;
    /// Whether an error goes back with the code that a program would see, or as it was raised.
    bool bMapError = true;
};

namespace {

constexpr size_t nFewestWorkers = 2;
constexpr uint32_t nServeSite = 2;

using enum eCLIENTFUNCTION;
using enum eREPLYSHAPE;

constexpr stClientFunction gastFunctions[] = {
    {NotificationFromServer, Wrapper_NotificationFromServer, NoReply},
    {AddPageToSnapShot, Wrapper_AddPageToSnapShot, NoReply},
    {GetPageIdAndCurrentPosition, Wrapper_GetPageIdAndCurrentPosition, Body},
    {GetVXSessionId, Wrapper_dwGetVXSessionId, OutputAndBody},
    {GetTableDesc, Wrapper_dwGetTableDesc, Body, false},
    {TableNameExists, Wrapper_bTableNameExists, Nothing},
    {ErrorDuringThreadFilling, Wrapper_ErrorDuringThreadFilling, NoReply},
    {GetContextInitialState, Wrapper_dwGetContextInitialState, Body},
    {GetDBNamePhysicalName, Wrapper_dwGetDBNamePhysicalName, Body},
    {GaugeRefreshValue, Wrapper_GaugeRefresh, NoReply},
    {GaugeRefreshMin, Wrapper_GaugeRefresh, NoReply},
    {GaugeRefreshMax, Wrapper_GaugeRefresh, NoReply},
    {GaugeRefreshAll, Wrapper_GaugeRefresh, NoReply},
    {ActionClient, Wrapper_ActionClient, NoReply},
    {StopServerNotifAsync, Wrapper_StopServerNotifAsync, NoReply},
    {GetBlock, Wrapper_dwGetBlock, DataAndBody, false},
    {WriteBlock, Wrapper_dwWriteBlock, Body},
    {GetBlockFromOtherServer, Wrapper_dwGetBlockFromOtherServer, DataAndBody},
    {AddBlockToMemo, Wrapper_dwAddBlockToMemo, Body},
    {GetMemoBlock, Wrapper_dwGetMemoBlock, DataAndBody},
    {CreateMemoForSnapShot, Wrapper_dwCreateMemoForSnapShot, OutputAndBody},
    {AddBlockToMemoSnapShot, Wrapper_dwAddBlockToMemoSnapShot, Body},
    {StopServerNotif, Wrapper_dwStopServerNotif, Body},
    {MakeTableDescriptionArray, Wrapper_dwMakeTableDescriptionArray, Body},
    {GetPasswordList, Wrapper_dwGetPasswordList, Body},
    {GetCachePageLimit, Wrapper_dwGetCachePageLimit, Body},
    {AddLogBlock, Wrapper_dwAddLogBlock, Body},
    {GetRZLBlock, Wrapper_dwGetRZLBlock, DataAndBody},
    {SendRZLBlock, Wrapper_dwSendRZLBlock, Body},
    {TransfertVMCommand, Wrapper_bTransfertVMCommand, Nothing},
    {TransfertVMCommandWithRet, Wrapper_bTransfertVMCommand, Data},
    {AddPageToSnapShotSession, Wrapper_AddPageToSnapShot, NoReply},
};

const stClientFunction* pstFindFunction(eCLIENTFUNCTION eFunction) {
    const auto* pstFound = std::ranges::find(gastFunctions, eFunction, &stClientFunction::eFunction);
    return pstFound == std::end(gastFunctions) ? nullptr : pstFound;
}

bool bHasBody(eREPLYSHAPE eShape) {
    return eShape == Body || eShape == OutputAndBody || eShape == DataAndBody;
}

CXError clErrorOfFailedCall() {
    try {
        throw;
    } catch (const CXError& clError) {
        return clError;
    } catch (...) {
        CXError clError = clMakeInternalError(family::Client, nServeSite);
        clError.AddDebugMessageNoFormat("com cliente");
        __nTransformUserErrorCodeForUser(&clError);
        return clError;
    }
}

/// A failure is answered too, or the server would wait for ever.
uint32_t dwRunFunction(const stClientFunction& stFunction, stServerCall& stCall) {
    try {
        return stFunction.pfnServe(stCall);
    } catch (...) {
        if (!bHasBody(stFunction.eShape)) return reply::NotDone;
        CXError clError = clErrorOfFailedCall();
        if (stFunction.bMapError) __nTransformUserErrorCodeForUser(&clError);
        stCall.clData.SetSize(0);
        stCall.clReply.InitSerialisation();
        stCall.clReply.bSerialiseErreur(&clError, CSerialiseClientServeur::nComToXErrorFlags(&stCall.clClient));
        stCall.clReply.bTermineSerialisation();
        return reply::Error;
    }
}

void PutReply(CFieldWriter& clWriter, eREPLYSHAPE eShape, stServerCall& stCall, uint32_t dwResult) {
    if (eShape == OutputAndBody) clWriter.Put(stCall.dwOutput);
    if (eShape == DataAndBody || eShape == Data) clWriter.Put(&stCall.clData);
    if (bHasBody(eShape)) clWriter.Put(&stCall.clReply);
    clWriter.Put(dwResult);
}

}  // namespace

CThreadInfo::CThreadInfo(CComThreadPool& clPool) : m_clPool(clPool) {
    m_clThread.xbStart(ComThreadPoolThreadProc, this);
}

CThreadInfo::~CThreadInfo() {
    m_clThread.Stop(false);
    m_clWakeUp.Post();
    m_clThread.Stop(true);
}

void CThreadInfo::SetFunction(eCLIENTFUNCTION eFunction, uint8_t byCallNumber, CVXClient* pclClient,
                              const std::optional<stSessionCoding>& stSession, uint32_t dwBodyLength) {
    m_eFunction = eFunction;
    m_byCallNumber = byCallNumber;
    m_pclClient = pclClient;
    m_stSession = stSession;
    m_dwBodyLength = dwBodyLength;
    pclClient->__BeginServerCall();
    m_clWakeUp.PostNoYield();
}

void CThreadInfo::ComThreadPoolThreadProc(void* pThread) {
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    clThread.Started();
    static_cast<CThreadInfo*>(clThread.pGetParam())->__Run();
    clThread.Stopped();
}

void CThreadInfo::__Run() {
    for (m_clWakeUp.Wait(); !m_clThread.bMustStop(); m_clWakeUp.Wait()) {
        CVXClient* const pclClient = m_pclClient;
        try {
            __xServe();
        } catch (...) {
            // No reply has left: ending the link is all that can release the server, and the call that it serves.
            pclClient->Close();
        }
        m_clBuffer.SizeLimit();
        m_clPool.EndOfThread(this);
        pclClient->__EndServerCall();
    }
}

void CThreadInfo::__xServe() {
    const stClientFunction& stFunction = *pstFindFunction(m_eFunction);
    stServerCall stCall{
        *m_pclClient, m_clBuffer, {{m_clBuffer.pbyGetBuffer(), m_dwBodyLength}, m_pclClient->pzGetServerAddrPort()}};
    const uint32_t dwResult = dwRunFunction(stFunction, stCall);
    if (stFunction.eShape != NoReply) __xSendReply(stFunction, stCall, dwResult);
}

void CThreadInfo::__xSendReply(const stClientFunction& stFunction, stServerCall& stCall, uint32_t dwResult) {
    CFieldWriter clMeasure;
    PutReply(clMeasure, stFunction.eShape, stCall, dwResult);
    CFieldWriter clWriter(frame::pbyReserveBody(m_clBuffer, clMeasure.llGetSize()));
    PutReply(clWriter, stFunction.eShape, stCall, dwResult);
    const stFrameHeader stHeader{frame::Reply, frame::HeaderSize + static_cast<uint32_t>(clWriter.llGetSize()),
                                 m_byCallNumber, m_stSession ? m_stSession->dwSessionId : 0};
    m_pclClient->pclGetVXSocket()->xCompressCryptSendWithTimeout(&m_clBuffer, stHeader,
                                                                 m_stSession ? &*m_stSession : nullptr, nullptr);
}

CComThreadPool::CComThreadPool() {
    CGarbageCollector::Register(this);
}

CComThreadPool::~CComThreadPool() {
    CGarbageCollector::Unregister(this);
}

bool CComThreadPool::s_bServes(int16_t nFunction) {
    return pstFindFunction(eCLIENTFUNCTION{nFunction}) != nullptr;
}

void CComThreadPool::xInit() {
    const std::lock_guard clLock(m_clMutex);
    while (m_apclWorkers.size() < nFewestWorkers) __xCreateWorkerThread();
    _Schedule(dwGetPeriod());
}

void CComThreadPool::__xCreateWorkerThread() {
    // With room for every worker, EndOfThread cannot fail.
    m_apclIdle.reserve(m_apclWorkers.size() + 1);
    m_apclWorkers.push_back(std::make_unique<CThreadInfo>(*this));
    m_apclIdle.push_back(m_apclWorkers.back().get());
}

CThreadInfo* CComThreadPool::pclReserveThread() {
    const std::lock_guard clLock(m_clMutex);
    if (m_apclIdle.empty()) __xCreateWorkerThread();
    CThreadInfo* pclWorker = m_apclIdle.back();
    m_apclIdle.pop_back();
    m_nPeak = std::max(m_nPeak, m_apclWorkers.size() - m_apclIdle.size());
    return pclWorker;
}

void CComThreadPool::EndOfThread(CThreadInfo* pclWorker) {
    const std::lock_guard clLock(m_clMutex);
    m_apclIdle.push_back(pclWorker);
}

size_t CComThreadPool::nGetWorkerCount() {
    const std::lock_guard clLock(m_clMutex);
    return m_apclWorkers.size();
}

void CComThreadPool::ReSize() {
    _Schedule(dwGetPeriod());
    // Declared first, so that their threads are awaited after the lock is left.
    std::vector<std::unique_ptr<CThreadInfo>> apclEnding;
    const std::lock_guard clLock(m_clMutex);
    const size_t nNeeded = std::max(m_nPeak, nFewestWorkers);
    const size_t nSurplus = m_apclWorkers.size() - std::min(nNeeded, m_apclWorkers.size());
    const size_t nToEnd = nSurplus * 10 > nNeeded ? std::max<size_t>(nSurplus / 5, 1) : 0;
    while (apclEnding.size() < nToEnd && !m_apclIdle.empty()) {
        const auto itWorker = std::ranges::find(m_apclWorkers, m_apclIdle.back(), &std::unique_ptr<CThreadInfo>::get);
        apclEnding.push_back(std::move(*itWorker));
        m_apclWorkers.erase(itWorker);
        m_apclIdle.pop_back();
    }
    m_nPeak = m_apclWorkers.size() - m_apclIdle.size();
}
