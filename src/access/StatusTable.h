#pragma once

#include <array>
#include <cstdint>

#include "storage/Options.h"

class CContext;
class CHashTableBounce;
class ICopyContextInfo;

/// The settings of a table. Those named by their number mean something to a server only.
enum class eSTATUS : int32_t {
    Duplicates = 0,
    Cardinality = 1,
    DeleteRule = 2,
    UpdateRule = 3,
    Integrity = 4,  ///< the three before, together
    Memo = 5,       ///< an _eVMEMO
    Setting6 = 6,
    Journal = 7,
    Setting8 = 8,
    Transaction = 9,
    Setting10 = 10,
    Setting11 = 11,
    Setting12 = 12,
    Setting13 = 13,
    Setting14 = 14,
    Space = 15,  ///< an eVSPACEMANAGMENT
    Security = 16,
    StructureCheck = 17,
    SpecialOptions = 18,
    Cache = 19,
    CacheHalfPage = 20,
    CachePageSize = 21,
};

/// What is done to the trailing blanks of a text that the program reads or writes.
enum class eVSPACEMANAGMENT : int32_t { None = 0, Pad = 1, Trim = 2 };

namespace status {
/// The value of eSTATUS::StructureCheck under which descriptions and record sizes are compared.
inline constexpr int32_t CheckStructure = 0x80000;
/// A bit of eSTATUS::SpecialOptions: a record buffer of the program may be too short.
inline constexpr int32_t AcceptShortBuffers = 0x1;
}  // namespace status

/// The numbered settings of one table. A number that is no setting reads as 0 and changes nothing.
class CStatusTable {
public:
    using eSTATUS = ::eSTATUS;

    CStatusTable();
    CStatusTable(const CStatusTable&) = default;
    CStatusTable& operator=(const CStatusTable&) = default;
    virtual ~CStatusTable() = default;
    virtual void vxCopyContext(CContext* pclContext, CStatusTable* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CStatusTable* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                           uint32_t dwOptions);

    /// 0 for eSTATUS::Integrity.
    int32_t nGetStatus(eSTATUS eStatus) const {
        const auto nIndex = static_cast<uint32_t>(eStatus);
        return nIndex < m_anValues.size() ? m_anValues[nIndex] : 0;
    }
    /// Returns the former value. eSTATUS::Integrity sets its three settings, and returns the OR of theirs.
    int32_t nSetStatus(eSTATUS eStatus, int32_t nValue);

private:
    std::array<int32_t, 22> m_anValues;
};
