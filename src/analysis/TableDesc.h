#pragma once

#include <concepts>
#include <optional>
#include <vector>

#include "analysis/TableSettings.h"
#include "base/DualRefCount.h"
#include "base/RZGUID.h"
#include "base/TString.h"
#include "host/DataSourceDescription.h"

class CAny;
class CContext;
class CFTDesc;
class CHashTableBounce;
class CItem;
class CNAVXConnectionDescription;
class CRecord;
class CRecordVX;
class CUpgrade;
class CVXClient;
class ICopyContextInfo;

/// The options of CTableDesc::bHasSameDescriptionAs, besides those of the items' comparison, which it passes on.
namespace tablecompare {
inline constexpr uint32_t Settings = 0x1;  ///< format, ciphers, packing, flags, journal and replication count too
}

/// The description of a data file, a query or a result set: its names and settings, its items in record order, its keys
/// and its full-text indexes. The machine holds it through its first base.
///
/// A new one has no reference, and ends when both the engine's count and the outside count are back to 0. One thread
/// builds it; afterwards its items no longer change and any thread may read it. The names, paths, flags and identifier
/// may still be set then. Texts are never null, and stay valid as long as the description; a null text sets "".
class CTableDesc final : public IVXDataSourceDescription, public INADataSourceDescription, public ITableDesc {
public:
    /// The first byte of the client/server form.
    static constexpr uint8_t TagCS = 33;

    CTableDesc();
    CTableDesc(const CTableDesc&) = delete;
    CTableDesc& operator=(const CTableDesc&) = delete;
    ~CTableDesc();

    int32_t nGetVersion() override { return 0x110001; }
    int32_t nGetCompatSince() override { return 0x90001; }
    int32_t nGetDllNum() override { return nVardexLibrary; }
    int32_t nGetNAVersion() override { return 1; }
    int32_t nGetNACompatSince() override { return 1; }

    void AddRef() override;
    uint32_t dwRelease() override;
    void ExternalAddRef() override;
    int32_t nExternalRelease() override;
    /// For CRef.
    void dwAddRef() { AddRef(); }
    /// The engine's references.
    uint32_t dwGetRef() const;

    // Names and places

    /// As described, and as stored in the data file: the password key derives from it.
    const char* pszGetLogicalName() const override { return m_stSettings.sLogicalName.pszGet(); }
    void xSetLogicalName(const char* pszName) { m_stSettings.sLogicalName = pszName; }
    /// The name under which an external file was declared; the logical name for any other.
    const char* pszGetAliasedLogicalName() const;
    void xSetAliasedLogicalName(const char* pszName) { m_sAliasedLogicalName = pszName; }
    const char* pszGetPhysicalName() const override { return m_stSettings.sPhysicalName.pszGet(); }
    void xSetPhysicalName(const char* pszName) { m_stSettings.sPhysicalName = pszName; }
    /// With its dot, or empty. The setter takes it with or without.
    const char* pszGetExtension() const override { return m_stSettings.sExtension.pszGet(); }
    void xSetExtension(const char* pszExtension);
    /// The original form may hold "<MAIN_VX_DIR>"; in the other, the substitution directory or "." stands for it.
    const char* pszGetOrgDefaultDirectory() const { return m_stSettings.sDirectory.pszGet(); }
    const char* pszGetDefaultDirectory() const { return m_sDefaultDirectory.pszGet(); }
    void xSetDefaultDirectory(const char* pszDirectory);
    const char* pszGetSubstDirectory() const { return m_stSettings.sSubstDirectory.pszGet(); }
    void xSetSubstDirectory(const char* pszDirectory);
    /// At most two characters are kept.
    const char* pszGetAbbreviation() const { return m_stSettings.sAbbreviation.pszGet(); }
    void xSetAbbreviation(const char* pszAbbreviation);
    const char* pszGetCaption() const { return m_sCaption.pszGet(); }
    void xSetCaption(const char* pszCaption) { m_sCaption = pszCaption; }
    const char* pszGetExtendedInfo() const { return m_stSettings.sExtendedInfo.pszGet(); }
    void xSetExtendedInfo(const char* pszInfo) { m_stSettings.sExtendedInfo = pszInfo; }
    /// The physical name when none was set.
    const char* pszGetDBTableName() const override;
    void xSetDBTableName(const char* pszName) { m_stSettings.sDBTableName = pszName; }

