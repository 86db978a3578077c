// The browse position of an item value.

#include "access/DataAccess.h"
#include "base/ScratchArray.h"
#include "index/Node.h"
#include "items/ItemData.h"
#include "items/LastItemKeyBTree.h"
#include "items/LastItemKeyMemory.h"
#include "tables/Table.h"

namespace {

// Makes, replaces, copies, restores and tests the browse position that an item value holds in
// m_pclLastItem. The source type of the access and the item's being a key or not decide the class
// of the position, and both factory methods share that decision. Restoring, placing and testing
// use the position without a null check, so xInitLastItem must have made one first. The filter
// switches and xpclGetNewCurrentPosition also work without one.
enum class ePOSITIONKIND { None, Record, BTreeKey, MemoryKey };

// bKey matters only for the first group of sources. The memory group gives MemoryKey even for an
// item that is no key, and a source not listed gives None, which the factories turn into null.
ePOSITIONKIND eGetPositionKind(eDATATYPE eSource, bool bKey) {
    using enum eDATATYPE;
    switch (eSource) {
    case Local:
    case Journal:
    case LocalVariant:
    case Native:
    case Kind16:
    case ServerLocal: return bKey ? ePOSITIONKIND::BTreeKey : ePOSITIONKIND::Record;
    case Kind3:
    case Query:
    case Kind14: return ePOSITIONKIND::Record;
    case Memory:
    case ServerMemory:
    case Kind15: return ePOSITIONKIND::MemoryKey;
    default: return ePOSITIONKIND::None;
    }
}

constexpr uint32_t nRecordNumberSize = CNode::__nGetSizeOfOffset(true);

}  // namespace

CLastItem* CItemData::xpclNewLastItem() {
    const eDATATYPE eSource = m_pclAccess->eGetSourceType();
    const uint32_t nKeySize = m_pclItem->nGetKeySize();
    std::unique_ptr<CLastItem> pclPosition;
    switch (eGetPositionKind(eSource, bKey_())) {
    case ePOSITIONKIND::None: return nullptr;
    case ePOSITIONKIND::Record: pclPosition = std::make_unique<CLastItem>(nGetTotalSize_()); break;
    case ePOSITIONKIND::MemoryKey: pclPosition = std::make_unique<CLastItemKeyMemory>(nKeySize); break;
    case ePOSITIONKIND::BTreeKey:
        // The entry has room for the key and then a record number, except for a Native source,
        // where it is the key alone.
        pclPosition =
            std::make_unique<CLastItemKeyBTree>(nKeySize + (eSource == eDATATYPE::Native ? 0 : nRecordNumberSize));
    }
    pclPosition->SetItemAndDataAccess(this, 0);
    return pclPosition.release();
}

CLastItemLight* CItemData::xpclNewLastItemLight() const {
    const eDATATYPE eSource = m_pclAccess->eGetSourceType();
    // A query has a full position but no light one, so it is turned into None before the common
    // choice.
    switch (eSource == eDATATYPE::Query ? ePOSITIONKIND::None : eGetPositionKind(eSource, bKey_())) {
    case ePOSITIONKIND::Record: return new CLastItemLight(nGetTotalSize_());
    case ePOSITIONKIND::MemoryKey: return new CLastItemKeyMemoryLight(m_pclItem->nGetKeySize());
    case ePOSITIONKIND::BTreeKey: return new CLastItemKeyBTreeLight(m_pclItem->nGetKeySize() + nRecordNumberSize);
    default: return nullptr;
    }
}

void CItemData::xInitLastItem(bool bKeepPlace) {
    // The new position is made before the exchange, so a throw there leaves the old one in place.
    // The local reference keeps the former position alive for the copy below.
    const CRef<CLastItem> pclFormer = std::exchange(m_pclLastItem, CRef<CLastItem>::Share(xpclNewLastItem()));
    // The cast gives null for a missing former position or one of another class, and the new
    // position then starts afresh.
    const auto* pclInMemory = bKeepPlace ? dynamic_cast<const CLastItemKeyMemory*>(pclFormer.get()) : nullptr;
    if (pclInMemory && m_pclLastItem) m_pclLastItem->xInitFromMemory(this, pclInMemory);
}

