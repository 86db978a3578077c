#pragma once

#include <cstdint>

#include "base/CryptKey.h"
#include "base/RZUnknown.h"

/// A symmetric cipher that works in place and keeps the length. Nothing in it detects a wrong key.
/// It holds no lock: those who share one hold their own around each use.
class CCrypt : public CRZUnknown {
public:
    /// Takes the first 16 bytes at most; a shorter key is completed with zeros.
    virtual bool bSetCryptKey(const void* pKey, uint32_t dwSize);
    virtual bool bSetCryptKey(const CryptKey* pKey);
    /// Derives a key from a password, leaving the object's own key alone. A null password is the empty one.
    virtual void BuildCryptKey(CryptKey* pKey, const char* pszPassword);
    virtual bool bSetPassword(const char* pszPassword) = 0;
    /// A null key means the object's own, which is all zeros until one is set.
    virtual void Crypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) = 0;
    virtual void Uncrypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) = 0;
    virtual void BuildCryptKeyAnsi(CryptKey* pKey, const char* pszPassword) = 0;

protected:
    CryptKey m_abyKey{};
};
