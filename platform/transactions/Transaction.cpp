/*
 * Keeps a transaction by writing each change to an undo log before the table makes it, and ends it
 * by reading that log back. The table hands over the old record, then its memos, then asks for the
 * operation, which joins them into one entry and returns its token. A commit marks the log, frees
 * the records and removes it; a cancel undoes the entries newest first before doing the same.
 * Interrupted logs found on the disk go through the same undo. Exceptions stop at __bRun, which
 * turns them into a stored error and a false result.
 */
#include "Transaction.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <random>

#include "Failure.h"
#include "ImageCipher.h"
#include "Undo.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/Services.h"
#include "storage/Checksum.h"

namespace {

/// What the table is given while the library undoes: the undo's own changes go into no log.
constexpr IVXTransaction::OperationToken UndoToken = -1;
constexpr char szLogExtension[] = ".trs";

// Shared by all the objects of the process, which may start transactions on several threads;
// atomic, so that no two of them get the same number for a log's name.
std::atomic<uint32_t> gnLogsMade = 0;

std::string sCurrentDirectory() {
    char szDirectory[4096];
    if (!getcwd(szDirectory, sizeof szDirectory)) xThrowFileError(err::OpenFailed, ".", errno);
    return szDirectory;
}

// Something must stand before the extension: a.TRS is a log path, .trs alone is not.
bool bIsLogPath(const char* pszText) {
    const std::size_t nLength = pszText ? std::strlen(pszText) : 0;
    return nLength > std::strlen(szLogExtension) &&
           strcasecmp(pszText + nLength - std::strlen(szLogExtension), szLogExtension) == 0;
}

/// The logs that a cancel by files or a test for interrupted transactions looks at: the one named, or those of the
/// working directory.
std::vector<std::string> asCandidateLogs(const char* pszFiles) {
    if (bIsLogPath(pszFiles)) return {pszFiles};
    std::vector<std::string> asLogs;
    const std::string sDirectory = sCurrentDirectory();
    DIR* pDirectory = opendir(sDirectory.c_str());
    if (!pDirectory) xThrowFileError(err::OpenFailed, sDirectory, errno);
    const ScopeExit clClose([&] { closedir(pDirectory); });
    while (const dirent* pstEntry = readdir(pDirectory))
        if (bIsLogPath(pstEntry->d_name)) asLogs.push_back(sDirectory + "/" + pstEntry->d_name);
    return asLogs;
}

/// Whether an interrupted log has to do with the files of the list.
bool bConcerns(const stLOGCONTENT& stContent, const char* pszFiles) {
    // A log named by its own path is concerned whatever files it holds, as is any log when no list
    // is given.
    if (!pszFiles || bIsLogPath(pszFiles)) return true;
    const CFileList clAsked(pszFiles);
    if (clAsked.bAll()) return true;
    for (const stFILENOTE& stFile : stContent.astFiles)
        if (clAsked.bContains(stFile.sName)) return true;
    // The described files are those that the transaction changed; the list noted in the log may
    // name others that it had only announced.
    if (!stContent.osFiles) return false;
    const CFileList clTouched(stContent.osFiles->c_str());
    for (const std::string& sName : clTouched.asGetNames())
        if (clAsked.bContains(sName)) return true;
    return false;
}

// An undo must reach the disk as surely as the changes did, so one file with a security level is
// enough. A file that cannot be described counts as having one, which costs only time.
bool bNeedsSync(const stLOGCONTENT& stContent, IVXContextExtended* piContext) {
    const CEngineUtils clUtils(piContext);
    for (const stFILENOTE& stFile : stContent.astFiles) {
        int32_t nSecurity = 0;
        try {
            clUtils.xstDescribe(stFile.sName, &nSecurity);
        } catch (const CXError&) {
            return true;
        }
        if (nSecurity > 0) return true;
    }
    return false;
}

}  // namespace

int32_t CTransaction::nGetDllNum() {
    return library::Transactions;
}

// Success clears the former error, so m_clError speaks of the last call that ran through here.
bool CTransaction::__bRun(CFunctionRef<void()> fnBody) {
    try {
        fnBody();
        m_clError.RAZ();
        return true;
    } catch (const CXError& clError) {
        m_clError = clError;
    } catch (const std::bad_alloc&) {
        m_clError.RAZ();
        m_clError.SetUserError(err::OutOfMemory);
    } catch (...) {
        m_clError.RAZ();
        m_clError.SetUserError(err::InternalError);
    }
    // A caught CXError may not count as an error by itself; the level is raised so that a false
    // result does not come with an empty reason.
    if (!m_clError.bIsError()) m_clError.SetErrorLevel(eERRORLEVEL::Fatal);
    return false;
}

void CTransaction::__xRequireOpen() const {
    if (!m_oLog) xThrowInternal("No transaction is open in the transaction library");
}

