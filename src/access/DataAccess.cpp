// Lifetime, names, description and state of a data access.
#include "access/DataAccess.h"

#include <utility>

#include "access/FilterProperty.h"
#include "access/QueryRecCount.h"
#include "access/RecordRouting.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/StringFunctions.h"
#include "base/TableauDeBuffer.h"
#include "context/Context.h"
#include "host/SQLFilter.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Locks.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// Folds case and accents, so that the upper-case name and alias can later be matched by plain
// comparison with text folded the same way.
void SetUpperCase(CTString& clTarget, const CTString& clName) {
    clTarget = clName;
    clTarget.MapStringEx(strmode::IgnoreCaseAndAccents);
}

// Compares by position, so the same items in another order count as different. A shared item
// pointer is equal at once, and an item missing on one side only is a difference.
bool bHaveSameItems(const CTableDesc& clOld, const CTableDesc& clNew) {
    if (clOld.nGetNumItems() != clNew.nGetNumItems() || clOld.nGetNumKeys() != clNew.nGetNumKeys() ||
        clOld.nGetNumMemos() != clNew.nGetNumMemos())
        return false;
    for (uint32_t i = 0; i < clNew.nGetNumItems(); ++i) {
        const CItem* pclOld = clOld.pclGetItem(i);
        const CItem* pclNew = clNew.pclGetItem(i);
        if (pclOld == pclNew) continue;
        if (!pclOld || !pclNew ||
            !pclNew->bHasSameDescriptionAs(pclOld, itemcompare::Strict | itemcompare::ExactLocales, nullptr))
            return false;
    }
    return true;
}

}  // namespace

