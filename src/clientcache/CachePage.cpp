#include "clientcache/CachePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "access/DataAccess.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/RecordedPositionVXClient.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tables/Table.h"

namespace {

// Page flags of a reply
constexpr uint8_t KindMask = 0x07;
constexpr uint8_t StartReached = 0x08;
constexpr uint8_t EndReached = 0x10;
constexpr uint8_t UnstableWindow = 0x20;
constexpr uint8_t FilterApplied = 0x40;

// Kinds of page
constexpr uint8_t FromStart = 0;
constexpr uint8_t LastPage = 1;
constexpr uint8_t NextPage = 2;
constexpr uint8_t PreviousPage = 3;
constexpr uint8_t FromPosition = 4;

// Line flags of a reply
constexpr uint8_t RecordFollows = 0x01;
constexpr uint8_t PositionFollows = 0x02;
constexpr uint8_t ServerMark = 0x04;

/// What a read option asks of the window beside a move.
constexpr uint32_t NotFromWindow = opt::LockMask;

}  // namespace

CCachePage::CCachePage(CCacheClient* pclOwner, CNAVXConnection* pclSession, CItemData* pclItemData,
                       CCacheEnreg* pclCache)
    : m_pclOwner(pclOwner),
      m_pclItemData(pclItemData),
      m_pclSession(CRef<CNAVXConnection>::Share(pclSession)),
      m_pclCache(CRef<CCacheEnreg>::Share(pclCache)),
      m_dwId(pclOwner->dwGetIdPage()) {
    __ReadSettings();
}

CCachePage::~CCachePage() {
    Empty(true, true);
}

uint32_t CCachePage::dwRelease() {
    uint32_t nLeft;
    {
        const CCriticalScope clRegister(m_pclOwner->clGetRegisterLock());
        nLeft = _dwDecrementRef();
        if (nLeft == 0) m_pclOwner->DeletePage(this);
    }
    if (nLeft == 0) delete this;
    return nLeft;
}

CDataAccess* CCachePage::__pclAccess() const {
    return m_pclItemData->pclGetDataAccess();
}

const char* CCachePage::__pszPeer() const {
    return m_pclSession ? m_pclSession->pszGetSourceName() : nullptr;
}

void CCachePage::__ReadSettings() {
    m_dwPageSize = m_pclItemData->dwGetCachePageSizeManagment();
    m_dwMinimum = m_pclItemData->dwGetCachePageMinManagment();
    m_dwMaximum = m_pclItemData->dwGetCachePageMaxManagment();
}

void CCachePage::__AllocateRing() {
    // The server is told the size as it was set; a size of 0 still leaves room for the record read.
    if (m_astRing.empty()) m_astRing.resize(std::max<uint32_t>(m_dwPageSize, 1));
}

uint32_t CCachePage::__nOffset(uint32_t nEntry) const {
    if (m_nUsed == 0) return 0;
    const uint32_t nOffset = (nEntry + __nCapacity() - m_nFirst) % __nCapacity();
    return nOffset < m_nUsed ? nOffset : m_nUsed;
}

void CCachePage::__ReleaseEntry(stENREG_POSITION& stEntry) {
    if (stEntry.pclRecord) m_pclCache->RecordReleaseRef(std::exchange(stEntry.pclRecord, nullptr));
    stEntry.pclPosition = nullptr;
    stEntry.llRecord = recnum::None;
    stEntry.byFlags = 0;
}

void CCachePage::__EmptyLocked(bool bDropCurrentPosition, bool bFreeArray) {
    const std::lock_guard clRing(m_clRingLock);
    // A browse that ran out past an end still stands on the record from which it tried: that is the place kept.
    if (!bDropCurrentPosition && m_bValid && m_nUsed != 0) {
        stENREG_POSITION& stCurrent = m_astRing[m_nCurrent];
        __ReleaseEntry(m_stKept);
        m_stKept.llRecord = stCurrent.llRecord;
        m_stKept.pclPosition = stCurrent.pclPosition;
        m_stKept.byFlags = static_cast<uint8_t>((stCurrent.byFlags & Marked) | PositionKept);
    } else if (bDropCurrentPosition) {
        __ReleaseEntry(m_stKept);
    }
    for (stENREG_POSITION& stEntry : m_astRing) __ReleaseEntry(stEntry);
    if (bFreeArray) m_astRing.clear();
    m_nCurrent = m_nFirst = m_nLast = m_nUsed = 0;
    m_bValid = m_bOut = false;
}

void CCachePage::Empty(bool bDropCurrentPosition, bool bFreeArray) {
    if (!m_pclCache) return;
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
    __EmptyLocked(bDropCurrentPosition, bFreeArray);
}

// The flag is set before the page's lock is tried: a holder that leaves the page afterwards finds it, and empties the
// page then (__EmptyAfterUse).
void CCachePage::EmptyOrDefer() {
    if (!m_pclCache) return;
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    m_bEmptyDeferred = true;
    if (!m_clLock.bTryEnterCritical()) return;
    const ScopeExit clLeave([&] { m_clLock.LeaveCritical(); });
    if (!m_bAsking) __EmptyIfDeferred();
}

CCriticalSection& CCachePage::__clRecordLock() const {
    return m_pclCache->clGetRecordLock();
}

void CCachePage::__EmptyIfDeferred() {
    if (!m_bEmptyDeferred.exchange(false)) return;
    CRef<CRecordedPosition> pclPosition;
    bool bWithPosition;
    {
        const std::lock_guard clRing(m_clRingLock);
        bWithPosition = std::exchange(m_bDeferredWithPosition, false);
        pclPosition = std::move(m_pclDeferredPosition);
    }
    if (bWithPosition)
        __SetPositionAndEmptyLocked(pclPosition.get());
    else
        __EmptyLocked(false, true);
}

void CCachePage::__EmptyAfterUse() {
    // An outer operation of this thread still uses the page, and comes here when it ends.
    if (!m_bEmptyDeferred || !m_pclCache || m_clLock.nGetDepth() != 0) return;
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
}

