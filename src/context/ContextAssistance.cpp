// The error assistance: a window, a procedure or a page that decides what a failed command does next.
#include <optional>

#include "access/DataAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "commands/ComposanteVardex.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "host/Execution.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

namespace answer {
// The element's answers are compared as unsigned 32-bit values. A program that answers -2147483648
// gives 0x80000000 after dwNumberOf, which is Retry.
constexpr uint32_t Retry = 0x80000000;
// Accepted as a valid answer, but it leaves the level of the restored error as it was.
constexpr uint32_t KeepError = 0x80000001;
constexpr uint32_t Ending3 = 0x80000003;
constexpr uint32_t Ending4 = 0x80000004;
constexpr uint32_t Ending8 = 0x80000008;
}  // namespace answer

// One row ties a user error code to its assistance kind and to the standard window for each
// platform. A null window name means that no standard window opens there.
struct stAssistedError {
    uint32_t nUserCode;
    _eVERRORASSISTED eKind;
    const char* pszDesktopWindow;
    const char* pszMobileWindow;
};

// Read in two directions: from code to kind by __eGetErrorAssisted, and from kind to window by
// __CallDefaultAssistance. Keep one row per kind, since the second loop does not stop at its first
// match and would open a window for each matching row. Lock and DatabaseAccess may share a window
// because their kinds differ.
constexpr stAssistedError astAssistedErrors[] = {
    {usererr::Lock, errorkind::Lock, "Blocage", "PDA_Blocage"},
    {usererr::Duplicates, errorkind::Duplicates, "Doublon", nullptr},
    {usererr::Integrity, errorkind::Integrity, "Integrite", "PDA_Integrite"},
    {usererr::ModificationConflict, errorkind::Modification, nullptr, nullptr},
    {usererr::Password, errorkind::Password, "MotDePasse", "PDA_MotDePasse"},
    {usererr::ReindexInProgress, errorkind::Reindex, "Reindexation", "PDA_Reindexation"},
    {usererr::ValueRequired, errorkind::ValueRequired, "SaisieObligatoire", nullptr},
    {usererr::DatabaseAccessForbidden, errorkind::DatabaseAccess, "Blocage", "PDA_Blocage"},
    {usererr::Disconnected, errorkind::Disconnection, "Reconnexion", "PDA_Reconnexion"},
};

/// What errorkind::All stands for.
constexpr uint32_t dwUsualKinds = errorkind::Lock | errorkind::Modification | errorkind::Duplicates |
                                  errorkind::Integrity | errorkind::Password | errorkind::ValueRequired |
                                  errorkind::DatabaseAccess;

// Both names are resolved at run time, so a mismatch with the library is not caught by the
// compiler; it ends in the ProcedureUnknown error of __xCallConflictProcedure.
constexpr char szConflictProcedure[] = "@@##@@gfCallBackModif@@##@@";
constexpr char szConflictCollection[] = "@@##@@CollectionProcedureGlobalModif@@##@@";

// Lets a unique_ptr own a call object that is given back by Release and not by delete.
struct stReleaseCall {
    void operator()(IAppelMethode* piCall) const { piCall->Release(); }
};
using CCallRef = std::unique_ptr<IAppelMethode, stReleaseCall>;

bool bMobile() {
    return CInformationDLL::ms_dwOptions & setting::MobileOption;
}

// Standard windows and the conflict procedure come from the engine's own module; the identifier
// selects its mobile or desktop set.
STResource stStandardLibrary() {
    return {.hInstance = ghInstanceDll, .dwId = bMobile() ? STResource::dwMobile : STResource::dwDesktop};
}

// Null means that there is no machine or that the call could not be built. The machine's own error
// is dropped, so callers must test the pointer and raise an error that names the element.
CCallRef piBuildCall(IVM* piVM, const STCallDescription& stDescription) {
    CXError clIgnored;
    return CCallRef(piVM ? piVM->piBuildCall(&stDescription, 0, &clIgnored) : nullptr);
}

