/*
 * Orders texts under several sets of rules. STR_CompareStringEx folds case and accents while it
 * walks the raw bytes; the STR_ChaineCompare functions first rewrite both texts according to the
 * options and then compare the results; the RespecteNumerique functions take runs of digits as
 * numbers. Options and comparison modes are separate sets of flags, and OptionKL2FlagSTR turns the
 * first into the second.
 */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string_view>

#include "base/CodePages.h"
#include "base/StringFunctions.h"

namespace {

template <class T>
int nSign(T a, T b) {
    // Gives -1, 0 or 1 and, unlike a subtraction, cannot wrap for unsigned values such as lengths.
    return (a > b) - (a < b);
}

size_t nLimitOf(int32_t nLength) {
    // A negative length means "up to the terminator": the walks stop at a zero byte, so the huge
    // limit only switches the length check off.
    return nLength < 0 ? SIZE_MAX : static_cast<size_t>(nLength);
}

template <uint32_t dwMode>
int8_t nFolded(char c) {
    // The byte must be unsigned to serve as a table index, since a plain char may be negative.
    const auto by = static_cast<uint8_t>(c);
    // The mode is a template argument, so each instance has its table chosen at compile time
    // instead of once per byte. Flags other than case and accents are masked out here.
    switch (dwMode & strmode::IgnoreCaseAndAccents) {
    case strmode::IgnoreCase: return static_cast<int8_t>(pToUpper_Latin1[by]);
    case strmode::IgnoreAccents: return static_cast<int8_t>(pToNoAccent_Latin1[by]);
    case strmode::IgnoreCaseAndAccents: return static_cast<int8_t>(pToNoAccentUpper_Latin1[by]);
    // Results are signed, so bytes above 127 sort before ASCII: 0xE9 becomes -23 and precedes "A",
    // which is 65.
    default: return static_cast<int8_t>(by);
    }
}

int nOrderOfRests(const char* pA, size_t nA, const char* pB, size_t nB) {
    // Decides once the common part is equal: the text that still has bytes is the greater. The
    // length is tested first, so that no byte beyond the limit is read.
    if (nA > 0 && *pA) return strorder::Greater;
    return nB > 0 && *pB ? strorder::Less : strorder::Equal;
}

// Both walks consult the tables only where the raw bytes differ, which in sorted keys is seldom.

template <uint32_t dwMode>
int nCompareInStep(const char* pA, size_t nA, const char* pB, size_t nB) {
    const size_t nCommon = std::min(nA, nB);
    size_t i = 0;
    for (; i < nCommon && pA[i]; ++i) {
        if (pA[i] == pB[i]) continue;
        // The second text has ended while the first goes on. Comparing folded bytes here could
        // rank a negative byte below the terminator and make the longer text the lesser, so the
        // decision is left to the rests.
        if (!pB[i]) break;
        const int8_t nByteA = nFolded<dwMode>(pA[i]);
        const int8_t nByteB = nFolded<dwMode>(pB[i]);
        if (nByteA != nByteB) return nByteA > nByteB ? strorder::Greater : strorder::Less;
    }
    return nOrderOfRests(pA + i, nA - i, pB + i, nB - i);
}

template <uint32_t dwMode>
int nCompareSkipping(const char* pA, size_t nA, const char* pB, size_t nB) {
    size_t i = 0;
    size_t j = 0;
    // Each text has its own index, because skipping can move one without the other. For "a-b" and
    // "ab" the hyphen is passed in the first text alone, then both stand on "b" and come out
    // equal.
    while (i < nA && j < nB && pA[i] && pB[j]) {
        if (pA[i] != pB[j]) {
            // Ignorable bytes that face each other go together, or "a." and "a!" would each precede the other.
            const bool bSkipA = STR_bWhiteCharOrPunct(pA[i]);
            const bool bSkipB = STR_bWhiteCharOrPunct(pB[j]);
            if (bSkipA || bSkipB) {
                i += bSkipA;
                j += bSkipB;
                continue;
            }
            // Neither byte can be ignored here, so a difference that survives the folding is
            // final.
            const int8_t nByteA = nFolded<dwMode>(pA[i]);
            const int8_t nByteB = nFolded<dwMode>(pB[j]);
            if (nByteA != nByteB) return nByteA > nByteB ? strorder::Greater : strorder::Less;
        }
        ++i;
        ++j;
    }
    // Blanks and punctuation left at the end of one text are not skipped: "a." comes after "a".
    return nOrderOfRests(pA + i, nA - i, pB + j, nB - j);
}

const uint16_t* pwOrderOf(uint32_t dwMode) {
    // A table is always returned; callers that want plain byte order pass null to nCompareBytes
    // instead.
    return ((dwMode & strmode::CurrentAlphabet) ? STR_pstGetCharTabLocal() : &gstCharTab)->pwCharOrder;
}

/// By rank, or as unsigned bytes without a table.
int nCompareBytes(char cA, char cB, const uint16_t* pwOrder) {
    const auto byA = static_cast<uint8_t>(cA);
    const auto byB = static_cast<uint8_t>(cB);
    // Only the low byte of a table entry takes part, so different characters can share a rank and
    // compare as equal.
    return pwOrder ? nSign(static_cast<uint8_t>(pwOrder[byA]), static_cast<uint8_t>(pwOrder[byB])) : nSign(byA, byB);
}

template <class Char>
using View = std::basic_string_view<Char>;

template <class Char>
View<Char> svCounted(const Char* p, int nLength) {
    // With a negative length the text must end with a zero character, which is searched for here.
    return nLength < 0 ? View<Char>(p) : View<Char>(p, static_cast<size_t>(nLength));
}

template <class Char>
bool bIsDigit(Char c) {
    return c >= '0' && c <= '9';
}

/// Removes the leading run of digits, or of other characters, from the text and returns it.
template <class Char>
View<Char> svTakeRun(View<Char>& svText, bool bDigits) {
    size_t nLength = 0;
    while (nLength < svText.size() && bIsDigit(svText[nLength]) == bDigits) ++nLength;
    const View<Char> svRun = svText.substr(0, nLength);
    svText.remove_prefix(nLength);
    return svRun;
}

template <class Char>
int nCompareNumbers(View<Char> svA, View<Char> svB) {
    // For a run of zeros alone the search finds nothing, and the minimum turns that into the whole
    // length: "000" becomes empty, the same as "0".
    svA.remove_prefix(std::min(svA.find_first_not_of('0'), svA.size()));
    svB.remove_prefix(std::min(svB.find_first_not_of('0'), svB.size()));
    // Without leading zeros the longer run is the larger number, and runs of equal length compare
    // digit by digit. Nothing is converted, so numbers of any length work: "10" beats "9" by 2
    // digits to 1.
    return svA.size() != svB.size() ? nSign(svA.size(), svB.size()) : nSign(svA.compare(svB), 0);
}

/// `compareOthers` compares, and removes from both texts, a start that is not a number in both.
template <class Char, class CompareOthers>
int nCompareWithNumbers(View<Char> svA, View<Char> svB, CompareOthers compareOthers) {
    // Remembers the first pair of equal numbers written with different counts of leading zeros. It
    // decides only when nothing else differs: "a01" precedes "a1", but "a01c" follows "a1b".
    int nOrderOfZeros = 0;
    // Each round must shorten a text or return, so `compareOthers` may not report equality without
    // removing something.
    while (!svA.empty() && !svB.empty()) {
        if (bIsDigit(svA.front()) && bIsDigit(svB.front())) {
            const View<Char> svNumberA = svTakeRun(svA, true);
            const View<Char> svNumberB = svTakeRun(svB, true);
            // Both runs are already removed, so equal numbers let the loop go on with what follows
            // them.
            if (const int nOrder = nCompareNumbers(svNumberA, svNumberB)) return nOrder;
            if (nOrderOfZeros == 0) nOrderOfZeros = nSign(svNumberB.size(), svNumberA.size());
        } else if (const int nOrder = compareOthers(svA, svB)) {
            return nOrder;
        }
    }
    // The text with something left is the greater, whatever the leading zeros said.
    return svA.size() != svB.size() ? nSign(svA.size(), svB.size()) : nOrderOfZeros;
}

template <class Char>
View<Char> svTrimmed(View<Char> svText, int nOptions) {
    if (!(nOptions & stropt::TrimBlanks)) return svText;
    // The range check comes before the cast, which would otherwise cut a wide character down to a
    // byte that may look like a blank: 0x2020 would become 0x20.
    const auto bIsBlank = [](Char c) { return c > 0 && c <= ' ' && bAsciiSpace(static_cast<char>(c)); };
    while (!svText.empty() && bIsBlank(svText.front())) svText.remove_prefix(1);
    while (!svText.empty() && bIsBlank(svText.back())) svText.remove_suffix(1);
    return svText;
}

/// A text in its prepared form, on the stack unless it is long.
template <class Char>
class CPreparedText {
public:
    template <class Prepare>
    CPreparedText(View<Char> svText, int nOptions, Prepare prepare) {
        // The room equals the length of the input, so `prepare` must not write more characters
        // than it reads. Up to 512 characters need no allocation.
        if (svText.size() > std::size(m_acShort)) m_pLong = std::make_unique_for_overwrite<Char[]>(svText.size());
        m_nLength =
            prepare(m_pLong ? m_pLong.get() : m_acShort, svText.data(), static_cast<int>(svText.size()), nOptions);
    }

