// The table object of another engine: binding, opening, locks, changes and the turning of records.
#include "native/TableNative.h"

#include <cstdlib>
#include <cstring>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "host/NAAlias.h"
#include "host/NADriver.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NAVXRecord.h"
#include "native/NativeError.h"
#include "native/TableAccessNative.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// The operations, as the sites of their internal errors name them.
namespace site {
// An operation passes its number to _xCall or _xThrowFatalError along with the work to do. Related
// operations may share one: deleting a record and emptying the table both use Delete.
inline constexpr uint32_t Add = 12;
inline constexpr uint32_t Modify = 13;
inline constexpr uint32_t Write = 14;
inline constexpr uint32_t Delete = 15;
inline constexpr uint32_t Cross = 16;
inline constexpr uint32_t Read = 18;
// For the operations without a number of their own, such as locks, counts and closing.
inline constexpr uint32_t Other = 30;
inline constexpr uint32_t Convert = 32;
inline constexpr uint32_t Create = 41;
inline constexpr uint32_t CreateIfMissing = 42;
inline constexpr uint32_t Bind = 45;
inline constexpr uint32_t Open = 54;
}  // namespace site

// Known in this file only, so it travels to __xOpen as an int and is cast back there.
enum class eOPEN { Open, Create, CreateIfMissing };

/// The access code that drivers take.
int32_t nAccessCode(eACCESS eAccess) {
    // The access is matched by its number: 0 gives 1, -1 gives 0, and any other value gives 3.
    switch (static_cast<int32_t>(eAccess)) {
    case 0: return 1;
    case -1: return 0;
    default: return 3;
    }
}

}  // namespace

uint32_t dwNativeDriverFlags(uint64_t ullOptions);
int32_t nNativeLockKind(uint64_t ullOptions);

/// The engine's options of a record command, as a driver takes them.
uint32_t dwNativeDriverFlags(uint64_t ullOptions) {
    struct stMove {
        uint64_t ullFrom;
        uint32_t dwTo;
    };
    // The tests below look at ullOptions and not at the flags built so far, so a moved bit is not
    // moved twice: 0x80000000 becomes 0x4000 and stays there, although 0x4000 is itself an option
    // that becomes 0x8000.
    static constexpr stMove astMoves[] = {{0x4000, 0x8000},     {0x100000, 0x10000},  {0x1000000, 0x20},
                                          {0x8000000, 0x20000}, {0x80000000, 0x4000}, {0x200000, 0x40000},
                                          {0x400000, 0x80000}};
    // Bits 6 to 13 have the same place on both sides and pass unchanged; the table moves seven
    // others, and the rest are dropped. For example 0x104040 keeps 0x40, turns 0x4000 into 0x8000
    // and 0x100000 into 0x10000, which gives 0x18040.
    uint32_t dwFlags = static_cast<uint32_t>(ullOptions) & 0x3FC0;
    for (const stMove& stRow : astMoves)
        if (ullOptions & stRow.ullFrom) dwFlags |= stRow.dwTo;
    return dwFlags;
}

int32_t nNativeLockKind(uint64_t ullOptions) {
    // The lock is read from the same options word as the flags, so a record command passes its
    // options to both functions.
    return static_cast<int32_t>(eLockTypeFromOptions(ullOptions));
}

CTableNative* CTableNative::s_xpclNew(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    return new CTableNative(pszName, eMode, eMethod);
}

// Joins the table's name and the connection's identification, a null part counting as empty. The
// result comes from malloc, so the caller must free it with std::free and not with STR_Delete,
// which is for the connection's own text.
char* CTableNative::xpzCreateIdentification(const char* pszName, const CNAVXConnectionDescription* pclConnection) {
    char* pszConnection = const_cast<CNAVXConnectionDescription*>(pclConnection)->xpszGetIdentification();
    const std::string sIdentification = std::string(pszName ? pszName : "") + (pszConnection ? pszConnection : "");
    STR_Delete(pszConnection);
    // One byte more than the text, for the terminator that the copy below includes.
    char* pszResult = static_cast<char*>(std::malloc(sIdentification.size() + 1));
    if (!pszResult) throw std::bad_alloc();
    std::memcpy(pszResult, sIdentification.c_str(), sIdentification.size() + 1);
    return pszResult;
}

CTableNative::CTableNative(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod)
    : CTableDisk(pszName, eDATATYPE::Native, eMode, eMethod), m_pclContext(MakeRef<CNAVXContext>()) {}

CTableNative::~CTableNative() {
    // The table and the document came from the driver, so they are released before the driver goes
    // back to the manager. Each pointer is null when binding did not get that far.
    if (m_piTable) m_piTable->Release();
    if (m_piDocument) m_piDocument->dwRelease();
    if (m_piDriver) gpclVXManager->ReleaseDriver(m_piDriver);
}

