// A data file's structure against the analysis, and the start and end of its upgrade.
#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tablemanager/UpgradeInfo.h"
#include "tables/TableVX.h"

namespace {

// Compares the description of a data file with the one the analysis holds, and opens and closes
// the two tables that an upgrade copies between. bCheckFICStructure takes the description and the
// first flags from bGetUpgradeInfo, then adds the flag for a differing structure. For the upgrade
// itself, xInitUpgradeFIC opens the old files under a spare logical name and creates the new set
// under the real one; its two references then belong to the caller until TermUpgradeFIC takes them
// over. Writing an analysis out as structure text stands apart from both and works on an analysis
// of its own.
bool bSameText(const char* pszFirst, const char* pszSecond) {
    return STR_nEmptyNullCompare(pszFirst, pszSecond, strmode::IgnoreCase) == 0;
}

CRZGUID clTableGUIDOf(const CTableDesc& clDesc) {
    CRZGUID clGUID;
    clGUID.ChaineVersGUID(clDesc.pszGetTableGUID());
    return clGUID;
}

// Asks the server for the description of a file, checks the answer, and only then unpacks the
// first part of the body into a table description. A failure leaves as an exception, which
// bGetUpgradeInfo turns into its error outputs.
CRef<CTableDesc> xpclReadFromServer(const IInfoRepCS& iServer, const char* pszPath) {
    const CClientRef pclClient(CCacheManager::xOpenVXClient(iServer.pszGetServerIP(), iServer.pszGetServerName()));
    CSerialiseClientServeur clBody;
    clBody.xdwCheck(pclClient->dwGetExternalTableDescNoSession(iServer.pszGetDataBaseName(), pszPath, &clBody),
                    pclClient.get(), iServer.pszGetServerName());
    clBody.bDeserialisation();
    auto pclDesc = CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        clBody.pclGetRZBufferPartie(0, true), pclClient.get(), 0));
    // dwUpgradeFlags gives FileSet to the types Local and ServerLocal, so this type is what earns
    // the flag for a file read from a server.
    pclDesc->SetType(eDATATYPE::ServerLocal);
    pclDesc->SetSubType(-1);
    return pclDesc;
}

/// A description that the analysis knows by neither identifier nor name takes the name of its file.
uint32_t dwUpgradeFlags(const CAnalysis& clAnalysis, CTableDesc& clDesc, const char* pszPath) {
    using namespace upgradeinfo;
    // This flag compares with the analysis now open. OfRecordedAnalysis below compares with the
    // identifier stored in the found file entry, so a file can have either flag, both or neither.
    uint32_t dwFlags = bSameText(clDesc.pszGetAnalysisGUID(), clAnalysis.pszGetGUIDAnalyse()) ? OfOpenedAnalysis : 0;
    // An empty identifier is not searched for; the lookup then goes on by logical name, and
    // KnownByGUID stays clear.
    const CRZDInfoFichier* pclFile =
        *clDesc.pszGetTableGUID() ? clAnalysis.pclFindFichier(clTableGUIDOf(clDesc)) : nullptr;
    if (pclFile)
        dwFlags |= KnownByGUID;
    else
        pclFile = clAnalysis.pclFindFichier(clDesc.pszGetLogicalName());
    if (!pclFile) {
        char szName[PathBufferSize];
        CDiskFile::SplitPath(pszPath ? pszPath : "", nullptr, szName, nullptr);
        pclFile = clAnalysis.pclFindFichier(szName);
        // The name is set whether or not the search by file name succeeded. For "/data/client.fic"
        // the description becomes "client", and bCheckFICStructure later searches the analysis by
        // that name. A description passed in as pclKnown is the caller's own object, so the caller
        // sees the new name too.
        clDesc.xSetLogicalName(szName);
    }
    if (!pclFile) return dwFlags;

    if (bSameText(pclFile->pszGetGUIDAnalyse(), clDesc.pszGetAnalysisGUID())) dwFlags |= OfRecordedAnalysis;
    if (clDesc.eGetDataType() == eDATATYPE::Local || clDesc.eGetDataType() == eDATATYPE::ServerLocal)
        dwFlags |= FileSet;
    // With generation 3 in the file and 5 in the analysis the file is older; with 7 against 5 it
    // is newer. Equal numbers set neither flag.
    if (clDesc.nGetGenerationVersion() < pclFile->nGetNumGen()) dwFlags |= OlderGeneration;
    if (clDesc.nGetGenerationVersion() > pclFile->nGetNumGen()) dwFlags |= NewerGeneration;
    return dwFlags;
}

