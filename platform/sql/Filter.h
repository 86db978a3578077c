// The filter that the engine evaluates on the records of one access: a condition, cut into groups of key bounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Expression.h"
#include "host/SQLFilter.h"

class IOpFullTextVX;

/// Made for one access, which holds it; it holds no reference on its access, its manager or the accesses that its
/// condition reads. It evaluates only the values bound when a condition was added, so that any thread that has the
/// access may evaluate it. The AND terms of the conditions are planned into groups: the alternatives of a condition
/// that is one OR, each browsed on the key that one of its terms bounds; every record is still tested against the
/// whole condition.
class CSQLFilter final : public ISQLFilter {
public:
    /// `clBinding` names the accesses that a condition may read, this filter's own first.
    CSQLFilter(ITableManager* piManager, CBinding clBinding);
    ~CSQLFilter() override;

    /// Adds a condition that is already parsed; its columns are bound here. The text is the one that the filter gives
    /// back; by default, that of the tree.
    void xAddParsedCondition(CNodePtr pclCondition, std::string sText = {});
    /// A join that this filter serves, which bUsesDataAccess recognises as well as the accesses that it reads.
    void AddJoin(IDataAccess* piJoin) { m_apiJoins.push_back(piJoin); }

    void xAddCondition(const CAUStringManip& clCondition) override;
    void xAddBounds(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                    const CAUStringManip& clCondition) override;
    const char* pszGetParseItem() const override;
    _eVORDER eGetParseOrder() const override;
    std::span<ISQLBound* const> clGetBounds() override;
    bool bNeedRecCount() const override;
    int nGetNumGroups() const override;
    int nGetCurrentGroup() const override;
    bool bHasConditions() const override;
    void xFirstGroup() override;
    void xLastGroup() override;
    bool xbNextGroup() override;
    bool xbPreviousGroup() override;
    void xReset() override;
    bool bNoRecordMatch() const override;
    bool xbEvaluate() override;
    void xActivateItem(const char* pszItem, bool bActive) override;
    int32_t xnSavePosition() override;
    void xRestorePosition(int32_t nPosition, bool bFree) override;
    void AddRefPosition(int32_t nPosition) override;
    void xSetLeftParseKey(const char* pszItem) override;
    bool xbCarryBound(ISQLFilter* piOld, const CAny* pclKey, int32_t* pnBound) override;
    void FreePosition(int32_t nPosition) override;
    ISQLFilter* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    void xCopyPosition(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, ISQLFilter* piSource,
                       int32_t nPosition) override;
    void xGetCondition(CKLDSTR* pclCondition) const override;
    bool bUsesDataAccess(const IDataAccess* piAccess) const override;

private:
    class CBound final : public ISQLBound {
    public:
        CAny* pclGetMin() override { return m_bMin ? &m_clMin : nullptr; }
        CAny* pclGetMax() override { return m_bMax ? (m_bMaxIsMin ? &m_clMin : &m_clMax) : nullptr; }
        bool bIncludeMin() const override { return m_bIncludeMin; }
        bool bIncludeMax() const override { return m_bIncludeMax; }

        CAny m_clMin, m_clMax;
        bool m_bMin = false, m_bMax = false, m_bIncludeMin = true, m_bIncludeMax = true;
        /// An equality's two sides are one key, made once for both.
        bool m_bMaxIsMin = false;
    };

    /// A range of a key, whose sides are expressions on other accesses (or constants), computed at each reset.
    struct stRange {
        const stNode* pclLow = nullptr;
        bool bIncludeLow = true;
        const stNode* pclHigh = nullptr;
        bool bIncludeHigh = true;
    };

    struct stGroup {
        std::string sItem;
        IItemData* piItem = nullptr;  ///< null for a group without bounds
        std::vector<stRange> aclRanges;
        std::vector<std::unique_ptr<CBound>> apclBounds;
        std::vector<ISQLBound*> apiBounds;
        bool bNoMatch = false;
    };

    /// The explicit bounds of xAddBounds, already in key form.
    struct stExplicit {
        std::string sItem;
        CBound clBound;
        bool bActive = true;
    };

    struct stPosition {
        int nGroup = 0;
        int nHolders = 0;
    };

    void __xOpenFullText(const stNode& clMatch);
    void __xPlan();
    bool __bPlanAlternative(const std::vector<const stNode*>& apclTerms, std::vector<stGroup>* paclGroups);
    void __xComputeBounds(stGroup& clGroup);
    const char* __pszDefaultItem() const;
    std::string __sConditionText(std::size_t nCondition) const;
    const stGroup& __clCurrent() const { return m_aclGroups[static_cast<std::size_t>(m_nCurrent)]; }

    ITableManager* const m_piManager;
    const CBinding m_clBinding;
    /// The text of each condition as it was given; empty where it was given as a tree alone, whose text is made only
    /// when asked for (__sConditionText), since a statement's filter rarely is.
    std::vector<std::string> m_asConditions;
    std::vector<CNodePtr> m_apclConditions;
    std::vector<const stNode*> m_apclTerms;     ///< the AND terms of every condition
    std::vector<CNodePtr> m_apclPlanConstants;  ///< values that the plan made, such as a LIKE's prefix
    std::optional<stExplicit> m_stExplicit;
    std::string m_sImposedItem;
    IOpFullTextVX* m_piFullText = nullptr;  ///< with a reference
    std::string m_sFullTextName;
    std::vector<stGroup> m_aclGroups;
    int m_nCurrent = 0;
    std::vector<stPosition> m_aclPositions;
    std::vector<IDataAccess*> m_apiJoins;  ///< without a reference
    mutable std::string m_sDefaultItem;
};

/// service::SQLFilterManager, one for the library.
ISQLFilterManager* piGetFilterManager();
