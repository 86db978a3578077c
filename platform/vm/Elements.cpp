#include "Elements.h"

#include <atomic>
#include <string>

#include "Encoding.h"
#include "base/DiskFile.h"
#include "base/XError.h"
#include "host/VMData.h"
#include "host/XRZLElement.h"

namespace vm {

namespace {

namespace fs = std::filesystem;

/// A file of the application's folder, read through the engine's own disk file. Each operation catches what the file
/// throws, since the engine expects errors in the object that it gives.
class CElement final : public IXRZLElement {
public:
    explicit CElement(const fs::path& clPath) : m_sPath(clPath.string()) {}

    uint32_t dwRelease() override {
        const uint32_t dwLeft = --m_dwReferences;
        if (dwLeft == 0) delete this;
        return dwLeft;
    }
    void dwAddRef() override { ++m_dwReferences; }

    // Whatever the engine asks for, the element is read: it checks the access itself.
    bool bOpen(CXError* pclError, const char*, eACCESS, eSHARE, eCREATE, eFLAG, bool* pbCreated) override {
        if (pbCreated) *pbCreated = false;
        return bTry(pclError, [&] { m_clFile.xOpen(m_sPath.c_str(), eACCESS::Read); });
    }
    void Close() override { m_clFile.Close(); }
    bool bReopen(CXError* pclError, eACCESS, eSHARE, eCREATE, eFLAG, int32_t) override {
        return bTry(pclError, [&] { m_clFile.xReopen(eACCESS::Read); });
    }
    bool bRead(CXError* pclError, int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) override {
        return bTry(pclError, [&] { m_clFile.xRead(oOffset, pBuffer, nSize, pnRead); });
    }
    bool bRead(CXError* pclError, void* pBuffer, uint32_t nSize, uint32_t* pnRead) override {
        return bTry(pclError, [&] { m_clFile.xRead(pBuffer, nSize, pnRead); });
    }
    bool bSeek(CXError* pclError, int64_t oOffset, eSEEK eFrom) override {
        return bTry(pclError, [&] { m_clFile.xSeek(oOffset, eFrom); });
    }
    int64_t oGetSize(CXError* pclError) override {
        int64_t oSize = -1;
        return bTry(pclError, [&] { oSize = m_clFile.xoGetSize(); }) ? oSize : -1;
    }
    int64_t oGetSizeFast(CXError* pclError) override {
        int64_t oSize = -1;
        return bTry(pclError, [&] { oSize = m_clFile.xoGetSizeFast(); }) ? oSize : -1;
    }
    bool bReadLine(CXError* pclError, char* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t dwOptions) override {
        bool bLine = false;
        return bTry(pclError, [&] { bLine = m_clFile.xbReadLine(pszBuffer, nSize, pbTruncated, dwOptions); }) && bLine;
    }
    const char* pszGetName() const override { return m_clFile.bIsOpen() ? m_clFile.pszGetName() : m_sPath.c_str(); }
    int64_t oGetOffset() override { return m_clFile.oGetOffset(); }
    bool bIsOpen() const override { return m_clFile.bIsOpen(); }

private:
    ~CElement() = default;

    template <class TOperation>
    static bool bTry(CXError* pclError, TOperation fnOperation) {
        if (pclError) pclError->RAZ();
        try {
            fnOperation();
            return true;
        } catch (const CXError& clError) {
            if (pclError) pclError->Copy(&clError);
            return false;
        }
    }

    std::atomic<uint32_t> m_dwReferences = 1;
    const std::string m_sPath;
    CDiskFile m_clFile;
};

bool bIsLibraryKind(uint32_t dwKind) {
    return dwKind == element::DataFile || dwKind == element::IndexFile || dwKind == element::MemoFile ||
           dwKind == element::FullTextFile;
}

}  // namespace

IXRZLElement* piOpenElementBeside(const fs::path& clFolder, const char* pszName, uint32_t dwKind) {
    if (!pszName || !bIsLibraryKind(dwKind)) return nullptr;
    // Only the last part of the name counts: an element never lies outside the application's folder.
    const fs::path clName = fs::path(sAnsiToUtf8(pszName)).filename();
    if (clName.empty() || clName == "." || clName == "..") return nullptr;
    std::error_code clIgnored;
    const fs::path clPath = clFolder / clName;
    return fs::is_regular_file(clPath, clIgnored) ? new CElement(clPath) : nullptr;
}

}  // namespace vm
