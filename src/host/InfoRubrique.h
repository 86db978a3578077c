// The columns of a query, as the SQL library describes them. They belong to the library, and last as long as the query
// that is built from them. The order of the operations is fixed.
#pragma once

#include <cstdint>

class IDataAccess;
class IExpEvaluable;
enum class eVXTYPES : int32_t;

/// Any kind but Item is a value that the query computes.
enum class eCOLUMNKIND : int32_t { Item = 0, Valued = 1, Aggregate = 2 };

/// What an aggregate computes.
enum class eAGGREGATE : int32_t { Average = 27, Sum = 28, Minimum = 29, Maximum = 30, Count = 31 };

class IInfoRubrique {
public:
    virtual void InfoRubrique_EmptySlot_0() {}
    virtual void InfoRubrique_EmptySlot_1() {}

    /// The name or the alias of the source; may be null or empty.
    virtual const char* pszGetTableName() const = 0;
    /// Unique in its list, and a valid item name.
    virtual const char* pszGetName() const = 0;
    /// The item of the source that the column reads; for an aggregate, the item that it aggregates.
    virtual const char* pszGetSourceItemName() const = 0;
    /// From 0, in the order of its list.
    virtual int nGetPosition() const = 0;
    /// The size in bytes that the column takes in a record.
    virtual uint32_t nGetSize(IDataAccess* piQuery) const = 0;
    virtual eVXTYPES eGetType(IDataAccess* piQuery) const = 0;
    /// The same as pszGetSourceItemName: grouping asks for it under this slot.
    virtual const char* pszGetSourceName() const = 0;
    virtual eCOLUMNKIND eGetKind() const = 0;
    /// Of an aggregate column: the aggregate, which answers nGetAggregateCode, pszGetAggregatedItem and
    /// nGetPosition. Null for any other column.
    virtual IInfoRubrique* piGetAggregate() = 0;
    /// The element of an array, from 1; -1 for the whole item.
    virtual int nGetElement() const = 0;
    /// May be null or empty.
    virtual const char* pszGetAlias() const = 0;
    /// Of a valued column: its expression, bound to the items of the query's sources.
    virtual IExpEvaluable* piGetExpression(IDataAccess* piQuery) = 0;

    virtual void InfoRubrique_EmptySlot_14() {}
    virtual void InfoRubrique_EmptySlot_15() {}
    virtual void InfoRubrique_EmptySlot_16() {}

    // Of an aggregate.
    virtual eAGGREGATE nGetAggregateCode() const = 0;
    /// Null for a count of rows.
    virtual const char* pszGetAggregatedItem() const = 0;

    virtual void InfoRubrique_EmptySlot_19() {}
    virtual void InfoRubrique_EmptySlot_20() {}
    virtual void InfoRubrique_EmptySlot_21() {}

    /// False for an aggregate of DISTINCT values.
    virtual bool bAllValues() const = 0;
    /// Of a decimal. Leaves both counts as they are when the column has none.
    virtual void GetDigits(IDataAccess* piQuery, int* pnInteger, int* pnDecimal) const = 0;

protected:
    ~IInfoRubrique() = default;
};

/// Each list gives its first column for true, the next for false, and null at its end.
class IEnumInfoRubrique {
public:
    virtual IInfoRubrique* piGetSelectItem(bool bFirst) = 0;
    /// The columns that only HAVING uses.
    virtual IInfoRubrique* piGetHavingItem(bool bFirst) = 0;
    virtual IInfoRubrique* piGetGroupItem(bool bFirst) = 0;
    /// The table name under which the columns of a union are looked up.
    virtual const char* pszGetUnionTableName() const = 0;
    /// Of the columns of a join: 0 inner, 1 full, 2 right and 3 left outer join. Each buffer, of 260 bytes, may
    /// receive the name of a side.
    virtual int32_t nGetJoinKind(char* /*pszLeft*/, char* /*pszRight*/) { return 0; }

protected:
    ~IEnumInfoRubrique() = default;
};
