#include <algorithm>
#include <vector>

#include "access/TableAccess.h"
#include "base/Scope.h"
#include "index/BTree.h"
#include "index/FTIndex.h"
#include "index/OpFullTextVX.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/LastItemKeyBTree.h"
#include "items/LinkedRecord.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/VXError.h"
#include "tables/IndexPass.h"
#include "tables/TableVX.h"

namespace {

bool bIsKey(const CItemData* pclItem) {
    return pclItem->pclGetItem()->bIsKey();
}

}  // namespace

void CTableVX::xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock,
                     eLOCKTYPE* pePrevious) {
    const CCriticalScope clSection(*this);
    __xGoToRecord(pclAccess, llRecord, true, eLock, pePrevious, ullOptions & opt::AsStored);
}

void CTableVX::__xGoToRecord(CTableAccess* pclAccess, int64_t llRecord, bool bRead, eLOCKTYPE eLock,
                             eLOCKTYPE* pePrevious, uint32_t dwOptions) {
    const CFileUser clUser(pclAccess);
    const eLOCKTYPE ePrevious = m_pclFic->eGetLockTypeOnRecord(clUser, llRecord);
    if (pePrevious) *pePrevious = ePrevious;
    const auto xReach = [&] {
        if (bRead)
            __xReadRecord(pclAccess, llRecord, dwOptions);
        else
            pclAccess->pclGetCurrentRecord()->SetRecNum(llRecord);
    };

    if (eLock == eLOCKTYPE::NotAsked) {
        m_pclFic->xPrepareForReading(clUser, llRecord);
        const ScopeExit clEndReading([&] { m_pclFic->xEndReading(clUser, llRecord); });
        xReach();
    } else {
        __xeLockRecord(pclAccess, llRecord, eLock);
        const ScopeFail clRestoreLock([&] { __xChangeLockRecNum(pclAccess, llRecord, eLock, ePrevious); });
        xReach();
    }
}

void CTableVX::__xReadRecord(CTableAccess* pclAccess, int64_t llRecord, uint32_t dwOptions) {
    const CRef<CRecordVX> pclRecord =
        m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForReading, nullptr, nullptr, nullptr, dwOptions);
    if (m_pclMmo) __xReadMemo(pclAccess, pclRecord.get());
    pclAccess->SetNextCurrentRecord(pclRecord.get());
}

void CTableVX::xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
                        eLOCKTYPE* pePrevious) {
    // A browse always follows an item: a caller that lost it must not walk on nothing.
    if (!ppclItem || !*ppclItem) {
        const CXError clError = clMakeInternalError(family::LocalTable, 90);
        xThrowError(&clError);
    }
    const CCriticalScope clSection(*this);
    if (!bIsKey(*ppclItem)) return __xParseTableSequential(pclAccess, *ppclItem, eDirection, ullOptions, pePrevious);
    const auto xStep = [&] {
        const CIndexPass clPass(m_pclNdx.get(), pclAccess, ullOptions);
        if (!__xbParseTableIndexed(pclAccess, ppclItem, eDirection, ullOptions, pePrevious)) throw CXException_EOF();
    };
    if (!__xbStepUnlocked(pclAccess, ppclItem, ullOptions & opt::ReadRecord, eLockTypeFromOptions(ullOptions), xStep))
        xStep();
}

bool CTableVX::xbVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
                         eLOCKTYPE* pePrevious) {
    if (!ppclItem || !*ppclItem) return CTable::xbVLitxxx(pclAccess, ppclItem, eDirection, ullOptions, pePrevious);
    const CCriticalScope clSection(*this);
    if (!bIsKey(*ppclItem)) return CTable::xbVLitxxx(pclAccess, ppclItem, eDirection, ullOptions, pePrevious);
    bool bFound = false;
    const auto xStep = [&] {
        const CIndexPass clPass(m_pclNdx.get(), pclAccess, ullOptions);
        bFound = __xbParseTableIndexed(pclAccess, ppclItem, eDirection, ullOptions, pePrevious);
    };
    if (!__xbStepUnlocked(pclAccess, ppclItem, ullOptions & opt::ReadRecord, eLockTypeFromOptions(ullOptions), xStep))
        xStep();
    return bFound;
}

