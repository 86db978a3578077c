// Bringing a data file to the structure that the analysis now gives it.
#include <memory>

#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/RZGUID.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/ParseFicCS.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Command.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/ParseDir.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tablemanager/UpgradeInfo.h"
#include "tables/Table.h"
#include "tables/Upgrade.h"

namespace {

/// The upgrade works in a temporary name of the backup directory, and keeps no backup.
constexpr uint32_t UpgradeInBackupDirectory = 0x10;
/// The journal of the file is backed up rather than deleted.
constexpr uint32_t UpgradeBackupJournal = 0x20;

// Name of the connection that bUpgradeFIC opens for a file whose described type is not Local. It
// lasts for one upgrade: clRestore takes the file off it, then closes it by this same name.
constexpr char szTemporaryConnection[] = "__CnxModifAuto";
constexpr char szLocalProvider[] = "TavrinVX7";
constexpr char szBackupPrefix[] = "hum";
constexpr char szValidationFormat[] = "%s%s_$$_TRSVAL";
// Goes into the debug text of the error raised when the .trx file cannot be deleted.
constexpr uint32_t SiteValidationFile = 3115;

}  // namespace

// Removes the validation files that stand beside a data file, or throws to refuse the upgrade when
// a transaction on that file was interrupted. bUpgradeFIC calls it before xUpgrade, so a refusal
// comes before any record is passed to the new file.
void CContext::__xVManageTransactionForUpgrade(Text pszPath) {
    char szDirectory[PathBufferSize], szName[PathBufferSize];
    CDiskFile::SplitPath(pszPath, szDirectory, szName, nullptr);
    const CTStringFormat sValidation(szValidationFormat, szDirectory, szName);
    const CTString sData = sValidation + ".trx";
    // The .trx file decides for the whole set: without it nothing is checked and nothing is
    // deleted.
    if (!CDiskFile::bExist(sData.pszGet())) return;

    CParseDir clWalk;
    char szTransactions[PathBufferSize];
    // One .trs file in the same directory is enough to make the question worth asking, and the &&
    // keeps the interrupted transaction test from running when there is none. A path without a
    // directory is searched in ".". The throw happens before any deletion, so the validation files
    // stay as they were.
    if (clWalk.xbGetFirst(*szDirectory ? szDirectory : ".", "*.trs", false, szTransactions, sizeof szTransactions) &&
        __xbVTransactionInterrompueISAM(pszPath))
        xThrowError(family::Context, 114, err::UpgradeDuringTransaction, m_sVTrsPoste.pszGetString());

    // Stays false when the description cannot be read or is not that of a transaction file. The
    // .trx file is then left on the disk, since its name alone does not prove what it is.
    bool bTransactionFile = false;
    try {
        // Adopt takes over the reference that the call returns, so the description is let go at
        // the end of the try block, before the deletion below.
        const auto pclDesc =
            CRef<CTableDesc>::Adopt(m_clTableManager.xpclGetExternalTableDesc(nullptr, sData.pszGet(), nullptr, false));
        bTransactionFile = pclDesc && pclDesc->bGetTransactionFile();
    } catch (const CXError&) {
    }
    // A failed deletion counts only if the file is still there: one that has vanished in the
    // meantime is what was wanted. The second attempt is made to obtain the reason in clError, and
    // if that attempt succeeds nothing is thrown.
    if (bTransactionFile && !CDiskFile::bDelete(sData.pszGet()) && CDiskFile::bExist(sData.pszGet())) {
        CXError clError;
        if (!CDiskFile::bDelete(sData.pszGet(), &clError)) {
            clError.AddDebugMessageNoFormat(CInternalErrorText(family::Context, SiteValidationFile).pszGet());
            xThrowError(&clError);
        }
    }
    // The results are ignored, so a set that has no index or memo file does not stop the upgrade.
    CDiskFile::bDelete((sValidation + ".ndx").pszGet());
    CDiskFile::bDelete((sValidation + ".mmo").pszGet());
}

