/*
 * Converts text between code pages, wide characters, UTF-16 and UTF-8, and maps character sets to
 * code pages, languages and locales. Calls resolve a code page to a row of one table, then go
 * either through a built-in table, for code page 1252 to or from wide, or through iconv. The iconv
 * converters are cached for each thread. Most conversions share three conventions: a negative
 * source length means up to and including the terminator, a target size of 0 asks for the needed
 * count, and 0 is returned on failure.
 */
#include "base/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "base/StringFunctions.h"

namespace {

// Links a character set to its code page, language and iconv name. A null locale name makes
// ChangeLocale leave the locale alone.
struct stCharset {
    int nCharset;
    uint32_t dwCodePage;
    uint16_t wLanguageId;
    const char* pszIConvName;
    const char* pszLocaleName;
};

// The first row also serves every unknown code page.
constexpr stCharset astCharsets[] = {
    {charset::Western, codepage::Western, 0, "CP1252", nullptr},
    {charset::Utf8, codepage::Utf8, 0, "UTF-8", nullptr},
    {charset::Oem, codepage::Western, 0, "CP1252", nullptr},
    {charset::Japanese, codepage::Japanese, 17, "CP932", nullptr},
    {charset::Korean, codepage::Korean, 18, "CP949", nullptr},
    {charset::Johab, codepage::Johab, 18, "CP1361", nullptr},
    {charset::SimplifiedChinese, codepage::SimplifiedChinese, 2052, "CP936", nullptr},
    {charset::TraditionalChinese, codepage::TraditionalChinese, 1028, "CP950", nullptr},
    {charset::Greek, codepage::Greek, 8, "CP1253", "greek_greece"},
    {charset::Turkish, codepage::Turkish, 31, "CP1254", "turkey_turkish"},
    {charset::Vietnamese, codepage::Vietnamese, 42, "CP1258", nullptr},
    {charset::Hebrew, codepage::Hebrew, 13, "CP1255", ""},
    {charset::Arabic, codepage::Arabic, 1, "CP1256", ""},
    {charset::Baltic, codepage::Baltic, 37, "CP1257", nullptr},
    {charset::Cyrillic, codepage::Cyrillic, 1049, "CP1251", "russian_russia"},
    {charset::Thai, codepage::Thai, 30, "CP874", nullptr},
    {charset::CentralEuropean, codepage::CentralEuropean, 21, "CP1250", nullptr},
};

const stCharset* pstFindCharset(int nCharset) {
    for (const stCharset& stRow : astCharsets)
        if (stRow.nCharset == nCharset) return &stRow;
    return nullptr;
}

/// A row of `astCharsets`, or the wide form.
using Encoding = size_t;
// Must remain the index of the 1252 row, since both the fallback for unknown code pages and the
// built-in table depend on it.
constexpr Encoding nWestern = 0;
// One past the last row, so it must not be used to index astCharsets.
constexpr Encoding nWide = std::size(astCharsets);

Encoding nEncodingOf(uint32_t dwCodePage) {
    // The first match wins. The OEM row shares the Western code page, so it resolves to row 0 and
    // gets the built-in table as well.
    for (Encoding n = 0; n < nWide; ++n)
        if (astCharsets[n].dwCodePage == dwCodePage) return n;
    return nWestern;
}

bool bIsDoubleByte(uint32_t dwCodePage) {
    return dwCodePage == codepage::Japanese || dwCodePage == codepage::SimplifiedChinese ||
           dwCodePage == codepage::Korean || dwCodePage == codepage::TraditionalChinese ||
           dwCodePage == codepage::Johab;
}

/// The converters of one thread. Opening one costs far more than converting a key.
class CConverterCache {
public:
    CConverterCache() = default;
    CConverterCache(const CConverterCache&) = delete;
    CConverterCache& operator=(const CConverterCache&) = delete;
    ~CConverterCache() {
        // Slots that were never filled are null and have nothing to close.
        for (const auto& ahRow : m_aahConverters)
            for (iconv_t hConverter : ahRow)
                if (hConverter) iconv_close(hConverter);
        s_bEnded = true;
    }