bool CTransaction::bStart(IVXContext* piContext, const char* pszLog, const char* pszFiles, uint32_t) {
    return __bRun([&] {
        if (m_oLog) xThrowInternal("The transaction library's object holds a transaction already");
        // The engine's contexts all offer the extended interface, which the undo needs.
        m_piContext = static_cast<IVXContextExtended*>(piContext);
        // The list is set before the log, because bFileInTransaction reads it as soon as there is
        // a log.
        m_oFiles.emplace(pszFiles);
        // The mask keeps the identifier at zero or above, apart from the -1 with which
        // nGetInterrupted says that it found nothing.
        const int32_t nIdentifier = static_cast<int32_t>(std::random_device()() & 0x7FFFFFFF);
        if (pszLog && *pszLog) {
            // The cancel by files looks for its logs by their extension.
            const std::string sLog = bIsLogPath(pszLog) ? pszLog : std::string(pszLog) + szLogExtension;
            m_oLog.emplace(CUndoLog::xCreate(sLog, nIdentifier, m_sStation, pszFiles));
            return;
        }
        const std::string sDirectory = sCurrentDirectory();
        // A log of an earlier process with the same number may still wait for its cancel.
        for (uint32_t nTries = 0;; ++nTries) {
            // The first log of process 1234 is VX1234_1.trs.
            const std::string sPath =
                sDirectory + "/VX" + std::to_string(getpid()) + "_" + std::to_string(++gnLogsMade) + szLogExtension;
            try {
                m_oLog.emplace(CUndoLog::xCreate(sPath, nIdentifier, m_sStation, pszFiles));
                return;
            } catch (const CXError&) {
                // Only a name that is already taken is worth another number. When no file is
                // there, the creation failed for a reason that would come back, such as a
                // directory without write access.
                if (nTries >= 100 || access(sPath.c_str(), F_OK) != 0) throw;
            }
        }
    });
}

// Answers from the list given at the start, whether or not the file has been changed yet;
// bHoldsRecord answers from the changes.
bool CTransaction::bFileInTransaction(const char* pszFile) {
    return m_oLog && pszFile && m_oFiles->bContains(pszFile);
}

// Called before the start, it only keeps the name, which bStart then writes into the new log.
void CTransaction::SetStation(const char* pszStation) {
    m_sStation = pszStation ? pszStation : "";
    if (!m_oLog || m_bCommitted) return;
    // The station only names the transaction to whoever finds it interrupted; a failure here loses nothing.
    __bRun([&] { m_oLog->xAppend(CPayload(eLOGENTRY::Station).PutText(m_sStation).abyGet(), false); });
}

// The image waits in m_oPending for the next nRecordOperation, and replaces one that was still
// waiting. The memos have to come after it, since they are added to it.
bool CTransaction::bSetRecordImage(const void* pData, uint32_t nSize, const void* pNullFlags, uint32_t nNullFlagsSize,
                                   int32_t nState) {
    return __bRun([&] {
        const auto* pbyData = static_cast<const uint8_t*>(pData);
        const auto* pbyNullFlags = static_cast<const uint8_t*>(pNullFlags);
        m_oPending.emplace();
        m_oPending->nState = nState;
        if (nSize > 0) m_oPending->abyData.assign(pbyData, pbyData + nSize);
        if (nNullFlagsSize > 0) m_oPending->abyNullFlags.assign(pbyNullFlags, pbyNullFlags + nNullFlagsSize);
    });
}

bool CTransaction::bSetMemoImage(uint32_t nMemo, const void* pContent, uint32_t nSize) {
    return __bRun([&] {
        if (!m_oPending) xThrowInternal("A memo was handed over without its record");
        stMEMOIMAGE& stMemo = m_oPending->astMemos.emplace_back();
        stMemo.nMemo = nMemo;
        if (nSize > 0)
            stMemo.abyContent.assign(static_cast<const uint8_t*>(pContent),
                                     static_cast<const uint8_t*>(pContent) + nSize);
    });
}

bool CTransaction::bSetMemoInfoImage(uint32_t nMemo, const void* pInfo, uint32_t nSize) {
    return __bRun([&] {
        // The header goes to the memo handed over last, so it must follow its own memo before
        // another one comes.
        if (!m_oPending || m_oPending->astMemos.empty() || m_oPending->astMemos.back().nMemo != nMemo)
            xThrowInternal("A memo header was handed over without its memo");
        const auto* pbyInfo = static_cast<const uint8_t*>(pInfo);
        m_oPending->astMemos.back().oabyInfo.emplace(pbyInfo, pbyInfo + nSize);
    });
}

