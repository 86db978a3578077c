/*
 * Keeps one ordered set of entries, each tying a file, a connection and an access to a page or to
 * none, and works out from it who must hear of a change or a lock. The notifying calls first
 * gather their targets from the set and then send, so a connection gets at most one message per
 * call. Every method takes the same non-recursive mutex, so Notify must not call back into the
 * register on the same thread.
 */
#include "platform/server/PageRegister.h"

#include <map>

#include "platform/server/Peer.h"

void CPageRegister::AddUser(const std::string& sFile, CPeer* pclPeer, uint32_t dwAccess) {
    const std::lock_guard clLock(m_clMutex);
    // The entry without a page stays beside those that Add makes: lock events reach it, while the
    // page lists and change notices skip it. Adding it twice changes nothing.
    m_setPages.insert({sFile, pclPeer, dwAccess, std::nullopt, {}});
}

void CPageRegister::Add(const std::string& sFile, CPeer* pclPeer, uint32_t dwAccess, uint32_t dwPage,
                        const std::string& sItem) {
    const std::lock_guard clLock(m_clMutex);
    // A page that moves to another item keeps its identifier.
    stEntry stNew{sFile, pclPeer, dwAccess, dwPage, sItem};
    // The item takes no part in the order, so insert alone would find the old entry equal and keep
    // its item.
    m_setPages.erase(stNew);
    m_setPages.insert(std::move(stNew));
}

void CPageRegister::ForgetAccess(CPeer* pclPeer, uint32_t dwAccess) {
    const std::lock_guard clLock(m_clMutex);
    std::erase_if(m_setPages, [&](const stEntry& st) { return st.pclPeer == pclPeer && st.dwAccess == dwAccess; });
}

void CPageRegister::ForgetPeer(CPeer* pclPeer) {
    const std::lock_guard clLock(m_clMutex);
    std::erase_if(m_setPages, [&](const stEntry& st) { return st.pclPeer == pclPeer; });
}

std::vector<uint32_t> CPageRegister::adwPagesOf(const std::string& sFile, const CPeer* pclPeer) const {
    const std::lock_guard clLock(m_clMutex);
    std::set<uint32_t> setPages;
    for (const stEntry& st : m_setPages)
        if (st.sFile == sFile && st.pclPeer == pclPeer && st.oPage) setPages.insert(*st.oPage);
    return {setPages.begin(), setPages.end()};
}

std::vector<CPageRegister::stPage> CPageRegister::astPagesOf(const std::string& sFile, const CPeer* pclPeer) const {
    const std::lock_guard clLock(m_clMutex);
    std::map<uint32_t, stPage> mapPages;
    // Entries of one file and connection come in order of access, and try_emplace keeps the first:
    // page 5 under accesses 2 and 7 is reported with access 2.
    for (const stEntry& st : m_setPages)
        if (st.sFile == sFile && st.pclPeer == pclPeer && st.oPage)
            mapPages.try_emplace(*st.oPage, stPage{*st.oPage, st.dwAccess, st.sItem});
    std::vector<stPage> astPages;
    astPages.reserve(mapPages.size());
    for (auto& [dwPage, stFound] : mapPages) astPages.push_back(std::move(stFound));
    return astPages;
}

void CPageRegister::NotifyOthers(const std::string& sFile, const CPeer* pclExcept, uint32_t dwExceptAccess) {
    const std::lock_guard clLock(m_clMutex);
    std::map<CPeer*, std::set<uint32_t>> mapNotices;
    for (const stEntry& st : m_setPages) {
        if (st.sFile != sFile || !st.oPage) continue;
        // Zero excepts the whole connection; with 4, the pages of its access 6 are still told.
        if (st.pclPeer == pclExcept && (dwExceptAccess == 0 || st.dwAccess == dwExceptAccess)) continue;
        mapNotices[st.pclPeer].insert(*st.oPage);
    }
    for (const auto& [pclPeer, setPages] : mapNotices) pclPeer->Notify({setPages.begin(), setPages.end()}, {});
}

void CPageRegister::NotifyOtherFiles(const std::string& sFile) {
    const std::lock_guard clLock(m_clMutex);
    std::map<CPeer*, std::set<uint32_t>> mapNotices;
    for (const stEntry& st : m_setPages)
        if (st.sFile != sFile && st.oPage) mapNotices[st.pclPeer].insert(*st.oPage);
    for (const auto& [pclPeer, setPages] : mapNotices) pclPeer->Notify({setPages.begin(), setPages.end()}, {});
}

void CPageRegister::NotifyLock(const stLockEvent& stEvent, const CPeer* pclOwner) {
    const std::lock_guard clLock(m_clMutex);
    std::set<CPeer*> setPeers;
    for (const stEntry& st : m_setPages)
        if (st.sFile == stEvent.sFile) setPeers.insert(st.pclPeer);
    for (CPeer* pclPeer : setPeers) {
        // The client that locked a file describes the lock as its own access's, which a description from the server
        // would replace by one that refuses that very access. Its other accesses are refused by its own.
        if (stEvent.bFile && pclPeer == pclOwner) continue;
        // A copy for each connection, so that clearing the flags for one leaves them for the
        // owner.
        stLockEvent stSent = stEvent;
        if (pclPeer != pclOwner) stSent.byFlags = 0;
        pclPeer->Notify({}, {stSent});
    }
}