ePROVIDER CTableNative::eGetProvider() const {
    return m_pclConnection ? m_pclConnection->eGetProvider() : ePROVIDER::None;
}

// One context object serves all calls to the driver from this table, whichever access makes them.
// It has to be filled for the access at hand before a call, and under the table's section, as
// bIsOpen does, so that another thread does not change it in between.
void CTableNative::_InitContext(const CDataAccess* pclAccess) {
    _InitContext(pclAccess->nGetContextID(), pclAccess->vdwGetNativeAccessId());
}

void CTableNative::_InitContext(uint32_t nContext, uint32_t dwAccess) {
    m_pclContext->SetContextId(nContext);
    m_pclContext->SetAccessId(dwAccess);
}

INATable& CTableNative::_xiTable() const {
    // A table that xInit has not bound ends in an internal error here instead of a call through
    // null.
    if (!m_piTable)
        CNativeError::_xThrowFatalError(m_pclConnection.get(), pszGetName(), family::NativeTable, site::Bind);
    return *m_piTable;
}

void CTableNative::_xThrowError(INATable* piTable) {
    // The error is asked for with the context of the call that failed. Without a table there is
    // none to ask, and null is passed on.
    _gxThrowError(piTable ? piTable->piGetLastError(m_pclContext.get()) : nullptr, m_pclConnection.get());
}

void CTableNative::_gxThrowError(INAError* piError, CNAVXConnectionDescription* pclConnection) {
    CNativeError::xThrowNativeError(piError, pclConnection);
}

void CTableNative::_xCheck(bool bDone) {
    // Drivers report failure by returning false; this turns it into an exception, so the steps
    // after a checked call run only when it succeeded.
    if (!bDone) _xThrowError(m_piTable);
}

void CTableNative::xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
                         CDataAccessParameters* pclParameters, IVM* piVM) {
    const CCriticalScope clSection(*this);
    try {
        CTable::xInit(pclManager, pclDesc, pclConnection, pclParameters, piVM);
        // Kept in the member at once: if a later step throws, the destructor still gives the
        // driver back.
        m_piDriver = gpclVXManager->xpiGetDriver(pclConnection->eGetProvider());
        // For other providers m_piDocument stays null, and __xCreating then creates the table
        // without it.
        if (pclConnection->eGetProvider() == ePROVIDER::XML)
            m_piDocument = static_cast<INAAlias*>(m_piDriver->piGetSQLFunctions(INAAlias::Number));
        m_pclConnection = CRef<CNAVXConnectionDescription>::Share(pclConnection);
        // The unique_ptr holds the malloc'ed text until the end of this statement, while the
        // CTString is built from it, and frees it even if that throws.
        m_sIdentification = CTString(std::unique_ptr<char, decltype(&std::free)>(
                                         xpzCreateIdentification(pszGetName(), pclConnection), &std::free)
                                         .get());

        // The driver finds the table under the name that this one was opened by.
        CRef<CTableDesc> pclNamed = CRef<CTableDesc>::Share(pclDesc);
        // When the names differ, a clone is renamed, because pclDesc belongs to others as well and
        // must keep its names. The comparison minds case, so Clients and CLIENTS count as
        // different.
        if (std::strcmp(pszGetName(), pclDesc->pszGetDBTableName()) != 0) {
            pclNamed = CRef<CTableDesc>::Share(pclDesc->xpclGetClone());
            pclNamed->xSetLogicalName(pszGetName());
            pclNamed->xSetPhysicalName(pszGetName());
            pclNamed->xSetDBTableName(pszGetName());
        }
        m_piTable = m_piDriver->piNewTable(pclConnection, pclNamed.get());
        // With no table made, the driver itself is asked for the error, by connection.
        if (!m_piTable) _gxThrowError(m_piDriver->piGetLastError(pclConnection), pclConnection);
    } catch (const CXError&) {
        // An engine error already says what went wrong and goes through unchanged. Anything else,
        // such as std::bad_alloc, becomes an internal error with the Bind site.
        throw;
    } catch (...) {
        CNativeError::_xThrowFatalError(pclConnection, pszGetName(), family::NativeTable, site::Bind);
    }
}

void CTableNative::_xInitFromResult(INADriver* piDriver, CNAVXConnectionDescription* pclConnection, INATable* piResult,
                                    const char* pszIdentification) {
    // Binds to a table that a driver has already made, in place of xInit. The driver and the
    // result are stored without adding a reference, and the destructor releases both, so the
    // caller hands its references over.
    m_piDriver = piDriver;
    m_pclConnection = CRef<CNAVXConnectionDescription>::Share(pclConnection);
    m_piTable = piResult;
    m_sIdentification = pszIdentification;
}

bool CTableNative::bIsOpen(const CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    // An unbound table simply counts as closed; going through _xiTable would throw.
    if (!m_piTable) return false;
    _InitContext(pclAccess);
    return m_piTable->bIsOpen(m_pclContext.get());
}

