// The indexes, unique keys and filters of a memory table.
#include <algorithm>
#include <string_view>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/CharTables.h"
#include "base/StringFunctions.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyMemory.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tables/TableMemory.h"

namespace {

// Finds, orders and checks the records of a memory table by their keys, through sorted indexes
// made on first use and, for unique keys without an index, hash maps of the active records.
// _xInsertIndex and _xDeleteIndex keep both in step with the records, and a failure in either
// drops everything for later use to build again. The public methods that touch the indexes enter
// the section themselves, while those starting with an underscore count on the caller holding it.
// Memory is charged and released with the same growing step, so that both sides compute sizes
// alike.
constexpr uint32_t IndexGrowingStep = 64;

// Hashes the raw bytes of the key, so an equal hash only narrows the search, and two texts that
// differ in bytes but compare equal usually land apart.
size_t xnHashKey(CDataAccess* pclAccess, const CItem* pclKey, const CRecord* pclRecord) {
    return std::hash<std::string_view>()(
        {reinterpret_cast<const char*>(pclRecord->vxpGetKeyValue(pclAccess, pclKey)), pclKey->nGetKeySize()});
}

// Tells whether an entry has to change. Without another record the answer is yes, so a plain add
// or deletion touches every index; a memo counts as changed without being compared.
bool xbKeyDiffers(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclRecord, CRecord* pclOther) {
    return !pclOther || pclItem->bMemo_() ||
           CTableGeneric::xnCompareGenericKeyValue(pclAccess, pclItem, pclRecord, pclOther) != 0;
}

CLastItemKeyMemory* pclGetPosition(const CItemData* pclItem) {
    return static_cast<CLastItemKeyMemory*>(pclItem->pclGetLastItem());
}

}  // namespace

// Matches on the address of the item, not on its name. The pointer returned is owned by the table
// and may die once the section is left; _xpclUseIndex gives one that holds.
CIndexMemory* CTableMemory::_pclGetIndex(const CItemData* pclItem) {
    for (const auto& pclIndex : m_apclIndexes)
        if (pclIndex->pclGetItem() == pclItem->pclGetItem()) return pclIndex.get();
    return nullptr;
}

CIndexMemory* CTableMemory::_pclGetIndex(const char* pszItem) {
    for (const auto& pclIndex : m_apclIndexes)
        if (STR_nCmpLogiqueAnsiFast(pclIndex->pclGetItem()->pszGetName(), pszItem) == 0) return pclIndex.get();
    return nullptr;
}

CIndexMemory* CTableMemory::_xpclAddIndex(CTableAccess* pclAccess, CItemData* pclItem, _eVORDER eOrder) {
    _xWaitUntilFilled(pclAccess);
    // The wait above leaves the section, so another thread may have made this index meanwhile;
    // looking before the wait would allow two for one item.
    if (CIndexMemory* pclIndex = _pclGetIndex(pclItem)) return pclIndex;

    const auto ullCost = static_cast<uint64_t>(CIndexMemory::nSizeOf(_llGetCount(), IndexGrowingStep));
    // Charged before anything is built, so that an exhausted budget stops the work early. The
    // guard comes after the charge because a refused charge has taken nothing to give back; from
    // there on, a failure while sorting or storing returns the full cost.
    _xCharge(ullCost, 8);
    const ScopeFail clRelease([&] { _Release(ullCost); });
    const auto pclIndex = std::make_shared<stIndex>(this, pclItem->pclGetItem(), eOrder);
    pclIndex->SetGrowingStep(IndexGrowingStep);
    pclIndex->xInsertTabRecord(pclAccess, _llGetCount());
    return m_apclIndexes.emplace_back(pclIndex).get();
}

// Shares the item, so that its address, by which _pclGetIndex tells indexes apart, stays valid as
// long as the index lives.
CTableMemory::stIndex::stIndex(IIndexedTable* piTable, CItem* pclItem, _eVORDER eOrder)
    : CIndexMemory(piTable, pclItem, eOrder), pclHeldItem(CRef<CItem>::Share(pclItem)) {}

CTableMemory::stIndex::~stIndex() = default;

std::shared_ptr<CIndexMemory> CTableMemory::_xpclUseIndex(CTableAccess* pclAccess, CItemData* pclItem) {
    CIndexMemory* pclIndex = _pclGetIndex(pclItem);
    if (!pclIndex) pclIndex = _xpclAddIndex(pclAccess, pclItem, _eVORDER::Ascending);
    // The cast and shared_from_this need every index of the table to be an stIndex owned by a
    // shared_ptr, as _xpclAddIndex makes them. The caller's share keeps the index alive if another
    // thread clears the list during a wait.
    return static_cast<stIndex*>(pclIndex)->shared_from_this();
}