// Null and empty differ: null asks for the standard window, while "" asks for no assistance at
// all. Any other name is classified by the machine. A name that it does not know, or a null
// machine, falls to Procedure, so that bVSurErreur then fails to build the call and reports the
// name.
eONERRORTYPE eHandlerType(IVM* piVM, const char* pszElement) {
    if (!pszElement) return eONERRORTYPE::Window;
    if (!*pszElement) return eONERRORTYPE::NoAssistance;
    const uint32_t dwKind = piVM ? piVM->dwGetNameKind(pszElement) : namekind::Unknown;
    // On a web server only pages are told apart; a window name is treated there as a procedure.
    if (CVXManager::bIsWebServer()) return dwKind == namekind::Page ? eONERRORTYPE::Page : eONERRORTYPE::Procedure;
    return dwKind == namekind::Window || dwKind == namekind::InternalWindow ? eONERRORTYPE::Window
                                                                            : eONERRORTYPE::Procedure;
}

/// The low 32 bits of a number, whatever its width and sign; nothing for any other value.
std::optional<uint32_t> dwNumberOf(CAny clValue) {
    // The value is taken by copy because the cast below changes it in place. Small integers of
    // either sign leave here: -1 becomes 0xFFFFFFFF.
    int nSmall = 0;
    if (clValue.nGetINT(&nSmall) == result::Ok) return static_cast<uint32_t>(nSmall);
    switch (clValue.wGetType()) {
    case type::UI4:
    case type::IX: return clValue.Get<uint32_t>();
    case type::Currency:
    case type::R4:
    case type::R8:
    case type::Decimal:
        // Reals, decimals and currency become an 8-byte integer first, then share the next case.
        // For example 2147483648.0 becomes 0x80000000, the Retry answer.
        if (result::bFailed(clValue.nCastTo(type::I8))) return std::nullopt;
        [[fallthrough]];
    case type::I8:
    // Keeps the low half only, so a negative 8-byte value and its unsigned 32-bit form give the
    // same answer.
    case type::UI8: return static_cast<uint32_t>(clValue.Get<uint64_t>());
    default: return std::nullopt;
    }
}

/// Tells the machine that the program's code is about to run for the engine, on that context.
class CAssistanceScope {
public:
    CAssistanceScope(IVM& iVM, IVXContext* piContext) : m_iVM(iVM) {
        iVM.dwAction(vmaction::BeginAssistance, vmaction::DatabaseAssistance);
        iVM.SetDatabaseContext(piContext);
    }
    // Runs on every way out of the scope, exceptions included, so a begun assistance is always
    // matched by an end.
    ~CAssistanceScope() { m_iVM.dwAction(vmaction::EndAssistance, vmaction::DatabaseAssistance); }

private:
    // Held by reference: the machine must outlive the scope.
    IVM& m_iVM;
};

}  // namespace

