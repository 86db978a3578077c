#pragma once

#include "base/StringFunctions.h"

/// An owned 8-bit text that can be absent, which differs from empty. Copying throws CXExceptionMemory.
class COptionalText {
public:
    COptionalText() = default;
    /// Null is the absent text.
    COptionalText(const char* pszText) : m_pszText(pszText ? STR_xpszCreate(pszText) : nullptr) {}
    COptionalText(const COptionalText& clOther) : COptionalText(clOther.pszGet()) {}
    COptionalText(COptionalText&&) noexcept = default;
    COptionalText& operator=(COptionalText clOther) noexcept {
        m_pszText.swap(clOther.m_pszText);
        return *this;
    }

    /// The form under which a name is searched: upper case, without accents.
    static COptionalText s_clSearchForm(const char* pszName) {
        COptionalText clForm;
        if (pszName) clForm.m_pszText.reset(STR_xpszCreateStandard(pszName));
        return clForm;
    }

    /// Null when absent.
    const char* pszGet() const { return m_pszText.get(); }
    const char* pszGetOrEmpty() const { return m_pszText ? m_pszText.get() : ""; }
    bool bIsAbsentOrEmpty() const { return !*pszGetOrEmpty(); }

private:
    CHeapPtr<char> m_pszText;
};
