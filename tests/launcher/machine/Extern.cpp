#include <cstring>

#include "Record.h"
#include "host/ExternEntries.h"

namespace {

/// Records addresses as numbers, and answers a code that is none of the interface's own.
template <class... Args>
int nRecord(const char* pszEntry, Args... args) {
    Record(pszEntry, (intptr_t)args...);
    return 77;
}

}  // namespace

int nKLEInitEx(STExternContext*, STExternInit* pstInit) {
    nRecord(__func__, pstInit->nVersion, pstInit->nSize == sizeof *pstInit, pstInit->pData, pstInit->nOptions);
    return bMood("fail-run") ? 33 : 0;
}

int nKLEOPMT(STExternContext* pstContext, uint32_t dwOperation) {
    nRecord(__func__, dwOperation, pstContext->hModule, pstContext->wStartMarker);
    return 0;
}

/// Every statement fails.
int nKLEExecute(STExternContext* pstContext, const void* p) {
    Record(__func__, static_cast<const char*>(p));
    pstContext->pstError->pszText = "failed";
    return pstContext->pstError->nCode = 50;
}

void KLEReprise(STExternContext* pstContext) {
    *pstContext->pstError = {};
}

/// The value of an expression is its own text.
int nKLEEvalue(STExternContext* pstContext, const void* p) {
    const auto* pszText = static_cast<const char*>(p);
    *pstContext->pstValue = {
        19, static_cast<int32_t>(strlen(pszText)), atoll(pszText), atof(pszText), pszText, nullptr, 0, {}};
    return 0;
}

// clang-format off
#define ENTRY(name, parameters, ...) int name parameters { return nRecord(#name, __VA_ARGS__); }
#define ENTRY0(name) ENTRY(name, (STExternContext*, const void* p), p)
#define ENTRY1(name) ENTRY(name, (STExternContext*, const void* p, intptr_t a), p, a)
#define ENTRY2(name) ENTRY(name, (STExternContext*, const void* p, intptr_t a, intptr_t b), p, a, b)
#define ENTRY3(name) ENTRY(name, (STExternContext*, const void* p, intptr_t a, intptr_t b, intptr_t c), p, a, b, c)
#define ENTRY4(name) \
    ENTRY(name, (STExternContext*, const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d), p, a, b, c, d)

ENTRY0(nKLEOuvreRZL)
ENTRY1(nKLEOuvreRZLNum)
ENTRY0(KLEFermeRZLNum)
ENTRY1(nKLEOuvreRZLRes)
ENTRY0(nKLEInitProjet)
ENTRY1(nKLECompile)
ENTRY1(nKLEEmpile)
ENTRY2(nKLEEmpileEx)
ENTRY3(nKLEAppelle)
ENTRY2(nKLELitVariableKL)
ENTRY2(nKLEEcritVariableKL)
ENTRY2(nKLEChampExiste)
ENTRY2(nKLELitPropElem)
ENTRY2(nKLELitPropElemAny)
ENTRY2(nKLELitPropElemInd)
ENTRY3(nKLELitPropElemAnyInd)
ENTRY3(nKLELitPropElemInd2)
ENTRY4(nKLELitPropElemAnyInd2)
ENTRY1(nKLEEcritPropElem)
ENTRY2(nKLEEcritPropElemInd)
ENTRY3(nKLEEcritPropElemInd2)
ENTRY0(nKLESetParent)
ENTRY3(nKLELitPropSousElem)
ENTRY3(nKLEEcritPropSousElem)
ENTRY4(nKLELitPropSousElemInd)
ENTRY4(nKLEEcritPropSousElemInd)
ENTRY2(nKLESetCallback)
ENTRY1(nKLESetCallbackModule)
ENTRY1(nKLESetCompatible)
ENTRY1(nKLESetPECallback)

void KLETerm(STExternContext*) { nRecord(__func__); }
void KLEFermeRZLRes(STExternContext*, const void* p, intptr_t a, intptr_t b) { nRecord(__func__, p, a, b); }
int nKLEOperation(STExternContext*, int32_t nOperation, const void* p, intptr_t a) { return nRecord(__func__, nOperation, p, a); }
void* pKLEGetContexteElement(STExternContext*) { nRecord(__func__); return nullptr; }
void* pKLEModifieContexteElement(STExternContext*, const void* p) { nRecord(__func__, p); return nullptr; }
void* pKLERestaureContexteElement(STExternContext*, const void* p) { nRecord(__func__, p); return nullptr; }
int nKLEGetVXContext(STExternContext*, void* p) { return nRecord(__func__, p); }
int nKLEGetVMData(STExternContext*, void* p) { return nRecord(__func__, p); }
int nKLEGetLibShop(STExternContext*, void* p) { return nRecord(__func__, p); }
int nKLEGetIEXE(STExternContext*, void* p) { return nRecord(__func__, p); }
int nKLEGetVM(STExternContext*, void* p) { return nRecord(__func__, p); }
int nKLESetVXContext(STExternContext*, void* p) { return nRecord(__func__, p); }
// clang-format on