    // Not terminated by this class: use it together with nLength.
    const Char* pGet() const { return m_pLong ? m_pLong.get() : m_acShort; }
    int nLength() const { return m_nLength; }

private:
    Char m_acShort[512];
    std::unique_ptr<Char[]> m_pLong;
    int m_nLength;
};

}  // namespace

int STR_CompareStringEx(uint32_t dwMode, const char* pA, int32_t nA, const char* pB, int32_t nB) {
    // The mode itself is the index, so the order of the entries must follow the flag values. The
    // first four walk in step, the last four skip blanks and punctuation.
    static constexpr decltype(&nOrderOfRests) s_apfnByMode[] = {
        nCompareInStep<0>,   nCompareInStep<1>,   nCompareInStep<2>,   nCompareInStep<3>,
        nCompareSkipping<4>, nCompareSkipping<5>, nCompareSkipping<6>, nCompareSkipping<7>};
    const auto pfnCompare = dwMode < std::size(s_apfnByMode) ? s_apfnByMode[dwMode] : nOrderOfRests;
    return pfnCompare(pA, nLimitOf(nA), pB, nLimitOf(nB));
}

int STR_nNullCompare(const char* pszA, const char* pszB, uint32_t dwMode) {
    // A null text precedes any other, even an empty one, and two nulls are equal.
    return pszA && pszB ? STR_nCompare(pszA, pszB, dwMode) : nSign(pszA != nullptr, pszB != nullptr);
}

