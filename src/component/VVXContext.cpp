#include "component/VVXContext.h"

#include <array>
#include <cstdarg>
#include <utility>

#include "items/Item.h"

namespace {

constexpr std::size_t nNameSize = 256;
constexpr std::size_t nMaxKeyComponents = 256;

/// The name that was given or, for an empty one, that of the file last used.
class CFileName {
public:
    CFileName(IVXContext& iContext, const char* pszFile) : m_pszGiven(pszFile && *pszFile ? pszFile : nullptr) {
        if (!m_pszGiven) iContext.GetLastUsedTable(m_szLastUsed);
    }
    operator const char*() const { return m_pszGiven ? m_pszGiven : m_szLastUsed; }

private:
    const char* m_pszGiven;
    char m_szLastUsed[nNameSize] = "";
};

/// After a write: fills the file's buffer unless the write left an error, and passes its answer on.
bool bFetchAfterWrite(const CVVXContext& clContext, const char* pszFile, bool bResult) {
    if (!clContext.piGetVXContext()->bError()) clContext.UpdateRecordFromRZVX(pszFile);
    return bResult;
}

/// After a read, a move or an assignment: fills the file's buffer when it succeeded. One that failed without an error,
/// such as a read past the last record, leaves the buffer as the program left it.
bool bFetchAfter(const CVVXContext& clContext, const char* pszFile, bool bResult) {
    if (bResult) clContext.UpdateRecordFromRZVX(pszFile);
    return bResult;
}

/// Copies the file's buffer, if it has one, into the engine. False when the engine refuses it: a write would then
/// store a record that is partly the previous one.
bool bSendRecord(const CVVXContext& clContext, const char* pszFile) {
    void* pBuffer = nullptr;
    unsigned nSize = 0;
    return !clContext.bGetAssociation(pszFile, &pBuffer, &nSize) ||
           clContext.piGetVXContext()->bUpdateRecordToRZVX(pszFile, pBuffer, nSize);
}

}  // namespace

CVVXContext::~CVVXContext() {
    if (m_piContext) m_piContext->nExternalRelease();
}

void CVVXContext::FreeMemory(void** ppMemory) {
    m_piContext->FreeMemory(ppMemory);
}

void CVVXContext::DeleteString(char** ppszText) {
    if (!ppszText) return;
    void* pText = std::exchange(*ppszText, nullptr);
    m_piContext->FreeMemory(&pText);
}

bool CVVXContext::bSetRZVX5Name(Text pszName) {
    return m_piContext->bSetRZVX5Name(pszName);
}

bool CVVXContext::bInit(IVXContext* piContext) {
    if (!piContext) return false;
    piContext->ExternalAddRef();
    if (IVXContext* piFormer = std::exchange(m_piContext, piContext)) piFormer->nExternalRelease();
    return true;
}

void CVVXContext::Init(IVXContext* piContext) {
    bInit(piContext);
}

IVXContext* CVVXContext::piGetVXContext() const {
    return m_piContext;
}

// ---- Record exchange

void CVVXContext::UpdateRecordToRZVX(Text pszFile) const {
    bSendRecord(*this, pszFile);
}

void CVVXContext::UpdateRecordFromRZVX(Text pszFile) const {
    void* pBuffer = nullptr;
    unsigned nSize = 0;
    if (bGetAssociation(pszFile, &pBuffer, &nSize)) m_piContext->bUpdateRecordFromRZVX(pszFile, pBuffer, nSize);
}

bool CVVXContext::bSetMemoData(Text pszFile, Text pszItem, const void* pData, uint32_t nSize) const {
    return m_piContext->bSetMemoData(pszFile, pszItem, pData, nSize);
}

bool CVVXContext::bGetMemoData(Text pszFile, Text pszItem, const void** ppData, uint32_t* pnSize) const {
    return m_piContext->bGetMemoData(pszFile, pszItem, ppData, pnSize);
}

// ---- Commands

bool CVVXContext::VActiveFiltre(Text pszFile, Text pszItem) {
    return m_piContext->bVActiveFiltre(pszFile, pszItem);
}

bool CVVXContext::VAjoute(Text pszFile, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    if (!bSendRecord(*this, clFile)) return false;
    return bFetchAfterWrite(*this, clFile, m_piContext->bVAjoute(clFile, dwOptions));
}

