/*
 * Runs one client connection. A reading thread checks and decodes frames: replies go to the call
 * that waits for them, other functions are queued as requests for worker threads, which run the
 * function's handler and send its reply. m_clMutex guards the sessions, contexts, queue and
 * pending calls, and m_clChanged wakes the threads that wait on the last two. When the link ends,
 * the reader closes the socket, wakes the waiters, joins the workers and only then closes the
 * contexts, so that no queued request loses its context midway.
 */
#include "platform/server/Peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "base/XError.h"
#include "client/BufferCom.h"
#include "client/Frame.h"
#include "client/VXSocket.h"
#include "platform/server/ClientError.h"
#include "platform/server/Paths.h"
#include "platform/server/Request.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"

namespace {

/// The largest frame accepted: a client never sends more than its frame limit, plus its fields.
constexpr uint32_t dwLargestFrame = 4 * CVXClient::DefaultTrameMaxSize;
constexpr uint32_t nSiteServe = 1;

std::string sPeerName(int hSocket) {
    sockaddr_in stAddress{};
    socklen_t nSize = sizeof stAddress;
    char szIP[INET_ADDRSTRLEN] = "?";
    if (getpeername(hSocket, reinterpret_cast<sockaddr*>(&stAddress), &nSize) == 0)
        inet_ntop(AF_INET, &stAddress.sin_addr, szIP, sizeof szIP);
    return std::string(szIP) + ":" + std::to_string(ntohs(stAddress.sin_port));
}

namespace lockflag {
constexpr uint8_t WithContext = 0x2;
}

// Functions from 1000 on belong to a session: their frames carry its identifier and are coded with
// its stCoding. Lower ones, such as function 7, which opens a session, travel without one.
bool bIsSessionFrame(int16_t nFunction) {
    return nFunction >= 1000;
}

}  // namespace

// m_clSocket refers to the socket inside m_pclForm, so m_pclForm must stay declared before it. No
// thread runs until Start.
CPeer::CPeer(CServer& clServer, int hSocket)
    : m_clServer(clServer),
      m_pclForm(MakeRef<CVXClient>(clServer.stGetSettings().stAnnounced)),
      m_clSocket(*m_pclForm->pclGetVXSocket()),
      m_sName(sPeerName(hSocket)),
      m_dwConnectionId(clServer.dwNewReference()) {
    m_clSocket.SetSocket(hSocket);
}

// Must not run on a thread of this connection: the reader joins the workers, and this joins the
// reader and the later pushes, so such a thread would wait for itself. The pushes are joined after
// the reader, when no worker is left to add one.
CPeer::~CPeer() {
    Drop();
    if (m_clReader.joinable()) m_clReader.join();
    std::vector<std::thread> aclLater;
    {
        const std::lock_guard clLock(m_clLaterMutex);
        aclLater.swap(m_aclLater);
    }
    for (std::thread& clThread : aclLater) clThread.join();
}

void CPeer::PushLater(std::function<void()> fnPush) {
    const std::lock_guard clLock(m_clLaterMutex);
    m_aclLater.emplace_back([fnPush = std::move(fnPush)] {
        // A lost link ends the pushes: the reader ends the connection.
        try {
            fnPush();
        } catch (...) {
        }
    });
}

void CPeer::Start() {
    m_clReader = std::thread([this] { __Read(); });
}

void CPeer::Drop() {
    m_clSocket.Close();
}

std::shared_ptr<stPeerSession> CPeer::pstFindSession(uint32_t dwId) const {
    const std::lock_guard clLock(m_clMutex);
    const auto itSession = m_mapSessions.find(dwId);
    return itSession == m_mapSessions.end() ? nullptr : itSession->second;
}

bool CPeer::bHasValidatedSession() const {
    const std::lock_guard clLock(m_clMutex);
    return std::ranges::any_of(m_mapSessions, [](const auto& stEntry) { return stEntry.second->bValidated; });
}

void CPeer::AddSession(std::shared_ptr<stPeerSession> pstSession) {
    const std::lock_guard clLock(m_clMutex);
    m_mapSessions[pstSession->dwId] = std::move(pstSession);
}

// Erases the session when the count reaches 0: with two users, the first close leaves 1 and the
// session stays. A request that already holds the shared pointer can go on using the session after
// that. An unknown identifier is ignored.
void CPeer::CloseSession(uint32_t dwId) {
    const std::lock_guard clLock(m_clMutex);
    const auto itSession = m_mapSessions.find(dwId);
    if (itSession != m_mapSessions.end() && --itSession->second->nUsers == 0) m_mapSessions.erase(itSession);
}

