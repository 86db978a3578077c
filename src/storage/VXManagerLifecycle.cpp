#include <unistd.h>

#include <algorithm>
#include <limits>

#include "access/FillThreadPool.h"
#include "clientcache/CacheClient.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "index/BlockCache.h"
#include "storage/ActionQueue.h"
#include "storage/AnalysisRegistry.h"
#include "storage/FileFic.h"
#include "storage/HashNativeDriver.h"
#include "storage/TableRegistry.h"
#include "storage/VXManager.h"
#include "tables/TableMemory.h"

namespace {

constexpr uint64_t ullMebibyte = 1 << 20;

uint64_t ullGetPhysicalMemory() {
    return static_cast<uint64_t>(std::max(sysconf(_SC_PHYS_PAGES), 0L)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t ullClientCacheSize(uint64_t ullMemory) {
    return ullMemory < 70 * ullMebibyte ? 2 * ullMebibyte
                                        : std::min((ullMemory - 50 * ullMebibyte) / 10, 200 * ullMebibyte);
}

template <class T>
void SetLimit(T& limit, uint64_t ullBytes) {
    limit = static_cast<T>(std::min<uint64_t>(ullBytes, std::numeric_limits<T>::max()));
}

/// Asked from inside a command of that context, so its state stands still. A record that another transaction left
/// behind stays out of reach until that one is undone or freed: a change made to it now would be lost to the undo.
bool bContextInTransaction(uint32_t nContext, const char* pszFile, int64_t llRecord) {
    const std::shared_ptr<CContext> pclContext = gpclVXManager ? gpclVXManager->pclGetContextFromID(nContext) : nullptr;
    if (!pclContext) return false;
    if (pclContext->bUnvalidateOrValidateTransactionInProgress()) return true;
    IVXTransaction* piTransaction = pclContext->piGetTransaction();
    return piTransaction && pszFile && piTransaction->bHoldsRecord(pszFile, llRecord);
}

}  // namespace

bool CVXManager::bInit() {
    if (m_bInitialised) return true;
    CBlockCache::s_clGet().Init();
    const uint64_t ullMemory = ullGetPhysicalMemory();
    SetLimit(CTableMemory::mg_nMaxUsedMemory,
             static_cast<uint64_t>(static_cast<unsigned __int128>(ullMemory) * CTableMemory::mg_nMaxMemPercent / 100));
    SetLimit(CCacheClient::mg_nMacCacheSize, ullClientCacheSize(ullMemory));
    CFileFic::s_SetTransactionTest(bContextInTransaction);
    m_bInitialised = true;
    return true;
}

void CVXManager::Init2() {
    // A web server runs several processes on the same files.
    m_eMode = bIsWebServer() ? _eVMODE::MultiUser : _eVMODE::SingleUser;
    if (bIsWebServer()) CBlockCache::s_clGet().Reset();
}

void CVXManager::Term() {
    if (!m_bInitialised) return;
    __DestroyAllContexts();
    // No view is left to fill: the threads kept for the fills end before the library goes.
    CFillThreadPool::s_Release();
    __DiscardActions();
    m_pclActions->UnbindAll();
    m_pclTables->ReleaseAll();
    m_pclAnalyses->ReleaseAll();
    CBlockCache::s_clGet().Reset();
    m_pclDrivers->UnloadAll();
    m_bInitialised = false;
}
