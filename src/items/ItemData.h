#pragma once

#include <memory>
#include <vector>

#include "host/ItemData.h"
#include "host/VXItemData.h"
#include "items/Item.h"
#include "items/Record.h"
#include "items/StatusItem.h"
#include "storage/Memo.h"

class CHandle;
class CHashInfoCpyCtx;
class CLastItem;
class CLastItemLight;
class CLinkedRecord;
class CTString;
class IExpEvaluable;

/// The form in which a read gives a text.
namespace copyflag {
inline constexpr int32_t Ansi = 4;
inline constexpr int32_t Unicode = 8;
}  // namespace copyflag

namespace keyflag {
/// Asks for the key that follows. The other bits are `keypadding::`.
inline constexpr int32_t Successor = 1;
}  // namespace keyflag

/// The value of one item in one data access, with its browse position and its settings: what a program writes as
/// File.Item. It belongs to the thread of the access's context.
///
/// The operations of IVXItemData and those "WithCheck" take an index that counts from 1. All the others take an element
/// that counts from 0, or -1 for the whole item. A null record is the access's current one. Forms are `valueflag::`
/// bits.
class CItemData : public IVXItemData, public IItemData {
public:
    /// Has no position until xInitLastItem.
    CItemData(CDataAccess* pclAccess, CItem* pclItem);
    /// For vxCopyContext to fill.
    CItemData();
    CItemData(const CItemData&) = delete;
    CItemData& operator=(const CItemData&) = delete;
    virtual ~CItemData();

    int32_t nGetVersion() override { return 12; }
    int32_t nGetCompatSince() override { return 10; }
    int32_t nGetDllNum() override { return nVardexLibrary; }

    // ---- References. Both counts start at 0. The engine's last release frees all that the object holds; what is left
    // serves the machine's refusals until its own last release.

    void AddRef() { ++m_dwReferences; }
    void dwAddRef() { AddRef(); }
    uint32_t dwRelease();
    void ExternalAddRef() override { ++m_nExternalReferences; }
    int32_t nExternalRelease() override;
    /// The number by which a server names this object.
    uint32_t dwGetReference();

    // ---- The description, as the machine asks for it

    int32_t nKLType() const override { return m_dwReferences ? nGetKLType() : 0; }
    eVXTYPES eGetAnalysisType() const override {
        return m_dwReferences ? m_pclItem->eGetAnalysisType() : eVXTYPES::None;
    }
    uint32_t nGetSizeOfElement() const override { return m_dwReferences ? m_pclItem->nGetItemSize() : 0; }
    uint32_t nGetDimension() const override { return m_dwReferences ? nGetDimension_() : 0; }
    bool bIsKey() const override { return m_dwReferences && bKey_(); }
    bool bIsComposedKey() const override { return m_dwReferences && bComposed_(); }
    bool bStillAvailable() const override { return m_dwReferences && m_bAvailable; }
    IVXItemDescription* piGetItemDescription() override;
    uint32_t nGetLogicalSize(int32_t nIndex, CXError* pclError) const override;
    const char* pszGetName() const override { return m_pclItem ? pszGetName_() : ""; }

    // ---- The description, for the engine. None adds a reference.

    CItem* pclGetItem() const { return m_pclItem.get(); }
    IItem* piGetItem() const override { return pclGetItem(); }
    IVXItemData* piGetVXItemData() override { return this; }
    CDataAccess* pclGetDataAccess() const { return m_pclAccess; }
    IDataAccess* piGetDataAccess() const override;
    /// The access that messages name.
    CDataAccess* pclGetFinalDataAccess() const { return m_pclFinalAccess; }
    void SetFinalDataAccess(CDataAccess* pclAccess) { m_pclFinalAccess = pclAccess; }

