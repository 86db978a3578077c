#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "base/RZSem.h"
#include "base/XMalloc.h"

class CSerialiseClientServeur;
class CSnapShotVXClient;

/// One page of a result set that a server pushed, waiting for its turn.
class CSnapShotTrame {
public:
    /// `pbyData` holds the request: the result set's identifier, the length of the body and the body.
    CSnapShotTrame(uint32_t dwPage, uint8_t byExecution, CHeapPtr<uint8_t> pbyData, uint32_t dwSize)
        : m_dwPage(dwPage), m_byExecution(byExecution), m_pbyData(std::move(pbyData)), m_dwSize(dwSize) {}

    uint32_t dwGetPage() const { return m_dwPage; }
    uint8_t byGetExecution() const { return m_byExecution; }
    /// Loads the body into the serialiser, ready to be read. Throws a CXError when the request is too short.
    void FillSerial(CSerialiseClientServeur* pclSerial) const;

private:
    uint32_t m_dwPage;
    uint8_t m_byExecution;
    CHeapPtr<uint8_t> m_pbyData;
    uint32_t m_dwSize;
};

/// Puts the pages of one result set back in their order: workers of the connection add them as they come, and the
/// result set's fill thread applies those that are next. Pages of an execution that the result set has given up are
/// dropped.
class CTrameSorter {
public:
    CTrameSorter() = default;
    CTrameSorter(const CTrameSorter&) = delete;
    CTrameSorter& operator=(const CTrameSorter&) = delete;

    void SetSnapShot(CSnapShotVXClient* pclResultSet) { m_pclResultSet = pclResultSet; }

    /// Takes the page over; a page of another execution, or one already applied or queued, is dropped.
    void Add(uint32_t dwPage, uint8_t byExecution, CHeapPtr<uint8_t> pbyData, uint32_t dwSize);
    /// Waits for an event, then applies every page that is next in order. False when a page could not be applied: its
    /// error has become the result set's filling error, and the pages behind it stay queued.
    bool bProcess();
    /// Drops the queued pages of that execution when they come first, and starts the numbering again at 1.
    void AbortExec(uint8_t byExecution);
    /// Wakes the fill thread, for its end or for a filling error.
    void OnStop() { m_clEvent.Post(); }
    void OnError() { m_clEvent.Post(); }

private:
    /// Waits for the semaphore as the result set's settings ask.
    void __Wait();
    /// Whether the first queued page is the next one of the current execution. Under the queue's lock.
    bool __bNextIsReady() const;

    CSnapShotVXClient* m_pclResultSet = nullptr;
    CRZSem m_clEvent{0, 0x7FFFFFFF};
    mutable std::recursive_mutex m_clLock;  ///< guards what follows
    std::map<uint32_t, std::unique_ptr<CSnapShotTrame>> m_mapPages;
    uint32_t m_dwNextPage = 1;
};
