// Moving through a table of another engine: browses, searches, filters, positions and key values. The driver keeps
// the browse state; the engine reads the record reached.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "host/NADriver.h"
#include "host/SQLFilter.h"
#include "host/Services.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/LastItemKeyBTree.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "native/NAVXRecord.h"
#include "native/NativeError.h"
#include "native/TableNative.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

// Moves a table access through a table that a driver serves, and brings the record reached into
// the access. Where bEngineKeepsKeys() holds, the driver only moves along its keys, and the bounds
// are tested here on the record; elsewhere the driver is given the bounds and conditions itself.
// The bounds test therefore needs a fixed order: move, take the record, store its key value, then
// judge it or go on to a further bound. Most entry points do their work inside _xCall, while the
// helpers beneath them use the table interface and m_pclContext directly and rely on their caller
// for both.
uint32_t dwNativeDriverFlags(uint64_t ullOptions);
int32_t nNativeLockKind(uint64_t ullOptions);

namespace {

namespace site {
// These numbers go to _xCall and to the error calls, so that an error tells which kind of
// operation raised it.
inline constexpr uint32_t Read = 18;
inline constexpr uint32_t Search = 20;
inline constexpr uint32_t Filter = 25;
inline constexpr uint32_t Position = 27;
inline constexpr uint32_t Key = 28;
inline constexpr uint32_t ConditionNotOnKey = 52;
inline constexpr uint32_t BoundsNotOnKey = 53;
inline constexpr uint32_t NoFilterService = 1004;
}  // namespace site

// Set by callers whose value is already in key form. __xbIndexedSearch then hands over the bytes
// as they are instead of converting them through the item.
constexpr uint32_t dwRawKeyOption = 0x1000000;
/// A search from a bound that the bound itself does not pass.
constexpr uint32_t dwExcludeValueOption = 0x400000;
// A recorded position holds just the driver's id, copied as raw bytes in both directions, so this
// size must stay that of the int32_t used for it.
constexpr uint32_t dwPositionIdSize = 4;
// The id of a position that was not recorded. The position methods test for it before they call
// the driver.
constexpr int32_t nNoPosition = -1;

// The text is borrowed from the item's description. Names that are returned to a caller for
// keeping go through pszCopy instead.
const char* pszItemName(const CItemData* pclItem) {
    return pclItem ? pclItem->pclGetItem()->pszGetName() : "";
}

// The two options are mapped independently: NotLocking alone gives 0x4000, LockNo alone gives 1,
// both give 0x4001 and neither gives 0.
uint32_t dwPositionLockFlags(uint32_t dwOptions) {
    return (dwOptions & opt::NotLocking ? 0x4000 : 0) | (dwOptions & opt::LockNo ? 1 : 0);
}

// Low is 0 and High is 2; whatever else comes in, even a value outside the enumeration, counts as
// 1.
int32_t nPrecisionCode(_eVPRECISION ePrecision) {
    switch (ePrecision) {
    case _eVPRECISION::Low: return 0;
    case _eVPRECISION::High: return 2;
    default: return 1;
    }
}

// A null position and one with fewer than four bytes of data both give nNoPosition, so callers
// have a single case to test.
int32_t nPositionId(const CRecordedPosition* pclPosition) {
    if (!pclPosition || pclPosition->nGetGenericDatasSize() < dwPositionIdSize) return nNoPosition;
    int32_t nId = nNoPosition;
    pclPosition->GetGenericDatas(&nId, dwPositionIdSize);
    return nId;
}

// The copy comes from malloc and belongs to the caller, who releases it with free. Null and empty
// texts both give null, so the filter methods return null when no item is named; "abc" takes four
// bytes with its terminator.
char* pszCopy(const char* pszText) {
    if (!pszText || !*pszText) return nullptr;
    const size_t nLength = std::strlen(pszText) + 1;
    char* pszResult = static_cast<char*>(std::malloc(nLength));
    if (!pszResult) throw std::bad_alloc();
    std::memcpy(pszResult, pszText, nLength);
    return pszResult;
}

}  // namespace

