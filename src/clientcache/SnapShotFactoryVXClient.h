#pragma once

#include "access/SnapShotFactory.h"
#include "base/Ref.h"
#include "base/TString.h"

class CNAVXConnection;
class CNAVXConnectionDescription;
class CSerialiseClientServeur;
class CSnapShotVXClient;

/// Builds the client side of a view or a query that a database server has just created, from the server's reply: its
/// description, the memory table that receives its records, and the result set itself.
///
/// The reply holds the description of the result set in part 0, the counters of its table in part 1 and the state of
/// the result set in part 3. The description is the server's own, so that the records it pushes have the layout of
/// the memory table.
class CSnapShotFactoryVXClient : public CSnapShotFactory {
public:
    using CSnapShotFactory::CSnapShotFactory;
    using CSnapShotFactory::vxInit;

    /// A view on one data file.
    void vxInit(CNAVXConnection* pclSession, const char* pszName, const char* pszSource, const char* pszItems,
                uint32_t dwOptions, CSerialiseClientServeur* pclReply);
    /// The result of a query, whose connection description is that of the session.
    void vxInit(CNAVXConnection* pclSession, uint32_t dwAccess, const char* pszName, CSerialiseClientServeur* pclReply);

    CSnapShotVXClient* pclGetSnapShotVXClient() const;

protected:
    CSnapShot* _vxpclGetSnapShot() override;

private:
    void __xBuild(CSerialiseClientServeur* pclReply);
    /// The view's description, from reply part 0, under the view's name and with the settings of the source.
    void __xInitDescription(CSerialiseClientServeur* pclReply);
    void __xInitTable(CSerialiseClientServeur* pclReply);

    CNAVXConnection* m_pclSession = nullptr;
    uint32_t m_dwAccess = 0;
    uint32_t m_dwOptions = 0;
    CTString m_sSource;
    CRef<CTableDesc> m_pclSourceDesc;
};
