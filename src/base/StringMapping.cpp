/*
 * Rewrites 8-bit text through per-byte lookup tables that fold case and accents, drop punctuation
 * or white space, or give a sort weight. The folding functions turn the mode bits into a
 * CByteMapping and run nApply, either on a counted run without a terminator or through nMapText,
 * which bounds and terminates the output. The sort mapping reads its order table directly. An
 * output may be its own input, because no step writes ahead of the byte it reads.
 */
#include <algorithm>
#include <cstring>

#include "base/StringFunctions.h"

namespace {

constexpr uint32_t dwLastMode = strmode::IgnoreCaseAndAccents | strmode::IgnorePunctuation;

/// A mode resolved to its tables once for a whole text.
class CByteMapping {
public:
    CByteMapping(uint32_t dwMode, bool bUpper) {
        const _stCHARTAB& stTables = (dwMode & strmode::CurrentAlphabet) ? *STR_pstGetCharTabLocal() : gstCharTab;
        m_pbyType = stTables.pbyCharType;
        if (dwMode & strmode::IgnorePunctuation) m_byDropped = chartype::Ignorable;
        // Replaces the punctuation class instead of adding to it, so a mode with both bits drops
        // by the white space class alone.
        if (dwMode & strmode::DropWhiteSpace) m_byDropped = chartype::WhiteSpace;

        const uint8_t* pbyCase = bUpper ? stTables.pbyToUpper : stTables.pbyToLower;
        if (!(dwMode & strmode::IgnoreAccents)) {
            if (dwMode & strmode::IgnoreCase) m_pbyFirst = pbyCase;
        } else if (!(dwMode & strmode::IgnoreCase)) {
            m_pbyFirst = stTables.pbyToNoAccent;
        } else if (&stTables == &gstCharTab && bUpper) {
            // One combined table does both foldings in a single pass; the other pairings chain two
            // tables.
            m_pbyFirst = pToNoAccentUpper_Latin1.data();
        } else {
            m_pbyFirst = stTables.pbyToNoAccent;
            m_pbySecond = pbyCase;
        }
    }

    bool bDrops() const { return m_byDropped != 0; }

    /// Maps `nCount` bytes, or as many as fill `nRoom`, and returns the number written.
    size_t nApply(char* pOut, size_t nRoom, const char* pIn, size_t nCount) const {
        auto* pbyOut = reinterpret_cast<uint8_t*>(pOut);
        const auto* pbyIn = reinterpret_cast<const uint8_t*>(pIn);
        size_t nWritten = std::min(nRoom, nCount);
        if (bDrops()) {
            nWritten = nCopyKept(pbyOut, nRoom, pbyIn, nCount);
            // The kept bytes now sit in the output, so the tables must read them there. Dropping
            // was decided on the unmapped bytes.
            pbyIn = pbyOut;
        }
        if (m_pbyFirst)
            Translate(pbyOut, pbyIn, nWritten, m_pbyFirst);
        else if (pbyOut != pbyIn && nWritten > 0)
            std::memmove(pbyOut, pbyIn, nWritten);
        if (m_pbySecond) Translate(pbyOut, pbyOut, nWritten, m_pbySecond);
        return nWritten;
    }

private:
    static void Translate(uint8_t* pbyOut, const uint8_t* pbyIn, size_t nCount, const uint8_t* pbyTable) {
        for (size_t i = 0; i < nCount; ++i) pbyOut[i] = pbyTable[pbyIn[i]];
    }

    // A dropped byte is never stored: key buffers are zeroed beforehand and compared whole.
    size_t nCopyKept(uint8_t* pbyOut, size_t nRoom, const uint8_t* pbyIn, size_t nCount) const {
        const uint8_t* pbyType = m_pbyType;
        const uint8_t byDropped = m_byDropped;
        size_t nWritten = 0;
        // The room limits kept bytes, not bytes read: with room for 3 and '-' dropped, "a-b-c" is
        // read to its end and gives "abc".
        for (size_t i = 0; i < nCount && nWritten < nRoom; ++i)
            if (!(pbyType[pbyIn[i]] & byDropped)) pbyOut[nWritten++] = pbyIn[i];
        return nWritten;
    }

