// A statement becomes a tree of the engine's own accesses. The files are opened as leaves, each filtered by the terms
// of the condition that it can decide; joins and products stack them from the left; a named query selects the columns;
// grouping, ordering and the parts of a SELECT belong to the result set on top. A write hands the table manager one
// access, filtered by its WHERE, and the values to give.
#include "Build.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Columns.h"
#include "Command.h"
#include "Expression.h"
#include "Filter.h"
#include "base/AUString.h"
#include "base/Ref.h"
#include "base/SimpleArray.h"
#include "base/XError.h"
#include "base/XStream.h"
#include "host/DataAccess.h"
#include "host/DataSourceDescription.h"
#include "host/Item.h"
#include "host/ItemData.h"
#include "host/TableManager.h"
#include "items/ItemNameExtractor.h"

namespace {

/// The result set is filled in the command, so that the statement's errors are the command's.
constexpr uint32_t dwSynchronous = 0x1000;
constexpr uint32_t dwWriteThrough = 0x2000;
constexpr uint32_t dwInterruptible = 0x2;
constexpr uint32_t dwBreakableView = 0x40;
constexpr uint32_t dwPostponed = 0x2;
/// The program browses the query itself, with filters of its own.
constexpr uint32_t dwWithFilter = 0x8;
/// A statement that is only prepared: a SELECT is built, a write runs nothing.
constexpr uint32_t dwPrepareOnly = 0x40000000;
/// An access that the manager has just made is bound to its file already: reading needs no closing before it opens.
constexpr uint32_t dwOpenWithoutClose = 0x20000000;

enum : int32_t { JoinInner = 0, JoinFull = 1, JoinRight = 2, JoinLeft = 3 };

[[noreturn]] void xThrowUnsupported(const char* pszWhat) {
    throw CXError(err::SQLNotSupported, pszWhat);
}

/// The accesses that a failed statement gives back, closed only once its error has let go of the access that it
/// names: an error holds the access where it arose, and a close while the error is still in flight would take that
/// hold for the last one, free the access, and leave the error pointing at it.
class CFailureCloses {
public:
    explicit CFailureCloses(ITableManager* piManager) : m_piManager(piManager), m_pclOuter(s_pclCurrent) {
        s_pclCurrent = this;
    }
    ~CFailureCloses() {
        s_pclCurrent = m_pclOuter;
        CloseAll();
    }
    CFailureCloses(const CFailureCloses&) = delete;
    CFailureCloses& operator=(const CFailureCloses&) = delete;

    /// Keeps the access for the end of the failure; false when it must be closed at once.
    static bool bDefer(IDataAccess* piAccess) noexcept {
        if (!s_pclCurrent) return false;
        try {
            s_pclCurrent->m_apiAccesses.push_back(piAccess);
            return true;
        } catch (...) {
            return false;
        }
    }

    /// Closes the accesses given back, in their order. One that the error names stays the error's, whose release
    /// closes it last, and through which the command may mend the file and run again; one that the error names inside
    /// another access, which closes it, gives the error's hold to that close.
    void Release(CXError* pclError) {
        if (CRZUnknown* pclNamed = pclError->pclGetDataAccess()) {
            const auto itNamed = std::ranges::find_if(
                m_apiAccesses, [&](IDataAccess* piAccess) { return static_cast<CRZUnknown*>(piAccess) == pclNamed; });
            if (itNamed != m_apiAccesses.end()) {
                m_apiAccesses.erase(itNamed);
            } else {
                pclNamed->dwAddRef();
                pclError->DeleteInfo(EIT_DATAACCESS);
            }
        }
        CloseAll();
    }

private:
    void CloseAll() noexcept {
        for (IDataAccess* piAccess : std::exchange(m_apiAccesses, {})) {
            try {
                m_piManager->CloseDataAccess(piAccess);
            } catch (...) {
                // The statement reports its own failure; a close that fails too leaves what it could not free.
            }
        }
    }

