#pragma once

#include "access/SnapShot.h"

class CHashTerminateDataAccess;

/// A result set that a database server holds.
class CSnapShotVXClient : public CSnapShot {
public:
    /// Takes a reference on the session.
    CSnapShotVXClient(CNAVXConnection* pclSession, const char* pszName, CTable* pclTable,
                      CDataAccessParameters* pclParameters, CContext* pclContext);

    /// Null once it has been terminated.
    CNAVXConnection* pclGetConnection() const;
    /// Reads the first record, for a program that asks for a value before any read.
    void xAutoRead();
    /// Has the server make this a copy of the other.
    void xInitFromSnapShot(CSnapShotVXClient* pclOther);
    /// When its server ends accesses in batches, ends the result set here and hands its references to the batch.
    void Terminate(CHashTerminateDataAccess* pclBatch);
};
