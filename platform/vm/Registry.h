#pragma once

#include "host/LibShop.h"

namespace vm {

/// The registry of libraries and services. Every service that it offers lives as long as the machine's library.
class CRegistry final : public ILibShop {
public:
    CRegistry(void* hMachine, void* hEngine) : m_hMachine(hMachine), m_hEngine(hEngine) {}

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
    void* hGetLibrary(int32_t nLibrary) override;
    const char* pszGetLibraryPath(int32_t nLibrary) override;

private:
    void* m_hMachine;
    void* m_hEngine;
};

}  // namespace vm