    /// Null once the thread's own objects are gone, as when a static object's destructor converts a text.
    static iconv_t* s_phSlot(Encoding nFrom, Encoding nTo) {
        // The flag is a plain bool without a destructor, so it can still be read after the cache
        // of this thread is gone.
        if (s_bEnded) return nullptr;
        thread_local CConverterCache s_clCache;
        return &s_clCache.m_aahConverters[nFrom][nTo];
    }

private:
    static inline thread_local bool s_bEnded = false;
    // Indexed by source, then target; the extra row and column are for the wide form. The cache
    // owns what is stored here.
    iconv_t m_aahConverters[nWide + 1][nWide + 1] = {};
};

enum class eOnBadCharacter { Fail, Substitute };

/// One conversion through iconv. Without an output it only counts.
class CConversion {
public:
    CConversion(Encoding nFrom, Encoding nTo, void* pOut, size_t nRoom)
        : m_nFrom(nFrom),
          m_nTo(nTo),
          m_pOut(static_cast<char*>(pOut)),
          m_nRoom(nRoom),
          m_phSlot(CConverterCache::s_phSlot(nFrom, nTo)),
          m_hConverter(m_phSlot ? *m_phSlot : nullptr) {
        if (m_hConverter) {
            // A cached converter may still hold shift state or a pending character from an
            // earlier, failed conversion; this call returns it to its initial state.
            iconv(m_hConverter, nullptr, nullptr, nullptr, nullptr);
            return;
        }
        // iconv libraries differ in the names they know for 32-bit little-endian characters, so a
        // second name is tried.
        m_hConverter = hOpen("UCS4LE");
        if (!m_hConverter) m_hConverter = hOpen("UTF32LE");
        // From here the slot owns the converter. If opening failed it stays null, and the next
        // conversion tries again.
        if (m_phSlot) *m_phSlot = m_hConverter;
    }
    CConversion(const CConversion&) = delete;
    CConversion& operator=(const CConversion&) = delete;
    ~CConversion() {
        // Without a slot the converter belongs to this object alone; a cached one must stay open
        // for later calls.
        if (m_hConverter && !m_phSlot) iconv_close(m_hConverter);
    }

    /// The number of characters or bytes produced, 0 on failure.
    int nRun(const void* pIn, size_t nCount, eOnBadCharacter eOnBad) {
        if (!m_hConverter) return 0;
        // iconv takes a non-const pointer but does not change the input.
        char* pRest = static_cast<char*>(const_cast<void*>(pIn));
        size_t nLeft = nCount * s_nUnitSize(m_nFrom);
        while (!bFeed(&pRest, &nLeft)) {
            // errno is tested first because flushing may change it. The flush puts out any
            // held-back character, so that it lands before the question mark and not after it.
            if (errno == E2BIG || eOnBad == eOnBadCharacter::Fail || !bFlush() || !bPutQuestionMark()) return 0;
            // Skips one byte or one wide character, so two undecodable bytes in a row give two
            // question marks.
            pRest += s_nUnitSize(m_nFrom);
            nLeft -= s_nUnitSize(m_nFrom);
        }
        if (!bFlush()) return 0;
        // The count is in units of the target: 12 bytes of wide text are 3 characters. More than
        // an int can hold counts as failure.
        const size_t nProduced = m_nWritten / s_nUnitSize(m_nTo);
        return nProduced <= INT32_MAX ? static_cast<int>(nProduced) : 0;
    }

private:
    static size_t s_nUnitSize(Encoding nEncoding) { return nEncoding == nWide ? sizeof(wchar_t) : 1; }

    iconv_t hOpen(const char* pszWideName) const {
        const auto pszName = [&](Encoding n) { return n == nWide ? pszWideName : astCharsets[n].pszIConvName; };
        // iconv_open takes the target name before the source name and reports failure as -1, which
        // becomes null here.
        iconv_t hConverter = iconv_open(pszName(m_nTo), pszName(m_nFrom));
        return reinterpret_cast<intptr_t>(hConverter) != -1 ? hConverter : nullptr;
    }

    /// Leaves the reason of a failure in `errno`.
    bool bFeed(char** ppIn, size_t* pnLeft) {
        // Receives the output that is only being counted, and is overwritten on each round.
        char acScratch[1024];
        for (;;) {
            char* const pStart = m_pOut ? m_pOut + m_nWritten : acScratch;
            char* pEnd = pStart;
            size_t nRoom = m_pOut ? m_nRoom - m_nWritten : sizeof acScratch;
            const bool bDone = iconv(m_hConverter, ppIn, pnLeft, &pEnd, &nRoom) != static_cast<size_t>(-1);
            // Added even after a failure, because iconv may have converted part of the input
            // before stopping.
            m_nWritten += pEnd - pStart;
            // A full scratch buffer just means another round, as iconv has advanced the input:
            // 3000 bytes of output take at least three rounds. A full real target is a failure.
            if (bDone || m_pOut || errno != E2BIG) return bDone;
        }
    }

