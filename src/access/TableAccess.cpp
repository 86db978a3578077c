// Lifetime of a table access, its binding to the table, opening and closing.
#include "access/TableAccess.h"

#include <utility>

#include "access/RecordRouting.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "index/OpFullTextVX.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "storage/Locks.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

namespace {

template <class Step>
void RunIgnoringFailure(Step fnStep) {
    try {
        fnStep();
    } catch (...) {
        // A termination has nobody to report to, and its other steps must still run.
    }
}

}  // namespace

// The delegated constructor has finished before _xInit runs, so the object already counts as
// constructed: if _xInit throws, the destructor still runs and gives back a table reference taken
// by __xBindTable.
CTableAccess::CTableAccess(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                           CContext* pclContext)
    : CTableAccess(pszName, pclParameters, pclContext) {
    _xInit(pclTable);
}

CTableAccess::CTableAccess(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CDataAccess(pszName, pclParameters, pclContext) {}

CTableAccess::CTableAccess() = default;

CTableAccess::~CTableAccess() {
    // The qualified call names this class's version, because the parts of a derived class are
    // already destroyed here.
    CTableAccess::_vTerminate();
}

// Binding comes first, since the journal test and the lock mode both use the bound table.
void CTableAccess::_xInit(CTable* pclTable) {
    const CCriticalScope clSection(*this);
    __xBindTable(pclTable);
    if (pclTable->bJournal() && nGetStatus(eSTATUS::Journal) != 0) bSetJournal(true, false);
    _SetDefaultPosition();
    __xAllocRecords();
    __xApplyLockMode();
}

void CTableAccess::_vTerminate() {
    if (m_bTerminated) return;
    const CCriticalScope clSection(*this);
    RunIgnoringFailure([&] {
        m_pclVirtualPosition.Reset();
        // The member is null before the release, so a failure in dwRelease cannot lead to a second
        // one.
        if (CItemData* pclItem = std::exchange(m_pclHeldItem, nullptr)) pclItem->dwRelease();
    });
    RunIgnoringFailure([&] { ReleaseFilter(true); });
    RunIgnoringFailure([&] { ReleaseFilterForJoin(); });
    // The steps that pass this access to the table run while m_pclTable is still set; the
    // reference is given up last. Each has its own guard, so a failure in one does not keep the
    // table referenced.
    if (m_pclTable) {
        RunIgnoringFailure([&] { m_pclTable->vxTermTableAccess(this); });
        RunIgnoringFailure([&] { m_pclTable->xDeleteAllLocks(this, eDELETE_LOCKS_MODE::User); });
        RunIgnoringFailure([&] { std::exchange(m_pclTable, nullptr)->bRelease(pclGetTableManager()); });
        m_bAutomaticOpen = true;
    }
    RunIgnoringFailure([&] { CDataAccess::_vTerminate(); });

    __FreeErrModifyRecord();
    for (CRef<CRecord>* ppclRecord : {&m_pclNextCurrentRecord, &m_pclOriginalRecord, &m_pclCurrentRecord,
                                      &m_pclSavedCurrentRecord, &m_pclSavedOriginalRecord})
        ppclRecord->Reset();
    m_pclSavedLastItem.Reset();
    m_pclRouting.reset();
    m_clOperationRecords.clear();

    if (!m_pclContext) return;
    RunIgnoringFailure([&] {
        CXError* pclError = m_pclContext->pclGetError();
        const void* pAccess = nullptr;
        // The error holds an untyped pointer, and an object's address can differ from one base
        // class to another, so the access is compared as a CRZUnknown.
        if (!pclError->bGetInfo(EIT_DATAACCESS, &pAccess) || pAccess != static_cast<CRZUnknown*>(this)) return;
        // The error's reference may be the last, whose release would close the access a second time.
        dwAddRef();
        pclError->DeleteInfo(EIT_DATAACCESS);
        _dwDecrementRef();
    });
}

// ---- The table

void CTableAccess::__xBindTable(CTable* pclTable) {
    // Does not release a former table: the caller must have cleared m_pclTable first, as xSetTable
    // does. The mode taken from the table is provisional, as the opening methods set it again.
    m_eAccess = pclTable->eGetAccess();
    pclTable->AddRef(pclGetTableManager());
    m_pclTable = pclTable;
    xSetTableDesc(pclTable->pclGetTableDesc());
}

// The table is shared and takes the lock mode per context, so this is repeated whenever the access
// is bound to another table.
void CTableAccess::__xApplyLockMode() {
    m_pclTable->xeSetMode(nGetContextID(), m_pclParameters->eGetLockMode(), m_pclParameters->eGetLockMethod());
}

void CTableAccess::xSetTable(CTable* pclTable) {
    const CCriticalScope clSection(*this);
    // Binding the same table again would first release it, perhaps for the last time, and would
    // also overwrite m_eAccess.
    if (pclTable == m_pclTable) return;
    if (CTable* pclFormer = std::exchange(m_pclTable, nullptr)) pclFormer->bRelease(pclGetTableManager());
    __xBindTable(pclTable);
    __xApplyLockMode();
}

// Chooses the asked mode, then the access's present one, then ReadWrite. None asked while
// m_eAccess is Read gives Read; on an access that has no mode yet it gives ReadWrite.
eACCESS CTableAccess::_eBindingAccess(eACCESS eAccess) const {
    if (eAccess != eACCESS::None) return eAccess;
    return m_eAccess != eACCESS::None ? m_eAccess : eACCESS::ReadWrite;
}

void CTableAccess::_xAdoptTable(CTable* pclTable) {
    // xSetTable takes a reference of its own, so the one that came with the table goes back
    // whether it succeeds or throws. If the table was already bound, xSetTable takes none and the
    // count ends as it was before the request.
    const ScopeExit clRelease([&] { gpclVXManager->bReleaseTable(pclTable); });
    xSetTable(pclTable);
}

void CTableAccess::_vxRedefineTable(bool bCheck, const char* pszPassword, eACCESS eAccess, bool bOwnDescription) {
    const CCriticalScope clSection(*this);
    _xAdoptTable(pclGetTableManager()->xpclGetTable(pszGetName(), bCheck, nullptr, pszPassword,
                                                    _eBindingAccess(eAccess), bOwnDescription, 0));
}

void CTableAccess::xDefineTable() {
    const CCriticalScope clSection(*this);
    _xpclNeedTable();
}

// Needs a bound table; xVFerme tests for it. If the table's close throws, the added reference is
// given back and the access stays bound. Otherwise the member is cleared before the table manager
// gets the local pointer.
void CTableAccess::_ReleaseTable() {
    CTable* const pclTable = m_pclTable;
    gpclVXManager->AddRefVXManager(pclTable);
    {
        const ScopeFail clRelease([&] { gpclVXManager->bReleaseTable(pclTable); });
        pclTable->xVFerme(this);
    }
    m_pclTable = nullptr;
    m_bAutomaticOpen = true;
    pclGetTableManager()->ReleaseTableAndDescription(pclTable, pszGetNAME(), true);
}

eDATATYPE CTableAccess::eGetSourceType() {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->eGetType();
}

bool CTableAccess::__bNativeTable() const {
    return m_pclTable && m_pclTable->eGetType() == eDATATYPE::Native;
}

// ---- Opening and closing

bool CTableAccess::bIsOpen() const {
    const CCriticalScope clSection(*this);
    return m_pclTable && m_pclTable->bIsOpen(this);
}

// Tells whether the context must open the table. A false answer can also change the access: it may
// adopt the asked mode, and an explicit request clears m_bAutomaticOpen. For example, an
// automatically opened access in Read that is asked for ReadWrite switches without an open if the
// table is in ReadWrite, and returns true if the table is in Read.
bool CTableAccess::vbNeedOpen(eACCESS eAccess, bool bAutomatic) {
    using enum eACCESS;
    const CCriticalScope clSection(*this);
    // A set that another context opened with its password is not this one's until it gives the password too.
    if (!m_pclTable || m_pclTable->vbOpenWithBadPassword() || !m_pclTable->bIsOpen(this) || m_eAccess == None ||
        m_pclTable->vbPasswordUnshown(this))
        return true;

    const eACCESS eTableAccess = m_pclTable->eGetAccess();
    // A mode that allows writing also serves a read, so only an explicit request narrows it.
    if (m_eAccess == ReadWrite && eAccess == Read) {
        if (!bAutomatic) m_eAccess = Read;
    } else if (m_eAccess == Read && eAccess == ReadWrite) {
        // A file that the program opened for reading stays so, and the change will be refused.
        if (m_bAutomaticOpen || !bAutomatic) {
            if (eTableAccess != ReadWrite) return true;
            m_eAccess = ReadWrite;
        }
    } else if (eAccess != m_eAccess && eAccess != None) {
        return true;
    }

    // The access counts on writing but the table is open for reading. Only an access without an
    // explicit mode, asked for no more than reading, can adapt; otherwise an open is needed.
    if (eTableAccess == Read && m_eAccess == ReadWrite) {
        if (!m_bAutomaticOpen || (eAccess != Read && eAccess != None)) return true;
        m_eAccess = eAccess;
    }
    // Goes from true to false only: once an open command has chosen the mode, a later automatic
    // request does not undo that.
    if (m_bAutomaticOpen) m_bAutomaticOpen = bAutomatic;
    return false;
}

void CTableAccess::_xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) {
    const CCriticalScope clSection(*this);
    SetRightErrorOnAutoOpen(false);
    // Closing also unbinds the access, which is why the next step may have to bind it again. With
    // NoClose the binding stays.
    if (!(dwOptions & openopt::NoClose)) vxCloseBeforeOpen(false);
    if (!m_pclTable) _vxRedefineTable(true, pszPassword, eAccess, true);
    // Must follow the binding, so that the table receives the password too, and precede the open,
    // which reads it back through pzGetPassword. Null keeps the stored password.
    if (pszPassword) xVPasse(pszPassword);
    if (!(dwOptions & openopt::BindOnly))
        m_pclTable->xVOuvre(this, eAccess, pzGetPassword(),
                            (dwOptions & openopt::ForTable) | (bOpenWithUserPassword() ? openopt::UserPassword : 0));

    const bool bAutomatic = dwOptions & openopt::Automatic;
    // An automatic open leaves an explicitly chosen mode alone. _ReleaseTable sets
    // m_bAutomaticOpen back to true, so after a close the automatic open does set the mode.
    if (bAutomatic && !m_bAutomaticOpen) return;
    // With the table in ReadWrite, an explicit open for Read leaves this access in Read, while an
    // automatic one takes ReadWrite.
    m_eAccess = bAutomatic ? m_pclTable->eGetAccess() : eAccess;
    m_bAutomaticOpen = bAutomatic;
}