void CCachePage::SetPositionAndEmpty(CRecordedPosition* pclPosition) {
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
    __SetPositionAndEmptyLocked(pclPosition);
}

void CCachePage::SetPositionAndEmptyOrDefer(CRecordedPosition* pclPosition) {
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    {
        const std::lock_guard clRing(m_clRingLock);
        m_pclDeferredPosition = CRef<CRecordedPosition>::Share(pclPosition);
        m_bDeferredWithPosition = true;
    }
    m_bEmptyDeferred = true;
    if (!m_clLock.bTryEnterCritical()) return;
    const ScopeExit clLeave([&] { m_clLock.LeaveCritical(); });
    if (!m_bAsking) __EmptyIfDeferred();
}

void CCachePage::__SetPositionAndEmptyLocked(CRecordedPosition* pclPosition) {
    __EmptyLocked(true, true);
    const std::lock_guard clRing(m_clRingLock);
    m_stKept.pclPosition = CRef<CRecordedPosition>::Share(pclPosition);
    m_stKept.llRecord = pclPosition ? pclPosition->llGetRecNum() : recnum::None;
    m_stKept.byFlags = PositionKept;
}

void CCachePage::DeleteRecord(int64_t llRecord) {
    const ScopeExit clAfterUse([this] { __EmptyAfterUse(); });
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
    const std::lock_guard clRing(m_clRingLock);
    for (uint32_t i = 0, n = m_nFirst; i < m_nUsed; ++i, n = __nNext(n)) {
        if (m_astRing[n].llRecord != llRecord) continue;
        if (n == m_nCurrent) {
            // The browse stands on the record deleted: it goes on from that place, which the server still knows from
            // the position kept, to the records on either side.
            __ReleaseEntry(m_stKept);
            m_stKept.llRecord = m_astRing[n].llRecord;
            m_stKept.pclPosition = m_astRing[n].pclPosition;
            m_stKept.byFlags = static_cast<uint8_t>((m_astRing[n].byFlags & Marked) | PositionKept);
            for (stENREG_POSITION& stEntry : m_astRing) __ReleaseEntry(stEntry);
            m_nCurrent = m_nFirst = m_nLast = m_nUsed = 0;
            m_bValid = false;
            return;
        }
        // The entries after it move down by one, so that the window stays in one piece; a current entry among them
        // moves with its record.
        const bool bCurrentMoves = i < __nOffset(m_nCurrent);
        for (uint32_t j = i, m = n; j + 1 < m_nUsed; ++j, m = __nNext(m))
            std::swap(m_astRing[m], m_astRing[__nNext(m)]);
        __ReleaseEntry(m_astRing[m_nLast]);
        if (--m_nUsed == 0) {
            m_bValid = false;
            m_nFirst = m_nLast = m_nCurrent = 0;
        } else {
            m_nLast = __nPrevious(m_nLast);
            if (bCurrentMoves) m_nCurrent = __nPrevious(m_nCurrent);
            if (__nOffset(m_nCurrent) >= m_nUsed) m_nCurrent = m_nLast;
        }
        return;
    }
}

void CCachePage::Unvalidate() {
    const std::lock_guard clRing(m_clRingLock);
    for (stENREG_POSITION& stEntry : m_astRing)
        if (stEntry.pclPosition) stEntry.pclPosition->vUnvalidate();
    if (m_stKept.pclPosition) m_stKept.pclPosition->vUnvalidate();
}

void CCachePage::UpdateInfoCache() {
    Empty(false, true);
    const CCriticalScope clSection(m_clLock);
    __ReadSettings();
}

void CCachePage::ForgetSearchOnAllPosition() {
    const std::lock_guard clRing(m_clRingLock);
    for (stENREG_POSITION& stEntry : m_astRing)
        if (stEntry.pclPosition) stEntry.pclPosition->vForgetSearch();
    if (m_stKept.pclPosition) m_stKept.pclPosition->vForgetSearch();
}

uint32_t CCachePage::nGetCount() {
    const std::lock_guard clRing(m_clRingLock);
    return m_nUsed;
}

std::vector<int64_t> CCachePage::allGetRecordNumbers() {
    const std::lock_guard clRing(m_clRingLock);
    std::vector<int64_t> allRecords;
    for (uint32_t i = 0, n = m_nFirst; i < m_nUsed; ++i, n = __nNext(n)) allRecords.push_back(m_astRing[n].llRecord);
    return allRecords;
}

CRecordedPosition* CCachePage::pclGetCurrentServerPosition() {
    const std::lock_guard clRing(m_clRingLock);
    if (!m_bValid || m_bOut || m_nUsed == 0) return nullptr;
    return m_astRing[m_nCurrent].pclPosition.get();
}

CRecordedPosition* CCachePage::pclGetKeptServerPosition() {
    const std::lock_guard clRing(m_clRingLock);
    return m_stKept.pclPosition.get();
}

void CCachePage::SerializeCurrentPosition(CRZBuffer* pclBuffer) {
    CRecordedPosition* pclPosition = pclGetCurrentServerPosition();
    *pclBuffer << uint8_t{pclPosition != nullptr};
    if (!pclPosition) return;
    CVXClient* pclClient = m_pclSession->pclGetVXClient();
    const uint32_t dwOptions =
        positionopt::ServerOwned | (pclClient->bIsFoncSupported(eFONC_CS{2}) ? positionopt::KeepFilterFlags : 0);
    pclPosition->bSerializeCS(pclBuffer, pclClient, dwOptions);
}

void CCachePage::UpdateCurrentPositionFromRZBuffer(CRZBuffer* pclBuffer) {
    CRef<CRecordedPosition> pclPosition =
        CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
            pclBuffer, m_pclSession->pclGetVXClient(), 0));
    const std::lock_guard clRing(m_clRingLock);
    if (m_bValid && !m_bOut && m_nUsed != 0)
        m_astRing[m_nCurrent].pclPosition = std::move(pclPosition);
    else
        m_stKept.pclPosition = std::move(pclPosition);
}

