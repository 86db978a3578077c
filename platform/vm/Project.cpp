#include "Project.h"

#include <fstream>
#include <iterator>

#include "Elements.h"
#include "Engine.h"
#include "Failure.h"
#include "Machine.h"
#include "base/SimpleBuffer.h"

namespace vm {

namespace fs = std::filesystem;

namespace {

bool bIsFile(const fs::path& clPath) {
    std::error_code clIgnored;
    return fs::is_regular_file(clPath, clIgnored);
}

}  // namespace

fs::path CProject::clQueryPath(const char* pszName) const {
    return m_clFolder / (fs::path(sAnsiToUtf8(pszName)).filename().string() + ".sql");
}

uint32_t CProject::dwGetNameKind(const char* pszName) {
    if (!pszName) return namekind::Unknown;
    if (CMachine* pclMachine = CMachine::s_pclCurrent())
        if (const uint32_t dwKind = pclMachine->dwGetDeclaredKind(pszName)) return dwKind;
    return bIsFile(clQueryPath(pszName)) ? namekind::Query : namekind::Unknown;
}

CXError* CProject::pclLoadElement(STElementRequest* pstRequest) {
    const char* pszName = pstRequest->pszName ? pstRequest->pszName : pstRequest->pszPath;
    if (!pszName) pszName = "";
    fs::path clPath = pstRequest->dwKind == element::Query ? clQueryPath(pszName) : pszName;
    if (!bIsFile(clPath)) clPath = m_clFolder / clPath;

    std::ifstream clFile(clPath, std::ios::binary);
    if (!bIsFile(clPath) || !clFile) {
        thread_local CXError s_clError;
        bFail(&s_clError, "The application has no element <" + sAnsiToUtf8(pszName) + ">.");
        return &s_clError;
    }
    const std::string sContent(std::istreambuf_iterator<char>(clFile), {});
    pstRequest->pclContent->CopyBuffer(sContent.data(), static_cast<uint32_t>(sContent.size()));
    return nullptr;
}

IXRZLElement* CProject::piOpenElement(const char* pszName, uint32_t dwKind, uint32_t* pdwLocation) {
    const std::string& sLibrary = clEngine().m_stSettings.sLibrary;
    if (sLibrary.empty()) return nullptr;
    IXRZLElement* const piElement = piOpenElementBeside(m_clFolder / sLibrary, pszName, dwKind);
    // The application has one library, its folder.
    if (piElement && pdwLocation) *pdwLocation = 1;
    return piElement;
}

uintptr_t CProject::dwAction(uint32_t dwCode, uintptr_t) {
    if (dwCode == vmaction::ClientActionWaits) m_bActionWaits = true;
    return dwCode == vmaction::HasAssistance;
}

}  // namespace vm
