// The records of a table access, its item values and its full-text searches.
#include <algorithm>
#include <cstring>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/StringFunctions.h"
#include "index/OpFullTextVX.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/RecordVX.h"
#include "storage/VXError.h"
#include "tables/JournalTable.h"
#include "tables/Table.h"
#include "tables/TableVX.h"
#include "values/Any.h"

namespace {

/// By name, or by GUID for an item that was renamed.
const CItem* pclFindFormerItem(const CTableDesc& clOld, const CItem& clItem) {
    if (const CItem* pclNamed = clOld.pclGetItem(clItem.pszGetName())) return pclNamed;
    if (*clItem.pszGetGUID() == '\0') return nullptr;
    for (uint32_t i = 0; i < clOld.nGetNumItems(); ++i) {
        const CItem* pclItem = clOld.pclGetItem(i);
        if (pclItem && std::strcmp(pclItem->pszGetGUID(), clItem.pszGetGUID()) == 0) return pclItem;
    }
    return nullptr;
}

int32_t nGetMemoRank(const CTableDesc& clDesc, const CItem* pclMemo) {
    int32_t nRank = 0;
    for (uint32_t i = 0; clDesc.pclGetItem(i) != pclMemo; ++i)
        if (const CItem* pclItem = clDesc.pclGetItem(i); pclItem && pclItem->bMemo_()) ++nRank;
    return nRank;
}

void xCarryElements(const CItem& clFrom, const CRecord& clSource, const CItem& clTo, CRecord& clTarget) {
    constexpr uint32_t dwAsStored = 8;
    const auto nElements = static_cast<int32_t>(std::min(clFrom.nGetDimension(), clTo.nGetDimension()));
    CAny clValue;
    for (int32_t nElement = 0; nElement < nElements; ++nElement) {
        clFrom.CopyValueTo(&clValue, &clSource, nElement, dwAsStored);
        // A decimal that the new digits cannot hold is left out, as a value that does not convert.
        if (clValue.nCastTo(clTo.wGetKLType()) <= result::LastSuccess &&
            (clValue.wGetType() != type::Decimal || clTo.bHoldsDecimal(clValue.Get<IDecimal*>())))
            clTarget.vxSetItemValue(&clTo, &clValue, nElement, -1);
    }
}

/// A record of the new description with the values of one of the old, which loses its memos to it.
CRef<CRecord> xpclConvertRecord(CRecord& clSource, const CTableDesc& clOld, const CTableDesc& clNew) {
    auto pclTarget = CRef<CRecord>::Share(clNew.pclGetDefaultRecord()->vxpclGetClone(recordclone::All));
    pclTarget->SetRecNum(clSource.llGetRecNum());
    pclTarget->SetFile(nullptr, nullptr);
    for (uint32_t i = 0; i < clNew.nGetNumItems(); ++i) {
        const CItem* pclTo = clNew.pclGetItem(i);
        if (!pclTo || pclTo->bIsComposedKey()) continue;
        const CItem* pclFrom = pclFindFormerItem(clOld, *pclTo);
        if (!pclFrom || pclFrom->bIsComposedKey() || pclFrom->bMemo_() != pclTo->bMemo_() ||
            pclFrom->bMemoBinary_() != pclTo->bMemoBinary_())
            continue;

        const int32_t nMemo = pclTo->bMemo_() ? nGetMemoRank(clNew, pclTo) : -1;
        if (pclTo->bMemo_())
            pclTarget->CopyMemo(&clSource, nGetMemoRank(clOld, pclFrom), nMemo);
        else
            xCarryElements(*pclFrom, clSource, *pclTo, *pclTarget);
        pclTarget->vItemValueDefined(pclTo, clSource.vbItemValueDefined(pclFrom), nMemo);
    }
    return pclTarget;
}

}  // namespace

void CTableAccess::_xAllocOneRecord(CRef<CRecord>* ppclRecord) {
    *ppclRecord = CRef<CRecord>::Share(_xpclNeedTable()->vxpclNewDefaultRecord());
}

void CTableAccess::__xAllocRecords() {
    _xAllocOneRecord(&m_pclCurrentRecord);
    _xAllocOneRecord(&m_pclOriginalRecord);
}