template <class Step>
void CTableNative::__xCreating(CTableAccess* pclAccess, Step fnCreate) {
    constexpr int32_t nFirstWithCreator = 2;
    // Without a document, or with one older than version 2, there is nobody to tell of the
    // creating context, and the creation runs directly.
    if (!m_piDocument || m_piDocument->nGetVersion() < nFirstWithCreator) return fnCreate();
    m_piDocument->SetCreatingContext(m_pclContext.get(), m_pclConnection.get(), pclAccess->pclGetContext());
    // Takes the program's context away from the document again, also when the creation throws;
    // otherwise the document would still point to it after this call.
    const ScopeExit clDone(
        [&] { m_piDocument->SetCreatingContext(m_pclContext.get(), m_pclConnection.get(), nullptr); });
    fnCreate();
}

void CTableNative::__xOpen(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, int nMode) {
    const auto eMode = static_cast<eOPEN>(nMode);
    // The mode also chooses the site number, so an internal error tells a failed opening from a
    // failed creation.
    const uint32_t nSite = eMode == eOPEN::Open     ? site::Open
                           : eMode == eOPEN::Create ? site::Create
                                                    : site::CreateIfMissing;
    _xCall(pclAccess, nSite, [&](INATable& iTable) {
        m_eAccess = eAccess;
        // The version is tested before the call, since an older driver does not have this method;
        // it then opens the table without knowing the access's name.
        if (m_piDriver->nGetVersion() >= driverversion::AccessName)
            _xCheck(m_piDriver->bSetAccessName(m_pclContext.get(), pclAccess->pszGetName()));
        switch (eMode) {
        case eOPEN::Open: _xCheck(iTable.bOpen(m_pclContext.get(), nAccessCode(eAccess), pszPassword)); break;
        case eOPEN::Create:
            // Plain creation takes no access code, unlike the two other modes.
            __xCreating(pclAccess, [&] { _xCheck(iTable.bCreate(m_pclContext.get(), pszPassword)); });
            break;
        case eOPEN::CreateIfMissing:
            __xCreating(pclAccess, [&] {
                _xCheck(iTable.bCreateIfNotExist(m_pclContext.get(), nAccessCode(eAccess), pszPassword));
            });
            break;
        }
    });
    // Reached only when the driver has opened the table, as a failure above throws. An access
    // opened in the middle of a transaction joins it here, so that its later changes belong to it.
    if (const CContext* pclContext = pclAccess->pclGetContext(); pclContext && pclContext->bIsTransactionInProgress())
        pclAccess->pclGetTableManager()->xJoinTransactionNA(pclAccess);
}

void CTableNative::xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t) {
    __xOpen(pclAccess, eAccess, pszPassword, static_cast<int>(eOPEN::Open));
}

void CTableNative::xVCreation(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t) {
    __xOpen(pclAccess, eAccess, pszPassword, static_cast<int>(eOPEN::Create));
}

void CTableNative::xVCreationSiInexistant(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t) {
    __xOpen(pclAccess, eAccess, pszPassword, static_cast<int>(eOPEN::CreateIfMissing));
}

void CTableNative::vxCloseBeforeOpen(CTableAccess* pclAccess) {
    // A table that was not bound has nothing to close, so xVFerme can still go on to its release.
    if (!m_piTable) return;
    _xCall(pclAccess, site::Other, [&](INATable& iTable) { _xCheck(iTable.bCloseBeforeOpen(m_pclContext.get())); });
}

void CTableNative::xVFerme(CTableAccess* pclAccess) {
    {
        // The section is left before bRelease, which may drop the last reference and destroy this
        // object with its section. For the same reason the release comes last and no member is
        // used after it.
        const CCriticalScope clSection(*this);
        vxCloseBeforeOpen(pclAccess);
    }
    bRelease(pclAccess->pclGetTableManager());
}

void CTableNative::xVSupprimmeTout(CTableAccess* pclAccess) {
    _xCall(pclAccess, site::Delete, [&](INATable& iTable) { _xCheck(iTable.bDeleteAll(m_pclContext.get())); });
}

void CTableNative::xVReindexe(CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t) {
    _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        // A driver older than this feature leaves its indexes alone, and the command ends without
        // an error. The same kind of test guards the cache and the ban on changes below.
        if (iTable.nGetVersion() < tableversion::Reindex) return;
        // Only the low seven bits of the mode reach the driver.
        _xCheck(iTable.bReindex(m_pclContext.get(), static_cast<uint32_t>(eMode) & 0x7F, piGauge));
    });
}

