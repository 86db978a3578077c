// Files, the analysis, declarations and connections.
#include <span>

#include "commands/ComposanteVardex.h"
#include "context/Context.h"

int32_t CComposanteVardex::VOuvre(Text pszFile, Text pszPassword, int32_t nAccess) {
    return __bCall(&CContext::bVOuvre, pszFile, pszPassword, nAccess);
}

int32_t CComposanteVardex::VOuvre(Text pszFile, int32_t nAccess) {
    return VOuvre(pszFile, nullptr, nAccess);
}

int32_t CComposanteVardex::VFerme(Text pszFile) {
    return __bCall(&CContext::bVFerme, pszFile);
}

int32_t CComposanteVardex::VSupprimeTout(Text pszFile) {
    return __bCall(&CContext::bVSupprimeTout, pszFile);
}

int32_t CComposanteVardex::VForceEcriture(Text pszFile) {
    return __bCall(&CContext::bVForceEcriture, pszFile);
}

int32_t CComposanteVardex::VOuvreAnalyse(Text pszAnalysis, Text pszPassword) {
    return __bCall(&CContext::bVOuvreAnalyse, pszAnalysis, pszPassword);
}

int32_t CComposanteVardex::VFermeAnalyse() {
    return __bCall(&CContext::bVFermeAnalyse);
}

int32_t CComposanteVardex::VVersFichier(Text pszSource, Text pszDestination) {
    return __bCall(&CContext::bVVersFichier, pszSource, pszDestination);
}

int32_t CComposanteVardex::VAnnuleDeclaration(Text pszFile) {
    return __bCall(&CContext::bVAnnuleDeclaration, pszFile);
}

int32_t CComposanteVardex::VAnnuleAlias(Text pszAlias) {
    return __bCall(&CContext::bVAnnuleAlias, pszAlias);
}

int32_t CComposanteVardex::VChangeRep(Text pszFile, Text pszDirectory) {
    return __bCall(&CContext::bVChangeRep, pszFile, pszDirectory);
}

int32_t CComposanteVardex::VAssigne(Text pszFile, Text pszDirectory) {
    return __bCall(&CContext::bVAssigne, pszFile, pszDirectory);
}

int32_t CComposanteVardex::VSubstRep(Text pszDirectory, Text pszSubstitute) {
    return __bCall(&CContext::bVSubstRep, pszDirectory, pszSubstitute);
}

int32_t CComposanteVardex::VChangeNom(Text pszFile, Text pszPhysicalName) {
    return __bCall(&CContext::bVChangeNom, pszFile, pszPhysicalName);
}

int32_t CComposanteVardex::VSubstNom(Text pszFile, Text pszPhysicalName) {
    return __bCall(&CContext::bVSubstNom, pszFile, pszPhysicalName);
}

int32_t CComposanteVardex::VCreation(Text pszFile, Text pszPassword) {
    return __bCall(&CContext::bVCreation, pszFile, pszPassword);
}

