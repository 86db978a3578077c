// A place that the client names comes as the bytes of a key, which the local access does not search for: its searches
// take values. The browse position of the key is put instead on the pair of that key and record number, and the index
// finds the entry that follows the pair, as it does for a position whose record is gone.
#include "platform/server/KeySeek.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "host/SQLFilter.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyBTree.h"
#include "items/Record.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tables/Table.h"

bool bBrowseFromCurrent(CDataAccess& clAccess, const char* pszItem) {
    try {
        clAccess.xVChangeCle(pszItem, 1, 0);
        return true;
    } catch (const CXException_EOF&) {
        return false;
    }
}

namespace {

/// The order of a key and its record number against the place of `abyKey` and `llRecord` along the item: keys compare
/// over the length of `abyKey`, in the index's order, and then by their record numbers.
int nOrderToPlace(CItemData& clItem, const void* pKey, int64_t llFound, std::span<const uint8_t> abyKey,
                  int64_t llRecord) {
    const auto nCompared = static_cast<uint32_t>(std::min<size_t>(abyKey.size(), clItem.pclGetItem()->nGetKeySize()));
    const int nOrder = pKey ? clItem.pclGetLastItem()->xnCompare(pKey, abyKey.data(), nCompared) : 0;
    if (nOrder != 0) return nOrder;
    return llFound < llRecord ? -1 : llFound > llRecord ? 1 : 0;
}

/// Moves the item's position by one entry of the index, or onto one, without reading the entry's record: a record that
/// another holds is met only by the read of the one that the seek finds, as on a local file. False when there is no
/// entry there.
bool bStepInIndex(CTable& clTable, CTableAccess& clAccess, CItemData* pclItem, ePARSEDIRECTION eDirection) {
    try {
        clTable.xSkipRecord(&clAccess, &pclItem, eDirection, 1, 0, nullptr);
        return true;
    } catch (const CXException_EOF&) {
        return false;
    }
}

/// The local table whose index the item's position steps in, and the access as a table's; null for an item that is no
/// key of a local file set, and while a filter of the access's own condition is on, whose steps read the records.
CTable* pclIndexedTable(CDataAccess& clAccess, CItemData& clItem, CTableAccess** ppclTableAccess) {
    auto* pclTableAccess = dynamic_cast<CTableAccess*>(&clAccess);
    if (!pclTableAccess || !clItem.pclGetItem()->bIsKey() ||
        !dynamic_cast<CLastItemKeyBTree*>(clItem.pclGetLastItem()) || clAccess.bActiveISQLFilter())
        return nullptr;
    *ppclTableAccess = pclTableAccess;
    return pclTableAccess->pclGetTable();
}

/// Leaves the filter of the access's own condition out while the item's position is put on an entry of the index: a
/// step under it reads the records to test them, where a place among the entries needs none. The records that the
/// browse reads from there are tested as ever.
class CConditionSetAside {
public:
    explicit CConditionSetAside(CDataAccess& clAccess) : m_clAccess(clAccess), m_bOn(clAccess.bActiveISQLFilter()) {
        m_clAccess.DeactivateISQLFilter();
    }
    ~CConditionSetAside() {
        if (m_bOn) m_clAccess.ResumeISQLFilter();
    }
    CConditionSetAside(const CConditionSetAside&) = delete;
    CConditionSetAside& operator=(const CConditionSetAside&) = delete;

private:
    CDataAccess& m_clAccess;
    const bool m_bOn;
};

/// Puts the item's position on the pair of a key and a record number, which the next step in the index looks up. The
/// search that the position stands in stays when it is kept.
void PutOnPair(CItemData& clItem, CLastItemKeyBTree& clPosition, std::span<const uint8_t> abyKey, int64_t llRecord,
               bool bKeepSearch = false) {
    // The bytes that a shorter key leaves are the lowest before its records and the highest after them, in a rising
    // order of bytes.
    const uint32_t nKeySize = clItem.pclGetItem()->nGetKeySize();
    std::vector<uint8_t> abyPlace(nKeySize, llRecord == llAfterKey ? 0xFF : 0x00);
    std::memcpy(abyPlace.data(), abyKey.data(), std::min<size_t>(abyKey.size(), nKeySize));
    clItem.StartParsing(false, false);
    if (!bKeepSearch) clPosition.vForgetSearch();
    clPosition.SetRecNum(llRecord);
    clPosition.xSetValue(abyPlace.data(), nKeySize);
    clPosition.SetLeafRecNum(llRecord);
    // A place that is no entry of a leaf: the index looks the pair up.
    clPosition.SetLeafOffset(0);
    clPosition.vUnvalidate();
}

/// Whether a filter of the access's own condition moves a browse from range to range, so that a step along it may
/// begin beyond the place that it starts from.
bool bHasRanges(CDataAccess& clAccess) {
    ISQLFilter* piFilter = clAccess.bActiveISQLFilter() ? clAccess.piGetFilter() : nullptr;
    return piFilter && (piFilter->nGetNumGroups() > 1 || !piFilter->clGetBounds().empty());
}

/// Whether the entry on which the item's position stands lies short of the bounds that the position keeps, on the side
/// where a browse in that direction enters them: a step from there meets the entry outside them and stops. False for a
/// key whose order the bounds may not follow byte by byte.
bool bShortOfBounds(const CItemData& clItem, const CLastItem& clPosition, bool bForward) {
    const CItem* pclKey = clItem.pclGetItem();
    if (!(bForward ? clPosition.bActiveFilterMin() : clPosition.bActiveFilterMax())) return false;
    if ((pclKey->wGetKeyType() & keyword::Descending) || pclKey->bIsComposedKey() ||
        (pclKey->bUnicode_() && pclKey->xpiGetCollator()))
        return true;
    const void* pBound = bForward ? clPosition.pGetMin() : clPosition.pGetMax();
    const uint32_t nBound = std::min(bForward ? clPosition.nGetMin() : clPosition.nGetMax(), pclKey->nGetKeySize());
    const int nOrder = clPosition.xnCompare(clPosition.pGetValue(), pBound, nBound);
    const bool bIncluded = bForward ? clPosition.bIncludeMin() : clPosition.bIncludeMax();
    return (bForward ? nOrder < 0 : nOrder > 0) || (nOrder == 0 && !bIncluded);
}

/// Whether a step along the filter that runs out from the place shows that no record beyond it passes the filter, as
/// the index tells without reading a record: when no entry lies beyond the place; and when one does, an entry lies on
/// the near side of the place too, and the filter has no ranges, nor bounds beyond that entry, so that the step goes
/// from the place over the entries beyond it and tests their records, as a local seek does. False otherwise, and when
/// the index does not order the keys as they compare. The item's position is left anywhere.
bool bRunOutIsFinal(CDataAccess& clAccess, CItemData& clItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                    bool bForward) {
    using enum ePARSEDIRECTION;
    if (clAccess.eGetVOrder() == _eVORDER::Descending) return false;
    const bool bRanges = bHasRanges(clAccess);
    const CConditionSetAside clCondition(clAccess);
    CTableAccess* pclTableAccess = nullptr;
    CTable* pclTable = pclIndexedTable(clAccess, clItem, &pclTableAccess);
    if (!pclTable) return false;
    auto* pclPosition = static_cast<CLastItemKeyBTree*>(clItem.pclGetLastItem());
    PutOnPair(clItem, *pclPosition, abyKey, llRecord);
    CItemData* pclItem = &clItem;
    const auto bStep = [&](ePARSEDIRECTION eDirection) {
        return bStepInIndex(*pclTable, *pclTableAccess, pclItem, eDirection);
    };
    const auto bBeyond = [&] {
        const int nOrder =
            nOrderToPlace(clItem, pclPosition->pGetValue(), pclPosition->llGetRecNum(), abyKey, llRecord);
        return bForward ? nOrder > 0 : nOrder < 0;
    };

    // The entry reached is the first at or after the pair: forward it is the nearest beyond the place, unless it is the
    // record of the place itself; backward the nearest comes before it.
    bool bOn = bStep(Current);
    if (!bOn && !bForward)
        bOn = bStep(Last);
    else if (bOn && !bBeyond())
        bOn = bStep(bForward ? Next : Previous);
    if (!bOn) {
        // Nothing lies beyond: the nearest entry on the other side must fall short of the place.
        return !bStep(bForward ? Last : First) || !bBeyond();
    }
    if (!bBeyond() || bRanges || bShortOfBounds(clItem, *pclPosition, bForward)) return false;
    // A place before every entry is not one that the step goes from.
    return bStep(bForward ? Previous : Next) && !bBeyond();
}

}  // namespace

