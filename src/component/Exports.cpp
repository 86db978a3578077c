/*
 * Brings the engine up and down for the machine and answers its entry calls. bInitLibrary creates
 * the global manager and the utilities that the other entries rely on; TermLibrary releases them,
 * also after an initialisation that stopped halfway. In between, Execution and CommandeComposante
 * forward their codes, pQueryProxy hands out objects, and bDLLCompatible settles versions with
 * neighbouring libraries through a small table.
 */
#include "component/Exports.h"

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <utility>

#include "analysis/RZDInfoRubrique.h"
#include "analysis/TableDesc.h"
#include "base/Messages.h"
#include "base/RZThread.h"
#include "base/Scope.h"
#include "commands/KLLibrary.h"
#include "component/BaseExecutionDLL.h"
#include "component/TransactionUtils.h"
#include "host/ComponentTables.h"
#include "host/VMData.h"
#include "items/Item.h"
#include "items/Link.h"
#include "storage/VXManager.h"
#include "storage/VXUtil.h"
#include "values/KLDSTR.h"

namespace {

// The low halves of the ExtendedContext row repeat the Context row: 0x5E is 94 and 0x45 is 69.
constexpr STProxy gstProxyExport[] = {
    {proxy::Context, 94, 69},
    {proxy::ExtendedContext, 0x74005E, 0x300045},
    {proxy::ItemData, 12, 10},
    {proxy::FileDescription, 0x110001, 0x90001},
    {proxy::ItemDescription, 0x190001, 0x110001},
    {proxy::Manager, 11, 2},
};
constexpr STProxy gstProxyImport[] = {{0, 1, 20}, {14, 141, 4}};

/// A library that may ask bDLLCompatible.
struct stCaller {
    int32_t nLibrary;
    uint32_t* pdwVersion;  ///< Where its version is kept, or null.
    uint32_t dwAnswer;
    uint32_t dwOldestAccepted;
};
// Caller 28 at version 57 is told 58 and refused; caller 401 at version 1 is told 2 and accepted,
// and its version is kept nowhere.
constexpr stCaller gastCallers[] = {{28, &gnIDSQL, 58, 58}, {402, &gnIDODH, 58, 58}, {401, nullptr, 2, 1}};

void TellMachineOfThread(int nEvent) {
    if (IVMData* piVMData = gpclVXManager->piGetVMData()) piVMData->dwAction(nEvent, 0);
}

void EndEngineManager() {
    delete std::exchange(gpclVXUtil, nullptr);
    if (!gpclVXManager) return;
    // The manager's destructor still reaches it through the global.
    const ScopeExit clDestroy([] {
        // The hook dereferences gpclVXManager, so it must go before the manager does.
        CRZThread::s_SetEventHook(nullptr);
        delete gpclVXManager;
        gpclVXManager = nullptr;
    });
    // If this throws, clDestroy still deletes the manager while the exception travels on to
    // TermLibrary.
    gpclVXManager->Term();
}

}  // namespace

const char* const VersionInfo =
    "VersionInfoMarkStart\0"
    "\\StringFileInfo\\000004E4\\VersionVI\0"
    "01F140030f\0"
    "x  \0"
    "\\StringFileInfo\\000004E4\\FileVersion\0"
    "14.00Icb\0"
    "\\StringFileInfo\\000004E4\\FileDescription\0"
    "Norvik - Moteur VardexSQL\0"
    "\\StringFileInfo\\000004E4\\Comments\0"
    "RR\r\nBilingue/bilingual\0"
    "\0"
    "VersionInfoMarkEnd";

bool bInitLibrary(void* hInstance) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    DLLRES_bInit(nullptr, 0);
    ghInstanceDll = hInstance;
    if (!CKLLibrary::bInit(hInstance)) return false;
    gpclVXManager = new CVXManager;
    // Set after the manager exists, because the hook reads it, and before bInit, so that events
    // raised in there are passed on too.
    CRZThread::s_SetEventHook(TellMachineOfThread);
    // On failure the manager and the hook stay in place until TermLibrary removes them.
    if (!gpclVXManager->bInit()) return false;
    gpclVXUtil = new CVXUtil;
    CKLDSTRBase::bInit();
    for (uint32_t* pdwVersion :
         {&gnIDOLEDB, &gnIDSQLS, &gnIDSSCE, &gnIDORA, &gnIDOLITE, &gnIDAS400, &gnIDSQL, &gnIDXBASE, &gnIDMYSQL,
          &gnIDPOSTGRESQL, &gnIDINFORMIX, &gnIDDB2, &gnIDSYBASE, &gnIDPROGRESS, &gnIDXML})
        *pdwVersion = 0;
    return true;
}

void TermLibrary() {
    try {
        EndEngineManager();
    } catch (...) {
        // Nobody is left to tell, and the rest must be released all the same.
    }
    CRZDInfoRubrique::s_Term();
    CKLDSTRBase::Term();
    // The manager is already gone here. An execution object left over is told to the machine with
    // ComponentEnds and destroyed, without a call to vTermineDLL.
    CBaseExecutionDLL::s_TermineDLL();
    CKLLibrary::Term();
    DLLRES_Term();
}

intptr_t Execution(uint32_t dwCode, void* pArgument) {
    return CBaseExecutionDLL::s_nExecute(dwCode, pArgument);
}

void CommandeComposante(int32_t nCode, void* pArgument) {
    DLLRES_CommandeComposante(nCode, pArgument);
}

// The interface that the machine expects is the first base of each class, and so has the object's own address.
void* pQueryProxy(int32_t nProxy) {
    switch (nProxy) {
    case proxy::Component: return CKLLibrary::pCreateKLL();
    case proxy::Context:
    case proxy::ExtendedContext: return gpclVXManager->xpclGetContext();
    case proxy::FileDescription: return new CTableDesc;
    case proxy::ItemDescription: return new CItem;
    // This is the one global, which TermLibrary deletes, whereas the description cases create a
    // new object at each call.
    case proxy::Manager: return gpclVXManager;
    case proxy::LinkDescription: return new CLink;
    case proxy::TransactionUtils: return new CTransactionUtils;
    default: return nullptr;
    }
}

bool bDLLCompatible(int32_t nCaller, uint32_t dwVersion, uint32_t* pdwAnswer) {
    for (const stCaller& stKnown : gastCallers) {
        if (stKnown.nLibrary != nCaller) continue;
        // The version is kept even when it is refused below. An unknown caller gets false and
        // finds *pdwAnswer untouched.
        if (stKnown.pdwVersion) *stKnown.pdwVersion = dwVersion;
        *pdwAnswer = stKnown.dwAnswer;
        return dwVersion >= stKnown.dwOldestAccepted;
    }
    return false;
}

void DeclareProxy(const STProxy** ppstExports, uint16_t* pwExports, const STProxy** ppstImports, uint16_t* pwImports) {
    *ppstExports = gstProxyExport;
    *pwExports = std::size(gstProxyExport);
    *ppstImports = gstProxyImport;
    *pwImports = std::size(gstProxyImport);
}
