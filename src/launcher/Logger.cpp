#include "launcher/Logger.h"

#include <syslog.h>

#include <cerrno>
#include <cstdarg>
#include <fstream>
#include <system_error>

bool CLogger::bSetMode(eMODE eMode, ...) {
    m_clFileName.Vide();
    if (eMode != eMODE::None && eMode != eMODE::SystemLog) {
        va_list args;
        va_start(args, eMode);
        m_clFileName = va_arg(args, const char*);
        va_end(args);
    }
    m_pfOutput = eMode == eMODE::SystemLog ? &CLogger::WriteSystemLog : &CLogger::WriteFile;
    m_eMode = eMode;
    return true;
}

void CLogger::AddLog(ePRIORITY ePriority, const char* pszFormat, ...) {
    if (m_eMode == eMODE::None) return;
    CTString clText;
    va_list args;
    va_start(args, pszFormat);
    clText.FormatV(pszFormat, args);
    va_end(args);
    (this->*m_pfOutput)(ePriority, clText.pszGet());
}

void CLogger::AddLogSystemError(const char* pszFormat, ...) {
    const int nError = errno;
    CTString clText;
    va_list args;
    va_start(args, pszFormat);
    clText.FormatV(pszFormat, args);
    va_end(args);
    AddLog(ePRIORITY::Error, "%s , error %d, %s", clText.pszGet(), nError,
           std::generic_category().message(nError).c_str());
}

void CLogger::WriteSystemLog(ePRIORITY ePriority, const char* pszText) const {
    syslog(static_cast<int>(ePriority), "%s", pszText);
}

void CLogger::WriteFile(ePRIORITY /*ePriority*/, const char* pszText) const {
    std::ofstream(m_clFileName.pszGet(), std::ios::app) << pszText << '\n';
}
