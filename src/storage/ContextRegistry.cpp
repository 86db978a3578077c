/*
 * Numbers contexts and counts who holds them. The pointer from pclFind does not delete the
 * context: its deleter takes one holder off and wakes Remove, which waits for the count to reach
 * zero.
 */
#include "storage/ContextRegistry.h"

#include <algorithm>
#include <limits>

#include "storage/VXError.h"

uint32_t CContextRegistry::xnTakeNumber() {
    const std::lock_guard clGuard(m_clLock);
    // The last value stands for "no context" wherever a number is stored.
    if (m_nLastNumber == std::numeric_limits<uint32_t>::max() - 1)
        xThrowError(family::Manager, 1, err::TooManyContexts);
    // The highest number given is 4,294,967,294; after it every call throws.
    return ++m_nLastNumber;
}

void CContextRegistry::xAdd(uint32_t nNumber, CContext* pclContext) {
    const std::lock_guard clGuard(m_clLock);
    m_mapContexts.emplace(nNumber, stEntry{pclContext});
}

void CContextRegistry::Remove(const CContext* pclContext) {
    std::unique_lock clGuard(m_clLock);
    const auto itEntry =
        std::ranges::find(m_mapContexts, pclContext, [](const auto& entry) { return entry.second.pclContext; });
    if (itEntry == m_mapContexts.end()) return;
    // From here pclFind refuses the context, so the count can only fall and the wait is not
    // prolonged by new holders.
    itEntry->second.bLeaving = true;
    m_clReleased.wait(clGuard, [&] { return itEntry->second.nHolders == 0; });
    m_mapContexts.erase(itEntry);
}

std::shared_ptr<CContext> CContextRegistry::pclFind(uint32_t nNumber) {
    std::unique_lock clGuard(m_clLock);
    const auto itEntry = m_mapContexts.find(nNumber);
    if (itEntry == m_mapContexts.end() || itEntry->second.bLeaving) return nullptr;
    // The address stays valid without the lock: map nodes do not move, and Remove erases none that
    // has holders.
    stEntry* pstEntry = &itEntry->second;
    ++pstEntry->nHolders;
    // Unlocked first, because a shared_ptr that fails to allocate runs its deleter at once, and
    // that takes the same lock.
    clGuard.unlock();
    return {pstEntry->pclContext, [this, pstEntry](CContext*) {
                const std::lock_guard clRelease(m_clLock);
                if (--pstEntry->nHolders == 0 && pstEntry->bLeaving) m_clReleased.notify_all();
            }};
}

std::vector<std::shared_ptr<CContext>> CContextRegistry::apclGetAll() {
    std::vector<uint32_t> anNumbers;
    {
        const std::lock_guard clGuard(m_clLock);
        // Only numbers are gathered here, as pclFind locks the mutex itself. A context that leaves
        // in between is skipped.
        for (const auto& [nNumber, stKnown] : m_mapContexts) anNumbers.push_back(nNumber);
    }
    std::vector<std::shared_ptr<CContext>> apclContexts;
    for (const uint32_t nNumber : anNumbers)
        if (std::shared_ptr<CContext> pclContext = pclFind(nNumber)) apclContexts.push_back(std::move(pclContext));
    return apclContexts;
}

CContext* CContextRegistry::pclGetLast() {
    const std::lock_guard clGuard(m_clLock);
    return m_mapContexts.empty() ? nullptr : m_mapContexts.rbegin()->second.pclContext;
}
