/*
 * Turns the conditions on an access into a plan for browsing its records, and tests each record
 * against them. Added conditions are parsed, bound and split at AND into terms; __xPlan then
 * chooses groups, each naming an item to browse and the bounds on its key. xReset computes those
 * bounds from the current values of the other sources, so it must run again when these change. The
 * bounds only narrow the browse: xbEvaluate still tests the terms on the record read. Groups are
 * kept free of common records, and saved positions are numbers of groups.
 */
#include "Filter.h"

#include <algorithm>
#include <array>

#include "Parser.h"
#include "Version.h"
#include "base/AUString.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/TStringArray.h"
#include "base/XError.h"
#include "host/DataAccess.h"
#include "host/Item.h"
#include "host/ItemData.h"
#include "host/ItemTypes.h"
#include "host/OpFullTextVX.h"
#include "host/TableManager.h"
#include "storage/CopyContext.h"
#include "values/KLDSTR.h"

namespace {

constexpr uint32_t nPathRoom = 4096;

// Flattens nested ORs from left to right: a OR (b OR c) gives a, b, c. The pointers are borrowed
// from the tree.
void SplitOr(const stNode* pclNode, std::vector<const stNode*>* papclAlternatives) {
    if (pclNode->eKind == stNode::eNODEKIND::Or) {
        SplitOr(pclNode->apclChildren[0].get(), papclAlternatives);
        SplitOr(pclNode->apclChildren[1].get(), papclAlternatives);
    } else {
        papclAlternatives->push_back(pclNode);
    }
}

// Tells whether evaluating the node needs the current record of that source. An expression that
// reads source 0 cannot bound the browse of source 0, because bounds are made before a record is
// read.
bool bReadsSource(const stNode& clNode, int nSource) {
    if (clNode.eKind == stNode::eNODEKIND::Column && clNode.nSource == nSource) return true;
    return std::ranges::any_of(clNode.apclChildren,
                               [&](const CNodePtr& pclChild) { return pclChild && bReadsSource(*pclChild, nSource); });
}

bool bIsTextKind(uint16_t wType) {
    return wType == type::Text || wType == type::AnsiString || wType == type::UnicodeString ||
           wType == type::WideText || wType == type::Char || wType == type::Binary;
}

/// A whole item of the filter's own access that is a key.
bool bIsOwnKey(const stNode& clNode) {
    // Source 0 is the access that the filter browses. A single element of an item is refused, as
    // is a memo, since neither stands for the whole key.
    return clNode.eKind == stNode::eNODEKIND::Column && clNode.nSource == 0 && clNode.nElement < 0 && clNode.piItem &&
           clNode.piItem->bKey() && !clNode.piItem->bMemo();
}

/// Texts are bounded only by equality: whatever the key's sensitivity, it then keeps every record that is equal.
/// Its order need not be the order of the comparison.
bool bOrderedKey(const stNode& clColumn) {
    // An item without a description counts as unordered, so it is bounded only by equality.
    const IItem* piItem = clColumn.piItem->piGetItem();
    return piItem && !bIsTextKind(piItem->wGetKLType());
}

/// What a term offers as ranges of one key: each range is a group of its own. Empty when it offers none.
struct stOffer {
    const stNode* pclColumn = nullptr;
    // Both lists have one entry per range. A null expression leaves that side open, and the flag
    // tells whether the bound itself is included.
    std::vector<std::pair<const stNode*, bool>> aclLow, aclHigh;  // per range
    // Equality ranks 4, IN 3, BETWEEN 2 and a one-sided comparison 1. At 0 the term offers
    // nothing.
    int nRank = 0;                                                // the higher the better
};

}  // namespace

// The binding must hold at least one source, as the default item is asked of source 0. The filter
// starts with one group without bounds, so there is a current group before any condition is added.
CSQLFilter::CSQLFilter(ITableManager* piManager, CBinding clBinding)
    : m_piManager(piManager), m_clBinding(std::move(clBinding)) {
    m_aclGroups.emplace_back();
    m_aclGroups[0].sItem = __pszDefaultItem();
}

CSQLFilter::~CSQLFilter() {
    // The full-text search is the one interface that the filter gives back; the accesses and the
    // manager are only pointed to.
    if (m_piFullText) m_piFullText->dwRelease();
}