// The access starts out of file, since no record has been read yet.
CDataAccess::CDataAccess(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : m_pclContext(pclContext), m_pclParameters(CRef<CDataAccessParameters>::Share(pclParameters)), m_bVEnDehors(true) {
    __xSetName(pszName);
}

// The context pointer is still null here, so whatever goes through it, such as pclGetTableManager,
// must wait until the access has been filled.
CDataAccess::CDataAccess() {
    AddTMRef();
}

CDataAccess::~CDataAccess() {
    CDataAccess::_vTerminate();
    // _vTerminate leaves the description in place, so its counted reference is given back here.
    if (m_pclTableDesc) m_pclTableDesc->dwRelease();
}

void CDataAccess::_vTerminate() {
    // The flag is set before the work, so both a later call from the base destructor and a call
    // made during the clean-up return at once.
    if (std::exchange(m_bTerminated, true)) return;
    CloseJournal();
    // First, since it puts back the filter that a join filter stands in for.
    ReleaseFilterForJoin();
    ReleaseFilter(true);
    m_pclFilterProperty.Reset();
    __FreeQueryRecCount();
    _FreeDataAccessItemData();
    m_pclSavedRouting.reset();
}

// Drops a user's reference, which is counted apart from the table manager's. At 0 the access is
// handed to the manager and not deleted here; dwTMRelease does that. Since the manager may have
// destroyed the object by then, the end returns a constant and touches no member.
uint32_t CDataAccess::dwRelease() {
    const uint32_t dwLeft = _dwDecrementRef();
    if (dwLeft != 0) return dwLeft;
    try {
        pclGetTableManager()->CloseDataAccess(this);
    } catch (...) {
        // A release has no one to report to, and often runs in a destructor: what its end could not free, for want
        // of memory, stays allocated, and the program goes on.
    }
    return 0;
}

// Needs an earlier AddTMRef: an access built with a name starts at 0, and a release from there
// would wrap the unsigned count instead of reaching the delete.
uint32_t CDataAccess::dwTMRelease() {
    const uint32_t dwLeft = --m_dwTMRef;
    if (dwLeft == 0) delete this;
    return dwLeft;
}

uint32_t CDataAccess::__dwNewUniqueId() {
    // The numbers below are those that native drivers give their queries.
    constexpr uint32_t dwFirst = 0x80000000;
    // Relaxed order is enough, because only the distinct numbers matter. The first access gets
    // 0x80000000, the second 0x80000001.
    static std::atomic<uint32_t> s_dwCount{0};
    return dwFirst | s_dwCount.fetch_add(1, std::memory_order_relaxed);
}

uint32_t CDataAccess::nGetContextID() const {
    return m_pclContext->nGetContextID();
}

CTableManager* CDataAccess::pclGetTableManager() const {
    return m_pclContext->pclGetTableManager();
}

// ---- Names

void CDataAccess::__xSetName(const char* pszName) {
    m_clName = pszName;
    SetUpperCase(m_clNAME, m_clName);
    // Only an empty alias follows the name, so a later renaming keeps the alias that queries
    // already use. When the constructor calls this, the virtual setter runs in this class's
    // version, not in an override.
    if (m_clAlias.bEstVide()) xSetAliasNameInQuery(m_clName.pszGet());
}

void CDataAccess::xSetAliasNameInQuery(const char* pszAlias) {
    m_clAlias = pszAlias;
    SetUpperCase(m_clALIAS, m_clAlias);
}

void CDataAccess::SetAbbreviation(const char* pszAbbreviation) {
    // The buffer has room for two characters and the terminator. Null is stored as an empty text,
    // which makes bABBREVIATION false.
    STR_nMapStringEx(strmode::IgnoreCaseAndAccents, m_szABBREVIATION, sizeof m_szABBREVIATION,
                     pszAbbreviation ? pszAbbreviation : "", -1, true);
}

void CDataAccess::vxSetSQLCode(const CAUStringManip& clCode) {
    clCode.Get(&m_clSQLCode);
}

CDataAccess* CDataAccess::pclGetDataAccessInQuery(const char* pszALIAS) {
    return pszALIAS && m_clALIAS.svGet() == pszALIAS ? this : nullptr;
}

bool CDataAccess::vbNullByRightJoin(const char* pszALIAS) const {
    return m_bNullByRightJoin && (!pszALIAS || m_clALIAS.svGet() == pszALIAS);
}

// ---- Description

ITableDesc* CDataAccess::piGetTableDesc() const {
    return pclGetTableDesc();
}

void CDataAccess::xSetTableDesc(CTableDesc* pclDesc) {
    // Taking the new reference first keeps the description alive even when it is the one already
    // set; the release below then only drops the extra count. If a step in between throws, this
    // reference is given back and the old description stays.
    CRef<CTableDesc> pclNew = CRef<CTableDesc>::Share(pclDesc);
    if (m_pclTableDesc && m_pclTableDesc != pclDesc) {
        pclDesc->CopyItemSettings(m_pclTableDesc);
        // Must run before the exchange, because it compares the new description with the one still
        // in m_pclTableDesc.
        __xReinitDescription(pclDesc);
    }
    if (CTableDesc* pclOld = std::exchange(m_pclTableDesc, pclNew.pclDetach())) pclOld->dwRelease();
    _InitDesc();
}

void CDataAccess::__xReinitDescription(CTableDesc* pclDesc) {
    // With equal items the existing item values are kept, and so are the pointers to them, such as
    // the last used item.
    if (bHaveSameItems(*m_pclTableDesc, *pclDesc)) return;
    _FreeDataAccessItemData();
    xAddItemDatasToDataAccess(pclDesc);
    __vxReinitRecords(m_pclTableDesc, pclDesc);
}

void CDataAccess::_InitDesc() {
    const eDATAACCESSTYPE eType = eGetAccessType();
    // Only the two native kinds look for a connection. Without one the description's xBase setting
    // is left as it is.
    if (eType != eDATAACCESSTYPE::NativeTable && eType != eDATAACCESSTYPE::NativeQuery) return;
    if (const CNAVXConnectionDescription* pclConnection =
            pclGetTableManager()->pclGetVChangeConnectionDesc(pszGetName()))
        m_pclTableDesc->SetDBaseTable(pclConnection->eGetProvider() == ePROVIDER::XBase);
}

bool CDataAccess::vbGetSpace() const {
    const CTableDesc* pclDesc = pclGetTableDesc();
    return pclDesc && pclDesc->bGetSpace();
}

bool CDataAccess::bNullSupported() {
    const CTableDesc* pclDesc = pclGetTableDesc();
    return pclDesc && pclDesc->bGetNullSupported();
}

bool CDataAccess::vbTableVirtualMoveSupported() {
    const eDATATYPE eType = eGetSourceType();
    return eType == eDATATYPE::Local || eType == eDATATYPE::ServerLocal;
}

void CDataAccess::xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) {
    _xVOuvre(eAccess, dwOptions, pszPassword);
}

