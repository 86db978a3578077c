// The entries of the location file, for other libraries.
#include "context/Context.h"
#include "host/InfoRepCS.h"
#include "tablemanager/TableManager.h"

bool CContext::bGetREPFirst(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                            char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags, CXError* pclError) {
    return bGetREPFirstEx(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize, nullptr, pdwFlags,
                          pclError);
}

bool CContext::bGetREPNext(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                           char* pszPath, uint32_t nPathSize, uint32_t* pdwFlags, CXError* pclError) {
    return bGetREPNextEx(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize, nullptr, pdwFlags,
                         pclError);
}

bool CContext::bGetREPFirstEx(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                              char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags,
                              CXError* pclError) {
    if (piServer) piServer->SetVersionVX(1);
    return __bRunCommand([&] {
        if (pclError) pclError->RAZ();
        return m_clTableManager.xbGetREPFirst(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize,
                                              piServer, pdwFlags, pclError);
    });
}

bool CContext::bGetREPNextEx(void** ppHandle, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                             char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, uint32_t* pdwFlags,
                             CXError* pclError) {
    return __bRunCommand([&] {
        if (pclError) pclError->RAZ();
        return m_clTableManager.xbGetREPNext(ppHandle, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize,
                                             piServer, pdwFlags, pclError);
    });
}

bool CContext::bGetREPClose(void** ppHandle) {
    m_clTableManager.GetREPClose(ppHandle);
    return true;
}

bool CContext::bDelREP(void** ppHandle) {
    return __bRunCommand([&] { m_clTableManager.xDelREP(ppHandle); });
}

bool CContext::bCleanREP() {
    return __bRunCommand("", shape::Quiet, [&] { m_clTableManager.xCleanREP(); });
}

bool CContext::bAddREP(Text pszName, Text pszPath) {
    return __bRunCommand("", shape::Quiet, [&] { m_clTableManager.xAddREP(pszName, pszPath); });
}

char* CContext::pszGetRepList(Text pszName, Text pszLogicalFilter, Text pszFileFilter) {
    char* pszList = nullptr;
    __bRunCommand("", shape::Quiet,
                  [&] { pszList = m_clTableManager.pszGetRepList(pszName, pszLogicalFilter, pszFileFilter); });
    return pszList;
}
