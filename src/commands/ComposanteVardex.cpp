/*
 * Links the command component to its context. Variable writes and error transfer fetch the context
 * first and do nothing when there is none. Text that the context allocated is copied, then given
 * back to it. The argument readers turn a call's parameters into a list that is either complete or
 * refused as a whole.
 */
#include "commands/ComposanteVardex.h"

#include "context/Context.h"
#include "host/KLVariable.h"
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

void* CComposanteVardex::pGetVariableAdresse(int32_t nVariable) {
    return __CallForValue(nullptr, &CContext::bGetVariableAdresse, nVariable);
}

void CComposanteVardex::EcritVariable(int32_t nVariable, int32_t) {
    if (CContext* pclContext = __pclGetContext()) pclContext->EcritVariable(nVariable);
}

CContext* CComposanteVardex::__pclGetContext() {
    return static_cast<CContext*>(piGetVXContext());
}

void CComposanteVardex::__CoordinateError() {
    CContext* pclContext = __pclGetContext();
    if (!pclContext || !pclContext->bError()) return;
    RaiseErrorCopy(pclContext->pclGetError());
    pclGetError()->DeleteInfo(EIT_DATAACCESS);  // this error may outlive the context
    // The name and syntax number go the other way, from the component's error back to the
    // context's.
    pclContext->pclGetError()->SetFunctionName(pclGetError()->pszGetFunctionName(),
                                               pclGetError()->nGetFunctionSyntax());
}

CKLDSTR CComposanteVardex::__sTakeText(CContext& clContext, char* pszText) {
    // The copy must come before the release, which ends the life of the source text.
    CKLDSTR sText(pszText);
    void* pText = pszText;
    clContext.FreeMemory(&pText);
    return sText;
}

bool CComposanteVardex::__bBuildKey(CAny* pclKey, Text pszFile, Text pszItem, STTabAny stValues) {
    return __bCall(&CContext::bVConstruitValCleEx, pclKey, pszFile, pszItem, stValues.dwCount, &stValues.pclValues, 0);
}

std::optional<std::vector<CAny>> CComposanteVardex::__ReadArguments(int32_t nFirst) {
    std::vector<CAny> aclValues;
    // Parameter numbers include the last one: with 2 parameters, starting at 3 gives an empty
    // list, not a failure.
    for (int32_t i = nFirst; i <= wGetNbParam(); ++i)
        if (!bGetParamAny(i, &aclValues.emplace_back())) return std::nullopt;
    return aclValues;
}

std::optional<std::vector<IKLVariable*>> CComposanteVardex::__ReadVariables(int32_t nFirst, bool bOrValues) {
    std::vector<IKLVariable*> apiVariables;
    apiVariables.reserve(wGetNbParam());
    for (int32_t i = nFirst; i <= wGetNbParam(); ++i) {
        IKLVariable* piVariable = nullptr;
        if (!(bOrValues ? bGetParamIVariableOuValeur(i, &piVariable) : bGetParamIVariable(i, &piVariable))) {
            // Gives back the references already taken: if the third read fails, the first two are
            // released. On success the caller holds one reference per entry and must release them.
            __ReleaseVariables(apiVariables);
            return std::nullopt;
        }
        piVariable->AddRef();
        apiVariables.push_back(piVariable);
    }
    return apiVariables;
}

void CComposanteVardex::__ReleaseVariables(const std::vector<IKLVariable*>& apiVariables) {
    for (IKLVariable* piVariable : apiVariables) piVariable->Release();
}
