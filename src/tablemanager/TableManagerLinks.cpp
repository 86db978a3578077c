// The links of a context, and the switching of their integrity checks.
#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

using eCOPYTYPE = ILinkE::eCOPYTYPE;

bool bSameName(const char* pszA, const char* pszB) {
    return STR_nCmpLogiqueAnsiFast(pszA, pszB) == 0;
}

bool bIsEverything(const char* pszName) {
    return bIsEmptyName(pszName) || bIsAllName(pszName);
}

const char* pszTableOn(const CLink& clLink, eCOPYTYPE eSide) {
    return eSide == eCOPYTYPE::Primary ? clLink.pzGetTablePrimary() : clLink.pzGetTableForeign();
}

const char* pszDatabaseOf(const CNAVXConnection& clConnection) {
    return clConnection.pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
}

/// A link as a server is told of it.
struct stLinkOnServer {
    const char* pszName;
    const char* pszPrimaryTable;
    const char* pszPrimaryItem;
    const char* pszForeignTable;
    const char* pszForeignItem;
    const char* pszSeenFrom;
};

/// The last byte of the switch, whichever road names the link.
constexpr uint8_t byIntegritySwitchEnd = 1;

uint32_t xdwSendToBothSessions(CNAVXConnection* pclPrimary, const CNAVXConnection* pclForeign, uint32_t nContext,
                               const stLinkOnServer& stLink, eSTATUS eStatus, bool bCheck) {
    CSerialiseClientServeur clBody;
    const uint32_t dwResult = pclPrimary->pclGetVXClient()->dwSetIntegrityCheck2(
        pclPrimary, pclForeign->pclGetVXClient()->dwGetConnectionId(), pclForeign->dwGetSessionId(), nContext,
        stLink.pszName, stLink.pszPrimaryTable, pszDatabaseOf(*pclPrimary), stLink.pszPrimaryItem,
        stLink.pszForeignTable, pszDatabaseOf(*pclForeign), stLink.pszForeignItem, stLink.pszSeenFrom,
        static_cast<uint32_t>(eStatus), bCheck, byIntegritySwitchEnd, &clBody);
    return pclPrimary->xdwCheck(dwResult, &clBody);
}

}  // namespace

// ---- The registry

void CTableManager::__xAddLink(CLink* pclLink) {
    const CCriticalScope clSection(*this);
    m_clLinks.xAddElement(pclLink, pclLink);
    pclLink->AddRef();
}

CLink* CTableManager::__xpclAddNewLink(const CLink* pclLink, eCOPYTYPE eCopyType) {
    const auto pclCopy = MakeRef<CLink>(pclLink, eCopyType);
    __xAddLink(pclCopy.get());
    return pclCopy.get();
}

void CTableManager::__DeleteAllLink() {
    ReleaseValuesOf<CLink>(m_clLinks);
}

CLink* CTableManager::__pclFindOriginalLink(Text pszName) const {
    CLink* pclAny = __pclFindLink(CLink(pszName));
    if (!pclAny || pclAny->bOriginal()) return pclAny;
    for (CLink* pclLink : apclValuesOf<CLink>(m_clLinks))
        if (pclLink->bOriginal() && bSameName(pclLink->pzGetNAME(), pclAny->pzGetNAME())) return pclLink;
    return nullptr;
}

CLink* CTableManager::__pclFindTiedLink(Text pszName, Text pszTable, eCOPYTYPE eSide) const {
    CLink clKey(pszName);
    if (eSide == eCOPYTYPE::Primary)
        clKey.SetCompPrimary(pszTable);
    else
        clKey.SetCompForeign(pszTable);
    clKey.RefineCompType();
    return __pclFindLink(clKey);
}

CLink* CTableManager::__xpclNewLink(const CRZDInfoLiaison* pclRelation) const {
    return new CLink(pclRelation, m_clDefaultParameters.nGetStatus(eSTATUS::Cardinality) != 0,
                     m_clDefaultParameters.nGetStatus(eSTATUS::DeleteRule) != 0,
                     m_clDefaultParameters.nGetStatus(eSTATUS::UpdateRule) != 0);
}

