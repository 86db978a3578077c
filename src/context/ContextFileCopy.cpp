// Copying and deleting whole file sets, on the local disk and on servers.
#include <unistd.h>

#include <array>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NativeCall.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"

namespace {

// The low part of the options is one value and not a set of bits. dwOnlyIfNotFound is a separate
// bit beside it.
enum class eCOPYMODE : uint32_t { WithIndex = 0, WithoutIndex = 1, BuildIndex = 2 };
constexpr uint32_t dwOnlyIfNotFound = 0x100;
constexpr uint32_t nRebuildFillRate = 80;

// Only dwOnlyIfNotFound is removed: 0x102 gives 2, BuildIndex, while 0x104 gives 4, a value beyond
// the last mode that bVCopieFichier2 refuses.
eCOPYMODE eCopyMode(uint32_t dwOptions) {
    return eCOPYMODE{dwOptions & ~dwOnlyIfNotFound};
}

/// For the callees that take the options signed: bVCopieFichier2 refuses any bit beside the mode and
/// dwOnlyIfNotFound, so they fit.
int32_t nSigned(uint32_t dwOptions) {
    return static_cast<int32_t>(dwOptions);
}

// The values index FileSet and the other arrays of this size, and NumFiles is their length. A new
// kind of file must come before it and needs its own place in the list that asFilesOf returns.
enum eFILE { Data, Index, FullText, Memo, NumFiles };
using FileSet = std::array<CTString, NumFiles>;

// Derives the names of a set from its data file by replacing the extension. For "data/client.fic"
// the others are "data/client.ndx", "data/client.ftx" and "data/client.mmo". Nothing is checked on
// the disk.
FileSet asFilesOf(const char* pszDataFile) {
    char szDirectory[PathBufferSize], szName[PathBufferSize];
    CDiskFile::SplitPath(pszDataFile ? pszDataFile : "", szDirectory, szName, nullptr);
    const CTString sStem = CTString(szDirectory) + szName;
    return {pszDataFile, sStem + ".ndx", sStem + ".ftx", sStem + ".mmo"};
}

void xCreateDirectoryOf(const char* pszFile) {
    char szDirectory[PathBufferSize];
    CDiskFile::SplitPath(pszFile, szDirectory, nullptr, nullptr);
    CXError clError;
    // A bare file name has no directory part, and then there is nothing to create. An existing
    // directory is left alone.
    if (*szDirectory && !CDiskFile::bIsADirectory(szDirectory) && !CDiskFile::bCreateDirectory(szDirectory, &clError))
        xThrowError(&clError);
}

uint32_t nThreadId() {
    return static_cast<uint32_t>(gettid());
}

// Sizes are only for the gauge. They are rounded down, so 5000 bytes count as 4 and a file under
// 1024 bytes as 0. A negative size also counts as 0, and so does not disturb the total.
uint32_t nKilobytesOf(const CTString& sFile) {
    const int64_t oSize = CDiskFile::oGetSize(sFile.pszGet());
    return oSize < 0 ? 0 : static_cast<uint32_t>(oSize / 1024);
}

/// Declares a data file under a name for the time of `fnUse`.
void xWithExternalFile(CTableManager& clManager, const char* pszPath, const CTString& sName, const char* pszPassword,
                       CFunctionRef<void(CDataAccess&)> fnUse) {
    const auto Forget = [&] {
        clManager.__bCloseDataAccess(sName.pszGet());
        clManager.bCancelDescription(sName.pszGet());
    };
    // The guard is set before the declaration, so it also clears up after a declaration that fails
    // halfway. It acts only when an exception leaves the function; the normal path calls Forget
    // itself below.
    const ScopeFail clUndo(Forget);
    fnUse(*clManager.xpclGetDataAccessFromExternalTableDesc(pszPath, sName.pszGet(), pszPassword, false));
    Forget();
}

// Builds the indexes of a data file that is already in place, through a declaration that lasts
// only for this call. The name must not be one in use, since closing and cancelling go by that
// name.
void xBuildIndex(CTableManager& clManager, const char* pszPath, const CTString& sName, const char* pszPassword,
                 IGaugeControl* piGauge) {
    xWithExternalFile(clManager, pszPath, sName, pszPassword, [&](CDataAccess& clAccess) {
        clAccess.xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
        clAccess.vxnSetStatus("*", eSTATUS::Memo, static_cast<int32_t>(_eVMEMO::Automatic), true);
        clAccess.xVReindexe(reindex::Normal | reindex::FullText, piGauge, nRebuildFillRate);
        // The close is made here and not left to Forget, which ignores the results of its calls.
        // An exception thrown while closing thus still reaches the caller.
        clAccess.xVFerme(true);
    });
}

// Stops before a request that the server cannot serve. The error names the server, and nSite tells
// which caller made the demand.
void xRequire(const CNAVXConnection& clServer, eFONC_CS eCapability, uint32_t nSite) {
    if (!clServer.bIsFoncSupported(eCapability))
        xThrowError(family::Context, nSite, err::ServerLacksFunction, clServer.pszGetSourceName());
}

}  // namespace

