// The pages that clients hold on each file, so that a change reaches every copy of its record.
#pragma once

#include <compare>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class CPeer;
struct stLockEvent;

/// Its lock is held while it notifies, so that a connection that ends (ForgetPeer) is never written to afterwards.
class CPageRegister {
public:
    /// An access that uses a file, whether or not it browses it.
    void AddUser(const std::string& sFile, CPeer* pclPeer, uint32_t dwAccess);
    /// A page of an access along an item, on the file of that identification.
    void Add(const std::string& sFile, CPeer* pclPeer, uint32_t dwAccess, uint32_t dwPage, const std::string& sItem);
    void ForgetAccess(CPeer* pclPeer, uint32_t dwAccess);
    void ForgetPeer(CPeer* pclPeer);

    /// The pages of one connection on a file.
    std::vector<uint32_t> adwPagesOf(const std::string& sFile, const CPeer* pclPeer) const;
    struct stPage {
        uint32_t dwPage = 0;
        uint32_t dwAccess = 0;
        std::string sItem;
    };
    /// The same, each page once with its access and its item, in the order of their identifiers.
    std::vector<stPage> astPagesOf(const std::string& sFile, const CPeer* pclPeer) const;
    /// Tells every page of the file to drop its records, but those of a connection, or of one access of it, that the
    /// caller has named in its reply. A null connection excepts nothing.
    void NotifyOthers(const std::string& sFile, const CPeer* pclExcept, uint32_t dwExceptAccess = 0);
    /// Tells every page of every file but that one to drop its records: what the integrity rules of a write change
    /// elsewhere, in the files linked to it, reaches every copy too.
    void NotifyOtherFiles(const std::string& sFile);

    /// Tells every connection that uses the file of a lock taken or released. The context number of a record lock goes
    /// only to the connection that holds it; a file lock is told only to the others.
    void NotifyLock(const stLockEvent& stEvent, const CPeer* pclOwner);

private:
    struct stEntry {
        std::string sFile;
        CPeer* pclPeer;
        uint32_t dwAccess;
        /// Pages are numbered from 0: an access that has no page yet has none here.
        std::optional<uint32_t> oPage;
        /// The item that the page runs along, which takes no part in the order.
        std::string sItem;
        auto operator<=>(const stEntry& st) const {
            return std::tie(sFile, pclPeer, dwAccess, oPage) <=> std::tie(st.sFile, st.pclPeer, st.dwAccess, st.oPage);
        }
        bool operator==(const stEntry& st) const { return std::is_eq(*this <=> st); }
    };

    mutable std::mutex m_clMutex;  ///< guards m_setPages, and is held while notifying
    std::set<stEntry> m_setPages;
};
