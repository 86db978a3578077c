#include "base/Messages.h"
#include "base/Scope.h"
#include "base/TString.h"
#include "base/WinProcess.h"
#include "launcher/CommandLine.h"
#include "launcher/Daemon.h"
#include "launcher/RZExe.h"

namespace {

constexpr char ServiceOption[] = "-SERVICE";

void Term() {
    DLLRES_Term();
}

int nRunApplication() {
    CRZExe clLauncher(nullptr, nullptr, GetCommandLine());
    int nExitCode = 0;
    if (!clLauncher.bInit(&nExitCode)) return nExitCode;
    const ScopeExit clEnd([&] { clLauncher.bTerm(); });
    return clLauncher.nRun();
}

}  // namespace

int main(int argc, char** argv) {
    DLLRES_bInit(nullptr, 0);
    const ScopeExit clEnd(Term);
    SetCommandLine(argc - 1, argv + 1);

    if (!bSetOnCmdLine(argc, argv, ServiceOption)) return nRunApplication();
    CTString clName;
    return bGetCmdLineValue(argc, argv, ServiceOption, &clName) ? ServiceMain(clName.pszGet()) : nExitFailure;
}
