// A SELECT becomes a result set over the access of its file, filtered by its WHERE. The manager's declared accesses
// are emptied at the end of every construction, whether it succeeds or not.
#include "Query.h"

#include <string>
#include <vector>

#include "Expression.h"
#include "Parser.h"
#include "Version.h"
#include "base/AUString.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/XError.h"
#include "base/XStream.h"
#include "host/DataAccess.h"
#include "host/TableManager.h"
#include "items/ItemNameExtractor.h"

namespace {

/// How the result set is filled: in the command, so that the statement's errors are the command's.
constexpr uint32_t dwSynchronous = 0x1000;
constexpr uint32_t dwWriteThrough = 0x2000;
constexpr uint32_t dwInterruptible = 0x2;
constexpr uint32_t dwBreakableView = 0x40;
constexpr uint32_t dwPostponed = 0x2;

[[noreturn]] void xThrowUnsupported(const char* pszWhat) {
    throw CXError(err::SQLNotSupported, pszWhat);
}

}  // namespace

std::string sCompiledText(const CSimpleBuffer* pclCompiled) {
    if (!pclCompiled || !pclCompiled->pGetConstBuffer()) return {};
    const auto* pszText = reinterpret_cast<const char*>(pclCompiled->pGetConstBuffer());
    std::string sText(pszText, pclCompiled->dwLng());
    // A text that is written by hand may end with its terminator or a new line.
    while (!sText.empty() && (sText.back() == '\0' || sText.back() == '\n' || sText.back() == '\r')) sText.pop_back();
    return sText;
}

