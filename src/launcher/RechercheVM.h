// The search for the machine library.
#pragma once

#include "base/TString.h"
#include "base/WinTypes.h"

struct _stINFOEXE;

/// What the search goes by, which CRZExe fills, and what it found.
struct STRechercheFramework {
    bool bModeDebogage = false;
    CTString clRuntimeDirectory;  ///< Where the machine was found.
    CTString clProgramDirectory;
    HINSTANCE hModule = nullptr;
    const _stINFOEXE* pstInfo = nullptr;
    bool bService = false;
    bool bPriority = false;  ///< The parameters file named the machine.
};

STRechercheFramework* pstRechercheFramework();

enum class eMODEFRAMEWORK { ProgramDirectory = 0, Path = 1, CommonDirectory = 2 };

/// By which road the machine was found.
extern eMODEFRAMEWORK g_nModeFramework;

/// The machine library, loaded and initialised, or null. `pszPath` is tried first; then the file `pszName` is looked
/// for in the program's directory, in the common runtime directory and on the loader's search path.
void* hTrouveEtChargeVM(const char* pszName, const char* pszPath);

/// The common runtime directory of a machine; false when it has none, or when it does not fit.
bool bConstruitCheminFrameworkCommun(char* pszOut, unsigned nSize, const char* pszName);

/// The name within the runtime directory; the bare name while there is none.
CTString _czCheminCompletVM(const char* pszName);

/// The result of the library's "bInitLibrary"; false without one.
bool _bInitLib(void* hLibrary);
