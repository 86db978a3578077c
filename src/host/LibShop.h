#pragma once

#include <cstdint>

#include "host/StdVersion.h"

class CXError;

/// The machine's registry of libraries and of the services that they offer. The last number of a request is that of
/// the library which asks.
class ILibShop : public IStdVersion {
public:
    /// The service `pszName`, interface `nInterface` of the library `nLibrary`; null, with the error filled, when
    /// there is none. The caller casts it to the interface that the name stands for.
    virtual void* pGetInterface(int32_t nInterface, int32_t nLibrary, const char* pszName, CXError* pclError) = 0;
    /// The same, refused unless the service serves a caller built for `nVersion` and needing `nCompatSince`.
    virtual void* pGetVersionedInterface(int32_t nInterface, int32_t nLibrary, int32_t nVersion, int32_t nCompatSince,
                                         const char* pszName, int32_t nCaller, CXError* pclError) = 0;
    /// Whether an interface already at hand serves such a caller.
    virtual bool bCheckVersion(IStdVersion* piInterface, int32_t nCaller, int32_t nVersion, int32_t nCompatSince,
                               const char* pszName, CXError* pclError) = 0;
    /// Null for a library that is not loaded.
    virtual void* hGetLibrary(int32_t nLibrary) = 0;
    virtual const char* pszGetLibraryPath(int32_t nLibrary) = 0;

protected:
    ~ILibShop() = default;
};
