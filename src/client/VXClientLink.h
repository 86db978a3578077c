// The parts of a connection that only the transport sees.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "client/BufferCom.h"
#include "client/MultiSignal.h"
#include "client/Notifier.h"
#include "client/SessionCoding.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"

struct CVXClient::stLink {
    struct stSession {
        const CNAVXConnection* pclSession;  ///< only compared
        uint32_t nContext;
        stSessionCoding stCoding;
    };

    explicit stLink(CVXClient* pclClient) : clNotifier(pclClient), clSocket(pclClient) {}

    CNotifier clNotifier;
    CVXSocket clSocket;
    /// The last reply: the receive thread's, lent to the caller that it has woken.
    CBufferCom clReply;
    CMultiSignal clPendingCalls;
    CRZThread clReceiveThread;

    std::mutex clMutex;  ///< guards what follows
    std::vector<stSession> astSessions;
    uint32_t nServerCalls = 0;
    std::condition_variable clServerCallEnded;
};
