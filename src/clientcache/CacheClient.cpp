/*
 * Keeps the registers that lead from page numbers, files and cache ids to the live pages and
 * record caches. One lock guards the maps, which hold plain pointers and no references, so
 * DeletePage() and ReleaseCacheEnreg() must take an object out before it goes away. Lookups pass
 * over an object whose reference count is zero. Invalidation collects references under the lock
 * and empties the pages after releasing it, so the references keep them alive meanwhile.
 */
#include "clientcache/CacheClient.h"

#include <string_view>

#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "storage/VXError.h"

namespace {

std::string_view svTrim(std::string_view svText) {
    while (!svText.empty() && (svText.front() == ' ' || svText.front() == '\t')) svText.remove_prefix(1);
    while (!svText.empty() && (svText.back() == ' ' || svText.back() == '\t')) svText.remove_suffix(1);
    return svText;
}

/// File names compare without regard to case.
std::string sFolded(std::string_view svName) {
    std::string sName(svName);
    // tolower() is undefined for most negative values, so a char above 127 has to pass through
    // unsigned char.
    for (char& c : sName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return sName;
}

}  // namespace

// ---- Pages

CCachePage* CCacheClient::xpclCreatePage(CItemData* pclItemData) {
    auto* pclAccess = static_cast<CDataAccessVXClient*>(pclItemData->pclGetDataAccess());
    // A page reads through the record cache of its file, which the access has from its first opening on.
    if (!pclAccess->pclGetCacheEnreg() || !pclAccess->pclGetNAVXConnection()) {
        const CXError clError = clMakeInternalError(family::ServerAccess, 3);
        xThrowError(&clError);
    }
    auto* pclPage = new CCachePage(this, pclAccess->pclGetNAVXConnection(), pclItemData, pclAccess->pclGetCacheEnreg());
    // No reference is added here, so lookups and mass invalidations pass over the page while its
    // count is zero.
    AddPage(pclPage);
    return pclPage;
}

void CCacheClient::AddPage(CCachePage* pclPage) {
    RegisterPageForCopyOfContext(pclPage, pclPage->pclGetCacheEnreg() ? pclPage->pclGetCacheEnreg()->pszGetId() : "");
}

void CCacheClient::RegisterPageForCopyOfContext(CCachePage* pclPage, const char* pszFile) {
    const CCriticalScope clSection(m_clRegisterLock);
    m_mapPages[pclPage->dwGetId()] = pclPage;
    m_mapPagesOfFile[pszFile ? pszFile : ""].insert(pclPage);
}

void CCacheClient::DeletePage(CCachePage* pclPage) {
    const CCriticalScope clSection(m_clRegisterLock);
    // The entry goes only if it still points to this page; another page registered later under the
    // same number stays.
    if (const auto itPage = m_mapPages.find(pclPage->dwGetId());
        itPage != m_mapPages.end() && itPage->second == pclPage)
        m_mapPages.erase(itPage);
    // The sets are searched one by one, as the caller does not give the file under which the page
    // was registered. An empty set is erased with its key, and the break keeps the loop from
    // advancing the erased iterator.
    for (auto itFile = m_mapPagesOfFile.begin(); itFile != m_mapPagesOfFile.end(); ++itFile) {
        if (itFile->second.erase(pclPage) == 0) continue;
        if (itFile->second.empty()) m_mapPagesOfFile.erase(itFile);
        break;
    }
}

CRef<CCachePage> CCacheClient::pclGetPage(uint32_t dwPage) {
    const CCriticalScope clSection(m_clRegisterLock);
    const auto itPage = m_mapPages.find(dwPage);
    // A page that nobody holds yet is not handed out: its creator may still be building on it.
    if (itPage == m_mapPages.end() || itPage->second->dwGetRefCount() == 0) return {};
    return CRef<CCachePage>::Share(itPage->second);
}

void CCacheClient::InvalidatePage(uint32_t dwPage) {
    if (const CRef<CCachePage> pclPage = pclGetPage(dwPage); pclPage && pclPage->bIsValid()) pclPage->EmptyOrDefer();
}

// Unlike InvalidatePage(), this does not skip a page that is already invalid, so the position
// reaches it too. A null position, or a page without a browse, skips only the search adjustment.
void CCacheClient::InvalidatePageAndSetPosition(uint32_t dwPage, CRecordedPosition* pclPosition) {
    const CRef<CCachePage> pclPage = pclGetPage(dwPage);
    if (!pclPage) return;
    // The server names the page's search as it last saw it; a browse that has dropped it since, by a return to a saved
    // position that the window answered, stays out of it.
    const CLastItem* pclBrowse = pclPage->pclGetItemData()->pclGetLastItem();
    if (pclPosition && pclBrowse && !pclBrowse->bActiveSearch()) {
        pclPosition->vForgetSearch();
        pclPage->InvalidateVTrouveFlags();
    }
    pclPage->SetPositionAndEmptyOrDefer(pclPosition);
}

std::vector<CRef<CCachePage>> CCacheClient::__apclTakePages(const char* pszFile) {
    std::vector<CRef<CCachePage>> apclPages;
    const CCriticalScope clSection(m_clRegisterLock);
    const auto itFile = m_mapPagesOfFile.find(pszFile ? pszFile : "");
    if (itFile == m_mapPagesOfFile.end()) return apclPages;
    for (CCachePage* pclPage : itFile->second)
        if (pclPage->dwGetRefCount() != 0) apclPages.push_back(CRef<CCachePage>::Share(pclPage));
    return apclPages;
}

void CCacheClient::__EmptyPages(const std::vector<CRef<CCachePage>>& apclPages) {
    for (const CRef<CCachePage>& pclPage : apclPages)
        if (pclPage->bIsValid()) pclPage->EmptyOrDefer();
}

void CCacheClient::InvalidatePageOfTable(const char* pszFile) {
    __EmptyPages(__apclTakePages(pszFile));
}

// A blank or null list empties every held page. A minus sign makes it a list of exceptions, in
// which names without one are ignored: "-A,-B" spares A and B, "A,B" empties just those two, and
// "A,-B" empties all but B.
void CCacheClient::InvalidatePageTRS(const char* pszFiles) {
    const std::string_view svList = pszFiles ? pszFiles : "";
    bool bExclusion = true;
    std::set<std::string> setNames;
    if (!svTrim(svList).empty()) {
        bExclusion = svList.find('-') != std::string_view::npos;
        // After the last comma find() gives npos, which min() turns into the list's length; nStart
        // then passes the end and the loop stops. For "A,B" it goes 0, 2, 4.
        for (size_t nStart = 0; nStart <= svList.size();) {
            const size_t nEnd = std::min(svList.find(',', nStart), svList.size());
            const std::string_view svItem = svTrim(svList.substr(nStart, nEnd - nStart));
            const bool bMinus = svItem.starts_with('-');
            if (bExclusion && bMinus) setNames.insert(sFolded(svItem.substr(1)));
            if (!bExclusion && !bMinus && !svItem.empty()) setNames.insert(sFolded(svItem));
            nStart = nEnd + 1;
        }
    }

    std::vector<CRef<CCachePage>> apclPages;
    {
        const CCriticalScope clSection(m_clRegisterLock);
        for (const auto& [dwPage, pclPage] : m_mapPages) {
            if (pclPage->dwGetRefCount() == 0) continue;
            const CDataAccess* pclAccess = pclPage->pclGetItemData()->pclGetDataAccess();
            const bool bNamed = pclAccess && setNames.contains(sFolded(pclAccess->pszGetName()));
            // Takes the named pages for a plain list and the unnamed ones for a list of
            // exceptions. A page without a data access counts as unnamed, so a plain list never
            // reaches it.
            if (bNamed != bExclusion) apclPages.push_back(CRef<CCachePage>::Share(pclPage));
        }
    }
    __EmptyPages(apclPages);
}

CCacheClient::ePAGELIMIT CCacheClient::eGetCachePageLimit(uint32_t dwPage, ePARSEDIRECTION eDirection, uint32_t nCount,
                                                          CSerialiseClientServeur* pclAnswer) {
    const CRef<CCachePage> pclPage = pclGetPage(dwPage);
    return pclPage ? pclPage->eGetCachePageLimit(eDirection, nCount, pclAnswer) : ePAGELIMIT::Outside;
}

// ---- Record caches

CCacheEnreg* CCacheClient::xpclGetCacheEnregAndAddRef(const char* pszId) {
    const CCriticalScope clSection(m_clRegisterLock);
    const auto itCache = m_mapCaches.find(pszId ? pszId : "");
    if (itCache == m_mapCaches.end() || itCache->second->dwGetRefCount() == 0) return nullptr;
    itCache->second->dwAddRef();
    return itCache->second;
}

CCacheEnreg* CCacheClient::xpclGetCacheEnregOrCreateAndAddRef(const char* pszId, const char* pszPhysicalName,
                                                              const char* pszDirectory) {
    const CCriticalScope clSection(m_clRegisterLock);
    // The lookup takes the same lock again, which must therefore be re-entrant. Holding it across
    // both steps keeps two callers from creating two caches for one id.
    if (CCacheEnreg* pclCache = xpclGetCacheEnregAndAddRef(pszId)) return pclCache;
    auto* pclCache = new CCacheEnreg(this, pszId, pszPhysicalName, pszDirectory);
    pclCache->dwAddRef();
    m_mapCaches[pclCache->pszGetId()] = pclCache;
    return pclCache;
}

void CCacheClient::ReleaseCacheEnreg(CCacheEnreg* pclCache) {
    const CCriticalScope clSection(m_clRegisterLock);
    // Compares the pointer as well as the id, since a newer cache may have taken over the entry of
    // one whose count had reached zero.
    if (const auto itCache = m_mapCaches.find(pclCache->pszGetId());
        itCache != m_mapCaches.end() && itCache->second == pclCache)
        m_mapCaches.erase(itCache);
}

// ---- Memory

void CCacheClient::LimitCacheSize() {
    // Does nothing at or below the limit. Above it, all held caches are flushed, without measuring
    // the size again in between.
    if (m_llCacheSize.load() <= static_cast<int64_t>(mg_nMacCacheSize)) return;
    std::vector<CRef<CCacheEnreg>> apclCaches;
    {
        const CCriticalScope clSection(m_clRegisterLock);
        for (const auto& [sId, pclCache] : m_mapCaches)
            if (pclCache->dwGetRefCount() != 0) apclCaches.push_back(CRef<CCacheEnreg>::Share(pclCache));
    }
    for (const CRef<CCacheEnreg>& pclCache : apclCaches) pclCache->FlushMemo();
}
