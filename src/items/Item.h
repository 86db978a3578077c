#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "base/DualRefCount.h"
#include "base/OptionalText.h"
#include "base/Ref.h"
#include "base/SimpleArray.h"
#include "host/Item.h"
#include "host/Link.h"
#include "host/NAItemDescription.h"
#include "host/VXItemDescription.h"
#include "items/PropertyTable.h"
#include "items/StorageTypes.h"

class CContext;
class CDataAccess;
class CHashTableBounce;
class CItemData;
class CLink;
class CRZBuffer;
class CRecord;
class CTableDesc;
class CUpgrade;
class CVXClient;
class ICollator;
class ICopyContextInfo;
class IDecimal;

/// The options of CItem::xpclGetClone.
namespace itemclone {
inline constexpr uint32_t NoKey = 1;
inline constexpr uint32_t ReadOnly = 2;
inline constexpr uint32_t NoLinks = 4;
inline constexpr uint32_t KeepSource = 8;
}  // namespace itemclone

/// The options of CItem::bHasSameDescriptionAs.
namespace itemcompare {
inline constexpr uint32_t IgnoreKeyWords = 2;
inline constexpr uint32_t IgnoreLayout = 4;
inline constexpr uint32_t Strict = 8;
inline constexpr uint32_t ExactLocales = 0x10;
}  // namespace itemcompare

/// One kind of thumbnail of an image memo.
struct _stTHUMBNAILTYPE {
    uint16_t wFirst = 0;
    eTHUMBNAILTYPE eKind = eTHUMBNAILTYPE::None;
    uint16_t wMaxWidth = 0;
    uint16_t wMaxHeight = 0;
    uint16_t wFifth = 0;
    uint16_t wSixth = 0;

    bool operator==(const _stTHUMBNAILTYPE&) const = default;
};

/// The raw value of one component of a key. A null pointer ends a list; a negative size is found by the item.
struct stRawValue {
    const void* pValue;
    int32_t nSize;
};

/// The description of one item of a data file, or of a composite key.
///
/// Once complete it is shared by every access to its table and read without a lock; only the reference counts, which
/// start at 0, the collator and the key size of a composite key may change under several threads.
///
/// Elements and components count from 0 unless a comment says otherwise; -1 is the whole array or key. The name, the
/// search name, the GUID and the caption are never null, and the other texts are null when absent.
class CItem final : public IVXItemDescription, public INAItemDescription, public IItem {
public:
    /// The item is not referenced: it belongs to the same table description. It is null until resolved.
    struct stCOMPONENT {
        uint16_t wKeyType = 0;
        uint32_t nKeySize = 0;  ///< 0: that of the item.
        CItem* pclItem = nullptr;
    };

    static constexpr uint32_t GUIDLength = 32;
    static constexpr int32_t MaxDimension = 255;
    static constexpr int32_t MaxSize = 65535;
    /// Bytes of the length before the bytes of a binary.
    static constexpr uint32_t BinaryPrefixSize = 2;
    /// Stands for the language of the context that will create the file.
    static constexpr const char* CreationLocale = "##CREATION##\t##CREATION##\t##CREATION##";

    // Bits of the flags word and of the flags double word.
    static constexpr uint16_t FlagLog = 0x8000;
    static constexpr uint16_t FlagFormatted = 0x4000;
    static constexpr uint16_t FlagUpdatable = 0x2000;
    static constexpr uint32_t FlagVisibleEndUser = 0x80000000;
    static constexpr uint32_t FlagThumbnail = 0x40000000;
    static constexpr uint32_t FlagLogKey = 0x20000000;

    CItem();
    /// Both make an item that is complete, its size in bytes, and its own first component.
    CItem(const char* pszName, const char* pszSourceName, const char* pszNameInSource, int32_t nIndiceInSource,
          uint32_t nLogicalIndice, uint32_t nPhysicalIndice, int32_t nKeyIndice, uint32_t nDimension,
          uint32_t nItemSize, uint32_t nOffset, eVXTYPES eType, const char* pszGUID);
    CItem(const char* pszName, const char* pszSourceName, const char* pszNameInSource, uint32_t nLogicalIndice,
          uint32_t nPhysicalIndice, int32_t nKeyIndice, uint32_t nDimension, uint32_t nItemSize, uint32_t nOffset,
          eVXTYPES eType, const char* pszGUID, eITEMTYPE eCategory, uint16_t wKLType);
    virtual ~CItem();

    int32_t nGetVersion() override { return 0x190001; }
    int32_t nGetCompatSince() override { return 0x110001; }
    int32_t nGetDllNum() override { return nVardexLibrary; }
    int32_t nGetNAVersion() override { return 8; }
    int32_t nGetNACompatSince() override { return 1; }

    // ---- References. The release that leaves both counts at 0 destroys the item.

