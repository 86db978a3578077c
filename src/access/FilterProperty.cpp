/*
 * Copies a filter's condition, bounds and item name into a second object for another context, so
 * that neither changes the other's bounds.
 */
#include "access/FilterProperty.h"

#include <memory>

#include "storage/CopyContext.h"

void CFilterProperty::vxCopyContext(CContext*, CFilterProperty* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                                    uint32_t) {
    // The map learns of the pair before any member is copied.
    xRegisterCopy(pclMap, pclSource, this);
    m_clCondition = pclSource->m_clCondition;
    m_bWithBounds = pclSource->m_bWithBounds;
    // The other thread gets bytes of its own.
    m_clLowerBound.nCopy(&pclSource->m_clLowerBound);
    m_clUpperBound.nCopy(&pclSource->m_clUpperBound);
    m_clItemName = pclSource->m_clItemName;
}

CFilterProperty* CFilterProperty::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The smart pointer deletes the half-made copy if copying throws; on success the caller gets
    // the bare pointer.
    auto pclCopy = std::make_unique<CFilterProperty>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
