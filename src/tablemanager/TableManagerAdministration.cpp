// The requests that administer a database server: its databases, users and groups, and its description.
#include <cstring>

#include "base/DiskFile.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "context/StateVariables.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

/// The bits of the server information that are not ours to refuse.
constexpr uint32_t ServerInformationRefused = 0x7FFFFF00;

/// The longest name of a user or a group.
constexpr size_t NameMaximum = 50;

/// The account flags of an extended user record.
namespace account {
// Each flag is one bit, so they combine by OR: an active super user is 1 | 2 = 3, an active
// ordinary user 1, and a disabled account without privileges 0.
inline constexpr uint32_t Active = 1;
inline constexpr uint32_t SuperUser = 2;
}  // namespace account

/// The length of the expiration date of a user.
constexpr size_t ExpirationLength = 8;

// Accepts names of 1 to 50 bytes; an empty name or one of 51 bytes throws. The users and the
// groups share this rule, and their callers apply it before they look up a connection, so a bad
// name is reported even when the connection is wrong too.
void xCheckName(const CKLDSTR& sName) {
    const size_t nLength = std::strlen(sName.pszGetString());
    if (nLength == 0 || nLength > NameMaximum)
        xThrowError(family::TableManager, 126, err::InvalidUserOrGroupName, sName.pszGetString());
}

/// Copies a text that a remote call gave, and frees it.
CKLDSTR sTaken(char*& pszText) {
    // A null text becomes an empty string, so a field that the server did not fill reads as empty.
    CKLDSTR sText(pszText ? pszText : "");
    // The exchange leaves null in the caller's pointer. The destructor of stUserTexts visits the
    // same field later, and without this it would free the text a second time.
    STR_Delete(std::exchange(pszText, nullptr));
    return sText;
}

/// The texts that a user request gives back, freed however the request ends.
struct stUserTexts {
    // All pointers start as null because a request may fill only some of them: the older user
    // request gives no expiry or creation text, and the group request uses just the description
    // and the groups.
    char* pszFullName = nullptr;
    char* pszEmail = nullptr;
    char* pszPhone = nullptr;
    char* pszGroups = nullptr;
    char* pszDescription = nullptr;
    char* pszExpiry = nullptr;
    char* pszCreation = nullptr;
    // Runs on a normal return, on an early return and when a check throws. It frees what sTaken
    // has not already taken.
    ~stUserTexts() {
        for (char* pszText : {pszFullName, pszEmail, pszPhone, pszGroups, pszDescription, pszExpiry, pszCreation})
            STR_Delete(pszText);
    }
};

}  // namespace

// Callers use this before they send a request that older servers do not know, so the user gets an
// error naming the data source. The family and the site identify the command that needed the
// function; the backup and task commands reach it as well.
void CTableManager::xRequireFunction(const CNAVXConnection& clConnection, eFONC_CS eFunction, uint32_t nFamily,
                                     uint32_t nSite) {
    if (!clConnection.bIsFoncSupported(eFunction))
        xThrowError(nFamily, nSite, err::ServerLacksFunction, clConnection.pszGetSourceName());
}

// ---- Databases

void CTableManager::xVListeBaseDeDonnees(char** ppszList, Text pszConnection, uint32_t dwOptions) {
    *ppszList = nullptr;
    // The option is checked before the connection is looked up, so an unknown value reports
    // InvalidOption whatever the connection is. The caller's list is already null by then.
    if (dwOptions != databaselist::Plain && dwOptions != databaselist::Extended)
        xThrowError(family::Options, 80, err::InvalidOption);
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    CSerialiseClientServeur clBody;
    // The plain list goes by the older request and needs no capability. Only the extended form
    // must be known to the server, and only that form carries the options.
    if (dwOptions == databaselist::Plain) {
        pclConnection->xdwCheck(pclClient->dwDataBaseList(pclConnection, ppszList, &clBody), &clBody);
        return;
    }
    xRequireFunction(*pclConnection, eFONC_CS::ExtendedDatabaseList, family::TableManager, 125);
    pclConnection->xdwCheck(pclClient->dwDataBaseListEx(pclConnection, ppszList, dwOptions, &clBody), &clBody);
}

// Denying and allowing access are the same request with a different last value: 1 closes the
// database to users, and 0 in xFinVInterditAccesBaseDeDonnees opens it again.
void CTableManager::xVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    _xVInterditAccesBaseDeDonnees(pszConnection, pszDatabase, 1);
}

void CTableManager::xFinVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    _xVInterditAccesBaseDeDonnees(pszConnection, pszDatabase, 0);
}

