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
/// The description is built here from the items of the sources, by the rules of every result set, and the records
/// that the server pushes are read at its offsets. The reply holds, in part 0, the description of the server's view
/// (or the second source's, for a join; the source's, for a query), the counters of its table in part 1 and the
/// state of the result set in part 3.
class CSnapShotFactoryVXClient : public CSnapShotFactory {
public:
    using CSnapShotFactory::CSnapShotFactory;
    ~CSnapShotFactoryVXClient() override;
    using CSnapShotFactory::vxInit;

    /// A view on one data file.
    void vxInit(CNAVXConnection* pclSession, const char* pszName, const char* pszSource, const char* pszItems,
                int nKind, const char* pszCondition, uint32_t dwOptions, CSerialiseClientServeur* pclReply);
    /// A join of two files on one item of each; without them, on the first item of the first file.
    void vxInit(CNAVXConnection* pclSession, const char* pszName, const char* pszFirst, const char* pszSecond,
                int nKind, const char* pszFirstItem, const char* pszSecondItem, uint32_t dwOptions,
                CSerialiseClientServeur* pclReply);
    /// The result of a query, whose source description comes with the reply and whose connection description is that
    /// of the session.
    void vxInit(CNAVXConnection* pclSession, uint32_t dwAccess, const char* pszName, CSerialiseClientServeur* pclReply);

    CSnapShotVXClient* pclGetSnapShotVXClient() const;

protected:
    void _vxAddItemsDst(uint32_t nOffset) override;
    uint32_t _vnGetRoutingSize() override;
    using CSnapShotFactory::_vxInitSSTable;
    void _vxInitSSTable(CNAVXConnectionDescription* pclConnection, CSerialiseClientServeur* pclReply);
    CSnapShot* _vxpclGetSnapShot() override;
    /// False when the item is not added: a name the description holds already, or the second join item, which the
    /// first one stands for.
    bool _vxbAddItemDstJoin(CItem* pclItem, CTableDesc* pclSource);

private:
    void __xBuild(CSerialiseClientServeur* pclReply);
    void _DeserializeVueVXClient(CSerialiseClientServeur* pclReply);
    /// The names of the list; "*" alone stands for every item of the source, in its order.
    static void _ExpendItemList(const char* pszList, const CTableDesc& clSource, CTSimpleArray<char*>* ptabNames);
    void _xInitSortingItemJoin(const char* pszFirst, const char* pszSecond);
    void _xInitSSTableDesc();
    void _xAddItemsSrc(uint32_t* pnOffset, CTableDesc* pclSource, const CTSimpleArray<char*>& clNames);
    void _xSetItemAlias(const CItem& clItem, const char* pszFile);
    /// Records pushed by the server are read at the offsets of this description: they must be those of the server's.
    void __xCheckLayout() const;

    CNAVXConnection* m_pclSession = nullptr;
    uint32_t m_dwAccess = 0;
    uint32_t m_dwOptions = 0;
    CTString m_sSource;
    CTString m_sSecondSource;
    CRef<CTableDesc> m_pclSourceDesc;
    CRef<CTableDesc> m_pclSecondDesc;
    /// The server's own description of its view, whose layout the pushed records have.
    CRef<CTableDesc> m_pclServerDesc;
    CTString m_sFirstItem;
    CTString m_sSecondItem;
    CTSimpleArray<char*> m_tabSecondNames;
    bool m_bJoin = false;
};