    static thread_local CFailureCloses* s_pclCurrent;
    ITableManager* const m_piManager;
    CFailureCloses* const m_pclOuter;
    std::vector<IDataAccess*> m_apiAccesses;
};

thread_local CFailureCloses* CFailureCloses::s_pclCurrent = nullptr;

/// An access that the manager gave and that nothing has adopted yet goes back to it on failure.
class COwnedAccess {
public:
    COwnedAccess(ITableManager* piManager, IDataAccess* piAccess)
        : m_piManager(piManager), m_piAccess(piAccess), m_nUncaught(std::uncaught_exceptions()) {}
    ~COwnedAccess() {
        if (!m_piAccess) return;
        if (std::uncaught_exceptions() > m_nUncaught && CFailureCloses::bDefer(m_piAccess)) return;
        m_piManager->CloseDataAccess(m_piAccess);
    }
    COwnedAccess(const COwnedAccess&) = delete;
    COwnedAccess& operator=(const COwnedAccess&) = delete;
    IDataAccess* operator->() const { return m_piAccess; }
    IDataAccess* get() const { return m_piAccess; }
    /// For the node that adopts it.
    IDataAccess* pclRelease() { return std::exchange(m_piAccess, nullptr); }

private:
    ITableManager* const m_piManager;
    IDataAccess* m_piAccess;
    const int m_nUncaught;
};

/// A name that no access of the program has, for the nodes inside a statement.
std::string sInnerName() {
    static std::atomic<uint32_t> s_nNext{0};
    return "VXSQL_NODE_" + std::to_string(++s_nNext);
}

bool bHasKind(const stNode& clNode, stNode::eNODEKIND eKind) {
    if (clNode.eKind == eKind) return true;
    return std::ranges::any_of(clNode.apclChildren,
                               [&](const CNodePtr& pclChild) { return pclChild && bHasKind(*pclChild, eKind); });
}

/// The sources that a bound expression reads, as a mask of their indexes.
uint64_t dwSourcesOf(const stNode& clNode) {
    uint64_t dwMask = 0;
    ForEachNode(const_cast<stNode&>(clNode), [&](stNode& clEach) {
        if (clEach.eKind == stNode::eNODEKIND::Column && clEach.nSource >= 0) dwMask |= uint64_t{1} << clEach.nSource;
    });
    return dwMask;
}

int nHighestSource(uint64_t dwMask) {
    int nHighest = 0;
    for (int n = 0; n < 64; ++n)
        if (dwMask & (uint64_t{1} << n)) nHighest = n;
    return nHighest;
}

/// The items that a `*` stands for: those of the file's description, without its composite keys.
std::vector<const IItem*> xapiItemsOf(IDataAccess* piAccess) {
    const ITableDesc* piDesc = piAccess->piGetTableDesc();
    if (!piDesc) xThrowUnsupported("a source whose items are not described");
    std::vector<const IItem*> apiItems;
    for (uint32_t n = 0; n < piDesc->nGetNumItems(); ++n)
        if (const IItem* piItem = piDesc->piGetItem(n); piItem && !piItem->bComposed()) apiItems.push_back(piItem);
    return apiItems;
}

void DescribeItemColumn(CColumnInfo& clColumn, const std::string& sTable, const IItem& clItem) {
    clColumn.m_sTable = sTable;
    clColumn.m_sSourceItem = clItem.pszGetName();
    clColumn.m_eKind = eCOLUMNKIND::Item;
    clColumn.m_eType = clItem.eGetAnalysisType();
    clColumn.m_nSize = clItem.nGetItemSize();
    clColumn.m_nInteger = clItem.nGetIntegerPart();
    clColumn.m_nDecimal = clItem.nGetDecimalPart();
}

eAGGREGATE eAggregateOf(const std::string& sFunction) {
    if (bSameName(sFunction, "COUNT")) return eAGGREGATE::Count;
    if (bSameName(sFunction, "SUM")) return eAGGREGATE::Sum;
    if (bSameName(sFunction, "AVG")) return eAGGREGATE::Average;
    if (bSameName(sFunction, "MIN")) return eAGGREGATE::Minimum;
    return eAGGREGATE::Maximum;
}

/// The options of a result set's fill that follow from the query's mode.
uint32_t dwViewOptions(uint32_t nMode) {
    uint32_t dwOptions = dwSynchronous | (nMode & dwWriteThrough);
    if (nMode & dwInterruptible) dwOptions |= dwBreakableView;
    return dwOptions;
}

void SetParts(IDataAccess* piResult, const stSelect& clSelect) {
    switch (clSelect.ePart) {
    case stSelect::ePART::All: break;
    case stSelect::ePART::Top:
        piResult->SetPartOption(eOPTIONSELECTPARTIEL::Top);
        piResult->SetPartNumber(clSelect.nPartCount);
        piResult->SetPartPercent(clSelect.bPercent);
        break;
    case stSelect::ePART::Bottom:
        piResult->SetPartOption(eOPTIONSELECTPARTIEL::Bottom);
        piResult->SetPartNumber(clSelect.nPartCount);
        break;
    case stSelect::ePART::Limit:
        piResult->SetPartOption(eOPTIONSELECTPARTIEL::Limit);
        piResult->SetPartNumber(clSelect.nPartOffset + clSelect.nPartCount);
        piResult->SetPartOffset(clSelect.nPartOffset);
        break;
    }
}

/// The sort of a result set, by the names of its columns.
class CSortList {
public:
    void Add(std::string sName, bool bDescending) { m_aclEntries.push_back({std::move(sName), bDescending}); }
    CTSimpleArray<_stITEMNAMEORDERED>* pclGet() {
        if (m_aclEntries.empty()) return nullptr;
        m_clSort = {};
        for (stEntry& stEach : m_aclEntries)
            m_clSort.xAdd({stEach.sName.data(), stEach.bDescending ? _eVORDER::Descending : _eVORDER::Ascending});
        return &m_clSort;
    }
    bool bEmpty() const { return m_aclEntries.empty(); }

private:
    struct stEntry {
        std::string sName;
        bool bDescending;
    };
    std::vector<stEntry> m_aclEntries;
    CTSimpleArray<_stITEMNAMEORDERED> m_clSort;
};

/// Binds every column of a SELECT: those of its list, its conditions, its groups and its order. An order may name a
/// column of the result by its alias, which is left as it is.
void xBindAll(stSelect& clSelect, const CBinding& clBinding) {
    for (stColumn& clColumn : clSelect.aclColumns)
        if (clColumn.pclExpression->eKind != stNode::eNODEKIND::Star) clBinding.xBind(*clColumn.pclExpression, true);
    for (stSource& clSource : clSelect.aclSources)
        if (clSource.pclOn) clBinding.xBind(*clSource.pclOn);
    if (clSelect.pclWhere) clBinding.xBind(*clSelect.pclWhere);
    for (CNodePtr& pclGroup : clSelect.apclGroupBy) clBinding.xBind(*pclGroup);
    if (clSelect.pclHaving) clBinding.xBind(*clSelect.pclHaving, true);
    for (stOrder& clOrder : clSelect.aclOrderBy) {
        stNode& clOrdered = *clOrder.pclExpression;
        const bool bAlias =
            clOrdered.sTable.empty() && std::ranges::any_of(clSelect.aclColumns, [&](const stColumn& c) {
                return !c.sAlias.empty() && bSameName(c.sAlias, clOrdered.sName);
            });
        if (clOrdered.eKind == stNode::eNODEKIND::Column && !bAlias) clBinding.xBind(clOrdered, true);
    }
}

/// Writes the file of every bound column that names none, so that a binding in another order finds the same item.
void QualifyColumns(stSelect& clSelect, const CBinding& clBinding) {
    const auto Qualify = [&](CNodePtr& pclNode) {
        if (!pclNode) return;
        ForEachNode(*pclNode, [&](stNode& clEach) {
            if (clEach.eKind == stNode::eNODEKIND::Column && clEach.sTable.empty() && clEach.nSource >= 0 &&
                clEach.piItem)
                clEach.sTable = clBinding.aclGetSources()[static_cast<std::size_t>(clEach.nSource)].sAlias;
        });
    };
    for (stColumn& clColumn : clSelect.aclColumns)
        if (clColumn.pclExpression->eKind != stNode::eNODEKIND::Star) Qualify(clColumn.pclExpression);
    for (stSource& clSource : clSelect.aclSources) Qualify(clSource.pclOn);
    Qualify(clSelect.pclWhere);
    for (CNodePtr& pclGroup : clSelect.apclGroupBy) Qualify(pclGroup);
    Qualify(clSelect.pclHaving);
    for (stOrder& clOrder : clSelect.aclOrderBy) Qualify(clOrder.pclExpression);
}

/// What one SELECT gives: the access under its name, and the names of its columns in order.
struct stBuilt {
    IDataAccess* piAccess = nullptr;
    std::vector<std::string> asColumns;
};

/// What a SELECT must give: the program's query of its name, a result set filled in the command, or any access that
/// shows its rows in its columns.
enum class eWANT { Top, ResultSet, Rows };

class CBuilder {
public:
    CBuilder(ITableManager* piManager, uint32_t nMode, const std::string& sText)
        : m_piManager(piManager), m_nMode(nMode), m_sText(sText) {}
    CBuilder(const CBuilder&) = delete;
    CBuilder& operator=(const CBuilder&) = delete;

    stBuilt xBuildSelect(const char* pszName, stSelect& clSelect, eWANT eWant);
    void xBuildWrite(const char* pszName, stStatement& clStatement);

private:
    struct stLeaf {
        const stSource* pclSource = nullptr;
        std::unique_ptr<COwnedAccess> pclAccess;
    };

    // A SELECT on one file whose columns are its items: a result set over the file, filtered by the WHERE.
    bool __bSimple(const stSelect& clSelect) const;
    stBuilt __xBuildSimple(const char* pszName, const stSelect& clSelect);

    void __xOpenLeaves(const stSelect& clSelect, std::vector<stLeaf>* paclLeaves, CBinding* pclBinding);
    /// The access of one file, view or query of FROM, open for reading under its alias. The caller owns it.
    IDataAccess* __xpiOpenLeaf(const stSource& clSource);
    /// Puts the files of an inner join in an order where as many as can be are reached through one of their keys.
    static bool __bReorder(const stSelect& clSelect, std::vector<stLeaf>* paclLeaves);
    /// The products and joins of the leaves; the result is the top of the tree, owned.
    std::unique_ptr<COwnedAccess> __xpclJoin(const stSelect& clSelect, std::vector<stLeaf>& aclLeaves,
                                             const CBinding& clBinding);
    void __xSetFilter(IDataAccess* piAccess, const CBinding& clBinding, const std::vector<const stNode*>& apclTerms,
                      void (IDataAccess::*pfnSet)(ISQLFilter*) = nullptr);
    /// The named query of the select list over the tree's top, which it adopts.
    stBuilt __xProject(const std::string& sName, const stSelect& clSelect, std::unique_ptr<COwnedAccess> pclTop,
                       const std::vector<stLeaf>& aclLeaves, const CBinding& clBinding);
    stBuilt __xGroup(const char* pszName, const stSelect& clSelect, std::unique_ptr<COwnedAccess> pclTop,
                     const std::vector<stLeaf>& aclLeaves, const CBinding& clBinding, bool bTop);
    stBuilt __xUnion(const char* pszName, stSelect& clSelect, bool bTop);
    /// A result set of every column of `clQuery`, with the ORDER BY, DISTINCT and parts of the SELECT.
    stBuilt __xMaterialise(const char* pszName, const stSelect& clSelect, stBuilt clQuery, bool bDistinct);
    void __xSort(const stSelect& clSelect, const std::vector<std::string>& asColumns,
                 const std::vector<const stNode*>& apclExpressions, CSortList* pclSort) const;

    /// A file that the engine reaches itself; the drivers of other databases run no tree of this library's.
    void xCheckLocal(const std::string& sFile) const {
        if (!m_piManager->bSQL_TableNameExists(sFile.c_str())) throw CXError(err::FileNotDescribed, sFile.c_str());
        if (m_piManager->vbSQL_IsTypeNative(sFile.c_str())) xThrowUnsupported("a file of a native connection");
    }

    /// The nodes read their columns while they are made, and hold what they keep of them: the lists live as long
    /// as the statement's construction.
    CColumnList& __clNewList() { return *m_apclLists.emplace_back(std::make_unique<CColumnList>()); }

