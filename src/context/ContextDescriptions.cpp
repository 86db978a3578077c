// How a context comes to know its files: the analysis, descriptions, declarations and aliases.
#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "host/VM.h"
#include "host/VMData.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t dwDeclarationOptions = 0x3;
constexpr uint32_t dwDefaultDeclaration = 0x2;
constexpr uint32_t nOldAnalysisDetail = 70126;

// Turns the refusal of an element load into the error that the program sees. The error is taken by
// value because it is completed here, while the caller only holds a pointer to a constant one.
[[noreturn]] void xThrowAnalysisRefusal(CXError clError, const char* pszAnalysis) {
    uint16_t wVersion = 0;
    // A bad signature alone does not tell an old analysis from a damaged file. The version is read
    // from the file itself, and only the RZ4 and RZ5 formats get the "too old" message; the other
    // cases keep the error as it came.
    if (clError.nGetErrorId(0) == err::BadSignature && CRZDANALYSE::xbGetVersion(pszAnalysis, &wVersion) &&
        (CRZDANALYSE::s_bIsVersionRZ5(wVersion) || CRZDANALYSE::s_bIsVersionRZ4(wVersion))) {
        clError.AddUserMessage(err::AnalysisTooOld, pszAnalysis);
        clError.SetDetailId(nOldAnalysisDetail);
    }
    clError.AddDebugMessageNoFormat(CInternalErrorText(family::Context, 64).pszGet());
    clError.SetErrorLevel(eERRORLEVEL::NonFatal);
    xThrowError(&clError);
}

// The statuses of version 5.5.

int32_t nExternalAliasStatus(uint32_t nCode, bool bNewName) {
    // The same refusal has two statuses: a name conflict gives 3 when the caller supplied a new
    // name and 2 when the file was to keep its own. The other codes do not depend on bNewName.
    switch (nCode) {
    case err::AlreadyDeclared:
    case err::NameUsedByQuery:
    case err::NameUsedByAnalysis: return bNewName ? 3 : 2;
    case err::AliasRefused: return 6;
    case err::DataFileNotFound: return 1;
    default: return 5;
    }
}

// Maps the error of a failed alias to its status. Success does not come through here: bVAlias_55
// writes 0 itself, so case 0 is an exception that carries no user code, and it gives 5.
int32_t nAliasStatus(uint32_t nCode) {
    switch (nCode) {
    case 0: return 5;
    case err::AliasNameTaken: return 1;
    case err::AliasOnQuery:
    case err::AliasTooLong: return 6;
    case err::FileUnknown:
    case err::FileNotInAnalysis:
    case err::NoCurrentFile:
    case err::FileNameEmpty: return 8;
    case err::AbbreviationTaken: return 3;
    default: return 7;
    }
}

}  // namespace

// ---- The analysis

bool CContext::bVOuvreAnalyse(Text pszAnalysis, Text pszPassword) {
    return bVOuvreAnalyseEx(pszAnalysis, pszPassword, 0);
}

bool CContext::bVOuvreAnalyseEx(Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    return __bRunCommand("", shape::NonFatal, [&] { xVOuvreAnalyse(pszAnalysis, pszPassword, dwOptions); });
}

bool CContext::bVOuvreAnalyseFromBuffer(Text pszAnalysis, Text pszPassword, CSimpleBuffer* pclContent, Text pszExtra) {
    return __bRunCommand("", shape::NonFatal,
                         [&] { m_clTableManager.xOpenAnalysis(pszAnalysis, pszPassword, pclContent, pszExtra); });
}

