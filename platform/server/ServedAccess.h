// What the families of functions share to reach an access that a client names.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "platform/server/Request.h"
#include "platform/server/ServedContext.h"

class CTableDesc;
enum class eACCESS : int32_t;

enum class eOPENING { Open, Create, CreateIfNeeded };

/// Makes the local access of a description in a database, with a new reference. `pclDesc` may be replaced by the
/// table's own. Throws a CXError, for a place outside the database too.
stServedAccess& xstOpenAccess(CPeer& clPeer, const std::string& sDatabase, CServedContext& clContext,
                              const char* pszName, CTableDesc*& pclDesc, const char* pszPassword, eOPENING eOpening,
                              eACCESS eAccess, uint32_t dwOptions);

/// The access of a reference with its context, whose lock is held as long as the object lives. Throws a CXError for a
/// reference that the connection does not know.
class CAccessInUse {
public:
    CAccessInUse(stRequest& stCall, uint32_t dwReference);

    CServedContext& clGetContext() const { return *m_pclContext; }
    stServedAccess& stGet() const { return *m_pstAccess; }
    CDataAccess& clGet() const { return *m_pstAccess->pclAccess; }

private:
    std::shared_ptr<CServedContext> m_pclContext;
    std::unique_lock<std::recursive_mutex> m_clLock;
    stServedAccess* m_pstAccess = nullptr;
};