int STR_nNullNCompare(const char* pszA, const char* pszB, int32_t nLength, uint32_t dwMode) {
    return pszA && pszB ? STR_nNCompare(pszA, pszB, nLength, dwMode) : nSign(pszA != nullptr, pszB != nullptr);
}

int STR_nEmptyNullCompare(const char* pszA, const char* pszB, uint32_t dwMode) {
    // Here null and empty are the same, unlike in STR_nNullCompare.
    return STR_nCompare(pszA ? pszA : "", pszB ? pszB : "", dwMode);
}

bool STR_bDebut(const char* pszPrefix, const char* pszText) {
    // The prefix's length limits the comparison, so what follows in the text has no influence.
    const auto nLength = static_cast<int32_t>(std::strlen(pszPrefix));
    return STR_nNCompare(pszPrefix, pszText, nLength, strmode::IgnoreCaseAndAccents) == 0;
}

int STR_nCmpLogiqueAnsiFast(const char* pszA, const char* pszB) {
    for (;; ++pszA, ++pszB) {
        if (*pszA != *pszB) {
            // Different bytes can fold to the same value, such as "a" and "A"; the walk then goes
            // on. It reports equality only when both terminators are reached together.
            if (const int nOrder = STR_nCompareCharSouple(*pszA, *pszB)) return nOrder;
        } else if (!*pszA) {
            return 0;
        }
    }
}

