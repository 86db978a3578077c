// Rectangles, texts, reserved fields and embedded buffers.
#include <algorithm>

#include "base/RZBuffer.h"
#include "base/TString.h"
#include "base/WinTypes.h"

namespace {

constexpr uint32_t FieldSize = sizeof(uint32_t);

// The field starts as zeros, so a length of 1 to 4 bytes reads as a little-endian number: bytes 2C
// 01 with width 2 give 300. Both callers refuse a greater width first.
uint32_t dwLoadLength(const void* pField, uint32_t dwWidth) {
    uint8_t abyField[FieldSize] = {};
    std::memcpy(abyField, pField, dwWidth);
    return LoadLE<uint32_t>(abyField);
}

/// Stops at the terminator of the source and completes with zeros.
void CopyPadded(char* pcTarget, const char* pcSource, std::size_t nSize) {
    const std::size_t nLength = strnlen(pcSource, nSize);
    std::fill_n(std::copy_n(pcSource, nLength, pcTarget), nSize - nLength, '\0');
}

}  // namespace

CRZBuffer& CRZBuffer::operator<<(const RECT& stRect) {
    return *this << stRect.left << stRect.top << stRect.right << stRect.bottom;
}

CRZBuffer& CRZBuffer::operator>>(RECT& stRect) {
    // Asks for all 16 bytes before any field is assigned, rather than stopping halfway through the
    // rectangle.
    __xRequire(4 * sizeof(int32_t));
    return *this >> stRect.left >> stRect.top >> stRect.right >> stRect.bottom;
}

CRZBuffer& CRZBuffer::operator<<(const CTString& clText) {
    SetString(clText.pszGet());
    return *this;
}

CRZBuffer& CRZBuffer::operator>>(CTString& clText) {
    clText.Set(xpszGetString());
    return *this;
}

void CRZBuffer::SetString(const char* pszText) {
    if (!pszText) pszText = "";
    Set(pszText, static_cast<uint32_t>(std::strlen(pszText) + 1));
}

// Returns a pointer into the buffer's own storage, not a copy. A null result leaves the position
// where it was, which lets `pszGetString` try again.
const char* CRZBuffer::__pszTakeString(uint32_t dwEnd) {
    if (m_dwPosition >= dwEnd) return nullptr;
    const auto* pszText = reinterpret_cast<const char*>(m_pbyData + m_dwPosition);
    const std::size_t nLength = strnlen(pszText, dwEnd - m_dwPosition);
    // Reaching `dwEnd` means that no terminator lies before it. From position 10 with an end of
    // 14, "ab" and its zero move the position to 13.
    if (m_dwPosition + nLength == dwEnd) return nullptr;
    m_dwPosition += static_cast<uint32_t>(nLength + 1);
    return pszText;
}

const char* CRZBuffer::pszGetString() {
    if (m_bCoded) {
        // A text that ends before the first coded byte is taken without decoding. Otherwise the
        // second try, after decoding, starts at the same position with the whole used size as its
        // limit.
        if (const char* pszText = __pszTakeString(std::min(m_dwFirstCodedByte, m_dwUsedSize))) return pszText;
        __xDecode();
    }
    return __pszTakeString(m_dwUsedSize);
}

const char* CRZBuffer::xpszGetString() {
    const char* pszText = pszGetString();
    if (!pszText) __xFail("Text without terminator");
    return pszText;
}

void CRZBuffer::SetVXString(const char* pszText, const void* pLength, uint32_t dwWidth, bool bZero) {
    if (dwWidth > FieldSize) __xFail("Length field too wide");
    const uint32_t dwLength = dwLoadLength(pLength, dwWidth);
    // The sum is made in 64 bits, since a length close to the 32-bit limit would wrap once the
    // field and the zero are added.
    auto* pcTarget = reinterpret_cast<char*>(__pbyPlaceSlowly(uint64_t{dwWidth} + dwLength + bZero));
    std::memcpy(pcTarget, pLength, dwWidth);
    pcTarget += dwWidth;
    // The length field decides how much is stored: a longer text is cut, and a null one becomes
    // zeros throughout.
    CopyPadded(pcTarget, pszText ? pszText : "", dwLength);
    if (bZero) pcTarget[dwLength] = '\0';
}

void CRZBuffer::GetVXString(char* pszTarget, uint32_t dwTargetSize, void* pLength, uint32_t dwWidth, bool bZero) {
    if (dwWidth > FieldSize) __xFail("Length field too wide");
    __xRequire(dwWidth);
    // Only peeks at the length. The position moves at `xGet`, after the text is known to fit its
    // destination and to be present in full.
    const uint32_t dwLength = dwLoadLength(pbyGetCurrentBuffer(), dwWidth);
    const uint64_t llTextSize = uint64_t{dwLength} + bZero;
    if (llTextSize > dwTargetSize) __xFail("Text longer than its destination");
    __xRequire(dwWidth + llTextSize);

    xGet(pLength, dwWidth);
    CopyPadded(pszTarget, reinterpret_cast<const char*>(xpbyTake(static_cast<uint32_t>(llTextSize))), dwLength);
    // A text that fills the destination exactly gets no terminator here: with length 8 and size 8,
    // the caller has to go by the length.
    if (dwLength < dwTargetSize) pszTarget[dwLength] = '\0';
}

uint32_t CRZBuffer::dwReserveNombreElement() {
    *this << uint32_t{0};
    return m_dwPosition - FieldSize;
}

void CRZBuffer::SetNombreElement(uint32_t dwOffset, uint32_t dwCount) {
    const uint64_t llEnd = uint64_t{dwOffset} + FieldSize;
    // The count is stored in plain form, so the coded bytes before the end of the field are
    // decoded first.
    __xDecodeBefore(llEnd);
    if (llEnd > m_dwUsedSize) __xFail("Reserved field past the end");
    StoreLE<uint32_t>(m_pbyData + dwOffset, dwCount);
}

void CRZBuffer::SetTaillePartie(uint32_t dwOffset) {
    // Counts what was written after the field: reserved at 20 with the position now at 50, the
    // part is 50 - 20 - 4 = 26 bytes.
    SetNombreElement(dwOffset, m_dwPosition - dwOffset - FieldSize);
}

void CRZBuffer::g_SerialiseBuffer(CRZBuffer* pclSource, CRZBuffer* pclTarget) {
    pclSource->__xDecode();
    const uint32_t dwSize = pclSource->m_dwUsedSize;
    uint8_t* pbyTarget = pclTarget->__pbyPlaceSlowly(uint64_t{FieldSize} + dwSize);
    // The source pointer is read after the space is made, and the move allows overlap, so both
    // arguments may be the same buffer. The size goes in last because it could then cover bytes
    // still to be copied.
    std::memmove(pbyTarget + FieldSize, pclSource->m_pbyData, dwSize);
    StoreLE<uint32_t>(pbyTarget, dwSize);
}

void CRZBuffer::g_DeserialiseBuffer(CRZBuffer* pclSource, CRZBuffer* pclTarget) {
    pclTarget->Clear();
    pclSource->__xRequire(FieldSize);
    const auto dwSize = LoadLE<uint32_t>(pclSource->pbyGetCurrentBuffer());
    pclSource->__xRequire(uint64_t{FieldSize} + dwSize);
    // A stored size of 10 takes 14 bytes from the source and hands on the last 10.
    pclTarget->Set(pclSource->xpbyTake(FieldSize + dwSize) + FieldSize, dwSize);
    pclTarget->m_dwPosition = 0;
}
