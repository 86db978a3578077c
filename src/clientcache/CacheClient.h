#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CriticalSection.h"
#include "base/Ref.h"
#include "storage/Options.h"

class CCacheEnreg;
class CCachePage;
class CItemData;
class CNAVXConnection;
class CRecordedPosition;
class CSerialiseClientServeur;

/// The records and pages of server tables that the process keeps.
///
/// Its register lock guards the three tables and the last release of a page or of a record cache, so that an object
/// found under it may be taken; nothing else is locked while it is held.
class CCacheClient {
public:
    /// The answer to a server's question on the edge of a page.
    enum class ePAGELIMIT : uint32_t { Found = 0, NotValid = 1, Outside = 2 };

    CCacheClient() = default;
    CCacheClient(const CCacheClient&) = delete;
    CCacheClient& operator=(const CCacheClient&) = delete;
    ~CCacheClient() = default;

    // Pages

    /// A new registered page for an item of a server data access. The caller takes its own reference.
    CCachePage* xpclCreatePage(CItemData* pclItemData);
    void AddPage(CCachePage* pclPage);
    void RegisterPageForCopyOfContext(CCachePage* pclPage, const char* pszFile);
    /// Under the register lock, from the page's last release.
    void DeletePage(CCachePage* pclPage);
    /// With a reference, or null.
    CRef<CCachePage> pclGetPage(uint32_t dwPage);
    /// Empties the page, keeping where it stands. An unknown number is ignored.
    void InvalidatePage(uint32_t dwPage);
    /// Empties the page and gives it a position that the server sent.
    void InvalidatePageAndSetPosition(uint32_t dwPage, CRecordedPosition* pclPosition);
    void InvalidatePageOfTable(const char* pszFile);
    /// After the rollback of a server transaction: the pages of the files of the list, or of all but those named
    /// with a "-", or every page for an empty list.
    void InvalidatePageTRS(const char* pszFiles);
    ePAGELIMIT eGetCachePageLimit(uint32_t dwPage, ePARSEDIRECTION eDirection, uint32_t nCount,
                                  CSerialiseClientServeur* pclAnswer);
    uint32_t dwGetIdPage() { return m_dwNextPage.fetch_add(1); }

    // Record caches

    /// With one more reference, or null.
    CCacheEnreg* xpclGetCacheEnregAndAddRef(const char* pszId);
    CCacheEnreg* xpclGetCacheEnregOrCreateAndAddRef(const char* pszId, const char* pszPhysicalName,
                                                    const char* pszDirectory);
    /// Under the register lock, from the cache's last release. Takes out that cache only.
    void ReleaseCacheEnreg(CCacheEnreg* pclCache);
    CCriticalSection& clGetRegisterLock() { return m_clRegisterLock; }

    // Memory

    void IncreaseCacheSize(int64_t llSize) { m_llCacheSize.fetch_add(llSize); }
    void DecreaseCacheSize(int64_t llSize) { m_llCacheSize.fetch_sub(llSize); }
    void UpdateCacheSize(int64_t llOld, int64_t llNew) { m_llCacheSize.fetch_add(llNew - llOld); }
    int64_t llGetCacheSize() const { return m_llCacheSize.load(); }
    /// Past the ceiling, the memos of the cached records are dropped.
    void LimitCacheSize();

    /// In bytes. The engine manager sets it from the machine's memory.
    static inline uint32_t mg_nMacCacheSize = 2 << 20;

private:
    std::vector<CRef<CCachePage>> __apclTakePages(const char* pszFile);
    void __EmptyPages(const std::vector<CRef<CCachePage>>& apclPages);

    std::unordered_map<uint32_t, CCachePage*> m_mapPages;
    std::unordered_map<std::string, CCacheEnreg*> m_mapCaches;
    std::unordered_map<std::string, std::set<CCachePage*>> m_mapPagesOfFile;
    CCriticalSection m_clRegisterLock;
    std::atomic<uint32_t> m_dwNextPage = 0;
    std::atomic<int64_t> m_llCacheSize = 0;
};
