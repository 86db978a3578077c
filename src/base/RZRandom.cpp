/*
 * Produces pseudo-random bytes by passing a seed and clock readings through the caller's cipher.
 * `Reseed` draws the seed and key from the system and has to set the key before anything is
 * enciphered. Single bytes and whole blocks both come from `__NextBlock`, which advances the same
 * state, so the two kinds of call affect each other's sequence.
 */
#include "base/RZRandom.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <span>

#include "base/Crypt.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/SimpleBuffer.h"
#include "base/XError.h"
#include "base/XMalloc.h"

namespace {

bool bReadRandomDevice(std::span<uint8_t> abyTarget) {
    const int nDescriptor = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (nDescriptor < 0) return false;
    const ScopeExit clClose([&] { close(nDescriptor); });
    // A short read counts as a failure, so a partly filled target leads on to `getentropy`.
    return read(nDescriptor, abyTarget.data(), abyTarget.size()) == std::ssize(abyTarget);
}

/// Session keys come from here, so the clock is no substitute when the device cannot be opened.
void xDrawSystemBytes(std::span<uint8_t> abyTarget) {
    if (bReadRandomDevice(abyTarget) || getentropy(abyTarget.data(), abyTarget.size()) == 0) return;
    // Saved at once, because building the error object could change `errno`.
    const auto dwSystemError = static_cast<uint32_t>(errno);
    CXError clError("##(CRZRandom)-No source of random bytes##", err::InternalError);
    clError.SetSystemError(dwSystemError);
    throw clError;
}

}  // namespace

CRZRandom::CRZRandom(CCrypt* pclCipher) : m_pclCipher(pclCipher) {
    Reseed();
}

void CRZRandom::Reseed() {
    std::array<uint8_t, BlockSize + sizeof(CryptKey)> abyDrawn;
    // The first 8 bytes drawn are the seed and the rest is the key. The draw is repeated while the
    // seed equals the first 8 bytes of the key.
    const uint8_t* pbyKey = &abyDrawn[BlockSize];
    do {
        xDrawSystemBytes(abyDrawn);
        m_llSeed = LoadLE<uint64_t>(abyDrawn.data());
    } while (m_llSeed == LoadLE<uint64_t>(pbyKey));
    if (!m_pclCipher->bSetCryptKey(pbyKey, sizeof(CryptKey))) throw CXExceptionMemory();
    __MixTime(std::time(nullptr));
    __MixTime(std::clock());
}

uint64_t CRZRandom::__llEncipher(uint64_t llBlock) {
    uint8_t abyBlock[BlockSize];
    StoreLE<uint64_t>(abyBlock, llBlock);
    m_pclCipher->Crypt(abyBlock, BlockSize, nullptr);
    return LoadLE<uint64_t>(abyBlock);
}

void CRZRandom::__MixTime(int64_t llTime) {
    // The previous value stays in the mix, so two calls within one clock tick do not encipher the
    // bare time again.
    m_llDateTime = __llEncipher(m_llDateTime ^ static_cast<uint32_t>(llTime));
}

void CRZRandom::__NextBlock() {
    __MixTime(std::clock());
    const uint64_t llOutput = __llEncipher(m_llSeed ^ m_llDateTime);
    // The next seed depends on this output and the same date value, so it must be computed after
    // the output.
    m_llSeed = __llEncipher(llOutput ^ m_llDateTime);
    StoreLE<uint64_t>(m_abyOutput.data(), llOutput);
    m_dwBytesLeft = BlockSize;
}

uint8_t CRZRandom::GenerateByte() {
    if (m_dwBytesLeft == 0) __NextBlock();
    // The counter is also the index: a fresh block is handed out from byte 7 down to byte 0.
    return m_abyOutput[--m_dwBytesLeft];
}

uint32_t CRZRandom::GenerateBlock(CSimpleBuffer* pclOut, uint32_t dwBlocks) {
    // More than 536870911 blocks would wrap the 32-bit byte size.
    if (dwBlocks > UINT32_MAX / BlockSize) throw CXExceptionMemory();
    pclOut->SetSize(dwBlocks * BlockSize);
    uint8_t* pbyOut = pclOut->pGetBuffer();
    for (uint32_t i = 0; i < dwBlocks; ++i) {
        __NextBlock();
        pbyOut = std::copy(m_abyOutput.begin(), m_abyOutput.end(), pbyOut);
    }
    // The last block has already been given out in full, so `GenerateByte` must start a new one.
    m_dwBytesLeft = 0;
    return dwBlocks;
}
