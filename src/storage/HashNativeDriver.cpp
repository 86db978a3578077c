/*
 * Loads native-access libraries on demand and unloads them when their last user leaves. The first
 * xpiGet for a number loads and checks the library; later ones only add a reference. Release finds
 * the entry by its interface pointer, and erasing the entry runs ~stDriver, which ends and unloads
 * the library. A fixed table links numbers, providers, library names and the process-wide
 * identifiers. The map is only touched under m_clLock.
 */
#include "storage/HashNativeDriver.h"

#include <algorithm>
#include <string>

#include "base/SharedLibrary.h"
#include "component/InformationDLL.h"
#include "component/ProxyDll.h"
#include "storage/SiblingLibrary.h"

namespace {

constexpr uint32_t dwEngineVersionForDrivers = 20;

struct stKnownDriver {
    int32_t nNumber;
    ePROVIDER eProvider;
    uint32_t* pdwCompatibility;
    const char* pszLibrary = nullptr;  ///< null when it is named after the number
};

// The order counts, because a search stops at the first match: SQLServer gives 57, while 16 is
// found by number only. Both rows share one identifier, so the library loaded last sets it.
constexpr stKnownDriver astKnownDrivers[] = {
    {17, ePROVIDER::OleDb, &gnIDOLEDB},
    {15, ePROVIDER::Oracle, &gnIDORA},
    {57, ePROVIDER::SQLServer, &gnIDSQLS},
    {16, ePROVIDER::SQLServer, &gnIDSQLS},  // the former library, which is only asked for by its number
    {101, ePROVIDER::AS400, &gnIDAS400},
    {19, ePROVIDER::XBase, &gnIDXBASE},
    {32, ePROVIDER::MySQL, &gnIDMYSQL, "rz140msql.so"},
    {33, ePROVIDER::Informix, &gnIDINFORMIX},
    {34, ePROVIDER::DB2, &gnIDDB2},
    {35, ePROVIDER::Sybase, &gnIDSYBASE},
    {38, ePROVIDER::Progress, &gnIDPROGRESS},
    {47, ePROVIDER::XML, &gnIDXML},
    {49, ePROVIDER::OracleLite, &gnIDOLITE},
    {50, ePROVIDER::SQLServerMobile, &gnIDSSCE},
    {39, ePROVIDER::PostgreSQL, &gnIDPOSTGRESQL, "rz140postgresql.so"},
};

template <class Value>
const stKnownDriver* pstFindKnown(Value stKnownDriver::*pMember, Value value) {
    const stKnownDriver* pstKnown = std::ranges::find(astKnownDrivers, value, pMember);
    return pstKnown == std::end(astKnownDrivers) ? nullptr : pstKnown;
}

}  // namespace

struct CHashNativeDriver::stDriver {
    // This also runs when a loading throws halfway, hence the flag: a library that was never
    // announced is only unloaded. The ending needs the handle, so it precedes Unload.
    ~stDriver() {
        if (bAnnounced) TermDLLFromVM(clLibrary.m_hLibrary);
        clLibrary.Unload();
    }

    CProxyDll clLibrary;
    bool bAnnounced = false;
    INADriver* piDriver = nullptr;  ///< the library owns it
    uint32_t dwCompatibility = 0;
    uint32_t nReferences = 0;
};

// Defined here because destroying the map's unique_ptr values needs the complete stDriver.
CHashNativeDriver::CHashNativeDriver() = default;
CHashNativeDriver::~CHashNativeDriver() = default;

int32_t CHashNativeDriver::nGetDriverNumber(ePROVIDER eProvider) {
    const stKnownDriver* pstKnown = pstFindKnown(&stKnownDriver::eProvider, eProvider);
    return pstKnown ? pstKnown->nNumber : -1;
}

bool CHashNativeDriver::bGetKnownIdentifier(int32_t nDriver, uint32_t* pdwIdentifier) {
    const stKnownDriver* pstKnown = pstFindKnown(&stKnownDriver::nNumber, nDriver);
    if (!pstKnown) return false;
    *pdwIdentifier = *pstKnown->pdwCompatibility;
    return true;
}

