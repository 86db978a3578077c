// What the connections to database servers share.
#include <cstring>

#include "base/Compresseur.h"
#include "base/Scope.h"
#include "client/BufferCom.h"
#include "client/ComThreadPool.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "storage/LocationFile.h"
#include "storage/REP.h"
#include "storage/VXManager.h"

namespace {

constexpr int32_t nEndlessRetries = 2100000000;
constexpr uint8_t byDictionaryMethod = 1;

}  // namespace

void CVXManager::__SetRetries(std::atomic<int32_t>& nSetting, int32_t nKind, int32_t nRetries) {
    if (nRetries == -1) nRetries = nEndlessRetries;
    if (nSetting.exchange(nRetries) == nRetries) return;
    const CCriticalScope clSection(m_clConnectionLock);
    if (gpclCacheManager) CCacheManager::SetVNbEssais(nKind, nRetries);
}

void CVXManager::SetVNbEssais(int32_t nRetries) {
    __SetRetries(m_nLockRetries, CCacheManager::LockRetries, nRetries);
}

void CVXManager::SetVNbEssaisLecture(int32_t nRetries) {
    __SetRetries(m_nReadRetries, CCacheManager::ReadRetries, nRetries);
}

void CVXManager::xAddComThreadPoolRef() {
    const CCriticalScope clSection(m_clConnectionLock);
    if (!m_pclComThreadPool) {
        auto pclPool = std::make_unique<CComThreadPool>();
        pclPool->xInit();
        m_pclComThreadPool = pclPool.release();
    }
    ++m_nComThreadPoolUsers;
}

void CVXManager::ReleaseComThreadPool() {
    const CCriticalScope clSection(m_clConnectionLock);
    if (m_nComThreadPoolUsers != 0 && --m_nComThreadPoolUsers == 0) delete std::exchange(m_pclComThreadPool, nullptr);
}

void CVXManager::InitCacheManagerWithRef() {
    const CCriticalScope clSection(m_clConnectionLock);
    if (!gpclCacheManager) gpclCacheManager = new CCacheManager;
    ++m_nCacheManagerUsers;
}

void CVXManager::ReleaseCacheManager() {
    const CCriticalScope clSection(m_clConnectionLock);
    if (m_nCacheManagerUsers == 0 || --m_nCacheManagerUsers > 0) return;
    delete gpclCacheManager;
    gpclCacheManager = nullptr;
}

void CVXManager::Compress(CBufferCom* pclBuffer, uint32_t* pnLength, uint32_t nSkip) {
    const uint8_t* pbyFrame = pclBuffer->pbyGetBuffer();
    CCompresseur clPacker(byDictionaryMethod);
    clPacker.ChangeSource(pbyFrame + nSkip, *pnLength - nSkip);
    const uint32_t nRoom = clPacker.dwTailleMinCompression();
    pclBuffer->VerifieTailleBufferZ(nSkip + nRoom);
    std::memcpy(pclBuffer->pbyGetBufferZ(), pbyFrame, nSkip);
    clPacker.ChangeDestination(pclBuffer->pbyGetBufferZ() + nSkip, nRoom);
    *pnLength = nSkip + clPacker.dwCompression();
}

bool CVXManager::UnCompress(CBufferCom* pclBuffer, uint32_t* pnLength) {
    CCompresseur clPacker(byDictionaryMethod);
    clPacker.ChangeSource(pclBuffer->pbyGetBufferZ(), *pnLength);
    const uint32_t nPlain = clPacker.dwTailleDecompression();
    if (nPlain > INT32_MAX) return false;
    pclBuffer->VerifieTailleBuffer(nPlain);
    clPacker.ChangeDestination(pclBuffer->pbyGetBuffer(), nPlain);
    if (clPacker.dwDecompression() != nPlain) return false;
    *pnLength = nPlain;
    return true;
}

bool CREP::__xbExistsOnServer(const stLocation& stEntry) {
    CVXClient* pclServer = CCacheManager::xOpenVXClient(stEntry.sServerIP.c_str(), stEntry.sServerName.c_str());
    const ScopeExit clClose([&] { CCacheManager::FermeVXClient(pclServer); });
    return pclServer->bFichierExistOnDisk(stEntry.sDataBase.c_str(), stEntry.sPath.c_str());
}
