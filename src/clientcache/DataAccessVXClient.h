#pragma once

#include "access/DataAccess.h"

class CHashTerminateDataAccess;

/// The access to a table of a database server.
class CDataAccessVXClient : public CDataAccess {
public:
    /// Nobody holds it yet. `bUser`: the program holds it under its name.
    static CDataAccessVXClient* s_xpclNew(const char* pszName, CDataAccessParameters* pclParameters,
                                          CContext* pclContext, bool bUser);
    void xConstructor();
    /// Has the server open its own access.
    void xInit(bool bCheck, bool bOwnDescription);
    /// When its server ends accesses in batches, ends the access here and hands its references to the batch.
    void Terminate(CHashTerminateDataAccess* pclBatch);
};
