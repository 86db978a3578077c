#pragma once

#include <cstdint>

#include "base/TString.h"
#include "base/WinTypes.h"
#include "host/LauncherEntries.h"
#include "launcher/InfoExe.h"

/// The exit code of a launcher that could not start or run its application.
inline constexpr int nExitFailure = -1;

/// What precedes a compressed library that is stored in the program's file.
struct _stINFODLL {
    static constexpr size_t CompressedSizeOffset = 522;
    uint8_t abyBytes[526];
};

/// Runs the application of this program through the machine: bInit, nRun, bTerm. One at a time in a process.
class CRZExe {
public:
    CRZExe(HINSTANCE hModule, HINSTANCE hModule2, const char* pszCommandLine);
    /// Leaves the machine as it is.
    virtual ~CRZExe();
    CRZExe(const CRZExe&) = delete;
    CRZExe& operator=(const CRZExe&) = delete;

    /// Loads the machine and tells it the application. A failure sets the exit code and leaves nothing loaded.
    bool bInit(int* pnExitCode);
    /// The application's exit code.
    int nRun();
    /// Ends and unloads the machine, if there is one.
    bool bTerm();

    /// Reads from the program's own file; false unless every byte is there.
    bool bChargeBlock(int64_t llOffset, unsigned nSize, void* pOut) const;
    /// Reads the stored library whose record lies at `llOffset`; false when it is cut short or damaged.
    bool __bDecompresseDLL(int64_t llOffset, const _stINFODLL& stLibrary, CSimpleBuffer* pclOut,
                           unsigned* pnSize) const;

    static bool s_bChargeInfoExe(HINSTANCE hModule, _stINFOEXE* pstInfo);
    static int _CallBackErreurVM(const CXError* pclError, uintptr_t nParameter, uint32_t dwOptions);

    // There is no splash window and no single-instance lock on this system.
    static void s_KillSplash(void*) {}
    static void s_ExecuteAction(void*, uint32_t, uintptr_t) {}
    void LibereMutex() {}

protected:
    virtual void _vAfficheErreur(const char* pszText);

    const char* pszGetCommandLine() const { return m_clCommandLine.pszGet(); }
    std::string sGetProject() const { return m_stInfo.sText(_stINFOEXE::ProjectName); }

private:
    static void __VerifModeDebogage();
    bool _bChargeInfoExe(int* pnExitCode);
    bool _bCheckMonoInstance(int*) { return true; }
    bool _bVerifMajReseau(int*) { return true; }
    void _InitElementIntegre() {}
    bool _bInitFramework();
    bool _bInitRZL();
    void _InitParamVX();

    static inline bool ms_bModeDebogage = false;

    HINSTANCE m_hModule;
    HINSTANCE m_hModule2;
    CTString m_clCommandLine;
    _stINFOEXE m_stInfo{};
    CTString m_clProgramPath;
    bool m_bVMInitialised = false;
    void* m_hMachine = nullptr;
    PFNTermLibrary m_pfTermLibrary = nullptr;
};