    const char* pszGetName_() const { return m_pclItem->pszGetName(); }
    const char* pszGetNAME() const { return m_pclItem->pszGetNAME(); }
    eITEMTYPE eGetType() const { return m_pclItem->eGetType(); }
    uint16_t nGetKLType() const { return m_pclItem->wGetKLType(); }
    uint32_t nGetDimension_() const { return m_pclItem->nGetDimension(); }
    uint32_t nGetTotalSize_() const { return m_pclItem->nGetTotalSize(); }
    bool bLiteral_() const { return m_pclItem->bLiteral_(); }
    bool bLiteralAll_() const { return m_pclItem->bLiteralAll_(); }
    bool bLiteralUnicode_() const { return m_pclItem->bLiteralUnicode_(); }
    bool bUnicode_() const { return m_pclItem->bUnicode_(); }
    bool bBinary_() const { return m_pclItem->bBinary_(); }
    bool bFloat() const { return m_pclItem->bFloat(); }
    bool bMemo() const override { return bMemo_(); }
    bool bMemo_() const { return m_pclItem->bMemo_(); }
    bool bMemoText_() const { return m_pclItem->bMemoText_(); }
    bool bMemoBinary_() const { return m_pclItem->bMemoBinary_(); }
    bool bKey() const override { return bKey_(); }
    bool bKey_() const { return m_pclItem->bIsKey(); }
    bool bComposed_() const { return m_pclItem->bIsComposedKey(); }
    bool bUniqueKey() const { return m_pclItem->bUnique(); }
    bool bPrimaryKey() const { return m_pclItem->bPrimary(); }
    bool bIDAuto() const { return m_pclItem->bIDAuto(); }
    bool bJournal() const { return m_pclItem->bGetLog(); }
    ICollator* xpiGetCollator() override;
    uint32_t nGetDataSize(const void* pValue, int32_t nSize, int32_t nElement = 0) const {
        return m_pclItem->nGetDataSize(pValue, nSize, nElement);
    }

    void SetReadOnly(bool bOn) { m_bReadOnly = bOn; }
    bool bGetReadOnly() const { return m_bReadOnly; }
    void SetVisibility(bool bOn) { m_bVisible = bOn; }
    bool bGetVisibility() const { return m_bVisible; }
    void SetAvailable(bool bOn) { m_bAvailable = bOn; }

    /// The expression that gives the value in place of the record. Takes a reference.
    void SetCalculateItem(IExpEvaluable* piExpression);
    IExpEvaluable* piGetCalculateItem() const { return m_piCalculated.get(); }
    bool bCalculated() const { return static_cast<bool>(m_piCalculated); }
    void xEvalueColonneCalcule(CAny* pclValue) const;

    // ---- Values and properties, for the machine (ItemDataMachine.cpp)

