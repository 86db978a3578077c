#include "commands/KLLibrary.h"

#include <cstdio>

#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "component/DescriptionTables.h"
#include "component/Exports.h"
#include "host/LibShop.h"
#include "values/TypeCodes.h"

namespace {

constexpr const char* gpszTabResume[] = {"Moteur VardexSQL", "VardexSQL engine"};

constexpr int32_t nLibShopVersion = 10;
constexpr int32_t nLibShopCompatSince = 1;

/// The result type whose value address is that of the characters themselves.
constexpr uint32_t dwTypeCharacters = 0x17;

/// The last byte of the buffer is a zero whatever the length of the text.
void CopyText(char* pszBuffer, uint32_t dwSize, const char* pszText) {
    if (dwSize == 0) return;
    std::snprintf(pszBuffer, dwSize, "%s", pszText);
    pszBuffer[dwSize - 1] = '\0';
}

void ClearTable(void** ppTable, uint16_t* pwCount) {
    *ppTable = nullptr;
    *pwCount = 0;
}

}  // namespace

bool CKLLibrary::bInit(void* hInstance) {
    ms_eLanguage = nFrench;
    ms_pzRzmFile.reset();
    m_ghInstance = hInstance;
    return true;
}

void CKLLibrary::GetLanguage(int32_t* pnLanguage, const char** ppszFile) {
    *pnLanguage = ms_eLanguage;
    *ppszFile = ms_pzRzmFile ? ms_pzRzmFile->c_str() : nullptr;
}

CKLLibrary::CKLLibrary() {
    ++ms_nObjects;
}

CKLLibrary::~CKLLibrary() {
    if (--ms_nObjects == 0) ms_pzRzmFile.reset();
}

int32_t CKLLibrary::Release() {
    delete this;
    return 0;
}

void CKLLibrary::GetResume(char* pszBuffer, uint32_t dwSize) {
    CopyText(pszBuffer, dwSize, gpszTabResume[ms_eLanguage == nFrench ? nFrench : nEnglish]);
}

void CKLLibrary::GetDescription(char* pszBuffer, uint32_t dwSize) {
    CopyText(pszBuffer, dwSize, "");
}

void CKLLibrary::GetExportTable_OBSOLETE(void** ppA, uint16_t* pwA, void** ppB, uint16_t* pwB, void** ppC,
                                         uint16_t* pwC) {
    ClearTable(ppA, pwA);
    ClearTable(ppB, pwB);
    ClearTable(ppC, pwC);
}

void CKLLibrary::GetPropertyTable_OBSOLETE(void** ppA, uint16_t* pwA, void** ppB, uint16_t* pwB) {
    ClearTable(ppA, pwA);
    ClearTable(ppB, pwB);
}

void CKLLibrary::GetTableSynonyme_OBSOLETE(void** ppA, uint16_t* pwA, void** ppB, uint16_t* pwB, void** ppC,
                                           uint16_t* pwC) {
    CKLLibrary::GetExportTable_OBSOLETE(ppA, pwA, ppB, pwB, ppC, pwC);
}

bool CKLLibrary::SetLanguage(int32_t nLanguage, const char* pszFile) {
    if (!pszFile)
        ms_eLanguage = nLanguage;
    else if (!ms_pzRzmFile || STR_nNullCompare(pszFile, ms_pzRzmFile->c_str(), strmode::IgnoreCaseAndAccents) != 0)
        ms_pzRzmFile = pszFile;
    return true;
}

bool CKLLibrary::bFinInitKLL() {
    return m_piLibShop &&
           m_piLibShop->bCheckVersion(m_piLibShop, nVardexLibrary, nLibShopVersion, nLibShopCompatSince, "LibShop",
                                      pclGetError()) &&
           bFinInit();
}

bool CKLLibrary::SetAlphabet(int32_t nCharset, _stCHARTAB* pstTable) {
    STR_ChangeAlphabet(nCharset, pstTable);
    return true;
}

uintptr_t CKLLibrary::InfoComposante(uint32_t dwCode, uintptr_t nIndex) {
    return ::InfoComposante(dwCode, nIndex);
}

void* CKLLibrary::pRecupereAdresseVariable(STKLAppel* pstCall) {
    const ScopeExit clRestore([this, pstOuter = ChangeContexteAppel(pstCall)] { m_pstAppel = pstOuter; });
    return pGetVariableAdresse(pstCall->nIndex);
}

bool CKLLibrary::bSignaleEcritureVariable(STKLAppel* pstCall) {
    const ScopeExit clRestore([this, pstOuter = ChangeContexteAppel(pstCall)] { m_pstAppel = pstOuter; });
    EcritVariable(pstCall->nIndex, pstCall->nVariableInfo);
    return !m_pclError->bIsError();
}

const char* CKLLibrary::_pszGetNomFonction() const {
    if (!m_pstAppel || static_cast<size_t>(m_pstAppel->nIndex) >= gstTabFonction.size()) return "";
    const STCommand& stCommand = gstTabFonction[m_pstAppel->nIndex];
    return DLLRES_bLangue2() ? stCommand.pszEnglish : stCommand.pszFrench;
}