void CTableManager::_xVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase, int nDeny) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    // Only a null name selects the default database of the connection. An empty string is not
    // replaced and goes to the server as it is.
    if (!pszDatabase) pszDatabase = pclConnection->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(
        pclConnection->pclGetVXClient()->dwDenyDataBaseAccess(pclConnection, pszDatabase, nDeny, &clBody), &clBody);
}

void CTableManager::xVInfoServeur(Text pszConnection, uint32_t dwInformation, char** ppszResult) {
    *ppszResult = nullptr;
    // The mask covers bits 8 to 30, so what passes is the low byte and bit 31. For example 0x05
    // and 0x80000001 give 0 under the mask and go on, while 0x100 is refused before any connection
    // is looked up.
    if (dwInformation & ServerInformationRefused) xThrowError(family::Options, 105, err::InvalidOption);
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(
        pclConnection->pclGetVXClient()->dwVInfoServeur(pclConnection, dwInformation, ppszResult, &clBody), &clBody);
}

// ---- Users

void CTableManager::__xSendUser(Text pszConnection, Text pszLogin, bool bAdd) {
    // The user to send is not a parameter: it is the user record of the context, which the program
    // fills beforehand. pszLogin names the existing account in a change, while the Login of the
    // record is the name it will have, so a change can also rename the user.
    stUTILISATEUR& stUser = *m_pclContext->pstGetUtilisateur();
    xCheckName(stUser.Login);
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CVXClient* pclClient = pclConnection->pclGetVXClient();

    // Only the digest of the password travels, and a change sends it only when the program set a new one.
    CSimpleBuffer clHash;
    // An addition computes a digest even when no password was set, so a new account gets the
    // digest of whatever MotDePasse holds. A change without a new password leaves clHash as an
    // empty buffer.
    if (bAdd || stUser.bPasswordSet) CVXManager::ComputePassWordHash(&clHash, stUser.MotDePasse.pszGetString());
    CSimpleBuffer clPhoto;
    clPhoto.CopyBuffer(stUser.Photo.pbyGetData(), stUser.Photo.dwGetLength());
    // The flags and the validity period travel only in the two Ex requests below. A server without
    // ExtendedUsers is sent neither of them.
    const uint32_t dwFlags =
        (stUser.CompteActif ? account::Active : 0) | (stUser.SuperUtilisateur ? account::SuperUser : 0);
    // These pointers refer to the strings of the context's record, which must therefore stay
    // unchanged until the request has returned.
    const Text pszNewLogin = stUser.Login.pszGetString();
    const Text pszFullName = stUser.NomComplet.pszGetString();
    const Text pszEmail = stUser.Email.pszGetString();
    const Text pszPhone = stUser.Telephone.pszGetString();
    const Text pszGroups = stUser.Groupes.pszGetString();
    const Text pszDescription = stUser.Description.pszGetString();

    CSerialiseClientServeur clBody;
    // Two choices, add or change and extended or not, select one of four requests. An addition
    // passes only the new login, and a change passes the current login followed by the new one;
    // the order of these two matters, since both are plain texts and a swap would still compile.
    const bool bExtended = pclConnection->bIsFoncSupported(eFONC_CS::ExtendedUsers);
    uint32_t dwResult;
    if (bAdd && bExtended)
        dwResult = pclClient->dwAjouteUtilisateurEx(pclConnection, pszNewLogin, pszFullName, pszEmail, pszPhone,
                                                    pszGroups, pszDescription, &clHash, &clPhoto, dwFlags,
                                                    stUser.DureeDeValidite, &clBody);
    else if (bAdd)
        dwResult = pclClient->dwAjouteUtilisateur(pclConnection, pszNewLogin, pszFullName, pszEmail, pszPhone,
                                                  pszGroups, pszDescription, &clHash, &clPhoto, &clBody);
    else if (bExtended)
        dwResult = pclClient->dwModifieUtilisateurEx(pclConnection, pszLogin, pszNewLogin, pszFullName, pszEmail,
                                                     pszPhone, pszGroups, pszDescription, &clHash, &clPhoto, dwFlags,
                                                     stUser.DureeDeValidite, &clBody);
    else
        dwResult = pclClient->dwModifieUtilisateur(pclConnection, pszLogin, pszNewLogin, pszFullName, pszEmail,
                                                   pszPhone, pszGroups, pszDescription, &clHash, &clPhoto, &clBody);
    // All four requests share this check, so a new variant only has to set dwResult and use the
    // same body.
    pclConnection->xdwCheck(dwResult, &clBody);
}

