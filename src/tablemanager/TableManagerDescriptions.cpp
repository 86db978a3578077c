// The descriptions of tables: finding, declaring, importing and cancelling them.
#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "base/WinString.h"
#include "host/VM.h"
#include "items/Item.h"
#include "items/Link.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/FileFic.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"

namespace {

bool bIsQueryOrResultSet(const CDataAccess* pclAccess) {
    return pclAccess && (pclAccess->vbQuery() || pclAccess->vbSnapShot());
}

void xRequireValidName(const char* pszName, uint32_t nSite) {
    if (!CTableManager::bValidLogicalTableNameSyntax(pszName))
        xThrowError(family::TableManager, nSite, err::InvalidLogicalName, pszName ? pszName : "");
}

/// Files of older programs may have been given their key in another case.
bool xbOpensWithAnyCase(CContext* pclContext, const CFileFic& clFile, const char* pszPassword) {
    using Form = void (*)(char*);
    const Form apfnForms[] = {[](char*) {}, STR_ToUpper, STR_ToLower, [](char* psz) { nEmule_CharUpperA(psz); }};
    for (const Form pfnForm : apfnForms) {
        const CHeapPtr<char> pszForm(STR_xpszCreate(pszPassword));
        pfnForm(pszForm.get());
        CryptKey abyKey;
        CTableVX::CalculateCryptKey(pclContext, clFile.pclGetTableDesc()->pszGetLogicalName(), &abyKey, pszForm.get());
        if (clFile.bGoodCryptKey(&abyKey)) return true;
    }
    return false;
}

}  // namespace

// ---- Finding

CTableDesc* CTableManager::xpclGetTableDesc(Text pszName, eTABLEDESCORIGINE* peOrigin, bool bFlag) {
    const CCriticalScope clSection(*this);
    return __xpclGetTableDesc(pszName, peOrigin, bFlag);
}

CTableDesc* CTableManager::__xpclGetTableDesc(Text pszName, eTABLEDESCORIGINE* peOrigin, bool bFlag) {
    if (CTableDesc* pclDesc = __pclGetTableDesc(pszName, peOrigin)) return pclDesc;
    if (!pszName) pszName = "";
    if (!m_pclAnalysis) xThrowError(family::TableManager, 12, err::FileNotDescribed, pszName);
    CTableDesc* pclDesc = m_pclAnalysis->xpclGetTableDesc(this, __pszUnabbreviated(pszName), true, bFlag);
    if (peOrigin) *peOrigin = eTABLEDESCORIGINE::AnalysisNotKept;
    return pclDesc;
}

CTableDesc* CTableManager::__pclGetTableDesc(Text pszName, eTABLEDESCORIGINE* peOrigin) {
    const CCriticalScope clSection(*this);
    if (CTableDesc* pclKept = m_clTableDescs.pclGetTableDesc(pszName, peOrigin)) return pclKept;
    const CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(pszName);
    return bIsQueryOrResultSet(pclAccess) ? pclAccess->pclGetTableDesc() : nullptr;
}

CTableDesc* CTableManager::xpclGetAnalysisTableDesc(const CRZGUID& clTableGUID, bool bFlag) {
    const CCriticalScope clSection(*this);
    if (!m_pclAnalysis) xThrowError(family::TableManager, 13, err::NoAnalysisOpen);
    return m_pclAnalysis->xpclGetTableDesc(this, clTableGUID, bFlag);
}

CTableDesc* CTableManager::xpclGetDataSourceDescriptionCopy(const CTableDesc* pclDesc, uint32_t dwOptions) {
    return pclDesc->xpclGetClone(dwOptions, false);
}

bool CTableManager::bIsFileGroupName(Text pszName, CRZDInfoGroupe* pclGroup) {
    return m_pclAnalysis && !bIsEmptyName(pszName) && m_pclAnalysis->xbGetInfoGroupe(pszName, pclGroup);
}

// ---- Declaring and cancelling

void CTableManager::xKeepTableDesc(CTableDesc* pclDesc) {
    __xKeepTableDesc(pclDesc, pclDesc->pszGetLogicalName(), eTABLEDESCORIGINE::Declared);
}

void CTableManager::__xKeepTableDesc(CTableDesc* pclDesc, Text pszName, eTABLEDESCORIGINE eOrigin) {
    const CCriticalScope clSection(*this);
    m_clTableDescs.xKeepDescription(pclDesc, pszName, eOrigin);
}

void CTableManager::xVerifyDescriptionDoesNotExist(Text pszName) {
    const CCriticalScope clSection(*this);
    if (bIsEmptyName(pszName)) xThrowError(family::TableManager, 14, err::FileNameEmpty);
    if (m_pclAnalysis && m_pclAnalysis->bTableNameExists(pszName))
        xThrowError(family::TableManager, 15, err::NameUsedByAnalysis, pszName);
    if (m_clTableDescs.bGetElement(pszName, eTABLEDESCORIGINE::Declared))
        xThrowError(family::TableManager, 16, err::AlreadyDeclared, pszName);
    if (bIsQueryOrResultSet(pclGetUserDataAccessIfOpened(pszName)))
        xThrowError(family::TableManager, 17, err::NameUsedByQuery, pszName);
}

