#include "component/ProxyDll.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/DiskFile.h"
#include "base/SharedLibrary.h"
#include "base/WinProcess.h"
#include "base/XError.h"
#include "component/Exports.h"
#include "host/Execution.h"
#include "values/Conversion.h"

namespace {

bool bIsGiven(const char* pszText) {
    return pszText && *pszText;
}

std::string sJoin(std::string_view svDirectory, const char* pszName) {
    return std::string(svDirectory).append(svDirectory.ends_with('/') ? "" : "/").append(pszName);
}

/// False when the path had to be cut.
bool bCopyPath(char* pszOut, const std::string& sPath) {
    return std::snprintf(pszOut, MAX_PATH, "%s", sPath.c_str()) < static_cast<int>(MAX_PATH);
}

bool bAddLoadError(CXError* pclError, const std::string& sPath, const std::string& sReason) {
    if (!pclError) return false;
    CXError clFurther;
    CXError& clTarget = pclError->bIsError() ? clFurther : *pclError;
    clTarget.SetUserError(err::LibraryLoadFailed, sPath.c_str());
    if (!sReason.empty()) clTarget.SetSystemErrorMessage(sReason.c_str());
    clTarget.AddDebugMessage("DLL qui provoque le chargement : %1$s", "RZVX");
    if (&clTarget != pclError) pclError->AddSubError(&clFurther);
    return false;
}

/// Why code must not be taken from `sPath`, or null. In a directory that everyone can write to, such as the one that
/// a service runs in, any user could have planted the file or a link to it.
const char* pszReasonToDistrust(const std::string& sPath) {
    struct stat stDirectory, stEntry, stFile;
    if (stat(".", &stDirectory) != 0) return std::strerror(errno);
    if (!(stDirectory.st_mode & S_IWOTH)) return nullptr;
    if (lstat(sPath.c_str(), &stEntry) != 0 || stat(sPath.c_str(), &stFile) != 0) return std::strerror(errno);
    const auto bTrusted = [](const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); };
    return bTrusted(stEntry) && bTrusted(stFile) ? nullptr
                                                 : "The file belongs to another user, in a directory open to everyone";
}

}  // namespace

CProxyDll::CProxyDll(void* hLibrary, FnQueryProxy* pfQueryProxy)
    : m_hLibrary(hLibrary), m_pfQueryProxy(pfQueryProxy), m_pfDeclareProxy(DeclareProxy) {}

bool CProxyDll::bLoad(const char* pszName, CXError* pclError, const char* pszDirectory, char* pszPath) {
    if (bIsGiven(pszDirectory)) {
        Unload();
        if (!__bOpen(sJoin(pszDirectory, pszName), pclError)) return false;
    } else if (!m_hLibrary && !__bOpenBesideProgram(pszName, pclError) &&
               !__bOpenInCurrentDirectory(pszName, pclError)) {
        return false;
    }
    if (pszPath) bCopyPath(pszPath, pszGetLibraryPath(m_hLibrary));

    bool (*pfInitLibrary)(void*);
    if (!bBindLibraryEntry(m_hLibrary, "bInitLibrary", pfInitLibrary) || !pfInitLibrary(m_hLibrary)) return false;
    Link();
    return true;
}

bool CProxyDll::__bOpen(const std::string& sPath, CXError* pclError) {
    if (sPath.size() >= MAX_PATH) return bAddLoadError(pclError, sPath, std::strerror(ENAMETOOLONG));
    m_hLibrary = hLoadLibrary(sPath.c_str());
    return m_hLibrary || bAddLoadError(pclError, sPath, pszGetLibraryError());
}

bool CProxyDll::__bOpenBesideProgram(const char* pszName, CXError* pclError) {
    // Larger than a path may be, so that a longer one is refused instead of being cut to another directory.
    char szProgram[PATH_MAX] = {};
    if (!GetModuleFileName(nullptr, szProgram, sizeof szProgram))
        return bAddLoadError(pclError, pszName, std::strerror(errno));
    const std::string_view svProgram = szProgram;
    return __bOpen(sJoin(svProgram.substr(0, svProgram.rfind('/')), pszName), pclError);
}