// The null login is never read, because the addition branches of __xSendUser pass only the name in
// the context's record.
void CTableManager::xVAjouteUtilisateur(Text pszConnection) {
    __xSendUser(pszConnection, nullptr, true);
}

void CTableManager::xVModifieUtilisateur(Text pszConnection, Text pszLogin) {
    __xSendUser(pszConnection, pszLogin, false);
}

// Reads an account into the context's user record, the same record that __xSendUser sends. A
// program can thus read a user, alter some fields and call xVModifieUtilisateur.
bool CTableManager::xbVInfoUtilisateur(Text pszConnection, Text pszLogin) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    const bool bExtended = pclConnection->bIsFoncSupported(eFONC_CS::ExtendedUsers);
    stUserTexts stTexts;
    CSimpleBuffer clPhoto;
    // These defaults stand when the older request is used, since it returns neither value: the
    // user then shows as active, not a super user, with a validity of 0.
    uint32_t dwFlags = account::Active;
    uint32_t dwValidity = 0;
    CSerialiseClientServeur clBody;
    const uint32_t dwResult =
        bExtended
            ? pclClient->dwInfoUtilisateurEx(pclConnection, pszLogin, &stTexts.pszFullName, &stTexts.pszEmail,
                                             &stTexts.pszPhone, &clPhoto, &stTexts.pszGroups, &stTexts.pszDescription,
                                             &dwFlags, &dwValidity, &stTexts.pszExpiry, &stTexts.pszCreation, &clBody)
            : pclClient->dwInfoUtilisateur(pclConnection, pszLogin, &stTexts.pszFullName, &stTexts.pszEmail,
                                           &stTexts.pszPhone, &clPhoto, &stTexts.pszGroups, &stTexts.pszDescription,
                                           &clBody);
    // A reply other than Done gives false before the context's record is touched, so the record
    // keeps its earlier content. Texts already received are freed by stTexts.
    if (pclConnection->xdwCheck(dwResult, &clBody) != reply::Done) return false;

    stUTILISATEUR& stUser = *m_pclContext->pstGetUtilisateur();
    // The login stored is the one that was asked for, as the reply does not include a name. A null
    // login is stored as an empty text.
    stUser.Login = CKLDSTR(pszLogin ? pszLogin : "");
    stUser.NomComplet = sTaken(stTexts.pszFullName);
    stUser.Email = sTaken(stTexts.pszEmail);
    stUser.Telephone = sTaken(stTexts.pszPhone);
    stUser.Groupes = sTaken(stTexts.pszGroups);
    stUser.Description = sTaken(stTexts.pszDescription);
    stUser.Photo = CKLBIN(CKLBINBase(clPhoto.pGetConstBuffer(), clPhoto.dwLng()));
    // The server gives no password back. Clearing this mark makes a later change of the same
    // record send an empty digest, unless the program sets a password in between.
    stUser.bPasswordSet = 0;
    stUser.CompteActif = (dwFlags & account::Active) != 0;
    stUser.SuperUtilisateur = (dwFlags & account::SuperUser) != 0;
    stUser.DureeDeValidite = dwValidity;
    // The field is cleared first so that no part of an earlier user's date remains. The copy then
    // takes at most 8 characters: a text of 8 fills them without a terminator, and a shorter one
    // is padded with zeros. Without an expiry text the date stays all zeros. The text is only read
    // here, so the destructor of stTexts frees it.
    std::memset(stUser.DateExpiration, 0, sizeof stUser.DateExpiration);
    if (stTexts.pszExpiry) std::strncpy(stUser.DateExpiration, stTexts.pszExpiry, ExpirationLength);
    stUser.InfoCreation = sTaken(stTexts.pszCreation);
    return true;
}

// Unlike an addition or a change, a deletion does not go through xCheckName; the login is sent as
// received.
void CTableManager::xSupprimeUtilisateur(Text pszConnection, Text pszLogin) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwSupprimeUtilisateur(pclConnection, pszLogin, &clBody),
                            &clBody);
}

void CTableManager::xVListeUtilisateur(char** ppszList, Text pszConnection) {
    *ppszList = nullptr;
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwListeUtilisateur(pclConnection, ppszList, &clBody),
                            &clBody);
}