// An imposed item goes before the access's own default. The name is kept in a member so that the
// returned pointer outlives the call; it is empty when the access has no default item.
const char* CSQLFilter::__pszDefaultItem() const {
    if (!m_sImposedItem.empty()) return m_sImposedItem.c_str();
    IDataAccess* piAccess = m_clBinding.aclGetSources()[0].piAccess;
    const IItemData* piDefault = piAccess->piGetDefaultParsingItem();
    m_sDefaultItem = piDefault ? piDefault->pszGetName() : "";
    return m_sDefaultItem.c_str();
}

void CSQLFilter::xAddCondition(const CAUStringManip& clCondition) {
    const std::string sCondition = sTextOf(clCondition);
    CNodePtr pclCondition = xpclParseCondition(sCondition);
    // A text that parses to nothing adds no term and makes no new plan.
    if (!pclCondition) return;
    xAddParsedCondition(std::move(pclCondition), sCondition);
}

// Binding and the checks on MATCH come before the lists are touched, so a condition refused there
// leaves the stored terms as they were. The text may be empty; __sConditionText then rebuilds it
// from the tree.
void CSQLFilter::xAddParsedCondition(CNodePtr pclCondition, std::string sText) {
    m_clBinding.xBind(*pclCondition);
    // MATCH chooses the records to browse, so it must hold for all of them: a term of its own.
    std::vector<const stNode*> apclTerms;
    // Only the children of each term are searched, so MATCH as a whole term passes, while NOT
    // MATCH or MATCH inside an OR throws.
    SplitAnd(pclCondition.get(), &apclTerms);
    for (const stNode* pclTerm : apclTerms)
        for (const CNodePtr& pclChild : pclTerm->apclChildren)
            if (pclChild)
                ForEachNode(*pclChild, [](stNode& clEach) {
                    if (clEach.eKind == stNode::eNODEKIND::Match)
                        throw CXError(err::SQLNotSupported, "MATCH must be a condition of its own, joined by AND");
                });
    for (const stNode* pclTerm : apclTerms)
        if (pclTerm->eKind == stNode::eNODEKIND::Match) __xOpenFullText(*pclTerm);
    m_asConditions.push_back(std::move(sText));
    // The terms point into the tree that the next list takes over. Moving its owner does not move
    // the nodes, but removing a condition would leave its terms dangling.
    m_apclTerms.insert(m_apclTerms.end(), apclTerms.begin(), apclTerms.end());
    m_apclConditions.push_back(std::move(pclCondition));
    __xPlan();
}

// Child 0 holds the words and the others the columns searched. The columns must be bound already,
// since their source and item are read here.
void CSQLFilter::__xOpenFullText(const stNode& clMatch) {
    if (m_piFullText) throw CXError(err::SQLNotSupported, "a filter searches one full text only");
    const CBinding::stSource& stOwn = m_clBinding.aclGetSources()[0];
    CTStringArray clItems;
    for (std::size_t i = 1; i < clMatch.apclChildren.size(); ++i) {
        const stNode& clColumn = *clMatch.apclChildren[i];
        if (clColumn.nSource != 0) throw CXError(err::SQLNotSupported, "MATCH names items of another file");
        clItems.xAjoute(clColumn.piItem->pszGetName());
    }
    const char* pszTable = stOwn.piAccess->pszGetName();
    // On the stack: a block this large taken from the heap for each search made the allocator sort its free lists.
    std::array<char, nPathRoom> szIndex{};
    CXError clError;
    // An error reported by the manager is passed on as it is; a plain failure, or no manager,
    // means that no index covers these items.
    if (!m_piManager || !m_piManager->bGetFullTextName(pszTable, &clItems, szIndex.data(), &clError)) {
        if (clError.bIsError()) throw clError;
        throw CXError(err::FullTextIndexUnknown, pszTable, "");
    }
    CAny clWords;
    // The words are evaluated once, when the condition is added. xReset does not evaluate them
    // again, unlike the bounds.
    xEvaluate(*clMatch.apclChildren[0], &clWords);
    m_piFullText = stOwn.piAccess->piGetOpFullText(pszTable, szIndex.data(), sTextOf(clWords).c_str(), 0);
    if (!m_piFullText) throw CXError(err::FullTextIndexUnknown, pszTable, szIndex.data());
    // This name becomes the item of the group that __bPlanAlternative makes for MATCH.
    m_sFullTextName = m_piFullText->pszGetName();
}

