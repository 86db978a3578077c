/*
 * Tells HTML and RTF from plain text and turns them into UTF-16 text in which markup leaves a
 * space or nothing. For HTML, free functions measure a tag or decode a reference at the front of a
 * view, which is then shortened by that length. RTF goes through a reader that serves for one
 * text: it takes units off the front of its view, saves the state of a group at each opening brace
 * and gathers escaped bytes until the next unit is appended.
 */
#include "index/FTMarkup.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "base/CharTables.h"
#include "base/CodePages.h"
#include "base/StringFunctions.h"
#include "base/UnicodeText.h"

namespace {

constexpr size_t npos = std::u16string_view::npos;

// The bit 0x20 is all that separates 'A' (0x41) from 'a' (0x61), so one range covers both cases. A
// unit above 0xFF keeps its high bits and stays outside.
constexpr bool bIsAsciiLetter(char16_t c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

/// The start of the text, as far as it is ASCII.
std::string sAsciiStart(std::u16string_view svText, size_t nMost) {
    svText = svText.substr(0, nMost);
    // Stopping at the first unit from 0x80 on makes each unit one byte, so a length measured in
    // the result holds for the wide text too.
    return {svText.begin(), std::ranges::find_if(svText, [](char16_t c) { return c >= 0x80; })};
}

std::u16string sUnitsOf(uint32_t dwCodePage, std::string_view svText) {
    // An empty text leaves here as well, so the conversion below is never asked for zero bytes,
    // which Windows treats as an error.
    if (std::ranges::all_of(svText, [](uint8_t by) { return by < 0x80; })) return {svText.begin(), svText.end()};
    // No code page makes more than one character of a byte.
    const int nSize = static_cast<int>(svText.size());
    std::wstring sWide(svText.size(), 0);
    sWide.resize(MultiByteToWideCharLossy(dwCodePage, svText.data(), nSize, sWide.data(), nSize));
    return {sWide.begin(), sWide.end()};
}

/// The length of the tag or comment that begins the text, which may be cut short; 0 when there is none, as in "a < b".
size_t nTagLength(std::u16string_view svHTML) {
    if (svHTML.size() < 2 || svHTML[0] != '<') return 0;
    if (svHTML.starts_with(u"<!--")) {
        const size_t nEnd = svHTML.find(u"-->");
        return nEnd == npos ? svHTML.size() : nEnd + 3;
    }
    if (!bIsAsciiLetter(svHTML[1]) && svHTML[1] != '/' && svHTML[1] != '!' && svHTML[1] != '?') return 0;

    // A quoted value may hold a ">".
    size_t nAt = 0;
    // Each "=" leads past the blanks to its value and, if that is quoted, to the closing quote,
    // where the search goes on. After b=">" it resumes at the second quote, so the ">" in between
    // does not end the tag. A quote left open gives npos, and the tag takes the rest of the text.
    while ((nAt = svHTML.find_first_of(u"=>", nAt)) != npos && svHTML[nAt] == '=') {
        nAt = svHTML.find_first_not_of(u" \t\r\n", nAt + 1);
        if (nAt != npos && (svHTML[nAt] == '"' || svHTML[nAt] == '\'')) nAt = svHTML.find(svHTML[nAt], nAt + 1);
    }
    return nAt == npos ? svHTML.size() : nAt + 1;
}

/// Appends the character of the reference that begins the text, and gives the length of the reference; 0 for none.
size_t nDecodeReference(std::u16string_view svHTML, std::u16string& sText) {
    constexpr size_t nLongestReference = 16;
    if (!svHTML.starts_with('&')) return 0;
    char szUtf8[8];
    const int nLength = nConvertHTML_UTF8(sAsciiStart(svHTML, nLongestReference).c_str(), -1, szUtf8);
    if (nLength != 0) sText += sUnitsOf(codepage::Utf8, szUtf8);
    return nLength;
}

// Good for one call of sRead, which moves the text out. The view must stay valid until then.
class CRTFReader {
public:
    explicit CRTFReader(std::u16string_view svRTF) : m_svRest(svRTF) {}

    std::u16string sRead() {
        while (!m_svRest.empty()) {
            const char16_t cNext = cTake();
            if (cNext == '{') {
                // The new group starts with the state of the outer one. What changes inside it is
                // undone at its closing brace.
                m_astOuter.push_back(m_stGroup);
            } else if (cNext == '}') {
                if (m_astOuter.empty()) continue;
                m_stGroup = m_astOuter.back();
                m_astOuter.pop_back();
            } else if (cNext == '\\') {
                ReadControl();
            } else if (cNext != '\r' && cNext != '\n' && bKeepsNext()) {
                // Line breaks of the source are no text. They are tested before bKeepsNext, so
                // they do not use up the fallback count.
                Append(cNext);
            }
        }
        // Besides ending the last word, this converts the escaped bytes that are still waiting.
        Append(' ');
        return std::move(m_sText);
    }

private:
    struct stGroup {
        bool bHidden = false;
        int nFallbackLength = 1;  ///< The characters that stand in for a Unicode escape, after it.
    };

    char16_t cTake() {
        if (m_svRest.empty()) return ' ';
        const char16_t cNext = m_svRest.front();
        m_svRest.remove_prefix(1);
        return cNext;
    }

    bool bKeepsNext() {
        if (m_nFallbackLeft == 0) return !m_stGroup.bHidden;
        --m_nFallbackLeft;
        return false;
    }

    /// Escaped bytes are converted together, since a character may take two.
    void Append(char16_t cUnit) {
        if (!m_sEscapedBytes.empty()) m_sText += sUnitsOfAnsi(std::exchange(m_sEscapedBytes, {}));
        m_sText += cUnit;
    }

    /// Leaves `nValue` as it is when no number follows.
    void TakeNumber(int& nValue, int nBase, size_t nMostDigits) {
        // With no digits, from_chars leaves the value alone and points at the start, so nothing is
        // removed. It accepts a minus sign, which counts toward the most digits.
        const std::string sDigits = sAsciiStart(m_svRest, nMostDigits);
        const char* pEnd = std::from_chars(sDigits.data(), sDigits.data() + sDigits.size(), nValue, nBase).ptr;
        m_svRest.remove_prefix(pEnd - sDigits.data());
    }

    void ReadControl() {
        if (!m_svRest.empty() && bIsAsciiLetter(m_svRest.front())) return ReadControlWord();
        const char16_t cSymbol = cTake();
        if (cSymbol == '*') {
            // Whatever follows in the group is hidden, whichever control word names it.
            m_stGroup.bHidden = true;
        } else if (cSymbol == '\'') {
            int nByte = ' ';
            TakeNumber(nByte, 16, 2);
            // The digits are already taken, so those of a dropped byte do not turn up as text. The
            // whole escape counts as one fallback character.
            if (bKeepsNext()) m_sEscapedBytes += static_cast<char>(nByte);
        } else if (cSymbol != '-' && bKeepsNext()) {  // An optional hyphen lies inside a word.
            Append(' ');
        }
    }

    void ReadControlWord() {
        static constexpr std::u16string_view asvHiding[] = {u"fonttbl", u"colortbl", u"stylesheet", u"info", u"pict"};
        // Control words that are in neither list leave no space, so a change of style inside a
        // word does not cut it: wo\b rd gives "word".
        static constexpr std::u16string_view asvSeparating[] = {
            u"par",    u"line",   u"tab",    u"cell",   u"row",       u"page",      u"sect",    u"column", u"bullet",
            u"emdash", u"endash", u"lquote", u"rquote", u"ldblquote", u"rdblquote", u"emspace", u"enspace"};

        const auto svWord = m_svRest.substr(0, std::ranges::find_if_not(m_svRest, bIsAsciiLetter) - m_svRest.begin());
        m_svRest.remove_prefix(svWord.size());
        int nValue = 0;
        TakeNumber(nValue, 10, 10);
        // One space after a control word belongs to it. A second one would be text.
        if (m_svRest.starts_with(' ')) m_svRest.remove_prefix(1);

        if (std::ranges::count(asvHiding, svWord)) {
            m_stGroup.bHidden = true;
        } else if (svWord == u"uc") {
            // bKeepsNext stops dropping at exactly 0, so a negative count would swallow the text
            // that follows.
            m_stGroup.nFallbackLength = std::max(nValue, 0);
        } else if (svWord == u"u" && !m_stGroup.bHidden) {
            // Numbers above 32767 are written as negative ones, and the cast brings them back:
            // -10179 becomes 55357, or 0xD83D. The halves of a surrogate pair arrive as two
            // escapes and meet in the text.
            Append(static_cast<char16_t>(nValue));
            m_nFallbackLeft = m_stGroup.nFallbackLength;
        } else if (std::ranges::count(asvSeparating, svWord)) {
            Append(' ');
        }
    }

    std::u16string_view m_svRest;
    std::u16string m_sText;
    std::string m_sEscapedBytes;
    stGroup m_stGroup;
    std::vector<stGroup> m_astOuter;
    int m_nFallbackLeft = 0;
};

}  // namespace

std::u16string sUnitsOfAnsi(std::string_view svText) {
    return sUnitsOf(STR_dwGetCurrentCodePage(), svText);
}

bool bIsHTML(std::u16string_view svText) {
    constexpr std::u16string_view svMark = u"<html";
    const auto cLower = [](char16_t c) -> char16_t { return bIsAsciiLetter(c) ? c | 0x20 : c; };
    const auto cEqual = [&](char16_t cText, char16_t cMark) { return cLower(cText) == cMark; };
    // The mark may stand anywhere and in any case, but a fragment of HTML without it counts as
    // plain text. Only the text is lowered, so the mark itself must be in lower case.
    return std::search(svText.begin(), svText.end(), svMark.begin(), svMark.end(), cEqual) != svText.end();
}

std::u16string sTextOfHTML(std::u16string_view svHTML) {
    std::u16string sText;
    // Each turn removes at least one unit, so the loop ends. A "<" or "&" that begins no tag or
    // reference is kept as text, and so is whatever stands between two tags.
    while (!svHTML.empty()) {
        if (const size_t nTag = nTagLength(svHTML)) {
            sText += ' ';
            svHTML.remove_prefix(nTag);
        } else if (const size_t nReference = nDecodeReference(svHTML, sText)) {
            svHTML.remove_prefix(nReference);
        } else {
            sText += svHTML.front();
            svHTML.remove_prefix(1);
        }
    }
    return sText;
}

bool bIsRTF(std::u16string_view svText) {
    return bEstDuTexteRTF(sAsciiStart(svText, 8).c_str());
}

std::u16string sTextOfRTF(std::u16string_view svRTF) {
    return CRTFReader(svRTF).sRead();
}
