#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/CriticalSection.h"
#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "clientcache/CacheClient.h"
#include "storage/Options.h"

class CCacheEnreg;
class CContext;
class CDataAccess;
class CDataAccessVXClient;
class CHashInfoCpyCtx;
class CHashTableBounce;
class CItemData;
class CNAVXConnection;
class CRZBuffer;
class CReconnectInfo;
class CRecord;
class CRecordedPosition;
class CRecordedPositionVXClient;
class CSerialiseClientServeur;
class ICopyContextInfo;

/// The read-ahead window of one browse item of a server data access. The item's browse position holds it.
///
/// The server sends a page of consecutive records along the item, which fills a ring whose capacity is the page
/// size; the reads that follow are answered from the ring until they leave it. A read takes the record lock of the
/// file's cache, then the page lock, and holds both across its request. The ring's entries are also guarded by a short
/// lock of their own, never held across a request, under which the server's questions on the page are answered.
class CCachePage : public CRZUnknown {
public:
    // State flags
    static constexpr uint32_t Unstable = 0x01;
    static constexpr uint32_t ReadFiltered = 0x04;
    static constexpr uint32_t FilterActive = 0x08;
    static constexpr uint32_t FilterChanged = 0x10;
    static constexpr uint32_t FilterForward = 0x20;
    static constexpr uint32_t FilterBackward = 0x40;
    static constexpr uint32_t FilterForRespect = 0x80;
    static constexpr uint32_t SearchAnswered = 0x100;

    /// Takes a reference on the session and on the record cache, and a number from the client cache.
    CCachePage(CCacheClient* pclOwner, CNAVXConnection* pclSession, CItemData* pclItemData, CCacheEnreg* pclCache);
    ~CCachePage() override;
    /// The last release leaves the register first, so that nobody finds a page that is ending.
    uint32_t dwRelease() override;

    /// Reads one record in a direction. `llCount` is the number of records to move by.
    void VLitxxx(ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions);
    /// Positions by proportion along the item, and loads the page there.
    void VPositionne(int32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions);
    /// Searches a key value (or, for an item that is not a key, a value), in the window when it can answer.
    void VRecherche(const void* pKey, uint32_t nKeySize, const void* pFullKey, uint32_t nFullSize, uint32_t dwOptions);

    /// A saved position of where the page stands, which nobody holds yet.
    CRecordedPositionVXClient* xpclVSauvePosition(CDataAccessVXClient* pclAccess, uint32_t dwOptions);
    /// Puts the page and the item's browse back on a saved position of the server kind. With `bSetRecords` the
    /// access also takes the record and its found and out states; a member of a list leaves those to the list.
    void xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions, bool bSetRecords);

    /// The server position of the current entry, or null.
    CRecordedPosition* pclGetCurrentServerPosition();
    /// The server position that an emptied page stands on, or null.
    CRecordedPosition* pclGetKeptServerPosition();
    /// A presence byte, then the current entry's server position.
    void SerializeCurrentPosition(CRZBuffer* pclBuffer);
    void UpdateCurrentPositionFromRZBuffer(CRZBuffer* pclBuffer);
    /// Empties the page and keeps the position as the one it stands on.
    void SetPositionAndEmpty(CRecordedPosition* pclPosition);
    /// The same, deferred as EmptyOrDefer defers.
    void SetPositionAndEmptyOrDefer(CRecordedPosition* pclPosition);
    /// Frees every entry; unless told to drop it, keeps the current entry's position first.
    void Empty(bool bDropCurrentPosition, bool bFreeArray);
    /// Empties the page as Empty(false, true) does, unless another thread holds it or waits for the server on its
    /// behalf: that one may wait there for a record that the caller holds. The page is then emptied when that thread
    /// leaves it.
    void EmptyOrDefer();
    /// Takes the first entry that holds that record out of the window.
    void DeleteRecord(int64_t llRecord);
    /// The record at the edge of the window, for the server.
    CCacheClient::ePAGELIMIT eGetCachePageLimit(ePARSEDIRECTION eDirection, uint32_t nCount,
                                                CSerialiseClientServeur* pclAnswer);

    void Unvalidate();
    /// Takes the cache settings of its item anew, and empties the page.
    void UpdateInfoCache();
    void ForgetSearchOnAllPosition();
    void InvalidateVTrouveFlags() { m_dwFlags &= ~SearchAnswered; }
    void SetFilterActivation(bool bActive) { __SetFlag(FilterActive, bActive); }
    void SetFilterChanged() { m_dwFlags |= FilterChanged; }
    void SetFilterActivationForVrespectFiltre(bool bActive) { __SetFlag(FilterForRespect, bActive); }

    bool bIsValid() const { return m_bValid && !m_bEmptyDeferred; }
    bool bIsOut() const { return m_bOut; }
    uint32_t dwGetId() const { return m_dwId; }
    uint32_t dwGetFlags() const { return m_dwFlags; }
    CItemData* pclGetItemData() const { return m_pclItemData; }
    CNAVXConnection* pclGetNAVXConnection() const { return m_pclSession.get(); }
    CCacheEnreg* pclGetCacheEnreg() const { return m_pclCache.get(); }
    /// The number of records in the window.
    uint32_t nGetCount();
    /// The record numbers of the window, first to last.
    std::vector<int64_t> allGetRecordNumbers();

    /// After a lost link: empties the page, keeping where it stood, and invalidates its positions; a kept position
    /// that the server restores writes its own part.
    void xReconnect(CReconnectInfo* pclInfo);

    /// A copy for the item of another context: empty, standing where this one stands, with no reference yet.
    CCachePage* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                 uint32_t dwOptions);
    void vxCopyContext(CContext* pclContext, CCachePage* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions);
    /// The position that the copy stands on becomes the server's copy of it.
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