// ---- The server's question on the edge of the window

CCacheClient::ePAGELIMIT CCachePage::eGetCachePageLimit(ePARSEDIRECTION eDirection, uint32_t nCount,
                                                        CSerialiseClientServeur* pclAnswer) {
    const std::lock_guard clRing(m_clRingLock);
    if (!m_bValid || m_nUsed == 0 || m_astRing.empty()) return CCacheClient::ePAGELIMIT::NotValid;
    const uint32_t nCapacity = __nCapacity();
    const uint32_t nEntry = eDirection == ePARSEDIRECTION::Next ? (m_nLast + nCapacity - nCount % nCapacity) % nCapacity
                                                                : (m_nFirst + nCount) % nCapacity;
    const stENREG_POSITION& stAsked = m_astRing[nEntry];
    if (__nOffset(nEntry) >= m_nUsed || !stAsked.pclRecord) return CCacheClient::ePAGELIMIT::Outside;
    pclAnswer->AddPart([&](CRZBuffer& clPart) {
        clPart << stAsked.llRecord;
        const CItem* pclItem = m_pclItemData->pclGetItem();
        if (!m_pclItemData->bIsKey()) return;
        const uint8_t* pbyKey = stAsked.pclRecord->vxpGetKeyValue(__pclAccess(), pclItem);
        const uint32_t nKeySize = pclItem->nGetKeySize();
        if (pbyKey) clPart.Set(pbyKey, nKeySize);
    });
    return CCacheClient::ePAGELIMIT::Found;
}

bool CCachePage::__bSameKey(const stENREG_POSITION& stFirst, const stENREG_POSITION& stSecond) const {
    if (!stFirst.pclRecord || !stSecond.pclRecord) return false;
    const CItem* pclItem = m_pclItemData->pclGetItem();
    const CLastItem* pclBrowse = m_pclItemData->pclGetLastItem();
    const uint8_t* pbyFirst = stFirst.pclRecord->vxpGetKeyValue(__pclAccess(), pclItem);
    const uint8_t* pbySecond = stSecond.pclRecord->vxpGetKeyValue(__pclAccess(), pclItem);
    if (!pbyFirst || !pbySecond || !pclBrowse) return false;
    return pclBrowse->xnCompare(pbyFirst, pbySecond, pclItem->nGetKeySize()) == 0;
}

// ---- Requests

bool CCachePage::__bFilterApplies(uint32_t dwOptions) const {
    const uint32_t dwRespected = dwOptions & opt::NotLocking ? FilterBackward : FilterForward;
    return (m_dwFlags & FilterActive) || ((m_dwFlags & dwRespected) && (m_dwFlags & FilterForRespect));
}

void CCachePage::__DropStaleWindow(uint32_t dwOptions) {
    if (!m_bValid) return;
    const bool bFilter = __bFilterApplies(dwOptions);
    if (((m_dwFlags & Unstable) && !(dwOptions & opt::Distinct)) || ((m_dwFlags & FilterChanged) && bFilter) ||
        bFilter != static_cast<bool>(m_dwFlags & ReadFiltered))
        __EmptyLocked(false, true);
}

void CCachePage::__xCheckReply(CSerialiseClientServeur& clReply, uint32_t dwResult) const {
    m_pclSession->xdwCheck(dwResult, &clReply);
}

uint32_t CCachePage::__dwGetPage(ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions, bool bWithPosition) {
    CVXClient* pclClient = m_pclSession->pclGetVXClient();
    if (!pclClient) xThrowInvalidMessage(__pszPeer());
    CDataAccess* pclAccess = __pclAccess();
    const uint32_t dwAccess = pclAccess->dwGetDataAccessServer();
    const char* pszItem = m_pclItemData->pszGetName();
    const bool bFilter = __bFilterApplies(dwOptions);
    const auto nOptions = static_cast<int32_t>(dwOptions);
    CSerialiseClientServeur clMessage(0, 10000);
    uint32_t dwResult;

    if (!bWithPosition) {
        dwResult = __dwAskServer([&] {
            return pclClient->dwGetPage(m_pclSession.get(), dwAccess, pszItem, eDirection, llCount, nOptions, bFilter,
                                        m_dwId, m_dwMinimum, m_dwMaximum, m_dwPageSize, -1, 0, &clMessage);
        });
    } else {
        CRef<CRecordedPosition> pclPosition;
        int64_t llFrom;
        {
            const std::lock_guard clRing(m_clRingLock);
            const bool bCurrent = m_bValid && m_nUsed != 0;
            pclPosition = bCurrent ? m_astRing[m_nCurrent].pclPosition : m_stKept.pclPosition;
            llFrom = bCurrent ? m_astRing[m_nCurrent].llRecord : m_stKept.llRecord;
        }
        const int32_t nRestart = m_bValid ? 0 : 1;
        if (!m_bPositionMode || !pclPosition) {
            dwResult = __dwAskServer([&] {
                return pclClient->dwGetPage(m_pclSession.get(), dwAccess, pszItem, eDirection, llCount, nOptions,
                                            bFilter, m_dwId, m_dwMinimum, m_dwMaximum, m_dwPageSize, llFrom, nRestart,
                                            &clMessage);
            });
        } else {
            __SerializePositionPart(clMessage, pclPosition.get());
            dwResult = __dwAskServer([&] {
                return pclClient->dwGetPageKey(m_pclSession.get(), dwAccess, pszItem, eDirection, llCount, nOptions,
                                               bFilter, m_dwId, m_dwMinimum, m_dwMaximum, m_dwPageSize, nRestart,
                                               &clMessage);
            });
        }
    }
    __xCheckReply(clMessage, dwResult);
    return __Deserialise(clMessage, dwResult);
}