_eVMODE CTableNative::xeSetMode(uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    {
        const CCriticalScope clSection(*this);
        // A driver that fails throws here, before the base has taken the new mode. One that is
        // missing or too old is passed over, and the base takes the mode alone.
        if (m_piTable && m_piTable->nGetVersion() >= tableversion::Mode) {
            // Only the context's number is known here, so the access number is 0.
            _InitContext(nContext, 0);
            // The driver gets a yes or no in place of the mode: false for 1030, true for any other
            // value.
            _xCheck(m_piTable->bSetMode(m_pclContext.get(), static_cast<int32_t>(eMode) != 1030));
        }
    }
    return CTableDisk::xeSetMode(nContext, eMode, eMethod);
}

void CTableNative::vxFreeNativeCache(const CTableAccess* pclAccess) {
    _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        if (iTable.nGetVersion() >= tableversion::FreeCache) _xCheck(iTable.bFreeCache(m_pclContext.get()));
    });
}

void CTableNative::xVInterditModif(CTableAccess* pclAccess) {
    _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        // The version tested is the same as in xVFinInterditModif, so a driver is told of both the
        // beginning and the end of the ban, or of neither.
        if (iTable.nGetVersion() >= tableversion::Mode) _xCheck(iTable.bForbidModif(m_pclContext.get()));
    });
}

void CTableNative::xVFinInterditModif(CTableAccess* pclAccess) {
    _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        if (iTable.nGetVersion() >= tableversion::Mode) _xCheck(iTable.bEndForbidModif(m_pclContext.get()));
    });
}

// ---- Locks

eLOCKTYPE CTableNative::xeVBloqueFichier(CTableAccess* pclAccess, eLOCKTYPE eLock) {
    return _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        // The lock that the driver answers with, which is returned through _xCall; it stays 0 if
        // the driver writes nothing.
        int32_t nResult = 0;
        _xCheck(iTable.bLockFile(m_pclContext.get(), static_cast<int32_t>(eLock), &nResult));
        return static_cast<eLOCKTYPE>(nResult);
    });
}

void CTableNative::xVDebloqueFichier(CTableAccess* pclAccess) {
    _xCall(pclAccess, site::Other, [&](INATable& iTable) { _xCheck(iTable.bUnlockFile(m_pclContext.get())); });
}

eLOCKTYPE CTableNative::xeVBloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord, eLOCKTYPE eLock) {
    return _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        int32_t nResult = 0;
        _xCheck(iTable.bLockRecord(m_pclContext.get(), llRecord, static_cast<int32_t>(eLock), &nResult));
        return static_cast<eLOCKTYPE>(nResult);
    });
}

void CTableNative::xVDebloqueNumEnr(CTableAccess* pclAccess, int64_t llRecord) {
    _xCall(pclAccess, site::Other,
           [&](INATable& iTable) { _xCheck(iTable.bUnlockRecord(m_pclContext.get(), llRecord)); });
}

// ---- Records

CRecord* CTableNative::vxpclNewDefaultRecord() {
    return CTable::vxpclNewDefaultRecord();
}

// Brings the record on which the driver stands into the engine. With pclInto, that record is
// filled; without it, a new one is made and handed to the access as its next current record. The
// driver's cursor does not move, so a caller that wants another record reads it first.
void CTableNative::_xUpdateRecordFromNative(CTableAccess* pclAccess, bool bWithData, CRecord* pclInto) {
    INATable& iTable = _xiTable();
    const int64_t llRecord = iTable.llGetCurrentRecNum(m_pclContext.get());
    // An xBase driver answers -1 where it stands on no record, which has nothing to read.
    if (!bWithData || (bEngineKeepsKeys() && llRecord == recnum::None)) {
        (pclInto ? pclInto : pclAccess->pclGetCurrentRecord())->SetRecNum(llRecord);
        // The number alone has changed; values and state are as before.
        return;
    }
    uint32_t dwState = 0;
    _xCheck(iTable.bGetRecordState(m_pclContext.get(), llRecord, &dwState));
    CNAVXRecord* pclNative = nullptr;
    // A driver that reports success but gives no record is treated as having failed.
    _xCheck(iTable.bGetRecord(m_pclContext.get(), &pclNative) && pclNative);
    // Takes over the reference that bGetRecord gave, so it is released on any way out, exceptions
    // included.
    const CRef<CNAVXRecord> pclHeld = CRef<CNAVXRecord>::Adopt(pclNative);

    CRef<CRecord> pclRecord = CRef<CRecord>::Share(pclInto);
    // A new record is the case of a null pclInto; the access's current one is untouched until the
    // end.
    if (!pclRecord) pclRecord = CRef<CRecord>::Share(CTable::xpclNewRecord(m_pclDesc.get(), eDATATYPE::Native));
    if (uint8_t* pbyFlags = pclRecord->vpbyGetNullValuesFlags()) {
        const uint32_t nFlags = std::min(pclRecord->vdwGetNullValuesSize(), pclNative->nGetFlagFieldSize());
        // Flags are copied up to the smaller of the two sizes. For an access without nulls the
        // whole array is set to 0xFF instead, and _xUpdateRecordToNative does the same in the
        // other direction.
        if (pclAccess->bNullSupported())
            std::memcpy(pbyFlags, pclNative->pbyGetNullValuesFlags(), nFlags);
        else
            std::memset(pbyFlags, 0xFF, pclRecord->vdwGetNullValuesSize());
    }
    // The conversion belongs to CTableAccessNative, so an access of any other class cannot be
    // served and ends in an internal error.
    if (auto* pclNativeAccess = dynamic_cast<CTableAccessNative*>(pclAccess))
        pclNativeAccess->xUpdateRecordFromNative(*pclNative, pclRecord.get(), llRecord, dwState);
    else
        CNativeError::_xThrowFatalError(m_pclConnection.get(), pszGetName(), family::NativeTable, site::Convert);
    // The memos are the driver's: each is read when it is asked for.
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) pclRecord->DestroyMemo(nMemo, true);
    // Installed last: if any step above throws, the access keeps the record it had.
    if (!pclInto) pclAccess->SetNextCurrentRecord(pclRecord.get());
}

