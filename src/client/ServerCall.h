// The calls that a server makes on the client, as the function that serves one sees them.
#pragma once

#include "base/SimpleBuffer.h"
#include "client/FrameFields.h"
#include "client/SerialiseClientServeur.h"

class CBufferCom;

struct stServerCall {
    /// Lasts until the function returns.
    CVXClient& clClient;
    /// The worker's buffer, which holds the request; a function may take it over.
    CBufferCom& clBuffer;
    CFieldReader clRequest;

    // What the reply carries beside the result, as far as the function's shape has room for it.
    uint32_t dwOutput = 0;
    CSimpleBuffer clData{};
    CSerialiseClientServeur clReply{};
};

// Each decodes its request, does the work and returns a reply:: value. They run on the workers of CComThreadPool,
// which turns whatever they throw into a failed reply.

uint32_t Wrapper_NotificationFromServer(stServerCall& stCall);
uint32_t Wrapper_AddPageToSnapShot(stServerCall& stCall);
uint32_t Wrapper_GetPageIdAndCurrentPosition(stServerCall& stCall);
uint32_t Wrapper_dwGetVXSessionId(stServerCall& stCall);
uint32_t Wrapper_dwGetTableDesc(stServerCall& stCall);
uint32_t Wrapper_bTableNameExists(stServerCall& stCall);
uint32_t Wrapper_ErrorDuringThreadFilling(stServerCall& stCall);
uint32_t Wrapper_dwGetContextInitialState(stServerCall& stCall);
uint32_t Wrapper_dwGetDBNamePhysicalName(stServerCall& stCall);
/// For all four gauge functions: no gauge is drawn on this platform.
uint32_t Wrapper_GaugeRefresh(stServerCall& stCall);
uint32_t Wrapper_ActionClient(stServerCall& stCall);
uint32_t Wrapper_StopServerNotifAsync(stServerCall& stCall);
uint32_t Wrapper_dwGetBlock(stServerCall& stCall);
uint32_t Wrapper_dwWriteBlock(stServerCall& stCall);
uint32_t Wrapper_dwGetBlockFromOtherServer(stServerCall& stCall);
uint32_t Wrapper_dwAddBlockToMemo(stServerCall& stCall);
uint32_t Wrapper_dwGetMemoBlock(stServerCall& stCall);
uint32_t Wrapper_dwCreateMemoForSnapShot(stServerCall& stCall);
uint32_t Wrapper_dwAddBlockToMemoSnapShot(stServerCall& stCall);
uint32_t Wrapper_dwStopServerNotif(stServerCall& stCall);
uint32_t Wrapper_dwMakeTableDescriptionArray(stServerCall& stCall);
uint32_t Wrapper_dwGetPasswordList(stServerCall& stCall);
uint32_t Wrapper_dwGetCachePageLimit(stServerCall& stCall);
uint32_t Wrapper_dwAddLogBlock(stServerCall& stCall);
uint32_t Wrapper_dwGetRZLBlock(stServerCall& stCall);
uint32_t Wrapper_dwSendRZLBlock(stServerCall& stCall);
/// With and without an answer.
uint32_t Wrapper_bTransfertVMCommand(stServerCall& stCall);