// Chooses one of four routes from the two ends. An absent or empty connection name means the local
// disk, and a pair of servers is split again by whether both connections share one client.
bool CContext::bVCopieFichier2(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                               uint32_t dwOptions, IGaugeControl* piGauge, Text pszPassword) {
    return __bRunCommand("", shape::NonFatal, [&] {
        // The mode is checked before any connection is looked up, and the four routes rely on this
        // check when they read the options.
        if (eCopyMode(dwOptions) > eCOPYMODE::BuildIndex) xThrowError(family::Context, 96, err::InvalidOption);
        const auto xpclServer = [this](Text pszName) {
            return pszName && *pszName ? m_clTableManager.xpclGetConnectionCS(pszName) : nullptr;
        };
        // The password serves only to build the index. In the other modes it is dropped, so it can
        // neither demand a capability of the server nor choose a different request.
        const bool bPassword = eCopyMode(dwOptions) == eCOPYMODE::BuildIndex && pszPassword && *pszPassword;
        CNAVXConnection* pclTo = xpclServer(pszToConnection);
        CNAVXConnection* pclFrom = xpclServer(pszFromConnection);
        // The index is built through an opening of the copy, which finds a local file by its folded name only: the
        // set is written under that name.
        char szFolded[PathBufferSize];
        if (!pclTo && eCopyMode(dwOptions) == eCOPYMODE::BuildIndex) {
            CTableManager::FoldLocalFileName(szFolded, sizeof szFolded, pszToFile);
            // From here on pszToFile points into szFolded. The buffer is declared outside this
            // block because stCopy keeps the pointer until the copy is over.
            pszToFile = szFolded;
        }
        // Null file names become empty strings, so that the four routes need not test for null.
        const stCOPY stCopy{{pclTo, pszToFile ? pszToFile : ""},
                            {pclFrom, pszFromFile ? pszFromFile : ""},
                            dwOptions,
                            piGauge,
                            bPassword ? pszPassword : nullptr};

        if (!pclTo)
            return pclFrom ? __xVCopieFichierServeurVersClient(stCopy) : __xVCopieFichierClientVersClient(stCopy);
        // The capability is asked for before any route starts, so nothing has been copied when it
        // is missing. The routes may then use a request with a password whenever
        // stCopy.pszPassword is set.
        if (bPassword) xRequire(*pclTo, eFONC_CS::CopyWithPassword, pclFrom ? 134 : 133);
        if (!pclFrom)
            __xVCopieFichierClientVersServeur(stCopy);
        else if (pclFrom->pclGetVXClient() == pclTo->pclGetVXClient())
            __xVCopieFichierServeurVersServeur(stCopy);
        else
            __xVCopieFichierServeurVersOtherServeur(stCopy);
    });
}

