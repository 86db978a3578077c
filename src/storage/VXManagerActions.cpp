// The actions that servers and other threads ask of the machine's main thread.
#include <utility>

#include "base/Scope.h"
#include "clientcache/ActionClient.h"
#include "context/Context.h"
#include "host/VM.h"
#include "storage/ActionQueue.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "values/Any.h"

namespace {

void RunServerAction(CActionClient& clAction, const CActionQueue::stBinding& stBinding, IVM& iVM, CXError* pclError) {
    if (!stBinding.piCall && stBinding.sWindow.empty()) return;

    auto* pclContext = static_cast<CContext*>(iVM.piGetVXContext(pclError));
    CClientInfo clFormerInfo;
    if (pclContext) {
        // The procedure may make the machine release it.
        pclContext->ExternalAddRef();
        clFormerInfo = std::exchange(*pclContext->pclGetClientInfo(), clAction.clGetClientInfo());
    }
    CAny clResult;
    iVM.SetResultReceiver(&clResult);
    const ScopeExit clRestore([&] {
        iVM.SetResultReceiver(nullptr);
        if (!pclContext) return;
        *pclContext->pclGetClientInfo() = clFormerInfo;
        pclContext->nExternalRelease();
    });
    if (stBinding.piCall)
        iVM.bCallProcedure(stBinding.piCall.get(), static_cast<int32_t>(clAction.nGetNbValues()), pclError,
                           clAction.pclGetValues());
    else
        iVM.nOuvreFenetre(stBinding.sWindow.c_str(), nullptr, 1, iVM.hGetFenetreCourant(), 0, pclContext, pclError);
}

/// Without a machine, only lets the context go on.
void RunLocalAction(CActionClient* pclAction, IVM* piVM) {
    if (!pclAction->bTake()) {
        delete pclAction;  // its context may be gone
        return;
    }
    // The context destroys the action as soon as it has the signal.
    const ScopeExit clSignal([&] { pclAction->SetDone(); });
    if (piVM) pclAction->pclGetContext()->OpenWindowGUI(pclAction->pszGetText(), pclAction->nGetValue() != 0, piVM);
}

}  // namespace

bool CVXManager::bGetAction(IVM* piVM, CXError* pclError) {
    CActionClient* pclAction = m_pclActions->pclPop();
    if (!pclAction) return false;
    CXError clUnwanted;
    if (!pclError) pclError = &clUnwanted;
    try {
        if (pclAction->bIsLocal()) {
            RunLocalAction(pclAction, piVM);
        } else {
            const std::unique_ptr<CActionClient> pclOwned(pclAction);
            RunServerAction(*pclOwned, m_pclActions->stGetBinding(pclOwned->dwGetCode()), *piVM, pclError);
        }
    } catch (...) {
        *pclError = clErrorOfCurrentException(family::Manager, 10);
    }
    return true;
}

void CVXManager::__DiscardActions() {
    while (CActionClient* pclAction = m_pclActions->pclPop()) {
        if (pclAction->bIsLocal())
            RunLocalAction(pclAction, nullptr);
        else
            delete pclAction;
    }
}
