// The records of a memory table, their changes and their budget.
#include "tables/TableMemory.h"

#include <algorithm>
#include <string_view>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/RZBuffer.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/RecordVX.h"
#include "storage/VXError.h"
#include "values/Any.h"

namespace {

/// A longer memo is only sampled for a signature.
constexpr size_t SampledMemoSize = 200;

// The view points at memory that is not its own and must not outlive a change of the record. No
// address gives an empty view, the same as an empty value.
std::string_view xsvGetValue(CItemData* pclItem, CRecord* pclRecord) {
    const void* pValue = nullptr;
    uint32_t nSize = 0;
    pclItem->xGetAddress(&pValue, &nSize, -1, pclRecord);
    return pValue ? std::string_view(static_cast<const char*>(pValue), nSize) : std::string_view();
}

// A sum would give most records of several small numbers the same signature.
size_t __dwGetRecordSignature(CDataAccess* pclAccess, CRecord* pclRecord) {
    size_t nSignature = 0;
    for (uint32_t nItem = 0; nItem < pclAccess->nGetNumItemData(); ++nItem) {
        CItemData* pclItem = pclAccess->pclGetNItemData(nItem);
        // Composed keys are left out because they only repeat the values of other items.
        if (pclItem->pclGetItem()->bIsComposedKey()) continue;
        std::string_view svValue = xsvGetValue(pclItem, pclRecord);
        if (pclItem->pclGetItem()->bMemo_() && svValue.size() > SampledMemoSize) {
            // The step grows with the memo: 1000 bytes give 1000 / 200 * 4 = 20, hence 50 samples.
            // Memos that differ between samples share a signature, so a match still needs
            // xbSameValues.
            for (size_t nAt = 0; nAt + sizeof(uint32_t) < svValue.size();
                 nAt += svValue.size() / SampledMemoSize * sizeof(uint32_t))
                nSignature = nSignature * 31 + LoadLE<uint32_t>(svValue.data() + nAt);
        } else {
            nSignature = nSignature * 31 + std::hash<std::string_view>()(svValue);
        }
    }
    return nSignature;
}

bool xbSameValues(CDataAccess* pclAccess, CRecord* pclFirst, CRecord* pclSecond) {
    for (uint32_t nItem = 0; nItem < pclAccess->nGetNumItemData(); ++nItem) {
        CItemData* pclItem = pclAccess->pclGetNItemData(nItem);
        const CItem* pclDesc = pclItem->pclGetItem();
        if (pclDesc->bIsComposedKey()) continue;
        // An undefined value and an empty one can give the same view, so whether they are defined
        // is compared as well.
        if (pclFirst->vbItemValueDefined(pclDesc) != pclSecond->vbItemValueDefined(pclDesc) ||
            xsvGetValue(pclItem, pclFirst) != xsvGetValue(pclItem, pclSecond))
            return false;
    }
    return true;
}

}  // namespace

CTableMemory::CTableMemory(const char* pszName, eDATATYPE eType, CContext* pclContext) : CTable(pszName, eType) {
    m_sIdentification = CHeapPtr<char>(xpzCreateIdentification(pclContext, pszName)).get();
}

CTableMemory::~CTableMemory() {
    _xDestroyAll();
}

// The context number comes first, so tables of one name in two contexts differ: context 3 and the
// name Tmp give 3, a line break and Tmp. The caller has to free the string.
char* CTableMemory::xpzCreateIdentification(CContext* pclContext, const char* pszName) {
    CTString sIdentification;
    sIdentification.AddPrintf("%d\r\n", static_cast<int>(pclContext->nGetContextID()));
    sIdentification.Add(pszName);
    return STR_pszCreate(sIdentification.pszGet());
}

void CTableMemory::__xRefuse() {
    xThrowError(family::Table, 1, err::OperationUnavailable);
}