// The pointer holds only until the next file is added, as the vector may then move its elements.
CTransaction::stFILE* CTransaction::__pstFindFile(const char* pszName) {
    for (stFILE& stFile : m_astFiles)
        if (STR_nCmpLogiqueAnsiFast(stFile.stNote.sName.c_str(), pszName) == 0) return &stFile;
    return nullptr;
}

bool CTransaction::bHoldsRecord(const char* pszFile, int64_t llRecord) {
    const stFILE* pstFile = m_oLog && pszFile ? __pstFindFile(pszFile) : nullptr;
    return pstFile && pstFile->setRecords.contains(llRecord);
}

// Describes a file in the log at its first change, before any operation names it: the undo refuses
// an operation whose file has no such entry. The file joins m_astFiles only after the entry is
// written, so a failed append is tried again at the next change.
CTransaction::stFILE& CTransaction::__xstFileOf(const std::string& sName) {
    if (stFILE* pstFile = __pstFindFile(sName.c_str())) return *pstFile;
    // Its path from now on is the one the name must lead to when the changes are undone.
    const CEngineUtils clUtils(m_piContext);
    stFILE stFile;
    stFile.stNote = clUtils.xstDescribe(sName, &stFile.nSecurity);
    std::random_device clRandom;
    for (uint8_t& bySalt : stFile.stNote.abySalt) bySalt = static_cast<uint8_t>(clRandom());
    if (stFile.stNote.bCiphered) stFile.sPassword = clUtils.sGetPassword(sName);
    // Once set, this stays set: later entries of every file are synced, even those of files
    // without a security level.
    m_bSync = m_bSync || stFile.nSecurity > 0;
    CPayload clEntry(eLOGENTRY::File);
    clEntry.PutText(stFile.stNote.sName).PutText(stFile.stNote.sPath).Put<uint8_t>(stFile.stNote.bCiphered ? 1 : 0);
    clEntry.PutRaw(stFile.stNote.abySalt.data(), stFile.stNote.abySalt.size());
    m_oLog->xAppend(clEntry.abyGet(), m_bSync);
    return m_astFiles.emplace_back(std::move(stFile));
}

IVXTransaction::OperationToken CTransaction::nRecordOperation(uint32_t nFunction, const char* pszFile, int64_t llRecord,
                                                              uint32_t dwOptions) {
    // The undo works through ordinary commands, which come back here. They get a token that
    // CancelOperation and bValidateOperation let pass, and their images are dropped.
    if (m_bUndoing) {
        m_oPending.reset();
        return UndoToken;
    }
    OperationToken nToken = NoOperation;
    const bool bLogged = __bRun([&] {
        __xRequireOpen();
        if (m_bCommitted) xThrowInternal("A change came after the commit");
        // The image is dropped on failure too, or it would be taken for the old state of the next
        // record.
        const ScopeExit clDropImage([&] { m_oPending.reset(); });
        stFILE& stFile = __xstFileOf(pszFile ? pszFile : "");
        stOPERATION stOperation{.llToken = m_llLastToken + 1,
                                .nFunction = nFunction,
                                .dwOptions = dwOptions,
                                .sFile = stFile.stNote.sName,
                                .llRecord = llRecord,
                                .abyImage = {}};
        // An operation without an image is undone by removing its record, so a change to an
        // existing record needs its image handed over first.
        if (m_oPending) {
            stOperation.bHasImage = true;
            stOperation.abyImage = abyCodeImage(*m_oPending);
            // Taken before the enciphering: the undo deciphers first and compares then, which is
            // how it notices a wrong password.
            stOperation.dwImageChecksum = dwChecksum(stOperation.abyImage.data(), stOperation.abyImage.size());
            if (stFile.stNote.bCiphered) {
                CipherImage(stOperation.abyImage, stFile.sPassword, stFile.stNote.abySalt, stOperation.llToken);
                stOperation.bCiphered = true;
            }
        }
        // The data file is written next: with a security level, the entry must be on the disk before it.
        m_oLog->xAppend(clOperationEntry(stOperation).abyGet(), m_bSync);
        stFile.setRecords.insert(llRecord);
        // The token counts only once its entry is in the log; after a failed append the next
        // operation takes the same number.
        nToken = ++m_llLastToken;
    });
    return bLogged ? nToken : NoOperation;
}

// Writes nothing: the entry was complete when it was recorded, and only the token's range is
// checked.
bool CTransaction::bValidateOperation(OperationToken nOperation) {
    return __bRun([&] {
        if (m_bUndoing) return;
        __xRequireOpen();
        if (nOperation <= NoOperation || nOperation > m_llLastToken)
            xThrowInternal("An unknown operation was validated");
    });
}

