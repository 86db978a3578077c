/*
 * Keeps the process-wide table of lent objects, in which a quoted number is looked up and checked
 * before use. CHandle adds and removes loans, while CHandleUseBase counts a user for as long as it
 * holds the object. One mutex guards the table, and its condition variable lets Reset wait for the
 * last user.
 */
#include "client/Handles.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct stLoan {
    uint8_t byKind;
    const CVXClient* pclClient;
    void* pObject;  ///< null once its owner wants it back
    std::string strPath;
    uint32_t nUsers = 0;
};

struct stHandleTable {
    std::mutex clMutex;
    std::condition_variable clUseEnded;
    std::unordered_map<uint32_t, stLoan> mapLoans;
    uint32_t dwLast = handle::None;

    uint32_t dwNext() {
        // The counter wraps: after 0xFFFFFFFE it skips both reserved values and goes on from 1,
        // passing numbers still lent. The caller holds clMutex.
        do ++dwLast;
        while (dwLast == handle::None || dwLast == handle::NoSession || mapLoans.contains(dwLast));
        return dwLast;
    }
};

stHandleTable gstTable;

}  // namespace

uint32_t CHandle::s_dwNewNumber() {
    const std::lock_guard clLock(gstTable.clMutex);
    return gstTable.dwNext();
}

uint32_t CHandle::s_dwLend(uint8_t byKind, const CVXClient* pclClient, const void* pObject, const char* pszPath) {
    if (!pObject) return handle::None;
    const std::lock_guard clLock(gstTable.clMutex);
    const uint32_t dwNumber = gstTable.dwNext();
    gstTable.mapLoans.emplace(dwNumber, stLoan{byKind, pclClient, const_cast<void*>(pObject), pszPath ? pszPath : ""});
    return dwNumber;
}

void CHandle::Reset() {
    if (!*this) return;
    std::unique_lock clLock(gstTable.clMutex);
    stLoan& stEnding = gstTable.mapLoans.at(m_dwNumber);
    // Cleared first, so that no new user can join while this waits for the present ones.
    stEnding.pObject = nullptr;
    gstTable.clUseEnded.wait(clLock, [&] { return stEnding.nUsers == 0; });
    gstTable.mapLoans.erase(std::exchange(m_dwNumber, handle::None));
}

CHandleUseBase::CHandleUseBase(uint8_t byKind, const CVXClient* pclClient, uint32_t dwNumber) : m_dwNumber(dwNumber) {
    const std::lock_guard clLock(gstTable.clMutex);
    const auto itLoan = gstTable.mapLoans.find(dwNumber);
    if (itLoan == gstTable.mapLoans.end()) return;
    stLoan& stFound = itLoan->second;
    if (stFound.byKind != byKind || stFound.pclClient != pclClient || !stFound.pObject) return;
    ++stFound.nUsers;
    m_pObject = stFound.pObject;
    // Points into the table entry, which Reset cannot erase before this user has left.
    m_pszPath = stFound.strPath.c_str();
}

CHandleUseBase::~CHandleUseBase() {
    if (!m_pObject) return;
    const std::lock_guard clLock(gstTable.clMutex);
    if (--gstTable.mapLoans.at(m_dwNumber).nUsers == 0) gstTable.clUseEnded.notify_all();
}