uint32_t CCachePage::__Deserialise(CSerialiseClientServeur& clReply, uint32_t /*dwResult*/) {
    const char* pszPeer = __pszPeer();
    clReply.bDeserialisation();
    if (clReply.nGetNbPartieTotal() < 2) xThrowInvalidMessage(pszPeer);
    CRZBuffer& clHead = *clReply.pclGetRZBufferPartie(1, false);
    const auto byPositionMode = clHead.Read<uint8_t>();
    const auto nLines = clHead.Read<uint32_t>();
    const auto byPageFlags = clHead.Read<uint8_t>();
    uint8_t byKind = byPageFlags & KindMask;

    // Every line is decoded before the ring changes, so that a bad one leaves the page as it was.
    CVXClient* pclClient = m_pclSession->pclGetVXClient();
    const CRecord* pclModel = __pclAccess()->pclGetCurrentRecord();
    CRZBuffer& clLines = *clReply.pclGetRZBufferPartie(0, true);
    std::vector<stLine> astLines;
    ScopeExit clDropLines([&] {
        for (stLine& stLine : astLines)
            if (stLine.pclRecord) m_pclCache->RecordReleaseRef(stLine.pclRecord);
    });
    // A line takes at least its flags and its number.
    if (nLines > clLines.dwGetBytesLeft() / 9) xThrowInvalidMessage(pszPeer);
    astLines.reserve(nLines);
    for (uint32_t i = 0; i < nLines; ++i) {
        const auto byFlags = clLines.Read<uint8_t>();
        const auto llRecord = clLines.Read<int64_t>();
        stLine& stLine = astLines.emplace_back(CCachePage::stLine{byFlags, llRecord, nullptr, nullptr});
        if (stLine.byFlags & RecordFollows)
            stLine.pclRecord = m_pclCache->DeserialiseEnreg(stLine.llRecord, &clLines, pclClient, pclModel);
        else
            stLine.pclRecord = m_pclCache->pclGetRecordWithCacheRef(stLine.llRecord);
        if (stLine.byFlags & PositionFollows)
            stLine.pclPosition = CRef<CRecordedPosition>::Share(
                CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(&clLines, pclClient, 0));
    }

    const std::lock_guard clRing(m_clRingLock);
    __AllocateRing();
    const uint32_t nCapacity = __nCapacity();
    if (!m_bValid && byKind == NextPage) byKind = FromStart;
    if (!m_bValid && byKind == PreviousPage) byKind = LastPage;
    // These kinds replace the window, which the reply must not overflow; a kind that is none of them leaves the page
    // empty as well, since what it should hold is unknown.
    const bool bReplaces = byKind == FromStart || byKind == LastPage || byKind == FromPosition;
    if (byKind > FromPosition || (bReplaces && nLines > nCapacity)) {
        for (stENREG_POSITION& stEntry : m_astRing) __ReleaseEntry(stEntry);
        m_nCurrent = m_nFirst = m_nLast = m_nUsed = 0;
        m_bValid = false;
        xThrowInvalidMessage(pszPeer);
    }

    switch (byKind) {
    case FromStart:
    case FromPosition:
    case LastPage:
        m_bStartReached = byPageFlags & StartReached;
        m_bEndReached = byPageFlags & EndReached;
        break;
    case NextPage:
        m_bStartReached = false;
        m_bEndReached = byPageFlags & EndReached;
        break;
    default: m_bStartReached = byPageFlags & StartReached; m_bEndReached = false;
    }
    __SetFlag(Unstable, byPageFlags & UnstableWindow);
    __SetFlag(ReadFiltered, byPageFlags & FilterApplied);
    m_bPositionMode = byPositionMode != 0;

    const auto Store = [&](uint32_t nEntry, stLine& stLine) {
        stENREG_POSITION& stTarget = m_astRing[nEntry];
        __ReleaseEntry(stTarget);
        stTarget.pclRecord = std::exchange(stLine.pclRecord, nullptr);
        stTarget.llRecord = stLine.llRecord;
        stTarget.pclPosition = std::move(stLine.pclPosition);
        stTarget.byFlags =
            static_cast<uint8_t>((stLine.byFlags & ServerMark ? Marked : 0) | (stTarget.pclRecord ? 0 : NumberOnly));
    };
    if (nLines != 0 || bReplaces) {
        switch (byKind) {
        case FromStart:
        case FromPosition:
            for (stENREG_POSITION& stEntry : m_astRing) __ReleaseEntry(stEntry);
            for (uint32_t i = 0; i < nLines; ++i) Store(i, astLines[i]);
            m_nFirst = m_nCurrent = 0;
            m_nUsed = nLines;
            m_nLast = nLines ? nLines - 1 : 0;
            break;
        case LastPage:
            // The nearest record comes first.
            for (stENREG_POSITION& stEntry : m_astRing) __ReleaseEntry(stEntry);
            for (uint32_t i = 0; i < nLines; ++i) Store(nCapacity - 1 - i, astLines[i]);
            m_nLast = m_nCurrent = nCapacity - 1;
            m_nUsed = nLines;
            m_nFirst = nLines ? nCapacity - nLines : m_nLast;
            break;
        case NextPage:
            for (stLine& stLine : astLines) {
                m_nLast = __nNext(m_nLast);
                if (m_nUsed == nCapacity)
                    m_nFirst = __nNext(m_nFirst);
                else
                    ++m_nUsed;
                Store(m_nLast, stLine);
            }
            break;
        default:
            for (stLine& stLine : astLines) {
                m_nFirst = __nPrevious(m_nFirst);
                if (m_nUsed == nCapacity)
                    m_nLast = __nPrevious(m_nLast);
                else
                    ++m_nUsed;
                Store(m_nFirst, stLine);
            }
        }
    }
    if (nLines != 0) {
        __ReleaseEntry(m_stKept);
        m_bValid = true;
        m_dwFlags &= ~FilterChanged;
    }
    if (m_nUsed == 0) m_bValid = false;
    return nLines;
}

// ---- Reads