// Reads one record in the given direction and repeats until one can be returned or the ranges run
// out, which ends in CXException_EOF. The item is passed by address because the step to a further
// range takes it that way, so it is dereferenced afresh on each pass.
void CTableNative::xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                            uint64_t ullOptions, eLOCKTYPE* pePrevious) {
    _xCall(pclAccess, site::Read, [&](INATable& iTable) {
        const bool bWithData = ullOptions & opt::ReadRecord;
        // With keys kept by the engine the driver knows nothing of the bounds, so another loop
        // tests them. It still runs inside this _xCall.
        if (bEngineKeepsKeys()) return __xReadWithinBounds(pclAccess, ppclItem, eDirection, ullOptions, pePrevious);
        const bool bConditions = pclAccess->bActiveISQLFilter();
        for (;;) {
            int32_t nPrevious = 0;
            _xCheck(iTable.bReadIndexed(m_pclContext.get(), pszItemName(*ppclItem), static_cast<int32_t>(eDirection),
                                        bWithData, nNativeLockKind(ullOptions), &nPrevious,
                                        dwNativeDriverFlags(ullOptions)));
            // Written on each pass, so after several reads the caller has the lock state reported
            // by the last one.
            if (pePrevious) *pePrevious = static_cast<eLOCKTYPE>(nPrevious);
            // Starts as out, so a record counts as reached only when the driver says so.
            bool bOut = true;
            _xCheck(iTable.bIsOut(m_pclContext.get(), pszItemName(*ppclItem), &bOut));
            // Worked out on each pass, since the branches below change eDirection; First and Next
            // run forward, Last and Previous backward.
            const bool bBackward = eDirection == ePARSEDIRECTION::Last || eDirection == ePARSEDIRECTION::Previous;
            if (bOut) {
                // The bounds of a condition may lead on to a further range.
                if (!bConditions ||
                    !pclAccess->xbFilter_SetNextBounds(bBackward ? ePARSEDIRECTION::Previous : ePARSEDIRECTION::Next,
                                                       ppclItem, nullptr, false))
                    throw CXException_EOF();
                // A new range is entered at its near end. If Next runs past the last record of one
                // range, the following pass reads First in the new one; Previous likewise turns
                // into Last.
                eDirection = bBackward ? ePARSEDIRECTION::Last : ePARSEDIRECTION::First;
                continue;
            }
            // Ranges that overlap give a record once.
            if (bConditions && !(*ppclItem)->pclGetLastItem()->bActiveSearch() &&
                _bAlreadyReturned(pclAccess, iTable.llGetCurrentRecNum(m_pclContext.get()), eDirection)) {
                // Reading First or Last again would land on the same record for ever, so the loop
                // steps on from it. Next and Previous already move and stay as they are.
                if (eDirection == ePARSEDIRECTION::First) eDirection = ePARSEDIRECTION::Next;
                if (eDirection == ePARSEDIRECTION::Last) eDirection = ePARSEDIRECTION::Previous;
                continue;
            }
            _xUpdateRecordFromNative(pclAccess, bWithData);
            return;
        }
    });
}

// Stores the key value of the access's current record in the item's position, where the bounds
// tests find it. The record must have been taken from the driver first, or the key of the former
// record would be stored. Items that are not keys, or whose position is of another type, are left
// alone.
void CTableNative::__xKeepKeyValue(CTableAccess* pclAccess, CItemData* pclItem) {
    auto* pclPosition = dynamic_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    if (!pclPosition || !pclItem->pclGetItem()->bIsKey()) return;
    // A null pointer makes vxCalculateKeyValue allocate the buffer; pHeld then releases it, even
    // if xSetValue throws.
    void* pKey = nullptr;
    vxCalculateKeyValue(pclAccess, pclItem->pclGetItem(), &pKey, pclAccess->pclGetCurrentRecord());
    const CHeapPtr<void> pHeld(pKey);
    pclPosition->xSetValue(pKey, pclItem->pclGetItem()->nGetKeySize());
}

// The browse for keys that the engine keeps. It reads, tests the record against the bounds, and on
// a record outside them first tries a further bound and then the next record. Without an active
// filter the first record read is the answer. It is called from within the _xCall of xVLitxxx.
void CTableNative::__xReadWithinBounds(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                                       uint64_t ullOptions, eLOCKTYPE* pePrevious) {
    INATable& iTable = _xiTable();
    const CLastItem* pclPosition = (*ppclItem)->pclGetLastItem();
    // The engine tests the bounds on the record itself, which it must then read.
    const bool bBounds = pclPosition && pclPosition->bActiveFilter();
    const bool bWithData = (ullOptions & opt::ReadRecord) || bBounds;
    // A record that is out of bounds is not the access's.
    const ScopeFail clForget([&] {
        if (bBounds) pclAccess->SetNextCurrentRecord(nullptr);
    });
    // A rejected record is followed by a step in the same sense: repeating First or Last would
    // only read that record again.
    for (;; eDirection = eFollowingDirection(eDirection)) {
        int32_t nPrevious = 0;
        _xCheck(iTable.bReadIndexed(m_pclContext.get(), pszItemName(*ppclItem), static_cast<int32_t>(eDirection),
                                    bWithData, nNativeLockKind(ullOptions), &nPrevious,
                                    dwNativeDriverFlags(ullOptions)));
        if (pePrevious) *pePrevious = static_cast<eLOCKTYPE>(nPrevious);
        // The loop has no other test for running off the end of the item, so this one comes before
        // the record is taken.
        _xCheckOut(pszItemName(*ppclItem));
        _xUpdateRecordFromNative(pclAccess, bWithData);
        if (!bBounds) return;
        // Must come between taking the record and testing it, because the test works on the key
        // value stored in the position.
        __xKeepKeyValue(pclAccess, *ppclItem);
        bool bFound = false;
        bool bInBounds = false;
        // The qualified name calls the base version. The override in this class would go through
        // the driver's found state, which belongs to a search and not to a plain read.
        CTable::xEvalVTrouve(pclAccess, *ppclItem, &bFound, &bInBounds, opt::ReadRecord);
        // bFound plays no part here: a browse asks only whether the record lies within the bounds.
        if (bInBounds) return;
        int64_t llRecord = recnum::None;
        // True means that a further bound has already led to a record, so only the copy into the
        // access remains. False sends the loop on to the next record.
        if (_xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem, eFollowingDirection(eDirection),
                                          ullOptions)) {
            _xUpdateRecordFromNative(pclAccess, true);
            return;
        }
    }
}

