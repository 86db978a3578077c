// The frame that every command runs in, and the look-up of accesses.
#include <cinttypes>
#include <new>

#include "access/DataAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// A null name and an empty one are treated alike throughout: both mean the file last used.
bool bNamesAFile(const char* pszFile) {
    return pszFile && *pszFile;
}

void xThrowFillingError(CDataAccess& clAccess) {
    if (clAccess.vpclGetLastFillingError(false)) xThrowError(clAccess.vpclGetLastFillingError(true));
}

}  // namespace

// Runs fnBody until it succeeds or its failure is not to be retried. A failure is recorded in
// m_clError, whose level then drives the loop: Retry starts another turn, and another level ends
// it. The body may thus run several times and must bear being started again from the top.
bool CContext::__bRunFrame(Text pszFile, uint32_t dwShape, CFunctionRef<bool(CCommand&)> fnBody) {
    const CCriticalScope clCommandLock(m_mutexCommand);
    // Put back at the end, or a trigger's commands would let the outer one rebuild the same index for ever.
    const ScopeExit clRestore(
        [this, pclOuter = std::exchange(m_pclAutoReindexedAccess, nullptr)] { m_pclAutoReindexedAccess = pclOuter; });

    // Kept outside the loop, so that what one try has noted about recovery is still known to the
    // next.
    uint8_t byState = commandstate::MayRecover;
    if (dwShape & shape::NoRecovery) byState |= commandstate::NoRecovery;
    if (dwShape & shape::NoDuplicatesWindow) byState |= commandstate::NoDuplicatesWindow;

    for (;;) {
        // Each try gets a new command, so that an access found by a failed try is not carried
        // over.
        CCommand clCommand(*this, pszFile);
        try {
            // Stands inside the try block, so that an error raised while the former one is
            // examined is recorded too.
            if (!(dwShape & shape::Quiet)) __xOnContextTry();
            const bool bAnswer = fnBody(clCommand);
            // The access is null when the body never asked for one. The current file changes on
            // success alone.
            if (CDataAccess* pclAccess = clCommand.m_pclAccess) {
                if (dwShape & shape::NotNewRecord) pclAccess->ResetNewRecordFlag();
                if (dwShape & shape::Current) __SetCurrentAccess(pclAccess);
            }
            if (dwShape & shape::RecordVariables) SetVX55RecordVar(clCommand.m_pclAccess);
            return bAnswer;
        } catch (...) {
            __RecordFailure(clCommand, dwShape, &byState);
        }
        // Final is tested ahead of the level, so that it ends the command whatever the level says.
        if (byState & commandstate::Final) return false;
        if (m_clError.eGetErrorLevel() != eERRORLEVEL::Retry) return !bError();
        // A quiet command skips __xOnContextTry, which would otherwise clear the error before the
        // next try, so it is done here.
        if (dwShape & shape::Quiet) {
            __ClearError();
            m_nVErreur = 0;
        }
    }
}

