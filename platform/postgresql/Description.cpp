/*
 * Turns columns as the server reports them into the item and source descriptions that the engine
 * reads, with each item placed at a byte offset in one packed record. astColumnsOf gathers the
 * columns of a statement's result, piNewServerDescription builds the description from such a list,
 * and stShapeOf settles the type and size of each item on the way. The items share the reference
 * count of the description that owns them, so holding an item keeps the whole alive. Apart from
 * that count, everything is set during construction and stays as it is until the last release.
 */
#include "Description.h"

#include <algorithm>

#include "host/NAItemDescription.h"

namespace {

// The server's numbers of the types that the driver tells apart.
namespace oid {
// These are the fixed numbers of PostgreSQL's built-in types, as PQftype returns them, so a switch
// can tell them apart without a query to the catalog.
inline constexpr Oid Bool = 16;
inline constexpr Oid Bytea = 17;
inline constexpr Oid Int8 = 20;
inline constexpr Oid Int2 = 21;
inline constexpr Oid Int4 = 23;
inline constexpr Oid Float4 = 700;
inline constexpr Oid Float8 = 701;
inline constexpr Oid Numeric = 1700;
inline constexpr Oid BpChar = 1042;
inline constexpr Oid VarChar = 1043;
}  // namespace oid

/// What the modifier of a bounded text adds to its length.
constexpr int nTextModifierHeader = 4;
// Room that a memo takes in the record, whatever the length of its value.
constexpr uint32_t nMemoSize = 8;

struct stShape {
    _eVITEMTYPE eType;
    uint32_t nSize;  ///< in bytes, a text's terminator included
};

/// The engine's item for a column. A text whose length is known takes that length; another one is a text memo.
stShape stShapeOf(const stServerColumn& stColumn) {
    // Types listed here are decided before the modifier or the measured length is looked at, so an
    // int4 column of a statement keeps its four bytes although astColumnsOf has measured its text.
    // A bytea stays a memo for the same reason.
    switch (stColumn.nType) {
    case oid::Bool: return {_eVITEMTYPE::Bool, 1};
    case oid::Int2: return {_eVITEMTYPE::I2, 2};
    case oid::Int4: return {_eVITEMTYPE::I4, 4};
    case oid::Int8: return {_eVITEMTYPE::I8, 8};
    case oid::Float4: return {_eVITEMTYPE::R4, 4};
    case oid::Float8:
    case oid::Numeric: return {_eVITEMTYPE::R8, 8};
    case oid::Bytea: return {_eVITEMTYPE::BinaryMemo, nMemoSize};
    default: break;
    }
    // Any other type reads as its text.
    const bool bBounded = stColumn.nType == oid::BpChar || stColumn.nType == oid::VarChar;
    // PostgreSQL gives the declared length plus 4 as the modifier: varchar(20) comes with 24,
    // which makes 24 - 4 + 1 = 21 with the terminator. A varchar without a length has the modifier
    // -1 and goes on to the measured length.
    if (bBounded && stColumn.nTypeModifier > nTextModifierHeader)
        return {_eVITEMTYPE::Text, static_cast<uint32_t>(stColumn.nTypeModifier - nTextModifierHeader) + 1};
    // At least 1 is counted, so a column with no rows, or with empty values alone, gets a size of
    // 2; a longest value of 12 gives 13. astColumnsOf sets this length on every column, so a
    // statement's unbounded texts become plain texts and not memos.
    if (stColumn.onLongest) return {_eVITEMTYPE::Text, std::max<uint32_t>(*stColumn.onLongest, 1) + 1};
    return {_eVITEMTYPE::TextMemo, nMemoSize};
}

class CServerDescription;

// Describes one column as an item of dimension 1 that is part of no key. It has no count of its
// own and asks its owner for the table's name and for whether it can be updated.
class CServerItem final : public INAItemDescription {
public:
    CServerItem(CServerDescription& clOwner, const stServerColumn& stColumn, uint32_t nIndex, uint32_t nOffset)
        : m_clOwner(clOwner),
          m_sName(stColumn.sName),
          m_stShape(stShapeOf(stColumn)),
          m_nIndex(nIndex),
          m_nOffset(nOffset) {}

    uint32_t nGetSize() const { return m_stShape.nSize; }

