/*
 * Compares component objects by identity and gives access to the C++ object behind them, letting
 * the machine's companion answer first when there is one.
 */
#include "values/ObjetComposanteBase.h"

CObjetComposanteBase::~CObjetComposanteBase() {
    // The setter adds no reference, so the one released here came with the pointer.
    if (m_piKLObjetComposante) m_piKLObjetComposante->vRelease();
}

bool CObjetComposanteBase::vbEgaliteObjet(IObjetBase* piOther) {
    IObjetComposante* piFace = piOther ? piOther->vpiGetIObjetComposante() : nullptr;
    if (!piFace) return false;
    const bool bSame = vbEgaliteObjet(piFace);
    // The face obtained carries a reference, given back after the comparison.
    piFace->vRelease();
    return bSame;
}

bool CObjetComposanteBase::vbGetObjetC(void*& pObject, ITypeDescription* piType, int32_t nOptions, CXError* pclError) {
    pObject = nullptr;
    if (m_piKLObjetComposante) return m_piKLObjetComposante->vbGetObjetC(pObject, piType, nOptions, pclError);
    pObject = vpGetSafeObjetC(piType);
    return pObject != nullptr;
}

void* CObjetComposanteBase::vpGetSafeObjetC(ITypeDescription* piType) {
    return piType == vpiGetTypeReel() ? vpGetObjetC() : nullptr;
}
