// The views of two sources: their join on one item of each, and their merges.
#include "access/SnapShotJoin.h"

#include "access/SnapShotFusion.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "items/RecordGeneric.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/Calculation.h"

namespace {

/// Read the record found, from the first, without lock.
constexpr uint32_t ExistenceSearch = 0x200B;
// The source tag at the head of each record of a merge; the source's own routing starts right
// after it.
constexpr uint32_t TagSize = sizeof(int32_t);

// A comparison that fails counts as different, which ends the run of matches in the join.
bool bSameValue(const CAny& clFirst, const CAny& clSecond) {
    int bDifferent = 0;
    return !result::bFailed(nDifferent(clFirst, clSecond, &bDifferent)) && !bDifferent;
}

CAny clValueOf(CItemData* pclItem) {
    CAny clValue;
    pclItem->xGetValue(&clValue, -1);
    return clValue;
}

}  // namespace

CSnapShotJoin::CSnapShotJoin(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                             CContext* pclContext)
    : CSnapShot(pszName, pclTable, pclParameters, pclContext) {}

CSnapShotJoin::~CSnapShotJoin() {
    CSnapShotJoin::_vTerminate();
}

// May be called more than once: the test at the top makes later calls do nothing. The join items
// are plain pointers into the sources, so they are cleared before the sources are let go.
void CSnapShotJoin::_vTerminate() {
    if (bTerminated()) return;
    m_pclCurrentSource = nullptr;
    CSnapShot::_vTerminate();
    m_pclItem1 = m_pclItem2 = nullptr;
    m_pclSource1.Reset();
    m_pclSource2.Reset();
}

void CSnapShotJoin::SetSourceDataAccess1(CDataAccess* pclSource) {
    m_pclSource1 = CRef<CDataAccess>::Share(pclSource);
}

void CSnapShotJoin::SetSourceDataAccess2(CDataAccess* pclSource) {
    m_pclSource2 = CRef<CDataAccess>::Share(pclSource);
}

CDataAccess* CSnapShotJoin::pclGetSourceDataAccess1() const {
    return m_pclSource1.get();
}

CDataAccess* CSnapShotJoin::pclGetSourceDataAccess2() const {
    return m_pclSource2.get();
}

// The first source must have been set. The item belongs to that source and is valid as long as
// `m_pclSource1` holds it.
void CSnapShotJoin::xSetSortItem1(const char* pszItem) {
    m_pclItem1 = m_pclSource1->xpclGetItemData(pszItem);
}

void CSnapShotJoin::xSetSortItem2(const char* pszItem) {
    m_pclItem2 = m_pclSource2->xpclGetItemData(pszItem);
}

// Item data are first searched by the name as given. If that fails, the description may know it as
// a second name, and the item's real name is then used: S2_ID can lead to the data of ID. A null
// name or a missing description gives null.
CItemData* CSnapShotJoin::pclGetItemData(const char* pszItem) const {
    if (CItemData* pclItem = CSnapShot::pclGetItemData(pszItem)) return pclItem;
    const CTableDesc* pclDesc = pclGetTableDesc();
    const CItem* pclItem = pclDesc && pszItem ? pclDesc->pclGetItem(pszItem) : nullptr;
    return pclItem ? CSnapShot::pclGetItemData(pclItem->pszGetName()) : nullptr;
}