bool CTableVX::__xbStepUnlocked(CTableAccess* pclAccess, CItemData** ppclItem, bool bRead, eLOCKTYPE eLock,
                                CFunctionRef<void()> fnStep) {
    // A lock asked, a memo read, a filter of a query's and a data file of the older format, without place checks to
    // tell a torn read, keep to the locked road.
    if (eLock != eLOCKTYPE::NotAsked || !bRead || !m_pclNdx || (m_pclMmo && m_pclMmo->bIsOpen()) ||
        pclAccess->bActiveISQLFilter() || !m_pclFic->bHasPlaceChecks() || !m_pclFic->bBeginUnlockedRead())
        return false;
    // What the step moves, put back when its reads were not the set's.
    CItemData* const pclItem = *ppclItem;
    CLastItem* const pclPosition = pclItem->pclGetLastItem();
    if (!dynamic_cast<CLastItemKeyBTree*>(pclPosition)) {
        m_pclFic->bEndUnlockedRead();
        return false;
    }
    if (!m_pclSavedPlace || m_pclSavedPlace->m_nValueSize != pclPosition->nGetValueSize())
        m_pclSavedPlace = CRef<CLastItemKeyBTreeLight>::Share(new CLastItemKeyBTreeLight(pclPosition->nGetValueSize()));
    pclPosition->RecordPosition(m_pclSavedPlace.get());
    const bool bParsingStarted = pclPosition->bParsingStarted();
    const bool bSearchEvaluated = pclPosition->bSearchEvaluated();
    const bool bSearchEvaluation = pclPosition->bSearchEvaluation();
    const bool bFilterEvaluated = pclPosition->bFilterEvaluated();
    const bool bFilterEvaluation = pclPosition->bFilterEvaluation();
    const CRef<CRecord> pclNextCurrent = CRef<CRecord>::Share(pclAccess->pclGetNextCurrentRecord());
    const auto PutBack = [&] {
        *ppclItem = pclItem;
        pclPosition->RewindPosition(m_pclSavedPlace.get());
        pclPosition->SetParsingStarted(bParsingStarted);
        pclPosition->ForgetEvaluations();
        if (bSearchEvaluated) pclPosition->SetSearch(bSearchEvaluation);
        if (bFilterEvaluated) pclPosition->SetFilter(bFilterEvaluation);
        pclAccess->SetNextCurrentRecord(pclNextCurrent.get());
    };
    try {
        fnStep();
    } catch (const CXException_EOF&) {
        // The end of the file or of the bounds, when the set stood still meanwhile.
        if (m_pclFic->bEndUnlockedRead()) throw;
        PutBack();
        return false;
    } catch (...) {
        // Any failure of a read that took no lock is judged again under the lock.
        m_pclFic->bEndUnlockedRead();
        PutBack();
        return false;
    }
    if (m_pclFic->bEndUnlockedRead()) return true;
    PutBack();
    return false;
}

bool CTableVX::__xbParseTableIndexed(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                                     uint64_t ullOptions, eLOCKTYPE* pePrevious) {
    const auto dwOptions = static_cast<uint32_t>(ullOptions);
    bool bFound = false;
    int64_t llRecord = recnum::None;
    for (;; eDirection = eFollowingDirection(eDirection)) {
        if (!_xbStepInIndex(*this, pclAccess, ppclItem, eDirection, ullOptions, &bFound, &llRecord)) return false;
        if (__xbReachKeyEntry(pclAccess, *ppclItem, llRecord, dwOptions & opt::ReadRecord,
                              bFound ? eLockTypeFromOptions(dwOptions) : eLOCKTYPE::NotAsked, pePrevious, bFound))
            return true;
    }
}