// Rebuilds a data file under the structure of the analysis: it opens the old and the new access,
// lets the new one take over the records of the old, ends both, and only then exchanges the files
// and deals with the journal. pszIdentifier is the text form of the GUID by which the analysis
// knows the file. The context is changed on the way, and clRestore undoes that on success and
// failure alike.
bool CContext::bUpgradeFIC(Text pszIdentifier, Text pszNewName, Text pszPath, Text pszPassword, uint32_t dwOptions,
                           Text pszBackupDirectory, IGaugeControl* piGauge) {
    // An empty directory is treated as none, so the tests further down need only look at the
    // pointer.
    if (pszBackupDirectory && !*pszBackupDirectory) pszBackupDirectory = nullptr;
    return __bRunCommand(pszPath, shape::Full, [&] {
        CRZGUID clGUID;
        clGUID.ChaineVersGUID(pszIdentifier);
        // The reference is held for the whole command because pszFile points into the description
        // and clRestore still uses it. pclDesc is declared before clRestore, so it is destroyed
        // after it.
        const auto pclDesc = CRef<CTableDesc>::Share(m_clTableManager.xpclGetAnalysisTableDesc(clGUID));
        const char* pszFile = pclDesc->pszGetLogicalName();

        // Everything that this changes in the context is put back on every way out.
        bool bConnected = false;
        // A flag of its own is needed because a former value of 0 could not be told from a value
        // that was never read.
        bool bREPChanged = false;
        uint32_t dwFormerREP = 0;
        bool bJournalsOff = false;
        int32_t nFormerJournal = 0;
        // Both pointers are set by xInitUpgradeFIC and are null again after TermUpgradeFIC.
        // Between the two, clRestore has to end whichever of them exists.
        CDataAccess* pclOld = nullptr;
        CDataAccess* pclNew = nullptr;
        // Raised just before TermUpgradeFIC is called, so that a failure inside that call is not
        // followed by a second one from clRestore.
        bool bEnded = false;
        // Until this is true, the files under szResultPath count as leftovers of a failed upgrade
        // and clRestore may delete them.
        bool bTransferred = false;
        char szBackupPath[PathBufferSize] = {};
        char szResultPath[PathBufferSize] = {};
        // With a directory and dwOptions 0 this is true; with the same directory and 0x10 it is
        // false, as the directory then only houses the temporary name. Without a directory it is
        // false whatever the options.
        const bool bKeepBackup = pszBackupDirectory && !(dwOptions & UpgradeInBackupDirectory);
        // Declared after the variables it captures and before the first change to the context, so
        // it covers each exit and its references are still alive when it runs. Accesses are ended
        // before their files are deleted. Each call that may throw has its own try block: a
        // failure in one must not keep the next from running, nor leave this guard while another
        // exception is unwinding the stack.
        const ScopeExit clRestore([&] {
            // Reached only when the upgrade broke off between xInitUpgradeFIC and the regular end.
            // There is no plan or path to hand over, hence the null arguments.
            if (!bEnded && (pclOld || pclNew)) try {
                    m_clTableManager.TermUpgradeFIC(pclOld, pclNew, nullptr, nullptr, nullptr);
                } catch (const CXError&) {
                }
            // The temporary set that a failure leaves behind, reserved, begun or given back by a failed exchange.
            if (!bTransferred && !bKeepBackup && *szResultPath)
                for (const char* pszExtension : {".fic", ".ndx", ".ftx", ".mmo"})
                    CDiskFile::bDelete((CTString(szResultPath) + pszExtension).pszGet());
            if (bREPChanged) try {
                    m_clTableManager.xdwManageREP(dwFormerREP, nullptr, nullptr);
                } catch (const CXError&) {
                }
            if (bJournalsOff) try {
                    _xbVGereJournal(nFormerJournal, "*");
                } catch (const CXError&) {
                }
            // The file must be moved off the temporary connection before that connection is
            // closed.
            if (bConnected) try {
                    __xVChangeConnexion(pszFile, "");
                    m_clTableManager.xCloseConnection(szTemporaryConnection);
                } catch (const CXError&) {
                }
            // The gauge finishes at its maximum on failure too, so the display does not stay stuck
            // halfway.
            if (piGauge) try {
                    piGauge->Move(piGauge->nGetMax());
                } catch (const CXError&) {
                }
        });

        // A file described as belonging to a server is upgraded here as a local one, by pointing
        // its logical name to a temporary connection with the local provider.
        if (pclDesc->eGetType() != eDATATYPE::Local) {
            m_clTableManager.xOpenConnection(szTemporaryConnection, "", "", "", "", szLocalProvider, eACCESS::ReadWrite,
                                             "", 0);
            // Set before the file is moved, so that a failing __xVChangeConnexion still gets the
            // connection closed.
            bConnected = true;
            __xVChangeConnexion(pszFile, szTemporaryConnection);
        }
        // A failure here is tolerated: the upgrade goes on, bREPChanged stays false and nothing is
        // put back later.
        try {
            dwFormerREP = m_clTableManager.xdwManageREP(0, nullptr, nullptr);
            bREPChanged = true;
        } catch (const CXError&) {
        }
        // The call returns the former setting, which clRestore hands back. Unlike the step above,
        // a failure here ends the upgrade, and the flag is raised only once there is something to
        // restore.
        nFormerJournal = _xbVGereJournal(0, "*");
        bJournalsOff = true;

        // Where the new set is made: beside the backup, under the file's own name, or in a temporary name there.
        if (pszBackupDirectory && (dwOptions & UpgradeInBackupDirectory)) {
            CXError clError;
            // The directory is created only if it is missing. A failed creation throws with the
            // reason that clError collected.
            if (!CDiskFile::bExist(pszBackupDirectory) && !CDiskFile::bCreateDirectory(pszBackupDirectory, &clError))
                xThrowError(&clError);
            if (!CDiskFile::bGetTempName(szBackupPath, pszBackupDirectory, szBackupPrefix, &clError))
                xThrowError(&clError);
            // Only the name is wanted: a file that reserving it may have left is removed, and
            // having none to remove is no error.
            CDiskFile::bDelete(szBackupPath);
        } else if (bKeepBackup) {
            char szName[PathBufferSize];
            CDiskFile::SplitPath(pszPath, nullptr, szName, nullptr);
            // No extension is given: for a file "client.fic" the result is "client" inside the
            // backup directory.
            CDiskFile::MakePath(szBackupPath, pszBackupDirectory, szName, nullptr);
        }

        // An empty szBackupPath means that no directory was given, and is passed as null. The call
        // fills both accesses and szResultPath, the base name without extension that clRestore
        // completes with .fic, .ndx, .ftx and .mmo.
        m_clTableManager.xInitUpgradeFIC(pszFile, pszPath, pszPassword, *szBackupPath ? szBackupPath : nullptr, &pclNew,
                                         &pclOld, szResultPath);
        // The cast is unchecked: it relies on the old file being opened as a CTableAccess.
        auto* pclOldAccess = static_cast<CTableAccess*>(pclOld);

        CUpgrade clPlan;
        __xVManageTransactionForUpgrade(pszPath);
        // The journal has to be prepared while the old access exists. The last step, which backs
        // it up or deletes it, runs after TermUpgradeFIC and passes null instead of an access.
        clPlan.xPrepareJNLBackup(pclOldAccess, pszPath);
        clPlan.SetOption(dwOptions);
        clPlan.SetBackup(bKeepBackup, pszBackupDirectory);
        // Old and new names are read from the accesses now, for the same reason: the plan outlives
        // them.
        clPlan.xSetOldName(pclOld->pclGetTable()->pszGetName(), pclOld->pclGetTableDesc()->pszGetExtension(),
                           pszPassword);
        clPlan.xSetNewName(pclNew->pclGetTable()->pszGetName(), pclNew->pclGetTableDesc()->pszGetExtension(),
                           pszNewName);

        // The new access does the work and reads from the old one, so the original files are still
        // in their place if this throws.
        pclNew->xUpgrade(pclOld, &clPlan, piGauge);

        bEnded = true;
        m_clTableManager.TermUpgradeFIC(pclOld, pclNew, &clPlan, pszPath, szResultPath);
        pclOld = pclNew = nullptr;
        // The files change places only after both accesses have ended. If the journal step that
        // follows fails, the command fails, but bTransferred already protects the new files from
        // deletion.
        clPlan.xTransferFiles();
        bTransferred = true;

        // The accesses are gone: the plan holds what the journal needs.
        if (dwOptions & UpgradeBackupJournal)
            clPlan.xbBackupJNL(nullptr, pszPath);
        else
            clPlan.xbDeleteJNL(nullptr);
    });
}