// Bounds given by the caller take the place of those that the conditions would offer. A filter
// holds one such set, so a second call replaces the first. A null minimum or maximum leaves that
// side open.
void CSQLFilter::xAddBounds(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                            bool bIncludeMax, const CAUStringManip& clCondition) {
    IDataAccess* piAccess = m_clBinding.aclGetSources()[0].piAccess;
    if (!piAccess->piGetItemData(pszItem)) throw CXError(err::SQLItemUnknown, pszItem ? pszItem : "");
    stExplicit stBounds;
    stBounds.sItem = pszItem;
    stBounds.clBound.m_bMin = pclMin != nullptr;
    stBounds.clBound.m_bMax = pclMax != nullptr;
    if (pclMin) stBounds.clBound.m_clMin.nCopy(pclMin);
    if (pclMax) stBounds.clBound.m_clMax.nCopy(pclMax);
    stBounds.clBound.m_bIncludeMin = bIncludeMin;
    stBounds.clBound.m_bIncludeMax = bIncludeMax;
    m_stExplicit = std::move(stBounds);
    xAddCondition(clCondition);
    // Needed for an empty condition, for which xAddCondition returns without planning and the new
    // bounds would not take effect.
    __xPlan();
}

// Chooses the one term among those joined by AND that bounds a key best, and appends a group for
// each of its ranges. The other terms do not narrow the browse further and are left to xbEvaluate.
// On false nothing was appended.
bool CSQLFilter::__bPlanAlternative(const std::vector<const stNode*>& apclTerms, std::vector<stGroup>* paclGroups) {
    using enum stNode::eNODEKIND;
    stOffer stBest;
    const auto bOther = [](const stNode& clSide) { return !bReadsSource(clSide, 0); };
    // Once an item is imposed, only terms on that item may give bounds; otherwise any key of
    // source 0 will do.
    const auto bWanted = [&](const stNode& clColumn) {
        return bIsOwnKey(clColumn) &&
               (m_sImposedItem.empty() ||
                STR_nCompare(clColumn.sName.c_str(), m_sImposedItem.c_str(), strmode::IgnoreCaseAndAccents) == 0);
    };
    for (const stNode* pclTerm : apclTerms) {
        stOffer stOffer;
        const auto& apclChildren = pclTerm->apclChildren;
        // MATCH wins at once, whatever the other terms offer. Its group has no bounds and no
        // piItem, so __xComputeBounds leaves it alone.
        if (pclTerm->eKind == Match) {
            stGroup clGroup;
            clGroup.sItem = m_sFullTextName;
            paclGroups->push_back(std::move(clGroup));
            return true;
        }
        if (pclTerm->eKind == Compare && pclTerm->eOp != stNode::eOPERATOR::Different) {
            const stNode* pclColumn = apclChildren[0].get();
            const stNode* pclValue = apclChildren[1].get();
            stNode::eOPERATOR eOp = pclTerm->eOp;
            // The column may stand on either side. For 5 < a the sides are swapped and the
            // operator becomes Greater, giving a low bound of 5, excluded, and an open high side.
            // Equality is not in the table, as it reads the same both ways.
            if (!bWanted(*pclColumn) || !bOther(*pclValue)) {
                std::swap(pclColumn, pclValue);
                // The column is now on the right: a < b reads b > a.
                static constexpr std::pair<stNode::eOPERATOR, stNode::eOPERATOR> astMirror[] = {
                    {stNode::eOPERATOR::Less, stNode::eOPERATOR::Greater},
                    {stNode::eOPERATOR::LessEqual, stNode::eOPERATOR::GreaterEqual},
                    {stNode::eOPERATOR::Greater, stNode::eOPERATOR::Less},
                    {stNode::eOPERATOR::GreaterEqual, stNode::eOPERATOR::LessEqual}};
                for (const auto& [eFrom, eTo] : astMirror)
                    if (pclTerm->eOp == eFrom) eOp = eTo;
            }
            // Neither way round fits, as when two columns of the browsed access are compared; the
            // term is then only tested on the records.
            if (!bWanted(*pclColumn) || !bOther(*pclValue)) continue;
            stOffer.pclColumn = pclColumn;
            if (eOp == stNode::eOPERATOR::Equal) {
                // The same node on both sides marks an equality. __xPlan and __xComputeBounds
                // compare the pointers, so BETWEEN 5 AND 5, which has two nodes, does not count as
                // one.
                stOffer.aclLow = stOffer.aclHigh = {{pclValue, true}};
                stOffer.nRank = 4;
            } else if (!bOrderedKey(*pclColumn)) {
                continue;
            } else if (eOp == stNode::eOPERATOR::Greater || eOp == stNode::eOPERATOR::GreaterEqual) {
                stOffer.aclLow = {{pclValue, eOp == stNode::eOPERATOR::GreaterEqual}};
                stOffer.aclHigh = {{nullptr, true}};
                stOffer.nRank = 1;
            } else {
                stOffer.aclLow = {{nullptr, true}};
                stOffer.aclHigh = {{pclValue, eOp == stNode::eOPERATOR::LessEqual}};
                stOffer.nRank = 1;
            }
        } else if (pclTerm->eKind == Between && !pclTerm->bNegated && bWanted(*apclChildren[0]) &&
                   bOrderedKey(*apclChildren[0]) && bOther(*apclChildren[1]) && bOther(*apclChildren[2])) {
            stOffer.pclColumn = apclChildren[0].get();
            stOffer.aclLow = {{apclChildren[1].get(), true}};
            stOffer.aclHigh = {{apclChildren[2].get(), true}};
            stOffer.nRank = 2;
        } else if (pclTerm->eKind == In && !pclTerm->bNegated && bWanted(*apclChildren[0])) {
            stOffer.pclColumn = apclChildren[0].get();
            stOffer.nRank = 3;
            for (std::size_t i = 1; i < apclChildren.size(); ++i) {
                // One value that reads the browsed record spoils the whole list: leaving out its
                // range would lose the records equal to it.
                if (!bOther(*apclChildren[i])) stOffer.nRank = 0;
                stOffer.aclLow.emplace_back(apclChildren[i].get(), true);
                stOffer.aclHigh.emplace_back(apclChildren[i].get(), true);
            }
        }
        // Strictly greater, so the first of several terms of equal rank is kept.
        if (stOffer.nRank > stBest.nRank) stBest = std::move(stOffer);
    }
    if (stBest.nRank == 0) return false;
    // a IN (3, 7) makes two groups, one bounded by 3 on both sides and one by 7.
    for (std::size_t i = 0; i < stBest.aclLow.size(); ++i) {
        stGroup clGroup;
        clGroup.sItem = stBest.pclColumn->piItem->pszGetName();
        clGroup.piItem = stBest.pclColumn->piItem;
        clGroup.aclRanges.push_back(
            {stBest.aclLow[i].first, stBest.aclLow[i].second, stBest.aclHigh[i].first, stBest.aclHigh[i].second});
        paclGroups->push_back(std::move(clGroup));
    }
    return true;
}

