// The context's error: the commands that read it, and the errors that a program must test.
#include <cinttypes>
#include <new>

#include "access/DataAccess.h"
#include "base/StringFunctions.h"
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "storage/VXError.h"

namespace {

// Absent text is null in the error but becomes an empty string here, which is how sErrorInfo says
// "no such information".
CTString sTextEntry(const CXError& clError, eERRORINFOTYPE eKind) {
    const char* pszText = clError.pszGetInfo(eKind);
    return pszText ? pszText : "";
}

// Returns an empty text both when the entry is missing and when it holds llAbsent. With the
// default, a native code of 0 gives an empty text, not "0"; a record number is compared with
// recnum::None instead.
CTString sNumberEntry(const CXError& clError, eERRORINFOTYPE eKind, int64_t llAbsent = 0) {
    int64_t llValue = 0;
    if (!clError.bGetInfoNumber(eKind, &llValue)) return {};
    // Codes are read as signed 32-bit numbers, so a stored 4294967295 is shown as -1. Record
    // numbers keep all 64 bits, since cutting them would give the number of another record.
    if (eKind != EIT_RECNUM) llValue = static_cast<int32_t>(llValue);
    return llValue == llAbsent ? CTString() : CTStringFormat("%" PRId64, llValue);
}

CTString sFullMessage(const CXError& clError) {
    CTString sText(clError.pszGetUserMessage());
    // The caption and the system text are added only when there is a system message, so an error
    // without one ends after the user message, with no empty heading.
    if (*clError.pszGetSystemErrorMessage()) {
        CTString sCaption;
        DLLRES_bLoadString(err::SystemErrorDetails, &sCaption);
        sText.AddPrintf("\r\n\r\n%s\r\n%s", sCaption.pszGet(), clError.pszGetSystemErrorMessage());
    }
    return sText;
}

/// Empty when the error has no such information.
CTString sErrorInfo(const CXError& clError, _eVERRORINFO eKind) {
    using enum _eVERRORINFO;
    switch (eKind) {
    case Message: return clError.pszGetUserMessage();
    case File: return sTextEntry(clError, EIT_LOGICALTABLENAME);
    case Item: return sTextEntry(clError, EIT_ITEMNAME);
    case Analysis: return sTextEntry(clError, EIT_PATHRZD);
    case DataFile: return sTextEntry(clError, EIT_PATHFIC);
    case IndexFile: return sTextEntry(clError, EIT_PATHNDX);
    case MemoFile: return sTextEntry(clError, EIT_PATHMMO);
    case Link: return sTextEntry(clError, EIT_LINKNAME);
    // This kind is formatted without the test for absence: an error with no system code yields
    // "0", which is not empty, and so bVErreurInfo succeeds.
    case SystemCode: return CTStringFormat("%u", clError.dwGetSystemErrorCode());
    case SystemMessage: return clError.pszGetSystemErrorMessage();
    case RecordNumber: return sNumberEntry(clError, EIT_RECNUM, recnum::None);
    case FullMessage: return sFullMessage(clError);
    case Debug: return clError.pszGetDebugMessage();
    case BaseCode: return sNumberEntry(clError, EIT_BASECODE);
    case NativeCode: return sNumberEntry(clError, EIT_NATIVECODE);
    case AdoCode: return sNumberEntry(clError, EIT_ADOCODE);
    case BaseMessage: return sTextEntry(clError, EIT_BASEMESSAGE);
    case NativeMessage: return sTextEntry(clError, EIT_NATIVEMESSAGE);
    case AdoMessage: return sTextEntry(clError, EIT_ADOMESSAGE);
    case Dump: return clError.StringDump();
    case ClientInfo: return sTextEntry(clError, EIT_INFOCLIENT);
    case ServerInfo: return sTextEntry(clError, EIT_INFOSERVEUR);
    case LockInfo: return sTextEntry(clError, EIT_LOCKINFO);
    case Server: return sTextEntry(clError, EIT_SERVEURCS);
    }
    return {};
}

void xCheckConflictRecord(_eVRECTYPE_MODIFYCONFLICT eRecord) {
    xCheckRange(eRecord, _eVRECTYPE_MODIFYCONFLICT::Read, _eVRECTYPE_MODIFYCONFLICT::User);
}

}  // namespace

// What bGetErrorContext sets aside. It holds the error and the tested flags only; SetErrorContext
// works out the kind variables again from the error code, and the position among the sub-errors is
// not kept.
struct CContext::stERRORCONTEXT {
    CXError clError;
    stTESTED stTested;
};

bool CContext::bError() {
    return m_clError.bIsError();
}

CXError* CContext::pclGetError() {
    return &m_clError;
}

