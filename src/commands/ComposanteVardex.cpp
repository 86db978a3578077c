#include "commands/ComposanteVardex.h"

#include "storage/VXManager.h"

CKLLibrary* CKLLibrary::pCreateKLL() {
    return new CComposanteVardex;
}

CComposanteVardex::CComposanteVardex() = default;
CComposanteVardex::~CComposanteVardex() = default;

void CComposanteVardex::TermKLL() {
    TermCompo();
    if (gpclVXManager) gpclVXManager->TermComposante(this);
}

std::optional<std::vector<CAny>> CComposanteVardex::__ReadArguments(int32_t nFirst) {
    std::vector<CAny> aclValues;
    for (int32_t i = nFirst; i <= wGetNbParam(); ++i)
        if (!bGetParamAny(i, &aclValues.emplace_back())) return std::nullopt;
    return aclValues;
}
