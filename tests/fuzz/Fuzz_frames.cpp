// A frame as the client's receive thread reads it: the header, the body compressed or not, then the reply in it.
// The header checksum is set on the fuzzed bytes so that the body is reached. Option 2 passes on a body whose checksum
// is wrong, which a reader would drop, so that the decoders behind it see every body.
#include <cstring>

#include "FuzzMessage.h"
#include "base/Compresseur.h"
#include "client/BufferCom.h"
#include "client/Frame.h"

namespace {
constexpr size_t nCheckedHeaderBytes = 11;
constexpr uint8_t byDictionaryMethod = 1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    // One byte of options, then the header.
    if (nSize < 1 + frame::HeaderSize) return 0;
    const bool bCompressed = pbyData[0] & 1;
    uint8_t abyHeader[frame::HeaderSize];
    std::memcpy(abyHeader, pbyData + 1, sizeof abyHeader);
    const uint32_t dwSum = frame::dwChecksum({abyHeader, nCheckedHeaderBytes}, frame::HeaderMask);
    std::memcpy(abyHeader + nCheckedHeaderBytes, &dwSum, sizeof dwSum);
    stFrameHeader stHeader;
    if (!stHeader.bLoad(abyHeader)) __builtin_trap();
    if (stHeader.dwTotalLength < frame::HeaderSize) return 0;

    // The body as it travels is what follows, whatever the header says of its length.
    const uint8_t* pbyBody = pbyData + 1 + frame::HeaderSize;
    auto dwLength = static_cast<uint32_t>(nSize - 1 - frame::HeaderSize);
    CBufferCom clBuffer;
    try {
        if (bCompressed) {
            CCompresseur clPacker(byDictionaryMethod);
            clPacker.ChangeSource(pbyBody, dwLength);
            const uint32_t nPlain = clPacker.dwTailleDecompression();
            if (nPlain > INT32_MAX) return 0;
            clBuffer.VerifieTailleBuffer(nPlain);
            clPacker.ChangeDestination(clBuffer.pbyGetBuffer(), nPlain);
            if (clPacker.dwDecompression() != nPlain) return 0;
            dwLength = nPlain;
        } else {
            clBuffer.VerifieTailleBuffer(dwLength);
            if (dwLength) std::memcpy(clBuffer.pbyGetBuffer(), pbyBody, dwLength);
        }
    } catch (const CXError&) {
        return 0;
    }
    if (frame::dwChecksum({clBuffer.pbyGetBuffer(), dwLength}, frame::BodyMask) != stHeader.dwBodyChecksum &&
        (pbyData[0] & 2) == 0)
        return 0;
    fuzz::DecodeMessage({clBuffer.pbyGetBuffer(), dwLength});
    return 0;
}