    int32_t nGetVersion() override { return 8; }
    int32_t nGetCompatSince() override { return 1; }
    void ExternalAddRef() override;
    int32_t nExternalRelease() override;
    const char* pszGetName() const override { return m_sName.c_str(); }
    uint32_t nGetDimension() const override { return 1; }
    uint32_t nGetItemSize() const override { return m_stShape.nSize; }
    uint32_t nGetLogicalSize(int32_t) const override { return m_stShape.nSize; }
    uint32_t nGetTotalSize() const override { return m_stShape.nSize; }
    _eVITEMTYPE eNAGetItemType() const override { return m_stShape.eType; }
    uint32_t nGetPhysicalIndice() const override { return m_nIndex; }
    bool bIsKey() const override { return false; }
    bool bMemo() const override { return bMemoText() || bMemoBinary(); }
    bool bMemoText() const override { return m_stShape.eType == _eVITEMTYPE::TextMemo; }
    bool bMemoBinary() const override { return m_stShape.eType == _eVITEMTYPE::BinaryMemo; }
    // What is left after texts, memos and Bool are the integers and reals that stShapeOf can give:
    // I2, I4, I8, R4 and R8.
    bool bNumerical() const override { return !bLiteral() && !bMemo() && m_stShape.eType != _eVITEMTYPE::Bool; }
    bool bLiteral() const override { return m_stShape.eType == _eVITEMTYPE::Text; }
    int32_t nGetKeyIndice() const override { return -1; }
    uint32_t nGetNumComponents() const override { return 1; }
    bool bPrimary() const override { return false; }
    bool bUnique() const override { return false; }
    bool bDuplicates() const override { return false; }
    bool bIsComposedKey() const override { return false; }
    bool bGetAscendant(int32_t) const override { return true; }
    bool bGetDescendant(int32_t) const override { return false; }
    bool bGetIgnoreCase(int32_t) const override { return false; }
    bool bGetIgnorePunctuation(int32_t) const override { return false; }
    bool bGetIgnoreAccent(int32_t) const override { return false; }
    INAItemDescription* piGetItemComponent(int32_t) const override { return nullptr; }
    // A negative element counts as 0, so the cast to unsigned cannot turn it into a huge offset.
    uint32_t nGetOffset(int32_t nElement) const override {
        return m_nOffset + static_cast<uint32_t>(std::max(nElement, 0)) * m_stShape.nSize;
    }
    int32_t nGetSubItemRecordIndice(int32_t) const override { return static_cast<int32_t>(m_nIndex); }
    const CAny* pclGetDefaultValue(int32_t) const override { return nullptr; }
    const char* pszGetExtendedInfo() const override { return ""; }
    const char* pszGetCaption() const override { return ""; }
    const char* pszGetDBType() const override { return ""; }
    const char* pszGetXBaseIndexPath() const override { return ""; }
    const char* pszGetXBaseKeyExpression() const override { return ""; }
    int32_t nGetIntegerPart() const override { return 0; }
    int32_t nGetDecimalPart() const override { return 0; }
    const char* pszGetNameInSource() const override { return m_sName.c_str(); }
    const char* pszGetSourceName() const override;
    uint32_t nGetKeySize() const override { return 0; }
    void SetKeySize(uint32_t) override {}
    uint32_t nGetComponentKeySize(int32_t) const override { return 0; }
    void SetComponentKeySize(uint32_t, int32_t) override {}
    bool bUpdatable() const override;
    void SetUpdatable(bool) override {}
    // The caller's pointer is cleared although there is no link, so it does not keep an old value
    // that looks like a source.
    IVXLinkDescription* piGetPrimaryLink(INAContext*, INADataSourceDescription** ppiSource) const override {
        if (ppiSource) *ppiSource = nullptr;
        return nullptr;
    }
    IVXLinkDescription* piGetForeignLink(uint32_t, INAContext*, INADataSourceDescription** ppiSource) const override {
        if (ppiSource) *ppiSource = nullptr;
        return nullptr;
    }
    uint32_t nGetNumForeignLink() const override { return 0; }
    const char* pszGetUnicodeLocale() const override { return ""; }

private:
    CServerDescription& m_clOwner;
    std::string m_sName;
    stShape m_stShape;
    uint32_t m_nIndex;
    uint32_t m_nOffset;
};

/// Its items live as long as it does: a reference on one is a reference on the whole.
class CServerDescription final : public INADataSourceDescription {
public:
    CServerDescription(const std::string& sName, const std::string& sTable,
                       const std::vector<stServerColumn>& astColumns, bool bUpdatable)
        : m_sName(sName), m_sTable(sTable), m_bUpdatable(bUpdatable) {
        // Items are packed without padding: a boolean, an int4 and an int8 land at offsets 0, 1
        // and 5, and the record takes 13 bytes. Code that reads a value at its offset cannot count
        // on alignment.
        uint32_t nOffset = 0;
        for (const stServerColumn& stColumn : astColumns) {
            // The vector's size is read before the item is added, so indexes start at 0. Each item
            // has its own allocation, so its address stays the same while the vector grows.
            auto& pclItem = m_apclItems.emplace_back(
                std::make_unique<CServerItem>(*this, stColumn, static_cast<uint32_t>(m_apclItems.size()), nOffset));
            nOffset += pclItem->nGetSize();
        }
        m_nRecordSize = nOffset;
    }