void CTableAccess::__vxReinitRecords(CTableDesc* pclOld, CTableDesc* pclNew) {
    const CCriticalScope clSection(*this);
    for (CRef<CRecord>* ppclRecord : {&m_pclCurrentRecord, &m_pclOriginalRecord})
        if (*ppclRecord) *ppclRecord = xpclConvertRecord(**ppclRecord, *pclOld, *pclNew);
    // These are read through the items, whose places have moved.
    __FreeErrModifyRecord();
    m_pclSavedCurrentRecord.Reset();
    m_pclSavedOriginalRecord.Reset();
}

CRecord* CTableAccess::pclGetCurrentRecord() const {
    const CCriticalScope clSection(*this);
    if (m_pclNextCurrentRecord) return m_pclNextCurrentRecord.get();
    return m_pclResultSetRecord ? m_pclResultSetRecord.get() : m_pclCurrentRecord.get();
}

CRecord* CTableAccess::pclGetOriginalRecord() const {
    const CCriticalScope clSection(*this);
    return m_pclOriginalRecord.get();
}

void CTableAccess::SetCurrentRecord(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    m_pclCurrentRecord = CRef<CRecord>::Share(pclRecord);
}

void CTableAccess::SetNextCurrentRecord(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    m_pclNextCurrentRecord = CRef<CRecord>::Share(pclRecord);
}

void CTableAccess::_vxCopyAndFreeNextCurrentRecord(bool bForce) {
    const CCriticalScope clSection(*this);
    const CRef<CRecord> pclNext = std::move(m_pclNextCurrentRecord);
    if (!pclNext) return;
    const bool bWhole = bForce || !pclNext->bIsDeleted();
    vxClone(pclNext.get(), m_pclCurrentRecord.get(), bWhole ? recordclone::All : recordclone::Identity);
    vxClone(pclNext.get(), m_pclOriginalRecord.get(), recordclone::Identity | (bWhole ? recordclone::Values : 0));
}

void CTableAccess::xSetCurrentRecordWithCopy(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    vxClone(pclRecord, m_pclCurrentRecord.get(), recordclone::All);
}

void CTableAccess::xCopyFileRecord(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    m_pclFileRecord = CRef<CRecord>::Share(vxpclGetClone(pclRecord, recordclone::All));
    xInitAllMemoItems(m_pclFileRecord.get());
}

void CTableAccess::xInitAllMemoItems(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    for (uint32_t nMemo = 0; nMemo < nGetNumItemDataMemo(); ++nMemo) xReadItemMemoHeader(pclRecord, nMemo, 0, false);
}

void CTableAccess::xVRAZFileRecord(CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    if (!m_pclFileRecord) m_pclFileRecord = CRef<CRecord>::Share(CTable::xpclNewRecord(pclGetTableDesc()));
    xVRAZ("*", razopt::AsNull, m_pclFileRecord.get());
    m_pclFileRecord->SetRecNum(pclRecord->llGetRecNum());
}

void CTableAccess::vxRestoreCurrentRecord() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable(eACCESS::ReadWrite)->vxReplaceRecord(this, nullptr, pclGetCurrentRecord());
}

void CTableAccess::vxCurrentRecordMustBeDefined() const {
    if (pclGetOriginalRecord()->llGetRecNum() == recnum::None)
        xThrowError(family::TableAccess, 1, err::NoCurrentRecord, pszGetName());
}

int64_t CTableAccess::_vxllGetRealRecNum(int64_t llRecord) const {
    if (llRecord != recnum::Current) return llRecord;
    vxCurrentRecordMustBeDefined();
    return pclGetOriginalRecord()->llGetRecNum();
}

void CTableAccess::xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) {
    const CCriticalScope clSection(*this);
    _xUpdateRecordToRZVXGeneric(pBuffer, nSize);
}

void CTableAccess::xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) {
    const CCriticalScope clSection(*this);
    _xUpdateRecordFromRZVXGeneric(pBuffer, nSize);
}

// ---- State

void CTableAccess::SetVEnDehors(bool bOut) {
    const CCriticalScope clSection(*this);
    m_bVEnDehors = bOut;
}

void CTableAccess::SetVTrouve(bool bFound) {
    const CCriticalScope clSection(*this);
    m_bVTrouve = bFound;
}

bool CTableAccess::bGetVEnDehors() const {
    const CCriticalScope clSection(*this);
    return m_bVEnDehors;
}