    // The analysis, name and password of the file in generation 5.5. They are in none of the serialised forms.
    const char* pszGetRZD5Name() const { return m_sRZD5Name.pszGet(); }
    void xSetRZD5Name(const char* pszName) { m_sRZD5Name = pszName; }
    void xSetInitialRZD5Name(const char* pszName) { m_sInitialRZD5Name = pszName; }
    const char* pszGetName55() const { return m_sName55.pszGet(); }

    // The directories of the journal and of replication. With `bOriginal` a setter changes both forms.
    const char* pszGetSaveTablePath() const { return m_stSettings.stSaveTablePath.sCurrent.pszGet(); }
    const char* pszGetOperationTablePath() const { return m_stSettings.stOperationTablePath.sCurrent.pszGet(); }
    const char* pszGetLogBackupPath() const { return m_stSettings.stLogBackupPath.sCurrent.pszGet(); }
    const char* pszGetReplicationPath() const { return m_stSettings.stReplicationPath.sCurrent.pszGet(); }
    const char* pszGetOrgSaveTablePath() const { return m_stSettings.stSaveTablePath.sOriginal.pszGet(); }
    const char* pszGetOrgOperationTablePath() const { return m_stSettings.stOperationTablePath.sOriginal.pszGet(); }
    const char* pszGetOrgLogBackupPath() const { return m_stSettings.stLogBackupPath.sOriginal.pszGet(); }
    const char* pszGetOrgReplicationPath() const { return m_stSettings.stReplicationPath.sOriginal.pszGet(); }
    void xSetSaveTablePath(const char* pszPath, bool bOriginal = false);
    void xSetOperationTablePath(const char* pszPath, bool bOriginal = false);
    void xSetLogBackupPath(const char* pszPath, bool bOriginal = false);
    void xSetReplicationPath(const char* pszPath, bool bOriginal = false);

    // Identity

    /// At most 32 characters are kept; either may be empty.
    const char* pszGetAnalysisGUID() const { return m_stSettings.sAnalysisGUID.pszGet(); }
    const char* pszGetTableGUID() const { return m_stSettings.sTableGUID.pszGet(); }
    void xSetTableGUID(const char* pszGUID);
    /// The identifier of one creation of the file; zero until one is set.
    CRZGUID clGetFileGUID() const;
    void SetFileGUID(const CRZGUID& clGUID);
    uint32_t nGetGenerationVersion() const { return m_stSettings.nGeneration; }
    void SetGenerationVersion(uint32_t nGeneration) { m_stSettings.nGeneration = nGeneration; }

    // Kind and settings

    eDATATYPE eGetType() const { return m_stSettings.eType; }
    void SetType(eDATATYPE eType) { m_stSettings.eType = eType; }
    /// The kind, or eDATATYPE::XBase when the connection is to xBase files.
    eDATATYPE eGetDataType() const;
    int32_t nGetSubType() const { return m_stSettings.nSubType; }
    void SetSubType(int32_t nSubType) { m_stSettings.nSubType = nSubType; }

