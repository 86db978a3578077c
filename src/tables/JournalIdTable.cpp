// The two files that every journal of a directory shares: the numbers of the data files, and the operations.
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/NetFile.h"
#include "base/RZGUID.h"
#include "host/ItemTypes.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/JournalDescs.h"
#include "tables/JournalTable.h"
#include "tables/Table.h"
#include "values/Any.h"
#include "values/TypeCodes.h"

namespace {

// A record of the identification file joins the last three of these: the GUID of a data file, the
// GUID of its backup file and the place of the data file. The first is the item of an operation
// record that points back to such a record.
constexpr const char* gpszFileId = "ID_FichierJNL";
constexpr const char* gpszSourceGUID = "GUID_Fichier_Source";
constexpr const char* gpszBackupGUID = "GUID_Fichier_JNL";
constexpr const char* gpszLocation = "Emplacement_Fichier_Source";

/// Reads the record that is found, without locking it.
constexpr uint32_t FoundNoLock = opt::ReadRecord | opt::LockNo;

CTString sGUIDText(const CRZGUID& clGUID) {
    CTString sText;
    clGUID.GUIDVersChaine(&sText);
    return sText;
}

CTString sItemText(CTableAccess* pclAccess, const char* pszItem) {
    CTString sText;
    pclAccess->xpclGetItemData(pszItem)->xGetStringValue(&sText, nullptr);
    return sText;
}

}  // namespace

// Fills one item of the record being prepared; nothing reaches the file before the caller's
// xVAjoute. A null text is stored as an empty one.
void xSetJournalText(CTableAccess* pclAccess, const char* pszItem, const char* pszText) {
    CItemData* pclItem = pclAccess->xpclGetItemData(pszItem);
    // Cut to the item, which the layout fixes.
    const CTString sText(pszText ? pszText : "", static_cast<int32_t>(pclItem->pclGetItem()->nGetItemSize()));
    CAny clValue;
    clValue.SetText(sText.pszGet());
    pclItem->xSetValue(&clValue, 0);
}

// Callers cast their signed identifiers and record numbers to the unsigned type, which keeps the
// 64 bits as they are.
void xSetJournalNumber(CTableAccess* pclAccess, const char* pszItem, uint64_t qwValue) {
    CAny clValue;
    clValue.SetUI8(qwValue);
    pclAccess->xpclGetItemData(pszItem)->xSetValue(&clValue, 0);
}

namespace {

constexpr auto xSetText = xSetJournalText;
constexpr auto xSetNumber = xSetJournalNumber;

/// Where the data file of a table is.
CTString sLocationOf(const CTable* pclTable) {
    // With the name "data/client", both "fic" and ".fic" as extension give "data/client.fic"; a
    // null or empty extension leaves the name alone.
    CTString sPath(pclTable->pszGetName());
    const char* pszExtension = pclTable->pclGetTableDesc()->pszGetExtension();
    if (pszExtension && *pszExtension) {
        if (*pszExtension != '.') sPath += ".";
        sPath += pszExtension;
    }
    return sPath;
}

CTString sNameWithoutDirectory(const CTable* pclTable) {
    char szName[PathBufferSize];
    CDiskFile::SplitPath(pclTable->pszGetName(), nullptr, szName, nullptr);
    return CTString(szName);
}

}  // namespace

// ---- Identifications

void CJournalIdTable::_vxInitJnlTableName() {
    m_sTableName = gpszJournalIdentification;
    m_sFileName = gpszJournalIdentification;
}

void CJournalIdTable::_vxAddItems() {
    xAddJournalIdentificationItems(*m_pclDesc);
}

const char* CJournalIdTable::_vpszGetPassword() {
    return m_pclSource->pclGetTableManager()->pszGetPwdJnlIdentification();
}

// Works on the current record of the identification file, so a search must have found one first.
// The source name serves only the error message.
bool CJournalIdTable::_xbSameLocation(const char* pszLocation, const char* pszSourceName) {
    const CItemData* pclItem = m_pclAccess->xpclGetItemData(gpszLocation);
    if (pclItem->pclGetItem()->eGetAnalysisType() != eVXTYPES::Text)
        xThrowError(family::JournalIdentification, 1, err::JournalLocationNotText, pszSourceName);
    return CNetFile::xbSameFileNameUNC(sItemText(m_pclAccess.get(), gpszLocation).pszGet(), pszLocation);
}

void CJournalIdTable::_xAddTable(const char* pszSourceGUID, const char* pszBackupGUID, const char* pszLocation) {
    // The searches before this call may have left another record's values in the items, and
    // clearing them keeps these out of the new record.
    m_pclAccess->xVRAZ("*", 0, nullptr);
    xSetText(m_pclAccess.get(), gpszSourceGUID, pszSourceGUID);
    xSetText(m_pclAccess.get(), gpszBackupGUID, pszBackupGUID);
    xSetText(m_pclAccess.get(), gpszLocation, pszLocation);
    m_pclAccess->xVAjoute(opt::Default);
}

