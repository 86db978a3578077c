// The state variables: how the machine reaches them, and how the commands fill them.
#include <algorithm>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "client/VXClient.h"
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "items/PropertyTable.h"
#include "items/Record.h"
#include "native/SQLManager.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

/// The variables that are more than their storage.
namespace variable {
// These numbers must agree with the case labels of __pGetVariable: Out is 8, and case 8 there
// gives m_bVEnDehors. A variable without a name here is plain storage, and writing it has no
// further effect.
constexpr int32_t Out = 8;
constexpr int32_t LockRetries = 22;
constexpr int32_t Found = 30;
constexpr int32_t ReadRetries = 48;
constexpr int32_t PageSize = 49;
constexpr int32_t ReindexLimit = 50;
constexpr int32_t ServerTimeout = 52;
constexpr int32_t UserPassword = 54;
constexpr int32_t UserValidity = 67;
// The exception among these: it needs work when its address is asked for, not when it is written.
constexpr int32_t OdbcHandle = 77;
constexpr int32_t FrameSize = 78;
constexpr int32_t RuntimeApplication = 79;
constexpr int32_t RuntimeDatabase = 80;
constexpr int32_t RuntimeLogin = 81;
constexpr int32_t RuntimeComputer = 82;
constexpr int32_t SQLServerMode = 83;
constexpr int32_t TemporaryDirectory = 92;
constexpr int32_t CreateLocale = 93;
}  // namespace variable

/// The VInfoExecution variables have a value on a server only: here they always read as empty.
CKLDSTR* pEmptied(CComposanteVardex* pclComponent, CKLDSTR CComposanteVardex::*psMember) {
    // Without a component there is no storage to point to. The null travels up through
    // __pGetVariable and makes bGetVariableAdresse return false.
    if (!pclComponent) return nullptr;
    (pclComponent->*psMember).Release();
    return &(pclComponent->*psMember);
}

bool bValidRetries(int32_t nRetries) {
    // Accepts 1 and above, and -1 as the one special value; 0 and -2 are refused.
    return nRetries > 0 || nRetries == -1;
}

/// In milliseconds.
uint32_t dwCorrectedTimeout(int32_t nTimeout) {
    // Traced through: 0 gives 2000, -1 gives 30000, 499 and -5 give 10000, and 500 or more is
    // kept. The results map to themselves, so correcting a value twice changes nothing.
    if (nTimeout == 0) return 2000;
    if (nTimeout == -1) return 30000;
    return nTimeout < 500 ? 10000 : nTimeout;
}

}  // namespace