bool CContext::bVSurErreur(Text pszFile, uint32_t dwKinds, IVM* piVM, Text pszElement) {
    // All is replaced by the usual kinds while the other bits are kept. Reindex and Disconnection
    // are not among the usual kinds, so a program has to ask for them explicitly.
    if (dwKinds & errorkind::All) dwKinds = (dwKinds & ~errorkind::All) | dwUsualKinds;
    return __bRunCommand(pszFile, shape::Full, [&] {
        // Checked after All has been expanded, otherwise All itself would be refused as an unknown
        // option.
        xCheckOptions(dwKinds, dwUsualKinds | errorkind::Reindex | errorkind::Disconnection, 23);
        const eONERRORTYPE eType = eHandlerType(piVM, pszElement);
        // Owns the built call until the lambda ends; the table manager below receives a borrowed
        // pointer, null for windows, pages and no assistance.
        CCallRef piCall;
        if (eType == eONERRORTYPE::Procedure) {
            piCall = piBuildCall(piVM, {.pszName = pszElement});
            // On a web server the name could have been meant as a page or a procedure, hence the
            // more general error.
            if (!piCall && CVXManager::bIsWebServer()) xThrowError(family::Context, 5, err::HandlerUnknown, pszElement);
            if (!piCall) xThrowError(family::Context, 5, err::ProcedureUnknown, pszElement);
        }
        IVMData* piVMData = gpclVXManager->piGetVMData();
        // With a null element, the machine's data is asked whether assistance exists. If the reply
        // is 0, an empty name is registered in place of null, and __CallUserAssistance runs
        // nothing for a handler whose name is empty.
        const bool bNoDefault = !pszElement && piVMData && piVMData->dwAction(vmaction::HasAssistance, 1) == 0;
        m_clTableManager.xVSurErreur(pszFile, eType, dwKinds, bNoDefault ? "" : pszElement, piCall.get());
    });
}

// Looks for the handler in the parameters of the open access, then in those kept for the file
// name, then in the default ones. True with a null handler means that none is set; false means
// that the lookup itself failed. The handler is borrowed from those parameters, not copied.
bool CContext::__bGetVSurErreur(Text pszFile, _eVERRORASSISTED eKind, const _stONERRORDEF** ppstHandler) {
    *ppstHandler = nullptr;
    try {
        const CDataAccessParameters* pclParameters = nullptr;
        if (pszFile) {
            const CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile, false);
            pclParameters = pclAccess ? pclAccess->pclGetDataAccessParameters()
                                      : m_clTableManager.xpclGetDataAccessParameters(pszFile, nullptr, false, false);
        }
        if (!pclParameters) pclParameters = m_clTableManager.pclGetDefaultDataAccessParameters();
        pclParameters->GetOnErrorCall(eKind, ppstHandler);
        return true;
    } catch (...) {
        // The lookup error is swallowed so that it does not take the place of the error being
        // assisted; __xAssist then gives up.
        return false;
    }
}

void CContext::AssistanceInit(IVM* piVM, HWND hParent) {
    // Calls nest, and only the outermost sets the state. After two inits the machine and parent
    // are still those of the first, and the first AssistanceTerm only lowers the count to 1.
    if (++m_nAssistanceInit > 1) return;
    m_piAssistanceVM = piVM;
    m_hAssistanceParent = hParent;
    m_bAssistanceRunning = false;
    m_pszAssistanceWindow = nullptr;
}

void CContext::AssistanceTerm() {
    if (--m_nAssistanceInit > 0) return;
    // Brings the count back to zero after an unmatched call, which would otherwise leave it at -1
    // and make the next init look unbalanced.
    m_nAssistanceInit = 0;
    m_piAssistanceVM = nullptr;
    m_hAssistanceParent = nullptr;
    m_bAssistanceRunning = false;
    m_pszAssistanceWindow = nullptr;
}

// While assistance runs, only the window that it opened may use the engine. During a procedure or
// a page no window name is set, so every window is refused.
bool CContext::bCanUseVX(Text pszWindow) {
    return !m_bAssistanceRunning ||
           (pszWindow && m_pszAssistanceWindow && STR_nCmpLogiqueAnsiFast(pszWindow, m_pszAssistanceWindow) == 0);
}

_eVERRORASSISTED CContext::__eGetErrorAssisted(uint32_t nUserCode) {
    for (const stAssistedError& stError : astAssistedErrors)
        if (stError.nUserCode == nUserCode) return stError.eKind;
    return errorkind::Other;
}

