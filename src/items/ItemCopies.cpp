/*
 * Copies, moves, clones and empties item descriptions. The variants share a common step that
 * copies plain members but clears the item pointers of the components, so callers that need those
 * bind them again, to the clone itself, to items of a given table or to copies made for another
 * context. Links, source names and the read-only flag are also left to the caller. Emptying an
 * item uses the same step with a blank item as source. Copies for another context go through a map
 * from originals to copies.
 */
#include "analysis/TableDesc.h"
#include "items/Item.h"
#include "items/Link.h"
#include "storage/CopyContext.h"
#include "values/Any.h"
#include "values/Decimal.h"

// Everything but the read-only flag, the source names, the collator and what points to other objects: the components
// come without their items.
void CItem::__xCopyOwnMembers(const CItem& clSource) {
    m_eStorageType = clSource.m_eStorageType;
    m_eCategory = clSource.m_eCategory;
    m_wKLType = clSource.m_wKLType;
    xSetGUID(clSource.m_szGUID);
    m_sName = clSource.m_sName;
    m_sSearchName = clSource.m_sSearchName;
    m_sExtendedInfo = clSource.m_sExtendedInfo;
    m_sDBType = clSource.m_sDBType;
    m_sXBaseIndexPath = clSource.m_sXBaseIndexPath;
    m_sXBaseKeyExpression = clSource.m_sXBaseKeyExpression;
    m_nDimension = clSource.m_nDimension;
    m_nItemSize = clSource.m_nItemSize;
    SetKeySize(clSource.nGetStoredKeySize());
    m_nOffset = clSource.m_nOffset;
    m_nOffset55 = clSource.m_nOffset55;
    m_nLogicalIndice = clSource.m_nLogicalIndice;
    m_nPhysicalIndice = clSource.m_nPhysicalIndice;
    m_nSubItemIndice = clSource.m_nSubItemIndice;
    m_nNullFlagIndice = clSource.m_nNullFlagIndice;
    m_nKeyIndice = clSource.m_nKeyIndice;
    m_nIndiceInSource = clSource.m_nIndiceInSource;
    m_bXBaseNumeric = clSource.m_bXBaseNumeric;
    m_bNullDefaultValue = clSource.m_bNullDefaultValue;
    m_tabThumbnails = clSource.m_tabThumbnails;
    // Passing false leaves the links out; callers that want them use __xShareLinks.
    clSource.xCopyUninitializedMembers(this, false);

    m_tabComponentNames = clSource.m_tabComponentNames;
    m_tabComponents = clSource.m_tabComponents;
    // The copied pointers still lead to the items of the source. They are cleared so that a caller
    // that forgets to bind them finds null and not a foreign item.
    for (stCOMPONENT& stComponent : m_tabComponents) stComponent.pclItem = nullptr;

    // Default values are owned through unique pointers, so the array is sized first and then
    // filled through the setter.
    m_tabDefaultValues.resize(clSource.m_tabDefaultValues.size());
    for (uint32_t i = 0; i < m_tabDefaultValues.size(); ++i)
        xSetDefaultValue(clSource.pclDefaultValue(i), static_cast<int32_t>(i));
}

// Both items refer to the same link objects afterwards; the links are not duplicated.
void CItem::__xShareLinks(const CItem& clSource) {
    m_tabForeignLinks = clSource.m_tabForeignLinks;
    m_pclPrimaryLink = clSource.m_pclPrimaryLink;
}

void CItem::__Term() {
    __DeleteTabDefaultValue();
    // A blank item as source resets the plain members to their defaults. What that step does not
    // touch is cleared by the lines below.
    __xCopyOwnMembers(CItem());
    m_bReadOnly = false;
    xResetSource();
    DeleteLink();
    SetLinkedComposedKey(nullptr);
    FreeCollator();
}

// Writes into pclTarget, not into this item. The key type and flags come over whole, including
// those that say that the item is a key.
void CItem::xCopyUninitializedMembers(CItem* pclTarget, bool bLinks) const {
    pclTarget->m_wKeyType = m_wKeyType;
    pclTarget->SetFlags(m_wFlags, m_dwFlags);
    pclTarget->m_sCaption = m_sCaption;
    pclTarget->m_sLocale = m_sLocale;
    pclTarget->m_sDescribedLocale = m_sDescribedLocale;
    pclTarget->m_nIntegerPart = m_nIntegerPart;
    pclTarget->m_nDecimalPart = m_nDecimalPart;
    if (bLinks) pclTarget->__xShareLinks(*this);
}

void CItem::xTransferDescription(CItem* pclOther) {
    // Without this test an item transferred to itself would be emptied by the last line.
    if (pclOther == this) return;
    // The copy overwrites the GUID, so the item's own is put aside first and restored afterwards.
    const COptionalText sOwnGUID(m_szGUID);
    __xCopyOwnMembers(*pclOther);
    xSetGUID(sOwnGUID.pszGet());
    SetLinkedComposedKey(pclOther->pclGetLinkedComposedKey());
    FreeCollator();
    // The collator is taken over, not shared: the exchange leaves null in the other item, so its
    // __Term cannot free what this item now holds. The former collator had to be freed just
    // before.
    m_piCollator = pclOther->m_piCollator.exchange(nullptr);
    m_bReadOnly = false;
    m_pclPrimaryLink.Reset();
    xResetSource();
    pclOther->__Term();
}

