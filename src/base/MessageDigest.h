#pragma once

#include <cstdint>

#include "base/RZUnknown.h"

/// A digest fed in pieces. It holds no lock.
class IMessageDigest : public CRZUnknown {
public:
    virtual void AddData(const uint8_t* pbyData, uint32_t dwSize) = 0;
    /// Writes `dwGetDigestSize` bytes. The next data starts a new message.
    virtual void FinalDigest(uint8_t* pbyDigest) = 0;
    /// Forgets the data added so far; a key stays.
    virtual void Reset() = 0;
    virtual uint32_t dwGetBlockSize() const { return 64; }
    virtual uint32_t dwGetDigestSize() const = 0;
    virtual bool bHasKey() const { return false; }
    virtual void SetKey(const uint8_t* /*pbyKey*/, uint32_t /*dwSize*/) {}
};