void CPeer::ShareSession(uint32_t dwId) {
    const std::lock_guard clLock(m_clMutex);
    if (const auto itSession = m_mapSessions.find(dwId); itSession != m_mapSessions.end()) ++itSession->second->nUsers;
}

std::shared_ptr<CServedContext> CPeer::xpclGetContext(uint32_t nContext) {
    const std::lock_guard clLock(m_clMutex);
    std::shared_ptr<CServedContext>& pclContext = m_mapContexts[nContext];
    if (!pclContext) {
        try {
            pclContext = std::make_shared<CServedContext>(*this, nContext);
        } catch (...) {
            // operator[] has already added an empty entry; left behind, it would reach the loops
            // over the contexts as a null pointer.
            m_mapContexts.erase(nContext);
            throw;
        }
    }
    return pclContext;
}

std::shared_ptr<CServedContext> CPeer::xpclCopyContext(uint32_t nContext, uint32_t nParent) {
    const std::shared_ptr<CServedContext> pclParent = pclFindContext(nParent);
    if (!pclParent || pclFindContext(nContext)) return xpclGetContext(nContext);
    // Made outside the lock of the contexts: the parent's requests need it while they hold the parent.
    auto pclCopy = std::make_shared<CServedContext>(*this, nContext, *pclParent);
    const std::lock_guard clLock(m_clMutex);
    std::shared_ptr<CServedContext>& pclKept = m_mapContexts[nContext];
    // Another request may have made the same context meanwhile: the one already in the map wins,
    // and this copy is dropped.
    if (!pclKept) pclKept = std::move(pclCopy);
    return pclKept;
}

std::shared_ptr<CServedContext> CPeer::pclFindContext(uint32_t nContext) const {
    const std::lock_guard clLock(m_clMutex);
    const auto itContext = m_mapContexts.find(nContext);
    return itContext == m_mapContexts.end() ? nullptr : itContext->second;
}

void CPeer::CloseContext(uint32_t nContext) {
    std::shared_ptr<CServedContext> pclEnding;
    {
        const std::lock_guard clLock(m_clMutex);
        const auto itContext = m_mapContexts.find(nContext);
        if (itContext == m_mapContexts.end()) return;
        pclEnding = std::move(itContext->second);
        m_mapContexts.erase(itContext);
    }
    // Runs without m_clMutex, which is not recursive, so that the ending context can call
    // CloseSession and other methods that lock it.
    pclEnding->Close();
}

// Copies the list first, so that the contexts are searched without m_clMutex. The access comes
// back as a raw pointer into its context: keep the shared pointer beside it for as long as the
// access is used.
std::pair<std::shared_ptr<CServedContext>, stServedAccess*> CPeer::xFindAccessInAnyContext(uint32_t dwReference) {
    std::vector<std::shared_ptr<CServedContext>> apclContexts;
    {
        const std::lock_guard clLock(m_clMutex);
        for (const auto& [nContext, pclContext] : m_mapContexts) apclContexts.push_back(pclContext);
    }
    for (auto& pclContext : apclContexts)
        if (stServedAccess* pstAccess = pclContext->pstFindAccess(dwReference)) return {pclContext, pstAccess};
    return {nullptr, nullptr};
}

