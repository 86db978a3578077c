// Reads on a server table: browses and searches go to the pages of the browse items, reads by number to the record
// cache of the file, and only then to the server.
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "access/StatusTable.h"
#include "base/RZBuffer.h"
#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "clientcache/RecordedPositionVXClient.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tables/TableGeneric.h"
#include "values/Any.h"

namespace {

// Both bits fit in the low 32 bits, because the browse methods cast the option word to uint32_t on
// its way to the page. A bit above 31 would be lost there.
constexpr uint64_t BackwardKeepFilter = 0x80000000;
// Set by xQueryMode_ParseTable. It overrides KeepFilter when a browse starts: StartParsing then
// gets false for both directions.
constexpr uint64_t QueryBrowse = 0x40000000;

// Called before the caller fetches a page or looks into the record cache, so the trimming is over
// when that work begins. Without a cache manager it does nothing.
void LimitCacheSize() {
    if (gpclCacheManager) gpclCacheManager->pclGetCacheClient()->LimitCacheSize();
}

}  // namespace

// Common first step of browses, searches and positionings: it settles the state of the item and
// returns its page, and the caller then has the page do the actual move. pdwOptions goes both
// ways: Distinct may be cleared in it, so the caller must hand the page the changed word and not
// the one it was given.
CCachePage* CDataAccessVXClient::__xpclPrepareBrowse(CItemData* pclItem, ePARSEDIRECTION eDirection,
                                                     uint32_t* pdwOptions) {
    // The access counts as outside the file with nothing found until the page says otherwise, so
    // the throws below also leave it in that state.
    SetVTrouve(false);
    SetVEnDehors(true);
    // The tests below read the options as they came in, whatever is cleared in *pdwOptions
    // afterwards.
    const uint64_t ullOptions = *pdwOptions;
    if (!pclItem->bIsKey() && (ullOptions & opt::Distinct))
        xThrowError(family::ServerAccess, 95003, err::DistinctNeedsKey, pszGetName(), pclItem->pszGetName());

    // Any other direction starts a new browse. Searches and positionings pass First for that
    // reason, though they do not go to the first record.
    const bool bMove = eDirection == ePARSEDIRECTION::Next || eDirection == ePARSEDIRECTION::Previous ||
                       eDirection == ePARSEDIRECTION::Current;
    if (!bMove) {
        m_pclLastParsedItem = pclItem;
        // A new browse drops only this one; m_pclOriginalFilteredItem stays, and the end of this
        // method still compares against it.
        m_pclFilteredItem = nullptr;
        // KeepFilter alone gives StartParsing(true, false), KeepFilter with 0x80000000 gives
        // (false, true), and either of them with 0x40000000 gives (false, false).
        const bool bKeep = ullOptions & opt::KeepFilter;
        const bool bForward = bKeep && !(ullOptions & BackwardKeepFilter) && !(ullOptions & QueryBrowse);
        const bool bBackward = bKeep && (ullOptions & BackwardKeepFilter) && !(ullOptions & QueryBrowse);
        pclItem->StartParsing(bForward, bBackward);
    } else {
        // A move needs a browse begun earlier by StartParsing. The test precedes the assignment
        // below, so a refused move does not change m_pclLastParsedItem.
        if (!pclItem->bParsingStarted())
            xThrowError(family::ServerAccess, 95004, err::BrowseNotStarted, pclItem->pszGetName(), pszGetName());
        m_pclLastParsedItem = pclItem;
        // During a move, Distinct survives only if no unique item is set or if the item browsed is
        // that one. The names are compared without case or accents, so "City" and "CITY" count as
        // the same item.
        if (m_pclUniqueItemQuery &&
            STR_nNullCompare(m_pclUniqueItemQuery->pszGetName(), pclItem->pszGetName(), strmode::IgnoreCaseAndAccents))
            *pdwOptions &= ~opt::Distinct;
    }
    CLastItem* pclLast = pclItem->pclGetLastItem();
    if (pclLast) pclLast->RecordPosition();
    const bool bNewPage = !pclLast->bHasCachePage();
    // This makes the page when there is none, which is why bNewPage is worked out first: after
    // this call the item has a page in either case.
    CCachePage* pclPage = pclLast->xpclGetCachePage(true);
    // A page made after the filter was set respects it on vKeepFilter, as the pages that were there then do; the page
    // of the filtered item carries the filter, as it would had it been there when the filter was set.
    if (bNewPage) {
        const bool bFilter = __bFilterIsActive();
        pclPage->SetFilterActivationForVrespectFiltre(bFilter);
        if (bFilter && pclItem == m_pclOriginalFilteredItem) pclPage->SetFilterActivation(true);
    }
    return pclPage;
}

