/*
 * Passes the operations of a table access on to the table object of another engine, with a
 * fallback where the access has no such table. The methods get that object through pclNativeTable,
 * which answers null for a missing table or one of another type. Records come back the other way:
 * the table object calls xUpdateRecordFromNative to fill the engine's record from the driver's.
 * CQueryAccessNative adds ownership of a result table: xInit or a copy takes a reference, closing
 * merely unbinds the table, and _vTerminate gives the reference back.
 */
#include "native/TableAccessNative.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/Scope.h"
#include "host/NADriver.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "native/NAVXRecord.h"
#include "native/QueryNative.h"
#include "native/TableNative.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

CTableAccessNative::CTableAccessNative(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                                       CContext* pclContext)
    : CTableAccess(pszName, pclTable, pclParameters, pclContext) {
    _InitDesc();
}

CTableAccessNative::CTableAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CTableAccess(pszName, pclParameters, pclContext) {}

CDataAccess* CTableAccessNative::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return s_xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

namespace {

CTableNative* pclNativeTable(CTable* pclTable);

}  // namespace

void CTableAccessNative::vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                                       ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The base copy comes first: an access made by the default constructor has no table to ask for
    // before it.
    CTableAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    CTableNative* pclTable = pclNativeTable(pclGetTable());
    // A source that is off the end, or has no positive record number, gives no place to go to, so
    // the driver's cursor is left alone.
    if (pclTable && !pclSource->bGetVEnDehors() && pclSource->llVNumEnr() > 0)
        pclTable->xPlaceCopy(this, pclSource->llVNumEnr());
}

namespace {

CTableNative* pclNativeTable(CTable* pclTable) {
    // The type is tested before the cast, which would be undefined behaviour on a table of another
    // class.
    return pclTable && pclTable->eGetType() == eDATATYPE::Native ? static_cast<CTableNative*>(pclTable) : nullptr;
}

}  // namespace

void CTableAccessNative::xUpdateRecordFromNative(const CNAVXRecord& clNative, CRecord* pclRecord, int64_t llRecord,
                                                 uint32_t dwState) {
    pclRecord->SetRecNum(llRecord);
    // Deleted is tested first, so a record with both bits set counts as deleted;
    // CTableNative::xeVEtat decides in the same order.
    if (dwState & nativestate::Deleted)
        pclRecord->SetAsDeleted();
    else if (dwState & nativestate::Crossed)
        pclRecord->SetAsCrossed();
    else
        pclRecord->SetAsActive();
    // The two value buffers may differ in size, so the smaller one limits the copy; bytes of
    // pclRecord beyond it keep their content.
    std::memcpy(pclRecord->pbyGetValues(), clNative.pbyGetValues(),
                std::min(pclRecord->nGetValSize(), clNative.nGetValuesSize()));
    // The key values held so far belong to the values just overwritten.
    pclRecord->vxUndefineAllKeyValue();
    // A record read on the side must leave the original alone:
    // CTableNative::__xCheckModificationConflict fills a separate record here and then compares it
    // with that original.
    if (pclRecord == pclGetCurrentRecord()) pclGetOriginalRecord()->vxClone(pclRecord, recordclone::All);
}

void CTableAccessNative::vxFreeNativeCache() {
    if (CTableNative* pclTable = pclNativeTable(pclGetTable())) pclTable->vxFreeNativeCache(this);
}

void CTableAccessNative::xVDesactiveFiltre(const char* pszItem) {
    const CCriticalScope clSection(*this);
    const CTableNative* pclTable = pclNativeTable(pclGetTable());
    if (pclTable && pclTable->bEngineKeepsKeys()) return CTableAccess::xVDesactiveFiltre(pszItem);
    // Remembered before the pointers are cleared below. A second call, with no original filter
    // left, keeps the item remembered by the first.
    if (m_pclOriginalFilteredItem) m_pclDeactivatedFilteredItem = m_pclOriginalFilteredItem;
    if (!pszItem || std::strcmp(pszItem, "*") == 0) {
        if (m_pclFilteredItem) _xDeactivateFilter(m_pclFilteredItem);
        // Both pointers may name the same item, which is then deactivated once.
        if (m_pclOriginalFilteredItem && m_pclOriginalFilteredItem != m_pclFilteredItem)
            _xDeactivateFilter(m_pclOriginalFilteredItem);
        m_pclFilteredItem = m_pclOriginalFilteredItem = nullptr;
    } else {
        CItemData* pclItem = xpclGetItemData(pszItem);
        if (pclItem == m_pclFilteredItem) m_pclFilteredItem = nullptr;
        if (pclItem == m_pclOriginalFilteredItem) m_pclOriginalFilteredItem = nullptr;
        _xDeactivateFilter(pclItem);
    }
    DeactivateISQLFilter();
}