std::shared_ptr<CIndexMemory> CTableMemory::_xpclUseWholeIndex(CTableAccess* pclAccess, CItemData* pclItem) {
    std::shared_ptr<CIndexMemory> pclIndex = _xpclUseIndex(pclAccess, pclItem);
    pclIndex->xCatchUp(pclAccess);
    return pclIndex;
}

void CTableMemory::DeferIndex(CTableAccess* pclAccess, const CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    if (m_eLocalization == eLOCALIZATION::MemoryThenDisk) return;
    // Without an index there is nothing to defer: one made later takes the records present in one
    // go.
    if (CIndexMemory* pclIndex = _pclGetIndex(pclItem)) pclIndex->Defer(pclAccess, _llGetCount());
}

void CTableMemory::xCatchUpIndexes(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    for (const auto& pclIndex : m_apclIndexes) pclIndex->xCatchUp(pclAccess);
}

void CTableMemory::xVTrieVue(CTableAccess* pclAccess, CItemData* pclItem, _eVORDER eOrder) {
    const CCriticalScope clSection(*this);
    // On the path without an index, _xpclAddIndex may return one that another thread made during
    // the wait, in its own order, which is why SetOrder is called there too.
    CIndexMemory* pclIndex = _pclGetIndex(pclItem);
    // Entries that wait for their sort are made in the former order first: turned round, equal keys then come last
    // record first, as they do in an index that took each record as it came.
    if (pclIndex && pclIndex->eGetOrder() != eOrder) pclIndex->xCatchUp(pclAccess);
    (pclIndex ? pclIndex : _xpclAddIndex(pclAccess, pclItem, eOrder))->SetOrder(eOrder);
}

void CTableMemory::xVEffaceVueIndex(CTableAccess*) {
    const CCriticalScope clSection(*this);
    // Must come before the clear, which would bring the number of indexes to 0 and release
    // nothing. With three indexes, three times the size for the current record count is given
    // back.
    _Release(m_apclIndexes.size() * CIndexMemory::nSizeOf(_llGetCount(), IndexGrowingStep));
    m_apclIndexes.clear();
}

void CTableMemory::xDestroyIndex(const CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    // Null when the item has no index; it then matches no element, nothing is erased and nothing
    // is released.
    const CIndexMemory* pclDestroyed = _pclGetIndex(pclItem);
    if (std::erase_if(m_apclIndexes, [&](const auto& pclIndex) { return pclIndex.get() == pclDestroyed; }) != 0)
        _Release(CIndexMemory::nSizeOf(_llGetCount(), IndexGrowingStep));
}

bool CTableMemory::bIndexDecreasing(const CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    const CIndexMemory* pclIndex = _pclGetIndex(pclItem);
    return pclIndex && pclIndex->eGetOrder() == _eVORDER::Descending;
}

// Refuses a change that would write a text key under a charset other than the current one. Only
// literal and text memo keys count, and only if their value changes, so modifying a number in a
// record with an indexed name still passes. A charset of 0 is accepted.
void CTableMemory::_xCheckKeysWritable(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) {
    if (m_apclIndexes.empty()) return;
    const uint32_t dwCharset = pclAccess->vxdwGetCharset();
    if (dwCharset == 0 || dwCharset == static_cast<uint32_t>(STR_nGetCurrentChangeCharset())) return;
    // A modification and a deletion begin by removing entries.
    const uint32_t nSite = pclOther || pclRecord == pclGetRecord(pclRecord->llGetRecNum()) ? 19 : 18;
    for (const auto& pclIndex : m_apclIndexes) {
        const CItem* pclItem = pclIndex->pclGetItem();
        if ((pclItem->bLiteral_() || pclItem->bMemoText_()) && xbKeyDiffers(pclAccess, pclItem, pclRecord, pclOther))
            xThrowError(family::MemoryTable, nSite, err::CharsetDiffers, pclAccess->pszGetName());
    }
}

// Adds the entries of a new or modified record. With an old record given, only the changed keys
// are touched: if the name goes from A to B and the code stays, the name's index gets an entry and
// the code's does not.
void CTableMemory::_xInsertIndex(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions) {
    // Indexes and hashes that a failure has left incomplete are built again on demand.
    const ScopeFail clDrop([&] { __DropIndexes(pclAccess); });
    for (const auto& pclIndex : m_apclIndexes)
        if (xbKeyDiffers(pclAccess, pclIndex->pclGetItem(), pclNew, pclOld))
            pclIndex->xInsertRecord(pclAccess, pclNew, dwOptions);
    // The maps hold the address of the stored record, not of pclNew, which may be another object.
    // The record must therefore already be in its place under its number.
    for (auto& [pclKey, mapRecords] : m_mapUniqueKeys)
        if (xbKeyDiffers(pclAccess, pclKey, pclNew, pclOld))
            mapRecords.emplace(xnHashKey(pclAccess, pclKey, pclNew), pclGetRecord(pclNew->llGetRecNum()));
}