    void AddRef() override { m_clReferences.AddRef(); }
    void dwAddRef() { AddRef(); }
    uint32_t dwRelease() override;
    uint32_t dwGetRef() const { return m_clReferences.dwGetRef(); }
    void ExternalAddRef() override { m_clReferences.ExternalAddRef(); }
    int32_t nExternalRelease() override;
    /// Adds an outside reference.
    INAItemDescription* piGetNAItemDescription() override;

    // ---- Names and texts

    const char* pszGetName() const override { return m_sName.pszGetOrEmpty(); }
    /// In upper case, without accents.
    const char* pszGetNAME() const override { return m_sSearchName.pszGetOrEmpty(); }
    const char* pszGetGUID() const override { return m_szGUID; }
    const char* pszGetCaption() const override { return m_sCaption.pszGetOrEmpty(); }
    const char* pszGetExtendedInfo() const override { return m_sExtendedInfo.pszGet(); }
    const char* pszGetDBType() const override { return m_sDBType.pszGet(); }
    const char* pszGetSourceName() const override { return m_sSourceName.pszGet(); }
    const char* pszGetNameInSource() const override { return m_sNameInSource.pszGet(); }
    int32_t nGetIndiceInSource() const { return m_nIndiceInSource; }
    const char* pszGetXBaseIndexPath() const override { return m_sXBaseIndexPath.pszGet(); }
    const char* pszGetXBaseKeyExpression() const override { return m_sXBaseKeyExpression.pszGet(); }
    /// The name past the prefix and its separator.
    const char* pszGetUnPrefixedName(const char* pszPrefix) const;
    /// Not empty, and no blank or tab at either end.
    static bool bValidItemNameSyntax(const char* pszName);

    void xSetName(const char* pszName);
    /// Puts the prefix and "_" before the name. The caller frees `*ppszOut` with STR_Delete.
    void xPrefixName(const char* pszPrefix);
    static void xPrefixName(char** ppszOut, const char* pszName, const char* pszPrefix);
    void xSetGUID(const char* pszGUID);
    void xSetCaption(const char* pszText) { m_sCaption = pszText; }
    void xSetExtendedInfo(const char* pszText) { m_sExtendedInfo = pszText; }
    void xSetDBType(const char* pszText) { m_sDBType = pszText; }
    /// A null name in the source leaves the present one.
    void xSetSource(const char* pszSourceName, const char* pszNameInSource);
    void xResetSource();
    void xSetXBaseIndexPath(const char* pszText) { m_sXBaseIndexPath = pszText; }
    void xSetXBaseKeyExpression(const char* pszText) { m_sXBaseKeyExpression = pszText; }

    // ---- Types

    eVXTYPES eGetAnalysisType() const override { return m_eStorageType; }
    eVXTYPES veGetAnalysisType() const override { return m_eStorageType; }
    eITEMTYPE eGetType() const { return m_eCategory; }
    uint16_t wGetKLType() const override { return m_wKLType; }
    _eVITEMTYPE eGetItemType() const override { return stGetStorageType(m_eStorageType).eVisibleType; }
    _eVITEMTYPE eNAGetItemType() const override { return eGetItemType(); }
    /// Both also set the category and the language type. The first throws for a value that is no visible type.
    void xSetType(_eVITEMTYPE eType);
    void SetAnalysisType(eVXTYPES eType);

    static constexpr bool bLiteral_(eITEMTYPE e) { return e == eITEMTYPE::Text; }
    static constexpr bool bLiteralUnicode_(eITEMTYPE e) { return e == eITEMTYPE::UnicodeText; }
    static constexpr bool bLiteralAll_(eITEMTYPE e) { return bLiteral_(e) || bLiteralUnicode_(e); }
    static constexpr bool bUnicode_(eITEMTYPE e) { return bLiteralUnicode_(e) || e == eITEMTYPE::UnicodeMemo; }
    static constexpr bool bBinary_(eITEMTYPE e) { return e == eITEMTYPE::Binary; }
    bool bLiteral_() const { return bLiteral_(m_eCategory); }
    bool bLiteralUnicode_() const { return bLiteralUnicode_(m_eCategory); }
    bool bLiteralAll_() const { return bLiteralAll_(m_eCategory); }
    bool bUnicode_() const { return bUnicode_(m_eCategory); }
    /// True for a composite key too.
    bool bBinary_() const { return bBinary_(m_eCategory); }
    bool bMemoText_() const { return m_eCategory == eITEMTYPE::TextMemo || m_eCategory == eITEMTYPE::UnicodeMemo; }
    bool bMemoBinary_() const { return m_eCategory == eITEMTYPE::BinaryMemo; }
    bool bMemo_() const { return bMemoText_() || bMemoBinary_(); }
    bool bLiteral() const override { return bLiteral_(); }
    bool bMemo() const override { return bMemo_(); }
    bool bMemoText() const override { return bMemoText_(); }
    bool bMemoBinary() const override { return bMemoBinary_(); }
    bool bNumerical() const override;
    bool bFloat() const;
    bool bFixedSize() const { return !bLiteralAll_() && !bMemo_() && !bBinary_(); }
    bool bIDAuto() const { return m_eStorageType == eVXTYPES::AutoId8 || m_eStorageType == eVXTYPES::AutoId4; }
    bool bMonotonous() const { return bIDAuto(); }
    bool bNullAllowed() const { return m_nDimension <= 1 && !bIDAuto() && !bIsComposedKey(); }

