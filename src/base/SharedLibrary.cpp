/*
 * Wraps the system's dynamic loader so that a null handle, or a null or empty path, gives a plain
 * failure result without reaching it.
 */
#include "base/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

void* hLoadLibrary(const char* pszPath) {
    // Given no name, the loader would answer with the program itself.
    return pszPath && *pszPath ? dlopen(pszPath, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* hLoadLibraryForGood(const char* pszPath) {
    return pszPath && *pszPath ? dlopen(pszPath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) : nullptr;
}

bool bFreeLibrary(void* hLibrary) {
    return hLibrary && dlclose(hLibrary) == 0;
}

const char* pszGetLibraryError() {
    // Reading the error also clears it, so a second call in a row gives an empty text.
    const char* pszError = dlerror();
    return pszError ? pszError : "";
}

const char* pszGetLibraryPath(void* hLibrary) {
    link_map* pstMap = nullptr;
    return hLibrary && dlinfo(hLibrary, RTLD_DI_LINKMAP, &pstMap) == 0 ? pstMap->l_name : "";
}

void* pGetLibraryEntry(void* hLibrary, const char* pszName) {
    // The loader can take a null handle as a request to search the symbols of the whole program,
    // so it must not get one.
    return hLibrary ? dlsym(hLibrary, pszName) : nullptr;
}
