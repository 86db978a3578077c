// The engine's side of one client context: a local context, and the accesses that the client names by reference.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CContext;
class CDataAccess;
class CPeer;

/// How a page's search compares: a key over the length sought, or the value of an item that is no key, which only the
/// records holding it pass.
enum class eSEARCH : uint8_t { None = 0, Key = 1, PlainExact = 2, PlainGeneric = 3 };

/// A search that a page of the client stands in, so that the pages that follow it mark the records that match, or on
/// an item that is no key, give only those.
struct stPageSearch {
    std::string sItem;
    std::vector<uint8_t> abyKey;  ///< compared over its own length; the value sought on an item that is no key
    eSEARCH eKind = eSEARCH::Key;
};

/// A local access that stands for one server reference of the client.
struct stServedAccess {
    uint32_t dwReference = 0;
    CDataAccess* pclAccess = nullptr;  ///< one reference of the table manager's
    std::string sName;                 ///< the client's logical name
    std::string sDatabase;
    std::string sIdentification;                   ///< the same text for every access to one file, after a restart too
    std::string sPhysicalName;                     ///< within the database
    std::string sDirectory;                        ///< within the database, empty for its root
    std::string sDataPath;                         ///< the data file
    std::map<uint32_t, stPageSearch> mapSearches;  ///< by page
    /// A filter is set on the local access, and active: pages apply it only when they ask.
    bool bFilterActive = false;
    /// The locks that the other clients have heard of: the whole file, or records by number.
    bool bFileLockAnnounced = false;
    std::set<int64_t> setRecordLocksAnnounced;
    /// The local context keeps the access under its name, and closes it itself: only that name is closed.
    bool bKeptByName = false;
    /// Its file could not be opened with its first command: the next one opens it.
    bool bOpenOnUse = false;
    /// Its settings are its own, apart from the table's in the context: the client may switch its links' checks.
    bool bOwnSettings = false;
};

/// Requests of a context are run one at a time, under its lock: clGetLock. Finding an access by its reference does not
/// wait for them.
class CServedContext {
public:
    /// Throws a CXError when the engine has no context to give.
    CServedContext(CPeer& clPeer, uint32_t nContext);
    /// A copy of the parent's engine context, made as the engine copies one for a thread of its own: with its
    /// descriptions, links and settings. The accesses that the client holds are not the engine context's own, and
    /// are not copied. Throws a CXError.
    CServedContext(CPeer& clPeer, uint32_t nContext, CServedContext& clParent);
    ~CServedContext();
    CServedContext(const CServedContext&) = delete;
    CServedContext& operator=(const CServedContext&) = delete;

    std::recursive_mutex& clGetLock() { return m_clLock; }
    CContext& clGetContext() const { return *m_pclContext; }
    uint32_t nGetNumber() const { return m_nContext; }

    /// Takes the access over, and gives it a new reference.
    stServedAccess& xstAddAccess(stServedAccess stAccess);
    /// Null when the context has no access of that reference.
    stServedAccess* pstFindAccess(uint32_t dwReference);
    /// The client's first access to the file of that logical name, whatever its case, that is no view nor query: the
    /// one that its program reads. Null when there is none.
    stServedAccess* pstFindFileAccess(const char* pszName);
    /// False when there was none.
    bool bCloseAccess(uint32_t dwReference);
    /// Gives the access up to whoever holds it now, such as a view of it, and lets go of the served access's own
    /// reference: the access ends with its last holder.
    void ForgetAccess(uint32_t dwReference);
    /// Closes the accesses that the client opened under a logical name, whatever its case, and forgets the name's
    /// description in the local context.
    void CloseDeclaration(const std::string& sName);
    /// Closes the access that the local context opened by itself under a name, such as the one through which its
    /// transaction finds the file, as the client's close of the name closes the client's: its next use finds the file
    /// that the name leads to then.
    void CloseOwnAccess(const std::string& sName);
    /// The accesses that the client opened under a logical name, whatever its case. The caller holds the lock.
    std::vector<CDataAccess*> apclAccessesOf(const std::string& sName) const;
    /// Every access that the client holds. The caller holds the lock.
    std::vector<CDataAccess*> apclAccesses() const;
    /// Closes every access; the context ends with the object.
    void Close();

private:
    CPeer& m_clPeer;
    const uint32_t m_nContext;
    CContext* m_pclContext = nullptr;  ///< one outside reference
    std::recursive_mutex m_clLock;
    /// Guards the map alone, and is held for nothing else: a request of another context, such as a thread's that
    /// shares this one's session, looks its access up here while a request of this context holds m_clLock, perhaps
    /// waiting for a lock that the other request would release.
    mutable std::mutex m_clAccessesLock;
    std::map<uint32_t, stServedAccess> m_mapAccesses;
};
