// The memory, the cursor and the untyped accesses.
#include "base/RZBuffer.h"

#include <algorithm>

#include "base/Compresseur.h"
#include "base/CryptRC5.h"
#include "base/XError.h"
#include "base/XMalloc.h"

namespace {
constexpr uint64_t LargestSize = UINT32_MAX;
/// A block is given back to the heap only when it is larger than this and mostly unused.
constexpr uint32_t KeptCapacity = 4096;
}  // namespace

CRZBuffer::CRZBuffer() : CRZBuffer(0U) {}

CRZBuffer::CRZBuffer(uint32_t dwSize) {
    CRZBuffer::__vAllocBuffer(dwSize);
}

CRZBuffer::CRZBuffer(eBUFFER_PACKMETHOD ePack, uint32_t dwSize, uint32_t dwStep) : CRZBuffer(dwSize) {
    m_dwGrowthStep = dwStep;
    __InstallCompressor(ePack);
}

CRZBuffer::CRZBuffer(eBUFFER_CRYPTMETHOD eCrypt, eBUFFER_PACKMETHOD ePack, uint32_t dwSize, uint32_t dwStep,
                     const char* pszPassword)
    : CRZBuffer(ePack, dwSize, dwStep) {
    __InstallCipher(eCrypt, pszPassword, nullptr);
}

CRZBuffer::CRZBuffer(eBUFFER_CRYPTMETHOD eCrypt, eBUFFER_PACKMETHOD ePack, uint32_t dwSize, uint32_t dwStep,
                     const CryptKey* pKey)
    : CRZBuffer(ePack, dwSize, dwStep) {
    __InstallCipher(eCrypt, nullptr, pKey);
}

CRZBuffer::CRZBuffer(CRZBuffer& clOther) : CRZBuffer() {
    *this = clOther;
}

CRZBuffer& CRZBuffer::operator=(CRZBuffer& clOther) {
    if (this == &clOther) return *this;
    clOther.__xDecode();
    Clear();
    m_dwFirstCodedByte = 0;
    m_dwGrowthStep = clOther.m_dwGrowthStep;
    __InstallCipher(clOther.m_eCryptMethod, nullptr, &clOther.m_abyKey);
    __InstallCompressor(clOther.m_ePackMethod);
    __vReallocBuffer(clOther.m_dwAllocatedSize);
    SetAll(&clOther);
    return *this;
}

CRZBuffer::~CRZBuffer() {
    CRZBuffer::__vFreeBuffer();
}

void CRZBuffer::InitMemoire(uint32_t dwSize, uint32_t dwStep) {
    m_dwGrowthStep = dwStep;
    Clear();
    __Reserve(dwSize);
}

void CRZBuffer::__vAllocBuffer(uint32_t dwSize) {
    m_pbyData = static_cast<uint8_t*>(XXMALLOC_pNew_(dwSize));
    std::fill_n(m_pbyData, dwSize, 0);
    m_dwAllocatedSize = m_dwCapacity = m_dwUsedSize = dwSize;
    m_dwPosition = 0;
}

void CRZBuffer::__vReallocBuffer(uint32_t dwSize) {
    uint64_t llCapacity = m_dwCapacity;
    if (dwSize > m_dwCapacity)
        llCapacity = std::clamp<uint64_t>(llCapacity + llCapacity / 2, dwSize, LargestSize);
    else if (m_dwCapacity > KeptCapacity && dwSize < m_dwCapacity / 4)
        llCapacity = dwSize;
    if (llCapacity != m_dwCapacity) m_pbyData = static_cast<uint8_t*>(XXMALLOC_pResize_(m_pbyData, llCapacity));
    if (llCapacity < m_dwCapacity) __vFreeZBuffer();
    m_dwCapacity = static_cast<uint32_t>(llCapacity);
    m_dwAllocatedSize = dwSize;
    m_dwUsedSize = std::min(m_dwUsedSize, dwSize);
    if (m_dwPosition > dwSize) m_dwPosition = 0;
}

void CRZBuffer::__vFreeBuffer() {
    XMALLOC_Del_(std::exchange(m_pbyData, nullptr));
    m_dwAllocatedSize = m_dwCapacity = m_dwUsedSize = m_dwPosition = 0;
    __vFreeZBuffer();
}

void CRZBuffer::__vAllocZBuffer(uint32_t dwSize) {
    if (m_pbyWorkArea && dwSize <= m_dwWorkAreaSize) return;
    __vFreeZBuffer();
    m_pbyWorkArea = static_cast<uint8_t*>(XXMALLOC_pNew_(dwSize));
    m_dwWorkAreaSize = dwSize;
}

