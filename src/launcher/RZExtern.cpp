#include "launcher/RZExtern.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "base/Scope.h"
#include "base/SharedLibrary.h"
#include "host/ExternEntries.h"
#include "host/LauncherEntries.h"

// clang-format off
#define REQUIRED_ENTRIES(X) \
    X(nKLEOuvreRZL) X(nKLEOuvreRZLNum) X(KLEFermeRZLNum) X(nKLEOuvreRZLRes) X(KLEFermeRZLRes) X(nKLEInitProjet) \
    X(nKLESetCallback) X(nKLESetCompatible) X(nKLESetParent) X(nKLEExecute) X(nKLEEvalue) X(nKLECompile) \
    X(nKLEEmpile) X(nKLEEmpileEx) X(nKLEAppelle) X(nKLELitVariableKL) X(nKLEEcritVariableKL) X(nKLELitPropElem) \
    X(nKLELitPropElemAny) X(nKLELitPropElemInd) X(nKLELitPropElemAnyInd) X(nKLELitPropElemInd2) \
    X(nKLELitPropElemAnyInd2) X(nKLEEcritPropElem) X(nKLEEcritPropElemInd) X(nKLEEcritPropElemInd2) \
    X(nKLEChampExiste) X(KLETerm) X(KLEReprise) X(nKLEGetVXContext) X(nKLEGetVMData) X(nKLEGetLibShop) \
    X(nKLEGetIEXE) X(nKLESetVXContext) X(nKLESetCallbackModule) X(pKLEGetContexteElement) \
    X(pKLEModifieContexteElement) X(pKLERestaureContexteElement) X(nKLESetPECallback)
#define OPTIONAL_ENTRIES(X) \
    X(nKLEOperation) X(nKLEGetVM) X(nKLELitPropSousElem) X(nKLEEcritPropSousElem) X(nKLELitPropSousElemInd) \
    X(nKLEEcritPropSousElemInd) X(nKLEOPMT)
// clang-format on

namespace {

constexpr size_t MaxCodeSize = 10240;

/// All null while no machine is bound.
struct STMachine {
    void* hLibrary = nullptr;
    bool bOwnLibrary = false;
#define DECLARE(name) decltype(&::name) name = nullptr;
    REQUIRED_ENTRIES(DECLARE)
    OPTIONAL_ENTRIES(DECLARE)
#undef DECLARE

