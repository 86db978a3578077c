// The descriptions that the driver gives of what it reads from the server itself: the columns of a table, or of the
// rows of a statement. Their items lie one after the other, in the order of the columns.
#pragma once

#include <libpq-fe.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/DataSourceDescription.h"
#include "host/ItemTypes.h"

/// One column as the server describes it.
struct stServerColumn {
    std::string sName;
    Oid nType;
    int nTypeModifier;  ///< -1 when the type has none
    /// The length of the longest value, for a text column whose type gives none; none when it is not known.
    std::optional<uint32_t> onLongest;
};

/// A new description, with one outside reference for the caller. `sTable` is empty for the rows of a statement.
INADataSourceDescription* piNewServerDescription(const std::string& sName, const std::string& sTable,
                                                 const std::vector<stServerColumn>& astColumns, bool bUpdatable);
/// The columns of a statement's rows; the longest text of each column is measured on them.
std::vector<stServerColumn> astColumnsOf(const PGresult* pResult);

/// The types of the server that the driver reads, with the numbers under which the SQL functions list them.
const char* pszColumnFormats();
