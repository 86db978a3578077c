// A parsed SQL command. It belongs to the SQL library, and the order of its operations is fixed.
#pragma once

#include <cstdint>

class IDataAccess;

enum class eCOMMANDKIND : int32_t { Select = 1, Update = 3, Insert = 4, Delete = 5 };

/// The values that an INSERT or an UPDATE gives to items.
class IValeursSql {
public:
    /// Into the current record of the access.
    virtual void xSetValues(IDataAccess* piAccess) = 0;
    virtual bool bSetsItem(const char* pszItem) const = 0;

protected:
    ~IValeursSql() = default;
};

class ICommandeSql {
public:
    virtual eCOMMANDKIND eGetKind() const = 0;

    virtual void CommandeSql_EmptySlot_1() {}

    virtual IValeursSql* piGetValues() = 0;

protected:
    ~ICommandeSql() = default;
};