    bool bGetValue(void* pBuffer, uint32_t* pnSize, int32_t nIndex, CXError* pclError) override;
    bool bGetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) override;
    bool bSetValue(const void* pValue, int32_t nSize, int32_t nIndex, CXError* pclError) override;
    bool bSetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) override;
    bool bKL_GetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) override;
    bool bKL_SetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) override;
    bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError) override;
    bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError) override;

    // ---- Values, for the engine. The flags of a read are `copyflag::`. A value that is written stays as it is.

    virtual void vxGetValue(CAny* pclValue, const CRecord* pclRecord, int32_t nElement, int32_t nFlags) const;
    virtual void vxGetValue(void* pTarget, int32_t nFlags, uint32_t* pnSize, const CRecord* pclRecord,
                            int32_t nElement) const;
    /// The bytes stay the record's. `pnSize` may be null.
    virtual void xGetAddress(const void** ppValue, uint32_t* pnSize, int32_t nElement, CRecord* pclRecord) const;
    virtual void* vxpGetValue(const CRecord* pclRecord, int32_t nElement) const;
    virtual void vxSetValueSize(CRecord* pclRecord, int32_t nForm, const void* pValue, uint32_t nSize,
                                int32_t nElement);
    virtual void vxSetValue(CRecord* pclRecord, const CAny* pclValue, int32_t nElement);
    virtual void vxRAZ(const CRecord* pclDefaults, CRecord* pclTarget, bool bAsNull);
    /// The options are `copyopt::` bits.
    virtual void xCopyValueFrom(CRecord* pclTarget, const CItemData* pclSource, CRecord* pclSourceRecord,
                                uint32_t dwOptions, int32_t nSourceElement, int32_t nTargetElement);
    /// Whether the stored value begins with these bytes.
    virtual bool xvbEquals(CRecord* pclRecord, const void* pValue, uint32_t nSize) const;

    void xGetValue(CAny* pclValue, int nElement) override {
        vxGetValue(pclValue, nullptr, nElement, copyflag::Unicode);
    }
    void xGetValue(void* pTarget, uint32_t* pnSize, int32_t nElement) const {
        vxGetValue(pTarget, copyflag::Ansi, pnSize, nullptr, nElement);
    }
    void xGetValueFormat(CAny* pclValue, int nElement, int nFlags) override {
        vxGetValue(pclValue, nullptr, nElement, nFlags);
    }
    void* xpGetValue(int32_t nElement) const { return vxpGetValue(nullptr, nElement); }
    /// In the stored form; false for a null value.
    bool CopyValueTo(void* pTarget, int32_t nFlags, const CRecord* pclRecord, int32_t nElement) const;
    bool bItemValueDefined(const CRecord* pclRecord) const;
    bool bHasChanged(const CRecord* pclFirst, const CRecord* pclSecond, int32_t nElement) const {
        return m_pclItem->bHasChanged(pclFirst, pclSecond, nElement);
    }

    void xSetValue(CAny* pclValue, int nElement) override { vxSetValue(nullptr, pclValue, nElement); }
    void xSetValueSize(int32_t nForm, const void* pValue, uint32_t nSize, int32_t nElement) {
        vxSetValueSize(nullptr, nForm, pValue, nSize, nElement);
    }
    /// In both, a text is terminated and a binary starts with its length.
    void xSetValue(CRecord* pclRecord, int32_t nForm, const void* pValue, int32_t nElement);
    void xSetValue(int32_t nForm, const void* pValue, int32_t nElement) { xSetValue(nullptr, nForm, pValue, nElement); }
    /// Both copy between the current records.
    void xSetValue(const CItemData* pclSource);
    bool bSetValue(const IItemData* piSource, CXError* pclError) override;
    void xSetValueFromString(CRecord* pclRecord, const char* pszText, int32_t nElement);
    void xSetValueFromString(const char* pszText, int32_t nElement) { xSetValueFromString(nullptr, pszText, nElement); }
    void xRAZ(CRecord* pclTarget) override;

    /// With a separator and no index, the elements of an array are one text.
    void xGetValueWithCheck(CAny* pclValue, int32_t nIndex, const char* pszSeparator) const;
    void xGetValueWithCheck(CAny* pclValue, const CRecord* pclRecord, int32_t nIndex) const;
    void xSetValueWithCheck(CAny* pclValue, int32_t nIndex, const char* pszSeparator);
    /// Both append the elements as one text.
    void xGetStringValue(CTString* pclText, const CRecord* pclRecord, const char* pszSeparator) const;
    void xGetStringValue(CTString* pclText, const char* pszSeparator) const {
        xGetStringValue(pclText, nullptr, pszSeparator);
    }

    CAny* xpclGetCAny(int nElement) override;
    void xFillCAny(int nElement) override { xGetValue(xpclGetCAny(nElement), nElement); }
    std::unique_ptr<CAny> xpclAllocAny() const;
    /// Makes a value of the item's type from raw bytes.
    void SetCAny(CAny* pclValue, const void* pValue, uint32_t nSize) const;
    /// The bytes of a searched value or of a bound. They lie in the value, which the first converts in place.
    void xGetPtrAndSizeWithCast(const void** ppValue, uint32_t* pnSize, CAny* pclValue) const;
    void GetPtrAndSizeWithoutCast(const void** ppValue, uint32_t* pnSize, const CAny* pclValue) const;

    // ---- Memos: see CItemDataMemo

    /// What eGetMemoStatus answers for any other item.
    static constexpr auto NotAMemo = static_cast<_eVMEMO>(1003);

    virtual void vxVAttacheMemo(const char*, CMemoE::eUSERMEMOTYPE, uint32_t, const char*, uint32_t) {}
    virtual void vxVExtraitMemo(const char*) {}
    virtual char* vxpszVInfoMemo() { return nullptr; }
    virtual void SetItemMemoIndice(uint32_t) {}
    virtual int32_t nGetItemMemoIndice() const { return -1; }
    virtual _eVMEMO eGetMemoStatus() const { return NotAMemo; }
    virtual void xSetMemoStatus(_eVMEMO) {}
    virtual void vxSetInfoAsAttachedFile(const CItemData*, bool, bool, CRecord*) {}
    virtual void vxSetInfoAsAttachedFile(bool, bool, const char*, CMemoE::eUSERMEMOTYPE, uint32_t, uint32_t, int32_t,
                                         const char*) {}
    virtual bool vbAttachedFileLoaded(CRecord*) const { return false; }
    virtual bool vbAttachedFile(CRecord*) const { return false; }
    virtual bool bFileDefined(CRecord*) const { return false; }
    virtual const char* vpszGetMmoHeaderFileName(CRecord*) const { return nullptr; }
    virtual CMemoE::eUSERMEMOTYPE veMmoHeaderGetUserType(CRecord*) const { return CMemoE::eUSERMEMOTYPE::Binary; }
    virtual uint32_t vdwMmoHeaderGetBinaryType(CRecord*) const { return 0; }
    virtual int32_t vlMmoHeaderGetFileSize(CRecord*) const { return 0; }
    virtual int32_t vlMmoHeaderGetFileTime(CRecord*) const { return 0; }
    virtual const char* vpszMmoHeaderGetUserInfo(CRecord*) const { return nullptr; }

    // ---- Key values (ItemDataKeys.cpp). An item that is no key only converts a value.

    /// From a raw value. A null `*ppKey` gets a block of the C heap.
    void xCalculateKeyValue(void** ppKey, const void* pValue, uint32_t* pnSize, int32_t nConversion) const;
    /// The result is a binary, and may be the value itself.
    void xCalculateKeyValue(CAny* pclResult, const CAny* pclValue) const;
    void xCalculateKeyValue(CAny* pclResult, const CAny* pclValue, eVXTYPES eType, uint16_t wKeyType,
                            int nFlags) const override;
    void xFillCAnyIndexedFormat(CAny* pclValue, int nElement) override;
    void xFillCAnyIndexedFormat(int nElement) { xFillCAnyIndexedFormat(xpclGetCAny(nElement), nElement); }
    int32_t xnCompareKey(CRecord* pclFirst, CRecord* pclSecond) const;
    int32_t xnCompareKey(const void* pFirst, const void* pSecond, uint32_t nSize) const;
    int32_t xnCompareKey(CAny* pclFirst, CAny* pclSecond) const;
    bool xbKeyHasChanged(CRecord* pclFirst, CRecord* pclSecond) const { return xnCompareKey(pclFirst, pclSecond) != 0; }
    void xBuildKey(CAny* pclResult, uint32_t nCount, CAny** ppclComponents, int32_t nFlags) const;
    void xBuildKey(void** ppKey, const stRawValue* astValues) const {
        m_pclItem->xBuildKey(m_pclAccess, ppKey, astValues);
    }

    // ---- The browse (ItemDataBrowse.cpp). A new position holds no reference yet; a source that cannot be browsed
    // gives null.

    CLastItem* pclGetLastItem() const { return m_pclLastItem.get(); }
    CLastItem* xpclNewLastItem();
    CLastItemLight* xpclNewLastItemLight() const;
    /// Replaces the position by one of the kind that suits the source now; only that of a memory key can be kept.
    void xInitLastItem(bool bKeepPlace);
    /// The options are `posopt::` bits.
    CLastItem* xpclGetNewCurrentPosition(uint32_t dwOptions);
    /// Puts the position on the current record.
    void xSetLastItem();
    void ActivateFilter();
    void DeactivateFilter();

    void StartParsing() { m_bParsingStarted = true; }
    void StartParsing(bool bKeepFilterFirst, bool bKeepFilterSecond) {
        m_bParsingStarted = true;
        m_bKeepFilterFirst = bKeepFilterFirst;
        m_bKeepFilterSecond = bKeepFilterSecond;
    }
    bool bParsingStarted() const { return m_bParsingStarted; }
    bool bParsingKeepFilter(bool bSecond) const { return bSecond ? m_bKeepFilterSecond : m_bKeepFilterFirst; }
    virtual void vxStopParsing() { m_bParsingStarted = m_bKeepFilterFirst = m_bKeepFilterSecond = false; }
    virtual void vxRestorePosition(const CLastItem* pclSaved, bool bWithBounds);
    /// Both test the current record.
    virtual void vxTestParseSuccess(bool* pbSearch, bool* pbFilter) const;
    virtual bool vxbTestSearchSuccess() const;

    // ---- Copy of a context (storage/CopyContext.h), and the serialised state

    virtual void vxCopyContext(CContext* pclContext, CItemData* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CItemData* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                        uint32_t dwOptions);
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);
    IItemData* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) override {
        return vxpclCopyContext(nullptr, pclMap, piInfo, dwOptions);
    }
    bool bGetInterfaceHashReference(IItemData** ppiCopy, CHashTableBounce* pclMap, uint32_t dwOptions) override;
    static void xCopyArrayIItemData(CTSimpleArray<IItemData*>* ptabTarget, const CTSimpleArray<IItemData*>* ptabSource,
                                    CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions,
                                    bool bAddRef);
    /// Starts after the tag.
    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const;
    virtual void xInitMemoDataRPC(CRecord*) {}

    // ---- Settings. Every setter returns the former value.

    CItemManagment* pclGetItemManagment() const { return m_pclManagment; }
    /// Changes no reference count.
    CItemManagment* pclSetItemManagment(CItemManagment* pclManagment) {
        return std::exchange(m_pclManagment, pclManagment);
    }
    bool bGetDuplicatesCheck() const { return m_pclManagment->bGetDuplicatesCheck(); }
    bool bSetDuplicatesCheck(bool bCheck) { return m_pclManagment->bSetDuplicatesCheck(bCheck); }
    eVSPACEMANAGMENT eGetSpace() const { return m_pclManagment->eGetSpace(); }
    eVSPACEMANAGMENT eSetSpace(eVSPACEMANAGMENT eSpace) { return m_pclManagment->eSetSpace(eSpace); }
    _eVMEMO eGetMemoManagment() const { return m_pclManagment->eGetMemoManagment(); }
    _eVMEMO eSetMemoManagment(_eVMEMO eMemo) { return m_pclManagment->eSetMemoManagment(eMemo); }
    uint32_t dwGetCachePageMinManagment() const { return m_pclManagment->dwGetCachePageMinManagment(); }
    uint32_t dwGetCachePageMaxManagment() const { return m_pclManagment->dwGetCachePageMaxManagment(); }
    uint32_t dwGetCachePageSizeManagment() const { return m_pclManagment->dwGetCachePageSizeManagment(); }
    uint32_t dwSetCachePageMinManagment(uint32_t dwValue);
    uint32_t dwSetCachePageMaxManagment(uint32_t dwValue);
    uint32_t dwSetCachePageSizeManagment(uint32_t dwValue);

    // ---- Links, as CManagmentLink gives them, and integrity (ItemDataIntegrity.cpp). A check throws its refusal.

    CLink* pclGetPrimaryLink(eSTATUS eStatus) const { return __clLinks().pclGetPrimaryLink(eStatus); }
    CLink* pclGetForeignLink(uint32_t n, eSTATUS eStatus) const { return __clLinks().pclGetForeignLink(n, eStatus); }
    uint32_t nGetNumForeignLink() const { return __clLinks().nGetNumForeignLink(); }
    void SetPrimaryLink(CLink* pclLink) { __clLinks().SetPrimaryLink(pclLink); }
    void SetForeignLink(CLink* pclLink) { __clLinks().SetForeignLink(pclLink); }
    bool bPrimaryLinkActive(eSTATUS eStatus) const { return __clLinks().bPrimaryLinkActive(eStatus); }
    bool bForeignLinkActive(uint32_t n, eSTATUS eStatus) const { return __clLinks().bForeignLinkActive(n, eStatus); }
    bool bLinkedRecord() const { return __clLinks().bLinkedRecord(); }
    bool bSetIntegrityCheckToAll(eSTATUS eStatus, bool bCheck) {
        return __clLinks().bSetIntegrityCheckToAll(eStatus, bCheck);
    }
    bool xbSetIntegrityCheck(const char* pszLink, eSTATUS eStatus, bool bCheck) {
        return __clLinks().xbSetIntegrityCheck(pszLink, eStatus, bCheck);
    }
    CLink* pclGetLink(ILinkE::eSIDE* peSide, const char* pszTable, const char* pszItem) const {
        return m_pclItem->pclGetLink(peSide, pszTable, pszItem);
    }

    /// Once the current record and its keys are stored.
    void xCheckInsertCardinality();
    /// Once the keys of the record are removed.
    void xCheckDeleteCardinality(CRecord* pclRecord);
    void xCheckUpdateRule(CLinkedRecord* pclLinked, CRecord* pclRecord, uint32_t dwOptions) {
        _xCheckUpdateRule(m_pclAccess, pclLinked, pclRecord, dwOptions);
    }
    void _xCheckUpdateRule(CDataAccess* pclAccess, CLinkedRecord* pclLinked, CRecord* pclRecord, uint32_t dwOptions);
    /// The first pass refuses and cascades; the second gives the linked records their default value.
    void xCheckDeleteRule(CLinkedRecord* pclLinked, bool bFirstPass, CRecord* pclRecord, uint32_t dwOptions) {
        _xCheckDeleteRule(m_pclAccess, pclLinked, bFirstPass, pclRecord, dwOptions);
    }
    void _xCheckDeleteRule(CDataAccess* pclAccess, CLinkedRecord* pclLinked, bool bFirstPass, CRecord* pclRecord,
                           uint32_t dwOptions);