void CKLLibrary::RaiseError(CXError* pclError) {
    if (pclError)
        m_pclError->LightCopy(pclError);
    else
        RAZError();
}

bool CKLLibrary::__bQuery(uint32_t dwCode, void* pValue) {
    return piGetVM()->nGeneralQuery(dwCode, reinterpret_cast<uintptr_t>(pValue)) != 0;
}

uintptr_t CKLLibrary::__nQueryProcess(uintptr_t nFact, IVM* piVM) const {
    if (m_pstAppel) piVM = m_pstAppel->piVM;
    return piVM ? piVM->nGeneralQuery(vmquery::CurrentProcess, nFact) : 0;
}

const char* CKLLibrary::pszGetLibelleTraitementCourant(IVM* piVM) const {
    return reinterpret_cast<const char*>(__nQueryProcess(vmquery::ProcessLabel, piVM));
}

const char* CKLLibrary::pszGetNomTraitementCourant(IVM* piVM) const {
    return reinterpret_cast<const char*>(__nQueryProcess(vmquery::ProcessName, piVM));
}

int32_t CKLLibrary::nGetLigneTraitementCourant(IVM* piVM) const {
    return static_cast<int32_t>(__nQueryProcess(vmquery::ProcessLine, piVM));
}

const char* CKLLibrary::pszGetNomObjetCourant() const {
    return reinterpret_cast<const char*>(__nQueryProcess(vmquery::ProcessObjectName, nullptr));
}

uint32_t CKLLibrary::dwGetTypeFichierTraitementCourant() const {
    return static_cast<uint32_t>(__nQueryProcess(vmquery::ProcessFileType, nullptr));
}

uint32_t CKLLibrary::dwGetIDCodeTraitementCourant() const {
    return static_cast<uint32_t>(__nQueryProcess(vmquery::ProcessCodeId, nullptr));
}

uint64_t CKLLibrary::qwGetIDObjetTraitementCourant() const {
    const auto* pqwId = reinterpret_cast<const uint64_t*>(__nQueryProcess(vmquery::ProcessObjectId, nullptr));
    return pqwId ? *pqwId : 0;
}

bool CKLLibrary::bGetParamAny(int32_t i, CAny* pclValue) {
    return piGetVM()->bGetParamAny(i, dwGetCallWord(), pclValue, pclGetError());
}

void* CKLLibrary::pGetParametre(int32_t i, uint32_t dwType) {
    return piGetVM()->pGetParametre(i, dwGetCallWord(), dwType, pclGetError());
}

bool CKLLibrary::bGetParamAnyNULL(int32_t i, CAny* pclValue) {
    return piGetVM()->bGetParamAnyNULL(i, dwGetCallWord(), pclValue, pclGetError());
}

bool CKLLibrary::bGetAdresseObjetComposante(void*& pObject, int32_t i, ITypeDescription* piType, int32_t nOptions) {
    return piGetVM()->bGetAdresseObjetComposante(pObject, i, dwGetCallWord(), piType, nOptions, pclGetError());
}

bool CKLLibrary::bGetValeurParametre(int32_t i, CAny* pclValue) {
    return piGetVM()->bGetValeurParametre(i, dwGetCallWord(), pclValue);
}

bool CKLLibrary::bGetParamIVariable(int32_t i, IKLVariable** ppiVariable) {
    return piGetVM()->bGetParamIVariable(i, dwGetCallWord(), ppiVariable, pclGetError());
}

bool CKLLibrary::bGetParamIVariableOuValeur(int32_t i, IKLVariable** ppiVariable) {
    return piGetVM()->bGetParamIVariableOuValeur(i, dwGetCallWord(), ppiVariable, pclGetError());
}

bool CKLLibrary::bGetParamIVariableNom(int32_t i, IKLVariable** ppiVariable) {
    return piGetVM()->bGetParamIVariableNom(i, dwGetCallWord(), ppiVariable, 0, pclGetError());
}

bool CKLLibrary::bGetNomVariable(int32_t i, const char** ppszName) {
    return piGetVM()->bGetNomVariable(i, dwGetCallWord(), ppszName, 0, pclGetError());
}

int32_t CKLLibrary::nEmpileParametre(int32_t i, IVM* piTarget) {
    return piGetVM()->nEmpileParametre(i, dwGetCallWord(), piTarget, pclGetError());
}

bool CKLLibrary::bGetObjetAPCodeParametre(int32_t i, IObjetAPCode** ppiObject) {
    return piGetVM()->bGetObjetAPCodeParametre(i, dwGetCallWord(), ppiObject, pclGetError());
}

void CKLLibrary::RenvoieChaine(const char* pszText) {
    piGetVM()->RenvoieValeur(dwGetCallWord(), pszText, dwTypeCharacters);
}

bool CKLLibrary::_bConcatParam(CTString* pclResult, int32_t nFirst, const char* pszSeparator) {
    for (int32_t i = nFirst; i <= wGetNbParam(); ++i) {
        const auto* pszText = static_cast<const char*>(pGetParametre(i, type::Text));
        if (!pszText) return false;
        pclResult->Add(pszSeparator);
        pclResult->Add(pszText);
    }
    return true;
}