CDataAccess* CSnapShotJoin::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions) {
    // Held by a smart pointer until the copy is complete, so that a failure on the way frees it;
    // the caller then takes it over.
    std::unique_ptr<CSnapShotJoin> pclCopy(new CSnapShotJoin());
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// Runs on the new object, with the base part copied first. The sources are copied through the map,
// and the join items are looked up afresh because the old pointers belong to the old sources.
void CSnapShotJoin::vxCopyContext(CContext* pclContext, CSnapShotJoin* pclSource, CHashTableBounce* pclMap,
                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CSnapShot::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    const CCriticalScope clSection(*pclSource);
    m_eSecondLock = pclSource->m_eSecondLock;
    m_pclSource1 =
        CRef<CDataAccess>::Share(xpclCopyOf(pclSource->m_pclSource1.get(), pclContext, pclMap, piInfo, dwOptions));
    m_pclSource2 =
        CRef<CDataAccess>::Share(xpclCopyOf(pclSource->m_pclSource2.get(), pclContext, pclMap, piInfo, dwOptions));
    // The join items are those of the same names in the copies.
    if (pclSource->m_pclItem1 && m_pclSource1)
        m_pclItem1 = m_pclSource1->pclGetItemData(pclSource->m_pclItem1->pszGetNAME());
    if (pclSource->m_pclItem2 && m_pclSource2)
        m_pclItem2 = m_pclSource2->pclGetItemData(pclSource->m_pclItem2->pszGetNAME());
}

// Goes on only if the patch of this object can begin. The base is told that the object is
// registered already, whereas the sources have yet to register themselves.
void CSnapShotJoin::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    CSnapShot::vxPatchCopyContext(pclMap, pclNewReferences, true);
    for (const CRef<CDataAccess>& pclSource : {m_pclSource1, m_pclSource2})
        if (pclSource) pclSource->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

uint32_t CSnapShotJoin::vxdwGetCharset() {
    return m_pclSource1 ? m_pclSource1->vxdwGetCharset() : 0;
}

CTString CSnapShotJoin::s_sItemName(const CDataAccess* pclSource, const char* pszItem) {
    CTString sName(pclSource->pszGetName());
    sName += "_";
    sName += pszItem;
    return sName;
}

void CSnapShotJoin::xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions,
                              uint32_t nCount) {
    // An addition lets a running fill finish, since its records are kept; a new view stops it.
    // Both happen before the critical section is entered, so it is not held during the wait.
    if (dwOptions & viewopt::Add)
        vxWaitUntilFillTerminated();
    else
        StopFilling();
    const CCriticalScope clSection(*this);
    if (pszSort && *pszSort) {
        const CTString sFormed = s_sItemName(m_pclSource1.get(), pszSort);
        // A name that the view does not know as it stands is tried as an item of the first source,
        // in the form source, "_", item.
        _xInitSortingItem(pclGetItemData(pszSort) ? pszSort : sFormed.pszGet());
    }
    _xVCreeVue(clCondition, dwOptions, nCount);
}

// The condition is handed to the first source, which names the item to go through. Without a
// condition, or when the source names no usable string, the first join item serves.
CItemData* CSnapShotJoin::vxpclInitSourceFilter(const CAUStringManip& clCondition) {
    if (clCondition.bIsNull() || clCondition.bNullOrEmptyOrSpace()) return m_pclItem1;
    const CHeapPtr<char> pszItem(m_pclSource1->xpzVFiltre(clCondition));
    return pszItem ? m_pclSource1->pclGetItemData(pszItem.get()) : m_pclItem1;
}

void CSnapShotJoin::xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) {
    if (m_pclSource1) m_pclSource1->xDeleteAllLocks(eMode);
    if (m_pclSource2) m_pclSource2->xDeleteAllLocks(eMode);
}

void CSnapShotJoin::xVVueVersFichier() {
    // A record of this view stands for records of two files: it has no one place to go back to.
    xThrowError(family::ResultSet, 30, err::OperationUnavailable);
}

// Gives the record number in the first source, read from the start of that source's routing. A
// routing of less than 8 bytes cannot hold the number, so the answer is then `recnum::None`, as it
// is without a current record.
int64_t CSnapShotJoin::vllGetOriginalRecNum() {
    const CCriticalScope clSection(*this);
    const CRecord* pclRecord = pclGetCurrentRecord();
    if (!pclRecord || pclRecord->llGetRecNum() == recnum::None || m_pclSource1->nGetRecordRoutingSize() < 8)
        return recnum::None;
    return LoadLE<int64_t>((*pclRecord)[m_pclSource1->nGetRecordRoutingOffset()]);
}

// Must equal the room that `CSnapShotFactoryJoin::_vnGetRoutingSize` left before the first item.
uint32_t CSnapShotJoin::nGetRecordRoutingSizeFromSource() const {
    return m_pclSource1->nGetRecordRoutingSize() + m_pclSource2->nGetRecordRoutingSize();
}

