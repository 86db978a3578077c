/*
 * Fills a table's settings with their defaults, changes them by number and copies them to another
 * context. Each change by number ends in nSetStatus, which checks the range, while a copy takes
 * the whole array at once, from vxpclCopyContext through vxCopyContext.
 */
#include "access/StatusTable.h"

#include <memory>
#include <utility>

#include "storage/CopyContext.h"

CStatusTable::CStatusTable() : m_anValues{} {
    // Integrity expands to three settings, so Cardinality, DeleteRule and UpdateRule become 1 as
    // well. Settings that this constructor does not reach stay 0.
    for (const eSTATUS eStatus : {eSTATUS::Duplicates, eSTATUS::Integrity, eSTATUS::Setting6, eSTATUS::Journal,
                                  eSTATUS::Transaction, eSTATUS::Setting10, eSTATUS::Cache})
        nSetStatus(eStatus, 1);
    nSetStatus(eSTATUS::Memo, static_cast<int32_t>(_eVMEMO::Automatic));
    nSetStatus(eSTATUS::Setting11, 20);
    nSetStatus(eSTATUS::Setting12, 20);
    nSetStatus(eSTATUS::Setting13, 10);
    nSetStatus(eSTATUS::Setting14, 10);
    nSetStatus(eSTATUS::StructureCheck, status::CheckStructure);
    nSetStatus(eSTATUS::CacheHalfPage, 50);
    nSetStatus(eSTATUS::CachePageSize, 1000);
}

int32_t CStatusTable::nSetStatus(eSTATUS eStatus, int32_t nValue) {
    if (eStatus == eSTATUS::Integrity)
        return nSetStatus(eSTATUS::Cardinality, nValue) | nSetStatus(eSTATUS::DeleteRule, nValue) |
               nSetStatus(eSTATUS::UpdateRule, nValue);
    // A negative number wraps to a large unsigned one, -1 to 4294967295, so one comparison rejects
    // both ends.
    const auto nIndex = static_cast<uint32_t>(eStatus);
    return nIndex < m_anValues.size() ? std::exchange(m_anValues[nIndex], nValue) : 0;
}

void CStatusTable::vxCopyContext(CContext*, CStatusTable* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                                 uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    m_anValues = pclSource->m_anValues;
}

CStatusTable* CStatusTable::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions) {
    // Frees the copy if vxCopyContext throws; on success the caller owns it.
    auto pclCopy = std::make_unique<CStatusTable>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
