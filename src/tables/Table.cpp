/*
 * Gives tables their default behaviour: getters that read the description, factories for records
 * and memos, identifications of server tables, and fallbacks that answer simply, report an error
 * or throw. xInit has to run before anything that reads m_pclDesc, which is used here without a
 * null test. Uses are counted per context by the table manager and overall by the engine manager,
 * and the overall count decides when the object is destroyed. For tables on disk, one method names
 * the items in conflict between three versions of a record, and another turns those names into an
 * error and refreshes the caller's old record.
 */
#include "tables/Table.h"

#include <cstring>

#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/StringFunctions.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/RecordGeneric.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

CTString sGetDirectoryOf(const char* pszPath) {
    char szDirectory[PathBufferSize];
    CDiskFile::SplitPath(pszPath, szDirectory, nullptr, nullptr);
    return szDirectory;
}

/// The full path of a directory, without its last separator.
bool bGetDirectoryProperty(const char* pszDirectory, CAny* pclValue, CXError* pclError) {
    char szFullPath[PathBufferSize];
    // An empty directory, as for a table named without a path, is resolved as the current one.
    if (!CDiskFile::bGetFullPath(szFullPath, sizeof szFullPath, *pszDirectory ? pszDirectory : ".", nullptr, pclError))
        return false;
    // The root keeps its separator, since removing it would leave an empty path.
    if (std::strcmp(szFullPath, "/") != 0) CDiskFile::DirectoryWithoutEndSlash(szFullPath);
    pclValue->SetText(szFullPath);
    return true;
}

}  // namespace

// The directory is cut from the name once, here. Code that changes m_sName later must also update
// m_sDirectory, which vbGetPropDirectory reads.
CTable::CTable(const char* pszName, eDATATYPE eType)
    : m_sName(pszName), m_sDirectory(sGetDirectoryOf(pszName)), m_eType(eType) {}

// Defined here because Table.h only forward-declares CTableDesc, while destroying m_pclDesc may
// need the complete type.
CTable::~CTable() = default;

void CTable::xInit(CTableManager*, CTableDesc* pclDesc, CNAVXConnectionDescription*, CDataAccessParameters*, IVM*) {
    const CCriticalScope clSection(*this);
    m_pclDesc = CRef<CTableDesc>::Share(pclDesc);
}

const char* CTable::vpszGetDBName() {
    const CCriticalScope clSection(*this);
    return m_pclDesc->pszGetPhysicalName();
}

CRZGUID CTable::pstGetGUID() const {
    const CCriticalScope clSection(*this);
    return m_pclDesc->clGetFileGUID();
}

uint32_t CTable::nGetLEnr() const {
    const CCriticalScope clSection(*this);
    return m_pclDesc->nGetPhysicalRecordSize();
}

bool CTable::bJournal() const {
    const CCriticalScope clSection(*this);
    // Either bit is enough; a log method with neither of them gives false.
    return m_pclDesc->dwLogMethod() & (logmethod::Writes | logmethod::EveryCommand);
}

void CTable::AddRef(CTableManager* pclManager) {
    // The context is registered first: if that throws, the engine manager's count has not moved.
    pclManager->xAddRefTableByContext(this);
    gpclVXManager->AddRefVXManager(this);
}

bool CTable::bRelease(CTableManager* pclManager) {
    pclManager->ReleaseTableByContext(this);
    // This comes last because it may destroy the table; no member may be touched after it.
    return gpclVXManager->bReleaseTable(this);
}

uint32_t CTable::dwReleaseVXManager() {
    // The new count is kept in a local because the object may be gone by the return. With two
    // uses, the first release returns 1 and the second deletes the table and returns 0.
    const uint32_t dwLeft = --m_dwReferences;
    if (dwLeft == 0) delete this;
    return dwLeft;
}