void CSnapShotJoin::_vxLockSource() {
    m_eSourceLock = s_xeLockSource(*m_pclSource1);
    {
        // If the second source cannot be locked, the first gets its former lock back, and
        // `m_bSourceLocked` stays unset.
        const ScopeFail clFirst([this] { s_xRestoreSourceLock(*m_pclSource1, m_eSourceLock); });
        m_eSecondLock = s_xeLockSource(*m_pclSource2);
    }
    m_bSourceLocked = true;
}

void CSnapShotJoin::_vxUnLockSource() {
    m_bSourceLocked = false;
    // Deferred to the exit so that the second source is restored even if restoring the first one
    // throws.
    const ScopeExit clSecond([this] { s_xRestoreSourceLock(*m_pclSource2, m_eSecondLock); });
    s_xRestoreSourceLock(*m_pclSource1, m_eSourceLock);
}

// The sizes are read after both routings are initialised, since the second offset depends on the
// first size. With 8 bytes for the first source, the second one's routing starts at 8.
void CSnapShotJoin::_vxInitInternalRecordRouting() {
    m_pclSource1->xInitRouting();
    m_pclSource2->xInitRouting();
    m_pclSource1->SetRecordRoutingOffset(0);
    m_pclSource2->SetRecordRoutingOffset(m_pclSource1->nGetRecordRoutingSize());
}

// Copies the current record of one source into the view's current record. Composite keys are
// passed over, as their components carry the values; so are items that the view does not have.
void CSnapShotJoin::_xImportCurrentRecordValues(CDataAccess* pclSource, bool bSecond) {
    CRecord* pclRecord = pclGetCurrentRecord();
    const CRecord* pclFrom = pclSource->pclGetCurrentRecord();
    for (CItemData* pclFromItem : pclSource->clGetItemDatas()) {
        if (pclFromItem->bComposed_()) continue;
        // The second source's items are tried under their formed name first: with NAME in both
        // sources, the bare name would overwrite the first source's value.
        CItemData* pclItem =
            bSecond ? pclGetItemData(s_sItemName(pclSource, pclFromItem->pszGetNAME()).pszGet()) : nullptr;
        if (!pclItem) pclItem = pclGetItemData(pclFromItem->pszGetNAME());
        // The second join item has no item of its own here, and its formed name leads to the first
        // join item, which is already filled.
        if (!pclItem || (bSecond && pclFromItem == m_pclItem2)) continue;
        // Copies as many elements as both sides have: 3 against 5 copies elements 0 to 2. For an
        // item of one dimension the element is -1.
        for (uint32_t i = 0; i < std::min(pclItem->nGetDimension_(), pclFromItem->nGetDimension_()); ++i) {
            const int nElement = pclItem->nGetDimension_() > 1 ? static_cast<int>(i) : -1;
            pclItem->xCopyValueFrom(pclRecord, pclFromItem, const_cast<CRecord*>(pclFrom),
                                    copyopt::AutoId | copyopt::AcceptNull, nElement, nElement);
        }
    }
}

void CSnapShotJoin::xInitRouting() {
    const CCriticalScope clSection(*this);
    // With a routing in place there is nothing left to do, so repeated calls cost little.
    if (m_pclRouting) return;
    CTableAccess::xInitRouting();
    if (m_pclSource1) m_pclSource1->xInitRouting();
    if (m_pclSource2) m_pclSource2->xInitRouting();
}

// The reverse of `_xImportCurrentRecordValues`, with one difference: the second join item is not
// left out. It is found through its formed name and receives the first join item's value, so both
// sources end up with the same one.
void CSnapShotJoin::_xExportCurrentRecordValues(CDataAccess* pclSource, bool bSecond) {
    const CRecord* pclRecord = pclGetCurrentRecord();
    CRecord* pclTo = pclSource->pclGetCurrentRecord();
    for (CItemData* pclToItem : pclSource->clGetItemDatas()) {
        if (pclToItem->bComposed_()) continue;
        CItemData* pclItem =
            bSecond ? pclGetItemData(s_sItemName(pclSource, pclToItem->pszGetNAME()).pszGet()) : nullptr;
        if (!pclItem) pclItem = pclGetItemData(pclToItem->pszGetNAME());
        if (!pclItem) continue;
        for (uint32_t i = 0; i < std::min(pclItem->nGetDimension_(), pclToItem->nGetDimension_()); ++i) {
            const int nElement = pclItem->nGetDimension_() > 1 ? static_cast<int>(i) : -1;
            pclToItem->xCopyValueFrom(pclTo, pclItem, const_cast<CRecord*>(pclRecord),
                                      copyopt::AutoId | copyopt::AcceptNull, nElement, nElement);
        }
    }
}