/// By the numbers of src/component/tables/variables.txt.
void* CContext::__pGetVariable(int32_t nVariable) {
    // The result is the address of the live storage, so the machine reads and writes without
    // passing through a method. The type behind the void pointer depends on the number, and the
    // caller has to know it. Since writing this way triggers nothing, EcritVariable must be called
    // afterwards for the value to be checked or passed on.
    switch (nVariable) {
    case 1: return &m_bVActif;
    case 2: return &m_cVAction;
    case 3: return &m_cVAFaire;
    case 4: return &m_bVBloque;
    case 5: return &m_sVCommentaire;
    case 6: return &m_bVDoublon;
    case 7: return &m_nVEchange;
    case 8: return &m_bVEnDehors;
    case 9: return &m_nVErreur;
    case 10: return &m_nVErreurInt;
    case 11: return &m_bVErrIgnore;
    case 12: return &m_bVErrPasse;
    case 13: return &m_sVExt;
    case 14: return &m_sVFonctionTrigger;
    case 15: return &m_llVGen;
    case 16: return &m_nVIntegrite;
    case 17: return &m_nVJnl;
    case 18: return &m_nVLenr;
    case 19: return &m_nVMemo;
    case 20: return &m_cVModeBlocage;
    case 21: return &m_llVNbEnr;
    case 22: return &m_nVNbEssais;
    case 23: return &m_nVNbEssaisMessage;
    case 24: return &m_llVNbSup;
    case 25: return &m_nVNiveau;
    case 26: return &m_sVNomFichier;
    case 27: return &m_llVNumEnr;
    case 28: return &m_sVRep;
    case 29: return &m_bVSup;
    case 30: return &m_bVTrouve;
    // The SQL variables, here and at 64 and 77, share one structure that bCopystVarSQL55 replaces
    // as a whole, except for those two.
    case 31: return &m_stVariableSQL55.Base;
    case 32: return &m_stVariableSQL55.Connexion;
    case 33: return &m_stVariableSQL55.EnCours;
    case 34: return &m_stVariableSQL55.EnDehors;
    case 35: return &m_stVariableSQL55.Erreur;
    case 36: return &m_stVariableSQL55.MesErreur;
    case 37: return &m_stVariableSQL55.NbCol;
    case 38: return &m_stVariableSQL55.NbLig;
    case 39: return &m_stVariableSQL55.RecupEnCours;
    case 40: return &m_stVariableSQL55.Requete;
    case 41: return &m_stVariableSQL55.TitreCol;
    case 42: return &m_nVTrsIDInterne;
    case 43: return &m_sVTrsPoste;
    case 44: return &m_stConfigRPC.Port;
    case 45: return &m_stConfigRPC.Cryptage;
    case 46: return &m_stConfigRPC.CleSecurite;
    case 47: return &m_stConfigRPC.DelaiReponse;
    case 48: return &m_nVNbEssaisLecture;
    case 49: return &m_stConfigRPC.TaillePage;
    case 50: return &m_llVLimiteReindexationAutomatique;
    case 51: return &m_bVReindexationAutomatiqueVisible;
    // A static member: unlike the fields of this context, it is shared by all contexts of the
    // process.
    case 52: return &CVXClient::ms_nTimeout;
    case 53: return &m_stUtilisateur.Login;
    case 54: return &m_stUtilisateur.MotDePasse;
    case 55: return &m_stUtilisateur.NomComplet;
    case 56: return &m_stUtilisateur.Email;
    case 57: return &m_stUtilisateur.Telephone;
    case 58: return &m_stUtilisateur.Groupes;
    case 59: return &m_stUtilisateur.Photo;
    case 60: return &m_stUtilisateur.Description;
    case 61: return &m_stGroupe.Nom;
    case 62: return &m_stGroupe.Description;
    case 63: return &m_stGroupe.Utilisateurs;
    case 64: return &m_stVariableSQL55.IdAuto;
    case 65: return &m_stUtilisateur.CompteActif;
    case 66: return &m_stUtilisateur.SuperUtilisateur;
    case 67: return &m_stUtilisateur.DureeDeValidite;
    case 68: return &m_stUtilisateur.DateExpiration;
    case 69: return &m_stUtilisateur.InfoCreation;
    case 70: return &m_sVTrsNomMachine;
    case 71: return &m_sVTrsNomApplication;
    case 72: return &m_clClientInfo.Login;
    case 73: return &m_clClientInfo.Machine;
    case 74: return &m_clClientInfo.Application;
    case 75: return &m_clClientInfo.Base;
    case 76: return &m_clClientInfo.Fichier;
    case 77: return &m_stVariableSQL55.HandleODBC;
    // This one and 83 live in the global manager, so they too are common to all contexts, and
    // gpclVXManager must exist before they are asked for.
    case 78: return gpclVXManager->pdwGetTailleTrame();
    // Cases 79 to 82 have a side effect: asking for the address already empties the string.
    case 79: return pEmptied(m_pclComposante, &CComposanteVardex::m_sInfoApplication);
    case 80: return pEmptied(m_pclComposante, &CComposanteVardex::m_sInfoBase);
    case 81: return pEmptied(m_pclComposante, &CComposanteVardex::m_sInfoLogin);
    case 82: return pEmptied(m_pclComposante, &CComposanteVardex::m_sInfoMachine);
    case 83: return gpclVXManager->pdwGetModeSQLServer();
    case 84: return &m_stTask.JourDuMois;
    case 85: return &m_stTask.JourDeLaSemaine;
    case 86: return &m_stTask.Mois;
    case 87: return &m_stTask.Heure;
    case 88: return &m_stTask.Minute;
    case 89: return &m_stTask.NombreExecution;
    case 90: return &m_stTask.JourDuMoisOuDeLaSemaine;
    case 91: return &m_stTask.Description;
    case 92: return &m_sReindexTempDirectory;
    case 93: return &m_sCreateLocale;
    default: return nullptr;
    }
}

