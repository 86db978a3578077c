#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CActionClient;
class IAppelMethode;

/// The actions that wait for the main thread, and what the program has bound to their codes. Any thread may call.
class CActionQueue {
public:
    /// A procedure, or else the name of a window, or neither.
    struct stBinding {
        std::shared_ptr<IAppelMethode> piCall;
        std::string sWindow;
    };

    void Push(CActionClient* pclAction);
    /// Null when none waits.
    CActionClient* pclPop();

    /// Takes over the reference on the procedure.
    void Bind(uint32_t dwCode, const char* pszWindow, IAppelMethode* piCall);
    /// The result stays usable when the code is bound anew.
    stBinding stGetBinding(uint32_t dwCode);
    void UnbindAll();

private:
    std::mutex m_clLock;
    std::deque<CActionClient*> m_apclActions;
    std::map<uint32_t, stBinding> m_mapBindings;
};