bool CVVXContext::VAlias(Text pszFile, Text pszAlias, Text pszAbbreviation) {
    return m_piContext->bVAlias(pszFile, pszAlias, pszAbbreviation);
}

bool CVVXContext::VAnnuleAlias(Text pszAlias) {
    return m_piContext->bVAnnuleAlias(pszAlias);
}

bool CVVXContext::VAnnuleDeclaration(Text pszFile) {
    return m_piContext->bVAnnuleDeclaration(pszFile);
}

bool CVVXContext::VAnnuleRecherche(Text pszFile, Text pszItem) {
    return m_piContext->bVAnnuleRecherche(pszFile, pszItem);
}

bool CVVXContext::VAttacheMemo(Text pszFile, Text pszItem, Text pszPath, _eVMEMOTYPE eType, Text pszInfo) {
    return m_piContext->bVAttacheMemo(pszFile, pszItem, pszPath, eType, pszInfo);
}

bool CVVXContext::VAvance(Text pszFile, Text pszItem, int64_t llCount, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVAvance(clFile, pszItem, llCount, dwOptions));
}

bool CVVXContext::VBloqueFichier(Text pszFile, _eVPARSEMODE eMode) {
    return m_piContext->bVBloqueFichier(pszFile, eMode);
}

bool CVVXContext::VBloqueNumEnr(Text pszFile, int64_t llRecord, _eVPARSEMODE eMode) {
    return m_piContext->bVBloqueNumEnr(pszFile, llRecord, eMode);
}

bool CVVXContext::VChangeCle(Text pszFile, Text pszItem) {
    return m_piContext->bVChangeCle(pszFile, pszItem, opt::Default);
}

bool CVVXContext::VChangeNom(Text pszFile, Text pszPhysicalName) {
    return m_piContext->bVChangeNom(pszFile, pszPhysicalName);
}

bool CVVXContext::VChangeRep(Text pszFile, Text pszDirectory) {
    return m_piContext->bVChangeRep(pszFile, pszDirectory);
}

void* CVVXContext::VConstruitValCle(Text pszFile, Text pszItem, ...) {
    std::array<stRawValue, nMaxKeyComponents + 1> astValues{};
    va_list pArguments;
    va_start(pArguments, pszItem);
    for (std::size_t i = 0; i < nMaxKeyComponents; ++i) {
        astValues[i].pValue = va_arg(pArguments, const void*);
        if (!astValues[i].pValue) break;
        astValues[i].nSize = va_arg(pArguments, int32_t);
    }
    va_end(pArguments);
    void* pKey = nullptr;
    m_piContext->bVConstruitValCle(&pKey, pszFile, pszItem, astValues.data());
    return pKey;
}

bool CVVXContext::VCopieEnreg(Text pszTarget, Text pszSource, Text pszItems, Text pszSourceItems, uint32_t dwOptions) {
    if (!bSendRecord(*this, pszSource)) return false;
    return bFetchAfterWrite(*this, pszTarget,
                            m_piContext->bVCopieEnreg(pszTarget, pszSource, pszItems, pszSourceItems, dwOptions));
}

bool CVVXContext::VCreation(Text pszFile, Text pszPassword) {
    return m_piContext->bVCreation(pszFile, pszPassword);
}

bool CVVXContext::VCreationSiInexistant(Text pszFile, Text pszPassword) {
    return m_piContext->bVCreationSiInexistant(pszFile, pszPassword);
}

bool CVVXContext::VCreationSiInexistantOptimise(Text pszFile, Text pszPassword, uint32_t dwOptions) {
    return m_piContext->bVCreationSiInexistantOptimise(pszFile, pszPassword, dwOptions);
}

bool CVVXContext::VCreeStructureExterne(Text pszOutput, Text pszAnalysis, Text pszPassword, _eVEXLANGTYPE eLanguage,
                                        int32_t nOptions) {
    return m_piContext->bVCreeStructureExterne(pszOutput, pszAnalysis, pszPassword, eLanguage, nOptions);
}

bool CVVXContext::VCreeVue(Text pszView, Text pszSource, Text pszItems, Text pszSort, Text pszCondition,
                           uint32_t dwOptions, uint32_t nPageSize) {
    return m_piContext->bVCreeVue(pszView, pszSource, pszItems, pszSort, pszCondition, dwOptions, nPageSize);
}