// Replaces all the groups and goes back to the first. Active bounds of the caller come first, then
// the best term, then the alternatives of a lone OR; failing these, the default item is browsed
// without bounds. Pointers given out by pszGetParseItem and clGetBounds do not outlive this call.
void CSQLFilter::__xPlan() {
    std::vector<stGroup> aclGroups;
    // Bounds that are switched off leave the conditions to be planned as they were before the bounds came.
    if (m_stExplicit && m_stExplicit->bActive) {
        stGroup clGroup;
        clGroup.sItem = m_stExplicit->sItem;
        // This group has no piItem, so xReset does not recompute it. It points at the bound inside
        // m_stExplicit, which must stay in place as long as the group is used.
        clGroup.apiBounds.push_back(&m_stExplicit->clBound);
        aclGroups.push_back(std::move(clGroup));
    } else {
        // The terms that search the full text come first: the records are theirs. (The iterator form, since clang
        // 14 does not take the subrange that the range form returns from this standard library.)
        std::vector<const stNode*> apclTerms = m_apclTerms;
        std::stable_partition(apclTerms.begin(), apclTerms.end(),
                              [](const stNode* pclTerm) { return pclTerm->eKind == stNode::eNODEKIND::Match; });
        bool bPlanned = __bPlanAlternative(apclTerms, &aclGroups);
        // An OR is split only when it is the sole term. For a = 1 OR a = 2, with a as a key, each
        // alternative gives a group.
        if (!bPlanned && apclTerms.size() == 1) {
            std::vector<const stNode*> apclAlternatives;
            SplitOr(apclTerms[0], &apclAlternatives);
            bPlanned = apclAlternatives.size() > 1;
            for (const stNode* pclAlternative : apclAlternatives) {
                std::vector<const stNode*> apclAnd;
                SplitAnd(pclAlternative, &apclAnd);
                // Every alternative must offer a key. In a = 1 OR b = 2 with b not a key, browsing
                // a = 1 alone would miss records where only b = 2 holds.
                if (!__bPlanAlternative(apclAnd, &aclGroups)) {
                    bPlanned = false;
                    break;
                }
            }
        }
        if (!bPlanned) {
            // Groups of the alternatives that succeeded before the failing one may still be here,
            // and must go.
            aclGroups.clear();
            aclGroups.emplace_back();
            aclGroups[0].sItem = __pszDefaultItem();
        }
    }
    // Groups must not share records, since not every reader remembers those that it has returned: several are kept
    // only when they are equalities on one item.
    const bool bDisjoint = std::ranges::all_of(aclGroups, [&](const stGroup& clGroup) {
        return clGroup.piItem && clGroup.piItem == aclGroups[0].piItem && clGroup.aclRanges.size() == 1 &&
               clGroup.aclRanges[0].pclLow == clGroup.aclRanges[0].pclHigh;
    });
    if (aclGroups.size() > 1 && !bDisjoint) {
        aclGroups.clear();
        aclGroups.emplace_back();
        aclGroups[0].sItem = __pszDefaultItem();
    }
    // The groups must be in place before xReset, which fills the bounds of m_aclGroups.
    m_aclGroups = std::move(aclGroups);
    m_nCurrent = 0;
    xReset();
}