void CTableAccess::xVCreation(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    SetRightErrorOnAutoOpen(false);
    SetAllSavedPositionsToEndehors();
    // Passes true, unlike _xVOuvre, so that filters, browse positions and user locks of the former
    // contents are dropped.
    if (!(dwOptions & openopt::NoClose)) vxCloseBeforeOpen(true);
    _vInitUndefinedMemos();
    if (!m_pclTable) _vxRedefineTable(false, pszPassword, eAccess, false);
    if (pszPassword) xVPasse(pszPassword);
    const bool bCreate = !(dwOptions & openopt::BindOnly);
    if (bCreate) m_pclTable->xVCreation(this, eAccess, pzGetPassword(), dwOptions);
    __xEndCreation(bCreate);
}

void CTableAccess::xVCreationSiInexistant(eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    SetRightErrorOnAutoOpen(false);
    if (!(dwOptions & openopt::NoClose)) vxCloseBeforeOpen(true);
    if (!m_pclTable) _vxRedefineTable(true, pszPassword, eAccess, true);
    if (pszPassword) xVPasse(pszPassword);
    const bool bCreate = !(dwOptions & openopt::BindOnly);
    if (bCreate) m_pclTable->xVCreationSiInexistant(this, eAccess, pzGetPassword(), dwOptions);
    __xEndCreation(bCreate);
}

