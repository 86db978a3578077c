#include "client/TrameSorter.h"

#include <optional>

#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "clientcache/SnapShotVXClient.h"
#include "storage/VXError.h"

namespace {

/// The steps of a wait that the program may interrupt.
constexpr unsigned BreakableStep = 250;

}  // namespace

void CSnapShotTrame::FillSerial(CSerialiseClientServeur* pclSerial) const {
    // The identifier of the result set, then the body as a block.
    if (m_dwSize < 2 * sizeof(uint32_t)) xThrowInvalidMessage();
    const uint32_t dwBody = LoadLE<uint32_t>(m_pbyData.get() + sizeof(uint32_t));
    if (dwBody > m_dwSize - 2 * sizeof(uint32_t)) xThrowInvalidMessage();
    pclSerial->SetContent(m_pbyData.get() + 2 * sizeof(uint32_t), dwBody);
    if (!pclSerial->bDeserialisation()) xThrowInvalidMessage();
}

void CTrameSorter::Add(uint32_t dwPage, uint8_t byExecution, CHeapPtr<uint8_t> pbyData, uint32_t dwSize) {
    {
        const std::lock_guard clLock(m_clLock);
        // A page of a given-up execution, or one that has come already, is never applied.
        if (byExecution == m_pclResultSet->byGetExecNumber() && dwPage >= m_dwNextPage)
            m_mapPages.try_emplace(dwPage,
                                   std::make_unique<CSnapShotTrame>(dwPage, byExecution, std::move(pbyData), dwSize));
    }
    m_clEvent.Post();
}

void CTrameSorter::__Wait() {
    if (m_pclResultSet->bIsBreakable() && m_pclResultSet->bServerSupports(eFONC_CS::Escape)) {
        while (m_clEvent.WaitTimeout(BreakableStep) == sem::Timeout) {
        }
        return;
    }
    m_clEvent.Wait();
}

bool CTrameSorter::__bNextIsReady() const {
    if (m_mapPages.empty() || m_pclResultSet->bIsComplete()) return false;
    const auto itFirst = m_mapPages.begin();
    return itFirst->first == m_dwNextPage && itFirst->second->byGetExecution() == m_pclResultSet->byGetExecNumber();
}

bool CTrameSorter::bProcess() {
    __Wait();
    std::optional<CXError> oFailure;
    for (;;) {
        {
            // The section of the result set is only taken for a page to apply.
            const std::lock_guard clLock(m_clLock);
            if (!__bNextIsReady()) break;
        }
        // It comes before the queue's lock, as for a reconnection, which starts the numbering again while it holds the
        // section.
        m_pclResultSet->_IncreaseCritical();
        const ScopeExit clLeave([&] { m_pclResultSet->_DecreaseCritical(); });
        const std::lock_guard clLock(m_clLock);
        if (!__bNextIsReady()) break;
        const auto itFirst = m_mapPages.begin();
        const std::unique_ptr<CSnapShotTrame> pclPage = std::move(itFirst->second);
        m_mapPages.erase(itFirst);
        ++m_dwNextPage;
        try {
            CSerialiseClientServeur clSerial;
            pclPage->FillSerial(&clSerial);
            const bool bNewForm = m_pclResultSet->bServerSupports(eFONC_CS::RecordFormCS) ||
                                  m_pclResultSet->bServerSupports(eFONC_CS::ResultSetFormCS);
            // The answer tells whether more pages follow: the last one completes the result set.
            bNewForm ? m_pclResultSet->bDeserialisePageNew(&clSerial) : m_pclResultSet->bDeserialisePageOld(&clSerial);
        } catch (const CXError& clError) {
            oFailure.emplace(clError);
            break;
        } catch (...) {
            oFailure.emplace(clMakeInternalError(family::ServerResultSet, 40));
            oFailure->AddDebugMessageNoFormat("##InternalError##");
            break;
        }
    }
    if (!oFailure) return true;
    // Out of the section and the queue's lock.
    m_pclResultSet->SetErrorDuringThreadFilling(&*oFailure);
    return false;
}

void CTrameSorter::AbortExec(uint8_t byExecution) {
    {
        const std::lock_guard clLock(m_clLock);
        if (!m_mapPages.empty() && m_mapPages.begin()->second->byGetExecution() == byExecution) m_mapPages.clear();
        m_dwNextPage = 1;
    }
    m_clEvent.Post();
}
