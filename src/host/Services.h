// The services that the engine manager obtains from sibling libraries and from the machine.
#pragma once

#include <cstdint>

#include "host/StdVersion.h"

class CSimpleBuffer;

/// The numbers under which the registry knows libraries.
namespace library {
inline constexpr int32_t Machine = 0;
inline constexpr int32_t Transactions = 14;
inline constexpr int32_t SQL = 28;
}  // namespace library

/// The numbers under which their `pQueryProxy`, or the registry, gives services.
namespace service {
inline constexpr int32_t SqlAnalyse = 5;
inline constexpr int32_t SqlSauve = 6;           ///< reads compiled queries
inline constexpr int32_t RequeteManager = 30;    ///< builds queries
inline constexpr int32_t SQLFilterManager = 31;  ///< makes the filters that the engine evaluates
inline constexpr int32_t SQLManager = 32;        ///< makes the parsed conditions that drivers receive
inline constexpr int32_t Transaction = 141;
inline constexpr int32_t Project = 1;
inline constexpr int32_t Unicode = 1;
inline constexpr int32_t ServerManager = 105;
}  // namespace service

/// The first base of every service that is lent and given back.
class ILentService : public IStdVersion {
public:
    virtual void Release() = 0;

protected:
    ~ILentService() = default;
};

/// The running project.
class IVMProjet : public ILentService {
public:
    virtual const char* pszGetNomProjet() = 0;

protected:
    ~IVMProjet() = default;
};

/// The machine's side of the calls that a server makes to it. The registry owns it.
class IVMServeurManager : public IStdVersion {
public:
    static constexpr const char* pszServiceName = "ManagerVMServeurVX";

    /// Receives the bytes of a request and may replace them with an answer. Called on the engine's own threads.
    virtual void TraiteBuffer(CSimpleBuffer* pclBuffer) = 0;

protected:
    ~IVMServeurManager() = default;
};
