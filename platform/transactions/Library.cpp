// The exports through which the engine loads the library and asks it for transaction objects.
#include <cstdint>

#include "Transaction.h"
#include "host/Services.h"

extern "C" {

[[gnu::visibility("default")]] bool bInitLibrary(void*) {
    return true;
}

[[gnu::visibility("default")]] void TermLibrary() {}

/// A new object for each request: one transaction, one cancel by files or one test, then released.
[[gnu::visibility("default")]] void* pQueryProxy(int32_t nProxy) {
    if (nProxy != service::Transaction) return nullptr;
    try {
        return static_cast<IVXTransaction*>(new CTransaction);
    } catch (...) {
        return nullptr;
    }
}
}
