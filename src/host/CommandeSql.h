// A parsed SQL command. It belongs to the SQL library, and the order of its operations is fixed.
#pragma once

#include <cstdint>

class CTStringArray;
class IDataAccess;
class IEnumInfoRubrique;

/// Any other kind makes nothing.
enum class eCOMMANDKIND : int32_t { Select = 1, Update = 3, Insert = 4, Delete = 5 };

/// The values that an INSERT or an UPDATE gives to items.
class IValeursSql {
public:
    /// Into the current record of the access. Every value is computed before the first is written; a null value
    /// marks its item null.
    virtual void xSetValues(IDataAccess* piAccess) = 0;
    virtual bool bSetsItem(const char* pszItem) const = 0;

protected:
    ~IValeursSql() = default;
};

/// Lives until its Release, or as long as the call that it is given to.
class ICommandeSql {
public:
    virtual eCOMMANDKIND eGetKind() const = 0;

    virtual void CommandeSql_EmptySlot_1() {}

    /// Null for a statement that writes no values.
    virtual IValeursSql* piGetValues() = 0;
    /// The columns of the SELECT, or of the first SELECT of a union.
    virtual IEnumInfoRubrique* piGetSelectList() = 0;

    // The SELECTs of a union, each already built as an access that the command lends.
    virtual uint32_t nGetSelectCount() const = 0;
    virtual IDataAccess* piGetSelectAccess(uint32_t nSelect) = 0;
    /// A UNION without ALL.
    virtual bool bDistinct() const = 0;

    virtual void CommandeSql_EmptySlot_7() {}
    virtual void CommandeSql_EmptySlot_8() {}

    /// Appends the name of each file that the statement reads or writes, in the order of the text.
    virtual void GetFileNames(CTStringArray* ptabNames) const = 0;
    /// Ends a command that the library gave by itself (a parse without building).
    virtual void Release() = 0;

    virtual void CommandeSql_EmptySlot_11() {}

    /// The access that an INSERT ... SELECT reads; null for literal values.
    virtual IDataAccess* piGetInsertSource() = 0;

protected:
    ~ICommandeSql() = default;
};
