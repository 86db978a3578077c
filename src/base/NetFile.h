#pragma once

#include <string>

/// The local host's name and address, looked up once.
class CNetFile {
public:
    const char* xpszGetHostName();
    /// In dotted form; "0.0.0.0" when the host's name does not resolve.
    const char* xpszGetHostIP();

    /// Paths that exist are compared as full paths. Two empty or null paths are the same.
    static bool xbSameFileNameUNC(const char* pszA, const char* pszB, const char* pszUnused = nullptr);

private:
    void _xInitHostInfo();

    std::string m_sHostName;
    std::string m_sHostIP;
};
