// Transactions, management options, links and saved parameters.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "host/VXLinkDescription.h"

namespace {

constexpr int32_t nAllIntegrityChecks = 8;

}  // namespace

int32_t CComposanteVardex::VTransactionDebut(Text pszTransactionFile, Text pszFiles) {
    return __bCall(&CContext::bVTransactionDebut, pszTransactionFile, pszFiles);
}

int32_t CComposanteVardex::VTransactionFin() {
    return __bCall(&CContext::bVTransactionFin);
}

int32_t CComposanteVardex::VTransactionInterrompue(Text pszFiles) {
    return __bCall(&CContext::bVTransactionInterrompue, pszFiles);
}

int32_t CComposanteVardex::VPasse(Text pszFile, Text pszPassword) {
    return __bCall(&CContext::bVPasse, pszFile, pszPassword);
}

int32_t CComposanteVardex::VTransactionAnnule(Text pszFiles) {
    return __bCall(&CContext::bVTransactionAnnule, pszFiles);
}

int32_t CComposanteVardex::VTransactionAnnule(Text pszFiles, Text pszConnection) {
    return __bCall(&CContext::bVTransactionAnnuleCnx, pszFiles, pszConnection);
}

int32_t CComposanteVardex::VTransactionAnnule(Text pszConnection, int32_t nTransaction) {
    return __bCall(&CContext::bVTransactionAnnuleID, pszConnection, nTransaction);
}

CKLDSTR CComposanteVardex::VTransactionListe(Text pszConnection) {
    return __sCallForText(&CContext::bVTransactionListe, pszConnection);
}

int32_t CComposanteVardex::VTransactionLibere(Text pszFile) {
    return __bCall(&CContext::bVTransactionLibere, pszFile);
}

int32_t CComposanteVardex::VTransactionLibere(Text pszFile, int64_t llRecord) {
    return __bCall(&CContext::bFreeTransactionRecord, pszFile, llRecord);
}

int32_t CComposanteVardex::VGereTransaction(int32_t bActive) {
    return VGereTransaction("*", bActive);
}

int32_t CComposanteVardex::VGereTransaction(Text pszFile, int32_t bActive) {
    return __bCall(&CContext::bVGereTransaction, pszFile, bActive);
}

int32_t CComposanteVardex::VPoste(int32_t nStation) {
    return __bCall(&CContext::bVPoste, nStation);
}

int32_t CComposanteVardex::VPoste(Text pszStation) {
    return __bCall(&CContext::bVPosteTrs, pszStation);
}

int32_t CComposanteVardex::VGereDoublon(int32_t bActive) {
    return VGereDoublon("*", bActive);
}

int32_t CComposanteVardex::VGereDoublon(Text pszFile, int32_t bActive) {
    return VGereDoublon(pszFile, "*", bActive);
}

int32_t CComposanteVardex::VGereDoublon(Text pszFile, Text pszItem, int32_t bActive) {
    return __CallForValue(1, &CContext::bVGereDoublon, pszFile, pszItem, bActive);
}

int32_t CComposanteVardex::EspaceSignificatif(int32_t bActive) {
    return EspaceSignificatif("*", bActive);
}

int32_t CComposanteVardex::EspaceSignificatif(Text pszFile, int32_t bActive) {
    return EspaceSignificatif(pszFile, "*", bActive);
}

int32_t CComposanteVardex::EspaceSignificatif(Text pszFile, Text pszItem, int32_t bActive) {
    return __CallForValue(0, &CContext::bEspaceSignificatif, pszFile, pszItem, bActive);
}

int32_t CComposanteVardex::VGereMemo(int32_t nMode) {
    return VGereMemo("*", nMode);
}

int32_t CComposanteVardex::VGereMemo(Text pszFile, int32_t nMode) {
    return VGereMemo(pszFile, "*", nMode);
}

int32_t CComposanteVardex::VGereMemo(Text pszFile, Text pszItem, int32_t nMode) {
    return static_cast<int32_t>(__CallForValue(_eVMEMO::Automatic, &CContext::bVGereMemo, pszFile, pszItem, nMode));
}

