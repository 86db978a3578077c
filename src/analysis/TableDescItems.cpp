// The items of a description, the layout that follows from them, and its default record.
#include <algorithm>
#include <atomic>

#include "analysis/TableDesc.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "storage/VXError.h"
#include "values/Any.h"

namespace {

// The least room a memo item takes in the record; __xAddItem widens a smaller one.
constexpr uint32_t MemoReferenceSize = 8;
/// Keeps every offset, and the size of a whole record image, within a signed 32-bit number.
constexpr uint64_t MaxRecordSize = 0x7F000000;

}  // namespace

// Item names are searched before aliases, so an item's own name wins over an equal alias, and of
// two equal aliases the one set first wins. A null or unknown name gives null.
CItem* CTableDesc::pclGetItem(const char* pszName) const {
    if (!pszName) return nullptr;
    for (const stItemSlot& stSlot : m_astItems)
        if (stSlot.pclItem && STR_nCmpLogiqueAnsiFast(stSlot.pclItem->pszGetName(), pszName) == 0)
            return stSlot.pclItem;
    for (const stAlias& stOther : m_astAliases)
        if (STR_nCmpLogiqueAnsiFast(stOther.sAlias.pszGet(), pszName) == 0) return stOther.pclItem;
    return nullptr;
}

// If B is an alias of A, "B" gives "A". A name that is already the item's own, or that is unknown,
// comes back as the caller's own pointer.
const char* CTableDesc::pszGetItemOriginalName(const char* pszName) const {
    const CItem* pclItem = m_astAliases.empty() ? nullptr : pclGetItem(pszName);
    return pclItem && STR_nCmpLogiqueAnsiFast(pclItem->pszGetName(), pszName) != 0 ? pclItem->pszGetName() : pszName;
}

// The name may itself be an alias, in which case the new alias leads to the same item. An unknown
// name throws.
void CTableDesc::xSetAlias(const char* pszName, const char* pszAlias) {
    CItem* pclItem = pclGetItem(pszName);
    if (!pclItem) xThrowError(family::TableDesc, 2, err::ItemUnknown, pszName, pszGetLogicalName());
    m_astAliases.push_back({pszAlias, pclItem});
}

// Prefers the first key, then the first item that is not a memo.
CItem* CTableDesc::pclGetBestParseItem() const {
    if (!m_apclKeys.empty()) return m_apclKeys.front();
    for (const stItemSlot& stSlot : m_astItems)
        if (stSlot.pclItem && !stSlot.pclItem->bMemo()) return stSlot.pclItem;
    return pclGetItem(0);
}

INAItemDescription* CTableDesc::piNAGetItem(uint32_t nItem) const {
    CItem* pclItem = pclGetItem(nItem);
    return pclItem ? pclItem->piGetNAItemDescription() : nullptr;
}

INAItemDescription* CTableDesc::piGetBestParseItemDesc() const {
    CItem* pclItem = pclGetBestParseItem();
    return pclItem ? pclItem->piGetNAItemDescription() : nullptr;
}

IItem* CTableDesc::piGetItem(uint32_t nItem) const {
    return pclGetItem(nItem);
}

IItem* CTableDesc::piGetItemByName(const char* pszName) const {
    return pclGetItem(pszName);
}

IItem* CTableDesc::piGetKey(uint32_t nKey) const {
    return pclGetKey(nKey);
}

bool CTableDesc::bType12() const {
    return std::ranges::any_of(m_astItems, [](const stItemSlot& stSlot) {
        return stSlot.pclItem && (stSlot.pclItem->bUnicode_() || stSlot.pclItem->eGetType() == eITEMTYPE::Decimal);
    });
}

bool CTableDesc::bIndexMemo() const {
    return std::ranges::any_of(m_apclKeys, &CItem::bMemo_);
}

// A full-text index names its items, so each name is looked up here; one that matches no item is
// passed over.
bool CTableDesc::bFullTextMemo() const {
    for (const CRef<CFTDesc>& pclIndex : m_apclFTDescs)
        for (uint32_t n = 0; n < pclIndex->nGetNumItems(); ++n)
            if (const CItem* pclItem = pclGetItem(pclIndex->pszGetItem(n)); pclItem && pclItem->bMemo()) return true;
    return false;
}

void CTableDesc::xAddItem(CItem* pclItem, bool bReadOnly, int) {
    __xAddItem(pclItem, bReadOnly, true);
}

// Ignores the offset that the item brings and places it directly at the end of the record, where
// xAddItem would keep a larger offset.
void CTableDesc::xAddItemWithoutGap(CItem* pclItem, bool bReadOnly) {
    __xAddItem(pclItem, bReadOnly, false);
}