    /// -1 when not set.
    int32_t nGetIntegerPart() const override { return m_nIntegerPart; }
    int32_t nGetDecimalPart() const override { return m_nDecimalPart; }
    int32_t nGetPrecision() const { return static_cast<int32_t>(int64_t{m_nIntegerPart} + m_nDecimalPart); }
    int32_t nGetScale() const { return m_nDecimalPart; }
    void SetIntegerPart(int32_t nDigits) override { m_nIntegerPart = nDigits; }
    void SetDecimalPart(int32_t nDigits) override { m_nDecimalPart = nDigits; }
    static int32_t nCalculateIntegerPart(eVXTYPES eType) { return stGetStorageType(eType).byIntegerDigits; }
    static int32_t nCalculateDecimalPart(eVXTYPES eType) { return stGetStorageType(eType).byDecimalDigits; }

    // ---- Sizes, in bytes, and place in the record

    uint32_t nGetDimension() const override { return m_nDimension; }
    /// Of one element. Until xCompleteDescription, a described item holds here the size that the program gave.
    uint32_t nGetItemSize() const override { return m_nItemSize; }
    uint32_t nGetItemMemorySize() const { return m_nItemSize; }
    uint32_t nGetTotalSize() const override { return m_nDimension * m_nItemSize; }
    uint32_t nGetTotalMemorySize() const { return nGetTotalSize(); }
    /// Without the terminator of a text or the length of a binary.
    uint32_t nGetUsefulSize() const {
        const uint32_t nExtra = bLiteral_() ? 1 : bLiteralUnicode_() || (bBinary_() && !bIsComposedKey()) ? 2 : 0;
        return m_nItemSize > nExtra ? m_nItemSize - nExtra : 0;
    }
    uint32_t nGetUsefulMemorySize() const { return nGetUsefulSize(); }
    /// The size that the program sees, in characters for a Unicode text.
    uint32_t nGetLogicalSize(int32_t nElement) const override;
    uint32_t nGetOffset(int32_t nElement) const override {
        return m_nOffset + (nElement > 0 ? nElement : 0) * m_nItemSize;
    }
    uint32_t nGetOffset() const { return m_nOffset; }
    uint32_t nGetOffset55() const { return m_nOffset55; }
    uint32_t nGetLogicalIndice() const override { return m_nLogicalIndice; }
    uint32_t nGetPhysicalIndice() const override { return m_nPhysicalIndice; }
    int32_t nGetSubItemRecordIndice(int32_t nElement) const override { return m_nSubItemIndice + nElement; }
    /// The item's bit in the null bitmap of a record: its physical index, unless another was set.
    uint32_t nGetNullFlagIndice() const { return m_nNullFlagIndice < 0 ? m_nPhysicalIndice : m_nNullFlagIndice; }
    /// Names the item's key value in the cache of a record. No two items of the process ever have the same.
    uint64_t nGetKeyValueIndice() const { return m_nKeyValueIndice; }

    void xSetDimension(uint32_t nDimension);
    /// Throws the error of bSetLogicalSize.
    void xSetLogicalSize(int32_t nSize);
    void SetItemSize(uint32_t nSize) { m_nItemSize = nSize; }
    void SetOffset(uint32_t nOffset) { m_nOffset = nOffset; }
    void SetOffset55(uint32_t nOffset) { m_nOffset55 = nOffset; }
    void SetLogicalIndice(uint32_t n) { m_nLogicalIndice = n; }
    void SetPhysicalIndice(uint32_t n) { m_nPhysicalIndice = n; }
    void SetSubItemRecordIndice(int32_t nFirst) { m_nSubItemIndice = nFirst; }
    void SetNullFlagIndice(int32_t n) { m_nNullFlagIndice = n; }

    // ---- Flags

