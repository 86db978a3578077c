// The copy of a local file set to a server.
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "client/Handles.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "native/NAVXConnection.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/FileNdx.h"
#include "tables/Finally.h"
#include "tables/TableVX.h"

namespace {

namespace copymode {
// Zero, so options whose low byte is empty ask for the copy with its index.
constexpr int32_t WithIndex = 0;
constexpr int32_t WithoutIndex = 1;
constexpr int32_t Reindexed = 2;  ///< the server's rebuild takes a share of the gauge
/// The mode is the low byte of the options; the bits above are the server's.
constexpr int32_t Mask = 0xFF;
}  // namespace copymode

// Both the choice of files and the gauge count go through this mask, so the server's upper bits
// never disturb a comparison of modes: 0x302 gives 2, Reindexed.
int32_t nModeOf(int32_t nOptions) {
    return nOptions & copymode::Mask;
}

/// Null for a file that is not sent.
struct stSentFiles {
    // The pointers are borrowed. The caller keeps the files alive and open until the copy returns.
    CVXFile* pclFic = nullptr;
    CVXFile* pclNdx = nullptr;
    CVXFile* pclFtx = nullptr;
    CVXFile* pclMmo = nullptr;
};

// Estimates the length of the gauge in blocks sent. The block size must not be zero, since it
// divides each file size.
uint32_t xnCountSteps(const stSentFiles& stFiles, int32_t nOptions, int64_t oBlockSize) {
    const int32_t nMode = nModeOf(nOptions);
    int64_t llBlocks = 0;
    // Each file counts its full blocks plus one. With blocks of 1000 bytes, 2500 bytes give 3,
    // 2000 also give 3, and an empty file gives 1, so a file that is sent never counts for
    // nothing.
    for (CVXFile* pclFile :
         {stFiles.pclFic, stFiles.pclNdx, nMode == copymode::WithIndex ? stFiles.pclFtx : nullptr, stFiles.pclMmo})
        if (pclFile) llBlocks += (pclFile->xoGetSize() + oBlockSize) / oBlockSize;
    // Four tenths are added for the rebuild: 10 blocks become 14 steps, and 3 become 4 because the
    // division truncates. The product is formed in 64 bits, before the narrowing.
    return static_cast<uint32_t>(nMode == copymode::Reindexed ? llBlocks * 14 / 10 : llBlocks);
}

void __xVCopieFichierClientVersServeur(const stSentFiles& stFiles, uint32_t nContext, CNAVXConnection* pclConnection,
                                       const char* pszTarget, int32_t nOptions, IGaugeControl* piGauge,
                                       const char* pszPassword) {
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    // A missing file still gets a handle, on a null stream, so the calls below can pass every
    // argument without a test of their own.
    const auto clLend = [&](CVXFile* pclFile) {
        return CHandle(handle::UploadStream, pclClient, pclFile ? pclFile->_piGetStreamInternal() : nullptr);
    };
    CSerialiseClientServeur clBody;
    // Declared outside the block because it is checked after the handles and the gauge
    // registration have been destroyed. They have to live through the whole call, as the client is
    // given only their numbers.
    uint32_t dwResult;
    {
        const CHandle clFic = clLend(stFiles.pclFic);
        const CHandle clNdx = clLend(stFiles.pclNdx);
        const CHandle clFtx = clLend(stFiles.pclFtx);
        const CHandle clMmo = clLend(stFiles.pclMmo);
        const CGaugeRegistration clGauge(piGauge);
        const uint32_t nSteps = piGauge ? xnCountSteps(stFiles, nOptions, pclClient->dwGetBlockMaxSize()) : 0;
        const auto dwOptions = static_cast<uint32_t>(nOptions);

        // The widest call is used only when there is a full-text file and the server knows the
        // function. Otherwise that file is left out, and the presence of a password chooses
        // between the two older calls. The third form takes the password even when it is null.
        if (clFtx && pclClient->bIsFoncSupported(eFONC_CS::FullTextCopy)) {
            dwResult = pclClient->dwVCopieFichierVersServeur3(
                pclConnection, nContext, pszTarget, pszPassword, clFic.dwGet(), clNdx.dwGet(), clFtx.dwGet(),
                clMmo.dwGet(), dwOptions, clGauge.qwGet(), nSteps, handle::None, &clBody);
        } else if (pszPassword) {
            dwResult = pclClient->dwVCopieFichierVersServeur2(pclConnection, nContext, pszTarget, pszPassword,
                                                              clFic.dwGet(), clNdx.dwGet(), clMmo.dwGet(), dwOptions,
                                                              clGauge.qwGet(), nSteps, handle::None, &clBody);
        } else {
            dwResult = pclClient->dwVCopieFichierVersServeur(pclConnection, nContext, pszTarget, clFic.dwGet(),
                                                             clNdx.dwGet(), clMmo.dwGet(), dwOptions, clGauge.qwGet(),
                                                             nSteps, handle::None, &clBody);
        }
    }
    // The step count was an estimate, so the gauge is brought to its end here, whatever it had
    // reached.
    if (piGauge) piGauge->Move(piGauge->nGetMax());
    pclConnection->xdwCheck(dwResult, &clBody);
}

}  // namespace