// Registers a numbered pending call, sends the frame and sleeps until the reader stores the reply
// under that number. It must not run on the reader, which alone can deliver the reply, nor with
// m_clMutex held.
std::vector<uint8_t> CPeer::xabyCallClient(eCLIENTFUNCTION eFunction, const stPeerSession* pstSession,
                                           const std::vector<uint8_t>& abyBody) {
    uint8_t byCall = 0;
    {
        std::unique_lock clLock(m_clMutex);
        // Numbers 1 to 255 are usable, so with fewer than 255 calls pending the loop below finds a
        // free one. After 255 the byte wraps to 0, which marks frames that expect no reply, and
        // the loop goes on to 1.
        m_clChanged.wait(clLock, [this] { return m_bEnded || m_mapPendingCalls.size() < 255; });
        if (m_bEnded) throw m_clSocket.clMakeClosedError();
        do byCall = ++m_byLastCall;
        while (byCall == 0 || m_mapPendingCalls.contains(byCall));
        // Entered before the send: a reply that found no entry would make the reader end the
        // connection.
        m_mapPendingCalls[byCall].nFunction = static_cast<int16_t>(eFunction);
    }
    const auto Forget = [&] {
        const std::lock_guard clLock(m_clMutex);
        m_mapPendingCalls.erase(byCall);
        m_clChanged.notify_all();
    };
    try {
        __Send(static_cast<int16_t>(eFunction), byCall,
               bIsSessionFrame(static_cast<int16_t>(eFunction)) ? pstSession : nullptr, abyBody);
    } catch (...) {
        Forget();
        throw;
    }
    std::unique_lock clLock(m_clMutex);
    m_clChanged.wait(clLock, [&] { return m_bEnded || m_mapPendingCalls[byCall].bAnswered; });
    std::vector<uint8_t> abyReply = std::move(m_mapPendingCalls[byCall].abyReply);
    const bool bAnswered = m_mapPendingCalls[byCall].bAnswered;
    m_mapPendingCalls.erase(byCall);
    m_clChanged.notify_all();
    if (!bAnswered) throw m_clSocket.clMakeClosedError();
    return abyReply;
}

void CPeer::PushToClient(eCLIENTFUNCTION eFunction, const stPeerSession* pstSession,
                         const std::vector<uint8_t>& abyBody) {
    if (m_bEnded) throw m_clSocket.clMakeClosedError();
    __Send(static_cast<int16_t>(eFunction), 0, bIsSessionFrame(static_cast<int16_t>(eFunction)) ? pstSession : nullptr,
           abyBody);
}

void CPeer::Notify(const std::vector<uint32_t>& adwPages, const std::vector<stLockEvent>& astLocks) {
    const bool bExtended = m_pclForm->bIsFoncSupported(eFONC_CS::LockFlags);
    const std::lock_guard clLock(m_clNoticeMutex);
    CSerialiseClientServeur clMessage;
    clMessage.InitSerialisation();
    clMessage.AddPart([&](CRZBuffer& clPart) {
        clPart << ++m_dwLastNotice << static_cast<uint32_t>(adwPages.size()) << static_cast<uint32_t>(astLocks.size());
        for (const uint32_t dwPage : adwPages) clPart << dwPage;
        for (const stLockEvent& st : astLocks) {
            clPart.SetString(st.sFile.c_str());
            clPart << st.dwAccess << st.llRecord << st.byLock << uint8_t{st.bFile};
            clPart.SetString(st.sText.c_str());
            if (!bExtended) continue;
            // Only clients that support lock flags get this byte, and the context number follows
            // only when bit 1 is set: flags 3 send both, flags 1 the byte alone.
            clPart << st.byFlags;
            if (st.byFlags & lockflag::WithContext) clPart << st.dwContext;
        }
    });
    clMessage.bTermineSerialisation();
    const std::vector<uint8_t> abyBody = abyFieldsOf(&clMessage);
    try {
        __Send(static_cast<int16_t>(eCLIENTFUNCTION::NotificationFromServer), 0, nullptr, abyBody);
    } catch (...) {
        // The reader sees the same failure.
    }
}

void CPeer::__Send(int16_t nFunction, uint8_t byCall, const stPeerSession* pstSession,
                   const std::vector<uint8_t>& abyBody) {
    CBufferCom clBuffer;
    uint8_t* pbyBody = frame::pbyReserveBody(clBuffer, abyBody.size());
    std::copy(abyBody.begin(), abyBody.end(), pbyBody);
    const stFrameHeader stHeader{nFunction, frame::HeaderSize + static_cast<uint32_t>(abyBody.size()), byCall,
                                 pstSession ? pstSession->dwId : 0};
    m_clSocket.xCompressCryptSendWithTimeout(&clBuffer, stHeader, pstSession ? &pstSession->stCoding : nullptr,
                                             m_sName.c_str());
}

