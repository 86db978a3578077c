#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/TableManager.h"
#include "index/IndexMemory.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"

class CContext;
class CRZBuffer;

/// A table whose records live only in memory: that of a result set, or of a memory data source. A thread may fill it
/// while others read it; a read that needs a record which is not there yet waits for it, outside the sections.
///
/// Records count from 1 and keep their numbers until a compaction. An item gets its index when it is first browsed,
/// searched or sorted through one; the indexes hold the active records only.
class CTableMemory : public CTableGeneric, public CTable, public IIndexedTable {
public:
    // The budget, in bytes, of all the tables of the process that may move to the disk.
    static inline std::atomic<uint64_t> mg_nUsedMemory = 0;
    static inline uint64_t mg_nMaxUsedMemory = UINT64_MAX;
    static constexpr uint32_t mg_nMaxMemPercent = 80;

    CTableMemory(const char* pszName, CContext* pclContext) : CTableMemory(pszName, eDATATYPE::Memory, pclContext) {}
    ~CTableMemory() override;

    /// The registry key of a context's table, for the caller to `free`.
    static char* xpzCreateIdentification(CContext* pclContext, const char* pszName);
    void SetLocalization(eLOCALIZATION eLocalization) { m_eLocalization = eLocalization; }

    /// From then on, adding a record equal to a stored one only gives the current record that one's number.
    virtual void xSetDistinctRecord(bool bDistinct);
    virtual void xVTrieVue(CTableAccess* pclAccess, CItemData* pclItem, _eVORDER eOrder);
    virtual void xVEffaceVueIndex(CTableAccess* pclAccess);
    void xDestroyIndex(const CItemData* pclItem);
    bool bIndexDecreasing(const CItemData* pclItem);

    /// The first byte of the counts' form.
    static constexpr uint8_t CountersTag = 14;
    /// The three counts. The reader starts after the tag.
    bool bSerializeInfos(CRZBuffer* pclBuffer, uint32_t dwValue) const;
    virtual bool bDeserializeInfos(CRZBuffer* pclBuffer, uint32_t dwValue);

    // The fill

    CRecord* pclGetRecord(int64_t llRecord) const override;
    /// In any state, without waiting.
    int64_t llNbEnrWhileFilling() const;
    /// Whether the record is there, once the fill has added it or ended; leaves the section while it waits.
    bool xbHasRecord(CDataAccess* pclAccess, int64_t llRecord);
    /// Wakes the readers that wait for what happened: an add signals a record, and whoever fills the table signals
    /// the end of the fill when it ends or fails.
    void SignalFill(eFILLWAIT eWhat);
    /// Names the item whose index the fill adds its records to at the end, in the index's order, so that a read along
    /// that index need not wait for the end of the fill; null for none. Any other index is filled in any order.
    void SetFilledInIndexOrder(CItem* pclItem);
    eFILL eGetFill(CDataAccess* pclAccess, const CItem* pclIndexed) const override;
    /// Before a fill of an empty table in no order of the item's index: that index is sorted once, when it is next
    /// needed or at xCatchUpIndexes, instead of taking each record as it comes. Nothing for a table that may move to
    /// the disk, whose budget charges each entry.
    void DeferIndex(CTableAccess* pclAccess, const CItemData* pclItem);
    /// At the end of a fill.
    void xCatchUpIndexes(CTableAccess* pclAccess);
    void xWaitForFill(CDataAccess* pclAccess, uint32_t nMilliseconds, eFILLWAIT eWait) override;
    void PrefetchPlace(int64_t llRecord) const override;
    void PrefetchRecord(int64_t llRecord) const override;

    // Opening and emptying

    bool bIsOpen(const CDataAccess*) override { return true; }
    _eVMODE xeSetMode(uint32_t, _eVMODE, _eVLOCKMETHOD) override { return _eVMODE::SingleUser; }
    void xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
    /// Gives back the hold of the access, as every table does; there is no file to close.
    void xVFerme(CTableAccess* pclAccess) override;
    void xVSupprimmeTout(CTableAccess* pclAccess) override { xVEffaceVue(pclAccess, nullptr); }
    void xVEffaceVue(CTableAccess* pclAccess, const char* pszPassword) override;