// Puts the reading position back on the main error. Index -1 stands for it, so that a following
// Next moves to sub-error 0.
void CContext::__SelectMainError() {
    m_pclCurrentError = &m_clError;
    m_nCurrentErrorIndex = -1;
}

void CContext::__ClearError() {
    // While errors are frozen nothing is reset, neither the error nor the position, kind variables
    // or tested flags.
    if (m_bErrorsFrozen) return;
    m_clError.RAZ();
    __SelectMainError();
    m_bVDoublon = m_nVIntegrite = m_bVBloque = 0;
    __SetAllErrorTested();
}

void CContext::__SetAllErrorTested() {
    // This takes the default values of stTESTED. They have to mean "tested", because
    // __xCheckTestedError raises an error for each flag that is false.
    m_stTested = {};
}

// The three variables are rewritten together, so an error of another kind sets them all to zero.
void CContext::__SetErrorKindVariables(uint32_t nUserCode) {
    m_bVDoublon = __bDuplicatesError(nUserCode);
    m_nVIntegrite = __bIntegrityError(nUserCode);
    m_bVBloque = __bLockError(nUserCode);
}

// Finds the flag that goes with an error code. Null means that the program need not test this
// error, and callers must check for it. The first kind that matches wins.
bool* CContext::__pbTestedFlag(uint32_t nUserCode) {
    if (__bDuplicatesError(nUserCode)) return &m_stTested.bDuplicates;
    if (__bIntegrityError(nUserCode)) return &m_stTested.bIntegrity;
    if (__bLockError(nUserCode)) return &m_stTested.bLock;
    return __bPasswordError(nUserCode) ? &m_stTested.bPassword : nullptr;
}

// Records that the program owes a test for this error. The kind variables are set for any code;
// the place of the call is noted and the flag lowered only for the four kinds that have a flag.
void CContext::__ShouldErrorBeTested(uint32_t nUserCode) {
    __SetErrorKindVariables(nUserCode);
    if (bool* pbTested = __pbTestedFlag(nUserCode)) {
        __InitLastErrorCall();
        *pbTested = false;
    }
}

// Notes the command, process and line of the failing call for a later message from
// __xErrorNotTested. The old values are released first, so that without a component the place
// stays empty and no stale one is quoted.
void CContext::__InitLastErrorCall() {
    m_sUntestedErrorFunction.Release();
    m_sUntestedErrorProcess.Release();
    m_nUntestedErrorLine = 0;
    if (!m_pclComposante) return;
    const char* pszCommand = m_pclComposante->_pszGetNomFonction();
    // The quotes and the trailing space belong to the stored text. When there is no command name
    // the string stays empty, and the message gets no stray quotes or space.
    if (*pszCommand) m_sUntestedErrorFunction = CTStringFormat("'%s' ", pszCommand).pszGet();
    m_sUntestedErrorProcess = m_pclComposante->pszGetLibelleTraitementCourant(piGetVM());
    m_nUntestedErrorLine = m_pclComposante->nGetLigneTraitementCourant(piGetVM());
}

// At most one error comes out of a call, even with several flags down: the first call to
// __xErrorNotTested marks all the kinds as tested before it throws or returns.
void CContext::__xCheckTestedError() {
    if (!m_stTested.bDuplicates) __xErrorNotTested(err::DuplicatesNotTested);
    if (!m_stTested.bIntegrity) __xErrorNotTested(err::IntegrityNotTested);
    if (!m_stTested.bLock) __xErrorNotTested(err::LockNotTested);
    if (!m_stTested.bPassword) __xErrorNotTested(err::PasswordNotTested);
}

void CContext::__xErrorNotTested(uint32_t nCode) {
    // The flags are raised before the throw, so the same omission is reported once and not again
    // at each later check.
    __SetAllErrorTested();
    // An error at the Retry level is let through without complaint, but its flags have been raised
    // all the same.
    if (m_clError.eGetErrorLevel() == eERRORLEVEL::Retry) return;
    CXError clError =
        clMakeErrorList(family::Context, 10, nCode, MakeMessageArgs(m_sUntestedErrorFunction.pszGetString()));
    if (!m_sUntestedErrorProcess.bEstVide())
        clError.AddUserMessage(err::UntestedErrorPlace, m_nUntestedErrorLine, m_sUntestedErrorProcess.pszGetString());
    xThrowError(&clError);
}

