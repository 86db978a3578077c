#pragma once

#include "access/RecordRouting.h"

/// The routing of a union: the number of the SELECT that a row comes from, before that SELECT's own routing.
class CRecordRoutingUnion : public CRecordRouting {
public:
    CRecordRoutingUnion() : CRecordRouting(0, sizeof(uint32_t)) {}

    CRecordRouting* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                     uint32_t dwOptions) override;
    using CRecordRouting::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CRecordRoutingUnion* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
};