int32_t CComposanteVardex::VCreation(Text pszFile, int32_t nOptions) {
    return VCreation(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VCreation(Text pszFile, Text pszPassword, int32_t nOptions) {
    return __bCall(&CContext::bVCreationEx, pszFile, pszPassword, nOptions);
}

int32_t CComposanteVardex::VCreation(Text pszFile, Text pszPassword, Text pszJournalDir, int32_t nOptions) {
    return VCreation(pszFile, pszPassword, pszJournalDir, nullptr, nOptions);
}

int32_t CComposanteVardex::VCreation(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir,
                                     int32_t nOptions) {
    return __bCall(&CContext::bVCreationJNL, pszFile, pszPassword, pszJournalDir, pszOperationDir, nOptions);
}

int32_t CComposanteVardex::VCreationSiInexistant(Text pszFile, Text pszPassword) {
    return __bCall(&CContext::bVCreationSiInexistant, pszFile, pszPassword);
}

int32_t CComposanteVardex::VCreationSiInexistant(Text pszFile, int32_t nOptions) {
    return VCreationSiInexistant(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VCreationSiInexistant(Text pszFile, Text pszPassword, int32_t nOptions) {
    return __bCall(&CContext::bVCreationSiInexistantOptimise, pszFile, pszPassword, nOptions);
}

int32_t CComposanteVardex::VCreationSiInexistant(Text pszFile, Text pszPassword, Text pszJournalDir, int32_t nOptions) {
    return VCreationSiInexistant(pszFile, pszPassword, pszJournalDir, nullptr, nOptions);
}

int32_t CComposanteVardex::VCreationSiInexistant(Text pszFile, Text pszPassword, Text pszJournalDir,
                                                 Text pszOperationDir, int32_t nOptions) {
    return __bCall(&CContext::bVCreationSiInexistantOptimiseJNL, pszFile, pszPassword, pszJournalDir, pszOperationDir,
                   nOptions);
}

int32_t CComposanteVardex::VDeclare(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName) {
    return __bCall(&CContext::bVDeclare, pszFile, pszAnalysis, pszPassword, pszNewName);
}

int32_t CComposanteVardex::VDeclare(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName,
                                    int32_t nOptions) {
    return __bCall(&CContext::bVDeclareEx, pszFile, pszAnalysis, pszPassword, pszNewName, nOptions);
}

int32_t CComposanteVardex::VDeclareExterne(Text pszPath, Text pszName, Text pszPassword) {
    return __bCall(&CContext::bVDeclareExterne, pszPath, pszName, __pszUnlessNull(3, pszPassword));
}

int32_t CComposanteVardex::VDeclareExterne(Text pszFile, Text pszName, Text pszUser, Text pszPassword, Text pszSource,
                                           Text pszProvider, int32_t nAccess) {
    return __bCall(&CContext::bVDeclareExterneOLEDB, pszFile, pszName, pszUser, __pszUnlessNull(4, pszPassword),
                   pszSource, pszProvider, nAccess);
}

int32_t CComposanteVardex::VAlias(Text pszFile, Text pszAlias) {
    return __bCall(&CContext::bVAlias, pszFile, pszAlias, nullptr);
}

int32_t CComposanteVardex::VAlias_55(Text pszFile, Text pszAlias, Text pszAbbreviation) {
    return __CallForValue(0, &CContext::bVAlias_55, pszFile, pszAlias, pszAbbreviation);
}

int32_t CComposanteVardex::VAliasExterne(Text pszFile, Text pszAnalysis, Text pszAlias, Text pszAbbreviation) {
    return __CallForValue(0, &CContext::bVAliasExterne, pszFile, pszAnalysis, pszAlias, pszAbbreviation);
}

int32_t CComposanteVardex::VChangeLocalisation(Text pszFile, int32_t nLocation) {
    return __bRunWithArguments(3, [&](CContext& clContext, uint32_t nValues, CAny** ppclValues) {
        return clContext.bVChangeLocalisation(pszFile, nLocation, nValues, ppclValues);
    });
}

int32_t CComposanteVardex::VMode(int32_t nMode, int32_t nMethod) {
    return VMode("*", nMode, nMethod);
}

int32_t CComposanteVardex::VMode(Text pszFile, int32_t nMode, int32_t nMethod) {
    return static_cast<int32_t>(__CallForValue(0, &CContext::bVMode, pszFile, nMode, nMethod));
}

int32_t CComposanteVardex::VOuvreConnexion(Text pszConnection) {
    return __bCall(&CContext::bVOuvreConnexion, pszConnection);
}

int32_t CComposanteVardex::VOuvreConnexion(Text pszConnection, Text pszExtendedInfo, int32_t nAccess) {
    return __bCall(&CContext::bVOuvreNouvelleConnexion, pszConnection, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nAccess, pszExtendedInfo, 0);
}

int32_t CComposanteVardex::VOuvreConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource,
                                           Text pszProvider, int32_t nAccess, Text pszExtendedInfo, int32_t nOptions) {
    return VOuvreConnexion(pszConnection, pszUser, pszPassword, pszSource, nullptr, pszProvider, nAccess,
                           pszExtendedInfo, nOptions);
}

int32_t CComposanteVardex::VOuvreConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource,
                                           Text pszDatabase, Text pszProvider, int32_t nAccess, Text pszExtendedInfo,
                                           int32_t nOptions) {
    return __bCall(&CContext::bVOuvreNouvelleConnexion, pszConnection, __pszUnlessNull(2, pszUser),
                   __pszUnlessNull(3, pszPassword), pszSource, pszDatabase, pszProvider, nAccess, pszExtendedInfo,
                   nOptions);
}

int32_t CComposanteVardex::VDecritConnexion(Text pszConnection, Text pszExtendedInfo, int32_t nAccess) {
    return __bCall(&CContext::bVDecritConnexion, pszConnection, nullptr, nullptr, nullptr, nullptr, nullptr, nAccess,
                   pszExtendedInfo, 0);
}

int32_t CComposanteVardex::VDecritConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource,
                                            Text pszDatabase, Text pszProvider, int32_t nAccess, Text pszExtendedInfo,
                                            int32_t nOptions) {
    return __bCall(&CContext::bVDecritConnexion, pszConnection, __pszUnlessNull(2, pszUser),
                   __pszUnlessNull(3, pszPassword), pszSource, pszDatabase, pszProvider, nAccess, pszExtendedInfo,
                   nOptions);
}

int32_t CComposanteVardex::VFermeConnexion(Text pszConnection) {
    return __bCall(&CContext::bVFermeConnexion, pszConnection);
}

int32_t CComposanteVardex::VChangeConnexion(Text pszFile, Text pszConnection) {
    return __bCall(&CContext::bVChangeConnexion, pszFile, pszConnection);
}

int32_t CComposanteVardex::VReconnecte() {
    return __bCall(&CContext::bVReconnecte);
}

CKLDSTR CComposanteVardex::VDiagnostiqueConnexion(Text pszConnection, Text pszText, int32_t nMode) {
    return __sCallForText(&CContext::bVDiagnostiqueConnexion, pszConnection, pszText, nMode);
}

CKLDSTR CComposanteVardex::VDiagnostiqueConnexion(Text pszConnection, int32_t nMode) {
    return VDiagnostiqueConnexion(pszConnection, nullptr, nMode);
}

int32_t CComposanteVardex::VConnecte(Text pszFile, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                                     int32_t nAccess, int32_t nTestOperation) {
    return __bRunWithArguments(8, [&](CContext& clContext, uint32_t nValues, CAny** ppclValues) {
        std::vector<Text> apszExtras;
        for (CAny& clValue : std::span(*ppclValues, nValues)) {
            Text pszExtra = nullptr;
            if (!result::bFailed(clValue.nCastTo(type::Text))) clValue.nGetPCXSTR(&pszExtra);
            apszExtras.push_back(pszExtra ? pszExtra : "");
        }
        return clContext.bVConnecte(pszFile, __pszUnlessNull(2, pszUser), __pszUnlessNull(3, pszPassword), pszSource,
                                    pszProvider, static_cast<_eVACCESS>(nAccess),
                                    static_cast<_eVTESTOPERATION>(nTestOperation), apszExtras.data(), nValues);
    });
}
