// The entries through which the machine loads and drives the engine. tables/exports.txt lists every export.
#pragma once

#include <cstdint>

struct STProxy;

#define VX_EXPORT [[gnu::visibility("default")]]

extern "C" {

/// The first call, with the library's own handle. After a failure, call TermLibrary all the same.
VX_EXPORT bool bInitLibrary(void* hInstance);
/// The last call. Every object that the library handed out has been released.
VX_EXPORT void TermLibrary();
/// Runs one of the codes of host/Execution.h; 0 for any other.
VX_EXPORT intptr_t Execution(uint32_t dwCode, void* pArgument);
/// Hands out one of proxy::, or null. Throws a CXError when the object cannot be made.
VX_EXPORT void* pQueryProxy(int32_t nProxy);
/// Whether the engine works with that version of the library `nCaller`; a known caller is told the engine's version.
VX_EXPORT bool bDLLCompatible(int32_t nCaller, uint32_t dwVersion, uint32_t* pdwAnswer);
/// The objects that the engine serves, and those of the machine that it uses.
VX_EXPORT void DeclareProxy(const STProxy** ppstExports, uint16_t* pwExports, const STProxy** ppstImports,
                            uint16_t* pwImports);
/// Answers one of componentinfo::, and 0 to any other code.
VX_EXPORT uintptr_t InfoComposante(uint32_t dwCode, uintptr_t nIndex);
/// Runs one of rescommand::.
VX_EXPORT void CommandeComposante(int32_t nCode, void* pArgument);

/// A run of terminated texts, from "VersionInfoMarkStart" to "VersionInfoMarkEnd", for the tools that deploy it.
VX_EXPORT extern const char* const VersionInfo;
}