bool CTableVX::xbVLitFullText(CTableAccess* pclAccess, const COpFullTextVX& clSearch, int64_t llRecord,
                              uint64_t ullOptions, eLOCKTYPE eLock, eLOCKTYPE* pePrevious) {
    const CCriticalScope clSection(*this);
    return __xbReachFound(
        pclAccess, llRecord, true, eLock, pePrevious, false,
        [&](CRecord& clRecord) {
            if (!clRecord.bIsActive()) return false;
            // The read brought the state up to date: a set that has not changed since the search still holds the
            // record as the index gave it.
            if (clSearch.stGetFoundIn() == m_pclFic->stGetChangeStamp()) return true;
            CFTIndex* pclIndex = __pclGetFTIndex(pclAccess, clSearch.pszGetIndex());
            return pclIndex &&
                   pclIndex->xbHoldsEveryWord(clSearch.mapGetWords(), xclGetFTValues(pclAccess, *pclIndex, &clRecord));
        },
        ullOptions & opt::AsStored);
}

bool CTableVX::__xbReachFound(CTableAccess* pclAccess, int64_t llRecord, bool bRead, eLOCKTYPE eLock,
                              eLOCKTYPE* pePrevious, bool bAlwaysCheck, CFunctionRef<bool(CRecord&)> fnHolds,
                              uint32_t dwOptions) {
    const uint64_t llTurn = m_pclFic->clGetLocks().llGetHeaderTurn();
    eLOCKTYPE ePrevious = eLOCKTYPE::NoLock;
    __xGoToRecord(pclAccess, llRecord, bRead, eLock, &ePrevious, dwOptions);
    if (pePrevious) *pePrevious = ePrevious;
    if (!bAlwaysCheck && m_pclFic->clGetLocks().llGetHeaderTurn() == llTurn) return true;

    const ScopeFail clRestoreLock([&] { __xChangeLockRecNum(pclAccess, llRecord, eLock, ePrevious); });
    const CRef<CRecord> pclRecord = bRead ? CRef<CRecord>::Share(pclAccess->pclGetCurrentRecord())
                                          : CRef<CRecord>(m_pclFic->xpclGetRecord(pclAccess, llRecord));
    if (fnHolds(*pclRecord)) return true;
    __xChangeLockRecNum(pclAccess, llRecord, eLock, ePrevious);
    return false;
}

bool CTableVX::__xbReachKeyEntry(CTableAccess* pclAccess, CItemData* pclItem, int64_t llRecord, bool bRead,
                                 eLOCKTYPE eLock, eLOCKTYPE* pePrevious, bool bFound) {
    // A record that the read did not find is only where the browse stands. One that another holds against reads is
    // not what was asked for: the read still finds nothing, and the current record stays as it was.
    if (!bFound) {
        try {
            __xGoToRecord(pclAccess, llRecord, bRead, eLock, pePrevious);
        } catch (const CXError& clError) {
            if (!bLockRecordErrorCode(clError.nGetUserErrorCode())) throw;
        }
        return true;
    }
    const CItem* pclKey = pclItem->pclGetItem();
    return __xbReachFound(pclAccess, llRecord, bRead, eLock, pePrevious, false, [&](CRecord& clRecord) {
        const void* pFound = static_cast<const CLastItemKeyBTree*>(pclItem->pclGetLastItem())->pGetValue();
        return clRecord.bIsActive() && pFound &&
               __pclGetIndex(pclAccess, pclKey)->nCompareKey(clRecord.vxpGetKeyValue(pclAccess, pclKey), pFound) == 0;
    });
}