// Reads along an item: it picks the item, prepares it with __xpclPrepareBrowse and leaves the move
// of llCount to the page.
void CDataAccessVXClient::xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount,
                                   uint64_t ullOptions) {
    // Without a name the browse goes on with the item parsed last, then with the filtered item,
    // and only then with the best one for the table. After a browse on one item, an unnamed Next
    // therefore stays on that item.
    CItemData* pclItem = pszItem && *pszItem   ? xpclGetAndSetLastItemData(pszItem)
                         : m_pclLastParsedItem ? m_pclLastParsedItem
                         : m_pclFilteredItem   ? m_pclFilteredItem
                                               : vpclGetBestParseItem();
    if (!pclItem) xThrowError(family::ServerAccess, 95004, err::BrowseNotStarted, "", pszGetName());
    _SetLastUsedItem(pclItem);
    LimitCacheSize();
    // A local copy, since __xpclPrepareBrowse may clear Distinct in it before the page reads it.
    // Bits above 31 are dropped here.
    auto dwOptions = static_cast<uint32_t>(ullOptions);
    CCachePage* pclPage = __xpclPrepareBrowse(pclItem, eDirection, &dwOptions);
    pclPage->VLitxxx(eDirection, llCount, dwOptions);
}

// Runs a query's browse through the ordinary path, on the key that the query chose.
void CDataAccessVXClient::xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                                                _stSQLOPERATION*, bool) {
    // The mask keeps the low 32 bits before the two flags are added: 0x100000010 becomes 0x10,
    // then 0x40000010 with QueryBrowse, plus NoRefresh.
    const uint64_t ullLow = (ullOptions & 0xFFFFFFFF) | QueryBrowse | opt::NoRefresh;
    xVLitxxx(pszGetQueryParseKey(), eDirection, llCount, ullLow);
}

// The cast works on a copy, so the caller's value stays as it was given. The copy must live until
// the search returns, because the pointer handed on may lie inside it.
void CDataAccessVXClient::xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) {
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    CAny clValue;
    clValue.nCopy(pclValue);
    const void* pValue = nullptr;
    uint32_t nSize = 0;
    pclItem->xGetPtrAndSizeWithCast(&pValue, &nSize, &clValue);
    // The value cast for the item is in the platform's wide characters, as on a local file.
    __xVRecherche(pclItem, pValue, static_cast<int>(nSize), dwOptions, keyconversion::Wide);
}

// Takes the bytes as the caller has them, with no cast to the item's type. They are converted as
// UTF-16, unlike those of the overload above.
void CDataAccessVXClient::xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) {
    __xVRecherche(xpclGetAndSetLastItemData(pszItem), pValue, nSize, dwOptions, keyconversion::UTF16);
}

// Both overloads end here. On a key item the value is first turned into key bytes; on another item
// the caller's bytes are searched as they are. The page receives the same bytes and length for
// both of its value arguments.
void CDataAccessVXClient::__xVRecherche(CItemData* pclItem, const void* pValue, int nSize, uint32_t dwOptions,
                                        int32_t nConversion) {
    LimitCacheSize();
    const CItem* pclDescription = pclItem->pclGetItem();
    const void* pSearched = pValue;
    // A negative size means that the caller does not know it, and the item then works it out from
    // the value.
    uint32_t nSearched = nSize < 0 ? _nGetDataSize(pclItem, pValue) : static_cast<uint32_t>(nSize);
    // Stays null for an item that is not a key. Otherwise it owns the computed key and frees it on
    // return or on a throw, so pSearched must not be kept beyond this call.
    std::unique_ptr<void, decltype(&std::free)> pKey(nullptr, &std::free);
    if (pclItem->bIsKey()) {
        void* pGeneric = nullptr;
        // Goes in as the size of the value and comes back as the length of the generic key.
        uint32_t nGeneric = nSearched;
        CTableGeneric::xCalculateGenericKeyValue(pclDescription, &pGeneric, pValue, &nGeneric,
                                                 pclDescription->wGetKeyType(), 0, m_dwCharset, nConversion);
        pKey.reset(pGeneric);
        pSearched = pGeneric;
        // A generic search compares only the part computed from the value, an exact one the whole
        // key. With a computed length of 3 on a 20-byte key, Generic searches 3 bytes and the
        // exact search 20.
        nSearched = dwOptions & opt::Generic ? nGeneric : pclDescription->nGetKeySize();
    }
    if (CLastItem* pclLast = pclItem->pclGetLastItem()) pclLast->xInitParsing(pSearched, nSearched, false);
    // Distinct is removed before the preparation, which would otherwise refuse a search on an item
    // that is not a key.
    uint32_t dwBrowse = dwOptions & ~opt::Distinct;
    // First makes the search the start of a browse, so a later Next or Previous on this item
    // passes the test for a started one.
    CCachePage* pclPage = __xpclPrepareBrowse(pclItem, ePARSEDIRECTION::First, &dwBrowse);
    pclPage->VRecherche(pSearched, nSearched, pSearched, nSearched, dwBrowse);
}

