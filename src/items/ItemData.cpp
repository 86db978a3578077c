// The life of an item value: its references, its settings, its copy for another context and its serialised state.

#include "items/ItemData.h"

#include "access/DataAccess.h"
#include "base/RZBuffer.h"
#include "client/Handles.h"
#include "clientcache/CachePage.h"
#include "context/Context.h"
#include "host/ExpEvaluable.h"
#include "items/LastItem.h"
#include "items/ObjectTags.h"
#include "storage/CopyContext.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// The option of the serialised form that adds the position.
constexpr uint32_t dwWithPosition = 0x8;

// Null values keep their place as null. The others are duplicated and registered, so that a later
// lookup of the original value leads to its copy.
void xCopyArrayCAny(std::vector<std::unique_ptr<CAny>>& tabTarget, const std::vector<std::unique_ptr<CAny>>& tabSource,
                    CHashTableBounce* pclMap) {
    tabTarget.resize(tabSource.size());
    for (size_t i = 0; i < tabSource.size(); ++i) {
        if (!tabSource[i]) continue;
        tabTarget[i] = std::make_unique<CAny>(*tabSource[i]);
        xRegisterCopy(pclMap, tabSource[i].get(), tabTarget[i].get());
    }
}

}  // namespace

CItemData::CItemData() = default;

CItemData::CItemData(CDataAccess* pclAccess, CItem* pclItem)
    : m_pclAccess(pclAccess), m_pclFinalAccess(pclAccess), m_pclItem(CRef<CItem>::Share(pclItem)) {
    __xInitStatusObject();
}

CItemData::~CItemData() {
    __Free();
}

// Needs m_pclAccess, so the default constructor does not call it and vxCopyContext does so once
// the access is known.
void CItemData::__xInitStatusObject() {
    m_pclAccess->pclGetTableManager()->xConnectToUserStatus(this);
}

void CItemData::__TermStatusObject() {
    // Nothing to undo when the value was never connected or has already been disconnected.
    if (!m_pclManagment) return;
    m_pclAccess->pclGetTableManager()->UnconnectItemManagment(m_pclAccess->pszGetName(), pszGetName_(), m_pclManagment);
    m_pclManagment = nullptr;
}

void CItemData::__Free() {
    // The last dwRelease and the destructor both come here, and the exchange lets the second call
    // return at once.
    if (std::exchange(m_bFreed, true)) return;
    m_pclHandle.reset();
    m_tabValues.clear();
    // Disconnecting uses the name of the access and that of the item, so it must come before both
    // are given up.
    __TermStatusObject();
    m_pclLastItem.Reset();
    m_pclItem.Reset();
    m_piCalculated.Reset();
    m_pclAccess = m_pclFinalAccess = nullptr;
}

// Two counts govern the object. The last internal reference frees the content, but the memory
// stays while external ones remain. With 1 internal and 2 external references, this call empties
// the object, the first nExternalRelease returns 1 and the second deletes it. A call at 0 returns
// 0 without wrapping the unsigned count.
uint32_t CItemData::dwRelease() {
    if (m_dwReferences == 0) return 0;
    if (--m_dwReferences > 0) return m_dwReferences;
    __Free();
    if (m_nExternalReferences == 0) delete this;
    return 0;
}

int32_t CItemData::nExternalRelease() {
    if (m_nExternalReferences == 0) return 0;
    if (--m_nExternalReferences > 0) return m_nExternalReferences;
    // The content is left alone here: if internal references remain, the object goes on working
    // and dwRelease deletes it later.
    if (m_dwReferences == 0) delete this;
    return 0;
}

uint32_t CItemData::dwGetReference() {
    // The handle is made at the first request and reused, so repeated calls give the same number
    // until the content is freed.
    if (!m_pclHandle) m_pclHandle = std::make_unique<CHandle>(handle::ItemData, nullptr, this);
    return m_pclHandle->dwGet();
}

IVXItemDescription* CItemData::piGetItemDescription() {
    // Without internal references the item may already have been given up, and m_pclItem would
    // then be null.
    if (m_dwReferences == 0) return nullptr;
    m_pclItem->ExternalAddRef();
    return pclGetItem();
}

IDataAccess* CItemData::piGetDataAccess() const {
    return m_pclAccess;
}

ICollator* CItemData::xpiGetCollator() {
    return m_pclItem->xpiGetCollator();
}

void CItemData::SetCalculateItem(IExpEvaluable* piExpression) {
    m_piCalculated = CRef<IExpEvaluable>::Share(piExpression);
}

void CItemData::__RefreshCachePage() {
    // A page that does not exist yet is not created for this.
    if (m_pclLastItem && m_pclLastItem->bHasCachePage()) m_pclLastItem->xpclGetCachePage(false)->UpdateInfoCache();
}

// Returns the former value, as its two neighbours do. They need a connected value, since
// m_pclManagment is used without a test. The page is refreshed after the change so that it works
// with the new setting.
uint32_t CItemData::dwSetCachePageMinManagment(uint32_t dwValue) {
    const uint32_t dwFormer = m_pclManagment->dwSetCachePageMinManagment(dwValue);
    __RefreshCachePage();
    return dwFormer;
}

uint32_t CItemData::dwSetCachePageMaxManagment(uint32_t dwValue) {
    const uint32_t dwFormer = m_pclManagment->dwSetCachePageMaxManagment(dwValue);
    __RefreshCachePage();
    return dwFormer;
}

