/*
 * Digests a message that arrives in pieces of any length. AddData gathers bytes into a block and
 * transforms each one that fills up; FinalDigest pads the rest, writes the result and resets the
 * object for the next message.
 */
#include "base/SHA160.h"

#include <algorithm>

namespace {
constexpr uint8_t EndMarker = 0x80;
constexpr std::size_t BitLengthOffset = 56;
}  // namespace

void CSHA160::Reset() {
    m_adwChain = CCryptRC5::InitialHashState;
    m_llMessageBytes = 0;
}

void CSHA160::AddData(const uint8_t* pbyData, uint32_t dwSize) {
    for (std::size_t nLeft = dwSize; nLeft > 0;) {
        // The place in the block follows from the total length. Full blocks are transformed at
        // once, so FinalDigest finds room for the marker.
        const std::size_t nFilled = m_llMessageBytes % m_abyBlock.size();
        const std::size_t nTaken = std::min(nLeft, m_abyBlock.size() - nFilled);
        std::copy_n(pbyData, nTaken, &m_abyBlock[nFilled]);
        pbyData += nTaken;
        nLeft -= nTaken;
        m_llMessageBytes += nTaken;
        if (nFilled + nTaken == m_abyBlock.size()) _Transform();
    }
}

void CSHA160::FinalDigest(uint8_t* pbyDigest) {
    const std::size_t nFilled = m_llMessageBytes % m_abyBlock.size();
    m_abyBlock[nFilled] = EndMarker;
    std::fill(m_abyBlock.begin() + nFilled + 1, m_abyBlock.end(), 0);
    // The length needs the bytes from 56 on. With 55 bytes filled the marker takes the last free
    // place and one block is enough; with 56 the length moves to a block of its own.
    if (nFilled >= BitLengthOffset) {
        _Transform();
        m_abyBlock.fill(0);
    }
    const uint64_t llBits = m_llMessageBytes * 8;
    Word2Bytes(static_cast<uint32_t>(llBits >> 32), &m_abyBlock[BitLengthOffset]);
    Word2Bytes(static_cast<uint32_t>(llBits), &m_abyBlock[BitLengthOffset + 4]);
    _Transform();
    for (std::size_t i = 0; i < m_adwChain.size(); ++i) Word2Bytes(m_adwChain[i], pbyDigest + 4 * i);
    Reset();
}

void CSHA160::Word2Bytes(uint32_t dwWord, uint8_t* pbyTarget) {
    for (int i = 0; i < 4; ++i) pbyTarget[i] = static_cast<uint8_t>(dwWord >> (24 - 8 * i));
}

void CSHA160::_Transform() {
    CCryptRC5::HashState adwWorking = m_adwChain;
    CCryptRC5::HashLoop(m_abyBlock.data(), adwWorking);
    // The worked state is added to the chain, so each block's result depends on all the blocks
    // before it.
    for (std::size_t i = 0; i < m_adwChain.size(); ++i) m_adwChain[i] += adwWorking[i];
}