    // The converters of 1255 and 1258 hold a character back in case an accent follows.
    bool bFlush() { return bFeed(nullptr, nullptr); }

    bool bPutQuestionMark() {
        const size_t nSize = s_nUnitSize(m_nTo);
        if (m_pOut) {
            // With no room for the replacement the whole conversion fails, instead of giving a
            // shortened text.
            if (m_nRoom - m_nWritten < nSize) return false;
            std::memcpy(m_pOut + m_nWritten, m_nTo == nWide ? static_cast<const void*>(L"?") : "?", nSize);
        }
        m_nWritten += nSize;
        return true;
    }

    const Encoding m_nFrom;
    const Encoding m_nTo;
    char* const m_pOut;
    // In bytes, as is m_nWritten, also for wide output.
    const size_t m_nRoom;
    size_t m_nWritten = 0;
    // Declared before m_hConverter because that member is initialised from it. Null while the
    // thread is ending.
    iconv_t* const m_phSlot;
    iconv_t m_hConverter;
};

// Code page 1252 differs from the first 256 characters of Unicode only here; 0 marks an unassigned byte.
constexpr int nWesternBlockStart = 0x80;
// The length is explicit since the zeros inside would otherwise end the view early. Position 0
// stands for byte 0x80 and position 31 for 0x9F.
constexpr std::wstring_view svWesternBlock(L"€\0‚ƒ„…†‡ˆ‰Š‹Œ\0Ž\0\0‘’“”•–—˜™š›œ\0žŸ", 32);
constexpr int nUnconvertible = -1;

bool bInWesternBlock(uint32_t dwCode) {
    // The subtraction is unsigned, so codes below 0x80 wrap to huge values and one comparison
    // tests both ends.
    return dwCode - nWesternBlockStart < svWesternBlock.size();
}

int nConvertWestern(char c) {
    const auto by = static_cast<uint8_t>(c);
    if (!bInWesternBlock(by)) return by;
    // Byte 0x80 becomes U+20AC, the euro sign; byte 0x81 finds a 0 and is unconvertible.
    const wchar_t cWide = svWesternBlock[by - nWesternBlockStart];
    return cWide != 0 ? cWide : nUnconvertible;
}

int nConvertWestern(wchar_t cWide) {
    const auto dwCode = static_cast<uint32_t>(cWide);
    // Codes 0x80 to 0x9F are control characters in Unicode that 1252 lacks. Zero is also settled
    // here, so the search below cannot hit the markers of unassigned bytes.
    if (dwCode <= UINT8_MAX) return bInWesternBlock(dwCode) ? nUnconvertible : cWide;
    const size_t nPos = svWesternBlock.find(cWide);
    return nPos != std::wstring_view::npos ? nWesternBlockStart + static_cast<int>(nPos) : nUnconvertible;
}

template <class Char>
size_t nSourceLength(const Char* pSrc, int nSrc) {
    if (!pSrc) return 0;
    if (nSrc >= 0) return static_cast<size_t>(nSrc);
    size_t nLength = 0;
    while (pSrc[nLength]) ++nLength;
    // Counts the terminator, so "abc" with a negative length gives 4 and the terminator is
    // converted too.
    return nLength + 1;
}

template <class From, class To>
int nConvert(Encoding nFrom, const From* pSrc, int nSrc, Encoding nTo, To* pDst, int nDst, eOnBadCharacter eOnBad) {
    const size_t nCount = nSourceLength(pSrc, nSrc);
    if (nCount == 0 || nDst < 0) return 0;
    if (nDst == 0) pDst = nullptr;
    // Only 1252 to or from wide uses the table; two 8-bit code pages go through iconv even when
    // they are equal.
    const bool bByTable = (nFrom == nWestern && nTo == nWide) || (nFrom == nWide && nTo == nWestern);
    if (!bByTable) return CConversion(nFrom, nTo, pDst, nDst * sizeof(To)).nRun(pSrc, nCount, eOnBad);

    // One unit in gives one unit out, so a target that is too small is refused before anything is
    // written.
    if (pDst && nCount > static_cast<size_t>(nDst)) return 0;
    for (size_t i = 0; i < nCount; ++i) {
        const int nCode = nConvertWestern(pSrc[i]);
        if (nCode == nUnconvertible && eOnBad == eOnBadCharacter::Fail) return 0;
        if (pDst) pDst[i] = static_cast<To>(nCode != nUnconvertible ? nCode : '?');
    }
    return static_cast<int>(nCount);
}

template <class From, class To>
int nCopyUnits(const From* pSrc, int nSrc, To* pDst, int nDst) {
    const auto nCount = static_cast<int>(nSourceLength(pSrc, nSrc));
    if (!pDst || nDst == 0) return nCount;
    // Unlike nConvert, this cuts the text to the room given: four units into room for two copies
    // two and returns 2. A negative size copies none.
    const int nCopied = std::clamp(nDst, 0, nCount);
    std::transform(pSrc, pSrc + nCopied, pDst, [](From c) { return static_cast<To>(c); });
    return nCopied;
}

/// A temporary wide text, on the stack unless it is long. Null when memory is exhausted.
class CWideScratch {
public:
    // Up to 256 characters stay on the stack. m_pLong must be declared before m_pText, which reads
    // it during initialisation.
    explicit CWideScratch(size_t nCount)
        : m_pLong(nCount > std::size(m_acShort) ? STR_pszCreateW(nCount) : nullptr),
          m_pText(nCount > std::size(m_acShort) ? m_pLong.get() : m_acShort) {}
    wchar_t* pGet() const { return m_pText; }

private:
    wchar_t m_acShort[256];
    CHeapPtr<wchar_t> m_pLong;
    wchar_t* m_pText;
};

int nCopyUtf8(std::string_view svText, char* pDst, int nDst) {
    if (!pDst || nDst == 0) return static_cast<int>(svText.size());
    // Holds back one byte, so the zero fill always terminates the result: "abcdef" into 4 bytes
    // gives "abc" and returns 3.
    const size_t nCopied = svText.copy(pDst, nDst - 1);
    std::fill(pDst + nCopied, pDst + nDst, '\0');
    return static_cast<int>(nCopied);
}

/// Copies ASCII and converts only the runs of other bytes.
int nConvertByRuns(uint32_t dwFrom, std::string_view svText, uint32_t dwTo, char* pDst, int nDst) {
    if (nDst == 0) pDst = nullptr;
    // The second byte of a double-byte character may look like ASCII.
    const bool bOnePiece = bIsDoubleByte(dwFrom);
    int nWritten = 0;
    // Stopping when the target is full also keeps the remaining room above 0 in the call below,
    // where 0 would mean counting only.
    while (!svText.empty() && (!pDst || nWritten < nDst)) {
        if (!bOnePiece && !bExtendedASCII(svText.front())) {
            if (pDst) pDst[nWritten] = svText.front();
            ++nWritten;
            svText.remove_prefix(1);
            continue;
        }
        // In UTF-8 every byte of a longer character is outside ASCII, so a run does not split one.
        // For example, "é!" from 1252 converts one byte into two and copies the "!", giving 3.
        const auto itRunEnd = bOnePiece ? svText.end() : std::find_if_not(svText.begin(), svText.end(), bExtendedASCII);
        const auto nRun = static_cast<int>(itRunEnd - svText.begin());
        const int nPiece = MultiByteToMultiByte(dwFrom, svText.data(), nRun, dwTo, pDst ? pDst + nWritten : nullptr,
                                                pDst ? nDst - nWritten : 0);
        // A run that cannot be converted or does not fit fails the whole call, whereas plain ASCII
        // is cut at the end of the target.
        if (nPiece == 0) return 0;
        nWritten += nPiece;
        svText.remove_prefix(nRun);
    }
    // Pads what is left with zeros; a target filled exactly gets no terminator from this.
    if (pDst) std::fill(pDst + nWritten, pDst + nDst, '\0');
    return nWritten;
}

}  // namespace