    // Changes

    void xVAjoute(CTableAccess* pclAccess, uint32_t dwOptions) override;
    void xVModifie(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVSupprime(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions) override;
    void xVRaye(CTableAccess* pclAccess, int64_t llRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                uint16_t* pwVersion) override;
    void xVLibere(CTableAccess* pclAccess) override;
    void xEliminateDuplicates(CTableAccess* pclAccess, CItemData* pclItem, _eVORDER eOrder) override;
    void xDeleteInactiveRecords(CTableAccess* pclAccess) override;

    // Reads and filters

    void xVLit(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock,
               eLOCKTYPE* pePrevious) override;
    void xVLitxxx(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, uint64_t ullOptions,
                  eLOCKTYPE* pePrevious) override;
    /// Leaves `*pllSkipped` as it is.
    void xSkipRecord(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection, int64_t llCount,
                     uint32_t dwOptions, int64_t* pllSkipped) override;
    bool xbBeginFilteredParse_First(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                    eLOCKTYPE* pePrevious) override;
    bool xbBeginFilteredParse_Last(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                   eLOCKTYPE* pePrevious) override;
    // The same two for a decreasing index.
    bool xbBeginFilteredParse_FirstMax(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                       eLOCKTYPE* pePrevious);
    bool xbBeginFilteredParse_LastMin(CTableAccess* pclAccess, CItemData** ppclItem, uint64_t ullOptions,
                                      eLOCKTYPE* pePrevious);
    void xVRecherche(CTableAccess* pclAccess, CLinkedRecord* pclLinked, CItemData** ppclItem, const void* pValue,
                     uint32_t nSize, eLOCKTYPE eLock, eLOCKTYPE* pePrevious, uint32_t dwOptions,
                     int32_t nConversion) override;
    void xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool bKeepSearch, uint32_t dwOptions) override;
    char* xpzSetMinMaxFilter(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin, uint32_t nMinSize,
                             bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax, bool bConvert,
                             int32_t nConversion) override;
    char* xpzVFiltre(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                     const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) override;
    char* xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) override;
    void vxGetMemoData(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, CAny* pclValue) override;
    void vxGetBestThumb(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, int32_t nOption, uint32_t nWidth,
                        uint32_t nHeight, CAny* pclValue) override;

    // Information, positions and keys

    /// Waits for the end of the fill.
    int64_t xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t dwOptions) override;
    _eVRECORDSTATE xeVEtat(CTableAccess* pclAccess, int64_t llRecord) override;
    int32_t xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                uint32_t dwOptions) override;
    void xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision,
                      uint32_t dwOptions) override;
    void xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                          uint32_t dwOptions) override;
    void vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey, const void* pValue,
                             uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding, int32_t nConversion) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst, CRecord* pclSecond) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst, const void* pSecond,
                          uint32_t nSize) override;
    int32_t vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst, CAny* pclSecond) override;

    // What has no effect without files

    void xDeleteAllLocks(CDataAccess*, eDELETE_LOCKS_MODE) override {}
    void xDeleteAllLocks(uint32_t) override {}
    void xActivateMemo(CDataAccess*) override {}
    CMemo* pclInitMmoFile(CMemo* pclMemo) override { return pclMemo; }
    void xReadItemMemo(CDataAccess*, CRecord*, uint32_t) override {}
    void xReadItemMemoHeader(CDataAccess*, CRecord*, uint32_t, bool) override {}
    void xVPasse(CTableAccess*, const char*) override {}
    void xVActiveFiltre(CTableAccess*, CItemData*) override {}
    void xVDesactiveFiltre(CTableAccess*, CItemData*) override {}
    bool xbGetStatistic(CTableAccess*, CItemData*, int64_t*, int64_t*, int64_t*, const void*, uint32_t, const void*,
                        uint32_t, bool, bool, int32_t = 0) override {
        return false;
    }

    // What is refused

    void xVCreation(CTableAccess*, eACCESS, const char*, uint32_t) override { __xRefuse(); }
    void xVCreationSiInexistant(CTableAccess*, eACCESS, const char*, uint32_t) override { __xRefuse(); }
    void xVEcrit(CTableAccess*, int64_t, CLinkedRecord*, uint32_t) override { __xRefuse(); }
    eLOCKTYPE xeVBloqueFichier(CTableAccess*, eLOCKTYPE) override { __xRefuse(); }
    void xVDebloqueFichier(CTableAccess*) override { __xRefuse(); }
    eLOCKTYPE xeVBloqueNumEnr(CTableAccess*, int64_t, eLOCKTYPE) override { __xRefuse(); }
    void xVDebloqueNumEnr(CTableAccess*, int64_t) override { __xRefuse(); }
    void xVInfoIndex(CTableAccess*, CDiskFile*) override { __xRefuse(); }
    void xVReindexe(CTableAccess*, _eVNDXMODE, IGaugeControl*, uint32_t) override { __xRefuse(); }
    void xVVerifieIndex(CTableAccess*, CItemData*, IGaugeControl*, CTString*) override { __xRefuse(); }
    void xVStatCalcule(CTableAccess*, CItemData*, int32_t) override { __xRefuse(); }

