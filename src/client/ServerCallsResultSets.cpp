// The calls of a server that fill the result sets it computes, and the one that asks where a page of the client stands.
#include <cstring>

#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/XMalloc.h"
#include "client/Handles.h"
#include "client/SerializeRPC.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "clientcache/SnapShotVXClient.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "storage/Memo.h"
#include "storage/VXError.h"

namespace {

/// What a page's part 1 holds before its number: the count of its records and whether more pages follow.
constexpr uint32_t PageHeadSkipped = 9;

/// The result set of that identifier on this connection, while the cache manager's lock of result sets is held.
class CResultSetInUse {
public:
    // Members are initialised in the order of their declaration, so the lock is taken before the
    // search. Callers test gpclCacheManager first, as both initialisers dereference it. The search
    // takes the client as well as the identifier.
    CResultSetInUse(const stServerCall& stCall, uint32_t dwId)
        : m_clSection(gpclCacheManager->clGetResultSetLock()),
          m_pclResultSet(gpclCacheManager->pclGetSnapShotVXClient(&stCall.clClient, dwId)) {}

    // Null when the search found nothing: test the object as a bool before the first use.
    CSnapShotVXClient* operator->() const { return m_pclResultSet; }
    explicit operator bool() const { return m_pclResultSet != nullptr; }

private:
    // Must stay declared before the pointer: the other way round, the search would run before the
    // lock is held. The lock lasts as long as the object, so a handler's work on the result set
    // stays under it.
    const CCriticalScope<CCriticalSection> m_clSection;
    CSnapShotVXClient* const m_pclResultSet;
};

}  // namespace

// Decodes just enough of the page to place it in its order. The records are decoded later, when
// CTrameSorter::bProcess reaches the page and calls FillSerial.
uint32_t Wrapper_AddPageToSnapShot(stServerCall& stCall) {
    const auto dwId = stCall.clRequest.Read<uint32_t>();
    const auto abyBody = stCall.clRequest.xabyBlock();
    const char* pszPeer = stCall.clClient.pzGetServerAddrPort();
    if (!gpclCacheManager) return reply::Done;
    // Held until the return, so the result set is still looked after by this lock while the sorter
    // takes the page.
    CResultSetInUse clResultSet(stCall, dwId);
    // A page of a result set that has ended is dropped.
    if (!clResultSet) return reply::Done;
    uint32_t dwPage = 0;
    uint8_t byExecution = 0;
    try {
        CSerialiseClientServeur clBody;
        clBody.SetContent(abyBody.data(), static_cast<uint32_t>(abyBody.size()));
        // Parts are numbered from 0, so reading part 1 needs a total of at least 2. The error
        // thrown here is caught below and becomes the filling error of the result set.
        if (!clBody.bDeserialisation() || clBody.nGetNbPartieTotal() < 2) xThrowInvalidMessage(pszPeer);
        CRZBuffer& clHead = *clBody.pclGetRZBufferPartie(1, true);
        // After these 9 bytes the page number takes offsets 9 to 12 and the execution number
        // offset 13.
        clHead.xpbyTake(PageHeadSkipped);
        dwPage = clHead.Read<uint32_t>();
        byExecution = clHead.Read<uint8_t>();
    } catch (const CXError& clError) {
        // A page that does not decode ends the fill with that error.
        CXError clFailure(clError);
        clResultSet->SetErrorDuringThreadFilling(&clFailure);
        return reply::Done;
    }
    // The sorter keeps the request as it came: the identifier, then the body as a block.
    const uint32_t dwSize = static_cast<uint32_t>(2 * sizeof(uint32_t) + abyBody.size());
    // Eight bytes come before the body: with a body of 100 bytes, dwSize is 108, the length is at
    // offset 4 and the body at offset 8. FillSerial relies on this layout and refuses a length
    // above dwSize - 8.
    CHeapPtr<uint8_t> pbyData(static_cast<uint8_t*>(XXMALLOC_pNew_(dwSize)));
    StoreLE<uint32_t>(pbyData.get(), dwId);
    StoreLE<uint32_t>(pbyData.get() + sizeof(uint32_t), static_cast<uint32_t>(abyBody.size()));
    // memcpy must not get a null pointer, even for zero bytes.
    if (!abyBody.empty()) std::memcpy(pbyData.get() + 2 * sizeof(uint32_t), abyBody.data(), abyBody.size());
    // The buffer now belongs to the sorter, which drops it when the execution is not the current
    // one or the page has already been applied or queued.
    clResultSet->clGetSorter().Add(dwPage, byExecution, std::move(pbyData), dwSize);
    return reply::Done;
}