// Both sources get their values in their current records before either passes them on to what lies
// below it.
void CSnapShotJoin::vxCopyCurrentRecordIntoSource() {
    const CCriticalScope clSection(*this);
    if (!m_pclSource1 || !m_pclSource2) return;
    _xExportCurrentRecordValues(m_pclSource1.get(), false);
    _xExportCurrentRecordValues(m_pclSource2.get(), true);
    m_pclSource1->vxCopyCurrentRecordIntoSource();
    m_pclSource2->vxCopyCurrentRecordIntoSource();
}

// Works from the bottom up: the sources refresh their own current records first, and the view then
// takes the values from them.
void CSnapShotJoin::vxInitCurrentRecordFromSource() {
    const CCriticalScope clSection(*this);
    if (!m_pclSource1 || !m_pclSource2) return;
    m_pclSource1->vxInitCurrentRecordFromSource();
    m_pclSource2->vxInitCurrentRecordFromSource();
    _xImportCurrentRecordValues(m_pclSource1.get(), false);
    _xImportCurrentRecordValues(m_pclSource2.get(), true);
}

// For each record of the first source, searches its join value in the second and adds one record
// per match. With values 1, 2 in the first and 1, 1, 3 in the second, two records are added for 1
// and none for 2. Records without a partner are thus left out on both sides.
void CSnapShotJoin::_vxFillTable(const CAUStringManip&, CItemData* pclItem, uint32_t dwOptions, CXError* pclError) {
    m_bThreadedFill = false;
    _vxInitInternalRecordRouting();
    m_pclCurrentSource = m_pclSource1.get();
    // The current source is forgotten on every way out, exceptions included.
    const ScopeExit clForget([this] { m_pclCurrentSource = nullptr; });
    if (!pclItem) pclItem = m_pclItem1;

    _xReadTableRecord(pclItem, ePARSEDIRECTION::First, dwOptions, pclError);
    while (m_pclSource1->bGetVTrouve()) {
        // The value comes from the first join item even when a condition makes the loop go through
        // the source by another item.
        const CAny clValue = clValueOf(m_pclItem1);
        m_pclSource2->xVRecherche(m_pclItem2->pszGetNAME(), &clValue, ExistenceSearch);
        // The search stands on the first match; the loop goes on until the second source has no
        // more records or its value changes.
        while (m_pclSource2->bGetVTrouve() && !m_pclSource2->bGetVEnDehors() &&
               bSameValue(clValueOf(m_pclItem2), clValue)) {
            CRecord* pclRecord = pclGetCurrentRecord();
            // The same record serves for every addition, so values of the previous one must not
            // remain in items that the import does not write.
            _xResetToDefaults(pclRecord);
            _xImportCurrentRecordValues(m_pclSource1.get(), false);
            _xImportCurrentRecordValues(m_pclSource2.get(), true);
            // Each source writes its routing at the offset set by `_vxInitInternalRecordRouting`,
            // so the two do not overlap.
            m_pclSource1->SerializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
            m_pclSource2->SerializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
            _xRunMovingToDisk([this] { CTableAccess::_xVAjoute(opt::IgnoreDuplicates); });
            _xCancelOnUserRequest();
            m_pclSource2->xParseTable(m_pclItem2, ePARSEDIRECTION::Next, 1, opt::ReadRecord | opt::NoRefresh);
        }
        _xReadTableRecord(pclItem, ePARSEDIRECTION::Next, dwOptions, pclError);
    }
}