bool CContext::bUpgradeFICEx(Text pszConnection, Text pszIdentifier, Text pszNewName, Text pszPath, Text pszPassword,
                             uint32_t dwOptions, Text pszBackupDirectory, IGaugeControl* piGauge) {
    // Without a connection name the upgrade is done on this machine; with one it is handed to the
    // server behind that connection.
    if (bIsEmptyName(pszConnection))
        return bUpgradeFIC(pszIdentifier, pszNewName, pszPath, pszPassword, dwOptions, pszBackupDirectory, piGauge);
    return __bUpgradeFIC_CS(pszConnection, pszIdentifier, pszNewName, pszPath, pszPassword, dwOptions,
                            pszBackupDirectory, piGauge);
}

// Sends the analysis description of the file to the server, which does the upgrade itself. None of
// the local preparation of bUpgradeFIC takes place here.
bool CContext::__bUpgradeFIC_CS(Text pszConnection, Text pszIdentifier, Text pszNewName, Text pszPath, Text pszPassword,
                                uint32_t dwOptions, Text pszBackupDirectory, IGaugeControl* piGauge) {
    return __bRunCommand([&] {
        // Runs on an exception only, whereas bUpgradeFIC moves the gauge to its end in both cases.
        const ScopeFail clGaugeToEnd([&] {
            if (piGauge) piGauge->Move(piGauge->nGetMax());
        });
        const auto pclDescription = CRef<CNAVXConnectionDescription>::Share(
            m_clTableManager.xpclGetNewConnexionDescription(pszConnection, true));
        CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnection(pclDescription.get(), true, true);
        CVXClient* pclClient = pclConnection->pclGetVXClient();

        CRZGUID clGUID;
        clGUID.ChaineVersGUID(pszIdentifier);
        const auto pclDesc = CRef<CTableDesc>::Share(m_clTableManager.xpclGetAnalysisTableDesc(clGUID));
        // The same object carries the description out and is afterwards used to check the answer.
        CSerialiseClientServeur clBody;
        clBody.AddPart([&](CRZBuffer& clPart) { pclDesc->bSerializeCS(&clPart, pclClient, 0); });
        uint32_t dwResult = 0;
        {
            // The gauge is registered for the length of the call only, and the number from qwGet
            // stands for it in the request. The inner block ends the registration before xdwCheck
            // can throw, which is why dwResult is declared outside.
            const CGaugeRegistration clGauge(piGauge);
            dwResult = pclClient->dwUpgradeFIC(pclConnection, m_nContextID, pszNewName, pszPath, pszPassword, dwOptions,
                                               pszBackupDirectory, clGauge.qwGet(), &clBody);
        }
        clBody.xdwCheck(dwResult, pclClient, pclDescription->pszGetConnectionDataBase());
    });
}

