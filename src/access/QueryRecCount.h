#pragma once

#include <cstdint>
#include <deque>

#include "base/RZUnknown.h"
#include "base/TemplateHashTable.h"
#include "storage/Options.h"

class CContext;
class CHashTableBounce;
class ICopyContextInfo;

struct __stQUERYRECCOUNT {
    int64_t llRecord;
    int32_t nBound;  ///< the group of the filter that gave it
};

/// The records that a browse over several ranges has returned, in the order of its first direction.
class CQueryRecCount : public CRZUnknown {
public:
    virtual void vxCopyContext(CContext* pclContext, CQueryRecCount* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CQueryRecCount* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions);
    /// A new object that nobody holds yet, with the same entries indexed anew.
    CQueryRecCount* xpclGetCopy() const;

    /// At the end when the browse goes on in its first direction, else at the front. Throws CXExceptionMemory.
    void xAddEntry(int64_t llRecord, int32_t nBound, ePARSEDIRECTION eDirection);
    /// `ppstEntry` may be null. The entry lasts as long as this object.
    bool bSearchEntry(int64_t llRecord, const __stQUERYRECCOUNT** ppstEntry = nullptr) const;
    /// 0 for a record that was not returned.
    uint32_t nGetIndice(int64_t llRecord) const;

    /// The entry on which a restored position stands; 0 when none does.
    uint32_t nGetRestorePositionIndice() const { return m_nRestoreIndex; }
    void SetRestorePositionIndice(uint32_t nIndex) { m_nRestoreIndex = nIndex; }
    ePARSEDIRECTION eGetFirstParseDirection() const { return m_eFirstDirection; }
    void SetFirstParseDirection(ePARSEDIRECTION eDirection) { m_eFirstDirection = eDirection; }

private:
    void __xDeleteAll();
    void __xCopyFrom(const CQueryRecCount& clSource);

    uint32_t m_nRestoreIndex = 0;
    ePARSEDIRECTION m_eFirstDirection = ePARSEDIRECTION::Unset;
    std::deque<__stQUERYRECCOUNT> m_astEntries;
    /// Record number to rank. Ranks do not move when an entry is put in front: an index is a rank less that of the
    /// front entry. Of equal numbers, the one indexed last is found.
    CTemplateHashTable<int64_t, int64_t> m_clRanks;
    int64_t m_llFrontRank = 0;
};
