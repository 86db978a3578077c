#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "client/BufferCom.h"
#include "client/Functions.h"
#include "client/GarbageCollector.h"
#include "client/SessionCoding.h"

class CComThreadPool;
class CVXClient;
struct stClientFunction;
struct stServerCall;

/// One worker: it serves a call of a server, and sends the reply.
class CThreadInfo {
public:
    /// Returns once its thread runs.
    explicit CThreadInfo(CComThreadPool& clPool);
    /// Waits for its thread.
    ~CThreadInfo();

    /// For the request's body, while the worker is reserved.
    CBufferCom* pclGetBuffer() { return &m_clBuffer; }
    /// Wakes the reserved worker. The connection does not end before the call has.
    void SetFunction(eCLIENTFUNCTION eFunction, uint8_t byCallNumber, CVXClient* pclClient,
                     const std::optional<stSessionCoding>& stSession, uint32_t dwBodyLength);

private:
    static void ComThreadPoolThreadProc(void* pThread);
    void __Run();
    void __xServe();
    void __xSendReply(const stClientFunction& stFunction, stServerCall& stCall, uint32_t dwResult);

    CComThreadPool& m_clPool;
    eCLIENTFUNCTION m_eFunction{};
    uint8_t m_byCallNumber = 0;
    CRZThread m_clThread;
    CRZSem m_clWakeUp{0, 1};
    std::optional<stSessionCoding> m_stSession;
    CVXClient* m_pclClient = nullptr;
    uint32_t m_dwBodyLength = 0;
    CBufferCom m_clBuffer;
};

/// The workers of the process, held by the engine manager. Their number has no bound: a receive thread must never
/// wait for one, and a worker may itself be waiting for a reply.
class CComThreadPool : public IGarbageInfo {
public:
    CComThreadPool();
    /// No call may be running.
    ~CComThreadPool() override;

    /// Whether a server may call that function.
    static bool s_bServes(int16_t nFunction);

    /// Starts the first workers.
    void xInit();
    /// Throws only when the system grants no thread.
    CThreadInfo* pclReserveThread();
    void EndOfThread(CThreadInfo* pclWorker);
    size_t nGetWorkerCount();

    /// Ends a fifth of the workers that the last period did not need.
    void ReSize() override;
    uint32_t dwGetPeriod() const { return 600; }

private:
    void __xCreateWorkerThread();

    std::mutex m_clMutex;
    std::vector<std::unique_ptr<CThreadInfo>> m_apclWorkers;
    std::vector<CThreadInfo*> m_apclIdle;  ///< the last is taken first
    size_t m_nPeak = 0;
};
