// The frame of the journal files: their names, directories, descriptions, opening and locks.
#include "tables/JournalTable.h"

#include <strings.h>

#include <array>
#include <utility>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/JournalDescs.h"
#include "tables/JournalSaveTable.h"
#include "tables/Table.h"

namespace {

/// English name, then the name under which the journal files hold the item.
constexpr std::array<std::pair<const char*, const char*>, 18> gastItemNames = {{
    {"JNLFile_ID", "ID_FichierJNL"},
    {"Source_File_GUID", "GUID_Fichier_Source"},
    {"JNL_File_GUID", "GUID_Fichier_JNL"},
    {"Source_File_Location", "Emplacement_Fichier_Source"},
    {"Operation_ID", "ID_Operation"},
    {"Record_Number", "Numero_Enregistrement"},
    {"Source_Record_Backup_ID", "ID_Sauvegarde_Enregistrement_Original"},
    {"Modified_Record_Backup_ID", gpszModifiedImageItem},
    {"KLFunction_ID", "ID_FonctionKL"},
    {"WorkStation_Name", "Poste_Nom"},
    {"Workstation_IPAddress", "Poste_AdresseIP"},
    {"VPost_ID", "VPosteID"},
    {"Application", "Application"},
    {"VLogInfoMsg", "VJournalInfoMsg"},
    {"Client_Workstation_Time", "Heure_Poste_Client"},
    {"Replica_ID", "ID_Replica"},
    {"ID_Backup", "ID_Sauvegarde"},
    {"Record_Status", "Etat_Enregistrement"},
}};

// Whole-file commands other than the opening of the data file.
constexpr uint32_t WholeFile49 = 49;
constexpr uint32_t WholeFile71 = 71;
constexpr uint32_t WholeFile191 = 191;
// Reads other than VLit, VLitDernier, VLitPrecedent, VLitPremier and VLitSuivant.
constexpr uint32_t Read12 = 12;
// Being constexpr, it can serve as a case label in bReadRecord, where a value equal to another
// label would not compile.
constexpr uint32_t Read52 = 52;

}  // namespace

CJournalTableE::~CJournalTableE() = default;

CJournalTable::CJournalTable() = default;

CJournalTable::~CJournalTable() = default;

// The order matters: the table name goes into both the path and the description, and the access
// needs all three. The initialised flag is set last, so a step that throws leaves it false.
void CJournalTable::vxInit(CTableAccess* pclSource, eCREATE eCreate) {
    m_pclSource = pclSource;
    m_pclContext = pclSource->pclGetContext();
    _vxInitJnlTableName();
    m_sFullPath = _vpszGetFullName();
    _vxInitTableDesc();
    _xInitTableAccess(eCreate);
    m_bInitialised = true;
}

void CJournalTable::_xInitTableAccess(eCREATE eCreate) {
    _xOpenFile(m_sFullPath.pszGet(), _vpszGetPassword(), eCreate);
}

void CJournalTable::_vxInitTableDesc() {
    _xGenerateTableDesc();
}

// The derived class's items go in through _vxCompleteTableDesc before the finishing step, which
// therefore works on a complete item list.
void CJournalTable::_xGenerateTableDesc() {
    m_pclDesc = MakeRef<CTableDesc>();
    _vxCompleteTableDesc();
    xFinishJournalDescription(*m_pclDesc);
}

void CJournalTable::_vxCompleteTableDesc() {
    m_pclDesc->xInitDefaultDescription(m_sTableName.pszGet());
    _vxAddItems();
}

// The directory has to be resolved first, because _pszSetFullPath joins whatever m_sDirectory then
// holds with the table name.
const char* CJournalTable::_vpszGetFullName() {
    const CTableDesc* pclDesc = m_pclSource->pclGetTable()->pclGetTableDesc();
    _xpszSetDirectory(m_pclSource->pclGetDataAccessParameters()->pszGetPathOP(), pclDesc->pszGetOperationTablePath());
    return _pszSetFullPath();
}

const char* CJournalTable::_pszSetFullPath() {
    m_sFullPath = sJournalFilePath(m_sDirectory.pszGet(), m_sTableName.pszGet());
    return m_sFullPath.pszGet();
}