void CTableNative::xSkipRecord(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                               int64_t llCount, uint32_t dwOptions, int64_t* pllSkipped) {
    _xCall(pclAccess, site::Read, [&](INATable& iTable) {
        int64_t llMoved = 0;
        _xCheck(iTable.bSkip(m_pclContext.get(), pszItemName(*ppclItem), static_cast<int32_t>(eDirection), llCount, 1,
                             0, &llMoved, dwNativeDriverFlags(dwOptions)));
        // Stored before the check for the end, so the caller learns how far the move went even
        // when that check throws.
        if (pllSkipped) *pllSkipped = llMoved;
        _xCheckOut(pszItemName(*ppclItem));
        _xUpdateRecordFromNative(pclAccess, true);
    });
}

// Gives only the number of the record reached: it reads no data, takes no lock and leaves the
// access's current record as it was. It does not run inside _xCall, so it prepares the context
// itself. A read that ends outside the item gives recnum::None.
void CTableNative::_xIndexedRead(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                                 ePARSEDIRECTION eDirection, int64_t, bool, int64_t*) {
    INATable& iTable = _xiTable();
    _InitContext(pclAccess);
    int32_t nPrevious = 0;
    _xCheck(iTable.bReadIndexed(m_pclContext.get(), pszItemName(pclItem), static_cast<int32_t>(eDirection), false,
                                static_cast<int32_t>(eLOCKTYPE::NoLock), &nPrevious, 0));
    bool bOut = true;
    _xCheck(iTable.bIsOut(m_pclContext.get(), pszItemName(pclItem), &bOut));
    *pllRecord = bOut ? recnum::None : iTable.llGetCurrentRecNum(m_pclContext.get());
}

// The one place where a search reaches the driver. True means only that the driver stands on a
// record, not that the record matches; callers that need a match ask __xbFound afterwards. The
// context must already be prepared.
bool CTableNative::__xbIndexedSearch(CTableAccess*, CItemData* pclItem, const void* pValue, uint32_t nSize,
                                     eLOCKTYPE eLock, uint32_t dwOptions, bool bWithData) {
    INATable& iTable = _xiTable();
    CAny clKey;
    // A raw value is cut to the key size: 40 bytes given for a 20-byte key pass on the first 20.
    // Other values are converted to the item's type by SetCAny.
    if (dwOptions & dwRawKeyOption)
        clKey.SetBinary(pValue, std::min(nSize, pclItem->pclGetItem()->nGetKeySize()));
    else
        pclItem->SetCAny(&clKey, pValue, nSize);
    // 0 asks for a generic search, on the beginning of the key, and 1 for an exact one.
    const int32_t nKind = dwOptions & opt::Generic ? 0 : 1;
    // The engine tests the bounds of an xBase browse on the record itself.
    if (bEngineKeepsKeys() && pclItem->pclGetLastItem() && pclItem->pclGetLastItem()->bActiveFilter()) bWithData = true;
    int32_t nPrevious = 0;
    // The RawKey flag must go with a binary value, as it is what tells the driver that clKey holds
    // key bytes and not a value of the item.
    _xCheck(iTable.bSearch(m_pclContext.get(), pszItemName(pclItem), &clKey, nKind, bWithData,
                           static_cast<int32_t>(eLock), &nPrevious, dwOptions & opt::Forward,
                           dwNativeDriverFlags(dwOptions) | (dwOptions & dwRawKeyOption ? nativeflag::RawKey : 0)));
    bool bOut = true;
    _xCheck(iTable.bIsOut(m_pclContext.get(), pszItemName(pclItem), &bOut));
    return !bOut;
}

// Searches for a value and brings the record reached into the access. Landing on a record that
// does not match is no error here; CXException_EOF is thrown when the search ends on no record,
// and the match itself is asked for later through xbVTrouve or xEvalVTrouve.
void CTableNative::xVRecherche(CTableAccess* pclAccess, CLinkedRecord*, CItemData** ppclItem, const void* pValue,
                               uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE*, uint32_t dwOptions, int32_t nConversion) {
    _xCall(pclAccess, site::Search, [&](INATable&) {
        // Data is left out in one case only: NoRefresh is set and ReadRecord is not.
        const bool bWithData = dwOptions & opt::ReadRecord || !(dwOptions & opt::NoRefresh);
        const CLastItem* pclPosition = (*ppclItem)->pclGetLastItem();
        if (bEngineKeepsKeys() && pclPosition && pclPosition->bActiveFilter())
            return __xSearchWithinBounds(pclAccess, ppclItem, pValue, nSize, eLock, dwOptions, nConversion);
        const bool bOn = __xbIndexedSearch(pclAccess, *ppclItem, pValue, nSize, eLock, dwOptions, bWithData);
        if (!bOn) throw CXException_EOF();
        _xUpdateRecordFromNative(pclAccess, true);
        // Later bounds and found tests compare with this key value, so it has to follow the record
        // just taken.
        if (bEngineKeepsKeys()) __xKeepKeyValue(pclAccess, *ppclItem);
    });
}

