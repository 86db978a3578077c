#include "base/TableauDeBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>

#include "base/Scope.h"
#include "base/XMalloc.h"

namespace {

/// An element given to an operation, copied aside when it lies in the block that the operation may move.
class CStableElement {
public:
    CStableElement(const void* pElement, size_t nSize, const void* pBegin, const void* pEnd) : m_pElement(pElement) {
        const std::less<const void*> less;
        if (less(pElement, pBegin) || !less(pElement, pEnd)) return;
        m_pCopy.reset(XXMALLOC_pNew_(nSize));
        m_pElement = std::memcpy(m_pCopy.get(), pElement, nSize);
    }

    const void* pGet() const { return m_pElement; }

private:
    const void* m_pElement;
    CHeapPtr<void> m_pCopy;
};

}  // namespace

CTableauDeBuffer::~CTableauDeBuffer() {
    XMALLOC_Del_(m_pbyElements);
}

// ---- Capacity

void CTableauDeBuffer::xReallocate(int nSlots) {
    m_pbyElements = static_cast<uint8_t*>(XXMALLOC_pResize_(m_pbyElements, nBytes(nSlots)));
    m_nAllocated = nSlots;
}

int CTableauDeBuffer::xAgrandir() {
    const int64_t llCapacity = std::max<int64_t>(int64_t{m_nTailleTableau} + m_nPasAgrandissement, m_nNbElement);
    if (llCapacity > INT_MAX) throw CXExceptionMemory();
    if (llCapacity > m_nAllocated)
        xReallocate(static_cast<int>(std::clamp<int64_t>(int64_t{m_nAllocated} * 3 / 2, llCapacity, INT_MAX)));
    m_nTailleTableau = static_cast<int>(llCapacity);
    return m_nPasAgrandissement;
}

/// Goes through xAgrandir, with the difference as its step, so that a derived class sees every growth.
void CTableauDeBuffer::xSetCapacity(int64_t llCapacity) {
    if (llCapacity > INT_MAX) throw CXExceptionMemory();
    const int nStep = std::exchange(m_nPasAgrandissement, static_cast<int>(llCapacity - m_nTailleTableau));
    const ScopeExit clRestoreStep([&] { m_nPasAgrandissement = nStep; });
    xAgrandir();
}

void CTableauDeBuffer::xAlloueMemoire(int n) {
    if (m_nTailleTableau < n) xSetCapacity(n);
}

void CTableauDeBuffer::xAgranditMemoire(int n) {
    if (n >= 1) xSetCapacity(int64_t{m_nNbElement} + n + m_nPasAgrandissement);
}

void CTableauDeBuffer::xCompacter() {
    if (m_nNbElement == 0) return SupprimeToutEtLibere();
    xReallocate(m_nNbElement);
    m_nTailleTableau = m_nNbElement;
}

// ---- Storing

void CTableauDeBuffer::xInitialise(const void* pElement, int n) {
    CTableauDeBuffer clFilled(m_nTailleElement, 1, 0);
    if (n > 0) clFilled.xEtend(n - 1, pElement, pElement);
    _RecupereDonnees(&clFilled);
}

void CTableauDeBuffer::xInsere(const void* pElement, int i) {
    const CStableElement clElement(pElement, nBytes(1), m_pbyElements, pGetAt(m_nAllocated));
    if (m_nNbElement == m_nTailleTableau) xSetCapacity(int64_t{m_nNbElement} + std::max(m_nPasAgrandissement, 1));
    if (i < m_nNbElement) std::memmove(pGetAt(i + 1), pGetAt(i), nBytes(m_nNbElement - i));
    SetAt(clElement.pGet(), i);
    ++m_nNbElement;
}

void CTableauDeBuffer::xEtend(int i, const void* pElement, const void* pFill) {
    if (i < m_nNbElement) return SetAt(pElement, i);
    if (i == m_nNbElement) return xAjoute(pElement);
    const CStableElement clElement(pElement, nBytes(1), m_pbyElements, pGetAt(m_nAllocated));
    const CStableElement clFill(pFill, nBytes(1), m_pbyElements, pGetAt(m_nAllocated));
    if (i >= m_nTailleTableau) xSetCapacity(int64_t{i} + std::max(m_nPasAgrandissement, 1));
    while (m_nNbElement < i) SetAt(clFill.pGet(), m_nNbElement++);
    SetAt(clElement.pGet(), m_nNbElement++);
}

void CTableauDeBuffer::SetAt(const void* pElement, int i) {
    std::memmove(pGetAt(i), pElement, nBytes(1));
}

// ---- Reordering

void CTableauDeBuffer::Swap(int i, int j) {
    uint8_t* const pby = m_pbyElements;
    if (i != j) std::swap_ranges(pby + nBytes(i), pby + nBytes(i + 1), pby + nBytes(j));
}

void CTableauDeBuffer::Deplace(int nFrom, int nTo) {
    uint8_t* const pby = m_pbyElements;
    if (nFrom < nTo) std::rotate(pby + nBytes(nFrom), pby + nBytes(nFrom + 1), pby + nBytes(nTo + 1));
    if (nFrom > nTo) std::rotate(pby + nBytes(nTo), pby + nBytes(nFrom), pby + nBytes(nFrom + 1));
}

