// The methods, the keys, and the passage between the plain and the coded form.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "base/Compresseur.h"
#include "base/CryptHomeMade.h"
#include "base/CryptRC5.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"

namespace {

// Switches the tail of a buffer between its two forms and installs the methods and keys that do
// it. Coding packs the tail through the work area and then enciphers it in place; decoding
// deciphers first and unpacks second. Each layer is skipped when its helper object is absent or
// the tail is empty. The Set methods decode under the old settings before replacing them, while
// the Change methods replace them and leave the bytes alone.
constexpr const char* InitialPassPhrase = "Plain Tide Harbor maintenance finished.";

std::mutex gclPassPhraseMutex;
std::optional<std::string> gstrPassPhrase;

void BuildDefaultKey(CCrypt& clCipher, CryptKey* pKey) {
    // Held until the key is built, since c_str() points into the string that SetDefaultPassPhrase
    // may replace on another thread.
    const std::lock_guard clLock(gclPassPhraseMutex);
    clCipher.BuildCryptKey(pKey, gstrPassPhrase ? gstrPassPhrase->c_str() : InitialPassPhrase);
}

}  // namespace

void CRZBuffer::SetDefaultPassPhrase(const char* pszPhrase) {
    const std::lock_guard clLock(gclPassPhraseMutex);
    gstrPassPhrase = pszPhrase ? std::optional<std::string>(pszPhrase) : std::nullopt;
}

eCOMPRESSEURTYPE CRZBuffer::g_eGetCompresseurType(eBUFFER_PACKMETHOD eMethod) {
    // None answers ZLW as well; a value outside the enumeration gives Unknown.
    const bool bKnown = eMethod == eBUFFER_PACKMETHOD::None || eMethod == eBUFFER_PACKMETHOD::ZLW;
    return bKnown ? eCOMPRESSEURTYPE::ZLW : eCOMPRESSEURTYPE::Unknown;
}

void CRZBuffer::__vAllocPackObject() {
    m_pclCompresseur = std::make_unique<CCompresseur>(static_cast<uint8_t>(eCOMPRESSEURTYPE::ZLW));
}

void CRZBuffer::__vFreePackObject() {
    m_pclCompresseur.reset();
}

// Reads m_eCryptMethod, so the method must be stored before the call. Whatever is neither HomeMade
// nor RC5Rounds12 gets 16 rounds; __InstallCipher handles None before it comes here.
void CRZBuffer::__vAllocCryptObject() {
    if (m_eCryptMethod == eBUFFER_CRYPTMETHOD::HomeMade)
        m_pclCrypt = MakeRef<CCryptHomeMade>();
    else
        m_pclCrypt = MakeRef<CCryptRC5>(m_eCryptMethod == eBUFFER_CRYPTMETHOD::RC5Rounds12 ? 12 : 16);
}

void CRZBuffer::__vFreeCryptObject() {
    m_pclCrypt.Reset();
}

void CRZBuffer::__InstallCipher(eBUFFER_CRYPTMETHOD eMethod, const char* pszPassword, const CryptKey* pKey) {
    if (eMethod < eBUFFER_CRYPTMETHOD::None || eMethod > eBUFFER_CRYPTMETHOD::RC5Rounds16)
        __xFail("Unknown crypt method");
    // Stored ahead of the allocation because __vAllocCryptObject chooses the cipher by this field.
    const eBUFFER_CRYPTMETHOD eFormer = std::exchange(m_eCryptMethod, eMethod);
    if (eMethod == eBUFFER_CRYPTMETHOD::None) {
        __vFreeCryptObject();
        return;
    }
    // The former cipher goes only once the new one exists: a buffer must never be left to write in the clear.
    ScopeFail clKeepFormer([&] { m_eCryptMethod = eFormer; });
    __vAllocCryptObject();
    clKeepFormer.Dismiss();
    __TakeKey(pszPassword, pKey);
}

void CRZBuffer::__InstallCompressor(eBUFFER_PACKMETHOD eMethod) {
    if (eMethod == eBUFFER_PACKMETHOD::None) {
        __vFreePackObject();
        __vFreeZBuffer();
    } else if (!m_pclCompresseur) {
        __vAllocPackObject();
    }
    // Set last, so an allocation that throws leaves the former method in force.
    m_ePackMethod = eMethod;
}

// An explicit key wins over a password, and a password over the default phrase. The last two need
// m_pclCrypt, so callers install or check the cipher first.
void CRZBuffer::__TakeKey(const char* pszPassword, const CryptKey* pKey) {
    if (pKey)
        m_abyKey = *pKey;
    else if (pszPassword)
        m_pclCrypt->BuildCryptKey(&m_abyKey, pszPassword);
    else
        BuildDefaultKey(*m_pclCrypt, &m_abyKey);
}