uint32_t dwGetCodePageFromCharset(int nCharset) {
    const stCharset* pstRow = pstFindCharset(nCharset);
    // An unknown character set gives 0 here, not the Western fallback used for unknown code pages.
    return pstRow ? pstRow->dwCodePage : 0;
}

uint16_t wGetLanguageID(int nCharset) {
    const stCharset* pstRow = pstFindCharset(nCharset);
    return pstRow ? pstRow->wLanguageId : 0;
}

int nGetCharsetFromLanguage(uint16_t wLangId) {
    struct stLanguage {
        int nPrimary;
        int nCharset;
        // The default of -1 matches no sublanguage, as those are never negative.
        int nOtherSublanguage = -1;  ///< The one sublanguage that is written in another script.
        int nOtherCharset = 0;
    };
    static constexpr stLanguage s_astLanguages[] = {
        {1, charset::Arabic},
        {2, charset::Cyrillic},
        {4, charset::SimplifiedChinese, 1, charset::TraditionalChinese},
        {5, charset::CentralEuropean},
        {8, charset::Greek},
        {13, charset::Hebrew},
        {14, charset::CentralEuropean},
        {17, charset::Japanese},
        {18, charset::Korean},
        {21, charset::CentralEuropean},
        {24, charset::CentralEuropean},
        {25, charset::Cyrillic},
        {26, charset::CentralEuropean, 3, charset::Cyrillic},
        {27, charset::CentralEuropean},
        {28, charset::CentralEuropean},
        {30, charset::Thai},
        {31, charset::Turkish},
        {34, charset::Cyrillic},
        {35, charset::Cyrillic},
        {36, charset::CentralEuropean},
        {37, charset::Baltic},
        {38, charset::Baltic},
        {39, charset::Baltic},
        {42, charset::Vietnamese},
        {43, charset::Utf8},
        {47, charset::CentralEuropean},
        {55, charset::Utf8},
        {67, charset::CentralEuropean, 2, charset::Cyrillic},
    };
    // The low 10 bits hold the primary language and the upper 6 the sublanguage. So 1028 splits
    // into 4 and 1, Traditional Chinese, and 2052 into 4 and 2, Simplified Chinese.
    constexpr int nPrimaryBits = 10;
    const int nPrimary = wLangId & ((1 << nPrimaryBits) - 1);
    const int nSublanguage = wLangId >> nPrimaryBits;
    for (const stLanguage& stRow : s_astLanguages)
        if (stRow.nPrimary == nPrimary)
            return nSublanguage == stRow.nOtherSublanguage ? stRow.nOtherCharset : stRow.nCharset;
    // Languages that are not listed count as Western.
    return charset::Western;
}

