// What the families of functions share to reach an access that a client names.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "base/Ref.h"
#include "platform/server/Request.h"
#include "platform/server/ServedContext.h"

class CAccessInUse;
class CDataAccess;
class CRZBuffer;
class CServer;
class CTableDesc;
class CVXClient;
enum class eACCESS : int32_t;

enum class eOPENING { Open, Create, CreateIfNeeded };

/// The identification of a file of a database, by its data file's path within it: the same text for every access to
/// the file, after a restart too, and the one that a client builds from that path.
std::string sFileIdentification(const CServer& clServer, const std::string& sDatabase, const std::string& sRelative);

/// Makes the local access of a description in a database, with a new reference. `pclDesc` may be replaced by the
/// table's own. Throws a CXError, for a place outside the database too.
stServedAccess& xstOpenAccess(CPeer& clPeer, const std::string& sDatabase, CServedContext& clContext,
                              const char* pszName, CTableDesc*& pclDesc, const char* pszPassword, eOPENING eOpening,
                              eACCESS eAccess, uint32_t dwOptions);

/// Refuses the parameters that a client gave when the journals of a journaled file that one of the context's accesses
/// holds would lie outside the database with them. The caller holds the context's lock. Throws a CXError.
void xCheckJournalPlaces(CServedContext& clContext, const std::filesystem::path& clDatabase);

/// Asks the client for the description of a table while the request is pending. Throws a CXError.
CRef<CTableDesc> xpclFetchDescription(stRequest& stCall, uint32_t nContext, const char* pszName);

/// Makes the context know a table of the client by the description that the client gives, placed in the database as
/// its first access would place it. The caller holds the context's lock. Throws a CXError.
void xKnowTable(stRequest& stCall, const std::string& sDatabase, CServedContext& clContext, const char* pszName);

/// Makes a view or a query's result again after a lost link, as a part of a reconnection describes it, and answers
/// its new reference.
void ReconnectResultSet(stRequest& stCall, CRZBuffer& clPart, uint64_t qwIdentity);

/// A second access to a result set, for the copy of a context that reads it: an access of the copy, which writes
/// and locks as the copy does and ends with it. The caller holds the lock of the result set's context.
uint32_t dwCopyResultSet(CServedContext& clCopy, const stServedAccess& stResultSet);

/// Writes the position that a page along an item takes on the access's current record, in the page's search when it
/// stands in one, as the lines of a page carry it.
void WritePagePosition(CRZBuffer& clPart, CVXClient* pclForm, CDataAccess& clAccess, const std::string& sItem,
                       const stPageSearch* pstSearch);

/// The access of a reference with its context, whose lock is held as long as the object lives. Throws a CXError for a
/// reference that the connection does not know.
/// Announces to the other clients the changes of the access's record locks that its last request made besides the
/// lock commands: the lock that a read took on the record that it read, and the release of an announced lock that a
/// read or a write let go of. Their caches refuse a record held against reads only by a lock they know of.
void AnnounceRecordLocksOfRequest(stRequest& stCall, CAccessInUse& clUse);

class CAccessInUse {
public:
    CAccessInUse(stRequest& stCall, uint32_t dwReference);
    /// Tells the other clients of the record locks that the request took or let go of by its reads and writes.
    ~CAccessInUse();
    CAccessInUse(const CAccessInUse&) = delete;
    CAccessInUse& operator=(const CAccessInUse&) = delete;

    CServedContext& clGetContext() const { return *m_pclContext; }
    stServedAccess& stGet() const { return *m_pstAccess; }
    CDataAccess& clGet() const { return *m_pstAccess->pclAccess; }

private:
    stRequest& m_stCall;
    const uint32_t m_dwReference;
    std::shared_ptr<CServedContext> m_pclContext;
    std::unique_lock<std::recursive_mutex> m_clLock;
    stServedAccess* m_pstAccess = nullptr;
};
