// The columns of a query, as the SQL library describes them. They belong to the library, and last as long as the call
// that is given them.
#pragma once

#include <cstdint>

class IDataAccess;
class IExpEvaluable;
enum class eVXTYPES : int32_t;

enum class eCOLUMNKIND : int32_t { Item = 0, Valued = 1, Aggregate = 2 };

class IInfoRubrique {
public:
    /// The name or the alias of the source; may be null or empty.
    virtual const char* pszGetTableName() const = 0;
    virtual const char* pszGetName() const = 0;
    virtual const char* pszGetSourceItemName() const = 0;
    /// The element of an array, from 1; -1 for the whole item.
    virtual int nGetElement() const = 0;
    virtual uint32_t nGetSize(IDataAccess* piQuery) const = 0;
    virtual eVXTYPES eGetType(IDataAccess* piQuery) const = 0;
    /// May be null or empty.
    virtual const char* pszGetAlias() const = 0;
    virtual eCOLUMNKIND eGetKind() const = 0;

    // Of a valued column.
    virtual IExpEvaluable* piGetExpression(IDataAccess* piQuery) = 0;
    /// Leaves both counts as they are when the column has none.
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

protected:
    ~IEnumInfoRubrique() = default;
};