std::unique_ptr<CHashNativeDriver::stDriver> CHashNativeDriver::_xCheckNativeAccessDLL(int32_t nDriver,
                                                                                       const char* pszLibrary) {
    const stKnownDriver* pstKnown = pstFindKnown(&stKnownDriver::nNumber, nDriver);
    // Number 17 gives rz140na17.so, whereas 32 takes the name in its row. A name from the caller
    // beats both, and is the only way to load a number that has no row.
    std::string sLibrary = "rz140na" + std::to_string(nDriver) + ".so";
    if (pszLibrary && *pszLibrary)
        sLibrary = pszLibrary;
    else if (!pstKnown)
        xThrowLibraryUnusable(sLibrary.c_str(), "No native access has this number");
    else if (pstKnown->pszLibrary)
        sLibrary = pstKnown->pszLibrary;

    // Owned from here on, so that an exception in any later step unloads the library.
    auto pstDriver = std::make_unique<stDriver>();
    xLoadLibrary(pstDriver->clLibrary, sLibrary.c_str());
    pstDriver->dwCompatibility = xdwShakeHands(pstDriver->clLibrary, sLibrary.c_str(), dwEngineVersionForDrivers);
    // A number without a row has no process-wide identifier; its value is then kept in the entry
    // alone.
    if (pstKnown) *pstKnown->pdwCompatibility = pstDriver->dwCompatibility;
    bInitDLLFromVM(pstDriver->clLibrary.m_hLibrary, 1);
    pstDriver->bAnnounced = true;
    if (INADriver * (*pfQuery)(); bBindLibraryEntry(pstDriver->clLibrary.m_hLibrary, "piQueryInterface", pfQuery))
        pstDriver->piDriver = pfQuery();
    // Covers both a missing entry point and one that returned null, so each driver in the map has
    // an interface to call.
    if (!pstDriver->piDriver) xThrowLibraryUnusable(sLibrary.c_str(), "It offers no driver");
    return pstDriver;
}

INADriver* CHashNativeDriver::xpiGet(int32_t nDriver, const char* pszLibrary) {
    const CCriticalScope clSection(m_clLock);
    auto itDriver = m_mapDrivers.find(nDriver);
    // The loading finishes before anything is inserted, so one that throws leaves the map as it
    // was. The lock is held throughout, which keeps two threads from loading the same number
    // twice. A number already loaded ignores `pszLibrary`.
    if (itDriver == m_mapDrivers.end())
        itDriver = m_mapDrivers.emplace(nDriver, _xCheckNativeAccessDLL(nDriver, pszLibrary)).first;
    ++itDriver->second->nReferences;
    return itDriver->second->piDriver;
}

CHashNativeDriver::Drivers::iterator CHashNativeDriver::__itFind(const INADriver* piDriver) {
    return std::ranges::find(m_mapDrivers, piDriver, [](const auto& entry) { return entry.second->piDriver; });
}

void CHashNativeDriver::Release(const INADriver* piDriver) {
    const CCriticalScope clSection(m_clLock);
    const auto itDriver = __itFind(piDriver);
    // A pointer that matches no entry, null included, is ignored. With the last reference the
    // library goes at once, still under the lock.
    if (itDriver != m_mapDrivers.end() && --itDriver->second->nReferences == 0) m_mapDrivers.erase(itDriver);
}

uint32_t CHashNativeDriver::dwGetCompatibility(const INADriver* piDriver) {
    const CCriticalScope clSection(m_clLock);
    const auto itDriver = __itFind(piDriver);
    return itDriver == m_mapDrivers.end() ? 0 : itDriver->second->dwCompatibility;
}

void CHashNativeDriver::ForEach(const std::function<void(INADriver&)>& visit) {
    const CCriticalScope clSection(m_clLock);
    // The visitor runs under the lock and in the middle of the walk, so it must not release
    // drivers itself.
    for (const auto& [nDriver, pstDriver] : m_mapDrivers) visit(*pstDriver->piDriver);
}

void CHashNativeDriver::UnloadAll() {
    const CCriticalScope clSection(m_clLock);
    // Interface pointers given out earlier are dead after this. A late Release only compares its
    // pointer and does not call through it.
    m_mapDrivers.clear();
}