// Forgets the search in the access, then in the item's page, then on the server.
void CDataAccessVXClient::xVAnnuleRecherche(const char* pszItem) {
    CDataAccess::xVAnnuleRecherche(pszItem);
    CItemData* pclItem = xpclGetItemData(pszItem);
    CLastItem* pclLast = pclItem ? pclItem->pclGetLastItem() : nullptr;
    // The request names the search by the page's number, so an item without a page has nothing to
    // announce. No page is made just for this.
    if (!pclLast || !pclLast->bHasCachePage()) return;
    CCachePage* pclPage = pclLast->xpclGetCachePage(false);
    // The page is cleared before the server is asked; if the request fails, the local search is
    // already gone.
    pclPage->Empty(false, true);
    pclPage->InvalidateVTrouveFlags();
    pclPage->ForgetSearchOnAllPosition();
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(
        __pclClient()->dwVAnnuleRecherche(m_pclSession.get(), m_dwDataAccessServer, pclPage->dwGetId(), &clReply),
        &clReply);
}

// Reads one record by number. The locks known to the record cache are checked first, then the
// cached copy is tried, and the server is asked last.
void CDataAccessVXClient::xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) {
    __xNeedRecords();
    // The number is resolved before any use, so that the lock check, the cache and the server all
    // work on the same record.
    llRecord = _vxllGetRealRecNum(llRecord);
    LimitCacheSize();
    const bool bLock = eLock == eLOCKTYPE::Write || eLock == eLOCKTYPE::ReadWrite;
    // Comes before the cache and the server, so a read refused here leaves the current record as
    // it was.
    m_pclCacheEnreg->xCheckLockForOperation(this, eOPERATION::Browse, llRecord, eLock, true);
    // Only a read that asks nothing of the locks may be answered by the copy that this process holds.
    if (eLock == eLOCKTYPE::NotAsked &&
        m_pclCacheEnreg->bxUpdateRecordFromCache(llRecord, m_pclCurrentRecord.get(), m_pclOriginalRecord.get())) {
        // The cache was handed both records to update, so nothing is left to fetch and the server
        // is not called.
        SetVEnDehors(false);
        SetVTrouve(true);
        return;
    }

    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwVLit(m_pclSession.get(), m_dwDataAccessServer, llRecord,
                                                 static_cast<int32_t>(ullOptions), eLock, bForce, &clReply),
                           &clReply);
    clReply.bDeserialisation();
    // Only bit 0 of this byte tells that the record is outside the file: 0x01 means out, 0x02
    // means in.
    const bool bOut = clReply.pclGetRZBufferPartie(0, true)->Read<uint8_t>() & 1;
    SetVEnDehors(bOut);
    // Set for both outcomes, so after a read by number it is the outside flag that tells whether a
    // record was read. When it is set, the method ends below with both records untouched.
    SetVTrouve(true);
    if (bOut) return;
    auto pclRead = CRef<CRecord>::Share(
        CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(clReply.pclGetRZBufferPartie(1, true), nullptr, 0));
    pclRead->DestroyAllMemo(false);
    // A reply smaller than the current record, in its values or in its null markers, is refused
    // before anything is copied from it.
    if (pclRead->nGetValSize() < m_pclCurrentRecord->nGetValSize() ||
        pclRead->vdwGetNullValuesSize() < m_pclCurrentRecord->vdwGetNullValuesSize())
        xThrowInvalidMessage(__pszDatabase());
    xUpdateCurrentRecord(pclRead.get());
    // The lock is noted locally only once the reply has been accepted, with the counter of the
    // record just received. Only Write and ReadWrite are noted here.
    if (bLock)
        m_pclCacheEnreg->xSetRecordLockedLocal(this, llRecord, wRecordCounterOf(pclRead.get()), eLock,
                                               CLockDescVXClient::OfContext, __nContext());
}

