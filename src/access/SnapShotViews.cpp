// What a result set does on its records once they are there: browses by record number, sort items, the partial
// selection, writes, and the write-back of a locked view to its source.
#include <algorithm>
#include <cinttypes>

#include "access/Query.h"
#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemNameExtractor.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "items/RecordGeneric.h"
#include "storage/Locks.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "tables/TableMemory.h"
#include "tables/TableVX.h"

namespace {

CTableMemory* pclMemoryTable(CTable* pclTable) {
    return dynamic_cast<CTableMemory*>(pclTable);
}

/// Whether the components of a composite key follow the list, forwards (1010) or backwards (1011).
bool bKeyFollows(const CItem& clKey, const CTSimpleArray<_stITEMNAMEORDERED>& clList, _eVORDER* peOrder) {
    // The list must be the leading part of the key: a longer key still sorts by it, a shorter one
    // cannot.
    if (clKey.nGetNumComponents() < clList.nGetNumItems()) return false;
    bool bForward = true;
    for (uint32_t i = 0; i < clList.nGetNumItems(); ++i) {
        const CItem* pclComponent = clKey.pclGetComponent(i);
        if (!pclComponent || STR_nCmpLogiqueAnsiFast(pclComponent->pszGetName(), clList[i].pszName) != 0) return false;
        // Each component must agree with the list, or each must oppose it. For a key of A
        // ascending and B descending, the list A descending, B ascending opposes both and is read
        // backwards; A ascending, B ascending agrees on A alone and is refused.
        const bool bAscending = clKey.wGetKeyType(i) & keyword::Ascending;
        const bool bAsked = (clList[i].eOrder == _eVORDER::Ascending) == bAscending;
        if (i == 0)
            bForward = bAsked;
        else if (bAsked != bForward)
            return false;
    }
    *peOrder = bForward ? _eVORDER::Ascending : _eVORDER::Descending;
    return true;
}

ePARSEDIRECTION eReversed(ePARSEDIRECTION eDirection) {
    switch (eDirection) {
    case ePARSEDIRECTION::First: return ePARSEDIRECTION::Last;
    case ePARSEDIRECTION::Last: return ePARSEDIRECTION::First;
    case ePARSEDIRECTION::Next: return ePARSEDIRECTION::Previous;
    case ePARSEDIRECTION::Previous: return ePARSEDIRECTION::Next;
    default: return eDirection;
    }
}

// Reads the record number of origin from the routing bytes that the source reserves in the view's
// record. A source that reserves fewer than 8 bytes has no such number to read.
int64_t llOriginIn(const CRecord& clRecord, const CDataAccess* pclSource) {
    if (!pclSource || pclSource->nGetRecordRoutingSize() < sizeof(int64_t)) return recnum::None;
    return LoadLE<int64_t>(clRecord[pclSource->nGetRecordRoutingOffset()]);
}

}  // namespace

// ---- Sort item

void CSnapShot::__xSetSortedItem(CItemData* pclItem, _eVORDER eOrder) {
    // A sort item without a name is a key made by __xpclCreateComposedKey for this view. Its index
    // in memory goes with it, and must go before the assignment below, which may drop the last
    // reference to the item. The index of a named item stays.
    if (m_pclSortItem && m_pclSortItem.get() != pclItem) {
        if (CTableMemory* pclTable = pclMemoryTable(m_pclTable);
            pclTable && !m_pclSortItem->pclGetItem()->pszGetName()[0])
            pclTable->xDestroyIndex(m_pclSortItem.get());
    }
    m_pclSortItem = CRef<CItemData>::Share(pclItem);
    m_eSortOrder = eOrder;
}

void CSnapShot::_xInitSortingItem(const char* pszSort) {
    CItemNameList<_stITEMNAMEORDERED> clList;
    CItemNameExtractor().xExtraction(this, pszSort, &clList, true);
    _xInitSortingItem(&clList);
}

void CSnapShot::_xInitSortingItem(CTSimpleArray<_stITEMNAMEORDERED>* pclSort) {
    // A single item needs no composite key. It also becomes the last used item, which xVLitxxx
    // falls back on when a browse names none.
    if (pclSort->nGetNumItems() == 1) {
        CItemData* pclItem = xpclGetItemData((*pclSort)[0].pszName);
        _SetLastUsedItem(pclItem);
        return __xSetSortedItem(pclItem, (*pclSort)[0].eOrder);
    }
    // The existing composite key that follows the list with the fewest further components.
    CItemData* pclBest = nullptr;
    _eVORDER eBest = _eVORDER::Ascending;
    for (CItemData* pclKey : clGetKeyItemDatas()) {
        const CItem& clKey = *pclKey->pclGetItem();
        _eVORDER eOrder = _eVORDER::Ascending;
        if (!clKey.bIsComposedKey() || !bKeyFollows(clKey, *pclSort, &eOrder)) continue;
        // For the list A, B, a key on A, B, C is preferred to one on A, B, C, D. A key on just A,
        // B ends the search, since bKeyFollows refuses anything shorter.
        if (!pclBest || clKey.nGetNumComponents() < pclBest->pclGetItem()->nGetNumComponents()) {
            pclBest = pclKey;
            eBest = eOrder;
        }
        if (clKey.nGetNumComponents() == pclSort->nGetNumItems()) break;
    }
    // The made key carries the direction of each component itself, so it is read forwards even for
    // a descending list. The temporary reference lasts until __xSetSortedItem has taken its own.
    if (!pclBest) return __xSetSortedItem(__xpclCreateComposedKey(*pclSort).get(), _eVORDER::Ascending);
    __xSetSortedItem(pclBest, eBest);
}

// Makes a composite key for a view in memory out of items of its description; an unknown name is
// an error. The key's size is the sum of its components: items of 4 and 10 bytes make a key of 14.
CRef<CItemData> CSnapShot::__xpclCreateComposedKey(const CTSimpleArray<_stITEMNAMEORDERED>& clList) {
    if (_eGetCurrentLocalization() == eLOCALIZATION::Disk)
        xThrowError(family::ResultSet, 11, err::DiskViewCompositeKey);
    std::vector<CItem*> apclComponents;
    uint32_t nSize = 0;
    for (const _stITEMNAMEORDERED& stEntry : clList) {
        CItem* pclItem = pclGetTableDesc()->pclGetItem(stEntry.pszName);
        if (!pclItem) xThrowError(family::ResultSet, 10, err::ItemUnknown, stEntry.pszName, pszGetName());
        apclComponents.push_back(pclItem);
        nSize += pclItem->bLiteral_() ? pclItem->nGetUsefulSize() : pclItem->nGetItemSize();
    }
    // A key of the view alone, without a name, in no description.
    auto pclKey = MakeRef<CItem>("", pszGetName(), "", -1, 0, 0, -1, 1, nSize, 0, eVXTYPES::Binary, "");
    // Duplicates are allowed, because several records of a view may hold the same values in the
    // sorted items.
    pclKey->SetKeyType(keyword::Composite | keyword::Duplicates | keyword::Ascending);
    for (uint32_t i = 0; i < apclComponents.size(); ++i) {
        pclKey->SetComponent(i, apclComponents[i],
                             clList[i].eOrder == _eVORDER::Descending ? keyword::Descending : keyword::Ascending);
    }
    // The item is tied to this access but not added to its list of items. Code that walks
    // clGetItemDatas or looks items up by name therefore has to treat the sort item apart, as
    // _xTransferToDisk does.
    auto pclSortKey = MakeRef<CItemData>(this, pclKey.get());
    pclSortKey->xInitLastItem(false);
    return pclSortKey;
}

