// vardex-test-server --data DIR --port N --users FILE [--capabilities LIST] [--frame-limit BYTES]
// vardex-test-server --user-entry NAME < PASSWORD
//
// Serves the databases of DIR, one folder each, to clients on 127.0.0.1. Port 0 takes a free port; the port is written
// on the first line of the standard output once the server accepts. SIGUSR1 ends every connection at once, as a lost
// network would; SIGTERM and SIGINT stop the server.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "component/Exports.h"
#include "platform/server/Server.h"
#include "platform/server/ServiceShop.h"
#include "platform/server/UserEntry.h"
#include "storage/VXManager.h"
#include "values/Calculation.h"
#include "values/Conversion.h"
#include "values/MachineEntries.h"

namespace {

constexpr const char* pszUsage =
    "usage: vardex-test-server --data DIR --port N --users FILE [--capabilities N,N,...] [--frame-limit BYTES]\n"
    "       vardex-test-server --user-entry NAME < PASSWORD\n";

/// The numbers of the capabilities, separated by commas.
stCapabilities stParseCapabilities(const std::string& sList) {
    stCapabilities stResult;
    size_t nAt = 0;
    while (nAt < sList.size()) {
        size_t nEnd = sList.find(',', nAt);
        if (nEnd == std::string::npos) nEnd = sList.size();
        const unsigned long nBit = std::stoul(sList.substr(nAt, nEnd - nAt));
        if (nBit >= 8 * stResult.abyBits.size()) throw std::invalid_argument("no capability " + std::to_string(nBit));
        stResult.Set(static_cast<eFONC_CS>(nBit));
        nAt = nEnd + 1;
    }
    return stResult;
}

stServerSettings stParseArguments(int nArguments, char** ppszArguments) {
    stServerSettings stSettings;
    stSettings.stAnnounced = CServer::s_stDefaultCapabilities;
    bool bPortGiven = false;
    for (int i = 1; i < nArguments; ++i) {
        const std::string sOption = ppszArguments[i];
        if (i + 1 == nArguments) throw std::invalid_argument(sOption + " needs a value");
        const std::string sValue = ppszArguments[++i];
        if (sOption == "--data") {
            stSettings.clDataDirectory = std::filesystem::canonical(sValue);
        } else if (sOption == "--port") {
            const unsigned long nPort = std::stoul(sValue);
            if (nPort > UINT16_MAX) throw std::invalid_argument("no port " + sValue);
            stSettings.wPort = static_cast<uint16_t>(nPort);
            bPortGiven = true;
        } else if (sOption == "--users") {
            stSettings.sUsersFile = sValue;
        } else if (sOption == "--frame-limit") {
            stSettings.dwFrameLimit = static_cast<uint32_t>(std::max(std::stoul(sValue), 1ul));
        } else if (sOption == "--capabilities") {
            stSettings.stAnnounced = stParseCapabilities(sValue);
        } else {
            throw std::invalid_argument("unknown option " + sOption);
        }
    }
    if (stSettings.clDataDirectory.empty() || !bPortGiven || stSettings.sUsersFile.empty())
        throw std::invalid_argument("--data, --port and --users are needed");
    if (!std::filesystem::is_directory(stSettings.clDataDirectory))
        throw std::invalid_argument(stSettings.clDataDirectory.string() + " is not a folder");
    return stSettings;
}

/// The value conversions of the engine come from the machine, which lies beside this program.
void BindMachine(const char* pszProgram) {
    std::error_code clError;
    std::filesystem::path clProgram = std::filesystem::read_symlink("/proc/self/exe", clError);
    if (clError) clProgram = std::filesystem::absolute(pszProgram);
    const std::string sMachine = (clProgram.parent_path() / "rz140vm.so").string();
    void* hMachine = dlopen(sMachine.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!hMachine) throw std::runtime_error(dlerror());
    if (!bInitKLConvFromVM(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion) ||
        !bInitKLCalcFromVM(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion))
        throw std::runtime_error(sMachine + " lacks an entry that the engine needs");
}

/// Keeps the engine's exports in the program, where the transaction library looks for them.
[[maybe_unused]] void* (*const gpfEngineServices)(int32_t) = &pQueryProxy;

}  // namespace

int main(int nArguments, char** ppszArguments) {
    if (nArguments == 3 && std::string(ppszArguments[1]) == "--user-entry") return nWriteUserEntry(ppszArguments[2]);
    stServerSettings stSettings;
    try {
        stSettings = stParseArguments(nArguments, ppszArguments);
    } catch (const std::exception& clError) {
        std::cerr << clError.what() << '\n' << pszUsage;
        return 2;
    }

    // Blocked in every thread, and awaited by one.
    sigset_t stSignals;
    sigemptyset(&stSignals);
    for (const int nSignal : {SIGUSR1, SIGTERM, SIGINT}) sigaddset(&stSignals, nSignal);
    pthread_sigmask(SIG_BLOCK, &stSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        BindMachine(ppszArguments[0]);
        CVXManager clEngine;
        gpclVXManager = &clEngine;
        if (!clEngine.bInit()) throw std::runtime_error("the engine does not start");
        CServiceShop clServices;
        clEngine.SetLibShop(&clServices);
        {
            CServer clServer(stSettings, CUsers::xLoad(stSettings.sUsersFile));
            std::thread clSignals([&] {
                for (int nSignal = 0; sigwait(&stSignals, &nSignal) == 0;) {
                    if (nSignal != SIGUSR1) break;
                    clServer.DropConnections();
                }
                clServer.Stop();
            });
            std::printf("%u\n", unsigned{clServer.wGetPort()});
            std::fflush(stdout);
            clServer.Run();
            // Ends the waiting thread, whatever stopped the server.
            // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): it waits for this signal, blocked, in sigwait.
            pthread_kill(clSignals.native_handle(), SIGTERM);
            clSignals.join();
        }
        clEngine.Term();
        gpclVXManager = nullptr;
    } catch (const std::exception& clError) {
        std::cerr << "vardex-test-server: " << clError.what() << '\n';
        return 1;
    }
    return 0;
}