void CPeer::__Read() {
    try {
        while (__bReadFrame()) {
        }
    } catch (...) {
        // The link is lost, or the client broke the protocol: either ends the connection.
    }
    // Comes before the join: it wakes the workers that wait for a request or for the client's
    // reply, which would otherwise never finish.
    __End();
    // The workers end once the queue is empty; then the contexts give up their transactions, locks and files at once,
    // and the other clients hear of the locks released.
    std::vector<std::thread> aclWorkers;
    {
        const std::lock_guard clLock(m_clMutex);
        aclWorkers.swap(m_aclWorkers);
    }
    for (std::thread& clWorker : aclWorkers) clWorker.join();
    m_clServer.clGetPages().ForgetPeer(this);
    std::map<uint32_t, std::shared_ptr<CServedContext>> mapContexts;
    {
        const std::lock_guard clLock(m_clMutex);
        mapContexts.swap(m_mapContexts);
    }
    for (auto& [nContext, pclContext] : mapContexts) pclContext->Close();
    mapContexts.clear();
    m_bReleased = true;
}

bool CPeer::__bReadFrame() {
    uint8_t abyHeader[frame::HeaderSize];
    m_clSocket.xWaitData();
    m_clSocket.xRecvWithTimeout(abyHeader, frame::HeaderSize);
    stFrameHeader stHeader;
    // The lower bound keeps the subtraction of HeaderSize further down from wrapping; the upper
    // one caps the length received for one frame.
    if (!stHeader.bLoad(abyHeader) || stHeader.dwTotalLength < frame::HeaderSize ||
        stHeader.dwTotalLength > dwLargestFrame || stHeader.nFunction == frame::InvalidPacket)
        return false;

    std::shared_ptr<stPeerSession> pstSession;
    bool bSessionLevel = bIsSessionFrame(stHeader.nFunction);
    // A reply's own function number does not tell whether its body is coded for a session; that
    // follows from the function of the call it answers. A reply to no pending call ends the
    // connection.
    if (stHeader.nFunction == frame::Reply) {
        const std::lock_guard clLock(m_clMutex);
        const auto itCall = m_mapPendingCalls.find(stHeader.byCallNumber);
        if (itCall == m_mapPendingCalls.end()) return false;
        bSessionLevel = bIsSessionFrame(itCall->second.nFunction);
    }
    if (bSessionLevel) {
        pstSession = pstFindSession(stHeader.dwSessionId);
        // Its body could not even be read.
        if (!pstSession) return false;
    }

    uint32_t dwLength = stHeader.dwTotalLength - frame::HeaderSize;
    std::vector<uint8_t> abyBody;
    // A frame of exactly HeaderSize bytes has no body. dwLength goes in as the received length and
    // comes back as the decoded one, and the checksum is taken over the decoded bytes.
    if (dwLength != 0) {
        CBufferCom clBuffer;
        m_clSocket.xRecvUnCompressUnCryptWithTimeout(&clBuffer, &dwLength,
                                                     pstSession ? &pstSession->stCoding : nullptr);
        abyBody.assign(clBuffer.pbyGetBuffer(), clBuffer.pbyGetBuffer() + dwLength);
    }
    if (frame::dwChecksum(abyBody, frame::BodyMask) != stHeader.dwBodyChecksum) {
        __Send(frame::InvalidPacket, 0, nullptr, {});
        return false;
    }

    const std::lock_guard clLock(m_clMutex);
    if (stHeader.nFunction == frame::Reply) {
        stPendingCall& stCall = m_mapPendingCalls[stHeader.byCallNumber];
        stCall.abyReply = std::move(abyBody);
        stCall.bAnswered = true;
        m_clChanged.notify_all();
        return true;
    }
    m_apstQueue.push_back(std::make_unique<stRequest>(*this, stHeader, pstSession, std::move(abyBody)));
    // The new worker is counted as idle before its thread runs, because __Work takes itself off
    // the count when it picks up a request.
    if (m_nIdleWorkers == 0) {
        ++m_nIdleWorkers;
        m_aclWorkers.emplace_back([this] { __Work(); });
    }
    // One condition variable serves idle workers, callers awaiting a reply and callers awaiting a
    // free number; notify_one could wake a thread that has no use for the change.
    m_clChanged.notify_all();
    return true;
}

void CPeer::__End() {
    m_clSocket.Close();
    const std::lock_guard clLock(m_clMutex);
    m_bEnded = true;
    m_clChanged.notify_all();
}

void CPeer::__Work() {
    std::unique_lock clLock(m_clMutex);
    for (;;) {
        m_clChanged.wait(clLock, [this] { return m_bEnded || !m_apstQueue.empty(); });
        // The queue is empty here only once the link has ended, so requests queued before the end
        // are still served.
        if (m_apstQueue.empty()) break;
        std::unique_ptr<stRequest> pstCall = std::move(m_apstQueue.front());
        m_apstQueue.pop_front();
        --m_nIdleWorkers;
        clLock.unlock();
        __Serve(*pstCall);
        pstCall.reset();
        clLock.lock();
        ++m_nIdleWorkers;
    }
    --m_nIdleWorkers;
}