// A search on keys that the engine keeps, with a filter active. It turns the value into a key,
// starts from the value or from the bound, then tests the record reached and moves to a further
// bound if it fails. ppclItem is handed on to that last step, while the earlier steps work on the
// item as it was on entry.
void CTableNative::__xSearchWithinBounds(CTableAccess* pclAccess, CItemData** ppclItem, const void* pValue,
                                         uint32_t nSize, eLOCKTYPE eLock, uint32_t dwOptions, int32_t nConversion) {
    CItemData* pclItem = *ppclItem;
    const CItem* pclDesc = pclItem->pclGetItem();
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    const bool bExact = !(dwOptions & opt::Generic);
    const bool bForward = dwOptions & opt::Forward;
    // A record that is out of bounds is not the access's.
    const ScopeFail clForget([&] { pclAccess->SetNextCurrentRecord(nullptr); });

    // The engine compares the searched value with the bounds as a key; an exact value fills the whole key, after
    // the zeros that the item's form pads it with.
    const uint32_t nKeyRoom = pclDesc->nGetKeySize();
    // The buffer is at least as long as the key and filled with zeros, so the calculation can read
    // a whole key from it. A 3-byte value for a 10-byte key is followed by seven zeros; a null
    // value of size 0 gives zeros alone.
    std::vector<uint8_t> abySource(std::max(nSize, nKeyRoom));
    if (nSize > 0) std::memcpy(abySource.data(), pValue, nSize);
    void* pKey = nullptr;
    // An exact search compares the whole key, a generic one just the bytes given. The calculation
    // may change this size, and the lines below use the changed one.
    uint32_t nKeySize = bExact ? nKeyRoom : nSize;
    vxCalculateKeyValue(pclAccess, pclDesc, &pKey, abySource.data(), &nKeySize, pclDesc->wGetKeyType(), 0, nConversion);
    const CHeapPtr<void> pHeldKey(pKey);

    int64_t llRecord = recnum::None;
    // With a lower bound of AB, a forward generic search for A could stop on AA, which is out,
    // although AC further on matches. Starting from the bound avoids that.
    if (pclPosition->bFirstValueOutFilter(pKey, nKeySize, bForward)) {
        // Some values that begin with the searched one lie before the bound: the search starts from the bound.
        _xGoToBound(&llRecord, pclAccess, pclItem, bForward, bForward);
    } else if (__xbIndexedSearch(pclAccess, pclItem, pValue, nSize, eLock, dwOptions, true)) {
        // _xGoToBound delivers a record number, so the direct search is brought to the same form;
        // a search that ends on nothing leaves recnum::None.
        llRecord = _xiTable().llGetCurrentRecNum(m_pclContext.get());
    }
    // The searched key is set in the position even if no record was reached, and before both the
    // found test and the step to a further bound.
    pclPosition->xInitParsing(pKey, nKeySize, bExact);
    // __xbFound judges the access's record and its stored key value, so both are brought up to
    // date before it is asked.
    if (llRecord != recnum::None) {
        _xUpdateRecordFromNative(pclAccess, true);
        __xKeepKeyValue(pclAccess, pclItem);
    }
    // Reaching nothing and reaching a record that fails the test are treated alike. The order of
    // the condition matters: __xbFound is asked only when there is a record to judge.
    if ((llRecord == recnum::None || !__xbFound(pclAccess, pclItem)) &&
        _xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem,
                                      bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous, dwOptions))
        _xUpdateRecordFromNative(pclAccess, true);
    // A search may end on a record that does not match, and the access then stays on it. Only
    // having no record at all is the end of the file.
    if (llRecord == recnum::None) throw CXException_EOF();
}

// A search by key bytes that takes no lock and gives two answers: the return value tells whether
// the record matches, and pllRecord tells where the driver stands. Both are needed, since
// pllRecord can hold a record while the result is false. Like _xIndexedRead, it prepares the
// context itself.
bool CTableNative::_xbIndexedSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                                    uint32_t nSize, bool bExact, bool, bool bForward, bool bExcludeValue, int32_t) {
    _InitContext(pclAccess);
    // The flags of the signature become option bits: bExact true leaves Generic out, and the value
    // is always passed as a raw key.
    const uint32_t dwOptions = (bExact ? 0 : opt::Generic) | (bForward ? opt::Forward : 0) | dwRawKeyOption |
                               (bExcludeValue ? dwExcludeValueOption : 0);
    const bool bOn = __xbIndexedSearch(pclAccess, pclItem, pValue, nSize, eLOCKTYPE::NoLock, dwOptions, false);
    // The engine's own test of an xBase table's bounds is made on the record.
    if (bOn && bEngineKeepsKeys() && pclItem->pclGetLastItem() && pclItem->pclGetLastItem()->bActiveFilter()) {
        _xUpdateRecordFromNative(pclAccess, true);
        __xKeepKeyValue(pclAccess, pclItem);
    }
    // Evaluated before the search is cancelled below, because the found state is that of the
    // search still under way.
    const bool bFound = bOn && __xbFound(pclAccess, pclItem);
    *pllRecord = bOn ? _xiTable().llGetCurrentRecNum(m_pclContext.get()) : recnum::None;
    _xiTable().bCancelSearch(m_pclContext.get(), pszItemName(pclItem));
    return bFound;
}