int GetCharSetFromLanguageID(uint32_t dwLangId) {
    // Only the low 16 bits form the language identifier; anything above is dropped.
    return nGetCharsetFromLanguage(static_cast<uint16_t>(dwLangId));
}

void ChangeLocale(int nCharset) {
    const stCharset* pstRow = pstFindCharset(nCharset);
    if (!pstRow || !pstRow->pszLocaleName) return;
    char szLocale[32];
    // Builds names such as "greek_greece.1253".
    std::snprintf(szLocale, sizeof szLocale, "%s.%u", pstRow->pszLocaleName, pstRow->dwCodePage);
    // Changes the locale of the whole process. If the C library does not know the name, the locale
    // stays as it was.
    std::setlocale(LC_ALL, szLocale);
}

const char* CodePageToIConv(int nCodePage) {
    // Never null, as an unknown code page gives the name for 1252.
    return astCharsets[nEncodingOf(nCodePage)].pszIConvName;
}

int MultiByteToWideChar(uint32_t nCodePage, uint32_t /*nFlags*/, const char* pSrc, int nSrc, wchar_t* pDst, int nDst) {
    // Strict: one undecodable byte makes the result 0. The flags have no effect.
    return nConvert(nEncodingOf(nCodePage), pSrc, nSrc, nWide, pDst, nDst, eOnBadCharacter::Fail);
}

int MultiByteToWideCharLossy(uint32_t nCodePage, const char* pSrc, int nSrc, wchar_t* pDst, int nDst) {
    return nConvert(nEncodingOf(nCodePage), pSrc, nSrc, nWide, pDst, nDst, eOnBadCharacter::Substitute);
}

int WideCharToMultiByte(uint32_t nCodePage, uint32_t /*nFlags*/, const wchar_t* pSrc, int nSrc, char* pDst, int nDst,
                        const char* /*pDefault*/, int* /*pUsedDefault*/) {
    // The default character is ignored and pUsedDefault is not written; a character missing from
    // the code page fails the call. WideCharToMultiByteLossy substitutes "?" instead.
    return nConvert(nWide, pSrc, nSrc, nEncodingOf(nCodePage), pDst, nDst, eOnBadCharacter::Fail);
}

int WideCharToMultiByteLossy(uint32_t nCodePage, const wchar_t* pSrc, int nSrc, char* pDst, int nDst) {
    return nConvert(nWide, pSrc, nSrc, nEncodingOf(nCodePage), pDst, nDst, eOnBadCharacter::Substitute);
}

