#pragma once

#include "access/DataAccess.h"
#include "base/Ref.h"

class CCacheEnreg;
class CNAVXConnection;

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

    /// Whether the server has an access for this one.
    virtual bool bIsInit() const { return m_dwDataAccessServer != 0; }

    /// As CTable::xpszGetTableIdCSGUID or xpszGetTableIdCSIP gives it; null before the first opening.
    const char* pszGetIdentification() const;

    // Its share of the requests that open or close several files at once.

    /// Names the access in such a request, and in the reply. Never 0.
    uint32_t dwGetListTag() const { return vdwGetNativeAccessId(); }
    /// Both add one part, which begins with the tag.
    void VOuvreListStart(CSerialiseClientServeur* pclRequest, const char* pszPassword);
    void VCreationSiInexistantListStart(CSerialiseClientServeur* pclRequest, const char* pszPassword, bool bLinks);
    /// Reads what follows the tag and the status.
    void VOuvreListEnd(CRZBuffer* pclPart);
    /// The server has closed the file.
    void VFermeList();

    /// The session of the table's connection, and the shared cache of the records of its file.
    CNAVXConnection* pclGetNAVXConnection() const { return m_pclSession.get(); }
    CCacheEnreg* pclGetCacheEnreg() const { return m_pclCacheEnreg.get(); }

private:
    CRef<CNAVXConnection> m_pclSession;
    CRef<CCacheEnreg> m_pclCacheEnreg;
};