// The mode comes from the table and counts as automatic, even though a command created the file,
// so vbNeedOpen may still adapt it.
void CTableAccess::__xEndCreation(bool bCreated) {
    if (bCreated) __ReinitItemDataLocale();
    m_eAccess = m_pclTable->eGetAccess();
    m_bAutomaticOpen = true;
}

void CTableAccess::__ReinitItemDataLocale() {
    // The access and the description may differ in length: with 5 item data and 3 described items,
    // only 0 to 2 are visited.
    const uint32_t nItems = std::min(nGetNumItemData(), m_pclTableDesc->nGetNumItems());
    for (uint32_t i = 0; i < nItems; ++i) {
        CItem* pclOwn = pclGetNItemData(i)->pclGetItem();
        const CItem* pclDescribed = m_pclTableDesc->pclGetItem(i);
        // An item shared with the description already has its locale.
        if (pclDescribed && pclOwn != pclDescribed) pclOwn->SetUnicodeLocale(pclDescribed->pszGetUnicodeLocale());
    }
}

void CTableAccess::vxCloseBeforeOpen(bool bReset) {
    xVFerme(bReset);
}

void CTableAccess::xVFerme(bool bReset) {
    const CCriticalScope clSection(*this);
    SetRightErrorOnAutoOpen(false);
    if (!m_pclTable) return;
    // Must precede _ReleaseTable, which clears m_pclTable: without a table _xInitParameters
    // returns at once and would reset nothing.
    _xInitParameters(bReset);
    _ReleaseTable();
}