bool CTableAccessNative::bNbEnrNeedParse(const char* pszFilter) {
    CTableNative* pclTable = pclNativeTable(pclGetTable());
    // Without a native table there is no driver to ask, and the answer is that the records must be
    // gone through.
    return !pclTable || pclTable->xbNbEnrNeedParse(this, pszFilter);
}

void CTableAccessNative::xVLiberePosition(CRecordedPosition* pclPosition) {
    // The driver's places are freed before the base gets the position, while its parts can still
    // be reached.
    if (CTableNative* pclTable = pclNativeTable(pclGetTable()); pclTable && pclPosition)
        for (int32_t i = 0; i < pclPosition->nGetNumPosition(); ++i)
            pclTable->xVLiberePosition(this, pclPosition->pclGetPosition(i));
    CTableAccess::xVLiberePosition(pclPosition);
}

bool CTableAccessNative::xbCompareTablePosition(CRecordedPosition* pclFirst, CRecordedPosition* pclSecond) {
    CTableNative* pclTable = pclNativeTable(pclGetTable());
    if (!pclTable || !pclFirst || !pclSecond) return true;
    bool bSame = true;
    // Parts beyond the shorter position are not compared: with two parts against three, two
    // decide, and with none the positions count as equal.
    const int32_t nParts = std::min(pclFirst->nGetNumPosition(), pclSecond->nGetNumPosition());
    for (int32_t i = 0; i < nParts && bSame; ++i)
        bSame = pclTable->xbCompareTablePosition(this, pclFirst->pclGetPosition(i), pclSecond->pclGetPosition(i));
    return bSame;
}

void CTableAccessNative::xVConstruitValCleEx(CAny* pclResult, const char* pszKey, uint32_t nComponents,
                                             CAny** ppclComponents, int nFlags) {
    const CCriticalScope clSection(*this);
    // An access without table gets one before the key is looked up by its name.
    if (!pclGetTable()) _vxRedefineTable(true, pzGetPassword(), eACCESS::None, true);
    CItemData* pclKey = xpclGetItemData(pszKey);
    if (!pclKey->pclGetItem()->bIsKey())
        xThrowError(family::NativeAccess, 1, err::NotAKey, pclKey->pszGetName(), pszGetName());
    CTableNative* pclTable = pclNativeTable(pclGetTable());
    // The driver is given the pointer to the first component, or null when there are none, in
    // which case ppclComponents is not dereferenced.
    if (pclTable && pclTable->bDriverBuildsKeys())
        return pclTable->xBuildKeyValue(this, pclResult, pclKey->pszGetName(), static_cast<uint32_t>(nFlags),
                                        nComponents ? *ppclComponents : nullptr);
    CTableAccess::xVConstruitValCleEx(pclResult, pszKey, nComponents, ppclComponents, nFlags);
}

bool CTableAccessNative::vbTableVirtualMoveSupported() {
    const CCriticalScope clSection(*this);
    CTableNative* pclTable = pclNativeTable(_xpclNeedTable());
    return pclTable && pclTable->bTableVirtualMoveSupported();
}

void CTableAccessNative::vxTableVirtualMove(const char* pszItem, int64_t* pllCount, uint32_t dwMode,
                                            CRecordedPosition* pclStart) {
    const CCriticalScope clSection(*this);
    CTableNative* pclTable = pclNativeTable(_xpclNeedTable());
    if (!pclTable || !pclTable->bTableVirtualMoveSupported())
        return CTableAccess::vxTableVirtualMove(pszItem, pllCount, dwMode, pclStart);
    pclTable->xTableVirtualMove(this, xpclGetItemData(pszItem), pllCount, dwMode, pclStart);
}

// ---- Results of queries

namespace {

/// The item is the one that the driver proposed, as no item was named.
constexpr uint64_t ProposedItem = 0x8000000;

}  // namespace

CQueryAccessNative::CQueryAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CTableAccessNative(pszName, pclParameters, pclContext) {}

CQueryAccessNative::~CQueryAccessNative() {
    // Once this destructor is over, a virtual call from the base's no longer reaches this class,
    // so the two table references have to be given back here.
    CQueryAccessNative::_vTerminate();
}

void CQueryAccessNative::_vTerminate() {
    if (bTerminated()) return;
    // The base ends first, while the tables it may still be bound to are referenced. Each member
    // is then emptied before its release, so a reference is given back once.
    CTableAccessNative::_vTerminate();
    for (CTable* pclTable :
         {static_cast<CTable*>(std::exchange(m_pclQueryTable, nullptr)), std::exchange(m_pclMemoryTable, nullptr)})
        if (pclTable) gpclVXManager->bReleaseTable(pclTable);
}

void CQueryAccessNative::xInit(uint32_t dwNativeAccessId, CQueryNative* pclTable) {
    // The number is set before the table is bound, since CTableNative reads it from the access to
    // tell the driver which query is meant. The description is initialised last, from a bound
    // table.
    m_dwNativeAccessId = dwNativeAccessId;
    gpclVXManager->AddRefVXManager(pclTable);
    m_pclQueryTable = pclTable;
    _xInit(pclTable);
    _InitDesc();
}

