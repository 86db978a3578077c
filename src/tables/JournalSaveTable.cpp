// The journal writer of an access: the images of the records, and one operation record per command.
#include "tables/JournalSaveTable.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/NetFile.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/WinProcess.h"
#include "base/XTime.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/Finally.h"
#include "tables/JournalDescs.h"
#include "tables/Table.h"
#include "values/Any.h"
#include "values/TypeCodes.h"

namespace {

// Identifies the data record that an image belongs to; one record can have many images, so it is
// no unique key of the backup file.
constexpr const char* gpszRecordNumber = "Numero_Enregistrement";

// The bits of a call's options that name the journal files to create anew.
constexpr uint32_t RecreateOperations = 0x1;
constexpr uint32_t RecreateIdentifications = 0x2;
// The bits combine: 0x5 renews the operations and the backup file and leaves the identifications.
constexpr uint32_t RecreateBackup = 0x4;

/// Station names keep their last characters, which tell machines of one network apart.
constexpr uint32_t StationNameLength = 12;
constexpr uint32_t HeaderBytes = 8;

constexpr uint32_t FoundNoLock = opt::ReadRecord | opt::LockNo;

// With options 0x4, the backup bit gives CreateAlways, while the operation bit gives the mode
// passed as the last argument.
eCREATE eModeFor(uint32_t dwOptions, uint32_t dwBit, eCREATE eOtherwise) {
    return (dwOptions & dwBit) ? eCREATE::CreateAlways : eOtherwise;
}

CTString sFileNameOnly(const char* pszPath) {
    char szName[PathBufferSize];
    CDiskFile::SplitPath(pszPath ? pszPath : "", nullptr, szName, nullptr);
    return CTString(szName);
}

/// "192.168.1.5" reads as 192168001005; 0 for anything but four parts of at most three digits.
uint64_t qwAddressDigits(const char* pszAddress) {
    uint64_t qwValue = 0;
    int nParts = 0;
    for (const char* psz = pszAddress; psz && *psz; ++nParts) {
        // A part must start with a digit, since strtoul would also take leading blanks or a sign.
        // A fifth part is refused here too.
        if (nParts == 4 || !std::isdigit(static_cast<unsigned char>(*psz))) return 0;
        char* pszEnd = nullptr;
        const unsigned long nPart = std::strtoul(psz, &pszEnd, 10);
        // The length is tested beside the value because "0001" is small enough but has four
        // digits.
        if (nPart > 999 || pszEnd - psz > 3) return 0;
        qwValue = qwValue * 1000 + nPart;
        psz = *pszEnd == '.' ? pszEnd + 1 : pszEnd;
        if (*pszEnd && *pszEnd != '.') return 0;
    }
    // A null or empty address, or a short one such as "10.0", ends here with fewer than four parts
    // and gives 0.
    return nParts == 4 ? qwValue : 0;
}

}  // namespace

// Both helpers exist from the start, but vxInit opens them only when the data file records
// operations.
CJournalSaveTable::CJournalSaveTable()
    : m_pclOperations(std::make_unique<CJournalOpTable>()), m_pclIdentifications(std::make_unique<CJournalIdTable>()) {}

CJournalSaveTable::~CJournalSaveTable() = default;

// ---- Opening

