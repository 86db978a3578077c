// Writes, locks, memos, positions and states.
#include "base/TString.h"
#include "base/XTime.h"
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

namespace {

constexpr int32_t nNoPosition = -1;

}  // namespace

int32_t CComposanteVardex::VAjoute(Text pszFile, int32_t nOptions) {
    return __bCall(&CContext::bVAjoute, pszFile, nOptions);
}

int32_t CComposanteVardex::VModifie(Text pszFile, int64_t llRecord, int32_t nOptions) {
    return __bCall(&CContext::bVModifie, pszFile, llRecord, nOptions);
}

int32_t CComposanteVardex::VEcrit(Text pszFile, int64_t llRecord, int32_t nOptions) {
    return __bCall(&CContext::bVEcrit, pszFile, llRecord, nOptions);
}

int32_t CComposanteVardex::VRaye(Text pszFile, int64_t llRecord, int32_t nOptions) {
    return __bCall(&CContext::bVRaye, pszFile, llRecord, nOptions);
}

int32_t CComposanteVardex::VLibere(Text pszFile) {
    return __bCall(&CContext::bVLibere, pszFile);
}

int32_t CComposanteVardex::VRAZ(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVRAZ, pszFile, pszItem);
}

int32_t CComposanteVardex::VModifie_55(Text pszFile) {
    return VModifie(pszFile, recnum::Current, opt::ForceAutoId | opt::AffectBrowse);
}

int32_t CComposanteVardex::VSupprime(Text pszFile, int64_t llRecord) {
    return __bCall(&CContext::bVSupprime, pszFile, llRecord);
}

int32_t CComposanteVardex::VSupprime(Text pszFile, int64_t llRecord, int32_t nOptions) {
    return __bCall(&CContext::bVSupprimeEx, pszFile, llRecord, nOptions);
}

int32_t CComposanteVardex::VBloqueFichier(Text pszFile, int32_t nMode) {
    return __bCall(&CContext::bVBloqueFichier, pszFile, nMode);
}

int32_t CComposanteVardex::VBloqueFichier(int32_t nMode) {
    return VBloqueFichier(nullptr, nMode);
}

int32_t CComposanteVardex::VBloqueNumEnr(Text pszFile, int64_t llRecord, int32_t nMode) {
    return __bCall(&CContext::bVBloqueNumEnr, pszFile, llRecord, nMode);
}

int32_t CComposanteVardex::VBloqueNumEnr(int32_t nMode) {
    return VBloqueNumEnr(nullptr, recnum::Current, nMode);
}

int32_t CComposanteVardex::VDebloqueNumEnr(Text pszFile, int64_t llRecord) {
    return __bCall(&CContext::bVDebloqueNumEnr, pszFile, llRecord);
}

int32_t CComposanteVardex::VDebloqueNumEnr(int64_t llRecord) {
    return VDebloqueNumEnr(nullptr, llRecord);
}

int32_t CComposanteVardex::VDebloqueFichier(Text pszFile) {
    return __bCall(&CContext::bVDebloqueFichier, pszFile);
}

int32_t CComposanteVardex::VInterditModif(Text pszFile) {
    return __bCall(&CContext::bVInterditModif, pszFile);
}

int32_t CComposanteVardex::VFinInterditModif(Text pszFile) {
    return __bCall(&CContext::bVFinInterditModif, pszFile);
}

int32_t CComposanteVardex::VDebutVerrou() {
    return __bCall(&CContext::bVDebutVerrou);
}

int32_t CComposanteVardex::VFinVerrou() {
    return __bCall(&CContext::bVFinVerrou);
}

int32_t CComposanteVardex::VAttacheMemo(Text pszFile, Text pszItem, Text pszPath, int32_t nType, Text pszInfo) {
    return __bCall(&CContext::bVAttacheMemo, pszFile, pszItem, pszPath, nType, pszInfo);
}

int32_t CComposanteVardex::BinaireSauve(CKLMemoImage* pclMemo, Text pszPath) {
    return __bCall(&CContext::bBinaireSauve, pclMemo, pszPath);
}

int32_t CComposanteVardex::VSecurite(int32_t nLevel) {
    return VSecurite("*", nLevel);
}

int32_t CComposanteVardex::VSecurite(Text pszFile, int32_t nLevel) {
    return __CallForValue(0, &CContext::bVSecurite, pszFile, nLevel);
}

