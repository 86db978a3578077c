// The preload of a query: a thread of the context's reads the query's access from its first record to its last, so
// that its records are computed before the program asks for them.
#include <pthread.h>

#include <mutex>
#include <vector>

#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "base/WinThread.h"
#include "host/VMData.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

/// Owned by the manager, which alone frees it, after the thread's end.
struct _stQUERYBROWSETHREAD {
    enum class eSTATE { Reading, StopAsked, Finished };

    std::mutex clMutex;  ///< held during each read
    eSTATE eState = eSTATE::Reading;
    pthread_t hThread = 0;
    CTableManager* pclManager = nullptr;
    CDataAccess* pclAccess = nullptr;  ///< cleared once the thread has closed it
};

namespace {

/// A preload asks for the prepared form of a query, which a write statement does not run in.
constexpr uint32_t PreloadMode = 0xC0000008;

}  // namespace

void CTableManager::xPreloadSQLQuery(Text pszText) {
    // No connection: the named-connection form refuses the prepare bit of this mode.
    if (CDataAccess* pclAccess =
            xpclInitNewQuery("SQL", static_cast<ConnectionDesc*>(nullptr), PreloadMode, CAUStringManip(pszText)))
        __xPreloadQuery(pclAccess);
}

void CTableManager::xPreloadQuery(Text pszName, CSimpleBuffer* pclCompiled, uint32_t nValues, CAny** ppclValues) {
    std::vector<CAny> aclValues;
    __xGetQueryParam(pszName, &aclValues, pclCompiled, nValues, ppclValues ? *ppclValues : nullptr);
    if (CDataAccess* pclAccess = xpclInitNewQuery(pszName, static_cast<Text>(nullptr), PreloadMode, pclCompiled,
                                                  static_cast<uint32_t>(aclValues.size()),
                                                  aclValues.empty() ? nullptr : aclValues.data(), nullptr))
        __xPreloadQuery(pclAccess);
    // The values that the program set served this run.
    ReinitQueryParametersValue(pszName);
}

void CTableManager::__xPreloadQuery(CDataAccess* pclAccess) {
    __TerminateQueryBrowseThread(&m_pstQueryBrowseThread, true);
    auto* pstThread = new _stQUERYBROWSETHREAD;
    pstThread->pclManager = this;
    pstThread->pclAccess = pclAccess;
    m_pstQueryBrowseThread = pstThread;
    m_bQueryBrowseStarted = true;
    pstThread->hThread = _beginthreadex(nullptr, 0, QueryBrowseThreadRoutine, pstThread, 0, nullptr);
    if (!pstThread->hThread || pstThread->hThread == INVALID_THREAD) {
        // The access stays with the manager; nothing is reported.
        m_pstQueryBrowseThread = nullptr;
        m_bQueryBrowseStarted = false;
        delete pstThread;
    }
}

void* CTableManager::QueryBrowseThreadRoutine(void* pArgument) {
    auto& stThread = *static_cast<_stQUERYBROWSETHREAD*>(pArgument);
    IVMData* piVMData = gpclVXManager ? gpclVXManager->piGetVMData() : nullptr;
    if (piVMData) piVMData->dwAction(vmaction::ThreadStarted, 0);
    CDataAccess* pclAccess = stThread.pclAccess;
    try {
        for (ePARSEDIRECTION eDirection = ePARSEDIRECTION::First;; eDirection = ePARSEDIRECTION::Next) {
            const std::lock_guard clLock(stThread.clMutex);
            if (stThread.eState != _stQUERYBROWSETHREAD::eSTATE::Reading) break;
            pclAccess->xVLitxxx(nullptr, eDirection, 1, 0);
            if (pclAccess->bGetVEnDehors()) break;
        }
    } catch (...) {
        // A failed read ends the preload as its end would: the program meets the failure on its own read.
    }
    try {
        stThread.pclManager->CloseDataAccess(pclAccess);
    } catch (...) {
        // Nobody is left to hear of it.
    }
    {
        const std::lock_guard clLock(stThread.clMutex);
        stThread.pclAccess = nullptr;
        stThread.eState = _stQUERYBROWSETHREAD::eSTATE::Finished;
    }
    if (piVMData) piVMData->dwAction(vmaction::ThreadEnded, 0);
    return nullptr;
}

void CTableManager::__TerminateQueryBrowseThread(_stQUERYBROWSETHREAD** ppstThread, bool) {
    _stQUERYBROWSETHREAD* pstThread = *ppstThread;
    if (!pstThread) return;
    {
        // The thread may need the section for a read, and needs it to close its access: leave it entirely first.
        const CCriticalRelease clWaiting(*this);
        {
            const std::lock_guard clLock(pstThread->clMutex);
            if (pstThread->eState == _stQUERYBROWSETHREAD::eSTATE::Reading)
                pstThread->eState = _stQUERYBROWSETHREAD::eSTATE::StopAsked;
        }
        pthread_join(pstThread->hThread, nullptr);
    }
    *ppstThread = nullptr;
    m_bQueryBrowseStarted = false;
    delete pstThread;
}
