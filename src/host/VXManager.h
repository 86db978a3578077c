#pragma once

#include "host/StdVersion.h"

class CXError;
class ILibShop;
class IParametreExecution;
class IVM;
class IVMData;
class IVXContext;

/// The engine manager as the machine holds it. The engine's library owns it.
class IVXManager : public IStdVersion {
public:
    // The machine's services, given before any context is used. Each may stay null, and must otherwise last until it
    // is replaced or the engine's library ends.
    virtual void SetVMData(IVMData* piVMData) = 0;
    virtual void SetLibShop(ILibShop* piLibShop) = 0;
    virtual void SetParametreExecution(IParametreExecution* piParameters) = 0;

    /// A context for a new thread, with one outside reference; null, with the error filled, on failure. Call it on the
    /// thread that uses `piSource`.
    virtual IVXContext* xpclGetCopyOfContext(IVXContext* piSource, CXError* pclError) = 0;

    /// Carries out the next waiting action, on the main thread: call it until it answers false after each
    /// vmaction::ClientActionWaits. The failure of a procedure or window goes to `pclError`, and the answer is true.
    virtual bool bGetAction(IVM* piVM, CXError* pclError) = 0;

protected:
    ~IVXManager() = default;
};

/// The engine's utility object, as the SQL library receives it.
class IVXUtil : public IStdVersion {
protected:
    ~IVXUtil() = default;
};
