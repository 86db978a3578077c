/*
 * Finds a host service by its name alone: the collation name yields a shared object, while a null
 * or different name yields null and a fatal error.
 */
#include "platform/server/ServiceShop.h"

#include <cstring>

#include "base/XError.h"
#include "platform/vm/UnicodeService.h"

void* CServiceShop::pGetInterface(int32_t, int32_t, const char* pszName, CXError* pclError) {
    if (pszName && std::strcmp(pszName, IUnicodeManager::pszServiceName) == 0) return &vm::iUnicodeService();
    if (pclError) {
        pclError->RAZ();
        pclError->SetErrorLevel(eERRORLEVEL::Fatal);
        pclError->AddUserMessageNoFormat("The server offers no such service.");
    }
    return nullptr;
}
