#pragma once

#include "launcher/RZExe.h"

class ILogger;

/// The launcher of a daemon: between bInit and bTerm, the application runs on the machine's own threads.
class CRZExeService : public CRZExe {
public:
    CRZExeService(bool bService, HINSTANCE hModule, const char* pszCommandLine, ILogger* piLogger)
        : CRZExe(hModule, nullptr, pszCommandLine), m_bService(bService), m_piLogger(piLogger) {}

    bool bRunService();
    bool bStopService();

protected:
    void _vAfficheErreur(const char* pszText) override;

private:
    bool m_bService;
    ILogger* m_piLogger;
};

/// What the machine calls when the application has ended.
void StopMyService();
