/*
 * Keeps a first-in, first-out queue of actions and a table from codes to bindings, both under one
 * lock. The queue holds bare pointers and never deletes an action.
 */
#include "storage/ActionQueue.h"

#include "host/VM.h"

void CActionQueue::Push(CActionClient* pclAction) {
    const std::lock_guard clGuard(m_clLock);
    m_apclActions.push_back(pclAction);
}

CActionClient* CActionQueue::pclPop() {
    const std::lock_guard clGuard(m_clLock);
    if (m_apclActions.empty()) return nullptr;
    CActionClient* pclAction = m_apclActions.front();
    m_apclActions.pop_front();
    return pclAction;
}

void CActionQueue::Bind(uint32_t dwCode, const char* pszWindow, IAppelMethode* piCall) {
    // Declared before the guard: the former procedure goes back to the machine outside the lock.
    stBinding stNew;
    // A procedure wins over a window name given with it. With neither, an empty binding replaces
    // the former one.
    if (piCall)
        stNew.piCall.reset(piCall, [](IAppelMethode* piReleased) { piReleased->Release(); });
    else if (pszWindow)
        stNew.sWindow = pszWindow;
    const std::lock_guard clGuard(m_clLock);
    std::swap(m_mapBindings[dwCode], stNew);
}

CActionQueue::stBinding CActionQueue::stGetBinding(uint32_t dwCode) {
    const std::lock_guard clGuard(m_clLock);
    const auto itBinding = m_mapBindings.find(dwCode);
    return itBinding == m_mapBindings.end() ? stBinding() : itBinding->second;
}

void CActionQueue::UnbindAll() {
    // Destroyed after the guard, so the last references on procedures are released outside the
    // lock.
    std::map<uint32_t, stBinding> mapFormer;
    const std::lock_guard clGuard(m_clLock);
    mapFormer.swap(m_mapBindings);
}
