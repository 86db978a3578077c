// The calls of a server that move blocks of memos, of libraries and of copied files through what the client lent it.
#include <algorithm>

#include "client/Handles.h"
#include "client/SerializeRPC.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"
#include "native/NAVXConnection.h"
#include "storage/Memo.h"

namespace {

/// Fails the call unless the number is that of an object lent for this purpose to this connection.
void xCheckLent(const stServerCall& stCall, const CHandleUseBase& clUse) {
    if (!clUse) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
}

/// The bytes from the offset on, as many as one block may hold; none from the end on.
void GiveBlock(stServerCall& stCall, const uint8_t* pbyData, uint32_t dwSize, uint32_t dwOffset, uint32_t dwLimit) {
    const uint32_t dwCount = dwOffset < dwSize ? std::min(dwSize - dwOffset, dwLimit) : 0;
    stCall.clData.CopyBuffer(dwCount ? pbyData + dwOffset : nullptr, dwCount);
}

uint32_t dwAddBlock(stServerCall& stCall, stHandleKind<CMemo> stKind) {
    const auto dwMemo = stCall.clRequest.Read<uint32_t>();
    const auto dwTotal = stCall.clRequest.Read<uint32_t>();
    const auto dwOffset = stCall.clRequest.Read<uint32_t>();
    const auto abyBlock = stCall.clRequest.xabyBlock();
    const CHandleUse<CMemo> clMemo(stKind, &stCall.clClient, dwMemo);
    xCheckLent(stCall, clMemo);
    if (uint64_t{dwOffset} + abyBlock.size() > dwTotal) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
    clMemo->AddBlock(dwTotal, dwOffset, static_cast<uint32_t>(abyBlock.size()), abyBlock.data());
    return reply::Done;
}

}  // namespace

uint32_t Wrapper_dwGetBlockFromOtherServer(stServerCall& stCall) {
    const auto dwCopy = stCall.clRequest.Read<uint32_t>();
    const auto dwSource = stCall.clRequest.Read<uint32_t>();
    const auto oOffset = stCall.clRequest.Read<int64_t>();
    const auto dwSize = stCall.clRequest.Read<uint32_t>();
    const CHandleUse<CNAVXConnection> clSource(handle::SourceSession, &stCall.clClient, dwSource);
    xCheckLent(stCall, clSource);
    return clSource->pclGetVXClient()->dwVCopieFichierServeurSrcGetBlock(clSource.get(), dwCopy, dwSize, oOffset,
                                                                         &stCall.clData, &stCall.clReply);
}

uint32_t Wrapper_dwAddBlockToMemo(stServerCall& stCall) {
    return dwAddBlock(stCall, handle::MemoToReceive);
}

uint32_t Wrapper_dwAddBlockToMemoSnapShot(stServerCall& stCall) {
    return dwAddBlock(stCall, handle::ResultSetMemo);
}

uint32_t Wrapper_dwGetMemoBlock(stServerCall& stCall) {
    const auto dwMemo = stCall.clRequest.Read<uint32_t>();
    const auto dwOffset = stCall.clRequest.Read<uint32_t>();
    const CHandleUse<CMemo> clMemo(handle::MemoToSend, &stCall.clClient, dwMemo);
    xCheckLent(stCall, clMemo);
    const uint32_t dwSize = clMemo->xdwGetSize();
    GiveBlock(stCall, clMemo->xpbyGetBuf(), dwSize, dwOffset, stCall.clClient.dwGetTrameMaxSize());
    return reply::Done;
}

uint32_t Wrapper_dwGetRZLBlock(stServerCall& stCall) {
    const auto dwLibrary = stCall.clRequest.Read<uint32_t>();
    const auto dwOffset = stCall.clRequest.Read<uint32_t>();
    const CHandleUse<const CSimpleBuffer> clLibrary(handle::Library, &stCall.clClient, dwLibrary);
    xCheckLent(stCall, clLibrary);
    GiveBlock(stCall, clLibrary->pGetConstBuffer(), clLibrary->dwLng(), dwOffset, stCall.clClient.dwGetBlockMaxSize());
    return reply::Answer;
}
