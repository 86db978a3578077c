/*
 * Keeps the index of one item as a sequence of record numbers in key order, each with the first
 * bytes of its key as a tag, while the keys themselves are read from the records. Searches bisect
 * the sequence and moves count in ranks; saved positions are ranks too, so insertions and
 * deletions have to shift them. An empty index can be deferred: records added in order are merely
 * counted, and are sorted all at once when a search, a move or a deletion needs them. While the
 * table is being filled, searches and moves wait and try again until their result can stand.
 */
#include "index/IndexMemory.h"

#include <algorithm>

#include "access/DataAccess.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyMemory.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/TableGeneric.h"

namespace {

using eFILL = IIndexedTable::eFILL;
using eFILLWAIT = IIndexedTable::eFILLWAIT;

constexpr int64_t NoRank = -1;
// Positions are expressed in thousandths of the index.
constexpr int32_t Whole = 1000;

// How far ahead of a browse its records are brought into the cache: the places of their addresses first, then, once
// those are there, the records. A browse in the order of an item meets the records in no order of their places, and
// would otherwise wait for memory twice at each.
constexpr int64_t PlacesAhead = 32;
constexpr int64_t RecordsAhead = 12;

/// The longest time of each wait for a fill, in milliseconds.
class CFillDelays {
public:
    // The first 101 waits last 1 ms each, the 102nd 5 ms, and each later one 4 ms more until the
    // 226th reaches 501 ms, where the delay stays.
    uint32_t nNext() {
        if (++m_nWaits > ShortWaits && m_nDelay < LongestDelay) m_nDelay += DelayStep;
        return m_nDelay;
    }

private:
    static constexpr uint32_t ShortWaits = 101;
    static constexpr uint32_t DelayStep = 4;
    static constexpr uint32_t LongestDelay = 501;

    uint32_t m_nWaits = 0;
    uint32_t m_nDelay = 1;
};

}  // namespace

CIndexMemory::CIndexMemory(IIndexedTable* piTable, CItem* pclItem, _eVORDER eOrder)
    : m_piTable(piTable),
      m_pclItem(pclItem),
      m_eOrder(eOrder),
      m_clOrder(pclItem->xpiGetCollator(), pclItem->wGetKeyType() & keyword::Descending),
      m_nKeySize(pclItem->nGetKeySize()) {}

// Turning the sequence round spares a new sort and reads no key. While the index is deferred there
// is nothing to turn, and the later sort goes by the new order.
void CIndexMemory::SetOrder(_eVORDER eOrder) {
    if ((eOrder == _eVORDER::Descending) != (m_eOrder == _eVORDER::Descending)) {
        std::vector<CRecordSequence::stEntry> astEntries = m_clRecords.astGetAll();
        std::reverse(astEntries.begin(), astEntries.end());
        m_clRecords.Assign(astEntries);
    }
    m_eOrder = eOrder;
}

bool CIndexMemory::bNextInsertWillGrowSize(int64_t llCount) const {
    return nSizeOf(llGetCount() + llCount, m_nGrowingStep) > nSizeOf(llGetCount(), m_nGrowingStep);
}

// Counts whole steps: with a step of 100, 101 entries cost as much as 200, that is 200 * 8 + 44 =
// 1644. The step must not be 0.
int64_t CIndexMemory::nSizeOf(int64_t llCount, uint32_t nStep) {
    constexpr int64_t EntryCost = 8;
    constexpr int64_t FixedCost = 44;
    return (llCount + nStep - 1) / nStep * nStep * EntryCost + FixedCost;
}

// Throws when the table has no such record, so an entry must not outlive its record.
const uint8_t* CIndexMemory::xpbyGetKey(CDataAccess* pclAccess, int64_t llRecord) const {
    const CRecord* pclRecord = m_piTable->pclGetRecord(llRecord);
    if (!pclRecord) throw clMakeInternalError(family::BTree, 3);
    return pclRecord->vxpGetKeyValue(pclAccess, m_pclItem);
}