// ---- State

void CDataAccess::_SetDefaultPosition() {
    // Goes through the virtual setters, so a derived class can follow the change;
    // vxRestoreRecordAndPosition writes the fields directly.
    SetVTrouve(false);
    SetVEnDehors(true);
}

bool CDataAccess::bNewFilterOnTable(bool bClear) {
    // Returns the flag as it was. A set flag read with bClear gives true once and false from then
    // on; without bClear it stays set.
    return std::exchange(m_bNewFilterOnTable, m_bNewFilterOnTable && !bClear);
}

bool CDataAccess::vbSetActiveKLSearch(ePARSEDIRECTION eDirection, bool bActive) {
    const bool bFormer = m_bActiveKLSearch;
    if (eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last) m_bActiveKLSearch = bActive;
    return bFormer;
}

// Marks the last position of each key item that has one, then has the table manager do its part
// for this access.
void CDataAccess::SetAllSavedPositionsToEndehors() {
    for (CItemData* pclKey : clGetKeyItemDatas())
        if (CLastItem* pclPosition = pclKey->pclGetLastItem()) pclPosition->vSetVEndehors();
    pclGetTableManager()->SetAllDataAccessPositionToEndehors(this);
}

// Takes the same path as SetAllSavedPositionsToEndehors, but withdraws the validity of the
// positions instead of moving them out of file.
void CDataAccess::UnvalidateAllSavedPositions() {
    for (CItemData* pclKey : clGetKeyItemDatas())
        if (CLastItem* pclPosition = pclKey->pclGetLastItem()) pclPosition->vUnvalidate();
    pclGetTableManager()->UnvalidateAllDataAccessPosition(this);
}

// Keeps one level: a second save overwrites the first. This class saves the routing and the two
// position states, but no record data. An empty saved routing stands for an access that had none.
void CDataAccess::vxSaveCurrentRecordAndPosition() {
    if (!m_pclRouting)
        m_pclSavedRouting.reset();
    else if (m_pclSavedRouting)
        *m_pclSavedRouting = *m_pclRouting;
    else
        m_pclSavedRouting = std::make_unique<CRecordRouting>(m_pclRouting->m_nOffset, m_pclRouting->m_nSize);
    m_bSavedVEnDehors = m_bVEnDehors;
    m_bSavedVTrouve = m_bVTrouve;
}

void CDataAccess::vxRestoreRecordAndPosition() {
    // When both exist, the contents are copied, so pointers to the current routing object stay
    // valid. Otherwise ownership moves, and an empty save clears the routing. Either way the save
    // is used up, so each restore needs its own save before it.
    if (m_pclRouting && m_pclSavedRouting) {
        *m_pclRouting = *m_pclSavedRouting;
        m_pclSavedRouting.reset();
    } else {
        m_pclRouting = std::move(m_pclSavedRouting);
    }
    m_bVEnDehors = m_bSavedVEnDehors;
    m_bVTrouve = m_bSavedVTrouve;
}

// ---- What an access answers, or refuses, unless its kind knows better

void CDataAccess::xAddResetFilterEntry(IDataAccess* piFirst, IItemData* piFirstItem, IDataAccess* piSecond,
                                       IItemData* piSecondItem, bool bReset, IDataAccess* piThird) {
    // The casts pick the overload for the engine's own types, which a derived class may override.
    // They are unchecked: the interfaces passed in must be objects of this engine, or null.
    xAddResetFilterEntry(static_cast<CDataAccess*>(piFirst), static_cast<CItemData*>(piFirstItem),
                         static_cast<CDataAccess*>(piSecond), static_cast<CItemData*>(piSecondItem), bReset,
                         static_cast<CDataAccess*>(piThird));
}

void CDataAccess::_xQuery_DeleteTabQueryModifedItem(CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups) {
    // Frees the groups with their lists of pairs, but not the accesses and item values that these
    // point to.
    for (const _stQUERYMODIFIEDITEM* pstGroup : *pclGroups) delete pstGroup;
    pclGroups->SupprimeTout();
}

int64_t CDataAccess::vxllNbEnrWhileFilling(bool* pbComplete) const {
    if (pbComplete) *pbComplete = false;
    return 0;
}

