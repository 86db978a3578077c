#pragma once

#include <atomic>
#include <filesystem>

#include "host/VMData.h"

namespace vm {

/// The running application: its elements are files in the folder of its script.
class CProject final : public IVMData {
public:
    uint32_t dwGetNameKind(const char* pszName) override;
    CXError* pclLoadElement(STElementRequest* pstRequest) override;
    uintptr_t dwAction(uint32_t dwCode, uintptr_t nParameter) override;
    int32_t nGetLanguageCode() override { return ms_nEnglish; }
    IXRZLElement* piOpenElement(const char* pszName, uint32_t dwKind, uint32_t* pdwLocation) override;

    /// Set before the engine starts.
    std::filesystem::path m_clFolder = ".";
    /// An action waits for the main thread.
    std::atomic<bool> m_bActionWaits = false;

    static constexpr int32_t ms_nEnglish = 3;

private:
    std::filesystem::path clQueryPath(const char* pszName) const;
};

}  // namespace vm
