// What the families of functions share to reach an access that a client names.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "platform/server/Request.h"
#include "platform/server/ServedContext.h"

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