std::vector<uint8_t> CIndexMemory::xabyCopyKey(CDataAccess* pclAccess, int64_t llRecord) const {
    const uint8_t* pbyKey = xpbyGetKey(pclAccess, llRecord);
    return {pbyKey, pbyKey + m_nKeySize};
}

// With the arguments swapped, a negative result means "comes earlier in this index" in either
// order.
int CIndexMemory::nCompare(const void* pFirst, const void* pSecond, uint32_t nSize) const {
    if (m_eOrder == _eVORDER::Descending) std::swap(pFirst, pSecond);
    return m_clOrder.nCompare(pFirst, pSecond, nSize);
}

// The first byte ends up highest, so comparing two prefixes as numbers is comparing their bytes in
// order. Places beyond the size count as zeros and are not read.
uint64_t CIndexMemory::ullPrefixOf(const void* pKey, uint32_t nSize) {
    uint64_t ullPrefix = 0;
    const auto* pbyKey = static_cast<const uint8_t*>(pKey);
    for (uint32_t n = 0; n < PrefixSize; ++n) ullPrefix = ullPrefix << 8 | (n < nSize ? pbyKey[n] : 0);
    return ullPrefix;
}

// Collated keys do not sort by their bytes. They share the tag 0, so that comparisons fall through
// to the keys.
uint64_t CIndexMemory::ullTagOf(const uint8_t* pbyKey) const {
    return m_clOrder.bIsCollated() || !pbyKey ? 0 : ullPrefixOf(pbyKey, std::min(m_nKeySize, PrefixSize));
}

/// The rank of the first entry that is not before the key, or of the first that is after it.
int64_t CIndexMemory::xllBound(CDataAccess* pclAccess, const void* pKey, uint32_t nSize, bool bAfterEquals) const {
    // Keys compare as bytes unless collated, so the first bytes that each entry keeps decide most steps without
    // reading its record: only entries that begin like the key sought are read.
    const uint32_t nPrefix = m_clOrder.bIsCollated() ? 0 : std::min({nSize, m_nKeySize, PrefixSize});
    // Keeps as many bytes of the tag as the key sought has, so a search for "ABC" compares three
    // bytes. No bytes at all is a case of its own, since C++ does not define a shift by the full
    // width of a number.
    const uint64_t ullMask = nPrefix == 0 ? 0 : ~uint64_t{0} << (8 * (PrefixSize - nPrefix));
    const uint64_t ullSought = ullPrefixOf(pKey, nPrefix);
    // Tags hold the bytes in ascending order whatever the order of the index, so their comparison
    // is turned round here. nCompare does that by itself.
    const int nSign = m_eOrder == _eVORDER::Descending ? -1 : 1;
    return m_clRecords.llPartition([&](const CRecordSequence::stEntry& stEntry) {
        const uint64_t ullEntry = stEntry.ullTag & ullMask;
        int nOrder;
        if (ullEntry != ullSought)
            nOrder = ullEntry < ullSought ? -nSign : nSign;
        else if (nSize <= nPrefix)
            nOrder = 0;
        else
            nOrder = nCompare(xpbyGetKey(pclAccess, stEntry.llRecord), pKey, nSize);
        // True for the entries before the boundary. Among the keys 10, 20, 20, 30, the bound of 20
        // is rank 1, or rank 3 with bAfterEquals.
        return nOrder < 0 || (nOrder == 0 && bAfterEquals);
    });
}

// This ends a deferral too: records counted so far are forgotten, not built.
void CIndexMemory::Empty() {
    m_clRecords.Assign({});
    m_bDeferred = false;
    m_llDeferred = 0;
}

bool CIndexMemory::bMovesNoPosition(CDataAccess* pclAccess) const {
    // A position that stands before every rank is the only kind that no entry moves.
    if (const CLastItemKeyMemory* pclOwn = pclGetOwnPosition(pclAccess);
        pclOwn && pclOwn->oGetIndexMemoryPosition() >= 0)
        return false;
    // Besides the position of this access, those that the table manager remembers have to be
    // considered. Without a manager there are none to ask about.
    CTableManager* pclManager = pclAccess ? pclAccess->pclGetTableManager() : nullptr;
    return !pclManager || !pclManager->bHasPositionMemoryOnRank(m_pclItem);
}

