/*
 * Copies a union's routing as its own class; the creating method calls the typed overload, which
 * hands the fields to the base.
 */
#include "access/RecordRoutingUnion.h"

#include <memory>

CRecordRouting* CRecordRoutingUnion::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                      ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CRecordRoutingUnion>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// Adds no field of its own, so the base copies the whole state.
void CRecordRoutingUnion::vxCopyContext(CContext* pclContext, CRecordRoutingUnion* pclSource, CHashTableBounce* pclMap,
                                        ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRecordRouting::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
}
