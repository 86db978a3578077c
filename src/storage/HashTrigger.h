#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"

class CContext;
class CHashTableBounce;
class CTrigger;
class ICopyContextInfo;
class IProcedure;

struct CTriggerE {
    enum class ePOSITION : int32_t { Before = 1, After = 2 };
};

/// The triggers of one data file: at most one for each command and position.
class CHashTrigger {
public:
    CHashTrigger();
    ~CHashTrigger();
    CHashTrigger(const CHashTrigger&) = delete;
    CHashTrigger& operator=(const CHashTrigger&) = delete;

    /// Adds an active trigger, in place of the one that the command has at that position.
    void xAddTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition, IProcedure* piProcedure, const char* pszName);
    bool xbDeleteTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition);
    /// Adds no reference.
    bool bGetTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition, CTrigger** ppclTrigger) const;
    /// In the order of their addition.
    const std::vector<CRef<CTrigger>>& apclGetTriggers() const { return m_apclTriggers; }

    /// Replaces the triggers with copies of the other table's.
    void xCopy(const CHashTrigger* pclOther);
    void vxCopyContext(CContext* pclContext, const CHashTrigger* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// A new table, which the caller owns.
    CHashTrigger* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                   uint32_t dwOptions) const;

private:
    /// The number of triggers when there is no such one.
    std::size_t __nFind(uint32_t nFunction, CTriggerE::ePOSITION ePosition) const;

    std::vector<CRef<CTrigger>> m_apclTriggers;
};
