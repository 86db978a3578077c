/*
 * Destroys the object with its last reference; the count stays in a local because members are gone
 * after the delete.
 */
#include "base/RZUnknown.h"

uint32_t CRZUnknown::dwRelease() {
    const uint32_t dwCount = _dwDecrementRef();
    if (dwCount == 0) delete this;
    return dwCount;
}