bool CVVXContext::VDebloqueFichier(Text pszFile) {
    return m_piContext->bVDebloqueFichier(pszFile);
}

bool CVVXContext::VDebloqueNumEnr(Text pszFile, int64_t llRecord) {
    return m_piContext->bVDebloqueNumEnr(pszFile, llRecord);
}

bool CVVXContext::VDernier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return m_piContext->bVDernier(pszFile, pszItem, dwOptions);
}

bool CVVXContext::VDesactiveFiltre(Text pszFile, Text pszItem) {
    return m_piContext->bVDesactiveFiltre(pszFile, pszItem);
}

bool CVVXContext::VDetruitVue(Text pszView) {
    return m_piContext->bVDetruitVue(pszView);
}

bool CVVXContext::VEcrit(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    if (!bSendRecord(*this, clFile)) return false;
    return bFetchAfterWrite(*this, clFile, m_piContext->bVEcrit(clFile, llRecord, dwOptions));
}

bool CVVXContext::VEffaceVue(Text pszView) {
    return m_piContext->bVEffaceVue(pszView);
}

bool CVVXContext::VEffaceVueIndex(Text pszView) {
    return m_piContext->bVEffaceVueIndex(pszView);
}

int32_t CVVXContext::VEnDehors(Text pszFile) {
    int32_t bResult = 0;
    m_piContext->bVEnDehors(&bResult, pszFile);
    return bResult;
}

int32_t CVVXContext::VErreur(_eVERRORPARSE eMode) {
    int32_t nCode = 0;
    m_piContext->bVErreur(&nCode, eMode);
    return nCode;
}

int32_t CVVXContext::VErreurBlocage() {
    int32_t bResult = 0;
    m_piContext->bVErreurBlocage(&bResult);
    return bResult;
}

int32_t CVVXContext::VErreurDoublon() {
    int32_t bResult = 0;
    m_piContext->bVErreurDoublon(&bResult);
    return bResult;
}

char* CVVXContext::VErreurInfo(_eVERRORINFO eKind) {
    char* pszResult = nullptr;
    m_piContext->bVErreurInfo(&pszResult, eKind);
    return pszResult;
}

int32_t CVVXContext::VErreurIntegrite() {
    int32_t bResult = 0;
    m_piContext->bVErreurIntegrite(&bResult);
    return bResult;
}

int32_t CVVXContext::VErreurMotDePasse() {
    int32_t bResult = 0;
    m_piContext->bVErreurMotDePasse(&bResult);
    return bResult;
}

_eVRECORDSTATE CVVXContext::VEtat(Text pszFile, int64_t llRecord) {
    _eVRECORDSTATE eState{};
    m_piContext->bVEtat(&eState, pszFile, llRecord);
    return eState;
}

bool CVVXContext::VExecuteVue(Text pszView, Text pszCondition) {
    return m_piContext->bVExecuteVue(pszView, pszCondition);
}

bool CVVXContext::VExtraitMemo(Text pszFile, Text pszItem, Text pszPath) {
    const CFileName clFile(*m_piContext, pszFile);
    const bool bResult = m_piContext->bVExtraitMemo(pszFile, pszItem, pszPath);
    UpdateRecordToRZVX(clFile);
    return bResult;
}

bool CVVXContext::VFerme(Text pszFile) {
    return m_piContext->bVFerme(pszFile);
}

bool CVVXContext::VFermeAnalyse() {
    return m_piContext->bVFermeAnalyse();
}

int32_t CVVXContext::VFichierExiste(Text pszFile) {
    int32_t bResult = 0;
    m_piContext->bVFichierExiste(pszFile, &bResult);
    return bResult;
}

bool CVVXContext::VFichierPosition(char* pszName, uint32_t nSize, int32_t nPosition) {
    return m_piContext->bVFichierPosition(pszName, nSize, nPosition);
}

char* CVVXContext::VFiltre(Text pszFile, Text pszItem, const void* pMin, int32_t nMinSize, const void* pMax,
                           int32_t nMaxSize, Text pszCondition) {
    char* pszResult = nullptr;
    m_piContext->bVFiltre(&pszResult, pszFile, pszItem, pMin, nMinSize, pMax, nMaxSize, pszCondition);
    return pszResult;
}

