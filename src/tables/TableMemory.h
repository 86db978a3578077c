#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

    /// The three counts. The reader starts after the tag.
    bool bSerializeInfos(CRZBuffer* pclBuffer, uint32_t dwValue) const;
    virtual bool bDeserializeInfos(CRZBuffer* pclBuffer, uint32_t dwValue);

    // The fill

    CRecord* pclGetRecord(int64_t llRecord) const override;
    /// In any state, without waiting.
    int64_t llNbEnrWhileFilling() const;
    /// Wakes the readers that wait. An add does it; whoever fills the table calls it when the fill ends or fails.
    void SignalFill();
    eFILL eGetFill(CDataAccess* pclAccess) const override;
    void xWaitForFill(CDataAccess* pclAccess, uint32_t nMilliseconds) override;

    // Opening and emptying

    bool bIsOpen(const CDataAccess*) override { return true; }
    _eVMODE xeSetMode(uint32_t, _eVMODE, _eVLOCKMETHOD) override { return _eVMODE::SingleUser; }
    void xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) override;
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
    void xVFerme(CTableAccess*) override {}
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

private:
    [[noreturn]] static void __xRefuse();

    eLOCALIZATION m_eLocalization = eLOCALIZATION::Memory;
};