// Sends the table's own files when this access has it open, under a ban on modifications.
// Otherwise the data file is opened here for reading and locked for the length of the copy.
void CTableVX::vxVCopieFichierClientVersServeur(CTableAccess* pclAccess, CNAVXConnection* pclConnection,
                                                const char* pszTarget, int32_t nOptions, IGaugeControl* piGauge,
                                                const char* pszPassword) {
    const CCriticalScope clSection(*this);
    const uint32_t nContext = pclAccess->nGetContextID();
    const bool bOpen = bIsOpen(pclAccess);
    CFileFic clFic;
    if (!bOpen) {
        __xOpenFicAlone(clFic, eACCESS::Read);
        clFic.clGetLocks().xUserLockFileZoneW(pclAccess, nContext);
    }
    // A ban or a file lock of the program's own serves as well, and has to outlast the copy.
    const bool bBan = bOpen && !m_pclFic->bVInterditModifActive(pclAccess) &&
                      m_pclFic->clGetLocks().eGetLockTypeOnFile(nContext) == eLOCKTYPE::NotAsked;
    if (bBan) xVInterditModif(pclAccess);
    // Ends only a ban that was taken above, also when the copy throws. Locals are destroyed in
    // reverse order, so the temporary files declared below close before the ban ends.
    const CFinally clEndBan([&] {
        if (bBan && !bMonoUser()) xVFinInterditModif(pclAccess);
    });

    // Gives the table's own file when it is open, else opens the one on disk into the temporary.
    // The result is null when the table has no such object or the disk has no such file.
    const auto xpclGetFile = [&](CVXFile* pclOwn, CVXFile& clTemporary, const CTString& sName) -> CVXFile* {
        if (!pclOwn || pclOwn->bIsOpen()) return pclOwn;
        if (!CDiskFile::bExist(sName.pszGet())) return nullptr;
        clTemporary.xOpen(sName.pszGet(), "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None,
                          m_pclDesc->eGetFormat(), eACCESS::Read);
        return &clTemporary;
    };
    // These must stay in this scope, because stFiles keeps plain pointers to them until the copy
    // is over.
    CFileNdx clNdx(m_pclDesc->nGetNumKeys());
    CFileFTX clFtx(m_pclDesc->nGetNumFTIndex());
    CFileMmo clMmo;
    stSentFiles stFiles{.pclFic = bOpen ? m_pclFic.get() : &clFic};
    if (nModeOf(nOptions) == copymode::WithIndex) {
        stFiles.pclNdx = xpclGetFile(m_pclNdx.get(), clNdx, __BuildNDXName());
        // With no index file to send, the mode is changed to match and the server's bits are kept:
        // 0x300 becomes 0x301. This is done before the call, which both counts the steps and sends
        // the options from this value.
        if (!stFiles.pclNdx && !bOpen) nOptions = (nOptions & ~copymode::Mask) | copymode::WithoutIndex;
    }
    stFiles.pclFtx = xpclGetFile(m_pclFtx.get(), clFtx, __BuildFTXName());
    stFiles.pclMmo = xpclGetFile(m_pclMmo.get(), clMmo, __BuildMMOName());
    __xVCopieFichierClientVersServeur(stFiles, nContext, pclConnection, pszTarget, nOptions, piGauge, pszPassword);
}