    bool bReadOnly() const { return m_bReadOnly; }
    /// Returns the former value.
    bool bSetReadOnly(bool bOn) { return std::exchange(m_bReadOnly, bOn); }
    uint16_t wGetFlags() const { return m_wFlags; }
    uint32_t dwGetFlags() const { return m_dwFlags; }
    void SetFlags(uint16_t wFlags, uint32_t dwFlags) {
        m_wFlags = wFlags;
        m_dwFlags = dwFlags;
    }
    bool bGetLog() const override { return m_wFlags & FlagLog; }
    bool bUpdatable() const override { return m_wFlags & FlagUpdatable; }
    bool bGetVisibleEndUser() const override { return m_dwFlags & FlagVisibleEndUser; }
    bool bThumbnail() const { return m_dwFlags & FlagThumbnail; }
    bool bGetLogKey() const override { return m_dwFlags & FlagLogKey; }
    _eVCONTENTTYPE eGetContentType() const override;
    void SetLog(bool bOn) { __SetBits(m_wFlags, FlagLog, bOn); }
    void SetUpdatable(bool bOn) override { __SetBits(m_wFlags, FlagUpdatable, bOn); }
    void SetVisibleEndUser(bool bOn) { __SetBits(m_dwFlags, FlagVisibleEndUser, bOn); }
    void SetThumbnail(bool bOn) { __SetBits(m_dwFlags, FlagThumbnail, bOn); }
    void SetLogKey(bool bOn) { __SetBits(m_dwFlags, FlagLogKey, bOn); }
    void SetContentType(_eVCONTENTTYPE eType);

    // ---- The key

    uint16_t wGetKeyType() const override { return m_wKeyType; }
    uint16_t wGetKeyType(uint32_t nComponent) const override { return m_tabComponents[nComponent].wKeyType; }
    static constexpr uint16_t wMergeKeyType(uint16_t wFirst, uint16_t wSecond) { return wFirst | wSecond; }
    bool bIsKey() const override { return m_wKeyType & keyword::AnyKey; }
    bool bPrimary() const override { return m_wKeyType & keyword::Primary; }
    bool bUnique() const override { return m_wKeyType & keyword::AnyUnique; }
    bool bDuplicates() const override { return m_wKeyType & keyword::Duplicates; }
    bool bIsComposedKey() const override { return m_wKeyType & keyword::Composite; }
    bool bComposed() const override { return bIsComposedKey(); }
    _eVKEYTYPE eGetKeyType() const;
    _eVORDER eGetOrderType(int32_t nComponent) const;
    /// The rank among the keys of the table; -1 for an item that is none.
    int32_t nGetKeyIndice() const override { return m_nKeyIndice; }
    uint32_t nGetKeySize() const override {
        const uint32_t nSize = m_nKeySize.load(std::memory_order_relaxed);
        return nSize ? nSize : bBinary_() || bIsComposedKey() ? __nComputeKeySize() : m_nItemSize;
    }
    /// The key size as it was set or computed; 0 when it is left to nGetKeySize.
    uint32_t nGetStoredKeySize() const { return m_nKeySize.load(std::memory_order_relaxed); }
    /// The key length of a value of that type held in `nSize` bytes.
    static uint32_t nCalculateKeySize(eVXTYPES eType, uint32_t nSize);

    // These five count from 1, and give false for an index out of range.
    bool bGetAscendant(int32_t nComponent) const override { return __bKeyOption(keyword::Ascending, nComponent); }
    bool bGetDescendant(int32_t nComponent) const override { return __bKeyOption(keyword::Descending, nComponent); }
    bool bGetIgnoreCase(int32_t nComponent) const override { return __bKeyOption(keyword::IgnoreCase, nComponent); }
    bool bGetIgnorePunctuation(int32_t nComponent) const override {
        return __bKeyOption(keyword::IgnorePunctuation, nComponent);
    }
    bool bGetIgnoreAccent(int32_t nComponent) const override {
        return __bKeyOption(keyword::IgnoreAccents, nComponent);
    }

    /// Replaces the whole key word, and leaves those of the components.
    void SetKeyType(uint16_t wKeyType) { m_wKeyType = wKeyType; }
    void SetPrimary(bool bOn) { __SetKeyKind(keyword::Primary, bOn); }
    void SetUnique(bool bOn) { __SetKeyKind(keyword::Unique, bOn); }
    void SetDuplicates(bool bOn) { __SetKeyKind(keyword::Duplicates, bOn); }
    void SetComposed(bool bOn) { __SetBits(m_wKeyType, keyword::Composite, bOn); }
    void SetKeyIndice(int32_t n) { m_nKeyIndice = n; }
    void SetKeySize(uint32_t nSize) override { m_nKeySize.store(nSize, std::memory_order_relaxed); }

    // These five grow the components to hold `nComponent`, and keep the only component of a simple item in step.
    void SetAscendant(bool bOn, int32_t nComponent);
    void SetOrderType(_eVORDER eOrder, int32_t nComponent);
    void SetIgnoreCase(bool bOn, int32_t nComponent);
    void SetIgnorePunctuation(bool bOn, int32_t nComponent);
    void SetIgnoreAccent(bool bOn, int32_t nComponent);