void CIndexMemory::Defer(CDataAccess* pclAccess, int64_t llRecordCount) {
    // Deferring starts only from an empty table and an empty index, so that the waiting records
    // are exactly those from 1 to m_llDeferred.
    if (m_bDeferred || llRecordCount != 0 || llGetCount() != 0 || !bMovesNoPosition(pclAccess)) return;
    m_bDeferred = true;
    m_llDeferred = 0;
}

// Has to come before any use of ranks, since m_clRecords stays empty as long as the index is
// deferred.
void CIndexMemory::xCatchUp(CDataAccess* pclAccess) {
    if (m_bDeferred) xInsertTabRecord(pclAccess, m_llDeferred);
}

// Replaces the whole sequence with the active records from 1 to the count given. It does not add
// to what is there.
void CIndexMemory::xInsertTabRecord(CDataAccess* pclAccess, int64_t llRecordCount) {
    // The keys are made into one buffer, not kept by each record, which a browse in the index never needs. The
    // entries are sorted on the first bytes that they keep, then on the keys, as a search compares them, and equal
    // keys in record order, where adding them one by one puts them.
    struct stSorted {
        uint64_t ullTag;
        // An offset and not a pointer, because the buffer moves as it grows.
        size_t oKey;
        int64_t llRecord;
    };
    std::vector<stSorted> astSorted;
    std::vector<uint8_t> abyKeys;
    const size_t nKeySize = std::max(m_nKeySize, 1u);
    for (int64_t llRecord = 1; llRecord <= llRecordCount; ++llRecord) {
        const CRecord* pclRecord = m_piTable->pclGetRecord(llRecord);
        if (!pclRecord || !pclRecord->bIsActive()) continue;
        const size_t oKey = abyKeys.size();
        abyKeys.resize(oKey + nKeySize);
        pclRecord->vxCopyKeyValue(pclAccess, m_pclItem, abyKeys.data() + oKey);
        astSorted.push_back({ullTagOf(abyKeys.data() + oKey), oKey, llRecord});
    }
    // When the whole key fits in the tag, equal tags mean equal keys and the comparison below can
    // be skipped.
    const bool bTagIsKey = !m_clOrder.bIsCollated() && m_nKeySize <= PrefixSize;
    const bool bDescending = m_eOrder == _eVORDER::Descending;
    const uint8_t* pbyKeys = abyKeys.data();
    std::sort(astSorted.begin(), astSorted.end(), [&](const stSorted& stFirst, const stSorted& stSecond) {
        if (stFirst.ullTag != stSecond.ullTag) return (stFirst.ullTag < stSecond.ullTag) != bDescending;
        if (!bTagIsKey) {
            if (const int nOrder = nCompare(pbyKeys + stFirst.oKey, pbyKeys + stSecond.oKey, m_nKeySize); nOrder != 0)
                return nOrder < 0;
        }
        // Record numbers differ, so no two entries are equal and the result does not depend on how
        // std::sort treats ties.
        return stFirst.llRecord < stSecond.llRecord;
    });

    std::vector<CRecordSequence::stEntry> astEntries;
    astEntries.reserve(astSorted.size());
    for (const stSorted& stEntry : astSorted) astEntries.push_back({stEntry.llRecord, stEntry.ullTag});
    m_clRecords.Assign(astEntries);
    // Cleared only once the new sequence is in place: if making a key throws, the index is still
    // deferred with the same count.
    m_bDeferred = false;
    m_llDeferred = 0;
}

int64_t CIndexMemory::xoInsert(CDataAccess* pclAccess, CRecord* pclRecord) {
    const uint8_t* pbyKey = pclRecord->vxpGetKeyValue(pclAccess, m_pclItem);
    // The new entry goes behind those with an equal key. xbSearch relies on this when it accepts a
    // match during a fill.
    const int64_t llRank = xllBound(pclAccess, pbyKey, m_nKeySize, true);
    m_clRecords.Insert(llRank, pclRecord->llGetRecNum(), ullTagOf(pbyKey));
    return llRank;
}