// The mirror of _xInsertIndex: pclRecord must still carry the old key values, since they locate
// the entries, and pclOther, if any, the values that replace them.
void CTableMemory::_xDeleteIndex(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) {
    const ScopeFail clDrop([&] { __DropIndexes(pclAccess); });
    for (const auto& pclIndex : m_apclIndexes)
        if (xbKeyDiffers(pclAccess, pclIndex->pclGetItem(), pclRecord, pclOther))
            pclIndex->xDeleteRecord(pclAccess, pclRecord);

    const CRecord* pclStored = pclGetRecord(pclRecord->llGetRecNum());
    for (auto& [pclKey, mapRecords] : m_mapUniqueKeys) {
        if (!xbKeyDiffers(pclAccess, pclKey, pclRecord, pclOther)) continue;
        const auto [itFirst, itEnd] = mapRecords.equal_range(xnHashKey(pclAccess, pclKey, pclRecord));
        // Several records can share a hash, so the entry is picked by the address of the stored
        // record; erasing the whole range would lose the others.
        const auto it = std::find_if(itFirst, itEnd, [&](const auto& entry) { return entry.second == pclStored; });
        if (it != itEnd) mapRecords.erase(it);
    }
}

void CTableMemory::__DropIndexes(CTableAccess* pclAccess) {
    m_mapUniqueKeys.clear();
    // The caller is already in the section and this call enters it again, so the section has to be
    // re-entrant.
    xVEffaceVueIndex(pclAccess);
}

void CTableMemory::_xCheckDuplicates(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOld, uint32_t dwOptions) {
    const bool bForced = dwOptions & opt::CheckDuplicates;
    // Ignoring duplicates wins over forcing the check: with both options set, nothing is checked.
    // Forcing only overrides the settings of the access, here for all keys and below for each one.
    if (m_pclDesc->nGetNumKeys() == 0 || (dwOptions & opt::IgnoreDuplicates)) return;
    if (!bForced && !pclAccess->bGetDuplicatesCheck("*")) return;

    // The key of an inactive record was free for others to take. Forgetting the old record makes
    // every unique key count as changed, so that reactivating a record is checked even when its
    // values are the same.
    if (pclOld && !pclOld->bIsActive()) pclOld = nullptr;
    for (uint32_t nKey = 0; nKey < m_pclDesc->nGetNumKeys(); ++nKey) {
        const CItem* pclKey = m_pclDesc->pclGetKey(nKey);
        if (!pclKey->bUnique() || (!bForced && !pclAccess->bGetDuplicatesCheck(pclKey->pszGetName()))) continue;
        if (!xbKeyDiffers(pclAccess, pclKey, pclRecord, pclOld)) continue;

        // Looked up by name, so an index made through another item object of the same name serves
        // as well.
        CIndexMemory* pclIndex = _pclGetIndex(pclKey->pszGetName());
        if (!(pclIndex ? _xbSearchDuplicatesIndexly(pclAccess, pclIndex, pclRecord, pclKey)
                       : _xbSearchDuplicatesSequentially(pclAccess, pclRecord, pclKey)))
            continue;
        CXError clError =
            clMakeError(family::MemoryTable, 5, err::DuplicateKey, pclKey->pszGetName(), pclAccess->pszGetName());
        clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
        clError.AddInfo(EIT_ITEMNAME, pclKey->pszGetName());
        xThrowError(&clError);
    }
}

bool CTableMemory::_xbSearchDuplicatesIndexly(CTableAccess* pclAccess, CIndexMemory* pclIndex, CRecord* pclRecord,
                                              const CItem* pclKey) {
    const std::shared_ptr<stIndex> pclHeld = static_cast<stIndex*>(pclIndex)->shared_from_this();
    int64_t llHolder = recnum::None;
    const auto xbSearch = [&](bool bNeighbour) {
        return pclIndex->xbSearch(pclAccess, &llHolder, nullptr, pclRecord->vxpGetKeyValue(pclAccess, pclKey),
                                  pclKey->nGetKeySize(), true, false, true, bNeighbour);
    };
    // The first search may meet the record itself, as when it is already indexed. If record 7 is
    // checked and 5 is found, that is a duplicate; if 7 is found, the second search decides
    // whether a neighbour has the same key. The order matters, as llHolder is set by the first
    // search.
    return xbSearch(false) && (llHolder != pclRecord->llGetRecNum() || xbSearch(true));
}