// Works in two passes. The first compares, selects and measures the files without writing, and the
// second copies them, so a source and target that coincide in any of the four files stop the copy
// before anything is written.
void CContext::__xVCopieFichierClientVersClient(const stCOPY& stCopy) {
    const Text pszTarget = stCopy.stTo.pszFile;
    if ((stCopy.dwOptions & dwOnlyIfNotFound) && CDiskFile::bExist(pszTarget))
        xThrowError(family::Context, 118, err::CopyDestinationExists, pszTarget);

    const eCOPYMODE eMode = eCopyMode(stCopy.dwOptions);
    const FileSet asFrom = asFilesOf(stCopy.stFrom.pszFile);
    const FileSet asTo = asFilesOf(pszTarget);
    std::vector<eFILE> aeCopied;
    uint32_t nTotal = 0;
    for (const eFILE eFile : {Data, Index, FullText, Memo}) {
        // Even for a file that is not copied: the index build would write over it.
        if (CDiskFile::bSameFile(asTo[eFile].pszGet(), asFrom[eFile].pszGet())) {
            CXError clError;
            CDiskFile::bCopy(asTo[eFile].pszGet(), asFrom[eFile].pszGet(), &clError);  // refuses, and says why
            xThrowError(&clError);
        }
        // The memo file goes along in each mode, but the two index files only with WithIndex. With
        // BuildIndex they are built afresh from the copy, and with WithoutIndex they are left out.
        const bool bWanted = eFile == Memo || eMode == eCOPYMODE::WithIndex;
        // A missing index or memo file is skipped, as a set need not have one. The data file is
        // kept even when it is missing, so that the copy below fails and reports it.
        if (eFile != Data && !(bWanted && CDiskFile::bExist(asFrom[eFile].pszGet()))) continue;
        aeCopied.push_back(eFile);
        nTotal += nKilobytesOf(asFrom[eFile]);
    }
    if (stCopy.piGauge) {
        stCopy.piGauge->SetMin(0);
        // Building the index gets an extra half of the total: for 1000 kilobytes copied the
        // maximum is 1500, which leaves the gauge at two thirds when the copying ends.
        stCopy.piGauge->SetMax(eMode == eCOPYMODE::BuildIndex ? nTotal + nTotal / 2 : nTotal);
    }

    // The directory is created only now, after the checks, so a refused copy does not leave an
    // empty one behind.
    xCreateDirectoryOf(pszTarget);
    for (const eFILE eFile : aeCopied) {
        CXError clError;
        if (!CDiskFile::bCopy(asTo[eFile].pszGet(), asFrom[eFile].pszGet(), &clError)) xThrowError(&clError);
        // The gauge moves by the size of the source file, the same measure that went into the
        // total, and only after that file has been copied.
        if (stCopy.piGauge) stCopy.piGauge->Increase(nKilobytesOf(asFrom[eFile]));
    }
    // This comes last because it opens the copied data and memo files. The temporary name carries
    // the context and the thread, as in "##VCopieFichier_3_812##", to keep simultaneous copies
    // apart.
    if (eMode == eCOPYMODE::BuildIndex)
        xBuildIndex(m_clTableManager, pszTarget, CTStringFormat("##VCopieFichier_%u_%u##", m_nContextID, nThreadId()),
                    stCopy.pszPassword, stCopy.piGauge);
}

