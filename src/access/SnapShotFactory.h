#pragma once

#include "base/Ref.h"
#include "base/SimpleArray.h"
#include "base/TString.h"
#include "host/TableManager.h"

class CDataAccess;
class CItem;
class CSnapShot;
class CTable;
class CTableDesc;
class CTableManager;

/// Builds, for one creation, what a result set of one source needs: a description of its own derived from the
/// source's, the table that holds its records, and the result set itself, which survives the factory.
class CSnapShotFactory {
public:
    explicit CSnapShotFactory(CTableManager* pclManager) : m_pclManager(pclManager) {}
    CSnapShotFactory(const CSnapShotFactory&) = delete;
    CSnapShotFactory& operator=(const CSnapShotFactory&) = delete;
    virtual ~CSnapShotFactory();

    /// `pszItems` lists the source's items, "*" for all of them.
    virtual void vxInit(const char* pszName, CDataAccess* pclSource, const char* pszItems, eLOCALIZATION eWhere);
    /// It has the manager's reference, which the caller takes over, and closes on a failure.
    CSnapShot* pclGetSnapShot() const { return m_pclSnapShot; }

protected:
    virtual uint32_t _vnGetRoutingSize();
    virtual void _vxAddItemsDst(uint32_t nOffset);
    /// False when the description has an item of that name already.
    virtual bool _vxbAddItemDst(CItem* pclItem, CDataAccess* pclSource);
    virtual void _vxInitSSTable();

    void _xInitSSTableDesc();
    void _xInitSSAccess();
    void _xAddItemsSrc(uint32_t* pnOffset, CDataAccess* pclSource, const CTSimpleArray<char*>& clNames);
    void _xAddItemToTableDescDest(CDataAccess* pclSource, const char* pszName, uint32_t* pnOffset);

    CTString m_sName;
    CRef<CTableDesc> m_pclDesc;
    CTable* m_pclTable = nullptr;  ///< counted for the table manager
    CSnapShot* m_pclSnapShot = nullptr;
    eLOCALIZATION m_eWhere = eLOCALIZATION::Memory;
    CRef<CDataAccess> m_pclSource;
    CTString m_sItems;
    CTSimpleArray<char*> m_tabNames;
    CTableManager* m_pclManager;
};