void CCachePage::__SetOut() {
    m_bOut = true;
    CDataAccess* pclAccess = __pclAccess();
    pclAccess->SetVEnDehors(true);
    pclAccess->SetVTrouve(false);
}

void CCachePage::_xUpdateRecordVTrouveLastItem(uint32_t dwOptions) {
    CDataAccess* pclAccess = __pclAccess();
    if (m_bOut || m_nUsed == 0) return __SetOut();
    // The entry cannot change while this thread holds the page lock; the ring's own lock only keeps the server's
    // questions out while it is read, and is not held across the checks, which may wait.
    CRecord* pclEntryRecord;
    int64_t llRecord;
    bool bMarked;
    {
        const std::lock_guard clRing(m_clRingLock);
        const stENREG_POSITION& stCurrent = m_astRing[m_nCurrent];
        pclEntryRecord = stCurrent.pclRecord;
        llRecord = stCurrent.llRecord;
        bMarked = stCurrent.byFlags & Marked;
    }
    const eLOCKTYPE eLock = eLockTypeFromOptions(dwOptions);
    // A lock of another against reads, announced since the window came, refuses the record as a read by number does;
    // only a read without a lock passes it, as it does on a local file.
    const bool bAgainstReads = eLock != eLOCKTYPE::NoLock;
    const auto xCheckLock = [&] {
        m_pclCache->xCheckLockForOperation(pclAccess, eOPERATION::Browse, llRecord, eLock, bAgainstReads);
        return 0u;
    };
    // A lock found may be one whose release the notifier is about to apply, and the notifier needs the file's record
    // lock for it: the tries wait without that lock and the page's own. Another thread may then empty the page or
    // move its window, which lets go of the entry's record: the read holds that record until it has copied it.
    CRecord* pclHeld = nullptr;
    const ScopeExit clLetGo([&] {
        if (pclHeld) m_pclCache->RecordReleaseRef(pclHeld);
    });
    if (m_pclCache->bHasLockDesc(llRecord)) {
        if (pclEntryRecord) pclHeld = pclEntryRecord = m_pclCache->pclGetRecordWithCacheRef(llRecord);
        __dwAskServer(xCheckLock);
    } else {
        xCheckLock();
    }
    CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    CRecord* pclOriginal = pclAccess->pclGetOriginalRecord();
    if (pclEntryRecord && (dwOptions & opt::ReadRecord)) {
        const uint32_t dwClone = dwCloneOptionsOf(pclEntryRecord);
        if (pclCurrent) pclCurrent->vxClone(pclEntryRecord, dwClone);
        if (pclOriginal && pclOriginal != pclCurrent) pclOriginal->vxClone(pclEntryRecord, dwClone);
    } else {
        if (pclCurrent) pclCurrent->SetRecNum(llRecord);
        if (pclOriginal) pclOriginal->SetRecNum(llRecord);
    }
    if (eLock == eLOCKTYPE::Write || eLock == eLOCKTYPE::ReadWrite) {
        const CContext* pclContext = pclAccess->pclGetContext();
        m_pclCache->xSetRecordLockedLocal(pclAccess, llRecord, wRecordCounterOf(pclEntryRecord), eLock,
                                          CLockDescVXClient::OfContext, pclContext ? pclContext->nGetContextID() : 0);
    }
    pclAccess->SetVEnDehors(false);
    pclAccess->SetVTrouve(m_dwFlags & SearchAnswered ? bMarked : true);
}

