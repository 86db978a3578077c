/*
 * Keeps a browse position on a memory index as a rank with a validity flag, plus a recorded pair
 * to return to. Unlike a position that stores its key, it fetches the value from the current
 * record each time a test needs it, through xbGetOwnValue. Recording, rewinding and copying first
 * let the base class handle the common part, then move rank and flag together. The stream carries
 * both ranks but a single flag.
 */
#include "items/LastItemKeyMemory.h"

#include "access/DataAccess.h"
#include "base/RZBuffer.h"
#include "index/IndexMemory.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ObjectTags.h"
#include "items/Record.h"
#include "tables/Table.h"

CLastItemKeyMemoryLight* CLastItemKeyMemoryLight::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CLastItemKeyMemoryLight::vxCopyContext(CContext* pclContext, CLastItemKeyMemoryLight* pclSource,
                                            CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CLastItemLight::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // The rank has meaning only with its flag, which tells whether it still denotes the entry
    // itself or the one that followed it, so both are copied.
    m_oIndexPosition = pclSource->m_oIndexPosition;
    m_bValidIndexPosition = pclSource->m_bValidIndexPosition;
}

void CLastItemKeyMemory::vSetVEndehors() {
    CLastItem::vSetVEndehors();
    // The recorded rank is cleared as well, so that a rewind does not return to an entry from
    // before.
    m_oIndexPosition = m_oRecordedIndexPosition = -1;
}

void CLastItemKeyMemory::xInit(const CLastItem* pclOther, bool bWithBounds) {
    CLastItem::xInit(pclOther, bWithBounds);
    if (const auto* pclSameKind = dynamic_cast<const CLastItemKeyMemory*>(pclOther))
        SetIndexMemoryPosition(pclSameKind->m_oIndexPosition, pclSameKind->m_bValidIndexPosition);
    else
        SetIndexMemoryPosition(-1, false);
}

// The flag goes with the rank: a cancelled step from a deleted entry must not skip the entry that followed it.
void CLastItemKeyMemory::RecordPosition() {
    CLastItem::RecordPosition();
    m_oRecordedIndexPosition = m_oIndexPosition;
    m_bRecordedValidIndexPosition = m_bValidIndexPosition;
}

void CLastItemKeyMemory::RewindPosition() {
    CLastItem::RewindPosition();
    // Restores the flag as it was when recorded, even if the entry reached since then has been
    // deleted and its flag cleared.
    SetIndexMemoryPosition(m_oRecordedIndexPosition, m_bRecordedValidIndexPosition);
}

void CLastItemKeyMemory::RecordPosition(CLastItemLight* pclLight) {
    CLastItem::RecordPosition(pclLight);
    if (auto* pclSameKind = dynamic_cast<CLastItemKeyMemoryLight*>(pclLight)) {
        pclSameKind->m_oIndexPosition = m_oIndexPosition;
        pclSameKind->m_bValidIndexPosition = m_bValidIndexPosition;
    }
}

void CLastItemKeyMemory::RewindPosition(const CLastItemLight* pclLight) {
    CLastItem::RewindPosition(pclLight);
    // A light copy of another kind leaves the present rank and flag untouched; only the base part
    // has been rewound.
    if (const auto* pclSameKind = dynamic_cast<const CLastItemKeyMemoryLight*>(pclLight))
        SetIndexMemoryPosition(pclSameKind->m_oIndexPosition, pclSameKind->m_bValidIndexPosition);
}

bool CLastItemKeyMemory::xbGetOwnValue(const void** ppValue, uint32_t* pnSize) const {
    // A null table and a table without the indexed interface both end as a null pointer here, and
    // so does a record that is not found; the caller then gets false and its value and size are
    // untouched.
    const auto* piTable = dynamic_cast<const IIndexedTable*>(pclGetDataAccess()->pclGetTable());
    CRecord* pclRecord = piTable ? piTable->pclGetRecord(llGetRecNum()) : nullptr;
    if (!pclRecord) return false;
    const CItem* pclItem = pclGetItem();
    // A plain key is taken in its key form and the size is left as the caller passed it. Other
    // items, memo keys included, go through the item data, which is handed both the value and the
    // size. An item must be set, as it is used without a test.
    if (pclItem->bIsKey() && !pclItem->bMemo_())
        *ppValue = pclRecord->vxpGetKeyValue(pclGetDataAccess(), pclItem);
    else
        pclGetItemData()->xGetAddress(ppValue, pnSize, -1, pclRecord);
    return true;
}