void CContext::__CallAssistance(uint8_t byState) {
    // When nobody has set up assistance, it is borrowed from the component for this one call, and
    // only if that component is inside a call from the program.
    const bool bOwnInit = m_nAssistanceInit == 0 && m_pclComposante && m_pclComposante->bKLCall();
    if (bOwnInit) AssistanceInit(m_pclComposante->piGetVM(), m_pclComposante->hGetFenetreCourant());
    const ScopeExit clTerm([&] {
        if (bOwnInit) AssistanceTerm();
    });

    // Guards against recursion: if a command of the element fails and leads back here, no second
    // assistance starts on top of the first.
    if (m_piAssistanceVM && !m_bAssistanceRunning) {
        m_bAssistanceRunning = true;
        // Declared outside the try, so the flag stays set while the catch block replaces the
        // error, and is cleared afterwards.
        const ScopeExit clEnd([&] { m_bAssistanceRunning = false; });
        try {
            __xAssist(byState);
        } catch (...) {
            // The element may have walked the sub-errors of the error that it replaces.
            m_clError = clErrorOfCurrentException(family::Context, 14);
            __SelectMainError();
            const uint32_t nCode = __nTransformUserErrorCodeForUser(&m_clError);
            m_nVErreur = static_cast<int32_t>(m_clError.nGetUserErrorCode55());
            __SetErrorKindVariables(nCode);
        }
    }
    // Done even when no assistance ran. The access learns whether the error ended at the Retry
    // level.
    if (auto* pclAccess = static_cast<CDataAccess*>(m_clError.pclGetDataAccess()))
        pclAccess->vSetFillingErrorHandled(m_clError.eGetErrorLevel() == eERRORLEVEL::Retry);
}

// Filters the error before anything is shown. The order matters: a program's handler is tried
// before the conditions that concern only the standard assistance.
void CContext::__xAssist(uint8_t byState) {
    const _eVERRORASSISTED eKind = __eGetErrorAssisted(m_clError.nGetUserErrorCode());
    if (eKind == errorkind::Other) return;
    const char* pszTable = m_clError.pszGetInfo(EIT_LOGICALTABLENAME);
    // Only a refused database access can be assisted without a table name.
    if (!pszTable && eKind != errorkind::DatabaseAccess) return;
    if (pszTable) {
        const CDataAccess* pclAccess = m_clTableManager.pclGetUserDataAccessIfOpened(pszTable);
        // A file that takes part in a transaction gets no assistance, not even the program's own
        // handler.
        if (pclAccess && __bIsTransactionFile(*pclAccess)) return;
    }

    const _stONERRORDEF* pstHandler = nullptr;
    if (!__bGetVSurErreur(pszTable, eKind, &pstHandler)) return;
    // Any registered handler ends the search, even one that does nothing; this is how a program
    // silences the standard windows.
    if (pstHandler) return __CallUserAssistance(pstHandler);
    if (pszTable && eKind != errorkind::Disconnection && !bTableNameExists(pszTable)) return;
    // The table name cannot be null here: only DatabaseAccess passes the first test without one.
    if (eKind == errorkind::Password && m_clTableManager.vbIsTypeNative(pszTable)) return;
    __CallDefaultAssistance(eKind, byState);
}

void CContext::__CallUserAssistance(const _stONERRORDEF* pstHandler) {
    // Leaves before the errors are marked as tested, so an empty name changes nothing in the
    // error.
    if (pstHandler->clName.bEstVide()) return;
    __SetAllErrorTested();
    // The handler may replace itself.
    const _stONERRORDEF stHandler(pstHandler->eType, pstHandler->clName.pszGet(), pstHandler->piMethod);
    const char* pszName = stHandler.clName.pszGet();
    switch (stHandler.eType) {
    case eONERRORTYPE::Window: __OpenWindow(pszName, false); break;
    case eONERRORTYPE::Procedure: __CallProcedure(pszName, stHandler.piMethod); break;
    case eONERRORTYPE::Page: __OpenPage(pszName, false); break;
    case eONERRORTYPE::NoAssistance: break;
    }
}

