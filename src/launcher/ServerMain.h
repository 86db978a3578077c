#pragma once

#include <memory>

#include "base/RZSem.h"
#include "launcher/Logger.h"
#include "launcher/RZExeService.h"
#include "launcher/ServiceImp.h"

/// The service that runs the application of this program.
class CServerMain : public CServiceImp {
public:
    void MainLoop() override { m_clEnded.Wait(); }
    ILogger* pclGetLogger() override { return &m_clLogger; }
    /// False, with nothing left loaded, unless the machine has taken on the application.
    bool bStart() override;
    void Stop() override;
    void StopMainLoop() override { m_clEnded.PostNoYield(); }

private:
    std::unique_ptr<CRZExeService> m_pclLauncher;
    CLogger m_clLogger;
    CRZSem m_clEnded{0, 1};
};