bool CProxyDll::__bOpenInCurrentDirectory(const char* pszName, CXError* pclError) {
    char szDirectory[MAX_PATH];
    if (!getcwd(szDirectory, sizeof szDirectory)) return bAddLoadError(pclError, pszName, std::strerror(errno));
    const std::string sPath = sJoin(szDirectory, pszName);
    if (const char* pszReason = pszReasonToDistrust(sPath)) return bAddLoadError(pclError, sPath, pszReason);
    return __bOpen(sPath, pclError);
}

void CProxyDll::Link() {
    bBindLibraryEntry(m_hLibrary, "pQueryProxy", m_pfQueryProxy);
    m_pfQueryProxyEx = pGetLibraryEntry(m_hLibrary, "pQueryProxyEx");
    bBindLibraryEntry(m_hLibrary, "DeclareProxy", m_pfDeclareProxy);
    InitCommande();
}

void CProxyDll::InitCommande() {
    bBindLibraryEntry(m_hLibrary, "CommandeComposante", m_pfCommandeComposante);
}

bool CProxyDll::Unload() {
    if (!m_hLibrary) return false;
    if (void (*pfTermLibrary)(); bBindLibraryEntry(m_hLibrary, "TermLibrary", pfTermLibrary)) pfTermLibrary();
    const bool bClosed = bFreeLibrary(m_hLibrary);
    *this = CProxyDll();
    return bClosed;
}

bool CProxyDll::bInitDLLExecution() {
    PFNExecution pfExecution;
    STInfoInitialise stInfo{.dwUsage1 = 4};
    return !bBindLibraryEntry(m_hLibrary, "Execution", pfExecution) || pfExecution(execution::Initialise, &stInfo) != 0;
}

intptr_t CProxyDll::TermDLLExecution() {
    PFNExecution pfExecution;
    return bBindLibraryEntry(m_hLibrary, "Execution", pfExecution) ? pfExecution(execution::Terminate, nullptr) : 0;
}

void CProxyDll::SetCheminLib(const char* pszPath) {
    std::string_view svPath = pszPath + std::strspn(pszPath, " \t");
    svPath = svPath.substr(0, MAX_PATH - sizeof "/");
    if (svPath.ends_with('\n')) svPath.remove_suffix(1);
    bCopyPath(ms_szCheminLib, svPath.empty() ? "" : sJoin(svPath, ""));
}

bool CProxyDll::s_bConstruitCheminDLL(char* pszOut, const char* pszName, const char* pszSecond, const char* pszFirst) {
    const auto bExistsIn = [&](const char* pszDirectory) {
        return bCopyPath(pszOut, sJoin(pszDirectory, pszName)) && CDiskFile::bExist(pszOut);
    };
    if (bIsGiven(pszFirst) && bExistsIn(pszFirst)) return true;
    if (bIsGiven(pszSecond)) return bExistsIn(pszSecond);
    bCopyPath(pszOut, pszName);
    return false;
}

bool bInitDLLFromVM(void* hLibrary, uint32_t dwFlags) {
    bool (*pfInitDLLEx)(void*, uint32_t, uint32_t);
    return bBindLibraryEntry(ghConvVM, "InitDLLEx", pfInitDLLEx) ? pfInitDLLEx(hLibrary, dwFlags, 0)
                                                                 : bInitDLLFromVM(hLibrary);
}

bool bInitDLLFromVM(void* hLibrary) {
    bool (*pfInitDLL)(void*);
    return bBindLibraryEntry(ghConvVM, "InitDLL", pfInitDLL) && pfInitDLL(hLibrary);
}

void TermDLLFromVM(void* hLibrary) {
    if (void (*pfTermDLL)(void*); bBindLibraryEntry(ghConvVM, "TermDLL", pfTermDLL)) pfTermDLL(hLibrary);
}
