#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CContext;

/// The live contexts by number. It owns none, but delays the end of one for as long as a look-up's result is held, so
/// that its lock is never held during a call to a context.
class CContextRegistry {
public:
    /// Numbers start at 1 and are never used again. Throws err::TooManyContexts.
    uint32_t xnTakeNumber();
    void xAdd(uint32_t nNumber, CContext* pclContext);
    /// Returns once nobody holds the context: the calling thread must not.
    void Remove(const CContext* pclContext);

    /// Null for an unknown number.
    std::shared_ptr<CContext> pclFind(uint32_t nNumber);
    /// In the order of their numbers.
    std::vector<std::shared_ptr<CContext>> apclGetAll();
    /// The newest, not held; null when there is none.
    CContext* pclGetLast();

private:
    struct stEntry {
        CContext* pclContext;
        uint32_t nHolders = 0;
        bool bLeaving = false;
    };

    std::mutex m_clLock;
    std::condition_variable m_clReleased;
    std::map<uint32_t, stEntry> m_mapContexts;
    uint32_t m_nLastNumber = 0;
};