    const uint8_t* m_pbyFirst = nullptr;
    const uint8_t* m_pbySecond = nullptr;
    const uint8_t* m_pbyType;
    uint8_t m_byDropped = 0;
};

bool bIsMappingMode(uint32_t dwMode) {
    return (dwMode & ~strmode::CurrentAlphabet) <= dwLastMode;
}

// A negative length means up to the terminator. With a limit of 0 the text is not read at all.
size_t nLengthWithin(const char* pIn, int32_t nLength, size_t nMax) {
    if (nLength >= 0) nMax = std::min(nMax, static_cast<size_t>(nLength));
    return nMax > 0 ? strnlen(pIn, nMax) : 0;
}

int32_t nMapText(const CByteMapping& clMapping, char* pszOut, size_t nSize, const char* pIn, int32_t nLength) {
    if (nSize == 0) return 0;
    // Without dropping, each byte read fills one byte of room, so reading stops at nSize - 1. With
    // dropping, later bytes may still fit.
    const size_t nCount = nLengthWithin(pIn, nLength, clMapping.bDrops() ? INT32_MAX : nSize - 1);
    const size_t nWritten = clMapping.nApply(pszOut, nSize - 1, pIn, nCount);
    pszOut[nWritten] = '\0';
    return static_cast<int32_t>(nWritten);
}

}  // namespace

void STR_ToUpper(char* psz) {
    STR_nMapBytes(strmode::IgnoreCase, psz, psz, std::strlen(psz), true);
}

void STR_ToLower(char* psz) {
    STR_nMapBytes(strmode::IgnoreCase, psz, psz, std::strlen(psz), false);
}

int32_t STR_nMapStringEx(uint32_t dwMode, char* pszOut, size_t nSize, const char* pIn, int32_t nLength, bool bUpper) {
    // A mode that is not accepted maps zero bytes, which leaves an empty, terminated output and
    // returns 0.
    return nMapText(CByteMapping(dwMode, bUpper), pszOut, nSize, pIn, bIsMappingMode(dwMode) ? nLength : 0);
}

// The result counts the terminator: 5 bytes with 2 dropped give 5 - 2 + 1 = 4.
int32_t STR_nGetMapStringLenEx(uint32_t dwMode, const char* pIn, int32_t nLength) {
    const size_t nCount = nLengthWithin(pIn, nLength, INT32_MAX);
    const auto nDropped =
        (dwMode & strmode::IgnorePunctuation) ? std::count_if(pIn, pIn + nCount, STR_bWhiteCharOrPunct) : 0;
    return static_cast<int32_t>(nCount - nDropped + 1);
}

int32_t STR_nCreateMapString(uint32_t dwMode, char** ppszOut, const char* pszIn) {
    // The current alphabet may keep bytes that the default tables drop, so the room is that of the whole text.
    const size_t nLength = std::strlen(pszIn);
    *ppszOut = STR_pszCreate(nLength);
    return *ppszOut ? STR_nMapStringEx(dwMode, *ppszOut, nLength + 1, pszIn, -1, true) : 0;
}

// Adds no terminator and leaves the bytes behind the returned count untouched. A mode that is not
// accepted writes nothing.
size_t STR_nMapBytes(uint32_t dwMode, char* pOut, const char* pIn, size_t nCount, bool bUpper) {
    return bIsMappingMode(dwMode) ? CByteMapping(dwMode, bUpper).nApply(pOut, nCount, pIn, nCount) : 0;
}

// Returns 0 when the character is dropped. A mode that is not accepted returns 1 and leaves pcOut
// alone.
int STR_nMapCharEx(uint32_t dwMode, char* pcOut, char c, bool bUpper) {
    return bIsMappingMode(dwMode) ? static_cast<int>(STR_nMapBytes(dwMode, pcOut, &c, 1, bUpper)) : 1;
}

void STR_MapStringSortEx(char* pOut, size_t nSize, const char* pIn, int32_t nLength, bool bCurrentAlphabet) {
    const uint16_t* pwOrder = (bCurrentAlphabet ? STR_pstGetCharTabLocal() : &gstCharTab)->pwCharOrder;
    const size_t nCount = nLengthWithin(pIn, nLength, nSize);
    for (size_t i = 0; i < nCount; ++i) pOut[i] = static_cast<char>(pwOrder[static_cast<uint8_t>(pIn[i])]);
    // Zeros fill the rest: 3 bytes in a key of 8 leave 5 zeros. A text that fills the key leaves
    // no terminator.
    std::fill(pOut + nCount, pOut + nSize, '\0');
}

int32_t STR_nTransforme(uint32_t dwMode, char* pszOut, size_t nSize, const char* pIn, int32_t nLength) {
    // Accepts white space dropping with optional case and accent folding, and goes around the mode
    // test of STR_nMapStringEx.
    if ((dwMode & ~strmode::IgnoreCaseAndAccents) == strmode::DropWhiteSpace)
        return nMapText(CByteMapping(dwMode, true), pszOut, nSize, pIn, nLength);
    return STR_nMapStringEx(dwMode, pszOut, nSize, pIn, nLength, true);
}