    eFORMAT eGetFormat() const { return m_stSettings.eFormat; }
    void SetFormat(eFORMAT eFormat) { m_stSettings.eFormat = eFormat; }
    eBUFFER_CRYPTMETHOD eGetFicCryptMethod() const { return m_stSettings.eFicCryptMethod; }
    eBUFFER_CRYPTMETHOD eGetNdxCryptMethod() const { return m_stSettings.eNdxCryptMethod; }
    eBUFFER_CRYPTMETHOD eGetMmoCryptMethod() const { return m_stSettings.eMmoCryptMethod; }
    eBUFFER_PACKMETHOD eGetMmoPackMethod() const { return m_stSettings.eMmoPackMethod; }
    void SetFicCryptMethod(eBUFFER_CRYPTMETHOD eMethod) { m_stSettings.eFicCryptMethod = eMethod; }
    void SetNdxCryptMethod(eBUFFER_CRYPTMETHOD eMethod) { m_stSettings.eNdxCryptMethod = eMethod; }
    void SetMmoCryptMethod(eBUFFER_CRYPTMETHOD eMethod) { m_stSettings.eMmoCryptMethod = eMethod; }
    void SetMmoPackMethod(eBUFFER_PACKMETHOD eMethod) { m_stSettings.eMmoPackMethod = eMethod; }
    /// logmethod:: bits.
    uint32_t dwLogMethod() const { return m_stSettings.dwLogMethod; }
    void SetLogMethod(uint32_t dwMethod) { m_stSettings.dwLogMethod = dwMethod; }
    _eVREPLICAT eGetReplicat() const { return m_stSettings.eReplicat; }
    void SetReplicat(_eVREPLICAT eReplicat) { m_stSettings.eReplicat = eReplicat; }

    bool bGetHugeFile() const { return __bGetFlag(tableflag::HugeFile); }
    bool bGetDynamic() const { return __bGetFlag(tableflag::Dynamic); }
    bool bGetFileReplicated() const { return __bGetFlag(tableflag::Replicated); }
    bool bGetTransactionFile() const { return __bGetFlag(tableflag::TransactionFile); }
    /// True for a journal file, not for a journaled one.
    bool bGetLogFile() const { return __bGetFlag(tableflag::LogFile); }
    bool bGetSpace() const { return __bGetFlag(tableflag::Space); }
    bool bGetNullSupported() const { return __bGetFlag(tableflag::NullSupported); }
    bool bGetSecure() const { return __bGetFlag(tableflag::Secure); }
    /// The file lies in the application library.
    bool bGetInLibrary() const { return __bGetFlag(tableflag::InLibrary); }
    bool bGetDBaseTable() const { return __bGetFlag(tableflag::DBaseTable); }
    void SetHugeFile(bool bOn) { __SetFlag(tableflag::HugeFile, bOn); }
    void SetDynamic(bool bOn = true) { __SetFlag(tableflag::Dynamic, bOn); }
    void SetFileReplicated(bool bOn) { __SetFlag(tableflag::Replicated, bOn); }
    void SetTransactionFile(bool bOn) { __SetFlag(tableflag::TransactionFile, bOn); }
    void SetLogFile(bool bOn) { __SetFlag(tableflag::LogFile, bOn); }
    void SetSpace(bool bOn) { __SetFlag(tableflag::Space, bOn); }
    void SetNullSupported(bool bOn) { __SetFlag(tableflag::NullSupported, bOn); }
    void SetSecure(bool bOn) { __SetFlag(tableflag::Secure, bOn); }
    void SetDBaseTable(bool bOn) { __SetFlag(tableflag::DBaseTable, bOn); }

    /// Null for a local file. Neither getter adds a reference; a connection that was ever set lives as long as the
    /// description.
    CNAVXConnectionDescription* pclGetConnection() const { return m_pclConnection.load(); }
    void SetConnection(CNAVXConnectionDescription* pclConnection);
    /// The connection's provider; ePROVIDER::Local without one.
    ePROVIDER eGetProvider() const;

    /// In the description of a journal's backup file, that of the journaled file; otherwise null.
    CTableDesc* pclGetSourceTableDesc() const { return m_pclSource.get(); }
    void SetSourceTableDesc(CTableDesc* pclSource) { m_pclSource = CRef<CTableDesc>::Share(pclSource); }