// Besides the fields, keys and settings, the physical name, directory and extension must match, so
// a mere move or renaming counts as a difference. Default records are compared only if both sides
// have one.
bool bSameStructure(const CTableDesc& clFile, const CTableDesc& clDescribed) {
    const CRecordVX* pclDefault = clFile.pclGetDefaultRecord();
    const CRecordVX* pclDescribedDefault = clDescribed.pclGetDefaultRecord();
    return clFile.bHasSameDescriptionAs(&clDescribed, tablecompare::Settings | itemcompare::Strict) &&
           bSameText(clFile.pszGetPhysicalName(), clDescribed.pszGetPhysicalName()) &&
           bSameText(clFile.pszGetDefaultDirectory(), clDescribed.pszGetDefaultDirectory()) &&
           bSameText(clFile.pszGetExtension(), clDescribed.pszGetExtension()) &&
           (!pclDefault || !pclDescribedDefault || pclDefault->bSameContent(pclDescribedDefault, true));
}

}  // namespace

// Uses the first source there is: pclKnown, then the server, then the file itself. A false result
// has two meanings: pbFailed set to true means an error, while an untouched pbFailed means that no
// analysis is open or that the file is not one to upgrade. As pbFailed is never cleared here, the
// caller must initialise it. On success the caller owns the reference in ppclDesc.
bool CTableManager::bGetUpgradeInfo(Text pszPath, IInfoRepCS* piServer, CTableDesc* pclKnown, bool* pbFailed,
                                    CTableDesc** ppclDesc, uint32_t* pdwFlags, CXError* pclError) {
    if (pdwFlags) *pdwFlags = 0;
    if (ppclDesc) *ppclDesc = nullptr;
    if (!m_pclAnalysis) return false;
    try {
        auto pclDesc = CRef<CTableDesc>::Share(pclKnown);
        if (!pclDesc && piServer && piServer->bIsOnServeur()) pclDesc = xpclReadFromServer(*piServer, pszPath);
        if (!pclDesc) {
            pclDesc = CRef<CTableDesc>::Adopt(xpclGetExternalTableDesc(nullptr, pszPath, nullptr, false));
            // Transaction and log files are turned down without an error: the outputs keep their
            // zero and null.
            if (pclDesc->bGetTransactionFile() || pclDesc->bGetLogFile()) return false;
        }
        if (pdwFlags) *pdwFlags = dwUpgradeFlags(*m_pclAnalysis, *pclDesc, pszPath);
        // Detached last, once the flags are computed, so an exception in dwUpgradeFlags still
        // releases the description and leaves ppclDesc null.
        if (ppclDesc) *ppclDesc = pclDesc.pclDetach();
        return true;
    } catch (...) {
        if (pbFailed) *pbFailed = true;
        if (pclError) *pclError = clErrorOfCurrentException(family::TableManager, 131);
        return false;
    }
}