void CContext::__xVCopieFichierServeurVersClient(const stCOPY& stCopy) {
    const Text pszTarget = stCopy.stTo.pszFile;
    if ((stCopy.dwOptions & dwOnlyIfNotFound) && CDiskFile::bExist(pszTarget))
        xThrowError(family::Context, 117, err::CopyDestinationExists, pszTarget);

    const auto [pclServer, pszSource] = stCopy.stFrom;
    CVXClient* pclClient = pclServer->pclGetVXClient();
    {
        const FileSet asTo = asFilesOf(pszTarget);
        // The files are declared before the handles that refer to them. C++ destroys in reverse
        // order, so the handles go first and never outlive the files they lend out.
        std::array<CDiskFile, NumFiles> aclFiles;
        std::array<CHandle, NumFiles> aclLent;
        for (const eFILE eFile : {Data, Index, FullText, Memo})
            aclLent[eFile] = CHandle(handle::DownloadStream, pclClient, &aclFiles[eFile], asTo[eFile].pszGet());
        // The registration belongs to this block. It has ended before xBuildIndex passes the same
        // gauge to the indexing.
        const CGaugeRegistration clGauge(stCopy.piGauge);
        CSerialiseClientServeur clBody;
        const uint32_t dwResult =
            pclClient->bIsFoncSupported(eFONC_CS::FullTextCopy)
                ? pclClient->dwVCopieFichierVersClient2(
                      pclServer, m_nContextID, pszSource, pszTarget, asTo[Index].pszGet(), asTo[FullText].pszGet(),
                      asTo[Memo].pszGet(), aclLent[Data].dwGet(), aclLent[Index].dwGet(), aclLent[FullText].dwGet(),
                      aclLent[Memo].dwGet(), stCopy.dwOptions, clGauge.qwGet(), &clBody)
                : pclClient->dwVCopieFichierVersClient(pclServer, m_nContextID, pszSource, pszTarget,
                                                       asTo[Index].pszGet(), asTo[Memo].pszGet(), aclLent[Data].dwGet(),
                                                       aclLent[Index].dwGet(), aclLent[Memo].dwGet(), stCopy.dwOptions,
                                                       clGauge.qwGet(), &clBody);
        // The result is checked inside the block, so a failed transfer throws before any index is
        // built on an incomplete copy.
        pclServer->xdwCheck(dwResult, &clBody);
    }
    // The target is on the local disk, so the index is built here and not by the server. The block
    // above has ended by now and its file objects are destroyed, which leaves the data file free
    // to be opened.
    if (eCopyMode(stCopy.dwOptions) == eCOPYMODE::BuildIndex)
        xBuildIndex(
            m_clTableManager, pszTarget,
            CTStringFormat("##VCopieFichier_%u_%u_%u##", pclClient->dwGetConnectionId(), m_nContextID, nThreadId()),
            stCopy.pszPassword, stCopy.piGauge);
    // The gauge is moved to its end whatever the earlier steps have reported.
    if (stCopy.piGauge) stCopy.piGauge->Move(stCopy.piGauge->nGetMax());
}

// Sends a local set through a temporary declaration of the source, since the sending is done by a
// data access. That declaration is removed on success and on failure.
void CContext::__xVCopieFichierClientVersServeur(const stCOPY& stCopy) {
    const stCOPYEND& stTo = stCopy.stTo;
    // This context's own openings of the target are closed first, because the copy is about to
    // replace that file.
    __CloseDataAccessCSFromPhysicalName(stTo.pclConnection, stTo.pszFile);
    const CTStringFormat sName("##__xVCopieFichierClientVersServeur%u_%u_%u##",
                               stTo.pclConnection->pclGetVXClient()->dwGetConnectionId(), m_nContextID, nThreadId());
    // The source is declared without a password. The one in stCopy goes with the copy request
    // instead, and it is null unless the mode is BuildIndex.
    xWithExternalFile(m_clTableManager, stCopy.stFrom.pszFile, sName, nullptr, [&](CDataAccess& clAccess) {
        clAccess.vxVCopieFichierClientVersServeur(stTo.pclConnection, stTo.pszFile, nSigned(stCopy.dwOptions),
                                                  stCopy.piGauge, stCopy.pszPassword);
    });
}

