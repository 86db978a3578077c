// The item names of the journal files and the kinds of journaled command.
#include "tables/JournalTable.h"

#include <strings.h>

#include <array>
#include <utility>

#include "host/VXTransaction.h"
#include "tables/JournalSaveTable.h"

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
    // The last character is the engine's 8-bit e acute: journals are read by other programs.
    {"Modified_Record_Backup_ID", "ID_Sauvegarde_Enregistrement_Modifi\xE9"},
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
constexpr uint32_t Read52 = 52;

}  // namespace

const char* CJournalTable::pszGetFrenchItemName(const char* pszEnglish) {
    if (!pszEnglish) return nullptr;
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

bool CJournalSaveTable::bWriteAction(uint32_t nCommand) {
    return bCreateNewRecord(nCommand) || bModifyRecord(nCommand) || bDeleteRecord(nCommand) || bSuperFunction(nCommand);
}