// Sorts the records on the item that _xInitSortingItem chose just before. Only a table in memory
// can be sorted this way.
void CSnapShot::_xVTrieVue() {
    CTableMemory* pclTable = pclMemoryTable(m_pclTable);
    if (!pclTable) xThrowError(family::ResultSet, 12, err::DiskViewNotSortable);
    pclTable->xVTrieVue(this, m_pclSortItem.get(), m_eSortOrder);
}

void CSnapShot::xVTrieVue(const char* pszSort) {
    // The wait stands before the section, so this method does not hold the section while the fill
    // is still running.
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    _xInitSortingItem(pszSort);
    _xVTrieVue();
}

void CSnapShot::xVEffaceVueIndex() {
    CTableMemory* pclTable = pclMemoryTable(m_pclTable);
    if (!pclTable) xThrowError(family::ResultSet, 13, err::DiskViewNotSortable);
    const CCriticalScope clSection(*this);
    pclTable->xVEffaceVueIndex(this);
}

// ---- Reads

void CSnapShot::xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) {
    // A browse runs on a named item, on the sort or last used item, or by record number. First and
    // Last choose the road afresh; Next and Previous of a browse by record number stay on it, even
    // when an item is named.
    if (eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last) m_bRecNumBrowse = false;
    // In memory the index of a descending sort is kept in that order; on the disk the key is ascending.
    const auto eOnSort = [&](const char* pszBrowsed) {
        // On a disk view sorted descending on X, First is read as Last on the ascending key of X,
        // and Next as Previous. A browse on another item of the same view keeps its direction.
        const bool bBackwards = m_pclSortItem && m_eSortOrder == _eVORDER::Descending &&
                                _eGetCurrentLocalization() == eLOCALIZATION::Disk &&
                                STR_nCmpLogiqueAnsiFast(pszBrowsed, m_pclSortItem->pszGetNAME()) == 0;
        return bBackwards ? eReversed(eDirection) : eDirection;
    };
    if (!m_bRecNumBrowse && pszItem && *pszItem)
        return CTableAccess::xVLitxxx(pszItem, eOnSort(pszItem), llCount, ullOptions);
    const bool bOnward = eDirection == ePARSEDIRECTION::Next || eDirection == ePARSEDIRECTION::Previous;
    // Without an item, First and Last take the sort item. Next and Previous take the last used
    // item, so that they go on where the program was browsing, and turn to the sort item only when
    // there is none or when the browse runs on a made key.
    if (!m_bRecNumBrowse && (m_pclSortItem || (bOnward && pclGetLastUsedItem()))) {
        // A key that the view made is no item of the access: a browse begun on it goes on on it.
        const bool bOnMadeKey =
            m_pclSortItem && !m_pclSortItem->pszGetNAME()[0] && m_pclLastParsedItem == m_pclSortItem.get();
        CItemData* pclItem = m_pclSortItem && (!bOnward || bOnMadeKey) ? m_pclSortItem.get()
                             : pclGetLastUsedItem()                    ? pclGetLastUsedItem()
                                                                       : m_pclSortItem.get();
        if (pclItem->pszGetNAME()[0])
            return CTableAccess::xVLitxxx(pclItem->pszGetNAME(), eOnSort(pclItem->pszGetNAME()), llCount, ullOptions);
        // A key that the view made has no name to be found by.
        const CCriticalScope clSection(*this);
        // Goes to the parse directly with the item in hand. _xInitSortingItem sets a made key as
        // ascending, so the direction needs no reversal here.
        return _xParseTable(&pclItem, nullptr, eDirection, llCount, ullOptions | opt::ReadRecord | opt::RewindOnFailure,
                            nullptr);
    }

    // In the order of the record numbers.
    if (!m_bRecNumBrowse && (bOnward || eDirection == ePARSEDIRECTION::Current))
        xThrowError(family::ResultSet, 14, err::ViewBrowseNotStarted, pszGetName());
    // From here until the next First or Last, or until the view is emptied, the browse goes by
    // record number.
    m_bRecNumBrowse = true;
    // Steps until an active record is found. Next by 3 from record 5 reads record 8; if that one
    // is deleted or crossed, the following rounds step by 1 and try 9, then 10.
    for (;;) {
        const CCriticalScope clSection(*this);
        // The flags begin as not found and outside, so that the early returns below leave the view
        // in that state without setting them again.
        SetVTrouve(false);
        SetVEnDehors(true);
        int64_t llRecord = m_llCurrentRecNum;
        switch (eDirection) {
        case ePARSEDIRECTION::First:
            llRecord = 1;
            // The direction changes as well, so that a first record that is not active is skipped
            // towards the second one instead of being read again.
            eDirection = ePARSEDIRECTION::Next;
            break;
        case ePARSEDIRECTION::Last:
            llRecord = xllVNbEnr(countstate::All, 0);
            if (llRecord == 0) return;
            eDirection = ePARSEDIRECTION::Previous;
            break;
        case ePARSEDIRECTION::Next: llRecord += llCount; break;
        case ePARSEDIRECTION::Previous:
            // The step would lead to record 0 or below. From record 3, Previous by 3 returns as
            // outside and leaves the position at 3.
            if (llCount >= llRecord) return;
            llRecord -= llCount;
            break;
        default: break;
        }
        llCount = 1;
        // Past the last record of a table in memory the browse ends as the read would, without its exception.
        if (CTableMemory* pclTable = pclMemoryTable(m_pclTable); pclTable && !pclTable->xbHasRecord(this, llRecord)) {
            // The position moves past the end on purpose: after Next from record 10 of 10 it is
            // 11, and Previous then gives record 10 again.
            m_llCurrentRecNum = llRecord;
            return;
        }
        try {
            xVLit(llRecord, ullOptions, eLOCKTYPE::NotAsked, false);
        } catch (const CXException_EOF&) {
            SetVEnDehors(true);
            SetVTrouve(false);
            return;
        }
        m_llCurrentRecNum = llRecord;
        SetVTrouve(!bGetVEnDehors());
        if (bGetVEnDehors() || pclGetCurrentRecord()->bIsActive()) return;
    }
}