void CTransaction::CancelOperation(OperationToken nOperation) {
    m_oPending.reset();
    if (m_bUndoing || nOperation <= NoOperation || !m_oLog) return;
    // The table has put the record back itself. Were this entry lost, an undo would only put it back once more.
    __bRun([&] { m_oLog->xAppend(CPayload(eLOGENTRY::Cancelled).Put<int64_t>(nOperation).abyGet(), m_bSync); });
}

bool CTransaction::bOpenSavepoint() {
    return __bRun([&] {
        __xRequireOpen();
        // There is one savepoint, and a new one replaces it. Opened after token 3, it makes a
        // cancel undo 5, then 4, and keep 1 to 3. Without one, such a cancel undoes everything but
        // leaves the transaction open.
        m_llSavepoint = m_llLastToken;
    });
}

void CTransaction::__xUndo(int64_t llAfter, bool bEnd) {
    m_bUndoing = true;
    const ScopeExit clUndoing([&] { m_bUndoing = false; });
    // Read afresh each time, so that operations undone by an earlier return to the savepoint are
    // known and passed over.
    const stLOGCONTENT stContent = m_oLog->xclRead();
    {
        // The undo holds a reference to the log, so its block ends before the log is removed. Its
        // end also restores the program's triggers and error.
        CUndo clUndo(m_piContext, *m_oLog, m_bSync);
        clUndo.xUndoAfter(stContent, llAfter);
        if (bEnd) clUndo.xFreeRecords(stContent);
    }
    if (!bEnd) return;
    m_oLog->xRemove();
    m_oLog.reset();
}

void CTransaction::__xFinishCommit() {
    const stLOGCONTENT stContent = m_oLog->xclRead();
    {
        CUndo clUndo(m_piContext, *m_oLog, m_bSync);
        clUndo.xFreeRecords(stContent);
    }
    m_oLog->xRemove();
    m_oLog.reset();
}

bool CTransaction::bValidate(uint32_t) {
    return __bRun([&] {
        // If the entry cannot be written, the transaction is still open and can be cancelled. If
        // only the freeing fails, the flag is already set, and another call finishes the work
        // without a second entry.
        __xRequireOpen();
        // From this entry on the transaction holds, whatever happens to the freeing after it.
        if (!m_bCommitted) m_oLog->xAppend(CPayload(eLOGENTRY::Committed).abyGet(), m_bSync);
        m_bCommitted = true;
        __xFinishCommit();
    });
}

bool CTransaction::bCancel(uint32_t dwOptions) {
    return __bRun([&] {
        __xRequireOpen();
        // After the commit entry nothing may be undone any more, so a cancel only completes the
        // freeing.
        if (m_bCommitted) return __xFinishCommit();
        if (dwOptions & transactionopt::ToSavepoint) return __xUndo(m_llSavepoint, false);
        __xUndo(NoOperation, true);
    });
}

bool CTransaction::bCancelByFiles(IVXContext* piContext, const char* pszFiles) {
    auto* piExtended = static_cast<IVXContextExtended*>(piContext);
    return __bRun([&] {
        // The first failure ends the loop: that log stays on the disk for another attempt, and
        // those before it are already gone.
        for (const std::string& sPath : asCandidateLogs(pszFiles)) {
            std::optional<CUndoLog> oLog = CUndoLog::xoOpenUnused(sPath);
            if (!oLog) continue;
            const stLOGCONTENT stContent = oLog->xclRead();
            // A file of the program that only shares the extension is none of the library's business.
            if (!stContent.bSigned || (stContent.bBegun && !bConcerns(stContent, pszFiles))) continue;
            // A signed log that never began has nothing to undo and is simply removed. A committed
            // one has only its records freed.
            if (stContent.bBegun) {
                CUndo clUndo(piExtended, *oLog, bNeedsSync(stContent, piExtended));
                if (!stContent.bCommitted) clUndo.xUndoAfter(stContent, NoOperation);
                clUndo.xFreeRecords(stContent);
            }
            oLog->xRemove();
        }
    });
}

// Only looks, and changes no log. The first match ends the search. A failure gives -1 as well, but
// leaves its reason in m_clError, which a search without a result clears.
int32_t CTransaction::nGetInterrupted(IVXContext*, const char* pszFiles, char* pszStation, uint32_t nSize) {
    if (pszStation && nSize > 0) *pszStation = '\0';
    int32_t nFound = -1;
    __bRun([&] {
        for (const std::string& sPath : asCandidateLogs(pszFiles)) {
            std::optional<CUndoLog> oLog = CUndoLog::xoOpenUnused(sPath);
            if (!oLog) continue;
            const stLOGCONTENT stContent = oLog->xclRead();
            if (!stContent.bBegun || !bConcerns(stContent, pszFiles)) continue;
            nFound = stContent.nIdentifier;
            if (pszStation && nSize > 0) STR_nCopy(pszStation, nSize, stContent.sStation.c_str());
            return;
        }
    });
    return nFound;
}