    // ---- Components. A complete simple item has one, itself.

    uint32_t nGetNumComponents() const override { return static_cast<uint32_t>(m_tabComponents.size()); }
    const std::vector<stCOMPONENT>& tabGetComponents() const { return m_tabComponents; }
    CItem* pclGetComponent(uint32_t nComponent) const { return m_tabComponents[nComponent].pclItem; }
    IItem* piGetComponent(uint32_t nComponent) const override { return pclGetComponent(nComponent); }
    /// The name of the component's item or, until it is resolved, the described one; null when there is neither.
    const char* pszGetComponent(int32_t nComponent) const;
    /// A key word of 0 stands for that of the item when it is a key, and else for ascending.
    void SetComponent(uint32_t nComponent, CItem* pclItem, uint16_t wKeyType);
    /// Binds a component to another item, after which it is named from now on; its key settings stay.
    void RebindComponent(uint32_t nComponent, CItem* pclItem);

    // These four count from 1. Out of range the getters give null or 0.
    IVXItemDescription* piComponent(int32_t nComponent) const override;
    /// Adds an outside reference.
    INAItemDescription* piGetItemComponent(int32_t nComponent) const override;
    uint32_t nGetComponentKeySize(int32_t nComponent) const override;
    void SetComponentKeySize(uint32_t nSize, int32_t nComponent) override;

    /// The composite key that this item stands for. It and its components are referenced while it is set.
    CItem* pclGetLinkedComposedKey() const { return m_pclLinkedComposedKey.get(); }
    void SetLinkedComposedKey(CItem* pclKey);

    // ---- Default values. A slot may be empty (null).

    const CAny* pclDefaultValue(uint32_t nElement) const override;
    /// Counts from 1; -1 is the only element of a plain item.
    const CAny* pclGetDefaultValue(int32_t nElement) const override;
    bool bNullDefaultValue() const { return m_bNullDefaultValue; }
    void SetNullDefaultValue(bool bOn) { m_bNullDefaultValue = bOn; }
    /// Stores a copy; null empties the slot.
    void xSetDefaultValue(const CAny* pValue, int32_t nElement);
    /// Reads every element from a default record.
    void xSetDefaultValue(const CRecord* pclRecord, const CTableDesc* pclTable);
    /// Reads through an item value, from its table's default record when `pclRecord` is null. One element becomes
    /// default 0.
    void xSetDefaultValue(CItemData* pclItemData, CRecord* pclRecord, int32_t nElement);

    // ---- Thumbnails

    uint32_t nGetNumThumbnailType() const override { return static_cast<uint32_t>(m_tabThumbnails.size()); }
    void AddThumbnailType(const _stTHUMBNAILTYPE* pstType) { m_tabThumbnails.push_back(*pstType); }
    /// Both give zeros past the last. The outputs of the second may be null.
    void GetThumbnailType(uint32_t n, _stTHUMBNAILTYPE* pstType) const;
    void GetThumbnailType(uint32_t n, eTHUMBNAILTYPE* peKind, uint16_t* pwFirst, uint16_t* pwWidth, uint16_t* pwHeight,
                          uint16_t* pwFifth, uint16_t* pwSixth) const override;
    void SetThumbnailWidth(uint32_t n, uint16_t wWidth);
    void SetThumbnailHeight(uint32_t n, uint16_t wHeight);

    // ---- Locale and collator

    const char* pszGetUnicodeLocale() const override { return m_sLocale.pszGet(); }
    const char* pszGetDescribedUnicodeLocale_() const { return m_sDescribedLocale.pszGet(); }
    void SetUnicodeLocale(const char* pszLocale) { m_sLocale = pszLocale; }
    void SetDescribedUnicodeLocale(const char* pszLocale) { m_sDescribedLocale = pszLocale; }
    /// From the language's form, whose fields are separated by blanks, commas or underscores.
    void SetUnicodeLocaleTransforme(const char* pszLocale) override;
    /// Null for an item that is not Unicode. The item keeps it until FreeCollator.
    ICollator* xpiGetCollator() const;
    void FreeCollator();

    // ---- Links. The item is the foreign side of its primary link, and the primary side of its foreign links.

