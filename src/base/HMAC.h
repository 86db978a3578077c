#pragma once

#include <memory>
#include <vector>

#include "base/MessageDigest.h"

/// HMAC (RFC 2104) over any digest. The key is the empty one until `SetKey`.
class CHMAC : public IMessageDigest {
public:
    /// With `bOwn` the digest is destroyed with this object, whatever its reference count; otherwise it must outlive
    /// it. Nobody else may use the digest between the first `AddData` and `FinalDigest`.
    CHMAC(IMessageDigest* piDigest, bool bOwn);

    void AddData(const uint8_t* pbyData, uint32_t dwSize) override;
    void FinalDigest(uint8_t* pbyDigest) override;
    void Reset() override;
    uint32_t dwGetBlockSize() const override { return m_piDigest->dwGetBlockSize(); }
    uint32_t dwGetDigestSize() const override { return m_piDigest->dwGetDigestSize(); }
    bool bHasKey() const override { return true; }
    void SetKey(const uint8_t* pbyKey, uint32_t dwSize) override;

private:
    void __StartInnerPass();

    IMessageDigest* m_piDigest;
    std::unique_ptr<IMessageDigest> m_piOwnedDigest;
    std::vector<uint8_t> m_abyInnerPad;
    std::vector<uint8_t> m_abyOuterPad;
    std::vector<uint8_t> m_abyInnerResult;
    bool m_bInnerStarted = false;
};
