// A notification of a server, as a connection applies it to the record cache: the pages that have become stale, then
// the locks of other clients. The first byte says whether the server sends the flags of its locks.
#include <memory>

#include "base/XError.h"
#include "client/Notifier.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    static const auto pclManager = [] {
        auto pclNew = std::make_unique<CCacheManager>();
        gpclCacheManager = pclNew.get();
        return pclNew;
    }();
    if (nSize == 0) return 0;
    const stCapabilities stServer =
        (pbyData[0] & 1) ? stCapabilities{eFONC_CS::LockFlags} : stCapabilities{eFONC_CS::Compression};
    CVXClient clClient(stServer);
    CMessageBuffer clSource;
    clSource.SetCodedData(pbyData + 1, static_cast<uint32_t>(nSize - 1));
    try {
        CNotif clNotif(&clClient, &clSource);
        clNotif.Process();
    } catch (const CXError&) {
    }
    return 0;
}
