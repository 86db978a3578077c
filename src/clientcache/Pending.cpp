// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "clientcache/SnapShotVXClient.h"

void CSnapShotVXClient::vxReconnect(CReconnectInfo*) {
    xThrowPending("CSnapShotVXClient::vxReconnect");
}

void CSnapShotVXClient::vxReconnectPatch(CReconnectInfo*, CRZBuffer*) {
    xThrowPending("CSnapShotVXClient::vxReconnectPatch");
}