char* CVVXContext::VFiltre(Text pszFile, Text pszCondition) {
    char* pszResult = nullptr;
    m_piContext->bVFiltreCondition(&pszResult, pszFile, pszCondition);
    return pszResult;
}

int32_t CVVXContext::VSecurite(Text pszFile, int32_t nLevel) {
    int32_t nFormer = 0;
    m_piContext->bVSecurite(&nFormer, pszFile, nLevel);
    return nFormer;
}

int32_t CVVXContext::VGereDoublon(Text pszFile, Text pszItem, int32_t bActive) {
    int32_t bFormer = 1;
    m_piContext->bVGereDoublon(&bFormer, pszFile, pszItem, bActive);
    return bFormer;
}

int32_t CVVXContext::VGereIntegrite(Text pszLink, Text pszFile, uint32_t dwKinds, int32_t bActive) {
    int32_t bFormer = 1;
    m_piContext->bVGereIntegrite(&bFormer, pszLink, pszFile, dwKinds, bActive);
    return bFormer;
}

_eVMEMO CVVXContext::VGereMemo(Text pszFile, Text pszItem, _eVMEMO eMode) {
    _eVMEMO eFormer = _eVMEMO::Automatic;
    m_piContext->bVGereMemo(&eFormer, pszFile, pszItem, eMode);
    return eFormer;
}

int32_t CVVXContext::VGereREP(int32_t nMode, Text pszDirectory, Text pszAnalysis) {
    int32_t nFormer = 1;
    m_piContext->bVGereREP(&nFormer, nMode, pszDirectory, pszAnalysis);
    return nFormer;
}

bool CVVXContext::VImporteTexte(Text pszFile, Text pszPath, Text pszItems, Text pszSeparators, uint32_t dwOptions,
                                IGaugeControl* piGauge) {
    return m_piContext->bVImporteTexte(pszFile, pszPath, pszItems, pszSeparators, dwOptions, piGauge);
}

bool CVVXContext::VInfoIndex(Text pszPath, Text pszFile) {
    return m_piContext->bVInfoIndex(pszPath, pszFile);
}

char* CVVXContext::VInfoMemo(Text pszFile, Text pszItem) {
    char* pszResult = nullptr;
    m_piContext->bVInfoMemo(&pszResult, pszFile, pszItem);
    return pszResult;
}

bool CVVXContext::VExecuteRequeteSQL(Text pszQuery, Text pszConnection, uint32_t dwOptions, Text pszSql) {
    return m_piContext->bVExecuteRequeteSQL(pszQuery, pszConnection, dwOptions, pszSql);
}

bool CVVXContext::VLibere(Text pszFile) {
    return m_piContext->bVLibere(pszFile);
}

bool CVVXContext::VLiberePosition(int32_t nPosition) {
    return m_piContext->bVLiberePosition(nPosition);
}

char* CVVXContext::VListeAnalyse(Text pszDirectory, Text pszSeparator) {
    char* pszResult = nullptr;
    m_piContext->bVListeAnalyse(&pszResult, pszDirectory, pszSeparator);
    return pszResult;
}

char* CVVXContext::VListeCle(Text pszFile, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeCle(&pszResult, pszFile, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeCle(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeCle(&pszResult, pszFile, pszAnalysis, pszPassword, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeFichier(uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeFichier(&pszResult, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeFichier(Text pszName, Text pszPassword, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeFichier(&pszResult, pszName, pszPassword, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeLiaison(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeLiaison(&pszResult, pszFile, pszAnalysis, pszPassword, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeREP(Text pszName, Text pszLogicalFilter, Text pszFileFilter, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeREP(&pszResult, pszName, pszLogicalFilter, pszFileFilter, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeRubrique(Text pszFile, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeRubrique(&pszResult, pszFile, dwOptions);
    return pszResult;
}

char* CVVXContext::VListeRubrique(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    char* pszResult = nullptr;
    m_piContext->bVListeRubrique(&pszResult, pszFile, pszAnalysis, pszPassword, dwOptions);
    return pszResult;
}

bool CVVXContext::VLit(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLit(clFile, llRecord, dwOptions));
}

bool CVVXContext::VLitDernier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLitDernier(clFile, pszItem, dwOptions));
}

bool CVVXContext::VLitPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLitPrecedent(clFile, pszItem, dwOptions));
}

bool CVVXContext::VLitPremier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLitPremier(clFile, pszItem, dwOptions));
}

bool CVVXContext::VLitRecherchePremier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize,
                                       uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLitRecherchePremier(clFile, pszItem, pValue, nSize, dwOptions));
}

bool CVVXContext::VLitRechercheDernier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize,
                                       uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLitRechercheDernier(clFile, pszItem, pValue, nSize, dwOptions));
}

bool CVVXContext::VLitSuivant(Text pszFile, Text pszItem, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVLitSuivant(clFile, pszItem, dwOptions));
}

