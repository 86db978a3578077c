// The services that the engine asks of its host by name. The server has no machine: it offers the collation of
// Unicode texts, which the keys of Unicode items need, and nothing else.
#pragma once

#include "host/LibShop.h"

class CServiceShop final : public ILibShop {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return 0; }

    void* pGetInterface(int32_t nInterface, int32_t nLibrary, const char* pszName, CXError* pclError) override;
    void* pGetVersionedInterface(int32_t nInterface, int32_t nLibrary, int32_t, int32_t, const char* pszName, int32_t,
                                 CXError* pclError) override {
        return pGetInterface(nInterface, nLibrary, pszName, pclError);
    }
    bool bCheckVersion(IStdVersion* piInterface, int32_t, int32_t, int32_t, const char*, CXError*) override {
        return piInterface != nullptr;
    }
    void* hGetLibrary(int32_t) override { return nullptr; }
    const char* pszGetLibraryPath(int32_t) override { return nullptr; }
};