CLastItemKeyMemory* CIndexMemory::pclGetOwnPosition(CDataAccess* pclAccess) const {
    const CItemData* pclItemData = pclAccess ? pclAccess->pclGetItemData(m_pclItem->pszGetName()) : nullptr;
    // The access may have its position on another item of the same name. Only one on this very
    // item holds ranks of this index.
    if (!pclItemData || pclItemData->pclGetItem() != m_pclItem) return nullptr;
    return dynamic_cast<CLastItemKeyMemory*>(pclItemData->pclGetLastItem());
}

void CIndexMemory::xUpdateManagerPositions(CDataAccess* pclAccess, int64_t llRank, bool bInserted) {
    if (CTableManager* pclManager = pclAccess ? pclAccess->pclGetTableManager() : nullptr)
        pclManager->UpdatePositionMemory(this, llRank, bInserted);
}

void CIndexMemory::xInsertRecord(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions) {
    if (m_bDeferred) {
        // Only a record added after the last one given can wait, and only while no position has to follow it.
        const int64_t llRecord = pclRecord->llGetRecNum();
        if (llRecord == m_llDeferred + 1 && !(dwOptions & opt::AffectBrowse) && bMovesNoPosition(pclAccess)) {
            ++m_llDeferred;
            return;
        }
        // The records from this one's number on are not those given: a failed add left its number to this one.
        xInsertTabRecord(pclAccess, std::min(m_llDeferred, llRecord - 1));
    }
    const int64_t llRank = xoInsert(pclAccess, pclRecord);
    if (CLastItemKeyMemory* pclPosition = pclGetOwnPosition(pclAccess)) {
        xUpdateSavedPositionAfterInsertion(pclPosition, llRank, dwOptions);
        if (dwOptions & opt::AffectBrowse) pclPosition->SetRecNum(pclRecord->llGetRecNum());
    }
    xUpdateManagerPositions(pclAccess, llRank, true);
}

void CIndexMemory::xDeleteRecord(CDataAccess* pclAccess, CRecord* pclRecord) {
    // The rank to remove exists only once the waiting records are built.
    xCatchUp(pclAccess);
    const int64_t llRecord = pclRecord->llGetRecNum();
    // The record must still be in the table with its key, which narrows the search to the entries
    // with an equal key.
    const std::vector<uint8_t> abyKey = xabyCopyKey(pclAccess, llRecord);
    int64_t llRank = m_clRecords.llFind(llRecord, xllBound(pclAccess, abyKey.data(), m_nKeySize, false),
                                        xllBound(pclAccess, abyKey.data(), m_nKeySize, true));
    // An entry that does not stand among those of the record's present key is sought one by one
    // through the whole index. A record without an entry is no error.
    if (llRank == NoRank) llRank = m_clRecords.llFind(llRecord, 0, llGetCount());
    if (llRank == NoRank) return;

    m_clRecords.Remove(llRank);
    if (CLastItemKeyMemory* pclPosition = pclGetOwnPosition(pclAccess))
        xUpdateSavedPositionAfterDeletion(pclPosition, llRank);
    xUpdateManagerPositions(pclAccess, llRank, false);
}

// A valid position stands on the entry of its rank, an invalid one in the gap before it. With an
// insertion at rank 5, a valid position at 5 moves to 6 and so stays on its record, while an
// invalid one at 5 takes the new entry. A position at 4 does not move.
void CIndexMemory::xUpdateSavedPositionAfterInsertion(CLastItemKeyMemory* pclPosition, int64_t oRank,
                                                      uint32_t dwOptions) {
    const int64_t oPosition = pclPosition->oGetIndexMemoryPosition();
    const bool bValid = pclPosition->bValidIndexPosition();
    if ((dwOptions & opt::AffectBrowse) || (oPosition == oRank && !bValid))
        pclPosition->SetIndexMemoryPosition(oRank, true);
    else if (oPosition >= oRank)
        pclPosition->SetIndexMemoryPosition(oPosition + 1, bValid);
}