// The setters go on when decoding fails: the buffer may be about to receive new content, and the old stays refused.

void CRZBuffer::SetCryptMethod(eBUFFER_CRYPTMETHOD eMethod) {
    if (eMethod == m_eCryptMethod) return;
    // Must run while the former cipher and key are still in place, since the tail was enciphered
    // with them. Setting the method already in force returns above and so keeps the current key.
    bDecode();
    __InstallCipher(eMethod, nullptr, nullptr);
}

void CRZBuffer::SetPackMethod(eBUFFER_PACKMETHOD eMethod) {
    if (eMethod == m_ePackMethod) return;
    bDecode();
    __InstallCompressor(eMethod);
}

void CRZBuffer::SetCryptKey(const CryptKey* pKey) {
    // A null key passes this test and installs the default key; a key equal to the present one
    // needs no decoding.
    if (!m_pclCrypt || (pKey && *pKey == m_abyKey)) return;
    bDecode();
    __TakeKey(nullptr, pKey);
}

void CRZBuffer::SetPassword(const char* pszPassword) {
    if (!m_pclCrypt) return;
    bDecode();
    __TakeKey(pszPassword, nullptr);
}

void CRZBuffer::ChangeFirstCodedByte(uint32_t dwOffset) {
    if (dwOffset == m_dwFirstCodedByte) return;
    // The old offset marks where the coded bytes begin, so decoding comes before the change.
    bDecode();
    m_dwFirstCodedByte = dwOffset;
}

void CRZBuffer::ChangeCryptMethod(eBUFFER_CRYPTMETHOD eMethod, bool bCoded) {
    __InstallCipher(eMethod, nullptr, nullptr);
    m_bEnciphered = bCoded;
    __Redeclare();
}

void CRZBuffer::ChangePackMethod(eBUFFER_PACKMETHOD eMethod, bool bCoded) {
    __InstallCompressor(eMethod);
    m_bPacked = bCoded;
    __Redeclare();
}

void CRZBuffer::ChangeCryptKey(const CryptKey* pKey) {
    if (!m_pclCrypt) return;
    __TakeKey(nullptr, pKey);
    // The bytes stay as they are; the next access tries them again under the new key.
    m_bUndecodable = false;
}

void CRZBuffer::ChangePassword(const char* pszPassword) {
    if (!m_pclCrypt) return;
    __TakeKey(pszPassword, nullptr);
    m_bUndecodable = false;
}

void CRZBuffer::DefineFirstCodedByte(uint32_t dwOffset) {
    m_dwFirstCodedByte = dwOffset;
    m_bUndecodable = false;
}

void CRZBuffer::__Redeclare() {
    // One declared layer is enough: dropping the cipher with bCoded false still leaves the buffer
    // coded if m_bPacked is set.
    m_bCoded = m_bEnciphered || m_bPacked;
    m_bUndecodable = false;
    if (!m_bCoded) m_dwPosition = std::min(m_dwPosition, m_dwUsedSize);
}

// Unlike __Redeclare, this sets m_bCoded even when no method is installed; decoding such a buffer
// merely changes flags.
void CRZBuffer::__DeclareCoded(bool bCoded) {
    m_bEnciphered = bCoded && m_pclCrypt;
    m_bPacked = bCoded && m_pclCompresseur;
    m_bCoded = bCoded;
    m_bUndecodable = false;
    // Coded and plain sizes differ, so a cursor at 30 moves to 20 when only 20 plain bytes exist.
    if (!bCoded) m_dwPosition = std::min(m_dwPosition, m_dwUsedSize);
}

uint32_t CRZBuffer::__dwTailSize() const {
    // The clamp keeps the subtraction from wrapping: with 10 bytes used, a first coded byte of 4
    // gives 6, and one of 20 gives 0.
    return m_dwUsedSize - std::min(m_dwFirstCodedByte, m_dwUsedSize);
}

void CRZBuffer::__Encipher() {
    if (m_pclCrypt && __dwTailSize() > 0) m_pclCrypt->Crypt(m_pbyData + m_dwFirstCodedByte, __dwTailSize(), &m_abyKey);
}

void CRZBuffer::__Decipher() {
    if (m_pclCrypt && __dwTailSize() > 0)
        m_pclCrypt->Uncrypt(m_pbyData + m_dwFirstCodedByte, __dwTailSize(), &m_abyKey);
}

void CRZBuffer::__TakeTailFromWorkArea(uint32_t dwSize) {
    // The sum is made in 64 bits so that it cannot wrap. The block may move here, so m_pbyData is
    // read only afterwards.
    __Reserve(uint64_t{m_dwFirstCodedByte} + dwSize);
    std::copy_n(m_pbyWorkArea, dwSize, m_pbyData + m_dwFirstCodedByte);
    m_dwUsedSize = m_dwFirstCodedByte + dwSize;
}