namespace {

/// An access that the manager gave and that nothing has adopted yet goes back to it on failure.
class COwnedAccess {
public:
    COwnedAccess(ITableManager* piManager, IDataAccess* piAccess) : m_piManager(piManager), m_piAccess(piAccess) {}
    ~COwnedAccess() {
        if (m_piAccess) m_piManager->CloseDataAccess(m_piAccess);
    }
    COwnedAccess(const COwnedAccess&) = delete;
    COwnedAccess& operator=(const COwnedAccess&) = delete;
    IDataAccess* operator->() const { return m_piAccess; }
    IDataAccess* get() const { return m_piAccess; }
    IDataAccess* pclRelease() { return std::exchange(m_piAccess, nullptr); }

private:
    ITableManager* const m_piManager;
    IDataAccess* m_piAccess;
};

/// The item names of the select list, joined as the result set reads them; "*" for every item.
std::string xsItemList(const stSelect& clSelect, const stSource& clSource) {
    std::string sList;
    for (const stColumn& clColumn : clSelect.aclColumns) {
        const stNode& clNode = *clColumn.pclExpression;
        if (clNode.eKind == stNode::eNODEKIND::Star) {
            if (!clNode.sTable.empty() && !bSameName(clNode.sTable, clSource.sAlias) &&
                !bSameName(clNode.sTable, clSource.sName))
                throw CXError(err::SQLItemUnknown, (clNode.sTable + ".*").c_str());
            if (clSelect.aclColumns.size() > 1) xThrowUnsupported("* with other columns");
            return "*";
        }
        if (clNode.eKind != stNode::eNODEKIND::Column || clNode.nElement > 0)
            xThrowUnsupported("a column that is not an item of the file");
        if (!clColumn.sAlias.empty() && !bSameName(clColumn.sAlias, clNode.sName))
            xThrowUnsupported("a column under another name");
        if (!clNode.sTable.empty() && !bSameName(clNode.sTable, clSource.sAlias) &&
            !bSameName(clNode.sTable, clSource.sName))
            throw CXError(err::SQLItemUnknown, (clNode.sTable + "." + clNode.sName).c_str());
        if (!sList.empty()) sList += ",";
        sList += clNode.sName;
    }
    return sList;
}

IDataAccess* xpiBuildSelect(ITableManager* piManager, const char* pszName, uint32_t nMode, const stSelect& clSelect,
                            const std::string& sText) {
    if (clSelect.aclSources.size() != 1) xThrowUnsupported("a statement on several files");
    if (!clSelect.apclGroupBy.empty() || clSelect.pclHaving) xThrowUnsupported("grouping");
    if (!clSelect.aclUnions.empty()) xThrowUnsupported("UNION");
    for (const stColumn& clColumn : clSelect.aclColumns)
        ForEachNode(*clColumn.pclExpression, [](stNode& clNode) {
            if (clNode.eKind == stNode::eNODEKIND::Aggregate) xThrowUnsupported("an aggregate");
        });

    // The result set's fill reads its source on an item, and a full-text search is none.
    if (clSelect.pclWhere)
        ForEachNode(*clSelect.pclWhere, [](stNode& clNode) {
            if (clNode.eKind == stNode::eNODEKIND::Match) xThrowUnsupported("MATCH in a query");
        });

    const stSource& clFrom = clSelect.aclSources[0];
    if (!piManager->bSQL_TableNameExists(clFrom.sName.c_str()))
        throw CXError(err::FileNotDescribed, clFrom.sName.c_str());
    COwnedAccess clSource(piManager, piManager->xpiGetNewDataAccess(clFrom.sName.c_str(), nullptr, nullptr));
    clSource->xSetAliasNameInQuery(clFrom.sAlias.c_str());
    clSource->xVOuvre(eACCESS::Read, 0, nullptr);

    const std::string sItems = xsItemList(clSelect, clFrom);
    for (const stOrder& clOrder : clSelect.aclOrderBy)
        if (clOrder.pclExpression->eKind != stNode::eNODEKIND::Column &&
            clOrder.pclExpression->eKind != stNode::eNODEKIND::Constant)
            xThrowUnsupported("an order that is neither a column nor its position");

    COwnedAccess clResult(piManager,
                          piManager->xpiGetNewSnapShot(pszName, clSource.get(), sItems.c_str(), eLOCALIZATION::Memory));
    clSource.pclRelease();  // the result set holds it now

    // The sort names the result's own items: a position counts from 1 in the select list.
    std::vector<std::string> asSortNames;
    CTSimpleArray<_stITEMNAMEORDERED> clSort;
    for (const stOrder& clOrder : clSelect.aclOrderBy) {
        const stNode& clNode = *clOrder.pclExpression;
        std::string sItem = clNode.sName;
        if (clNode.eKind == stNode::eNODEKIND::Constant) {
            const int64_t llPosition = clNode.clValue.wGetType() == type::I8 ? clNode.clValue.Get<int64_t>() : 0;
            if (sItems == "*" || llPosition < 1 || static_cast<uint64_t>(llPosition) > clSelect.aclColumns.size())
                throw CXError(err::SQLSyntax, static_cast<int32_t>(clNode.nPosition),
                              "an ORDER BY position names no column of the select list");
            sItem = clSelect.aclColumns[static_cast<std::size_t>(llPosition - 1)].pclExpression->sName;
        }
        if (!clResult->piGetItemData(sItem.c_str())) throw CXError(err::SQLItemUnknown, sItem.c_str());
        asSortNames.push_back(std::move(sItem));
    }
    for (std::size_t i = 0; i < asSortNames.size(); ++i)
        clSort.xAdd(
            {asSortNames[i].data(), clSelect.aclOrderBy[i].bDescending ? _eVORDER::Descending : _eVORDER::Ascending});

    clResult->SetQueryMode();
    clResult->vxSetSQLCode(CAUStringManip(sText.c_str()));
    if (clSelect.bDistinct) clResult->SetDistinctRecord(true);
    switch (clSelect.ePart) {
    case stSelect::ePART::All: break;
    case stSelect::ePART::Top:
        clResult->SetPartOption(eOPTIONSELECTPARTIEL::Top);
        clResult->SetPartNumber(clSelect.nPartCount);
        clResult->SetPartPercent(clSelect.bPercent);
        break;
    case stSelect::ePART::Bottom:
        clResult->SetPartOption(eOPTIONSELECTPARTIEL::Bottom);
        clResult->SetPartNumber(clSelect.nPartCount);
        break;
    case stSelect::ePART::Limit:
        clResult->SetPartOption(eOPTIONSELECTPARTIEL::Limit);
        clResult->SetPartNumber(clSelect.nPartOffset + clSelect.nPartCount);
        clResult->SetPartOffset(clSelect.nPartOffset);
        break;
    }
    uint32_t dwOptions = dwSynchronous | (nMode & dwWriteThrough);
    if (nMode & dwInterruptible) dwOptions |= dwBreakableView;
    // The result set has the engine filter its source with the WHERE, through this library, and browse the key
    // that the filter bounds.
    clResult->xVCreeVue(clSort.nGetNumItems() ? &clSort : nullptr, "", dwOptions | dwPostponed, 0);
    const std::string sWhere = clSelect.pclWhere ? sNodeText(*clSelect.pclWhere) : std::string();
    clResult->xVExecuteVue(sWhere.empty() ? nullptr : sWhere.c_str());
    return clResult.pclRelease();
}

/// Each parameter becomes a constant of the parsed statement, so that no value is ever read as SQL.
void xBindParameters(stStatement& clStatement, uint32_t nValues, CAny* aclValues) {
    const auto xBind = [&](stNode& clNode) {
        if (clNode.eKind != stNode::eNODEKIND::Parameter) return;
        std::size_t nIndex = 0;
        while (nIndex < clStatement.asParameters.size() && !bSameName(clStatement.asParameters[nIndex], clNode.sName))
            ++nIndex;
        // A value without a type is one that the program did not give.
        if (nIndex >= nValues || aclValues[nIndex].bIsEmpty())
            throw CXError(err::SQLParameterMissing, clNode.sName.c_str());
        clNode.eKind = stNode::eNODEKIND::Constant;
        clNode.clValue.nCopy(&aclValues[nIndex]);
    };
    const auto xBindTree = [&](CNodePtr& pclNode) {
        if (pclNode) ForEachNode(*pclNode, xBind);
    };
    for (CNodePtr& pclValue : clStatement.apclValues) xBindTree(pclValue);
    xBindTree(clStatement.pclWhere);
    if (stSelect* pclSelect = clStatement.pclSelect.get()) {
        for (stColumn& clColumn : pclSelect->aclColumns) xBindTree(clColumn.pclExpression);
        xBindTree(pclSelect->pclWhere);
        xBindTree(pclSelect->pclHaving);
        for (stSource& clSource : pclSelect->aclSources) xBindTree(clSource.pclOn);
    }
}

class CQueryManager final : public IRequeteManager {
public:
    int32_t nGetVersion() override { return nLibraryVersion; }
    int32_t nGetCompatSince() override { return nLibraryVersion; }
    int32_t nGetDllNum() override { return library::SQL; }
    void Release() override {}

