/*
 * Gives the routing of a table access a fixed place, 8 bytes at offset 0.
 */
#pragma once

#include "access/RecordRouting.h"

/// The routing of a table access: its record number.
class CRecordRoutingTAS : public CRecordRouting {
public:
    CRecordRoutingTAS() : CRecordRouting(0, sizeof(int64_t)) {}

    CRecordRouting* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                     uint32_t dwOptions) override;
    using CRecordRouting::vxCopyContext;
    // An overload for its own source type, not an override, so the using line keeps the base form
    // visible.
    virtual void vxCopyContext(CContext* pclContext, CRecordRoutingTAS* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
};