// When bGetUpgradeInfo returns false, the name, identifier and flag outputs keep whatever the
// caller put there, because that call clears only the local copies.
bool CTableManager::bCheckFICStructure(Text pszPath, IInfoRepCS* piServer, CTableDesc* pclKnown, char* pszName,
                                       uint32_t nNameSize, char* pszGUID, uint32_t nGUIDSize, uint32_t* pdwFlags,
                                       bool* pbFailed, CXError* pclError) {
    CTableDesc* pclRead = nullptr;
    uint32_t dwFlags = 0;
    if (!bGetUpgradeInfo(pszPath, piServer, pclKnown, pbFailed, &pclRead, &dwFlags, pclError)) return false;
    // Adopted at once, so that the reference is released even if one of the analysis lookups below
    // throws.
    const auto pclDesc = CRef<CTableDesc>::Adopt(pclRead);
    if (pszName) STR_nCopy(pszName, nNameSize, pclDesc->pszGetLogicalName());
    if (pszGUID) STR_nCopy(pszGUID, nGUIDSize, pclDesc->pszGetTableGUID());

    // A file that the analysis does not describe has nothing to differ from.
    CRef<CTableDesc> pclDescribed;
    // The identifier goes first because it still finds the right table after a change of logical
    // name; the name serves only for files that the identifier did not match.
    if (dwFlags & upgradeinfo::KnownByGUID)
        pclDescribed = CRef<CTableDesc>::Share(xpclGetAnalysisTableDesc(clTableGUIDOf(*pclDesc)));
    else if (m_pclAnalysis->bTableNameExists(pclDesc->pszGetLogicalName()))
        pclDescribed =
            CRef<CTableDesc>::Share(m_pclAnalysis->xpclGetTableDesc(this, pclDesc->pszGetLogicalName(), true));
    if (pclDescribed && !bSameStructure(*pclDesc, *pclDescribed)) dwFlags |= upgradeinfo::StructureDiffers;
    if (pdwFlags) *pdwFlags = dwFlags;
    return true;
}

// Counts up until a prefixed name is free: for "CLIENT" it tries "0CLIENT", then "1CLIENT". The
// name is not reserved, so it stays free only until someone declares it.
CTString CTableManager::strGetUnusedLogicalName(Text pszName) {
    for (uint32_t nPrefix = 0;; ++nPrefix)
        if (CTString sName = CTStringFormat("%u%s", nPrefix, pszName); !bTableNameExists(sName.pszGet())) return sName;
}

// Closes the data accesses that use this one table alone and hold this very description object.
// The names are copied first, since a pointer from the list may not outlive the closing.
void CTableManager::__Upgrade_CloseOldTable(const CTableDesc* pclDesc) {
    std::vector<CTString> asNames;
    for (const CDataAccess* pclAccess : apclGetOpenedDataAccesses())
        if (pclAccess->bMonoTable() && pclAccess->pclGetTableDesc() == pclDesc)
            asNames.emplace_back(pclAccess->pszGetName());
    for (const CTString& sName : asNames) __bCloseDataAccess(sName.pszGet());
}