bool CContext::bGetVariableAdresse(void** ppAddress, int32_t nVariable) {
    // The handle belongs to the SQL manager, so the copy is refreshed at each request; without a
    // manager it reads -1. A caller that keeps the address and reads it later sees the value of
    // the last request.
    if (nVariable == variable::OdbcHandle)
        m_stVariableSQL55.HandleODBC = m_pclSQLManager ? m_pclSQLManager->hGetHandleODBC() : -1;
    *ppAddress = __pGetVariable(nVariable);
    // An unknown number is reported here as false, with a null address.
    return *ppAddress != nullptr;
}

// To be called after a variable has been written through its address. The new value is already in
// place, so this can only correct it or pass it on, not refuse it.
void CContext::EcritVariable(int32_t nVariable) {
    try {
        __xCheckVariable(nVariable);
    } catch (...) {
        // A server could not be told. The next command on it meets the same failure, and can report it.
    }
}

void CContext::__xCheckVariable(int32_t nVariable) {
    // Three things can follow a write: the value is handed to other objects, it is corrected in
    // place, or a flag records that it was set. Numbers without a case need none of these.
    switch (nVariable) {
    // The open accesses hold this state themselves, and SetVX55RecordVar copies it back from them.
    // Without telling them, the value just written would be lost to the old one at the next copy.
    // The same goes for Found.
    case variable::Out: m_clTableManager.SetVEnDehorsToAllOpenedDataAccess(m_bVEnDehors != 0); break;
    case variable::Found: m_clTableManager.SetVTrouveToAllOpenedDataAccess(m_bVTrouve != 0); break;
    case variable::LockRetries:
        // A count that is not valid stays readable in the variable but does not reach the manager,
        // which goes on with the count it had.
        if (bValidRetries(m_nVNbEssais)) gpclVXManager->SetVNbEssais(m_nVNbEssais);
        break;
    case variable::ReadRetries:
        if (bValidRetries(m_nVNbEssaisLecture)) gpclVXManager->SetVNbEssaisLecture(m_nVNbEssaisLecture);
        break;
    case variable::PageSize:
        // Corrected in the variable itself, so the machine reads back the page size really in use.
        if (m_stConfigRPC.TaillePage <= 0) m_stConfigRPC.TaillePage = _stCONFIGURATIONRPCEX::nDefaultPageSize;
        break;
    case variable::ReindexLimit:
        if (m_llVLimiteReindexationAutomatique < 0) m_llVLimiteReindexationAutomatique = llDefaultReindexLimit;
        break;
    case variable::ServerTimeout:
        // The cast back to a signed number lets a written -1 be recognised as such before it is
        // replaced.
        CVXClient::ms_nTimeout = dwCorrectedTimeout(static_cast<int32_t>(CVXClient::ms_nTimeout));
        break;
    // The flag is raised whatever the text, so an empty password that was written differs from one
    // never given.
    case variable::UserPassword: m_stUtilisateur.bPasswordSet = 1; break;
    case variable::UserValidity:
        // Limits the duration to what 16 bits can hold: 70000 becomes 65535, and 30 stays 30.
        m_stUtilisateur.DureeDeValidite = std::min<uint32_t>(m_stUtilisateur.DureeDeValidite, UINT16_MAX);
        break;
    // The write went straight into the manager's own storage, so the manager is asked to correct
    // it there.
    case variable::FrameSize: gpclVXManager->CorrectTailleTrame(); break;
    case variable::RuntimeApplication:
    case variable::RuntimeDatabase:
    case variable::RuntimeLogin:
    case variable::RuntimeComputer: __pGetVariable(nVariable); break;  // which empties it
    case variable::SQLServerMode: gpclVXManager->CorrectModeSQLServer(); break;
    case variable::TemporaryDirectory: {
        // Makes sure of a separator at the end, so that a file name can be appended directly:
        // "tmp" becomes "tmp/", while "tmp/" and "tmp\" stay as they are.
        const std::string_view svDirectory = m_sReindexTempDirectory.svGetBytes();
        if (!svDirectory.ends_with('/') && !svDirectory.ends_with('\\')) m_sReindexTempDirectory.nConcat("/", 1);
        break;
    }
    case variable::CreateLocale: m_clTableManager.UpdateCreateLocale(); break;
    }
}

