// The opened analysis: its look-ups, and the descriptions that it builds and shares.
#include "analysis/Analysis.h"

#include <algorithm>
#include <memory>

#include "analysis/TableDesc.h"
#include "base/TStringArray.h"
#include "items/Item.h"
#include "items/Link.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

CAnalysis::CAnalysis() = default;
CAnalysis::~CAnalysis() = default;

void CAnalysis::xOpen(const char* pszPath, const char* pszPassword, const CSimpleBuffer* pclImage,
                      const char* pszOrigin) {
    xOuvreRZD(pszPath, pszPassword, pclImage);
    m_sOrigin = pszOrigin;
    m_astCache.assign(aclGetFichiers().size(), {});
}

void CAnalysis::__xThrowUnknown(uint32_t nSite, const char* pszName) const {
    CXError clError = clMakeError(family::Analysis, nSite, err::FileNotInAnalysis, pszName, pszGetNom());
    clError.AddInfo(EIT_PATHRZD, pszGetPath());
    throw clError;
}

const CRZDInfoFichier& CAnalysis::__xclGetFile(const char* pszName) const {
    const CRZDInfoFichier* pclFile = pclFindFichier(pszName);
    if (!pclFile) __xThrowUnknown(10, pszName);
    return *pclFile;
}

bool CAnalysis::xbItemInTable(const char* pszTable, const char* pszItem) const {
    return std::ranges::any_of(__xclGetFile(pszTable).aclGetRubriques(), [&](const CRZDInfoRubrique& clItem) {
        return pszItem && STR_nCmpLogiqueAnsiFast(clItem.pszGetNom(), pszItem) == 0;
    });
}

void CAnalysis::xGetTableInfoByName(const char* pszName, CRZDInfoFichier* pclFile) const {
    *pclFile = __xclGetFile(pszName);
}

void CAnalysis::xGetTableLocation(const char* pszName, CTString* pclSubstDirectory, CTString* pclDirectory,
                                  CTString* pclPhysicalName, CTString* pclExtension) const {
    CTableDesc clNames;
    clNames.__SetSettings(__xclGetFile(pszName).stGetSettings());
    clNames.__CompleteNames();
    *pclSubstDirectory = clNames.pszGetSubstDirectory();
    *pclDirectory = clNames.pszGetOrgDefaultDirectory();
    *pclPhysicalName = clNames.pszGetPhysicalName();
    *pclExtension = clNames.pszGetExtension();
}

CTableDesc* CAnalysis::xpclGetTableDesc(CTableManager* pclManager, const char* pszName, bool bCached, int) {
    const CRZDInfoFichier& clFile = __xclGetFile(pszName);
    return bCached ? __xpclGetCached(pclManager, clFile) : __xpclBuild(nullptr, clFile);
}

CTableDesc* CAnalysis::xpclGetTableDesc(CTableManager* pclManager, const CRZGUID& clTableGUID, int) {
    const CRZDInfoFichier* pclFile = pclFindFichier(clTableGUID);
    if (!pclFile) {
        CTString sGUID;
        clTableGUID.GUIDVersChaine(&sGUID);
        __xThrowUnknown(11, sGUID.pszGet());
    }
    return __xpclGetCached(pclManager, *pclFile);
}

CTableDesc* CAnalysis::__xpclGetCached(CTableManager* pclManager, const CRZDInfoFichier& clFile) {
    const std::size_t nFile = &clFile - aclGetFichiers().data();
    bool bMissing;
    {
        const CCriticalScope clSection(m_clCacheSection);
        bMissing = !m_astCache[nFile].pclDescription;
    }
    // The build takes the manager's lock for its links, and a manager may hold that lock while it asks for a
    // description: it is made outside the cache's lock, and the first one made is kept.
    CRef<CTableDesc> pclBuilt;
    if (bMissing) pclBuilt = CRef<CTableDesc>::Share(__xpclBuild(pclManager, clFile));
    const CCriticalScope clSection(m_clCacheSection);
    stCached& stEntry = m_astCache[nFile];
    if (!stEntry.pclDescription) stEntry = {std::move(pclBuilt), pthread_self()};
    stEntry.bTakenByOthers |= stEntry.nTaker != pthread_self();
    return stEntry.pclDescription.get();
}

void CAnalysis::FreeTableDescCache(int, int) {
    // A description is handed out without a reference, so only the calling thread's are known to be out of use.
    const CCriticalScope clSection(m_clCacheSection);
    for (stCached& stEntry : m_astCache)
        if (stEntry.pclDescription && stEntry.nTaker == pthread_self() && !stEntry.bTakenByOthers &&
            stEntry.pclDescription->dwGetRef() == 1)
            stEntry = {};
}

