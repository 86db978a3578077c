#pragma once

#include "base/TString.h"

/// The priorities of the system log.
enum class ePRIORITY { Critical = 2, Error = 3 };

class ILogger {
public:
    /// Any other value is a file too.
    enum class eMODE { None = 0, SystemLog = 1, File = 2 };

    /// The path of the file follows its mode.
    virtual bool bSetMode(eMODE eMode, ...) = 0;
    [[gnu::format(printf, 3, 4)]] virtual void AddLog(ePRIORITY ePriority, const char* pszFormat, ...) = 0;
    virtual ~ILogger() = default;
};

/// Starts on the system log. A log file gets one line a text, and is open only while that is added.
class CLogger : public ILogger {
public:
    bool bSetMode(eMODE eMode, ...) override;
    [[gnu::format(printf, 3, 4)]] void AddLog(ePRIORITY ePriority, const char* pszFormat, ...) override;
    /// Logs an error, followed by the current errno and its text.
    [[gnu::format(printf, 2, 3)]] void AddLogSystemError(const char* pszFormat, ...);

private:
    void WriteSystemLog(ePRIORITY ePriority, const char* pszText) const;
    void WriteFile(ePRIORITY ePriority, const char* pszText) const;

    eMODE m_eMode = eMODE::SystemLog;
    CTString m_clFileName;
    void (CLogger::*m_pfOutput)(ePRIORITY, const char*) const = &CLogger::WriteSystemLog;
};