_eVMODE CVVXContext::VMode(Text pszFile, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    _eVMODE eFormer = _eVMODE::MultiUser;
    m_piContext->bVMode(&eFormer, pszFile, eMode, eMethod);
    return eFormer;
}

bool CVVXContext::VModifie(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    if (!bSendRecord(*this, clFile)) return false;
    return bFetchAfterWrite(*this, clFile, m_piContext->bVModifie(clFile, llRecord, dwOptions));
}

int64_t CVVXContext::VNbEnr(Text pszFile, uint32_t dwOptions) {
    int64_t llCount = 0;
    m_piContext->bVNbEnr(&llCount, pszFile, dwOptions);
    return llCount;
}

int64_t CVVXContext::VNbEnr_55(Text pszFile) {
    int64_t llCount = 0;
    m_piContext->bVNbEnr_55(&llCount, pszFile);
    return llCount;
}

int64_t CVVXContext::VNbSup_55(Text pszFile) {
    int64_t llCount = 0;
    m_piContext->bVNbSup_55(&llCount, pszFile);
    return llCount;
}

int64_t CVVXContext::VNumEnr(Text pszFile) {
    int64_t llRecord = 0;
    m_piContext->bVNumEnr(&llRecord, pszFile);
    return llRecord;
}

int64_t CVVXContext::VNumEnrPosition(int32_t nPosition) {
    int64_t llRecord = 0;
    m_piContext->bVNumEnrPosition(&llRecord, nPosition);
    return llRecord;
}

bool CVVXContext::VOuvre(Text pszFile, Text pszPassword, _eVACCESS eAccess) {
    return m_piContext->bVOuvre(pszFile, pszPassword, eAccess);
}

bool CVVXContext::VDeclare(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName) {
    return m_piContext->bVDeclare(pszFile, pszAnalysis, pszPassword, pszNewName);
}

bool CVVXContext::VDeclareExterne(Text pszPath, Text pszName, Text pszConnection) {
    return m_piContext->bVDeclareExterne(pszPath, pszName, pszConnection);
}

bool CVVXContext::VOuvreAnalyse(Text pszAnalysis, Text pszPassword) {
    return m_piContext->bVOuvreAnalyse(pszAnalysis, pszPassword);
}

bool CVVXContext::VPasse(Text pszFile, Text pszPassword) {
    return m_piContext->bVPasse(pszFile, pszPassword);
}

int32_t CVVXContext::VPositionCourante(Text pszFile, Text pszItem, _eVPRECISION ePrecision) {
    int32_t nPosition = 0;
    m_piContext->bVPositionCourante(&nPosition, pszFile, pszItem, ePrecision);
    return nPosition;
}

bool CVVXContext::VPositionne(Text pszFile, Text pszItem, uint32_t nPosition, _eVPRECISION ePrecision) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVPositionne(pszFile, pszItem, nPosition, ePrecision));
}

bool CVVXContext::VPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return m_piContext->bVPrecedent(pszFile, pszItem, dwOptions);
}

bool CVVXContext::VPremier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return m_piContext->bVPremier(pszFile, pszItem, dwOptions);
}

bool CVVXContext::VRaye(Text pszFile, int64_t llRecord) {
    return m_piContext->bVRaye(pszFile, llRecord, opt::Default);
}

bool CVVXContext::VRAZ(Text pszFile, Text pszItem) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVRAZ(clFile, pszItem));
}

bool CVVXContext::VRecherchePremier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions) {
    return m_piContext->bVRecherchePremier(pszFile, pszItem, pValue, nSize, dwOptions);
}