// For example "/data/Client.fic" gives "ClientJNL". A null path is taken as an empty one, which
// leaves the suffix alone.
CTString gxInitSaveTableName(const char* pszDataFile) {
    char szName[PathBufferSize];
    CDiskFile::SplitPath(pszDataFile ? pszDataFile : "", nullptr, szName, nullptr);
    return CTString(szName) + gpszJournalSuffix;
}

CTString sJournalFilePath(const char* pszDirectory, const char* pszName) {
    // Named as the engine names every data file, without case or accents.
    char szName[PathBufferSize];
    STR_nMapStringEx(strmode::IgnoreCaseAndAccents, szName, sizeof szName, pszName, -1, false);
    char szPath[PathBufferSize];
    CDiskFile::MakePath(szPath, pszDirectory, szName, nullptr);
    return CTString(szPath);
}

// The result points into m_sDirectory, so it holds only until that member is next assigned.
const char* CJournalTable::_xpszSetDirectory(const char* pszChosen, const char* pszDescribed) {
    const CTable* pclTable = m_pclSource->pclGetTable();
    const CTableDesc* pclDesc = pclTable->pclGetTableDesc();
    char szDirectory[PathBufferSize];
    if (!bIsEmptyName(pszChosen))
        VXMISC_ChangeWhithSubstDir(pszChosen, pclTable->pszGetPath(), szDirectory);
    else
        m_pclSource->pclGetTableManager()->GetSubstDirectory(nullptr, pszDescribed, pclDesc->pszGetSubstDirectory(),
                                                             szDirectory);
    // Separators are made uniform before the path is tested for being relative and joined.
    CDiskFile::pszBackSlash2Slash(szDirectory);

    // Relative to the data file, not to the process.
    char szFull[PathBufferSize];
    // With a data file in "/srv/data", a directory "journal" becomes "/srv/data/journal", whatever
    // the current directory of the process is.
    if (CDiskFile::bIsRelativeFileName(szDirectory)) {
        char szJoined[PathBufferSize];
        CDiskFile::MakePath(szJoined, pclTable->pszGetPath(), szDirectory, nullptr);
        // A length of zero is a failed resolution, and one that reaches the buffer size is a path
        // that does not fit. Both are refused, so that no cut path is used to create a directory.
        if (const uint32_t nLength = CDiskFile::GetFullPathName(szJoined, sizeof szFull, szFull);
            nLength == 0 || nLength >= sizeof szFull)
            throw clMakeInternalError(family::JournalFile, 4);
    } else {
        STR_nCopy(szFull, sizeof szFull, szDirectory);
    }
    // Creation is tried only when the directory is missing. A failure throws the same internal
    // error as a path that cannot be resolved.
    if (!CDiskFile::bIsADirectory(szFull) && !CDiskFile::bCreateDirectory(szFull))
        throw clMakeInternalError(family::JournalFile, 4);
    // Kept only once the directory exists: after a throw, m_sDirectory still has its former value.
    m_sDirectory = szFull;
    return m_sDirectory.pszGet();
}

void CJournalTable::_vxInitTableAccess(const char* pszPath, const char* pszPassword) {
    CTableDesc* pclDesc = m_pclDesc.get();
    pclDesc->AddRef();
    // The manager receives the address of pclDesc and may put another description there. The
    // lambda captures the pointer by reference, so it releases whichever description is there at
    // the end, after the last line has taken the member's own reference.
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    // Asked for with no access rights: this only obtains the access object, and _xOpenFile then
    // creates or opens the file for reading and writing.
    CDataAccess* pclAccess = m_pclSource->pclGetTableManager()->xpclGetNewDataAccess(
        &pclDesc, pszPath, pszPassword, eACCESS::None, eDATAACCESSTYPE::JournalTable);
    m_pclAccess = CRef<CTableAccess>::Share(static_cast<CTableAccess*>(pclAccess));
    // The manager may have given the table's own description.
    m_pclDesc = CRef<CTableDesc>::Share(pclDesc);
}

// Any value other than CreateAlways keeps an existing file and its records.
void CJournalTable::_xOpenFile(const char* pszPath, const char* pszPassword, eCREATE eCreate) {
    _vxInitTableAccess(pszPath, pszPassword);
    if (eCreate == eCREATE::CreateAlways)
        m_pclAccess->xVCreation(eACCESS::ReadWrite, pszPassword, 0);
    else
        m_pclAccess->xVCreationSiInexistant(eACCESS::ReadWrite, pszPassword, 0);
}