void CContext::__xVCopieFichierServeurVersServeur(const stCOPY& stCopy) {
    const auto [pclServer, pszTarget] = stCopy.stTo;
    __CloseDataAccessCSFromPhysicalName(pclServer, pszTarget);
    // The request goes on the source's session and names the destination's, which the server holds for this link.
    CNAVXConnection* pclSource = stCopy.stFrom.pclConnection;
    CVXClient* pclClient = pclSource->pclGetVXClient();
    const uint32_t dwTargetSession = pclServer->dwGetSessionId();
    const CGaugeRegistration clGauge(stCopy.piGauge);
    CSerialiseClientServeur clBody;
    // The request with a password is used only when there is one. bVCopieFichier2 has already
    // checked that the destination supports it, so there is no test here.
    const uint32_t dwResult = stCopy.pszPassword
                                  ? pclClient->dwVCopieFichierServeurVersServeur2(
                                        pclSource, dwTargetSession, m_nContextID, stCopy.stFrom.pszFile, pszTarget,
                                        stCopy.pszPassword, nSigned(stCopy.dwOptions), clGauge.qwGet(), &clBody)
                                  : pclClient->dwVCopieFichierServeurVersServeur(
                                        pclSource, dwTargetSession, m_nContextID, stCopy.stFrom.pszFile, pszTarget,
                                        nSigned(stCopy.dwOptions), clGauge.qwGet(), &clBody);
    // The result is checked against the destination's connection, although the request went out on
    // the source's.
    pclServer->xdwCheck(dwResult, &clBody);
}

// The destination asks this client for each block, which it fetches from the source.
void CContext::__xVCopieFichierServeurVersOtherServeur(const stCOPY& stCopy) {
    CNAVXConnection* pclFrom = stCopy.stFrom.pclConnection;
    CNAVXConnection* pclTo = stCopy.stTo.pclConnection;
    CVXClient& clFrom = *pclFrom->pclGetVXClient();
    CVXClient& clTo = *pclTo->pclGetVXClient();
    const CGaugeRegistration clGauge(stCopy.piGauge);
    const bool bGauge = stCopy.piGauge != nullptr;

    uint32_t dwCopy = 0;
    uint32_t nBlocks = 0;
    // The zeros matter for the full-text entry: an older source does not fill it in, and a newer
    // destination still receives it, as 0.
    std::array<uint32_t, NumFiles> adwFiles{};
    CSerialiseClientServeur clStart;
    // The source must answer first. Its copy number, file numbers and block count are what the
    // request to the destination is made of.
    pclFrom->xdwCheck(
        clFrom.bIsFoncSupported(eFONC_CS::FullTextCopy)
            ? clFrom.dwVCopieFichierInitServeurSrc2(pclFrom, m_nContextID, stCopy.stFrom.pszFile, &dwCopy,
                                                    &adwFiles[Data], &adwFiles[Index], &adwFiles[FullText],
                                                    &adwFiles[Memo], stCopy.dwOptions, bGauge, &nBlocks, &clStart)
            : clFrom.dwVCopieFichierInitServeurSrc(pclFrom, m_nContextID, stCopy.stFrom.pszFile, &dwCopy,
                                                   &adwFiles[Data], &adwFiles[Index], &adwFiles[Memo], stCopy.dwOptions,
                                                   bGauge, &nBlocks, &clStart),
        &clStart);

    // This body lies outside the block because both endings write to it: the one in the guard and
    // the checked one after the block.
    CSerialiseClientServeur clEnd;
    {
        // If the destination fails, the source is still told that the copy is over. That result is
        // not checked, so the destination's error is the one that goes up.
        const ScopeFail clEndCopy([&] { clFrom.dwVCopieFichierTermServeurSrc(pclFrom, dwCopy, &clEnd); });
        const CHandle clSource(handle::SourceSession, &clTo, pclFrom);
        const Text pszTarget = stCopy.stTo.pszFile;
        CSerialiseClientServeur clBody;
        uint32_t dwResult;
        // The destination's own abilities decide here, apart from the source's. Only the first
        // form carries a full-text number; it takes the password even when null, while the two
        // older forms split on whether there is one.
        if (clTo.bIsFoncSupported(eFONC_CS::FullTextCopy))
            dwResult = clTo.dwVCopieFichierVersServeur3(
                pclTo, m_nContextID, pszTarget, stCopy.pszPassword, adwFiles[Data], adwFiles[Index], adwFiles[FullText],
                adwFiles[Memo], stCopy.dwOptions, clGauge.qwGet(), nBlocks, clSource.dwGet(), &clBody);
        else if (stCopy.pszPassword)
            dwResult = clTo.dwVCopieFichierVersServeur2(
                pclTo, m_nContextID, pszTarget, stCopy.pszPassword, adwFiles[Data], adwFiles[Index], adwFiles[Memo],
                stCopy.dwOptions, clGauge.qwGet(), nBlocks, clSource.dwGet(), &clBody);
        else
            dwResult = clTo.dwVCopieFichierVersServeur(pclTo, m_nContextID, pszTarget, adwFiles[Data], adwFiles[Index],
                                                       adwFiles[Memo], stCopy.dwOptions, clGauge.qwGet(), nBlocks,
                                                       clSource.dwGet(), &clBody);
        // The check has to be inside the block: its exception is what makes the guard end the copy
        // on the source.
        pclTo->xdwCheck(dwResult, &clBody);
    }
    // The normal ending is checked, and it stands after the block so that its own failure cannot
    // set off the guard and end the same copy twice.
    pclFrom->xdwCheck(clFrom.dwVCopieFichierTermServeurSrc(pclFrom, dwCopy, &clEnd), &clEnd);
}

