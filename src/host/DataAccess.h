// A data access as the SQL library sees it. The order of the operations is fixed.
#pragma once

#include <cstdint>

#include "base/RZUnknown.h"
#include "host/Link.h"

class CAny;
class CAUStringManip;
class CHashTableBounce;
class ICopyContextInfo;
class IExpEvaluable;
class IItemData;
class IOpFullTextVX;
class ISQLFilter;
class ITableDesc;
struct _stITEMNAMEORDERED;
template <class T>
class CTSimpleArray;
enum class _eVORDER : int32_t;
enum class eACCESS : int32_t;

enum class eDATAACCESSTYPE : int32_t {
    Table = 0,
    NativeTable = 2,
    NativeQuery = 3,
    JournalTable = 4,
    SnapShot = 5,
    SnapShotQuery = 6,  ///< of a SELECT with grouping
    SnapShotFusion = 7,
    SnapShotJoin = 8,
    Query = 9,  ///< the named query, at the top of its tree
    QueryJoin = 10,
    QueryCartesian = 11,
    QueryUnion = 12,
    ServerTable = 19,
    ServerSnapShot = 20,
};

/// How far down a query's tree an item is looked for.
enum class eITEMSEARCHLEVEL : int32_t { WithSources = 0, ThisAccess = 1, WholeTree = 2 };

/// Whose settings the items of an access follow: those that the program sets for the table, or settings of their own.
enum class eSTATUSITEMSOURCE : int32_t { User = 0, Private = 1 };

/// What a cascade does to the linked records.
enum class eRECURSIONMODE : int32_t { Delete = 0, DefaultOnDelete = 1, Modify = 2, DefaultOnModify = 3 };

/// Which records a result set keeps, of the part number N and the part offset O.
enum class eOPTIONSELECTPARTIEL : int32_t {
    All = 0,
    Top = 1,
    Bottom = 2,
    Limit = 3,        ///< O + 1 to N
    LimitOffset = 4,  ///< the same
};

class IDataAccessE : public CRZUnknown {
public:
    using eDATAACCESSTYPE = ::eDATAACCESSTYPE;
    using eITEMSEARCHLEVEL = ::eITEMSEARCHLEVEL;
    using eRECURSIONMODE = ::eRECURSIONMODE;
    using eSTATUSITEMSOURCE = ::eSTATUSITEMSOURCE;
};