// Needs the access that vxInit obtained. The records are lost, while the access and the
// description stay the same objects.
void CJournalTable::xJnlRecree() {
    m_pclAccess->xVCreation(eACCESS::ReadWrite, _vpszGetPassword(), 0);
}

// Does nothing before the first opening. The access is closed but still held, so pclGetAccess does
// not go back to null.
void CJournalTable::xCloseFile() {
    if (m_pclAccess) m_pclAccess->xVFerme(true);
}

void CJournalTable::xLockJNL() {
    m_pclAccess->xeVBloqueFichier(eLOCKTYPE::Write);
    // Set after the call, so a lock that throws is not reported as held.
    m_bLocked = true;
}

void CJournalTable::xUnLockJNL() {
    m_bLocked = false;
    m_pclAccess->xeVBloqueFichier(eLOCKTYPE::NoLock);
}

void CJournalTable::_xCheckJnlTableDesc(const char* pszName, const CTableDesc* pclDesc) {
    if (!pclDesc || !pclDesc->bGetLogFile()) xThrowError(family::JournalFile, 1, err::NotAJournal, pszName);
}

// Gives 0 when the table has no automatic identifier or when its item is shorter than four bytes.
int64_t CJournalTable::_xllGetIdAutoValue(CTableAccess* pclAccess, const CRecord* pclRecord) {
    const CItemData* pclIdAuto = pclAccess->pclGetIdAutoItem();
    if (!pclIdAuto) return 0;
    const void* pValue = nullptr;
    uint32_t nSize = 0;
    pclIdAuto->xGetAddress(&pValue, &nSize, 0,
                           const_cast<CRecord*>(pclRecord ? pclRecord : pclAccess->pclGetCurrentRecord()));
    // The width of the item chooses the read: eight bytes or more as a 64-bit number, four to
    // seven as a signed 32-bit one. The bytes 2A 00 00 00 give 42.
    if (nSize >= sizeof(int64_t)) return LoadLE<int64_t>(pValue);
    if (nSize >= sizeof(int32_t)) return LoadLE<int32_t>(pValue);
    return 0;
}

const char* CJournalTable::pszGetFrenchItemName(const char* pszEnglish) {
    if (!pszEnglish) return nullptr;
    // Case is ignored, so "KLFunction_Id" finds the "KLFunction_ID" entry and gives
    // "ID_FonctionKL". "Server_Time" has no entry and gives null.
    for (const auto& [pszName, pszFrench] : gastItemNames)
        if (strcasecmp(pszName, pszEnglish) == 0) return pszFrench;
    return nullptr;
}

bool CJournalSaveTable::bCreateNewRecord(uint32_t nCommand) {
    return nCommand == vxfunction::Add;
}

bool CJournalSaveTable::bModifyRecord(uint32_t nCommand) {
    return nCommand == vxfunction::Write || nCommand == vxfunction::Modify;
}

// The replay in CJournalSrcRestore handles these two commands apart: it writes the image back
// first, then deletes or crosses the record.
bool CJournalSaveTable::bDeleteRecord(uint32_t nCommand) {
    return nCommand == vxfunction::Cross || nCommand == vxfunction::Delete;
}

bool CJournalSaveTable::bSuperFunction(uint32_t nCommand) {
    return nCommand == vxfunction::Open || nCommand == WholeFile49 || nCommand == WholeFile71 ||
           nCommand == WholeFile191;
}

bool CJournalSaveTable::bReadRecord(uint32_t nCommand) {
    switch (nCommand) {
    case vxfunction::Read:
    case vxfunction::ReadLast:
    case vxfunction::ReadPrevious:
    case vxfunction::ReadFirst:
    case Read12:
    case vxfunction::ReadNext:
    case Read52: return true;
    default: return false;
    }
}

// Opening the data file counts as a write action here, since bSuperFunction accepts it. A command
// outside the four groups gives false.
bool CJournalSaveTable::bWriteAction(uint32_t nCommand) {
    return bCreateNewRecord(nCommand) || bModifyRecord(nCommand) || bDeleteRecord(nCommand) || bSuperFunction(nCommand);
}