// Starts a filtered browse by searching for one of its bounds: with bounds 10 and 20, a forward
// browse searches for 10 and a backward one for 20. If the record reached does not pass, the
// browse goes on to a further bound. CXException_EOF means that no record was reached; a false
// result means that the access stands on one that did not pass.
bool CTableNative::__xbBeginFilteredParse(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                          bool bForward) {
    return _xCall(pclAccess, site::Search, [&](INATable& iTable) {
        CLastItem* pclPosition = (*ppclItem)->pclGetLastItem();
        // The bounds in the position are already in key form, hence the raw key option. The search
        // is generic, so a bound shorter than the key is compared on its own length.
        const uint32_t dwOptions =
            static_cast<uint32_t>(ullOptions) | (bForward ? opt::Forward : 0) | dwRawKeyOption | opt::Generic;
        const bool bOn =
            __xbIndexedSearch(pclAccess, *ppclItem, bForward ? pclPosition->pGetMin() : pclPosition->pGetMax(),
                              bForward ? pclPosition->nGetMin() : pclPosition->nGetMax(),
                              eLockTypeFromOptions(ullOptions), dwOptions, true);
        int64_t llRecord = bOn ? iTable.llGetCurrentRecNum(m_pclContext.get()) : recnum::None;
        // The engine's own test of an xBase table's bounds is made on the record.
        if (bOn && bEngineKeepsKeys()) {
            // The bounds test in __xbFound needs this record and its key value, in this order.
            _xUpdateRecordFromNative(pclAccess, true);
            __xKeepKeyValue(pclAccess, *ppclItem);
        }
        // The found state and the record number are read first, and only then is the driver's
        // search cancelled.
        bool bFound = bOn && __xbFound(pclAccess, *ppclItem);
        iTable.bCancelSearch(m_pclContext.get(), pszItemName(*ppclItem));
        if (!bFound)
            bFound =
                _xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem,
                                              bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous, ullOptions);
        if (llRecord == recnum::None) throw CXException_EOF();
        // Repeated even where the record was taken above, because the step to a further bound may
        // have moved the driver since.
        _xUpdateRecordFromNative(pclAccess, true);
        return bFound;
    });
}

bool CTableNative::xbBeginFilteredParse_First(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                              eLOCKTYPE*) {
    return __xbBeginFilteredParse(pclAccess, ppclItem, ullOptions, true);
}

bool CTableNative::xbBeginFilteredParse_Last(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                             eLOCKTYPE*) {
    return __xbBeginFilteredParse(pclAccess, ppclItem, ullOptions, false);
}

void CTableNative::xVAnnuleRecherche(CTableAccess* pclAccess, const char* pszItem) {
    _xCall(pclAccess, site::Search,
           [&](INATable& iTable) { _xCheck(iTable.bCancelSearch(m_pclContext.get(), pszItem ? pszItem : "")); });
}

// Both answers are required: a record that matches the search but lies outside the bounds does not
// count as found.
bool CTableNative::__xbFound(CTableAccess* pclAccess, const CItemData* pclItem) {
    bool bFound = false;
    bool bInBounds = false;
    __xEvalFound(pclAccess, pclItem, &bFound, &bInBounds);
    return bFound && bInBounds;
}

// Combines the driver's view with the engine's. The driver's answer serves for both results; where
// the engine keeps the bounds, its own test can only turn them to false. If the driver says found
// but the record lies past the upper bound, the in-bounds result becomes false. The access's
// record and stored key value must be current.
void CTableNative::__xEvalFound(CTableAccess* pclAccess, const CItemData* pclItem, bool* pbFound, bool* pbInBounds) {
    bool bFound = false;
    bool bSecond = false;
    _xCheck(_xiTable().bEvalFound(m_pclContext.get(), pszItemName(pclItem), &bFound, &bSecond));
    // The engine takes the driver's found state as both answers.
    *pbFound = *pbInBounds = bFound;
    const CLastItem* pclPosition = pclItem ? pclItem->pclGetLastItem() : nullptr;
    if (bEngineKeepsKeys() && pclPosition && pclPosition->bActiveFilter()) {
        bool bOwnFound = false;
        bool bOwnInBounds = false;
        // The qualified call is needed: the override in this class leads back to this method and
        // would recurse without end.
        CTable::xEvalVTrouve(pclAccess, pclItem, &bOwnFound, &bOwnInBounds, opt::ReadRecord);
        *pbFound = *pbFound && bOwnFound;
        *pbInBounds = *pbInBounds && bOwnInBounds;
    }
}

void CTableNative::xEvalVTrouve(CTableAccess* pclAccess, const CItemData* pclItem, bool* pbFound, bool* pbInBounds,
                                uint32_t) {
    _xCall(pclAccess, site::Search, [&](INATable&) {
        // The results go through locals because either output pointer may be null.
        bool bFound = false;
        bool bInBounds = false;
        __xEvalFound(pclAccess, pclItem, &bFound, &bInBounds);
        if (pbFound) *pbFound = bFound;
        if (pbInBounds) *pbInBounds = bInBounds;
    });
}

bool CTableNative::xbVTrouve(CTableAccess* pclAccess, const CItemData* pclItem) {
    return _xCall(pclAccess, site::Search, [&](INATable&) { return __xbFound(pclAccess, pclItem); });
}

void CTableNative::xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool, uint32_t dwOptions) {
    _xCall(pclAccess, site::Read, [&](INATable& iTable) {
        _xCheck(iTable.bChangeKey(m_pclContext.get(), pszItemName(pclItem), dwNativeDriverFlags(dwOptions)));
    });
}

