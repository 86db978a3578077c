#pragma once

#include <cstdint>
#include <string>

#include "base/WinTypes.h"

class CXError;
struct STProxy;

/// A sibling library, which answers the same exports as the engine. Its owner does the locking, and calls Unload.
class CProxyDll {
public:
    using FnQueryProxy = void*(int32_t nProxy);
    using FnDeclareProxy = void(const STProxy**, uint16_t*, const STProxy**, uint16_t*);
    using FnCommandeComposante = void(int32_t nCode, void* pArgument);

    CProxyDll() = default;
    /// A library that is already at hand.
    CProxyDll(void* hLibrary, FnQueryProxy* pfQueryProxy);

    /// Opens the library `pszName` in `pszDirectory` or, without one, beside the program and then in the current
    /// directory; runs its bInitLibrary and binds its entries. Each place that fails adds to `pclError`, even when a
    /// later one succeeds. `pszPath` is null, or MAX_PATH bytes that receive the path opened. A library whose
    /// bInitLibrary is missing or fails stays open until Unload.
    bool bLoad(const char* pszName, CXError* pclError, const char* pszDirectory = nullptr, char* pszPath = nullptr);
    void Link();
    void InitCommande();
    /// Runs the library's TermLibrary and closes it. False when none was loaded.
    bool Unload();

    /// Starts the library's execution object; true when it has none.
    bool bInitDLLExecution();
    intptr_t TermDLLExecution();

    /// Keeps the directory, without leading blanks or a final newline, and with a final "/".
    static void SetCheminLib(const char* pszPath);
    /// Writes into the MAX_PATH bytes of `pszOut` the path of `pszName` in `pszFirst` when it is there, else in
    /// `pszSecond`, else the bare name. Tells whether the file exists in one of the two.
    static bool s_bConstruitCheminDLL(char* pszOut, const char* pszName, const char* pszSecond, const char* pszFirst);
    static bool bDLLDisponible(const char*, const char*, const char*) { return true; }

    static inline char ms_szCheminLib[MAX_PATH] = {};

    // Null when nothing is loaded, or when the library lacks the entry.
    void* m_hLibrary = nullptr;
    FnQueryProxy* m_pfQueryProxy = nullptr;
    void* m_pfQueryProxyEx = nullptr;
    FnDeclareProxy* m_pfDeclareProxy = nullptr;
    FnCommandeComposante* m_pfCommandeComposante = nullptr;

private:
    bool __bOpen(const std::string& sPath, CXError* pclError);
    bool __bOpenBesideProgram(const char* pszName, CXError* pclError);
    bool __bOpenInCurrentDirectory(const char* pszName, CXError* pclError);
};

// These tell the machine of a library that the engine has loaded or is about to close. False without a machine.
bool bInitDLLFromVM(void* hLibrary, uint32_t dwFlags);
bool bInitDLLFromVM(void* hLibrary);
void TermDLLFromVM(void* hLibrary);
