/*
 * Supplies a cipher's default key handling: keys given as raw bytes are padded, then pass through
 * the virtual CryptKey overload, where a derived class can react.
 */
#include "base/Crypt.h"

#include <algorithm>

bool CCrypt::bSetCryptKey(const void* pKey, uint32_t dwSize) {
    CryptKey abyKey{};
    std::copy_n(static_cast<const uint8_t*>(pKey), std::min<std::size_t>(dwSize, abyKey.size()), abyKey.begin());
    return bSetCryptKey(&abyKey);
}

bool CCrypt::bSetCryptKey(const CryptKey* pKey) {
    m_abyKey = *pKey;
    return true;
}

void CCrypt::BuildCryptKey(CryptKey* pKey, const char* pszPassword) {
    BuildCryptKeyAnsi(pKey, pszPassword ? pszPassword : "");
}
