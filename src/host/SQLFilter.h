// The filter that the SQL library builds from a condition, for one data access.
#pragma once

#include <cstdint>
#include <span>

#include "base/RZUnknown.h"
#include "host/Services.h"

class CAny;
class CAUStringManip;
class CHashTableBounce;
class CKLDSTR;
class ICopyContextInfo;
class IDataAccess;
class ITableManager;
enum class _eVORDER : int32_t;

/// One range of the browse item, owned by its filter. The values are in key form, and null on an open side. The
/// minimum is the lower value, also on a descending key. The engine may replace a value of no bytes.
class ISQLBound {
public:
    virtual CAny* pclGetMin() = 0;
    virtual CAny* pclGetMax() = 0;
    virtual bool bIncludeMin() const = 0;
    virtual bool bIncludeMax() const = 0;

protected:
    ~ISQLBound() = default;
};

/// A condition, cut into groups: the alternatives of an OR, each with a browse item and its ranges on that item. One
/// group is current. The order of the operations is fixed; those whose name has an `x` throw CXError.
class ISQLFilter : public CRZUnknown {
public:
    /// These two narrow the filter; on a new one they define it. The condition may be empty, a bound null.
    virtual void xAddCondition(const CAUStringManip& clCondition) = 0;
    virtual void xAddBounds(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                            bool bIncludeMax, const CAUStringManip& clCondition) = 0;

    // The current group.
    /// The name of an item, or of a full-text search of the access.
    virtual const char* pszGetParseItem() const = 0;
    virtual _eVORDER eGetParseOrder() const = 0;
    /// In browse order. Valid until the filter changes or moves to another group.
    virtual std::span<ISQLBound* const> clGetBounds() = 0;

    virtual void SQLFilter_EmptySlot_7() {}
    virtual void SQLFilter_EmptySlot_8() {}

    /// True when a record may lie in several ranges, so that the access must remember those that it has returned.
    virtual bool bNeedRecCount() const = 0;
    virtual int nGetNumGroups() const = 0;
    virtual int nGetCurrentGroup() const = 0;
    /// False for a filter of bounds alone.
    virtual bool bHasConditions() const = 0;
    virtual void xFirstGroup() = 0;
    virtual void xLastGroup() = 0;
    /// False when there is none.
    virtual bool xbNextGroup() = 0;
    virtual bool xbPreviousGroup() = 0;
    /// Computes the bounds again from the present values of the other accesses of a join.
    virtual void xReset() = 0;
    /// No record can satisfy the current group.
    virtual bool bNoRecordMatch() const = 0;

    virtual void SQLFilter_EmptySlot_19() {}

    /// The condition, on the access's current record.
    virtual bool xbEvaluate() = 0;
    /// Switches the bounds that were added for an item.
    virtual void xActivateItem(const char* pszItem, bool bActive) = 0;

    // Saved positions, numbered from 0, each with a count of holders.
    virtual int32_t xnSavePosition() = 0;
    virtual void xRestorePosition(int32_t nPosition, bool bFree) = 0;
    virtual void AddRefPosition(int32_t nPosition) = 0;

    virtual void SQLFilter_EmptySlot_25() {}
    virtual void SQLFilter_EmptySlot_26() {}

    /// Imposes the browse item. Naming the present one changes nothing, and is done in the middle of a browse.
    virtual void xSetLeftParseKey(const char* pszItem) = 0;

    virtual void SQLFilter_EmptySlot_28() {}
    virtual void SQLFilter_EmptySlot_29() {}

    /// Goes on with a browse begun under `piOld`, which stands on the key `pclKey` of its bound `*pnBound`: stores the
    /// bound of this filter to go on in. False when there is none.
    virtual bool xbCarryBound(ISQLFilter* piOld, const CAny* pclKey, int32_t* pnBound) = 0;

    virtual void SQLFilter_EmptySlot_31() {}

    virtual void FreePosition(int32_t nPosition) = 0;
    /// The copy for another thread, without a reference: the one in the map, or a new one that is entered there.
    virtual ISQLFilter* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) = 0;
    /// Gives this copy a saved position of its source, under the same number.
    virtual void xCopyPosition(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, ISQLFilter* piSource,
                               int32_t nPosition) = 0;

    virtual void SQLFilter_EmptySlot_35() {}

    /// The whole filter as the text of a condition.
    virtual void xGetCondition(CKLDSTR* pclCondition) const = 0;
    /// Whether the condition reads that access.
    virtual bool bUsesDataAccess(const IDataAccess* piAccess) const = 0;
};

/// service::SQLFilterManager.
class ISQLFilterManager : public ILentService {
public:
    /// An empty filter, without a reference.
    virtual ISQLFilter* xpiCreateFilter(ITableManager* piManager, IDataAccess* piAccess) = 0;

protected:
    ~ISQLFilterManager() = default;
};
