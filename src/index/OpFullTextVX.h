#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/RZUnknown.h"
#include "host/OpFullTextVX.h"
#include "index/FTTokenizer.h"
#include "storage/VXFile.h"

class CContext;
class CFTIndex;
class CFileUser;
class CHashTableBounce;
class ICopyContextInfo;
enum class ePARSEDIRECTION : int32_t;

/// A full-text search and a cursor on its results. It owns them and keeps no pointer to the index, which its table
/// may free at any time.
class COpFullTextVX final : public CRZUnknown, public IOpFullTextVX {
public:
    /// Has no result until it is evaluated.
    COpFullTextVX(const char* pszIndex, const char* pszQuery, int32_t nOption);

    void AddRef() override { dwAddRef(); }
    uint32_t dwRelease() override { return CRZUnknown::dwRelease(); }
    /// The index's name, "#" and a number that no other search of the process has.
    const char* pszGetName() const override { return m_sName.c_str(); }
    bool bContains(int64_t llRecord) const override;
    bool bSame(const char* pszIndex, const char* pszQuery, int32_t nOption) const;
    const char* pszGetIndex() const { return m_sIndex.c_str(); }
    const char* pszGetQuery() const { return m_sQuery.c_str(); }

    /// The caller holds the table's section.
    void xEvalue(const CFileUser& clUser, CFTIndex& clIndex);
    int64_t llGetNumResults() const { return static_cast<int64_t>(m_pstResults->allRanked.size()); }
    /// The words that found the results, as the index cut the query: empty before the evaluation.
    const FTWords& mapGetWords() const { return m_pstResults->mapWords; }
    /// The stamp of the data file as the evaluation saw it, which its table gives.
    void SetFoundIn(const CVXFile::stChangeStamp& stStamp) { m_stFoundIn = stStamp; }
    const CVXFile::stChangeStamp& stGetFoundIn() const { return m_stFoundIn; }

    /// First and Last count from before the first and after the last result, so that 1 reaches them. False on
    /// leaving the list, and then stands just outside it.
    bool bSkipRecord(int64_t llCount, ePARSEDIRECTION eDirection);
    /// Throws CXException_EOF outside the list.
    int64_t llGetCurentRecord() const;

    /// The copy has the same name and results, a cursor of its own, and no reference yet.
    COpFullTextVX* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions);

private:
    struct stResults {
        FTWords mapWords;
        std::vector<int64_t> allRanked;
        std::vector<int64_t> allByNumber;
    };

    std::string m_sIndex;
    std::string m_sQuery;
    int32_t m_nOption;
    std::string m_sName;
    std::shared_ptr<const stResults> m_pstResults = std::make_shared<stResults>();
    CVXFile::stChangeStamp m_stFoundIn;
    int64_t m_llCursor = -1;
};
