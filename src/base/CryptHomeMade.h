#pragma once

#include "base/Crypt.h"

/// The fast byte-mixing cipher. Every byte of the result depends on the length, so a text is deciphered whole.
/// A key given to `Crypt` or `Uncrypt` serves that call only.
class CCryptHomeMade : public CCrypt {
public:
    bool bSetPassword(const char* pszPassword) override;
    void Crypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) override;
    void Uncrypt(uint8_t* pbyData, uint32_t dwSize, const CryptKey* pKey) override;
    void BuildCryptKeyAnsi(CryptKey* pKey, const char* pszPassword) override;
};