// A number stands for a data file, its backup file and its place together. When the GUIDs match
// but the place differs, as for a copied file, a new record is added, so that the copy gets its
// own number.
int64_t CJournalIdTable::xllGetSaveTableId(CTable* pclSource, CTable* pclBackup) {
    const CTString sSourceGUID = sGUIDText(pclSource->pstGetGUID());
    // Without a backup file the GUID is a default-constructed one, and its text marks such records
    // for the search further down.
    const CTString sBackupGUID = sGUIDText(pclBackup ? pclBackup->pstGetGUID() : CRZGUID());
    const CTString sLocation = sLocationOf(pclSource);
    const CTString sSourceName = sNameWithoutDirectory(pclSource);

    // Reads the identifier of the current record, so it is valid only right after a search that
    // found something or after an addition.
    const auto xAnswer = [&] { return _xllGetIdAutoValue(m_pclAccess.get()); };
    const auto xAdd = [&] {
        _xAddTable(sSourceGUID.pszGet(), sBackupGUID.pszGet(), sLocation.pszGet());
        return xAnswer();
    };

    CAny clValue;
    if (pclBackup) {
        clValue.SetText(sBackupGUID.pszGet());
        m_pclAccess->xVRecherche(gpszBackupGUID, &clValue, FoundNoLock);
        if (!m_pclAccess->bGetVTrouve()) return xAdd();
        // A backup file belongs to one data file: finding its GUID beside another source GUID is
        // an error, not a reason to add a record.
        if (sItemText(m_pclAccess.get(), gpszSourceGUID) != sSourceGUID)
            xThrowError(family::JournalIdentification, 3, err::JournalOfAnotherFile, pclSource->pszGetName(),
                        pclBackup->pszGetName());
        return _xbSameLocation(sLocation.pszGet(), sSourceName.pszGet()) ? xAnswer() : xAdd();
    }

    const CTString sNoBackup = sGUIDText(CRZGUID());
    clValue.SetText(sSourceGUID.pszGet());
    // Several records can carry the same source GUID, so the loop steps back through them along
    // that item until bGetVTrouve turns false.
    for (m_pclAccess->xVRecherche(gpszSourceGUID, &clValue, FoundNoLock); m_pclAccess->bGetVTrouve();
         m_pclAccess->xVLitxxx(gpszSourceGUID, ePARSEDIRECTION::Previous, 1, FoundNoLock)) {
        // Records made while the data file had a backup file are passed over, because their number
        // stands for that pair.
        if (sItemText(m_pclAccess.get(), gpszBackupGUID) != sNoBackup) continue;
        return _xbSameLocation(sLocation.pszGet(), sSourceName.pszGet()) ? xAnswer() : xAdd();
    }
    return xAdd();
}

// ---- Operations

void CJournalOpTable::_vxInitJnlTableName() {
    m_sTableName = gpszJournalOperation;
    m_sFileName = gpszJournalOperation;
}

void CJournalOpTable::_vxAddItems() {
    xAddJournalOperationItems(*m_pclDesc);
}

const char* CJournalOpTable::_vpszGetPassword() {
    return m_pclSource->pclGetTableManager()->pszGetPwdJnlOperation();
}

// Expects the lock that CJournalSaveTable::xLockJournal takes on this file. The two image
// identifiers come from the backup file and are 0 where there is no such image: a creation has no
// original, a deletion no modified one.
void CJournalOpTable::xJournal(int64_t llFile, const COpInfo* pstInfo, int64_t llOriginal, int64_t llModified) {
    CTableAccess* pclAccess = m_pclAccess.get();
    pclAccess->xVRAZ("*", 0, nullptr);
    // The number of the data file has two bytes here.
    xSetNumber(pclAccess, gpszFileId, static_cast<uint64_t>(llFile) & 0xFFFF);
    xSetNumber(pclAccess, "Numero_Enregistrement", static_cast<uint64_t>(pstInfo->llRecord));
    xSetNumber(pclAccess, "ID_Sauvegarde_Enregistrement_Original", static_cast<uint64_t>(llOriginal));
    xSetNumber(pclAccess, gpszModifiedImageItem, static_cast<uint64_t>(llModified));
    xSetNumber(pclAccess, "ID_FonctionKL", pstInfo->nCommand);
    xSetText(pclAccess, "Poste_Nom", pstInfo->pszStation);
    xSetNumber(pclAccess, "Poste_AdresseIP", pstInfo->qwStationAddress);
    xSetText(pclAccess, "Application", pstInfo->pszApplication);
    xSetText(pclAccess, "VPosteID", pstInfo->pszStationId);
    xSetText(pclAccess, "VJournalInfoMsg", pstInfo->pszComment);
    // The time comes from the same COpInfo as the images of the command, so an operation and its
    // images carry the same time.
    CAny clTime;
    clTime.Set(type::DateTime, &pstInfo->clClientTime);
    pclAccess->xpclGetItemData("Heure_Poste_Client")->xSetValue(&clTime, 0);
    pclAccess->xVAjoute(opt::Default);
}