void CContext::__CallDefaultAssistance(_eVERRORASSISTED eKind, uint8_t byState) {
    // The web server, duplicates and conflict rules apply to desktop and server only. On mobile, a
    // kind without a mobile window, such as Modification, simply opens nothing.
    if (!bMobile()) {
        if (CVXManager::bIsWebServer()) return;
        if (eKind == errorkind::Duplicates && (byState & commandstate::NoDuplicatesWindow)) return;
        if (eKind == errorkind::Modification) return __xCallConflictProcedure();
    }
    for (const stAssistedError& stError : astAssistedErrors) {
        const char* pszWindow = bMobile() ? stError.pszMobileWindow : stError.pszDesktopWindow;
        // For example, Integrity opens "Integrite" on the desktop and "PDA_Integrite" on mobile,
        // while Duplicates has a desktop window only.
        if (stError.eKind != eKind || !pszWindow) continue;
        __SetAllErrorTested();
        __OpenWindow(pszWindow, true);
    }
}

void CContext::__xCallConflictProcedure() {
    __SetAllErrorTested();
    const STResource stLibrary = stStandardLibrary();
    CXError clIgnored;
    CCallRef piCall;
    // The collection must be loaded before a call into it can be built. A failure of either step
    // leaves piCall null.
    if (m_piAssistanceVM->bLoadProcedureCollection(szConflictCollection, &stLibrary, &clIgnored))
        piCall = piBuildCall(m_piAssistanceVM, {.pszName = szConflictProcedure,
                                                .pszCollection = szConflictCollection,
                                                .dwScope = STCallDescription::dwInCollection});
    // Caught by __CallAssistance, where it becomes the current error in place of the conflict.
    if (!piCall) xThrowError(family::Context, 14, err::ProcedureUnknown, szConflictProcedure);
    __CallProcedure(szConflictProcedure, piCall.get());
}

void CContext::__OpenWindow(Text pszWindow, bool bFromLibrary) {
    // The main thread opens the window directly; queuing the action there would make the thread
    // wait for itself.
    if (m_piAssistanceVM->bThreadPrincipal()) return OpenWindowGUI(pszWindow, bFromLibrary, m_piAssistanceVM);

    auto pclAction = std::make_unique<CActionClient>(this, pszWindow, bFromLibrary);
    // The manager gets a raw pointer while this method still owns the action, so it must not be
    // destroyed here unless the wait succeeded.
    gpclVXManager->AddActionClient(pclAction.get());
    bool bShown = false;
    {
        // The window's own commands come from the main thread.
        const CCriticalRelease clUnlocked(m_mutexCommand);
        bShown = pclAction->bAwait();
    }
    if (bShown) return;
    static_cast<void>(pclAction.release());  // still queued: the manager destroys it
    // The window never appeared, so no answer can exist and the error is made fatal.
    m_clError.SetErrorLevel(eERRORLEVEL::Fatal);
}

void CContext::OpenWindowGUI(Text pszWindow, bool bFromLibrary, IVM* piVM) {
    __RunElement(pszWindow, piVM, [&](CXError* pclShown) {
        const CAssistanceScope clAssistance(*piVM, this);
        m_pszAssistanceWindow = pszWindow;
        // The name is only borrowed from the caller, so the pointer is cleared as soon as the
        // window closes or the opening throws.
        const ScopeExit clClosed([&] { m_pszAssistanceWindow = nullptr; });
        const STResource stLibrary = stStandardLibrary();
        return piVM->nOuvreFenetre(pszWindow, bFromLibrary ? &stLibrary : nullptr, 1, m_hAssistanceParent, 0, this,
                                   pclShown) == 0;
    });
}

void CContext::__CallProcedure(Text pszProcedure, IAppelMethode* piCall) {
    IVM* piVM = m_piAssistanceVM;
    __RunElement(pszProcedure, piVM, [&](CXError*) {
        const CAssistanceScope clAssistance(*piVM, this);
        // The procedure works on m_clError itself; __RunElement puts the saved error back
        // afterwards.
        return piVM->bCallProcedure(piCall, 0, &m_clError, nullptr);
    });
}