    bool bUpdatable() const { return m_bUpdatable; }

    int32_t nGetVersion() override { return 8; }
    int32_t nGetCompatSince() override { return 1; }
    void ExternalAddRef() override { m_nReferences.fetch_add(1); }
    // The count left comes from the atomic subtraction itself, so among several threads exactly
    // one sees 0 and deletes. It is held in a local because the members are gone after the delete.
    int32_t nExternalRelease() override {
        const int32_t nLeft = m_nReferences.fetch_sub(1) - 1;
        if (nLeft == 0) delete this;
        return nLeft;
    }
    const char* pszGetLogicalName() const override { return m_sName.c_str(); }
    const char* pszGetPhysicalName() const override { return m_sName.c_str(); }
    const char* pszGetExtension() const override { return ""; }
    uint32_t nGetDiskRecordSize() const override { return m_nRecordSize; }
    const char* pszGetDBTableName() const override { return m_sTable.empty() ? m_sName.c_str() : m_sTable.c_str(); }
    uint32_t nGetNumItems() const override { return static_cast<uint32_t>(m_apclItems.size()); }
    uint32_t nGetNumItemPhysicallyInFic() const override { return nGetNumItems(); }
    // The reference taken here is the caller's to give back through nExternalRelease. An index
    // past the end gives null and takes none.
    INAItemDescription* piNAGetItem(uint32_t nItem) const override {
        if (nItem >= m_apclItems.size()) return nullptr;
        m_apclItems[nItem]->ExternalAddRef();
        return m_apclItems[nItem].get();
    }
    INAItemDescription* piGetBestParseItemDesc() const override { return nullptr; }

private:
    // Private, so that a description cannot live on the stack or be deleted from outside:
    // nExternalRelease ends it.
    ~CServerDescription() = default;

    std::string m_sName;
    std::string m_sTable;
    bool m_bUpdatable;
    std::vector<std::unique_ptr<CServerItem>> m_apclItems;
    uint32_t m_nRecordSize = 0;
    // Starts at 0, and piNewServerDescription adds the caller's reference right after
    // construction.
    std::atomic<int32_t> m_nReferences{0};
};

void CServerItem::ExternalAddRef() {
    m_clOwner.ExternalAddRef();
}

// This may destroy the item along with its owner, so nothing of the item may be used after the
// call.
int32_t CServerItem::nExternalRelease() {
    return m_clOwner.nExternalRelease();
}

const char* CServerItem::pszGetSourceName() const {
    return m_clOwner.pszGetDBTableName();
}

bool CServerItem::bUpdatable() const {
    return m_clOwner.bUpdatable();
}

}  // namespace

INADataSourceDescription* piNewServerDescription(const std::string& sName, const std::string& sTable,
                                                 const std::vector<stServerColumn>& astColumns, bool bUpdatable) {
    auto* pclDescription = new CServerDescription(sName, sTable, astColumns, bUpdatable);
    pclDescription->ExternalAddRef();
    return pclDescription;
}

std::vector<stServerColumn> astColumnsOf(const PGresult* pResult) {
    std::vector<stServerColumn> astColumns;
    for (int nField = 0; nField < PQnfields(pResult); ++nField) {
        // libpq gives the length 0 for a null, so nulls do not widen a column.
        uint32_t nLongest = 0;
        for (int nRow = 0; nRow < PQntuples(pResult); ++nRow)
            nLongest = std::max<uint32_t>(nLongest, static_cast<uint32_t>(PQgetlength(pResult, nRow, nField)));
        astColumns.push_back({PQfname(pResult, nField), PQftype(pResult, nField), PQfmod(pResult, nField), nLongest});
    }
    return astColumns;
}

// Each type takes one line: its name, a tab, its number, then a carriage return and a line feed.
// The text is a literal, so the caller has nothing to free.
const char* pszColumnFormats() {
    // The number of each is the one of its kind of column among the SQL functions, as for the engine's own files.
    return "boolean\t1\r\nsmallint\t13\r\ninteger\t12\r\nbigint\t3\r\nreal\t15\r\ndouble precision\t16\r\n"
           "numeric\t10\r\nvarchar\t20\r\ntext\t7\r\nbytea\t4\r\ndate\t17\r\ntime\t18\r\ntimestamp\t19\r\n";
}