void CQueryAccessNative::_vxRedefineTable(bool, const char*, eACCESS, bool) {
    const CCriticalScope clSection(*this);
    if (!m_pclQueryTable) xThrowError(family::NativeAccess, 2, err::ItemUnavailable);
    xSetTable(m_pclQueryTable);
}

void CQueryAccessNative::_xVOuvre(eACCESS eAccess, uint32_t, const char* pszPassword) {
    const CCriticalScope clSection(*this);
    m_eAccess = eAccess;
    // Stored before the opening, which takes the password from the access; a null one leaves the
    // password already held.
    if (pszPassword) xVPasse(pszPassword);
    _xpclNeedTable(eAccess)->xVOuvre(this, eAccess, pzGetPassword(),
                                     bOpenWithUserPassword() ? openopt::UserPassword : 0);
}

void CQueryAccessNative::xVFerme(bool bReset) {
    const CCriticalScope clSection(*this);
    if (!m_pclTable) return;
    _xInitParameters(bReset);
    // The member is emptied before the table closes, so the access is unbound even if closing
    // throws. m_pclQueryTable still holds the table for the next binding.
    std::exchange(m_pclTable, nullptr)->xVFerme(this);
}

const char* CQueryAccessNative::__pszDefaultItem(uint64_t* pullOptions) const {
    const char* pszItem = m_pclQueryTable ? m_pclQueryTable->pszGetBestParseItem() : nullptr;
    // The option is added only along with an item. dwNativeDriverFlags later turns this bit,
    // 0x8000000, into the driver's 0x20000.
    if (!pszItem || !*pszItem) return nullptr;
    *pullOptions |= ProposedItem;
    return pszItem;
}

CItemData* CQueryAccessNative::vpclGetBestParseItem() {
    const char* pszItem = m_pclQueryTable ? m_pclQueryTable->pszGetBestParseItem() : nullptr;
    CItemData* pclItem = pszItem && *pszItem ? pclGetItemData(pszItem) : nullptr;
    return pclItem ? pclItem : CTableAccessNative::vpclGetBestParseItem();
}

void CQueryAccessNative::xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount,
                                  uint64_t ullOptions) {
    if (!pszItem || !*pszItem) pszItem = __pszDefaultItem(&ullOptions);
    CTableAccessNative::xVLitxxx(pszItem, eDirection, llCount, ullOptions);
}

void CQueryAccessNative::xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount,
                                     uint32_t dwOptions) {
    // Widened because __pszDefaultItem works on 64 bits; the bit it adds lies in the lower 32, so
    // the cast back keeps it.
    uint64_t ullOptions = dwOptions;
    if (!pszItem || !*pszItem) pszItem = __pszDefaultItem(&ullOptions);
    CTableAccessNative::xParseTable(pszItem, eDirection, llCount, static_cast<uint32_t>(ullOptions));
}

CTable* CQueryAccessNative::pclGetMemoryTable() {
    // Held during the whole copy, so that two threads do not each build a table.
    const CCriticalScope clSection(*this);
    if (m_pclMemoryTable) return m_pclMemoryTable;
    CTableManager* pclManager = pclGetTableManager();
    CTableDesc* pclDesc = pclGetTableDesc();
    CTable* pclMemory = pclManager->xpclCreateNewTable(pszGetName(), eDATATYPE::Memory);
    gpclVXManager->AddRefVXManager(pclMemory);
    m_pclMemoryTable = pclMemory;
    pclMemory->xInit(pclManager, pclDesc, nullptr, pclGetDataAccessParameters(), nullptr);

    // The copy reads the rows through this access: its record goes back to where the program left it.
    const auto pclSaved = CRef<CRecord>::Share(pclGetCurrentRecord()->vxpclGetClone(recordclone::All));
    const ScopeExit clRestore([&] { pclGetCurrentRecord()->vxClone(pclSaved.get(), recordclone::All); });
    // With no item named, the reads follow the one the driver proposed, if there is one. An empty
    // result is out at the first read and leaves the memory table without rows.
    for (xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, 0); !bGetVEnDehors();
         xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, 0))
        pclMemory->xVAjoute(this, 0);
    return pclMemory;
}

CDataAccess* CQueryAccessNative::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return s_xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CQueryAccessNative::vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                                       ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The rows are the driver's, under the run's number: the copy reads the same ones, from the source's row on.
    const auto* pclQuery = static_cast<const CQueryAccessNative*>(pclSource);
    // The number and the table are set before the base copy, which places the driver's cursor
    // through this access. The copy takes its own reference, as its _vTerminate will give one
    // back.
    m_dwNativeAccessId = pclQuery->m_dwNativeAccessId;
    if ((m_pclQueryTable = pclQuery->m_pclQueryTable)) gpclVXManager->AddRefVXManager(m_pclQueryTable);
    CTableAccessNative::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
}