void CJournalSaveTable::vxInit(CTableAccess* pclSource, eCREATE eCreate, uint32_t dwJournals) {
    m_pclSource = pclSource;
    m_pclContext = pclSource->pclGetContext();
    CTable* pclTable = pclSource->pclGetTable();
    const CTableDesc* pclDesc = pclTable->pclGetTableDesc();
    // The bits of the method switch things off, so a method of 0 journals both images and
    // operations.
    const uint32_t dwMethod = pclDesc->dwLogMethod();
    m_bImages = !(dwMethod & logmethod::NoRecordImages);
    m_bOperations = !(dwMethod & logmethod::NoOperationRecords);

    // Answers null for a path that is already set, so that only the missing ones receive a
    // default.
    const auto pszDefault = [](const char* pszPath, const char* pszDefault) {
        return bIsEmptyName(pszPath) ? pszDefault : nullptr;
    };
    // A missing operation path takes the table manager's path first, and the current directory
    // only when that is empty too.
    const char* pszOperationDefault = pclSource->pclGetTableManager()->pszGetPathJnlOperation();
    pclTable->vxChangeLogOperationPath(
        pclSource, pszDefault(pclDesc->pszGetSaveTablePath(), "."),
        pszDefault(pclDesc->pszGetOperationTablePath(), bIsEmptyName(pszOperationDefault) ? "." : pszOperationDefault),
        pclDesc->pszGetLogBackupPath());

    if (m_bImages) {
        // The description is fetched again after the path change rather than trusting the earlier
        // pointer.
        pclDesc = pclTable->pclGetTableDesc();
        // One journaled item is enough to stop the search. With none, images are still added, but
        // hold only the record number, the header and the origin of the command.
        for (uint32_t i = 0; i < pclDesc->nGetNumItems() && !m_bItemsJournaled; ++i)
            m_bItemsJournaled = pclDesc->pclGetItem(i)->bGetLog();
        CJournalTable::vxInit(pclSource, eModeFor(dwJournals, RecreateBackup, eCreate));
        _xCheckBackupFile();
    }
    // Comes after the backup file is opened, because the identification lookup needs that file's
    // GUID.
    if (m_bOperations) {
        // These files are shared by other journals, so eCreate does not apply to them: creating
        // one data file must not empty the operations of the others. Only the caller's explicit
        // bits do that.
        m_pclOperations->vxInit(pclSource, eModeFor(dwJournals, RecreateOperations, eCREATE::OpenAlways));
        m_pclIdentifications->vxInit(pclSource, eModeFor(dwJournals, RecreateIdentifications, eCREATE::OpenAlways));
        m_llSaveTableId =
            m_pclIdentifications->xllGetSaveTableId(pclTable, m_bImages ? m_pclAccess->pclGetTable() : nullptr);
    }
    _xInitExtraInfo();
    // Set last, so that an opening that throws does not leave the object marked as ready.
    m_bInitialised = true;
}

void CJournalSaveTable::_xCheckBackupFile() {
    const CTableDesc* pclData = m_pclSource->pclGetTable()->pclGetTableDesc();
    const CTableDesc* pclBackup = m_pclAccess->pclGetTable()->pclGetTableDesc();
    // The backup file carries the description of the data file it was made for, and this is
    // compared with the present one. A backup file without it is refused as well.
    const CTableDesc* pclRecorded = pclBackup->pclGetSourceTableDesc();
    if (!pclRecorded || !pclRecorded->bHasSameDescriptionAs(pclData))
        xThrowError(family::Journaling, 3, err::JournalStructureDiffers, m_pclAccess->pszGetName(),
                    m_pclSource->pszGetName());
    // The file's own identifier is made anew with each file: the identifier of its description is the one they share.
    if (strcasecmp(pclBackup->pszGetTableGUID(), pclData->pszGetTableGUID()) != 0)
        xThrowError(family::Journaling, 4, err::JournalOfAnotherFile, m_pclAccess->pszGetName(),
                    m_pclSource->pszGetName());
}

void CJournalSaveTable::_vxInitJnlTableName() {
    const CTableDesc* pclDesc = m_pclSource->pclGetTable()->pclGetTableDesc();
    m_sTableName = gxInitSaveTableName(pclDesc->pszGetPhysicalName());
    m_sFileName = CTString(m_pclSource->pszGetName()) + gpszJournalSuffix;
}

void CJournalSaveTable::_vxCompleteTableDesc() {
    xDescribeJournalBackup(*m_pclDesc, m_pclSource->pclGetTable()->pclGetTableDesc(), m_pclSource->pszGetName());
}

// The directory must be settled before the full path is built from it. Both the access's own
// journal path and the one in the description are handed over.
const char* CJournalSaveTable::_vpszGetFullName() {
    const CTableDesc* pclDesc = m_pclSource->pclGetTable()->pclGetTableDesc();
    _xpszSetDirectory(m_pclSource->pclGetDataAccessParameters()->pszGetPathJNL(), pclDesc->pszGetSaveTablePath());
    return _pszSetFullPath();
}

// The images hold the data file's contents, so they are opened with the data file's password; the
// shared files take theirs from the table manager.
const char* CJournalSaveTable::_vpszGetPassword() {
    return m_pclSource->pzGetPassword();
}

