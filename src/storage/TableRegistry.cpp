/*
 * Shares open tables between contexts by identification and holds one reference of its own to each
 * registered table. m_mapKeys has every registered table with its key, while m_mapTables leads
 * from a key to the table that pclFind gives. bRelease drops the registry's reference once no
 * other is left, and the CVXManager methods at the end forward to this registry.
 */
#include "storage/TableRegistry.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/Scope.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

void CTableRegistry::xAdd(CTable* pclTable) {
    const CCriticalScope clSection(m_clLock);
    // Adding a table twice takes no second reference. The key is stored, so that bRelease finds
    // the same entry later.
    const auto [itKey, bNew] = m_mapKeys.try_emplace(pclTable, pclTable->pzGetIdentification());
    if (!bNew) return;
    pclTable->AddRefVXManager();
    // An older table with the same key is no longer found, but stays in m_mapKeys with its
    // reference.
    m_mapTables[itKey->second] = pclTable;
}

CTable* CTableRegistry::pclFind(const char* pszIdentification) {
    const CCriticalScope clSection(m_clLock);
    const auto itTable = m_mapTables.find(pszIdentification ? pszIdentification : "");
    if (itTable == m_mapTables.end()) return nullptr;
    // Taken under the lock, so that bRelease cannot end the table before the caller has its
    // reference.
    itTable->second->AddRefVXManager();
    return itTable->second;
}

void CTableRegistry::AddRef(CTable* pclTable) {
    const CCriticalScope clSection(m_clLock);
    pclTable->AddRefVXManager();
}

// The table ends under the lock, so that no context opens its files anew while it still has them.
bool CTableRegistry::bRelease(CTable* pclTable) {
    const CCriticalScope clSection(m_clLock);
    // Read before the release below, which may end the table.
    const eDATATYPE eKind = pclTable->eGetType();
    // The records of these exist nowhere else.
    const bool bStays = eKind == eDATATYPE::Memory || eKind == eDATATYPE::ResultSet || pclTable->bIsQueryNative();
    const auto itKey = m_mapKeys.find(pclTable);
    // A result of 1 means that only the registry's reference remains: a table with one user goes
    // from 2 to 1 and is then let go.
    if (pclTable->dwReleaseVXManager() != 1 || bStays || itKey == m_mapKeys.end()) return false;

    // A newer table may have taken over the key, and its entry must stay.
    if (const auto itTable = m_mapTables.find(itKey->second);
        itTable != m_mapTables.end() && itTable->second == pclTable)
        m_mapTables.erase(itTable);
    m_mapKeys.erase(itKey);
    pclTable->dwReleaseVXManager();
    return true;
}

void CTableRegistry::ReleaseAll() {
    const CCriticalScope clSection(m_clLock);
    m_mapTables.clear();
    for (const auto& [pclTable, sKey] : std::exchange(m_mapKeys, {})) pclTable->dwReleaseVXManager();
}

void CTableRegistry::xForEach(const std::function<void(CTable&)>& visit) {
    std::vector<CTable*> apclTables;
    {
        const CCriticalScope clSection(m_clLock);
        apclTables.reserve(m_mapKeys.size());
        // This extra reference keeps the table alive while it is visited without the lock.
        for (const auto& [pclTable, sKey] : m_mapKeys) apclTables.emplace_back(pclTable)->AddRefVXManager();
    }
    std::exception_ptr pFirstFailure;
    for (CTable* pclTable : apclTables) {
        // Gives the reference back even when the visit throws, and may end a table that lost its
        // last user meanwhile.
        const ScopeExit clRelease([&] { bRelease(pclTable); });
        try {
            visit(*pclTable);
        } catch (...) {
            if (!pFirstFailure) pFirstFailure = std::current_exception();
        }
    }
    if (pFirstFailure) std::rethrow_exception(pFirstFailure);
}

void CVXManager::xAddTable(CTable* pclTable) {
    m_pclTables->xAdd(pclTable);
}

bool CVXManager::xbFindTable(CTable** ppclTable, const char* pszIdentification) {
    *ppclTable = m_pclTables->pclFind(pszIdentification);
    return *ppclTable != nullptr;
}

void CVXManager::AddRefVXManager(CTable* pclTable) {
    m_pclTables->AddRef(pclTable);
}

bool CVXManager::bReleaseTable(CTable* pclTable) {
    return m_pclTables->bRelease(pclTable);
}

void CVXManager::xDeleteAllLocks(uint32_t nContext) {
    // A table that fails does not keep the locks of the others from being deleted.
    m_pclTables->xForEach([&](CTable& clTable) { clTable.xDeleteAllLocks(nContext); });
}

void CVXManager::xSetAllMode(CTableManager* pclManager, uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    m_pclTables->xForEach([&](CTable& clTable) { pclManager->xeSetTableMode(nContext, &clTable, eMode, eMethod); });
}