void CTableManager::xCancelDescription(Text pszName) {
    const CCriticalScope clSection(*this);
    const CTString sName = pszName;  // may be the description's own text
    if (m_pclAnalysis && m_pclAnalysis->bTableNameExists(pszGetOriginalName(sName.pszGet())))
        xThrowError(family::TableManager, 18, err::CannotCancelAnalysisFile, sName.pszGet());
    m_clTableDescs.xCancelDescription(sName.pszGet());
    DeleteQueryParametersValue(sName.pszGet());
}

bool CTableManager::bCancelDescription(Text pszName) {
    const CCriticalScope clSection(*this);
    const CTString sName = pszName;
    if (m_pclAnalysis && m_pclAnalysis->bTableNameExists(pszGetOriginalName(sName.pszGet()))) return false;
    if (!m_clTableDescs.bCancelDescription(sName.pszGet())) return false;
    DeleteQueryParametersValue(sName.pszGet());
    return true;
}

void CTableManager::__FreeAllTableDesc() {
    m_clTableDescs.FreeAllExternalTableDesc();
    // One that stayed would stand for the file of the same name in the next analysis.
    for (const CHashTableDesc::stEntry& stEntry : m_clTableDescs.astGetEntries())
        for (uint32_t n = 0; n < stEntry.nUses; ++n)
            m_clTableDescs.bReleaseTableDesc(nullptr, stEntry.sName.c_str(), false);
}

// ---- From another analysis

void CTableManager::xImportTableDesc(Text pszTable, Text pszAnalysis, Text pszPassword, Text pszNewName,
                                     uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const bool bRenamed = !bIsEmptyName(pszNewName);
    if (bRenamed) xRequireValidName(pszNewName, 19);
    xVerifyDescriptionDoesNotExist(bRenamed ? pszNewName : pszTable);

    const auto pclDesc = CRef<CTableDesc>::Share(
        __xpclImportTableDescFromRZD(pszTable, pszAnalysis, pszPassword, pszNewName, true, dwOptions));
    if (bRenamed) {
        pclDesc->xSetLogicalName(pszNewName);
        pclDesc->xSetAbbreviation("");
        for (uint32_t i = 0; i < pclDesc->nGetNumItems(); ++i)
            if (CItem* pclItem = pclDesc->pclGetItem(i)) pclItem->xSetSource(pszNewName, nullptr);
    }
    xKeepTableDesc(pclDesc.get());
}

CTableDesc* CTableManager::__xpclImportTableDescFromRZD(Text pszTable, Text pszAnalysis, Text pszPassword,
                                                        Text pszNewName, bool bUseProject, uint32_t dwOptions) {
    if (IVMData* piVMData = bUseProject ? gpclVXManager->piGetVMData() : nullptr) {
        CSimpleBuffer clImage;
        char szOrigin[STElementRequest::dwTextSize] = {};
        STElementRequest stRequest{
            .pszPath = pszAnalysis, .dwKind = element::Analysis, .pclContent = &clImage, .pszText = szOrigin};
        if (IVM* piVM = __piGetVM()) stRequest.nProject = piVM->nGetProjectValue();
        if (!piVMData->pclLoadElement(&stRequest)) {
            CAnalysis clAnalysis;
            clAnalysis.xOpen(pszAnalysis, pszPassword, &clImage, szOrigin);
            return clAnalysis.xpclGetTableDesc(this, pszTable, false);
        }
    }

    uint16_t wVersion = 0;
    if (!CRZDANALYSE::xbGetVersion(pszAnalysis, &wVersion) || !CRZDANALYSE::s_bIsVersionRZ6(wVersion))
        xThrowError(family::TableManager, 20, err::AnalysisFormatTooOld, pszTable);
    std::unique_ptr<CTableDesc> pclDesc(__xpclImportTableDescFromRZD6(pszTable, pszAnalysis, pszPassword));
    if (dwOptions == 0) return pclDesc.release();

    const Text pszName = bIsEmptyName(pszNewName) ? pszTable : pszNewName;
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, false, true);
    const ConnectionDesc* pclConnection = pclParameters ? pclParameters->xpclGetConnectionDescription(false) : nullptr;
    if (!pclConnection) pclConnection = m_clDefaultParameters.xpclGetConnectionDescription(false);
    if (pclConnection && pclConnection->eGetProvider() != ePROVIDER::Local) {
        const auto pclLocal = CRef<ConnectionDesc>::Share(__xpclNewNAConnectionDesc(
            nullptr, nullptr, nullptr, nullptr, ConnectionDesc::LocalProviderName, eACCESS::None, nullptr, 0));
        _xVChangeConnexion(pszName, pclLocal.get());
    }
    return pclDesc.release();
}

