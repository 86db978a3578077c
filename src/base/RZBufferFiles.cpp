// The transfer of the coded form to and from files.
#include <algorithm>

#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/XFile.h"

// Writes a buffer's coded form through a CXFile and reads it back, with or without a file offset.
// The read methods wrap their xRead call in a lambda and hand it to one of two templates: one
// replaces the whole content, the other fills in at the cursor.
void CRZBuffer::xToFile(CXFile* pclFile, uint32_t* pdwWritten) {
    CodeBuffer();
    pclFile->xWrite(m_pbyData, m_dwUsedSize, pdwWritten);
}

void CRZBuffer::xToFile(CXFile* pclFile, int64_t oOffset, uint32_t* pdwWritten) {
    CodeBuffer();
    pclFile->xWrite(oOffset, m_pbyData, m_dwUsedSize, pdwWritten);
}

template <class Reader>
void CRZBuffer::__xReadWholeFile(uint32_t dwSize, const uint32_t* pdwRead, Reader fnRead) {
    Clear();
    __Reserve(dwSize);
    fnRead(m_pbyData);
    // Looked at only after the read has filled it in, and capped: asked for 100 bytes, a count of
    // 60 gives 60. Until here the size is 0, so a read that throws leaves no content.
    m_dwUsedSize = pdwRead ? std::min(*pdwRead, dwSize) : dwSize;
    __DeclareCoded(true);
}

void CRZBuffer::xSetAllFromFile(CXFile* pclFile, uint32_t dwSize, uint32_t* pdwRead) {
    __xReadWholeFile(dwSize, pdwRead, [&](void* pTarget) { pclFile->xRead(pTarget, dwSize, pdwRead); });
}

void CRZBuffer::xSetAllFromFile(CXFile* pclFile, uint32_t dwSize, int64_t oOffset, uint32_t* pdwRead) {
    __xReadWholeFile(dwSize, pdwRead, [&](void* pTarget) { pclFile->xRead(oOffset, pTarget, dwSize, pdwRead); });
}

template <class Reader>
void CRZBuffer::__xReadFile(uint32_t dwSize, const uint32_t* pdwRead, Reader fnRead) {
    __CodeBufferIfNecessary(dwSize);
    const uint32_t dwFormerSize = m_dwUsedSize;
    const uint64_t llEnd = uint64_t{m_dwPosition} + dwSize;
    // Restores the size if growing or reading throws; the cursor has not moved by then.
    const ScopeFail clShrinkBack([&] { m_dwUsedSize = dwFormerSize; });
    __GrowTo(llEnd);
    // The address is taken after the growth, which may have moved the block.
    fnRead(pbyGetCurrentBuffer());
    m_dwPosition += pdwRead ? std::min(*pdwRead, dwSize) : dwSize;
    if (llEnd == m_dwUsedSize) m_dwUsedSize = m_dwPosition;
}

void CRZBuffer::xSetFromFile(CXFile* pclFile, uint32_t dwSize, uint32_t* pdwRead) {
    __xReadFile(dwSize, pdwRead, [&](void* pTarget) { pclFile->xRead(pTarget, dwSize, pdwRead); });
}

void CRZBuffer::xSetFromFile(CXFile* pclFile, uint32_t dwSize, int64_t oOffset, uint32_t* pdwRead) {
    __xReadFile(dwSize, pdwRead, [&](void* pTarget) { pclFile->xRead(oOffset, pTarget, dwSize, pdwRead); });
}
