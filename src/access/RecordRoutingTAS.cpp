/*
 * Copies a table access's routing as its own class, while the fields themselves are copied by the
 * base.
 */
#include "access/RecordRoutingTAS.h"

#include <memory>

CRecordRouting* CRecordRoutingTAS::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                    ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CRecordRoutingTAS>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

void CRecordRoutingTAS::vxCopyContext(CContext* pclContext, CRecordRoutingTAS* pclSource, CHashTableBounce* pclMap,
                                      ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The base name is needed: unqualified, the call would choose this same overload and recurse.
    CRecordRouting::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
}