void CSnapShot::xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CTableMemory* pclTable = pclMemoryTable(m_pclTable);
    // A named item, a view without a sort item and a table on the disk are left to the base class.
    // What remains is the sort item of a view in memory, which may have no name to be found by.
    if ((pszItem && *pszItem) || !m_pclSortItem || !pclTable)
        return CTableAccess::xVChangeCle(pszItem, nMode, dwOptions);
    CItemData* pclSort = m_pclSortItem.get();
    pclTable->xVChangeCle(this, pclSort, nMode != 0, dwOptions);
    // Three option bits decide how the parse begins. KeepFilter alone sets the first argument,
    // KeepFilter with NotLocking the second; with QueryMode, or without KeepFilter, both are
    // false.
    const uint32_t dwKeep = dwOptions & (opt::KeepFilter | opt::QueryMode | opt::NotLocking);
    pclSort->StartParsing(dwKeep == opt::KeepFilter, dwKeep == (opt::KeepFilter | opt::NotLocking));
    // xVLitxxx compares this with the sort item to see that a browse on a made key is under way,
    // and so lets Next and Previous continue on it.
    m_pclLastParsedItem = pclSort;
}

void CSnapShot::xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision, uint32_t dwOptions) {
    if (pszItem && *pszItem) return CTableAccess::xVPositionCourante(pnPosition, pszItem, ePrecision, dwOptions);
    const CCriticalScope clSection(*this);
    // Without an item the position is measured on the sort item, so that it matches the order in
    // which the view is browsed.
    _xVPositionCourante(pnPosition, m_pclSortItem ? m_pclSortItem.get() : xpclGetItemData(pszItem), ePrecision);
}

void CSnapShot::xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions) {
    if (pszItem && *pszItem) return CTableAccess::xVPositionne(pszItem, nPosition, ePrecision, dwOptions);
    const CCriticalScope clSection(*this);
    _xVPositionne(m_pclSortItem ? m_pclSortItem.get() : xpclGetItemData(pszItem), nPosition, ePrecision, dwOptions);
}

void CSnapShot::_vxCopyAndFreeNextCurrentRecord(bool bForce) {
    CTableAccess::_vxCopyAndFreeNextCurrentRecord(bForce);
    // Keeps the record number browse in step with reads made by another road, such as an item. A
    // record without a positive number leaves the position alone.
    if (const CRecord* pclRecord = pclGetCurrentRecord(); pclRecord && pclRecord->llGetRecNum() > 0)
        m_llCurrentRecNum = pclRecord->llGetRecNum();
}

bool CSnapShot::_vxbParseToRecord(ePARSEDIRECTION eDirection, CItemData** ppclItem, uint64_t ullOptions,
                                  eLOCKTYPE* pePrevious, bool* pbFound) {
    // In an index kept in decreasing order the bounds of a filter change places. With the entries
    // 9, 7, 5, 3 and a maximum of 7, First must begin at the maximum, since the index's own first
    // entry, 9, lies outside the filter. Last begins at the minimum in the same way.
    CTableMemory* pclTable = pclMemoryTable(m_pclTable);
    if (!pclTable || !pclTable->bIndexDecreasing(*ppclItem))
        return CTableAccess::_vxbParseToRecord(eDirection, ppclItem, ullOptions, pePrevious, pbFound);
    const CLastItem* pclPosition = (*ppclItem)->pclGetLastItem();
    if (eDirection == ePARSEDIRECTION::First && pclPosition->bActiveFilterMax())
        *pbFound = pclTable->xbBeginFilteredParse_FirstMax(this, ppclItem, ullOptions, pePrevious);
    else if (eDirection == ePARSEDIRECTION::Last && pclPosition->bActiveFilterMin())
        *pbFound = pclTable->xbBeginFilteredParse_LastMin(this, ppclItem, ullOptions, pePrevious);
    else
        return pclTable->xbVLitxxx(this, ppclItem, eDirection, ullOptions, pePrevious);
    return true;
}

void CSnapShot::xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) {
    _xRunMovingToDisk([&] { CTableAccess::xVRecherche(pszItem, pValue, nSize, dwOptions | opt::ReadRecord); });
}

// The origin is read from the current record's own bytes, so the source need not be positioned on
// it. Without a record that has been read, or a source whose routing holds at least 8 bytes, the
// answer is None.
int64_t CSnapShot::vllGetOriginalRecNum() {
    const CCriticalScope clSection(*this);
    CRecord* pclRecord = pclGetCurrentRecord();
    if (!pclRecord || pclRecord->llGetRecNum() == recnum::None || !m_pclSource) return recnum::None;
    if (m_pclSource->nGetRecordRoutingSize() < sizeof(int64_t)) return recnum::None;
    return LoadLE<int64_t>((*pclRecord)[m_pclSource->nGetRecordRoutingOffset()]);
}

uint32_t CSnapShot::nGetRecordRoutingSizeFromSource() const {
    return m_pclSource ? m_pclSource->nGetRecordRoutingSize() : 0;
}

// ---- The partial selection

void CSnapShot::_xTermExecution() {
    // Runs on the finished result and cuts it down to the part asked for, by deleting active
    // records at its end, at its beginning or at both.
    if (m_ePart == eOPTIONSELECTPARTIEL::All) return;
    int64_t llKeep = m_nPartNumber;
    uint32_t dwCountOptions = 0;
    if (m_bPartPercent) {
        // Multiplying before dividing keeps the fraction until the end, and the result is rounded
        // down: 10 percent of 25 records is 250 / 100, so 2 are kept.
        llKeep = xllVNbEnr(countstate::Active, 0) * static_cast<int64_t>(m_nPartNumber) / 100;
        dwCountOptions = opt::NoRefresh;
    }
    const int64_t llCount = xllVNbEnr(countstate::Active, dwCountOptions);
    const bool bRange = m_ePart == eOPTIONSELECTPARTIEL::Limit || m_ePart == eOPTIONSELECTPARTIEL::LimitOffset;
    const int64_t llOffset = m_nPartOffset;
    if (llKeep < llCount) {
        if (m_ePart == eOPTIONSELECTPARTIEL::Bottom) {
            __xbKeepEnd(llKeep);
        } else {
            __xbKeepBegin(llKeep);
            // The number counts from the first record and includes the offset. With 100 records, a
            // number of 15 and an offset of 10, the first 15 are kept, then the last 5 of those:
            // records 11 to 15.
            if (bRange && llOffset > 0) __xbKeepEnd(llKeep - llOffset);
        }
    } else if (bRange && llOffset > 0) {
        // Fewer records than the number asks for, so only the offset cuts. With 12 records and an
        // offset of 10 the last 2 stay; an offset of 20 gives -8, which __xbKeepEnd takes as 0,
        // and none stays.
        __xbKeepEnd(llCount - llOffset);
    }
}

