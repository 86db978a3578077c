#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "storage/Checksum.h"
#include "storage/VXFile.h"

class CFileFicPreload;
class CFileMmo;
class CItemData;
class CRecord;
class CRecordVX;
class IGaugeControl;

/// A data file (docs/formats/data-file.md). Give its CLocks the table's critical section.
///
/// A change goes: xPrepareFor..., memos, index pass, record, end of the index pass, xEnd... The prepare step takes the
/// header lock and refuses what others have locked; when it throws, nothing is held. The end step writes the header,
/// and does nothing when its bracket is not the innermost one open, so it may follow a failed prepare step or run
/// twice. A record operation that fails for lack of room leaves the file as it was.
///
/// A record number outside the file throws CXException_EOF. The operations go by the state that a record has in the
/// file, not by the state of the object that they are given. While a protected file has the wrong key, all that touches
/// the data of a record throws err::WrongPassword.
class CFileFic : public CVXFile {
public:
    /// Without a description the object takes the one that it reads.
    explicit CFileFic(CTableDesc* pclDesc = nullptr);
    ~CFileFic() override;
    void Close() override;

    // Description and header. The setters without an `x` take effect when the file is created or upgraded.

    /// Holds a reference. An opening hands the description the file's binary identifier and paths.
    void SetTableDesc(CTableDesc* pclDesc);
    CTableDesc* pclGetTableDesc() const;
    /// The description as the open file stores it, read anew.
    CRef<CTableDesc> xpclReadStoredTableDesc();
    /// The most bytes that a stored description of this file can take.
    uint32_t nGetDescriptionRoom() const;

    bool bPasswordProtected() const { return m_bProtected; }
    void SetPasswordProtected(bool bProtected) { m_bProtected = bProtected; }
    /// The opening leaves in force, for pGetCryptKey, the key that a file that is not secured holds; else zeros.
    bool bGoodCryptKey(const CryptKey* pKey) const;
    uint32_t dwGetCharset() const { return m_dwCharset; }
    void SetCharset(uint32_t dwCharset) { m_dwCharset = dwCharset; }
    void xSetCharset(const CFileUser& clUser, uint32_t dwCharset);
    uint32_t dwGetNdxGenerationVersion() const { return m_dwNdxGeneration; }
    uint32_t dwGetMmoGenerationVersion() const { return m_dwMmoGeneration; }
    void SetNdxVersion(uint32_t dwVersion) { m_dwNdxGeneration = dwVersion; }
    void SetMmoVersion(uint32_t dwVersion) { m_dwMmoGeneration = dwVersion; }
    void SetNdxCompatibleVersion() { m_dwNdxGeneration = dwGetGenerationVersion(); }
    void SetMmoCompatibleVersion() { m_dwMmoGeneration = dwGetGenerationVersion(); }
    /// A null path stays as it is.
    void xChangeLogOperationPath(const CFileUser& clUser, const char* pszSave, const char* pszOperation,
                                 const char* pszBackup);
    void xChangeReplicationPath(const CFileUser& clUser, const char* pszPath);

    // The other files of the set.

    /// The sequence number of the state that a file of the set (by its type) had when this file last wrote its own,
    /// or 0 when it has not seen one. Kept in the state, so it is written with the next change.
    uint64_t llGetSeenSequence(uint32_t dwType) const;
    void SeeSequence(uint32_t dwType, uint64_t llSequence);
    /// A file written before sets were bound gets an identity of its own. For a reindexation, which binds the files
    /// that it makes.
    void xEnsureSetIdentity();
    /// The identity that the next creation of this file will give it, for the files of the set made before it.
    const SetIdentity& abyGetNextSetIdentity();

    // Geometry and counts. On a local file system none of these makes a system call.

    /// The places have checks, so that a read that takes no lock can tell a place torn by a writer.
    bool bHasPlaceChecks() const { return m_bChecked; }
    int64_t oGetFirstRecordOffset() const { return __oPlacesStart() + (m_bChecked ? CheckBlockSize : 0); }
    int64_t _oRecordNumber2RecordOffset(int64_t llRecord) const;
    void SetRecordOffset(CRecord* pclRecord) const;
    int64_t xoGetSize() override;
    /// The number of places, whatever they hold.
    int64_t xllGetLastRecNum();
    void xValidRecordNumber(int64_t llRecord);
    int64_t xllGetNumActiveRecord(const CFileUser& clUser, uint32_t nContext, bool bRefresh);
    int64_t xllGetNumCrossedRecord(const CFileUser& clUser, uint32_t nContext, bool bRefresh);
    int64_t xllGetNumDeletedRecord(const CFileUser& clUser, uint32_t nContext, bool bRefresh);
    int32_t xnVVersion(const CFileUser& clUser, uint32_t nContext);