bool CVVXContext::VRechercheDernier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions) {
    return m_piContext->bVRechercheDernier(pszFile, pszItem, pValue, nSize, dwOptions);
}

bool CVVXContext::VRecule(Text pszFile, Text pszItem, int64_t llCount, uint32_t dwOptions) {
    const CFileName clFile(*m_piContext, pszFile);
    return bFetchAfter(*this, clFile, m_piContext->bVRecule(clFile, pszItem, llCount, dwOptions));
}

char* CVVXContext::VRecupereEnregistrement(Text pszFile, Text pszSeparator, Text pszElementSeparator) {
    char* pszResult = nullptr;
    m_piContext->bVRecupereEnregistrement(&pszResult, pszFile, pszSeparator, pszElementSeparator);
    return pszResult;
}

char* CVVXContext::VRecupereRubrique(Text pszFile, uint32_t nRank, Text pszSeparator) {
    char* pszResult = nullptr;
    m_piContext->bVRecupereRubrique(&pszResult, pszFile, nRank, -1, pszSeparator);
    return pszResult;
}

char* CVVXContext::VRecupereRubrique(Text pszFile, uint32_t nRank, int32_t nIndex) {
    char* pszResult = nullptr;
    m_piContext->bVRecupereRubrique(&pszResult, pszFile, nRank, nIndex, nullptr);
    return pszResult;
}

bool CVVXContext::VReindexe(Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode,
                            IGaugeControl* piGauge) {
    return m_piContext->bVReindexe(pszFile, pszPhysicalName, pszDirectory, dwMode, piGauge);
}

bool CVVXContext::VReindexe(Text pszFile, uint32_t dwMode, IGaugeControl* piGauge) {
    return m_piContext->bVReindexe(pszFile, nullptr, nullptr, dwMode, piGauge);
}

bool CVVXContext::VRetourPosition(int32_t nPosition, uint32_t dwOptions) {
    char szFile[nNameSize] = "";
    if (!VFichierPosition(szFile, sizeof szFile, nPosition)) return false;
    return bFetchAfter(*this, szFile, m_piContext->bVRetourPosition(nPosition, dwOptions));
}

int32_t CVVXContext::VSauvePosition(Text pszFile, Text pszItem) {
    int32_t nPosition = 0;
    m_piContext->bVSauvePosition(&nPosition, pszFile, pszItem);
    return nPosition;
}

bool CVVXContext::VStatCalcule(Text pszFile, Text pszItem) {
    return m_piContext->bVStatCalcule(pszFile, pszItem, -1);
}

bool CVVXContext::VStatDate(char** ppszResult, Text pszFile, Text pszItem) {
    return m_piContext->bVStatDate(ppszResult, pszFile, pszItem);
}

bool CVVXContext::VStatHeure(char** ppszResult, Text pszFile, Text pszItem) {
    return m_piContext->bVStatHeure(ppszResult, pszFile, pszItem);
}

int64_t CVVXContext::VStatNbDoublon(Text pszFile, Text pszItem) {
    int64_t llCount = 0;
    m_piContext->bVStatNbDoublon(&llCount, pszFile, pszItem);
    return llCount;
}

int64_t CVVXContext::VStatNbEnr(Text pszFile, Text pszItem) {
    int64_t llCount = 0;
    m_piContext->bVStatNbEnr(&llCount, pszFile, pszItem);
    return llCount;
}

int64_t CVVXContext::VStatNbEnrIntervalle(Text pszFile, Text pszItem, const void* pMin, int32_t nMinSize,
                                          const void* pMax, int32_t nMaxSize) {
    int64_t llCount = 0;
    m_piContext->bVStatNbEnrIntervalle(&llCount, pszFile, pszItem, pMin, nMinSize, pMax, nMaxSize);
    return llCount;
}

bool CVVXContext::VSubstRep(Text pszDirectory, Text pszSubstitute) {
    return m_piContext->bVSubstRep(pszDirectory, pszSubstitute);
}

bool CVVXContext::VSuivant(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return m_piContext->bVSuivant(pszFile, pszItem, dwOptions);
}

bool CVVXContext::VSupprime(Text pszFile, int64_t llRecord) {
    return m_piContext->bVSupprime(pszFile, llRecord);
}