// Without bReset only the journal is closed, so filters and browse positions outlive a plain close
// and reopening.
void CTableAccess::_xInitParameters(bool bReset) {
    if (!m_pclTable) return;
    if (bReset) {
        ReleaseFilter(true);
        m_pclDeactivatedFilteredItem = nullptr;
        for (CItemData* pclItem : clGetItemDatas()) {
            if (CLastItem* pclPosition = pclItem->pclGetLastItem()) {
                pclPosition->vSetVEndehors();
                pclPosition->vForgetSearch();
                pclPosition->ForgetFilter();
            }
            pclItem->vxStopParsing();
        }
        xDeleteAllLocks(eDELETE_LOCKS_MODE::User);
    }
    CloseJournal();
}

void CTableAccess::vxReOpen(eACCESS eAccess, bool bAutomatic) {
    const CCriticalScope clSection(*this);
    SetRightErrorOnAutoOpen(false);
    // Goes through a full open so that this context's own password reaches the table. NoClose
    // keeps the binding, and the null password leaves the stored one in use.
    if (m_pclTable && m_pclTable->vbPasswordUnshown(this))
        return _xVOuvre(eAccess, openopt::NoClose | (bAutomatic ? openopt::Automatic : 0), nullptr);
    __xReopen(eAccess, 0, bAutomatic, nullptr);
}

void CTableAccess::xReOpenSameMode() {
    const CCriticalScope clSection(*this);
    if (bIsOpen()) __xReopen(m_eAccess, 1, m_bAutomaticOpen, nullptr);
}

void CTableAccess::__xReopen(eACCESS eAccess, int32_t nFlush, bool bAutomatic, const char* pszPassword) {
    const CCriticalScope clSection(*this);
    // Comes first because binding again, in _xpclNeedTable, uses the stored password.
    if (pszPassword) xVPasse(pszPassword);
    _xpclNeedTable(eAccess)->xReopen(this, nFlush, eAccess, eSHARE::NoLock);
    if (bAutomatic && !m_bAutomaticOpen) return;
    m_eAccess = m_pclTable->eGetAccess();
    m_bAutomaticOpen = bAutomatic;
}

void CTableAccess::xVPasse(const char* pszPassword) {
    const CCriticalScope clSection(*this);
    // An empty password counts as none. It is stored even when no table is bound, and a later
    // binding or open picks it up.
    m_pclParameters->xSetPassword(pszPassword && *pszPassword ? pszPassword : nullptr, true, true);
    if (m_pclTable) m_pclTable->xVPasse(this, pzGetPassword());
}

// ---- What the table answers

void CTableAccess::xVSupprimeTout() {
    // Waits before entering the critical section: a filling thread that needed the section could
    // otherwise never finish.
    vxWaitUntilFillTerminated();
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVSupprimmeTout(this);
}

int64_t CTableAccess::xllVNbEnr(uint32_t dwStates, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->xllVNbEnr(this, dwStates, dwOptions);
}

uint32_t CTableAccess::xnVVersion() {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->xnVVersion(this);
}

uint32_t CTableAccess::vxdwGetCharset() {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vxdwGetCharset(this);
}

bool CTableAccess::vbAutoIndexing(int64_t llRecord) {
    const CCriticalScope clSection(*this);
    // ReadWrite matters only if the access has to be bound again; a bound table is used in the
    // mode it has.
    return _xpclNeedTable(eACCESS::ReadWrite)->vxbAutoIndexing(this, llRecord);
}
