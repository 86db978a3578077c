#include "Engine.h"

#include <stdexcept>

#include "base/SharedLibrary.h"
#include "host/VXManager.h"
#include "values/Calculation.h"
#include "values/Conversion.h"

namespace vm {

namespace {

void* g_hMachine = nullptr;
CEngine* g_pclEngine = nullptr;

void* hLoadEngine(void* hMachine) {
    const auto clPath = std::filesystem::path(pszGetLibraryPath(hMachine)).replace_filename("rz140vx.so");
    void* const hLibrary = hLoadLibrary(clPath.c_str());
    if (!hLibrary) throw std::runtime_error(std::string("cannot load the engine: ") + pszGetLibraryError());
    return hLibrary;
}

}  // namespace

void CEngine::stUnload::operator()(void* hLibrary) const {
    if (void (*pfTerm)() = nullptr; bBindLibraryEntry(hLibrary, "TermLibrary", pfTerm)) pfTerm();
    bFreeLibrary(hLibrary);
}

template <class Function>
Function* CEngine::pfEntry(const char* pszName) const {
    Function* pfFunction = nullptr;
    if (!bBindLibraryEntry(m_hLibrary.get(), pszName, pfFunction))
        throw std::runtime_error(std::string("the engine lacks the entry ") + pszName);
    return pfFunction;
}

CEngine::CEngine(void* hMachine)
    : m_hMachine(hMachine),
      m_hLibrary(hLoadEngine(hMachine)),
      m_pfExecution(pfEntry<std::remove_pointer_t<PFNExecution>>("Execution")),
      m_clRegistry(hMachine, m_hLibrary.get()) {
    constexpr int nVersion = gnMachineEntriesVersion;
    if (!pfEntry<bool(void*)>("bInitLibrary")(m_hLibrary.get()) ||
        !pfEntry<FnBindMachine>("bInitKLConvFromVM")(hMachine, nVersion, nVersion) ||
        !pfEntry<FnBindMachine>("bInitKLCalcFromVM")(hMachine, nVersion, nVersion))
        throw std::runtime_error("the engine refuses to start");
    m_clCatalogue.emplace(pfEntry<CCatalogue::FnInfo>("InfoComposante"));
    m_clParameters.Initialise(clProgramPath().c_str());
}

CEngine::~CEngine() {
    if (m_bStarted) m_pfExecution(execution::Terminate, nullptr);
    // The engine uses the machine's services until its very end.
    m_hLibrary.reset();
}

void* CEngine::pQuery(int32_t nProxy) const {
    return pfEntry<FnQueryProxy>("pQueryProxy")(nProxy);
}

void CEngine::Start() {
    std::call_once(m_clStart, [this] {
        auto* const piManager = static_cast<IVXManager*>(pQuery(proxy::Manager));
        piManager->SetVMData(m_stSettings.bProjectService ? &m_clProject : nullptr);
        piManager->SetLibShop(&m_clRegistry);
        piManager->SetParametreExecution(&m_clParameters);
        STInfoInitialise stInfo{.hMachine = m_hMachine};
        if (!m_pfExecution(execution::Initialise, &stInfo)) throw std::runtime_error("the engine refuses to start");
        m_bStarted = true;
    });
}

intptr_t CEngine::nGetSetting(uintptr_t nSetting) {
    switch (nSetting) {
    case setting::ProductCode:
    case setting::RealProductCode: return m_stSettings.nProductCode;
    case setting::Language: return CProject::ms_nEnglish;
    case setting::ProductName: return reinterpret_cast<intptr_t>("Vardex");
    case setting::Options: return m_stSettings.dwOptions;
    case setting::LibShop: return reinterpret_cast<intptr_t>(static_cast<ILibShop*>(&m_clRegistry));
    default: return 0;
    }
}

bool bBindMachine(void* hMachine) {
    g_hMachine = hMachine;
    return bInitKLConvFromVM(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion) &&
           bInitKLCalcFromVM(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion);
}

CEngine& clEngine() {
    if (!g_pclEngine) g_pclEngine = new CEngine(g_hMachine);
    return *g_pclEngine;
}

void EndEngine() {
    delete g_pclEngine;
    g_pclEngine = nullptr;
}

std::filesystem::path clProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

}  // namespace vm

/// A program that only borrows the conversions has loaded no engine through this machine, and gets no settings.
extern "C" [[gnu::visibility("default")]] intptr_t Execution(uint32_t dwCode, void* pArgument) {
    if (dwCode != execution::GetSetting || !vm::g_pclEngine) return 0;
    return vm::g_pclEngine->nGetSetting(reinterpret_cast<uintptr_t>(pArgument));
}
