// The pages that clients hold on each file, so that a change reaches every copy of its record.
#pragma once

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
    /// A page of an access, on the file of that identification.
    void Add(const std::string& sFile, CPeer* pclPeer, uint32_t dwAccess, uint32_t dwPage);
    void ForgetAccess(CPeer* pclPeer, uint32_t dwAccess);
    void ForgetPeer(CPeer* pclPeer);

    /// The pages of one connection on a file.
    std::vector<uint32_t> adwPagesOf(const std::string& sFile, const CPeer* pclPeer) const;
    /// Tells every page of the file to drop its records, but those of a connection, or of one access of it, that the
    /// caller has named in its reply. A null connection excepts nothing.
    void NotifyOthers(const std::string& sFile, const CPeer* pclExcept, uint32_t dwExceptAccess = 0);

    /// Tells every connection that uses the file of a lock taken or released. The context number of the lock goes only
    /// to the connection that holds it.
    void NotifyLock(const stLockEvent& stEvent, const CPeer* pclOwner);

private:
    struct stEntry {
        std::string sFile;
        CPeer* pclPeer;
        uint32_t dwAccess;
        /// Pages are numbered from 0: an access that has no page yet has none here.
        std::optional<uint32_t> oPage;
        auto operator<=>(const stEntry&) const = default;
    };

    mutable std::mutex m_clMutex;  ///< guards m_setPages, and is held while notifying
    std::set<stEntry> m_setPages;
};