char* CTable::xpszGetTableIdCSIP(const char* pszServer, uint16_t wPort, const char* pszDatabase, const char* pszPath) {
    CTString sAddress(pszServer);
    // Server "srv" and port 80 give "srv:80", which then takes the place of the GUID in the
    // identification.
    sAddress.AddPrintf(":%u", wPort);
    return xpszGetTableIdCSGUID(sAddress.pszGet(), pszDatabase, pszPath);
}

char* CTable::xpszGetTableIdCSGUID(const char* pszGUID, const char* pszDatabase, const char* pszPath) {
    CTString sId(pszGUID);
    sId.Add('\x01');
    sId.Add(pszDatabase);
    sId.Add('\x01');
    // The prefix lets "a/b" and "./a/b" share one identification, both ending in ".\a\b" once the
    // slashes are converted. The conversion covers the whole string, server and database parts
    // included.
    if (!pszPath || *pszPath != '.') sId.Add(".\\");
    sId.Add(pszPath);
    return CDiskFile::pszSlash2BackSlash(STR_pszCreate(sId.pszGet()));
}

CRecord* CTable::xpclNewRecord(const CTableDesc* pclDesc, eDATATYPE eType) {
    // Several of these kinds have no name: only descriptions ever have them.
    switch (static_cast<int32_t>(eType == eDATATYPE::Unknown ? pclDesc->eGetType() : eType)) {
    case 1:
    case 2:
    case 6:
    case 18: return xpclNewRecordVX(pclDesc);
    case 3:
    case 4:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15:
    case 17: return xpclNewRecordGeneric(pclDesc);
    // vxpclNewDefaultRecord relies on this null to fall back to a generic record; other callers
    // must test for it.
    default: return nullptr;
    }
}

CRecordVX* CTable::xpclNewRecordVX(const CTableDesc* pclDesc) {
    return new CRecordVX(pclDesc->nGetDiskRecordSize(), pclDesc->nGetNumItemPhysicallyInFic(), pclDesc->nGetNumKeys());
}

CRecordGeneric* CTable::xpclNewRecordGeneric(const CTableDesc* pclDesc) {
    return xpclNewRecordGeneric(pclDesc->nGetDiskRecordSize(), pclDesc->nGetNumItemPhysicallyInFic(), 0);
}

CRecordGeneric* CTable::xpclNewRecordGeneric(uint32_t nSize, uint32_t nItems, uint32_t) {
    return new CRecordGeneric(nSize, nItems);
}

CMemo* CTable::xpclNewMemo(const CDataAccess* pclAccess, const CItemDataMemo* pclItem) {
    // The access type is tried first and can settle the choice without a description. These
    // numbers are access types, whereas those of the second switch are data types, so the two
    // lists cannot be merged.
    switch (static_cast<int32_t>(pclAccess->eGetAccessType())) {
    case 12:
    case 17:
    case 18:
    case 19:
    case 20: return xpclNewMemoVX(pclItem);
    default: break;
    }
    const CTableDesc* pclDesc = pclAccess->pclGetTableDesc();
    switch (static_cast<int32_t>(pclDesc ? pclDesc->eGetType() : eDATATYPE::None)) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 18: return xpclNewMemoVX(pclItem);
    default: return nullptr;
    }
}

CMemo* CTable::xpclNewMemoVX(const CItemDataMemo* pclItem) {
    const CItem* pclDesc = pclItem->pclGetItem();
    if (pclDesc->bMemoText_()) return new CMemoVXText;
    // An item that is neither a text nor a binary memo gives null.
    return pclDesc->bMemoBinary_() ? new CMemoVXBinary(pclDesc) : nullptr;
}

