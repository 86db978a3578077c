// What the launcher asks of the machine library. The machine defines and exports these functions; the launcher looks
// them up by name, and treats a missing `KL_` entry as one that does nothing and answers 0 or false.
//
// A run is:
//
//     bInitLibrary, pQueryProxy(nLauncherProxy), KL_DonneRZL, KL_DonneREP("."),
//     KL_SetParam(InternalLanguage), KL_SetParam(ActiveVersion),
//     KL_Run_Res                      or, for a daemon:  KL_Run_Service ... KL_Term_Service
//     KL_SetParam(End), TermLibrary, dlclose
//
// The first three and the run entry are indispensable. A start that fails midway goes straight to the last line, but
// without TermLibrary unless pQueryProxy(nLauncherProxy) gave its interface.
#pragma once

#include <cstdint>

class CSimpleBuffer;
class CXError;

// The three entries that every library of the platform has.

/// "bInitLibrary": receives the library's own handle; false makes the caller unload it without "TermLibrary".
using PFNInitLibrary = bool (*)(void* hLibrary);
/// "TermLibrary": the last call before the library is unloaded; none of its threads may be left.
using PFNTermLibrary = void (*)();
/// "pQueryProxy": an interface by number, or null.
using PFNQueryProxy = void* (*)(int32_t nProxy);

/// The number of the IVMLauncher, which the machine goes on owning.
inline constexpr int32_t nLauncherProxy = 100;

/// Shows an error that the application did not handle. The launcher ignores the two numbers and answers 0.
using PFNErreurVM = int (*)(const CXError* pclError, uintptr_t nParameter, uint32_t dwOptions);

class IVMLauncher {
public:
    /// The two numbers, both 0 from the launcher, are handed back to the callback.
    virtual void SetErrorCallback(PFNErreurVM pfCallback, uintptr_t nParameter, uint32_t dwOptions) = 0;

protected:
    ~IVMLauncher() = default;
};

enum class eMODEVM : uint8_t { Executable = 5 };

/// The codes of KL_SetParam, with their values. A code that the machine does not know answers 0.
namespace vmparam {
inline constexpr int32_t InternalLanguage = 1001;   ///< A language number; -1 leaves the choice to the machine.
inline constexpr int32_t ListLibraries = 1006;      ///< A CSimpleBuffer* to fill, for the LibraryPath; answers success.
inline constexpr int32_t InitLibrary = 1007;        ///< The name last given to KL_ListeDLL; answers its interface.
inline constexpr int32_t LibraryPath = 1009;        ///< A text, which the machine copies.
inline constexpr int32_t End = 1012;                ///< 0: close every context, end and unload the components.
inline constexpr int32_t Information = 1014;        ///< The number of a fact; answers the fact.
inline constexpr int32_t ExecutionMode = 1021;      ///< A number.
inline constexpr int32_t ActiveVersion = 1028;      ///< A number; 0 when the application has no versions.
inline constexpr int32_t DirectoryService = 1029;   ///< The address of a record of the machine's.
inline constexpr int32_t ConnectionHistory = 1030;  ///< The address of a record of the machine's.
}  // namespace vmparam

using PFNStopService = void (*)();
using PFNFinInit = void (*)(void* pArgument, uint32_t dwAction, uintptr_t nParameter);

#pragma GCC visibility push(default)
extern "C" {

/// Names the application library. The name has no directory: the file lies beside /proc/self/exe (a daemon works in
/// /tmp), and the application begins at `llOffset` in it. False refuses it; the launcher then ends with -1 and says
/// nothing, so the machine first reports why through the error callback.
bool KL_DonneRZL(const char* pszName, int64_t llOffset);

/// The default directory of the data files.
void KL_DonneREP(const char* pszDirectory);

intptr_t KL_SetParam(int32_t nCode, intptr_t nValue);

/// Runs the application to its end and stores its exit code. False when it could not run or ended on an error.
///
/// The command line lacks the program's name and stops at 1024 characters. One space follows each argument. An argument
/// that holds a space is between double quotes, or only its value when it has the form name=value.
bool KL_Run_Res(eMODEVM eMode, const char* pszProject, const char* pszCommandLine, int* pnResult);

/// Starts the application on a thread of the machine's and returns at once; false when it cannot. The standard streams
/// are /dev/null. The texts must be copied.
///
/// When the application ends by itself, the machine closes its contexts, ends the engine and only then calls `pfStop`,
/// from any thread: the process exits at once, without a further call to the machine.
bool KL_Run_Service(const char* pszProject, const char* pszCommandLine, PFNStopService pfStop, int32_t nReserved);

/// Stops and joins the application's thread, which may have ended already. Comes on SIGTERM, and right after
/// KL_Run_Service when another instance of the service turns out to be running.
bool KL_Term_Service(int32_t nReserved);

// The launcher binds the rest for the development tools, and never calls them in a run.

/// Runs one element of the project as a test.
bool KL_TestEx(eMODEVM eMode, const char* pszName, int32_t nReserved);
/// List the component libraries, or the application libraries, that `pszName` needs. The buffer may be null.
bool KL_ListeDLL(CSimpleBuffer* pclList, const char* pszName);
bool KL_ListeRZL(CSimpleBuffer* pclList, const char* pszName);
/// The two directories of the user-rights files.
void KL_DonneGPU(const char* pszDirectory, const char* pszDirectory2);
/// Asks for a call once the project is initialised.
void KL_DonneFinInit(PFNFinInit pfCallback, void* pArgument);
/// Prepares the test of a query.
void KL_InitGoRequete(void* pArgument);
}
#pragma GCC visibility pop