void CTableVX::__xParseTableSequential(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                                       uint64_t ullOptions, eLOCKTYPE* pePrevious) {
    const bool bRead = ullOptions & opt::ReadRecord;
    const eLOCKTYPE eLock = eLockTypeFromOptions(ullOptions);
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    if (eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last) pclPosition->vForgetSearch();

    // Without a read, a browse that finds nothing must leave the current record its number.
    const ScopeFail clRestoreNumber([&, llNumber = pclAccess->pclGetCurrentRecord()->llGetRecNum()] {
        if (!bRead) pclAccess->pclGetCurrentRecord()->SetRecNum(llNumber);
    });
    for (;; eDirection = eFollowingDirection(eDirection)) {
        int64_t llRecord = recnum::None;
        _SequentialFollowingRecNum(&llRecord, pclItem, eDirection);
        if (llRecord == recnum::None) throw CXException_EOF();
        if (_bAlreadyReturned(pclAccess, llRecord, eDirection)) continue;

        eLOCKTYPE ePrevious = eLOCKTYPE::NoLock;
        __xGoToRecord(pclAccess, llRecord, bRead, eLock, &ePrevious);
        if (pePrevious) *pePrevious = ePrevious;
        const ScopeFail clRestoreLock([&] { __xChangeLockRecNum(pclAccess, llRecord, eLock, ePrevious); });
        if (__xbPassesPosition(pclAccess, pclItem, llRecord, bRead ? pclAccess->pclGetCurrentRecord() : nullptr))
            return;
        __xChangeLockRecNum(pclAccess, llRecord, eLock, ePrevious);
    }
}

bool CTableVX::__xbPassesPosition(CTableAccess* pclAccess, CItemData* pclItem, int64_t llRecord, CRecord* pclRead) {
    if (!m_pclFic->xbIsActiveRecord(llRecord, pclRead)) return false;
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    if (!pclPosition->bNeedTestParseSuccess()) return true;

    const CRef<CRecord> pclRecord =
        pclRead ? CRef<CRecord>::Share(pclRead) : CRef<CRecord>(m_pclFic->xpclGetRecord(pclAccess, llRecord));
    return _xbPassesPosition(pclItem, pclRecord.get());
}

void CTableVX::xSkipRecord(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, int64_t llCount,
                           uint32_t dwOptions, int64_t* pllSkipped) {
    const CCriticalScope clSection(*this);
    int64_t llUnreported = 0;
    int64_t& llSkipped = pllSkipped ? *pllSkipped : llUnreported;
    llSkipped = 0;

    const bool bKey = bIsKey(*ppclItem);
    const CIndexPass clPass(bKey ? m_pclNdx.get() : nullptr, pclAccess, dwOptions);
    if (pclAccess->bActiveISQLFilter())
        return __xSkipFiltered(pclAccess, ppclItem, eDirection, llCount, dwOptions, llSkipped);
    if (!bKey) return __xSkipRecordSequential(pclAccess, *ppclItem, eDirection, llCount, llSkipped);

    int64_t llRecord = recnum::None;
    _xIndexedRead(&llRecord, pclAccess, *ppclItem, eDirection, llCount, dwOptions & opt::Distinct, &llSkipped);
    if (llRecord == recnum::None) throw CXException_EOF();
}

void CTableVX::__xSkipFiltered(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                               int64_t llCount, uint32_t dwOptions, int64_t& llSkipped) {
    for (; llSkipped < llCount; eDirection = eFollowingDirection(eDirection)) {
        xVLitxxx(pclAccess, ppclItem, eDirection, opt::ReadRecord | (dwOptions & opt::Distinct), nullptr);
        if (bIsKey(*ppclItem) && !xbVTrouve(pclAccess, *ppclItem)) return;
        if (pclAccess->xbCurrentRecordMatchFilter(*ppclItem)) ++llSkipped;
    }
}

void CTableVX::__xSkipRecordSequential(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                                       int64_t llCount, int64_t& llSkipped) {
    const CVXFile::CReadScope clReading(*m_pclFic, pclAccess);
    for (; llSkipped < llCount; eDirection = eFollowingDirection(eDirection)) {
        int64_t llRecord = recnum::None;
        _SequentialFollowingRecNum(&llRecord, pclItem, eDirection);
        if (llRecord == recnum::None) throw CXException_EOF();
        if (__xbPassesPosition(pclAccess, pclItem, llRecord, nullptr)) ++llSkipped;
    }
}

