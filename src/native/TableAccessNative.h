#pragma once

#include "access/TableAccess.h"

class CNAVXRecord;

/// The access to a table of another database engine. It keeps no journal: the other engine keeps its own.
class CTableAccessNative : public CTableAccess {
public:
    CTableAccessNative(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                       CContext* pclContext);
    /// For vxCopyContext to fill.
    CTableAccessNative() = default;

    /// The copy is an access of this kind too.
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    /// The driver's cursor of the copy stands on the record of the source's, so that a browse goes on from there.
    void vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    /// Turns the driver's record into `pclRecord`: its number, its state (nativestate:: bits) and its values. The
    /// original record follows the main one.
    void xUpdateRecordFromNative(const CNAVXRecord& clNative, CRecord* pclRecord, int64_t llRecord, uint32_t dwState);
    eDATATYPE eGetSourceType() override { return eDATATYPE::Native; }
    bool bNullSupported() override { return true; }
    bool vxbLockJournal(uint32_t, int64_t) override { return false; }
    void vxUnLockJournal(uint32_t, int64_t) override {}
    void vxJournal(uint32_t, int64_t) override {}
    void _vInitUndefinedMemos() override {}
    void vxFreeNativeCache() override;
    bool bNbEnrNeedParse(const char* pszFilter) override;
    void xVLiberePosition(CRecordedPosition* pclPosition) override;
};

/// The access to the result of a query that another database engine has run.
class CQueryAccessNative : public CTableAccessNative {
public:
    CQueryAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
};
