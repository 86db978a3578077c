/*
 * Copies the settings of an item and manages the links of a key item, whose integrity checks can
 * be switched one by one or all together. A copy into another context starts in vxpclCopyContext,
 * which creates the object and has vxCopyContext fill it; that registers the copy and ends in the
 * virtual CopyStatus, where each kind of setting takes over its own fields. The link set exists
 * only after xInit on a key or a copy from an object that has one, and the link methods treat its
 * absence as an item without links.
 */
#include "items/StatusItem.h"

#include <cstring>

#include "access/StatusTable.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"

namespace {

// T is the static type of the caller's `this`, so each class needs its own vxpclCopyContext; an
// inherited one would create an object of the base class. The unique_ptr destroys the copy if
// filling it throws, and the caller receives a bare pointer that it owns.
template <class T>
T* xpclNewCopy(T* pclSource, CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
               uint32_t dwOptions) {
    auto pclCopy = std::make_unique<T>();
    pclCopy->vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// A null link takes the sharing branch whatever bShare says, so that no private copy is made from
// null. A check switched in a shared link is seen by its other holders.
CRef<CLink> xpclHold(CLink* pclLink, bool bShare) {
    return bShare || !pclLink ? CRef<CLink>::Share(pclLink) : MakeRef<CLink>(pclLink, CLink::eCOPYTYPE::Private);
}

bool bChecked(const CLink* pclLink, eSTATUS eStatus) {
    return pclLink->bGet(static_cast<int32_t>(eStatus));
}

}  // namespace

void CManagment::vxCopyContext(CContext*, CManagment* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                               uint32_t) {
    // The derived fields come through the virtual CopyStatus below. Its overrides do not copy
    // m_nValue, so that is done here for all of them.
    xRegisterCopy(pclMap, pclSource, this);
    m_nValue = pclSource->m_nValue;
    CopyStatus(pclSource);
}

void CManagmentMemo::CopyStatus(const CManagment* pclOther) {
    // The cast is not checked at run time, here and in the overrides that follow.
    m_eMemo = static_cast<const CManagmentMemo*>(pclOther)->m_eMemo;
}

void CManagmentSpace::CopyStatus(const CManagment* pclOther) {
    m_eSpace = static_cast<const CManagmentSpace*>(pclOther)->m_eSpace;
}

void CManagmentCachePage::CopyStatus(const CManagment* pclOther) {
    const auto& clOther = *static_cast<const CManagmentCachePage*>(pclOther);
    m_dwMin = clOther.m_dwMin;
    m_dwMax = clOther.m_dwMax;
    m_dwSize = clOther.m_dwSize;
}

// The constructor and destructor are defined here because they may have to destroy the references
// in stLinks, which needs the full CLink; the header only declares it.
CManagmentLink::CManagmentLink() = default;

CManagmentLink::~CManagmentLink() = default;

// An item that is no key leaves the set as it was, which is why xReinit calls Term first. A key
// without links still gets an empty set, and only with a set do AddLink and SetPrimaryLink have an
// effect.
void CManagmentLink::xInit(CItemData* pclItemData, bool bShare) {
    const CItem& clItem = *pclItemData->pclGetItem();
    if (!clItem.bIsKey()) return;
    auto pstLinks = std::make_unique<stLinks>();
    pstLinks->pclPrimary = xpclHold(clItem.pclGetPrimaryLink(), bShare);
    for (uint32_t i = 0; i < clItem.nGetNumForeignLink(); ++i)
        pstLinks->tabForeign.push_back(xpclHold(clItem.pclGetForeignLink(i), bShare));
    // Stored last, so that an exception while the links are gathered leaves the former set in
    // place.
    m_pstLinks = std::move(pstLinks);
}

void CManagmentLink::Term() {
    m_pstLinks.reset();
}

// The result is true when at least one check was on. The |= calls bSet for each link, where ||
// would stop switching after the first true. With former states on, off and off it returns true,
// and all three links now have bCheck.
bool CManagmentLink::bSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck) {
    if (!m_pstLinks) return false;
    bool bFormer = false;
    for (const CRef<CLink>& pclLink : m_pstLinks->tabForeign)
        bFormer |= pclLink->bSet(static_cast<int32_t>(eStatus), bCheck);
    if (m_pstLinks->pclPrimary) bFormer |= m_pstLinks->pclPrimary->bSet(static_cast<int32_t>(eStatus), bCheck);
    return bFormer;
}

