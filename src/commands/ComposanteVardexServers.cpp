// The administration of servers: databases, users, clients, settings and rights.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

CKLDSTR CComposanteVardex::VListeBaseDeDonnees(Text pszConnection) {
    return __sCallForText(&CContext::bVListeBaseDeDonnees, pszConnection);
}

CKLDSTR CComposanteVardex::VListeBaseDeDonnees(Text pszConnection, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeBaseDeDonneesEx, pszConnection, nOptions);
}

int32_t CComposanteVardex::VSupprimeBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    return __bCall(&CContext::bVSupprimeBaseDeDonnees, pszConnection, pszDatabase);
}

int32_t CComposanteVardex::VSupprimeBaseDeDonnees(Text pszConnection, Text pszDatabase, int32_t nOptions) {
    return __bCall(&CContext::bVSupprimeBaseDeDonneesEx, pszConnection, pszDatabase, nOptions);
}

int32_t CComposanteVardex::VSupprimeBaseDeDonnees(Text pszConnection, int32_t nOptions) {
    return VSupprimeBaseDeDonnees(pszConnection, nullptr, nOptions);
}

int32_t CComposanteVardex::VFinInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    return __bCall(&CContext::bFinVInterditAccesBaseDeDonnees, pszConnection, pszDatabase);
}

int32_t CComposanteVardex::VInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    return __bCall(&CContext::bVInterditAccesBaseDeDonnees, pszConnection, pszDatabase);
}

int32_t CComposanteVardex::VAjouteUtilisateur(Text pszConnection) {
    return __bCall(&CContext::bVAjouteUtilisateur, pszConnection);
}

int32_t CComposanteVardex::VInfoUtilisateur(Text pszConnection, Text pszUser) {
    return __bCall(&CContext::bVInfoUtilisateur, pszConnection, pszUser);
}

int32_t CComposanteVardex::VModifieUtilisateur(Text pszConnection, Text pszUser) {
    return __bCall(&CContext::bVModifieUtilisateur, pszConnection, pszUser);
}

int32_t CComposanteVardex::VRAZUtilisateur() {
    return __bCall(&CContext::bVRAZUtilisateur);
}

int32_t CComposanteVardex::VAjouteGroupe(Text pszConnection) {
    return __bCall(&CContext::bVAjouteGroupe, pszConnection);
}

int32_t CComposanteVardex::VInfoGroupe(Text pszConnection, Text pszGroup) {
    return __bCall(&CContext::bVInfoGroupe, pszConnection, pszGroup);
}

int32_t CComposanteVardex::VSupprimeGroupe(Text pszConnection, Text pszGroup) {
    return __bCall(&CContext::bVSupprimeGroupe, pszConnection, pszGroup);
}

int32_t CComposanteVardex::VModifieGroupe(Text pszConnection, Text pszGroup) {
    return __bCall(&CContext::bVModifieGroupe, pszConnection, pszGroup);
}

int32_t CComposanteVardex::VRAZGroupe() {
    return __bCall(&CContext::bVRAZGroupe);
}

int32_t CComposanteVardex::VRAZClient() {
    return __bCall(&CContext::bVRAZClient);
}

int32_t CComposanteVardex::VSupprimeUtilisateur(Text pszConnection, Text pszUser) {
    return __bCall(&CContext::bSupprimeUtilisateur, pszConnection, pszUser);
}

CKLDSTR CComposanteVardex::VListeUtilisateur(Text pszConnection) {
    return __sCallForText(&CContext::bVListeUtilisateur, pszConnection);
}

CKLDSTR CComposanteVardex::VListeGroupe(Text pszConnection) {
    return __sCallForText(&CContext::bVListeGroupe, pszConnection);
}

CKLDSTR CComposanteVardex::VGereServeur(Text pszConnection, int32_t nSetting, const CAny* pclValue) {
    return __sCallForText(&CContext::bVGereServeur, pszConnection, nSetting, pclValue);
}

CKLDSTR CComposanteVardex::VInfoLog(Text pszConnection, int32_t nOptions) {
    return __sCallForText(&CContext::bVInfoLog, pszConnection, nOptions);
}