void CCachePage::VLitxxx(ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) {
    const ScopeExit clAfterUse([this] { __EmptyAfterUse(); });
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
    CDataAccess* pclAccess = __pclAccess();
    pclAccess->SetVEnDehors(false);
    pclAccess->SetVTrouve(false);

    const bool bFirstOrLast = eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last;
    if (bFirstOrLast) {
        const uint32_t dwRespected = dwOptions & opt::NotLocking ? FilterBackward : FilterForward;
        __SetFlag(dwRespected, dwOptions & opt::KeepFilter);
    }
    __DropStaleWindow(dwOptions);
    if (llCount < 1) llCount = 1;

    if (bFirstOrLast) {
        m_dwFlags &= ~(Unstable | SearchAnswered);
        __EmptyLocked(true, false);
        if (__dwGetPage(eDirection, llCount, dwOptions, false) == 0) return __SetOut();
        m_bOut = false;
        return _xUpdateRecordVTrouveLastItem(dwOptions);
    }

    const bool bForward = eDirection == ePARSEDIRECTION::Next;
    const bool bMove = bForward || eDirection == ePARSEDIRECTION::Previous;
    // A move that found nothing left the current entry where it was, and the next one goes on from there.
    if (bMove && m_bValid && m_nUsed != 0 && !(dwOptions & NotFromWindow)) {
        // A distinct read passes over the records of the key it starts from; the window tells them only by their
        // records, and a move of several distinct keys is left to the server.
        const bool bDistinct = (dwOptions & opt::Distinct) && m_pclItemData->bIsKey();
        const uint32_t nStart = m_nCurrent;
        ScopeFail clRestore([&] {
            if (bDistinct) m_nCurrent = nStart;
        });
        uint32_t nTarget = 0;
        bool bInWindow = false;
        bool bAtEdge = false;
        {
            const std::lock_guard clRing(m_clRingLock);
            uint32_t nOffset = __nOffset(m_nCurrent);
            if (bDistinct) {
                const stENREG_POSITION& stFrom = m_astRing[m_nCurrent];
                for (;;) {
                    const int64_t llNext = bForward ? int64_t{nOffset} + 1 : int64_t{nOffset} - 1;
                    if (llNext < 0 || llNext >= m_nUsed) break;
                    if (!__bSameKey(stFrom, m_astRing[(m_nFirst + llNext) % __nCapacity()])) break;
                    nOffset = static_cast<uint32_t>(llNext);
                }
                // A request goes on from the last record of that key.
                m_nCurrent = (m_nFirst + nOffset) % __nCapacity();
            }
            const int64_t llTarget = bForward ? nOffset + llCount : nOffset - llCount;
            // Without the record it starts from, the window cannot tell which records share its key. A move of
            // several records along an item that only keeps to another item's filter counts the records that the
            // filter leaves out as well, which a filtered window does not hold.
            const bool bKnown = (!bDistinct || (llCount == 1 && m_astRing[m_nCurrent].pclRecord)) &&
                                !(llCount > 1 && (m_dwFlags & ReadFiltered) && !(m_dwFlags & FilterActive));
            if (llTarget >= 0 && llTarget < m_nUsed && bKnown) {
                nTarget = static_cast<uint32_t>((m_nFirst + llTarget) % __nCapacity());
                const stENREG_POSITION& stTarget = m_astRing[nTarget];
                bInWindow = stTarget.pclRecord || (!bDistinct && !(dwOptions & opt::ReadRecord));
            }
            bAtEdge = llCount == 1 && bKnown && (bForward ? nOffset + 1 == m_nUsed : nOffset == 0);
        }
        if (bInWindow) {
            // A record that a lock refuses leaves the browse where it stood.
            const ScopeFail clStay([&] { m_nCurrent = nStart; });
            m_nCurrent = nTarget;
            m_bOut = false;
            return _xUpdateRecordVTrouveLastItem(dwOptions);
        }
        if (bAtEdge) {
            if (bForward ? m_bEndReached : m_bStartReached) return __SetOut();
            // The page that follows goes after the window, which keeps what it holds until the ring is full.
            const uint32_t nLines = __dwGetPage(eDirection, 1, dwOptions, true);
            if (nLines == 0) return __SetOut();
            const std::lock_guard clRing(m_clRingLock);
            if (m_bValid)
                m_nCurrent = bForward ? (m_nLast + __nCapacity() - (nLines - 1) % __nCapacity()) % __nCapacity()
                                      : (m_nFirst + (nLines - 1)) % __nCapacity();
            m_bOut = false;
        } else {
            __EmptyLocked(false, false);
            if (__dwGetPage(eDirection, llCount, dwOptions, true) == 0) return __SetOut();
            m_bOut = false;
        }
        return _xUpdateRecordVTrouveLastItem(dwOptions);
    }

    if (m_bValid) __EmptyLocked(false, false);
    if (__dwGetPage(eDirection, llCount, dwOptions, true) == 0) return __SetOut();
    m_bOut = false;
    _xUpdateRecordVTrouveLastItem(dwOptions);
}

void CCachePage::VPositionne(int32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) {
    const ScopeExit clAfterUse([this] { __EmptyAfterUse(); });
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
    CDataAccess* pclAccess = __pclAccess();
    pclAccess->SetVEnDehors(false);
    pclAccess->SetVTrouve(false);
    if (m_bValid) __EmptyLocked(false, true);
    m_dwFlags &= ~Unstable;

    CSerialiseClientServeur clMessage(0, 10000);
    const uint32_t dwResult = __dwAskServer([&] {
        return m_pclSession->pclGetVXClient()->dwVPositionneAndGetPage(
            m_pclSession.get(), pclAccess->dwGetDataAccessServer(), m_pclItemData->pszGetName(), nPosition, ePrecision,
            dwOptions, __bFilterApplies(dwOptions), m_dwId, m_dwMinimum, m_dwMaximum, m_dwPageSize, -1, 0, &clMessage);
    });
    __xCheckReply(clMessage, dwResult);
    if (__Deserialise(clMessage, dwResult) == 0) return __SetOut();
    {
        const std::lock_guard clRing(m_clRingLock);
        m_nCurrent = m_nFirst;
    }
    m_bOut = false;
    // Positioning reads the record where it lands, as on a local file, whatever the options.
    _xUpdateRecordVTrouveLastItem(dwOptions | opt::ReadRecord);
}

