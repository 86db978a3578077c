// The exports through which the engine loads the library and borrows its services.
#include <cstdint>

#include "Filter.h"
#include "Query.h"
#include "SavedQuery.h"
#include "Version.h"
#include "host/Services.h"
#include "host/StdVersion.h"

extern "C" {

[[gnu::visibility("default")]] bool bInitLibrary(void*) {
    return true;
}

[[gnu::visibility("default")]] void TermLibrary() {}

[[gnu::visibility("default")]] bool bDLLCompatible(int32_t nCaller, uint32_t dwCallerVersion, uint32_t* pdwAnswer) {
    if (nCaller != nVardexLibrary || dwCallerVersion < static_cast<uint32_t>(nLibraryVersion)) return false;
    if (pdwAnswer) *pdwAnswer = nLibraryVersion;
    return true;
}

/// A compiled query is read by an object of its own; the other services are one object for the library.
[[gnu::visibility("default")]] void* pQueryProxy(int32_t nService) {
    switch (nService) {
    case service::SQLFilterManager: return piGetFilterManager();
    case service::RequeteManager: return piGetQueryManager();
    case service::SqlSauve: try { return piNewSavedQuery();
        } catch (...) {
            return nullptr;
        }
    default: return nullptr;
    }
}
}