    CLink* pclGetPrimaryLink() const { return m_pclPrimaryLink.get(); }
    CLink* pclGetForeignLink(uint32_t n) const { return m_tabForeignLinks[n].get(); }
    uint32_t nGetNumForeignLink() const override { return static_cast<uint32_t>(m_tabForeignLinks.size()); }
    uint32_t nGetNumReferentialConstraint() const override { return nGetNumForeignLink(); }
    /// Takes a reference. `pszTable` is the name of this item's table.
    void xAddLink(const char* pszTable, CLink* pclLink);
    /// The link whose other end is that item, and the side that this end is.
    CLink* pclGetLink(ILinkE::eSIDE* peSide, const char* pszTable, const char* pszItem) const;
    /// With an outside reference, as has the description of the link's foreign (primary) table in `*ppiSource`.
    IVXLinkDescription* piGetPrimaryLink(INAContext* piContext, INADataSourceDescription** ppiSource) const override;
    IVXLinkDescription* piGetForeignLink(uint32_t n, INAContext* piContext,
                                         INADataSourceDescription** ppiSource) const override;
    void DeleteLink();
    void DeleteLink(const CLink* pclLink);

    // ---- Values in a record. The flags are `valueflag::` bits.

    void* pGetValue(const CRecord* pclRecord, int32_t nElement) const;
    bool bEquals(const CRecord* pclRecord, const void* pValue, uint32_t nSize) const;
    bool bHasChanged(const CRecord* pclFirst, const CRecord* pclSecond, int32_t nElement) const;
    /// The target has room for the total size. A composite key gives its components end to end. False for a null value.
    bool CopyValueTo(void* pTarget, uint32_t* pnSize, uint32_t dwFlags, const CRecord* pclRecord, int32_t nElement,
                     const CDataAccess* pclAccess = nullptr) const;
    void CopyValueTo(CAny* pValue, const CRecord* pclRecord, int32_t nElement, uint32_t dwFlags) const;
    /// The elements of a whole array lie in the source as they do in a record.
    void xSetValue(CRecord* pclRecord, uint32_t dwFlags, const void* pValue, uint32_t nSize, int32_t nElement) const;
    /// A text that is no value of the type gives zero.
    void xSetValueFromString(CRecord* pclRecord, const char* pszText, int32_t nElement) const;
    /// The bytes of a raw value that a key takes; a negative size is found from the value.
    uint32_t nGetDataSize(const void* pValue, int32_t nSize, int32_t nElement = 0) const;
    /// The stored form of a decimal, on the item's size whatever its digits are. False, and nothing written, when the
    /// value needs more bytes than the item's digits give it: its low bytes would read back as another number.
    [[nodiscard]] bool bStoreDecimal(void* pTarget, const IDecimal* piValue) const;
    /// The same; a value that does not fit throws 71002 with the source and the item names.
    void xStoreDecimal(void* pTarget, const IDecimal* piValue) const;
    /// Whether bStoreDecimal would take the value.
    bool bHoldsDecimal(const IDecimal* piValue) const;
    void LoadDecimal(IDecimal* piValue, const void* pSource) const;
    CItemData* pclGetItemData(const CDataAccess* pclAccess) const;

    /// The value of a key from those of its first components, as a binary; a null value ends it.
    void xBuildKey(const CDataAccess* pclAccess, CAny* pResult, uint32_t nCount, const CAny* const* apValues,
                   uint32_t dwFlags) const;
    /// The same from raw values, on the total size, in a block that the caller frees with XMALLOC_Del_.
    void xBuildKey(const CDataAccess* pclAccess, void** ppKey, const stRawValue* astValues) const;

    // ---- Building and completing a description

    /// From "name,letter[,length]". The name made of the marker's first two characters and "CLEUNIK" is a primary key.
    void xSetDescription(const char* pszText, const char* pszSourceName, const char* pszMarker);
    /// From a driver's item, without its key flags or components. A null name is the driver's.
    void xSetDescription(const CTableDesc* pclTable, INAItemDescription* piNative, const char* pszName);
    /// Takes the other's description, with unresolved components, and leaves it empty.
    void xTransferDescription(CItem* pclOther);
    /// For an item that a program has described.
    void xCheckDescription() const;
    /// Turns the described size into bytes, so it runs once on a simple item. The table must hold the components.
    void xCompleteDescription(const CTableDesc* pclTable);
    /// All that a deserialised composite key needs: finds the items of its components.
    void xResolveComponents(const CTableDesc* pclTable);

    // ---- Comparing and copying

    /// With an error object, each difference adds its explanation there. The options are `itemcompare::` bits.
    bool bHasSameDescriptionAs(const CItem* pclOther, uint32_t dwOptions, CXError* pclError) const;
    /// Whether the stored form of the other item can be read as this one.
    bool bHasCompatibleDescription(const CItem* pclOther, CXError* pclError) const;
    /// Marks what the change from the old item, which may be null, to this one asks for.
    void xBuildUpgrade(CUpgrade* pclPlan, const CItem* pclOld) const;

    void xCopyPhysicalDescription(const CItem* pclSource);
    /// Gives the target the key word, flags, caption, locales and digits.
    void xCopyUninitializedMembers(CItem* pclTarget, bool bLinks) const;
    void xQuery_CopyUninitializedMembers(CItem* pclTarget) const { xCopyUninitializedMembers(pclTarget, false); }
    /// A new item that nobody references yet. The options are `itemclone::` bits. The components of a composite key
    /// are those of the same names in the table.
    CItem* xpclGetClone(const CTableDesc* pclTable, uint32_t dwOptions, bool bKeepReadOnly) const;