    // Brackets and record locks.

    void xPrepareForAdding(const CFileUser& clUser);
    void xEndAdding(const CFileUser& clUser);
    /// Accepts a number past the end, unlike the next two.
    void xPrepareForModifying(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType);
    void xPrepareForDeleting(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType);
    void xPrepareForCrossing(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType);
    /// Leave the asked type on the record, or the type held before when none was asked.
    void xEndModifying(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE ePrepared,
                       eLOCKTYPE eTransaction);
    void xEndDeleting(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE ePrepared,
                      eLOCKTYPE eTransaction);
    void xEndCrossing(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE ePrepared,
                      eLOCKTYPE eTransaction);
    /// Keeps writers out until xEndReading, which never throws and follows only a prepare step that succeeded.
    void xPrepareForReading(const CFileUser& clUser, int64_t llRecord);
    void xEndReading(const CFileUser& clUser, int64_t llRecord);

    eLOCKTYPE xeLockRecord(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType, eLOCKTYPE eTransaction);
    void xUnlockRecord(const CFileUser& clUser, int64_t llRecord, eDELETE_LOCKS_MODE eMode);
    void xUnlockRecordTRSOnFileLocked(const CFileUser& clUser, int64_t llRecord);
    eLOCKTYPE eGetLockTypeOnRecord(const CFileUser& clUser, int64_t llRecord, int nUnused = 0) const;
    bool bVInterditModifActive(const CFileUser& clUser) const { return m_clLocks.bZoneHeldBy(clUser); }
    bool bZoneLockedByReindexation(uint32_t nContext) const { return m_clLocks.bZoneLockedByOther(nContext); }

    // Reading.

    enum : int { ForChange = 0, ForReading = 1 };
    /// A record in any state, bound to this file. Without opt::AsStored it refuses an invalid header, and the mark of a
    /// transaction that nobody holds any more. Past the end, ForChange sets `*pbNew` and gives a deleted record for
    /// xModify to overwrite; or, given `pclToStore`, stores that there and gives it, its identifier set as by an add.
    CRef<CRecordVX> xpclGetRecord(const CFileUser& clUser, int64_t llRecord, int nMode = ForReading,
                                  bool* pbNew = nullptr, const CItemData* pclIdAuto = nullptr,
                                  CRecord* pclToStore = nullptr, uint32_t dwOptions = 0, int64_t oFileSize = -1);
    /// Into a record of the table's sizes, whose memo objects are left alone.
    void xGetRecord(const CFileUser& clUser, CRecord* pclRecord, int64_t llRecord, uint32_t dwOptions);
    /// Says whether a context may read a marked record whose transaction holds no lock on it any more: one that its
    /// own transaction changed, or any while it ends or undoes a transaction. `pszFile` is the access's name.
    static void s_SetTransactionTest(bool (*pfnInTransaction)(uint32_t nContext, const char* pszFile,
                                                              int64_t llRecord));
    CRef<CRecordVX> xpclCreateDefaultRecord();
    /// `pclRecord`, if given, is record `llRecord` as just read, and answers in place of the file.
    bool xbIsActiveRecord(int64_t llRecord, const CRecord* pclRecord = nullptr);
    /// Asks the processor to bring the mapped place of a record and its check closer, for a read that is to come, so
    /// that their bytes arrive while other work is done. It reads and checks nothing, and passes over a number that
    /// the file does not hold or a place that is not mapped. Inside a bracket, like a read.
    void Prefetch(int64_t llRecord) const;
    _eVRECORDSTATE xeGetRecordState(int64_t llRecord, const CRecord* pclRecord = nullptr);
    /// The first active one from `llRecord` on, else the last before it, else recnum::None.
    int64_t xllGetClosestActiveRecNum(int64_t llRecord);
    /// What repairs of the file gave up: the records that it had lost at its end, from the first to the last number
    /// (0 and 0 when none), and those whose places failed their checks (their number and the first of them); false
    /// when nothing was. The file keeps them until it is emptied or created anew.
    struct stGivenUp {
        int64_t llLostFirst = 0;
        int64_t llLostLast = 0;
        int64_t llDamaged = 0;
        int64_t llDamagedFirst = 0;
    };
    bool xbRecordsLost(stGivenUp* pstGivenUp);
    /// Either output may be null.
    void xVRecordInfo(int64_t llRecord, uint16_t* pwVersion, int32_t* plTime, bool bUnused = false);
    void PreLoadRecords(const CFileUser& clUser);