int32_t CComposanteVardex::VGereIntegrite(int32_t bActive) {
    return VGereIntegrite(nAllIntegrityChecks, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(int32_t nKinds, int32_t bActive) {
    return VGereIntegrite("*", nKinds, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszLink, int32_t bActive) {
    return VGereIntegrite(pszLink, nAllIntegrityChecks, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszLink, int32_t nKinds, int32_t bActive) {
    return VGereIntegrite(pszLink, "*", nKinds, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszLink, Text pszFile, int32_t bActive) {
    return VGereIntegrite(pszLink, pszFile, nAllIntegrityChecks, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszLink, Text pszFile, int32_t nKinds, int32_t bActive) {
    return __CallForValue(1, &CContext::bVGereIntegrite, pszLink, pszFile, nKinds, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszConnection, IVXDescription* piLink, int32_t bActive) {
    return VGereIntegrite(pszConnection, piLink, nAllIntegrityChecks, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszConnection, IVXDescription* piLink, int32_t nKinds, int32_t bActive) {
    return VGereIntegrite(pszConnection, nullptr, piLink, nKinds, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszConnection, Text pszSecond, IVXDescription* piLink, int32_t bActive) {
    return VGereIntegrite(pszConnection, pszSecond, piLink, nAllIntegrityChecks, bActive);
}

int32_t CComposanteVardex::VGereIntegrite(Text pszConnection, Text pszSecond, IVXDescription* piLink, int32_t nKinds,
                                          int32_t bActive) {
    return __CallForValue(1, &CContext::bVGereIntegriteCS, pszConnection, pszSecond, piLink, nKinds, bActive);
}

int32_t CComposanteVardex::VGereTrigger(int32_t bActive) {
    return __CallForValue(0, &CContext::bVGereTrigger, bActive);
}

int32_t CComposanteVardex::VGereREP(int32_t bActive, Text pszDirectory, Text pszAnalysis) {
    return __CallForValue(1, &CContext::bVGereREP, bActive != 0, pszDirectory, pszAnalysis);
}

int32_t CComposanteVardex::VGereCache(int32_t nKind, int32_t nSize) {
    return VGereCache(nKind, "*", nSize);
}

int32_t CComposanteVardex::VGereCache(int32_t nKind, Text pszFile, int32_t nSize) {
    int32_t nFormer = 0;
    __bCall(&CContext::bVGereCache, nKind, pszFile, "*", nSize, &nFormer);
    return nFormer;
}

int32_t CComposanteVardex::VGereCache(int32_t nKind, Text pszFile, Text, int32_t nSize) {
    return VGereCache(nKind, pszFile, nSize);
}

int32_t CComposanteVardex::VVerifieStructure(int32_t nMode) {
    return VVerifieStructure("*", nMode);
}

int32_t CComposanteVardex::VVerifieStructure(Text pszFile, int32_t nMode) {
    return static_cast<int32_t>(
        __CallForValue(_eVDESCRIPTION::Identical, &CContext::bVVerifieStructure, pszFile, nMode));
}

int32_t CComposanteVardex::VVersion(Text pszFile) {
    return __CallForValue(-1, &CContext::bVVersion, pszFile);
}

CAny CComposanteVardex::VInfoFichier(Text pszFile, int32_t nFlags) {
    return __clRunForAny(
        [&](CContext& clContext, CAny* pclResult) { return clContext.bVInfoFichier(pclResult, pszFile, nFlags); });
}

CAny CComposanteVardex::VInfoFichier(Text pszConnection, Text pszPath, int32_t nFlags) {
    return __clRunForAny([&](CContext& clContext, CAny* pclResult) {
        return clContext.bVInfoFichier(pclResult, pszConnection, pszPath, nFlags);
    });
}

int32_t CComposanteVardex::VAjouteLiaison(Text pszConnection, IVXDescription* piLink) {
    return VAjouteLiaison(pszConnection, nullptr, piLink);
}

int32_t CComposanteVardex::VAjouteLiaison(Text pszConnection, Text pszSecond, IVXDescription* piLink) {
    return __bCall(&CContext::bVAjouteLiaison, pszConnection, pszSecond, piLink);
}

int32_t CComposanteVardex::VAjouteLiaison(Text pszConnection, Text pszLink) {
    return VAjouteLiaison(pszConnection, nullptr, pszLink);
}

int32_t CComposanteVardex::VAjouteLiaison(Text pszConnection, Text pszSecond, Text pszLink) {
    return __bCall(&CContext::bVAjouteLiaisonAna, pszConnection, pszSecond, pszLink);
}

int32_t CComposanteVardex::VSupprimeLiaison(Text pszConnection, IVXDescription* piLink) {
    return VSupprimeLiaison(pszConnection, nullptr, piLink);
}

int32_t CComposanteVardex::VSupprimeLiaison(Text pszConnection, Text pszSecond, IVXDescription* piLink) {
    return __bCall(&CContext::bVSupprimeLiaison, pszConnection, pszSecond, piLink);
}

int32_t CComposanteVardex::VSupprimeLiaison(Text pszConnection, Text pszLink) {
    return VSupprimeLiaison(pszConnection, nullptr, pszLink);
}

int32_t CComposanteVardex::VSupprimeLiaison(Text pszConnection, Text pszSecond, Text pszLink) {
    return __bCall(&CContext::bVSupprimeLiaisonAna, pszConnection, pszSecond, pszLink);
}

int32_t CComposanteVardex::VSauveParametre(Text, const CAny*) {
    RaiseError(err::ParameterNeedsConnection);
    return false;
}

int32_t CComposanteVardex::VSauveParametre(Text pszConnection, Text pszName, const CAny* pclValue) {
    return __bCall(&CContext::bVSauveParametre, pszConnection, pszName, pclValue);
}

int32_t CComposanteVardex::VSupprimeParametre(Text) {
    RaiseError(err::ParameterNeedsConnection);
    return false;
}

int32_t CComposanteVardex::VSupprimeParametre(Text pszConnection, Text pszName) {
    return __bCall(&CContext::bVSupprimeParametre, pszConnection, pszName);
}

CAny CComposanteVardex::VChargeParametre(Text pszName, const CAny* pclDefault) {
    return VChargeParametre(nullptr, pszName, pclDefault);
}

CAny CComposanteVardex::VChargeParametre(Text pszConnection, Text pszName, const CAny* pclDefault) {
    return __clRunForAny([&](CContext& clContext, CAny* pclResult) {
        return clContext.bVChargeParametre(pclResult, pszConnection, pszName, pclDefault);
    });
}

CKLDSTR CComposanteVardex::VListeParametre() {
    RaiseError(err::ParameterNeedsConnection);
    return {};
}

CKLDSTR CComposanteVardex::VListeParametre(Text pszConnection) {
    return __sCallForText(&CContext::bVListeParametre, pszConnection);
}
