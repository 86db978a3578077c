#include "host/LauncherEntries.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "DecimalFactory.h"
#include "Engine.h"
#include "Failure.h"
#include "Machine.h"
#include "Script.h"
#include "ValueEntries.h"

namespace vm {

namespace {

class CLauncher final : public IVMLauncher {
public:
    void SetErrorCallback(PFNErreurVM pfCallback, uintptr_t nParameter, uint32_t dwOptions) override {
        m_pfCallback = pfCallback;
        m_nParameter = nParameter;
        m_dwOptions = dwOptions;
    }

    void Report(const std::string& sMessage) const {
        CXError clError;
        bFail(&clError, sMessage);
        if (m_pfCallback) m_pfCallback(&clError, m_nParameter, m_dwOptions);
    }

private:
    PFNErreurVM m_pfCallback = nullptr;
    uintptr_t m_nParameter = 0;
    uint32_t m_dwOptions = 0;
};

CLauncher g_clLauncher;
std::optional<CScript> g_clScript;
// The process may exit from the service's own thread, so no destructor may wait for it.
std::thread* g_pclService = nullptr;
// Set once the service has done all but telling the launcher that it ended by itself.
std::atomic<bool> g_bServiceEnded = false;

/// A service that ended by itself is never stopped, so its thread is joined as the process exits; one that is still
/// running is left to the exit.
struct stServiceReaper {
    ~stServiceReaper() {
        const std::unique_ptr<std::thread> pclService{std::exchange(g_pclService, nullptr)};
        if (!pclService) return;
        if (g_bServiceEnded && pclService->get_id() != std::this_thread::get_id())
            pclService->join();
        else
            pclService->detach();
    }
} g_stServiceReaper;

/// Pushes the arguments, and defines `arg` with the program at index 0.
int nPushArguments(lua_State* L, std::string_view svCommandLine) {
    const int nBase = lua_gettop(L);
    std::string sArgument;
    bool bQuoted = false;
    for (const char cNext : svCommandLine) {
        if (cNext == '"') {
            bQuoted = !bQuoted;
        } else if (cNext != ' ' || bQuoted) {
            sArgument += cNext;
        } else if (lua_checkstack(L, LUA_MINSTACK)) {
            PushBytes(L, std::exchange(sArgument, {}));
        }
    }
    if (!sArgument.empty()) PushBytes(L, sArgument);

    const int nCount = lua_gettop(L) - nBase;
    lua_newtable(L);
    PushBytes(L, clProgramPath().string());
    lua_rawseti(L, -2, 0);
    for (int n = 1; n <= nCount; ++n) {
        lua_pushvalue(L, nBase + n);
        lua_rawseti(L, -2, n);
    }
    lua_setglobal(L, "arg");
    return nCount;
}

/// The exit code, or nothing when the script could not be started.
std::optional<int> RunScript(std::string_view svCommandLine) {
    try {
        clEngine().m_clProject.m_clFolder = g_clScript.value().clGetFolder();
        CMachine clMachine;
        lua_State* const L = clMachine.pGetState();
        if (g_clScript->bLoad(L) && clMachine.bCall(L, nPushArguments(L, svCommandLine), 1))
            return static_cast<int>(lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0);
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return 1;
    } catch (const std::exception& clError) {
        g_clLauncher.Report(clError.what());
        return std::nullopt;
    }
}

}  // namespace

}  // namespace vm

extern "C" {

[[gnu::visibility("default")]] bool bInitLibrary(void* hLibrary) {
    vm::CMachine::s_RequestStop(false);
    return vm::bBindMachine(hLibrary);
}

[[gnu::visibility("default")]] void TermLibrary() {
    vm::EndEngine();
}

void* pQueryProxy(int nIdentifier) {
    if (nIdentifier == nLauncherProxy) return static_cast<IVMLauncher*>(&vm::g_clLauncher);
    return nIdentifier == IDecimalFactory::ms_nProxy ? &vm::iDecimalFactory() : nullptr;
}

bool KL_DonneRZL(const char* pszName, int64_t llOffset) {
    try {
        vm::g_clScript.emplace(vm::clProgramPath().replace_filename(pszName), llOffset);
        return true;
    } catch (const std::exception& clError) {
        vm::g_clLauncher.Report(clError.what());
        return false;
    }
}

intptr_t KL_SetParam(int32_t nCode, intptr_t) {
    if (nCode == vmparam::End) vm::EndEngine();
    return 0;
}

bool KL_Run_Res(eMODEVM, const char*, const char* pszCommandLine, int* pnResult) {
    const std::optional<int> nResult = vm::RunScript(pszCommandLine);
    if (nResult) *pnResult = *nResult;
    return nResult.has_value();
}

bool KL_Run_Service(const char*, const char* pszCommandLine, PFNStopService pfStop, int32_t) {
    vm::g_pclService = new std::thread([sCommandLine = std::string(pszCommandLine), pfStop] {
        vm::RunScript(sCommandLine);
        vm::EndEngine();
        vm::g_bServiceEnded = true;
        if (!vm::CMachine::s_bStopRequested()) pfStop();
    });
    return true;
}

bool KL_Term_Service(int32_t) {
    vm::CMachine::s_RequestStop();
    if (const std::unique_ptr<std::thread> pclService{std::exchange(vm::g_pclService, nullptr)}) pclService->join();
    return true;
}
}