// The description's default is a data-file record, whereas the records of a memory or native table must keep a key
// value for every item that they are sorted on.
CRecord* CTable::vxpclNewDefaultRecord() {
    const CCriticalScope clSection(*this);
    // The table's own type is passed so that it prevails over the description's, unless it is
    // Unknown. The unique_ptr frees the record if filling it throws.
    std::unique_ptr<CRecord> pclRecord(xpclNewRecord(m_pclDesc.get(), eGetType()));
    if (!pclRecord) pclRecord.reset(xpclNewRecordGeneric(m_pclDesc.get()));
    if (const CRecordVX* pclDefault = m_pclDesc->pclGetDefaultRecord())
        pclRecord->vxClone(pclDefault, recordclone::All);
    else
        m_pclDesc->xInitDefaultRecord(pclRecord.get());
    return pclRecord.release();
}

bool CTable::xbVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
                       eLOCKTYPE* pePrevious) {
    try {
        xVLitxxx(pclAccess, ppclItem, eDirection, ullOptions, pePrevious);
        return true;
    } catch (const CXException_EOF&) {
        // Only the end of the browse becomes false; other errors still reach the caller.
        return false;
    }
}

void CTable::vxGetMemoData(CDataAccess* pclAccess, const char* pszItem, int64_t, CAny* pclValue) {
    const void* pData = nullptr;
    uint32_t nSize = 0;
    pclAccess->xpclGetItemData(pszItem)->xGetAddress(&pData, &nSize, -1, nullptr);
    pclValue->SetBinary(pData, nSize);
}

void CTable::vxGetBestThumb(CDataAccess*, const char*, int64_t, int32_t, uint32_t, uint32_t, CAny* pclValue) {
    pclValue->SetBinary(nullptr, 0);
}

void CTable::xReopen(CTableAccess* pclAccess, int32_t, eACCESS eAccess, eSHARE) {
    constexpr uint32_t dwReopening = 1;
    // The flush request and the share mode are ignored and the password is null, so a table that
    // depends on them must override this method.
    xVOuvre(pclAccess, eAccess, nullptr, dwReopening);
}

void CTable::vxExecuteSQLCommand(const char*) {
    xThrowError(family::Table, 1, err::OperationUnavailable);
}

void CTable::vxCloseBeforeOpen(CTableAccess*) {
    xThrowError(family::Table, 1, err::OperationUnavailable);
}

void CTable::xUpgrade(CTableAccess*, CTableAccess*, CUpgrade*, IGaugeControl*) {
    xThrowError(family::Table, 3, err::UpgradeUnavailable, vpszGetDBName());
}

int32_t CTable::xnVVersion(CDataAccess*) {
    // No return follows because xThrowError does not come back.
    xThrowError(family::Table, 4, err::VersionUnavailable);
}

bool CTable::xbVTrouve(CTableAccess* pclAccess, const CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    bool bFound = false;
    bool bInBounds = false;
    // ReadRecord makes an inactive current record count as not found when the item is not a key
    // and no evaluation is stored.
    xEvalVTrouve(pclAccess, pclItem, &bFound, &bInBounds, opt::ReadRecord);
    return bFound && bInBounds;
}

void CTable::xEvalVTrouve(CTableAccess* pclAccess, const CItemData* pclItem, bool* pbFound, bool* pbInBounds,
                          uint32_t dwOptions) {
    *pbFound = *pbInBounds = true;
    const CLastItem* pclPosition = pclItem->pclGetLastItem();
    // Without a started browse whose position needs testing, both answers stay true.
    if (!pclPosition || !pclPosition->bNeedTestParseSuccess() || !pclItem->bParsingStarted()) return;

    // Stored results serve only when both exist; with just one, the record is tested again. A
    // search result of true and a filter result of false make xbVTrouve return false.
    if (pclPosition->bSearchEvaluated() && pclPosition->bFilterEvaluated()) {
        *pbFound = pclPosition->bSearchEvaluation();
        *pbInBounds = pclPosition->bFilterEvaluation();
    } else if ((dwOptions & opt::ReadRecord) && !pclItem->pclGetItem()->bIsKey() &&
               !pclAccess->pclGetCurrentRecord()->bIsActive()) {
        *pbFound = *pbInBounds = false;
    } else {
        pclItem->vxTestParseSuccess(pbFound, pbInBounds);
    }
}