// False means either that the file is not of the opened analysis or that its information could not
// be read; pclError is what separates the two.
bool CContext::bFICBelongToRZD(Text pszPath, CXError* pclError) {
    bool bFailed = false;
    CTableDesc* pclRead = nullptr;
    uint32_t dwFlags = 0;
    if (!m_clTableManager.bGetUpgradeInfo(pszPath, nullptr, nullptr, &bFailed, &pclRead, &dwFlags, pclError))
        return false;
    // The temporary object takes the reference and drops it at the end of this statement. The
    // description is not needed, but ignoring it would leak it.
    CRef<CTableDesc>::Adopt(pclRead);
    return dwFlags & upgradeinfo::OfOpenedAnalysis;
}

namespace {
/// Steps a walk on to the first file that the analysis must look at; false, with the walk ended, when none is left.
bool xbNextToLookAt(CTableManager& clManager, CParseDir& clWalk, bool bFound, char* pszName, uint32_t nNameSize,
                    char* pszGUID, uint32_t nGUIDSize, char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags,
                    CXError* pclError) {
    // The caller makes the first step and passes its result as bFound, so one loop serves both
    // bGetFICFirst and bGetFICNext. A file whose check failed also stops the walk, so that the
    // caller hears of it instead of having it skipped.
    for (; bFound; bFound = clWalk.xbGetNext(pszPath, nPathSize)) {
        bool bFailed = false;
        if (clManager.bCheckFICStructure(pszPath, nullptr, nullptr, pszName, nNameSize, pszGUID, nGUIDSize, pdwFlags,
                                         &bFailed, pclError) ||
            bFailed)
            return true;
    }
    // Only the name is emptied at the end; the path, the GUID and the flags keep what the last
    // step left in them.
    if (pszName && nNameSize) *pszName = '\0';
    return false;
}
}  // namespace

