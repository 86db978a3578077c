#include "base/MemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/StreamAlgorithms.h"

void CMemoryStream::xRequire(bool bCondition) const {
    if (bCondition) return;
    clBeginStreamError(_pclGetXError());
    xThrowStreamError(_pclGetXError());
}

void CMemoryStream::__DeleteMemory() {
    m_abyOwned = std::vector<uint8_t>();
    m_pbyMemory = nullptr;
    m_nOffset = 0;
    m_nSize = 0;
}

void CMemoryStream::__xResizeMemory(uint64_t llSize) {
    xRequire(llSize <= UINT32_MAX);
    m_abyOwned.resize(llSize);
    m_pbyMemory = m_abyOwned.data();
    m_nSize = static_cast<uint32_t>(llSize);
}

void CMemoryStream::xAssociate(uint8_t* pbyMemory, uint32_t nSize) {
    xRequire(m_eState == eSTATE::Closed);
    __DeleteMemory();
    m_bOwnsMemory = false;
    m_bAutoExpand = false;
    m_pbyMemory = pbyMemory;
    m_nSize = nSize;
    m_eState = eSTATE::Associated;
}

void CMemoryStream::xOpen(const char* pszName, eACCESS eAccess, eSHARE, eCREATE eCreate, eFLAG, bool* pbCreated) {
    m_sName = pszName ? pszName : "";
    const bool bCreate = eCreate == eCREATE::CreateAlways;
    xRequire(eAccess == eACCESS::Read || eAccess == eACCESS::Write || eAccess == eACCESS::ReadWrite);
    xRequire(bCreate || (eCreate == eCREATE::OpenExisting && m_eState == eSTATE::Associated));
    if (bCreate) __DeleteMemory();
    m_bOwnsMemory = bCreate;
    m_eAccess = eAccess;
    m_eState = eSTATE::Open;
    if (pbCreated) *pbCreated = bCreate;
}

void CMemoryStream::xSetAutoExpandMode(bool bOn) {
    xRequire(m_eState != eSTATE::Closed && m_bOwnsMemory);
    m_bAutoExpand = bOn;
}

void CMemoryStream::xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    xSeek(oOffset);
    xWrite(pData, nSize, pnWritten);
}

void CMemoryStream::xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    xSeek(oOffset);
    xRead(pBuffer, nSize, pnRead);
}

void CMemoryStream::xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    xRequire(bIsOpen() && bIsWritable(m_eAccess));
    if (m_bOwnsMemory && nSize > m_nSize - m_nOffset) __xResizeMemory(uint64_t{m_nOffset} + nSize);
    const uint32_t nCount = std::min(nSize, m_nSize - m_nOffset);
    xRequire(pnWritten || nCount == nSize);
    if (nCount > 0) std::memcpy(m_pbyMemory + m_nOffset, pData, nCount);
    m_nOffset += nCount;
    if (pnWritten) *pnWritten = nCount;
}

void CMemoryStream::xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    xRequire(bIsOpen() && m_eAccess != eACCESS::Write);
    const uint32_t nCount = std::min(nSize, m_nSize - m_nOffset);
    xRequire(pnRead || nCount == nSize);
    if (nCount > 0) std::memcpy(pBuffer, m_pbyMemory + m_nOffset, nCount);
    m_nOffset += nCount;
    if (pnRead) *pnRead = nCount;
}

void CMemoryStream::xSeek(int64_t oOffset, eSEEK eFrom) {
    // Refused, not wrapped: an offset read from a damaged file must not land on valid bytes.
    xRequire(oOffset >= -int64_t{UINT32_MAX} && oOffset <= UINT32_MAX);
    int64_t oTarget = 0;
    if (eFrom == eSEEK::Start) oTarget = oOffset;
    if (eFrom == eSEEK::Current) oTarget = m_nOffset + oOffset;
    if (eFrom == eSEEK::End) oTarget = m_nSize - std::abs(oOffset);
    xRequire(oTarget >= 0 && (oTarget <= m_nSize || m_bAutoExpand));
    if (oTarget > m_nSize) __xResizeMemory(static_cast<uint64_t>(oTarget));
    m_nOffset = static_cast<uint32_t>(oTarget);
}

bool CMemoryStream::xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t) {
    return xbReadStreamLine(*this, pszBuffer, nSize, pbTruncated, 0, m_nSize);
}

bool CMemoryStream::xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t) {
    return xbReadStreamLine(*this, pszBuffer, nSize, pbTruncated, 0, m_nSize);
}