// ---- Filters. An xBase table keeps them in the engine, on its keys only.

CRef<ISQLFilter> CTableNative::_piParseFilter(CTableAccess* pclAccess, const CAUStringManip& clCondition) {
    // A blank condition gives a null reference, which the callers hand to the driver as no
    // condition.
    if (clCondition.bNullOrEmptyOrSpace()) return nullptr;
    CXError clError;
    const CSQLService<ISQLFilterManager> piFactory(service::SQLFilterManager, &clError);
    if (!piFactory)
        CNativeError::_xThrowFatalError(m_pclConnection.get(), pszGetName(), family::NativeTable,
                                        site::NoFilterService);
    // The filter is created for this access and its table manager; the returned reference keeps it
    // alive while the driver call uses it.
    auto piFilter = CRef<ISQLFilter>::Share(piFactory->xpiCreateFilter(pclAccess->pclGetTableManager(), pclAccess));
    piFilter->xAddCondition(clCondition);
    return piFilter;
}

// nSite lets the error tell a refused condition from refused bounds.
void CTableNative::__xRequireKey(const CItemData* pclItem, uint32_t nSite) const {
    if (!pclItem->pclGetItem()->bIsKey())
        xThrowError(family::NativeTable, nSite, err::NotAKey, pclItem->pclGetItem()->pszGetName(), pszGetName());
}

// Sets bounds on one item and returns a copy of the name of the item that carries the filter,
// which the caller releases. A null bound leaves that side open.
char* CTableNative::xpzSetMinMaxFilter(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin, uint32_t nMinSize,
                                       bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax,
                                       bool bConvert, int32_t nConversion) {
    // The engine's own bounds work on key values, so an item that is not a key is refused before
    // anything is changed.
    if (bEngineKeepsKeys()) {
        __xRequireKey(pclItem, site::BoundsNotOnKey);
        return xpzSetMinMaxFilterGeneric(pclAccess, pclItem, pMin, nMinSize, bIncludeMin, pMax, nMaxSize, bIncludeMax,
                                         bConvert, nConversion);
    }
    return _xCall(pclAccess, site::Filter, [&](INATable& iTable) {
        // With neither bound the filter goes.
        if (!pMin && !pMax) {
            // Removing a filter still returns the item's name, just as setting one does.
            _xCheck(iTable.bDeactivateFilter(m_pclContext.get(), pszItemName(pclItem), 0));
            return pszCopy(pszItemName(pclItem));
        }
        CAny clMin;
        CAny clMax;
        if (pMin) pclItem->SetCAny(&clMin, pMin, nMinSize);
        if (pMax) pclItem->SetCAny(&clMax, pMax, nMaxSize);
        // A missing bound is passed as null and not as an empty value. With pMin alone, the driver
        // gets the lower bound and a null upper one.
        _xCheck(iTable.bFilterBounds(m_pclContext.get(), pszItemName(pclItem), pMin ? &clMin : nullptr, bIncludeMin,
                                     pMax ? &clMax : nullptr, bIncludeMax, nullptr));
        return pszCopy(pszItemName(pclItem));
    });
}

char* CTableNative::xpzVFiltre(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                               const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    if (bEngineKeepsKeys()) {
        __xRequireKey(pclItem, site::ConditionNotOnKey);
        return xpzSetFilterGeneric(pclAccess, pclItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, bConvert);
    }
    // Parsed before the driver is called, so a condition that cannot be parsed leaves the driver's
    // filter as it was. The reference lives until the method ends and so outlasts the call that
    // uses it.
    const CRef<ISQLFilter> piCondition = _piParseFilter(pclAccess, clCondition);
    return _xCall(pclAccess, site::Filter, [&](INATable& iTable) {
        _xCheck(iTable.bFilterBounds(m_pclContext.get(), pszItemName(pclItem), pclMin, bIncludeMin, pclMax, bIncludeMax,
                                     piCondition.get()));
        return pszCopy(pszItemName(pclItem));
    });
}

char* CTableNative::xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) {
    // No item is named here, so there is no key to check as in the other overload.
    if (bEngineKeepsKeys()) return xpzSetFilterGeneric(pclAccess, clCondition);
    const CRef<ISQLFilter> piCondition = _piParseFilter(pclAccess, clCondition);
    // The access tests the condition on each record that it reads, whatever the driver makes of it.
    if (piCondition) pclAccess->vxSetFilter(piCondition.get(), true, true);
    return _xCall(pclAccess, site::Filter, [&](INATable& iTable) {
        // The driver chooses the item that carries the filter and gives its name by pointer. The
        // name is copied inside the call, and a null one stays null.
        const char* pszItem = nullptr;
        _xCheck(iTable.bFilter(m_pclContext.get(), piCondition.get(), &pszItem));
        return pszCopy(pszItem);
    });
}

void CTableNative::xVActiveFiltre(CTableAccess* pclAccess, CItemData* pclItem) {
    _xCall(pclAccess, site::Filter,
           [&](INATable& iTable) { _xCheck(iTable.bActivateFilter(m_pclContext.get(), pszItemName(pclItem), 0)); });
}

void CTableNative::xVDesactiveFiltre(CTableAccess* pclAccess, CItemData* pclItem) {
    _xCall(pclAccess, site::Filter,
           [&](INATable& iTable) { _xCheck(iTable.bDeactivateFilter(m_pclContext.get(), pszItemName(pclItem), 0)); });
}

