#pragma once

#include <cstdint>

/// The root of the interfaces that the engine and the native-access drivers exchange.
class INAVersion {
public:
    virtual int32_t nGetVersion() = 0;
    virtual int32_t nGetCompatSince() = 0;
    virtual int32_t nGetNAVersion() { return -1; }
    virtual int32_t nGetNACompatSince() { return -1; }

    virtual void NAVersion_EmptySlot_3() {}

protected:
    ~INAVersion() = default;
};
