#pragma once

#include <vector>

#include "values/KLDSTR.h"

/// An array of dynamic strings, each holding one reference. Growing moves the slots, and throws `CXExceptionMemory`
/// when memory is exhausted.
class CKLDSTRArray {
public:
    explicit CKLDSTRArray(int nInitialSlots = 0, int nStep = 1);
    virtual ~CKLDSTRArray() = default;

    /// Shares the string's block.
    bool bAjoute(const CKLDSTR& clText);
    /// False, with nothing added, when the text cannot be copied. A length of -1 is the whole text.
    bool bAjoute(const char* pszText, int nLength = -1);
    /// Extends the array with empty elements up to `i`.
    CKLDSTR* pclAccesElement(int i);
    /// Shares a block, or null, extending the array as `pclAccesElement` does.
    void SetElementInterne(int i, const uint8_t* pbyBlock);
    void Supprime(int i);
    void SupprimePremier(int nCount);
    void Vide() { SupprimePremier(m_nNbElement); }

    int nGetNbElement() const { return m_nNbElement; }
    CKLDSTR* operator[](int i) { return &m_aclSlots[i]; }
    const CKLDSTR* operator[](int i) const { return &m_aclSlots[i]; }
    uint8_t* pGetElementInterne(int i) const { return m_aclSlots[i].pbyGetData(); }
    CKLDSTR* pcsGetTabChaine() { return m_aclSlots.data(); }
    /// The slots as the machine reads them: one text pointer each, null for an empty string.
    const char* const* pszGetTabChaine() const { return reinterpret_cast<const char* const*>(m_aclSlots.data()); }

private:
    virtual void __AlloueTableau(int nSlots);
    virtual void __AgranditTableau();
    virtual void __AgranditTableau(int nSlots);
    virtual void __LibereTableau();
    void __Remove(int nFirst, int nCount);

    std::vector<CKLDSTR> m_aclSlots;  ///< Those beyond the elements are empty.
    int m_nNbElement = 0;
    int m_nPasAgrandissement;
};