// The first argument is either a connection or a table. For a table, the physical name and the
// default database of its connection replace the pszTable and pszDatabase that the caller gave;
// for a connection, those two are used unchanged.
void CTableManager::xVListeUtilisateurConnecte(Text pszConnectionOrTable, Text pszDatabase, Text pszTable,
                                               uint32_t dwOptions, char** ppszList) {
    *ppszList = nullptr;
    CNAVXConnection* pclConnection = nullptr;
    // Declared at the level of the function and not in the branch below, because pszTable may
    // point into it until the request is sent.
    char szPhysicalName[PathBufferSize];
    uint32_t nSite = 164;
    if (!bIsEmptyName(pszConnectionOrTable) && bTableNameExists(pszConnectionOrTable)) {
        pclConnection = xpclGetVXServer(pszConnectionOrTable, true);
        // The name is a known table, but no server connection stands behind it, so there are no
        // connected users to list.
        if (!pclConnection) xThrowError(family::TableManager, 130, err::NotAServerConnection);
        GetPhysicalNameCS(pszConnectionOrTable, szPhysicalName);
        pszTable = szPhysicalName;
        pszDatabase = pclConnection->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
        nSite = 163;
    } else {
        pclConnection = xpclGetConnectionCS(pszConnectionOrTable);
    }
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    CSerialiseClientServeur clBody;
    if (!pclConnection->bIsFoncSupported(eFONC_CS::ConnectedUsers2)) {
        // An older server can still answer when no option is asked for. With any option set this
        // call throws, since the function was just found missing, so the options are never dropped
        // silently. nSite tells the table form, 163, from the connection form, 164.
        if (dwOptions != 0) xRequireFunction(*pclConnection, eFONC_CS::ConnectedUsers2, family::TableManager, nSite);
        pclConnection->xdwCheck(
            pclClient->dwListeUtilisateurConnecte(pclConnection, pszDatabase, pszTable, ppszList, &clBody), &clBody);
        return;
    }
    pclConnection->xdwCheck(
        pclClient->dwListeUtilisateurConnecte2(pclConnection, pszDatabase, pszTable, dwOptions, ppszList, &clBody),
        &clBody);
}

// ---- Groups

void CTableManager::xVListeGroupe(char** ppszList, Text pszConnection) {
    *ppszList = nullptr;
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwListeGroupe(pclConnection, ppszList, &clBody), &clBody);
}

// The group comes from the context's group record, as users come from the user record. The name is
// checked before the connection is looked up.
void CTableManager::xVAjouteGroupe(Text pszConnection) {
    const stGROUPE& stGroup = *m_pclContext->pstGetGroupe();
    xCheckName(stGroup.Nom);
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwAjouteGroupe(
                                pclConnection, stGroup.Nom.pszGetString(), stGroup.Description.pszGetString(),
                                stGroup.Utilisateurs.pszGetString(), &clBody),
                            &clBody);
}

void CTableManager::xVSupprimeGroupe(Text pszConnection, Text pszGroup) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwSupprimeGroupe(pclConnection, 1, pszGroup, &clBody),
                            &clBody);
}

// pszGroup is the current name and the Nom of the record the new one, so giving different names
// renames the group. Only the new name is checked for its length.
void CTableManager::xVModifieGroupe(Text pszConnection, Text pszGroup) {
    const stGROUPE& stGroup = *m_pclContext->pstGetGroupe();
    xCheckName(stGroup.Nom);
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwModifieGroupe(
                                pclConnection, pszGroup, stGroup.Nom.pszGetString(), stGroup.Description.pszGetString(),
                                stGroup.Utilisateurs.pszGetString(), &clBody),
                            &clBody);
}

// Fills the context's group record, which xVAjouteGroupe and xVModifieGroupe send. The record
// changes only when the reply is Done.
bool CTableManager::xbVInfoGroupe(Text pszConnection, Text pszGroup) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    // The user structure is borrowed for its cleanup. For a group, its pszGroups field holds the
    // users that belong to the group, which is why it ends up in Utilisateurs below.
    stUserTexts stTexts;
    CSerialiseClientServeur clBody;
    const uint32_t dwResult = pclConnection->pclGetVXClient()->dwInfoGroupe(
        pclConnection, pszGroup, &stTexts.pszDescription, &stTexts.pszGroups, &clBody);
    if (pclConnection->xdwCheck(dwResult, &clBody) != reply::Done) return false;
    stGROUPE& stGroup = *m_pclContext->pstGetGroupe();
    stGroup.Nom = CKLDSTR(pszGroup ? pszGroup : "");
    stGroup.Description = sTaken(stTexts.pszDescription);
    stGroup.Utilisateurs = sTaken(stTexts.pszGroups);
    return true;
}