// Copies the state of the current record into the variables. A null access is allowed and gives
// the state of no file at all: no record number, out of the file, nothing found.
void CContext::SetVX55RecordVar(CDataAccess* pclAccess) {
    // An access may have no current record; the active and deleted flags are then both false.
    const CRecord* pclRecord = pclAccess ? pclAccess->pclGetCurrentRecord() : nullptr;
    m_llVNumEnr = pclAccess ? pclAccess->vllGetOriginalRecNum() : recnum::None;
    m_bVEnDehors = !pclAccess || pclAccess->bGetVEnDehors();
    m_bVTrouve = pclAccess && pclAccess->bGetVTrouve();
    m_bVActif = pclRecord && pclRecord->bIsActive();
    m_bVSup = pclRecord && pclRecord->bIsDeleted();
    // The error code is cleared only for a real access and only while errors are not frozen, so an
    // earlier code can survive this call.
    if (pclAccess && !m_bErrorsFrozen) m_nVErreur = 0;
}

// Fills the variables that describe the file rather than its record. The access must not be null.
// The lock keeps other users of the same mutex from seeing the values of two files mixed.
void CContext::SetVX55Var(CDataAccess* pclAccess) {
    const CCriticalScope clSection(m_mutexVariables);
    const CTableDesc& clDesc = *pclAccess->pclGetTableDesc();
    const char* pszDefault = clDesc.pszGetDefaultDirectory();
    const char* pszDirectory = m_clTableManager.pszGetChangedDirectory(pclAccess->pszGetName(), pszDefault);
    // This compares pointers, not text: it relies on pszGetChangedDirectory handing back the very
    // default it was given when no other directory was set. In that case the variable is reset
    // with null.
    SetVRep(pszDirectory == pszDefault ? nullptr : pszDirectory);
    SetVExt(clDesc.pszGetExtension());
    SetVLEnr(static_cast<int32_t>(clDesc.nGetPhysicalRecordSize()));
    // A yes or no, not a count: a file with three memos gives 1.
    m_nVMemo = clDesc.nGetNumMemos() > 0;
    m_nVJnl = clDesc.dwLogMethod() != 0;
    m_nVEchange = 0;

    CAny clGeneration;
    CXError clError;
    pclAccess->vbGetPropGenerationNumber(-1, &clGeneration, &clError);
    // A file whose generation number cannot be read gives 0. The error stays in the local clError,
    // so filling the variables does not fail because of it.
    SetVGen(clError.bIsError() ? 0 : PROP_nGetInteger(&clGeneration));
}

// Takes over a set of SQL variables but keeps two fields of the target: with IdAuto 7 in the
// source and 42 in the target, the target still holds 42 afterwards. They are saved first because
// the assignment overwrites the whole structure.
bool CContext::bCopystVarSQL55(const _STVARSQLXX_55& stSource, _STVARSQLXX_55* pstTarget) {
    const int64_t llIdAuto = pstTarget->IdAuto;
    const int32_t hODBC = pstTarget->HandleODBC;
    *pstTarget = stSource;
    pstTarget->IdAuto = llIdAuto;
    pstTarget->HandleODBC = hODBC;
    return true;
}

bool CContext::bVRAZUtilisateur() {
    // The whole structure is assigned, so bPasswordSet goes back with variables 53 to 60 and 65 to
    // 69. The assignment is made in place, and the addresses given by bGetVariableAdresse stay
    // valid.
    return __bRunCommand([&] { m_stUtilisateur = {}; });
}

bool CContext::bVRAZGroupe() {
    // Resets variables 61 to 63 in the same way.
    return __bRunCommand([&] { m_stGroupe = {}; });
}

bool CContext::bVRAZClient() {
    // Resets variables 72 to 76.
    return __bRunCommand([&] { m_clClientInfo = {}; });
}

bool CContext::bVRAZTache() {
    // Resets variables 84 to 91.
    return __bRunCommand([&] { m_stTask = {}; });
}
