/*
 * Records the calls a launcher makes to its machine and lets the mood set for the run turn success
 * into failure. The launcher first calls the exported C functions, which accept the library and
 * hand out one static proxy. It then gives that proxy an error callback, which KL_DonneRZL uses
 * later to report a missing application.
 */
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "Record.h"
#include "base/SharedLibrary.h"
#include "base/XError.h"
#include "host/LauncherEntries.h"

namespace {

struct CProxy final : IVMLauncher {
    void SetErrorCallback(PFNErreurVM pfCallback, uintptr_t, uint32_t) override { pfReport = pfCallback; }
    PFNErreurVM pfReport = nullptr;
} gclProxy;

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

bool bInitLibrary(void* hLibrary) {
    // Only the name of the folder holding the library is recorded, so "/x/y/lib.so" gives "init|y"
    // wherever the tree lies.
    Record("init", std::filesystem::path(pszGetLibraryPath(hLibrary)).parent_path().filename().string());
    return !bMood("refuse-init");
}

void TermLibrary() {
    Record("term");
}

void* pQueryProxy(int32_t nProxy) {
    return nProxy == 100 && !bMood("no-interface") ? &gclProxy : nullptr;
}
}
#pragma GCC visibility pop

bool KL_DonneRZL(const char* pszName, int64_t llOffset) {
    Record("library", pszName, llOffset);
    if (!bMood("no-application")) return true;
    CXError clError;
    // The proxy's callback starts null, so SetErrorCallback must have run before this mood is
    // used.
    clError.SetUserErrorMessage(70001, "100%s missing application");
    gclProxy.pfReport(&clError, 0, 0);
    return false;
}

void KL_DonneREP(const char* pszDirectory) {
    Record("data", pszDirectory);
}

intptr_t KL_SetParam(int32_t nCode, intptr_t nValue) {
    Record("set", nCode, nValue);
    return 0;
}

// *pnResult becomes 42 even when the run fails, so only the return value tells the two apart.
bool KL_Run_Res(eMODEVM eMode, const char* pszProject, const char* pszCommandLine, int* pnResult) {
    Record("run", static_cast<int>(eMode), pszProject, pszCommandLine);
    *pnResult = 42;
    return !bMood("fail-run");
}

bool KL_Run_Service(const char* pszProject, const char* /*pszCommandLine*/, PFNStopService pfStop, int32_t) {
    Record("service", pszProject);
    if (bMood("stop-on-request")) {
        // The thread outlives this call, so it is detached and copies pfStop. It polls every
        // millisecond for the record's path with ".stop" added.
        std::thread([pfStop] {
            while (access((std::string(getenv("MACHINE_RECORD")) + ".stop").c_str(), F_OK) != 0) usleep(1000);
            pfStop();
        }).detach();
    }
    return !bMood("fail-run");
}

bool KL_Term_Service(int32_t) {
    Record("stop");
    return true;
}
