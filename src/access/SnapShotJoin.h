#pragma once

#include "access/SnapShot.h"

/// The view that pairs the records of two sources whose join items are equal. It fills in the creating command.
///
/// Its items are those of the first source, then those of the second but its join item; an item of the second whose
/// name the first has already is named by the second source's name, "_" and its own name.
class CSnapShotJoin : public CSnapShot {
public:
    CSnapShotJoin(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
    ~CSnapShotJoin() override;
    void _vTerminate() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::SnapShotJoin; }
    uint32_t vxdwGetCharset() override;
    using CSnapShot::xVCreeVue;
    void xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions,
                   uint32_t nCount) override;
    CItemData* vxpclInitSourceFilter(const CAUStringManip& clCondition) override;
    /// By name, or by one of the second names that the description gives an item.
    CItemData* pclGetItemData(const char* pszItem) const override;
    void xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) override;
    void xVVueVersFichier() override;
    int64_t vllGetOriginalRecNum() override;
    uint32_t nGetRecordRoutingSizeFromSource() const override;
    void xInitRouting() override;
    /// Both sources take the view's values, or give theirs.
    void vxCopyCurrentRecordIntoSource() override;
    void vxInitCurrentRecordFromSource() override;
    /// A join on copies of both sources, with their join items.
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;

    /// Both take a reference.
    void SetSourceDataAccess1(CDataAccess* pclSource);
    void SetSourceDataAccess2(CDataAccess* pclSource);
    CDataAccess* pclGetSourceDataAccess1() const;
    CDataAccess* pclGetSourceDataAccess2() const;
    /// The join or comparison item of each source.
    void xSetSortItem1(const char* pszItem);
    void xSetSortItem2(const char* pszItem);

protected:
    CSnapShotJoin() = default;
    void vxCopyContext(CContext* pclContext, CSnapShotJoin* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// The name of a source's item in this view.
    static CTString s_sItemName(const CDataAccess* pclSource, const char* pszItem);
    /// Each of the view's items takes the value of its item in that source, when it has one.
    void _xImportCurrentRecordValues(CDataAccess* pclSource, bool bSecond);
    void _vxLockSource() override;
    void _vxUnLockSource() override;
    void _vxFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions,
                      CXError* pclError) override;
    virtual void _vxInitInternalRecordRouting();
    /// Searches the value of the item in its source's current record in the other source: whether it is there.
    /// Each item of the source takes the value of its item in the view.
    void _xExportCurrentRecordValues(CDataAccess* pclSource, bool bSecond);
    bool _xbValueExists(CItemData* pclItem, CItemData* pclOther, CDataAccess* pclOtherSource);

    CRef<CDataAccess> m_pclSource1;
    CRef<CDataAccess> m_pclSource2;
    CItemData* m_pclItem1 = nullptr;  ///< of the first source, which holds it
    CItemData* m_pclItem2 = nullptr;  ///< of the second source
    eLOCKTYPE m_eSecondLock = eLOCKTYPE::NotAsked;
};
