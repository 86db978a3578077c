/*
 * Hands replies and errors from the receive thread to the callers that wait for them.
 * ReserveSignal takes a call number and puts a signal in the table slot of that number; the
 * receive thread finds it there with pclGetSignal, wakes its caller, and recycles it after the
 * acknowledgement. A reply is not copied, so its bytes must last until that acknowledgement. The
 * table's mutex guards the slots, the spare signals and the claims; the number pool has a mutex of
 * its own.
 */
#include "client/MultiSignal.h"

#include <numeric>
#include <utility>

#include "base/Scope.h"
#include "base/XError.h"
#include "client/VXClient.h"

namespace {
constexpr size_t nSignalsKept = 5;
constexpr uint32_t dwTrimSeconds = 60;
constexpr unsigned nSliceMilliseconds = 50;
}  // namespace

CPoolNumeroAppel::CPoolNumeroAppel() {
    // Numbers start at 1, so slot 0 of the table is never filled.
    std::iota(m_abyFree.begin(), m_abyFree.end(), uint8_t{1});
}

uint8_t CPoolNumeroAppel::nGetNumero() {
    std::unique_lock clLock(m_clMutex);
    m_clFreed.wait(clLock, [this] { return m_nNext < Count; });
    return m_abyFree[m_nNext++];
}

void CPoolNumeroAppel::FreeNumero(uint8_t byNumber) {
    const std::lock_guard clLock(m_clMutex);
    // Entries below m_nNext are in use and their contents are stale. With 1, 2 and 3 given out
    // m_nNext is 3; freeing 1 stores it at index 2, and the next caller gets 1.
    m_abyFree[--m_nNext] = byNumber;
    m_clFreed.notify_one();
}

void CSignal::BookSignal(uint8_t byCallNumber, eFUNCTION eFunction) {
    m_byCallNumber = byCallNumber;
    m_eFunction = eFunction;
    m_pclError = nullptr;
    m_abyReply = {};
    m_bClaimed = false;
}

void CSignal::SetSignal(std::span<const uint8_t> abyReply) {
    m_abyReply = abyReply;
    m_clSignalled.PostNoYield();
}

void CSignal::SetError(const CXError* pclError) {
    m_pclError = pclError;
    m_clSignalled.PostNoYield();
}

bool CSignal::WaitSignal() {
    m_clSignalled.Wait();
    return m_pclError != nullptr;
}

bool CSignal::WaitSignalAndPeekMessage() {
    while (m_clSignalled.WaitTimeout(nSliceMilliseconds) == sem::Timeout) {
    }
    return m_pclError != nullptr;
}

void CSignal::xLanceErrorAndSignalAck(const char* pszName) {
    // Acknowledged on every way out, but only once the error is copied: the acknowledgement lets the receive thread
    // go on, and the connection that owns the error end.
    const ScopeExit clAcknowledge([this] { SignalAck(); });
    const CXError* pclCause = std::exchange(m_pclError, nullptr);
    CXError clError(*pclCause);
    if (pszName && clError.nGetUserErrorCode() == err::ServerLinkFailed) {
        clError.SetUserError(err::ServerLinkFailed, pszName);
        clError.SetSystemError(pclCause->dwGetSystemErrorCode());
        clError.AddDebugMessageNoFormat(pclCause->pszGetDebugMessage());
        clError.AddInfo(EIT_SERVEURCS, pszName);
    }
    throw clError;
}

CMultiSignal::CMultiSignal() {
    // With room for every signal there can be, ending a call never allocates.
    m_apclSpare.reserve(CPoolNumeroAppel::Count);
    CGarbageCollector::Register(this);
}

CMultiSignal::~CMultiSignal() {
    CGarbageCollector::Unregister(this);
}

CSignal* CMultiSignal::ReserveSignal(eFUNCTION eFunction, const CVXClient* pclClient) {
    // Taken before the table's mutex: waiting here with it held would block __Recycle, which needs
    // it to free a number.
    const uint8_t byNumber = m_clNumbers.nGetNumero();
    ScopeFail clFreeNumber([&] { m_clNumbers.FreeNumero(byNumber); });
    const std::lock_guard clLock(m_clMutex);
    // EnvoyerErreur sets the error under this same mutex, so a call either sees it here or is in
    // the table before the sweep starts.
    if (const CXError* pclError = pclClient->pclGetXError()) throw *pclError;
    if (m_apclSpare.empty()) {
        m_apclSpare.push_back(std::make_unique<CSignal>());
        if (++m_nSignals > nSignalsKept) _Schedule(dwTrimSeconds);
    }
    m_apclPending[byNumber] = std::move(m_apclSpare.back());
    m_apclSpare.pop_back();
    m_apclPending[byNumber]->BookSignal(byNumber, eFunction);
    return m_apclPending[byNumber].get();
}

void CMultiSignal::UnreserveSignal(CSignal* pclSignal) {
    std::unique_lock clLock(m_clMutex);
    // Once claimed, the signal will be posted and its acknowledgement awaited. The caller must go
    // through both steps, and leaves the recycling to the receive thread.
    if (!pclSignal->m_bClaimed) return __Recycle(pclSignal, std::move(clLock));
    clLock.unlock();
    pclSignal->WaitSignal();
    pclSignal->SignalAck();
}

CSignal* CMultiSignal::pclGetSignal(uint8_t byCallNumber) {
    const std::lock_guard clLock(m_clMutex);
    CSignal* pclSignal = m_apclPending[byCallNumber].get();
    if (pclSignal) pclSignal->m_bClaimed = true;
    return pclSignal;
}

void CMultiSignal::AttendreAcquitement(CSignal* pclSignal) {
    pclSignal->WaitAck();
    __Recycle(pclSignal, std::unique_lock(m_clMutex));
}

void CMultiSignal::__Recycle(CSignal* pclSignal, std::unique_lock<std::mutex> clLock) {
    // Read first: once the lock is released, another call may book this signal under another
    // number.
    const uint8_t byNumber = pclSignal->byGetCallNumber();
    m_apclSpare.push_back(std::move(m_apclPending[byNumber]));
    clLock.unlock();
    m_clNumbers.FreeNumero(byNumber);
}

void CMultiSignal::EnvoyerErreur(const CXError* pclError, CVXClient* pclClient) {
    {
        const std::lock_guard clLock(m_clMutex);
        pclClient->SetXError(pclError);
    }
    // The counter is wider than a call number: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (size_t nNumber = 1; nNumber <= CPoolNumeroAppel::Count; ++nNumber) {
        CSignal* pclSignal = pclGetSignal(static_cast<uint8_t>(nNumber));
        if (!pclSignal) continue;
        pclSignal->SetError(pclClient->pclGetXError());
        AttendreAcquitement(pclSignal);
    }
}

void CMultiSignal::ReSize() {
    const std::lock_guard clLock(m_clMutex);
    // Only spare signals can go. With 6 spare and 2 pending, one is dropped and 7 remain, so
    // another trim is scheduled.
    for (; m_apclSpare.size() > nSignalsKept; --m_nSignals) m_apclSpare.pop_back();
    if (m_nSignals > nSignalsKept) _Schedule(dwTrimSeconds);
}