// Evaluates the expressions of each range and turns them into keys of the item. Groups without
// piItem, those of the caller's bounds, of MATCH or of the default item, have nothing to compute.
void CSQLFilter::__xComputeBounds(stGroup& clGroup) {
    if (!clGroup.piItem) return;
    // Cleared on each reset, as the last one may have set it for a null or a repeated value that
    // is now gone.
    clGroup.bNoMatch = false;
    // A join resets its bounds for every outer row: the bounds of the last reset are filled again.
    if (clGroup.apclBounds.size() != clGroup.aclRanges.size()) {
        clGroup.apclBounds.clear();
        clGroup.apiBounds.clear();
        for (std::size_t i = 0; i < clGroup.aclRanges.size(); ++i) {
            // Each bound is allocated on its own, so the addresses in apiBounds hold when the
            // vectors grow or the groups are moved.
            clGroup.apclBounds.push_back(std::make_unique<CBound>());
            clGroup.apiBounds.push_back(clGroup.apclBounds.back().get());
        }
    }
    const IItem* piDesc = clGroup.piItem->piGetItem();
    for (std::size_t i = 0; i < clGroup.aclRanges.size(); ++i) {
        const stRange& stRange = clGroup.aclRanges[i];
        CBound* pclBound = clGroup.apclBounds[i].get();
        // True when the side's key was made, over the one of the last reset, whose bytes it may take again.
        const auto xbSide = [&](const stNode* pclSide, CAny* pclKey, bool* pbSet) {
            *pbSet = pclSide != nullptr;
            if (!pclSide) {
                *pclKey = CAny();
                return false;
            }
            CAny clValue;
            xEvaluate(*pclSide, &clValue);
            // Nothing is equal to null, nor above or below it.
            if (clValue.bIsNull()) {
                *pclKey = CAny();
                // A null on either side rules out the whole group: for a > null there is no record
                // to read. The flag is only ever raised here, so a good second side does not lower
                // it.
                clGroup.bNoMatch = true;
                return false;
            }
            // The bound holds a key in the item's own form, not the plain value. This is also what
            // lets xReset find repeated values by comparing bytes.
            clGroup.piItem->xCalculateKeyValue(pclKey, &clValue, piDesc->eGetAnalysisType(), piDesc->wGetKeyType(), 0);
            return true;
        };
        xbSide(stRange.pclLow, &pclBound->m_clMin, &pclBound->m_bMin);
        // An equality has one expression for both sides: its key is made once, and is both.
        pclBound->m_bMaxIsMin = stRange.pclHigh == stRange.pclLow;
        if (pclBound->m_bMaxIsMin) {
            pclBound->m_bMax = pclBound->m_bMin;
            // The maximum stays empty for an equality; the key is in m_clMin alone and m_bMaxIsMin
            // says that it serves both sides.
            pclBound->m_clMax = CAny();
        } else {
            xbSide(stRange.pclHigh, &pclBound->m_clMax, &pclBound->m_bMax);
        }
        pclBound->m_bIncludeMin = stRange.bIncludeLow;
        pclBound->m_bIncludeMax = stRange.bIncludeHigh;
    }
}

