/*
 * Maps the items of a data source to PostgreSQL columns and converts values between record bytes
 * and PostgreSQL's text forms. The constructor walks the items once to build the columns, then
 * again to resolve the keys into positions in that list; the lookups and the select list only read
 * the result. sValueOfBytes goes from record to text, SetValue and GetMemoValue come back, and the
 * column's eForm picks the conversion in both directions, so a change to one side needs its
 * counterpart. Columns keep bare item pointers, which stay valid because the references are held
 * until the destructor.
 */
#include "Columns.h"

#include <strings.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Session.h"
#include "host/DataSourceDescription.h"
#include "host/NAItemDescription.h"
#include "native/NAVXRecord.h"
#include "values/Any.h"

namespace {

// `eForm` decides how values are converted, `pszSQLType` how the column is declared; the SQL type
// must be able to hold the full range of the item type.
struct stTypeRow {
    _eVITEMTYPE eType;
    eCOLUMNFORM eForm;
    const char* pszSQLType;
};

// PostgreSQL has no unsigned integers, so those types take a wider one: UI4 reaches 4294967295,
// beyond integer's 2147483647, and becomes bigint; UI8 reaches 18446744073709551615, 20 digits,
// and becomes numeric(20). A type without a row here is stored as bytea.
constexpr stTypeRow astTypes[] = {
    {_eVITEMTYPE::AutoId8, eCOLUMNFORM::Signed, "bigint"},
    {_eVITEMTYPE::AutoId4, eCOLUMNFORM::Signed, "integer"},
    {_eVITEMTYPE::Text, eCOLUMNFORM::Text, "text"},
    {_eVITEMTYPE::Date6, eCOLUMNFORM::Text, "text"},
    {_eVITEMTYPE::Date8, eCOLUMNFORM::Text, "text"},
    {_eVITEMTYPE::Time, eCOLUMNFORM::Text, "text"},
    {_eVITEMTYPE::I1, eCOLUMNFORM::Signed, "smallint"},
    {_eVITEMTYPE::I2, eCOLUMNFORM::Signed, "smallint"},
    {_eVITEMTYPE::I4, eCOLUMNFORM::Signed, "integer"},
    {_eVITEMTYPE::I8, eCOLUMNFORM::Signed, "bigint"},
    {_eVITEMTYPE::UI1, eCOLUMNFORM::Unsigned, "smallint"},
    {_eVITEMTYPE::UI2, eCOLUMNFORM::Unsigned, "integer"},
    {_eVITEMTYPE::UI4, eCOLUMNFORM::Unsigned, "bigint"},
    {_eVITEMTYPE::UI8, eCOLUMNFORM::Unsigned, "numeric(20)"},
    {_eVITEMTYPE::R4, eCOLUMNFORM::Real, "real"},
    {_eVITEMTYPE::R8, eCOLUMNFORM::Real, "double precision"},
    {_eVITEMTYPE::TurboReal, eCOLUMNFORM::Real, "double precision"},
    {_eVITEMTYPE::Bool, eCOLUMNFORM::Bool, "boolean"},
    {_eVITEMTYPE::TextMemo, eCOLUMNFORM::Text, "text"},
    {_eVITEMTYPE::Binary, eCOLUMNFORM::Counted, "bytea"},
};

bool bIsAutoId(_eVITEMTYPE eType) {
    return eType == _eVITEMTYPE::AutoId8 || eType == _eVITEMTYPE::AutoId4;
}

// Going through the integer type of the same width extends the sign: the bytes FE FF with size 2
// give -2, not 65534. memcpy is used because a value inside a record need not be aligned.
int64_t llSignedOf(const uint8_t* pby, uint32_t nSize) {
    switch (nSize) {
    case 1: return static_cast<int8_t>(pby[0]);
    case 2: {
        int16_t n;
        std::memcpy(&n, pby, 2);
        return n;
    }
    case 4: {
        int32_t n;
        std::memcpy(&n, pby, 4);
        return n;
    }
    default: {
        int64_t n = 0;
        std::memcpy(&n, pby, std::min<uint32_t>(nSize, 8));
        return n;
    }
    }
}

// Starting from zero leaves the missing high bytes at 0 on a little-endian machine: FE FF with
// size 2 gives 65534.
uint64_t ullUnsignedOf(const uint8_t* pby, uint32_t nSize) {
    uint64_t ull = 0;
    std::memcpy(&ull, pby, std::min<uint32_t>(nSize, 8));
    return ull;
}

}  // namespace

