#include "client/BufferCom.h"

#include <algorithm>

namespace {
constexpr uint32_t dwGrowthStep = 1024;
constexpr uint32_t dwSmallestFrame = 27;
constexpr uint32_t dwOwnSizeKept = 4096;
constexpr uint32_t dwCompressedSizeKept = 6144;
}  // namespace

void CBufferCom::stArea::Reserve(uint32_t dwSize) {
    if (dwCapacity >= dwSize) return;
    const uint64_t llRounded = (uint64_t{dwSize} / dwGrowthStep + 1) * dwGrowthStep;
    if (llRounded > UINT32_MAX) throw CXExceptionMemory();
    *this = {};
    pbyData.reset(static_cast<uint8_t*>(XXMALLOC_pNew_(llRounded)));
    dwCapacity = static_cast<uint32_t>(llRounded);
}

void CBufferCom::VerifieTailleBuffer(uint32_t dwSize) {
    SetExternBuffer(nullptr, 0);
    m_stOwn.Reserve(std::max(dwSize, dwSmallestFrame));
}

void CBufferCom::SizeLimit() {
    SetExternBuffer(nullptr, 0);
    if (m_stOwn.dwCapacity > dwOwnSizeKept) m_stOwn = {};
    if (m_stCompressed.dwCapacity > dwCompressedSizeKept) m_stCompressed = {};
}

CHeapPtr<uint8_t> CBufferCom::TakeOwnerShip() {
    CHeapPtr<uint8_t> pbyData = std::move(m_stOwn.pbyData);
    RAZ();
    return pbyData;
}

void CBufferCom::SetExternBuffer(uint8_t* pbyData, uint32_t dwSize) {
    m_pbyLent = pbyData;
    m_dwLentSize = dwSize;
}

void CBufferCom::RAZ() {
    m_stOwn = {};
    m_stCompressed = {};
    SetExternBuffer(nullptr, 0);
}