int32_t CComposanteVardex::VExtraitMemo(Text pszFile, Text pszItem, Text pszPath) {
    return __bCall(&CContext::bVExtraitMemo, pszFile, pszItem, pszPath);
}

int32_t CComposanteVardex::VExtraitMemo(CKLMemoImage* pclMemo, Text pszPath) {
    return __bCall(&CContext::bVExtraitMemoEx, pclMemo, pszPath);
}

CKLDSTR CComposanteVardex::VInfoMemo(Text pszFile, Text pszItem) {
    return __sCallForText(&CContext::bVInfoMemo, pszFile, pszItem);
}

CKLDSTR CComposanteVardex::BinaireInfo(CKLMemoImage* pclMemo) {
    return __sCallForText(&CContext::bBinaireInfo, pclMemo);
}

CAny CComposanteVardex::BinaireCharge(Text pszImage, Text pszFile, Text pszItem) {
    return __clRunForAny([&](CContext& clContext, CAny* pclResult) {
        return clContext.bBinaireCharge(pclResult, pszImage, pszFile, pszItem);
    });
}

int32_t CComposanteVardex::VSauvePosition(Text pszFile, Text pszItem) {
    return __CallForValue(nNoPosition, &CContext::bVSauvePosition, pszFile, pszItem);
}

int32_t CComposanteVardex::VSauvePosition(Text pszFile, Text pszItem, int32_t nOptions) {
    return __CallForValue(nNoPosition, &CContext::bVSauvePositionEx, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VSauvePosition(Text pszFile, int32_t nOptions) {
    return VSauvePosition(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VRetourPosition(int32_t nPosition, int32_t nOptions) {
    return __bCall(&CContext::bVRetourPosition, nPosition, nOptions);
}

int32_t CComposanteVardex::VRetourPosition(Text pszFile) {
    return __bCall(&CContext::bVRetourPosition_55, pszFile);
}

int32_t CComposanteVardex::VLiberePosition(int32_t nPosition) {
    return __bCall(&CContext::bVLiberePosition, nPosition);
}

int32_t CComposanteVardex::VPositionCourante(Text pszFile, Text pszItem, int32_t nPrecision) {
    return __CallForValue(nNoPosition, &CContext::bVPositionCourante, pszFile, pszItem, nPrecision);
}

int32_t CComposanteVardex::VPositionCourante(Text pszFile, int32_t nPrecision) {
    return VPositionCourante(pszFile, nullptr, nPrecision);
}

int32_t CComposanteVardex::VPositionne(Text pszFile, Text pszItem, int32_t nPosition, int32_t nPrecision) {
    return __bCall(&CContext::bVPositionne, pszFile, pszItem, nPosition, nPrecision);
}

int32_t CComposanteVardex::VPositionne(Text pszFile, int32_t nPosition, int32_t nPrecision) {
    return VPositionne(pszFile, nullptr, nPosition, nPrecision);
}

int32_t CComposanteVardex::VFichierExiste(Text pszFile) {
    int32_t bExists = 0;
    return __bCall(&CContext::bVFichierExiste, pszFile, &bExists) && bExists;
}

int32_t CComposanteVardex::VFichierExiste(Text pszConnection, Text pszFile) {
    int32_t bExists = 0;
    return __bCall(&CContext::bVFichierExisteCS, pszConnection, pszFile, &bExists) && bExists;
}

int32_t CComposanteVardex::VEnDehors(Text pszFile) {
    return __CallForValue(1, &CContext::bVEnDehors, pszFile);
}

int32_t CComposanteVardex::VTrouve(Text pszFile) {
    return __CallForValue(0, &CContext::bVTrouve, pszFile);
}

CKLDSTR CComposanteVardex::VDateEnreg(Text pszFile, int64_t llRecord) {
    constexpr int32_t nNoTime = -1;
    int32_t nTime = nNoTime;
    if (!__bCall(&CContext::bVRecordInfo, pszFile, llRecord, nullptr, &nTime, false) || nTime == nNoTime) return {};
    CXTime clTime;
    clTime.SetUTCTime(nTime);
    CTString sDate, sTime;
    clTime.GetKLDate(sDate);
    clTime.GetKLTimeHHMMSS(sTime);
    sDate += sTime;
    return sDate.pszGet();
}

int32_t CComposanteVardex::VEtat(Text pszFile, int64_t llRecord) {
    return static_cast<int32_t>(__CallForValue(_eVRECORDSTATE::Invalid, &CContext::bVEtat, pszFile, llRecord));
}
