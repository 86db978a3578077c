/*
 * Writes and reads messages made of two 32-bit header words, a part count, and parts that each
 * follow their own length. Writing goes from InitSerialisation through opening and closing parts
 * to bTermineSerialisation, which fills in the count and copies the result to the target. Reading
 * loads a source, indexes its parts once, then reaches them by number. Both directions share one
 * buffer and one cursor, so a single part can be open at a time, and fetching a part moves the
 * cursor.
 */
#include "client/SerializeRPC.h"

#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "storage/VXError.h"

namespace {
// The two header words fill bytes 0 to 7, so the count starts at 8.
constexpr uint32_t dwPartCountOffset = 8;
}

void xThrowInvalidMessage(const char* pszPeer) {
    xThrowError(family::Client, 1, err::ServerProtocolError, pszPeer ? pszPeer : "?");
}

void CMessageBuffer::__xFail(const char*) const {
    xThrowInvalidMessage();
}

CSerializeRPC::CSerializeRPC(CSimpleBuffer* pclTarget, int nInitialSize, int nGrowth) : m_pclTarget(pclTarget) {
    m_clBuffer.InitMemoire(static_cast<uint32_t>(nInitialSize), static_cast<uint32_t>(nGrowth));
}

void CSerializeRPC::_Empty() {
    m_clBuffer.SetUsedSize(0);
    m_clBuffer.Seek(0);
    m_astParts.clear();
    m_nPartsWritten = 0;
    m_dwOpenPart = 0;
}

void CSerializeRPC::InitSerialisation(uint32_t dwFirst, uint32_t dwSecond, CSimpleBuffer* pclTarget) {
    if (pclTarget) m_pclTarget = pclTarget;
    _Empty();
    bSerialiseEntete(dwFirst, dwSecond);
    m_clBuffer.dwReserveNombreElement();
}

bool CSerializeRPC::bSerialiseEntete(uint32_t dwFirst, uint32_t dwSecond) {
    m_clBuffer << dwFirst << dwSecond;
    return true;
}

CRZBuffer* CSerializeRPC::pclGetBufferPourAjoutPartie() {
    // The place of the part is kept so that its length can be filled in at the end. Zero stands
    // for no open part, which is unambiguous because the count always precedes the parts.
    m_dwOpenPart = m_clBuffer.nReserveTaillePartie();
    return &m_clBuffer;
}

bool CSerializeRPC::bFinBufferPourAjoutPartie() {
    m_clBuffer.SetTaillePartie(std::exchange(m_dwOpenPart, 0));
    ++m_nPartsWritten;
    return true;
}

// Cuts the buffer back to where the part began. The count needs no correction, since only
// bFinBufferPourAjoutPartie raises it; without an open part nothing happens.
bool CSerializeRPC::bAnnuleBufferPourAjoutPartie() {
    if (m_dwOpenPart != 0) m_clBuffer.SetUsedSize(std::exchange(m_dwOpenPart, 0));
    return true;
}

bool CSerializeRPC::bSerialiseErreur(const CXError* pclError, uint32_t dwFlags) {
    AddPart([&](CRZBuffer& clPart) { bSerializeErreur(&(clPart << serial::Error), pclError, dwFlags); });
    return true;
}

void CSerializeRPC::_StorePartCount(uint32_t dwOffset) {
    m_clBuffer.SetNombreElement(dwOffset, m_nPartsWritten);
}

bool CSerializeRPC::bTermineSerialisation() {
    _StorePartCount(dwPartCountOffset);
    if (!m_pclTarget) return false;
    const uint32_t dwSize = m_clBuffer.dwGetCodedSize();
    m_pclTarget->CopyBuffer(m_clBuffer.pbyGetCodedBuffer(), dwSize);
    return true;
}

bool CSerializeRPC::bDeserialisation(CSimpleBuffer* pclSource) {
    // The source stays as the target, so a later InitSerialisation without a target writes back
    // into it.
    if (pclSource) m_pclTarget = pclSource;
    if (!m_pclTarget) return false;
    _Empty();
    m_clBuffer.SetCodedData(m_pclTarget->pGetConstBuffer(), m_pclTarget->dwLng());
    return _bIndexParts();
}

bool CSerializeRPC::_bChargeEntete() {
    m_clBuffer >> m_dwFirstWord >> m_dwSecondWord;
    return true;
}

bool CSerializeRPC::_bIndexParts() {
    m_astParts.clear();
    if (m_clBuffer.dwGetUncodedSize() == 0) return true;
    _bChargeEntete();
    // Each part takes at least its 4-byte length, so a count of 1000 with fewer than 4000 bytes
    // left is refused before memory is reserved for it.
    const uint32_t nParts = xdwGetCount(&m_clBuffer, sizeof(uint32_t));
    m_astParts.reserve(nParts);
    for (uint32_t i = 0; i < nParts; ++i) _bAjoutePartie();
    return true;
}