// Moves the reading position and says whether an error is there. Next and Previous may step one
// place past either end: with 3 sub-errors the index runs from -1 to 3, and at 3 a Previous comes
// back to 2.
bool CContext::__bSetCurrentError(_eVERRORPARSE eMode) {
    switch (eMode) {
    case _eVERRORPARSE::Current:
        // The main error is present even when it holds no error, so this returns true and its code
        // is simply read.
        if (m_pclCurrentError == &m_clError) return true;
        break;
    case _eVERRORPARSE::Main: __SelectMainError(); return true;
    case _eVERRORPARSE::First:
    case _eVERRORPARSE::Last:
        // This leaves before the index or the pointer changes, so a failed First or Last keeps the
        // former position.
        if (m_clError.nGetNbSubError() == 0) return false;
        m_nCurrentErrorIndex = eMode == _eVERRORPARSE::First ? 0 : m_clError.nGetNbSubError() - 1;
        break;
    case _eVERRORPARSE::Next:
        if (m_nCurrentErrorIndex < m_clError.nGetNbSubError()) ++m_nCurrentErrorIndex;
        break;
    case _eVERRORPARSE::Previous:
        if (m_nCurrentErrorIndex >= 0) --m_nCurrentErrorIndex;
        break;
    }
    // The pointer is fetched again from the index, also for Current on a sub-error. It becomes
    // null where pclGetSubError finds nothing, so m_pclCurrentError may be used only after a true
    // result.
    m_pclCurrentError = m_clError.pclGetSubError(m_nCurrentErrorIndex);
    return m_pclCurrentError != nullptr;
}

bool CContext::bVErreur(int32_t* pnCode, _eVERRORPARSE eMode) {
    return __bRunCommand("", shape::Quiet | shape::NoRecovery, [&] {
        xCheckRange(eMode, _eVERRORPARSE::Current, _eVERRORPARSE::Previous);
        // A position with no error gives code 0. A program can therefore walk the list with First
        // and then Next until it reads 0.
        const uint32_t nCode = __bSetCurrentError(eMode) ? m_pclCurrentError->nGetUserErrorCode() : 0;
        *pnCode = static_cast<int32_t>(nCode);
        // Only the main error counts as tested by being read. Walking through the sub-errors
        // changes neither the flags nor the kind variables.
        if (m_pclCurrentError != &m_clError) return;
        if (bool* pbTested = __pbTestedFlag(nCode); pbTested && !m_bErrorsFrozen) *pbTested = true;
        if (__bDuplicatesError(nCode)) m_bVDoublon = 1;
        if (__bIntegrityError(nCode)) m_nVIntegrite = 1;
        if (__bLockError(nCode)) m_nVIntegrite = 2;  // where programs of version 5.5 look for it
    });
}

bool CContext::bVErreurInfo(char** ppszResult, _eVERRORINFO eKind) {
    return __bRunForText(ppszResult, "", shape::Quiet, [&] {
        xCheckRange(eKind, _eVERRORINFO::Message, _eVERRORINFO::Server);
        // Asking for any information about the error counts as testing it, whatever its kind and
        // whatever is asked for.
        if (!m_bErrorsFrozen) __SetAllErrorTested();
        CTString sText;
        if (__bSetCurrentError(_eVERRORPARSE::Current)) {
            sText = sErrorInfo(*m_pclCurrentError, eKind);
            // Missing information makes the command return false without allocating a result. When
            // there is no current error at all the command takes the other path and returns an
            // empty string with true.
            if (sText.bEstVide()) return false;
        }
        *ppszResult = STR_xpszCreate(sText.pszGet());
        return true;
    });
}

// The flag is raised only if the error is of the kind asked about. Asking about duplicates after a
// lock error answers 0 and leaves the lock still to be tested.
bool CContext::__bTestError(int32_t* pbResult, bool bOfThatKind, bool* pbTested) {
    *pbResult = bOfThatKind;
    if (bOfThatKind && !m_bErrorsFrozen) *pbTested = true;
    return true;
}

bool CContext::bVErreurBlocage(int32_t* pbResult) {
    return __bTestError(pbResult, __bLockError(m_clError.nGetUserErrorCode()), &m_stTested.bLock);
}

bool CContext::bVErreurDoublon(int32_t* pbResult) {
    return __bTestError(pbResult, __bDuplicatesError(m_clError.nGetUserErrorCode()), &m_stTested.bDuplicates);
}

bool CContext::bVErreurIntegrite(int32_t* pbResult) {
    return __bTestError(pbResult, __bIntegrityError(m_clError.nGetUserErrorCode()), &m_stTested.bIntegrity);
}

bool CContext::bVErreurMotDePasse(int32_t* pbResult) {
    const uint32_t nCode = m_clError.nGetUserErrorCode();
    // A wrong analysis password is answered as a password error too, although its code is tested
    // here apart from __bPasswordError.
    return __bTestError(pbResult, __bPasswordError(nCode) || nCode == err::WrongAnalysisPassword,
                        &m_stTested.bPassword);
}