    bool bBindEntries() {
#define BIND(name) bBindLibraryEntry(hLibrary, #name, name);
#define REQUIRE(name) \
    if (!bBindLibraryEntry(hLibrary, #name, name)) return false;
        REQUIRED_ENTRIES(REQUIRE)
        OPTIONAL_ENTRIES(BIND)
#undef REQUIRE
#undef BIND
        return true;
    }
};

/// A context with its two records.
struct STOwnedContext : STExternContext {
    STExternValue stValue{};
    STExternError stError{};

    constexpr STOwnedContext() : STExternContext{} { Reset(nullptr); }
    STOwnedContext(const STOwnedContext&) = delete;
    STOwnedContext& operator=(const STOwnedContext&) = delete;

    /// Forgets whatever a machine left in the records.
    constexpr void Reset(void* hProgram) {
        static_cast<STExternContext&>(*this) = {0, 0, nullptr, &stValue, &stError, hProgram, {}, 0};
        stValue = {};
        stError = {};
    }

    void MarkAccepted() {
        wStartMarker = wExternStartMarker;
        wVersion = wExternVersion;
        wEndMarker = wExternEndMarker;
    }
};

STMachine gstMachine;
constinit STOwnedContext gstLocalContext;
STExternContext* gpstCurrentContext = &gstLocalContext;
int gnOptions = 0;

STExternContext* pstContextOf(void* pContext) {
    return pContext ? static_cast<STExternContext*>(pContext) : gpstCurrentContext;
}

/// Does nothing, and answers 0, without the entry.
template <class TResult, class... Parameters, class... Args>
TResult Call(TResult (*pfEntry)(Parameters...), void* pContext, Args... args) {
    return pfEntry ? pfEntry(pstContextOf(pContext), args...) : TResult();
}

template <class TEntry, class... Args>
int nForward(TEntry pfEntry, void* pContext, Args... args) {
    return pfEntry ? Call(pfEntry, pContext, args...) : RZ_NOT_BOUND;
}

template <class TEntry, class... Args>
int nForwardOptional(TEntry pfEntry, Args... args) {
    return gstMachine.hLibrary && !pfEntry ? RZ_MISSING_ENTRY : nForward(pfEntry, nullptr, args...);
}

/// Calls an entry that is not kept bound, if the library has it.
template <class TEntry, class... Args>
void CallByName(void* hLibrary, const char* pszName, Args... args) {
    if (TEntry pfEntry = nullptr; bBindLibraryEntry(hLibrary, pszName, pfEntry)) pfEntry(args...);
}

void EndLibrary(void* hLibrary) {
    CallByName<PFNTermLibrary>(hLibrary, "TermLibrary");
    gstLocalContext.Reset(gstLocalContext.hModule);
    gpstCurrentContext = &gstLocalContext;
}

int nBind(void* hLibrary, void* pData, int nOptions) {
    gpstCurrentContext = &gstLocalContext;
    if (!hLibrary) return RZ_NO_LIBRARY;
    decltype(&nKLEInitEx) pfInit = nullptr;
    PFNInitLibrary pfInitLibrary = nullptr;
    if (!bBindLibraryEntry(hLibrary, "nKLEInitEx", pfInit) ||
        !bBindLibraryEntry(hLibrary, "bInitLibrary", pfInitLibrary) || !pfInitLibrary(hLibrary))
        return RZ_MISSING_ENTRY;
    ScopeExit clEndLibrary([&] { EndLibrary(hLibrary); });

    STExternInit stInit{.pData = pData, .nOptions = nOptions};
    if (const int nResult = pfInit(&gstLocalContext, &stInit); nResult != RZ_OK) return nResult;

    STMachine stMachine{.hLibrary = hLibrary};
    if (!stMachine.bBindEntries()) {
        CallByName<decltype(&KLETerm)>(hLibrary, "KLETerm", &gstLocalContext);
        return RZ_MISSING_ENTRY;
    }
    clEndLibrary.Dismiss();
    gstLocalContext.MarkAccepted();
    gstMachine = stMachine;
    return RZ_OK;
}

}  // namespace

void RZSetModule(void* hModule) {
    gstLocalContext.hModule = hModule;
}

int RZActiveOption(int nFlags) {
    return gnOptions |= nFlags;
}

int nRZInit(void* pData) {
    return nRZInitFromName("./rz140vm.so", pData);
}

int nRZInitFromName(const char* pszPath, void* pData) {
    if (gstMachine.hLibrary) return RZ_OK;
    void* hLibrary = hLoadLibrary(pszPath);
    const int nResult = nBind(hLibrary, pData, gnOptions);
    gstMachine.bOwnLibrary = nResult == RZ_OK;
    if (nResult != RZ_OK) bFreeLibrary(hLibrary);
    return nResult;
}

int nRZInitFromInstance(void* hLibrary, void* pData) {
    return nRZInitFromInstanceEx(hLibrary, pData, gnOptions);
}

int nRZInitFromInstanceEx(void* hLibrary, void* pData, int nOptions) {
    return gstMachine.hLibrary ? RZ_OK : nBind(hLibrary, pData, nOptions);
}

void RZTerm() {
    if (!gstMachine.hLibrary) return;
    gstMachine.KLETerm(&gstLocalContext);
    EndLibrary(gstMachine.hLibrary);
    if (gstMachine.bOwnLibrary) bFreeLibrary(gstMachine.hLibrary);
    gstMachine = {};
}

void* pRZGetContexte() {
    return gpstCurrentContext;
}

void* pRZSetContexte(void* pContext) {
    return std::exchange(gpstCurrentContext, pContext ? pstContextOf(pContext) : &gstLocalContext);
}

void* pRZMTInitThread() {
    if (!gstMachine.nKLEOPMT) return nullptr;
    std::unique_ptr<STOwnedContext> pstContext(new (std::nothrow) STOwnedContext);
    if (!pstContext) return nullptr;
    pstContext->hModule = gstLocalContext.hModule;
    if (gstMachine.nKLEOPMT(pstContext.get(), externthread::Prepare) != RZ_OK) return nullptr;
    pstContext->MarkAccepted();
    return static_cast<STExternContext*>(pstContext.release());
}

void RZMTTermThread(void* pContext) {
    if (!pContext || pstContextOf(pContext) == &gstLocalContext) return;
    const std::unique_ptr<STOwnedContext> pstContext(static_cast<STOwnedContext*>(pstContextOf(pContext)));
    Call(gstMachine.nKLEOPMT, pContext, externthread::Release);
    if (gpstCurrentContext == pstContext.get()) gpstCurrentContext = &gstLocalContext;
}

int nRZExecute(const char* pszFormat, ...) {
    if (!gstMachine.hLibrary) return RZ_NOT_BOUND;
    if (!pszFormat) return RZ_BAD_TEXT;
    char szCode[MaxCodeSize];
    va_list args;
    va_start(args, pszFormat);
    const int nLength = vsnprintf(szCode, sizeof szCode, pszFormat, args);
    va_end(args);
    return nLength > 0 && nLength < std::ssize(szCode) ? nRZExecuteEx(szCode) : RZ_BAD_TEXT;
}

int nRZOuvreRZL(const void* p) {
    return nForward(gstMachine.nKLEOuvreRZL, nullptr, p);
}

int nRZOuvreRZLNum(const void* p, intptr_t n) {
    return nForward(gstMachine.nKLEOuvreRZLNum, nullptr, p, n);
}

int nRZOuvreRZLRes(const void* p, intptr_t n) {
    return nForward(gstMachine.nKLEOuvreRZLRes, nullptr, p, n);
}

int nRZInitProjet(const void* p) {
    return nForward(gstMachine.nKLEInitProjet, nullptr, p);
}

int nRZExecuteEx(const void* p) {
    return nForward(gstMachine.nKLEExecute, nullptr, p);
}

int nRZEvalue(const void* p) {
    return nForward(gstMachine.nKLEEvalue, nullptr, p);
}

int nRZCompile(const void* p, intptr_t a) {
    return nForward(gstMachine.nKLECompile, nullptr, p, a);
}

int nRZEmpile(const void* p, intptr_t a) {
    return nForward(gstMachine.nKLEEmpile, nullptr, p, a);
}

int nRZMTEmpile(void* pContext, const void* p, intptr_t a) {
    return nForward(gstMachine.nKLEEmpile, pContext, p, a);
}

int nRZEmpileEx(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLEEmpileEx, nullptr, p, a, b);
}

int nRZAppelle(const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLEAppelle, nullptr, p, a, b, c);
}