bool CSerializeRPC::_bAjoutePartie() {
    const auto dwLength = m_clBuffer.Read<uint32_t>();
    const uint32_t dwOffset = m_clBuffer.dwGetPos();
    // Taking the content also moves the cursor to the next length. With the two header words, a
    // first part of 5 bytes has its length at 12 and its content at 16, and the next length is at
    // 21.
    const uint8_t* pbyPart = m_clBuffer.xpbyTake(dwLength);
    m_astParts.push_back({dwLength ? *pbyPart : serial::Null, dwOffset, dwLength});
    return true;
}

bool CSerializeRPC::bVerifieEntete(uint32_t dwFirst, uint32_t dwSecond) const {
    return m_dwFirstWord == dwFirst && m_dwSecondWord == dwSecond;
}

const CSerializeRPC::stBuffer& CSerializeRPC::__xstPart(int nPart) const {
    if (nPart < 0 || nPart >= nGetNbPartieTotal()) xThrowInvalidMessage();
    return m_astParts[static_cast<size_t>(nPart)];
}

CRZBuffer* CSerializeRPC::pclGetRZBufferPartie(int nPart, bool bOnType) {
    const stBuffer& stPart = __xstPart(nPart);
    // An empty part has no type byte to skip; stepping over one would land inside the length of
    // the next part.
    m_clBuffer.SeekNoResize(stPart.dwOffset + (bOnType || stPart.dwLength == 0 ? 0 : 1));
    return &m_clBuffer;
}

// When nothing is found `*pnPart` keeps its value. Passing the same variable again continues after
// the last match.
bool CSerializeRPC::bEnumPartie(int* pnPart, eSERIALIZATION eType) const {
    for (int nPart = *pnPart + 1; nPart < nGetNbPartieTotal(); ++nPart) {
        if (eGetTypePartie(nPart) != eType) continue;
        *pnPart = nPart;
        return true;
    }
    return false;
}

bool CSerializeRPC::bGetBufferPartie(int nPart, uint8_t** ppbyData, uint32_t* pdwLength) {
    *ppbyData = pclGetRZBufferPartie(nPart, true)->pbyGetCurrentBuffer();
    *pdwLength = __xstPart(nPart).dwLength;
    return true;
}

bool CSerializeRPC::bQuickSerializeErreur(CSimpleBuffer* pclTarget, const CXError* pclError, uint32_t dwFirst,
                                          uint32_t dwSecond, uint32_t dwFlags) {
    InitSerialisation(dwFirst, dwSecond, pclTarget);
    return bSerialiseErreur(pclError, dwFlags) && bTermineSerialisation();
}

bool CSerializeRPC::bQuickDeserializeErreur(CSimpleBuffer* pclSource, CXError* pclError, uint32_t, uint32_t,
                                            uint32_t dwFlags) {
    // The header words are not compared here; bVerifieEntete does that.
    if (!bDeserialisation(pclSource) || m_astParts.empty()) return false;
    return bDeserializeErreur(pclGetRZBufferPartie(0, false), pclError, dwFlags);
}

bool CSerializeRPC::bSerializeCurrentRecord(CSimpleBuffer* pclTarget, uint32_t dwFirst, uint32_t dwSecond,
                                            CRecord* pclRecord) {
    InitSerialisation(dwFirst, dwSecond, pclTarget);
    // A record that cannot write itself stops here, before the target is overwritten.
    return bSerializeAddRecord(this, pclRecord) && bTermineSerialisation();
}

void CSerializeRPC::SetString(CRZBuffer* pclBuffer, const char* pszText) {
    *pclBuffer << uint8_t{pszText != nullptr};
    if (pszText) pclBuffer->SetString(pszText);
}

const char* CSerializeRPC::pszGetString(CRZBuffer* pclBuffer) {
    return pclBuffer->Read<uint8_t>() ? pclBuffer->xpszGetString() : nullptr;
}

void CSerializeRPC::xRedefineNullString(char** ppszOwned, CRZBuffer* pclBuffer) {
    const char* pszText = pszGetString(pclBuffer);
    // The copy is made before the old text is released, so a failed allocation leaves `*ppszOwned`
    // as it was.
    STR_Delete(std::exchange(*ppszOwned, pszText ? STR_xpszCreate(pszText) : nullptr));
}

bool CSerializeRPC::bSerializeNULL(CRZBuffer* pclBuffer) {
    *pclBuffer << serial::Null;
    return true;
}

uint32_t CSerializeRPC::xdwGetCount(CRZBuffer* pclBuffer, uint32_t dwMinimumSize) {
    const auto nCount = pclBuffer->Read<uint32_t>();
    // The product is taken in 64 bits: in 32 bits, a count of 0x40000001 times 4 would wrap to 4
    // and pass.
    if (pclBuffer->bEndOfBuffer(uint64_t{nCount} * dwMinimumSize)) xThrowInvalidMessage();
    return nCount;
}