// A position on the removed entry becomes invalid instead of passing to the entry that takes over
// the rank, so the next move forward does not skip that one.
void CIndexMemory::xUpdateSavedPositionAfterDeletion(CLastItemKeyMemory* pclPosition, int64_t oRank) {
    const int64_t oPosition = pclPosition->oGetIndexMemoryPosition();
    if (oPosition > oRank)
        pclPosition->SetIndexMemoryPosition(oPosition - 1, pclPosition->bValidIndexPosition());
    else if (oPosition == oRank)
        pclPosition->SetInvalidIndexPosition();
}

int64_t CIndexMemory::llLand(CLastItemKeyMemory* pclPosition, int64_t llRank) const {
    // Leaves the position untouched when the rank lies outside the index.
    if (llRank < 0 || llRank >= llGetCount()) return recnum::None;
    const int64_t llRecord = m_clRecords[llRank];
    if (pclPosition) {
        // Rank and record number are set together, as xFollowRecord compares them to notice that
        // an entry has moved.
        pclPosition->SetIndexMemoryPosition(llRank, true);
        pclPosition->SetRecNum(llRecord);
    }
    return llRecord;
}

// A change of key moves the entry of a record while the saved position keeps the old rank. This
// finds the record again by its present key, so that the next step starts from where it is now.
void CIndexMemory::xFollowRecord(CDataAccess* pclAccess, CLastItemKeyMemory* pclPosition) const {
    const int64_t llRank = pclPosition->oGetIndexMemoryPosition();
    const int64_t llRecord = pclPosition->llGetRecNum();
    if (llRank < 0 || !pclPosition->bValidIndexPosition() || (llRank < llGetCount() && m_clRecords[llRank] == llRecord))
        return;
    const CRecord* pclRecord = m_piTable->pclGetRecord(llRecord);
    if (!pclRecord) return;
    // A deleted record still has its key, and the position then stands where its entry was.
    const std::vector<uint8_t> abyKey = xabyCopyKey(pclAccess, llRecord);
    const int64_t llFirst = xllBound(pclAccess, abyKey.data(), m_nKeySize, false);
    const int64_t llEnd = xllBound(pclAccess, abyKey.data(), m_nKeySize, true);
    // Without an entry, the position goes into the gap behind the equal keys: a step forward then
    // reaches the entry at llEnd, a step back the one before it.
    const int64_t llFound = pclRecord->bIsActive() ? m_clRecords.llFind(llRecord, llFirst, llEnd) : NoRank;
    if (llFound != NoRank)
        pclPosition->SetIndexMemoryPosition(llFound, true);
    else
        pclPosition->SetIndexMemoryPosition(llEnd, false);
}

// From rank 100 going forward, this asks for the place of the record at rank 132 and for the
// record at rank 112. The rank may itself lie outside the index, so each target is checked.
void CIndexMemory::PrefetchAhead(int64_t llRank, bool bForward) const {
    const int64_t llStep = bForward ? 1 : -1;
    if (const int64_t llAt = llRank + llStep * PlacesAhead; llAt >= 0 && llAt < llGetCount())
        m_piTable->PrefetchPlace(m_clRecords[llAt]);
    if (const int64_t llAt = llRank + llStep * RecordsAhead; llAt >= 0 && llAt < llGetCount())
        m_piTable->PrefetchRecord(m_clRecords[llAt]);
}