/// The release that brings the count to 0 closes the access through its table manager. Operations whose name has an
/// `x` throw CXError. No pointer that is returned comes with a reference, unless its operation says so.
class IDataAccess : public IDataAccessE {
public:
    /// Null when there is no such item.
    virtual IItemData* piGetItemData(const char* pszItem) = 0;
    virtual IItemData* vpiQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) = 0;
    /// Takes a reference and activates the filter; null only releases the present one. With `bCarryBound` a browse
    /// under way goes on in the new filter; with `bInitCount` the access remembers the records that it returns, if the
    /// filter needs that.
    virtual void vxSetFilter(ISQLFilter* piFilter, bool bCarryBound, bool bInitCount) = 0;
    virtual ITableDesc* piGetTableDesc() const = 0;
    virtual IItemData* piGetDefaultParsingItem() const = 0;
    /// On a join: the filter of the second access depends on the first item.
    virtual void xAddResetFilterEntry(IDataAccess* piFirst, IItemData* piFirstItem, IDataAccess* piSecond,
                                      IItemData* piSecondItem, bool bReset, IDataAccess* piThird) = 0;
    virtual ILink* piGetLink(ILinkE::eSIDE* peSide, const char* pszItem, const char* pszTable,
                             const char* pszLinkedItem) = 0;
    /// The item on which a query browses this access. A name that is neither an item nor a full-text index selects
    /// the default browse item, ascending.
    virtual void xSetQueryParseKey(const char* pszItem, _eVORDER eOrder) = 0;
    /// `*ppclComponents` is the first of `nComponents` contiguous values.
    virtual void xVConstruitValCle(CAny* pclResult, const char* pszKey, uint32_t nComponents,
                                   CAny** ppclComponents) = 0;
    virtual const char* pszGetQueryParseKey() const = 0;
    virtual const char* pszGetName() const = 0;
    virtual const char* pszGetAliasNameInQuery() const = 0;

    // The three statistics give -1 when they are not available.
    virtual int64_t xllStatNbRecordRange(const char* pszItem, const CAny* pclMin, const CAny* pclMax, int nMinOption,
                                         int nMaxOption) = 0;
    virtual int64_t xllVNbEnr(uint32_t dwStates, uint32_t dwOptions) = 0;
    virtual int64_t xllStatNbRecord(const char* pszItem) = 0;
    virtual int64_t xllStatNbDDuplicates(const char* pszItem) = 0;

    virtual void xSetAliasNameInQuery(const char* pszAlias) = 0;
    virtual void xVOuvre(eACCESS eAccess, uint32_t dwOptions, const char* pszPassword) = 0;
    /// Upper case, without accents.
    virtual const char* pszGetALIASNAMEINQUERY() const = 0;

    virtual void xVModifie(int64_t llRecord, uint32_t dwOptions) = 0;
    virtual void xVAjoute(uint32_t dwOptions) = 0;

    // The options of a SELECT, which only a result set heeds.
    virtual void SetQueryMode() = 0;
    virtual void SetDistinctRecord(bool bDistinct) = 0;
    virtual void SetPartOption(eOPTIONSELECTPARTIEL eOption) = 0;
    virtual void SetPartNumber(uint32_t nRecords) = 0;
    virtual void SetPartPercent(bool bPercent) = 0;
    virtual void SetHaving(IExpEvaluable* piCondition) = 0;

    virtual IDataAccess* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) = 0;
    /// The copy already made of this access: false, and null, when there is none.
    virtual bool bGetInterfaceHashReference(IDataAccess** ppiCopy, CHashTableBounce* pclMap, uint32_t dwOptions) = 0;
    virtual void SetBreakable(bool bBreakable) = 0;
    virtual void vxExecuteSQLCommand(const char* pszCommand) = 0;
    virtual eDATAACCESSTYPE eGetAccessType() const = 0;

    virtual void xVCreeVue(CTSimpleArray<_stITEMNAMEORDERED>* pclSort, const char* pszText, uint32_t dwOptions,
                           uint32_t nCount) = 0;
    virtual void vxSetSQLCode(const CAUStringManip& clCode) = 0;
    // These five read the record that they reach.
    virtual void xParseFirst(const char* pszItem, uint32_t dwOptions) = 0;
    virtual void xParseLast(const char* pszItem, uint32_t dwOptions) = 0;
    virtual void xParseNext(const char* pszItem, int64_t llCount, uint32_t dwOptions) = 0;
    virtual void xParsePrevious(const char* pszItem, int64_t llCount, uint32_t dwOptions) = 0;
    virtual void xSearch(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) = 0;
    virtual void xVAnnuleRecherche(const char* pszItem) = 0;
    virtual bool bGetVEnDehors() const = 0;
    virtual bool bGetVTrouve() const = 0;
    virtual void xVExecuteVue(const char* pszCondition) = 0;
    virtual ISQLFilter* piGetFilter() const = 0;
    virtual bool vbSnapShot() const = 0;
    virtual bool bStatAvailable(const char* pszItem) = 0;
    virtual uint32_t vxdwGetCharset() = 0;
    virtual void StopFilling() = 0;
    virtual bool vbQuery() const = 0;
    virtual bool bFirstComponentInComposedKey(const char* pszItem) = 0;
    // The filters that an outer join swaps in. Each takes a reference.
    virtual void xSetFilterLeft(ISQLFilter* piFilter) = 0;
    virtual void xSetFilterJointureSelectionSeule(ISQLFilter* piFilter) = 0;
    virtual void xSetFilterJointureUniquement(ISQLFilter* piFilter) = 0;
    /// A full-text search, with a reference for the caller; null when the access is not on that table.
    virtual IOpFullTextVX* piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                           int nOptions) = 0;
    virtual void SetPartOffset(uint32_t nOffset) = 0;
};