// Keeps the first llKeep active records, in the order of the sort item or else by record number,
// and deletes the active ones after them. The result tells whether a record was deleted.
bool CSnapShot::__xbKeepBegin(int64_t llKeep) {
    bool bDeleted = false;
    if (m_pclSortItem) {
        CItemData* pclItem = m_pclSortItem.get();
        _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::First, 1, 0x2005, nullptr);
        // From the first record, llKeep steps lead to the first one to delete: keeping 3 means
        // moving from the 1st to the 4th. Keeping none begins with the first record itself.
        if (llKeep > 0 && !bGetVEnDehors())
            _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::Next, llKeep, 0x2005, nullptr);
        while (!bGetVEnDehors()) {
            __xDeleteKeepingOrigin(0);
            bDeleted = true;
            // The parse goes on from the place of the record just deleted, so a single step
            // reaches the next one.
            _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::Next, 1, 0x2005, nullptr);
        }
        return bDeleted;
    }
    const int64_t llAll = xllVNbEnr(countstate::All, 0);
    int64_t llActive = 0;
    for (int64_t llRecord = 1; llRecord <= llAll; ++llRecord) {
        if (xeVEtat(llRecord) != _eVRECORDSTATE::Active) continue;
        // Deleted and crossed records are neither counted nor touched. With llKeep at 2 and the
        // states active, deleted, active, active, the fourth record is the third active one and is
        // deleted.
        if (++llActive <= llKeep) continue;
        __xDeleteKeepingOrigin(llRecord);
        bDeleted = true;
    }
    return bDeleted;
}

bool CSnapShot::__xbKeepEnd(int64_t llKeep) {
    // An offset beyond the number of records gives a negative count, which means that nothing is
    // kept. The rest mirrors __xbKeepBegin from the other end.
    if (llKeep < 0) llKeep = 0;
    bool bDeleted = false;
    if (m_pclSortItem) {
        CItemData* pclItem = m_pclSortItem.get();
        _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::Last, 1, 0x2005, nullptr);
        if (llKeep > 0 && !bGetVEnDehors())
            _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::Previous, llKeep, 0x2005, nullptr);
        while (!bGetVEnDehors()) {
            __xDeleteKeepingOrigin(0);
            bDeleted = true;
            _xParseTable(&pclItem, nullptr, ePARSEDIRECTION::Previous, 1, 0x2005, nullptr);
        }
        return bDeleted;
    }
    int64_t llActive = 0;
    for (int64_t llRecord = xllVNbEnr(countstate::All, 0); llRecord > 0; --llRecord) {
        if (xeVEtat(llRecord) != _eVRECORDSTATE::Active) continue;
        if (++llActive <= llKeep) continue;
        __xDeleteKeepingOrigin(llRecord);
        bDeleted = true;
    }
    return bDeleted;
}

// ---- Emptying, closing and writes

void CSnapShot::xVEffaceVue() {
    // The filling thread is ended first, before the section is taken, so that it adds no record to
    // a table that is being emptied.
    __TerminateSnapShotThread();
    const CCriticalScope clSection(*this);
    if (m_bExecuted) {
        _xpclNeedTable()->xVEffaceVue(this, nullptr);
        if (m_bLockingMode) xDeleteAllLocks(eDELETE_LOCKS_MODE::User);
    }
    // With its records gone the view counts as not executed, so xVVueVersFichier has nothing to
    // send back. The origins of deleted records go too, because new records will use the same
    // numbers.
    m_bExecuted = false;
    m_bRecNumBrowse = false;
    m_llCurrentRecNum = 1;
    m_mapDeletedOrigins.clear();
}

// The records go first, then the files of a disk table. A table in memory has no files, so for it
// emptying is enough.
void CSnapShot::xVDetruitVue() {
    xVEffaceVue();
    const CCriticalScope clSection(*this);
    if (auto* pclDisk = dynamic_cast<CTableVX*>(m_pclTable)) pclDisk->xDeleteFiles(this);
}

void CSnapShot::xVFerme(bool bReset) {
    const CCriticalScope clSection(*this);
    _xInitParameters(bReset);
}

void CSnapShot::xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) {
    if (m_pclSource) m_pclSource->xDeleteAllLocks(eMode);
}