    virtual void vxCopyContext(CContext* pclContext, const CItem* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// A new item that nobody references yet.
    virtual CItem* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions) const;
    static void xCopyArrayCItem(CContext* pclContext, CTSimpleArray<CItem*>* ptabTarget,
                                const CTSimpleArray<CItem*>* ptabSource, CHashTableBounce* pclMap,
                                ICopyContextInfo* piInfo, uint32_t dwOptions, bool bAddRef);

    // ---- The serialised forms (docs/formats/descriptions.md). The readers start after the tag, and throw a CXError
    // on a form that is cut short or inconsistent. The static ones give an item that nobody references yet.

    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwVersion) const;
    virtual bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion, void* pExtra);
    virtual bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion) const;
    bool _bSerialiseCommon(CRZBuffer* pclBuffer, uint32_t dwVersion) const;
    static CItem* pDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion);
    static CItem* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion, void* pExtra);
    /// Steps over a client/server form.
    static void SeekSerializedItem(CRZBuffer* pclBuffer, CVXClient* pclClient);

    // ---- The setters of the language: false with the error filled on a read-only item or for a value out of range.
    // Elements and components count from 1.

    bool bSetName(const char* pszText, CXError* pclError) override;
    bool bSetCaption(const char* pszText, CXError* pclError) override;
    bool bSetType(_eVITEMTYPE eType, CXError* pclError) override;
    bool bSetDimension(int32_t nDimension, CXError* pclError) override;
    bool bSetLogicalSize(int32_t nSize, CXError* pclError) override;
    bool bSetKeySize(int32_t nSize, CXError* pclError);
    bool bSetDefaultValue(const CAny* pValue, int32_t nElement, CXError* pclError) override;
    /// The names of the components, joined by "+".
    bool bSetKeyExpression(const char* pszText, CXError* pclError) override;
    bool bSetComponent(const char* pszName, int32_t nComponent, CXError* pclError);
    bool bSetPrimary(bool bOn, CXError* pclError) override;
    bool bSetUnique(bool bOn, CXError* pclError) override;
    bool bSetDuplicates(bool bOn, CXError* pclError) override;
    bool bSetKeyType(_eVKEYTYPE eKind, CXError* pclError);
    bool bSetAscendant(bool bOn, int32_t nComponent, CXError* pclError) override;
    bool bSetIgnoreCase(bool bOn, int32_t nComponent, CXError* pclError) override;
    bool bSetIgnorePunctuation(bool bOn, int32_t nComponent, CXError* pclError) override;
    bool bSetIgnoreAccent(bool bOn, int32_t nComponent, CXError* pclError) override;
    bool bSetOrderType(_eVORDER eOrder, int32_t nComponent, CXError* pclError);
    bool bSetContentType(_eVCONTENTTYPE eType, CXError* pclError) override;

    // The checks of those setters, in ItemSetters.cpp. They turn an index counted from 1 into one counted from 0.

    bool __bSetPropAllowed(CXError* pclError) const;
    /// -1 stays with `bAllowNone`, and is otherwise the only element of a plain item.
    bool __bValidKLIndex_Allowed(int32_t* pnIndex, bool bAllowNone, CXError* pclError) const;
    /// -1 stays. The second grows the components to hold the index.
    bool __bValidKLComponent_Get(int32_t* pnIndex, CXError* pclError) const;
    bool __bValidKLComponent_Set(int32_t* pnIndex, CXError* pclError);

    // ---- Properties, and the handlers that the property table calls

    bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pValue, CXError* pclError) override;
    bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pValue, CXError* pclError) const override;
    FnPropertyReader bGetPropInvalid, bGetPropName, bGetPropType, bGetPropDimension, bGetPropSize, bGetPropDefaultValue,
        bGetPropKeyType, bGetPropKeyExpression, bGetPropAccentSensitive, bGetPropCaseSensitive,
        bGetPropPunctuationSensitive, bGetPropPhysicalIndex, bGetPropNumComponent, bGetPropMemo, bGetPropLiteral,
        bGetPropComposedKey, bGetPropComponent, bGetPropNumerical, bGetPropBinary, bGetPropCaption, bGetPropOrderType,
        bGetPropInitialItem, bGetPropInitialFile, bGetPropExtendedInfo, bGetPropNullDefaultValue, bGetPropNbThumbnail,
        bGetPropMaxThumbnailWidth, bGetPropMaxThumbnailHeight, bGetPropThumbnail, bGetPropVisibleEndUser,
        bGetPropInfoThumbnailGeneration, bGetPropIntegerPart, bGetPropDecimalPart, bGetPropLocale, bGetPropKeySize,
        bGetPropDescribedLocale;
    FnPropertyWriter bSetPropInvalid, bSetPropName, bSetPropType, bSetPropDimension, bSetPropSize, bSetPropDefaultValue,
        bSetPropKeyType, bSetPropKeyExpression, bSetPropAccentSensitive, bSetPropCaseSensitive,
        bSetPropPunctuationSensitive, bSetPropComponent, bSetPropOrderType, bSetPropExtendedInfo,
        bSetPropNullDefaultValue, bSetPropMaxThumbnailWidth, bSetPropMaxThumbnailHeight, bSetPropVisibleEndUser,
        bSetPropIntegerPart, bSetPropDecimalPart, bSetPropLocale, bSetPropKeySize;

