#include "launcher/ServerMain.h"

#include "base/WinProcess.h"

bool CServerMain::bStart() {
    auto pclLauncher = std::make_unique<CRZExeService>(true, nullptr, GetCommandLine(), &m_clLogger);
    int nExitCode = 0;
    if (!pclLauncher->bInit(&nExitCode)) return false;
    if (!pclLauncher->bRunService()) {
        pclLauncher->bTerm();
        return false;
    }
    m_pclLauncher = std::move(pclLauncher);
    return true;
}

void CServerMain::Stop() {
    if (m_pclLauncher) {
        m_pclLauncher->bStopService();
        m_pclLauncher->bTerm();
        m_pclLauncher.reset();
    }
    StopMainLoop();
}