void CCachePage::VRecherche(const void* pKey, uint32_t nKeySize, const void* /*pFullKey*/, uint32_t /*nFullSize*/,
                            uint32_t dwOptions) {
    const ScopeExit clAfterUse([this] { __EmptyAfterUse(); });
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    __EmptyIfDeferred();
    CDataAccess* pclAccess = __pclAccess();
    pclAccess->SetVEnDehors(false);
    pclAccess->SetVTrouve(false);
    m_dwFlags &= ~SearchAnswered;
    const uint32_t dwRespected = dwOptions & opt::NotLocking ? FilterBackward : FilterForward;
    __SetFlag(dwRespected, dwOptions & opt::KeepFilter);
    if (dwOptions & NotFromWindow) __EmptyLocked(false, false);
    __DropStaleWindow(dwOptions);

    // In the window: forward the first record, along the key, whose value is not below the one searched; backward the
    // last whose value is not above it. The page then stands in the search, as a page that the server answers does:
    // every entry that holds the value is marked.
    bool bAnswered = false;
    const bool bForward = dwOptions & opt::Forward;
    if (m_bValid && m_nUsed != 0 && m_pclItemData->bIsKey() && (bForward ? m_bStartReached : m_bEndReached)) {
        const std::lock_guard clRing(m_clRingLock);
        const CItem* pclItem = m_pclItemData->pclGetItem();
        const CLastItem* pclBrowse = m_pclItemData->pclGetLastItem();
        const uint32_t nCompared = std::min(nKeySize, pclItem->nGetKeySize());
        std::vector<uint32_t> anEntries;
        std::vector<int> anOrders;
        for (uint32_t i = 0, n = m_nFirst; i < m_nUsed; ++i, n = __nNext(n)) {
            const stENREG_POSITION& stEntry = m_astRing[n];
            const uint8_t* pbyKey = stEntry.pclRecord ? stEntry.pclRecord->vxpGetKeyValue(pclAccess, pclItem) : nullptr;
            if (!pbyKey) break;
            anEntries.push_back(n);
            // The window is in the server's order of the key, which its collation and direction make.
            anOrders.push_back(pclBrowse ? pclBrowse->xnCompare(pbyKey, pKey, nCompared)
                                         : std::memcmp(pbyKey, pKey, nCompared));
        }
        const size_t nKnown = anEntries.size();
        // An entry without its record leaves the window unknown beyond it.
        const bool bWhole = nKnown == m_nUsed;
        size_t nMatch = nKnown;
        if (bForward) {
            for (size_t i = 0; i < nKnown && nMatch == nKnown; ++i)
                if (anOrders[i] >= 0) nMatch = i;
            // The match must not be the last entry while more may follow it.
            if (nMatch < nKnown && nMatch + 1 == m_nUsed && !m_bEndReached && anOrders[nMatch] != 0) nMatch = nKnown;
        } else if (bWhole) {
            for (size_t i = nKnown; i-- > 0 && nMatch == nKnown;)
                if (anOrders[i] <= 0) nMatch = i;
            // Nor the first entry while more may come before it.
            if (nMatch == 0 && !m_bStartReached && anOrders[0] != 0) nMatch = nKnown;
        }
        if (nMatch < nKnown) {
            for (size_t i = 0; i < nKnown; ++i) {
                uint8_t& byFlags = m_astRing[anEntries[i]].byFlags;
                byFlags = static_cast<uint8_t>(anOrders[i] == 0 ? byFlags | Marked : byFlags & ~Marked);
            }
            m_nCurrent = anEntries[nMatch];
            m_bOut = false;
            m_dwFlags |= SearchAnswered;
            bAnswered = true;
        }
    }
    if (!bAnswered) {
        __EmptyLocked(false, false);
        CSerialiseClientServeur clMessage(0, 10000);
        clMessage.InitSerialisation();
        clMessage.AddPart([&](CRZBuffer& clPart) {
            clPart << nKeySize;
            clPart.Set(pKey, nKeySize);
        });
        clMessage.bTermineSerialisation();
        const uint32_t dwResult = __dwAskServer([&] {
            return m_pclSession->pclGetVXClient()->dwGetPageRecherche(
                m_pclSession.get(), pclAccess->dwGetDataAccessServer(), m_pclItemData->pszGetName(),
                static_cast<int32_t>(dwOptions), __bFilterApplies(dwOptions), m_dwId, 1, 1, m_dwPageSize, &clMessage);
        });
        __xCheckReply(clMessage, dwResult);
        m_bSearchSent = true;
        if (__Deserialise(clMessage, dwResult) == 0) return __SetOut();
        m_dwFlags |= SearchAnswered;
        m_bOut = false;
    }
    // The server locks only a record that holds what is sought: the nearest one, on which a search that finds nothing
    // stands, is not locked, and is not recorded as locked.
    uint32_t dwRead = dwOptions;
    {
        const std::lock_guard clRing(m_clRingLock);
        if (!m_bOut && m_nUsed != 0 && !(m_astRing[m_nCurrent].byFlags & Marked)) dwRead &= ~opt::LockMask;
    }
    _xUpdateRecordVTrouveLastItem(dwRead);
}

// ---- Saved positions

void CCachePage::__SerializePositionPart(CSerialiseClientServeur& clMessage, CRecordedPosition* pclPosition) const {
    CVXClient* pclClient = m_pclSession->pclGetVXClient();
    const uint32_t dwForm =
        positionopt::ServerOwned | (pclClient->bIsFoncSupported(eFONC_CS{2}) ? positionopt::KeepFilterFlags : 0);
    clMessage.InitSerialisation();
    clMessage.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{serial::Value};
        if (!pclPosition->bSerializeCS(&clPart, pclClient, dwForm)) xThrowInvalidMessage(__pszPeer());
    });
    clMessage.bTermineSerialisation();
}

CRef<CRecordedPosition> CCachePage::__xpclStandingPosition() {
    CVXClient* pclClient = m_pclSession->pclGetVXClient();
    if (!pclClient) xThrowInvalidMessage(__pszPeer());
    CRef<CRecordedPosition> pclStanding;
    {
        const std::lock_guard clRing(m_clRingLock);
        // A browse that ran out of the file still stands on the last record that it read, as on a local file; an
        // emptied page stands where its kept position is.
        if (m_bValid && m_nUsed != 0) {
            if (CRecordedPosition* pclCurrent = m_astRing[m_nCurrent].pclPosition.get())
                return CRef<CRecordedPosition>::Share(pclCurrent);
        } else {
            pclStanding = m_stKept.pclPosition;
        }
    }
    const uint32_t dwAccess = __pclAccess()->dwGetDataAccessServer();
    const char* pszItem = m_pclItemData->pszGetName();
    CSerialiseClientServeur clMessage(0, 10000);
    uint32_t dwResult;
    if (pclStanding) {
        __SerializePositionPart(clMessage, pclStanding.get());
        dwResult = __dwAskServer(
            [&] { return pclClient->dwGetUpdatePosition(m_pclSession.get(), dwAccess, pszItem, m_dwId, &clMessage); });
    } else {
        dwResult = __dwAskServer([&] {
            return pclClient->dwGetPositionWhenParsingNotStarted(m_pclSession.get(), dwAccess, pszItem, m_dwId,
                                                                 &clMessage);
        });
    }
    __xCheckReply(clMessage, dwResult);
    clMessage.bDeserialisation();
    if (clMessage.nGetNbPartieTotal() < 1) xThrowInvalidMessage(__pszPeer());
    return CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
        clMessage.pclGetRZBufferPartie(0, true), pclClient, 0));
}

