#pragma once

class ILogger;

/// What a daemon runs.
class CServiceImp {
public:
    /// Returns once the service has ended by itself or StopMainLoop was called.
    virtual void MainLoop() = 0;
    virtual ILogger* pclGetLogger() = 0;
    virtual bool bStart() = 0;
    virtual void Stop() = 0;

    virtual bool vbWithCoreDump() { return false; }
    /// The user to run as, and a directory to hand over to that user, each into MAX_PATH bytes.
    virtual bool vbGetServiceUser(char* /*pszUser*/) { return false; }
    virtual bool vbGetOwnDirectory(char* /*pszDirectory*/) { return false; }

    virtual ~CServiceImp() = default;

    /// Called from any thread and from the handler of SIGTERM.
    virtual void StopMainLoop() = 0;
};

/// The service of this process.
extern CServiceImp* gpclServiceImp;
