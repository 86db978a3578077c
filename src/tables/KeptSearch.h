#pragma once

#include <cstdint>
#include <vector>

#include "items/LastItem.h"

/// The search of a browse position, kept across a step that replaces it.
class CKeptSearch {
public:
    CKeptSearch() = default;
    explicit CKeptSearch(const CLastItem& clPosition) : m_eMode(clPosition.eGetSearchMode()) {
        const auto* pbyValue = static_cast<const uint8_t*>(clPosition.pGetSearchValue());
        if (clPosition.bActiveSearch() && pbyValue) m_abyValue.assign(pbyValue, pbyValue + clPosition.nGetSearchSize());
    }

    /// Does nothing when there was no search.
    void xRestore(CLastItem& clPosition) const {
        if (m_eMode == CLastItem::eSEARCHMODE::None) return;
        clPosition.xInitParsing(m_abyValue.data(), static_cast<uint32_t>(m_abyValue.size()),
                                m_eMode == CLastItem::eSEARCHMODE::Exact);
    }

private:
    CLastItem::eSEARCHMODE m_eMode = CLastItem::eSEARCHMODE::None;
    std::vector<uint8_t> m_abyValue;
};