void CTableMemory::xVOuvre(CTableAccess*, eACCESS eAccess, const char*, uint32_t) {
    const CCriticalScope clSection(*this);
    m_eAccess = eAccess;
}

// The access that ends its use of the table relies on this to release it, or the table would outlive every access.
void CTableMemory::xVFerme(CTableAccess* pclAccess) {
    bRelease(pclAccess->pclGetTableManager());
}

void CTableMemory::xVEffaceVue(CTableAccess*, const char*) {
    const CCriticalScope clSection(*this);
    _xDestroyAll();
}

// The map of distinct records holds plain pointers, so it goes before the records they point to.
// Dropping it also ends the distinct mode until xSetDistinctRecord is called again. The memory
// charged returns to the common budget.
void CTableMemory::_xDestroyAll() {
    m_apclIndexes.clear();
    m_mapUniqueKeys.clear();
    m_pmapDistinct.reset();
    m_apclRecords = {};
    m_llActive = m_llCrossed = m_llDeleted = 0;
    _Release(m_ullCharged);
}

void CTableMemory::_xCharge(uint64_t ullBytes, uint32_t nSite) {
    if (m_eLocalization != eLOCALIZATION::MemoryThenDisk) return;
    // Either the whole amount is taken or the error leaves the budget untouched. The first test
    // keeps the subtraction from wrapping below zero: with a limit of 100 and 90 used, 20 more
    // fail because 90 exceeds 80. If another thread changes the total meanwhile, the exchange
    // reloads it and the limit is tested again.
    uint64_t ullUsed = mg_nUsedMemory;
    do {
        if (ullBytes > mg_nMaxUsedMemory || ullUsed > mg_nMaxUsedMemory - ullBytes)
            xThrowError(family::MemoryTable, nSite, err::ViewMemoryExhausted, mg_nMaxUsedMemory);
    } while (!mg_nUsedMemory.compare_exchange_weak(ullUsed, ullUsed + ullBytes));
    // The table's own share is kept so that it can return what it took and no more.
    m_ullCharged += ullBytes;
}

void CTableMemory::_Release(uint64_t ullBytes) {
    // Never returns more than this table took, so a table that was not charged returns nothing.
    ullBytes = std::min(ullBytes, m_ullCharged);
    m_ullCharged -= ullBytes;
    mg_nUsedMemory -= ullBytes;
}

void CTableMemory::_xIncreaseMemoryUsedByNewRecord(CTableAccess* pclAccess, int64_t llCount) {
    // Only a table that may move to the disk is charged.
    if (m_eLocalization != eLOCALIZATION::MemoryThenDisk) return;
    // The index must know all present records before it can tell whether the next ones make it
    // grow.
    if (!m_apclIndexes.empty()) m_apclIndexes[0]->xCatchUp(pclAccess);
    uint64_t ullEach = m_pclDesc->nGetMemoryRecordSize();
    // The first index answers for all of them. For one record of 100 bytes, two indexes and a
    // growing step of 256, the charge is 100 + 2 * 256 * 8 = 4196.
    if (!m_apclIndexes.empty() && m_apclIndexes[0]->bNextInsertWillGrowSize(llCount))
        ullEach += m_apclIndexes.size() * m_apclIndexes[0]->nGetGrowingStep() * sizeof(int64_t);
    _xCharge(ullEach * llCount, 7);
}

// Returns the share of the records only; what was charged for index growth stays with the table.
void CTableMemory::_DecreaseMemoryUsedByRecord(int64_t llCount) {
    _Release(uint64_t{m_pclDesc->nGetMemoryRecordSize()} * llCount);
}

// Records are numbered from 1 and stored from 0; a number outside gives null. Methods that already
// hold the lock call this, so the lock must be re-entrant. The pointer is not an owning one.
CRecord* CTableMemory::pclGetRecord(int64_t llRecord) const {
    const CCriticalScope clSection(*this);
    return llRecord >= 1 && llRecord <= _llGetCount() ? m_apclRecords[llRecord - 1].get() : nullptr;
}