// Starts a walk and returns its first file. On true, *ppHandle owns a CParseDir that the caller
// must pass to bGetFICNext until it returns false, or to bGetFICClose to stop earlier. On false
// the handle is null and there is nothing to close.
bool CContext::bGetFICFirst(void** ppHandle, Text pszDirectory, Text pszMask, bool bRecursive, char* pszName,
                            uint32_t nNameSize, char* pszGUID, uint32_t nGUIDSize, char* pszPath, uint32_t nPathSize,
                            uint32_t* pdwFlags, CXError* pclError) {
    // An error of level 1 is left as the caller gave it; others are cleared so that an old one is
    // not taken for a result of this call.
    if (pclError && static_cast<int>(pclError->eGetErrorLevel()) != 1) pclError->RAZ();
    *ppHandle = nullptr;
    // The unique_ptr frees the walk when no file is found or the command fails; ownership passes
    // to the handle only by the release below.
    auto pclWalk = std::make_unique<CParseDir>();
    bool bFound = false;
    const bool bDone = __bRunCommand([&] {
        bFound = xbNextToLookAt(m_clTableManager, *pclWalk,
                                pclWalk->xbGetFirst(pszDirectory, pszMask, bRecursive, pszPath, nPathSize), pszName,
                                nNameSize, pszGUID, nGUIDSize, pszPath, nPathSize, pdwFlags, pclError);
    });
    if (bDone && bFound) *ppHandle = pclWalk.release();
    return bDone && bFound;
}

bool CContext::bGetFICNext(void** ppHandle, char* pszName, uint32_t nNameSize, char* pszGUID, uint32_t nGUIDSize,
                           char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags, CXError* pclError) {
    if (pclError && static_cast<int>(pclError->eGetErrorLevel()) != 1) pclError->RAZ();
    auto* pclWalk = static_cast<CParseDir*>(*ppHandle);
    // A handle already ended is simply false, so calling again after the last file does no harm.
    if (!pclWalk) return false;
    bool bFound = false;
    const bool bDone = __bRunCommand([&] {
        bFound = xbNextToLookAt(m_clTableManager, *pclWalk, pclWalk->xbGetNext(pszPath, nPathSize), pszName, nNameSize,
                                pszGUID, nGUIDSize, pszPath, nPathSize, pdwFlags, pclError);
    });
    // The end of the walk and a failure are treated alike: the walk is deleted and the handle
    // nulled, and the caller has nothing left to close.
    if (!bDone || !bFound) {
        delete pclWalk;
        *ppHandle = nullptr;
    }
    return bDone && bFound;
}

bool CContext::bGetFICClose(void** ppHandle) {
    auto* pclWalk = static_cast<CParseDir*>(*ppHandle);
    *ppHandle = nullptr;
    // Closing a walk that never began or has already ended succeeds.
    if (!pclWalk) return true;
    // Owned outside the lambda, so the walk is freed even if xClose throws. The handle is already
    // null by then, which rules out a second deletion.
    const std::unique_ptr<CParseDir> pclOwned(pclWalk);
    return __bRunCommand("", shape::Quiet, [&] { pclOwned->xClose(); });
}