void CRZBuffer::__vFreeZBuffer() {
    XMALLOC_Del_(std::exchange(m_pbyWorkArea, nullptr));
    m_dwWorkAreaSize = 0;
}

uint32_t CRZBuffer::dwSizeof() const {
    uint64_t llSize = sizeof *this + m_dwAllocatedSize;
    if (m_pclCompresseur) llSize += m_dwAllocatedSize + sizeof(CCompresseur);
    if (m_pclCrypt) llSize += sizeof(CCryptRC5);
    return static_cast<uint32_t>(std::min(llSize, LargestSize));
}

void CRZBuffer::__Reserve(uint64_t llSize) {
    if (llSize <= m_dwAllocatedSize) return;
    if (llSize > LargestSize) throw CXExceptionMemory();
    __vReallocBuffer(
        static_cast<uint32_t>(std::clamp(uint64_t{m_dwAllocatedSize} + m_dwGrowthStep, llSize, LargestSize)));
}

void CRZBuffer::__GrowTo(uint64_t llSize) {
    if (llSize <= m_dwUsedSize) return;
    __Reserve(llSize);
    std::fill(m_pbyData + m_dwUsedSize, m_pbyData + llSize, 0);
    m_dwUsedSize = static_cast<uint32_t>(llSize);
}

void CRZBuffer::__ResizeBuffer(uint32_t dwSize) {
    if (dwSize > m_dwUsedSize) {
        __GrowTo(dwSize);
    } else if (m_dwAllocatedSize - dwSize >= m_dwGrowthStep) {
        __vReallocBuffer(dwSize);
    } else {
        m_dwUsedSize = dwSize;
        if (m_dwPosition >= dwSize) m_dwPosition = 0;
    }
}

void CRZBuffer::SetSize(uint32_t dwSize) {
    if (dwSize > 0) {
        __ResizeBuffer(dwSize);
        return;
    }
    m_bUndecodable = false;
    __vFreeBuffer();
    __vAllocBuffer(0);
}

void CRZBuffer::SetUsedSize(uint32_t dwSize) {
    __GrowTo(dwSize);
    m_dwUsedSize = dwSize;
    m_dwPosition = std::min(m_dwPosition, dwSize);
    if (dwSize == 0) m_bUndecodable = false;
}

void CRZBuffer::SetCodedSize(uint32_t dwSize) {
    SetSize(dwSize);
    __DeclareCoded(true);
}

void CRZBuffer::Clear() {
    m_dwUsedSize = m_dwPosition = 0;
    __DeclareCoded(false);
}

void CRZBuffer::ClearAll() {
    Clear();
    SetCryptMethod(eBUFFER_CRYPTMETHOD::None);
    SetPackMethod(eBUFFER_PACKMETHOD::None);
}

uint32_t CRZBuffer::__dwRemaining() const {
    return m_dwUsedSize - std::min(m_dwPosition, m_dwUsedSize);
}

uint32_t CRZBuffer::dwGetBytesLeft() {
    // Of the two codings only compression changes the size.
    if (m_pclCompresseur && !bDecode()) return 0;
    return __dwRemaining();
}

bool CRZBuffer::bEndOfBuffer(uint64_t llSize) {
    const bool bInHeader = m_dwPosition <= m_dwFirstCodedByte && llSize <= m_dwFirstCodedByte - m_dwPosition;
    return (bInHeader ? __dwRemaining() : dwGetBytesLeft()) < llSize;
}

uint64_t CRZBuffer::__llSeekTarget(int64_t oOffset, eBUFFER_SEEK eOrigin) {
    // Positions are those of the plain content, whose end is unknown while the tail is compressed.
    if (eOrigin == eBUFFER_SEEK::End && m_pclCompresseur) __xDecode();
    int64_t oTarget = std::min<int64_t>(oOffset, LargestSize + 1);
    if (eOrigin == eBUFFER_SEEK::Current) oTarget += m_dwPosition;
    if (eOrigin == eBUFFER_SEEK::End) oTarget += m_dwUsedSize;
    if (oTarget < 0) __xFail("Position before the start");
    // Nor can a coded tail be lengthened without ruining it.
    if (oTarget > m_dwUsedSize) __xDecodeBefore(static_cast<uint64_t>(oTarget));
    return static_cast<uint64_t>(oTarget);
}

