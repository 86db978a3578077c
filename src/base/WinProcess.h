// The running program, its command line and environment, and its child processes, under their Windows names.
#pragma once

#include <cstdint>

#include "base/WinTypes.h"

/// The path of the running program, whatever the module; cut to fit.
bool GetModuleFileName(HINSTANCE hModule, char* pszOut, unsigned nSize);

/// Joins the arguments, each followed by a space and quoted when it holds one, into at most 1024 characters.
/// Not locked: call it before other threads exist.
void SetCommandLine(int argc, const char* const* argv);
const char* GetCommandLine();

/// Starts a program, without a shell or a search of the path, and waits up to a second for it. Without `pszPath`
/// the first word of the command line is the program. False when it cannot be run or ends with 255.
/// Every pointer may be null.
bool CreateProcess(const char* pszPath, const char* pszCommandLine, int* pnPid, int* pbStillRunning, int* pnExitCode);
/// Sends SIGTERM.
bool TerminateProcess(int nPid, int nExitCode);
/// Waits for a child, for the time rounded up to whole seconds: its pid once it has ended (the exit code is then
/// stored), 0 while it runs, -1 on error.
int WaitPid(int nPid, unsigned nMilliseconds, int* pnExitCode);
/// Handles SIGALRM (null: by doing nothing) in such a way that it interrupts system calls.
void InitAlarmHandler(void (*pfHandler)(int));

/// Copies at most `nSize` characters AND a terminator, and returns their number; with `nSize` 0, returns the length
/// of the value. 0 when there is no such variable.
unsigned GetEnvironmentVariable(const char* pszName, char* pszOut, unsigned nSize);
/// A null value removes the variable.
bool SetEnvironmentVariable(const char* pszName, const char* pszValue);

inline constexpr unsigned STD_INPUT_HANDLE = static_cast<unsigned>(-10);
inline constexpr unsigned STD_OUTPUT_HANDLE = static_cast<unsigned>(-11);
inline constexpr unsigned STD_ERROR_HANDLE = static_cast<unsigned>(-12);
/// A file descriptor, or -1.
int GetStdHandle(unsigned nStream);

inline constexpr uint32_t VER_PLATFORM_LINUX = 1000;
struct OSVERSIONINFO {
    uint32_t dwOSVersionInfoSize;  ///< Set by the caller.
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char szCSDVersion[128];
};
/// Gives the platform only; the other fields become 0.
bool GetVersionEx(OSVERSIONINFO* pstVersion);

inline constexpr uint16_t LANG_SYSTEM_DEFAULT = 2048;
inline uint16_t GetSystemDefaultLangID() {
    return LANG_SYSTEM_DEFAULT;
}
/// Programs have no string resources here.
inline int nEmule_LoadStringA(HINSTANCE, unsigned, char*, int) {
    return 0;
}