namespace {
/// Steps a server's list on to the first file that the analysis must look at; false when none is left.
bool xbNextServerFileToLookAt(CTableManager& clManager, CParseFicCS& clList, char* pszName, uint32_t nNameSize,
                              char* pszGUID, uint32_t nGUIDSize, char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags,
                              CXError* pclError) {
    while (clList.bGetNext()) {
        const CParseFicCS::CFicCS* pclFile = clList.pclGetCurrent();
        if (pszPath && nPathSize) STR_nCopy(pszPath, nPathSize, pclFile->sName.pszGet());
        bool bFailed = false;
        // Where the walk of a directory passes null, this passes the description that came with
        // the server's list, so each file is checked against the description listed for it.
        if (clManager.bCheckFICStructure(pszPath, nullptr, pclFile->pclDesc.get(), pszName, nNameSize, pszGUID,
                                         nGUIDSize, pdwFlags, &bFailed, pclError) ||
            bFailed)
            return true;
    }
    if (pszName && nNameSize) *pszName = '\0';
    return false;
}

/// Site of the internal error that a failure other than an engine error gives, for the first call and the next.
constexpr uint32_t ServerWalkFamily = 3;
constexpr uint32_t ServerWalkFirstSite = 21;
constexpr uint32_t ServerWalkNextSite = 25;
}  // namespace

// The server counterpart of bGetFICFirst, with the same handle rules but a CParseFicCS behind the
// handle, so the two families of calls must not be mixed. The two unnamed parameters are ignored.
// It does not go through __bRunCommand, hence its own catch blocks.
bool CContext::bGetFICFirstCS(void** ppHandle, Text pszServer, Text pszDirectory, Text, Text, Text pszMask,
                              bool bRecursive, char* pszName, uint32_t nNameSize, char* pszGUID, uint32_t nGUIDSize,
                              char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags, CXError* pclError) {
    if (pclError && static_cast<int>(pclError->eGetErrorLevel()) != 1) pclError->RAZ();
    *ppHandle = nullptr;
    try {
        auto pclList = std::make_unique<CParseFicCS>();
        {
            // The client is held for this block only. The list is filled from the reply here, and
            // the later steps receive nothing but the list.
            const CClientRef pclClient(CCacheManager::xOpenVXClient(pszServer, pszServer));
            CSerialiseClientServeur clBody;
            clBody.xdwCheck(pclClient->dwGetFicList(pszDirectory, pszMask, bRecursive ? 1 : 0, &clBody),
                            pclClient.get(), pszServer);
            pclList->Deserialize(pclClient.get(), &clBody);
        }
        // When no file is left to look at, the unique_ptr frees the list and the handle stays
        // null.
        if (!xbNextServerFileToLookAt(m_clTableManager, *pclList, pszName, nNameSize, pszGUID, nGUIDSize, pszPath,
                                      nPathSize, pdwFlags, pclError))
            return false;
        *ppHandle = pclList.release();
        return true;
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    } catch (...) {
        return bSetGPFForKL_And_RetFALSE(ServerWalkFamily, ServerWalkFirstSite, pclError);
    }
}

bool CContext::bGetFICNextCS(void** ppHandle, char* pszName, uint32_t nNameSize, char* pszGUID, uint32_t nGUIDSize,
                             char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags, CXError* pclError) {
    if (pclError && static_cast<int>(pclError->eGetErrorLevel()) != 1) pclError->RAZ();
    auto* pclList = static_cast<CParseFicCS*>(*ppHandle);
    if (!pclList) return false;
    bool bFound = false;
    try {
        bFound = xbNextServerFileToLookAt(m_clTableManager, *pclList, pszName, nNameSize, pszGUID, nGUIDSize, pszPath,
                                          nPathSize, pdwFlags, pclError);
    } catch (const CXError& clError) {
        // bFound is still false after either catch, so a failure also closes the list below.
        bSetErrorForKL_And_RetFALSE(&clError, pclError);
    } catch (...) {
        bSetGPFForKL_And_RetFALSE(ServerWalkFamily, ServerWalkNextSite, pclError);
    }
    // Like the walk of a directory, the list ends with its last file.
    if (!bFound) bGetFICCloseCS(ppHandle);
    return bFound;
}

bool CContext::bGetFICCloseCS(void** ppHandle) {
    // Deleting a null pointer does nothing, so a second close is harmless.
    delete static_cast<CParseFicCS*>(*ppHandle);
    *ppHandle = nullptr;
    return true;
}

bool CContext::bVCreeStructureExterne(Text pszOutput, Text pszAnalysis, Text pszPassword, _eVEXLANGTYPE eLanguage,
                                      int32_t nOptions) {
    return __bRunCommand(
        [&] { m_clTableManager.xExLang_CreateStructures(pszOutput, pszAnalysis, pszPassword, eLanguage, nOptions); });
}