void CContext::__OpenPage(Text pszPage, bool bFromLibrary) {
    IVMData* piVMData = gpclVXManager->piGetVMData();
    // The machine's data returns the service's address as an integer; 0 means no page service, and
    // the error is then left untouched.
    auto* piPages = reinterpret_cast<IPageService*>(piVMData ? piVMData->dwAction(vmaction::GetPageService, 0) : 0);
    if (!piPages) return;
    CXError clFailure;
    __RunElement(pszPage, m_piAssistanceVM, [&](CXError*) {
        piPages->ShowPage(pszPage, bFromLibrary, m_piAssistanceVM, this, &clFailure, 0);
        return !clFailure.bIsError();
    });
    // Has to follow __RunElement, which restores the original error and would erase the failure if
    // it were stored earlier.
    if (clFailure.bIsError()) m_clError = clFailure;
}

/// `fnRun` gets a copy of the error, and says whether the element could run.
void CContext::__RunElement(Text pszElement, IVM* piVM, CFunctionRef<bool(CXError*)> fnRun) {
    // Two copies are needed: the element may alter clShown, while clSaved stays intact for the
    // restoration.
    CXError clSaved(m_clError);
    CXError clShown(m_clError);
    const int32_t nErreur = m_nVErreur;
    CAny clAnswer;
    piVM->SetResultReceiver(&clAnswer);
    // The machine holds the address of the local answer. Declared after clAnswer, this guard is
    // destroyed first, so the pointer never outlives its target.
    const ScopeExit clForget([&] { piVM->SetResultReceiver(nullptr); });
    const bool bRan = fnRun(&clShown);

    // The element's own commands have cleared all of this.
    m_clError.LightCopy(&clSaved);
    // The copied error may stand on one of its sub-errors, so the main one is selected before its
    // code is read below.
    __SelectMainError();
    m_nVErreur = nErreur;
    __SetErrorKindVariables(m_clError.nGetUserErrorCode());
    if (bRan)
        __ReadAnswer(pszElement, clAnswer);
    else
        m_clError.SetErrorLevel(eERRORLEVEL::Fatal);
}

void CContext::__ReadAnswer(Text pszElement, const CAny& clAnswer) {
    // An element that returns nothing is reported as an error of its own, not taken as KeepError.
    if (clAnswer.bIsEmpty()) return m_clError.SetUserError(err::AssistanceAnswerEmpty, pszElement);
    const std::optional<uint32_t> dwAnswer = dwNumberOf(clAnswer);
    // An accepted answer stops here. A number such as 5 is refused with its text in the message,
    // and a value that is no number gets a different error.
    if (dwAnswer && __bSetErrorLevel(*dwAnswer)) return;
    CTString sAnswer;
    nGetString(&sAnswer, clAnswer);
    if (dwAnswer)
        m_clError.SetUserError(err::AssistanceAnswerRefused, pszElement, sAnswer.pszGet());
    else
        m_clError.SetUserError(err::AssistanceAnswerNotNumeric, pszElement, sAnswer.pszGet());
}

// False means an unknown answer, with the error left unchanged so that __ReadAnswer can report it.
bool CContext::__bSetErrorLevel(uint32_t dwAnswer) {
    switch (dwAnswer) {
    case answer::Retry: m_clError.SetErrorLevel(eERRORLEVEL::Retry); return true;
    case answer::KeepError: return true;
    case answer::Ending3: m_clError.SetErrorLevel(eERRORLEVEL::Ending3); return true;
    case answer::Ending4: m_clError.SetErrorLevel(eERRORLEVEL::Ending4); return true;
    case answer::Ending8: m_clError.SetErrorLevel(eERRORLEVEL::Ending8); return true;
    default: return false;
    }
}