int STR_nCompareCharSouple(char cA, char cB) {
    return nSign(pToNoAccentUpper_Latin1[static_cast<uint8_t>(cA)], pToNoAccentUpper_Latin1[static_cast<uint8_t>(cB)]);
}

int STR_nCompareCharLexico(char cA, char cB, uint32_t dwMode) {
    return nCompareBytes(cA, cB, pwOrderOf(dwMode));
}

int STR_nCompareRespecteNumerique(const char* pA, uint32_t dwA, const char* pB, uint32_t dwB, uint32_t dwMode) {
    // Without the collation flag bytes compare by value, and the choice of alphabet has no effect.
    const uint16_t* pwOrder = (dwMode & strmode::Collation) ? pwOrderOf(dwMode) : nullptr;
    return nCompareWithNumbers(View<char>(pA, dwA), View<char>(pB, dwB), [pwOrder](View<char>& svA, View<char>& svB) {
        // One byte from each text is enough, as the caller then checks again whether both stand on
        // a digit. A digit that faces another character is compared as a plain byte.
        const int nOrder = nCompareBytes(svA.front(), svB.front(), pwOrder);
        svA.remove_prefix(1);
        svB.remove_prefix(1);
        return nOrder;
    });
}

uint32_t OptionKL2FlagSTR(int nOptions) {
    uint32_t dwMode = strmode::Exact;
    if (nOptions & stropt::IgnorePunctuation) dwMode |= strmode::IgnorePunctuation;
    if (nOptions & stropt::IgnoreAccents) dwMode |= strmode::IgnoreAccents;
    // Asking for upper or lower case also means ignoring case, since both texts are brought to the
    // same one.
    if (nOptions & (stropt::IgnoreCase | stropt::UpperCase | stropt::LowerCase)) dwMode |= strmode::IgnoreCase;
    return dwMode;
}

int STR_PrepareChaine(char* pOut, const char* pIn, int nLength, int nOptions) {
    const View<char> svText = svTrimmed(svCounted(pIn, nLength), nOptions);
    // The current alphabet is always added here, whereas STR_PrepareChaineW works without it.
    return static_cast<int>(STR_nMapBytes(OptionKL2FlagSTR(nOptions) | strmode::CurrentAlphabet, pOut, svText.data(),
                                          svText.size(), !(nOptions & stropt::LowerCase)));
}

int STR_ChaineCompare(const char* pA, int nA, const char* pB, int nB, int nOptions) {
    // Both texts are prepared with the same options, so the comparison below no longer needs to
    // know about case, accents, punctuation or blanks.
    const CPreparedText<char> clA(svCounted(pA, nA), nOptions, STR_PrepareChaine);
    const CPreparedText<char> clB(svCounted(pB, nB), nOptions, STR_PrepareChaine);
    // Collation always comes with the current alphabet, so the rank table is the local one and not
    // the built-in one.
    const uint32_t dwMode = (nOptions & stropt::Collation) ? strmode::Collation | strmode::CurrentAlphabet : 0;
    if (nOptions & stropt::RespectNumbers)
        return STR_nCompareRespecteNumerique(clA.pGet(), clA.nLength(), clB.pGet(), clB.nLength(), dwMode);

    const uint16_t* pwOrder = (dwMode & strmode::Collation) ? pwOrderOf(dwMode) : nullptr;
    const int nCommon = std::min(clA.nLength(), clB.nLength());
    for (int i = 0; i < nCommon; ++i) {
        if (clA.pGet()[i] == clB.pGet()[i]) continue;
        // Two different bytes may have the same rank; the texts then count as equal so far.
        if (const int nOrder = nCompareBytes(clA.pGet()[i], clB.pGet()[i], pwOrder)) return nOrder;
    }
    // The prepared lengths count, not the original ones, so trimmed blanks do not make a text
    // longer.
    return nSign(clA.nLength(), clB.nLength());
}