// Runs inside the frame's handler. The access may not outlive the assistance, so it is asked everything first.
void CContext::__RecordFailure(CCommand& clCommand, uint32_t dwShape, uint8_t* pbyState) {
    const bool bNonFatal = dwShape & shape::NonFatal;
    CDataAccess* pclAccess = clCommand.m_pclAccess;
    try {
        // The name is copied, since the text may belong to the access.
        const CTString sTable(__pszTableOnError(clCommand.m_pszFile, pclAccess));
        try {
            // Throws the exception in flight once more, to sort it by type in one place. It needs
            // an active handler, so a call from elsewhere would end the program.
            throw;
        } catch (const CXExceptionMemory&) {
            __CtxCatchMemory(pbyState, bNonFatal, sTable.pszGet());
        } catch (const std::bad_alloc&) {
            __CtxCatchMemory(pbyState, bNonFatal, sTable.pszGet());
        } catch (CXError& clError) {
            if (dwShape & shape::RecordVariables) SetVX55RecordVar(pclAccess);
            // Replaces the "current record" mark by the actual number, so that a later try that
            // reads the same variable aims at the record that failed, even if the position has
            // moved meanwhile.
            int64_t* pllRecord = clCommand.m_pllRecord;
            if (pllRecord && *pllRecord == recnum::Current && pclAccess && pclAccess->llVNumEnr() != recnum::None)
                *pllRecord = pclAccess->llVNumEnr();
            __CtxCatchXError(&clError, pbyState, bNonFatal, sTable.pszGet());
        } catch (...) {
            __CtxCatchAll(pbyState, sTable.pszGet());
        }
    } catch (...) {
        // Even the recording has failed: what is left to do needs no memory.
        *pbyState |= commandstate::Final;
        if (m_bErrorsFrozen) return;
        // Fatal also overwrites a Retry that the interrupted recording may have left. A code that
        // was already set is kept, as it says more than an internal error.
        m_clError.SetErrorLevel(eERRORLEVEL::Fatal);
        if (m_clError.nGetUserErrorCode() == 0) m_clError.SetUserErrorCode(err::InternalError);
    }
}

void CContext::__FreeText(char** ppszText) {
    // The caller's pointer is null before the text is freed, so it never points to freed memory.
    STR_Delete(std::exchange(*ppszText, nullptr));
}

void CContext::__SetEmptyText(char** ppszText) {
    STR_Delete(std::exchange(*ppszText, STR_pszCreate("")));
}

void CContext::__xOnContextTry() {
    if (m_bErrorsFrozen) return;
    m_nVErreur = 0;
    // Has to come before __ClearError: the check is about the former command's error, which is
    // gone afterwards. It is skipped when the four kinds have been tested.
    if (!(m_stTested.bDuplicates && m_stTested.bIntegrity && m_stTested.bLock && m_stTested.bPassword))
        __xCheckTestedError();
    if (bError()) __ClearError();
    __SelectMainError();
}

/// False while errors are frozen: the command has failed, and nothing is to be recorded.
bool CContext::__bBeginCatch(uint8_t* pbyState) {
    if (m_bErrorsFrozen) __EndWithoutRetry(pbyState);
    return !m_bErrorsFrozen;
}

// Final stops the frame. The level is lowered as well, because bCatchCnxError looks at the level
// alone and would take a leftover Retry for leave to go on.
void CContext::__EndWithoutRetry(uint8_t* pbyState) {
    if (m_clError.eGetErrorLevel() == eERRORLEVEL::Retry) m_clError.SetErrorLevel(eERRORLEVEL::NonFatal);
    *pbyState |= commandstate::Final;
}

// The error is built up by hand after the clearing, as there is no CXError to copy. Unlike
// __CtxCatchXError, this path does not call the assistance: it retries through __bRetryIndexError
// or ends.
void CContext::__CtxCatchMemory(uint8_t* pbyState, bool bNonFatal, Text pszTable) {
    if (!__bBeginCatch(pbyState)) return;
    __ClearError();
    m_clError.SetErrorLevel(bNonFatal ? eERRORLEVEL::NonFatal : eERRORLEVEL::Fatal);
    m_clError.SetUserErrorCode(usererr::OutOfMemory);
    m_clError.AddDebugMessage("##MemoryException##");
    __SetError_LogicalTableName(&m_clError, pszTable);
    if (!__bRetryIndexError(pbyState, pszTable)) __EndWithoutRetry(pbyState);
}

void CContext::__CtxCatchAll(uint8_t* pbyState, Text pszTable) {
    if (!__bBeginCatch(pbyState)) return;
    __ClearError();
    m_clError.SetUserError(err::InternalError);
    m_clError.AddDebugMessage("##InternalError##");
    __SetError_LogicalTableName(&m_clError, pszTable);
    __nTransformUserErrorCodeForUser(&m_clError);
    if (!__bRetryIndexError(pbyState, pszTable)) __EndWithoutRetry(pbyState);
}