const char* CSQLFilter::pszGetParseItem() const {
    return __clCurrent().sItem.c_str();
}

_eVORDER CSQLFilter::eGetParseOrder() const {
    return _eVORDER::Ascending;
}

// The span points into the current group, so it changes with xbNextGroup and the like. It is empty
// when the group has no bounds.
std::span<ISQLBound* const> CSQLFilter::clGetBounds() {
    const stGroup& clGroup = __clCurrent();
    return {clGroup.apiBounds.data(), clGroup.apiBounds.size()};
}

bool CSQLFilter::bNeedRecCount() const {
    return false;  // the groups never share a record
}

int CSQLFilter::nGetNumGroups() const {
    return static_cast<int>(m_aclGroups.size());
}

int CSQLFilter::nGetCurrentGroup() const {
    return m_nCurrent;
}

// Bounds from xAddBounds do not count unless a condition came with them.
bool CSQLFilter::bHasConditions() const {
    return !m_apclConditions.empty();
}

void CSQLFilter::xFirstGroup() {
    m_nCurrent = 0;
}

void CSQLFilter::xLastGroup() {
    m_nCurrent = nGetNumGroups() - 1;
}

// At the last group this returns false and stays there, so the current group remains valid.
bool CSQLFilter::xbNextGroup() {
    if (m_nCurrent + 1 >= nGetNumGroups()) return false;
    ++m_nCurrent;
    return true;
}

bool CSQLFilter::xbPreviousGroup() {
    if (m_nCurrent <= 0) return false;
    --m_nCurrent;
    return true;
}

// Fills the bounds again without changing the current group. For a IN (3, 5, 3) the third group
// gets the key of the first and is marked as without match. It is not removed, so the group
// numbers, and the positions saved from them, still hold. Comparing the first bound is enough,
// since several groups are kept only when each is one equality.
void CSQLFilter::xReset() {
    for (stGroup& clGroup : m_aclGroups) __xComputeBounds(clGroup);
    // Two equal values would give the same records twice.
    for (std::size_t i = 1; i < m_aclGroups.size(); ++i)
        for (std::size_t j = 0; j < i && !m_aclGroups[i].bNoMatch; ++j)
            if (!m_aclGroups[j].bNoMatch && !m_aclGroups[i].apclBounds.empty() && !m_aclGroups[j].apclBounds.empty() &&
                m_aclGroups[i].apclBounds[0]->m_clMin.svGetUtilData() ==
                    m_aclGroups[j].apclBounds[0]->m_clMin.svGetUtilData())
                m_aclGroups[i].bNoMatch = true;
}

bool CSQLFilter::bNoRecordMatch() const {
    return __clCurrent().bNoMatch;
}

// Unknown rejects a record just as False does. Without terms each record passes.
bool CSQLFilter::xbEvaluate() {
    return std::ranges::all_of(m_apclTerms, [](const stNode* pclTerm) { return xeTest(*pclTerm) == eTRUTH::True; });
}

// Concerns only the item of the caller's bounds; another name, or a state that is already set,
// changes nothing. A real change makes a new plan and so returns to the first group.
void CSQLFilter::xActivateItem(const char* pszItem, bool bActive) {
    if (!m_stExplicit || !pszItem ||
        STR_nCompare(m_stExplicit->sItem.c_str(), pszItem, strmode::IgnoreCaseAndAccents) != 0 ||
        m_stExplicit->bActive == bActive)
        return;
    m_stExplicit->bActive = bActive;
    __xPlan();
}

// Takes the first slot without holders, or appends one: with holder counts 1, 0, 2 it returns 1.
// Slots are not erased, so the numbers held by others stay good.
int32_t CSQLFilter::xnSavePosition() {
    auto itFree = std::ranges::find_if(m_aclPositions, [](const stPosition& stEach) { return stEach.nHolders == 0; });
    if (itFree == m_aclPositions.end()) itFree = m_aclPositions.insert(itFree, stPosition{});
    *itFree = {m_nCurrent, 1};
    return static_cast<int32_t>(itFree - m_aclPositions.begin());
}