bool CTableVX::xbBeginFilteredParse_First(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                          eLOCKTYPE* pePrevious) {
    const CCriticalScope clSection(*this);
    return __xbBeginFilteredParse(pclAccess, ppclItem, true, ullOptions, pePrevious);
}

bool CTableVX::xbBeginFilteredParse_Last(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                         eLOCKTYPE* pePrevious) {
    const CCriticalScope clSection(*this);
    return __xbBeginFilteredParse(pclAccess, ppclItem, false, ullOptions, pePrevious);
}

bool CTableVX::__xbBeginFilteredParse(CTableAccess* pclAccess, CItemData** ppclItem, bool bForward, uint64_t ullOptions,
                                      eLOCKTYPE* pePrevious) {
    const bool bRead = ullOptions & opt::ReadRecord;
    if (!bRead) __xRequireKey(*ppclItem, pclAccess->pszGetName(), 34);
    const bool bInOrder = (*ppclItem)->pclGetLastItem()->bMinInferiorToMax();
    if (!bIsKey(*ppclItem)) {
        if (!bInOrder) throw CXException_EOF();
        // The first record within the bounds need not hold the bound itself.
        __xParseTableSequential(pclAccess, *ppclItem, bForward ? ePARSEDIRECTION::First : ePARSEDIRECTION::Last,
                                ullOptions, pePrevious);
        return true;
    }

    const CIndexPass clPass(m_pclNdx.get(), pclAccess, ullOptions);
    for (;;) {
        int64_t llRecord = recnum::None;
        if (bInOrder) _xGoToBound(&llRecord, pclAccess, *ppclItem, bForward, bForward);
        const bool bFound =
            (llRecord != recnum::None && xbVTrouve(pclAccess, *ppclItem)) ||
            _xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem,
                                          bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous, ullOptions);
        if (llRecord == recnum::None) throw CXException_EOF();
        if (__xbReachKeyEntry(pclAccess, *ppclItem, llRecord, bRead,
                              bFound ? eLockTypeFromOptions(ullOptions) : eLOCKTYPE::NotAsked, pePrevious, bFound))
            return bFound;
    }
}

void CTableVX::xVRecherche(CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData** ppclItem, const void* pValue,
                           uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE* pePrevious, uint32_t dwOptions,
                           int32_t nConversion) {
    const CCriticalScope clSection(*this);
    const bool bRead = dwOptions & opt::ReadRecord;
    if (!bRead) __xRequireKey(*ppclItem, pclAccess->pszGetName(), 2);
    const bool bKey = bIsKey(*ppclItem);

    std::vector<uint16_t> awStoredForm;
    if (!bKey) awStoredForm = _awToStoredForm(*ppclItem, &pValue, &nSize, nConversion);

    if (bKey && !pclLinked) {
        const auto xSeek = [&] {
            __xSearch(pclAccess, pclLinked, ppclItem, pValue, nSize, eLock, pePrevious, dwOptions, nConversion);
        };
        if (!__xbStepUnlocked(pclAccess, ppclItem, bRead, eLock, xSeek)) xSeek();
        return;
    }
    __xSearch(pclAccess, pclLinked, ppclItem, pValue, nSize, eLock, pePrevious, dwOptions, nConversion);
}