// Opens the analysis by one of two routes. Without VM data the table manager reads it by its path;
// with VM data the content is first loaded into memory and then handed over with the path. On both
// routes the collector is told only after the opening has succeeded, since a throw leaves before
// the report.
void CContext::xVOuvreAnalyse(Text pszAnalysis, Text pszPassword, uint32_t dwOptions) {
    IVM* piVM = piGetVM();
    ICollecteurTopo* piCollector = CInformationDLL::ms_piCollecteurTopo;
    IVMData* piVMData = gpclVXManager->piGetVMData();
    if (!piVMData) {
        m_clTableManager.xOpenAnalysis(pszAnalysis, pszPassword, nullptr, nullptr);
        if (piCollector) piCollector->Report(piVM ? piVM->nGetTopologyValue() : 0, topology::Analysis, pszAnalysis);
        return;
    }

    CSimpleBuffer clContent;
    // The loader is lent this buffer through pszText, and it goes on to xOpenAnalysis as the extra
    // text. It is zeroed so that it reads as an empty string if nothing is written to it.
    char szOrigin[STElementRequest::dwTextSize] = {};
    STElementRequest stRequest{.pszPath = pszAnalysis,
                               .dwKind = element::Analysis,
                               .pclContent = &clContent,
                               .dwOptions = dwOptions,
                               .nProject = piVM ? piVM->nGetProjectValue() : 0,
                               .pszText = szOrigin};
    // The loader reports failure by returning an error, not by throwing, so a non-null pointer has
    // to be turned into an exception here. Otherwise the opening below would go on with content
    // that was not loaded.
    if (const CXError* pclRefusal = piVMData->pclLoadElement(&stRequest))
        xThrowAnalysisRefusal(*pclRefusal, pszAnalysis);
    m_clTableManager.xOpenAnalysis(pszAnalysis, pszPassword, &clContent, szOrigin);
    if (piCollector)
        piCollector->ReportElement(piVM ? piVM->nGetTopologyValue(&stRequest) : 0, topology::Analysis, &stRequest);
}

bool CContext::bVFermeAnalyse() {
    // This runs outside __bRunCommand, so it neither goes through the command frame nor reports a
    // failure: the result is true in every case.
    m_clTableManager.CloseCurrentAnalysis();
    return true;
}

// ---- Descriptions

bool CContext::bVDecritRubrique(IVXDataSourceDescription* piFile, IVXItemDescription* piItem) {
    // The casts are unchecked. The caller must pass descriptions that really are a CTableDesc and
    // a CItem, and the methods below rely on the same rule for files and links.
    return __bRunCommand(
        [&] { m_clTableManager.xVDecritRubrique(static_cast<CTableDesc*>(piFile), static_cast<CItem*>(piItem)); });
}

bool CContext::bVDecritIndex(IVXDataSourceDescription* piFile, CFTDesc* pclIndex) {
    return __bRunCommand([&] {
        auto* pclFile = static_cast<CTableDesc*>(piFile);
        // Both checks come before the addition, so a description refused by either one leaves the
        // file without the new index.
        pclIndex->xCheckDescription();
        pclFile->xCheckNewFTIndexDescription(pclIndex);
        // The file receives a copy made here. The caller keeps its own CFTDesc and may change or
        // reuse it without touching the file's.
        pclFile->xAddFT(MakeRef<CFTDesc>(*pclIndex).get(), true);
    });
}

bool CContext::bVDecritFichier(IVXDataSourceDescription* piFile) {
    return __bRunCommand([&] { m_clTableManager.xVDecritFichier(static_cast<CTableDesc*>(piFile)); });
}

bool CContext::bVDecritLiaison(IVXLinkDescription* piLink) {
    return __bRunCommand([&] { m_clTableManager.xVDecritLiaison(static_cast<CLink*>(piLink)); });
}

bool CContext::bVInfoRubrique(char** ppszResult, Text pszFile, Text pszItem) {
    return __bRunForText(ppszResult, pszFile, shape::Full,
                         [&] { m_clTableManager.xVInfoRubrique(ppszResult, pszFile, pszItem); });
}

bool CContext::bVInfoRubrique(char** ppszResult, Text pszFile, int32_t nItem) {
    return __bRunForText(ppszResult, pszFile, shape::Full,
                         [&] { m_clTableManager.xVInfoRubrique(ppszResult, pszFile, nItem); });
}

// ---- Declarations

bool CContext::bVDeclare(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName) {
    return bVDeclareEx(pszFile, pszAnalysis, pszPassword, pszNewName, dwDefaultDeclaration);
}

// The option check runs inside the command frame, so a bit outside 0x3 is reported like any other
// failure of the command, before anything is imported.
bool CContext::bVDeclareEx(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName, uint32_t dwOptions) {
    return __bRunCommand("", shape::NonFatal, [&] {
        xCheckOptions(dwOptions, dwDeclarationOptions, 56);
        m_clTableManager.xImportTableDesc(pszFile, pszAnalysis, pszPassword, pszNewName, dwOptions);
    });
}

