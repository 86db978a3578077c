// The calls of a server that concern the connection itself, or the program as a whole.
#include "client/Notifier.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"
#include "clientcache/ActionClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheManager.h"
#include "storage/VXManager.h"

uint32_t Wrapper_NotificationFromServer(stServerCall& stCall) {
    CSerialiseClientServeur clBody;
    stCall.clRequest.xReadBody(&clBody);
    clBody.bDeserialisation();
    stCall.clClient.pclGetNotfier()->Add(clBody.pclGetRZBufferPartie(0, true));
    return reply::Done;
}

uint32_t Wrapper_GaugeRefresh(stServerCall&) {
    return reply::Done;
}

uint32_t Wrapper_ActionClient(stServerCall& stCall) {
    const auto dwCode = stCall.clRequest.Read<uint32_t>();
    CSerialiseClientServeur clBody;
    stCall.clRequest.xReadBody(&clBody);
    gpclVXManager->AddActionClient(new CActionClient(dwCode, &clBody));
    return reply::Done;
}

uint32_t Wrapper_StopServerNotifAsync(stServerCall& stCall) {
    stCall.clClient.OnServerStopped();
    CCacheManager::VXClientSocketError(&stCall.clClient);
    return reply::Done;
}

uint32_t Wrapper_dwStopServerNotif(stServerCall& stCall) {
    stCall.clClient.OnServerStopped();
    return reply::Done;
}

/// A library that a server pushes is never stored.
uint32_t Wrapper_dwSendRZLBlock(stServerCall& stCall) {
    stCall.clRequest.xabyTake(2 * sizeof(uint32_t));
    stCall.clRequest.xabyBlock();
    return reply::Done;
}

uint32_t Wrapper_bTransfertVMCommand(stServerCall& stCall) {
    const auto abyCommand = stCall.clRequest.xabyBlock();
    stCall.clData.CopyBuffer(abyCommand.data(), static_cast<uint32_t>(abyCommand.size()));
    IVMServeurManager* piService = gpclVXManager->xpiGetVMManager();
    if (!piService) return reply::NotDone;
    piService->TraiteBuffer(&stCall.clData);
    return reply::Done;
}

uint32_t Wrapper_dwGetCachePageLimit(stServerCall& stCall) {
    const auto dwPage = stCall.clRequest.Read<uint32_t>();
    const auto eDirection = static_cast<ePARSEDIRECTION>(stCall.clRequest.Read<uint8_t>());
    const auto nCount = stCall.clRequest.Read<uint32_t>();
    CCacheManager* pclManager = gpclCacheManager;
    if (!pclManager) return reply::NotDone;
    stCall.clReply.InitSerialisation();
    const CCacheClient::ePAGELIMIT eAnswer =
        pclManager->pclGetCacheClient()->eGetCachePageLimit(dwPage, eDirection, nCount, &stCall.clReply);
    stCall.clReply.bTermineSerialisation();
    switch (eAnswer) {
    case CCacheClient::ePAGELIMIT::Found: return reply::Answer;
    case CCacheClient::ePAGELIMIT::NotValid: return reply::Done;
    default: return reply::NotDone;
    }
}