// Unlike a page that does not decode, a malformed message here throws out of the handler, as there
// is no decoded error to store. Decoding comes before the lock, which is then held for the store
// alone.
uint32_t Wrapper_ErrorDuringThreadFilling(stServerCall& stCall) {
    const auto dwId = stCall.clRequest.Read<uint32_t>();
    CSerialiseClientServeur clBody;
    stCall.clRequest.xReadBody(&clBody);
    const char* pszPeer = stCall.clClient.pzGetServerAddrPort();
    if (!clBody.bDeserialisation() || clBody.nGetNbPartieTotal() < 1) xThrowInvalidMessage(pszPeer);
    CXError clError;
    if (!CSerializeRPC::bDeserializeErreur(clBody.pclGetRZBufferPartie(0, true), &clError,
                                           CSerialiseClientServeur::nComToXErrorFlags(&stCall.clClient)))
        xThrowInvalidMessage(pszPeer);
    if (!gpclCacheManager) return reply::Done;
    CResultSetInUse clResultSet(stCall, dwId);
    if (clResultSet) clResultSet->SetErrorDuringThreadFilling(&clError);
    return reply::Done;
}

// The request's body is read straight into clReply, and pclAddRecordMemoForPage gets that same
// object along with dwOutput.
uint32_t Wrapper_dwCreateMemoForSnapShot(stServerCall& stCall) {
    const auto dwId = stCall.clRequest.Read<uint32_t>();
    const auto dwRecord = stCall.clRequest.Read<uint32_t>();
    const auto nMemo = stCall.clRequest.Read<uint32_t>();
    const auto dwTotal = stCall.clRequest.Read<uint32_t>();
    const auto abyBlock = stCall.clRequest.xabyBlock();
    stCall.clRequest.xReadBody(&stCall.clReply);
    const char* pszPeer = stCall.clClient.pzGetServerAddrPort();
    // The first block may be shorter than the memo but not longer: with a total of 5000, 1000
    // bytes pass and 5001 are refused. A missing cache manager is an error here, whereas the two
    // calls above answer Done.
    if (abyBlock.size() > dwTotal || !gpclCacheManager) xThrowInvalidMessage(pszPeer);
    CResultSetInUse clResultSet(stCall, dwId);
    if (!clResultSet) xThrowInvalidMessage(pszPeer);
    CMemo* pclMemo = clResultSet->pclAddRecordMemoForPage(dwRecord, nMemo, &stCall.clReply, &stCall.dwOutput);
    pclMemo->AddBlock(dwTotal, 0, static_cast<uint32_t>(abyBlock.size()), abyBlock.data());
    return reply::Done;
}

// Answers with two parts in a fixed order: part 0 is the page's identifier, part 1 its current
// position. Every missing link from the handle to the page is reported as an invalid message,
// before the reply is started.
uint32_t Wrapper_GetPageIdAndCurrentPosition(stServerCall& stCall) {
    const auto dwAccess = stCall.clRequest.Read<uint32_t>();
    const char* pszItem = stCall.clRequest.xpszText();
    const char* pszPeer = stCall.clClient.pzGetServerAddrPort();
    const CHandleUse<CDataAccess> clAccess(handle::DataAccess, &stCall.clClient, dwAccess);
    if (!clAccess || !pszItem) xThrowInvalidMessage(pszPeer);
    CItemData* pclItem = clAccess->pclGetItemData(pszItem);
    if (!pclItem || !pclItem->pclGetLastItem()) xThrowInvalidMessage(pszPeer);
    CCachePage* pclPage = pclItem->pclGetLastItem()->xpclGetCachePage(true);
    if (!pclPage) xThrowInvalidMessage(pszPeer);
    stCall.clReply.InitSerialisation();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << pclPage->dwGetId(); });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { pclPage->SerializeCurrentPosition(&clPart); });
    stCall.clReply.bTermineSerialisation();
    return reply::Done;
}