    /// Guards the properties only. Returns the former state.
    bool bSetReadOnly(bool bReadOnly);

    // Items, by physical index: the stored ones first, then the composite keys. None comes with a reference.

    uint32_t nGetNumItems() const override { return static_cast<uint32_t>(m_astItems.size()); }
    /// The items that have bytes and a null bit in the record.
    uint32_t nGetNumItemPhysicallyInFic() const override { return m_nStoredItems; }
    uint32_t nGetNumKeys() const override { return static_cast<uint32_t>(m_apclKeys.size()); }
    uint32_t nGetNumMemos() const { return m_nMemos; }
    /// Null past the last item, and for a hidden one.
    template <std::integral Index>
    CItem* pclGetItem(Index nItem) const {
        return static_cast<std::size_t>(nItem) < m_astItems.size() ? m_astItems[nItem].pclItem : nullptr;
    }
    /// By name or alias, ignoring case and accents; or null.
    CItem* pclGetItem(const char* pszName) const;
    /// The name of the item behind an alias; any other name is returned as it is.
    const char* pszGetItemOriginalName(const char* pszName) const;
    CItem* pclGetKey(uint32_t nKey) const { return nKey < m_apclKeys.size() ? m_apclKeys[nKey] : nullptr; }
    /// The first key, else the first item that is no memo, else the first item.
    CItem* pclGetBestParseItem() const;

    INAItemDescription* piNAGetItem(uint32_t nItem) const override;
    INAItemDescription* piGetBestParseItemDesc() const override;
    IItem* piGetItem(uint32_t nItem) const override;
    IItem* piGetItemByName(const char* pszName) const override;
    IItem* piGetKey(uint32_t nKey) const override;

    /// The size of a record's data area, under three names.
    uint32_t nGetDiskRecordSize() const override { return m_nRecordSize; }
    uint32_t nGetMemoryRecordSize() const { return m_nRecordSize; }
    uint32_t nGetPhysicalRecordSize() const { return m_nRecordSize; }

    /// An item is a Unicode text, a Unicode memo or a decimal.
    bool bType12() const;
    /// There is a full-text index.
    bool bType13() const { return !m_apclFTDescs.empty(); }
    /// A memo item is a key.
    bool bIndexMemo() const;
    /// A full-text index covers a memo item.
    bool bFullTextMemo() const;

    /// Keeps this very item, completed already, with a reference; sets its read-only flag, its indexes, and its offset,
    /// which is its own or the end of the record, whichever is further. An ordinary item goes before the composite
    /// keys. In a description of kind eDATATYPE::Query the item keeps its offset and indexes: set the kind first.
    /// An item that nobody else holds ends when this throws.
    void xAddItem(CItem* pclItem, bool bReadOnly, int nUnused = 0);
    /// The same, always at the end of the record.
    void xAddItemWithoutGap(CItem* pclItem, bool bReadOnly = true);
    /// Adds an item from its text form, "NAME,T,30". "<abbreviation>CLEUNIK" is the primary key.
    void xAddItemFromText(const char* pszDescription);
    /// Reserves a physical index, a null bit and `nSize` bytes at the end of the record for an item that the
    /// description does not hold. Returns the index.
    uint32_t xnAddHiddenItem(uint32_t nSize);
    /// Gives the existing item `pszName` one more name.
    void xSetAlias(const char* pszName, const char* pszAlias);

    /// A word for each item that belongs to the data accesses; 0 at first.
    uint32_t dwGetItemSetting(uint32_t nItem) const;
    void SetItemSetting(uint32_t nItem, uint32_t dwSetting);
    /// Takes the words of another description, when it has as many items.
    void CopyItemSettings(const CTableDesc* pclOld);

    // Full-text indexes, in the order of the full-text file.

