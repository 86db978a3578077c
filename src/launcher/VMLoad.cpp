/*
 * Forwards the launcher's calls to entry points found by name in a machine library that the caller
 * has already loaded. bInitVM fills one process-wide table of function pointers, the wrappers
 * reach them through Call, and TermVM empties the table again. Requests without an entry of their
 * own travel through KL_SetParam as a code and one pointer-sized value.
 */
#include "launcher/VMLoad.h"

#include "base/SharedLibrary.h"
#include "base/TString.h"

// clang-format off
#define MACHINE_ENTRIES(X) \
    X(KL_Run_Res) X(KL_Run_Service) X(KL_Term_Service) X(KL_TestEx) X(KL_ListeDLL) X(KL_DonneRZL) X(KL_DonneREP) \
    X(KL_DonneGPU) X(KL_DonneFinInit) X(KL_InitGoRequete) X(KL_ListeRZL) X(KL_SetParam)
// clang-format on

namespace {

// MACHINE_ENTRIES generates both these fields and their binding in bInitVM, so an entry is added
// in that list alone. Its name must be declared globally, for decltype, and be spelled as the
// library exports it.
struct STMachine {
    void* hLibrary = nullptr;
#define DECLARE(name) decltype(&::name) name = nullptr;
    MACHINE_ENTRIES(DECLARE)
#undef DECLARE
};

STMachine gstMachine;

// Two separate packs let an argument convert to the entry's own parameter type, as the literal 0
// does in bRunService. TResult() gives false, 0 or null, and is also valid for void.
template <class TResult, class... Parameters, class... Args>
TResult Call(TResult (*pfEntry)(Parameters...), Args... args) {
    return pfEntry ? pfEntry(args...) : TResult();
}

intptr_t nSetParam(int32_t nCode, intptr_t nValue) {
    return Call(gstMachine.KL_SetParam, nCode, nValue);
}

intptr_t nSetAddress(int32_t nCode, const void* pValue) {
    return nSetParam(nCode, reinterpret_cast<intptr_t>(pValue));
}

}  // namespace

bool bInitVM(void* hMachine) {
    gstMachine.hLibrary = hMachine;
// The result of a lookup is not examined, so a machine that lacks an entry is still bound.
#define BIND(name) bBindLibraryEntry(hMachine, #name, gstMachine.name);
    MACHINE_ENTRIES(BIND)
#undef BIND
    return true;
}

void TermVM(bool bUnload) {
    // This goes out through the table and into the library, so it must come before the unloading
    // and the clearing.
    nSetParam(vmparam::End, 0);
    if (bUnload) bFreeLibrary(gstMachine.hLibrary);
    gstMachine = {};
}

bool bRunExec(eMODEVM eMode, const char* pszProject, const char* pszCommandLine, int* pnResult) {
    return Call(gstMachine.KL_Run_Res, eMode, pszProject, pszCommandLine, pnResult);
}

bool bRunService(const char* pszProject, const char* pszCommandLine, PFNStopService pfStop) {
    return Call(gstMachine.KL_Run_Service, pszProject, pszCommandLine, pfStop, 0);
}

bool bTermService() {
    return Call(gstMachine.KL_Term_Service, 0);
}

bool bRunTest(eMODEVM eMode, const char* pszName) {
    return Call(gstMachine.KL_TestEx, eMode, pszName, 0);
}

bool bDonneRZL(const char* pszName, int64_t llOffset) {
    return Call(gstMachine.KL_DonneRZL, pszName, llOffset);
}

void DonneRepVX(const char* pszDirectory) {
    Call(gstMachine.KL_DonneREP, pszDirectory);
}

void DonneRepGPU(const char* pszDirectory, const char* pszDirectory2) {
    Call(gstMachine.KL_DonneGPU, pszDirectory, pszDirectory2);
}

void DonneFinInit(PFNFinInit pfCallback, void* pArgument) {
    Call(gstMachine.KL_DonneFinInit, pfCallback, pArgument);
}

void InitGoRequete(void* pArgument) {
    Call(gstMachine.KL_InitGoRequete, pArgument);
}

bool bListeDLL(CSimpleBuffer* pclList, const char* pszName) {
    return Call(gstMachine.KL_ListeDLL, pclList, pszName);
}

bool bListeRZL(CSimpleBuffer* pclList, const char* pszName) {
    return Call(gstMachine.KL_ListeRZL, pclList, pszName);
}

bool bListeDLLCorvin(CSimpleBuffer* pclList, const char* pszDirectory, const char* pszName) {
    const CTStringFormat clPath("%s\\%s", pszDirectory, pszName);
    // Each KL_SetParam call carries one value, so the path goes ahead of the list request. clPath
    // lives until the return and thus covers both calls.
    nSetAddress(vmparam::LibraryPath, clPath.pszGet());
    return nSetAddress(vmparam::ListLibraries, pclList) != 0;
}

void* piInitDLL(const char* pszName) {
    // The listing, asked with no list to fill, serves as a test: InitLibrary is sent only when it
    // answers true.
    return bListeDLL(nullptr, pszName) ? reinterpret_cast<void*>(nSetAddress(vmparam::InitLibrary, pszName)) : nullptr;
}

void SetLangueInterne(int32_t nLanguage) {
    nSetParam(vmparam::InternalLanguage, nLanguage);
}

void SetVersionActive(int32_t nVersion) {
    nSetParam(vmparam::ActiveVersion, nVersion);
}

void SetModeExecution(int32_t nMode) {
    nSetParam(vmparam::ExecutionMode, nMode);
}

void SetInfoLDAP(void* pInformation) {
    nSetAddress(vmparam::DirectoryService, pInformation);
}

void DonneHistoConnexion(void* pHistory) {
    nSetAddress(vmparam::ConnectionHistory, pHistory);
}

uint32_t dwGetInformationVM(int32_t nFact) {
    // Only the low 32 bits of the pointer-sized answer are kept.
    return static_cast<uint32_t>(nSetParam(vmparam::Information, nFact));
}
