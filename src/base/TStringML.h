#pragma once

#include <utility>

#include "base/Langue.h"
#include "base/StringFunctions.h"
#include "base/TString.h"

/// A text and its language.
class CTStringML : public CTString {
public:
    static constexpr int DifferentLanguages = -2;

    explicit CTStringML(eLANGUE eLangue) : m_eLangue(eLangue) {}
    CTStringML(const CTString& clText, eLANGUE eLangue) : CTString(clText), m_eLangue(eLangue) {}

    /// The language stays.
    CTStringML& operator=(const char* pszText) {
        Set(pszText);
        return *this;
    }

    eLANGUE eGetLangue() const { return m_eLangue; }
    /// Returns the former language.
    eLANGUE eSetLangue(eLANGUE eLangue) { return std::exchange(m_eLangue, eLangue); }

    bool operator==(const CTStringML& clOther) const {
        return m_eLangue == clOther.m_eLangue && svGet() == clOther.svGet();
    }
    /// `DifferentLanguages`, or the result of `STR_nCompare`.
    int nCompare(const CTStringML& clOther, uint32_t dwOptions) const {
        if (m_eLangue != clOther.m_eLangue) return DifferentLanguages;
        return STR_nCompare(pszGet(), clOther.pszGet(), dwOptions);
    }

private:
    eLANGUE m_eLangue;
};