// Foreign links are searched first, so one of them wins over a primary link of the same name. It
// throws instead of returning null, so xbSetIntegrityCheck uses the result untested.
CLink* CManagmentLink::__xpclGetLink(const char* pszLink) const {
    if (m_pstLinks) {
        const COptionalText sName = COptionalText::s_clSearchForm(pszLink);
        const auto bNamed = [&](const CRef<CLink>& pclLink) {
            return pclLink && std::strcmp(pclLink->pzGetNAME(), sName.pszGetOrEmpty()) == 0;
        };
        for (const CRef<CLink>& pclLink : m_pstLinks->tabForeign)
            if (bNamed(pclLink)) return pclLink.get();
        if (bNamed(m_pstLinks->pclPrimary)) return m_pstLinks->pclPrimary.get();
    }
    // Reached for an unknown name and for an item without a set. The error carries the name as the
    // caller wrote it, not its search form.
    xThrowError(family::ItemStatus, 1, err::LinkUnknown, pszLink);
}

bool CManagmentLink::xbSetIntegrityCheck(const char* pszLink, eSTATUS eStatus, bool bCheck) {
    return __xpclGetLink(pszLink)->bSet(static_cast<int32_t>(eStatus), bCheck);
}

CLink* CManagmentLink::pclGetPrimaryLink(eSTATUS eStatus) const {
    // The set is tested first because bPrimaryLinkActive is also true without one. A set with no
    // primary link passes both tests and gives null from get().
    return m_pstLinks && bPrimaryLinkActive(eStatus) ? m_pstLinks->pclPrimary.get() : nullptr;
}

CLink* CManagmentLink::pclGetForeignLink(uint32_t n, eSTATUS eStatus) const {
    // The range test must come first: bForeignLinkActive answers true for an n past the end, which
    // would then index outside the vector.
    return n < nGetNumForeignLink() && bForeignLinkActive(n, eStatus) ? m_pstLinks->tabForeign[n].get() : nullptr;
}

bool CManagmentLink::bPrimaryLinkActive(eSTATUS eStatus) const {
    return !m_pstLinks || !m_pstLinks->pclPrimary || bChecked(m_pstLinks->pclPrimary.get(), eStatus);
}

bool CManagmentLink::bForeignLinkActive(uint32_t n, eSTATUS eStatus) const {
    return n >= nGetNumForeignLink() || bChecked(m_pstLinks->tabForeign[n].get(), eStatus);
}

// Looks at foreign links only. With two of them, the first with both rules off and the second with
// UpdateRule on, the answer is true; without links it is false.
bool CManagmentLink::bLinkedRecord() const {
    for (uint32_t i = 0; i < nGetNumForeignLink(); ++i)
        if (bForeignLinkActive(i, eSTATUS::DeleteRule) || bForeignLinkActive(i, eSTATUS::UpdateRule)) return true;
    return false;
}

// Replaces whatever primary link is held, unlike AddLink, which keeps an existing one.
void CManagmentLink::SetPrimaryLink(CLink* pclLink) {
    if (m_pstLinks) m_pstLinks->pclPrimary = CRef<CLink>::Share(pclLink);
}

void CManagmentLink::SetForeignLink(CLink* pclLink) {
    if (!m_pstLinks) return;
    // Replacing in place keeps the order, so the indexes used with pclGetForeignLink stay the
    // same.
    for (CRef<CLink>& pclHeld : m_pstLinks->tabForeign)
        if (std::strcmp(pclHeld->pzGetNAME(), pclLink->pzGetNAME()) == 0) pclHeld = CRef<CLink>::Share(pclLink);
}

