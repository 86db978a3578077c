// The calls that wait for their reply on one connection.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "client/Functions.h"
#include "client/GarbageCollector.h"

class CVXClient;
class CXError;

/// The call numbers, 1 to 255. The one freed last is given next.
class CPoolNumeroAppel {
public:
    static constexpr size_t Count = 255;

    CPoolNumeroAppel();
    /// Waits while there is none.
    uint8_t nGetNumero();
    void FreeNumero(uint8_t byNumber);

private:
    std::array<uint8_t, Count> m_abyFree{};
    size_t m_nNext = 0;
    std::mutex m_clMutex;
    std::condition_variable m_clFreed;
};

/// Where one caller sleeps. The receive thread wakes it with a reply or an error, then waits for its acknowledgement.
class CSignal {
public:
    void BookSignal(uint8_t byCallNumber, eFUNCTION eFunction);
    uint8_t byGetCallNumber() const { return m_byCallNumber; }
    eFUNCTION eGetFunction() const { return m_eFunction; }

    // The receive thread's side.
    void SetSignal(std::span<const uint8_t> abyReply);
    /// The error is the connection's own, and outlives the call.
    void SetError(const CXError* pclError);
    void WaitAck() { m_clAcknowledged.Wait(); }

    // The caller's side. The waits answer true for an error.
    bool WaitSignal();
    /// In slices, as the long calls wait.
    bool WaitSignalAndPeekMessage();
    /// Valid until SignalAck.
    std::span<const uint8_t> abyGetReply() const { return m_abyReply; }
    void SignalAck() { m_clAcknowledged.PostNoYield(); }
    /// A socket error takes the name, when there is one.
    [[noreturn]] void xLanceErrorAndSignalAck(const char* pszName);

private:
    friend class CMultiSignal;

    CRZSem m_clSignalled{0, 1};
    CRZSem m_clAcknowledged{0, 1};
    const CXError* m_pclError = nullptr;
    uint8_t m_byCallNumber = 0;
    eFUNCTION m_eFunction{};
    std::span<const uint8_t> m_abyReply;
    bool m_bClaimed = false;  ///< the receive thread will wake it; under the table's mutex
};

/// The pending calls by their numbers, and the spare signals.
class CMultiSignal : public IGarbageInfo {
public:
    CMultiSignal();
    ~CMultiSignal() override;

    /// Waits for a free number. Throws the connection's error once it has one.
    CSignal* ReserveSignal(eFUNCTION eFunction, const CVXClient* pclClient);
    /// Ends a call whose request was not sent.
    void UnreserveSignal(CSignal* pclSignal);

    // The receive thread's side.

    /// Null when no call has the number. Otherwise the call must be answered, or failed with EnvoyerErreur.
    CSignal* pclGetSignal(uint8_t byCallNumber);
    /// Waits until the woken caller is done, and frees its number.
    void AttendreAcquitement(CSignal* pclSignal);
    /// Makes this the connection's error, and fails every pending call with it.
    void EnvoyerErreur(const CXError* pclError, CVXClient* pclClient);

    void ReSize() override;

private:
    void __Recycle(CSignal* pclSignal, std::unique_lock<std::mutex> clLock);

    std::array<std::unique_ptr<CSignal>, CPoolNumeroAppel::Count + 1> m_apclPending;
    std::vector<std::unique_ptr<CSignal>> m_apclSpare;
    size_t m_nSignals = 0;
    std::mutex m_clMutex;
    CPoolNumeroAppel m_clNumbers;
};
