#include "client/FrameFields.h"

#include <cwchar>

#include "base/AUString.h"
#include "base/SimpleBuffer.h"
#include "base/WinTypes.h"
#include "client/SerialiseClientServeur.h"

void CFieldWriter::__PutBytes(const void* pBytes, size_t nSize) {
    if (m_pbyTarget && nSize != 0) std::memcpy(m_pbyTarget + m_llSize, pBytes, nSize);
    m_llSize += nSize;
}

void CFieldWriter::Put(std::span<const uint8_t> abyBlock) {
    Put(static_cast<uint32_t>(abyBlock.size()));
    __PutBytes(abyBlock.data(), abyBlock.size());
}

void CFieldWriter::Put(const char* pszText) {
    Put(std::span(reinterpret_cast<const uint8_t*>(pszText), pszText ? std::strlen(pszText) + 1 : 0));
}

void CFieldWriter::Put(const CAUStringManip& clText) {
    Put(uint8_t{clText.bIsWide()});
    const wchar_t* pwszText = clText.pszGetWide();
    if (!pwszText) return Put(clText.pszGetAnsi());
    const size_t nUnits = std::wcslen(pwszText) + 1;
    Put(static_cast<uint32_t>(nUnits * sizeof(uint16_t)));
    for (const wchar_t wcCharacter : std::span(pwszText, nUnits)) Put(static_cast<uint16_t>(wcCharacter));
}

void CFieldWriter::Put(const CSimpleBuffer* pclBlock) {
    Put(pclBlock ? std::span(pclBlock->pGetConstBuffer(), pclBlock->dwLng()) : std::span<const uint8_t>());
}

void CFieldWriter::Put(CSerialiseClientServeur* pclBody) {
    CRZBuffer& clContent = *pclBody->pclGetBuffer();
    const uint32_t dwSize = clContent.dwGetUncodedSize();
    Put(std::span<const uint8_t>(clContent.pbyGetUncodedBuffer(), dwSize));
}

void CFieldWriter::Put(const GUID* pstId) {
    Put(pstId->Data1);
    Put(pstId->Data2);
    Put(pstId->Data3);
    __PutBytes(pstId->Data4, sizeof pstId->Data4);
}

std::span<const uint8_t> CFieldReader::xabyTake(size_t nSize) {
    const auto abyField = m_clCursor.abyTake(nSize);
    if (m_clCursor.bFailed()) xThrowInvalidMessage(m_pszPeer);
    return abyField;
}

const char* CFieldReader::xpszText() {
    const auto abyText = xabyBlock();
    if (abyText.empty()) return nullptr;
    if (!std::memchr(abyText.data(), 0, abyText.size())) xThrowInvalidMessage(m_pszPeer);
    return reinterpret_cast<const char*>(abyText.data());
}

void CFieldReader::xReadBody(CSerialiseClientServeur* pclBody) {
    const auto abyContent = xabyBlock();
    pclBody->SetContent(abyContent.data(), static_cast<uint32_t>(abyContent.size()));
}
