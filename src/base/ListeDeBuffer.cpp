#include "base/ListeDeBuffer.h"

#include <cstdlib>
#include <cstring>

#include "base/XMalloc.h"

CListeDeBuffer::CListeDeBuffer(const CListeDeBuffer& clList)
    : m_pclPremier(clList.m_pclPremier),
      m_pclDernier(clList.m_pclDernier),
      m_pclCourant(clList.m_pclCourant),
      m_nTailleElement(clList.m_nTailleElement),
      m_nNbElement(clList.m_nNbElement),
      m_nNumeroCourant(clList.m_nNumeroCourant),
      m_bOwner(false) {}

CListeDeBuffer::~CListeDeBuffer() {
    if (m_bOwner) SupprimeTout();
}

/// Makes two elements neighbours; null stands for an end of the list.
void CListeDeBuffer::Join(CLinkedElement* pclBefore, CLinkedElement* pclAfter) {
    (pclBefore ? pclBefore->pclSuivant : m_pclPremier) = pclAfter;
    (pclAfter ? pclAfter->pclPrecedent : m_pclDernier) = pclBefore;
}

void CListeDeBuffer::SetPosition(CLinkedElement* pclElement, int nNumber) {
    m_pclCourant = pclElement;
    m_nNumeroCourant = m_nNbElement > 0 ? nNumber : -1;
}

void CListeDeBuffer::Ajoute(const void* pElement, bool bAvant) {
    auto* pclNew = static_cast<CLinkedElement*>(XXMALLOC_pNew_(sizeof(CLinkedElement) + m_nTailleElement));
    std::memcpy(pGetElem(pclNew), pElement, m_nTailleElement);

    CLinkedElement* pclAfter = nullptr;
    int nNumber = m_nNbElement;
    if (m_pclCourant) {
        pclAfter = bAvant ? m_pclCourant : m_pclCourant->pclSuivant;
        nNumber = bAvant ? m_nNumeroCourant : m_nNumeroCourant + 1;
    } else if (m_nNumeroCourant < 0) {
        pclAfter = m_pclPremier;
        nNumber = 0;
    }
    Join(pclAfter ? pclAfter->pclPrecedent : m_pclDernier, pclNew);
    Join(pclNew, pclAfter);
    ++m_nNbElement;
    SetPosition(pclNew, nNumber);
}

void CListeDeBuffer::SupprimeCourant() {
    const CHeapPtr<CLinkedElement> pclRemoved(m_pclCourant);
    Join(pclRemoved->pclPrecedent, pclRemoved->pclSuivant);
    --m_nNbElement;
    if (pclRemoved->pclPrecedent)
        SetPosition(pclRemoved->pclPrecedent, m_nNumeroCourant - 1);
    else
        SetPosition(m_pclPremier, 0);
}

void CListeDeBuffer::SupprimeTout() {
    SetPosition(m_pclPremier, 0);
    while (m_pclCourant) SupprimeCourant();
}

void CListeDeBuffer::ExtraitListe(CListeDeBuffer& clSource, CListeDeBuffer& clFrom, CListeDeBuffer& clTo) {
    // Read first: either position may be the source itself.
    CLinkedElement* const pclFirst = clFrom.m_pclCourant;
    CLinkedElement* const pclAfter = clTo.m_pclCourant;
    const int nStart = clFrom.m_nNumeroCourant;
    const int nEnd = pclAfter ? clTo.m_nNumeroCourant : clSource.m_nNbElement;
    const int nNumberAfter = clTo.m_nNumeroCourant < 0 ? -1 : nStart;
    if (!pclFirst || nEnd <= nStart) return;

    CLinkedElement* const pclLast = pclAfter ? pclAfter->pclPrecedent : clSource.m_pclDernier;
    clSource.Join(pclFirst->pclPrecedent, pclAfter);
    Join(nullptr, pclFirst);
    Join(pclLast, nullptr);
    m_nNbElement = nEnd - nStart;
    SetPosition(pclFirst, 0);

    clSource.m_nNbElement -= m_nNbElement;
    if (clSource.m_nNumeroCourant >= nEnd)
        clSource.SetPosition(clSource.m_pclCourant, clSource.m_nNumeroCourant - m_nNbElement);
    else if (clSource.m_nNumeroCourant >= nStart)
        clSource.SetPosition(pclAfter, nNumberAfter);

    for (CListeDeBuffer* pclPosition : {&clFrom, &clTo}) {
        pclPosition->m_pclPremier = clSource.m_pclPremier;
        pclPosition->m_pclDernier = clSource.m_pclDernier;
        pclPosition->m_nNbElement = clSource.m_nNbElement;
        pclPosition->SetPosition(pclAfter, nNumberAfter);
    }
}

CLinkedElement* CListeDeBuffer::VaSuivant() {
    if (m_pclCourant) SetPosition(m_pclCourant->pclSuivant, m_nNumeroCourant + 1);
    return m_pclCourant;
}

CLinkedElement* CListeDeBuffer::VaPrecedent() {
    if (m_pclCourant) SetPosition(m_pclCourant->pclPrecedent, m_nNumeroCourant - 1);
    return m_pclCourant;
}

void* CListeDeBuffer::pVaSuivant() {
    return m_pclCourant && m_pclCourant->pclSuivant ? pGetElem(VaSuivant()) : nullptr;
}

void* CListeDeBuffer::pVaPrecedent() {
    return m_pclCourant && m_pclCourant->pclPrecedent ? pGetElem(VaPrecedent()) : nullptr;
}

void* CListeDeBuffer::pVaSurNumero(int n) {
    if (n < 0 || n >= m_nNbElement) return nullptr;
    // From past an end, that end is always the nearer start.
    const int nFromLast = m_nNbElement - 1 - n;
    const int nFromCurrent = std::abs(m_nNumeroCourant - n);
    if (n <= nFromLast && n <= nFromCurrent)
        SetPosition(m_pclPremier, 0);
    else if (nFromLast <= nFromCurrent)
        SetPosition(m_pclDernier, m_nNbElement - 1);
    while (m_nNumeroCourant < n) VaSuivant();
    while (m_nNumeroCourant > n) VaPrecedent();
    return pCourant();
}
