#include "base/HMAC.h"

#include <algorithm>

namespace {
constexpr uint8_t InnerMask = 0x36;
constexpr uint8_t OuterMask = 0x5C;
}  // namespace

CHMAC::CHMAC(IMessageDigest* piDigest, bool bOwn)
    : m_piDigest(piDigest),
      m_piOwnedDigest(bOwn ? piDigest : nullptr),
      m_abyInnerPad(piDigest->dwGetBlockSize(), InnerMask),
      m_abyOuterPad(piDigest->dwGetBlockSize(), OuterMask),
      m_abyInnerResult(piDigest->dwGetDigestSize()) {
    m_piDigest->Reset();
}

void CHMAC::SetKey(const uint8_t* pbyKey, uint32_t dwSize) {
    Reset();
    std::fill(m_abyInnerPad.begin(), m_abyInnerPad.end(), 0);
    if (dwSize > dwGetBlockSize()) {
        m_piDigest->AddData(pbyKey, dwSize);
        m_piDigest->FinalDigest(m_abyInnerPad.data());
    } else {
        std::copy_n(pbyKey, dwSize, m_abyInnerPad.begin());
    }
    for (std::size_t i = 0; i < m_abyInnerPad.size(); ++i) {
        m_abyOuterPad[i] = m_abyInnerPad[i] ^ OuterMask;
        m_abyInnerPad[i] ^= InnerMask;
    }
}

void CHMAC::AddData(const uint8_t* pbyData, uint32_t dwSize) {
    __StartInnerPass();
    m_piDigest->AddData(pbyData, dwSize);
}

void CHMAC::FinalDigest(uint8_t* pbyDigest) {
    __StartInnerPass();
    m_piDigest->FinalDigest(m_abyInnerResult.data());
    m_piDigest->AddData(m_abyOuterPad.data(), dwGetBlockSize());
    m_piDigest->AddData(m_abyInnerResult.data(), dwGetDigestSize());
    m_piDigest->FinalDigest(pbyDigest);
    m_bInnerStarted = false;
}

void CHMAC::Reset() {
    if (m_bInnerStarted) m_piDigest->Reset();
    m_bInnerStarted = false;
}

void CHMAC::__StartInnerPass() {
    if (!m_bInnerStarted) m_piDigest->AddData(m_abyInnerPad.data(), dwGetBlockSize());
    m_bInnerStarted = true;
}