bool CIndexMemory::xbSearch(CDataAccess* pclAccess, int64_t* pllRecord, CLastItemKeyMemory* pclPosition,
                            const void* pValue, uint32_t nSize, bool bExact, bool bConvert, bool bForward,
                            bool bNeighbour, bool bExcludeValue, int32_t nConversion) {
    xCatchUp(pclAccess);
    std::vector<uint8_t> abyKey(std::max(m_nKeySize, 1u));
    if (bConvert) {
        void* pKey = abyKey.data();
        CTableGeneric::xCalculateGenericKeyValue(m_pclItem, &pKey, pValue, &nSize, m_pclItem->wGetKeyType(), 0,
                                                 pclAccess ? pclAccess->vxdwGetCharset() : 0, nConversion);
        // An exact search compares the whole key, including what the conversion put after the
        // value. Otherwise the size that the conversion gives lets the value match as the
        // beginning of longer keys.
        if (bExact) nSize = m_nKeySize;
    }
    nSize = std::min(nSize, m_nKeySize);
    if (!bConvert) std::copy_n(static_cast<const uint8_t*>(pValue), nSize, abyKey.begin());
    // An excluded Unicode text is a whole text, not the beginning of others.
    const uint32_t nCompared = bExcludeValue && m_clOrder.bIsCollated() ? m_nKeySize : nSize;

    int64_t llRank;
    bool bFound;
    // Each turn searches anew, because the records added during the wait shift the ranks.
    for (CFillDelays clDelays;; m_piTable->xWaitForFill(pclAccess, clDelays.nNext(), eFILLWAIT::Record)) {
        // Among the keys 10, 20, 20, 30, a search for 20 gives rank 1 going forward and 2 going
        // back, or with the value excluded 3 and 0.
        llRank = xllBound(pclAccess, abyKey.data(), nCompared, bForward == bExcludeValue) - (bForward ? 0 : 1);
        if (bNeighbour) llRank += bForward ? 1 : -1;
        bFound = llRank >= 0 && llRank < llGetCount() &&
                 (bExcludeValue || nCompare(xpbyGetKey(pclAccess, m_clRecords[llRank]), abyKey.data(), nSize) == 0);

        // What is found now is the first or last match only if no record to come can sort on that side of it.
        const eFILL eFill = m_piTable->eGetFill(pclAccess, m_pclItem);
        // A later record with the same whole key goes behind the match, so the first one stays
        // first. For the beginning of a key, a smaller key might still come in front, unless the
        // records arrive in index order.
        const bool bWholeKey = nSize == m_nKeySize && !bExcludeValue;
        if (eFill == eFILL::None || (bFound && bForward && (bWholeKey || eFill == eFILL::InIndexOrder))) break;
    }

    if (pclPosition) pclPosition->xInitParsing(abyKey.data(), nSize, bExact);
    // The position lands even when nothing matches: searching 25 forward among 10, 20, 30 returns
    // false but gives the record of 30.
    const int64_t llRecord = llLand(pclPosition, llRank);
    if (pllRecord) *pllRecord = llRecord;
    return bFound;
}

/// The rank that a move reaches, which may lie outside the index.
int64_t CIndexMemory::xllStep(CDataAccess* pclAccess, const CLastItemKeyMemory& clPosition, ePARSEDIRECTION eDirection,
                              int64_t llCount, bool bDistinct) const {
    // An empty index gives 0 here and -1 for the last entry. Both lie outside it, which the
    // caller's llLand turns into no record.
    if (eDirection == ePARSEDIRECTION::First) return 0;
    if (eDirection == ePARSEDIRECTION::Last) return llGetCount() - 1;
    int64_t llRank = clPosition.oGetIndexMemoryPosition();
    if (llRank < 0 || eDirection == ePARSEDIRECTION::Current) return llRank;
    if (eDirection != ePARSEDIRECTION::Next && eDirection != ePARSEDIRECTION::Previous) return NoRank;

    const bool bForward = eDirection == ePARSEDIRECTION::Next;
    const bool bOnEntry = clPosition.bValidIndexPosition() && llRank < llGetCount();
    // One more than the count already leaves the index from any rank, and the limit keeps the sums
    // below from overflowing.
    llCount = std::min(llCount, llGetCount() + 1);
    // From a gap at rank 5, the next entry is the one at 5 itself and the previous one is at 4.
    // From the entry at 5 they are 6 and 4.
    if (!bDistinct) return bForward ? llRank + llCount - (bOnEntry ? 0 : 1) : llRank - llCount;

    // A deleted record still tells which key the position has left.
    int64_t llRecord = bOnEntry ? m_clRecords[llRank] : clPosition.llGetRecNum();
    if (!bOnEntry) {
        const CRecord* pclLeft = m_piTable->pclGetRecord(llRecord);
        // If the record is gone, or active again, its key does not tell what the position left.
        // The neighbouring entry then counts as the first step, and further steps go by its key.
        if (!pclLeft || pclLeft->bIsActive()) {
            if (!bForward) --llRank;
            if (--llCount == 0 || llRank < 0 || llRank >= llGetCount()) return llRank;
            llRecord = m_clRecords[llRank];
        }
    }
    // Each turn jumps over all entries with the same key. Going back, it lands on the last entry
    // of the previous key: in 10, 20, 20, 30, from rank 3 to rank 2.
    for (;; llRecord = m_clRecords[llRank]) {
        llRank =
            xllBound(pclAccess, xabyCopyKey(pclAccess, llRecord).data(), m_nKeySize, bForward) - (bForward ? 0 : 1);
        if (--llCount == 0 || llRank < 0 || llRank >= llGetCount()) return llRank;
    }
}