// Does not wait for the filling, so it gives the number of places so far, whatever the state of
// their records.
int64_t CTableMemory::llNbEnrWhileFilling() const {
    const CCriticalScope clSection(*this);
    return _llGetCount();
}

int64_t CTableMemory::xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t) {
    using namespace countstate;
    const CCriticalScope clSection(*this);
    _xWaitUntilFilled(pclAccess);
    // NotBrowsable overrides the other flags, and All comes next. With 5 active, 2 crossed and 1
    // deleted, they give 3 and 8. Active and Browsable together count the active ones once.
    if (dwStates & NotBrowsable)
        dwStates = Crossed | Deleted;
    else if (dwStates & All)
        dwStates = Active | Crossed | Deleted;
    return (dwStates & (Active | Browsable) ? m_llActive : 0) + (dwStates & Crossed ? m_llCrossed : 0) +
           (dwStates & Deleted ? m_llDeleted : 0);
}

_eVRECORDSTATE CTableMemory::xeVEtat(CTableAccess* pclAccess, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    // The state of the access's own copy, which needs no stored record and no waiting.
    if (llRecord == recnum::Current) return pclAccess->pclGetCurrentRecord()->eGetState();
    if (!_xbWaitForRecord(pclAccess, llRecord))
        xThrowError(family::MemoryTable, 11, err::RecordOutOfFile, llRecord, pclAccess->pszGetName());
    return pclGetRecord(llRecord)->eGetState();
}

bool CTableMemory::bSerializeInfos(CRZBuffer* pclBuffer, uint32_t dwValue) const {
    *pclBuffer << CountersTag << dwValue;
    // The order has to match the one in which bDeserializeInfos reads the counters.
    for (const int64_t llCount : {m_llActive, m_llCrossed, m_llDeleted}) *pclBuffer << static_cast<uint32_t>(llCount);
    return true;
}

bool CTableMemory::bDeserializeInfos(CRZBuffer* pclBuffer, uint32_t) {
    uint32_t dwWord = 0;
    *pclBuffer >> dwWord;
    for (int64_t* pllCount : {&m_llActive, &m_llCrossed, &m_llDeleted}) {
        *pclBuffer >> dwWord;
        *pllCount = dwWord;
    }
    return true;
}

// The counter is chosen by the state at the time of the call, so a change of state needs one call
// before it and another after it.
int64_t& CTableMemory::__llCountOf(const CRecord& clRecord) {
    return clRecord.bIsDeleted() ? m_llDeleted : clRecord.bIsCrossed() ? m_llCrossed : m_llActive;
}

// The primitives may be given a copy of the stored record, which then follows it.
void CTableMemory::__ChangeState(CRecord* pclRecord, _eVRECORDSTATE eState) {
    CRecord* pclStored = pclGetRecord(pclRecord->llGetRecNum());
    // Taken off while the old state still holds and added back under the new one; otherwise the
    // three counters would no longer add up to the number of records.
    --__llCountOf(*pclStored);
    pclStored->SetState(eState);
    pclRecord->SetState(eState);
    ++__llCountOf(*pclStored);
}

// Removes records from the end only, so the numbers of the others stay valid. It serves to undo an
// addition that failed.
void CTableMemory::__Truncate(int64_t llCount) {
    for (; _llGetCount() > llCount; m_apclRecords.pop_back()) --__llCountOf(*m_apclRecords.back());
}

void CTableMemory::__xExtendTo(CTableAccess* pclAccess, int64_t llCount) {
    while (_llGetCount() < llCount) {
        const auto pclGap = CRef<CRecord>::Share(vxpclNewDefaultRecord());
        // The state is set before the insertion, which counts the record by it. Extending 3
        // records to 6 leaves 4, 5 and 6 as deleted gaps.
        pclGap->UnsetAsIndexed();
        pclGap->SetAsDeleted();
        _xInsertRecord(pclAccess, pclGap.get());
    }
}