// Fills the driver's own record in place, so it must run after bSetNextOperation and before the
// add, modify or write that sends the record. Memos travel apart from the values, through
// __xWriteMemos.
void CTableNative::_xUpdateRecordToNative(CTableAccess* pclAccess, CRecord* pclRecord) {
    INATable& iTable = _xiTable();
    CNAVXRecord* pclNative = nullptr;
    _xCheck(iTable.bGetRecord(m_pclContext.get(), &pclNative) && pclNative);
    const CRef<CNAVXRecord> pclHeld = CRef<CNAVXRecord>::Adopt(pclNative);
    // Limited by the smaller buffer, as in the other direction.
    std::memcpy(pclNative->pbyGetValues(), pclRecord->pbyGetValues(),
                std::min(pclRecord->nGetValSize(), pclNative->nGetValuesSize()));
    const uint8_t* pbyFlags = pclRecord->vpbyGetNullValuesFlags();
    if (pbyFlags && pclAccess->bNullSupported())
        std::memcpy(pclNative->pbyGetNullValuesFlags(), pbyFlags,
                    std::min(pclRecord->vdwGetNullValuesSize(), pclNative->nGetFlagFieldSize()));
    else
        std::memset(pclNative->pbyGetNullValuesFlags(), 0xFF, pclNative->nGetFlagFieldSize());
    __xWriteMemos(pclAccess, pclRecord);
}

void CTableNative::__xWriteMemos(CTableAccess* pclAccess, CRecord* pclRecord) {
    INATable& iTable = _xiTable();
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        // A memo that is not defined in this record has no content here to send. Writing it would
        // replace the stored one with null.
        if (!pclRecord->bUserDataDefined(nMemo)) continue;
        CItemDataMemo* pclItem = pclAccess->pclGetItemDataMemo(nMemo);
        CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
        const bool bBinary = pclItem->pclGetItem()->eGetType() == eITEMTYPE::BinaryMemo;
        // A binary memo that was given as a file goes to the driver by its file name, without
        // being loaded into memory.
        if (bBinary && pclItem->bFileDefined(pclRecord)) {
            _xCheck(iTable.bWriteMemoFile(m_pclContext.get(), nMemo, pclItem->vpszGetMmoHeaderFileName(pclRecord)));
            continue;
        }
        CAny clValue;
        const uint32_t nSize = pclMemo ? pclMemo->xdwGetSize() : 0;
        // A missing memo and one of size 0 are both sent as null. Otherwise the size goes along
        // with the bytes, so a text of 5 bytes is sent as exactly 5.
        if (nSize == 0)
            clValue.SetNull();
        else if (bBinary)
            clValue.SetBinary(pclMemo->xpbyGetBuf(), nSize);
        else
            clValue.Set(type::AnsiString, pclMemo->xpbyGetBuf(), nSize);
        _xCheck(iTable.bWriteMemo(m_pclContext.get(), nMemo, &clValue));
    }
}

void CTableNative::xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo) {
    // The access must be a table access, as the cast is not checked.
    auto* pclTableAccess = static_cast<CTableAccess*>(pclAccess);
    _xCall(pclAccess, site::Read, [&](INATable& iTable) {
        // Content that the record already has must not be replaced by what the driver stores.
        if (pclRecord->bUserDataDefined(nMemo)) return;
        CNAVXRecord* pclNative = nullptr;
        _xCheck(iTable.bGetRecord(m_pclContext.get(), &pclNative) && pclNative);
        const CRef<CNAVXRecord> pclHeld = CRef<CNAVXRecord>::Adopt(pclNative);
        const CItem* pclItem = pclTableAccess->pclGetItemDataMemo(nMemo)->pclGetItem();
        CAny clValue;
        // When the driver's record has no value for the item, no read is made; clValue stays as it
        // was built and the memo becomes empty.
        if (pclNative->bItemValueDefined(pclItem, -1)) _xCheck(iTable.bReadMemo(m_pclContext.get(), nMemo, &clValue));
        CMemo* pclMemo = pclRecord->xpclGetMemo(pclAccess, nMemo, true);
        // Null and empty both become a view of size 0. The view points into clValue, which
        // therefore has to outlive SetData.
        const std::string_view svData =
            clValue.bIsNull() || clValue.bIsEmpty() ? std::string_view{} : clValue.svGetUtilData();
        pclMemo->SetData(svData.data(), static_cast<uint32_t>(svData.size()));
        // Marked after the data is in place, so a read that throws leaves the memo unread and it
        // can be asked for again.
        pclRecord->SetFileDataRead(nMemo);
    });
}