CLastItem* CItemData::xpclGetNewCurrentPosition(uint32_t dwOptions) {
    // Owned here until the end, so that a step that throws does not leak it.
    std::unique_ptr<CLastItem> pclPosition(xpclNewLastItem());
    if (!pclPosition) return nullptr;
    if (m_pclLastItem) pclPosition->xInit(pclGetLastItem(), true);
    if (!(dwOptions & posopt::Internal))
        pclPosition->SetCurrentRecordRecNum(m_pclAccess->pclGetCurrentRecord()->llGetRecNum());
    if (dwOptions & posopt::SaveItems) pclPosition->SaveItemValues();
    return pclPosition.release();
}

void CItemData::vxRestorePosition(const CLastItem* pclSaved, bool bWithBounds) {
    m_pclLastItem->xInit(pclSaved, bWithBounds);
    // Only the number changes here; this method does not itself read the record again.
    m_pclAccess->pclGetCurrentRecord()->SetRecNum(pclSaved->llGetRecNum());
}

void CItemData::xSetLastItem() {
    if (bKey_()) {
        // Only a composed key needs a buffer to be assembled in. Any other value is used where it
        // lies in the record.
        CScratchArray<uint8_t> abyValue(bComposed_() ? nGetTotalSize_() : 0);
        const void* pValue = abyValue.pGet();
        // Only a binary or a memo replaces this size by its actual one. Any other item of total
        // size 40 is searched with 40 bytes.
        uint32_t nSize = nGetTotalSize_();
        if (bComposed_())
            m_pclItem->CopyValueTo(abyValue.pGet(), nullptr, copyflag::Ansi, m_pclAccess->pclGetCurrentRecord(), -1);
        else
            xGetAddress(&pValue, bBinary_() || bMemo_() ? &nSize : nullptr, -1, nullptr);
        m_pclAccess->xSearch(pszGetName_(), nullptr, pValue, static_cast<int>(nSize), opt::Forward);
    }
    // Read after the search, so it is the number of whichever record is current by then.
    m_pclLastItem->SetRecNum(m_pclAccess->pclGetCurrentRecord()->llGetRecNum());
}

void CItemData::ActivateFilter() {
    if (m_pclLastItem) m_pclLastItem->ActivateFilter();
}

void CItemData::DeactivateFilter() {
    if (m_pclLastItem) m_pclLastItem->DeactivateFilter();
}

// Null tells the position to test its own entry. For a key value the size stays UnknownSize; only
// xGetAddress, which also serves memo keys, is given the size to fill.
const void* CItemData::__xpGetTestedValue(uint32_t* pnSize) const {
    *pnSize = CLastItem::UnknownSize;
    // A key's position tests the entry that it stands on: the record's key would be worked out for nothing.
    if (m_pclLastItem->bTestsOwnEntry()) return nullptr;
    if (bKey_() && !bMemo_()) return m_pclAccess->pclGetCurrentRecord()->vxpGetKeyValue(m_pclAccess, pclGetItem());
    const void* pValue = nullptr;
    xGetAddress(&pValue, pnSize, -1, nullptr);
    return pValue;
}

void CItemData::vxTestParseSuccess(bool* pbSearch, bool* pbFilter) const {
    uint32_t nSize = 0;
    const void* pValue = __xpGetTestedValue(&nSize);
    m_pclLastItem->xTestParseSuccess(pValue, nSize, pbSearch, pbFilter, false);
}

bool CItemData::vxbTestSearchSuccess() const {
    uint32_t nSize = 0;
    const void* pValue = __xpGetTestedValue(&nSize);
    return m_pclLastItem->xbTestSearchSuccess(pValue, nSize, false);
}