CKLDSTR CComposanteVardex::VListeUtilisateurConnecte(Text pszName, Text pszDatabase, Text pszFile) {
    return __sRunForText([&](CContext& clContext, char** ppszText) {
        return clContext.bVListeUtilisateurConnecte(pszName, pszDatabase, pszFile, ppszText);
    });
}

CKLDSTR CComposanteVardex::VInfoServeur(Text pszConnection, int32_t nOptions) {
    return __sRunForText([&](CContext& clContext, char** ppszText) {
        return clContext.bVInfoServeur(pszConnection, nOptions, ppszText);
    });
}

bool CComposanteVardex::__bActOnClients(Text pszConnection, uint32_t dwAction, Text pszMessage, int32_t nValue) {
    CAny aclValues[2];
    aclValues[0].__SetType(type::AnsiString);
    aclValues[0].clGetDSTR() = CKLDSTR(pszMessage);
    aclValues[1].SetUI4(static_cast<uint32_t>(nValue));
    return __bCall(&CContext::bVActionSurClient, pszConnection, dwAction, std::size(aclValues), aclValues);
}

int32_t CComposanteVardex::VMessageClient(Text pszConnection, Text pszMessage, int32_t nValue) {
    return __bActOnClients(pszConnection, action::Message, pszMessage, nValue);
}

int32_t CComposanteVardex::VDeconnecteClient(Text pszConnection, Text pszMessage, int32_t nValue) {
    return __bActOnClients(pszConnection, action::Disconnection, pszMessage, nValue);
}

int32_t CComposanteVardex::VSurAppelServeur(int32_t nKind, Text pszProcedure) {
    return __bCall(&CContext::bVSurAppelServeur, nKind, piGetVM(), pszProcedure);
}

int32_t CComposanteVardex::VArreteServeur(Text pszConnection) {
    return __bCall(&CContext::bVArreteServeur, pszConnection);
}

int32_t CComposanteVardex::VDemarreServeur(Text pszHost, Text pszServer) {
    return __bCall(&CContext::bVDemarreServeur, pszHost, pszServer);
}

int32_t CComposanteVardex::VRecupereLog(Text pszConnection, Text pszStart, Text pszEnd, Text pszDestination) {
    return __bCall(&CContext::bVRecupereLog, pszConnection, pszStart, pszEnd, pszDestination);
}

int32_t CComposanteVardex::VPrioriteClient(Text pszConnection, int32_t nPriority) {
    return __bCall(&CContext::bVPrioriteClient, pszConnection, nPriority);
}

int32_t CComposanteVardex::VEtatServeur(Text pszHost, Text pszServer) {
    return __CallForValue(0, &CContext::bVEtatServeur, pszHost, pszServer);
}

int64_t CComposanteVardex::VDebitConnexion(Text pszConnection) {
    uint64_t ullThroughput = 0;
    __bCall(&CContext::bVDebitConnexion, pszConnection, 0, &ullThroughput);
    return static_cast<int64_t>(ullThroughput);
}

CKLBIN CComposanteVardex::VInfoPerformance(Text pszConnection, Text pszStart, Text pszEnd) {
    CKLBIN clStatistics;
    return __bCall(&CContext::bVInfoPerfBinaire, pszConnection, pszStart, pszEnd, &clStatistics) ? clStatistics
                                                                                                 : CKLBIN();
}

int32_t CComposanteVardex::VPriorite(Text pszConnection) {
    int32_t nResult = 0;
    __bCall(&CContext::bVPriorite, pszConnection, false, 0, &nResult);
    return nResult;
}

int32_t CComposanteVardex::VPriorite(Text pszConnection, int32_t nPriority) {
    int32_t nResult = 0;
    __bCall(&CContext::bVPriorite, pszConnection, true, nPriority, &nResult);
    return nResult;
}