CLink* CTableManager::xpclGetLink(const CRZDInfoLiaison* pclRelation, bool bKeep) {
    if (!bKeep) return __xpclNewLink(pclRelation);
    const CCriticalScope clSection(*this);
    if (CLink* pclHeld = __pclFindOriginalLink(pclRelation->pszGetNom())) return pclHeld;
    const auto pclNew = CRef<CLink>::Share(__xpclNewLink(pclRelation));
    __xAddLink(pclNew.get());
    return pclNew.get();
}

CLink* CTableManager::__xpclGetLink(Text pszName, bool bKeep) {
    const CCriticalScope clSection(*this);
    if (!pszName) pszName = "";
    if (CLink* pclHeld = __pclFindOriginalLink(pszName)) return pclHeld;
    CRZDInfoLiaison clRelation;
    if (!m_pclAnalysis || !m_pclAnalysis->xbGetInfoLiaison(pszName, &clRelation) || clRelation.bIsHierarchical())
        xThrowError(family::TableManager, 56, err::LinkUnknown, pszName);
    return xpclGetLink(&clRelation, bKeep);
}

CLink* CTableManager::xpclEnumHierarchicLink(int32_t* pnCursor, Text pszTable) {
    auto nCursor = static_cast<uint32_t>(*pnCursor);
    CRZDInfoLiaison clRelation;
    bool bFound = false;
    while (!bFound && m_pclAnalysis && m_pclAnalysis->xbEnumNextLiaison(pszTable, &nCursor, &clRelation))
        bFound = clRelation.bIsHierarchical();
    *pnCursor = static_cast<int32_t>(nCursor);
    return bFound ? __xpclNewLink(&clRelation) : nullptr;
}

void CTableManager::xAddUnexistingLink(CTableDesc* pclDesc) {
    const CCriticalScope clSection(*this);
    const auto xHold = [&](CLink* pclLink) {
        if (pclLink && !__pclFindLink(*pclLink)) __xAddLink(pclLink);
    };
    for (uint32_t i = 0; i < pclDesc->nGetNumItems(); ++i) {
        const CItem* pclItem = pclDesc->pclGetItem(i);
        if (!pclItem) continue;
        xHold(pclItem->pclGetPrimaryLink());
        for (uint32_t n = 0; n < pclItem->nGetNumForeignLink(); ++n) xHold(pclItem->pclGetForeignLink(n));
    }
}

// Contexts share descriptions, and with them the links of whichever context asked first.
CLink* CTableManager::__xpclGetOwnLink(CLink* pclDescribed, Text pszTable, eCOPYTYPE eSide) {
    const CCriticalScope clSection(*this);
    const Text pszName = pclDescribed->pzGetName();
    if (!bLinkNameExists(pszName)) return pclDescribed;
    CLink* pclOwn = __xpclGetLink(pszName, true);
    // An imported description may hold another analysis's link of the same name.
    if (!bSameName(pclOwn->pzGetTablePrimary(), pclDescribed->pzGetTablePrimary()) ||
        !bSameName(pclOwn->pzGetTableForeign(), pclDescribed->pzGetTableForeign()))
        return pclDescribed;
    CLink* pclTied = __pclFindTiedLink(pszName, pszTable, eSide);
    return pclTied ? pclTied : pclOwn;
}

// ---- Integrity checks

void CTableManager::SetCardinalityRule(bool bCardinality, bool bOnDelete, bool bOnUpdate) {
    m_bGeneralCheckCardinality = bCardinality;
    m_bGeneralOnDeleteRule = bOnDelete;
    m_bGeneralOnUpdateRule = bOnUpdate;
}

void CTableManager::__SetGeneralIntegrityFlag(eSTATUS eStatus, bool bOn) {
    if (eStatus == eSTATUS::Cardinality || eStatus == eSTATUS::Integrity) m_bGeneralCheckCardinality = bOn;
    if (eStatus == eSTATUS::DeleteRule || eStatus == eSTATUS::Integrity) m_bGeneralOnDeleteRule = bOn;
    if (eStatus == eSTATUS::UpdateRule || eStatus == eSTATUS::Integrity) m_bGeneralOnUpdateRule = bOn;
}