// ---- Positions

void CTableNative::xVSauvePosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                                   uint32_t dwOptions) {
    // Only the id is kept on this side; the position behind it stays with the driver until
    // xVLiberePosition gives it back.
    _xCall(pclAccess, site::Position, [&](INATable& iTable) {
        int32_t nId = nNoPosition;
        _xCheck(iTable.bSavePosition(m_pclContext.get(), pszItemName(pclItem), &nId, dwPositionLockFlags(dwOptions)));
        pclPosition->xSetGenericDatas(&nId, dwPositionIdSize);
    });
}

// Brings the access in line with the driver after a move to a position. The found and
// out-of-bounds flags are set in either case, but the record is taken only when the driver stands
// on one.
void CTableNative::__xAfterPositionMove(CTableAccess* pclAccess, const char* pszItem) {
    INATable& iTable = _xiTable();
    bool bOut = true;
    _xCheck(iTable.bIsOut(m_pclContext.get(), pszItem, &bOut));
    bool bFound = false;
    bool bSecond = false;
    _xCheck(iTable.bEvalFound(m_pclContext.get(), pszItem, &bFound, &bSecond));
    // Unlike __xEvalFound, this takes both of the driver's answers and requires them together.
    pclAccess->SetVTrouve(bFound && bSecond);
    pclAccess->SetVEnDehors(bOut);
    if (!bOut) _xUpdateRecordFromNative(pclAccess, true);
}

void CTableNative::xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                                    uint32_t dwOptions) {
    const int32_t nId = nPositionId(pclPosition);
    // Without a recorded id the access stays where it is, and no error is raised.
    if (nId == nNoPosition) return;
    _xCall(pclAccess, site::Position, [&](INATable& iTable) {
        bool bOut = true;
        _xCheck(iTable.bReturnToPosition(m_pclContext.get(), nId, &bOut, dwOptions & opt::Forward,
                                         dwPositionLockFlags(dwOptions)));
        // The driver has moved without the access knowing, so its flags and record are refreshed
        // here.
        __xAfterPositionMove(pclAccess, pszItemName(pclItem));
    });
}

void CTableNative::xVLiberePosition(CTableAccess* pclAccess, CRecordedPosition* pclPosition) {
    const int32_t nId = nPositionId(pclPosition);
    // Where no id was recorded the driver holds nothing to free.
    if (nId == nNoPosition) return;
    _xCall(pclAccess, site::Position,
           [&](INATable& iTable) { _xCheck(iTable.bFreePosition(m_pclContext.get(), nId)); });
}

bool CTableNative::xbCompareTablePosition(CTableAccess* pclAccess, CRecordedPosition* pclFirst,
                                          CRecordedPosition* pclSecond) {
    const int32_t nFirst = nPositionId(pclFirst);
    const int32_t nSecond = nPositionId(pclSecond);
    // Positions without an id count as equal, even if only one of the two lacks it.
    if (nFirst == nNoPosition || nSecond == nNoPosition) return true;
    return _xCall(pclAccess, site::Position, [&](INATable& iTable) {
        bool bSame = true;
        _xCheck(iTable.bComparePositions(m_pclContext.get(), nFirst, nSecond, &bSame));
        return bSame;
    });
}

int32_t CTableNative::xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                          uint32_t dwOptions) {
    return _xCall(pclAccess, site::Position, [&](INATable& iTable) {
        int32_t nPosition = -1;
        _xCheck(iTable.bGetPosition(m_pclContext.get(), pszItemName(pclItem), &nPosition, nPrecisionCode(ePrecision),
                                    dwPositionLockFlags(dwOptions)));
        return nPosition;
    });
}

void CTableNative::xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition,
                                _eVPRECISION ePrecision, uint32_t dwOptions) {
    _xCall(pclAccess, site::Position, [&](INATable& iTable) {
        _xCheck(iTable.bSetPosition(m_pclContext.get(), pszItemName(pclItem), static_cast<int32_t>(nPosition),
                                    nPrecisionCode(ePrecision), dwPositionLockFlags(dwOptions)));
        // A move to a relative position can end anywhere, so the flags and the record are
        // refreshed as after a return to a recorded position.
        __xAfterPositionMove(pclAccess, pszItemName(pclItem));
    });
}

bool CTableNative::bTableVirtualMoveSupported() {
    const CCriticalScope clSection(*this);
    // The order of the tests matters: the table must be open, and its version must be known to
    // have bVirtualMoveSupported before that method is called. If either test fails, the answer is
    // no.
    return m_piTable && m_piTable->nGetVersion() >= tableversion::VirtualMove && m_piTable->bVirtualMoveSupported();
}

void CTableNative::xTableVirtualMove(CTableAccess* pclAccess, CItemData* pclItem, int64_t* pllCount, uint32_t dwOptions,
                                     CRecordedPosition* pclPosition) {
    _xCall(pclAccess, site::Position, [&](INATable& iTable) {
        // A position that was not recorded goes to the driver as -1.
        _xCheck(iTable.bVirtualMove(m_pclContext.get(), pszItemName(pclItem), pllCount, dwOptions,
                                    nPositionId(pclPosition)));
    });
}