void CManagmentLink::AddLink(CLink* pclLink, bool bPrimary) {
    if (!m_pstLinks) return;
    // A primary link already held is kept even if its name differs, and the new one is not put
    // among the foreign links instead.
    if (bPrimary) {
        if (!m_pstLinks->pclPrimary) m_pstLinks->pclPrimary = CRef<CLink>::Share(pclLink);
        return;
    }
    for (const CRef<CLink>& pclHeld : m_pstLinks->tabForeign)
        if (std::strcmp(pclHeld->pzGetNAME(), pclLink->pzGetNAME()) == 0) return;
    m_pstLinks->tabForeign.push_back(CRef<CLink>::Share(pclLink));
}

void CManagmentLink::CopyStatus(const CManagment* pclOther) {
    const stLinks* pstOther = static_cast<const CManagmentLink*>(pclOther)->m_pstLinks.get();
    // Copies the references, not the links. If either side has no set, nothing changes: a non-key
    // gains no links, and a key does not lose its own.
    if (m_pstLinks && pstOther) *m_pstLinks = *pstOther;
}

void CManagmentLink::vxCopyContext(CContext* pclContext, CManagment* pclSource, CHashTableBounce* pclMap,
                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The set must exist before the base method runs, since CopyStatus copies only between two
    // existing sets and a new object has none. With two foreign links and a primary one in the
    // source, the empty set made here ends with three references to the same links.
    m_pstLinks = static_cast<CManagmentLink*>(pclSource)->m_pstLinks ? std::make_unique<stLinks>() : nullptr;
    CManagment::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
}

uint32_t CItemManagment::dwRelease() {
    // Comparing with 1 avoids wrapping below 0 and means that an object never referenced is
    // destroyed by its first release. From 2, the calls return 1 and then 0, and the object is
    // gone after the second.
    if (m_dwReferences > 1) return --m_dwReferences;
    delete this;
    return 0;
}

// The reference count is left out: it belongs to the holders of this object, not to its settings.
void CItemManagment::CopyStatus(const CItemManagment* pclOther) {
    m_clLinks.CopyStatus(&pclOther->m_clLinks);
    m_clDuplicates.CopyStatus(&pclOther->m_clDuplicates);
    m_clMemo.CopyStatus(&pclOther->m_clMemo);
    m_clSpace.CopyStatus(&pclOther->m_clSpace);
    m_clCache.CopyStatus(&pclOther->m_clCache);
}

void CItemManagment::vxCopyContext(CContext* pclContext, CItemManagment* pclSource, CHashTableBounce* pclMap,
                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The whole is registered here, and each of the five parts registers itself again under its
    // own address.
    xRegisterCopy(pclMap, pclSource, this);
    m_clLinks.vxCopyContext(pclContext, &pclSource->m_clLinks, pclMap, piInfo, dwOptions);
    m_clDuplicates.vxCopyContext(pclContext, &pclSource->m_clDuplicates, pclMap, piInfo, dwOptions);
    m_clMemo.vxCopyContext(pclContext, &pclSource->m_clMemo, pclMap, piInfo, dwOptions);
    m_clSpace.vxCopyContext(pclContext, &pclSource->m_clSpace, pclMap, piInfo, dwOptions);
    m_clCache.vxCopyContext(pclContext, &pclSource->m_clCache, pclMap, piInfo, dwOptions);
}

void CStatusItem::vxCopyContext(CContext* pclContext, CStatusItem* pclSource, CHashTableBounce* pclMap,
                                ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    // The copy was built by the default constructor, so its name comes only from here.
    m_sItemName = pclSource->m_sItemName;
    m_clManagment.vxCopyContext(pclContext, &pclSource->m_clManagment, pclMap, piInfo, dwOptions);
}

CManagment* CManagment::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                         uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CManagmentMemo* CManagmentMemo::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CManagmentSpace* CManagmentSpace::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CManagmentCachePage* CManagmentCachePage::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                           ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CManagmentLink* CManagmentLink::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CItemManagment* CItemManagment::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CStatusItem* CStatusItem::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                           uint32_t dwOptions) {
    return xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}