// The search moves the other source to another record, so that source must not be the one being
// read through at the time.
bool CSnapShotJoin::_xbValueExists(CItemData* pclItem, CItemData* pclOther, CDataAccess* pclOtherSource) {
    const CAny clValue = clValueOf(pclItem);
    pclOtherSource->xVRecherche(pclOther->pszGetNAME(), &clValue, ExistenceSearch);
    return pclOtherSource->bGetVTrouve();
}

// ---- Merges

CSnapShotFusion::CSnapShotFusion(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                                 CContext* pclContext)
    : CSnapShotJoin(pszName, pclTable, pclParameters, pclContext) {}

// A merge has the first source's items under their own names, so the sort name needs no formed
// variant as in a join.
void CSnapShotFusion::xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions,
                                uint32_t nCount) {
    const CCriticalScope clSection(*this);
    if (pszSort && *pszSort) _xInitSortingItem(pszSort);
    _xVCreeVue(clCondition, dwOptions, nCount);
}

CDataAccess* CSnapShotFusion::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                               uint32_t dwOptions) {
    std::unique_ptr<CSnapShotFusion> pclCopy(new CSnapShotFusion());
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    // The shared copying of the join knows nothing of the kind; without this line the copy would
    // keep 0.
    pclCopy->m_nKind = m_nKind;
    return pclCopy.release();
}

// The number follows the tag, in bytes 4 to 11, whichever source the record came from. It
// identifies a record only together with the tag, because both sources may use the same number.
int64_t CSnapShotFusion::vllGetOriginalRecNum() {
    const CCriticalScope clSection(*this);
    const CRecord* pclRecord = pclGetCurrentRecord();
    if (!pclRecord || pclRecord->llGetRecNum() == recnum::None) return recnum::None;
    return LoadLE<int64_t>((*pclRecord)[TagSize]);
}

uint32_t CSnapShotFusion::nGetRecordRoutingSizeFromSource() const {
    return TagSize + std::max(m_pclSource1->nGetRecordRoutingSize(), m_pclSource2->nGetRecordRoutingSize());
}

int32_t CSnapShotFusion::_vnSourceTag(const CRecord& clRecord) const {
    return LoadLE<int32_t>(clRecord[0]);
}

// Any tag but 1 or 2 gives null, on which the callers do nothing.
CDataAccess* CSnapShotFusion::_vpclSourceOfTag(int32_t nTag) const {
    return nTag == 1 ? m_pclSource1.get() : nTag == 2 ? m_pclSource2.get() : nullptr;
}

void CSnapShotFusion::xVVueVersFichier() {
    // Unlike a join, each record of a merge stands for one record of one source.
    CSnapShot::xVVueVersFichier();
}

// The tag selects the one source to write to. If that source is a result set itself, the stored
// routing first puts it back on the original record, then it takes the values and passes them
// further down. Otherwise the values go to the source's program side, if there is one.
void CSnapShotFusion::vxCopyCurrentRecordIntoSource() {
    const CCriticalScope clSection(*this);
    CRecord* pclRecord = pclGetCurrentRecord();
    CDataAccess* pclSource = pclRecord ? _vpclSourceOfTag(_vnSourceTag(*pclRecord)) : nullptr;
    if (!pclSource) return;
    if (pclSource->vbSnapShot()) {
        pclSource->DeserializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
        pclSource->xCopyRecordItems(this, pclRecord, nullptr, nullptr, copyopt::AutoId);
        return pclSource->vxCopyCurrentRecordIntoSource();
    }
    if (CDataAccess* pclProgram = __pclProgramSide(pclSource, false))
        pclProgram->xCopyRecordItems(this, pclRecord, nullptr, nullptr, copyopt::AutoId);
}

// A source that is a result set is put back on its record and refreshed from below before its
// values are copied here; the opposite order would bring in old values.
void CSnapShotFusion::vxInitCurrentRecordFromSource() {
    const CCriticalScope clSection(*this);
    CRecord* pclRecord = pclGetCurrentRecord();
    CDataAccess* pclSource = pclRecord ? _vpclSourceOfTag(_vnSourceTag(*pclRecord)) : nullptr;
    if (!pclSource) return;
    if (pclSource->vbSnapShot()) {
        pclSource->DeserializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
        pclSource->vxInitCurrentRecordFromSource();
        return xCopyRecordItems(pclSource, nullptr, nullptr, nullptr, copyopt::AutoId);
    }
    if (CDataAccess* pclProgram = __pclProgramSide(pclSource, false))
        xCopyRecordItems(pclProgram, nullptr, nullptr, nullptr, copyopt::AutoId);
}