bool CContext::bVSupprimeFichier(Text pszConnection, Text pszFile) {
    return bVSupprimeFichierEx(pszConnection, pszFile, 0);
}

bool CContext::bVSupprimeFichierEx(Text pszConnection, Text pszFile, uint32_t dwOptions) {
    return __bRunCommand([&] {
        // Null alone selects the route through a declared file. With a connection, pszFile is
        // already the file's name on that server; without one, it is a name known to this context.
        if (pszConnection)
            return __VSupprimeFichierCS(m_clTableManager.xpclGetConnectionCS(pszConnection), pszFile, dwOptions);

        // The access is wanted only for its description and its kind of source, so it is asked for
        // without an opening.
        CDataAccess& clAccess = *xpclGetUserDataAccess(pszFile, eOPENTIME::Never);
        const Text pszName = clAccess.pszGetName();
        switch (clAccess.eGetSourceType()) {
        case eDATATYPE::Local:
            // An access whose table is not a CTableVX gives null here, and nothing is deleted.
            // dwOptions plays no part for local or native files.
            if (auto* pclTable = dynamic_cast<CTableVX*>(clAccess.pclGetTable()))
                pclTable->xDeleteFiles(dynamic_cast<CTableAccess*>(&clAccess));
            break;
        case eDATATYPE::ServerLocal: {
            char szPhysicalName[PathBufferSize];
            // The server deletes by physical name, so the name used in this context is translated
            // first.
            m_clTableManager.GetPhysicalNameCS(pszName, clAccess.pclGetTableDesc(), szPhysicalName);
            __VSupprimeFichierCS(m_clTableManager.xpclGetVXServer(pszName, true), szPhysicalName, dwOptions);
            break;
        }
        case eDATATYPE::Native: {
            const auto pclConnection =
                CRef<CNAVXConnectionDescription>::Adopt(m_clTableManager.xpclGetNAVXConnectionDescription(pszName));
            const CNativeCall clDriver(pclConnection.get(), m_nContextID, clAccess.vdwGetNativeAccessId());
            clDriver.xCheck(clDriver->bDeleteTable(clDriver.piGetContext(), pclConnection.get(), pszName,
                                                   clAccess.pclGetTableDesc()));
            break;
        }
        default: break;
        }
    });
}

// Closes this context's openings of the file before the server is asked to delete it. With options
// of 0 the plain request is used, so a server without DeletionOptions can still delete.
void CContext::__VSupprimeFichierCS(CNAVXConnection* pclConnection, Text pszFile, uint32_t dwOptions) {
    __CloseDataAccessCSFromPhysicalName(pclConnection, pszFile);
    if (dwOptions) xRequire(*pclConnection, eFONC_CS::DeletionOptions, 112);
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(dwOptions ? pclClient->dwVSupprimeFichierEx(pclConnection, pszFile, dwOptions, &clBody)
                                      : pclClient->dwVSupprimeFichier(pclConnection, pszFile, &clBody),
                            &clBody);
}

