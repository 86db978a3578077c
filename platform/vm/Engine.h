#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Catalogue.h"
#include "Project.h"
#include "Registry.h"
#include "host/Execution.h"
#include "launcher/ParametreExecution.h"

class IVXManager;

namespace vm {

/// What a script may choose before its first command.
struct stSettings {
    int32_t nProductCode = 0;
    uint32_t dwOptions = 0;
    bool bProjectService = true;
    /// What the project tells each new context: whether data files are created at their first use.
    bool bAutoCreate = false;
    /// The folder whose files are the application's library elements, relative to the script's; none when empty.
    std::string sLibrary;
};

/// The engine's library, from its loading to its unloading. Every object that it handed out must be gone by then.
class CEngine {
public:
    /// Loads the library that lies beside the machine's; throws when it cannot.
    explicit CEngine(void* hMachine);
    ~CEngine();

    /// Applies the settings and ends the engine's set-up, the first time.
    void Start();
    bool bIsStarted() const { return m_bStarted; }

    /// Starts the engine, and gives one of proxy::.
    template <class Interface>
    Interface* piQuery(int32_t nProxy) {
        Start();
        return static_cast<Interface*>(pQuery(nProxy));
    }

    const CCatalogue& clCatalogue() const { return *m_clCatalogue; }
    /// The answer to execution::GetSetting.
    intptr_t nGetSetting(uintptr_t nSetting);

    stSettings m_stSettings;
    CProject m_clProject;
    CRegistry& clRegistry() { return m_clRegistry; }

private:
    struct stUnload {
        void operator()(void* hLibrary) const;
    };

    template <class Function>
    Function* pfEntry(const char* pszName) const;
    void* pQuery(int32_t nProxy) const;

    void* m_hMachine;
    std::unique_ptr<void, stUnload> m_hLibrary;
    PFNExecution m_pfExecution;
    CRegistry m_clRegistry;
    CParametreExecution m_clParameters;
    std::optional<CCatalogue> m_clCatalogue;
    std::once_flag m_clStart;
    std::atomic<bool> m_bStarted = false;
};

/// Records the machine's own handle, and binds the machine's values to its own conversions.
bool bBindMachine(void* hMachine);
/// The one engine of the process, loaded at the first call.
CEngine& clEngine();
void EndEngine();

/// The full path of the running program.
std::filesystem::path clProgramPath();

}  // namespace vm