void CSQLFilter::xRestorePosition(int32_t nPosition, bool bFree) {
    if (nPosition < 0 || static_cast<std::size_t>(nPosition) >= m_aclPositions.size()) return;
    // A new plan may have fewer groups than when the position was saved: position 2 in a filter
    // that now has one group restores group 0.
    m_nCurrent = std::min(m_aclPositions[nPosition].nGroup, nGetNumGroups() - 1);
    if (bFree) FreePosition(nPosition);
}

void CSQLFilter::AddRefPosition(int32_t nPosition) {
    if (nPosition >= 0 && static_cast<std::size_t>(nPosition) < m_aclPositions.size())
        ++m_aclPositions[nPosition].nHolders;
}

void CSQLFilter::FreePosition(int32_t nPosition) {
    // The count stops at zero, so freeing a free slot once more does no harm to the count.
    if (nPosition >= 0 && static_cast<std::size_t>(nPosition) < m_aclPositions.size() &&
        m_aclPositions[nPosition].nHolders > 0)
        --m_aclPositions[nPosition].nHolders;
}

// Imposes the item to browse: from then on only terms on it give bounds, and it is also the
// default. A null or empty name lifts the choice. Nothing is done when the current group is
// already on that item.
void CSQLFilter::xSetLeftParseKey(const char* pszItem) {
    const std::string sItem = pszItem ? pszItem : "";
    if (STR_nCompare(sItem.c_str(), pszGetParseItem(), strmode::IgnoreCaseAndAccents) == 0) return;
    m_sImposedItem = sItem;
    __xPlan();
}

bool CSQLFilter::xbCarryBound(ISQLFilter* piOld, const CAny*, int32_t* pnBound) {
    // A browse goes on only in a filter whose one range is on the same item; it then stands in that range.
    if (!piOld || nGetNumGroups() != 1 || clGetBounds().size() > 1 ||
        STR_nCompare(piOld->pszGetParseItem(), pszGetParseItem(), strmode::IgnoreCaseAndAccents) != 0)
        return false;
    *pnBound = 0;
    return true;
}

// Builds a filter of its own over copies of the accesses. The conditions are added again from
// copied trees, so their columns are bound to the items of the new accesses and a full-text search
// is opened anew. Saved positions are not taken along; xCopyPosition does that one by one.
ISQLFilter* CSQLFilter::vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    if (CSQLFilter* pclCopy = pclFindCopy(pclMap, this)) return pclCopy;
    CBinding clBinding;
    for (const CBinding::stSource& stSource : m_clBinding.aclGetSources()) {
        IDataAccess* piCopy = nullptr;
        // The map is asked first, so an access already copied in this context is shared instead of
        // copied again.
        if (!stSource.piAccess->bGetInterfaceHashReference(&piCopy, pclMap, dwOptions) || !piCopy)
            piCopy = stSource.piAccess->vxpiCopyContext(pclMap, piInfo, dwOptions);
        clBinding.Add(piCopy, stSource.sName, stSource.sAlias);
    }
    ITableManager* piManager = nullptr;
    if (m_piManager && (!m_piManager->bGetInterfaceHashReference(&piManager, pclMap, dwOptions) || !piManager))
        piManager = m_piManager->vxpiCopyContext(pclMap, piInfo, dwOptions);

    // Without a copy of the manager the original one is used. The smart pointer frees the
    // half-made filter if a later step throws.
    auto pclCopy = std::make_unique<CSQLFilter>(piManager ? piManager : m_piManager, std::move(clBinding));
    pclCopy->m_sImposedItem = m_sImposedItem;
    if (m_stExplicit) pclCopy->m_stExplicit = stExplicit{m_stExplicit->sItem, {}, m_stExplicit->bActive};
    if (m_stExplicit) {
        CBound& clBound = pclCopy->m_stExplicit->clBound;
        clBound.m_clMin.nCopy(&m_stExplicit->clBound.m_clMin);
        clBound.m_clMax.nCopy(&m_stExplicit->clBound.m_clMax);
        clBound.m_bMin = m_stExplicit->clBound.m_bMin;
        clBound.m_bMax = m_stExplicit->clBound.m_bMax;
        clBound.m_bIncludeMin = m_stExplicit->clBound.m_bIncludeMin;
        clBound.m_bIncludeMax = m_stExplicit->clBound.m_bIncludeMax;
    }
    for (std::size_t i = 0; i < m_apclConditions.size(); ++i)
        pclCopy->xAddParsedCondition(pclCopyNode(*m_apclConditions[i]), m_asConditions[i]);
    for (IDataAccess* piJoin : m_apiJoins) {
        IDataAccess* piCopy = nullptr;
        if (!piJoin->bGetInterfaceHashReference(&piCopy, pclMap, dwOptions) || !piCopy)
            piCopy = piJoin->vxpiCopyContext(pclMap, piInfo, dwOptions);
        pclCopy->m_apiJoins.push_back(piCopy);
    }
    // Without conditions no plan has been made since the constructor, so the imposed item and the
    // caller's bounds would not count yet.
    pclCopy->__xPlan();
    // Must follow the plan, which sets the current group to 0.
    pclCopy->m_nCurrent = m_nCurrent;
    xRegisterCopy(pclMap, this, pclCopy.get());
    return pclCopy.release();
}

