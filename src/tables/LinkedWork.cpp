// Finds the threads that wait for each other's tables in a circle.
#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Scope.h"
#include "storage/VXError.h"
#include "tables/Table.h"

namespace {

using namespace std::chrono_literals;

constexpr auto PollInterval = 100us;
/// A thread that is undoing a change leaves it to the others to give way, but not for ever.
constexpr auto UndoPatience = 2s;

struct stWaiter {
    const CLinkedWork* pclWork;
    const CTable* pclWanted;
};

thread_local const CLinkedWork* gpclInnermostWork = nullptr;
std::mutex gWaitersMutex;
std::vector<const stWaiter*> gapstWaiters;

}  // namespace

CLinkedWork::CLinkedWork(const CTable* pclHeld) : m_pclHeld(pclHeld), m_pclOuter(gpclInnermostWork) {
    gpclInnermostWork = this;
}

CLinkedWork::~CLinkedWork() {
    gpclInnermostWork = m_pclOuter;
}

bool CLinkedWork::bInProgressOn(const CTable* pclTable) {
    return gpclInnermostWork && gpclInnermostWork->__bHolds(pclTable);
}

bool CLinkedWork::__bHolds(const CTable* pclTable) const {
    return m_pclHeld == pclTable || (m_pclOuter && m_pclOuter->__bHolds(pclTable));
}

void CTable::__xWaitForSection() const {
    if (!gpclInnermostWork) return m_clSection.EnterCritical();

    const stWaiter stSelf{gpclInnermostWork, this};
    const auto bInCircle = [&] {
        const stWaiter* pstWaiter = &stSelf;
        for (std::size_t nSteps = gapstWaiters.size(); nSteps > 0; --nSteps) {
            const auto itHolder = std::ranges::find_if(gapstWaiters, [&](const stWaiter* pstOther) {
                return pstOther->pclWork->__bHolds(pstWaiter->pclWanted);
            });
            if (itHolder == gapstWaiters.end()) return false;
            pstWaiter = *itHolder;
            if (pstWaiter == &stSelf) return true;
        }
        return false;
    };
    const auto tGiveWay = std::chrono::steady_clock::now() + (std::uncaught_exceptions() > 0 ? UndoPatience : 0s);

    // The mutex is held from finding the circle to leaving the list, so that only one of its threads gives way.
    std::unique_lock clLock(gWaitersMutex);
    gapstWaiters.push_back(&stSelf);
    const ScopeExit clUnregister([&] { std::erase(gapstWaiters, &stSelf); });
    while (!m_clSection.bTryEnterCritical()) {
        if (std::chrono::steady_clock::now() >= tGiveWay && bInCircle())
            xThrowError(family::Table, 7, err::HeaderLocked, pszGetName());
        clLock.unlock();
        std::this_thread::sleep_for(PollInterval);
        clLock.lock();
    }
}