void CTableauDeBuffer::PermuteMultiple(int nHead, const _STBlocATrier* pstBlocks, int nBlocks) {
    if (m_nNbElement == 0) return;
    const CHeapPtr<uint8_t> pbyBefore(static_cast<uint8_t*>(XXMALLOC_pNew_(nBytes(m_nNbElement))));
    std::memcpy(pbyBefore.get(), m_pbyElements, nBytes(m_nNbElement));
    int nNext = nHead;
    for (const _STBlocATrier* pstBlock = pstBlocks; pstBlock < pstBlocks + nBlocks; ++pstBlock) {
        std::memcpy(pGetAt(nNext), pbyBefore.get() + nBytes(pstBlock->nDebut), nBytes(pstBlock->nNbElement));
        nNext += pstBlock->nNbElement;
    }
}

void CTableauDeBuffer::Trie(PFNCompare pfnCompare) {
    if (m_nNbElement > 1) std::qsort(m_pbyElements, m_nNbElement, m_nTailleElement, pfnCompare);
}

// ---- Removing

void CTableauDeBuffer::Supprime(int i) {
    --m_nNbElement;
    std::memmove(pGetAt(i), pGetAt(i + 1), nBytes(m_nNbElement - i));
}

void CTableauDeBuffer::xSupprimeCompacte(int i) {
    Supprime(i);
    if (m_nTailleTableau - m_nNbElement > m_nPasRetrecissement) xCompacter();
}

void CTableauDeBuffer::SupprimeToutEtLibere() {
    XMALLOC_Del_(std::exchange(m_pbyElements, nullptr));
    m_nNbElement = m_nTailleTableau = m_nAllocated = 0;
}

// ---- Taking over

void CTableauDeBuffer::_RecupereDonnees(CTableauDeBuffer* pclOther) {
    if (pclOther == this) return;
    SupprimeToutEtLibere();
    std::swap(m_pbyElements, pclOther->m_pbyElements);
    std::swap(m_nNbElement, pclOther->m_nNbElement);
    std::swap(m_nTailleTableau, pclOther->m_nTailleTableau);
    std::swap(m_nAllocated, pclOther->m_nAllocated);
}

void CTableauDeBuffer::Recupere(CTableauDeBuffer* pclOther) {
    _RecupereDonnees(pclOther);
    m_nTailleElement = pclOther->m_nTailleElement;
    m_nPasAgrandissement = pclOther->m_nPasAgrandissement;
    m_nPasRetrecissement = pclOther->m_nPasRetrecissement;
}

void EchangeTableau(CTableauDeBuffer* pclFirst, CTableauDeBuffer* pclSecond) {
    std::swap(*pclFirst, *pclSecond);
}

// ---- Searching

int CTableauDeBuffer::nIndexOf(const void* pElement) const {
    return pElement ? static_cast<int>((static_cast<const uint8_t*>(pElement) - m_pbyElements) / m_nTailleElement) : -1;
}

void* CTableauDeBuffer::pRechercheBinaire(const void* pKey, PFNCompare pfnCompare) const {
    return pRechercheBinaireDebut(pKey, m_nNbElement, pfnCompare);
}

void* CTableauDeBuffer::pRechercheBinaireDebut(const void* pKey, int n, PFNCompare pfnCompare) const {
    return n > 0 ? std::bsearch(pKey, m_pbyElements, n, m_nTailleElement, pfnCompare) : nullptr;
}

int CTableauDeBuffer::nRechercheBinaire(const void* pKey, PFNCompare pfnCompare) const {
    return nIndexOf(pRechercheBinaire(pKey, pfnCompare));
}

void* CTableauDeBuffer::pRechercheLineaire(const void* pKey, PFNCompare pfnCompare) const {
    const int i = nRechercheLineaire(pKey, pfnCompare);
    return i >= 0 ? pGetAt(i) : nullptr;
}

int CTableauDeBuffer::nRechercheLineaire(const void* pKey, PFNCompare pfnCompare) const {
    return nRechercheLineaireDebut(pKey, m_nNbElement, pfnCompare);
}

int CTableauDeBuffer::nRechercheLineaireDebut(const void* pKey, int n, PFNCompare pfnCompare) const {
    for (int i = 0; i < n; ++i)
        if (pfnCompare(pKey, pGetAt(i)) == 0) return i;
    return -1;
}

void* CTableauDeBuffer::pStoredPointer(int i) const {
    void* pStored = nullptr;
    std::memcpy(&pStored, pGetAt(i), sizeof pStored);
    return pStored;
}

void* CTableauDeBuffer::pRechercheLineaireCriterePointeur(int nParam, PFNCritere pfnCritere) const {
    const int i = nRechercheLineaireCriterePointeur(nParam, pfnCritere);
    return i >= 0 ? pStoredPointer(i) : nullptr;
}

int CTableauDeBuffer::nRechercheLineaireCriterePointeur(int nParam, PFNCritere pfnCritere) const {
    for (int i = 0; i < m_nNbElement; ++i)
        if (pfnCritere(nParam, pStoredPointer(i)) == 0) return i;
    return -1;
}
