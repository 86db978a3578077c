#pragma once

#include <cstdint>

#include "base/RZBuffer.h"

/// How the frames of one session are named and coded. Fixed when the session opens.
struct stSessionCoding {
    uint32_t dwSessionId = 0;
    bool bCompress = false;
    eBUFFER_CRYPTMETHOD eCryptMethod = eBUFFER_CRYPTMETHOD::None;
    CryptKey abyKey{};
};