// ---- Keys. The other engine orders its keys itself, so a key value is the item's own bytes; an xBase driver
// calculates them for the engine, which keeps their order.

void CTableNative::vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                       const void* pValue, uint32_t* pnSize, uint16_t wKeyType, int32_t,
                                       int32_t nConversion) {
    // A null pnSize and one that holds UINT32_MAX both mean that no size was given, and the item's
    // key size is taken. In the second case the size used is still written back.
    const bool bSizeGiven = pnSize && *pnSize != UINT32_MAX;
    if (bEngineKeepsKeys()) {
        _xCall(pclAccess, site::Key, [&](INATable& iTable) {
            // Works on a copy of the pointer, so that *ppKey still tells afterwards whether the
            // caller brought a buffer.
            void* pKey = *ppKey;
            uint32_t nSize = bSizeGiven ? *pnSize : pclItem->nGetKeySize();
            _xCheck(iTable.bCalculateKeyValue(m_pclContext.get(), pclItem->pszGetName(), &pKey, pValue, &nSize,
                                              wKeyType, static_cast<uint32_t>(nConversion)));
            if (!*ppKey && pKey) {
                // The driver's buffer goes back to it; the caller's is the engine's own.
                const ScopeExit clFree([&] { iTable.bFreeKeyValue(m_pclContext.get(), pKey); });
                // The result has the size that was asked for, and the driver may fill less of it.
                // If 10 bytes are asked for and the driver gives 6, those 6 are copied, 4 zeros
                // follow and *pnSize becomes 6.
                const uint32_t nCopied = bSizeGiven ? *pnSize : pclItem->nGetKeySize();
                *ppKey = std::calloc(std::max<uint32_t>(nCopied, 1), 1);
                // Throwing here still returns the driver's buffer, since clFree is already in
                // place.
                if (!*ppKey) throw std::bad_alloc();
                std::memcpy(*ppKey, pKey, std::min(nCopied, nSize));
            }
            // Written last, because the copy above still reads the size asked for from *pnSize.
            if (pnSize) *pnSize = nSize;
        });
        return;
    }
    const uint32_t nSize = bSizeGiven ? *pnSize : pclItem->nGetKeySize();
    // At least one byte is allocated, as calloc may return null for a size of zero and that would
    // look like a lack of memory.
    if (!*ppKey) {
        *ppKey = std::calloc(std::max<uint32_t>(nSize, 1), 1);
        if (!*ppKey) throw std::bad_alloc();
    }
    // pValue must offer nSize readable bytes. With a null value a new buffer stays all zeros, and
    // a buffer from the caller keeps its contents.
    if (pValue) std::memcpy(*ppKey, pValue, nSize);
    if (pnSize) *pnSize = nSize;
}

void CTableNative::vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                       const CRecord* pclRecord) {
    if (bEngineKeepsKeys()) {
        // The driver calculates from its own record.
        auto* pclTableAccess = const_cast<CTableAccess*>(static_cast<const CTableAccess*>(pclAccess));
        // The record has to reach the driver before the key is asked for: the call below passes no
        // value, and so the key comes from what the driver holds.
        _xCall(pclAccess, site::Key,
               [&](INATable&) { _xUpdateRecordToNative(pclTableAccess, const_cast<CRecord*>(pclRecord)); });
        // Marks the size as not given, so the other overload uses the item's key size.
        uint32_t nSize = UINT32_MAX;
        return vxCalculateKeyValue(pclAccess, pclItem, ppKey, nullptr, &nSize, pclItem->wGetKeyType(), 0, 0);
    }
    const std::span<const uint8_t> abyValue = pclRecord->__GetItemPtrAndSize(pclItem, -1);
    if (!*ppKey) {
        *ppKey = std::calloc(std::max<size_t>(abyValue.size(), 1), 1);
        if (!*ppKey) throw std::bad_alloc();
    }
    // The whole item is copied, so a buffer brought by the caller must have room for the item's
    // full size in the record.
    std::memcpy(*ppKey, abyValue.data(), abyValue.size());
}

// False while no table is open. The lock keeps m_piTable from changing between the null test and
// the version test, and the cast is there because locking needs a non-const object.
bool CTableNative::bDriverBuildsKeys() const {
    const CCriticalScope clSection(*const_cast<CTableNative*>(this));
    return bEngineKeepsKeys() && m_piTable && m_piTable->nGetVersion() >= tableversion::Mode;
}

void CTableNative::xBuildKeyValue(CTableAccess* pclAccess, CAny* pclResult, const char* pszKey, uint32_t dwOptions,
                                  const CAny* pclComponents) {
    _xCall(pclAccess, site::Key, [&](INATable& iTable) {
        _xCheck(iTable.bBuildKeyValue(m_pclContext.get(), pclResult, pszKey, dwOptions, pclComponents));
    });
}

// The three overloads differ only in the form of the keys, as records, raw bytes or values. Each
// holds the table's lock for the whole of the generic comparison.
int32_t CTableNative::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst,
                                    CRecord* pclSecond) {
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pclFirst, pclSecond);
}

int32_t CTableNative::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst,
                                    const void* pSecond, uint32_t nSize) {
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pFirst, pSecond, nSize, false, false);
}

int32_t CTableNative::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst, CAny* pclSecond) {
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pclFirst, pclSecond);
}