    uint32_t nGetNumFTIndex() const { return static_cast<uint32_t>(m_apclFTDescs.size()); }
    CFTDesc* pclGetFTDesc(uint32_t nIndex) const;
    /// Keeps this very description, with a reference, and gives it its rank as identifier.
    void xAddFT(CFTDesc* pclIndex, bool bReadOnly = true);

    // The default record

    /// Null until one is created or set, and again once an item is added.
    CRecordVX* pclGetDefaultRecord() const { return m_pclDefaultRecord.get(); }
    /// Builds it from the items' default values.
    void xCreateDefaultRecord();
    /// Writes the items' default values into a record of this layout.
    void xInitDefaultRecord(CRecord* pclRecord) const;
    /// Keeps the record, with a reference, and takes the items' default values from it.
    void SetDefaultRecord(CRecordVX* pclRecord);

    // Building

    /// Names the file, logically and physically, with the extension ".fic".
    void xInitDefaultDescription(const char* pszName);
    /// Takes the names, directories, identifiers, settings and connection of another; none of its items or indexes.
    void xCopyDescription(const CTableDesc* pclSource);
    /// Makes this empty description a deep copy of another, which is left as it is.
    void xTransferDescription(const CTableDesc* pclSource, int nUnused = 0);
    /// A deep copy without reference. The arguments are those of CItem::xpclGetClone; a copy without keys has no
    /// composite keys.
    CTableDesc* xpclGetClone(uint32_t dwOptions = 0, bool bKeepReadOnly = false) const;
    /// A new description, without reference, of a driver's table or result. A null name takes the driver's.
    static CTableDesc* xpclGetTableDesc(INADataSourceDescription* piSource, CNAVXConnectionDescription* pclConnection,
                                        const char* pszName);

    // What the program describes is checked first.
    void xCheckDescription() const;
    void xCheckNewItemDescription(const CItem* pclItem) const;
    void xCheckNewFTIndexDescription(const CFTDesc* pclIndex) const;
    /// Supplies the physical name, extension and directory that were not given, and the default record.
    void xCompleteDescription();

    void vxCopyContext(CContext* pclContext, CTableDesc* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions);
    CTableDesc* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                 uint32_t dwOptions);

    // Comparison and upgrade. The error may be null; it receives the explanation.

    /// Compares the items pairwise, with the options of CItem::bHasSameDescriptionAs and of tablecompare::. Ignoring
    /// the layout also ignores keys and full-text indexes. Names and directories never count.
    bool bHasSameDescriptionAs(const CTableDesc* pclOther, uint32_t dwOptions = 0, CXError* pclError = nullptr) const;
    /// True when every item of the other has a compatible item of the same name here.
    bool bHasCompatibleDescription(const CTableDesc* pclOther, CXError* pclError = nullptr) const;
    /// Marks in the plan what must be rewritten to bring a file of the old description to this one. An item that takes
    /// the locale of its creation gets its old one.
    void xBuildUpgrade(CUpgrade* pclPlan, const CTableDesc* pclOld, const char* pszFileName = nullptr) const;

    /// Gives the context's creation locale to the Unicode items that are described as taking it.
    void UpdateUnicodeLanguage(CContext* pclContext);
    /// The same, except that such an item keeps the locale that it has in the old description.
    void InitLocaleForUpgrade(const CTableDesc* pclOld, CContext* pclContext);

    // Properties, by their numbers in the language. The index is not used. These two are the handlers of object kind 3.

    bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError) const override;
    bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError) override;
    /// For data accesses: as bGetProperty, and also LogFile, TransactionFile, GUIDAnalysis and GUIDFile.
    bool bGetPropertyForAccess(int32_t nProperty, CAny* pclValue, CXError* pclError) const;
    bool bGetPropAnalysisGUID(int32_t nIndex, CAny* pclValue, CXError* pclError) const;
    bool bGetPropTableGUID(int32_t nIndex, CAny* pclValue, CXError* pclError) const;

    // Serialised forms (docs/formats/table-description.md), self-delimiting and checksummed. They carry neither links
    // nor connection. Writing changes nothing here; reading fills an empty description, which is then ready for use.
    // The results are always true: a failure throws.

    /// The form stored in a data file. Reading throws err::HeaderDamaged.
    bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwVersion = 0) const;
    bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion = 0);
    /// The size of that form.
    uint32_t xnGetStoredSize() const;
    /// The room that the data file from which this description was read has for that form; 0 when it is not known.
    uint32_t nGetStoredRoom() const { return m_nStoredRoom; }
    void SetStoredRoom(uint32_t nRoom) { m_nStoredRoom = nRoom; }

    /// The client/server form. The reader starts after the tag, and throws err::ServerProtocolError.
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion = 0) const;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion = 0, void* pExtra = nullptr);