void CSnapShot::xVAjoute(uint32_t dwOptions) {
    __xWaitBeforeWrite();
    const CCriticalScope clSection(*this);
    // A numbered view writes what the program put in the record of its file.
    if (nGetId() != 0 && !(dwOptions & viewopt::WriteThrough)) vxInitCurrentRecordFromSource();
    // Contents of attached files are brought into their memos now, before the record is copied to
    // the source or added to the view.
    __xLoadAttachedFiles();
    const bool bThrough = __bWriteThrough();
    // The check comes before the first write, so that a refusal leaves both the file and the view
    // as they were.
    if (bThrough) __xCheckWriteThrough(true);
    // A record that the program adds has no origin yet.
    if (const CDataAccess* pclRouting = _vpclSourceOfTag(_vnSourceTag(*pclGetCurrentRecord()));
        pclRouting && pclRouting->nGetRecordRoutingSize() >= sizeof(int64_t))
        StoreLE<int64_t>((*pclGetCurrentRecord())[pclRouting->nGetRecordRoutingOffset()], recnum::None);
    if (bThrough) {
        // Clears the source's record first; otherwise items that the view does not have would
        // carry the values of the record read last into the new one.
        m_pclSource->xVRAZ("*", 0, nullptr);
        __xCopyToQuerySource();
        m_pclSource->xVAjoute(dwOptions);
        // The view's record becomes the file's new one: its origin, and the values that the file gave it.
        m_pclSource->xVLit(0, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        __xCopyRecordFromSource();
    }
    // The view gets its record last. If the file refuses the addition, the exception leaves before
    // this line and the view does not show a record that the file does not have.
    CTableAccess::_xVAjoute(dwOptions);
}

void CSnapShot::xVModifie(int64_t llRecord, uint32_t dwOptions) {
    // A write waits for the end of a fill, so that it finds the record where the fill left it.
    __xWaitBeforeWrite();
    if (nGetId() != 0 && !(dwOptions & viewopt::WriteThrough)) vxInitCurrentRecordFromSource();
    if (!__bWriteThrough()) return CTableAccess::xVModifie(llRecord, dwOptions);
    const CCriticalScope clSection(*this);
    __xCheckWriteThrough(false);
    auto* pclQuery = dynamic_cast<CQueryAccess*>(m_pclSource.get());
    if (!pclQuery) {
        // Positioning reads the source's record and so has to come before the copy, which would
        // otherwise be overwritten.
        __xPositionSourceOn(llRecord);
        __xCopyToQuerySource();
        m_pclSource->xVModifie(0, dwOptions);
        return CTableAccess::xVModifie(llRecord, dwOptions);
    }
    CTTableau<_stQUERYMODIFIEDITEM*> clGroups;
    const ScopeExit clFree([&] { pclQuery->_xQuery_DeleteTabQueryModifedItem(&clGroups); });
    // Sorts the changed items by the file they belong to. This stands before the positioning and
    // the loop, so that a change the query does not allow stops the method before a file is
    // written.
    __xCheckModifiedItems(llRecord, &clGroups);
    __xPositionSourceOn(llRecord);
    // Each file of the query gets its own record back, read again, with the items of it that the program changed.
    for (_stQUERYMODIFIEDITEM* pstGroup : clGroups) {
        CDataAccess& clFile = *pstGroup->pclAccess;
        clFile.xVLit(recnum::Current, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        // Kept for __xUpdateOtherCopies, which recognises the other records of the view that show
        // this same record of the file by its number.
        pstGroup->llRecord = clFile.llVNumEnr();
        for (const auto& stPair : pstGroup->astItems) {
            if (CItemData* pclOwn = pclGetItemData(stPair.pclQueryItem->pszGetName()))
                stPair.pclSourceItem->xSetValue(pclOwn);
        }
        if (clFile.vbNeedOpen(eACCESS::ReadWrite, false))
            clFile.xVOuvre(eACCESS::ReadWrite, openopt::Automatic, nullptr);
        clFile.xVModifie(recnum::Current, dwOptions);
    }
    CTableAccess::xVModifie(llRecord, dwOptions);
    __xUpdateOtherCopies(llVNumEnr(), clGroups, dwOptions);
}

void CSnapShot::__xUpdateOtherCopies(int64_t llChanged, const CTTableau<_stQUERYMODIFIEDITEM*>& clGroups,
                                     uint32_t dwOptions) {
    // Reading other records below replaces the current one, so the new values are kept in a copy.
    const auto pclChanged = CRef<CRecord>::Share(vxpclGetClone(pclGetCurrentRecord(), recordclone::All));
    CItemData* pclLastParsed = m_pclLastParsedItem;
    const ScopeExit clBack([&] {
        // The view goes on from the record that the program changed.
        CTableAccess::xVLit(llChanged, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        m_pclLastParsedItem = pclLastParsed;
    });
    // A record of a query of one file comes from one record of it, which no other record of the view shows.
    const bool bOneFile = m_pclSource->bMonoTable();
    const int64_t llFirst = bOneFile ? llChanged : 1;
    const int64_t llLast = bOneFile ? llChanged : xllVNbEnr(countstate::All, 0);
    for (int64_t llRecord = llFirst; llRecord <= llLast; ++llRecord) {
        if (xeVEtat(llRecord) != _eVRECORDSTATE::Active) continue;
        CTableAccess::xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        CRecord* pclRecord = pclGetCurrentRecord();
        // Puts the source's files on the records behind this one, so that their numbers can be
        // compared. If records 1, 2 and 5 show customer 7 and the name was changed through record
        // 1, then 2 and 5 also lead to customer 7 and receive the new name.
        m_pclSource->DeserializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
        // The changed record holds the new values already; what the query computes from them is still the old.
        bool bSame = llRecord == llChanged;
        for (const _stQUERYMODIFIEDITEM* pstGroup : clGroups) {
            if (llRecord == llChanged || pstGroup->pclAccess->llVNumEnr() != pstGroup->llRecord) continue;
            bSame = true;
            for (const auto& stPair : pstGroup->astItems) {
                CItemData* pclOwn = pclGetItemData(stPair.pclQueryItem->pszGetName());
                if (!pclOwn) continue;
                // An array is copied element by element. A simple item runs the loop once, with -1
                // in place of an element number.
                const uint32_t nDimension = std::max<uint32_t>(1, pclOwn->nGetDimension_());
                for (uint32_t i = 0; i < nDimension; ++i) {
                    const int32_t nElement = nDimension > 1 ? static_cast<int32_t>(i) : -1;
                    pclOwn->xCopyValueFrom(pclRecord, pclOwn, pclChanged.get(), copyopt::AutoId | copyopt::AcceptNull,
                                           nElement, nElement);
                }
            }
        }
        if (!bSame) continue;
        // The recomputation must be the first operand: placed second, it would be skipped for the
        // other records. The changed record is already stored, so it is written again only when a
        // computed value was taken over.
        if (__xbRecomputeFromSource() || llRecord != llChanged) CTableAccess::xVModifie(recnum::Current, dwOptions);
    }
}

// Takes the computed items afresh from the source, which must already be positioned on the
// record's origin. The source is read at the first such item and not at all when there is none;
// the result tells whether anything was copied.
bool CSnapShot::__xbRecomputeFromSource() {
    bool bRead = false;
    for (CItemData* pclOwn : clGetItemDatas()) {
        if (pclOwn->bComposed_()) continue;
        const CItemData* pclComputed = m_pclSource->pclGetItemData(pclOwn->pszGetNAME());
        if (!pclComputed || !pclComputed->piGetCalculateItem()) continue;
        // The source's files are on the record's origin already; the expression reads their records.
        if (!bRead) m_pclSource->xVLit(0, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        bRead = true;
        pclOwn->xCopyValueFrom(pclGetCurrentRecord(), pclComputed,
                               pclComputed->pclGetDataAccess()->pclGetCurrentRecord(),
                               copyopt::AutoId | copyopt::AcceptNull, -1, -1);
    }
    return bRead;
}

// With write-through the file's record is deleted first, so a failure there leaves the view's
// record in place.
void CSnapShot::xVSupprime(int64_t llRecord, uint32_t dwOptions) {
    __xWaitBeforeWrite();
    if (__bWriteThrough()) {
        const CCriticalScope clSection(*this);
        __xCheckWriteThrough(true);
        __xPositionSourceOn(llRecord);
        m_pclSource->xVSupprime(0, dwOptions);
    }
    const CCriticalScope clSection(*this);
    // Must precede the delete: on the disk a deleted record's values can no longer be read, and
    // xVVueVersFichier needs the origin to delete the record in the file.
    __xKeepOriginBeforeDelete(llRecord);
    CTableAccess::xVSupprime(llRecord, dwOptions);
}

void CSnapShot::xVSupprimeTout() {
    if (__bWriteThrough()) {
        __xWaitBeforeWrite();
        const CCriticalScope clSection(*this);
        __xCheckWriteThrough(true);
        for (int64_t llRecord = xllVNbEnr(countstate::All, 0); llRecord >= 1; --llRecord) {
            // Crossed records are still records of the file and are deleted there as well; those
            // already deleted in the view are passed over.
            if (xeVEtat(llRecord) == _eVRECORDSTATE::Deleted) continue;
            __xPositionSourceOn(llRecord);
            m_pclSource->xVSupprime(0, 0);
        }
    }
    // The view is emptied as a whole. Without write-through the files keep their records, and the
    // deletions are not remembered for a later write-back.
    xVEffaceVue();
}

void CSnapShot::xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) {
    __xWaitBeforeWrite();
    if (__bWriteThrough()) {
        const CCriticalScope clSection(*this);
        __xCheckWriteThrough(true);
        __xPositionSourceOn(llRecord);
        m_pclSource->xVRaye(0, dwOptions, pwState);
    }
    // A crossed record can still be read with its values, so its origin is not set aside as it is
    // for a delete.
    CTableAccess::xVRaye(llRecord, dwOptions, pwState);
}

// ---- Write-through: each write of a query's result set goes first to the file of its record

bool CSnapShot::__bWriteThrough() const {
    // When one of these does not hold, writes stay in the view, and xVVueVersFichier is the road
    // back to the source.
    return m_bQueryMode && m_bWriteThrough && m_pclSource;
}

void CSnapShot::__xCheckWriteThrough(bool bNeedsOneTable) {
    // A record of a grouped result stands for a whole group of source records, so there is no
    // single one to write to.
    if (eGetAccessType() == eDATAACCESSTYPE::SnapShotQuery)
        xThrowError(family::ResultSet, 30, err::GroupedQueryNotWritable, pszGetName());
    // Adding, deleting and crossing concern a whole record and need a query on one file. A
    // modification passes false, because xVModifie can divide the changed items among several
    // files.
    if (bNeedsOneTable && !m_pclSource->bMonoTable())
        xThrowError(family::ResultSet, 31, err::QueryNotOnOneFile, pszGetName());
    if (!m_pclSource->bQuery_CheckWriteAllowed())
        xThrowError(family::ResultSet, 32, err::QueryNotWritable, pszGetName());
    // The source may have been opened for reading only, as a query opens the files that it reads.
    if (m_pclSource->vbNeedOpen(eACCESS::ReadWrite, false))
        m_pclSource->xVOuvre(eACCESS::ReadWrite, openopt::Automatic, nullptr);
}

void CSnapShot::__xPositionSourceOn(int64_t llRecord) {
    // Number 0 stands for the current record. Anything outside 1 to the count of all records is
    // refused before the source is moved.
    const int64_t llReal = llRecord == 0 ? llVNumEnr() : llRecord;
    if (llReal <= 0 || llReal > xllVNbEnr(countstate::All, 0))
        xThrowError(family::ResultSet, 33, err::RecordOutOfView, pszGetName(), llReal);
    // The origin is that of the stored record, whatever the program changed in the current one.
    const auto pclStored = CRef<CRecord>::Share(vxpclGetClone(pclGetCurrentRecord(), recordclone::All));
    // Reading another record would replace the one the program is working on. Positioning on
    // record 5 while the program is on 2 therefore sets record 2 aside, reads 5 into the stored
    // copy and puts 2 back with the changes made to it.
    if (llRecord != 0 && llRecord != llVNumEnr()) {
        const auto pclCurrent = CRef<CRecord>::Share(vxpclGetClone(pclGetCurrentRecord(), recordclone::All));
        CTableAccess::xVLit(llReal, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
        vxClone(pclGetCurrentRecord(), pclStored.get(), recordclone::All);
        vxClone(pclCurrent.get(), pclGetCurrentRecord(), recordclone::All);
    }
    // The routing gives the source's files their positions; the read that follows brings in the
    // values found there.
    m_pclSource->DeserializeRouting(reinterpret_cast<CRecordGeneric*>(pclStored.get()));
    m_pclSource->xVLit(0, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
}

void CSnapShot::__xCheckModifiedItems(int64_t llRecord, CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups) {
    auto* pclQuery = dynamic_cast<CQueryAccess*>(m_pclSource.get());
    if (!pclQuery) return;
    const int64_t llReal = llRecord == 0 ? llVNumEnr() : llRecord;
    // On the disk, the record as it was read is the one that the file holds.
    const CTableMemory* pclTable = pclMemoryTable(m_pclTable);
    const CRecord* pclStored = pclTable                                          ? pclTable->pclGetRecord(llReal)
                               : pclGetOriginalRecord()->llGetRecNum() == llReal ? pclGetOriginalRecord()
                                                                                 : nullptr;
    const CRecord* pclCurrent = pclGetCurrentRecord();
    if (!pclStored || !pclCurrent) return;
    // Only the items that the program changed go back; a changed one that the query computes cannot.
    for (CItemData* pclItem : clGetItemDatas()) {
        if (pclItem->bComposed_()) continue;
        // A memo counts as changed without being compared. For other items the comparison stops at
        // the first element that differs.
        bool bChanged = pclItem->bMemo_();
        const uint32_t nDimension = std::max<uint32_t>(1, pclItem->nGetDimension_());
        for (uint32_t i = 0; i < nDimension && !bChanged; ++i)
            bChanged = pclItem->bHasChanged(pclCurrent, pclStored, static_cast<int32_t>(i));
        if (bChanged) pclQuery->xQuery_xFillModifiedItemData(pclItem, pclGroups);
    }
    // The query judges the complete list of changed items, before xVModifie has written to the
    // first file.
    pclQuery->xQuery_xModificationAllowed(pclGroups);
}

void CSnapShot::__xCopyToQuerySource() {
    for (CItemData* pclItem : clGetItemDatas()) {
        if (pclItem->bComposed_()) continue;
        CItemData* pclTarget = m_pclSource->pclGetItemData(pclItem->pszGetName());
        // Calculated items and composite keys follow from other items and are not set. An item
        // that the source does not have under the same name is passed over.
        if (!pclTarget || pclTarget->bCalculated() || pclTarget->bComposed_()) continue;
        pclTarget->xSetValue(pclItem);
    }
}

// ---- Write-back to the source

bool CSnapShot::__bCopyRecordToSource(int64_t llOrigin) {
    CDataAccess* pclSource = __pclReading();
    const bool bExisting = llOrigin > 0;
    if (bExisting) {
        // Reading the file's record first preserves the items that the view does not contain; they
        // are written back with the values they have in the file.
        pclSource->xVLit(llOrigin, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
        pclSource->xCopyRecordItems(this, pclGetCurrentRecord(), nullptr, nullptr,
                                    copyopt::AutoId | copyopt::AcceptNull);
    } else {
        pclSource->xVRAZ("*", 0, nullptr);
        pclSource->xCopyRecordItems(this, pclGetCurrentRecord(), nullptr, nullptr, copyopt::AcceptNull);
    }
    return bExisting;
}

void CSnapShot::xVVueVersFichier() {
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    if (!m_bExecuted) return;
    if (!m_bLockingMode) xThrowError(family::ResultSet, 15, err::ViewNotLocked);
    // Each record goes back to the source it came from, which a merge tells record by record.
    CDataAccess* pclFormerSource = m_pclCurrentSource;
    const ScopeExit clForget([&] { m_pclCurrentSource = pclFormerSource; });

    // A record that fails does not stop the others. Its error is kept under a common one with its
    // number, and the whole is thrown after the last record.
    CXError clError;
    const int64_t llAll = xllVNbEnr(countstate::All, 0);
    // Deleted records are visited too, because their deletion has to reach the source.
    for (int64_t llRecord = 1; llRecord <= llAll; ++llRecord) {
        try {
            const _eVRECORDSTATE eState = xeVEtat(llRecord);
            // A deleted record is read without its values: only its origin counts, which the disk keeps apart.
            if (eState != _eVRECORDSTATE::Deleted || _eGetCurrentLocalization() == eLOCALIZATION::Memory)
                CTableAccess::xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, eState != _eVRECORDSTATE::Deleted);
            CDataAccess* pclSource = nullptr;
            const int64_t llOrigin = __llStoredOrigin(llRecord, eState, &pclSource);
            if (!pclSource) continue;
            m_pclCurrentSource = pclSource;
            if (eState == _eVRECORDSTATE::Deleted) {
                // A record that was both added and deleted in the view has no origin, so the file
                // has nothing to delete.
                if (llOrigin > 0) {
                    pclSource->xVLit(llOrigin, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
                    pclSource->xVSupprime(0, 0);
                }
                continue;
            }
            const bool bExisting = __bCopyRecordToSource(llOrigin);
            switch (eState) {
            case _eVRECORDSTATE::Active:
                if (bExisting)
                    pclSource->xVModifie(0, opt::NoRefresh);
                else
                    pclSource->xVAjoute(opt::NoRefresh);
                break;
            case _eVRECORDSTATE::Crossed:
                // Crossing needs a record in the file, so one that has no origin is added first
                // and then crossed.
                if (!bExisting) pclSource->xVAjoute(opt::NoRefresh);
                pclSource->xVRaye(0, 0, nullptr);
                break;
            default: break;
            }
            if (!bExisting) {
                // The record has an origin from now on.
                StoreLE<int64_t>((*pclGetCurrentRecord())[pclSource->nGetRecordRoutingOffset()],
                                 pclSource->llVNumEnr());
                // Writes the new origin into the view's own record. A second write-back then finds
                // a positive number and modifies the file's record instead of adding it again.
                CTableAccess::_xModify(llRecord, nullptr, 0);
            }
        } catch (const CXError& clFailure) {
            // The common error is made at the first failure; later failures only add to it.
            if (clError.nGetUserErrorCode() == 0)
                clError.Copy(clMakeError(family::ResultSet, 16, err::ViewRecordsFailed));
            CXError clSub(clFailure);
            clSub.AddInfoNumber(EIT_RECNUM, llRecord);
            clError.AddSubError(&clSub);
        }
    }
    if (clError.nGetUserErrorCode() != 0) xThrowError(&clError);
}

// ---- Where the records are kept

eLOCALIZATION CSnapShot::_eGetCurrentLocalization() const {
    // Whatever is not the disk counts as memory, ServerMemory included, so callers have two cases
    // to tell apart.
    return m_eLocalization == eLOCALIZATION::Disk ? eLOCALIZATION::Disk : eLOCALIZATION::Memory;
}

void CSnapShot::SetLocalization(eLOCALIZATION eLocalization) {
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    if (_eGetCurrentLocalization() == eLOCALIZATION::Memory) {
        // An executed view has records to move, and _xTransferToDisk sets m_eLocalization itself.
        // A view not yet executed just notes the place for its later fill.
        if (m_bExecuted && eLocalization == eLOCALIZATION::Disk) return _xTransferToDisk();
        if (CTableMemory* pclTable = pclMemoryTable(m_pclTable)) pclTable->SetLocalization(eLocalization);
    } else if (m_bExecuted &&
               (eLocalization == eLOCALIZATION::Memory || eLocalization == eLOCALIZATION::ServerMemory)) {
        // Once its records are on the disk, an executed view is not brought back into memory: the
        // request is dropped and the localization stays Disk.
        return;
    }
    m_eLocalization = eLocalization;
}

void CSnapShot::_xTransferToDisk() {
    const CCriticalScope clSection(*this);
    CTableMemory* pclMemory = pclMemoryTable(m_pclTable);
    if (!pclMemory) return;
    // The memory table stays until its last record has been copied.
    gpclVXManager->AddRefVXManager(pclMemory);
    const ScopeExit clReleaseMemory([&] { gpclVXManager->bReleaseTable(pclMemory); });

    // A move that fails (a full disk, memory out) leaves the records where they were: the memory table is put back,
    // with the description, the records and the positions that went with it, and the disk table goes with its files.
    CTableDesc* pclDesc = pclMemory->pclGetTableDesc();
    // The state to return to is taken before the first change. The type and subtype are kept apart
    // because they belong to the description object itself, which the move may alter in place.
    const CRef<CTableDesc> pclFormerDesc = CRef<CTableDesc>::Share(pclGetTableDesc());
    const eDATATYPE eFormerType = pclDesc->eGetType();
    const int32_t nFormerSubType = pclDesc->nGetSubType();
    const eLOCALIZATION eFormerLocalization = m_eLocalization;
    const auto mapFormerOrigins = m_mapDeletedOrigins;
    const std::pair<CXFile*, CRZBuffer*> astFormerFiles[] = {
        {pclGetCurrentRecord()->pclGetFile(), pclGetCurrentRecord()->pclGetFileBuffer()},
        {pclGetOriginalRecord()->pclGetFile(), pclGetOriginalRecord()->pclGetFileBuffer()}};
    const CRef<CRecord> pclFormer = CRef<CRecord>::Share(vxpclGetClone(pclGetCurrentRecord(), recordclone::All));
    const ScopeFail clPutBack([&] {
        try {
            pclDesc->SetType(eFormerType);
            pclDesc->SetSubType(nFormerSubType);
            // A failure before the view took the disk table needs no more than the description's
            // type restored; the view still has its records.
            if (m_pclTable == pclMemory) return;
            xSetTable(pclMemory);
            xSetTableDesc(pclFormerDesc.get());
            m_eLocalization = eFormerLocalization;
            m_mapDeletedOrigins = mapFormerOrigins;
            pclGetCurrentRecord()->SetFile(astFormerFiles[0].first, astFormerFiles[0].second);
            pclGetOriginalRecord()->SetFile(astFormerFiles[1].first, astFormerFiles[1].second);
            vxClone(pclFormer.get(), pclGetCurrentRecord(), recordclone::All);
            for (CItemData* pclItem : clGetItemDatas()) pclItem->xInitLastItem(false);
            // A sort key made by the view is not among the access's items, so the loop above does
            // not reach it.
            if (m_pclSortItem && !pclGetItemData(m_pclSortItem->pszGetNAME())) m_pclSortItem->xInitLastItem(false);
        } catch (...) {
            // The failure of the move is what the caller hears of.
        }
    });

    auto* pclDisk = static_cast<CTableVX*>(pclGetTableManager()->xpclSwapSnapShotLocalization(this));
    _xAdoptTable(pclDisk);
    xSetTableDesc(pclDisk->pclGetTableDesc());
    m_eLocalization = eLOCALIZATION::Disk;
    for (CRecord* pclRecord : {pclGetCurrentRecord(), pclGetOriginalRecord()}) {
        if (auto* pclGeneric = dynamic_cast<CRecordGeneric*>(pclRecord)) pclGeneric->SetFileFic(pclDisk);
    }
    CTableAccess::xVCreation(eACCESS::ReadWrite, nullptr, openopt::NoClose);
    // The positions of the items are those of keys in an index file from now on, at the same places.
    for (CItemData* pclItem : clGetItemDatas()) pclItem->xInitLastItem(true);
    if (m_pclSortItem && !pclGetItemData(m_pclSortItem->pszGetNAME())) m_pclSortItem->xInitLastItem(true);

    // Each record at its own number and in its own state, deleted and crossed ones too.
    for (int64_t llRecord = 1; llRecord <= pclMemory->llNbEnrWhileFilling(); ++llRecord) {
        const CRecord* pclStored = pclMemory->pclGetRecord(llRecord);
        const _eVRECORDSTATE eState = pclStored->eGetState();
        // The disk does not give back the values of a deleted record, so its origin goes into
        // m_mapDeletedOrigins while the memory table still has it.
        if (eState == _eVRECORDSTATE::Deleted) __KeepDeletedOrigin(llRecord, *pclStored);
        vxClone(pclStored, pclGetCurrentRecord(), recordclone::All);
        // The record is written as active and then deleted or crossed through the table, so that
        // the disk table records the state itself.
        pclGetCurrentRecord()->SetAsActive();
        CTableAccess::xVEcrit(llRecord, opt::SetAutoId | opt::ForceAutoId);
        if (eState == _eVRECORDSTATE::Deleted) CTableAccess::xVSupprime(llRecord, opt::IgnoreIntegrity);
        if (eState == _eVRECORDSTATE::Crossed) CTableAccess::xVRaye(llRecord, opt::IgnoreIntegrity, nullptr);
    }
    // The loop used the current record as its buffer; the program finds its own values in it
    // again.
    vxClone(pclFormer.get(), pclGetCurrentRecord(), recordclone::All);
    // The keys are built once, after the last record has been written.
    CTableAccess::xVReindexe(reindex::Normal, nullptr, 80);
}

// In memory the table itself gives the record in whatever state. On the disk a live record must
// already be the current one, as xVVueVersFichier sees to by reading it first, and a deleted one
// is looked up among the kept origins.
int64_t CSnapShot::__llStoredOrigin(int64_t llRecord, _eVRECORDSTATE eState, CDataAccess** ppclSource) const {
    *ppclSource = m_pclSource.get();
    const CRecord* pclRecord = nullptr;
    if (const CTableMemory* pclTable = pclMemoryTable(m_pclTable))
        pclRecord = pclTable->pclGetRecord(llRecord);
    else if (eState != _eVRECORDSTATE::Deleted)
        pclRecord = pclGetCurrentRecord();
    if (pclRecord) {
        *ppclSource = _vpclSourceOfTag(_vnSourceTag(*pclRecord));
        return llOriginIn(*pclRecord, *ppclSource);
    }
    if (eState != _eVRECORDSTATE::Deleted) return recnum::None;
    const auto it = m_mapDeletedOrigins.find(llRecord);
    // No origin was kept under this number, so the caller gets None together with the default
    // source.
    if (it == m_mapDeletedOrigins.end()) return recnum::None;
    *ppclSource = _vpclSourceOfTag(it->second.second);
    return it->second.first;
}

// The tag is kept with the number, because in a merge a record number says nothing without the
// source it belongs to.
void CSnapShot::__KeepDeletedOrigin(int64_t llRecord, const CRecord& clRecord) {
    const int32_t nTag = _vnSourceTag(clRecord);
    m_mapDeletedOrigins[llRecord] = {llOriginIn(clRecord, _vpclSourceOfTag(nTag)), nTag};
}

void CSnapShot::__xKeepOriginBeforeDelete(int64_t llRecord) {
    // A table in memory still gives out its deleted records, so __llStoredOrigin needs no separate
    // copy there.
    if (_eGetCurrentLocalization() != eLOCALIZATION::Disk) return;
    if (llRecord == 0 || llRecord == llVNumEnr()) return __KeepDeletedOrigin(llVNumEnr(), *pclGetCurrentRecord());
    // Another record is read aside, so that the program's record and the view's place in its numbers stay.
    const ScopeExit clDrop([&] { m_pclNextCurrentRecord.Reset(); });
    try {
        _xpclNeedTable()->xVLit(this, llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, nullptr);
    } catch (const CXException_EOF&) {
        return;  // the delete says that there is no such record
    }
    if (const CRecord* pclRead = pclGetNextCurrentRecord()) __KeepDeletedOrigin(llRecord, *pclRead);
}

// Deletes through the base class and so goes around write-through: cutting a result down to its
// part removes records from the view, not from the files.
void CSnapShot::__xDeleteKeepingOrigin(int64_t llRecord) {
    __xKeepOriginBeforeDelete(llRecord);
    CTableAccess::xVSupprime(llRecord, 0);
}
