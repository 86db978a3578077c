/*
 * Manages one counted array reference: bAlloue swaps in a new array, bCopie copies elements, and
 * the destructor gives the reference back.
 */
#include "values/BaseTableauKL.h"

#include <utility>

#include "host/KLTableau.h"
#include "host/VM.h"

CBaseTableauKL::~CBaseTableauKL() {
    if (m_piTableau) m_piTableau->Release(nullptr);
}

CBaseTableauKL& CBaseTableauKL::operator=(const CBaseTableauKL& clOther) {
    if (this != &clOther) bCopie(clOther);
    return *this;
}

bool CBaseTableauKL::bCopie(const CBaseTableauKL& clOther) {
    if (!m_piTableau || !clOther.m_piTableau) return false;
    // Two holders of the same array count as copied already.
    return m_piTableau == clOther.m_piTableau || m_piTableau->bCopie(clOther.m_piTableau, nullptr, nullptr);
}

bool CBaseTableauKL::bAlloue(int32_t nCount, IVM* piVM, CXError* pclError) {
    // Cleared before the release, so a later failure leaves null here and not the old address.
    if (m_piTableau) std::exchange(m_piTableau, nullptr)->Release(piVM);
    if (piVM) m_piTableau = piVM->piNewArray();
    return m_piTableau && m_piTableau->bDimensionne(m_wElementType, nCount, piVM, pclError);
}

CBaseTableauKL::operator IKLTableau*() const {
    if (m_piTableau) m_piTableau->AddRef();
    return m_piTableau;
}