bool CTable::vbGetPropPasswordProtected(CDataAccessParameters*, IVM*, CAny*, CXError* pclError) {
    // Unlike the operations that throw, a property reports its failure through pclError and a
    // false result.
    return bSetErrorForKL_And_RetFALSE(pclError, family::Table, 5, err::FilePropertyNotReadable, pszGetName());
}

bool CTable::vbGetPropGenerationNumber(CTableAccess*, int32_t, CAny*, CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Table, 6, err::FilePropertyNotReadable, pszGetName());
}

bool CTable::vbGetPropFile(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    char szName[PathBufferSize];
    CDiskFile::SplitPath(pszGetName(), nullptr, szName, nullptr);
    pclValue->SetText(szName);
    return true;
}

bool CTable::vbGetPropDirectory(CTableAccess*, int32_t, CAny* pclValue, CXError* pclError) {
    return bGetDirectoryProperty(pszGetPath(), pclValue, pclError);
}

bool CTable::vbGetPropReplicationDirectory(CTableAccess*, int32_t, CAny* pclValue, CXError* pclError) {
    // An empty replication path is reported as the full current directory.
    return bGetDirectoryProperty(m_pclDesc->pszGetReplicationPath(), pclValue, pclError);
}

bool CTable::vbGetPropAnalysisGUID(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    pclValue->SetText("");
    return true;
}

bool CTable::vbGetPropTableGUID(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    pclValue->SetText("");
    return true;
}

_eVMODE CTableDisk::xeSetMode(uint32_t, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    const CCriticalScope clSection(*this);
    m_eLockMethod = eMethod;
    // The mode belongs to the table, not to the given context, so every context sees the change.
    // Only the former mode is returned; the former lock method is lost.
    return std::exchange(m_eMode, eMode);
}

CTString CTableDisk::_pzModificationConflict(CTableAccess*, const CRecord* pclOld, const CRecord* pclDisk,
                                             const CRecord* pclCurrent) {
    CTString sItems;
    if (pclDisk->bSameContent(pclOld, true)) return sItems;

    for (uint32_t nItem = 0; nItem < m_pclDesc->nGetNumItems(); ++nItem) {
        const CItem* pclItem = m_pclDesc->pclGetItem(nItem);
        // Composed keys and memos are never named, so an empty result does not prove that the
        // stored record is unchanged.
        if (!pclItem || pclItem->bIsComposedKey() || pclItem->bMemo_()) continue;
        if (m_eType == eDATATYPE::Native && !pclItem->bUpdatable()) continue;
        // Both differences are needed. If 5 was read, 7 is stored and 9 is being written, the item
        // is in conflict; if 7 is being written, or 5 is still stored, it is not.
        if (!pclItem->bHasChanged(pclDisk, pclOld, -1) || !pclItem->bHasChanged(pclDisk, pclCurrent, -1)) continue;
        if (!sItems.bEstVide()) sItems.Add("\r\n");
        sItems.Add(pclItem->pszGetName());
    }
    return sItems;
}

void CTableDisk::_xThrowModif(const char* pszItems, CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclDisk) {
    CXError clError = clMakeError(family::DiskTable, 1, err::ModificationConflict);
    clError.AddInfo(EIT_PATHFIC, pszGetName());
    clError.AddInfo(EIT_ITEMNAME, pszItems ? pszItems : "");
    clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
    // The copies must be taken before pclOld is overwritten, or the access would lose the values
    // that were first read.
    pclAccess->xCopyRecordsOnModificationError(pclOld, pclDisk, pclAccess->pclGetCurrentRecord());
    // With pclOld now equal to the stored record, another attempt finds no conflict unless the
    // record changes again.
    pclOld->vxClone(pclDisk, recordclone::All);
    xThrowError(&clError);
}