void CTableMemory::_xInsertRecord(CTableAccess*, CRecord* pclRecord) {
    // The table shares this very object instead of copying it. It is added before it is numbered,
    // so that the count is its own number.
    m_apclRecords.push_back(CRef<CRecord>::Share(pclRecord));
    pclRecord->SetRecNum(_llGetCount());
    ++__llCountOf(*pclRecord);
}

void CTableMemory::_xInsertRecordAt(CTableAccess* pclAccess, CRecord* pclAt, CRecord* pclRecord) {
    // The place must exist before the record can be copied into it; this adds deleted gaps as
    // needed.
    __xExtendTo(pclAccess, pclRecord->llGetRecNum());
    pclRecord->SetAsActive();
    _xModifyRecord(pclAccess, pclAt, pclRecord);
}

void CTableMemory::_xModifyRecord(CTableAccess* pclAccess, CRecord*, CRecord* pclNew) {
    CRecord* pclStored = pclGetRecord(pclNew->llGetRecNum());
    // The stored record itself has nothing to copy, and its counter is already right.
    if (pclStored == pclNew) return;
    --__llCountOf(*pclStored);
    // Counts the record again under the state it has at the end, even if the cloning throws.
    const ScopeExit clCount([&] { ++__llCountOf(*pclStored); });
    pclAccess->vxClone(pclNew, pclStored, recordclone::All);
}

void CTableMemory::xSetDistinctRecord(bool bDistinct) {
    const CCriticalScope clSection(*this);
    // An existing map is kept, and false does not switch the mode off. Records that are already in
    // the table are not entered.
    if (bDistinct && !m_pmapDistinct) m_pmapDistinct = std::make_unique<RecordsByHash>();
}

CRecord* CTableMemory::__xpclFindEqualRecord(CTableAccess* pclAccess, CRecord* pclRecord, size_t nSignature) const {
    // Equal signatures only select candidates; the values decide. Inactive records stay in the map
    // but must not count as duplicates.
    for (auto [it, itEnd] = m_pmapDistinct->equal_range(nSignature); it != itEnd; ++it)
        if (it->second->bIsActive() && xbSameValues(pclAccess, it->second, pclRecord)) return it->second;
    return nullptr;
}

void CTableMemory::xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    if (!pclAccess->vbFillTerminated()) m_idFiller = std::this_thread::get_id();
    CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    const size_t nSignature = m_pmapDistinct ? __dwGetRecordSignature(pclAccess, pclCurrent) : 0;
    if (m_pmapDistinct) {
        // A duplicate adds nothing and is no error: the current record takes the number of the
        // equal one.
        if (const CRecord* pclEqual = __xpclFindEqualRecord(pclAccess, pclCurrent, nSignature))
            return pclCurrent->SetRecNum(pclEqual->llGetRecNum());
    }

    const int64_t llCount = _llGetCount();
    const uint64_t ullCharged = m_ullCharged;
    _xIncreaseMemoryUsedByNewRecord(pclAccess, 1);
    // Set up after the charge, which undoes itself when it fails. The cost is measured as a
    // difference because it may include index growth.
    const ScopeFail clUndo([&, ullCost = m_ullCharged - ullCharged, llFormer = pclCurrent->llGetRecNum()] {
        __Truncate(llCount);
        _Release(ullCost);
        pclCurrent->SetRecNum(llFormer);
    });
    pclCurrent->SetRecNum(llCount + 1);
    // The table keeps a clone, so later changes to the current record do not reach it. The number
    // is set beforehand and is cloned with the rest.
    const auto pclStored = CRef<CRecord>::Share(pclCurrent->vxpclGetClone(recordclone::All));
    pclStored->SetAsActive();
    // The map is filled through a callback that is part of the insertion.
    _xInsert(pclAccess, pclStored.get(), dwOptions, [&] {
        if (m_pmapDistinct) m_pmapDistinct->emplace(nSignature, pclStored.get());
    });
    pclCurrent->SetAsActive();
    pclCurrent->SetAsIndexed();
    SignalFill(eFILLWAIT::Record);
}