// Both offsets are the same because a record holds the routing of just one source, behind the tag.
void CSnapShotFusion::_vxInitInternalRecordRouting() {
    m_pclSource1->xInitRouting();
    m_pclSource2->xInitRouting();
    m_pclSource1->SetRecordRoutingOffset(TagSize);
    m_pclSource2->SetRecordRoutingOffset(TagSize);
}

void CSnapShotFusion::__xCopySource(CDataAccess* pclSource, CItemData* pclItem, CDataAccess* pclOther,
                                    CItemData* pclOtherItem, int nKeep, CXError* pclError) {
    m_pclCurrentSource = pclSource;
    // The numbers must match those that `_vpclSourceOfTag` understands.
    const int32_t nTag = pclSource == m_pclSource1.get() ? 1 : 2;
    _xReadTableRecord(pclItem, ePARSEDIRECTION::First, opt::NoRefresh, pclError);
    while (pclSource->bGetVTrouve()) {
        // 0 keeps every record, 1 those whose value the other has, -1 those whose value it lacks.
        bool bKeep = true;
        if (nKeep != 0) {
            try {
                // With `nKeep` 1, a value found gives true == true and the record is kept. With
                // -1, a value not found gives false == false, and it is kept as well.
                bKeep = _xbValueExists(pclItem, pclOtherItem, pclOther) == (nKeep > 0);
            } catch (const CXError& clError) {
                // An error already recorded keeps its place as the main one; the failed search is
                // attached below it and ends this pass.
                if (pclError->nGetUserErrorCode() == 0)
                    pclError->Copy(clMakeError(family::ResultSet, 31, err::ViewRecordsFailed));
                pclError->AddSubError(&clError);
                return;
            }
        }
        if (bKeep) {
            __xCopyRecordFromSource();
            // The tag must be in the record before it is added, since later copying to and from
            // the source depends on it.
            StoreLE<int32_t>((*pclGetCurrentRecord())[0], nTag);
            _xRunMovingToDisk([this] { CTableAccess::_xVAjoute(opt::IgnoreDuplicates); });
        }
        _xReadTableRecord(pclItem, ePARSEDIRECTION::Next, opt::NoRefresh, pclError);
    }
}

// With values 1, 2 in the first source and 2, 3 in the second, Union passes on 1, 2 and then 2, 3;
// UnionEx gives 1 and 3, Intersection gives 2 from the first source, and Subtraction gives 1. An
// unknown kind adds nothing.
void CSnapShotFusion::_vxFillTable(const CAUStringManip&, CItemData*, uint32_t, CXError* pclError) {
    m_bThreadedFill = false;
    _vxInitInternalRecordRouting();
    const ScopeExit clForget([this] { m_pclCurrentSource = nullptr; });
    CDataAccess* pclFirst = m_pclSource1.get();
    CDataAccess* pclSecond = m_pclSource2.get();
    switch (m_nKind) {
    case viewkind::Union:
        __xCopySource(pclFirst, m_pclItem1, pclSecond, m_pclItem2, 0, pclError);
        __xCopySource(pclSecond, m_pclItem2, pclFirst, m_pclItem1, 0, pclError);
        break;
    case viewkind::UnionEx:
        __xCopySource(pclFirst, m_pclItem1, pclSecond, m_pclItem2, -1, pclError);
        __xCopySource(pclSecond, m_pclItem2, pclFirst, m_pclItem1, -1, pclError);
        break;
    case viewkind::Intersection: __xCopySource(pclFirst, m_pclItem1, pclSecond, m_pclItem2, 1, pclError); break;
    case viewkind::Subtraction: __xCopySource(pclFirst, m_pclItem1, pclSecond, m_pclItem2, -1, pclError); break;
    default: break;
    }
}
