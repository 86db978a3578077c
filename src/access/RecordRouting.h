#pragma once

#include <cstdint>

class CContext;
class CHashTableBounce;
class ICopyContextInfo;

/// Where, in the record of a query, one source keeps what leads back to its own record.
class CRecordRouting {
public:
    CRecordRouting() = default;
    CRecordRouting(uint32_t nOffset, uint32_t nSize) : m_nOffset(nOffset), m_nSize(nSize) {}
    virtual ~CRecordRouting() = default;
    virtual void vxCopyContext(CContext* pclContext, CRecordRouting* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CRecordRouting* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions);

    uint32_t m_nOffset = 0;
    uint32_t m_nSize = 0;
};