// Gives the caller both a status and an error: 0 when the import succeeds, otherwise the number
// from nExternalAliasStatus. An empty new name counts as no new name when that number is chosen.
bool CContext::bVAliasExterne(int32_t* pnStatus, Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName) {
    return __bRunCommand("", shape::NonFatal, [&] {
        try {
            m_clTableManager.xImportTableDesc(pszFile, pszAnalysis, pszPassword, pszNewName, dwDefaultDeclaration);
            *pnStatus = 0;
        } catch (const CXError& clError) {
            *pnStatus = nExternalAliasStatus(clError.nGetUserErrorCode(), pszNewName && *pszNewName);
            // The exception goes on to the command frame once the status is written. Without this
            // the command would count as a success and leave no error to read.
            throw;
        }
    });
}

bool CContext::bVDeclareExterne(Text pszPath, Text pszName, Text pszConnection) {
    return __bRunCommand("", shape::NonFatal,
                         [&] { m_clTableManager.xpclVDeclareExterne(pszPath, pszName, pszConnection); });
}

bool CContext::bVDeclareExterneOLEDB(Text pszFile, Text pszName, Text pszUser, Text pszPassword, Text pszSource,
                                     Text pszProvider, _eVACCESS eAccess) {
    return __bRunCommand("", shape::NonFatal, [&] {
        // The access mode is converted inside the frame, so an exception thrown by the conversion
        // is handled like one from the declaration.
        m_clTableManager.xVDeclareExterneNA(pszFile, pszName, pszSource, pszUser, pszPassword, pszProvider,
                                            xeStreamAccess(eAccess));
    });
}

// Forgets a file here and, when it belongs to a server, on that server too. The order is strict:
// copy the name, close the access, find the server, cancel the description, then tell the server.
bool CContext::bVAnnuleDeclaration(Text pszFile) {
    return __bRunCommand(pszFile, shape::NonFatal, [&] {
        CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile);
        // The name is copied because pszGetName gives text held by the access, which is closed two
        // lines below. For a file that is not open, the caller's own text is used.
        const CTString sName(pclAccess ? pclAccess->pszGetName() : pszFile);
        const Text pszName = sName.pszGet();
        if (pclAccess) m_clTableManager.CloseDataAccess(pclAccess);

        // The server is looked up while the description still exists, as the name leads to it
        // through that description. The shared reference keeps the connection alive through the
        // cancellation, until the server has been told.
        const auto pclServer = CRef<CNAVXConnection>::Share(m_clTableManager.xpclGetVXServer(pszName, true));
        m_clTableManager.xCancelDescription(pszName);
        // A null connection means that no server knows this file, and the local cancellation was
        // all there was to do.
        if (!pclServer) return;
        CSerialiseClientServeur clBody;
        pclServer->xdwCheck(
            pclServer->pclGetVXClient()->dwAnnuleDeclaration(pclServer.get(), m_nContextID, pszName, &clBody), &clBody);
    });
}

// ---- Aliases

bool CContext::bVAlias(Text pszFile, Text pszAlias, Text pszAbbreviation) {
    return __bRunCommand([&] { __xVAlias(pszFile, pszAlias, pszAbbreviation); });
}

// Does the same work as bVAlias and adds a status for the caller. The error is thrown again after
// the status is set, so the two always describe the same failure.
bool CContext::bVAlias_55(int32_t* pnStatus, Text pszFile, Text pszAlias, Text pszAbbreviation) {
    return __bRunCommand("", shape::NonFatal, [&] {
        try {
            __xVAlias(pszFile, pszAlias, pszAbbreviation);
            *pnStatus = 0;
        } catch (const CXError& clError) {
            *pnStatus = nAliasStatus(clError.nGetUserErrorCode());
            throw;
        }
    });
}

void CContext::__xVAlias(Text pszFile, Text pszAlias, Text pszAbbreviation) {
    // The servers come first: they are found through the aliases that are about to go.
    if (bIsAllName(pszFile) && !(pszAlias && *pszAlias)) m_clTableManager.CancelAllAliasCS();
    m_clTableManager.xVAlias(pszFile, pszAlias, pszAbbreviation);
    // With no file name there is no access to make current, and the alias request itself is
    // already done.
    if (!pszFile || !*pszFile) return;
    try {
        // The file becomes the current one as a side effect of the alias. This is done last, so a
        // failed alias, which throws above, leaves the current file unchanged.
        __SetCurrentAccess(m_clTableManager.xpclGetUserDataAccess(pszFile));
    } catch (...) {
        // The name may be a list, "*", or a file that cannot be reached yet: the alias stands.
    }
}

bool CContext::bVAnnuleAlias(Text pszAlias) {
    return __bRunCommand("", shape::NonFatal, [&] { m_clTableManager.xVAnnuleAlias(pszAlias); });
}