void CTableNative::xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) {
    _xCall(pclAccess, site::Add, [&](INATable& iTable) {
        // The order matters: the driver learns which operation comes, then its record is filled,
        // then the add sends it. Reading the record back afterwards gives the access the number
        // and the state that the driver gave it, and any values it changed.
        _xCheck(iTable.bSetNextOperation(m_pclContext.get(), nativeop::Add));
        _xUpdateRecordToNative(pclAccess, pclAccess->pclGetCurrentRecord());
        _xCheck(iTable.bAdd(m_pclContext.get(), dwNativeDriverFlags(dwOptions), nNativeLockKind(dwOptions)));
        _xUpdateRecordFromNative(pclAccess, true, pclAccess->pclGetCurrentRecord());
    });
}

// Reads the record again, under the engine's lock, and compares it with the access's original,
// which is how the program last saw it. It returns quietly when they agree and throws through
// _xThrowModif when another change came in between.
void CTableNative::__xCheckModificationConflict(CTableAccess* pclAccess, int64_t llRecord) {
    INATable& iTable = _xiTable();
    CRecord* pclOriginal = pclAccess->pclGetOriginalRecord();
    // A record of its own, so that the fresh read changes neither the current record nor the
    // original.
    const auto pclStored = CRef<CRecord>::Share(CTable::xpclNewRecord(m_pclDesc.get(), eDATATYPE::Native));
    int32_t nPrevious = 0;
    _xCheck(iTable.bRead(m_pclContext.get(), recnum::Current, static_cast<int32_t>(eLOCKTYPE::Engine), &nPrevious));
    bool bOut = true;
    _xCheck(iTable.bIsOut(m_pclContext.get(), "", &bOut));
    // A driver that now stands outside has no record to convert: it is taken as deleted in the
    // meantime.
    if (bOut)
        pclStored->SetAsDeleted();
    else
        _xUpdateRecordFromNative(pclAccess, true, pclStored.get());

    if (pclOriginal->bIsDeleted()) {
        // Both sides say deleted, so there is no conflict. For xBase, a stored record that is
        // crossed counts as the same state.
        if (pclStored->bIsDeleted() || (eGetProvider() == ePROVIDER::XBase && pclStored->bIsCrossed())) return;
    }
    // The state alone may be the conflict: an active original now crossed or deleted, or a crossed
    // one now deleted. No item is named then. A crossed original that is active again goes on to
    // the comparison of values.
    if ((pclOriginal->bIsActive() && !pclStored->bIsActive()) || (pclOriginal->bIsCrossed() && pclStored->bIsDeleted()))
        _xThrowModif(nullptr, pclAccess, pclOriginal, pclStored.get());
    // An original that is marked deleted says nothing of the values: the access's record stands for it.
    CRecord* pclReference = pclOriginal->bIsDeleted() ? pclAccess->pclGetCurrentRecord() : pclOriginal;
    // The values can be compared only with the record that was meant: if the command names record
    // 12 and the driver stands on 15, the check ends here.
    if (!pclReference || (llRecord != recnum::Current && llRecord != pclStored->llGetRecNum())) return;
    // The text names the items in conflict; an empty one means that the change may go on.
    const CTString sItems =
        _pzModificationConflict(pclAccess, pclReference, pclStored.get(), pclAccess->pclGetCurrentRecord());
    if (!sItems.bEstVide()) _xThrowModif(sItems.pszGet(), pclAccess, pclReference, pclStored.get());
}

