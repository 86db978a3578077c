/*
 * Carries out one remote call: it sends the request under a reserved number, sleeps until the
 * receive thread answers, and gives a reader over the reply. The function's entry in Functions.def
 * decides how to wait and which operation name an error carries. The reply is read in place, and
 * the receive thread is held until the destructor acknowledges it, so this object must outlive the
 * readers it gives.
 */
#include "client/RemoteCall.h"

#include "base/Scope.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/XError.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClientLink.h"
#include "native/NAVXConnection.h"
#include "values/KLBIN.h"

namespace {

enum class eWAIT {
    Plain,
    Pumping,
    Closing,  ///< plain, but not even sent on a broken link
    NoReply,
};

struct stFunction {
    const char* pszOperation = "";
    eWAIT eWait = eWAIT::Plain;
};

stFunction stDescribe(eFUNCTION eFunction) {
    switch (eFunction) {
// Each entry of the table becomes one case that returns its operation and its way of waiting; the
// number is not used here.
#define FUNCTION(number, name, operation, wait) \
    case eFUNCTION::name:                       \
        return {operation, eWAIT::wait};
#include "client/Functions.def"
#undef FUNCTION
    }
    // Reached for a value outside the table: a plain wait and an empty operation name.
    return {};
}

}  // namespace

CRemoteCall::CRemoteCall(CVXClient* pclClient, eFUNCTION eFunction, const CNAVXConnection* pclSession)
    : m_clClient(*pclClient), m_eFunction(eFunction), m_pclSession(pclSession) {}

CRemoteCall::~CRemoteCall() {
    // Null when nothing was answered, and also after an error, which xLanceErrorAndSignalAck has
    // already acknowledged.
    if (m_pclAnswered) m_pclAnswered->SignalAck();
}

const char* CRemoteCall::__pszSessionName() const {
    return m_pclSession ? m_pclSession->pszGetSourceName() : nullptr;
}

void CRemoteCall::__xExchange(uint32_t dwBodyLength) {
    const auto [pszOperation, eWait] = stDescribe(m_eFunction);
    // Sent with call number 0, which the pool never gives out, so no signal is reserved.
    if (eWait == eWAIT::NoReply) return __xSend(dwBodyLength, 0, pszOperation);
    m_bSkipped = eWait == eWAIT::Closing && m_clClient.bIsBroken();
    if (m_bSkipped) return;

    CMultiSignal& clPendingCalls = m_clClient.m_pstLink->clPendingCalls;
    CSignal* pclSignal = clPendingCalls.ReserveSignal(m_eFunction, &m_clClient);
    ScopeFail clUnreserve([&] { clPendingCalls.UnreserveSignal(pclSignal); });
    __xSend(dwBodyLength, pclSignal->byGetCallNumber(), pszOperation);
    // Once sent, the call is ended by the receive thread. Without this, an error thrown below
    // would release a signal that is already acknowledged.
    clUnreserve.Dismiss();

    if (eWait == eWAIT::Pumping ? pclSignal->WaitSignalAndPeekMessage() : pclSignal->WaitSignal())
        pclSignal->xLanceErrorAndSignalAck(__pszSessionName());
    m_pclAnswered = pclSignal;
}

void CRemoteCall::__xSend(uint32_t dwBodyLength, uint8_t byCallNumber, const char* pszOperation) {
    CVXSocket& clSocket = m_clClient.m_pstLink->clSocket;
    try {
        stSessionCoding stCoding;
        const bool bInSession = bIsSessionLevel(m_eFunction);
        // A session that the client no longer knows counts as a closed connection. Functions
        // outside a session keep the default coding and are sent with none.
        if (bInSession && !m_clClient.__bFindSession(m_pclSession, &stCoding)) throw clSocket.clMakeClosedError();
        const stFrameHeader stHeader{static_cast<int16_t>(m_eFunction), frame::HeaderSize + dwBodyLength, byCallNumber,
                                     stCoding.dwSessionId};
        clSocket.xCompressCryptSendWithTimeout(&m_clRequest, stHeader, bInSession ? &stCoding : nullptr,
                                               __pszSessionName());
    } catch (CXError& clError) {
        // An error that leaves the socket open fails this call alone.
        if (!clSocket.bIsOpen()) m_clClient.SetBroken();
        clError.AddDebugMessageNoFormat(pszOperation);
        throw;
    }
}

CFieldReader CRemoteCall::clGetReply() const {
    return {m_pclAnswered ? m_pclAnswered->abyGetReply() : Block(), m_clClient.pzGetServerAddrPort()};
}

CHeapPtr<char> CRemoteCall::s_Take(CFieldReader& clReader, char**) {
    // Copied, as the text lies in the reply and is lost at the acknowledgement. A null text stays
    // null.
    const char* pszText = clReader.xpszText();
    return CHeapPtr<char>(pszText ? STR_xpszCreate(pszText) : nullptr);
}

void CRemoteCall::s_Store(Block abyBlock, CSimpleBuffer* pclOut) {
    pclOut->CopyBuffer(abyBlock.data(), static_cast<uint32_t>(abyBlock.size()));
}

void CRemoteCall::s_Store(Block abyBlock, CKLBIN* pclOut) {
    // The assignment reports failure by its result, which is turned into an exception here.
    if (result::bFailed(pclOut->nAssign(abyBlock.data(), static_cast<uint32_t>(abyBlock.size()))))
        throw CXExceptionMemory();
}

void CRemoteCall::s_Store(Block abyBlock, CSerialiseClientServeur* pclOut) {
    pclOut->SetContent(abyBlock.data(), static_cast<uint32_t>(abyBlock.size()));
}