bool bStandOnEntry(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord) {
    CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
    const CConditionSetAside clCondition(clAccess);
    CTableAccess* pclTableAccess = nullptr;
    CTable* pclTable = pclIndexedTable(clAccess, *pclItem, &pclTableAccess);
    if (!pclTable || abyKey.size() != pclItem->pclGetItem()->nGetKeySize()) return false;
    auto* pclPosition = static_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    // As a change of key from the record would, the browse keeps its search.
    PutOnPair(*pclItem, *pclPosition, abyKey, llRecord, true);
    // The entry reached is the first at or after the pair: the pair itself while the record keeps that key.
    return bStepInIndex(*pclTable, *pclTableAccess, pclItem, ePARSEDIRECTION::Current) &&
           pclPosition->llGetRecNum() == llRecord && pclPosition->pGetValue() &&
           std::memcmp(pclPosition->pGetValue(), abyKey.data(), abyKey.size()) == 0;
}

bool bBeyondPlace(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                  bool bForward) {
    CItemData* pclItemData = clAccess.xpclGetItemData(pszItem);
    CRecord* pclRecord = clAccess.pclGetCurrentRecord();
    const int nOrder = nOrderToPlace(*pclItemData, pclRecord->vxpGetKeyValue(&clAccess, pclItemData->pclGetItem()),
                                     pclRecord->llGetRecNum(), abyKey, llRecord);
    return bForward ? nOrder > 0 : nOrder < 0;
}

