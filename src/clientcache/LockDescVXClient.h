#pragma once

#include <cstdint>

#include "base/TString.h"
#include "client/Reconnectable.h"
#include "storage/Options.h"

class CDataAccess;

/// One lock that a record cache knows of: taken by an access of this process, or announced by the server for
/// another client. A file lock has the record number -1.
class CLockDescVXClient final : public IReconnectable {
public:
    /// Option bits of a lock.
    static constexpr uint8_t InTransaction = 0x1;
    /// Both set: the lock is this context's own, whichever access of it took it.
    static constexpr uint8_t OfContext = 0x2 | 0x4;

    bool bSameLocalDataAccess(const CDataAccess* pclAccess) const { return !m_bOnServer && m_pclAccess == pclAccess; }
    bool bSameServerDataAccess(uint32_t dwAccess) const { return m_bOnServer && m_dwServerAccess == dwAccess; }
    void SetDataAccessLocal(CDataAccess* pclAccess) {
        m_pclAccess = pclAccess;
        m_dwServerAccess = 0;
        m_bOnServer = false;
    }
    void SetDataAccessServer(uint32_t dwAccess) {
        m_pclAccess = nullptr;
        m_dwServerAccess = dwAccess;
        m_bOnServer = true;
    }
    CDataAccess* pclGetDataAccess() const { return m_pclAccess; }
    bool bOnServer() const { return m_bOnServer; }

    /// Writes the access's server reference, the record number, the kind and the counter into its part.
    void vxReconnect(CReconnectInfo* pclInfo) override;
    void vxReconnectPatch(CReconnectInfo*, CRZBuffer*) override {}
    uint32_t veGetReconnectID() override { return reconnect::Lock; }

    int64_t m_llRecord = -1;
    CTString m_sInfo;
    eLOCKTYPE m_eType = eLOCKTYPE::NotAsked;
    uint8_t m_byOptions = 0;
    uint32_t m_nContext = 0;
    uint16_t m_wCounter = 0;

private:
    bool m_bOnServer = false;
    CDataAccess* m_pclAccess = nullptr;
    uint32_t m_dwServerAccess = 0;
};