// Keeps what describes the stored data and drops keys and links. The item is emptied first, so
// members not mentioned below keep their defaults, and pclSource must be another item, because it
// is read after that.
void CItem::xCopyPhysicalDescription(const CItem* pclSource) {
    __Term();
    // The visible type of a 4-byte record number would give the 2-byte one.
    if (pclSource->m_eStorageType == eVXTYPES::RecNum4)
        SetAnalysisType(eVXTYPES::RecNum4);
    else
        xSetType(pclSource->eGetItemType());
    xSetName(pclSource->m_sName.pszGet());
    xSetSource(pclSource->pszGetSourceName(), pclSource->pszGetNameInSource());
    xSetDimension(pclSource->m_nDimension);
    // The single component carries a key type of 0, in line with an item that is no longer a key.
    m_tabComponents.assign(1, {0, 0, this});
    m_nItemSize = pclSource->m_nItemSize;
    if (m_eStorageType == eVXTYPES::Decimal) SetKeySize(decimal::KeySize);
    m_sCaption = pclSource->m_sCaption;
    for (uint32_t i = 0; i < m_nDimension; ++i)
        xSetDefaultValue(pclSource->pclDefaultValue(i), static_cast<int32_t>(i));

    m_nOffset = pclSource->m_nOffset;
    m_nPhysicalIndice = pclSource->m_nPhysicalIndice;
    m_nLogicalIndice = pclSource->m_nLogicalIndice;
    SetThumbnail(pclSource->bThumbnail());
    m_tabThumbnails = pclSource->m_tabThumbnails;
    m_sLocale = pclSource->m_sLocale;
    SetIntegerPart(pclSource->m_nIntegerPart);
    SetDecimalPart(pclSource->m_nDecimalPart);
}

// The clone belongs to the caller. Until release() a unique pointer holds it, so an exception on
// the way destroys it.
CItem* CItem::xpclGetClone(const CTableDesc* pclTable, uint32_t dwOptions, bool bKeepReadOnly) const {
    auto pclClone = std::make_unique<CItem>();
    pclClone->__xCopyOwnMembers(*this);
    // The option forces the flag; otherwise it is kept only if the caller asks for it and this
    // item has it.
    pclClone->m_bReadOnly = (bKeepReadOnly && m_bReadOnly) || (dwOptions & itemclone::ReadOnly);
    pclClone->SetLinkedComposedKey(pclGetLinkedComposedKey());
    if (dwOptions & itemclone::NoKey) {
        // Key kinds and orders go, while other bits of the key type stay. The rank of -1 goes with
        // the absence of a key.
        pclClone->m_wKeyType &= ~(keyword::AnyKey | keyword::AnyOrder);
        pclClone->m_nKeyIndice = -1;
    }
    if (!(dwOptions & itemclone::NoLinks)) pclClone->__xShareLinks(*this);
    if (dwOptions & itemclone::KeepSource) pclClone->xSetSource(pszGetSourceName(), pszGetNameInSource());

    if (pclClone->bIsComposedKey()) {
        pclClone->m_tabComponentNames.resize(nGetNumComponents());
        for (uint32_t i = 0; i < nGetNumComponents(); ++i) {
            const char* pszName = pszGetComponent(static_cast<int32_t>(i));
            // Names are read through pszGetComponent, so they are filled in even when the source
            // knows its components by pointer. Without a table the pointers of the clone stay null
            // until they are bound.
            pclClone->m_tabComponentNames[i] = pszName;
            if (pclTable && pszName) pclClone->m_tabComponents[i].pclItem = pclTable->pclGetItem(pszName);
        }
    } else if (__bDescribedAsSimple() || bIsComposedKey()) {
        // The other case is a composite key that is not completed yet, and keeps its components as described.
        pclClone->m_tabComponents.resize(1, {m_wKeyType, 0, nullptr});
        // The component must point to the clone and not to the source. The value given to resize
        // serves only when the array was empty; an existing component keeps its key type.
        pclClone->m_tabComponents[0].pclItem = pclClone.get();
    }
    return pclClone.release();
}

void CItem::vxCopyContext(CContext* pclContext, const CItem* pclSource, CHashTableBounce* pclMap,
                          ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before anything else is copied: a simple item is its own component, and the calls
    // to xpclCopyOf below have to meet this copy in the map.
    xRegisterCopy(pclMap, pclSource, this);
    __xCopyOwnMembers(*pclSource);
    __xShareLinks(*pclSource);
    m_bReadOnly = pclSource->m_bReadOnly;
    m_sSourceName = pclSource->m_sSourceName;
    m_sNameInSource = pclSource->m_sNameInSource;
    // __xCopyOwnMembers left these pointers null. They now receive the copies that belong to the
    // new context.
    for (uint32_t i = 0; i < nGetNumComponents(); ++i)
        m_tabComponents[i].pclItem = xpclCopyOf(pclSource->pclGetComponent(i), pclContext, pclMap, piInfo, dwOptions);
    SetLinkedComposedKey(xpclCopyOf(pclSource->pclGetLinkedComposedKey(), pclContext, pclMap, piInfo, dwOptions));
}

CItem* CItem::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                               uint32_t dwOptions) const {
    auto pclCopy = std::make_unique<CItem>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// Target and source keep the same ranks, and a null copy leaves a null entry. With bAddRef each
// copy in the array gains a reference, which the holder of the array has to give back.
void CItem::xCopyArrayCItem(CContext* pclContext, CTSimpleArray<CItem*>* ptabTarget,
                            const CTSimpleArray<CItem*>* ptabSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                            uint32_t dwOptions, bool bAddRef) {
    ptabTarget->xSetNumItems(ptabSource->nGetNumItems(), true);
    for (uint32_t i = 0; i < ptabSource->nGetNumItems(); ++i) {
        CItem* pclCopy = xpclCopyOf((*ptabSource)[i], pclContext, pclMap, piInfo, dwOptions);
        if (pclCopy && bAddRef) pclCopy->AddRef();
        (*ptabTarget)[i] = pclCopy;
    }
}
