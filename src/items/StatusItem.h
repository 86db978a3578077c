// The settings that commands change for one item of one file. They belong to one context, and have no lock.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/OptionalText.h"
#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "storage/Options.h"

class CContext;
class CHashTableBounce;
class CItemData;
class CLink;
class ICopyContextInfo;
enum class eSTATUS : int32_t;
enum class eVSPACEMANAGMENT : int32_t;

/// One setting: as it is, the check of duplicates. In CopyStatus and vxCopyContext the other is of this object's class.
class CManagment : public CRZUnknown {
public:
    virtual void CopyStatus(const CManagment* pclOther) { m_nValue = pclOther->m_nValue; }
    virtual void vxCopyContext(CContext* pclContext, CManagment* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CManagment* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                         uint32_t dwOptions);

    int32_t m_nValue = 1;
};

class CManagmentMemo final : public CManagment {
public:
    void CopyStatus(const CManagment* pclOther) override;
    CManagmentMemo* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                     uint32_t dwOptions) override;

    _eVMEMO m_eMemo = _eVMEMO::Automatic;
};

class CManagmentSpace final : public CManagment {
public:
    void CopyStatus(const CManagment* pclOther) override;
    CManagmentSpace* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                      uint32_t dwOptions) override;

    eVSPACEMANAGMENT m_eSpace{};
};

class CManagmentCachePage final : public CManagment {
public:
    void CopyStatus(const CManagment* pclOther) override;
    CManagmentCachePage* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                          uint32_t dwOptions) override;

    uint32_t m_dwMin = 0;
    uint32_t m_dwMax = 0;
    uint32_t m_dwSize = 0;
};

/// The links of a key item, each with a reference. The integrity checks are switched in the links themselves.
class CManagmentLink final : public CManagment {
public:
    CManagmentLink();
    ~CManagmentLink() override;

    /// With `bShare` it holds the description's own links, and otherwise copies of them.
    void xInit(CItemData* pclItemData, bool bShare);
    void xReinit(CItemData* pclItemData, bool bShare) {
        Term();
        xInit(pclItemData, bShare);
    }
    void Term();

    /// Both tell whether the check was on. The second throws for an unknown link.
    bool bSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck);
    bool xbSetIntegrityCheck(const char* pszLink, eSTATUS eStatus, bool bCheck);

    /// Null when there is no such link, or its check of that kind is off.
    CLink* pclGetPrimaryLink(eSTATUS eStatus) const;
    CLink* pclGetForeignLink(uint32_t n, eSTATUS eStatus) const;
    /// True also when there is no such link.
    bool bPrimaryLinkActive(eSTATUS eStatus) const;
    bool bForeignLinkActive(uint32_t n, eSTATUS eStatus) const;
    uint32_t nGetNumForeignLink() const {
        return m_pstLinks ? static_cast<uint32_t>(m_pstLinks->tabForeign.size()) : 0;
    }
    /// Whether a change of the item may reach the records of another file.
    bool bLinkedRecord() const;

    void SetPrimaryLink(CLink* pclLink);
    /// Replaces the links of the same name, and adds none.
    void SetForeignLink(CLink* pclLink);
    /// Holds the link too, unless it holds one of that name: as the primary link when `bPrimary` and it has none.
    void AddLink(CLink* pclLink, bool bPrimary);

    /// Shares the other's links.
    void CopyStatus(const CManagment* pclOther) override;
    void vxCopyContext(CContext* pclContext, CManagment* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions) override;
    CManagmentLink* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                     uint32_t dwOptions) override;

private:
    struct stLinks {
        std::vector<CRef<CLink>> tabForeign;
        CRef<CLink> pclPrimary;
    };

    CLink* __xpclGetLink(const char* pszLink) const;

    std::unique_ptr<stLinks> m_pstLinks;  ///< Only a key has them.
};

/// All the settings of one item. The count starts at 0. Every setter returns the former value.
class CItemManagment {
public:
    void dwAddRef() { ++m_dwReferences; }
    uint32_t dwGetRef() const { return m_dwReferences; }
    /// Destroys the object at 0, so it is not for the one inside a CStatusItem.
    virtual uint32_t dwRelease();
    virtual ~CItemManagment() = default;
    virtual void vxCopyContext(CContext* pclContext, CItemManagment* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CItemManagment* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions);
    /// Takes the other's links and values.
    void CopyStatus(const CItemManagment* pclOther);

    CManagmentLink* pclGetManagmentLink() { return &m_clLinks; }
    const CManagmentLink* pclGetManagmentLink() const { return &m_clLinks; }
    bool bGetDuplicatesCheck() const { return m_clDuplicates.m_nValue != 0; }
    bool bSetDuplicatesCheck(bool bCheck) { return std::exchange(m_clDuplicates.m_nValue, bCheck) != 0; }
    _eVMEMO eGetMemoManagment() const { return m_clMemo.m_eMemo; }
    _eVMEMO eSetMemoManagment(_eVMEMO eMemo) { return std::exchange(m_clMemo.m_eMemo, eMemo); }
    eVSPACEMANAGMENT eGetSpace() const { return m_clSpace.m_eSpace; }
    eVSPACEMANAGMENT eSetSpace(eVSPACEMANAGMENT eSpace) { return std::exchange(m_clSpace.m_eSpace, eSpace); }
    uint32_t dwGetCachePageMinManagment() const { return m_clCache.m_dwMin; }
    uint32_t dwGetCachePageMaxManagment() const { return m_clCache.m_dwMax; }
    uint32_t dwGetCachePageSizeManagment() const { return m_clCache.m_dwSize; }
    uint32_t dwSetCachePageMinManagment(uint32_t dwValue) { return std::exchange(m_clCache.m_dwMin, dwValue); }
    uint32_t dwSetCachePageMaxManagment(uint32_t dwValue) { return std::exchange(m_clCache.m_dwMax, dwValue); }
    uint32_t dwSetCachePageSizeManagment(uint32_t dwValue) { return std::exchange(m_clCache.m_dwSize, dwValue); }

private:
    uint32_t m_dwReferences = 0;
    CManagmentLink m_clLinks;
    CManagment m_clDuplicates;
    CManagmentMemo m_clMemo;
    CManagmentSpace m_clSpace;
    CManagmentCachePage m_clCache;
};

/// The settings of one item name, among the parameters of a table.
class CStatusItem : public CRZUnknown {
public:
    CStatusItem() = default;
    explicit CStatusItem(const char* pszItem) { m_sItemName = pszItem; }

    const char* pszGetItemName() const { return m_sItemName.pszGet(); }
    CItemManagment* pclGetItemManagment() { return &m_clManagment; }
    const CItemManagment* pclGetItemManagment() const { return &m_clManagment; }

    /// Both share the links of the item's description.
    void xInit(CItemData* pclItemData) { m_clManagment.pclGetManagmentLink()->xInit(pclItemData, true); }
    void xReinit(CItemData* pclItemData) { m_clManagment.pclGetManagmentLink()->xReinit(pclItemData, true); }
    void Term() { m_clManagment.pclGetManagmentLink()->Term(); }
    void CopyStatus(const CStatusItem* pclOther) { m_clManagment.CopyStatus(&pclOther->m_clManagment); }

    virtual void vxCopyContext(CContext* pclContext, CStatusItem* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CStatusItem* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                          uint32_t dwOptions);

private:
    COptionalText m_sItemName;
    CItemManagment m_clManagment;
};