void CTableMemory::xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const bool bStored = _xbWaitForRecord(pclAccess, llRecord);
    CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    const int64_t llFormer = pclCurrent->llGetRecNum();
    // A number past the end is accepted unless it is the current record's own. With 5 records and
    // the current one numbered 2, writing to 8 is allowed.
    if (llRecord < 1 || (!bStored && llRecord == llFormer)) throw CXException_EOF();

    const int64_t llCount = _llGetCount();
    // The gaps are charged too: writing to 8 with 5 records charges 3, and the undo below returns
    // as many.
    if (!bStored) _xIncreaseMemoryUsedByNewRecord(pclAccess, llRecord - llCount);
    const ScopeFail clUndo([&] {
        pclCurrent->SetRecNum(llFormer);
        if (bStored) return;
        __Truncate(llCount);
        _DecreaseMemoryUsedByRecord(llRecord - llCount);
    });
    __xExtendTo(pclAccess, llRecord);

    // Cloned before anything is written, because the stored record is about to be overwritten and
    // the old values are still needed.
    const auto pclOld = CRef<CRecord>::Share(pclGetRecord(llRecord)->vxpclGetClone(recordclone::All));
    // When the target is not the record the access had read, its original must become that of the
    // target.
    if (bStored && llRecord != llFormer)
        pclAccess->vxClone(pclOld.get(), pclAccess->pclGetOriginalRecord(), recordclone::All);
    pclCurrent->SetRecNum(llRecord);
    pclCurrent->SetAsActive();
    // A deleted or crossed place, including a new gap, is filled as an insertion; only an active
    // record is modified.
    if (pclOld->bIsActive())
        _xModify(pclAccess, pclOld.get(), pclCurrent, pclLinked, dwOptions);
    else
        _xInsertAt(pclAccess, pclOld.get(), pclCurrent, dwOptions, true);
}

void CTableMemory::xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CRecord* pclRecord = _xCheckRecNum(pclAccess, llRecord);
    // An inactive record skips the full deletion, with its linked record and options, and only has
    // its state primitive called.
    if (pclRecord->bIsActive())
        _xDelete(pclAccess, pclRecord, pclLinked, dwOptions, true);
    else
        _xDeleteRecord(pclAccess, pclRecord);
}

void CTableMemory::xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                          uint16_t* pwVersion) {
    const CCriticalScope clSection(*this);
    CRecord* pclRecord = _xCheckRecNum(pclAccess, llRecord);
    // An inactive record is left alone without an error, and `*pwVersion` is then not written.
    if (!pclRecord->bIsActive()) return;
    _xCross(pclAccess, pclRecord, pclLinked, dwOptions);
    if (pwVersion) *pwVersion = static_cast<CRecordVX*>(pclRecord)->nGetVersion();
}

void CTableMemory::xVLibere(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    // Stops as soon as no crossed record is counted, which relies on _xDeleteRecord updating the
    // counters and leaving the places where they are.
    for (auto it = m_apclRecords.begin(); m_llCrossed > 0 && it != m_apclRecords.end(); ++it)
        if ((*it)->bIsCrossed()) _xDeleteRecord(pclAccess, it->get());
}

