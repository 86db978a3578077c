#pragma once

#include "access/SnapShotJoin.h"

/// The union, symmetric difference, intersection or difference of two sources of one description, compared on one
/// item each. Each record remembers which source it came from. It fills in the creating command.
class CSnapShotFusion : public CSnapShotJoin {
public:
    CSnapShotFusion(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::SnapShotFusion; }
    using CSnapShot::xVCreeVue;
    void xVCreeVue(const char* pszSort, const CAUStringManip& clCondition, uint32_t dwOptions,
                   uint32_t nCount) override;
    int64_t vllGetOriginalRecNum() override;
    uint32_t nGetRecordRoutingSizeFromSource() const override;
    /// Each record goes back to the source that it came from.
    void xVVueVersFichier() override;
    void vxCopyCurrentRecordIntoSource() override;
    void vxInitCurrentRecordFromSource() override;

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;

    /// One of the viewkind:: merges.
    void SetOperation(int nKind) { m_nKind = nKind; }

protected:
    CSnapShotFusion() = default;
    void _vxFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions,
                      CXError* pclError) override;
    void _vxInitInternalRecordRouting() override;
    /// 1 for the first source, 2 for the second, at the head of the record's routing.
    int32_t _vnSourceTag(const CRecord& clRecord) const override;
    CDataAccess* _vpclSourceOfTag(int32_t nTag) const override;

private:
    /// Copies every record of one source, or those whose value the other has or lacks.
    void __xCopySource(CDataAccess* pclSource, CItemData* pclItem, CDataAccess* pclOther, CItemData* pclOtherItem,
                       int nKeep, CXError* pclError);

    int m_nKind = 0;
};