bool CContext::bVDejaBloque(int32_t* pbResult) {
    // The flag is raised even when there is no lock error, unlike in bVErreurBlocage, and the
    // answer comes from the variable and not from the error's code. bVDoublon works in the same
    // way.
    if (!m_bErrorsFrozen) m_stTested.bLock = true;
    *pbResult = m_bVBloque;
    return true;
}

bool CContext::bVDoublon(int32_t* pbResult) {
    if (!m_bErrorsFrozen) m_stTested.bDuplicates = true;
    *pbResult = m_bVDoublon;
    return true;
}

bool CContext::bVErreurModification(CAny* pclResult, Text pszFile, Text pszItem, int32_t nIndex,
                                    _eVRECTYPE_MODIFYCONFLICT eRecord) {
    return __bRunCommand(pszFile, shape::Quiet | shape::Current, [&](CCommand& clCommand) {
        // The result is emptied before anything can throw, so that a failure leaves an empty text
        // and not an old value.
        pclResult->SetText("");
        xCheckConflictRecord(eRecord);
        clCommand.xclAccess(eOPENTIME::Never).vxErrModifiy_GetItemDataValue(pclResult, pszItem, nIndex, eRecord);
        pclResult->nCastTo(type::AnsiString);
    });
}

bool CContext::bVErreurEtatModification(int32_t* pnState, Text pszFile, _eVRECTYPE_MODIFYCONFLICT eRecord) {
    *pnState = static_cast<int32_t>(_eVRECORDSTATE::Invalid);
    // The state was set to Invalid before the frame is entered, so this is what the caller reads
    // if the command fails before it obtains a state.
    return __bRunCommand(pszFile, shape::Quiet | shape::Current, [&](CCommand& clCommand) {
        xCheckConflictRecord(eRecord);
        clCommand.xclAccess(eOPENTIME::Never).vxErrStatusModifiy_GetItemDataValue(pnState, eRecord);
    });
}

// The caller owns the saved context and must end it with either SetErrorContext or
// FreeErrorContext. On failure, which includes a lack of memory, *ppSaved is null, and both of
// these accept that.
bool CContext::bGetErrorContext(void** ppSaved) {
    *ppSaved = nullptr;
    try {
        *ppSaved = new stERRORCONTEXT{m_clError, m_stTested};
    } catch (...) {
        return false;
    }
    return true;
}

// Restores a saved error and uses the context up: it is freed at the end and *ppSaved becomes
// null. The reading position goes back to the main error, since the old one may point to a
// sub-error of the error being replaced.
void CContext::SetErrorContext(void** ppSaved) {
    if (!ppSaved || !*ppSaved) return;
    auto* pstSaved = static_cast<stERRORCONTEXT*>(*ppSaved);
    m_clError.LightCopy(&pstSaved->clError);
    __SelectMainError();
    m_stTested = pstSaved->stTested;
    __SetErrorKindVariables(m_clError.nGetUserErrorCode());
    FreeErrorContext(ppSaved);
}

void CContext::FreeErrorContext(void** ppSaved) {
    // The pointer is set to null before the deletion. A second call then deletes a null pointer,
    // which does nothing.
    if (ppSaved) delete static_cast<stERRORCONTEXT*>(std::exchange(*ppSaved, nullptr));
}

bool CContext::bSpecial(void**, Text pszFile, Text, uint32_t dwCode, int32_t nValue, void*) {
    using namespace special;
    return __bRunCommand([&] {
        xCheckOptions(dwCode, AcceptShortBuffers | FreezeErrors | FreeNativeCache | SkipListChecks, 58);
        switch (dwCode) {
        case AcceptShortBuffers:
            __xnSetStatus(pszFile, eSTATUS::SpecialOptions, nValue ? status::AcceptShortBuffers : 0);
            break;
        case FreezeErrors: m_bErrorsFrozen = nValue != 0; break;
        case FreeNativeCache:
            // A file that is not open is passed over in silence; it is not opened just to free its
            // cache.
            if (CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile)) pclAccess->vxFreeNativeCache();
            break;
        case SkipListChecks: m_bSkipListChecks = nValue != 0; break;
        }
    });
}

// Raises the caller's error as if a command had failed with it, so it passes through the same
// frame as the context's own errors.
bool CContext::bSetExternalError(CXError* pclError) {
    const CXError clError(*pclError);  // it may be the context's own, which the frame clears
    return __bRunCommand("", shape::NonFatal, [&] { xThrowError(&clError); });
}