// Leaves the offset unwritten, so a caller must look at the returned access before using it.
void CDataAccess::vGetItemSourceOffsetInRZVX55(CItem*, uint32_t*, CDataAccess** ppclAccess, CItem** ppclSourceItem) {
    *ppclAccess = nullptr;
    *ppclSourceItem = nullptr;
}

// The order is filled in even though the answer is no, so the caller never reads an unset value.
bool CDataAccess::bSameQueryParseItem(CItemData*, _eVORDER* peOrder) {
    *peOrder = _eVORDER::Ascending;
    return false;
}

void CDataAccess::xVInfoBlocage(char** ppszInfo, int64_t) {
    *ppszInfo = nullptr;
}

void CDataAccess::vxErrModifiy_GetItemDataValue(CAny* pclValue, const char* pszItem, int nElement,
                                                _eVRECTYPE_MODIFYCONFLICT eRecord) {
    // The lookup gives the item whose owner may be an underlying access. The call then repeats
    // there under the item's own name, and ends at the access that owns the item, where this
    // version leaves the value untouched.
    const CItemData* pclItem = xpclGetItemData(pszItem);
    // An item of this access itself, such as a calculated column, has no conflicting record.
    if (CDataAccess* pclOwner = pclItem->pclGetDataAccess(); pclOwner != this)
        pclOwner->vxErrModifiy_GetItemDataValue(pclValue, pclItem->pszGetName(), nElement, eRecord);
}

void CDataAccess::vxErrStatusModifiy_GetItemDataValue(int* pnState, _eVRECTYPE_MODIFYCONFLICT) {
    *pnState = static_cast<int>(_eVRECORDSTATE::Invalid);
}

void CDataAccess::vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) {
    *pllMin = *pllMax = 0;
}

void CDataAccess::vxGetNextIdAutoBounds(int64_t, int64_t* pllMin, int64_t* pllMax) {
    *pllMin = *pllMax = 0;
}

void CDataAccess::vxExecuteSQLCommand(const char*) {
    xThrowError(family::DataAccess, 40, err::OperationUnavailable);
}

uint32_t CDataAccess::xnVVersion() {
    xThrowError(family::DataAccess, 16, err::VersionUnavailable);
}

void CDataAccess::xUpgrade(CDataAccess*, CUpgrade*, IGaugeControl*) {
    xThrowError(family::DataAccess, 15, err::UpgradeUnavailable, pszGetName());
}

// The site number differs for each refused command, 20 to 28, so an error leads back to the method
// that raised it.
void CDataAccess::__xRefuseViewCommand(uint32_t nSite) const {
    xThrowError(family::DataAccess, nSite, err::NotAView, pszGetName());
}

void CDataAccess::xVCreeVue(CTSimpleArray<_stITEMNAMEORDERED>*, const char*, uint32_t, uint32_t) {
    __xRefuseViewCommand(20);
}

void CDataAccess::xVCreeVue(const char*, const CAUStringManip&, uint32_t, uint32_t) {
    __xRefuseViewCommand(21);
}

void CDataAccess::xVFusionneVue(CDataAccess*, CDataAccess*, int, const char*, uint32_t, uint32_t) {
    __xRefuseViewCommand(22);
}

// Forwards to the other overload, so a class that takes view commands need override only that one
// to serve both forms.
void CDataAccess::xVExecuteVue(const char* pszCondition) {
    xVExecuteVue(CAUStringManip(pszCondition));
}

void CDataAccess::xVExecuteVue(const CAUStringManip&) {
    __xRefuseViewCommand(23);
}

void CDataAccess::xVVueVersFichier() {
    __xRefuseViewCommand(24);
}

void CDataAccess::xVTrieVue(const char*) {
    __xRefuseViewCommand(25);
}

void CDataAccess::xVEffaceVueIndex() {
    __xRefuseViewCommand(26);
}

void CDataAccess::xVDetruitVue() {
    __xRefuseViewCommand(27);
}

void CDataAccess::xVEffaceVue() {
    __xRefuseViewCommand(28);
}

// The file is unlocked first: if that throws, the recorded locks are not deleted.
void CDataAccess::xVDebloqueFichierAndDeleteAllLocks() {
    xVDebloqueFichier();
    xDeleteAllLocks(eDELETE_LOCKS_MODE::UnlockFile);
}