    // Changing. Each stamps the record object with its new state, version and time, and leaves its data alone.

    /// The first deleted record of the chain that no other context or process holds locked, else the end of the file.
    /// Inside an add, the number that it chose first, on which xAdd stores the record.
    int64_t xllGetRecNumUsedForNextAdd(const CFileUser& clUser = nullptr);
    /// These two store the record as active, with its indexed and transaction bits as given.
    void xAdd(const CFileUser& clUser, CRecord* pclRecord);
    void xModify(const CFileUser& clUser, const CRecord* pclOld, CRecord* pclNew);
    /// With the transaction mark, the place is not used again before xFreeTransactionRecord.
    void xDelete(const CFileUser& clUser, CRecord* pclRecord, bool bHasMemoFile = false);
    void xCross(const CFileUser& clUser, CRecord* pclRecord);
    void xUncross(const CFileUser& clUser, CRecord* pclRecord);
    /// Stores the record at its number, even past the end, in the state that it has.
    void xReplaceRecord(const CFileUser& clUser, CRecord* pclRecord);
    /// Deletes those that no transaction or other context holds. Given the memo file, frees their memos too.
    void xFreeAllCrossedRecord(const CFileUser& clUser, CFileMmo* pclMemoFile = nullptr);
    void xFreeTransactionRecord(const CFileUser& clUser, CRecord* pclRecord);
    void xFreeAllTransactionRecord(const CFileUser& clUser);
    using CVXFile::xRead;
    using CVXFile::xWrite;
    /// The way of a record that reads or writes itself, which must not change its state between active, crossed and
    /// deleted.
    void xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    void xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;

    // The automatic identifier.

    /// Throws err::AutoIdExhausted past the upper bound.
    int64_t xllGetNextIdAuto();
    void SetMaxIdAuto(const CItemData* pclIdAuto, const CRecord* pclRecord);
    void xSetIdAutoBounds(const CFileUser& clUser, int64_t llMin, int64_t llMax, int nUnused = 0);
    void xGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax);
    /// Reserves the next `llCount` identifiers.
    void xGetNextIdAutoBounds(const CFileUser& clUser, int64_t llCount, int64_t* pllFirst, int64_t* pllLast);

    // Maintenance. The gauge and the memo file may be null. The file has its own read-ahead, so a CDiskFileCache is
    // accepted as its stream but not needed.

    /// Throws err::IndexOutOfStep when the chain or the counts disagree with the records.
    void xCheckDeletedRecordLinks(const CFileUser& clUser);
    /// Mends record headers, counts the records again and rebuilds the chain. An invalid header becomes a deleted
    /// record under reindex::Delete. Takes reindex::Compact out of the mode when a transaction holds a record.
    /// A file that has lost its end keeps its whole records; the caller learns of the others by
    /// bTakeRecordsDropped. Until then every bracket on such a file throws err::RecordsLost, except within a
    /// CRepairScope.
    void xUpdateFile(const CFileUser& clUser, CRecord* pclBuffer, IGaugeControl* piGauge, _eVNDXMODE* peMode,
                     CFileMmo* pclMemoFile, double dStep);
    /// One step of a compaction, for `llRecord` = 1, 2, ...: brings the next active record down to that number and
    /// reads it; false when none is left. Crossed records are dropped. `*pllSource` receives the number that it had.
    /// With `*pbMoved`, the caller renumbers its memos before the next step. `pllBound` may be null.
    bool xbGetActiveRecord(const CFileUser& clUser, CRecord* pclBuffer, int64_t llRecord, int64_t* pllSource,
                           int64_t* pllBound, bool* pbMoved);
    /// What the last record pass gave up, once; false when it gave up nothing.
    bool bTakeRecordsDropped(stGivenUp* pstGivenUp);
    /// Lets a rebuild reach a file that has lost its end, so that its record pass can mend it.
    class [[nodiscard]] CRepairScope {
    public:
        explicit CRepairScope(CFileFic& clFile)
            : m_clFile(clFile), m_bFormer(std::exchange(clFile.m_bRepairing, true)) {}
        ~CRepairScope() { m_clFile.m_bRepairing = m_bFormer; }
        CRepairScope(const CRepairScope&) = delete;
        CRepairScope& operator=(const CRepairScope&) = delete;

    private:
        CFileFic& m_clFile;
        bool m_bFormer;
    };
    /// Cuts the file before that number, or after the last record that is active or in a transaction.
    void xEndCompact(int64_t llAfterLast);
    void xCompact(const CFileUser& clUser, CRecord* pclBuffer, IGaugeControl* piGauge, _eVNDXMODE eMode,
                  CFileMmo* pclMemoFile, double dStep);

    // Upgrades.

    /// Stores the object's own description, which is the new one. Refuses one that does not fit.
    void xUpgradeHeader(const CFileUser& clUser, const CUpgrade* pclPlan, const CTableDesc* pclOldDesc);
    /// Writes the record at its number, with its header as it is.
    void xUpgradeWriteRecord(CRecord* pclRecord);
    /// Takes the old file's identification and identifier counter, and counts and chains the records. May throw.
    void UpgradeGeneralHeaderInfo(CFileFic* pclOld, const CUpgrade* pclPlan);