bool CTableManager::xbSetIntegrityCheck(Text pszLink, Text pszTable, eSTATUS eStatus, bool bCheck) {
    if (bIsEverything(pszLink)) return !bIsEverything(pszTable) || __xbSetIntegrityCheckToAll(eStatus, bCheck);
    __xSetIntegrityCheckOnServer(pszLink, pszTable, eStatus, bCheck);
    return bIsEverything(pszTable) ? __xbSetIntegrityCheckToLink(pszLink, eStatus, bCheck)
                                   : __xbSetIntegrityCheckToTable(pszLink, pszTable, eStatus, bCheck);
}

bool CTableManager::__xbSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck) {
    const bool bFormer = m_clDefaultParameters.nSetStatus(eStatus, bCheck, true) != 0;
    for (CLink* pclLink : apclValuesOf<CLink>(m_clLinks)) pclLink->bSet(static_cast<int32_t>(eStatus), bCheck);
    __SetGeneralIntegrityFlag(eStatus, bCheck);

    CNAVXConnection* pclServer = nullptr;
    for (uint32_t nCursor = 0; bParseConnectionCS(&nCursor, &pclServer);) {
        CSerialiseClientServeur clBody;
        pclServer->xdwCheck(pclServer->pclGetVXClient()->dwSetIntegrityCheckToAll(
                                __nGetContextID(), static_cast<uint32_t>(eStatus), bCheck, &clBody),
                            &clBody);
    }
    return bFormer;
}

bool CTableManager::__xbSetIntegrityCheckToLink(Text pszLink, eSTATUS eStatus, bool bCheck) {
    if (bCheck) __SetGeneralIntegrityFlag(eStatus, true);
    const CLink* pclOriginal = __xpclGetLink(pszLink, true);
    bool bFormer = false;
    for (CLink* pclLink : apclValuesOf<CLink>(m_clLinks))
        if (bSameName(pclLink->pzGetNAME(), pclOriginal->pzGetNAME()))
            bFormer |= pclLink->bSet(static_cast<int32_t>(eStatus), bCheck);
    return bFormer;
}

// The table gets a copy of the link, tied to it, so that the other end keeps its own checks.
bool CTableManager::__xbSetIntegrityCheckToTable(Text pszLink, Text pszTable, eSTATUS eStatus, bool bCheck) {
    if (!bTableNameExists(pszTable)) xThrowError(family::TableManager, 57, err::SourceUnknown, pszTable);
    if (bCheck) __SetGeneralIntegrityFlag(eStatus, true);
    pszTable = __pszUnabbreviated(pszTable);
    const CLink* pclOriginal = __xpclGetLink(pszLink, true);

    for (const eCOPYTYPE eSide : {eCOPYTYPE::Primary, eCOPYTYPE::Foreign}) {
        if (!bSameName(pszTableOn(*pclOriginal, eSide), pszGetOriginalName(pszTable))) continue;
        const bool bPrimary = eSide == eCOPYTYPE::Primary;
        CLink* pclTied = __pclFindTiedLink(pszLink, pszTable, eSide);
        if (!pclTied) {
            pclTied = __xpclAddNewLink(pclOriginal, eSide);
            bPrimary ? pclTied->SetTablePrimary(pszTable) : pclTied->SetTableForeign(pszTable);
        }

        const CDataAccess* pclAccess = xpclGetUserDataAccess(pszTable);
        if (bPrimary)
            pclAccess->xpclGetItemData(pclTied->pzGetItemPrimary())->SetForeignLink(pclTied);
        else
            pclAccess->xpclGetItemData(pclTied->pzGetItemForeign())->SetPrimaryLink(pclTied);
        return pclTied->bSet(static_cast<int32_t>(eStatus), bCheck);
    }
    return true;
}