private:
    // Entry flags
    static constexpr uint8_t Marked = 0x01;
    static constexpr uint8_t PositionKept = 0x02;
    static constexpr uint8_t NumberOnly = 0x04;

    struct stENREG_POSITION {
        CRecord* pclRecord = nullptr;  ///< a holder of the file's cache; null for a number only
        int64_t llRecord = -1;
        CRef<CRecordedPosition> pclPosition;
        uint8_t byFlags = 0;
    };
    /// One line of a reply, decoded before it enters the ring.
    struct stLine {
        uint8_t byFlags;
        int64_t llRecord;
        CRecord* pclRecord;  ///< a holder, or null
        CRef<CRecordedPosition> pclPosition;
    };

    /// A copy's, for an item value whose settings may not be readable yet: the source's settings are taken.
    CCachePage(const CCachePage& clSource, CNAVXConnection* pclSession, CItemData* pclItemData);

    void __SetFlag(uint32_t dwFlag, bool bSet) { m_dwFlags = bSet ? m_dwFlags | dwFlag : m_dwFlags & ~dwFlag; }
    CDataAccess* __pclAccess() const;
    const char* __pszPeer() const;
    uint32_t __nCapacity() const { return static_cast<uint32_t>(m_astRing.size()); }
    uint32_t __nNext(uint32_t n) const { return (n + 1) % __nCapacity(); }
    uint32_t __nPrevious(uint32_t n) const { return (n + __nCapacity() - 1) % __nCapacity(); }
    /// How far from the first entry; the used count for an entry outside the window.
    uint32_t __nOffset(uint32_t nEntry) const;
    void __ReadSettings();
    void __AllocateRing();
    void __ReleaseEntry(stENREG_POSITION& stEntry);
    void __EmptyLocked(bool bDropCurrentPosition, bool bFreeArray);
    /// Whether both hold records of equal keys along the item, as the server orders it.
    bool __bSameKey(const stENREG_POSITION& stFirst, const stENREG_POSITION& stSecond) const;
    bool __bFilterApplies(uint32_t dwOptions) const;
    void __DropStaleWindow(uint32_t dwOptions);
    /// Asks the server for a page and fills the ring from the reply; returns the number of lines.
    uint32_t __dwGetPage(ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions, bool bWithPosition);
    uint32_t __Deserialise(CSerialiseClientServeur& clReply, uint32_t dwResult);
    void __xCheckReply(CSerialiseClientServeur& clReply, uint32_t dwResult) const;
    void _xUpdateRecordVTrouveLastItem(uint32_t dwOptions);
    void __SetOut();
    /// Under the page's locks: an emptying that was deferred while another thread held the page is made now.
    void __EmptyIfDeferred();
    /// When an operation leaves the page: an emptying that another thread deferred meanwhile.
    void __EmptyAfterUse();
    void __SetPositionAndEmptyLocked(CRecordedPosition* pclPosition);
    CCriticalSection& __clRecordLock() const;
    /// Runs a request to the server, or the tries at a lock, without the file's record lock and the page's own, which
    /// the other threads of the program need meanwhile: one of them may hold what the server waits for, and have to
    /// reach the records before it lets it go; the notifier needs them to apply a release. An emptying asked for
    /// meanwhile is made when the page is left (__EmptyAfterUse), since the answer may be older than the change that
    /// asked for it. Both locks are taken back in their order.
    template <class Call>
    uint32_t __dwAskServer(Call&& fnCall) {
        CCriticalSection& clRecords = __clRecordLock();
        m_bAsking = true;
        const int nPageLevels = m_clLock.nLeaveCritical();
        const int nRecordLevels = clRecords.nLeaveCritical();
        const ScopeExit clBack([&] {
            clRecords.EnterCritical(nRecordLevels);
            m_clLock.EnterCritical(nPageLevels);
            m_bAsking = false;
        });
        return fnCall();
    }
    /// The server position that the page stands on, brought up to date or asked for when it has none.
    CRef<CRecordedPosition> __xpclStandingPosition();
    /// Sends a saved position as the request part of a call.
    void __SerializePositionPart(CSerialiseClientServeur& clMessage, CRecordedPosition* pclPosition) const;

    CCacheClient* const m_pclOwner;
    CCriticalSection m_clLock;
    std::mutex m_clRingLock;
    CItemData* const m_pclItemData;
    std::vector<stENREG_POSITION> m_astRing;
    uint32_t m_nCurrent = 0;
    uint32_t m_nFirst = 0;
    uint32_t m_nLast = 0;
    uint32_t m_nUsed = 0;
    uint32_t m_dwFlags = 0;
    std::atomic<bool> m_bValid = false;          ///< also read without the page lock
    std::atomic<bool> m_bEmptyDeferred = false;  ///< set without the page lock: see EmptyOrDefer
    bool m_bAsking = false;                      ///< under the page lock: a request is under way, see __dwAskServer
    bool m_bDeferredWithPosition = false;        ///< under the ring lock, with the position that the emptying sets
    CRef<CRecordedPosition> m_pclDeferredPosition;
    bool m_bOut = false;
    bool m_bStartReached = false;
    bool m_bEndReached = false;
    bool m_bPositionMode = false;
    bool m_bSearchSent = false;
    stENREG_POSITION m_stKept;
    uint32_t m_dwPageSize = 0;
    uint32_t m_dwMinimum = 0;
    uint32_t m_dwMaximum = 0;
    CRef<CNAVXConnection> m_pclSession;
    CRef<CCacheEnreg> m_pclCache;
    const uint32_t m_dwId;
};
