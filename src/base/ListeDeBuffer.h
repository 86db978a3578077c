#pragma once

#include <cstddef>

/// The links of a list element; its bytes follow in the same block.
struct alignas(std::max_align_t) CLinkedElement {
    CLinkedElement* pclSuivant;
    CLinkedElement* pclPrecedent;
};

/// A doubly linked list of elements of one size, with a current position. Elements are numbered from 0.
///
/// A copy of a list owns nothing: it is a second position on the same elements, good until the list changes, and is
/// only for moving and reading.
class CListeDeBuffer {
public:
    explicit CListeDeBuffer(int nElementSize) : m_nTailleElement(nElementSize) {}
    CListeDeBuffer(const CListeDeBuffer& clList);
    CListeDeBuffer& operator=(const CListeDeBuffer&) = delete;
    ~CListeDeBuffer();

    /// Links a copy before or after the current element and makes it current; past either end, it is added at that
    /// end. Throws CXExceptionMemory.
    void Ajoute(const void* pElement, bool bAvant);
    /// The previous element becomes current, or else the new first one. There must be a current element.
    void SupprimeCourant();
    void SupprimeTout();
    /// Moves into this empty list the elements of `clSource` from the position `clFrom` up to, and without, the
    /// position `clTo` (to the end when that has no current element). Both positions end on what followed the run.
    void ExtraitListe(CListeDeBuffer& clSource, CListeDeBuffer& clFrom, CListeDeBuffer& clTo);

    /// Move even past an end, from where they move no more. They return the new current element, or null.
    CLinkedElement* VaSuivant();
    CLinkedElement* VaPrecedent();
    /// Move only onto an element, and return its bytes; otherwise null.
    void* pVaSuivant();
    void* pVaPrecedent();
    /// Null, without moving, when there is no element `n`.
    void* pVaSurNumero(int n);

    void* pCourant() const { return pGetElem(m_pclCourant); }
    static void* pGetElem(CLinkedElement* pclElement) { return pclElement ? pclElement + 1 : nullptr; }
    int nGetNbElement() const { return m_nNbElement; }
    /// -1 in an empty list and before the first element; the number of elements after the last.
    int nGetNumeroCourant() const { return m_nNumeroCourant; }
    bool bEstVide() const { return m_nNbElement == 0; }

private:
    void Join(CLinkedElement* pclBefore, CLinkedElement* pclAfter);
    void SetPosition(CLinkedElement* pclElement, int nNumber);

    CLinkedElement* m_pclPremier = nullptr;
    CLinkedElement* m_pclDernier = nullptr;
    CLinkedElement* m_pclCourant = nullptr;
    int m_nTailleElement;
    int m_nNbElement = 0;
    int m_nNumeroCourant = -1;
    bool m_bOwner = true;
};
