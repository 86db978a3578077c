#include "values/KLDSTRArray.h"

#include <algorithm>
#include <new>

#include "base/StringFunctions.h"

CKLDSTRArray::CKLDSTRArray(int nInitialSlots, int nStep) : m_nPasAgrandissement(std::max(nStep, 1)) {
    CKLDSTRArray::__AlloueTableau(nInitialSlots);
}

bool CKLDSTRArray::bAjoute(const CKLDSTR& clText) {
    SetElementInterne(m_nNbElement, clText.pbyGetData());
    return true;
}

bool CKLDSTRArray::bAjoute(const char* pszText, int nLength) {
    CKLDSTR clText;
    if (pszText && clText.nAssign(pszText, nLength == -1 ? STR_nLen(pszText, -1) : nLength) != result::Ok) return false;
    return bAjoute(clText);
}

CKLDSTR* CKLDSTRArray::pclAccesElement(int i) {
    const auto nSlots = static_cast<int>(m_aclSlots.size());
    if (i == nSlots)
        __AgranditTableau();
    else if (i > nSlots)
        __AgranditTableau(i);
    m_nNbElement = std::max(m_nNbElement, i + 1);
    return &m_aclSlots[i];
}

void CKLDSTRArray::SetElementInterne(int i, const uint8_t* pbyBlock) {
    pclAccesElement(i)->Share(pbyBlock);
}

void CKLDSTRArray::Supprime(int i) {
    if (i >= 0 && i < m_nNbElement) __Remove(i, 1);
}

void CKLDSTRArray::SupprimePremier(int nCount) {
    __Remove(0, std::clamp(nCount, 0, m_nNbElement));
}

void CKLDSTRArray::__Remove(int nFirst, int nCount) {
    const auto itFirst = m_aclSlots.begin() + nFirst;
    std::for_each_n(itFirst, nCount, [](CKLDSTR& clText) { clText.Release(); });
    std::rotate(itFirst, itFirst + nCount, m_aclSlots.begin() + m_nNbElement);
    m_nNbElement -= nCount;
}

void CKLDSTRArray::__AlloueTableau(int nSlots) {
    try {
        m_aclSlots.resize(std::max(nSlots, m_nNbElement));
    } catch (const std::bad_alloc&) {
        throw CXExceptionMemory();
    }
}

void CKLDSTRArray::__AgranditTableau() {
    __AgranditTableau(static_cast<int>(m_aclSlots.size()));
}

void CKLDSTRArray::__AgranditTableau(int nSlots) {
    if (nSlots > INT32_MAX - m_nPasAgrandissement) throw CXExceptionMemory();
    __AlloueTableau(nSlots + m_nPasAgrandissement);
}

void CKLDSTRArray::__LibereTableau() {
    Vide();
    m_aclSlots = std::vector<CKLDSTR>();
}
