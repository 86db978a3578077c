// The calls of a server that move blocks of memos, of libraries and of copied files through what the client lent it.
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/DiskFile.h"
#include "base/RZBuffer.h"
#include "base/XStream.h"
#include "client/Handles.h"
#include "client/LogDownLoad.h"
#include "client/SerializeRPC.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"
#include "native/NAVXConnection.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {

/// The user code of a block that a lock keeps from being read.
constexpr uint32_t LockedBlockCode = 71311;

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

namespace {

/// Paths accept either separator.
bool bSamePath(std::string_view svNamed, std::string_view svLent) {
    return std::ranges::equal(svNamed, svLent, [](char cNamed, char cLent) {
        return cNamed == cLent || ((cNamed == '/' || cNamed == '\\') && (cLent == '/' || cLent == '\\'));
    });
}

/// Whether the failed read met a lock, which makes the error one of level 2 with user code 71311.
bool bIsLockError(CXError& clError, const IXStream& iStream, int64_t oOffset, uint32_t dwSize) {
    const uint32_t dwSystem = clError.dwGetSystemErrorCode();
    bool bLocked = dwSystem >= 0x80000000 && dwSystem <= 0x80000002;
    if (dwSystem == 13) {
        bLocked = !iStream.bLock(static_cast<uint64_t>(oOffset), dwSize);
        if (!bLocked) iStream.bUnlock(static_cast<uint64_t>(oOffset), dwSize);
    }
    if (!bLocked) return false;
    clError.SetErrorLevel(eERRORLEVEL::NonFatal);
    clError.SetUserErrorCode(LockedBlockCode);
    return true;
}

}  // namespace

uint32_t Wrapper_dwGetBlock(stServerCall& stCall) {
    const auto dwStream = stCall.clRequest.Read<uint32_t>();
    const auto oOffset = stCall.clRequest.Read<int64_t>();
    const auto dwSize = stCall.clRequest.Read<uint32_t>();
    const CHandleUse<IXStream> clStream(handle::UploadStream, &stCall.clClient, dwStream);
    xCheckLent(stCall, clStream);
    if (oOffset < 0) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());

    // The size comes from the server: room is made for no more than the stream holds from the offset on.
    const auto dwWanted = static_cast<uint32_t>(std::clamp<int64_t>(clStream->xoGetSize() - oOffset, 0, dwSize));
    std::vector<uint8_t> abyRead(dwWanted);
    uint32_t dwRead = 0;
    for (int32_t nAttempt = 1;; ++nAttempt) {
        try {
            clStream->xRead(oOffset, abyRead.data(), dwWanted, &dwRead);
            break;
        } catch (CXError& clError) {
            if (!bIsLockError(clError, *clStream.get(), oOffset, dwSize) || nAttempt >= gpclVXManager->nGetVNbEssais())
                throw;
            WaitBeforeRetryLock();
        }
    }
    CRZBuffer clBlock(eBUFFER_PACKMETHOD::ZLW, dwRead, 0);
    clBlock.Set(abyRead.data(), dwRead);
    clBlock.CodeBuffer();
    stCall.clData.CopyBuffer(clBlock.pbyGetCodedBuffer(), clBlock.dwGetCodedSize());
    return reply::Answer;
}

uint32_t Wrapper_dwWriteBlock(stServerCall& stCall) {
    const auto dwStream = stCall.clRequest.Read<uint32_t>();
    const char* const pszPath = stCall.clRequest.xpszText();
    const auto oOffset = stCall.clRequest.Read<int64_t>();
    const auto dwCreate = stCall.clRequest.Read<uint32_t>();
    const auto abyCoded = stCall.clRequest.xabyBlock();
    const CHandleUse<IXStream> clStream(handle::DownloadStream, &stCall.clClient, dwStream);
    xCheckLent(stCall, clStream);
    // Only the path lent with the stream is written: a server that names another one is refused before anything
    // is created.
    const char* const pszLent = clStream.pszGetPath() ? clStream.pszGetPath() : "";
    if (oOffset < 0 || (pszPath && !bSamePath(pszPath, pszLent)))
        xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());

    CRZBuffer clBlock(eBUFFER_PACKMETHOD::ZLW, static_cast<uint32_t>(abyCoded.size()), 0);
    clBlock.SetCodedData(abyCoded.data(), static_cast<uint32_t>(abyCoded.size()));
    if (!clBlock.bDecode()) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
    if (dwCreate != 0) {
        const std::string strDirectory = std::filesystem::path(clStream.pszGetPath()).parent_path().string();
        CXError clError;
        if (!strDirectory.empty() && !CDiskFile::bCreateDirectory(strDirectory.c_str(), &clError))
            xThrowError(&clError);
        clStream->xOpen(clStream.pszGetPath(), eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    }
    clStream->xWrite(oOffset, clBlock.pbyGetUncodedBuffer(), clBlock.dwGetUncodedSize());
    return reply::Answer;
}

uint32_t Wrapper_dwAddLogBlock(stServerCall& stCall) {
    const auto dwDownload = stCall.clRequest.Read<uint32_t>();
    const auto byArchive = stCall.clRequest.Read<uint8_t>();
    const auto byLast = stCall.clRequest.Read<uint8_t>();
    const auto byEndFilter = stCall.clRequest.Read<uint8_t>();
    const auto abyBlock = stCall.clRequest.xabyBlock();
    const CHandleUse<CLogDownLoad> clDownload(handle::LogDownload, &stCall.clClient, dwDownload);
    xCheckLent(stCall, clDownload);
    clDownload->xAddLogBlock(byArchive != 0, byLast != 0, byEndFilter != 0, static_cast<uint32_t>(abyBlock.size()),
                             abyBlock.data());
    return reply::Done;
}
