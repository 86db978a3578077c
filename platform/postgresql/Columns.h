// How the items of an engine's description lie in the columns of a PostgreSQL table, and how their stored bytes turn
// into the text form of the server's values and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/ItemTypes.h"

class CAny;
class CNAVXRecord;
class INADataSourceDescription;
class INAItemDescription;

/// How a column's values are written for the server.
enum class eCOLUMNFORM { Text, Signed, Unsigned, Real, Bool, Bytes, Counted };

struct stColumn {
    std::string sName;                 ///< the item's name, and the column's
    const INAItemDescription* piItem;  ///< held by the description
    eCOLUMNFORM eForm;
    std::string sSQLType;
    bool bMemo = false;
    bool bAutoId = false;
    int32_t nMemo = -1;  ///< rank among the memos
};

/// A key of the description: the columns that order it.
struct stKey {
    std::string sName;
    std::vector<size_t> anColumns;
    bool bUnique = false;
};

/// The layout of one table. The record number is a hidden identity column of its own.
class CColumns {
public:
    static constexpr const char* RecordNumberColumn = "_vx_record";

    /// Reads the description, whose items it keeps a reference on.
    explicit CColumns(INADataSourceDescription* piDescription);
    ~CColumns();
    CColumns(const CColumns&) = delete;
    CColumns& operator=(const CColumns&) = delete;

    const std::vector<stColumn>& astGet() const { return m_astColumns; }
    /// Null for an item that no column holds.
    const stColumn* pstFind(const char* pszItem) const;
    /// The key of that name, or a key of the one column of an item; none for an unknown name.
    std::optional<stKey> ostKey(const char* pszItem) const;
    const std::vector<stKey>& astKeys() const { return m_astKeys; }
    const stColumn* pstMemo(uint32_t nMemo) const;
    const std::string& sRecordNumber() const { return m_sRecordNumber; }
    /// Takes an existing table's integer primary key as the record number.
    void SetRecordNumber(const std::string& sColumn) { m_sRecordNumber = sColumn; }
    /// The select list: the record number first, then every column.
    std::string sSelectList() const;

    /// The server's text of the item's value in the record; none for a null one. A memo's value is not here.
    static std::optional<std::string> osValueOf(const stColumn& stColumn, const CNAVXRecord& clRecord);
    /// Stores the server's text into the record; null makes the item null.
    static void SetValue(const stColumn& stColumn, const char* pszValue, CNAVXRecord* pclRecord);
    /// The server's text of a value in the item's stored form, given as `nSize` bytes.
    static std::string sValueOfBytes(const stColumn& stColumn, const uint8_t* pbyValue, uint32_t nSize);
    /// A memo's value from the server's text of it, or null for none: a text, or the bytes of a bytea.
    static void GetMemoValue(const stColumn& stColumn, const std::optional<std::string>& osValue, CAny* pclValue);

private:
    INADataSourceDescription* m_piDescription;
    std::vector<stColumn> m_astColumns;
    std::vector<stKey> m_astKeys;
    std::vector<INAItemDescription*> m_apiHeld;
    std::string m_sRecordNumber = RecordNumberColumn;
};

/// bytea's hex form.
std::string sHexOf(const uint8_t* pbyData, size_t nSize);
std::vector<uint8_t> abyOfHex(const char* pszHex);