protected:
    std::vector<uint8_t> _vxabyMakeKindHeader() override;
    void _vxReadKindHeader(std::span<const uint8_t> abyHeader) override;
    uint32_t _vnKindHeaderRoom(uint32_t nSize) const override;
    void _vxBeginCreation() override;
    void _vResetState() override;
    bool _vbAcceptState() override;
    void _vxRecover(bool bRepair) override;
    bool _vbEndIsLost() const override { return true; }
    void _vxCheckUsable() override;
    void _vKeyChanged() override;

private:
    friend class CFileNdx;

    static constexpr uint32_t RedoHeaderSize = 24;
    /// The places go by groups, each after the block of their checks (docs/formats/data-file.md).
    static constexpr uint32_t CheckSize = 8;
    static constexpr uint32_t PlacesPerGroup = 512;
    static constexpr uint32_t CheckBlockSize = CheckSize * PlacesPerGroup;
    /// The values of the state. An older engine wrote those up to LostFrom.
    enum : std::size_t {
        Active,
        Crossed,
        Deleted,
        ChainHead,
        LastId,
        MinId,
        MaxId,
        MovedTo,
        LostFrom,
        LostTo,
        IndexSeen,
        MemoSeen,
        FullTextSeen,
        DamagedFirst,
        DamagedCount,
        ValueCount
    };
    /// In the state's flags: a repair gave up records that the file had lost, or whose places failed their checks.
    static constexpr uint32_t RecordsLost = 8;
    static std::optional<std::size_t> s_nSeenValueOf(uint32_t dwType);
    enum : std::size_t { SavePath, OperationPath, BackupPath, ReplicationPath, PathCount };
    using KeyCheck = std::array<uint8_t, 20>;

    struct stBracket {
        eOPERATION eOperation;
        int64_t llRecord;
        std::optional<eLOCKTYPE> ePrevious;  ///< when the prepare step changed the record's lock
        int64_t llPlace = recnum::None;      ///< of an add, once chosen
    };

    static bool s_bActive(uint8_t byState);
    int64_t& __llValue(std::size_t nIndex) { return m_stState.allValues[nIndex]; }
    int64_t& __llCountOf(uint8_t byState);
    int64_t __oPlacesStart() const { return _oGetContentOffset() + RedoHeaderSize + m_nPlaceSize; }
    int64_t __oGroupSize() const { return CheckBlockSize + int64_t{PlacesPerGroup} * m_nPlaceSize; }
    // Every read and write of a place asks for these: they stay in the header, to be inlined.
    int64_t __oPlace(int64_t llRecord) const {
        if (!m_bChecked) return __oPlacesStart() + (llRecord - 1) * m_nPlaceSize;
        return __oPlacesStart() + (llRecord - 1) / PlacesPerGroup * __oGroupSize() + CheckBlockSize +
               (llRecord - 1) % PlacesPerGroup * m_nPlaceSize;
    }
    /// Where the file ends with that many places.
    int64_t __oEnd(int64_t llPlaces) const {
        return llPlaces == 0 ? __oPlacesStart() : __oPlace(llPlaces) + m_nPlaceSize;
    }
    /// The whole places that the first bytes of the file hold.
    int64_t __llPlacesIn(int64_t oSize) const;
    int64_t __oCheck(int64_t llRecord) const {
        return __oPlacesStart() + (llRecord - 1) / PlacesPerGroup * __oGroupSize() +
               (llRecord - 1) % PlacesPerGroup * CheckSize;
    }
    void __xRequireRecord(int64_t llRecord) const;
    void __xRequireKey() const;
    void __xRequireLayout(uint32_t nItems, uint32_t nValuesSize) const;
    [[noreturn]] void __xThrowRecordError(const CFileUser& clUser, uint32_t nCode, int64_t llRecord) const;
    [[noreturn]] void __xThrowOutOfStep(const CFileUser& clUser) const;

    // Records.
    void __xRefreshCounts(const CFileUser& clUser);
    int64_t __xllCount(const CFileUser& clUser, std::size_t nValue, bool bRefresh);
    void __xPrepare(const CFileUser& clUser, eOPERATION eOperation, int64_t llRecord, eLOCKTYPE eType);
    void __xEnd(const CFileUser& clUser, eOPERATION eOperation, int64_t llRecord, eLOCKTYPE eAsked,
                eLOCKTYPE eTransaction);
    void __xCheckReadable(const CFileUser& clUser, int64_t llRecord, uint8_t byState);
    void __xStoreRecord(const CFileUser& clUser, int64_t llRecord, CRecord* pclRecord, uint8_t byState);
    void __xChangeState(const CFileUser& clUser, CRecord* pclRecord, uint8_t byKept, uint8_t bySet);
    void __Bind(CRecord* pclRecord, int64_t llRecord);
    uint8_t* __xpbyImageOf(const CRecord* pclRecord) const;
    CRef<CRecordVX> __xpclNewRecord();
    CRef<CRecordVX> __xpclRecordPastEnd(const CFileUser& clUser, int64_t llRecord, bool bHasIdAuto, CRecord* pclToStore,
                                        uint32_t dwOptions);
    int64_t __xllReserveIds(const CFileUser& clUser, int64_t llCount);
    int64_t __xllFreePlace(const CFileUser& clUser);

    // Places. An image is plain; what is stored or encoded is as the file has it. All run inside a bracket.
    void __SetPlaces(int64_t llPlaces);
    int64_t __llRecordAt(int64_t oOffset, uint32_t nSize) const;
    void __xReadStored(int64_t llRecord, uint8_t* pbyImage, uint32_t nSize);
    /// Reads a whole place; false when the file holds less of it or it fails its check.
    bool __xbReadPassing(int64_t llRecord, uint8_t* pbyStored);
    /// True when the place passes; its sum is then kept, for a write that follows with nothing between.
    bool __bMatches(int64_t llRecord, const uint8_t* pbyStored, const uint8_t* pbyCheck);
    /// Before a place changes: its check takes the new content, and keeps that of the content that it replaces, so
    /// that the place passes whichever of the two a death leaves. `nOffset` and `nSize` give the part that changes.
    void __xWriteCheck(int64_t llRecord, const uint8_t* pbyPart, uint32_t nOffset, uint32_t nSize, bool bInChange);
    /// The check that such a write takes, into `pbyCheck`; false when it keeps the one it has, or the file has none.
    bool __xbMakeCheck(int64_t llRecord, const uint8_t* pbyPart, uint32_t nOffset, uint32_t nSize, uint8_t* pbyCheck);
    void __xReadImage(int64_t llRecord, uint8_t* pbyImage);
    uint8_t __xbyState(int64_t llRecord);
    const uint8_t* __xpbyEncoded(const uint8_t* pbyImage);
    void __xBeginRecordWrite();
    void __xWriteEncoded(int64_t llRecord, int64_t llMovedFrom);
    void __xWriteImage(int64_t llRecord, const uint8_t* pbyImage, int64_t llMovedFrom = 0);
    void __xAppend(int64_t llRecord, uint8_t* pbyImage, bool bLink);
    void __MakeDeletedImage(std::vector<uint8_t>& abyImage) const;
    void __xWriteGivenUp(int64_t llRecord);
    void __ClearMemoReferences(uint8_t* pbyImage) const;
    void __xStore(const CFileUser& clUser, int64_t llRecord, uint8_t* pbyImage, uint8_t byState);
    void __xSetState(const CFileUser& clUser, int64_t llRecord, uint8_t byState);
    void __xUnchain(const CFileUser& clUser, int64_t llRecord);
    int64_t __xllLinkOf(const CFileUser& clUser, int64_t llRecord);
    void __xRecount(bool bRechain);

    // Maintenance.
    void __xDropLostRecords();
    void __MarkGivenUp(const stGivenUp& stNew);
    bool __xbMendHeaders(bool bDeleteInvalid);
    void __xRenumberMemos(CFileMmo* pclMemoFile, int64_t llRecord);
    void __xBeginCompaction(const CFileUser& clUser);

    // The header.
    KeyCheck __abyKeyCheck(const CryptKey& abyKey) const;
    std::vector<uint8_t> __xabyDescription() const;
    uint32_t __nRoomBesideDescription() const;
    void __TakeSettings();
    void __CompleteDescription(CTableDesc& clDesc) const;
    void __xChangePaths(const CFileUser& clUser, const std::array<const char*, PathCount>& apszPaths);

    CRef<CTableDesc> m_pclDesc;
    bool m_bHeaderKnown = false;  ///< since the opening
    bool m_bOwnDescription = false;
    std::vector<uint8_t> m_abyDescription;
    std::array<std::string, PathCount> m_asPaths;
    std::array<uint8_t, 16> m_abyBinaryId{};
    /// Of the other kinds of file: those whose sequence number an upgrade took from the former set.
    std::array<bool, ValueCount - IndexSeen> m_abKeptSeen{};
    SetIdentity m_abyNextSetIdentity{};
    KeyCheck m_abyKeyCheck{};
    CryptKey m_abyStoredKey{};
    bool m_bKeyStored = false;
    bool m_bProtected = false;
    bool m_bKeyGood = true;
    uint32_t m_dwCharset = 0;
    uint32_t m_dwNdxGeneration = 0;
    uint32_t m_dwMmoGeneration = 0;

    uint32_t m_nItems = 0;
    uint32_t m_nHeaderSize = 0;  ///< of a record, bitmap included
    uint32_t m_nPlaceSize = 0;
    bool m_bNullSupported = false;
    bool m_bChecked = false;   ///< the places have checks, which an older engine did not write
    uint32_t m_nIdOffset = 0;  ///< in the image, like the next ones
    uint32_t m_nIdSize = 0;    ///< 0 without an automatic identifier
    std::vector<uint32_t> m_anMemoOffsets;

    int64_t m_llPlaces = 0;
    /// While the file holds fewer places than its state says, the first one missing; else 0.
    int64_t m_llMissingFrom = 0;
    bool m_bRepairing = false;
    std::optional<stGivenUp> m_ostDropped;
    std::vector<stBracket> m_astBrackets;
    std::vector<uint8_t> m_abyImage;    ///< a record being changed
    std::vector<uint8_t> m_abyLinked;   ///< a record of the chain
    std::vector<uint8_t> m_abyChecked;  ///< a place whose check is being made
    /// The last place that a read found whole, with its sum and its first bytes: still so while neither the hold of
    /// the header lock nor the count of this file's writes has moved.
    struct stPassed {
        static constexpr uint32_t Kept = 16;
        int64_t llRecord = 0;
        uint32_t dwSum = 0;
        uint64_t llHold = 0;
        uint64_t llWrites = 0;
        std::array<uint8_t, Kept> abyFirst{};
    } m_stPassed;
    CChecksumShift m_clPastHeader;   ///< past the rest of a place after the part that a write of a header changes
    std::vector<uint8_t> m_abyRedo;  ///< the redo area being written, or found by a reader
    int64_t m_llRedoRecord = 0;      ///< for a reader of a file that was cut short: the record that it holds
    int64_t m_llRedoSource = 0;
    int64_t m_llNextToCompact = 0;
    std::vector<CRef<CRecordVX>> m_apclSpareRecords;
    std::unique_ptr<CFileFicPreload> m_pclPreload;
};
