#pragma once

#include <functional>
#include <vector>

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
    /// The description's item that holds an item of a source: the one of its name; null when none does.
    virtual CItem* _vxpclGetItemDst(const CItem& clItem, CDataAccess* pclSource);
    virtual void _vxInitSSTable();
    /// Makes the result set of the kind, with its sources.
    virtual CSnapShot* _vxpclGetSnapShot();

    void _xInitSSTableDesc();
    void _xInitSSAccess();
    void _xAddItemsSrc(uint32_t* pnOffset, CDataAccess* pclSource, const CTSimpleArray<char*>& clNames);
    void _xAddItemToTableDescDest(CDataAccess* pclSource, const char* pszName, uint32_t* pnOffset);
    /// The names in the order in which their items are added: first the components of each listed composite key that
    /// the list does not name, then the listed names, the composite keys last, so that their components exist before
    /// them.
    static std::vector<const char*> _xCompleteSrcItemNameList(const CTSimpleArray<char*>& clNames,
                                                              const std::function<const CItem&(const char*)>& fnItem);
    /// A copy of a source item for the description at an offset: an item that is no key becomes an ascending key,
    /// unless it is a memo, so that every item of a result set can be sorted and searched. The components of a
    /// composite key are the description's items that `fnItemDst` gives for the source's components.
    CRef<CItem> _xpclSnapShot_GetItemCopy(const CItem& clSource, uint32_t nOffset,
                                          const std::function<CItem*(const CItem&)>& fnItemDst) const;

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

/// The merge of two sources of one description: every item of the first.
class CSnapShotFactoryFusion : public CSnapShotFactory {
public:
    using CSnapShotFactory::CSnapShotFactory;
    using CSnapShotFactory::vxInit;
    void vxInit(const char* pszName, CDataAccess* pclFirst, CDataAccess* pclSecond, int nKind, eLOCALIZATION eWhere);

protected:
    uint32_t _vnGetRoutingSize() override;
    CSnapShot* _vxpclGetSnapShot() override;

    CRef<CDataAccess> m_pclSecond;
    int m_nKind = 0;
};

/// The join of two sources on one item of each: every item of both, but the second join item.
class CSnapShotFactoryJoin : public CSnapShotFactory {
public:
    using CSnapShotFactory::CSnapShotFactory;
    ~CSnapShotFactoryJoin() override;
    using CSnapShotFactory::vxInit;
    void vxInit(const char* pszName, CDataAccess* pclFirst, CDataAccess* pclSecond, const char* pszFirstItem,
                const char* pszSecondItem, eLOCALIZATION eWhere);

protected:
    uint32_t _vnGetRoutingSize() override;
    void _vxAddItemsDst(uint32_t nOffset) override;
    /// Besides the base rule: an item of the second source whose name the first has already is named after its
    /// source, and every other item takes its source's name, "_" and its own as a second name.
    bool _vxbAddItemDst(CItem* pclItem, CDataAccess* pclSource) override;
    /// An item of the second source is known by its source's name, "_" and its own, whether it was renamed so or has
    /// that second name; one of the first keeps its own name.
    CItem* _vxpclGetItemDst(const CItem& clItem, CDataAccess* pclSource) override;
    CSnapShot* _vxpclGetSnapShot() override;
    static CTString _xFormatItemName(const CDataAccess* pclSource, const char* pszItem);

    CRef<CDataAccess> m_pclSecond;
    CTSimpleArray<char*> m_tabSecondNames;
    CTString m_sFirstItem;
    CTString m_sSecondItem;
};