int32_t CComposanteVardex::VModifieDroitServeur(Text pszConnection, Text pszUser, Text pszRights, Text pszValues) {
    return __bCall(&CContext::bVModifieDroit, pszConnection, pszUser, _eVOBJECTLEVEL::Server, pszRights, pszValues,
                   nullptr, nullptr);
}

int32_t CComposanteVardex::VModifieDroitBaseDeDonnees(Text pszConnection, Text pszUser, Text pszRights, Text pszValues,
                                                      Text pszDatabase) {
    return __bCall(&CContext::bVModifieDroit, pszConnection, pszUser, _eVOBJECTLEVEL::Database, pszRights, pszValues,
                   pszDatabase, nullptr);
}

int32_t CComposanteVardex::VModifieDroitFichier(Text pszConnection, Text pszUser, Text pszRights, Text pszValues,
                                                Text pszDatabase, Text pszFile) {
    return __bCall(&CContext::bVModifieDroit, pszConnection, pszUser, _eVOBJECTLEVEL::File, pszRights, pszValues,
                   pszDatabase, pszFile);
}

CKLDSTR CComposanteVardex::VInfoDroitServeur(Text pszConnection, Text pszUser, Text pszRights, int32_t nMode) {
    return __sCallForText(&CContext::bVInfoDroit, pszConnection, pszUser, _eVOBJECTLEVEL::Server, pszRights, nMode,
                          nullptr, nullptr);
}

CKLDSTR CComposanteVardex::VInfoDroitBaseDeDonnees(Text pszConnection, Text pszUser, Text pszRights, Text pszDatabase,
                                                   int32_t nMode) {
    return __sCallForText(&CContext::bVInfoDroit, pszConnection, pszUser, _eVOBJECTLEVEL::Database, pszRights, nMode,
                          pszDatabase, nullptr);
}

CKLDSTR CComposanteVardex::VInfoDroitFichier(Text pszConnection, Text pszUser, Text pszRights, Text pszDatabase,
                                             Text pszFile, int32_t nMode) {
    return __sCallForText(&CContext::bVInfoDroit, pszConnection, pszUser, _eVOBJECTLEVEL::File, pszRights, nMode,
                          pszDatabase, pszFile);
}

CKLDSTR CComposanteVardex::VInfoProprieteServeur(Text pszConnection, Text pszProperty) {
    return __sCallForText(&CContext::bVInfoPropriete, pszConnection, _eVOBJECTLEVEL::Server, pszProperty, nullptr,
                          nullptr);
}

CKLDSTR CComposanteVardex::VInfoProprieteBaseDeDonnees(Text pszConnection, Text pszProperty, Text pszDatabase) {
    return __sCallForText(&CContext::bVInfoPropriete, pszConnection, _eVOBJECTLEVEL::Database, pszProperty, pszDatabase,
                          nullptr);
}

CKLDSTR CComposanteVardex::VInfoProprieteFichier(Text pszConnection, Text pszProperty, Text pszDatabase, Text pszFile) {
    return __sCallForText(&CContext::bVInfoPropriete, pszConnection, _eVOBJECTLEVEL::File, pszProperty, pszDatabase,
                          pszFile);
}

int32_t CComposanteVardex::VModifieProprieteServeur(Text pszConnection, Text pszProperty, Text pszValue) {
    return __bCall(&CContext::bVModifiePropriete, pszConnection, _eVOBJECTLEVEL::Server, pszProperty, pszValue, nullptr,
                   nullptr);
}

int32_t CComposanteVardex::VModifieProprieteBaseDeDonnees(Text pszConnection, Text pszProperty, Text pszValue,
                                                          Text pszDatabase) {
    return __bCall(&CContext::bVModifiePropriete, pszConnection, _eVOBJECTLEVEL::Database, pszProperty, pszValue,
                   pszDatabase, nullptr);
}

int32_t CComposanteVardex::VModifieProprieteFichier(Text pszConnection, Text pszProperty, Text pszValue,
                                                    Text pszDatabase, Text pszFile) {
    return __bCall(&CContext::bVModifiePropriete, pszConnection, _eVOBJECTLEVEL::File, pszProperty, pszValue,
                   pszDatabase, pszFile);
}