// Records the error, then tries the remedies in turn: the index retry, the password, and last the
// assistance. The first two return early when they take charge.
void CContext::__CtxCatchXError(CXError* pclError, uint8_t* pbyState, bool bNonFatal, Text pszTable) {
    if (!__bBeginCatch(pbyState)) return;
    const uint32_t nCode = __nTransformUserErrorCodeForUser(pclError);
    // Read after the transformation of the code, which works on pclError itself.
    m_nVErreur = static_cast<int32_t>(pclError->nGetUserErrorCode55());
    m_clError.LightCopy(pclError);
    __SelectMainError();
    // An error that was thrown is a failure, even when its maker gave it no level.
    if (!bError()) m_clError.SetErrorLevel(eERRORLEVEL::Fatal);
    // Comes after the default level, so that a non-fatal command also softens an error that had no
    // level of its own.
    if (bNonFatal || m_bVErrIgnore) m_clError.SetErrorLevel(eERRORLEVEL::NonFatal);
    __SetError_LogicalTableName(&m_clError, pszTable);
    __ShouldErrorBeTested(nCode);

    if (__bRetryIndexError(pbyState, pszTable)) return;
    // Set before the assistance is called, since the state is passed to it, and looked at again
    // afterwards to find the position back.
    if (__bReindexError(nCode)) *pbyState |= commandstate::ReindexInProgress;
    if (__bPasswordError(nCode) && __bResendPassword()) return;
    __CallAssistance(*pbyState);
    if (*pbyState & commandstate::ReindexInProgress) __bReinitPositionAferReindexByOther(pbyState, pszTable);
}

/// A server refuses a password that it was never told. One that it has been told is simply wrong.
bool CContext::__bResendPassword() {
    const void* pConnection = nullptr;
    const char* pszTable = m_clError.pszGetInfo(EIT_LOGICALTABLENAME);
    if (!m_clError.bGetInfo(EIT_CONNECTION, &pConnection) || !pConnection || !bNamesAFile(pszTable)) return false;
    try {
        CDataAccessParameters* pclParameters =
            m_clTableManager.xpclGetDataAccessParameters(pszTable, nullptr, false, false);
        // The synchronised flag keeps this from going round for ever: once the password has been
        // sent, a second refusal finds the flag set and answers false.
        if (!pclParameters || pclParameters->bIsSynchroCS()) return false;
        pclParameters->_UpdateServerSend(eUpdateDataAccessParameter::Password,
                                         static_cast<CNAVXConnection*>(const_cast<void*>(pConnection)));
        // A sending that did not take effect, or that threw, leaves the level alone, and the error
        // goes on to the assistance.
        if (!pclParameters->bIsSynchroCS()) return false;
    } catch (...) {
        return false;
    }
    m_clError.SetErrorLevel(eERRORLEVEL::Retry);
    return true;
}

// Answers true when the caller may try again, with the error cleared. An error that is no
// disconnection is left to the caller before the lock is taken.
bool CContext::bCatchCnxError(CXError* pclError) {
    if (!__bDeconnectError(__nGetUserErrorCodeFromInternalUserErrorCode(pclError))) return false;
    const CCriticalScope clCommandLock(m_mutexCommand);
    CXError clCaught(*pclError);  // the caller still reports its own
    uint8_t byState = commandstate::MayRecover;
    __CtxCatchXError(&clCaught, &byState, false, nullptr);
    if (m_clError.eGetErrorLevel() != eERRORLEVEL::Retry) return false;
    __ClearError();
    return true;
}

// A name that was given wins over the access. The name that stands for all files gives an empty
// text, since no single file can be blamed.
const char* CContext::__pszTableOnError(Text pszFile, const CDataAccess* pclAccess) {
    if (bNamesAFile(pszFile)) return bIsAllName(pszFile) ? "" : pszFile;
    return pclAccess ? pclAccess->pszGetName() : "";
}