void CTableManager::__xSetIntegrityCheckOnServer(Text pszLink, Text pszTable, eSTATUS eStatus, bool bCheck) {
    const auto pclLink = CRef<CLink>::Share(__xpclGetLink(pszLink, false));
    const auto pclPrimary = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pclLink->pzGetTablePrimary()));
    const auto pclForeign = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pclLink->pzGetTableForeign()));
    if (!__xbCheckLinkCS(pclPrimary.get(), pclForeign.get(), pszLink)) return;

    const stLinkOnServer stLink{pszLink,
                                pclLink->pzGetTablePrimary(),
                                pclLink->pzGetItemPrimary(),
                                pclLink->pzGetTableForeign(),
                                pclLink->pzGetItemForeign(),
                                pszTable};
    CNAVXConnection* pclServer = xpclGetConnection(pclPrimary.get(), true, true);
    if (pclServer->bIsFoncSupported(eFONC_CS::IntegrityCheck2)) {
        xdwSendToBothSessions(pclServer, xpclGetConnection(pclForeign.get(), true, true), __nGetContextID(), stLink,
                              eStatus, bCheck);
        return;
    }
    CSerialiseClientServeur clBody;
    const uint32_t dwResult = pclServer->pclGetVXClient()->dwSetIntegrityCheck(
        __nGetContextID(), stLink.pszName, stLink.pszPrimaryTable, pclPrimary->pszGetConnectionDefaultDataBase(),
        stLink.pszPrimaryItem, stLink.pszForeignTable, pclForeign->pszGetConnectionDefaultDataBase(),
        stLink.pszForeignItem, stLink.pszSeenFrom, static_cast<uint32_t>(eStatus), bCheck, &clBody);
    pclServer->xdwCheck(dwResult, &clBody);
}

bool CTableManager::xbSetIntegrityCheckCS(Text pszConnection, Text pszOtherConnection, IVXLinkDescription* piLink,
                                          eSTATUS eStatus, bool bCheck) {
    CNAVXConnection* pclPrimary = nullptr;
    CNAVXConnection* pclForeign = nullptr;
    __xInitCnx4VAjouteVSupprimeLiaison(pszConnection, pszOtherConnection, piLink, &pclPrimary, &pclForeign);

    const Text pszName = piLink->pzGetName();
    const Text pszPrimaryTable = piLink->pzGetTablePrimary();
    const Text pszForeignTable = piLink->pzGetTableForeign();
    if (bIsEmptyName(pszPrimaryTable)) xThrowError(family::TableManager, 58, err::PrimaryFileMissing, pszName);
    if (bIsEmptyName(piLink->pzGetItemPrimary()))
        xThrowError(family::TableManager, 59, err::PrimaryItemMissing, pszPrimaryTable, pszName);
    if (bIsEmptyName(pszForeignTable)) xThrowError(family::TableManager, 60, err::ForeignFileMissing, pszName);
    if (bIsEmptyName(piLink->pzGetItemForeign()))
        xThrowError(family::TableManager, 61, err::ForeignItemMissing, pszForeignTable, pszName);
    if (!pclPrimary->bIsFoncSupported(eFONC_CS::IntegrityCheck2))
        xThrowError(family::TableManager, 62, err::ServerLacksFunction,
                    pclPrimary->pclGetConnectionDescription()->pszGetName());

    const auto xpszOnServer = [&](Text pszTable, char* pszPath) -> Text {
        if (!bTableNameExists(pszTable)) return pszTable;
        GetPhysicalNameCS(pszTable, pszPath);
        return pszPath;
    };
    char szPrimary[PathBufferSize];
    char szForeign[PathBufferSize];
    const stLinkOnServer stLink{"",
                                xpszOnServer(pszPrimaryTable, szPrimary),
                                piLink->pzGetItemPrimary(),
                                xpszOnServer(pszForeignTable, szForeign),
                                piLink->pzGetItemForeign(),
                                nullptr};
    return xdwSendToBothSessions(pclPrimary, pclForeign, __nGetContextID(), stLink, eStatus, bCheck) == reply::Done;
}
