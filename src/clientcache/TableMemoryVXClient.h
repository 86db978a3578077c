#pragma once

#include "base/Ref.h"
#include "tables/TableMemory.h"

/// The memory table of a result set that a database server holds: it keeps the description of the connection that
/// its records come from.
class CTableMemoryVXClient : public CTableMemory {
public:
    CTableMemoryVXClient(const char* pszName, CContext* pclContext);

    /// Takes a reference on the connection's description.
    void xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
               CDataAccessParameters* pclParameters, IVM* piVM) override;
    CNAVXConnectionDescription* vpclGetNAVXConnectionDescription() override { return m_pclConnection.get(); }

private:
    CRef<CNAVXConnectionDescription> m_pclConnection;
};