void CTableDesc::xAddItemFromText(const char* pszDescription) {
    const auto pclItem = MakeRef<CItem>();
    char szMarker[stTableSettings::MaxAbbreviation + 1] = {};
    STR_nCopy(szMarker, sizeof szMarker, pszGetAbbreviation());
    pclItem->xSetDescription(pszDescription, pszGetLogicalName(), szMarker);
    // The text form gives sizes in bytes already, so the item cannot go through its own completion.
    if (pclItem->bIsKey()) pclItem->SetAscendant(true, -1);
    // Makes the item its own first component, with its own key type.
    pclItem->SetComponent(0, pclItem.get(), pclItem->wGetKeyType());
    xAddItem(pclItem.get(), true);
}

// Takes bytes at the end of the record and a slot without an item. Only the record size remembers
// how many bytes, so the stored form must carry that size.
uint32_t CTableDesc::xnAddHiddenItem(uint32_t nSize) {
    __xnReserveBytes(m_nRecordSize, nSize);
    return __xnInsertSlot(nullptr);
}

void CTableDesc::__xAddItem(CItem* pclItem, bool bReadOnly, bool bKeepGap) {
    // Holds the item for the length of the call. The lasting reference is the one that the slot
    // takes.
    const auto pclHeld = CRef<CItem>::Share(pclItem);
    pclItem->bSetReadOnly(bReadOnly);
    if (eGetType() == eDATATYPE::Query) {
        __xAppendAsItIs(pclItem);
        return;
    }

    // Must come before the bytes are reserved, since the reservation uses the item size.
    if (pclItem->bMemo() && pclItem->nGetItemSize() < MemoReferenceSize) pclItem->SetItemSize(MemoReferenceSize);
    if (!pclItem->bIsComposedKey()) {
        // With a record of 20 bytes and an item at offset 32 of 3 elements of 4 bytes, keeping the
        // gap gives offset 32 and a record of 44; without it, 20 and 32. An offset below 20
        // becomes 20, so a new item never overlaps earlier ones.
        const uint32_t nOffset = bKeepGap ? std::max(pclItem->nGetOffset(), m_nRecordSize) : m_nRecordSize;
        pclItem->SetOffset(__xnReserveBytes(nOffset, uint64_t{pclItem->nGetDimension()} * pclItem->nGetItemSize()));
    }
    // The logical index is the order of adding and is not renumbered later. After adding A,
    // composite key K and B, the ranks are A 0, B 1, K 2, while the logical indexes are A 0, K 1,
    // B 2.
    pclItem->SetLogicalIndice(nGetNumItems());
    __xnInsertSlot(pclItem);
}

/// Extends the record over a range of bytes, and returns its offset.
uint32_t CTableDesc::__xnReserveBytes(uint64_t llOffset, uint64_t llSize) {
    // The sum is made in 64 bits and checked before it is narrowed, so an oversized item throws
    // and leaves the record size as it was.
    if (llOffset + llSize > MaxRecordSize) xThrowError(family::TableDesc, 3, err::InvalidOption);
    // The range may lie inside the record, as items of a query can, and then the size stays.
    m_nRecordSize = std::max(m_nRecordSize, static_cast<uint32_t>(llOffset + llSize));
    m_pclDefaultRecord.Reset();
    return static_cast<uint32_t>(llOffset);
}

uint32_t CTableDesc::__xnInsertSlot(CItem* pclItem) {
    const bool bStored = !pclItem || !pclItem->bIsComposedKey();
    const bool bOwnLayout = eGetType() != eDATATYPE::Query;
    // A stored or hidden item goes in front of the composite keys, which move up by one. In a
    // query each item simply goes last.
    const uint32_t nRank = bStored && bOwnLayout ? m_nStoredItems : nGetNumItems();
    m_astItems.insert(m_astItems.begin() + nRank, {pclItem});
    // The slot owns this reference; the list of keys holds plain pointers that rely on it.
    if (pclItem) pclItem->AddRef();
    m_nStoredItems += bStored;
    m_pclDefaultRecord.Reset();
    // Rebuilt from the slots, because an insertion before the end can change the order of the
    // keys.
    __ListKeysAndMemos();
    if (bOwnLayout) __Renumber();
    return nRank;
}

/// Appends an item whose offset and indexes are settled, and makes the record hold its bytes and its null bit.
void CTableDesc::__xAppendAsItIs(CItem* pclItem) {
    if (pclItem && !pclItem->bIsComposedKey()) {
        __xnReserveBytes(pclItem->nGetOffset(), uint64_t{pclItem->nGetDimension()} * pclItem->nGetItemSize());
        // The null bit with index 6 needs at least 7 stored items, even if fewer have been
        // appended.
        m_nStoredItems = std::max(m_nStoredItems, pclItem->nGetNullFlagIndice() + 1);
    }
    m_astItems.push_back({pclItem});
    if (!pclItem) return;
    pclItem->AddRef();
    m_nMemos += pclItem->bMemo();
    if (pclItem->bIsKey()) m_apclKeys.push_back(pclItem);
}