void CTableMemory::xEliminateDuplicates(CTableAccess* pclAccess, CItemData* pclItem, _eVORDER eOrder) {
    const CCriticalScope clSection(*this);
    _xWaitUntilFilled(pclAccess);
    // Sorting by the item puts equal values side by side, so each record needs comparing only with
    // the last one kept.
    xVTrieVue(pclAccess, pclItem, eOrder);
    CIndexMemory& clIndex = *_pclGetIndex(pclItem);
    clIndex.xCatchUp(pclAccess);

    // Collected first and deleted after the loop, which still reads the index by rank. Of the
    // values 3, 3, 5, 5, 5 the first 3 and the first 5 remain.
    std::vector<CRecord*> apclRepeated;
    CRecord* pclKept = nullptr;
    for (int64_t llRank = 0; llRank < clIndex.llGetCount(); ++llRank) {
        CRecord* pclRecord = pclGetRecord(clIndex.llGetRecordAt(llRank));
        if (pclKept && xnCompareGenericKeyValue(pclAccess, pclItem->pclGetItem(), pclKept, pclRecord) == 0)
            apclRepeated.push_back(pclRecord);
        else
            pclKept = pclRecord;
    }
    for (CRecord* pclRecord : apclRepeated) _xDeleteRecord(pclAccess, pclRecord);
    if (!apclRepeated.empty()) __xCompact(pclAccess);
}

void CTableMemory::xDeleteInactiveRecords(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    __xCompact(pclAccess);
}

void CTableMemory::__xCompact(CTableAccess* pclAccess) {
    // Indexes hold record numbers, which change below, so they are emptied here and filled again
    // at the end.
    for (const auto& pclIndex : m_apclIndexes) pclIndex->Empty();
    m_mapUniqueKeys.clear();
    // Must come before the records are erased, as the test reads them through pointers the map
    // does not own.
    if (m_pmapDistinct) std::erase_if(*m_pmapDistinct, [](const auto& entry) { return !entry.second->bIsActive(); });

    // The number of records erased is also the number returned to the budget.
    _DecreaseMemoryUsedByRecord(static_cast<int64_t>(
        std::erase_if(m_apclRecords, [](const auto& pclRecord) { return !pclRecord->bIsActive(); })));
    m_apclRecords.shrink_to_fit();
    m_llCrossed = m_llDeleted = 0;
    int64_t llRecord = 0;
    // Closes the gaps: of records 1, 2 and 3 with 2 deleted, the third becomes 2. Numbers kept by
    // callers are no longer valid.
    for (const CRef<CRecord>& pclRecord : m_apclRecords) pclRecord->SetRecNum(++llRecord);

    // An index that is missing is built again on demand.
    const ScopeFail clDropIndexes([&] { xVEffaceVueIndex(pclAccess); });
    for (const auto& pclIndex : m_apclIndexes) pclIndex->xInsertTabRecord(pclAccess, _llGetCount());
}

CRef<CRecord> CTableMemory::__xpclGetRecordForMemo(CDataAccess* pclAccess, int64_t llRecord) {
    CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    // The current record is used as the access holds it, so changes not yet stored are seen. The
    // shared reference keeps either record alive while its memo is read.
    const bool bCurrent = llRecord == recnum::Current || llRecord == pclCurrent->llGetRecNum();
    return CRef<CRecord>::Share(bCurrent ? pclCurrent : _xCheckRecNum(pclAccess, llRecord));
}

void CTableMemory::vxGetMemoData(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, CAny* pclValue) {
    CItemData* pclItem = pclAccess->xpclGetItemData(pszItem);
    const CCriticalScope clSection(*this);
    // The lock is held until the data has been fetched, so the record cannot be changed under it
    // by others that take the same lock.
    _xGetMemoData(pclItem, __xpclGetRecordForMemo(pclAccess, llRecord).get(), pclValue);
}

void CTableMemory::vxGetBestThumb(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, int32_t nOption,
                                  uint32_t nWidth, uint32_t nHeight, CAny* pclValue) {
    CItemData* pclItem = pclAccess->xpclGetItemData(pszItem);
    const CCriticalScope clSection(*this);
    _xGetBestThumb(pclItem, __xpclGetRecordForMemo(pclAccess, llRecord).get(), nOption, nWidth, nHeight, pclValue);
}
