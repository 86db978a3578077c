/*
 * Loads a library on the first request for one of its services and takes it down in Unload or the
 * destructor. xpGetService calls __xLoad, which opens the library, compares versions if asked,
 * initialises it and passes on the machine's conversions and calculations. One lock covers
 * loading, requests and unloading, so threads that ask together load it once.
 */
#include "storage/SiblingLibrary.h"

#include "base/Scope.h"
#include "base/SharedLibrary.h"
#include "component/ProxyDll.h"
#include "host/StdVersion.h"
#include "storage/VXError.h"
#include "values/Calculation.h"
#include "values/Conversion.h"

void xThrowLibraryUnusable(const char* pszFile, const char* pszReason) {
    CXError clError = clMakeError(family::Manager, 2, err::LibraryLoadFailed, pszFile);
    clError.SetSystemErrorMessage(pszReason);
    throw clError;
}

void xLoadLibrary(CProxyDll& clLibrary, const char* pszFile) {
    CXError clError;
    if (clLibrary.bLoad(pszFile, &clError)) return;
    // With the library open, the error is at most that of a place tried before.
    if (clLibrary.Unload() || !clError.bIsError()) xThrowLibraryUnusable(pszFile, "Its initialisation failed");
    throw clError;
}

uint32_t xdwShakeHands(const CProxyDll& clLibrary, const char* pszFile, uint32_t dwEngineVersion) {
    bool (*pfCompatible)(int32_t, uint32_t, uint32_t*);
    uint32_t dwAnswer = 0;
    // A library without the entry is refused just like one that answers no.
    if (!bBindLibraryEntry(clLibrary.m_hLibrary, "bDLLCompatible", pfCompatible) ||
        !pfCompatible(nVardexLibrary, dwEngineVersion, &dwAnswer))
        xThrowLibraryUnusable(pszFile, "It does not accept this version of the engine");
    return dwAnswer;
}

CSiblingLibrary::CSiblingLibrary(const char* pszFile, uint32_t dwVersion, uint32_t* pdwAnswered)
    : m_pszFile(pszFile), m_dwVersion(dwVersion), m_pdwAnswered(pdwAnswered) {}

CSiblingLibrary::~CSiblingLibrary() {
    Unload();
}

void CSiblingLibrary::__xLoad() {
    // Kept in a local until every step has passed. After a failure m_pclLibrary is still null, and
    // the next request tries again.
    auto pclLibrary = std::make_unique<CProxyDll>();
    xLoadLibrary(*pclLibrary, m_pszFile);
    // Declared after pclLibrary, so on a throw it runs while that object still exists.
    ScopeFail clUnload([&] { pclLibrary->Unload(); });
    if (!pclLibrary->m_pfQueryProxy) xThrowLibraryUnusable(m_pszFile, "It offers no service");
    if (m_dwVersion != 0) {
        const uint32_t dwAnswer = xdwShakeHands(*pclLibrary, m_pszFile, m_dwVersion);
        // For an engine version of 30, an answer of 28 is refused, while 30 or 31 passes.
        if (dwAnswer < m_dwVersion) xThrowLibraryUnusable(m_pszFile, "It is too old for this version of the engine");
        if (m_pdwAnswered) *m_pdwAnswered = dwAnswer;
    }
    if (!pclLibrary->bInitDLLExecution()) xThrowLibraryUnusable(m_pszFile, "Its initialisation failed");
    bInitDLLFromVM(pclLibrary->m_hLibrary, 1);
    // A library that calculates on values needs the machine's rules, which only the engine has bound.
    if (!bInitKLConvFromServeur(pclLibrary->m_hLibrary) || !bInitKLCalcFromServeur(pclLibrary->m_hLibrary))
        xThrowLibraryUnusable(m_pszFile, "It does not accept the machine's calculations");
    m_pclLibrary = std::move(pclLibrary);
}

void* CSiblingLibrary::xpGetService(int32_t nService) {
    const CCriticalScope clSection(m_clLock);
    // __xLoad takes no lock itself and relies on the one held here.
    if (!m_pclLibrary) __xLoad();
    void* pService = m_pclLibrary->m_pfQueryProxy(nService);
    if (!pService) xThrowLibraryUnusable(m_pszFile, "It lacks a service that the engine needs");
    return pService;
}

void* CSiblingLibrary::hGetLibrary() {
    const CCriticalScope clSection(m_clLock);
    return m_pclLibrary ? m_pclLibrary->m_hLibrary : nullptr;
}

void CSiblingLibrary::Unload() {
    const CCriticalScope clSection(m_clLock);
    if (!m_pclLibrary) return;
    // Both termination calls come before the library is closed, as they still need it. The reset
    // at the end lets a later xpGetService load it afresh.
    TermDLLFromVM(m_pclLibrary->m_hLibrary);
    m_pclLibrary->TermDLLExecution();
    m_pclLibrary->Unload();
    m_pclLibrary.reset();
}