int64_t CIndexMemory::xllParse(CDataAccess* pclAccess, CLastItemKeyMemory* pclPosition, ePARSEDIRECTION eDirection,
                               int64_t llCount, uint32_t dwOptions) {
    const bool bToLimit = eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last;
    if (bToLimit) pclPosition->InitParsing();
    // A count of 0 or less stays on the current record, without waiting for a fill.
    if (llCount <= 0 && !bToLimit && eDirection != ePARSEDIRECTION::Current)
        return pclPosition->oGetIndexMemoryPosition() < 0 ? recnum::None : pclPosition->llGetRecNum();

    for (CFillDelays clDelays;;) {
        const eFILL eFill = m_piTable->eGetFill(pclAccess, m_pclItem);
        // A step that needs the whole index waits for the end of the fill: waking at each record that it adds would
        // only take the table's section from the fill again and again.
        if (eFill == eFILL::InAnyOrder || (eFill != eFILL::None && eDirection == ePARSEDIRECTION::Last)) {
            m_piTable->xWaitForFill(pclAccess, clDelays.nNext(), eFILLWAIT::End);
            continue;
        }
        xCatchUp(pclAccess);
        // Comes before the step, which counts from the saved rank. The first and last entries do
        // not depend on it.
        if (!bToLimit) xFollowRecord(pclAccess, pclPosition);
        const int64_t llRank = xllStep(pclAccess, *pclPosition, eDirection, llCount, dwOptions & opt::Distinct);
        if (eDirection == ePARSEDIRECTION::Next || eDirection == ePARSEDIRECTION::First) PrefetchAhead(llRank, true);
        if (eDirection == ePARSEDIRECTION::Previous || eDirection == ePARSEDIRECTION::Last)
            PrefetchAhead(llRank, false);
        // In a fill that follows the index order, later records go behind, so an entry already
        // reached stands. A rank past the end may still be filled, hence the wait.
        if (eFill == eFILL::None || llRank < llGetCount()) return llLand(pclPosition, llRank);
        m_piTable->xWaitForFill(pclAccess, clDelays.nNext(), eFILLWAIT::Record);
    }
}

// Rounds up: among 3 entries, ranks 0, 1 and 2 give 334, 667 and 1000. A position before every
// entry gives 0, one past the end counts as the last, and an empty index gives -1.
int32_t CIndexMemory::xnGetPosition(const CLastItemKeyMemory* pclPosition, _eVPRECISION) const {
    const int64_t llTotal = llGetCount();
    if (llTotal == 0) return -1;
    const int64_t llOrdinal = std::min(pclPosition->oGetIndexMemoryPosition(), llTotal - 1) + 1;
    return static_cast<int32_t>((Whole * std::max<int64_t>(llOrdinal, 0) + llTotal - 1) / llTotal);
}

void CIndexMemory::xSetPosition(int64_t* pllRecord, CLastItemKeyMemory* pclPosition, int32_t nThousandths,
                                _eVPRECISION) const {
    // Comes first because llLand changes nothing in an empty index, and the position must not stay
    // valid there. The rank undoes xnGetPosition: among 3 entries, 334 gives 3 * 333 / 1000 = 0
    // and 1000 gives 2. Values outside 1 to 1000 are brought to the nearer end.
    pclPosition->SetInvalidIndexPosition();
    *pllRecord = llLand(pclPosition, llGetCount() * (std::clamp(nThousandths, 1, Whole) - 1) / Whole);
}