// Closes the openings of one file of a server, whatever names they were declared under. It builds
// the identity that such a table would have and compares it with the identity of each open access.
void CContext::__CloseDataAccessCSFromPhysicalName(CNAVXConnection* pclConnection, Text pszFile) {
    CTString sPath(pszFile);
    if (sPath.nTaille() < 2 || (sPath.cGetChar(0) != '.' && sPath.cGetChar(1) != '/')) sPath.Insert("./");
    const CVXClient& clClient = *pclConnection->pclGetVXClient();
    const Text pszDatabase = pclConnection->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
    // The identity must be built by the same rule as the one stored in the open accesses, or
    // nothing matches. It rests on the server's GUID when the server has one, and otherwise on its
    // address and port.
    const CHeapPtr<char> pszIdentity(
        clClient.bIsFoncSupported(eFONC_CS::ServerGUID)
            ? CTable::xpszGetTableIdCSGUID(clClient.pszGetServerGUID(), pszDatabase, sPath.pszGet())
            : CTable::xpszGetTableIdCSIP(clClient.pzGetServerAddr(), clClient.wGetServerPort(), pszDatabase,
                                         sPath.pszGet()));

    for (CDataAccess* pclAccess : m_clTableManager.apclGetOpenedDataAccesses()) {
        // This test is what makes the cast below valid, as only accesses of this type are treated
        // as CDataAccessVXClient.
        if (pclAccess->eGetAccessType() != eDATAACCESSTYPE::ServerTable) continue;
        const Text pszOpened = static_cast<CDataAccessVXClient*>(pclAccess)->pszGetIdentificationTable();
        // An access may have no identity, and it is then passed over. A match is closed but keeps
        // its declaration, so the name remains known.
        if (pszOpened && STR_nCmpLogiqueAnsiFast(pszOpened, pszIdentity.get()) == 0) pclAccess->xVFerme(true);
    }
}

// Tables on the database are only closed, while snapshots and queries are also forgotten, here and
// on the server. Other accesses to that database are left alone.
void CContext::__CloseDataAccessCSFromDataBaseName(CNAVXConnection* pclConnection, Text pszDatabase) {
    // Names are gathered first and handled after the loop, since closing and cancelling accesses
    // would disturb the set being walked. They are copies, because the accesses that own the
    // originals go away.
    std::vector<CTString> asResultSets;
    for (CDataAccess* pclAccess : m_clTableManager.apclGetOpenedDataAccesses()) {
        if (!pclAccess->vbUseDBOnServer(pclConnection, pszDatabase)) continue;
        if (pclAccess->eGetAccessType() == eDATAACCESSTYPE::ServerTable)
            pclAccess->xVFerme(true);
        else if (pclAccess->vbSnapShot() || pclAccess->vbQuery())
            asResultSets.emplace_back(pclAccess->pszGetName());
    }
    for (const CTString& sName : asResultSets) {
        // As in bVAnnuleDeclaration, the server is found and its reference held before the
        // description goes, because the name no longer leads to it afterwards.
        const auto pclServer = CRef<CNAVXConnection>::Share(m_clTableManager.xpclGetVXServer(sName.pszGet(), true));
        m_clTableManager.__bCloseDataAccess(sName.pszGet());
        m_clTableManager.bCancelDescription(sName.pszGet());
        CSerialiseClientServeur clBody;
        // The server's answer is not checked, so a refusal for one result set does not stop the
        // others from being cancelled.
        if (pclServer)
            pclServer->pclGetVXClient()->dwAnnuleDeclaration(pclServer.get(), m_nContextID, sName.pszGet(), &clBody);
    }
}