// The position keeps its number, so a holder can use the same one in this filter; the list grows
// as needed. It starts with one holder, whatever the count in the source.
void CSQLFilter::xCopyPosition(CHashTableBounce*, ICopyContextInfo*, ISQLFilter* piSource, int32_t nPosition) {
    auto* pclSource = dynamic_cast<CSQLFilter*>(piSource);
    if (!pclSource || nPosition < 0 || static_cast<std::size_t>(nPosition) >= pclSource->m_aclPositions.size()) return;
    if (m_aclPositions.size() <= static_cast<std::size_t>(nPosition)) m_aclPositions.resize(nPosition + 1);
    m_aclPositions[nPosition] = {pclSource->m_aclPositions[nPosition].nGroup, 1};
}

std::string CSQLFilter::__sConditionText(std::size_t nCondition) const {
    const std::string& sGiven = m_asConditions[nCondition];
    return sGiven.empty() ? sNodeText(*m_apclConditions[nCondition]) : sGiven;
}

void CSQLFilter::xGetCondition(CKLDSTR* pclCondition) const {
    std::string sWhole;
    for (std::size_t i = 0; i < m_asConditions.size(); ++i) {
        const std::string sCondition = __sConditionText(i);
        if (!sWhole.empty()) sWhole += " AND ";
        // The brackets keep each condition whole: a = 1 OR b = 2 with c = 3 gives (a = 1 OR b = 2)
        // AND (c = 3). Without them, AND would bind tighter than the OR.
        sWhole += m_asConditions.size() > 1 ? "(" + sCondition + ")" : sCondition;
    }
    *pclCondition = CKLDSTR(sWhole.c_str());
}

// A source counts only if a condition reads one of its columns; being in the binding is not
// enough. Accesses listed as joins count in any case.
bool CSQLFilter::bUsesDataAccess(const IDataAccess* piAccess) const {
    if (std::ranges::find(m_apiJoins, piAccess) != m_apiJoins.end()) return true;
    const auto& aclSources = m_clBinding.aclGetSources();
    for (std::size_t i = 0; i < aclSources.size(); ++i)
        if (aclSources[i].piAccess == piAccess)
            return std::ranges::any_of(m_apclConditions, [&](const CNodePtr& pclCondition) {
                return bReadsSource(*pclCondition, static_cast<int>(i));
            });
    return false;
}

namespace {

class CFilterManager final : public ISQLFilterManager {
public:
    int32_t nGetVersion() override { return nLibraryVersion; }
    int32_t nGetCompatSince() override { return nLibraryVersion; }
    int32_t nGetDllNum() override { return library::SQL; }
    // Nothing to free: the one manager is a static object that lives until the program ends.
    void Release() override {}

    // The new filter has a single source, the browsed access, which thereby gets number 0. Its
    // name stands in when it has no alias, or an empty one.
    ISQLFilter* xpiCreateFilter(ITableManager* piManager, IDataAccess* piAccess) override {
        CBinding clBinding;
        const char* pszAlias = piAccess->pszGetAliasNameInQuery();
        clBinding.Add(piAccess, piAccess->pszGetName(), pszAlias && *pszAlias ? pszAlias : piAccess->pszGetName());
        return new CSQLFilter(piManager, std::move(clBinding));
    }
};

}  // namespace

ISQLFilterManager* piGetFilterManager() {
    // Made on the first call and shared by all later ones; the language makes this first
    // construction happen once even with several threads.
    static CFilterManager s_clManager;
    return &s_clManager;
}
