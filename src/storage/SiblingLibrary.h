#pragma once

#include <cstdint>
#include <memory>

#include "base/CriticalSection.h"

class CProxyDll;
class CXError;

/// A library that answers the same exports as the engine. It is loaded at first need, and stays until Unload or the
/// end of this object.
class CSiblingLibrary {
public:
    /// With a `dwVersion` other than 0, the library must accept that version of the engine and be as recent itself;
    /// its own version then goes to `pdwAnswered`, if given.
    explicit CSiblingLibrary(const char* pszFile, uint32_t dwVersion = 0, uint32_t* pdwAnswered = nullptr);
    ~CSiblingLibrary();

    /// What the library's pQueryProxy gives. Throws err::LibraryLoadFailed rather than give null.
    void* xpGetService(int32_t nService);
    /// Null when the library is not loaded.
    void* hGetLibrary();
    void Unload();

private:
    void __xLoad();

    const char* const m_pszFile;
    const uint32_t m_dwVersion;
    uint32_t* const m_pdwAnswered;
    CCriticalSection m_clLock;
    std::unique_ptr<CProxyDll> m_pclLibrary;
};

/// Opens a library beside the program or in the current directory, and runs its bInitLibrary. Throws
/// err::LibraryLoadFailed, with nothing left open.
void xLoadLibrary(CProxyDll& clLibrary, const char* pszFile);
[[noreturn]] void xThrowLibraryUnusable(const char* pszFile, const char* pszReason);
/// The version that a loaded library answers to the engine's own. Throws err::LibraryLoadFailed when it refuses.
uint32_t xdwShakeHands(const CProxyDll& clLibrary, const char* pszFile, uint32_t dwEngineVersion);
