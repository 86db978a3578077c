#include "launcher/RZExeService.h"

#include "launcher/Logger.h"
#include "launcher/ServiceImp.h"
#include "launcher/VMLoad.h"

bool CRZExeService::bRunService() {
    return ::bRunService(sGetProject().c_str(), pszGetCommandLine(), StopMyService);
}

bool CRZExeService::bStopService() {
    return bTermService();
}

void CRZExeService::_vAfficheErreur(const char* pszText) {
    if (m_bService)
        m_piLogger->AddLog(ePRIORITY::Critical, "%s", pszText);
    else
        CRZExe::_vAfficheErreur(pszText);
}

void StopMyService() {
    if (gpclServiceImp) gpclServiceImp->StopMainLoop();
}
