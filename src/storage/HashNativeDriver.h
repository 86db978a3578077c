#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "base/CriticalSection.h"
#include "storage/Options.h"

class INADriver;

/// The loaded native-access drivers, by driver number. Any thread may call.
class CHashNativeDriver {
public:
    CHashNativeDriver();
    ~CHashNativeDriver();

    /// -1 for a provider that has no driver.
    static int32_t nGetDriverNumber(ePROVIDER eProvider);
    /// The identifier that the process keeps for the kind of that driver: false for a number that no kind has.
    static bool bGetKnownIdentifier(int32_t nDriver, uint32_t* pdwIdentifier);

    /// With one more reference. `pszLibrary`, when it is given, stands for the number's own library at a loading.
    INADriver* xpiGet(int32_t nDriver, const char* pszLibrary = nullptr);
    void Release(const INADriver* piDriver);
    /// 0 for a driver that is not loaded.
    uint32_t dwGetCompatibility(const INADriver* piDriver);
    /// No driver comes or goes meanwhile.
    void ForEach(const std::function<void(INADriver&)>& visit);
    /// Whatever references are left.
    void UnloadAll();

private:
    struct stDriver;
    using Drivers = std::map<int32_t, std::unique_ptr<stDriver>>;

    static std::unique_ptr<stDriver> _xCheckNativeAccessDLL(int32_t nDriver, const char* pszLibrary);
    Drivers::iterator __itFind(const INADriver* piDriver);

    CCriticalSection m_clLock;
    Drivers m_mapDrivers;
};