int nRZMTAppelle(void* pContext, const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLEAppelle, pContext, p, a, b, c);
}

int nRZLitVariableKL(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLELitVariableKL, nullptr, p, a, b);
}

int nRZMTLitVariableKL(void* pContext, const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLELitVariableKL, pContext, p, a, b);
}

int nRZEcritVariableKL(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLEEcritVariableKL, nullptr, p, a, b);
}

int nRZMTEcritVariableKL(void* pContext, const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLEEcritVariableKL, pContext, p, a, b);
}

int nRZChampExiste(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLEChampExiste, nullptr, p, a, b);
}

int nRZSetParentNext(const void* p) {
    return nForward(gstMachine.nKLESetParent, nullptr, p);
}

int nRZLitPropElem(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLELitPropElem, nullptr, p, a, b);
}

int nRZLitPropElemAny(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLELitPropElemAny, nullptr, p, a, b);
}

int nRZLitPropElemInd(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLELitPropElemInd, nullptr, p, a, b);
}

int nRZLitPropElemAnyInd(const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLELitPropElemAnyInd, nullptr, p, a, b, c);
}

int nRZLitPropElemInd2(const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLELitPropElemInd2, nullptr, p, a, b, c);
}

int nRZLitPropElemAnyInd2(const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return nForward(gstMachine.nKLELitPropElemAnyInd2, nullptr, p, a, b, c, d);
}

int nRZEcritPropElem(const void* p, intptr_t a) {
    return nForward(gstMachine.nKLEEcritPropElem, nullptr, p, a);
}

int nRZEcritPropElemInd(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLEEcritPropElemInd, nullptr, p, a, b);
}

int nRZEcritPropElemInd2(const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLEEcritPropElemInd2, nullptr, p, a, b, c);
}

int nRZLitPropSousElem(const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLELitPropSousElem, nullptr, p, a, b, c);
}

int nRZEcritPropSousElem(const void* p, intptr_t a, intptr_t b, intptr_t c) {
    return nForward(gstMachine.nKLEEcritPropSousElem, nullptr, p, a, b, c);
}

int nRZLitPropSousElemInd(const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return nForward(gstMachine.nKLELitPropSousElemInd, nullptr, p, a, b, c, d);
}