CTableDesc* CTableManager::__xpclImportTableDescFromRZD6(Text pszTable, Text pszAnalysis, Text pszPassword) {
    CAnalysis clAnalysis;
    clAnalysis.xOpen(pszAnalysis, pszPassword);
    return clAnalysis.xpclGetTableDesc(this, pszTable, false);
}

// ---- From the header of a data file

CDataAccess* CTableManager::xpclGetDataAccessFromExternalTableDesc(Text pszPath, Text pszName, Text pszPassword,
                                                                   bool bCheckPassword, int) {
    const CCriticalScope clSection(*this);
    xRequireValidName(pszName, 21);
    xVerifyDescriptionDoesNotExist(pszName);

    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, true, true);
    const COptionalText sPassword = pszPassword ? pszPassword : pclParameters->pszGetPassword();
    const auto pclDesc =
        CRef<CTableDesc>::Adopt(xpclGetExternalTableDesc(pclParameters, pszPath, sPassword.pszGet(), bCheckPassword));
    pclDesc->xSetAliasedLogicalName(pszName);
    __xKeepTableDesc(pclDesc.get(), pszName, eTABLEDESCORIGINE::Declared);
    const ScopeFail clUndeclare([&] {
        __bCloseDataAccess(pszName);
        bCancelDescription(pszName);
    });

    char szDirectory[PathBufferSize];
    char szFile[PathBufferSize];
    char szExtension[PathBufferSize];
    CDiskFile::SplitPath(pszPath, szDirectory, szFile, szExtension);
    xVChangeConnexion(pszName, nullptr);
    // Not through xVChangeRep: a general connection to another database must not take this for one of its tables.
    pclParameters->xSetDirectory(*szDirectory ? szDirectory : ".", true);
    xVChangeNom(pszName, szFile);
    pclDesc->xSetExtension(szExtension);

    CDataAccess* pclAccess = xpclGetUserDataAccess(pszName);
    if (!bCheckPassword && !pclDesc->bGetSecure())
        pclAccess->SetOpenWithUserPassword(false);
    else
        pclAccess->xVPasse(sPassword.pszGet());
    return pclAccess;
}

CTableDesc* CTableManager::xpclGetExternalTableDesc(CDataAccessParameters* pclParameters, Text pszPath,
                                                    Text pszPassword, bool bCheckPassword) {
    CFileFic clFile;
    clFile.SetMode(eGetMode(), eGetLockMode());
    // Only the headers are read, once.
    clFile.SetMapped(false);
    if (pclParameters)
        if (const CRef<IXStream> piElement =
                CVXFile::xpiGetRZLElement(pclParameters, pszPath, element::DataFile, __piGetVM(), nullptr, false))
            clFile.SetStream(piElement.get());
    clFile.xOpen(pszPath, "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None, eFORMAT::Ansi,
                 eACCESS::Read);

    if (bCheckPassword && clFile.bPasswordProtected() && !xbOpensWithAnyCase(m_pclContext, clFile, pszPassword)) {
        CXError clError = clMakeError(family::TableManager, 22, err::WrongPassword, clFile.pszGetName());
        clError.AddInfo(EIT_PATHFIC, clFile.pszGetName());
        xThrowError(&clError);
    }
    return CRef<CTableDesc>::Share(clFile.pclGetTableDesc()).pclDetach();
}

// A data file stores neither captions nor links, and its stored names and places may be out of date.
void CTableManager::__xCompleteItemBetweenTableDesc(CTableDesc* pclTarget, CTableDesc* pclSource) {
    for (uint32_t i = 0; i < pclTarget->nGetNumItems(); ++i) {
        CItem* pclItem = pclTarget->pclGetItem(i);
        const CItem* pclModel = pclItem ? pclSource->pclGetItem(pclItem->pszGetName()) : nullptr;
        if (!pclModel) continue;
        pclItem->xSetCaption(pclModel->pszGetCaption());
        // The digits of a decimal say how its stored bytes read.
        if (pclItem->eGetAnalysisType() != eVXTYPES::Decimal) {
            pclItem->SetIntegerPart(pclModel->nGetIntegerPart());
            pclItem->SetDecimalPart(pclModel->nGetDecimalPart());
        }

        const bool bHadForeignLinks = pclItem->nGetNumForeignLink() > 0;
        if (CLink* pclLink = pclModel->pclGetPrimaryLink(); pclLink && !pclItem->pclGetPrimaryLink())
            pclItem->xAddLink(pclLink->pzGetTableForeign(), pclLink);
        for (uint32_t n = 0; !bHadForeignLinks && n < pclModel->nGetNumForeignLink(); ++n)
            pclItem->xAddLink(pclModel->pclGetForeignLink(n)->pzGetTablePrimary(), pclModel->pclGetForeignLink(n));
    }
    pclTarget->xSetAbbreviation(pclSource->pszGetAbbreviation());
    pclTarget->xSetSubstDirectory(pclSource->pszGetSubstDirectory());
    pclTarget->xSetPhysicalName(pclSource->pszGetPhysicalName());
    pclTarget->SetConnection(pclSource->pclGetConnection());
}