int STR_nCompareStringLexicoW(const wchar_t* pA, int nA, const wchar_t* pB, int nB, uint32_t /*dwMode*/) {
    const View<wchar_t> svA = svCounted(pA, nA);
    const View<wchar_t> svB = svCounted(pB, nB);
    const size_t nCommon = std::min(svA.size(), svB.size());
    // Only the sign of memcmp has a meaning. With no common part it is not called, and the lengths
    // decide alone.
    const int nOrder = nCommon > 0 ? std::memcmp(pA, pB, nCommon * sizeof(wchar_t)) : 0;
    return nOrder != 0 ? nSign(nOrder, 0) : nSign(svA.size(), svB.size());
}

int STR_nCompareRespecteNumeriqueW(const wchar_t* pA, uint32_t dwA, const wchar_t* pB, uint32_t dwB, uint32_t dwMode) {
    using WideView = View<wchar_t>;
    return nCompareWithNumbers(WideView(pA, dwA), WideView(pB, dwB), [dwMode](WideView& svA, WideView& svB) {
        // When just one text starts with a digit, its run is empty and therefore the lesser, so
        // "1" precedes "a". Otherwise both runs hold at least one character, so the caller's loop
        // moves on.
        const WideView svRunA = svTakeRun(svA, false);
        const WideView svRunB = svTakeRun(svB, false);
        return STR_nCompareStringLexicoW(svRunA.data(), static_cast<int>(svRunA.size()), svRunB.data(),
                                         static_cast<int>(svRunB.size()), dwMode);
    });
}

int STR_PrepareChaineW(wchar_t* pOut, const wchar_t* pIn, int nLength, int nOptions) {
    const uint32_t dwMode = OptionKL2FlagSTR(nOptions);
    int nWritten = 0;
    for (const wchar_t cWide : svTrimmed(svCounted(pIn, nLength), nOptions)) {
        char c = 0;
        // Folding works on single bytes, so each character takes a detour through the Western code
        // page. One that yields no byte there is kept unchanged; one that the mapping drops is
        // left out, which can make the result shorter than the input but not longer.
        if (WideCharToMultiByte(codepage::Western, 0, &cWide, 1, &c, 1) == 0)
            pOut[nWritten++] = cWide;
        else if (STR_nMapCharEx(dwMode, &c, c, !(nOptions & stropt::LowerCase)) != 0)
            pOut[nWritten++] = STR_CharToWChar(c, 0, codepage::Western);
    }
    return nWritten;
}

int STR_ChaineCompareW(const wchar_t* pA, int nA, const wchar_t* pB, int nB, int nOptions) {
    const CPreparedText<wchar_t> clA(svCounted(pA, nA), nOptions, STR_PrepareChaineW);
    const CPreparedText<wchar_t> clB(svCounted(pB, nB), nOptions, STR_PrepareChaineW);
    // The wide comparison has no rank tables, so the collation option changes nothing here and the
    // mode is passed as 0.
    if (nOptions & stropt::RespectNumbers)
        return STR_nCompareRespecteNumeriqueW(clA.pGet(), clA.nLength(), clB.pGet(), clB.nLength(), 0);
    return STR_nCompareStringLexicoW(clA.pGet(), clA.nLength(), clB.pGet(), clB.nLength());
}
