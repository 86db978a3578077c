// A compressed block, as a file or a frame holds it: its header names its method and its sizes. Any plain bytes that
// are compressed unpack to the same bytes.
#include <cstring>
#include <vector>

#include "base/Compresseur.h"
#include "base/XError.h"

namespace {
constexpr uint8_t byDictionaryMethod = 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const auto dwSize = static_cast<uint32_t>(nSize);
    try {
        CCompresseur clPacker(byDictionaryMethod);
        clPacker.ChangeSource(pbyData, dwSize);
        const uint32_t nPlain = clPacker.dwTailleDecompression();
        if (nPlain != CCompresseurBase::InvalidSize) {
            std::vector<uint8_t> abyPlain(nPlain);
            clPacker.ChangeDestination(abyPlain.data(), nPlain);
            clPacker.dwDecompression();
        }
    } catch (const CXError&) {
    }

    CCompresseur clPacker(byDictionaryMethod);
    clPacker.ChangeSource(pbyData, dwSize);
    std::vector<uint8_t> abyPacked(clPacker.dwTailleMinCompression());
    clPacker.ChangeDestination(abyPacked.data(), static_cast<uint32_t>(abyPacked.size()));
    const uint32_t dwPacked = clPacker.dwCompression();
    CCompresseur clUnpacker(byDictionaryMethod);
    clUnpacker.ChangeSource(abyPacked.data(), dwPacked);
    if (clUnpacker.dwTailleDecompression() != dwSize) __builtin_trap();
    std::vector<uint8_t> abyBack(dwSize + 1);
    clUnpacker.ChangeDestination(abyBack.data(), dwSize);
    if (clUnpacker.dwDecompression() != dwSize || (dwSize && std::memcmp(abyBack.data(), pbyData, dwSize) != 0))
        __builtin_trap();
    return 0;
}