protected:
    CTableMemory(const char* pszName, eDATATYPE eType, CContext* pclContext);

    // The caller holds the section, from here on.

    void _xInsertRecord(CTableAccess* pclAccess, CRecord* pclRecord) override;
    /// Past the end, the gap is filled with deleted records.
    void _xInsertRecordAt(CTableAccess* pclAccess, CRecord* pclAt, CRecord* pclRecord) override;
    void _xModifyRecord(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew) override;
    void _xDeleteRecord(CTableAccess*, CRecord* pclRecord) override {
        __ChangeState(pclRecord, _eVRECORDSTATE::Deleted);
    }
    void _xCrossRecord(CTableAccess*, CRecord* pclRecord) override {
        __ChangeState(pclRecord, _eVRECORDSTATE::Crossed);
    }
    void _xUncrossRecord(CTableAccess*, CRecord* pclRecord) override {
        __ChangeState(pclRecord, _eVRECORDSTATE::Active);
    }
    void _xInsertIndex(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions) override;
    void _xDeleteIndex(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) override;
    void _xCheckDuplicates(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOld, uint32_t dwOptions) override;
    void _xIndexedRead(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection,
                       int64_t llCount, bool bDistinct, int64_t* pllMoved) override;
    bool _xbIndexedSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                          uint32_t nSize, bool bExact, bool bConvert, bool bForward, bool bExcludeValue,
                          int32_t nConversion) override;
    int64_t _xllGetLastRecNum() override { return _llGetCount(); }
    void _xCheckKeysWritable(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) override;

    /// A miss ends on the last record looked at; -1 without any.
    virtual bool _xbSequentialSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                                     const void* pValue, uint32_t nSize, bool bExact, bool bForward);
    virtual CIndexMemory* _pclGetIndex(const CItemData* pclItem);
    virtual CIndexMemory* _pclGetIndex(const char* pszItem);
    /// Waits for the end of the fill. An index that exists keeps its order.
    virtual CIndexMemory* _xpclAddIndex(CTableAccess* pclAccess, CItemData* pclItem, _eVORDER eOrder);
    virtual bool _xbSearchDuplicatesIndexly(CTableAccess* pclAccess, CIndexMemory* pclIndex, CRecord* pclRecord,
                                            const CItem* pclKey);
    virtual bool _xbSearchDuplicatesSequentially(CTableAccess* pclAccess, CRecord* pclRecord, const CItem* pclKey);
    /// Drops the records that are not active, and numbers the others from 1.
    virtual void __xCompact(CTableAccess* pclAccess);

    int64_t _llGetCount() const { return static_cast<int64_t>(m_apclRecords.size()); }
    /// The item's index, made if need be, and kept alive across a wait.
    std::shared_ptr<CIndexMemory> _xpclUseIndex(CTableAccess* pclAccess, CItemData* pclItem);
    /// The same, with every entry made.
    std::shared_ptr<CIndexMemory> _xpclUseWholeIndex(CTableAccess* pclAccess, CItemData* pclItem);
    void _xDestroyAll();

    /// Throws err::ViewMemoryExhausted, and then charges nothing.
    void _xCharge(uint64_t ullBytes, uint32_t nSite);
    /// Never more than this table was charged.
    void _Release(uint64_t ullBytes);
    void _xIncreaseMemoryUsedByNewRecord(CTableAccess* pclAccess, int64_t llCount);
    void _DecreaseMemoryUsedByRecord(int64_t llCount);

    // These leave the section while they wait.
    void _xWaitUntilFilled(CDataAccess* pclAccess);
    /// False when the fill ends without that record.
    bool _xbWaitForRecord(CDataAccess* pclAccess, int64_t llRecord);
    /// The record, or CXException_EOF.
    CRecord* _xCheckRecNum(CDataAccess* pclAccess, int64_t llRecord);
    void _xReadRecord(CTableAccess* pclAccess, int64_t llRecord, uint64_t ullOptions);
    // Both move the position and give the number of the record to read, or throw CXException_EOF.
    int64_t _xParseTableSequential(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection);
    int64_t _xParseTableIndexed(CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                                uint64_t ullOptions);

    // The primitives keep them in step with the states of the records.
    int64_t m_llActive = 0;
    int64_t m_llCrossed = 0;
    int64_t m_llDeleted = 0;

