// How texts are cut into the words of a full-text index (docs/formats/full-text.md). Index files depend on it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CFTDesc;

/// The texts of one record's indexed items. The bytes stay the caller's.
class CFTIndexValues {
public:
    struct stValue {
        const void* pText;
        uint32_t nSize;
        bool bUnicode;
    };

    /// 8-bit text or UTF-16, of `nSize` bytes or up to its first zero. The address may be null.
    void Add(const void* pText, uint32_t nSize, bool bUnicode) { m_astValues.push_back({pText, nSize, bUnicode}); }
    bool bIsEmpty() const { return m_astValues.empty(); }
    const std::vector<stValue>& astGetValues() const { return m_astValues; }

private:
    std::vector<stValue> m_astValues;
};

inline constexpr uint32_t FTKeySize = 64;
/// A folded word in UTF-8, padded with zeros.
using FTKey = std::array<uint8_t, FTKeySize>;
/// How often each word occurs.
using FTWords = std::map<FTKey, int64_t>;

class CFTTokenizer {
public:
    explicit CFTTokenizer(const CFTDesc& clDesc);

    /// Both throw err::UnicodeUnavailable when a character needs the host's service to be folded, and there is none.
    FTWords xGetWords(const CFTIndexValues& clValues) const;
    /// A query is never markup.
    FTWords xGetQueryWords(const char* pszQuery) const;

private:
    void xAddWords(std::u16string_view svText, FTWords& mapWords) const;
    void xAppendFolded(char16_t cLetter, std::u16string& sWord) const;

    uint32_t m_nMinimalLength;
    bool m_bFoldCase;
    bool m_bFoldAccents;
    bool m_bDecodeHTML;
    bool m_bDecodeRTF;
};