CRecordedPositionVXClient* CCachePage::xpclVSauvePosition(CDataAccessVXClient* pclAccess, uint32_t dwOptions) {
    const ScopeExit clAfterUse([this] { __EmptyAfterUse(); });
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    const CRef<CRecordedPosition> pclServer = __xpclStandingPosition();
    const CLastItem* pclBrowse = m_pclItemData->pclGetLastItem();
    auto pclPosition = std::make_unique<CRecordedPositionVXClient>(pclBrowse ? pclBrowse->nGetValueSize() : 0);
    if (pclBrowse) {
        pclPosition->xInit(pclBrowse, true);
        if (pclBrowse->bActiveFilter()) pclPosition->ActivateFilter();
        // The item keeps the browse's filter values; its browse position does not hold them on a server table.
        pclPosition->SetParsingKeepFilter(m_pclItemData->bParsingKeepFilter(false),
                                          m_pclItemData->bParsingKeepFilter(true));
    }
    pclPosition->SetParsingStarted(m_pclItemData->bParsingStarted());
    pclPosition->SetItemAndDataAccess(m_pclItemData, dwOptions);
    pclPosition->SetRecordedPositionServer(pclServer.get());
    pclPosition->SetDataAccessPosition(pclAccess->bGetVTrouve(), pclAccess->bGetVEnDehors());
    return pclPosition.release();
}

void CCachePage::xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions, bool bSetRecords) {
    if (pclPosition->veGetType() != ePOSITIONTYPE::Server) return;
    auto* pclSaved = static_cast<CRecordedPositionVXClient*>(pclPosition);
    const ScopeExit clAfterUse([this] { __EmptyAfterUse(); });
    const CCriticalScope clRecords(m_pclCache->clGetRecordLock());
    const CCriticalScope clSection(m_clLock);
    CDataAccess* pclAccess = __pclAccess();
    CRecordedPosition* pclServer = pclSaved->pclGetRecordedPositionServer();
    const int64_t llRecord = pclServer ? pclServer->llGetRecNum() : recnum::None;

    // The item's browse takes the saved state, whatever the window can answer.
    if (CLastItem* pclBrowse = m_pclItemData->pclGetLastItem()) pclBrowse->xInit(pclSaved, true);
    if (pclSaved->bParsingStarted()) {
        m_pclItemData->StartParsing(pclSaved->vbParsingKeepFilter(false), pclSaved->vbParsingKeepFilter(true));
        // The pages that follow keep to the filter as the saved browse did.
        __SetFlag(FilterForward, pclSaved->vbParsingKeepFilter(false));
        __SetFlag(FilterBackward, pclSaved->vbParsingKeepFilter(true));
    }

    const auto Finish = [&](bool bStands) {
        if (!bSetRecords) return;
        if (bStands)
            _xUpdateRecordVTrouveLastItem(opt::ReadRecord);
        else
            __SetOut();
        // A return that stands on its record finds it, whatever the access's state was when the position was saved: it
        // may have run out along another item.
        pclAccess->SetVTrouve(bStands);
        pclAccess->SetVEnDehors(!bStands);
    };

    // Nothing to stand on: the next read goes on from the saved position, as the server understands it.
    const auto KeepSavedPlace = [&] {
        __EmptyLocked(true, false);
        {
            const std::lock_guard clRing(m_clRingLock);
            m_stKept.pclPosition = CRef<CRecordedPosition>::Share(pclServer);
            m_stKept.llRecord = llRecord;
            m_stKept.byFlags = PositionKept;
        }
        m_bOut = true;
        Finish(false);
    };
    if (!pclServer || llRecord < 0) return KeepSavedPlace();

    if (m_bValid) {
        const std::lock_guard clRing(m_clRingLock);
        for (uint32_t i = 0, n = m_nFirst; i < m_nUsed; ++i, n = __nNext(n)) {
            if (m_astRing[n].llRecord != llRecord || !m_astRing[n].pclRecord) continue;
            m_nCurrent = n;
            m_bOut = false;
            break;
        }
    }
    // The window answered another browse than a saved search, which the server puts back with the position: only a
    // position saved outside a search is answered from the window.
    const auto* pclServerBrowse = dynamic_cast<const CLastItem*>(pclServer);
    const bool bSavedSearch = pclSaved->bActiveSearch() && pclServerBrowse && pclServerBrowse->bActiveSearch();
    const bool bInWindow =
        !bSavedSearch && m_bValid && !m_bOut && m_nUsed != 0 && m_astRing[m_nCurrent].llRecord == llRecord;
    if (bInWindow && !pclSaved->bActiveSearch()) {
        // The window may have answered a search that the saved browse did not have: its marks and the positions of
        // its lines, which the next page request sends back, are left out of it.
        ForgetSearchOnAllPosition();
        m_dwFlags &= ~SearchAnswered;
    }
    if (!bInWindow) {
        __EmptyLocked(true, false);
        m_dwFlags &= ~(Unstable | SearchAnswered);
        CSerialiseClientServeur clMessage(0, 10000);
        __SerializePositionPart(clMessage, pclServer);
        const uint32_t dwResult = __dwAskServer([&] {
            return m_pclSession->pclGetVXClient()->dwVRetourPosition(
                m_pclSession.get(), pclAccess->dwGetDataAccessServer(), m_pclItemData->pszGetName(), m_dwId,
                static_cast<int32_t>(dwOptions), &clMessage);
        });
        __xCheckReply(clMessage, dwResult);
        const uint32_t nLines = __Deserialise(clMessage, dwResult);
        // The server stands in the saved search again, and marks the lines that hold what it seeks.
        if (bSavedSearch) m_dwFlags |= SearchAnswered;
        bool bStands;
        {
            const std::lock_guard clRing(m_clRingLock);
            m_nCurrent = m_nFirst;
            bStands = nLines != 0 && m_astRing[m_nFirst].llRecord == llRecord;
        }
        // When the saved record is gone, the return of one browse stands on the record that follows it, as on a local
        // file. A return of all the browses at once puts each at its place, between the records on either side: on the
        // record that follows, the next read would pass over that one.
        if (!bStands && !bSetRecords) return KeepSavedPlace();
        if (nLines == 0) {
            m_bOut = true;
            return Finish(false);
        }
    }
    m_bOut = false;
    Finish(true);
}