void CJournalSaveTable::_xInitExtraInfo() {
    CNetFile clHost;
    CTString sHost;
    uint64_t qwAddress = 0;
    // The name is read first, so a failure on the address alone still keeps the name and leaves
    // the address at 0.
    try {
        sHost = clHost.xpszGetHostName();
        qwAddress = qwAddressDigits(clHost.xpszGetHostIP());
    } catch (const CXError&) {
        // A station without a name journals without one.
    }
    sHost.SansEspace();
    const auto nLength = static_cast<uint32_t>(sHost.nTaille());
    // "ACCOUNTING-PC07" has 15 characters and becomes "OUNTING-PC07"; a name of 12 or fewer stays
    // whole.
    m_sStation = nLength > StationNameLength ? CTString(sHost.pszGet() + nLength - StationNameLength) : sHost;
    m_qwStationAddress = qwAddress;

    char szProgram[PathBufferSize] = {};
    // If the call fails, the application name stays empty and journaling goes on.
    if (GetModuleFileName(nullptr, szProgram, sizeof szProgram)) m_sApplication = sFileNameOnly(szProgram);
}

// Bits for a journal that this data file does not keep are ignored, since its table was never
// opened.
void CJournalSaveTable::xJournalRecree(uint32_t dwJournals) {
    if (m_bImages && (dwJournals & RecreateBackup)) xJnlRecree();
    if (!m_bOperations) return;
    if (dwJournals & RecreateOperations) m_pclOperations->xJnlRecree();
    if (dwJournals & RecreateIdentifications) m_pclIdentifications->xJnlRecree();
}

// ---- One command

void CJournalSaveTable::xLockJournal(uint32_t nCommand, int64_t) {
    m_nCommand = nCommand;
    // An image left by an earlier command must not be taken for the new image of this one.
    m_pclNewRecord.Reset();
    // A command on the whole file saves no images, so the backup file stays unlocked for it.
    const bool bImages = m_bImages && !bSuperFunction(nCommand);
    if (bImages) xLockJNL();
    // If locking the operations throws, the backup lock is given back, and the caller is left with
    // neither.
    const ScopeFail clUnlock([&] {
        if (bImages) xUnLockJNL();
    });
    if (m_bOperations) m_pclOperations->xLockJNL();
}

// Goes by the locks really held and not by the command, so it also fits a command that locked only
// one file.
void CJournalSaveTable::xUnLockJournal(uint32_t, int64_t) {
    m_pclNewRecord.Reset();
    // Both are released, whatever the first does.
    const CFinally clOperations([&] {
        if (m_pclOperations->bLocked()) m_pclOperations->xUnLockJNL();
    });
    if (bLocked()) xUnLockJNL();
}

// The reference keeps the record alive until xJournal or xUnLockJournal drops it.
void CJournalSaveTable::xSaveNewRecord(CRecord* pclRecord) {
    m_pclNewRecord = CRef<CRecord>::Share(pclRecord);
}

// The texts are borrowed from this object, the context and the access parameters, not copied, so
// the structure must not outlive the command.
void CJournalSaveTable::_InitOperationInfo(COpInfo* pstInfo, uint32_t nCommand, int64_t llRecord) const {
    pstInfo->llRecord = llRecord;
    pstInfo->nCommand = nCommand;
    pstInfo->pszStation = m_sStation.pszGet();
    pstInfo->qwStationAddress = m_qwStationAddress;
    pstInfo->pszApplication = m_sApplication.pszGet();
    const char* pszStationId = m_pclContext ? m_pclContext->pszGetVPoste() : nullptr;
    pstInfo->pszStationId = pszStationId ? pszStationId : "";
    const char* pszComment = m_pclSource->pclGetDataAccessParameters()->pszGetJournalInfo();
    pstInfo->pszComment = pszComment ? pszComment : "";
    SYSTEMTIME stNow;
    CXTime::nGetCurrentTime(&stNow);
    pstInfo->clClientTime.InitDate(&stNow);
}