// Both copies take the same contents, so right after a read the current record shows no difference
// from the original one.
void CDataAccessVXClient::xUpdateCurrentRecord(const CRecord* pclRecord) {
    __xNeedRecords();
    const uint32_t dwClone = dwCloneOptionsOf(pclRecord);
    m_pclCurrentRecord->vxClone(pclRecord, dwClone);
    m_pclOriginalRecord->vxClone(pclRecord, dwClone);
}

// Opens a new browse on the item and lets the page place it; a move along the item can follow.
void CDataAccessVXClient::xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision,
                                       uint32_t dwOptions) {
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    uint32_t dwBrowse = dwOptions;
    CCachePage* pclPage = __xpclPrepareBrowse(pclItem, ePARSEDIRECTION::First, &dwBrowse);
    pclPage->VPositionne(static_cast<int32_t>(nPosition), ePrecision, dwBrowse);
}

// Asks the server where the item's browse stands. The result is -1 when there is no page or no
// position to send, 0 when the server gives no answer, and otherwise the number in the reply. An
// item whose browse was never started throws instead.
void CDataAccessVXClient::xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision,
                                             uint32_t dwOptions) {
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    if (!pclItem->bParsingStarted())
        xThrowError(family::ServerAccess, 95008, err::BrowseNotStarted, pclItem->pszGetName(), pszGetName());
    CLastItem* pclLast = pclItem->pclGetLastItem();
    // Asked with false: a page made here would have no position to report.
    CCachePage* pclPage = pclLast ? pclLast->xpclGetCachePage(false) : nullptr;
    CRecordedPosition* pclPosition = pclPage ? pclPage->pclGetCurrentServerPosition() : nullptr;
    if (!pclPosition) {
        *pnPosition = -1;
        return;
    }
    // One object serves both ways: it carries the position out, and after the call it holds the
    // reply.
    CSerialiseClientServeur clMessage(0, 10000);
    clMessage.InitSerialisation();
    clMessage.AddPart([&](CRZBuffer& clPart) { pclPosition->bSerializeCS(&clPart, __pclClient(), m_dwRecordFormat); });
    clMessage.bTermineSerialisation();
    const uint32_t dwResult = m_pclSession->xdwCheck(
        __pclClient()->dwVPositionCourante(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(), ePrecision,
                                           static_cast<int32_t>(dwOptions), &clMessage),
        &clMessage);
    if (dwResult != reply::Answer) {
        *pnPosition = 0;
        return;
    }
    clMessage.bDeserialisation();
    *pnPosition = clMessage.pclGetRZBufferPartie(0, true)->Read<int32_t>();
}

// The count comes from the server at every call, not from the caches. -1 means that it gave no
// answer, which differs from an empty table's 0.
int64_t CDataAccessVXClient::xllVNbEnr(uint32_t dwStates, uint32_t dwOptions) {
    CSerialiseClientServeur clReply(0, 10000);
    const uint32_t dwResult = m_pclSession->xdwCheck(
        __pclClient()->dwllVNbEnr(m_pclSession.get(), m_dwDataAccessServer, dwStates, dwOptions, &clReply), &clReply);
    if (dwResult != reply::Answer) return -1;
    clReply.bDeserialisation();
    return clReply.pclGetRZBufferPartie(0, true)->Read<int64_t>();
}

// xllVNbEnr sends neither an item nor a filter, so a caller must count by browsing when a filter
// is active. That holds for an SQL filter, one on the named item, or one on the item filtered
// originally.
bool CDataAccessVXClient::bNbEnrNeedParse(const char* pszItem) {
    const CCriticalScope clSection(m_clSection);
    if (bActiveISQLFilter()) return true;
    if (pszItem && *pszItem)
        if (const CItemData* pclItem = pclGetItemData(pszItem))
            if (pclItem->pclGetLastItem() && pclItem->pclGetLastItem()->bActiveFilter()) return true;
    // Tested even when another item was named, since this filter bears on the whole access.
    return m_pclOriginalFilteredItem && m_pclOriginalFilteredItem->pclGetLastItem() &&
           m_pclOriginalFilteredItem->pclGetLastItem()->bActiveFilter();
}

