#pragma once

#include <cstdint>

class CXError;
class IKLTableau;
class IVM;

/// Holds one reference to an array that the machine owns.
class CBaseTableauKL {
public:
    explicit CBaseTableauKL(uint16_t wElementType) : m_wElementType(wElementType) {}
    CBaseTableauKL(const CBaseTableauKL&) = delete;
    ~CBaseTableauKL();

    /// Copies the elements; see bCopie.
    CBaseTableauKL& operator=(const CBaseTableauKL& clOther);
    /// Copies the elements into the array held. False when either holds none, or the machine refuses.
    bool bCopie(const CBaseTableauKL& clOther);

    /// Replaces the array by a new one of `nCount` elements. False when the machine gives none or cannot size it.
    bool bAlloue(int32_t nCount, IVM* piVM, CXError* pclError);

    /// The array with a reference for the caller, or null.
    explicit operator IKLTableau*() const;
    /// The array without a reference, or null.
    IKLTableau* piGetTableau() const { return m_piTableau; }

private:
    IKLTableau* m_piTableau = nullptr;
    uint16_t m_wElementType;
};