bool CVVXContext::VTrieVue(Text pszView, Text pszSort) {
    return m_piContext->bVTrieVue(pszView, pszSort);
}

int32_t CVVXContext::VTrouve(Text pszFile) {
    int32_t bResult = 0;
    m_piContext->bVTrouve(&bResult, pszFile);
    return bResult;
}

int32_t CVVXContext::VVerifieIndex(Text pszFile, Text pszItem, IGaugeControl* piGauge) {
    int32_t nResult = 0;
    m_piContext->bVVerifieIndex(&nResult, pszFile, pszItem, piGauge);
    return nResult;
}

_eVDESCRIPTION CVVXContext::VVerifieStructure(Text pszFile, _eVDESCRIPTION eMode) {
    _eVDESCRIPTION eFormer{};
    m_piContext->bVVerifieStructure(&eFormer, pszFile, eMode);
    return eFormer;
}

int32_t CVVXContext::VVersion(Text pszFile) {
    int32_t nVersion = 0;
    m_piContext->bVVersion(&nVersion, pszFile);
    return nVersion;
}

bool CVVXContext::VVersRubrique(Text pszFile, uint32_t nRank, Text pszValue) {
    return bFetchAfter(*this, pszFile, m_piContext->bVVersRubrique(pszFile, nRank, -1, nullptr, pszValue));
}

bool CVVXContext::VVersRubrique(Text pszFile, uint32_t nRank, int32_t nIndex, Text pszValue) {
    return bFetchAfter(*this, pszFile, m_piContext->bVVersRubrique(pszFile, nRank, nIndex, nullptr, pszValue));
}

bool CVVXContext::VVersRubrique(Text pszFile, uint32_t nRank, Text pszSeparator, Text pszValue) {
    return bFetchAfter(*this, pszFile, m_piContext->bVVersRubrique(pszFile, nRank, -1, pszSeparator, pszValue));
}

bool CVVXContext::VVueVersFichier(Text pszView) {
    return m_piContext->bVVueVersFichier(pszView);
}

bool CVVXContext::VConnecte(Text pszFile, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                            _eVACCESS eAccess, _eVTESTOPERATION eTest, const char* const* ppszExtras,
                            uint32_t nExtras) {
    return m_piContext->bVConnecte(pszFile, pszUser, pszPassword, pszSource, pszProvider, eAccess, eTest, ppszExtras,
                                   nExtras);
}

bool CVVXContext::VGereTransaction(Text pszFile, int32_t bActive) {
    return m_piContext->bVGereTransaction(pszFile, bActive);
}

bool CVVXContext::VTransactionDebut(Text pszTransactionFile, Text pszFiles) {
    return m_piContext->bVTransactionDebut(pszTransactionFile, pszFiles);
}

bool CVVXContext::VTransactionFin() {
    return m_piContext->bVTransactionFin();
}

bool CVVXContext::VTransactionAnnule(Text pszFiles) {
    return m_piContext->bVTransactionAnnule(pszFiles);
}

bool CVVXContext::VTransactionLibere(Text pszFile) {
    return m_piContext->bVTransactionLibere(pszFile);
}

bool CVVXContext::bGetPathJnlSave(char* pszResult, Text pszPath) {
    return m_piContext->bGetPathJnlSave(pszResult, pszPath);
}

bool CVVXContext::bBackupJnlSave(Text pszPath, Text pszDirectory) {
    return m_piContext->bBackupJnlSave(pszPath, pszDirectory);
}

bool CVVXContext::bDeleteJnlSave(Text pszPath) {
    return m_piContext->bDeleteJnlSave(pszPath);
}

// ---- CVXContext

CVXContext::~CVXContext() = default;

bool CVXContext::bAssociate(Text pszFile, void* pBuffer, unsigned nSize) {
    return m_clAssociations.bAssociate(pszFile, pBuffer, nSize);
}

bool CVXContext::bGetAssociation(Text pszFile, void** ppBuffer, unsigned* pnSize) const {
    return m_clAssociations.bGetAssociation(pszFile, ppBuffer, pnSize);
}

bool CVXContext::bDeleteAssociation(Text pszFile) {
    return m_clAssociations.bDeleteAssociation(pszFile);
}
