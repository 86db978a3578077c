#pragma once

#include "access/TableAccess.h"

class CNAVXRecord;

/// The access to a table of another database engine. It keeps no journal: the other engine keeps its own.
class CTableAccessNative : public CTableAccess {
public:
    CTableAccessNative(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                       CContext* pclContext);
    /// Without table until one is bound.
    CTableAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
    /// For vxCopyContext to fill.
    CTableAccessNative() = default;

    /// The copy is an access of this kind too.
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    /// The driver's cursor of the copy stands on the record of the source's, so that a browse goes on from there.
    void vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    /// Turns the driver's record into `pclRecord`: its number, its state (nativestate:: bits) and its values. The
    /// original record follows the main one.
    void xUpdateRecordFromNative(const CNAVXRecord& clNative, CRecord* pclRecord, int64_t llRecord, uint32_t dwState);
    eDATATYPE eGetSourceType() override { return eDATATYPE::Native; }
    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::NativeTable; }
    bool bNullSupported() override { return true; }
    bool vxbLockJournal(uint32_t, int64_t) override { return false; }
    void vxUnLockJournal(uint32_t, int64_t) override {}
    void vxJournal(uint32_t, int64_t) override {}
    void _vInitUndefinedMemos() override {}
    void vxFreeNativeCache() override;
    bool bNbEnrNeedParse(const char* pszFilter) override;
    /// The other engine is told of the filtered items only; an xBase table's filters are the engine's own.
    void xVDesactiveFiltre(const char* pszItem) override;
    /// Frees the driver's place of each part of the position.
    void xVLiberePosition(CRecordedPosition* pclPosition) override;
    /// The record numbers of another engine do not tell its records apart: its driver compares the places, part by
    /// part while they are equal.
    bool xbCompareTablePosition(CRecordedPosition* pclFirst, CRecordedPosition* pclSecond) override;
    /// On a key only; the driver builds it when it can, else the engine does.
    void xVConstruitValCleEx(CAny* pclResult, const char* pszKey, uint32_t nComponents, CAny** ppclComponents,
                             int nFlags) override;
    bool vbTableVirtualMoveSupported() override;
    /// By the driver when it moves by itself, else as any table access does.
    void vxTableVirtualMove(const char* pszItem, int64_t* pllCount, uint32_t dwMode,
                            CRecordedPosition* pclStart) override;
};

class CQueryNative;

/// The access to the result of a query that another database engine has run. It holds the query's table for as long
/// as it lives: closing unbinds it, and the next operation binds the same rows again.
class CQueryAccessNative : public CTableAccessNative {
public:
    CQueryAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext);
    /// For vxCopyContext to fill.
    CQueryAccessNative() = default;
    ~CQueryAccessNative() override;
    void _vTerminate() override;

    /// Takes the run's number, under which the driver knows the query, and binds the table of its rows.
    void xInit(uint32_t dwNativeAccessId, CQueryNative* pclTable);
    uint32_t vdwGetNativeAccessId() const override { return m_dwNativeAccessId; }
    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::NativeQuery; }
    bool vbQuery() const override { return true; }

    void _xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) override;
    void xVFerme(bool bReset) override;
    /// Without an item, along the item that the driver proposed.
    void xVLitxxx(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) override;
    void xParseTable(const char* pszItem, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) override;
    using CTableAccessNative::xParseTable;
    /// The item that the driver proposed, or the access's own choice.
    CItemData* vpclGetBestParseItem() override;
    /// A memory table with a copy of every row, made on the first call and the same afterwards. The access keeps it.
    CTable* pclGetMemoryTable();

    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    void vxCopyContext(CContext* pclContext, CTableAccess* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;

protected:
    /// The query's own table: it is in no registry, under no name.
    void _vxRedefineTable(bool bCheck, const char* pszPassword, eACCESS eAccess, bool bOwnDescription) override;

private:
    /// The item to browse when none is named, and the option that says so; null when the driver proposed none.
    const char* __pszDefaultItem(uint64_t* pullOptions) const;

    uint32_t m_dwNativeAccessId = 0;
    CQueryNative* m_pclQueryTable = nullptr;  ///< one reference of the engine manager's
    CTable* m_pclMemoryTable = nullptr;       ///< one reference of the engine manager's
};