CTableDesc* CAnalysis::__xpclBuild(CTableManager* pclManager, const CRZDInfoFichier& clFile) const {
    auto pclTable = std::make_unique<CTableDesc>();
    pclTable->__SetSettings(clFile.stGetSettings());
    pclTable->xSetCaption(clFile.pszGetLibelle());
    if (*clFile.pszGetConnexion()) {
        const auto pclConnection =
            CRef<CNAVXConnectionDescription>::Share(xpclGetNewConnexionDescription(clFile.pszGetConnexion()));
        if (!pclConnection) xThrowError(family::Analysis, 12, err::ConnectionUnknown, clFile.pszGetConnexion());
        pclTable->SetConnection(pclConnection.get());
        pclTable->SetDBaseTable(pclConnection->eGetProvider() == ePROVIDER::XBase);
    }

    for (const CRZDInfoRubrique& clDescribed : clFile.aclGetRubriques()) {
        const CRef<CItem> pclItem = clDescribed.xpclNewItem(pclTable.get());
        pclTable->xAddItem(pclItem.get(), true);
        pclItem->SetLogicalIndice(clDescribed.nGetLogicalRank());
    }
    for (const CFTDesc& clIndex : clFile.aclGetIndexFullText()) {
        clIndex.xCheckDescription();
        pclTable->xCheckNewFTIndexDescription(&clIndex);
        pclTable->xAddFT(new CFTDesc(clIndex));
    }
    pclTable->xCheckDescription();
    pclTable->xCompleteDescription();
    __xAttachLinks(*pclTable, pclManager);
    pclTable->bSetReadOnly(true);
    return pclTable.release();
}

void CAnalysis::__xAttachLinks(CTableDesc& clTable, CTableManager* pclManager) const {
    const char* pszTable = clTable.pszGetLogicalName();
    for (const uint32_t nLink : *panGetLiaisonsDuFichier(pszTable)) {
        const CRZDInfoLiaison& clRelation = aclGetLiaisons()[nLink];
        if (clRelation.bIsHierarchical()) continue;

        // The manager's link is the one whose checks the program switches, so both ends must hold that very one.
        const auto pclLink = pclManager ? CRef<CLink>::Share(pclManager->xpclGetLink(&clRelation, true))
                                        : MakeRef<CLink>(&clRelation, true, true, true);
        const auto pclEnd = [&](const char* pszFile, const char* pszItem) -> CItem* {
            if (STR_nCmpLogiqueAnsiFast(pszFile, pszTable) != 0) return nullptr;
            CItem* pclItem = clTable.pclGetItem(pszItem);
            if (!pclItem) xThrowError(family::Analysis, 13, err::ItemUnknown, pszItem, pszTable);
            return pclItem;
        };
        CItem* pclPrimary = pclEnd(clRelation.pszGetFicSource(), clRelation.pszGetRubSource());
        CItem* pclForeign = pclEnd(clRelation.pszGetFicRelie(), clRelation.pszGetRubRelie());
        if (pclPrimary) pclPrimary->xAddLink(pszTable, pclLink.get());
        if (pclForeign && pclForeign != pclPrimary) pclForeign->xAddLink(pszTable, pclLink.get());
    }
}

CNAVXConnectionDescription* CAnalysis::xpclGetNewConnexionDescription(const char* pszName) const {
    const CRZDInfoConnexion* pclInfo = pclFindConnexion(pszName);
    if (!pclInfo) return nullptr;
    std::unique_ptr<CNAVXConnectionDescription> pclConnection(CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
        pclInfo->sUser.pszGet(), pclInfo->sPassword.pszGet(), pclInfo->sSource.pszGet(), pclInfo->sDatabase.pszGet(),
        pclInfo->sProvider.pszGet(), pclInfo->eAccess, pclInfo->sExtendedInfo.pszGet(), pclInfo->dwCursorOptions));
    pclConnection->xSetName(pclInfo->pszGetNom());
    return pclConnection.release();
}

void CAnalysis::__xGetLibrary(const char* pszName, bool bQuery, CRZDInfoLibrary* pclLibrary) const {
    const auto itFound = std::ranges::find_if(m_aclLibraries, [&](const CRZDInfoLibrary& clLibrary) {
        return (clLibrary.dwGetKind() == CRZDInfoLibrary::QueryKind) == bQuery &&
               CTString(clLibrary.pszGetNom()).bEstEgalI(pszName);
    });
    if (itFound == m_aclLibraries.end()) __xThrowUnknown(14, pszName);
    *pclLibrary = *itFound;
}

void CAnalysis::xGetQueryInfoByName(const char* pszName, CRZDInfoLibrary* pclLibrary) const {
    __xGetLibrary(pszName, true, pclLibrary);
}

void CAnalysis::xGetCollectionInfoByName(const char* pszName, CRZDInfoLibrary* pclLibrary) const {
    __xGetLibrary(pszName, false, pclLibrary);
}

void CAnalysis::xGetInfoTrigger(const char* pszName, CRZDInfoTrigger* pclTrigger) const {
    const auto itFound = std::ranges::find_if(m_aclTriggers, [&](const CRZDInfoTrigger& clTrigger) {
        return CTString(clTrigger.pszGetNom()).bEstEgalI(pszName);
    });
    if (itFound == m_aclTriggers.end()) __xThrowUnknown(15, pszName);
    *pclTrigger = *itFound;
}

void CAnalysis::xGetTriggerTableList(uint64_t qwTrigger, CTStringArray* ptabTables) const {
    const auto itFound = std::ranges::find(m_aclTriggers, qwTrigger, &CRZDInfoTrigger::qwGetIdent);
    if (itFound == m_aclTriggers.end()) return;
    for (const CTString& sTable : itFound->asGetTables()) ptabTables->xAjoute(sTable.pszGet());
}
