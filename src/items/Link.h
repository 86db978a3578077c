#pragma once

#include "base/DualRefCount.h"
#include "base/OptionalText.h"
#include "base/SimpleArray.h"
#include "host/Link.h"
#include "host/VXLinkDescription.h"
#include "items/PropertyTable.h"

class CHashTableBounce;
class CRZBuffer;
class CRZDInfoLiaison;

/// The statuses that address the check switches of a link.
namespace linkcheck {
inline constexpr int32_t Cardinality = 1;
inline constexpr int32_t OnDelete = 2;
inline constexpr int32_t OnUpdate = 3;
inline constexpr int32_t All = 4;
}  // namespace linkcheck

/// A link between the key of a primary (source) file and an item of a foreign (linked) file, with its cardinalities
/// and integrity rules. Both reference counts start at 0, and any thread may change them; nothing else is protected.
/// The texts returned are never null.
class CLink final : public ILink, public IVXLinkDescription {
public:
    struct _stINFOSIDE {
        COptionalText sTable;
        COptionalText sItem;
        int32_t nMin = 0;
        int32_t nMax = 1;
    };

    CLink();
    /// Read-only.
    CLink(const CRZDInfoLiaison* pclRelation, bool bCardinality, bool bOnDelete, bool bOnUpdate);
    /// A read-only search key, which every link of that name equals.
    explicit CLink(const char* pszName);
    CLink(const CLink* pclOther, eCOPYTYPE eCopyType);
    virtual ~CLink();

    int32_t nGetVersion() override { return 0x20001; }
    int32_t nGetCompatSince() override { return 0x10001; }
    int32_t nGetDllNum() override { return nVardexLibrary; }
    IVXLinkDescription* piGetLinkDescription() override { return this; }

    // References. The release that leaves both counts at 0 destroys the link.

    void AddRef() { m_clReferences.AddRef(); }
    void dwAddRef() { AddRef(); }
    uint32_t dwRelease() override;
    uint32_t dwGetRef() const { return m_clReferences.dwGetRef(); }
    void ExternalAddRef() override { m_clReferences.ExternalAddRef(); }
    int32_t nExternalRelease() override;

    // The description.

    const char* pzGetName() const override { return m_sName.pszGetOrEmpty(); }
    /// In upper case, without accents.
    const char* pzGetNAME() const { return m_sSearchName.pszGetOrEmpty(); }
    const char* pzGetTablePrimary() const override { return m_stPrimary.sTable.pszGetOrEmpty(); }
    const char* pzGetTableForeign() const override { return m_stForeign.sTable.pszGetOrEmpty(); }
    const char* pzGetItemPrimary() const override { return m_stPrimary.sItem.pszGetOrEmpty(); }
    const char* pzGetItemForeign() const override { return m_stForeign.sItem.pszGetOrEmpty(); }
    int32_t nGetPrimaryMin() const override { return m_stPrimary.nMin; }
    int32_t nGetPrimaryMax() const override { return m_stPrimary.nMax; }
    int32_t nGetForeignMin() const override { return m_stForeign.nMin; }
    int32_t nGetForeignMax() const override { return m_stForeign.nMax; }
    eRULE eGetOnDeleteRule() const { return m_eOnDeleteRule; }
    eRULE eGetOnUpdateRule() const { return m_eOnUpdateRule; }
    _eVINTEGRITYRULE eGetDeletionRule() const override;
    _eVINTEGRITYRULE eGetModificationRule() const override;
    eCOPYTYPE eGetCopyType() const { return m_eCopyType; }
    bool bOriginal() const { return m_eCopyType == eCOPYTYPE::Original; }
    /// The side that the item is, names compared without case.
    eSIDE eImplicateItem(const char* pszTable, const char* pszItem) const;
    /// Throws when the name, a table or an item is missing.
    void xCheckDescription() const;

    void SetTablePrimary(const char* pszName) { m_stPrimary.sTable = pszName; }
    void SetTableForeign(const char* pszName) { m_stForeign.sTable = pszName; }
    /// Moves the description into the target, which becomes read-only with every check on; this link is as new.
    void TransferDescription(CLink* pclTarget);

    // The setters of the language: false with the error filled on a read-only link or for a value out of range.