// pszResultPath must have room for PathBufferSize characters and receives the path of the new set.
// Both outputs are null until everything has succeeded, and are then references for the caller to
// pass to TermUpgradeFIC.
void CTableManager::xInitUpgradeFIC(Text pszFile, Text pszOldPath, Text pszOldPassword, Text pszNewPath,
                                    CDataAccess** ppclNew, CDataAccess** ppclOld, char* pszResultPath) {
    *ppclNew = *ppclOld = nullptr;
    const auto pclConnection = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pszFile));
    // A name without any connection passes as local; only a connection with another provider is
    // refused.
    if (pclConnection && pclConnection->eGetProvider() != ePROVIDER::Local)
        xThrowError(family::TableManager, 28, err::UpgradeNotLocal, pszFile);
    if (!bIsEmptyName(pszNewPath)) {
        char szDirectory[PathBufferSize];
        CDiskFile::SplitPath(pszNewPath, szDirectory, nullptr, nullptr);
        CXError clError;
        // A path without a directory part needs no directory, and an existing one is left alone.
        if (*szDirectory && !CDiskFile::bExist(szDirectory) && !CDiskFile::bCreateDirectory(szDirectory, &clError)) {
            clError.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 27).pszGet());
            xThrowError(&clError);
        }
    }

    const auto pclDesc = CRef<CTableDesc>::Share(xpclGetTableDesc(pszFile));
    __Upgrade_CloseOldTable(pclDesc.get());
    __bCloseDataAccess(pszFile);  // it may have been opened on the file's own description
    const CHeapPtr<char> pszPath(bIsEmptyName(pszOldPath)
                                     ? __xpszMakeFullTablePath(pszFile, pclDesc.get(), pclDesc->pszGetExtension())
                                     : STR_xpszCreate(pszOldPath));
    // The new set is opened under pszFile itself, so the old files need a different logical name
    // to be open at the same time.
    const CTString sOldName = strGetUnusedLogicalName(pszFile);
    // Set up before the old files are opened, so a failure there or in creating the new set
    // removes the spare name. pclOld is declared later and therefore lets go of its reference
    // before this runs.
    const ScopeFail clUndo([&] {
        __bCloseDataAccess(sOldName.pszGet());
        bCancelDescription(sOldName.pszGet());
    });
    auto pclOld = CRef<CDataAccess>::Share(
        xpclGetDataAccessFromExternalTableDesc(pszPath.get(), sOldName.pszGet(), pszOldPassword, true));

    if (bIsEmptyName(pszNewPath))
        CTableVX::xGetTempFiles(pszResultPath, pclDesc->nGetNumKeys() > 0, pclDesc->nGetNumMemos() > 0);
    else
        STR_nCopy(pszResultPath, PathBufferSize, pszNewPath);
    // The new set takes the analysis's description, whatever a file at that path holds: the temporary set is
    // reserved empty, and a former backup has the old structure.
    *ppclNew =
        CRef<CDataAccess>::Share(xpclGetNewDataAccess(pszFile, false, pszResultPath, nullptr, false, 0)).pclDetach();
    *ppclOld = pclOld.pclDetach();
}

// Takes over both references, and either may be null. Each step runs even if an earlier one
// failed, and the first failure is thrown at the end.
void CTableManager::TermUpgradeFIC(CDataAccess* pclOld, CDataAccess* pclNew, CUpgrade*, Text, Text) {
    CClosingSteps clSteps;
    CTString sOldName, sNewName;
    const auto End = [&](CDataAccess* pclAccess, CTString& sName) {
        if (!pclAccess) return;
        clSteps.Run([&] {
            // Adopted before the name is read or the table closed, so the reference is released
            // even when closing throws. The name is copied because the later steps need it after
            // that release.
            const auto pclHeld = CRef<CDataAccess>::Adopt(pclAccess);
            sName = pclAccess->pszGetName();
            pclAccess->xVFerme(true);
        });
    };
    End(pclOld, sOldName);
    End(pclNew, sNewName);
    if (pclOld)
        clSteps.Run([&] {
            __bCloseDataAccess(sOldName.pszGet());
            bCancelDescription(sOldName.pszGet());
        });
    if (pclNew) clSteps.Run([&] { bCancelDescription(sNewName.pszGet()); });
    clSteps.xThrowFirstFailure();
}

void CTableManager::xExLang_CreateStructures(Text pszOutput, Text pszAnalysis, Text pszPassword,
                                             _eVEXLANGTYPE eLanguage, int nOptions) {
    const auto pclAnalysis = MakeRef<CAnalysis>();
    pclAnalysis->xOpen(pszAnalysis, pszPassword);
    CDiskFile clOutput;
    // Opening without truncation and then moving to the end keeps what the file holds: two calls
    // on one output leave both texts in it.
    clOutput.xOpen(pszOutput, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenAlways);
    clOutput.xSeek(0, eSEEK::End);
    pclAnalysis->xExLang_CreateStructures(&clOutput, eLanguage, nOptions);
}