void CJournalSaveTable::xJournal(uint32_t nCommand, int64_t llRecord) {
    // The kept image is dropped on every way out, exceptions included.
    const ScopeExit clDrop([&] { m_pclNewRecord.Reset(); });
    COpInfo stInfo;
    _InitOperationInfo(&stInfo, nCommand, llRecord);

    int64_t llOriginal = 0;
    int64_t llModified = 0;
    if (m_bImages && !bSuperFunction(nCommand)) {
        // Without a record kept by xSaveNewRecord, the current record of the access serves as the
        // new image.
        CRecord* pclNew = m_pclNewRecord ? m_pclNewRecord.get() : m_pclSource->pclGetCurrentRecord();
        CRecord* pclOnDisk = m_pclSource->pclGetFileRecord();
        if (bCreateNewRecord(nCommand)) {
            llModified = _xllSaveRecord(pclNew, stInfo, nCommand);
        } else if (bModifyRecord(nCommand)) {
            // The image before the change is marked as a read, so that only the new image carries
            // the modifying command. If the two images get identifiers 41 and 42, the operation
            // record links 41 as original and 42 as modified.
            llOriginal = _xllSaveRecord(pclOnDisk, stInfo, vxfunction::Read);
            llModified = _xllSaveRecord(pclNew, stInfo, nCommand);
        } else if (bDeleteRecord(nCommand)) {
            // A deletion has no second image, so the one before it carries the command itself.
            llOriginal = _xllSaveRecord(pclOnDisk, stInfo, nCommand);
        } else {
            // Other commands change nothing, so original and modified are one image: one already
            // in the backup file for this record number if the search finds it, otherwise a new
            // one.
            CAny clRecord;
            clRecord.SetI8(llRecord);
            m_pclAccess->xVRecherche(gpszRecordNumber, &clRecord, FoundNoLock);
            if (m_pclAccess->bGetVTrouve())
                llOriginal = llModified = m_pclAccess->llVNumEnr();
            else
                llOriginal = llModified = _xllSaveRecord(m_pclSource->pclGetCurrentRecord(), stInfo, nCommand);
        }
    }
    // Written last, because it needs the identifiers of the images just added.
    if (m_bOperations) m_pclOperations->xJournal(m_llSaveTableId, &stInfo, llOriginal, llModified);
}

// ---- Images

int64_t CJournalSaveTable::_xllSaveRecord(CRecord* pclRecord, const COpInfo& stInfo, uint32_t nCommand) {
    _xAddRecord(pclRecord, stInfo, nCommand);
    return _xllGetIdAutoValue(m_pclAccess.get());
}

void CJournalSaveTable::_xAddRecord(CRecord* pclRecord, const COpInfo& stInfo, uint32_t nCommand) {
    // Journaled memos are read into the record first, so that the copy below finds their contents.
    if (m_bItemsJournaled)
        for (CItemData* pclItem : m_pclSource->clGetItemDatas())
            if (pclItem->bMemo_() && pclItem->bJournal()) pclItem->vxpGetValue(pclRecord, 0);

    CTableAccess* pclBackup = m_pclAccess.get();
    pclBackup->xVRAZ("*", 0, nullptr);
    // The place that a write past the end fills held no record: its image before the change has no values, and is
    // saved so in a backup file without null values too.
    if (m_bItemsJournaled)
        pclBackup->xCopyRecordItems(m_pclSource, pclRecord, nullptr, nullptr,
                                    copyopt::ResetFirst | copyopt::AutoId | copyopt::AcceptNull);

    // A record that has no number of its own yet takes the one given with the command: 0 in the
    // record and 57 in the command store 57.
    const int64_t llNumber = pclRecord->llGetRecNum() > 0 ? pclRecord->llGetRecNum() : stInfo.llRecord;
    xSetJournalNumber(pclBackup, gpszRecordNumber, static_cast<uint64_t>(llNumber));
    const void* pHeader = nullptr;
    uint32_t nHeader = 0;
    pclRecord->vGetHeader(&pHeader, &nHeader);
    // Starts at zero so that a header shorter than eight bytes leaves no stray bits: the bytes 01
    // 00 02 give 131073. A longer header is cut to eight.
    uint8_t abyHeader[HeaderBytes] = {};
    if (pHeader) std::memcpy(abyHeader, pHeader, std::min(nHeader, HeaderBytes));
    xSetJournalNumber(pclBackup, "Etat_Enregistrement", LoadLE<uint64_t>(abyHeader));
    // This is the parameter and not stInfo.nCommand, since the two differ for the image before a
    // modification.
    xSetJournalNumber(pclBackup, "ID_FonctionKL", nCommand);
    xSetJournalText(pclBackup, "Poste_Nom", stInfo.pszStation);
    xSetJournalNumber(pclBackup, "Poste_AdresseIP", stInfo.qwStationAddress);
    xSetJournalText(pclBackup, "Application", stInfo.pszApplication);
    xSetJournalText(pclBackup, "VPosteID", stInfo.pszStationId);
    xSetJournalText(pclBackup, "VJournalInfoMsg", stInfo.pszComment);
    CAny clTime;
    clTime.Set(type::DateTime, &stInfo.clClientTime);
    pclBackup->xpclGetItemData("Heure_Poste_Client")->xSetValue(&clTime, 0);
    pclBackup->xVAjoute(opt::AffectBrowse);
}