int nRZEcritPropSousElemInd(const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return nForward(gstMachine.nKLEEcritPropSousElemInd, nullptr, p, a, b, c, d);
}

int nRZSetCallbackNext(const void* p, intptr_t a, intptr_t b) {
    return nForward(gstMachine.nKLESetCallback, nullptr, p, a, b);
}

int nRZSetCallbackModule(const void* p, intptr_t a) {
    return nForward(gstMachine.nKLESetCallbackModule, nullptr, p, a);
}

int nRZSetCallbackCompatible(const void* p, intptr_t c) {
    return nForward(gstMachine.nKLESetCompatible, nullptr, p, c);
}

int nRZSetPECallback(const void* p, intptr_t a) {
    return nForward(gstMachine.nKLESetPECallback, nullptr, p, a);
}

int nRZSetVXContextNext(void* p) {
    return nForward(gstMachine.nKLESetVXContext, nullptr, p);
}

int nRZGetVXContext(void* p) {
    return nForward(gstMachine.nKLEGetVXContext, nullptr, p);
}

int nRZGetVMData(void* p) {
    return nForward(gstMachine.nKLEGetVMData, nullptr, p);
}

int nRZGetLibShop(void* p) {
    return nForward(gstMachine.nKLEGetLibShop, nullptr, p);
}

int nRZGetIEXE(void* p) {
    return nForward(gstMachine.nKLEGetIEXE, nullptr, p);
}

int nRZGetVM(void* p) {
    return nForwardOptional(gstMachine.nKLEGetVM, p);
}

int nRZMessTraduit(const void* p) {
    return nForwardOptional(gstMachine.nKLEOperation, externop::Message, p, 0);
}

int nRZMessTraduitElement(const void* p, intptr_t a) {
    return nForwardOptional(gstMachine.nKLEOperation, externop::ElementMessage, p, a);
}

int nRZEmpileMessTraduit(const void* p) {
    return nForwardOptional(gstMachine.nKLEOperation, externop::PushMessage, p, 0);
}

int nRZEmpileMessTraduitElement(const void* p, intptr_t a) {
    return nForwardOptional(gstMachine.nKLEOperation, externop::PushElementMessage, p, a);
}

int RZFermeRZLNum(const void* p) {
    return Call(gstMachine.KLEFermeRZLNum, nullptr, p);
}

void RZFermeRZLRes(const void* p, intptr_t a, intptr_t b) {
    Call(gstMachine.KLEFermeRZLRes, nullptr, p, a, b);
}

void* pRZGetContexteElement() {
    return Call(gstMachine.pKLEGetContexteElement, nullptr);
}

void* pRZModifieContexteElement(const void* p) {
    return Call(gstMachine.pKLEModifieContexteElement, nullptr, p);
}

void* pRZRestaureContexteElement(const void* p) {
    return Call(gstMachine.pKLERestaureContexteElement, nullptr, p);
}

void RZRepriseErreur() {
    RZMTRepriseErreur(nullptr);
}

void RZMTRepriseErreur(void* pContext) {
    Call(gstMachine.KLEReprise, pContext);
}

/// Defines the reading of one field of the current context, and its MT form.
#define ACCESSOR(Type, prefix, Name, field)   \
    Type prefix##RZMT##Name(void* pContext) { \
        return pstContextOf(pContext)->field; \
    }                                         \
    Type prefix##RZ##Name() {                 \
        return gpstCurrentContext->field;     \
    }

// clang-format off
ACCESSOR(uint16_t,       w,   GetTypeValeurRetour,  pstValue->wType)
ACCESSOR(int,            b,   ValeurRetourNULL,     pstValue->bNull)
ACCESSOR(int,            b,   GetValeurRetour,      pstValue->nValue)
ACCESSOR(int32_t,        n,   GetValeurRetour,      pstValue->nValue)
ACCESSOR(int64_t,        i64, GetValeurRetour,      pstValue->llValue)
ACCESSOR(double,         d,   GetValeurRetour,      pstValue->dValue)
ACCESSOR(int32_t,        n,   LongueurValeurRetour, pstValue->nValue)
ACCESSOR(const char*,    psz, GetValeurRetour,      pstValue->pszText)
ACCESSOR(const uint8_t*, pby, GetValeurRetour,      pstValue->pbyBytes)
ACCESSOR(int,            n,   GetLastError,         pstError->nCode)
ACCESSOR(const char*,    psz, GetLastError,         pstError->pszText)
// clang-format on