bool CTableAccess::bGetVTrouve() const {
    const CCriticalScope clSection(*this);
    return m_bVTrouve;
}

int64_t CTableAccess::llVNumEnr() const {
    const CCriticalScope clSection(*this);
    return pclGetCurrentRecord()->llGetRecNum();
}

_eVRECORDSTATE CTableAccess::xeVEtat(int64_t llRecord) {
    const CCriticalScope clSection(*this);
    if (llRecord == recnum::Current) return pclGetCurrentRecord()->eGetState();
    return m_pclTable ? m_pclTable->xeVEtat(this, llRecord) : _eVRECORDSTATE::Invalid;
}

// ---- Item values

CItemData* CTableAccess::pclGetItemData(const char* pszItem) const {
    const CCriticalScope clSection(*this);
    if (CItemData* pclItem = CDataAccess::pclGetItemData(pszItem)) return pclItem;
    if (!pszItem || !m_pclTableDesc || !m_pclTableDesc->bGetLogFile()) return nullptr;
    const char* pszFrench = CJournalTable::pszGetFrenchItemName(pszItem);
    return pszFrench ? CDataAccess::pclGetItemData(pszFrench) : nullptr;
}

void CTableAccess::xAddItemData(CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    CDataAccess::xAddItemData(pclItem);
}

void CTableAccess::_vxSetSpace(const char* pszItem, eVSPACEMANAGMENT eSpace) {
    const CCriticalScope clSection(*this);
    if (eGetAccessType() == eDATAACCESSTYPE::Table && !_xpclNeedTable()->pclGetTableDesc()->bGetSpace()) return;
    if (pszItem && std::strcmp(pszItem, "*") == 0)
        for (CItemData* pclItem : clGetItemDatas()) pclItem->eSetSpace(eSpace);
    else
        xpclGetItemData(pszItem)->eSetSpace(eSpace);
}

void CTableAccess::_vInitUndefinedMemos() {
    const CCriticalScope clSection(*this);
    for (CItemDataMemo* pclItem : clGetMemoItemDatas())
        pclItem->SetOffsetInRecord(pclGetCurrentRecord(), CMemo::NoOffset);
}

void CTableAccess::vxGetMemoData(const char* pszItem, int64_t llRecord, CAny* pclValue) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxGetMemoData(this, pszItem, llRecord, pclValue);
}

void CTableAccess::vxGetBestThumb(const char* pszItem, int64_t llRecord, int nMode, uint32_t nWidth, uint32_t nHeight,
                                  CAny* pclValue) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxGetBestThumb(this, pszItem, llRecord, nMode, nWidth, nHeight, pclValue);
}

// ---- Full-text searches

// A search that is asked again is the same object, left as it was while the set stays open: a browse may stand in its
// results. The access outlives the closing of its files, and a search kept from an earlier opening is evaluated again.
IOpFullTextVX* CTableAccess::piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                             int nOptions) {
    const CCriticalScope clSection(*this);
    if (pszTable && *pszTable && STR_nCompare(pszTable, pszGetName(), strmode::IgnoreCaseAndAccents) != 0)
        return nullptr;
    CTable* pclTable = _xpclNeedTable();
    const auto itKept = std::ranges::find_if(
        m_apclFullTextSearches, [&](const auto& pclKept) { return pclKept->bSame(pszIndex, pszText, nOptions); });
    if (itKept != m_apclFullTextSearches.end()) {
        auto* pclLocal = dynamic_cast<CTableVX*>(pclTable);
        if (!pclLocal || pclLocal->xbKeepUpOpFullText(this, **itKept)) return CRef<COpFullTextVX>(*itKept).pclDetach();
        m_apclFullTextSearches.erase(itKept);
    }

    auto pclSearch = CRef<COpFullTextVX>::Adopt(pclTable->piGetOpFullText(this, pszIndex, pszText, nOptions));
    if (pclSearch) m_apclFullTextSearches.push_back(pclSearch);
    return pclSearch.pclDetach();
}

IOpFullTextVX* CTableAccess::piGetOpFullTextByName(const char* pszName) {
    const CCriticalScope clSection(*this);
    for (const CRef<COpFullTextVX>& pclSearch : m_apclFullTextSearches)
        if (pszName && std::strcmp(pclSearch->pszGetName(), pszName) == 0) return pclSearch.get();
    return nullptr;
}