void CTableNative::xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord*, uint32_t dwOptions) {
    _xCall(pclAccess, site::Modify, [&](INATable& iTable) {
        // The check works on the record where the driver stands, so it is left out when the
        // command names another one. It is also left out for OleDb, and when the access does not
        // ask for it.
        const bool bCheck =
            eGetProvider() != ePROVIDER::OleDb &&
            (llRecord == recnum::Current || llRecord == pclAccess->pclGetCurrentRecord()->llGetRecNum()) &&
            pclAccess->bCheckModificationConflict();
        // The check's read takes the record's lock, which the driver frees with the change; a change that fails
        // gives it back here.
        const ScopeFail clUnlock([&] {
            if (bCheck) iTable.bUnlockRecord(m_pclContext.get(), recnum::Current);
        });
        // Runs after the unlocking has been prepared, so a conflict gives the lock back too. It
        // must come before the driver's record is filled, since its read would put the stored
        // values over the new ones.
        if (bCheck) __xCheckModificationConflict(pclAccess, llRecord);
        _xCheck(iTable.bSetNextOperation(m_pclContext.get(), nativeop::Modify));
        _xUpdateRecordToNative(pclAccess, pclAccess->pclGetCurrentRecord());
        // Not passed to _xCheck, because one kind of failure has to be told from the others.
        if (!iTable.bModify(m_pclContext.get(), llRecord, dwNativeDriverFlags(dwOptions), nNativeLockKind(dwOptions))) {
            INAError* piError = iTable.piGetLastError(m_pclContext.get());
            // A record that is gone is reported as a modification conflict, with a clone of the
            // original marked deleted as the stored side. That call throws; any other error, even
            // a null one, goes to _gxThrowError below.
            if (piError && piError->nGetCode() != 0 && piError->nGetCategory() == nativecategory::RecordGone) {
                // Another user has deleted it.
                const auto pclGone =
                    CRef<CRecord>::Share(pclAccess->pclGetOriginalRecord()->vxpclGetClone(recordclone::All));
                pclGone->SetAsDeleted();
                _xThrowModif(nullptr, pclAccess, pclAccess->pclGetOriginalRecord(), pclGone.get());
            }
            _gxThrowError(piError, m_pclConnection.get());
        }
        // The driver may have changed values while storing them, so the access takes the record as
        // it now stands.
        _xUpdateRecordFromNative(pclAccess, true, pclAccess->pclGetCurrentRecord());
    });
}

void CTableNative::xVEcrit(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord*, uint32_t dwOptions) {
    _xCall(pclAccess, site::Write, [&](INATable& iTable) {
        // Same order as in xVAjoute, but there is no check for conflicts, and the record is not
        // read back afterwards.
        _xCheck(iTable.bSetNextOperation(m_pclContext.get(), nativeop::Write));
        _xUpdateRecordToNative(pclAccess, pclAccess->pclGetCurrentRecord());
        _xCheck(
            iTable.bWrite(m_pclContext.get(), llRecord, dwNativeDriverFlags(dwOptions), nNativeLockKind(dwOptions)));
    });
}

void CTableNative::xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord*, uint32_t dwOptions) {
    _xCall(pclAccess, site::Delete, [&](INATable& iTable) {
        // Of the options, only the lock is passed to the driver.
        _xCheck(iTable.bDelete(m_pclContext.get(), llRecord, nNativeLockKind(dwOptions)));
    });
}

void CTableNative::xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord*, uint32_t dwOptions, uint16_t*) {
    _xCall(pclAccess, site::Cross,
           [&](INATable& iTable) { _xCheck(iTable.bCross(m_pclContext.get(), llRecord, nNativeLockKind(dwOptions))); });
}

void CTableNative::xVLibere(CTableAccess* pclAccess) {
    _xCall(pclAccess, site::Other, [&](INATable& iTable) { _xCheck(iTable.bRelease(m_pclContext.get())); });
}

void CTableNative::_xCheckOut(const char* pszItem) {
    // Starts as true, so a driver that leaves it unset counts as being out. A failed call throws
    // its own error; being out throws CXException_EOF, which callers can tell apart.
    bool bOut = true;
    _xCheck(_xiTable().bIsOut(m_pclContext.get(), pszItem ? pszItem : "", &bOut));
    if (bOut) throw CXException_EOF();
}

void CTableNative::xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock,
                         eLOCKTYPE* pePrevious) {
    _xCall(pclAccess, site::Read, [&](INATable& iTable) {
        int32_t nPrevious = 0;
        _xCheck(iTable.bRead(m_pclContext.get(), llRecord, static_cast<int32_t>(eLock), &nPrevious));
        // The caller may pass null when it has no use for the earlier lock.
        if (pePrevious) *pePrevious = static_cast<eLOCKTYPE>(nPrevious);
        // A read by number may find nothing, and this is tested before any conversion, so the
        // access keeps its record when the exception is thrown. Reading the current record again
        // skips the test.
        if (llRecord != recnum::Current) _xCheckOut("");
        _xUpdateRecordFromNative(pclAccess, true);
        (void)ullOptions;
    });
}

void CTableNative::xPlaceCopy(CTableAccess* pclCopy, int64_t llRecord) {
    _xCall(pclCopy, site::Read, [&](INATable& iTable) {
        int32_t nPrevious = 0;
        // The result is not checked: a copy is still made when its record can no longer be read.
        // No lock is asked for, as the copy is only being placed.
        iTable.bRead(m_pclContext.get(), llRecord, static_cast<int32_t>(eLOCKTYPE::NoLock), &nPrevious);
    });
}