void CTableDesc::__ListKeysAndMemos() {
    m_apclKeys.clear();
    m_nMemos = 0;
    for (const stItemSlot& stSlot : m_astItems) {
        if (!stSlot.pclItem) continue;
        m_nMemos += stSlot.pclItem->bMemo();
        if (stSlot.pclItem->bIsKey()) m_apclKeys.push_back(stSlot.pclItem);
    }
}

// A hidden slot counts as one sub-item, an array as its dimension. An array of 3 at rank 0, a
// hidden slot and a plain item get sub-items 0, 3 and 4.
void CTableDesc::__Renumber() {
    int32_t nKey = 0;
    int32_t nSubItem = 0;
    for (uint32_t nRank = 0; nRank < nGetNumItems(); ++nRank) {
        CItem* pclItem = pclGetItem(nRank);
        if (!pclItem) {
            ++nSubItem;
            continue;
        }
        pclItem->SetPhysicalIndice(nRank);
        pclItem->SetNullFlagIndice(static_cast<int32_t>(nRank));
        pclItem->SetKeyIndice(pclItem->bIsKey() ? nKey++ : -1);
        pclItem->SetSubItemRecordIndice(nSubItem);
        nSubItem += static_cast<int32_t>(pclItem->nGetDimension());
    }
}

// The atomic access covers the setting alone. Adding an item can move the slots, so it must not
// run alongside. A rank out of range reads as 0.
uint32_t CTableDesc::dwGetItemSetting(uint32_t nItem) const {
    return nItem < nGetNumItems() ? std::atomic_ref(m_astItems[nItem].dwSetting).load() : 0;
}

void CTableDesc::SetItemSetting(uint32_t nItem, uint32_t dwSetting) {
    if (nItem < nGetNumItems()) std::atomic_ref(m_astItems[nItem].dwSetting).store(dwSetting);
}

// Settings are matched by rank, so nothing is copied unless both descriptions have the same number
// of slots.
void CTableDesc::CopyItemSettings(const CTableDesc* pclOld) {
    if (pclOld->nGetNumItems() != nGetNumItems()) return;
    for (uint32_t nItem = 0; nItem < nGetNumItems(); ++nItem) SetItemSetting(nItem, pclOld->dwGetItemSetting(nItem));
}

CFTDesc* CTableDesc::pclGetFTDesc(uint32_t nIndex) const {
    return nIndex < nGetNumFTIndex() ? m_apclFTDescs[nIndex].get() : nullptr;
}

void CTableDesc::xAddFT(CFTDesc* pclIndex, bool) {
    // The id is the rank in the list, so it is taken before the index is appended; the first one
    // gets 0.
    pclIndex->SetId(nGetNumFTIndex());
    m_apclFTDescs.push_back(CRef<CFTDesc>::Share(pclIndex));
}

CRef<CRecordVX> CTableDesc::__xpclNewRecord() const {
    return MakeRef<CRecordVX>(m_nRecordSize, m_nStoredItems, nGetNumKeys());
}

void CTableDesc::xCreateDefaultRecord() {
    // Filled before it is stored, so a default value that throws leaves the previous record in
    // place.
    CRef<CRecordVX> pclRecord = __xpclNewRecord();
    xInitDefaultRecord(pclRecord.get());
    m_pclDefaultRecord = std::move(pclRecord);
}

void CTableDesc::xInitDefaultRecord(CRecord* pclRecord) const {
    for (const stItemSlot& stSlot : m_astItems) {
        const CItem* pclItem = stSlot.pclItem;
        if (!pclItem || pclItem->bIsComposedKey()) continue;

        if (pclItem->bNullDefaultValue()) pclRecord->vItemValueDefined(pclItem, false, -1);
        if (pclItem->bMemo()) {
            // A memo's place is filled with 0xFF bytes whether or not its default is null, and its
            // default value is not written.
            std::ranges::fill(pclRecord->xabyGetItemPlace(pclItem, -1), uint8_t{0xFF});
        } else if (!pclItem->bNullDefaultValue()) {
            for (uint32_t n = 0; n < pclItem->nGetDimension(); ++n)
                if (const CAny* pValue = pclItem->pclDefaultValue(n); pValue && !pValue->bIsEmpty())
                    pclRecord->vxSetItemValue(pclItem, pValue, static_cast<int32_t>(n), -1);
        }
    }
}

void CTableDesc::SetDefaultRecord(CRecordVX* pclRecord) {
    m_pclDefaultRecord = CRef<CRecordVX>::Share(pclRecord);
    // A null clears the held record but leaves the items' own default values alone.
    if (!pclRecord) return;
    // Brings the items in line with the record, so a default record rebuilt later from the items
    // can start from the same values.
    for (const stItemSlot& stSlot : m_astItems)
        if (stSlot.pclItem && !stSlot.pclItem->bIsComposedKey()) stSlot.pclItem->xSetDefaultValue(pclRecord, this);
}