// Builds the hex form of bytea: 0A FF becomes `\x0aff`. No bytes give the prefix alone, which is
// an empty bytea and not NULL.
std::string sHexOf(const uint8_t* pbyData, size_t nSize) {
    static constexpr char acDigits[] = "0123456789abcdef";
    std::string sHex = "\\x";
    for (size_t i = 0; i < nSize; ++i) {
        sHex += acDigits[pbyData[i] >> 4];
        sHex += acDigits[pbyData[i] & 0xF];
    }
    return sHex;
}

// The inverse of sHexOf. Null, or a text without the prefix, gives no bytes, the same result as an
// empty bytea, so a caller that must tell NULL apart tests for it first.
std::vector<uint8_t> abyOfHex(const char* pszHex) {
    std::vector<uint8_t> abyData;
    if (!pszHex || std::strncmp(pszHex, "\\x", 2) != 0) return abyData;
    // Setting bit 0x20 folds upper case to lower, so 'A' and 'a' both give 10. The digits are
    // expected to be valid hex; others are not detected.
    const auto nDigit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    // Testing both characters keeps the loop inside the string: a last digit without its pair is
    // dropped.
    for (const char* pc = pszHex + 2; pc[0] && pc[1]; pc += 2)
        abyData.push_back(static_cast<uint8_t>(nDigit(pc[0]) << 4 | nDigit(pc[1])));
    return abyData;
}

CColumns::CColumns(INADataSourceDescription* piDescription) : m_piDescription(piDescription) {
    piDescription->ExternalAddRef();
    const uint32_t nStored = piDescription->nGetNumItemPhysicallyInFic();
    int32_t nMemo = 0;
    for (uint32_t i = 0; i < piDescription->nGetNumItems(); ++i) {
        INAItemDescription* piItem = piDescription->piNAGetItem(i);
        if (!piItem) continue;
        // Kept even when the item makes no column, because the second pass needs composite keys as
        // well; the destructor releases them all.
        m_apiHeld.push_back(piItem);
        // Composite keys have no column of their own, and an item whose physical index is not
        // below `nStored` has no place in the stored record.
        if (piItem->bIsComposedKey() || piItem->nGetPhysicalIndice() >= nStored) continue;
        stColumn stNew{piItem->pszGetName(), piItem, eCOLUMNFORM::Bytes, "bytea"};
        const auto* pstType = std::ranges::find(astTypes, piItem->eNAGetItemType(), &stTypeRow::eType);
        // An array has no single SQL value, so it keeps the bytea default and travels whole: three
        // I4 elements are 12 bytes.
        if (pstType != std::end(astTypes) && piItem->nGetDimension() <= 1) {
            stNew.eForm = pstType->eForm;
            stNew.sSQLType = pstType->pszSQLType;
        }
        stNew.bAutoId = bIsAutoId(piItem->eNAGetItemType());
        // Overrides what the table gave: for a memo only text or binary matters. Memos are
        // numbered from 0 in column order, and pstMemo finds them by that number.
        if (piItem->bMemo()) {
            stNew.bMemo = true;
            stNew.nMemo = nMemo++;
            stNew.eForm = piItem->bMemoText() ? eCOLUMNFORM::Text : eCOLUMNFORM::Bytes;
            stNew.sSQLType = piItem->bMemoText() ? "text" : "bytea";
        }
        m_astColumns.push_back(stNew);
    }
    // Runs after the first loop because pstFind needs the complete list of columns. Keys store
    // positions, not pointers, so they do not depend on where the vector's storage lies.
    for (const INAItemDescription* piItem : m_apiHeld) {
        if (!piItem->bIsKey() || piItem->bMemo()) continue;
        stKey stNew{piItem->pszGetName(), {}, piItem->bUnique() || piItem->bPrimary()};
        if (piItem->bIsComposedKey()) {
            // Components are counted from 1, and their order is kept as the order of the key's
            // columns.
            for (uint32_t n = 1; n <= piItem->nGetNumComponents(); ++n) {
                INAItemDescription* piComponent = piItem->piGetItemComponent(static_cast<int32_t>(n));
                if (!piComponent) continue;
                if (const stColumn* pstColumn = pstFind(piComponent->pszGetName()))
                    stNew.anColumns.push_back(static_cast<size_t>(pstColumn - m_astColumns.data()));
                // Only the name was needed, so the component's reference is given back at once,
                // unlike those in m_apiHeld.
                piComponent->nExternalRelease();
            }
        } else if (const stColumn* pstColumn = pstFind(piItem->pszGetName())) {
            stNew.anColumns.push_back(static_cast<size_t>(pstColumn - m_astColumns.data()));
        }
        if (!stNew.anColumns.empty()) m_astKeys.push_back(stNew);
    }
}