// Uses the nearest source that knows the state: the current record in memory, then the record
// cache, then the server. Invalid also stands for no current record and for no answer.
_eVRECORDSTATE CDataAccessVXClient::xeVEtat(int64_t llRecord) {
    if (llRecord == recnum::Current)
        return m_pclCurrentRecord ? m_pclCurrentRecord->eGetState() : _eVRECORDSTATE::Invalid;
    _eVRECORDSTATE eState = _eVRECORDSTATE::Invalid;
    if (m_pclCacheEnreg && m_pclCacheEnreg->bGetRecordState(llRecord, &eState)) return eState;
    CSerialiseClientServeur clReply(0, 10000);
    const uint32_t dwResult = m_pclSession->xdwCheck(
        __pclClient()->dwVEtat(m_pclSession.get(), m_dwDataAccessServer, llRecord, &clReply), &clReply);
    if (dwResult != reply::Answer) return _eVRECORDSTATE::Invalid;
    clReply.bDeserialisation();
    return static_cast<_eVRECORDSTATE>(clReply.pclGetRZBufferPartie(0, true)->Read<uint8_t>());
}

// ---- Item statuses

uint32_t CDataAccessVXClient::dwGetCachePage(const char* pszItem, eSTATUS eStatus) {
    // Null, an empty name and "*" all mean the whole access, whose values are kept in its
    // parameters and not in the items.
    const bool bAll = !pszItem || !*pszItem || std::string_view(pszItem) == "*";
    if (bAll) return static_cast<uint32_t>(pclGetDataAccessParameters()->nGetStatus(eStatus));
    const CItemData* pclItem = xpclGetItemData(pszItem);
    switch (eStatus) {
    case eSTATUS::Cache: return pclItem->dwGetCachePageMinManagment();
    // Cache maps to the item's minimum and CacheHalfPage to its maximum; vxnSetStatus must keep
    // the same pairing.
    case eSTATUS::CacheHalfPage: return pclItem->dwGetCachePageMaxManagment();
    case eSTATUS::CachePageSize: return pclItem->dwGetCachePageSizeManagment();
    default: return 0;
    }
}

// The three cache statuses stay in this process and return the former value. The others go to the
// server first and then to the base class, and return dwValue as it stands after the server call.
int32_t CDataAccessVXClient::vxnSetStatus(const char* pszItem, eSTATUS eStatus, int32_t nValue, bool bNotify) {
    const bool bAll = !pszItem || !*pszItem || std::string_view(pszItem) == "*";
    if (eStatus == eSTATUS::Cache || eStatus == eSTATUS::CacheHalfPage || eStatus == eSTATUS::CachePageSize) {
        // Read before anything is set, or the new value would be returned as the former one.
        const auto nFormer = static_cast<int32_t>(dwGetCachePage(pszItem, eStatus));
        const auto Set = [&](CItemData* pclItem) {
            const auto dwValue = static_cast<uint32_t>(nValue);
            if (eStatus == eSTATUS::Cache) pclItem->dwSetCachePageMinManagment(dwValue);
            if (eStatus == eSTATUS::CacheHalfPage) pclItem->dwSetCachePageMaxManagment(dwValue);
            if (eStatus == eSTATUS::CachePageSize) pclItem->dwSetCachePageSizeManagment(dwValue);
        };
        if (!bAll) {
            Set(xpclGetItemData(pszItem));
            return nFormer;
        }
        // The parameters are set as well as the items, since dwGetCachePage reads them for "*".
        // Values set for single items are overwritten: items at 10 and 20 both end at 30 when "*"
        // is given 30.
        pclGetDataAccessParameters()->xnSetStatus("*", eStatus, nValue, true);
        for (uint32_t i = 0; i < nGetNumItemData(); ++i) Set(pclGetNItemData(i));
        return nFormer;
    }

    // A null or empty name falls back on the item used last, while "*" is sent as it is.
    const CItemData* pclNamed = pszItem && *pszItem ? nullptr : pclGetLastUsedItem();
    const char* pszSent = pclNamed ? pclNamed->pszGetName() : pszItem;
    auto dwValue = static_cast<uint32_t>(nValue);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwSetStatus(m_pclSession.get(), m_dwDataAccessServer, pszSent,
                                                      static_cast<uint8_t>(eStatus), dwValue, &clReply),
                           &clReply);
    // Reached once the server call has passed its check. The base class gets the name as the
    // caller gave it, not the one sent.
    CDataAccess::vxnSetStatus(pszItem, eStatus, nValue, bNotify);
    return static_cast<int32_t>(dwValue);
}

