#include "base/NetFile.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include "base/DiskFile.h"
#include "base/Scope.h"
#include "base/XError.h"

const char* CNetFile::xpszGetHostName() {
    if (m_sHostName.empty()) _xInitHostInfo();
    return m_sHostName.c_str();
}

const char* CNetFile::xpszGetHostIP() {
    if (m_sHostIP.empty()) _xInitHostInfo();
    return m_sHostIP.c_str();
}

void CNetFile::_xInitHostInfo() {
    char szName[MAX_PATH + 1] = {};
    if (gethostname(szName, MAX_PATH) != 0) {
        CXError clError;
        clError.SetErrorLevel(eERRORLEVEL::Fatal);
        clError.AddUserMessage(err::HostNameFailed);
        throw clError;
    }
    m_sHostName = szName;

    addrinfo stWanted = {};
    stWanted.ai_family = AF_INET;
    addrinfo* pstFound = nullptr;
    char szAddress[INET_ADDRSTRLEN] = "0.0.0.0";
    if (getaddrinfo(szName, nullptr, &stWanted, &pstFound) == 0) {
        const ScopeExit clFree([&] { freeaddrinfo(pstFound); });
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(pstFound->ai_addr)->sin_addr, szAddress,
                  sizeof szAddress);
    }
    m_sHostIP = szAddress;
}

bool CNetFile::xbSameFileNameUNC(const char* pszA, const char* pszB, const char*) {
    const bool bEmptyA = !pszA || !pszA[0];
    const bool bEmptyB = !pszB || !pszB[0];
    if (bEmptyA || bEmptyB) return bEmptyA == bEmptyB;
    return CDiskFile::bSameDirectoryNameEx(pszA, CDiskFile::bExist(pszA), pszB, CDiskFile::bExist(pszB));
}