void CTableVX::__xSearch(CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData** ppclItem, const void* pValue,
                         uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE* pePrevious, uint32_t dwOptions,
                         int32_t nConversion) {
    const bool bRead = dwOptions & opt::ReadRecord;
    const bool bForward = dwOptions & opt::Forward;
    const bool bKey = bIsKey(*ppclItem);
    const CIndexPass clPass(bKey ? m_pclNdx.get() : nullptr, pclAccess, dwOptions);
    const bool bWasSearching =
        pclAccess->vbSetActiveKLSearch(bForward ? ePARSEDIRECTION::First : ePARSEDIRECTION::Last, true);
    const ScopeExit clRestoreSearch([&] { pclAccess->vSetActiveKLSearch(bWasSearching); });

    for (;;) {
        int64_t llRecord = recnum::None;
        bool bFound = false;
        do {
            bFound = __xbSearchOnce(&llRecord, pclAccess, pclLinked, *ppclItem, pValue, nSize, dwOptions, nConversion);
        } while (!bFound && bKey &&
                 _xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem,
                                               bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous,
                                               dwOptions));
        if (llRecord == recnum::None) throw CXException_EOF();
        if (bKey) {
            if (__xbReachKeyEntry(pclAccess, *ppclItem, llRecord, bRead, bFound ? eLock : eLOCKTYPE::NotAsked,
                                  pePrevious, bFound))
                return;
            continue;
        }
        if (!bFound) return __xGoToRecord(pclAccess, llRecord, bRead, eLOCKTYPE::NotAsked, pePrevious);
        // Without a pass on an index, the header may have been let go at any time since the record was read.
        const auto bHoldsValue = [&](CRecord& clRecord) {
            return _xbHoldsValue(*ppclItem, &clRecord, pValue, nSize, !(dwOptions & opt::Generic));
        };
        if (__xbReachFound(pclAccess, llRecord, bRead, eLock, pePrevious, true, bHoldsValue)) return;
    }
}

bool CTableVX::__xbSearchOnce(int64_t* pllRecord, CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData* pclItem,
                              const void* pValue, uint32_t nSize, uint32_t dwOptions, int32_t nConversion) {
    const bool bExact = !(dwOptions & opt::Generic);
    const bool bForward = dwOptions & opt::Forward;
    const bool bKey = bIsKey(pclItem);
    bool bMatch = bKey ? _xbIndexedSearch(pllRecord, pclAccess, pclItem, pValue, nSize, bExact, true, bForward, false,
                                          nConversion)
                       : _xbSequentialSearch(pllRecord, pclAccess, pclItem, pValue, nSize, bExact, bForward);

    while (bMatch && xbVTrouve(pclAccess, pclItem)) {
        if (!pclLinked || !pclLinked->bAlreadyProccessed(pclAccess, *pllRecord)) return true;
        if (bKey) {
            _xIndexedRead(pllRecord, pclAccess, pclItem, bForward ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous,
                          1, false, nullptr);
            bMatch = *pllRecord != recnum::None;
        } else {
            *pllRecord += bForward ? 1 : -1;
            bMatch = __xbScanForValue(pllRecord, pclAccess, pclItem, pValue, nSize, bExact, bForward);
        }
    }
    return false;
}

bool CTableVX::_xbSequentialSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                                   uint32_t nSize, bool bExact, bool bForward) {
    pclItem->pclGetLastItem()->xInitParsing(pValue, nSize, bExact);
    const int64_t llLast = _xllGetLastRecNum();
    *pllRecord = llLast == 0 ? recnum::None : bForward ? 1 : llLast;
    return llLast != 0 && __xbScanForValue(pllRecord, pclAccess, pclItem, pValue, nSize, bExact, bForward);
}

// From `*pllRecord` on. The records go by as the access's next current one.
bool CTableVX::__xbScanForValue(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                                uint32_t nSize, bool bExact, bool bForward) {
    const int64_t llStep = bForward ? 1 : -1;
    bool bFound = false;
    for (; *pllRecord >= 1 && *pllRecord <= _xllGetLastRecNum(); *pllRecord += llStep) {
        __xGoToRecord(pclAccess, *pllRecord, true, eLOCKTYPE::NotAsked, nullptr);
        bFound = _xbHoldsValue(pclItem, pclAccess->pclGetCurrentRecord(), pValue, nSize, bExact);
        if (bFound) break;
    }
    if (!bFound) *pllRecord -= llStep;

    CLastItem* pclPosition = pclItem->pclGetLastItem();
    pclPosition->SetRecNum(*pllRecord);
    pclPosition->SetSearch(bFound);
    return bFound;
}