void CRZBuffer::Seek(int64_t oOffset, eBUFFER_SEEK eOrigin) {
    const uint64_t llTarget = __llSeekTarget(oOffset, eOrigin);
    __GrowTo(llTarget);
    m_dwPosition = static_cast<uint32_t>(llTarget);
}

void CRZBuffer::SeekNoResize(int64_t oOffset, eBUFFER_SEEK eOrigin) {
    const uint64_t llTarget = __llSeekTarget(oOffset, eOrigin);
    m_dwPosition = static_cast<uint32_t>(std::min<uint64_t>(llTarget, m_dwUsedSize));
}

uint8_t* CRZBuffer::__pbyPlaceSlowly(uint64_t llSize) {
    __UncodeBufferIfNecessary(llSize);
    return __pbyPlaceInPresentForm(llSize);
}

uint8_t* CRZBuffer::__pbyPlaceInPresentForm(uint64_t llSize) {
    const uint64_t llEnd = m_dwPosition + llSize;
    __Reserve(llEnd);
    __GrowTo(m_dwPosition);
    m_dwUsedSize = std::max(m_dwUsedSize, static_cast<uint32_t>(llEnd));
    return m_pbyData + std::exchange(m_dwPosition, static_cast<uint32_t>(llEnd));
}

void CRZBuffer::__xRequire(uint64_t llSize) {
    __UncodeBufferIfNecessary(llSize);
    if (llSize > __dwRemaining()) __xFail("Read past the end");
}

uint32_t CRZBuffer::Set(const void* pData, uint32_t dwSize) {
    if (dwSize > 0) std::memmove(__pbyPlace(dwSize), pData, dwSize);
    return dwSize;
}

uint32_t CRZBuffer::Set(CRZBuffer* pclSource, uint32_t dwSize) {
    pclSource->__UncodeBufferIfNecessary(dwSize);
    __UncodeBufferIfNecessary(dwSize);
    __GrowTo(uint64_t{m_dwPosition} + dwSize);
    const uint32_t dwStart = m_dwPosition;
    pclSource->Get(m_pbyData + dwStart, dwSize);
    m_dwPosition = dwStart + dwSize;
    return dwSize;
}

uint32_t CRZBuffer::SetCodedData(const void* pData, uint32_t dwSize) {
    __CodeBufferIfNecessary(dwSize);
    if (dwSize > 0) std::memmove(__pbyPlaceInPresentForm(dwSize), pData, dwSize);
    return dwSize;
}

void CRZBuffer::Get(void* pTarget, uint32_t dwSize) {
    __UncodeBufferIfNecessary(dwSize);
    if (dwSize <= __dwRemaining()) xGet(pTarget, dwSize);
}

void CRZBuffer::xGet(void* pTarget, uint32_t dwSize) {
    if (dwSize > 0) std::memmove(pTarget, xpbyTake(dwSize), dwSize);
}

uint32_t CRZBuffer::dwGet(void* pTarget, uint32_t dwSize) {
    __UncodeBufferIfNecessary(dwSize);
    dwSize = std::min(dwSize, __dwRemaining());
    xGet(pTarget, dwSize);
    return dwSize;
}

void CRZBuffer::GetAll(CRZBuffer* pclTarget) {
    __xDecode();
    if (pclTarget != this) {
        pclTarget->Clear();
        pclTarget->Set(m_pbyData, m_dwUsedSize);
    }
    pclTarget->m_dwPosition = m_dwPosition = 0;
}

void CRZBuffer::MoveData(uint32_t dwTarget, uint32_t dwSource, uint32_t dwSize) {
    if (dwSize == 0) return;
    const uint64_t llTargetEnd = uint64_t{dwTarget} + dwSize;
    const uint64_t llSourceEnd = uint64_t{dwSource} + dwSize;
    __xDecodeBefore(std::max(llTargetEnd, llSourceEnd));
    if (llSourceEnd > std::max<uint64_t>(m_dwUsedSize, llTargetEnd)) __xFail("Move from past the end");
    __GrowTo(llTargetEnd);
    std::memmove(m_pbyData + dwTarget, m_pbyData + dwSource, dwSize);
    m_dwPosition = 0;
}

void CRZBuffer::__xFail(const char* pszReason) const {
    CXError clError(err::InternalError);
    clError.AddDebugMessage("##(CRZBuffer)-%1$s: position=<%2$u>, size=<%3$u>##", pszReason, m_dwPosition,
                            m_dwUsedSize);
    throw clError;
}