    bool bSetName(const char* pszName, CXError* pclError) override;
    bool bSetTablePrimary(const char* pszName, CXError* pclError) override;
    bool bSetTableForeign(const char* pszName, CXError* pclError) override;
    bool bSetItemPrimary(const char* pszName, CXError* pclError) override;
    bool bSetItemForeign(const char* pszName, CXError* pclError) override;
    bool bSetPrimaryCardinalityMin(int32_t n, CXError* pclError) override;
    bool bSetForeignCardinalityMin(int32_t n, CXError* pclError) override;
    bool bSetPrimaryCardinalityMax(int32_t n, CXError* pclError) override;
    bool bSetForeignCardinalityMax(int32_t n, CXError* pclError) override;
    bool bSetModificationRule(_eVINTEGRITYRULE eRule, CXError* pclError) override;
    bool bSetDeletionRule(_eVINTEGRITYRULE eRule, CXError* pclError) override;

    // The check switches. The setters return the former value.

    bool bGetCardinality() const { return m_bCardinality; }
    bool bGetOnDelete() const { return m_bOnDelete; }
    bool bGetOnUpdate() const { return m_bOnUpdate; }
    bool bSetCardinality(bool bOn) { return bSet(linkcheck::Cardinality, bOn); }
    bool bSetOnDelete(bool bOn) { return bSet(linkcheck::OnDelete, bOn); }
    bool bSetOnUpdate(bool bOn) { return bSet(linkcheck::OnUpdate, bOn); }
    /// By `linkcheck::` status; both give true for any other. Setting them all tells whether any was on.
    bool bGet(int32_t nStatus) const;
    bool bSet(int32_t nStatus, bool bOn);

    // Comparison: a link on the right-hand side is a search key, and says what is compared beside the names.

    bool operator==(const CLink& clKey) const;
    /// The key also asks for that primary or foreign table.
    void SetCompPrimary(const char* pszTable);
    void SetCompForeign(const char* pszTable);
    /// The key also asks for a copy tied to that table.
    void RefineCompType();

    /// The target takes the same links, with a reference each when asked.
    static void xCopyPtrArrayCLink(CTSimpleArray<CLink*>* ptabTarget, const CTSimpleArray<CLink*>* ptabSource,
                                   CHashTableBounce* pclMap, uint32_t dwOptions, bool bAddRef);
    static void xDupliquestINFOSIDE(_stINFOSIDE* pstTarget, const _stINFOSIDE* pstSource) { *pstTarget = *pstSource; }

    // The serialised form (docs/formats/descriptions.md). The readers start after the tag, and throw on a short form.

    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const;
    static CLink* pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);

    // Properties, and the handlers that the property table calls.

    bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pValue, CXError* pclError) override;
    bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pValue, CXError* pclError) const override;
    FnPropertyReader bGetPropInvalid, bGetPropName, bGetPropSourceFile, bGetPropLinkedFile, bGetPropSourceKey,
        bGetPropLinkedKey, bGetPropMinSourceCardinality, bGetPropMaxSourceCardinality, bGetPropMinLinkedCardinality,
        bGetPropMaxLinkedCardinality, bGetPropModificationRule, bGetPropDeletionRule;
    FnPropertyWriter bSetPropInvalid, bSetPropName, bSetPropSourceFile, bSetPropLinkedFile, bSetPropSourceKey,
        bSetPropLinkedKey, bSetPropMinSourceCardinality, bSetPropMaxSourceCardinality, bSetPropMinLinkedCardinality,
        bSetPropMaxLinkedCardinality, bSetPropModificationRule, bSetPropDeletionRule;

private:
    enum class eCOMPTYPE : uint8_t { Whole, Name, Primary, Foreign, PrimaryCopy, ForeignCopy };

    void __xSetName(const char* pszName);
    void __CopyDescription(const CLink& clOther);
    bool __bSetPropAllowed(CXError* pclError) const;
    bool __bSetText(COptionalText& sMember, const char* pszText, CXError* pclError);
    bool __bSetMinimum(_stINFOSIDE& stSide, int32_t n, CXError* pclError);
    bool __bValidMaximum(int32_t n, CXError* pclError) const;

    bool m_bReadOnly = false;
    COptionalText m_sName;
    COptionalText m_sSearchName;
    _stINFOSIDE m_stPrimary;
    _stINFOSIDE m_stForeign;
    eRULE m_eOnDeleteRule = eRULE::Forbidden;
    eRULE m_eOnUpdateRule = eRULE::Forbidden;
    bool m_bOnDelete = true;
    bool m_bOnUpdate = true;
    bool m_bCardinality = true;
    eCOMPTYPE m_eCompType = eCOMPTYPE::Whole;
    eCOPYTYPE m_eCopyType = eCOPYTYPE::Original;
    CDualRefCount m_clReferences;
};
