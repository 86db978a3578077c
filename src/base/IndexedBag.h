#pragma once

#include "base/TableauDeBuffer.h"

/// Values under stable indices, which serve as their identifiers. The slot freed last is reused first.
/// Adding throws CXExceptionMemory.
template <class T>
class CTIndexedBag {
public:
    CTIndexedBag() : CTIndexedBag(5) {}
    explicit CTIndexedBag(int nGrowStep) : m_tabSlots(nGrowStep) {}

    /// Returns the value's index.
    int xnAdd(T value) {
        const int nIndex = m_nFirstFree == EndOfChain ? nGetIndexLimit() : m_nFirstFree;
        xAdd(value, nIndex);
        return nIndex;
    }

    /// Stores a value at a chosen index, not negative, in place of any that is there.
    void xAdd(T value, int nIndex) {
        while (nGetIndexLimit() <= nIndex) {
            m_tabSlots.xAjoute({m_nFirstFree, T()});
            m_nFirstFree = nGetIndexLimit() - 1;
        }
        if (!bValid(nIndex)) {
            int* pnLink = &m_nFirstFree;
            while (*pnLink != nIndex) pnLink = &m_tabSlots[*pnLink].nLink;
            *pnLink = m_tabSlots[nIndex].nLink;
            ++m_nCount;
        }
        m_tabSlots[nIndex] = {InUse, value};
    }

    /// Any index may be asked about.
    bool bValid(int nIndex) const {
        return nIndex >= 0 && nIndex < nGetIndexLimit() && m_tabSlots[nIndex].nLink == InUse;
    }

    /// The index must be valid.
    T& GetAt(int nIndex) { return m_tabSlots[nIndex].value; }
    const T& GetAt(int nIndex) const { return m_tabSlots[nIndex].value; }

    /// Ignores an index that is not valid.
    void Delete(int nIndex) {
        if (!bValid(nIndex)) return;
        m_tabSlots[nIndex].nLink = m_nFirstFree;
        m_nFirstFree = nIndex;
        --m_nCount;
    }

    void DeleteAll() {
        m_tabSlots.SupprimeToutEtLibere();
        m_nFirstFree = EndOfChain;
        m_nCount = 0;
    }

    /// Takes the other's indices, in use and free, with `T()` for every value.
    void xCopyIndices(const CTIndexedBag& clOther) {
        DeleteAll();
        for (int i = 0; i < clOther.nGetIndexLimit(); ++i) m_tabSlots.xAjoute({clOther.m_tabSlots[i].nLink, T()});
        m_nFirstFree = clOther.m_nFirstFree;
        m_nCount = clOther.m_nCount;
    }

    int nGetCount() const { return m_nCount; }
    /// Every valid index is below this.
    int nGetIndexLimit() const { return m_tabSlots.nGetNbElement(); }

private:
    static constexpr int EndOfChain = -1;
    static constexpr int InUse = -2;

    struct stSlot {
        int nLink;  ///< InUse, or the next free slot
        T value;
    };

    CTTableau<stSlot> m_tabSlots;
    int m_nFirstFree = EndOfChain;
    int m_nCount = 0;
};

template <class T>
using CTIndexedBagPointer = CTIndexedBag<T*>;
