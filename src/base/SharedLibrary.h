// Libraries loaded at run time. Ours all export the same names, so each is loaded with its symbols kept to itself.
#pragma once

/// Loads with every symbol bound at once; a name without "/" is searched by the loader. Null on failure.
void* hLoadLibrary(const char* pszPath);
/// The same, for a library that keeps what it allocates in its own globals and never frees it: it stays loaded until
/// the process ends, so that each load after the first finds it as it was instead of leaking a fresh copy.
void* hLoadLibraryForGood(const char* pszPath);
/// False when the loader refuses, or for null.
bool bFreeLibrary(void* hLibrary);
/// Why the last operation of this thread failed; never null, and valid until its next one.
const char* pszGetLibraryError();
/// The file from which the library was loaded, valid while it stays loaded; empty when unknown.
const char* pszGetLibraryPath(void* hLibrary);

/// The address of an export; null when it, or the library, is missing.
void* pGetLibraryEntry(void* hLibrary, const char* pszName);

/// Points `pfEntry` at an export, or at null, and tells whether there is one.
template <class TFunction>
bool bBindLibraryEntry(void* hLibrary, const char* pszName, TFunction*& pfEntry) {
    pfEntry = reinterpret_cast<TFunction*>(pGetLibraryEntry(hLibrary, pszName));
    return pfEntry != nullptr;
}