_eVRECORDSTATE CTableNative::xeVEtat(CTableAccess* pclAccess, int64_t llRecord) {
    return _xCall(pclAccess, site::Read, [&](INATable& iTable) {
        uint32_t dwState = 0;
        _xCheck(iTable.bGetRecordState(m_pclContext.get(), llRecord, &dwState));
        // Deleted comes before crossed, so a record with both bits is deleted.
        if (dwState & nativestate::Deleted) return _eVRECORDSTATE::Deleted;
        return dwState & nativestate::Crossed ? _eVRECORDSTATE::Crossed : _eVRECORDSTATE::Active;
    });
}

int32_t CTableNative::xnVVersion(CDataAccess* pclAccess) {
    return _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        int32_t nVersion = 0;
        _xCheck(iTable.bGetVersion(m_pclContext.get(), &nVersion));
        return nVersion;
    });
}

int64_t CTableNative::xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t dwOptions) {
    // The three low bits move up by four: 1 becomes 0x10, 3 becomes 0x30, and 7 becomes 0x70, the
    // same as All. With none of them set the count is 0, and the driver is not asked.
    const uint32_t dwKinds = dwStates & countstate::All ? 0x70 : (dwStates & 7) * 16;
    if (dwKinds == 0) return 0;
    return _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        int64_t llCount = 0;
        _xCheck(iTable.bCount(m_pclContext.get(), &llCount, dwKinds, dwNativeDriverFlags(dwOptions)));
        return llCount;
    });
}

bool CTableNative::xbNbEnrNeedParse(CTableAccess* pclAccess, const char* pszFilter) {
    return _xCall(pclAccess, site::Other, [&](INATable& iTable) {
        // Starts as true: if the driver leaves it unset, the records are gone through rather than
        // trusting a count.
        bool bNeedParse = true;
        _xCheck(iTable.bNbEnrNeedParse(m_pclContext.get(), &bNeedParse, pszFilter));
        return bNeedParse;
    });
}

// ---- Properties

bool CTableNative::vbGetPropPasswordProtected(CDataAccessParameters*, IVM*, CAny* pclValue, CXError*) {
    // A fixed answer; the true returned below says that the property was answered, not that there
    // is a password.
    pclValue->SetBool(false);
    return true;
}

bool CTableNative::vbGetPropGenerationNumber(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    pclValue->SetI4(0);
    return true;
}

bool CTableNative::vbGetPropFile(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    // An XML source names a file, and a table of xBase is a file: both without the extension. Any other table is its
    // own name.
    char szName[PathBufferSize] = {};
    char szExtension[PathBufferSize] = {};
    const ePROVIDER eProvider = eGetProvider();
    const char* pszSource = m_pclConnection ? m_pclConnection->pszGetConnectionDataBase() : nullptr;
    // For XML the source /data/list.xml gives list, and for xBase the table clients.dbf gives
    // clients. Elsewhere a dot is part of the name: sales.clients is split into sales and .clients
    // and joined again. An XML connection without a source falls back to the table's name.
    CDiskFile::SplitPath(eProvider == ePROVIDER::XML && pszSource ? pszSource : pszGetName(), nullptr, szName,
                         szExtension);
    const bool bNameOnly = eProvider == ePROVIDER::XML || eProvider == ePROVIDER::XBase;
    const std::string sFile = std::string(szName) + (bNameOnly ? "" : szExtension);
    pclValue->SetText(sFile.c_str());
    return true;
}

bool CTableNative::vbGetPropDirectory(CTableAccess*, int32_t, CAny* pclValue, CXError* pclError) {
    const char* pszSource = m_pclConnection ? m_pclConnection->pszGetConnectionDataBase() : nullptr;
    char szDirectory[PathBufferSize] = {};
    // The source of XML is a file, whose directory is wanted; for other providers the source is
    // taken as the directory itself.
    if (eGetProvider() == ePROVIDER::XML && pszSource)
        CDiskFile::SplitPath(pszSource, szDirectory, nullptr, nullptr);
    else
        STR_nCopy(szDirectory, sizeof szDirectory, pszSource ? pszSource : "");
    // No directory at all means the current one, which is made a full path below.
    if (!*szDirectory) STR_nCopy(szDirectory, sizeof szDirectory, ".");
    CDiskFile::DirectoryWithEndSlash(szDirectory);
    char szFull[PathBufferSize] = {};
    // On failure pclValue is left unset and the reason is in pclError.
    if (!CDiskFile::bGetFullPath(szFull, sizeof szFull, szDirectory, nullptr, pclError)) return false;
    const size_t nLength = std::strlen(szFull);
    // The closing slash goes, except for the root: /data/ becomes /data, while / has length 1 and
    // stays.
    if (nLength > 1 && szFull[nLength - 1] == '/') szFull[nLength - 1] = '\0';
    pclValue->SetText(szFull);
    return true;
}
