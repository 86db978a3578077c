/*
 * Keeps triggers in one list, which __nFind searches from the front by function and position
 * together. Adding replaces a match where it stands, so a pair occurs once. Copying into a table
 * through vxCopyContext appends without that search, so the rule holds there only when the table
 * starts empty.
 */
#include "storage/HashTrigger.h"

#include <algorithm>
#include <memory>

#include "storage/CopyContext.h"
#include "tables/Trigger.h"

// Defined here, where CTrigger is a complete type, because the header only declares it.
CHashTrigger::CHashTrigger() = default;
CHashTrigger::~CHashTrigger() = default;

std::size_t CHashTrigger::__nFind(uint32_t nFunction, CTriggerE::ePOSITION ePosition) const {
    const auto itFound = std::ranges::find_if(m_apclTriggers, [&](const CRef<CTrigger>& pclTrigger) {
        return pclTrigger->nGetFunctionId() == nFunction && pclTrigger->eGetPosition() == ePosition;
    });
    // Without a match itFound is end(), so a list of three gives 3, which the callers compare with
    // the size.
    return static_cast<std::size_t>(itFound - m_apclTriggers.begin());
}

void CHashTrigger::xAddTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition, IProcedure* piProcedure,
                               const char* pszName) {
    // Built before the search, so that a failure here leaves the list as it was.
    CRef<CTrigger> pclTrigger = MakeRef<CTrigger>(nFunction, ePosition, piProcedure, pszName);
    if (const std::size_t n = __nFind(nFunction, ePosition); n < m_apclTriggers.size())
        m_apclTriggers[n] = std::move(pclTrigger);
    else
        m_apclTriggers.push_back(std::move(pclTrigger));
}

bool CHashTrigger::xbDeleteTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition) {
    const std::size_t n = __nFind(nFunction, ePosition);
    if (n == m_apclTriggers.size()) return false;
    m_apclTriggers.erase(m_apclTriggers.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

bool CHashTrigger::bGetTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition, CTrigger** ppclTrigger) const {
    const std::size_t n = __nFind(nFunction, ePosition);
    if (n == m_apclTriggers.size()) return false;
    *ppclTrigger = m_apclTriggers[n].get();
    return true;
}

void CHashTrigger::xCopy(const CHashTrigger* pclOther) {
    // The copies are finished first: a throw leaves the old triggers in place, and a table can
    // copy itself.
    std::vector<CRef<CTrigger>> apclCopies;
    for (const CRef<CTrigger>& pclTrigger : pclOther->m_apclTriggers)
        apclCopies.push_back(MakeRef<CTrigger>(pclTrigger.get()));
    m_apclTriggers = std::move(apclCopies);
}

void CHashTrigger::vxCopyContext(CContext* pclContext, const CHashTrigger* pclSource, CHashTableBounce* pclMap,
                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Comes first, so that the map knows this table before its triggers are copied.
    xRegisterCopy(pclMap, pclSource, this);
    for (const CRef<CTrigger>& pclTrigger : pclSource->m_apclTriggers)
        m_apclTriggers.push_back(
            CRef<CTrigger>::Share(xpclCopyOf(pclTrigger.get(), pclContext, pclMap, piInfo, dwOptions)));
}

CHashTrigger* CHashTrigger::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions) const {
    // Destroys the half-filled table when the copying throws.
    auto pclCopy = std::make_unique<CHashTrigger>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