void CDataAccessVXClient::vxTableVirtualMove(const char* pszItem, int64_t* pllCount, uint32_t dwMode,
                                             CRecordedPosition*) {
    // The count is taken out and zeroed at once, so every exit without an answer reports a move of
    // 0: a request for 50 that gets no answer leaves 0, not 50.
    const int64_t llCount = std::exchange(*pllCount, 0);
    CItemData* pclItem = xpclGetItemData(pszItem);
    CSerialiseClientServeur clMessage(0, 10000);
    clMessage.InitSerialisation();
    if (dwMode == 1) {
        // The move starts from where the item's page stands.
        CLastItem* pclLast = pclItem->pclGetLastItem();
        CCachePage* pclPage = pclLast ? pclLast->xpclGetCachePage(false) : nullptr;
        CRecordedPosition* pclPosition = pclPage ? pclPage->pclGetCurrentServerPosition() : nullptr;
        // In mode 1 the part is added even without a position, and is then empty; in other modes
        // the message has no part.
        clMessage.AddPart([&](CRZBuffer& clPart) {
            if (pclPosition) pclPosition->bSerializeCS(&clPart, __pclClient(), m_dwRecordFormat);
        });
    }
    clMessage.bTermineSerialisation();
    const uint32_t dwResult =
        m_pclSession->xdwCheck(__pclClient()->dwTableVirtualMove(m_pclSession.get(), m_dwDataAccessServer,
                                                                 pclItem->pszGetName(), llCount, dwMode, &clMessage),
                               &clMessage);
    if (dwResult != reply::Answer) return;
    clMessage.bDeserialisation();
    *pllCount = clMessage.pclGetRZBufferPartie(0, true)->Read<int64_t>();
}

// Changes the browse to another key while staying on the current record. The server receives that
// record with its number and returns the matching position on the new key, which the item's page
// then takes over.
void CDataAccessVXClient::xVChangeCle(const char* pszItem, int nKeepSearch, uint32_t dwOptions) {
    __xNeedRecords();
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    CLastItem* pclBrowse = pclItem->pclGetLastItem();
    CCachePage* pclPage = pclBrowse->xpclGetCachePage(true);
    CVXClient* pclClient = __pclClient();

    CSerialiseClientServeur clMessage(0, 10000);
    clMessage.InitSerialisation();
    clMessage.AddPart([&](CRZBuffer& clPart) { m_pclCurrentRecord->bSerialize(&clPart, m_dwRecordFormat); });
    clMessage.bTermineSerialisation();
    m_pclSession->xdwCheck(
        pclClient->dwVChangeCle(m_pclSession.get(), m_dwDataAccessServer, pclPage->dwGetId(), llVNumEnr(),
                                pclItem->pszGetName(), nKeepSearch, static_cast<int32_t>(dwOptions), &clMessage),
        &clMessage);
    clMessage.bDeserialisation();
    // Part 0 is read next, so a reply without any part is refused here.
    if (clMessage.nGetNbPartieTotal() < 1) xThrowInvalidMessage(__pszDatabase());
    const auto pclServer =
        CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
            clMessage.pclGetRZBufferPartie(0, true), pclClient, 0));
    // The wrapper ties the server's position to the item and its value size; the page is then
    // given the inner position.
    const auto pclPosition =
        CRef<CRecordedPositionVXClient>::Share(new CRecordedPositionVXClient(pclBrowse->nGetValueSize()));
    pclPosition->SetRecordedPositionServer(pclServer.get());
    pclPosition->SetItemAndDataAccess(pclItem, 0);
    // The page keeps the server's own position, which its next request sends back as it came.
    pclPage->SetPositionAndEmpty(pclPosition->pclGetRecordedPositionServer());

    // Zero drops the search in all three places that hold it: the browse item, the page's found
    // flags and its positions. Any other value keeps it.
    if (nKeepSearch == 0) {
        pclBrowse->vForgetSearch();
        pclPage->InvalidateVTrouveFlags();
        pclPage->ForgetSearchOnAllPosition();
    }
    const bool bKeep = dwOptions & opt::KeepFilter;
    // The same rule as in __xpclPrepareBrowse, which this method does not go through; the two must
    // stay in step. Without this call a later Next on the new key would be refused as not started.
    pclItem->StartParsing(bKeep && !(dwOptions & BackwardKeepFilter) && !(dwOptions & QueryBrowse),
                          bKeep && (dwOptions & BackwardKeepFilter) && !(dwOptions & QueryBrowse));
    m_pclLastParsedItem = pclItem;
    pclBrowse->SetRecNum(llVNumEnr());
}