bool CLastItemKeyMemory::_xbEquals(const void* pKey, uint32_t nSize, bool bGivenKey) const {
    // The parameters are local copies, so the record's own value can replace them; the base then
    // compares it like a given key. A position on no record, or on one that cannot be fetched,
    // equals nothing.
    if (!bGivenKey && (llGetRecNum() == recnum::None || !xbGetOwnValue(&pKey, &nSize))) return false;
    return CLastItem::_xbEquals(pKey, nSize, true);
}

bool CLastItemKeyMemory::_xbInRange(const void* pKey, uint32_t nSize, bool bGivenKey) const {
    // This comes before the filter test, so a position on no record is out of range even when no
    // filter is active.
    if (!bGivenKey && llGetRecNum() == recnum::None) return false;
    // Leaving here without a filter spares the record lookup.
    if (!bActiveFilter()) return true;
    return (bGivenKey || xbGetOwnValue(&pKey, &nSize)) && CLastItem::_xbInRange(pKey, nSize, true);
}

CLastItemKeyMemory* CLastItemKeyMemory::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                         ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

// Copies all four fields, recorded pair included, so that the copy can rewind to the same place as
// its source.
void CLastItemKeyMemory::CopyRanks(const CLastItemKeyMemory& clSource) {
    SetIndexMemoryPosition(clSource.m_oIndexPosition, clSource.m_bValidIndexPosition);
    m_oRecordedIndexPosition = clSource.m_oRecordedIndexPosition;
    m_bRecordedValidIndexPosition = clSource.m_bRecordedValidIndexPosition;
}

void CLastItemKeyMemory::vxCopyContext(CContext* pclContext, CLastItemKeyMemory* pclSource, CHashTableBounce* pclMap,
                                       ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CLastItem::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    CopyRanks(*pclSource);
}

CLastItemKeyMemory* CLastItemKeyMemory::vxpclGetCopyServer(const CVXClient* pclServer,
                                                           CHashInfoCpyCtx* pclNewReferences) {
    auto pclCopy = std::make_unique<CLastItemKeyMemory>();
    pclCopy->vxCopyServer(pclServer, this, pclNewReferences);
    // This class does not override vxCopyServer, so the ranks need this separate step; without it
    // the copy would keep its initial -1.
    pclCopy->CopyRanks(*this);
    return pclCopy.release();
}

bool CLastItemKeyMemory::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    *pclBuffer << objecttag::MemoryPosition;
    // The type byte goes before the base part, and the reader skips that byte before it calls the
    // base.
    if (!CLastItem::bSerializeCS(pclBuffer, pclServer, dwOptions)) return false;
    *pclBuffer << m_oIndexPosition << m_oRecordedIndexPosition << uint8_t{m_bValidIndexPosition};
    return true;
}

bool CLastItemKeyMemory::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) {
    if (pclBuffer->bEndOfBuffer()) return false;
    pclBuffer->Read<uint8_t>();
    // Two ranks of 8 bytes and one flag byte make 17. If fewer are left, the ranks and flags keep
    // their former values.
    if (!CLastItem::bDeserializeCS(pclBuffer, pclServer, dwOptions, pExtra) || pclBuffer->bEndOfBuffer(8 + 8 + 1))
        return false;
    *pclBuffer >> m_oIndexPosition >> m_oRecordedIndexPosition;
    // The stream holds only the current flag, so it serves for the recorded rank too.
    m_bValidIndexPosition = m_bRecordedValidIndexPosition = pclBuffer->Read<uint8_t>();
    return true;
}

CLastItemKeyMemory* CLastItemKeyMemory::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                       void* pExtra) {
    return s_pclRead<CLastItemKeyMemory>(pclBuffer, pclServer, dwOptions, pExtra);
}