    std::vector<std::unique_ptr<CColumnList>> m_apclLists;
    ITableManager* const m_piManager;
    const uint32_t m_nMode;
    const std::string& m_sText;
};

bool CBuilder::__bSimple(const stSelect& clSelect) const {
    if (clSelect.aclSources.size() != 1 || !clSelect.apclGroupBy.empty() || clSelect.pclHaving ||
        !clSelect.aclUnions.empty() || (m_nMode & dwWithFilter))
        return false;
    if (clSelect.pclWhere && bHasKind(*clSelect.pclWhere, stNode::eNODEKIND::Match)) return false;
    for (const stColumn& clColumn : clSelect.aclColumns) {
        const stNode& clNode = *clColumn.pclExpression;
        if (clNode.eKind == stNode::eNODEKIND::Star) {
            if (clSelect.aclColumns.size() > 1) return false;
            continue;
        }
        if (clNode.eKind != stNode::eNODEKIND::Column || clNode.nElement > 0) return false;
        if (!clColumn.sAlias.empty() && !bSameName(clColumn.sAlias, clNode.sName)) return false;
    }
    for (const stOrder& clOrder : clSelect.aclOrderBy)
        if (clOrder.pclExpression->eKind != stNode::eNODEKIND::Column &&
            clOrder.pclExpression->eKind != stNode::eNODEKIND::Constant)
            return false;
    return true;
}

stBuilt CBuilder::__xBuildSimple(const char* pszName, const stSelect& clSelect) {
    const stSource& clFrom = clSelect.aclSources[0];
    xCheckLocal(clFrom.sName);
    COwnedAccess clSource(m_piManager, __xpiOpenLeaf(clFrom));

    std::string sItems;
    std::vector<std::string> asColumns;
    for (const stColumn& clColumn : clSelect.aclColumns) {
        const stNode& clNode = *clColumn.pclExpression;
        if (!clNode.sTable.empty() && !bSameName(clNode.sTable, clFrom.sAlias) &&
            !bSameName(clNode.sTable, clFrom.sName))
            throw CXError(
                err::SQLItemUnknown,
                (clNode.sTable + "." + (clNode.eKind == stNode::eNODEKIND::Star ? "*" : clNode.sName)).c_str());
        if (clNode.eKind == stNode::eNODEKIND::Star) {
            sItems = "*";
            for (const IItem* piItem : xapiItemsOf(clSource.get())) asColumns.emplace_back(piItem->pszGetName());
            break;
        }
        if (!sItems.empty()) sItems += ",";
        sItems += clNode.sName;
        asColumns.push_back(clNode.sName);
    }

    COwnedAccess clResult(
        m_piManager, m_piManager->xpiGetNewSnapShot(pszName, clSource.get(), sItems.c_str(), eLOCALIZATION::Memory));
    clSource.pclRelease();  // the result set holds it now

    std::vector<const stNode*> apclExpressions;
    for (const stColumn& clColumn : clSelect.aclColumns) apclExpressions.push_back(clColumn.pclExpression.get());
    CSortList clSort;
    __xSort(clSelect, sItems == "*" ? std::vector<std::string>{} : asColumns, apclExpressions, &clSort);

    clResult->SetQueryMode();
    clResult->vxSetSQLCode(CAUStringManip(m_sText.c_str()));
    if (clSelect.bDistinct) clResult->SetDistinctRecord(true);
    SetParts(clResult.get(), clSelect);
    // The result set has the engine filter its source with the WHERE, through this library, and browse the key
    // that the filter bounds.
    clResult->xVCreeVue(clSort.pclGet(), "", dwViewOptions(m_nMode) | dwPostponed, 0);
    const std::string sWhere = clSelect.pclWhere ? sNodeText(*clSelect.pclWhere) : std::string();
    clResult->xVExecuteVue(sWhere.empty() ? nullptr : sWhere.c_str());
    return {clResult.pclRelease(), std::move(asColumns)};
}

void CBuilder::__xSort(const stSelect& clSelect, const std::vector<std::string>& asColumns,
                       const std::vector<const stNode*>& apclExpressions, CSortList* pclSort) const {
    // An order names a column of the result: by its position from 1, its name, or the item that it shows. A result
    // set sorts on one of its items.
    if (clSelect.aclOrderBy.size() > 1) xThrowUnsupported("an ORDER BY on several columns");
    for (const stOrder& clOrder : clSelect.aclOrderBy) {
        const stNode& clNode = *clOrder.pclExpression;
        std::string sItem;
        if (clNode.eKind == stNode::eNODEKIND::Constant) {
            const int64_t llPosition = clNode.clValue.wGetType() == type::I8 ? clNode.clValue.Get<int64_t>() : 0;
            if (asColumns.empty() || llPosition < 1 || static_cast<uint64_t>(llPosition) > asColumns.size())
                throw CXError(err::SQLSyntax, static_cast<int32_t>(clNode.nPosition),
                              "an ORDER BY position names no column of the select list");
            sItem = asColumns[static_cast<std::size_t>(llPosition - 1)];
        } else if (clNode.eKind == stNode::eNODEKIND::Column) {
            for (std::size_t i = 0; i < asColumns.size() && sItem.empty(); ++i)
                if (bSameName(asColumns[i], clNode.sName)) sItem = asColumns[i];
            for (std::size_t i = 0; i < apclExpressions.size() && i < asColumns.size() && sItem.empty(); ++i) {
                const stNode* pclShown = apclExpressions[i];
                if (pclShown->eKind == stNode::eNODEKIND::Column && bSameName(pclShown->sName, clNode.sName) &&
                    (clNode.sTable.empty() || bSameName(pclShown->sTable, clNode.sTable) ||
                     (pclShown->nSource >= 0 && pclShown->nSource == clNode.nSource)))
                    sItem = asColumns[i];
            }
            if (sItem.empty() && asColumns.empty()) sItem = clNode.sName;  // every item of the file is shown
            if (sItem.empty()) throw CXError(err::SQLItemUnknown, clNode.sName.c_str());
        } else {
            xThrowUnsupported("an order that is neither a column nor its position");
        }
        pclSort->Add(std::move(sItem), clOrder.bDescending);
    }
}

void CBuilder::__xOpenLeaves(const stSelect& clSelect, std::vector<stLeaf>* paclLeaves, CBinding* pclBinding) {
    if (clSelect.aclSources.size() > 63) xThrowUnsupported("more than 63 sources");
    for (const stSource& clSource : clSelect.aclSources) {
        xCheckLocal(clSource.sName);
        stLeaf& stLeaf = paclLeaves->emplace_back();
        stLeaf.pclSource = &clSource;
        stLeaf.pclAccess = std::make_unique<COwnedAccess>(m_piManager, __xpiOpenLeaf(clSource));
        pclBinding->Add(stLeaf.pclAccess->get(), clSource.sName, clSource.sAlias);
    }
}

IDataAccess* CBuilder::__xpiOpenLeaf(const stSource& clSource) {
    COwnedAccess clLeaf(m_piManager, m_piManager->xpiGetNewDataAccess(clSource.sName.c_str(), nullptr, nullptr));
    // Every later look-up of a column compares this alias.
    clLeaf->xSetAliasNameInQuery(clSource.sAlias.c_str());
    clLeaf->xVOuvre(eACCESS::Read, dwOpenWithoutClose, nullptr);
    if (clLeaf->eGetAccessType() != eDATAACCESSTYPE::Query) return clLeaf.pclRelease();
    // A query that the program browses as it is read has no records of its own, and tests no condition that it is
    // given: its rows are read into a result set first, which tests them as a file does.
    COwnedAccess clRows(m_piManager,
                        m_piManager->xpiGetNewSnapShot(sInnerName().c_str(), clLeaf.get(), "*", eLOCALIZATION::Memory));
    clLeaf.pclRelease();  // the result set holds it now
    clRows->xVCreeVue(nullptr, "", dwSynchronous, 0);
    clRows->xSetAliasNameInQuery(clSource.sAlias.c_str());
    return clRows.pclRelease();
}

bool CBuilder::__bReorder(const stSelect& clSelect, std::vector<stLeaf>* paclLeaves) {
    const std::size_t nLeaves = paclLeaves->size();
    constexpr std::size_t nMostTried = 6;
    if (nLeaves < 2 || nLeaves > nMostTried) return false;
    for (const stSource& clSource : clSelect.aclSources)
        if (clSource.eJoin != stSource::eJOIN::First && clSource.eJoin != stSource::eJOIN::Comma &&
            clSource.eJoin != stSource::eJOIN::Inner)
            return false;
    // The equalities between a key of one file and a column of another, as pairs of sources.
    std::vector<const stNode*> apclTerms;
    if (clSelect.pclWhere) SplitAnd(clSelect.pclWhere.get(), &apclTerms);
    for (const stSource& clSource : clSelect.aclSources)
        if (clSource.pclOn) SplitAnd(clSource.pclOn.get(), &apclTerms);
    std::vector<std::pair<int, int>> aclReached;  // (the file reached through its key, the file that gives the value)
    const auto bKeyColumn = [](const stNode& clNode) {
        return clNode.eKind == stNode::eNODEKIND::Column && clNode.nElement < 0 && clNode.piItem &&
               clNode.piItem->bKey() && !clNode.piItem->bMemo();
    };
    for (const stNode* pclTerm : apclTerms) {
        if (pclTerm->eKind != stNode::eNODEKIND::Compare || pclTerm->eOp != stNode::eOPERATOR::Equal) continue;
        const stNode& clA = *pclTerm->apclChildren[0];
        const stNode& clB = *pclTerm->apclChildren[1];
        if (clA.eKind != stNode::eNODEKIND::Column || clB.eKind != stNode::eNODEKIND::Column ||
            clA.nSource == clB.nSource)
            continue;
        if (bKeyColumn(clA)) aclReached.emplace_back(clA.nSource, clB.nSource);
        if (bKeyColumn(clB)) aclReached.emplace_back(clB.nSource, clA.nSource);
    }
    if (aclReached.empty()) return false;

    // From each first file, the next one is the first that a key reaches from those already placed.
    std::vector<int> anBest;
    std::size_t nBestReached = 0;
    for (std::size_t nFirst = 0; nFirst < nLeaves; ++nFirst) {
        std::vector<int> anOrder{static_cast<int>(nFirst)};
        std::size_t nReached = 0;
        while (anOrder.size() < nLeaves) {
            int nNext = -1;
            for (int n = 0; n < static_cast<int>(nLeaves) && nNext < 0; ++n) {
                if (std::ranges::find(anOrder, n) != anOrder.end()) continue;
                for (const auto& [nTo, nFrom] : aclReached)
                    if (nTo == n && std::ranges::find(anOrder, nFrom) != anOrder.end()) nNext = n;
            }
            if (nNext >= 0) {
                ++nReached;
            } else {
                for (int n = 0; n < static_cast<int>(nLeaves) && nNext < 0; ++n)
                    if (std::ranges::find(anOrder, n) == anOrder.end()) nNext = n;
            }
            anOrder.push_back(nNext);
        }
        if (anBest.empty() || nReached > nBestReached) {
            anBest = std::move(anOrder);
            nBestReached = nReached;
        }
    }
    bool bChanged = false;
    for (std::size_t n = 0; n < nLeaves; ++n) bChanged = bChanged || anBest[n] != static_cast<int>(n);
    if (!bChanged) return false;
    std::vector<stLeaf> aclOrdered;
    aclOrdered.reserve(anBest.size());
    for (const int n : anBest) aclOrdered.push_back(std::move((*paclLeaves)[static_cast<std::size_t>(n)]));
    *paclLeaves = std::move(aclOrdered);
    return true;
}

void CBuilder::__xSetFilter(IDataAccess* piAccess, const CBinding& clBinding,
                            const std::vector<const stNode*>& apclTerms, void (IDataAccess::*pfnSet)(ISQLFilter*)) {
    auto* pclNew = new CSQLFilter(m_piManager, clBinding);
    const auto pclFilter = CRef<CSQLFilter>::Share(pclNew);
    for (const stNode* pclTerm : apclTerms) pclFilter->xAddParsedCondition(pclCopyNode(*pclTerm));
    if (pfnSet)
        (piAccess->*pfnSet)(pclFilter.get());
    else
        piAccess->vxSetFilter(pclFilter.get(), false, true);
}

std::unique_ptr<COwnedAccess> CBuilder::__xpclJoin(const stSelect& clSelect, std::vector<stLeaf>& aclLeaves,
                                                   const CBinding& clBinding) {
    const std::size_t nLeaves = aclLeaves.size();
    // Each term of the condition goes to the rightmost source that it reads: the sources on its left give their
    // current values to its bounds and its test.
    std::vector<std::vector<const stNode*>> aapclTerms(nLeaves), aapclOn(nLeaves);
    std::vector<int32_t> anKind(nLeaves, JoinInner);
    uint64_t dwNullable = 0;
    for (std::size_t k = 0; k < nLeaves; ++k) {
        const stSource& clSource = *aclLeaves[k].pclSource;
        switch (clSource.eJoin) {
        case stSource::eJOIN::Left: anKind[k] = JoinLeft; break;
        case stSource::eJOIN::Right: anKind[k] = JoinRight; break;
        case stSource::eJOIN::Full: anKind[k] = JoinFull; break;
        default: break;
        }
        // The rows of the right side that nothing on the left matches are sought through one file on the left.
        if ((anKind[k] == JoinRight || anKind[k] == JoinFull) && nLeaves != 2)
            xThrowUnsupported("a RIGHT or FULL join of more than two files");
        if (anKind[k] == JoinLeft || anKind[k] == JoinFull) dwNullable |= uint64_t{1} << k;
        if (anKind[k] == JoinRight || anKind[k] == JoinFull) dwNullable |= (uint64_t{1} << k) - 1;
        if (!clSource.pclOn) continue;
        std::vector<const stNode*> apclTerms;
        SplitAnd(clSource.pclOn.get(), &apclTerms);
        for (const stNode* pclTerm : apclTerms) {
            const uint64_t dwRead = dwSourcesOf(*pclTerm);
            if (anKind[k] != JoinInner && nHighestSource(dwRead) > static_cast<int>(k))
                throw CXError(err::SQLItemUnknown, sNodeText(*pclTerm).c_str());
            // An outer join tests its ON on its right side, and looks for the rows that have no partner with it.
            if (anKind[k] != JoinInner)
                aapclOn[k].push_back(pclTerm);
            else
                aapclTerms[nHighestSource(dwRead)].push_back(pclTerm);
        }
    }
    if (clSelect.pclWhere) {
        std::vector<const stNode*> apclTerms;
        SplitAnd(clSelect.pclWhere.get(), &apclTerms);
        for (const stNode* pclTerm : apclTerms) {
            const uint64_t dwRead = dwSourcesOf(*pclTerm);
            // A row with an empty side is made without any test: such a term would keep it.
            if (dwRead & dwNullable) xThrowUnsupported("a WHERE on a side of an outer join that may be empty");
            aapclTerms[nHighestSource(dwRead)].push_back(pclTerm);
        }
    }

    for (std::size_t k = 0; k < nLeaves; ++k) {
        std::vector<const stNode*> apclAll = aapclOn[k];
        apclAll.insert(apclAll.end(), aapclTerms[k].begin(), aapclTerms[k].end());
        if (apclAll.empty()) continue;
        // The filter reads its own access first, then those on its left.
        CBinding clLocal;
        const auto& aclSources = clBinding.aclGetSources();
        clLocal.Add(aclSources[k].piAccess, aclSources[k].sName, aclSources[k].sAlias);
        for (std::size_t j = 0; j < k; ++j)
            clLocal.Add(aclSources[j].piAccess, aclSources[j].sName, aclSources[j].sAlias);
        __xSetFilter(aclLeaves[k].pclAccess->get(), clLocal, apclAll);
        if (anKind[k] == JoinLeft || anKind[k] == JoinFull)
            __xSetFilter(aclLeaves[k].pclAccess->get(), clLocal, aapclOn[k],
                         &IDataAccess::xSetFilterJointureUniquement);
        if (anKind[k] == JoinRight || anKind[k] == JoinFull) {
            __xSetFilter(aclLeaves[k].pclAccess->get(), clLocal, aapclTerms[k],
                         &IDataAccess::xSetFilterJointureSelectionSeule);
        }
    }

    auto pclTop = std::move(aclLeaves[0].pclAccess);
    for (std::size_t k = 1; k < nLeaves; ++k) {
        // Every item of the sources joined so far: a look-up falls only one level through.
        CColumnList& clColumns = __clNewList();
        clColumns.m_nJoinKind = anKind[k];
        for (std::size_t j = 0; j <= k; ++j) {
            const CBinding::stSource& stSource = clBinding.aclGetSources()[j];
            for (const IItem* piItem : xapiItemsOf(stSource.piAccess)) {
                CColumnInfo& clColumn = clColumns.xAddSelect(piItem->pszGetName(), false);
                DescribeItemColumn(clColumn, stSource.sAlias, *piItem);
            }
        }
        clColumns.m_sLeft = clBinding.aclGetSources()[k - 1].sAlias;
        clColumns.m_sRight = clBinding.aclGetSources()[k].sAlias;

        // The sources on the left whose values the right one's filter reads; an equality first.
        struct stDriver {
            int nSource;
            std::string sItem, sOwnItem;
            bool bEquality;
        };
        std::vector<stDriver> aclDrivers;
        std::vector<const stNode*> apclAll = aapclOn[k];
        apclAll.insert(apclAll.end(), aapclTerms[k].begin(), aapclTerms[k].end());
        for (const stNode* pclTerm : apclAll) {
            const stNode* pclOwn = nullptr;
            if (pclTerm->eKind == stNode::eNODEKIND::Compare && pclTerm->eOp == stNode::eOPERATOR::Equal) {
                for (const CNodePtr& pclSide : pclTerm->apclChildren)
                    if (pclSide->eKind == stNode::eNODEKIND::Column && pclSide->nSource == static_cast<int>(k))
                        pclOwn = pclSide.get();
            }
            ForEachNode(const_cast<stNode&>(*pclTerm), [&](stNode& clEach) {
                if (clEach.eKind != stNode::eNODEKIND::Column || clEach.nSource < 0 ||
                    clEach.nSource >= static_cast<int>(k))
                    return;
                for (const stDriver& stEach : aclDrivers)
                    if (stEach.nSource == clEach.nSource && bSameName(stEach.sItem, clEach.sName)) return;
                aclDrivers.push_back(
                    {clEach.nSource, clEach.sName, pclOwn ? pclOwn->sName : std::string(), pclOwn != nullptr});
            });
        }
        std::stable_partition(aclDrivers.begin(), aclDrivers.end(), [](const stDriver& s) { return s.bEquality; });
        if (anKind[k] != JoinInner && aclDrivers.empty())
            xThrowUnsupported("an outer join whose ON reads no other file");

        IDataAccess* piRight = aclLeaves[k].pclAccess->get();
        IDataAccess* piNode = aclDrivers.empty()
                                  ? m_piManager->xpiCreateQueryCartesian(&clColumns, pclTop->get(), piRight)
                                  : m_piManager->xpiCreateQueryJoin(&clColumns, pclTop->get(), piRight, 0);
        // The node holds both sides now.
        pclTop->pclRelease();
        aclLeaves[k].pclAccess->pclRelease();
        pclTop = std::make_unique<COwnedAccess>(m_piManager, piNode);

        for (const stDriver& stEach : aclDrivers) {
            IDataAccess* piLeft = clBinding.aclGetSources()[stEach.nSource].piAccess;
            IItemData* piLeftItem = piLeft->piGetItemData(stEach.sItem.c_str());
            IItemData* piRightItem = stEach.sOwnItem.empty() ? piRight->piGetDefaultParsingItem()
                                                             : piRight->piGetItemData(stEach.sOwnItem.c_str());
            if (!piLeftItem || !piRightItem) throw CXError(err::SQLItemUnknown, stEach.sItem.c_str());
            piNode->xAddResetFilterEntry(piLeft, piLeftItem, piRight, piRightItem, true, nullptr);
        }
        if (anKind[k] == JoinRight || anKind[k] == JoinFull) {
            // The left file, sought from the right record, by a filter that the join knows as its own.
            const auto& aclSources = clBinding.aclGetSources();
            CBinding clFromRight;
            clFromRight.Add(aclSources[0].piAccess, aclSources[0].sName, aclSources[0].sAlias);
            clFromRight.Add(aclSources[k].piAccess, aclSources[k].sName, aclSources[k].sAlias);
            const auto pclLeftFilter = CRef<CSQLFilter>::Share(new CSQLFilter(m_piManager, clFromRight));
            for (const stNode* pclTerm : aapclOn[k]) pclLeftFilter->xAddParsedCondition(pclCopyNode(*pclTerm));
            pclLeftFilter->AddJoin(piNode);
            clBinding.aclGetSources()[0].piAccess->xSetFilterLeft(pclLeftFilter.get());
        }
    }
    return pclTop;
}

stBuilt CBuilder::__xProject(const std::string& sName, const stSelect& clSelect, std::unique_ptr<COwnedAccess> pclTop,
                             const std::vector<stLeaf>&, const CBinding& clBinding) {
    CColumnList& clColumns = __clNewList();
    stBuilt clBuilt;
    int nValued = 0;
    for (const stColumn& clColumn : clSelect.aclColumns) {
        const stNode& clNode = *clColumn.pclExpression;
        if (clNode.eKind == stNode::eNODEKIND::Star) {
            // In the order of FROM, whatever the order in which the files are joined.
            const auto& aclSources = clBinding.aclGetSources();
            for (const stSource& clFrom : clSelect.aclSources) {
                const auto j = static_cast<std::size_t>(clBinding.nFindSource(clFrom.sAlias));
                if (!clNode.sTable.empty() && !bSameName(aclSources[j].sAlias, clNode.sTable) &&
                    !bSameName(aclSources[j].sName, clNode.sTable))
                    continue;
                for (const IItem* piItem : xapiItemsOf(aclSources[j].piAccess)) {
                    CColumnInfo& clInfo = clColumns.xAddSelect(piItem->pszGetName());
                    DescribeItemColumn(clInfo, aclSources[j].sAlias, *piItem);
                    if (!bSameName(clInfo.m_sName, piItem->pszGetName())) clInfo.m_sAlias = clInfo.m_sName;
                    clBuilt.asColumns.push_back(clInfo.m_sName);
                }
            }
            if (!clNode.sTable.empty() && clBinding.nFindSource(clNode.sTable) < 0)
                throw CXError(err::SQLItemUnknown, (clNode.sTable + ".*").c_str());
            continue;
        }
        if (clNode.eKind == stNode::eNODEKIND::Column) {
            const CBinding::stSource& stSource = clBinding.aclGetSources()[static_cast<std::size_t>(clNode.nSource)];
            const IItem* piItem = clNode.piItem ? clNode.piItem->piGetItem() : nullptr;
            if (!piItem) throw CXError(err::SQLItemUnknown, clNode.sName.c_str());
            CColumnInfo& clInfo = clColumns.xAddSelect(clColumn.sAlias.empty() ? clNode.sName : clColumn.sAlias);
            DescribeItemColumn(clInfo, stSource.sAlias, *piItem);
            clInfo.m_nElement = clNode.nElement;
            if (!bSameName(clInfo.m_sName, piItem->pszGetName())) clInfo.m_sAlias = clInfo.m_sName;
            clBuilt.asColumns.push_back(clInfo.m_sName);
            continue;
        }
        ++nValued;
        CColumnInfo& clInfo =
            clColumns.xAddSelect(clColumn.sAlias.empty() ? "COLUMN" + std::to_string(nValued) : clColumn.sAlias);
        clInfo.m_eKind = eCOLUMNKIND::Valued;
        clInfo.m_pclExpression = CRef<CExpression>::Share(new CExpression(pclCopyNode(clNode), clBinding));
        clBuilt.asColumns.push_back(clInfo.m_sName);
    }

    CSqlCommand clCommand(eCOMMANDKIND::Select);
    clCommand.m_pclColumns = &clColumns;
    IDataAccess* piQuery = m_piManager->xpiCreateQueryAccess(&clCommand, sName.c_str(), CAUStringManip(m_sText.c_str()),
                                                             static_cast<int>(m_nMode), pclTop->get(), 0);
    pclTop->pclRelease();  // the named query holds the tree
    if (!piQuery) xThrowUnsupported("a SELECT that the manager built no query for");
    clBuilt.piAccess = piQuery;
    return clBuilt;
}

stBuilt CBuilder::__xMaterialise(const char* pszName, const stSelect& clSelect, stBuilt clQuery, bool bDistinct) {
    COwnedAccess clSource(m_piManager, clQuery.piAccess);
    COwnedAccess clResult(m_piManager,
                          m_piManager->xpiGetNewSnapShot(pszName, clSource.get(), "*", eLOCALIZATION::Memory));
    clSource.pclRelease();
    std::vector<const stNode*> apclExpressions;
    for (const stColumn& clColumn : clSelect.aclColumns) apclExpressions.push_back(clColumn.pclExpression.get());
    CSortList clSort;
    __xSort(clSelect, clQuery.asColumns, apclExpressions, &clSort);
    // Without it the result is no query, and running the same name again is refused.
    clResult->SetQueryMode();
    clResult->vxSetSQLCode(CAUStringManip(m_sText.c_str()));
    if (bDistinct) clResult->SetDistinctRecord(true);
    SetParts(clResult.get(), clSelect);
    clResult->xVCreeVue(clSort.pclGet(), "", dwViewOptions(m_nMode), 0);
    return {clResult.pclRelease(), std::move(clQuery.asColumns)};
}

stBuilt CBuilder::__xGroup(const char* pszName, const stSelect& clSelect, std::unique_ptr<COwnedAccess> pclTop,
                           const std::vector<stLeaf>& aclLeaves, const CBinding& clBinding, bool bTop) {
    // The named query below shows each grouped value under the name of the result's column, and every value that an
    // aggregate reads under a name of its own: the grouped result set finds both by name.
    stSelect clInner;
    const auto xAddInner = [&](const stNode& clExpression, const std::string& sName) {
        stColumn& clColumn = clInner.aclColumns.emplace_back();
        clColumn.pclExpression = pclCopyNode(clExpression);
        clBinding.xBind(*clColumn.pclExpression);
        clColumn.sAlias = sName;
    };
    const auto sAggregatedColumn = [&](const stNode& clExpression) {
        const std::string sText = sNodeText(clExpression);
        for (const stColumn& clColumn : clInner.aclColumns)
            if (clColumn.sAlias.starts_with("AGGREGATED") && sNodeText(*clColumn.pclExpression) == sText)
                return clColumn.sAlias;
        std::string sName = "AGGREGATED" + std::to_string(clInner.aclColumns.size() + 1);
        xAddInner(clExpression, sName);
        return sName;
    };
    for (const CNodePtr& pclGroup : clSelect.apclGroupBy)
        if (bHasKind(*pclGroup, stNode::eNODEKIND::Aggregate)) xThrowUnsupported("an aggregate in GROUP BY");
    const auto nGroupOf = [&](const stNode& clNode) -> int {
        const std::string sText = sNodeText(clNode);
        for (std::size_t i = 0; i < clSelect.apclGroupBy.size(); ++i) {
            const stNode& clGroup = *clSelect.apclGroupBy[i];
            if (sNodeText(clGroup) == sText) return static_cast<int>(i);
            // A column names its group also without, or with another form of, its table.
            if (clNode.eKind == stNode::eNODEKIND::Column && clGroup.eKind == stNode::eNODEKIND::Column &&
                clNode.nSource == clGroup.nSource && bSameName(clNode.sName, clGroup.sName) &&
                clNode.nElement == clGroup.nElement)
                return static_cast<int>(i);
        }
        return -1;
    };
    std::vector<std::string> asGroupNames(clSelect.apclGroupBy.size());
    CColumnList& clColumns = __clNewList();
    stBuilt clBuilt;
    std::vector<const stNode*> apclShown;
    int nUnnamed = 0;
    const auto xDescribeAggregate = [&](CColumnInfo& clInfo, const stNode& clAggregate) {
        clInfo.m_eKind = eCOLUMNKIND::Aggregate;
        clInfo.m_stAggregate.eCode = eAggregateOf(clAggregate.sName);
        clInfo.m_stAggregate.bAll = !clAggregate.bNegated;
        const stNode* pclArgument = clAggregate.apclChildren.empty() ? nullptr : clAggregate.apclChildren[0].get();
        if (pclArgument && bHasKind(*pclArgument, stNode::eNODEKIND::Aggregate))
            xThrowUnsupported("an aggregate of an aggregate");
        if (pclArgument) clInfo.m_stAggregate.sItem = sAggregatedColumn(*pclArgument);
        clInfo.m_sSourceItem = clInfo.m_stAggregate.sItem;
        // Counts and integer sums are 8-byte integers; an average is a real; a minimum or a maximum is of its value.
        eVXTYPES eArgument = eVXTYPES::I8;
        uint32_t nArgument = 8;
        if (pclArgument) {
            const CExpression clTyped(pclCopyNode(*pclArgument), clBinding);
            eArgument = clTyped.eGetType();
            nArgument = clTyped.nGetSize();
        }
        switch (clInfo.m_stAggregate.eCode) {
        case eAGGREGATE::Count: clInfo.m_eType = eVXTYPES::I8; break;
        case eAGGREGATE::Average: clInfo.m_eType = eVXTYPES::R8; break;
        case eAGGREGATE::Sum:
            clInfo.m_eType = eArgument == eVXTYPES::R4 || eArgument == eVXTYPES::R8 ||
                                     eArgument == eVXTYPES::Currency || eArgument == eVXTYPES::Decimal ||
                                     eArgument == eVXTYPES::TurboReal
                                 ? eVXTYPES::R8
                                 : eVXTYPES::I8;
            break;
        default: clInfo.m_eType = eArgument; break;
        }
        clInfo.m_nSize = clInfo.m_eType == eArgument && clInfo.m_stAggregate.eCode != eAGGREGATE::Count
                             ? nArgument
                             : nSizeOfType(clInfo.m_eType, 0);
    };
    for (const stColumn& clColumn : clSelect.aclColumns) {
        const stNode& clNode = *clColumn.pclExpression;
        if (clNode.eKind == stNode::eNODEKIND::Star) xThrowUnsupported("* with GROUP BY");
        std::string sName = clColumn.sAlias;
        if (sName.empty())
            sName = clNode.eKind == stNode::eNODEKIND::Column ? clNode.sName : "COLUMN" + std::to_string(++nUnnamed);
        if (clNode.eKind == stNode::eNODEKIND::Aggregate) {
            CColumnInfo& clInfo = clColumns.xAddSelect(sName);
            xDescribeAggregate(clInfo, clNode);
            clBuilt.asColumns.push_back(clInfo.m_sName);
            apclShown.push_back(&clNode);
            continue;
        }
        const int nGroup = nGroupOf(clNode);
        if (nGroup < 0) {
            if (bHasKind(clNode, stNode::eNODEKIND::Aggregate)) xThrowUnsupported("a computation on an aggregate");
            xThrowUnsupported("a column that is neither grouped nor aggregated");
        }
        CColumnInfo& clInfo = clColumns.xAddSelect(sName);
        clInfo.m_eKind = eCOLUMNKIND::Item;
        clInfo.m_sSourceItem = clInfo.m_sName;
        xAddInner(*clSelect.apclGroupBy[static_cast<std::size_t>(nGroup)], clInfo.m_sName);
        if (asGroupNames[static_cast<std::size_t>(nGroup)].empty())
            asGroupNames[static_cast<std::size_t>(nGroup)] = clInfo.m_sName;
        clBuilt.asColumns.push_back(clInfo.m_sName);
        apclShown.push_back(&clNode);
    }
    // A group is found by its name in the select list, where it must stand, even when the SELECT does not show it.
    for (std::size_t i = 0; i < asGroupNames.size(); ++i) {
        if (asGroupNames[i].empty()) {
            CColumnInfo& clInfo = clColumns.xAddSelect("GROUPED" + std::to_string(i + 1));
            clInfo.m_eKind = eCOLUMNKIND::Item;
            clInfo.m_sSourceItem = clInfo.m_sName;
            xAddInner(*clSelect.apclGroupBy[i], clInfo.m_sName);
            asGroupNames[i] = clInfo.m_sName;
        }
        CColumnInfo& clGroup = clColumns.xAddGroup(asGroupNames[i]);
        clGroup.m_eKind = eCOLUMNKIND::Item;
        clGroup.m_sSourceItem = asGroupNames[i];
    }

    // HAVING reads the result set's own columns: each aggregate and each group becomes the column that holds it.
    CNodePtr pclHaving;
    if (clSelect.pclHaving) {
        pclHaving = pclCopyNode(*clSelect.pclHaving);
        clBinding.xBind(*pclHaving, true);
        int nHidden = 0;
        const std::function<void(CNodePtr&)> xRewrite = [&](CNodePtr& pclNode) {
            if (pclNode->eKind == stNode::eNODEKIND::Aggregate) {
                const std::string sText = sNodeText(*pclNode);
                std::string sColumn;
                for (std::size_t i = 0; i < apclShown.size() && sColumn.empty(); ++i)
                    if (apclShown[i]->eKind == stNode::eNODEKIND::Aggregate && sNodeText(*apclShown[i]) == sText)
                        sColumn = clBuilt.asColumns[i];
                for (const auto& pclHidden : clColumns.aclGetHaving())
                    if (sColumn.empty() && pclHidden->m_sAlias == sText) sColumn = pclHidden->m_sName;
                if (sColumn.empty()) {
                    CColumnInfo& clInfo = clColumns.xAddHaving("HAVING" + std::to_string(++nHidden));
                    xDescribeAggregate(clInfo, *pclNode);
                    clInfo.m_sAlias = sText;  // how a second use finds it
                    sColumn = clInfo.m_sName;
                }
                auto pclColumn = std::make_unique<stNode>();
                pclColumn->eKind = stNode::eNODEKIND::Column;
                pclColumn->sName = sColumn;
                pclColumn->nPosition = pclNode->nPosition;
                pclNode = std::move(pclColumn);
                return;
            }
            if (pclNode->eKind == stNode::eNODEKIND::Column) {
                const int nGroup = nGroupOf(*pclNode);
                if (nGroup < 0) xThrowUnsupported("a HAVING on a column that is not grouped");
                pclNode->sName = asGroupNames[static_cast<std::size_t>(nGroup)];
                pclNode->sTable.clear();
                return;
            }
            for (CNodePtr& pclChild : pclNode->apclChildren)
                if (pclChild) xRewrite(pclChild);
        };
        xRewrite(pclHaving);
    }

    for (const auto& pclHidden : clColumns.aclGetHaving()) pclHidden->m_sAlias.clear();
    stBuilt clQuery = __xProject(sInnerName(), clInner, std::move(pclTop), aclLeaves, clBinding);
    COwnedAccess clSource(m_piManager, clQuery.piAccess);
    // A grouped result set neither sorts nor keeps parts of its rows, nor makes them distinct: a result set over it
    // does.
    CSortList clSort;
    __xSort(clSelect, clBuilt.asColumns, apclShown, &clSort);
    const bool bOnTop = !clSort.bEmpty() || clSelect.ePart != stSelect::ePART::All || clSelect.bDistinct;
    const std::string sName = bTop && !bOnTop ? std::string(pszName) : sInnerName();
    COwnedAccess clResult(m_piManager, m_piManager->xpiCreateSnapShotQuery(sName.c_str(), clSource.get(), &clColumns,
                                                                           eLOCALIZATION::Memory));
    clSource.pclRelease();
    if (pclHaving) {
        const auto pclCondition = CRef<CExpression>::Share(new CExpression(std::move(pclHaving), CBinding()));
        pclCondition->xInit(clResult.get());
        clResult->SetHaving(pclCondition.get());
    }
    clResult->SetQueryMode();
    clResult->vxSetSQLCode(CAUStringManip(m_sText.c_str()));
    clResult->xVCreeVue(nullptr, "", dwViewOptions(m_nMode), 0);
    clBuilt.piAccess = clResult.pclRelease();
    if (!bOnTop) return clBuilt;
    const std::string sTop = bTop ? std::string(pszName) : sInnerName();
    return __xMaterialise(sTop.c_str(), clSelect, std::move(clBuilt), clSelect.bDistinct);
}

stBuilt CBuilder::__xUnion(const char* pszName, stSelect& clSelect, bool bTop) {
    // Each branch is a query of its own whose columns come in the order of its select list: values are copied by
    // position. A UNION ALL after a UNION would need the rows of the first to be made distinct apart.
    bool bDistinct = false;
    for (std::size_t i = 0; i < clSelect.aclUnions.size(); ++i) {
        const bool bAll = clSelect.aclUnions[i].second;
        if (bAll && bDistinct) xThrowUnsupported("a UNION ALL after a UNION");
        bDistinct = bDistinct || !bAll;
    }
    std::vector<stSelect*> apclBranches{&clSelect};
    for (auto& [pclBranch, bAll] : clSelect.aclUnions) apclBranches.push_back(pclBranch.get());

    std::vector<std::unique_ptr<COwnedAccess>> apclBuilt;
    std::vector<std::string> asColumns;
    for (stSelect* pclBranch : apclBranches) {
        // The order and the parts of the first SELECT are those of the whole union.
        stSelect clBranch;
        clBranch.bDistinct = pclBranch->bDistinct;
        for (const stColumn& clColumn : pclBranch->aclColumns)
            clBranch.aclColumns.push_back({pclCopyNode(*clColumn.pclExpression), clColumn.sAlias});
        for (const stSource& clSource : pclBranch->aclSources)
            clBranch.aclSources.push_back({clSource.sName, clSource.sAlias, clSource.eJoin,
                                           clSource.pclOn ? pclCopyNode(*clSource.pclOn) : nullptr});
        if (pclBranch->pclWhere) clBranch.pclWhere = pclCopyNode(*pclBranch->pclWhere);
        for (const CNodePtr& pclGroup : pclBranch->apclGroupBy) clBranch.apclGroupBy.push_back(pclCopyNode(*pclGroup));
        if (pclBranch->pclHaving) clBranch.pclHaving = pclCopyNode(*pclBranch->pclHaving);
        if (pclBranch != &clSelect && (pclBranch->ePart != stSelect::ePART::All || !pclBranch->aclOrderBy.empty()))
            xThrowUnsupported("an ORDER BY or a part inside a UNION");
        stBuilt clBuilt = xBuildSelect(sInnerName().c_str(), clBranch, eWANT::Rows);
        apclBuilt.push_back(std::make_unique<COwnedAccess>(m_piManager, clBuilt.piAccess));
        if (asColumns.empty())
            asColumns = clBuilt.asColumns;
        else if (clBuilt.asColumns.size() != asColumns.size())
            xThrowUnsupported("UNION branches with different numbers of columns");
    }

    // The columns of the union are those of the first branch, looked up under the union's name.
    const std::string sUnion = sInnerName();
    CColumnList& clColumns = __clNewList();
    for (const std::string& sColumn : asColumns) {
        CColumnInfo& clInfo = clColumns.xAddSelect(sColumn);
        clInfo.m_sTable = sUnion;
        clInfo.m_sSourceItem = sColumn;
    }
    clColumns.m_sUnionTable = sUnion;
    CSqlCommand clUnion(eCOMMANDKIND::Select);
    clUnion.m_pclColumns = &clColumns;
    for (const auto& pclBranch : apclBuilt) clUnion.m_apiSelects.push_back(pclBranch->get());
    // The engine's own distinct compares records of the same files; the result set compares values.
    clUnion.m_bDistinct = false;
    COwnedAccess clUnionAccess(m_piManager, m_piManager->xpiCreateQueryUnion(&clUnion, sUnion.c_str()));
    for (const auto& pclBranch : apclBuilt) pclBranch->pclRelease();

    CSqlCommand clCommand(eCOMMANDKIND::Select);
    clCommand.m_pclColumns = &clColumns;
    // The program may browse the union itself when nothing needs a result set.
    const bool bLive = bTop && (m_nMode & dwWithFilter) && !bDistinct && clSelect.aclOrderBy.empty() &&
                       clSelect.ePart == stSelect::ePART::All;
    const std::string sQuery = bLive ? std::string(pszName) : sInnerName();
    IDataAccess* piQuery = m_piManager->xpiCreateQueryAccess(
        &clCommand, sQuery.c_str(), CAUStringManip(m_sText.c_str()), static_cast<int>(m_nMode), clUnionAccess.get(), 0);
    clUnionAccess.pclRelease();
    if (!piQuery) xThrowUnsupported("a UNION that the manager built no query for");
    if (bLive) return {piQuery, asColumns};
    const std::string sResult = bTop ? std::string(pszName) : sInnerName();
    stSelect clWhole;
    for (const std::string& sColumn : asColumns) {
        stColumn& clColumn = clWhole.aclColumns.emplace_back();
        clColumn.pclExpression = std::make_unique<stNode>();
        clColumn.pclExpression->eKind = stNode::eNODEKIND::Column;
        clColumn.pclExpression->sName = sColumn;
    }
    for (const stOrder& clOrder : clSelect.aclOrderBy)
        clWhole.aclOrderBy.push_back({pclCopyNode(*clOrder.pclExpression), clOrder.bDescending});
    clWhole.ePart = clSelect.ePart;
    clWhole.nPartCount = clSelect.nPartCount;
    clWhole.nPartOffset = clSelect.nPartOffset;
    clWhole.bPercent = clSelect.bPercent;
    return __xMaterialise(sResult.c_str(), clWhole, {piQuery, asColumns}, bDistinct);
}

stBuilt CBuilder::xBuildSelect(const char* pszName, stSelect& clSelect, eWANT eWant) {
    const bool bTop = eWant == eWANT::Top;
    if (!clSelect.aclUnions.empty()) return __xUnion(pszName, clSelect, bTop);
    if (bTop && __bSimple(clSelect)) return __xBuildSimple(pszName, clSelect);

    std::vector<stLeaf> aclLeaves;
    CBinding clBinding;
    __xOpenLeaves(clSelect, &aclLeaves, &clBinding);
    // Every column of the statement is bound now, so that each term knows the sources that it reads.
    xBindAll(clSelect, clBinding);
    QualifyColumns(clSelect, clBinding);
    if (__bReorder(clSelect, &aclLeaves)) {
        // Bound again in the new order; every column names its file now, so each finds the same item.
        clBinding = CBinding();
        for (const stLeaf& stLeaf : aclLeaves)
            clBinding.Add(stLeaf.pclAccess->get(), stLeaf.pclSource->sName, stLeaf.pclSource->sAlias);
        xBindAll(clSelect, clBinding);
    }

    bool bGrouped = !clSelect.apclGroupBy.empty() || clSelect.pclHaving;
    for (const stColumn& clColumn : clSelect.aclColumns)
        bGrouped = bGrouped || bHasKind(*clColumn.pclExpression, stNode::eNODEKIND::Aggregate);

    std::unique_ptr<COwnedAccess> pclTop = __xpclJoin(clSelect, aclLeaves, clBinding);
    if (bGrouped) return __xGroup(pszName, clSelect, std::move(pclTop), aclLeaves, clBinding, bTop);

    // The program may browse the named query itself when nothing needs a result set.
    // A join that adds the rows of its right side without partner is read whole before anything else reads it.
    const bool bRightRows = std::ranges::any_of(clSelect.aclSources, [](const stSource& clSource) {
        return clSource.eJoin == stSource::eJOIN::Right || clSource.eJoin == stSource::eJOIN::Full;
    });
    const bool bLive = ((bTop && (m_nMode & dwWithFilter)) || eWant == eWANT::Rows) && !clSelect.bDistinct &&
                       clSelect.ePart == stSelect::ePART::All && clSelect.aclOrderBy.empty() && !bRightRows;
    if (bLive) {
        return __xProject(bTop ? std::string(pszName) : sInnerName(), clSelect, std::move(pclTop), aclLeaves,
                          clBinding);
    }
    stBuilt clQuery = __xProject(sInnerName(), clSelect, std::move(pclTop), aclLeaves, clBinding);
    const std::string sName = bTop ? std::string(pszName) : sInnerName();
    return __xMaterialise(sName.c_str(), clSelect, std::move(clQuery), clSelect.bDistinct);
}

void CBuilder::xBuildWrite(const char* pszName, stStatement& clStatement) {
    xCheckLocal(clStatement.sTable);
    // The source of an INSERT ... SELECT is filled before the first row is added, so that it never reads its own.
    std::unique_ptr<COwnedAccess> pclSource;
    std::vector<std::string> asSourceColumns;
    if (clStatement.eKind == stStatement::eSTATEMENT::Insert && clStatement.pclSelect) {
        stBuilt clBuilt = xBuildSelect(sInnerName().c_str(), *clStatement.pclSelect, eWANT::ResultSet);
        pclSource = std::make_unique<COwnedAccess>(m_piManager, clBuilt.piAccess);
        asSourceColumns = std::move(clBuilt.asColumns);
    }

    COwnedAccess clTarget(m_piManager, m_piManager->xpiGetNewDataAccess(clStatement.sTable.c_str(), nullptr, nullptr));
    clTarget->xSetAliasNameInQuery(clStatement.sTable.c_str());
    clTarget->xVOuvre(eACCESS::ReadWrite, 0, nullptr);
    CBinding clBinding;
    clBinding.Add(clTarget.get(), clStatement.sTable, clStatement.sTable);

    CSqlValues clValues;
    eCOMMANDKIND eKind = eCOMMANDKIND::Delete;
    switch (clStatement.eKind) {
    case stStatement::eSTATEMENT::Update:
        eKind = eCOMMANDKIND::Update;
        for (std::size_t i = 0; i < clStatement.asItems.size(); ++i)
            clValues.Add(clStatement.asItems[i], pclCopyNode(*clStatement.apclValues[i]));
        clValues.xBind(clBinding);
        break;
    case stStatement::eSTATEMENT::Insert: {
        eKind = eCOMMANDKIND::Insert;
        std::vector<std::string> asItems = clStatement.asItems;
        if (asItems.empty())
            for (const IItem* piItem : xapiItemsOf(clTarget.get())) asItems.emplace_back(piItem->pszGetName());
        const std::size_t nGiven = pclSource ? asSourceColumns.size() : clStatement.apclValues.size();
        if (nGiven != asItems.size()) xThrowUnsupported("an INSERT whose values are not as many as its items");
        for (std::size_t i = 0; i < asItems.size(); ++i) {
            if (!clTarget->piGetItemData(asItems[i].c_str())) throw CXError(err::SQLItemUnknown, asItems[i].c_str());
            if (pclSource) {
                auto pclColumn = std::make_unique<stNode>();
                pclColumn->eKind = stNode::eNODEKIND::Column;
                pclColumn->sName = asSourceColumns[i];
                clValues.Add(asItems[i], std::move(pclColumn));
            } else {
                clValues.Add(asItems[i], pclCopyNode(*clStatement.apclValues[i]));
            }
        }
        // Literal values read no file; those of a SELECT read its result.
        CBinding clRead;
        if (pclSource) clRead.Add(pclSource->get(), "", "");
        clValues.xBind(clRead);
        break;
    }
    default: break;
    }
    if (clStatement.pclWhere) {
        clBinding.xBind(*clStatement.pclWhere);
        __xSetFilter(clTarget.get(), clBinding, {clStatement.pclWhere.get()});
    }
    if (m_nMode & dwPrepareOnly) return;

    CSqlCommand clCommand(eKind);
    clCommand.m_pclValues = eKind == eCOMMANDKIND::Delete ? nullptr : &clValues;
    clCommand.m_asFiles = {clStatement.sTable};
    clCommand.m_piInsertSource = pclSource ? pclSource->get() : nullptr;
    // The target is the manager's from here, whether the statement succeeds or not.
    m_piManager->xpiCreateQueryAccess(&clCommand, pszName, CAUStringManip(m_sText.c_str()), static_cast<int>(m_nMode),
                                      clTarget.pclRelease(), 0);
}

}  // namespace

IDataAccess* xpiBuildStatement(ITableManager* piManager, const char* pszName, uint32_t nMode, stStatement& clStatement,
                               const std::string& sText) {
    CFailureCloses clCloses(piManager);
    try {
        CBuilder clBuilder(piManager, nMode, sText);
        if (clStatement.eKind != stStatement::eSTATEMENT::Select) {
            clBuilder.xBuildWrite(pszName, clStatement);
            return nullptr;
        }
        return clBuilder.xBuildSelect(pszName, *clStatement.pclSelect, eWANT::Top).piAccess;
    } catch (CXError& clError) {
        clCloses.Release(&clError);
        throw;
    }
}
