/*
 * Copies a record's routing, its offset and size, into another context; the copy is entered in the
 * bounce map before its fields are filled.
 */
#include "access/RecordRouting.h"

#include <memory>

#include "storage/CopyContext.h"

void CRecordRouting::vxCopyContext(CContext*, CRecordRouting* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                                   uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    m_nOffset = pclSource->m_nOffset;
    m_nSize = pclSource->m_nSize;
}

CRecordRouting* CRecordRouting::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // If the copying throws, the unique_ptr frees the new object; otherwise the caller owns it.
    auto pclCopy = std::make_unique<CRecordRouting>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