    IDataAccess* piExecute(CXError* pclError, const char* pszName, uint32_t nMode, ITableManager* piManager,
                           const CAUStringManip& clText, int) override {
        const ScopeExit clEnd([&] { piManager->SQL_EndQueryInit(); });
        try {
            const std::string sText = sTextOf(clText);
            const std::unique_ptr<stStatement> pclStatement = xpclParseStatement(sText);
            if (!pclStatement->asParameters.empty())
                throw CXError(err::SQLParameterMissing, pclStatement->asParameters[0].c_str());
            if (pclStatement->eKind != stStatement::eSTATEMENT::Select) xThrowUnsupported("a statement that writes");
            return xpiBuildSelect(piManager, pszName, nMode, *pclStatement->pclSelect, sText);
        } catch (const CXError& clError) {
            if (pclError) *pclError = clError;
            return nullptr;
        }
    }

    IDataAccess* piExecuteCompiled(CXError* pclError, const char* pszName, uint32_t nMode, ITableManager* piManager,
                                   CSimpleBuffer* pclCompiled, uint32_t nValues, CAny* aclValues,
                                   const IQueryExecution*) override {
        const ScopeExit clEnd([&] { piManager->SQL_EndQueryInit(); });
        try {
            const std::string sText = sCompiledText(pclCompiled);
            const std::unique_ptr<stStatement> pclStatement = xpclParseStatement(sText);
            xBindParameters(*pclStatement, nValues, aclValues);
            if (pclStatement->eKind != stStatement::eSTATEMENT::Select) xThrowUnsupported("a statement that writes");
            return xpiBuildSelect(piManager, pszName, nMode, *pclStatement->pclSelect, sText);
        } catch (const CXError& clError) {
            if (pclError) *pclError = clError;
            return nullptr;
        }
    }

    ISQLParserInformation* piParseForDriver(CXError* pclError, const char*, ITableManager*,
                                            const CAUStringManip&) override {
        if (pclError) *pclError = CXError(err::SQLNotSupported, "a statement for a native driver");
        return nullptr;
    }

    ISQLParserInformation* piParseCompiledForDriver(CXError* pclError, const char*, ITableManager*, CSimpleBuffer*,
                                                    uint32_t, uint32_t, CAny*) override {
        if (pclError) *pclError = CXError(err::SQLNotSupported, "a compiled query for a native driver");
        return nullptr;
    }

    ICommandeSql* piParseCommand(CXError* pclError, ITableManager*, const char*) override {
        if (pclError) *pclError = CXError(err::SQLNotSupported, "a statement for a database server");
        return nullptr;
    }
};

}  // namespace

IRequeteManager* piGetQueryManager() {
    static CQueryManager s_clManager;
    return &s_clManager;
}