int MultiByteToMultiByte(uint32_t nFromCodePage, const char* pSrc, int nSrc, uint32_t nToCodePage, char* pDst, int nDst,
                         uint32_t /*nFlags*/) {
    return nConvert(nEncodingOf(nFromCodePage), pSrc, nSrc, nEncodingOf(nToCodePage), pDst, nDst,
                    eOnBadCharacter::Fail);
}

int WideCharToUTF16(const wchar_t* pSrc, int nSrc, uint16_t* pDst, int nDst) {
    return nCopyUnits(pSrc, nSrc, pDst, nDst);
}

int UTF16ToWideChar(const uint16_t* pSrc, int nSrc, wchar_t* pDst, int nDst) {
    return nCopyUnits(pSrc, nSrc, pDst, nDst);
}

int MultiByteToUTF16(uint32_t nCodePage, uint32_t nFlags, const char* pSrc, int nSrc, uint16_t* pDst, int nDst) {
    // No code page makes more characters than it has bytes.
    const auto nBytes = static_cast<int>(nSourceLength(pSrc, nSrc));
    const CWideScratch clWide(nBytes);
    if (!clWide.pGet()) return 0;
    // The length is passed explicitly, so the terminator is counted once. A failure gives 0, and
    // WideCharToUTF16 then copies nothing.
    const int nCount = MultiByteToWideChar(nCodePage, nFlags, pSrc, nBytes, clWide.pGet(), nBytes);
    return WideCharToUTF16(clWide.pGet(), nCount, pDst, nDst);
}

int UTF16ToMultiByte(uint32_t nCodePage, uint32_t nFlags, const uint16_t* pSrc, int nSrc, char* pDst, int nDst,
                     const char* pDefault, int* pUsedDefault) {
    const auto nUnits = static_cast<int>(nSourceLength(pSrc, nSrc));
    const CWideScratch clWide(nUnits);
    if (!clWide.pGet()) return 0;
    // Source and scratch have the same number of units, so nothing is cut here; the code page
    // conversion below decides success.
    UTF16ToWideChar(pSrc, nUnits, clWide.pGet(), nUnits);
    return WideCharToMultiByte(nCodePage, nFlags, clWide.pGet(), nUnits, pDst, nDst, pDefault, pUsedDefault);
}

int UTF8ToMultiByte(uint32_t nCodePage, const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t /*nFlags*/,
                    const char* /*pDefault*/, int* /*pUsedDefault*/) {
    if (nDst < 0) return 0;
    const std::string_view svText(pSrc, nSourceLength(pSrc, nSrc));
    // The text is already UTF-8, so it is copied without being checked.
    if (nCodePage == codepage::Utf8) return nCopyUtf8(svText, pDst, nDst);
    return nConvertByRuns(codepage::Utf8, svText, nCodePage, pDst, nDst);
}

int MultiByteToUTF8(uint32_t nCodePage, const char* pSrc, int nSrc, char* pDst, int nDst, uint32_t /*nFlags*/) {
    if (nDst < 0) return 0;
    const std::string_view svText(pSrc, nSourceLength(pSrc, nSrc));
    if (nCodePage != codepage::Utf8) return nConvertByRuns(nCodePage, svText, codepage::Utf8, pDst, nDst);
    // With a target, the text ends at its first zero, so the terminator is not counted: "abc" with
    // length -1 asks for 4 bytes, then writes into those 4 and returns 3.
    return nCopyUtf8(pDst && nDst > 0 ? svText.substr(0, svText.find('\0')) : svText, pDst, nDst);
}

int UTF8Len(const char* psz) {
    constexpr int nLongest = 6;
    // The number of leading one bits in the first byte is the announced length: 0xE2 starts with
    // three, so it announces 3 bytes.
    const int nLeadOnes = std::countl_one(static_cast<uint8_t>(*psz));
    if (nLeadOnes == 0) return 1;
    // A single leading one marks a continuation byte, which announces no length, so the longest is
    // allowed.
    const int nAnnounced = nLeadOnes == 1 ? nLongest : std::min(nLeadOnes, nLongest);
    int nLength = 1;
    while (nLength < nAnnounced && std::countl_one(static_cast<uint8_t>(psz[nLength])) == 1) ++nLength;
    // Counts only the continuation bytes really present: 0xE2 followed by "a" gives 1. The
    // terminator also stops the loop, so a truncated character is not read past the end of the
    // text.
    return nLength;
}