protected:
    /// The machine's checks. They turn the index into an element.
    bool _bCheckValueAccess(int32_t* pnIndex, bool bWrite, CXError* pclError) const;
    /// The current record, which the result set of a server reads first when it has none yet.
    CRecord* _xpclGetRecordForMachine() const;
    static bool _bSucceed(CXError* pclError);
    /// The value itself, or for a null one the empty text.
    static const CAny* _pclWithoutNull(const CAny* pclValue);

    /// Ends a copy that failed, unless the copy of its access has found it in the map and holds it.
    void _DiscardCopy();
    CRecord* _pclOrCurrent(const CRecord* pclRecord) const;
    void _SetDefined(CRecord* pclRecord, bool bDefined) const;
    /// Throws when a null value is to be copied into an access that has none.
    void _xCheckNullCopy(bool bDefined, uint32_t dwOptions, uint32_t nFamily, uint32_t nSite) const;

private:
    void __xInitStatusObject();
    void __TermStatusObject();
    void __Free();
    CManagmentLink& __clLinks() const { return *m_pclManagment->pclGetManagmentLink(); }
    void __RefreshCachePage();

    bool __bCheckPropertyAccess(int32_t* pnIndex, int32_t nProperty, CXError* pclError) const;
    void __xCheckAccessValidity(int32_t* pnIndex, bool bAllowWholeArray) const;
    bool __bSetNull(const CAny* pclValue, CXError* pclError);
    void __xGetThumbnailProperty(int32_t nElement, int32_t nProperty, CAny* pclValue);
    bool __bReportProperty(bool bSuccess, const CXError* pclError) const;

    /// Throws 71002 at that site for a decimal that the item cannot hold.
    void __xCheckDecimal(const CAny& clValue, uint32_t nSite) const;
    void __xStoreValue(CRecord* pclRecord, const CAny& clValue, int32_t nElement);
    void __xCopyElement(CRecord* pclTarget, const CItemData& clSource, CRecord* pclSourceRecord, uint32_t dwOptions,
                        int32_t nSourceElement, int32_t nTargetElement);
    void __xMakeKey(CAny* pclResult, CAny& clValue, uint16_t wKeyType, int32_t nFlags) const;
    void __xConvertKey(void** ppKey, const void* pValue, uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding,
                       int32_t nConversion) const;
    const void* __xpGetTestedValue(uint32_t* pnSize) const;

    bool m_bParsingStarted = false;
    bool m_bKeepFilterFirst = false;
    bool m_bKeepFilterSecond = false;
    CRef<CLastItem> m_pclLastItem;
    CDataAccess* m_pclAccess = nullptr;
    CDataAccess* m_pclFinalAccess = nullptr;
    CRef<CItem> m_pclItem;
    std::vector<std::unique_ptr<CAny>> m_tabValues;  ///< By element; grown and filled on demand.
    CRef<IExpEvaluable> m_piCalculated;
    CItemManagment* m_pclManagment = nullptr;  ///< Given and taken back by the table manager.
    bool m_bReadOnly = false;
    bool m_bVisible = true;
    uint32_t m_dwReferences = 0;
    int32_t m_nExternalReferences = 0;
    bool m_bFreed = false;
    bool m_bAvailable = true;
    std::unique_ptr<CHandle> m_pclHandle;
};