void CRZBuffer::__Pack() {
    if (!m_pclCompresseur || __dwTailSize() == 0) return;
    m_pclCompresseur->ChangeSource(m_pbyData + m_dwFirstCodedByte, __dwTailSize());
    __vAllocZBuffer(m_pclCompresseur->dwTailleMinCompression());
    m_pclCompresseur->ChangeDestination(m_pbyWorkArea, m_dwWorkAreaSize);
    __TakeTailFromWorkArea(m_pclCompresseur->dwCompression());
}

bool CRZBuffer::__bUnpack() {
    if (!m_pclCompresseur || __dwTailSize() == 0) return true;
    m_pclCompresseur->ChangeSource(m_pbyData + m_dwFirstCodedByte, __dwTailSize());
    const uint32_t dwUnpacked = m_pclCompresseur->dwTailleDecompression();
    // Rejects InvalidSize itself and any size that would bring the whole content up to it: with a
    // first coded byte of 16, the tail must unpack to less than InvalidSize - 16.
    if (dwUnpacked >= CCompresseurBase::InvalidSize - m_dwFirstCodedByte) return false;
    // The decoder answers 0 for a failure too, and only a stored block can truly be empty.
    if (dwUnpacked == 0 && eCOMPRESSEURTYPE{m_pbyData[m_dwFirstCodedByte]} != eCOMPRESSEURTYPE::Stored) return false;

    __vAllocZBuffer(dwUnpacked);
    m_pclCompresseur->ChangeDestination(m_pbyWorkArea, dwUnpacked);
    // The output went to the work area, so a failure here leaves the packed tail untouched.
    if (m_pclCompresseur->dwDecompression() != dwUnpacked) return false;
    __TakeTailFromWorkArea(dwUnpacked);
    return true;
}

void CRZBuffer::__CodeBuffer() {
    __Pack();
    // Armed after packing: if the cipher throws, the tail is unpacked again to match m_bCoded,
    // which is still false.
    const ScopeFail clUnpack([this] { __bUnpack(); });
    __Encipher();
    __DeclareCoded(true);
}

bool CRZBuffer::__UncodeBuffer() {
    if (m_bUndecodable) return false;
    __Decipher();
    // Covers exceptions, such as a lack of memory while unpacking; the ordinary failure below
    // enciphers explicitly. Either way the bytes match m_bCoded again, which is still true.
    const ScopeFail clEncipher([this] { __Encipher(); });
    if (!__bUnpack()) {
        __Encipher();
        m_bUndecodable = true;
        return false;
    }
    __DeclareCoded(false);
    return true;
}

void CRZBuffer::__CodeBufferIfNecessary(uint64_t llSize) {
    // An access that ends exactly at the boundary leaves the form alone: with a first coded byte
    // of 16 and the cursor at 12, 4 bytes pass and 5 code the buffer.
    if (m_dwPosition + llSize <= m_dwFirstCodedByte) return;
    CodeBuffer();
    m_bUndecodable = false;
}

void CRZBuffer::__UncodeBufferIfNecessary(uint64_t llSize) {
    __xDecodeBefore(m_dwPosition + llSize);
}

void CRZBuffer::__xDecodeBefore(uint64_t llEnd) {
    if (llEnd > m_dwFirstCodedByte) __xDecode();
}

void CRZBuffer::__xDecode() {
    if (!bDecode()) __xFail("The content cannot be decoded");
}

void CRZBuffer::CodeBuffer() {
    if (!m_bCoded) __CodeBuffer();
}

void CRZBuffer::ForceCode() {
    CodeBuffer();
    // Declaring the coded bytes plain first keeps the bDecode calls in the two setters from
    // undoing the coding.
    __DeclareCoded(false);
    m_dwFirstCodedByte = 0;
    SetPackMethod(eBUFFER_PACKMETHOD::None);
    SetCryptMethod(eBUFFER_CRYPTMETHOD::None);
}

uint32_t CRZBuffer::dwGetCodedSize() {
    CodeBuffer();
    m_dwPosition = 0;
    return m_dwUsedSize;
}

uint32_t CRZBuffer::dwGetUncodedSize() {
    __xDecode();
    m_dwPosition = 0;
    return m_dwUsedSize;
}

uint8_t* CRZBuffer::pbyGetCodedBuffer() {
    CodeBuffer();
    // Read after coding, which may have moved the block.
    return m_pbyData;
}

uint8_t* CRZBuffer::pbyGetUncodedBuffer() {
    __xDecode();
    return m_pbyData;
}