void CContext::__SetError_LogicalTableName(CXError* pclError, Text pszTable) {
    if (pclError->pszGetInfo(EIT_LOGICALTABLENAME)) return;
    // Only a null name falls back on the file last used; an empty one means that there is none to
    // tell.
    if (!pszTable) pszTable = __pszTableOnError(nullptr, m_clTableManager.pclGetLastUsedDataAccess());
    if (bNamesAFile(pszTable) && !bIsAllName(pszTable)) pclError->AddInfo(EIT_LOGICALTABLENAME, pszTable);
}

void CContext::__SetCurrentAccess(CDataAccess* pclAccess) {
    m_clTableManager.SetLastUsedDataAccess(pclAccess);
}

// Zero passes; -5 throws, with "-5" in the message.
void CContext::__xCheckRecNum(int64_t llRecord) {
    if (llRecord < 0)
        xThrowError(family::Context, 13, err::InvalidRecordNumber, CTStringFormat("%" PRId64, llRecord).pszGet());
}

// Without a name the password, the description choice and the flags are not used, as the last
// access already exists. eOPENTIME::Never gives the access in whatever state it is.
CDataAccess* CContext::xpclGetUserDataAccess(Text pszFile, eOPENTIME eOpen, bool bCheck, Text pszPassword,
                                             bool bOwnDescription, uint32_t dwFlags, bool bFillingError) {
    CDataAccess* pclAccess = bNamesAFile(pszFile) ? m_clTableManager.xpclGetUserDataAccess(pszFile, bCheck, pszPassword,
                                                                                           bOwnDescription, dwFlags)
                                                  : m_clTableManager.xpclGetLastUsedDataAccess();
    if (eOpen != eOPENTIME::Never) {
        const eACCESS eAccess = eOpen == eOPENTIME::Write ? eACCESS::ReadWrite : eACCESS::Read;
        if (pclAccess->vbNeedOpen(eAccess, true)) __xAutoOpen(pclAccess, eAccess);
    }
    // Looked at after the opening, so that an error met while opening automatically is seen as
    // well.
    if (bFillingError) xThrowFillingError(*pclAccess);
    return pclAccess;
}

// Never opens a file. Answers null for a named file that is not open, so callers must test the
// result.
CDataAccess* CContext::xpclGetUserDataAccessIfOpened(Text pszFile, bool bFillingError) {
    CDataAccess* pclAccess = bNamesAFile(pszFile) ? m_clTableManager.pclGetUserDataAccessIfOpened(pszFile)
                                                  : m_clTableManager.xpclGetLastUsedDataAccess();
    if (pclAccess && bFillingError) xThrowFillingError(*pclAccess);
    return pclAccess;
}

CDataAccess* CContext::__xpclGetNewDataAccess(Text pszFile, Text pszPath, uint32_t dwFlags) {
    // Bit 0 set means that the file need not exist yet: flags of 0 give true, flags of 1 give
    // false.
    const bool bExisting = !(dwFlags & 1);
    if (bNamesAFile(pszFile))
        return m_clTableManager.xpclGetNewDataAccess(pszFile, bExisting, pszPath, nullptr, bExisting, dwFlags);
    return m_clTableManager.xpclGetNewDataAccess(m_clTableManager.xpclGetLastUsedDataAccess()->pszGetName(), bExisting,
                                                 pszPath, nullptr, true, 0);
}

// A snapshot that is also a query does not count as a view.
CDataAccess* CContext::__xpclGetSnapShot(Text pszView, bool bNoError) {
    try {
        CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszView);
        if (pclAccess && pclAccess->vbSnapShot() && !pclAccess->vbQuery()) return pclAccess;
        // Caught by the handler just below, so that with bNoError a wrong kind of file gives null,
        // just as a failed look-up does.
        xThrowError(family::Context, 12, err::NotAView, __pszTableOnError(pszView, pclAccess));
    } catch (...) {
        if (!bNoError) throw;
        return nullptr;
    }
}