uint32_t CItemData::dwSetCachePageSizeManagment(uint32_t dwValue) {
    const uint32_t dwFormer = m_pclManagment->dwSetCachePageSizeManagment(dwValue);
    __RefreshCachePage();
    return dwFormer;
}

void CItemData::vxCopyContext(CContext* pclContext, CItemData* pclSource, CHashTableBounce* pclMap,
                              ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered first, so that objects copied below which refer back to this value can be led to
    // the copy.
    xRegisterCopy(pclMap, pclSource, this);
    m_bParsingStarted = pclSource->m_bParsingStarted;
    m_bKeepFilterFirst = pclSource->m_bKeepFilterFirst;
    m_bKeepFilterSecond = pclSource->m_bKeepFilterSecond;
    m_bReadOnly = pclSource->m_bReadOnly;
    m_bVisible = pclSource->m_bVisible;
    // The copy of a freed value is itself marked as freed, and its own __Free then does nothing.
    m_bFreed = pclSource->m_bFreed;
    m_bAvailable = pclSource->m_bAvailable;
    // The item is shared with the source, not copied, while the values below are duplicated.
    m_pclItem = pclSource->m_pclItem;
    xCopyArrayCAny(m_tabValues, pclSource->m_tabValues, pclMap);

    m_pclAccess = xpclCopyOf(pclSource->m_pclAccess, pclContext, pclMap, piInfo, dwOptions);
    m_pclFinalAccess = xpclCopyOf(pclSource->m_pclFinalAccess, pclContext, pclMap, piInfo, dwOptions);
    m_pclLastItem =
        CRef<CLastItem>::Share(xpclCopyOf(pclSource->pclGetLastItem(), pclContext, pclMap, piInfo, dwOptions));
    if (pclSource->m_piCalculated)
        SetCalculateItem(pclSource->m_piCalculated->vxpiCopyContext(pclMap, piInfo, dwOptions));
    // Connection comes last, once the access and the item are in place. A source that had been
    // freed has no access, and its copy stays unconnected.
    if (m_pclAccess) __xInitStatusObject();
}

CItemData* CItemData::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                       uint32_t dwOptions) {
    auto* pclCopy = new CItemData;
    // If the copy throws halfway, the guard disposes of the unfinished object; after a normal
    // return it does nothing.
    const ScopeFail clDiscard([&] { pclCopy->_DiscardCopy(); });
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy;
}

void CItemData::_DiscardCopy() {
    // An object that has gained internal references meanwhile is left to its holders, and
    // dwRelease ends its life.
    if (m_dwReferences == 0) delete this;
}

void CItemData::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    // The last item is patched only when xbBeginPatch returns true for this value.
    if (xbBeginPatch(pclMap, this, bRegistered) && m_pclLastItem)
        m_pclLastItem->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

// Looks up an existing copy and never makes one. The output is written in both cases and is null
// when there is none.
bool CItemData::bGetInterfaceHashReference(IItemData** ppiCopy, CHashTableBounce* pclMap, uint32_t) {
    *ppiCopy = pclFindCopy(pclMap, this);
    return *ppiCopy != nullptr;
}

void CItemData::xCopyArrayIItemData(CTSimpleArray<IItemData*>* ptabTarget, const CTSimpleArray<IItemData*>* ptabSource,
                                    CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions,
                                    bool bAddRef) {
    for (IItemData* piSource : *ptabSource) {
        // No context is passed on here, unlike in the copy of item arrays.
        CItemData* pclCopy = xpclCopyOf(static_cast<CItemData*>(piSource), nullptr, pclMap, piInfo, dwOptions);
        ptabTarget->xAdd(pclCopy);
        if (pclCopy && bAddRef) pclCopy->AddRef();
    }
}

// Writes the tag, the options, four flags as 32-bit numbers and, if the position is asked for, the
// state of the last item. A single zero byte replaces that state when there is no last item. The
// order must match bDeserialize.
bool CItemData::bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const {
    *pclBuffer << objecttag::ItemData << dwOptions;
    for (const bool bFlag : {m_bParsingStarted, m_bKeepFilterFirst, m_bReadOnly, m_bVisible})
        *pclBuffer << uint32_t{bFlag};
    if (!(dwOptions & dwWithPosition)) return true;
    if (m_pclLastItem) return m_pclLastItem->bSerialize(pclBuffer, dwOptions);
    *pclBuffer << uint8_t{0};
    return true;
}

// The tag is not read here, so the caller must have taken it from the buffer. The options come
// from the buffer too, and the parameter is ignored, because they tell what was written.
bool CItemData::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    uint32_t dwOptions = 0;
    *pclBuffer >> dwOptions;
    for (bool* pbFlag : {&m_bParsingStarted, &m_bKeepFilterFirst, &m_bReadOnly, &m_bVisible}) {
        uint32_t dwFlag = 0;
        *pclBuffer >> dwFlag;
        *pbFlag = dwFlag != 0;
    }
    if (!(dwOptions & dwWithPosition)) return true;
    uint8_t byTag = 0;
    *pclBuffer >> byTag;
    // A zero tag means that no position was stored, which is a success. Any other tag needs a last
    // item that already exists and reads the rest; without one the result is false and the
    // remaining bytes stay unread.
    return byTag == 0 || (m_pclLastItem && m_pclLastItem->bDeserialize(pclBuffer, dwOptions));
}