CColumns::~CColumns() {
    for (INAItemDescription* piItem : m_apiHeld) piItem->nExternalRelease();
    m_piDescription->nExternalRelease();
}

// Ignores case and returns null for an unknown or null name. The pointer leads into m_astColumns,
// so it lasts only while that vector is unchanged.
const stColumn* CColumns::pstFind(const char* pszItem) const {
    if (!pszItem) return nullptr;
    const auto itColumn = std::ranges::find_if(
        m_astColumns, [&](const stColumn& st) { return strcasecmp(st.sName.c_str(), pszItem) == 0; });
    return itColumn == m_astColumns.end() ? nullptr : &*itColumn;
}

// Three results to tell apart: a null or empty name gives a key without columns, a known name
// gives its key, and an unknown name or a memo that is not a key gives nullopt.
std::optional<stKey> CColumns::ostKey(const char* pszItem) const {
    if (!pszItem || !*pszItem) return stKey{};
    // Keys are tried before columns, so that an item declared as a key keeps its uniqueness; a
    // plain column found below is given as not unique.
    for (const stKey& stKnown : m_astKeys)
        if (strcasecmp(stKnown.sName.c_str(), pszItem) == 0) return stKnown;
    if (const stColumn* pstColumn = pstFind(pszItem); pstColumn && !pstColumn->bMemo)
        return stKey{pstColumn->sName, {static_cast<size_t>(pstColumn - m_astColumns.data())}, false};
    return std::nullopt;
}

const stColumn* CColumns::pstMemo(uint32_t nMemo) const {
    const auto itColumn = std::ranges::find(m_astColumns, static_cast<int32_t>(nMemo), &stColumn::nMemo);
    return itColumn == m_astColumns.end() ? nullptr : &*itColumn;
}

// The record number always comes first, and a column of exactly that name is skipped so that it is
// not selected twice. With the record number `Id` and the columns `Id` and `Name`, the list holds
// `Id`, then `Name`. Code that reads results by position must count the same way.
std::string CColumns::sSelectList() const {
    std::string sList = sQuoted(m_sRecordNumber.c_str());
    for (const stColumn& stColumn : m_astColumns) {
        if (stColumn.sName == m_sRecordNumber) continue;
        sList += ", " + sQuoted(stColumn.sName.c_str());
    }
    return sList;
}

std::string CColumns::sValueOfBytes(const stColumn& stColumn, const uint8_t* pby, uint32_t nSize) {
    char szNumber[64];
    switch (stColumn.eForm) {
    case eCOLUMNFORM::Text:
        // Ends at the first zero or at nSize, so a text that fills its item without a terminator
        // is not read past its end.
        return std::string(reinterpret_cast<const char*>(pby), strnlen(reinterpret_cast<const char*>(pby), nSize));
    case eCOLUMNFORM::Signed:
        std::snprintf(szNumber, sizeof szNumber, "%" PRId64, llSignedOf(pby, nSize));
        return szNumber;
    case eCOLUMNFORM::Unsigned:
        std::snprintf(szNumber, sizeof szNumber, "%" PRIu64, ullUnsignedOf(pby, nSize));
        return szNumber;
    case eCOLUMNFORM::Real:
        // Nine significant digits are enough to get the same float back, and 17 the same double.
        if (nSize == 4) {
            float f;
            std::memcpy(&f, pby, 4);
            std::snprintf(szNumber, sizeof szNumber, "%.9g", f);
        } else {
            double d = 0;
            std::memcpy(&d, pby, std::min<uint32_t>(nSize, 8));
            std::snprintf(szNumber, sizeof szNumber, "%.17g", d);
        }
        return szNumber;
    case eCOLUMNFORM::Bool: return std::any_of(pby, pby + nSize, [](uint8_t by) { return by != 0; }) ? "t" : "f";
    case eCOLUMNFORM::Counted: {
        // The first two bytes hold the length, low byte first, and it is limited to what the item
        // can contain: in an item of 10 bytes, 03 00 gives 3 bytes of data, while a stored length
        // of 500 gives 8.
        const uint32_t nLength = nSize < 2 ? 0 : std::min<uint32_t>(pby[0] | pby[1] << 8, nSize - 2);
        return sHexOf(pby + 2, nLength);
    }
    case eCOLUMNFORM::Bytes: break;
    }
    return sHexOf(pby, nSize);
}

