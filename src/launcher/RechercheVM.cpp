#include "launcher/RechercheVM.h"

#include <climits>
#include <cstdio>
#include <filesystem>

#include "base/SharedLibrary.h"
#include "base/WinProfile.h"
#include "host/LauncherEntries.h"
#include "launcher/InfoExe.h"

namespace fs = std::filesystem;

eMODEFRAMEWORK g_nModeFramework = eMODEFRAMEWORK::ProgramDirectory;

namespace {

constexpr char CommonRuntimeRoot[] = "/usr/local/Norvik/lib/";
constexpr char RuntimeVersion[] = "14.0";

bool bIsFile(const fs::path& clPath) {
    std::error_code clError;
    return fs::is_regular_file(clPath, clError);
}

bool bRecordFlag(_stINFOEXE::STField stField) {
    const _stINFOEXE* pstInfo = pstRechercheFramework()->pstInfo;
    return pstInfo && pstInfo->bFlag(stField);
}

void SetFound(const char* pszDirectory, eMODEFRAMEWORK eMode) {
    pstRechercheFramework()->clRuntimeDirectory = pszDirectory;
    g_nModeFramework = eMode;
}

bool bLookIn(const char* pszDirectory, const char* pszName, eMODEFRAMEWORK eMode) {
    if (!bIsFile(fs::path(pszDirectory) / pszName)) return false;
    SetFound(pszDirectory, eMode);
    return true;
}

bool bLookInCommonDirectory(const char* pszName) {
    char szDirectory[PATH_MAX];
    return bRecordFlag(_stINFOEXE::UseCommonRuntime) &&
           bConstruitCheminFrameworkCommun(szDirectory, sizeof szDirectory, pszName) &&
           bLookIn(szDirectory, pszName, eMODEFRAMEWORK::CommonDirectory);
}

void* hLoadAndLocate(const char* pszPath) {
    void* hLibrary = hLoadLibrary(pszPath);
    if (hLibrary) SetFound(fs::path(pszGetLibraryPath(hLibrary)).parent_path().c_str(), eMODEFRAMEWORK::Path);
    return hLibrary;
}

void* hFindAndLoad(const char* pszName, const char* pszPath) {
    STRechercheFramework& stSearch = *pstRechercheFramework();
    stSearch.clRuntimeDirectory.Vide();
    // "./" keeps the loader from searching its own path for a file of the current directory.
    void* hNamed = pszPath && bIsFile(pszPath) ? hLoadAndLocate((fs::path(".") / pszPath).c_str()) : nullptr;
    stSearch.bPriority = hNamed != nullptr;
    if (hNamed) return hNamed;

    if (bLookIn(stSearch.clProgramDirectory.pszGet(), pszName, eMODEFRAMEWORK::ProgramDirectory) ||
        bRecordFlag(_stINFOEXE::LocalMachineOnly) || bLookInCommonDirectory(pszName))
        return hLoadLibrary(_czCheminCompletVM(pszName).pszGet());
    return hLoadAndLocate(pszName);
}

}  // namespace

STRechercheFramework* pstRechercheFramework() {
    static STRechercheFramework s_stSearch;
    return &s_stSearch;
}

void* hTrouveEtChargeVM(const char* pszName, const char* pszPath) {
    void* hMachine = hFindAndLoad(pszName, pszPath);
    if (_bInitLib(hMachine)) return hMachine;
    bFreeLibrary(hMachine);
    pstRechercheFramework()->clRuntimeDirectory.Vide();
    return nullptr;
}

bool bConstruitCheminFrameworkCommun(char* pszOut, unsigned nSize, const char* pszName) {
    if (std::string_view(pszName) == gszStandardMachine)
        return static_cast<unsigned>(snprintf(pszOut, nSize, "%s%s/", CommonRuntimeRoot, RuntimeVersion)) < nSize;

    const CTStringFormat clConfiguration("%s/%s.conf", pstRechercheFramework()->clProgramDirectory.pszGet(),
                                         fs::path(pszName).stem().c_str());
    const unsigned nLength =
        GetPrivateProfileString("FRAMEWORK", "CHEMIN", "", pszOut, nSize, clConfiguration.pszGet());
    return nLength > 0 && nLength < nSize - 1;
}

CTString _czCheminCompletVM(const char* pszName) {
    return (fs::path(pstRechercheFramework()->clRuntimeDirectory.pszGet()) / pszName).c_str();
}

bool _bInitLib(void* hLibrary) {
    PFNInitLibrary pfInitLibrary = nullptr;
    return bBindLibraryEntry(hLibrary, "bInitLibrary", pfInitLibrary) && pfInitLibrary(hLibrary);
}
