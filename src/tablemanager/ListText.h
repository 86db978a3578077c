#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/StringFunctions.h"
#include "base/TString.h"

/// The text of a list command: lines separated by CR LF, and fields by tabs.
class CListText {
public:
    /// A null field is empty.
    static void AddFields(CTString& sLine, std::initializer_list<const char*> apszFields) {
        for (const char* pszField : apszFields) {
            sLine += '\t';
            sLine += pszField;
        }
    }

    void Add(CTString sLine) { m_asLines.push_back(std::move(sLine)); }

    /// For the caller to free; null without a line. The sort ignores the case of ASCII letters.
    char* xpszJoin(bool bSorted) {
        if (m_asLines.empty()) return nullptr;
        if (bSorted) std::ranges::stable_sort(m_asLines, s_bBefore);
        CTString sText = m_asLines.front();
        for (std::size_t n = 1; n < m_asLines.size(); ++n) (sText += "\r\n") += m_asLines[n];
        return STR_xpszCreate(sText.pszGet());
    }
    char* xpszJoinOrEmpty() { return m_asLines.empty() ? STR_xpszCreate("") : xpszJoin(false); }

private:
    static bool s_bBefore(const CTString& sFirst, const CTString& sSecond) {
        const auto byFolded = [](char c) { return static_cast<uint8_t>(cAsciiLower(c)); };
        return std::ranges::lexicographical_compare(sFirst.svGet(), sSecond.svGet(), {}, byFolded, byFolded);
    }

    std::vector<CTString> m_asLines;
};
