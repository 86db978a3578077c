/*
 * Connects the engine to the page library through a single shared gate. Either PAGE_bInit binds
 * the gate and records whether it is usable; PAGE_Term lets it go when the count of
 * initialisations falls to zero. The queries that go through the gate test gbGateUsable first and
 * answer false without it, while the helpers on IObjetAPCode ask the object directly.
 */
#include "component/PageLibrary.h"

#include <utility>

#include "base/ModuleVersion.h"
#include "base/WinProcess.h"
#include "base/XError.h"
#include "host/LibShop.h"

namespace {

constexpr int32_t nPageLibrary = 31;
constexpr int32_t nGateInterface = 19;
constexpr char szPageLibrary[] = "rz140page.so";
constexpr char szOldestVersion[] = "9.00Aa";

int32_t gnNbInitPageGate = 0;
IPageGate* gpIPageGate = nullptr;
void* ghDllPage = nullptr;
bool gbGateUsable = false;

// An equal version is not older, so a gate at szOldestVersion itself passes.
bool bPlusAncien(const char* pszVersion, const char* pszOther) {
    return nCompareVersionModule(pszVersion, pszOther) < 0;
}

/// Keeps the gate, and answers 0 or the message that says why it cannot be used.
uint32_t nBindGate(IPageGate* piGate, void* hLibrary, ILibShop* piLibShop) {
    // Kept even if it is refused below: ReportMismatch still reads its versions, and PAGE_Term
    // still has to end it.
    gpIPageGate = piGate;
    ghDllPage = hLibrary;
    gbGateUsable = false;
    if (!piGate || !piGate->bAccepts(gszModuleName, gszModuleVersion)) return err::LibraryRefused;
    if (bPlusAncien(piGate->pszGetVersion(), szOldestVersion)) return err::LibraryTooOld;
    piGate->SetLibShop(piLibShop);
    gbGateUsable = true;
    return 0;
}

void ReportMismatch(uint32_t nMessage, ILibShop* piLibShop, CXError* pclError) {
    // Zeroed so that the message gets an empty program name if the call below writes nothing.
    char szProgram[MAX_PATH] = {};
    GetModuleFileName(nullptr, szProgram, sizeof szProgram);
    pclError->AddUserMessage(RuntimeMessage(nMessage), gszModuleName, szPageLibrary, gszModuleVersion,
                             gpIPageGate->pszGetVersion(), szProgram, piLibShop->pszGetLibraryPath(nPageLibrary));
    pclError->AddDebugMessage("Oldest engine accepted: <%1$s>", gpIPageGate->pszGetRequiredVersion(gszModuleName));
    pclError->SetErrorLevel(eERRORLEVEL::Fatal);
}

}  // namespace

bool PAGE_bInit(ILibShop* piLibShop, CXError* pclError) {
    // The first call sees 0 and binds. A second sees 1 and repeats the first result, even a
    // failure; nothing is tried again until PAGE_Term has brought the count back to 0.
    if (gnNbInitPageGate++ > 0) return gbGateUsable;
    auto* piGate =
        static_cast<IPageGate*>(piLibShop->pGetInterface(nGateInterface, nPageLibrary, "PageGate", pclError));
    if (!piGate) return false;
    const uint32_t nMessage = nBindGate(piGate, piLibShop->hGetLibrary(nPageLibrary), piLibShop);
    if (nMessage != 0 && pclError) ReportMismatch(nMessage, piLibShop, pclError);
    return gbGateUsable;
}

// Unlike the other overload, this one binds the given gate at every call and reports no message on
// refusal.
bool PAGE_bInit(IPageGate* piGate, void* hLibrary, ILibShop* piLibShop, CXError*) {
    ++gnNbInitPageGate;
    return nBindGate(piGate, hLibrary, piLibShop) == 0;
}

void PAGE_Term() {
    if (--gnNbInitPageGate > 0) return;
    gnNbInitPageGate = 0;
    gbGateUsable = false;
    ghDllPage = nullptr;
    // The global is cleared before Term runs, so code called from there finds no gate.
    if (gpIPageGate) std::exchange(gpIPageGate, nullptr)->Term();
}

bool PAGE_bPCodeAvailable(uint32_t dwObjectId, int32_t nProcessKind) {
    IObjetPage* piPage = gbGateUsable ? gpIPageGate->piGetObjetPage(dwObjectId) : nullptr;
    if (!piPage) return false;
    const bool bAvailable = piPage->bPCodeAvailable(nProcessKind);
    gpIPageGate->ReleaseObjetPage(piPage);
    return bAvailable;
}

bool bEstObjetPAGE(IObjetAPCode* piObject) {
    return piObject->piGetObjetPage() != nullptr;
}

// The reference is given back at once, so the caller must not release the result, which stays
// valid only while something else holds it.
IObjetWeb* _pIGetColonneDeTableWeb_NOREF(IObjetAPCode* piObject) {
    IObjetWeb* piWeb = piObject->piGetObjetWeb();
    if (piWeb) piWeb->Release();
    return piWeb;
}

IWebCommun* _pIGetWebCommun_NOREF(IObjetAPCode* piObject) {
    IObjetWeb* piWeb = _pIGetColonneDeTableWeb_NOREF(piObject);
    IWebCommun* piCommon = piWeb ? piWeb->piGetWebCommun() : nullptr;
    if (piCommon) piCommon->Release();
    return piCommon;
}

bool bGetProp_MultiObjPage(IObjetAPCode* piObject, int32_t, int32_t nProperty, CAny* pclValue, CXError* pclError) {
    // The test comes first because gpIPageGate may be null; pclValue is then left as it was.
    return gbGateUsable && gpIPageGate->bGetPropMultiObj(piObject->piGetObjetPage(), nProperty, pclValue, pclError);
}
