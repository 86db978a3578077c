#include "client/Frame.h"

#include "base/LittleEndian.h"
#include "client/BufferCom.h"

namespace {
constexpr size_t nCheckedHeaderBytes = 11;
}

uint32_t frame::dwChecksum(std::span<const uint8_t> abyData, uint32_t dwMask) {
    uint32_t dwSum = 0;
    const uint8_t* pbyNext = abyData.data();
    const uint8_t* const pbyEnd = pbyNext + abyData.size();
    for (; pbyEnd - pbyNext >= 4; pbyNext += 4) dwSum += LoadLE<uint32_t>(pbyNext);
    for (; pbyNext != pbyEnd; ++pbyNext) dwSum += *pbyNext;
    return dwSum ^ dwMask;
}

uint8_t* frame::pbyReserveBody(CBufferCom& clBuffer, uint64_t llBodyLength) {
    if (llBodyLength > UINT32_MAX - HeaderSize) throw CXExceptionMemory();
    clBuffer.VerifieTailleBuffer(static_cast<uint32_t>(HeaderSize + llBodyLength));
    return clBuffer.pbyGetBuffer() + HeaderSize;
}

void stFrameHeader::Store(uint8_t* pbyHeader) const {
    CByteWriter clWriter({pbyHeader, frame::HeaderSize});
    clWriter.Write<int16_t>(nFunction);
    clWriter.Write<uint32_t>(dwTotalLength);
    clWriter.Write<uint8_t>(byCallNumber);
    clWriter.Write<uint32_t>(dwSessionId);
    clWriter.Write<uint32_t>(frame::dwChecksum({pbyHeader, nCheckedHeaderBytes}, frame::HeaderMask));
    clWriter.Write<uint32_t>(dwBodyChecksum);
}

bool stFrameHeader::bLoad(const uint8_t* pbyHeader) {
    CByteReader clReader({pbyHeader, frame::HeaderSize});
    nFunction = clReader.Read<int16_t>();
    dwTotalLength = clReader.Read<uint32_t>();
    byCallNumber = clReader.Read<uint8_t>();
    dwSessionId = clReader.Read<uint32_t>();
    const auto dwHeaderChecksum = clReader.Read<uint32_t>();
    dwBodyChecksum = clReader.Read<uint32_t>();
    return dwHeaderChecksum == frame::dwChecksum({pbyHeader, nCheckedHeaderBytes}, frame::HeaderMask);
}