bool bSeekPlaceAlongFilter(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey,
                           int64_t llRecord, bool bForward, uint64_t ullOptions) {
    CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
    const CItem* pclKey = pclItem->pclGetItem();
    auto* pclPosition = dynamic_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    // The bytes that a shorter key leaves make the place exact only in a rising order of bytes, which a collation
    // does not keep: a whole key needs none.
    if (!dynamic_cast<CTableAccess*>(&clAccess) || !pclKey->bIsKey() || !pclPosition ||
        (pclKey->bUnicode_() && pclKey->xpiGetCollator() && abyKey.size() < pclKey->nGetKeySize()))
        return false;
    const bool bFinal = bRunOutIsFinal(clAccess, *pclItem, abyKey, llRecord, bForward);
    PutOnPair(*pclItem, *pclPosition, abyKey, llRecord);
    // The step goes from the place as from a record that is gone, along the filter, which it keeps to as a browse from
    // the first record would on its options: the records that it passes are those that a local seek under the filter
    // reads, and none before the place. A place outside the bounds of the filter, or before every entry, runs out
    // there without telling whether a record lies beyond it, unless the index tells.
    pclItem->StartParsing((ullOptions & (opt::KeepFilter | opt::QueryMode)) == opt::KeepFilter, false);
    clAccess.xVLitxxx(pszItem, bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous, 1, ullOptions);
    if (!clAccess.bGetVEnDehors()) return bBeyondPlace(clAccess, pszItem, abyKey, llRecord, bForward);
    return bFinal;
}

bool bSeekPlaceInIndex(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                       bool bForward, uint64_t ullOptions) {
    using enum ePARSEDIRECTION;
    CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
    auto* pclPosition = dynamic_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    CTableAccess* pclTableAccess = nullptr;
    CTable* pclTable = pclIndexedTable(clAccess, *pclItem, &pclTableAccess);
    if (!pclTable) return false;
    PutOnPair(*pclItem, *pclPosition, abyKey, llRecord);

    // The place is found among the entries of the index, which hold the keys: the records beside it are not read.
    const auto bStep = [&](ePARSEDIRECTION eDirection) {
        return bStepInIndex(*pclTable, *pclTableAccess, pclItem, eDirection);
    };
    const auto nOrder = [&] {
        return nOrderToPlace(*pclItem, pclPosition->pGetValue(), pclPosition->llGetRecNum(), abyKey, llRecord);
    };
    const auto bBeyond = [&] { return bForward ? nOrder() > 0 : nOrder() < 0; };

    // The entry reached is the first at or after the pair: forward it is the one sought, unless it is the record of
    // the place itself; backward the one sought comes before it.
    bool bOn = bStep(Current);
    if (bForward && bOn && !bBeyond()) bOn = bStep(Next);
    if (!bForward) {
        if (!bOn)
            bOn = bStep(Last);
        else if (nOrder() < 0)
            return false;
        else
            bOn = bStep(Previous);
    }
    if (!bOn) {
        // Nothing lies beyond: the nearest entry on the other side must fall short of the place. The browse then runs
        // off the end of the item from there, or from an empty index, and the access is out.
        if (bStep(bForward ? Last : First)) {
            if (bBeyond()) return false;
            clAccess.xVLitxxx(pszItem, bForward ? Next : Previous, 1, ullOptions);
        } else {
            clAccess.xVLitxxx(pszItem, bForward ? First : Last, 1, ullOptions);
        }
        return clAccess.bGetVEnDehors();
    }
    if (!bBeyond()) return false;
    // The entry before it, on the way to it, must fall short of the place, or the index has another order.
    const int64_t llFound = pclPosition->llGetRecNum();
    if (bStep(bForward ? Previous : Next) && bBeyond()) return false;
    // Only the record found is read, and it must still stand where its entry did.
    clAccess.xVLit(llFound, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    if (clAccess.bGetVEnDehors() || !bBeyondPlace(clAccess, pszItem, abyKey, llRecord, bForward) ||
        !bBrowseFromCurrent(clAccess, pszItem))
        return false;
    pclItem->StartParsing(false, false);
    return true;
}

bool bMayHoldKey(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey) {
    CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
    CTableAccess* pclTableAccess = nullptr;
    CTable* pclTable = pclIndexedTable(clAccess, *pclItem, &pclTableAccess);
    if (!pclTable) return true;
    auto* pclPosition = static_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    PutOnPair(*pclItem, *pclPosition, abyKey, llBeforeKey);
    // The first entry at or after the lowest place of the key is one of the key when there is any.
    if (!bStepInIndex(*pclTable, *pclTableAccess, pclItem, ePARSEDIRECTION::Current)) return false;
    const auto nCompared = std::min<size_t>(abyKey.size(), pclItem->pclGetItem()->nGetKeySize());
    return pclPosition->pGetValue() && std::memcmp(pclPosition->pGetValue(), abyKey.data(), nCompared) == 0;
}
