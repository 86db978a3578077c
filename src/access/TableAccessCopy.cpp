// A table access in another context, and in a buffer.
#include "access/TableAccess.h"
#include "base/RZBuffer.h"
#include "client/SerializeRPC.h"
#include "index/OpFullTextVX.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "storage/CopyContext.h"
#include "tables/Table.h"

// Duplicates a table access into another context, and writes it to or rebuilds it from a buffer.
// The duplicate shares the source's table under one more reference, while its records, searches
// and related access go through xpclCopyOf with the same map and options. In the buffer, the
// options come first, then the base part, then the state and the current record if the options ask
// for them.
CDataAccess* CTableAccess::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                            uint32_t dwOptions) {
    return s_xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CTableAccess::vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CDataAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    m_eAccess = pclSource->m_eAccess;
    m_bAutomaticOpen = pclSource->m_bAutomaticOpen;
    m_bCheckModificationConflict = pclSource->m_bCheckModificationConflict;
    m_nFillState = pclSource->m_nFillState;
    // The table is shared, not copied, so a reference is added for the new owner; a source without
    // a table leaves the pointer null.
    if (pclSource->m_pclTable) pclSource->m_pclTable->AddRef(pclGetTableManager());
    m_pclTable = pclSource->m_pclTable;
    if (m_pclTable) m_pclTable->vSharePasswordShown(pclSource->nGetContextID(), nGetContextID());

    const auto xpclCopy = [&](auto* pclObject) {
        return xpclCopyOf(pclObject, m_pclContext, pclMap, piInfo, dwOptions);
    };
    m_pclRelatedAccess = xpclCopy(pclSource->m_pclRelatedAccess);
    // A record member added to the class must also join this list, or the copy will not receive
    // it.
    for (const auto pRecord : {&CTableAccess::m_pclCurrentRecord, &CTableAccess::m_pclOriginalRecord,
                               &CTableAccess::m_pclNextCurrentRecord, &CTableAccess::m_pclSavedCurrentRecord,
                               &CTableAccess::m_pclSavedOriginalRecord, &CTableAccess::m_pclConflictReadRecord,
                               &CTableAccess::m_pclFileRecord, &CTableAccess::m_pclConflictUserRecord})
        this->*pRecord = CRef<CRecord>::Share(xpclCopy((pclSource->*pRecord).get()));
    m_pclSavedLastItem = CRef<CLastItemLight>::Share(xpclCopy(pclSource->m_pclSavedLastItem.get()));
    m_pclHeldItem = xpclCopy(pclSource->m_pclHeldItem);
    // This is a plain pointer, unlike the CRef members, so its reference is counted by hand.
    if (m_pclHeldItem) m_pclHeldItem->AddRef();
    for (const CRef<COpFullTextVX>& pclSearch : pclSource->m_apclFullTextSearches)
        m_apclFullTextSearches.push_back(CRef<COpFullTextVX>::Share(xpclCopy(pclSearch.get())));
}

void CTableAccess::_xInitAllMemoItemsRPC(CRecord* pclRecord) {
    for (CItemDataMemo* pclItem : clGetMemoItemDatas()) pclItem->xInitMemoDataRPC(pclRecord);
}

bool CTableAccess::bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    *pclBuffer << serial::TableAccess << dwOptions;
    if (!CDataAccess::bSerialize(pclBuffer, dwOptions)) return false;
    CRecord* pclRecord = pclGetCurrentRecord();
    // Layout: access mode in one byte, automatic opening in 32 bits, then the record number, or
    // None without a current record.
    if (dwOptions & accessform::State)
        *pclBuffer << static_cast<uint8_t>(m_eAccess) << uint32_t{m_bAutomaticOpen}
                   << (pclRecord ? pclRecord->llGetRecNum() : recnum::None);
    if (!(dwOptions & accessform::Record)) return true;
    // A null marker takes the record's place in the buffer.
    if (!pclRecord) return CSerializeRPC::bSerializeNULL(pclBuffer);
    // Memo data must be initialised before the record writes itself.
    if (!(dwOptions & accessform::WithoutMemos)) _xInitAllMemoItemsRPC(pclRecord);
    return pclRecord->bSerialize(pclBuffer, dwOptions);
}

CTableAccess* CTableAccess::pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    auto pclAccess = std::make_unique<CTableAccess>();
    // On success the caller owns the object; on failure it is destroyed and null returned.
    return pclAccess->bDeserialize(pclBuffer, dwOptions) ? pclAccess.release() : nullptr;
}