// Without an index, a unicode key is compared with every record at each check, while other keys
// pay for one pass and then look up a hash.
bool CTableMemory::_xbSearchDuplicatesSequentially(CTableAccess* pclAccess, CRecord* pclRecord, const CItem* pclKey) {
    const auto xbIsDuplicate = [&](CRecord* pclStored) {
        return pclStored->bIsActive() && pclStored->llGetRecNum() != pclRecord->llGetRecNum() &&
               xnCompareGenericKeyValue(pclAccess, pclKey, pclStored, pclRecord) == 0;
    };
    // A collator may find texts equal whose bytes differ.
    if (pclKey->bUnicode_())
        return std::ranges::any_of(m_apclRecords,
                                   [&](const CRef<CRecord>& pclStored) { return xbIsDuplicate(pclStored.get()); });

    if (!m_mapUniqueKeys.contains(pclKey)) {
        // Filled apart and moved in once complete: a failure halfway must not leave a partial map,
        // which the test above would take for whole and which would miss duplicates.
        RecordsByHash mapRecords;
        for (const CRef<CRecord>& pclStored : m_apclRecords)
            if (pclStored->bIsActive())
                mapRecords.emplace(xnHashKey(pclAccess, pclKey, pclStored.get()), pclStored.get());
        m_mapUniqueKeys.emplace(pclKey, std::move(mapRecords));
    }
    const auto [itFirst, itEnd] = m_mapUniqueKeys[pclKey].equal_range(xnHashKey(pclAccess, pclKey, pclRecord));
    // Candidates are compared by their real key, so two different keys with the same hash are not
    // reported, nor is the record itself.
    return std::any_of(itFirst, itEnd, [&](const auto& entry) { return xbIsDuplicate(entry.second); });
}

void CTableMemory::_xIndexedRead(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                                 ePARSEDIRECTION eDirection, int64_t llCount, bool bDistinct, int64_t*) {
    *pllRecord = _xpclUseIndex(pclAccess, pclItem)
                     ->xllParse(pclAccess, pclGetPosition(pclItem), eDirection, llCount, bDistinct ? opt::Distinct : 0);
}

bool CTableMemory::_xbIndexedSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                                    uint32_t nSize, bool bExact, bool bConvert, bool bForward, bool bExcludeValue,
                                    int32_t nConversion) {
    // The index is held for the length of the search, as in _xIndexedRead, and the search is given
    // the access's own position on the item.
    return _xpclUseIndex(pclAccess, pclItem)
        ->xbSearch(pclAccess, pllRecord, pclGetPosition(pclItem), pValue, nSize, bExact, bConvert, bForward, false,
                   bExcludeValue, nConversion);
}

char* CTableMemory::xpzSetMinMaxFilter(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin, uint32_t nMinSize,
                                       bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax,
                                       bool bConvert, int32_t nConversion) {
    const CCriticalScope clSection(*this);
    return xpzSetMinMaxFilterGeneric(pclAccess, pclItem, pMin, nMinSize, bIncludeMin, pMax, nMaxSize, bIncludeMax,
                                     bConvert, nConversion);
}

char* CTableMemory::xpzVFiltre(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                               const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    const CCriticalScope clSection(*this);
    return xpzSetFilterGeneric(pclAccess, pclItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, bConvert);
}

char* CTableMemory::xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) {
    const CCriticalScope clSection(*this);
    return xpzSetFilterGeneric(pclAccess, clCondition);
}

void CTableMemory::vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                       const void* pValue, uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding,
                                       int32_t nConversion) {
    xCalculateGenericKeyValue(pclItem, ppKey, pValue, pnSize, wKeyType, nPadding,
                              const_cast<CDataAccess*>(pclAccess)->vxdwGetCharset(), nConversion);
}

int32_t CTableMemory::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst,
                                    CRecord* pclSecond) {
    // This overload reads keys out of records, hence the section; the two below compare values
    // handed in by the caller and enter none.
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pclFirst, pclSecond);
}

int32_t CTableMemory::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst,
                                    const void* pSecond, uint32_t nSize) {
    return xnCompareGenericKeyValue(pclAccess, pclItem, pFirst, pSecond, nSize, true, true);
}

int32_t CTableMemory::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst, CAny* pclSecond) {
    return xnCompareGenericKeyValue(pclAccess, pclItem, pclFirst, pclSecond);
}