private:
    struct stIndex : CIndexMemory, std::enable_shared_from_this<stIndex> {
        stIndex(IIndexedTable* piTable, CItem* pclItem, _eVORDER eOrder);
        ~stIndex();

        CRef<CItem> pclHeldItem;
    };
    using RecordsByHash = std::unordered_multimap<size_t, CRecord*>;

    [[noreturn]] static void __xRefuse();
    int64_t& __llCountOf(const CRecord& clRecord);
    void __ChangeState(CRecord* pclRecord, _eVRECORDSTATE eState);
    void __xExtendTo(CTableAccess* pclAccess, int64_t llCount);
    /// The records that go have no entry anywhere.
    void __Truncate(int64_t llCount);
    void __DropIndexes(CTableAccess* pclAccess);
    CRecord* __xpclFindEqualRecord(CTableAccess* pclAccess, CRecord* pclRecord, size_t nSignature) const;
    CRef<CRecord> __xpclGetRecordForMemo(CDataAccess* pclAccess, int64_t llRecord);
    bool __bIndexed(const CItemData* pclItem);
    int64_t __SequentialFollowingRecNum_Thread(CTableAccess* pclAccess, CItemData* pclItem, ePARSEDIRECTION eDirection);
    bool __xbBeginFilteredParse(CTableAccess* pclAccess, CItemData** ppclItem, bool bFromMin, bool bForward,
                                uint64_t ullOptions);
    int64_t __llGetClosestActiveRecNum(int64_t llRecord) const;

    std::vector<CRef<CRecord>> m_apclRecords;
    std::vector<std::shared_ptr<stIndex>> m_apclIndexes;
    /// The active records by the value of each unique key that was checked without an index.
    std::unordered_map<const CItem*, RecordsByHash> m_mapUniqueKeys;
    /// The records by their signature; null unless they are to be distinct.
    std::unique_ptr<RecordsByHash> m_pmapDistinct;
    eLOCALIZATION m_eLocalization = eLOCALIZATION::Memory;
    uint64_t m_ullCharged = 0;

    /// Of the last add during a fill: that thread must not wait for itself. The signal of the fill's end (or of its
    /// error) forgets it, since that thread may go on to read the table while another fills it again.
    std::atomic<std::thread::id> m_idFiller;
    CRef<CItem> m_pclFilledInOrder;  ///< under the section
    std::mutex m_clFillLock;         ///< guards the next, and is taken inside the section
    uint64_t m_ullFillMoves = 0;     ///< records added and ends, under the lock above
    uint64_t m_ullFillEnds = 0;
    uint32_t m_nRecordWaiters = 0;  ///< an add wakes no one unless one of them waits
    std::condition_variable m_clFillMoved;
};