private:
    friend class CAnalysis;
    friend class CTableDescForm;

    struct stItemSlot {
        CItem* pclItem = nullptr;  ///< With a reference; null for a hidden item.
        mutable uint32_t dwSetting = 0;
    };
    struct stAlias {
        CTString sAlias;
        CItem* pclItem;
    };

    // The flag word changes while others read it.
    bool __bGetFlag(uint32_t dwFlag) const { return m_dwFlags.load(std::memory_order_relaxed) & dwFlag; }
    void __SetFlag(uint32_t dwFlag, bool bOn);
    stTableSettings __stGetSettings() const;
    void __SetSettings(const stTableSettings& stSettings);
    void __ResolveDefaultDirectory();
    void __CompleteNames();
    bool __xbWriteText(int32_t nProperty, const char* pszText);

    void __xAddItem(CItem* pclItem, bool bReadOnly, bool bKeepGap);
    void __xAppendAsItIs(CItem* pclItem);
    uint32_t __xnReserveBytes(uint64_t llOffset, uint64_t llSize);
    uint32_t __xnInsertSlot(CItem* pclItem);
    void __Renumber();
    void __ListKeysAndMemos();
    CRef<CRecordVX> __xpclNewRecord() const;
    template <class ItemCopier>
    void __xCopyContent(const CTableDesc& clSource, ItemCopier fnCopy);
    void __ApplyCreationLocale(const CTableDesc* pclOld, CContext* pclContext) const;
    bool __bHasSameSettingsAs(const CTableDesc& clOther) const;
    bool __bHasSameFullTextAs(const CTableDesc& clOther) const;

    CDualRefCount m_clReferences;
    stTableSettings m_stSettings;  ///< Its flags are not kept up: m_dwFlags holds them.
    std::atomic<uint32_t> m_dwFlags{0};
    CStableText m_sDefaultDirectory;
    CStableText m_sAliasedLogicalName;
    CStableText m_sCaption;
    CStableText m_sRZD5Name;
    CStableText m_sInitialRZD5Name;
    CStableText m_sName55;
    CStableText m_sRZD5Password;
    CRZGUID m_clFileGUID;
    std::optional<int32_t> m_nWrittenType;  ///< The property Type, when the program has written it.
    bool m_bReadOnly = false;
    uint32_t m_nStoredRoom = 0;

    std::atomic<CNAVXConnectionDescription*> m_pclConnection{nullptr};
    std::vector<CRef<CNAVXConnectionDescription>> m_apclHeldConnections;
    CRef<CTableDesc> m_pclSource;

    std::vector<stItemSlot> m_astItems;
    std::vector<CItem*> m_apclKeys;
    std::vector<stAlias> m_astAliases;
    std::vector<CRef<CFTDesc>> m_apclFTDescs;
    uint32_t m_nStoredItems = 0;
    uint32_t m_nMemos = 0;
    uint32_t m_nRecordSize = 0;
    CRef<CRecordVX> m_pclDefaultRecord;
};
