/*
 * Cuts texts into words, folds them as the index demands and counts them under keys of fixed size.
 * The values of a record are first brought to UTF-16 and freed of RTF or HTML, while a query goes
 * straight to the cutting. Both then share the same cutting and folding, which is what makes a
 * query word meet the key of a record's word. Characters of Windows-1252 are judged and folded by
 * tables, the others by ranges and the host's Unicode service.
 */
#include "index/FTTokenizer.h"

#include <algorithm>
#include <cstring>

#include "base/CharTables.h"
#include "host/UnicodeManager.h"
#include "index/FTDesc.h"
#include "index/FTMarkup.h"
#include "storage/VXManager.h"

namespace {

// Windows-1252 from 0x80 to 0x9F; elsewhere its bytes are the characters' own numbers.
constexpr std::u16string_view svFrom0x80 = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
constexpr int nNotWestern = -1;

// The euro sign U+20AC has rank 0 and gives 0x80. A unit from 0x80 to 0x9F has a byte only where
// the table holds that very unit.
int nWesternByte(char16_t cUnit) {
    if (cUnit < 0x80 || (cUnit >= 0xA0 && cUnit <= 0xFF)) return cUnit;
    const size_t nRank = svFrom0x80.find(cUnit);
    return nRank == std::u16string_view::npos ? nNotWestern : 0x80 + static_cast<int>(nRank);
}

char16_t cWesternUnit(uint8_t byByte) {
    return byByte >= 0x80 && byByte < 0xA0 ? svFrom0x80[byByte - 0x80] : byByte;
}

bool bIsInWord(char16_t cUnit) {
    if (const int nByte = nWesternByte(cUnit); nByte != nNotWestern)
        return !(pbyCharType_Latin1[nByte] & (chartype::Ignorable | chartype::WhiteSpace));
    // Both halves of a surrogate pair count as part of a word, so no pair is cut in two.
    const bool bPunctuation = cUnit < 0xA0 || (cUnit >= 0x2000 && cUnit <= 0x206F) || cUnit == 0x3000;
    return !bPunctuation;
}

bool bIsSecondOfPair(char16_t cUnit) {
    return (cUnit & 0xFC00) == 0xDC00;
}

// Encodes é (0xE9) as C3 A9. A word that fills all 64 bytes has no zero at its end.
FTKey abyKeyOf(std::u16string_view svWord) {
    constexpr uint8_t abyLead[] = {0x00, 0xC0, 0xE0, 0xF0};
    FTKey abyKey{};
    for (size_t i = 0, nUsed = 0; i < svWord.size(); ++i) {
        uint32_t dwCode = svWord[i];
        if ((dwCode & 0xFC00) == 0xD800 && i + 1 < svWord.size() && bIsSecondOfPair(svWord[i + 1]))
            dwCode = 0x10000 + ((dwCode & 0x3FF) << 10 | (svWord[++i] & 0x3FF));
        int nMore = dwCode < 0x80 ? 0 : dwCode < 0x800 ? 1 : dwCode < 0x10000 ? 2 : 3;
        // A character goes in whole or not at all: with 63 bytes used, one of two bytes is left
        // out and the last byte stays zero. Longer words that agree up to there share a key.
        if (nUsed + nMore >= FTKeySize) break;
        abyKey[nUsed++] = static_cast<uint8_t>(abyLead[nMore] | dwCode >> 6 * nMore);
        while (nMore-- > 0) abyKey[nUsed++] = static_cast<uint8_t>(0x80 | (dwCode >> 6 * nMore & 0x3F));
    }
    return abyKey;
}

std::u16string sUnitsOf(const CFTIndexValues::stValue& stValue) {
    if (!stValue.pText) return {};
    const auto* pBytes = static_cast<const char*>(stValue.pText);
    if (!stValue.bUnicode) return sUnitsOfAnsi({pBytes, strnlen(pBytes, stValue.nSize)});
    // A record does not align its items.
    std::u16string sUnits(stValue.nSize / sizeof(char16_t), 0);
    std::memcpy(sUnits.data(), pBytes, sUnits.size() * sizeof(char16_t));
    // Without a zero, find gives npos and the minimum keeps the whole size. An odd last byte was
    // already lost in the division.
    sUnits.resize(std::min(sUnits.size(), sUnits.find(u'\0')));
    return sUnits;
}

}  // namespace

CFTTokenizer::CFTTokenizer(const CFTDesc& clDesc)
    : m_nMinimalLength(clDesc.nGetMinimalLength()),
      m_bFoldCase(clDesc.bGetCaseInsensitive()),
      m_bFoldAccents(clDesc.bGetAccentuationInsensitive()),
      m_bDecodeHTML(clDesc.bGetHTMLSupport()),
      m_bDecodeRTF(clDesc.bGetRTFSupport()) {}

FTWords CFTTokenizer::xGetWords(const CFTIndexValues& clValues) const {
    FTWords mapWords;
    for (const CFTIndexValues::stValue& stValue : clValues.astGetValues()) {
        std::u16string sText = sUnitsOf(stValue);
        // A text taken for RTF is not looked at as HTML. The words of all values are counted
        // together, so one that occurs in two items has a count of 2.
        if (m_bDecodeRTF && bIsRTF(sText)) {
            sText = sTextOfRTF(sText);
        } else if (m_bDecodeHTML && bIsHTML(sText)) {
            sText = sTextOfHTML(sText);
        }
        xAddWords(sText, mapWords);
    }
    return mapWords;
}

FTWords CFTTokenizer::xGetQueryWords(const char* pszQuery) const {
    FTWords mapWords;
    xAddWords(sUnitsOfAnsi(pszQuery ? pszQuery : ""), mapWords);
    return mapWords;
}

void CFTTokenizer::xAddWords(std::u16string_view svText, FTWords& mapWords) const {
    std::u16string sWord;
    for (auto it = svText.begin(); (it = std::find_if(it, svText.end(), bIsInWord)) != svText.end(); sWord.clear()) {
        uint32_t nCharacters = 0;
        for (; it != svText.end() && bIsInWord(*it); ++it) {
            nCharacters += !bIsSecondOfPair(*it);
            // Each further unit would need at least one byte of a key that is already full. The
            // count of characters goes on, as the minimal length applies to the whole word before
            // folding.
            if (sWord.size() <= FTKeySize) xAppendFolded(*it, sWord);
        }
        if (nCharacters >= m_nMinimalLength && !sWord.empty()) ++mapWords[abyKeyOf(sWord)];
    }
}

void CFTTokenizer::xAppendFolded(char16_t cLetter, std::u16string& sWord) const {
    if (!m_bFoldCase && !m_bFoldAccents) {
        sWord += cLetter;
    } else if (int nByte = nWesternByte(cLetter); nByte != nNotWestern) {
        if (m_bFoldAccents) nByte = pToNoAccent_Latin1[nByte];
        if (m_bFoldCase) nByte = pToUpper_Latin1[nByte];
        // Back to UTF-16, since abyKeyOf expects characters and not bytes of the code page.
        sWord += cWesternUnit(static_cast<uint8_t>(nByte));
    } else {
        const uint16_t wSource = cLetter;
        uint16_t awFolded[4];
        // The service sees one unit at a time, so the halves of a pair are folded separately.
        const int32_t nFolded = gpclVXManager->xpiGetUnicodeManager()->nFold(awFolded, std::size(awFolded), &wSource, 1,
                                                                             m_bFoldCase, m_bFoldAccents);
        sWord.append(awFolded, awFolded + nFolded);
    }
}
