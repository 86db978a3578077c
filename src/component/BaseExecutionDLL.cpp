/*
 * Keeps one shared execution object and routes the machine's codes to it. s_nExecute picks a
 * static handler; the first successful initialisation builds a CExecutionVX, binds the machine's
 * own entry and reads the product settings into the CInformationDLL statics. Later ones only pass
 * on usage figures and raise a count, which __Terminate lowers until the object goes. Without a
 * machine handle the object is still built, but those statics keep the values they had.
 */
#include "component/BaseExecutionDLL.h"

#include <algorithm>

#include "base/SharedLibrary.h"
#include "base/StringFunctions.h"
#include "host/GlobalFactory.h"
#include "storage/VXManager.h"

intptr_t CBaseExecutionDLL::s_nExecute(uint32_t dwCode, void* pArgument) {
    switch (dwCode) {
    case execution::Initialise:
        return __bInitialise(pArgument ? *static_cast<STInfoInitialise*>(pArgument) : STInfoInitialise{});
    case execution::Terminate: __Terminate(); return 1;
    case execution::ChangeAlphabet:
    case execution::ChangeAlphabetInfo:
        __ChangeAlphabet(static_cast<STChangeAlphabet*>(pArgument), dwCode == execution::ChangeAlphabetInfo);
        return 1;
    // Failure is 2 here, since 0 is what an unknown code gets.
    case execution::InitialiseTypes: return __bInitialiseTypes(static_cast<CXError*>(pArgument)) ? 1 : 2;
    default: return 0;
    }
}

bool CBaseExecutionDLL::__bInitialise(const STInfoInitialise& stInfo) {
    if (!ms_pclExecutionDLL) {
        // Kept only once it is whole, so that a call after a failure starts again.
        std::unique_ptr<CBaseExecutionDLL> pclNew = std::make_unique<CExecutionVX>();
        // Until the move below, ms_pclExecutionDLL is null, so code run from vbInitialiseDLL gets
        // null from s_hGetHinstanceVM and false from s_bRemplitPileC.
        if (!pclNew->__bBind(stInfo.hMachine) || !pclNew->vbInitialiseDLL()) return false;
        ms_pclExecutionDLL = std::move(pclNew);
    }
    // Reached by later calls too, whose hMachine is ignored because the object is already bound.
    ms_pclExecutionDLL->vSetUtilisation(stInfo.dwUsage1, stInfo.dwUsage2);
    ++ms_nNbInitialisation;
    return true;
}

void CBaseExecutionDLL::__Terminate() {
    // After two successful Initialise calls the count is 2: the first Terminate leaves 1 and keeps
    // the object, the second ends it. A failed Initialise adds nothing, so it must not be
    // balanced.
    if (--ms_nNbInitialisation != 0 || !ms_pclExecutionDLL) return;
    ms_pclExecutionDLL->vTermineDLL();
    ms_pclExecutionDLL.reset();
}

void CBaseExecutionDLL::s_TermineDLL() {
    if (ms_pclExecutionDLL && ms_pclExecutionDLL->m_pfExecution)
        ms_pclExecutionDLL->m_pfExecution(execution::ComponentEnds, nullptr);
    ms_pclExecutionDLL.reset();
    ms_nNbInitialisation = 0;
}

void CBaseExecutionDLL::__ChangeAlphabet(STChangeAlphabet* pstAlphabet, bool bWithInfo) {
    STR_ChangeAlphabet(pstAlphabet->nCharset, pstAlphabet->pstTable);
    // piInfo is read for ChangeAlphabetInfo only, so ChangeAlphabet may leave it unset.
    if (bWithInfo) STR_SetCtxInfoAlphabet(pstAlphabet->piInfo);
    if (ms_pclExecutionDLL) ms_pclExecutionDLL->vChangeAlphabet(pstAlphabet);
}

bool CBaseExecutionDLL::__bInitialiseTypes(CXError* pclError) {
    if (!ms_pclExecutionDLL || !ms_piGlobalFactory || ms_piGlobalFactory->nGetVersion() <= 1) return true;
    return ms_pclExecutionDLL->vbInitialiseTypeDINO(pclError);
}

bool CBaseExecutionDLL::__bBind(void* hMachine) {
    m_hMachine = hMachine;
    return !hMachine || bBindLibraryEntry(hMachine, "Execution", m_pfExecution);
}

// The setting's number travels in the pointer argument and is not an address. m_pfExecution must
// be bound, which both callers check first.
intptr_t CBaseExecutionDLL::__nGetSetting(uintptr_t nSetting) const {
    return m_pfExecution(execution::GetSetting, reinterpret_cast<void*>(nSetting));
}

bool CBaseExecutionDLL::vbInitialiseDLL() {
    if (!m_pfExecution) return true;
    ms_nCodeProduitExecution = static_cast<int32_t>(__nGetSetting(setting::ProductCode));
    ms_nCodeProduitReel = static_cast<int32_t>(__nGetSetting(setting::RealProductCode));
    ms_nLangueInterne = static_cast<int32_t>(__nGetSetting(setting::Language));
    ms_pszNomProduit = reinterpret_cast<const char*>(__nGetSetting(setting::ProductName));
    ms_dwOptions = static_cast<uint32_t>(__nGetSetting(setting::Options));
    ms_piLibShop = reinterpret_cast<ILibShop*>(__nGetSetting(setting::LibShop));
    ms_piGlobalFactory = reinterpret_cast<IGlobalFactory*>(__nGetSetting(setting::GlobalFactory));
    ms_piCollecteurTopo = reinterpret_cast<ICollecteurTopo*>(__nGetSetting(setting::TopologyCollector));
    // The version can only rise: from the initial 14, an answer of 12 leaves 14 and one of 15
    // gives 15.
    ms_dwVersionActive = std::max(ms_dwVersionActive, static_cast<uint32_t>(__nGetSetting(setting::ActiveVersion)));
    return true;
}

bool CBaseExecutionDLL::_bUtiliseNET() const {
    return m_pfExecution && __nGetSetting(setting::UsesNet) != 0;
}

void* CBaseExecutionDLL::s_hGetHinstanceVM() {
    return ms_pclExecutionDLL ? ms_pclExecutionDLL->m_hMachine : nullptr;
}

bool CBaseExecutionDLL::s_bRemplitPileC(uintptr_t nFirst, uintptr_t nSecond, uintptr_t nThird, uintptr_t nFourth) {
    if (!ms_pclExecutionDLL || !ms_pclExecutionDLL->m_pfExecution) return false;
    STCallStack stStack{.anArguments = {nFirst, nSecond, nThird, nFourth}};
    return ms_pclExecutionDLL->m_pfExecution(execution::FillCallStack, &stStack) != 0;
}

bool CExecutionVX::vbInitialiseDLL() {
    if (!CBaseExecutionDLL::vbInitialiseDLL()) return false;
    // Needs the manager that bInitLibrary creates, and follows the base call so that the settings
    // are already in place.
    gpclVXManager->Init2();
    return true;
}

void CExecutionVX::vChangeAlphabet(STChangeAlphabet* pstAlphabet) {
    gpclVXManager->ChangeCharset(pstAlphabet->nCharset, pstAlphabet->pstTable);
}