private:
    template <class T>
    static void __SetBits(T& bits, T mask, bool bOn) {
        bits = bOn ? bits | mask : bits & ~mask;
    }
    void __SetKeyKind(uint16_t wKind, bool bOn);
    void __SetKeyOption(uint16_t wMask, uint16_t wBits, int32_t nComponent);
    bool __bKeyOption(uint16_t wBit, int32_t nComponent) const;
    uint32_t __nComputeKeySize() const;
    stCOMPONENT& __stGrowComponents(uint32_t nComponent);
    bool __bDescribedAsSimple() const { return m_tabComponentNames.size() <= 1; }
    void __CompleteSimpleItem();
    void __xCompleteComposedKey(const CTableDesc* pclTable);
    void __CompleteDefaultValues();
    void __SetEmptyDefaultValues();
    void __DeleteTabDefaultValue();
    uint32_t __nCopyComposedValue(uint8_t* pbyTarget, const CRecord* pclRecord) const;
    bool __bCompareLayout(const CItem& clOther, uint32_t dwOptions, CXError* pclError) const;
    bool __bCompareFlags(const CItem& clOther, uint32_t dwOptions, CXError* pclError) const;
    bool __bCompareComponents(const CItem& clOther, uint32_t dwOptions, CXError* pclError) const;
    void __xCopyOwnMembers(const CItem& clSource);
    void __xShareLinks(const CItem& clSource);
    void __xReadComponents(CRZBuffer* pclBuffer);
    void __xReadDefaultValues(CRZBuffer* pclBuffer);
    void __Term();

    bool m_bReadOnly = false;
    eVXTYPES m_eStorageType = eVXTYPES::None;
    eITEMTYPE m_eCategory = eITEMTYPE::None;
    uint16_t m_wKLType = 0;
    char m_szGUID[GUIDLength + 1] = {};
    COptionalText m_sName;
    COptionalText m_sSearchName;
    COptionalText m_sCaption;
    COptionalText m_sExtendedInfo;
    COptionalText m_sDBType;
    uint32_t m_nDimension = 1;
    uint32_t m_nItemSize = 0;
    mutable std::atomic<uint32_t> m_nKeySize{0};
    uint32_t m_nOffset = 0;
    uint32_t m_nOffset55 = 0;
    uint32_t m_nLogicalIndice = 0;
    uint32_t m_nPhysicalIndice = 0;
    int32_t m_nSubItemIndice = 0;
    int32_t m_nNullFlagIndice = -1;
    const uint64_t m_nKeyValueIndice;
    bool m_bXBaseNumeric = false;
    int32_t m_nIntegerPart = -1;
    int32_t m_nDecimalPart = -1;
    CDualRefCount m_clReferences;
    uint16_t m_wKeyType = 0;
    uint16_t m_wFlags = FlagUpdatable;
    uint32_t m_dwFlags = FlagVisibleEndUser;
    int32_t m_nKeyIndice = -1;
    std::vector<CRef<CLink>> m_tabForeignLinks;
    CRef<CLink> m_pclPrimaryLink;
    std::vector<std::unique_ptr<CAny>> m_tabDefaultValues;
    bool m_bNullDefaultValue = false;
    CRef<CItem> m_pclLinkedComposedKey;
    std::vector<CRef<CItem>> m_tabLinkedComponents;
    std::vector<_stTHUMBNAILTYPE> m_tabThumbnails;
    COptionalText m_sSourceName;
    COptionalText m_sNameInSource;
    int32_t m_nIndiceInSource = -1;
    std::vector<stCOMPONENT> m_tabComponents;
    std::vector<COptionalText> m_tabComponentNames;  ///< As described; may be shorter than the components.
    COptionalText m_sXBaseIndexPath;
    COptionalText m_sXBaseKeyExpression;
    COptionalText m_sDescribedLocale;
    COptionalText m_sLocale;
    mutable std::atomic<ICollator*> m_piCollator{nullptr};
};