// Gives an empty path instead of throwing, because __Serve calls it inside its catch block, from
// where an exception would leave the worker's thread and terminate the process.
std::filesystem::path CPeer::__clDatabaseOf(const stRequest& stCall) const {
    if (!stCall.pstSession || stCall.pstSession->sDatabase.empty()) return {};
    try {
        return xclDatabaseFolder(m_clServer.stGetSettings().clDataDirectory, stCall.pstSession->sDatabase);
    } catch (...) {
        return {};
    }
}

// Runs the handler and builds the reply in the layout of the function's row. An exception, also
// for an unknown function or a session not yet validated, becomes an error reply in that same
// layout, and the connection goes on.
void CPeer::__Serve(stRequest& stCall) {
    const int16_t nFunction = stCall.stHeader.nFunction;
    const stFunctionRow* pstRow = pstFindFunction(nFunction);
    const stFunctionRow stUnserved = stRowOfUnserved(nFunction);
    const stFunctionRow& stShape = pstRow ? *pstRow : stUnserved;
    const eREPLYFORM eForm = stShape.eForm;
    uint32_t dwResult = reply::Error;
    try {
        if (!pstRow) xThrowError(family::ServerLink, nSiteServe, err::ServerLacksFunction, m_clServer.pszGetName());
        if (stCall.pstSession && !stCall.pstSession->bValidated)
            xThrowError(family::ServerLink, nSiteServe, err::ServerLinkFailed, m_sName.c_str());
        dwResult = pstRow->pfnServe(stCall);
    } catch (...) {
        CXError clError = clErrorForClient(clErrorOfCurrentException(family::ServerLink, nSiteServe),
                                           m_clServer.stGetSettings().clDataDirectory, __clDatabaseOf(stCall));
        // Brings the fixed part back to the size that the row gives, whatever the handler had
        // written, and starts the serialised part afresh for the error.
        stCall.abyOut.resize(stShape.nOutBytes);
        stCall.clReply.InitSerialisation();
        stCall.clReply.bSerialiseErreur(&clError, CSerialiseClientServeur::nComToXErrorFlags(m_pclForm.get()));
        dwResult = reply::Error;
    }
    if (eForm == eREPLYFORM::None) return;

    stCall.clReply.bTermineSerialisation();
    // Has no buffer and only measures: the reply is sized from it before a second writer fills in
    // the same fields.
    CFieldWriter clMeasure;
    std::vector<uint8_t> abyReply = std::move(stCall.abyOut);
    if (eForm == eREPLYFORM::Byte) {
        abyReply.push_back(static_cast<uint8_t>(dwResult));
    } else if (eForm == eREPLYFORM::StatusFirst) {
        clMeasure.Put(&stCall.clReply);
        std::vector<uint8_t> abyStatus(4);
        StoreLE<uint32_t>(abyStatus.data(), dwResult);
        abyReply.insert(abyReply.begin(), abyStatus.begin(), abyStatus.end());
        const size_t nAt = abyReply.size();
        abyReply.resize(nAt + clMeasure.llGetSize());
        CFieldWriter(abyReply.data() + nAt).Put(&stCall.clReply);
    } else {
        clMeasure.Put(&stCall.clReply);
        const size_t nAt = abyReply.size();
        // With 8 fixed bytes and a serialised part of 20, WordResult gives 8 + 20 + 4 = 32 bytes
        // and the shorter form 29, the result coming last.
        abyReply.resize(nAt + clMeasure.llGetSize() + (eForm == eREPLYFORM::WordResult ? 4 : 1));
        CFieldWriter clWriter(abyReply.data() + nAt);
        clWriter.Put(&stCall.clReply);
        if (eForm == eREPLYFORM::WordResult)
            clWriter.Put(dwResult);
        else
            clWriter.Put(static_cast<int8_t>(dwResult));
    }
    try {
        __Send(frame::Reply, stCall.stHeader.byCallNumber, stCall.pstSession.get(), abyReply);
    } catch (...) {
        // The reader sees the same failure, and ends the connection.
    }
}