// Returns nullopt, which stands for NULL, when the item is undefined or has no bytes.
std::optional<std::string> CColumns::osValueOf(const stColumn& stColumn, const CNAVXRecord& clRecord) {
    if (!clRecord.bItemValueDefined(stColumn.piItem, -1)) return std::nullopt;
    const uint8_t* pby = clRecord.pbyGetItemValue(stColumn.piItem, -1);
    if (!pby) return std::nullopt;
    return sValueOfBytes(stColumn, pby, stColumn.piItem->nGetTotalSize());
}

void CColumns::SetValue(const stColumn& stColumn, const char* pszValue, CNAVXRecord* pclRecord) {
    const INAItemDescription* piItem = stColumn.piItem;
    if (!pszValue) return pclRecord->SetItemValueDefined(piItem, false, -1);
    // Only marks the memo as defined; its content is converted separately, by GetMemoValue.
    if (stColumn.bMemo) return pclRecord->SetItemValueDefined(piItem, true, -1);
    const uint32_t nSize = piItem->nGetTotalSize();
    // Zero-filled at the item's full size, so bytes that a conversion does not write are 0.
    std::vector<uint8_t> abyValue(nSize, 0);
    switch (stColumn.eForm) {
    case eCOLUMNFORM::Text:
        return pclRecord->SetItemValue(piItem, pszValue, static_cast<uint32_t>(std::strlen(pszValue)), -1);
    case eCOLUMNFORM::Signed: {
        const int64_t ll = std::strtoll(pszValue, nullptr, 10);
        // Copies the low bytes on a little-endian machine: "-2" in an item of 2 bytes becomes FE
        // FF, which llSignedOf reads back as -2.
        std::memcpy(abyValue.data(), &ll, std::min<uint32_t>(nSize, 8));
        break;
    }
    case eCOLUMNFORM::Unsigned: {
        const uint64_t ull = std::strtoull(pszValue, nullptr, 10);
        std::memcpy(abyValue.data(), &ull, std::min<uint32_t>(nSize, 8));
        break;
    }
    case eCOLUMNFORM::Real:
        if (nSize == 4) {
            const float f = std::strtof(pszValue, nullptr);
            std::memcpy(abyValue.data(), &f, 4);
        } else {
            const double d = std::strtod(pszValue, nullptr);
            std::memcpy(abyValue.data(), &d, std::min<uint32_t>(nSize, 8));
        }
        break;
    case eCOLUMNFORM::Bool:
        if (nSize > 0) abyValue[0] = *pszValue == 't';
        break;
    case eCOLUMNFORM::Counted: {
        const std::vector<uint8_t> abyData = abyOfHex(pszValue);
        return pclRecord->SetItemValue(piItem, abyData.data(), static_cast<uint32_t>(abyData.size()), -1);
    }
    case eCOLUMNFORM::Bytes: {
        const std::vector<uint8_t> abyData = abyOfHex(pszValue);
        // Data longer than the item is cut, and shorter data leaves zeros behind it.
        std::copy_n(abyData.begin(), std::min<size_t>(abyData.size(), nSize), abyValue.begin());
        break;
    }
    }
    // Reached by the forms that filled abyValue; text and counted binary have returned above with
    // their own length instead of the item's.
    pclRecord->SetItemValue(piItem, abyValue.data(), nSize, -1);
}

// The optional keeps NULL apart from an empty value, which becomes an empty text or an empty
// binary.
void CColumns::GetMemoValue(const stColumn& stColumn, const std::optional<std::string>& osValue, CAny* pclValue) {
    if (!osValue) {
        pclValue->SetNull();
    } else if (stColumn.eForm == eCOLUMNFORM::Text) {
        pclValue->Set(type::AnsiString, osValue->data(), static_cast<uint32_t>(osValue->size()));
    } else {
        const std::vector<uint8_t> abyData = abyOfHex(osValue->c_str());
        pclValue->SetBinary(abyData.data(), static_cast<uint32_t>(abyData.size()));
    }
}
