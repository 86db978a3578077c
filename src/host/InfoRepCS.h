#pragma once

#include <cstdint>

/// Receives the server part of an entry of a location file. The texts are never null, and are empty for a local file.
class IInfoRepCS {
public:
    virtual bool bIsOnServeur() const = 0;
    virtual const char* pszGetServerName() const = 0;
    virtual const char* pszGetServerIP() const = 0;
    virtual const char* pszGetDataBaseName() const = 0;

    /// The engine tells which version of this interface it fills.
    virtual void SetVersionVX(uint32_t dwVersion) = 0;
    virtual void SetServer(bool bOnServer, const char* pszName, const char* pszIP, const char* pszDataBase) = 0;

protected:
    ~IInfoRepCS() = default;
};
