// The service that runs statements. The manager's declared accesses are emptied at the end of every construction,
// whether it succeeds or not.
#include "Query.h"

#include <string>
#include <vector>

#include "Build.h"
#include "Command.h"
#include "DriverStatement.h"
#include "Expression.h"
#include "NativeRoute.h"
#include "Parser.h"
#include "Version.h"
#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/XError.h"
#include "base/XStream.h"
#include "host/CommandeSql.h"
#include "host/DataAccess.h"
#include "host/TableManager.h"
#include "items/ItemNameExtractor.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Options.h"

// A null buffer, or one without data, gives an empty text. The compiled entry points below and
// CSavedQuery::Load all read their text through here, so they agree on where it ends.
std::string sCompiledText(const CSimpleBuffer* pclCompiled) {
    if (!pclCompiled || !pclCompiled->pGetConstBuffer()) return {};
    const auto* pszText = reinterpret_cast<const char*>(pclCompiled->pGetConstBuffer());
    // The length comes from the buffer and not from a terminator, so a zero byte in the middle
    // stays in the text; the loop below strips only the end.
    std::string sText(pszText, pclCompiled->dwLng());
    // A text that is written by hand may end with its terminator or a new line.
    while (!sText.empty() && (sText.back() == '\0' || sText.back() == '\n' || sText.back() == '\r')) sText.pop_back();
    return sText;
}

namespace {

/// Each parameter becomes a constant of the parsed statement, so that no value is ever read as SQL.
void xBindParameters(stStatement& clStatement, uint32_t nValues, CAny* aclValues) {
    // A node finds its value by the place of its name in asParameters: with the names A and B, a
    // node named B takes aclValues[1], which needs nValues to be at least 2. A name used twice in
    // the statement takes the same value both times.
    const auto xBind = [&](stNode& clNode) {
        if (clNode.eKind != stNode::eNODEKIND::Parameter) return;
        std::size_t nIndex = 0;
        while (nIndex < clStatement.asParameters.size() && !bSameName(clStatement.asParameters[nIndex], clNode.sName))
            ++nIndex;
        // A value without a type is one that the program did not give.
        if (nIndex >= nValues || aclValues[nIndex].bIsEmpty())
            throw CXError(err::SQLParameterMissing, clNode.sName.c_str());
        // The node is changed in place, so its parent needs no update. Its kind must change along
        // with its value, since sNodeText would otherwise still write it as {Name}.
        clNode.eKind = stNode::eNODEKIND::Constant;
        clNode.clValue.nCopy(&aclValues[nIndex]);
    };
    // A clause that the statement does not have is a null pointer, which is skipped.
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

// Appends to a list that the whole recursion shares, so a file already named by an outer SELECT is
// not added again by a UNION. Sources A and B, united with a SELECT from B and C, give A, B, C.
void AddSelectFiles(const stSelect& clSelect, std::vector<std::string>* pasFiles) {
    for (const stSource& clSource : clSelect.aclSources) {
        bool bKnown = false;
        for (const std::string& sFile : *pasFiles) bKnown = bKnown || bSameName(sFile, clSource.sName);
        if (!bKnown) pasFiles->push_back(clSource.sName);
    }
    // The unions follow the SELECT's own sources, which keeps the order of first appearance.
    for (const auto& [pclUnion, bAll] : clSelect.aclUnions) AddSelectFiles(*pclUnion, pasFiles);
}

/// The files that a statement reads or writes, each once, in their first order.
std::vector<std::string> asFilesOf(const stStatement& clStatement) {
    std::vector<std::string> asFiles;
    // The statement's own table comes before those of its SELECT, and AddSelectFiles then finds it
    // in the list: table T with a SELECT from T and U gives T, U.
    if (!clStatement.sTable.empty()) asFiles.push_back(clStatement.sTable);
    if (clStatement.pclSelect) AddSelectFiles(*clStatement.pclSelect, &asFiles);
    return asFiles;
}

/// True when every file lies on a database server, which then runs the whole statement.
bool bAllOnServer(ITableManager* piManager, const std::vector<std::string>& asFiles) {
    // Without this test, a statement that names no file would pass the loop and count as being on
    // a server.
    if (asFiles.empty()) return false;
    for (const std::string& sFile : asFiles) {
        INAConnectionDescription* piConnection = nullptr;
        try {
            piConnection = piManager->xpiGetConnectionDescription(sFile.c_str());
        } catch (const CXError&) {
            // A name that is not described: the statement built here says so.
            return false;
        }
        if (!piConnection) return false;
        const bool bServer = piConnection->eGetNAProvider() == ePROVIDER::Server;
        // The provider is read before the release and tested after it, so that the early return
        // below keeps no reference to the description.
        piConnection->nExternalRelease();
        if (!bServer) return false;
    }
    return true;
}

// The caller receives a new object and must see to its Release: piExecute calls it once the access
// is made, while piParseCommand passes the object on to its own caller. A kind other than the
// three tested here becomes a Select.
CSqlCommand* pclCommandOf(const stStatement& clStatement) {
    using enum stStatement::eSTATEMENT;
    const eCOMMANDKIND eKind = clStatement.eKind == Insert   ? eCOMMANDKIND::Insert
                               : clStatement.eKind == Update ? eCOMMANDKIND::Update
                               : clStatement.eKind == Delete ? eCOMMANDKIND::Delete
                                                             : eCOMMANDKIND::Select;
    auto* pclCommand = new CSqlCommand(eKind);
    pclCommand->m_asFiles = asFilesOf(clStatement);
    if (clStatement.pclSelect) pclCommand->m_bDistinct = clStatement.pclSelect->bDistinct;
    return pclCommand;
}

// Holds no state, so one instance serves every caller. Where a method catches a CXError, it copies
// it to pclError if that is given and returns null; other exceptions pass through.
class CQueryManager final : public IRequeteManager {
public:
    int32_t nGetVersion() override { return nLibraryVersion; }
    int32_t nGetCompatSince() override { return nLibraryVersion; }
    int32_t nGetDllNum() override { return library::SQL; }
    // The instance is static, so a borrower's Release must not delete it.
    void Release() override {}

    // The routes are tried in a fixed order: another database's driver, then the files' own
    // server, then the accesses built here. The first that takes the statement returns its access.
    IDataAccess* piExecute(CXError* pclError, const char* pszName, uint32_t nMode, ITableManager* piManager,
                           const CAUStringManip& clText, int) override {
        // Standing outside the try block, this also runs when the parse fails, after the handler
        // has copied the error.
        const ScopeExit clEnd([&] { piManager->SQL_EndQueryInit(); });
        try {
            const std::string sText = sTextOf(clText);
            const std::unique_ptr<stStatement> pclStatement = xpclParseStatement(sText);
            // The driver of another database binds the values that the query's parameters hold.
            if (IDataAccess* piAccess = nullptr;
                xbRunNatively(piManager, pszName, nMode, *pclStatement, sText, 0, nullptr, &piAccess))
                return piAccess;
            // This entry point receives no values, so a parameter that the native route did not
            // take cannot be filled. The test must follow that route, which accepts statements
            // that still have parameters. The error names the first one.
            if (!pclStatement->asParameters.empty())
                throw CXError(err::SQLParameterMissing, pclStatement->asParameters[0].c_str());
            if (bAllOnServer(piManager, asFilesOf(*pclStatement))) {
                // Their server runs it, on the same files.
                CSqlCommand* pclCommand = pclCommandOf(*pclStatement);
                // The command is released after the return expression has used it, and also when
                // the creation throws.
                const ScopeExit clRelease([&] { pclCommand->Release(); });
                return piManager->vxpclCreateQueryAccessCS(pszName, static_cast<int>(nMode), clText, pclCommand);
            }
            // Reached when at least one file is not on a server or is not described, or when the
            // statement names no file.
            return xpiBuildStatement(piManager, pszName, nMode, *pclStatement, sText);
        } catch (const CXError& clError) {
            if (pclError) *pclError = clError;
            return nullptr;
        }
    }

    // Follows the same order as piExecute, but with values at hand and without the server route.
    IDataAccess* piExecuteCompiled(CXError* pclError, const char* pszName, uint32_t nMode, ITableManager* piManager,
                                   CSimpleBuffer* pclCompiled, uint32_t nValues, CAny* aclValues,
                                   const IQueryExecution*) override {
        const ScopeExit clEnd([&] { piManager->SQL_EndQueryInit(); });
        try {
            const std::string sText = sCompiledText(pclCompiled);
            const std::unique_ptr<stStatement> pclStatement = xpclParseStatement(sText);
            // The native route must come before the binding: it receives the tree with its
            // parameter nodes intact, and the values beside it.
            if (IDataAccess* piAccess = nullptr;
                xbRunNatively(piManager, pszName, nMode, *pclStatement, sText, nValues, aclValues, &piAccess))
                return piAccess;
            xBindParameters(*pclStatement, nValues, aclValues);
            // From here the values are in the tree alone: sText still holds {Name} where the tree
            // has constants.
            return xpiBuildStatement(piManager, pszName, nMode, *pclStatement, sText);
        } catch (const CXError& clError) {
            if (pclError) *pclError = clError;
            return nullptr;
        }
    }

    // The other engine parses what goes to its driver. Text that the program wrote keeps its parameters for the
    // driver to bind; a compiled query's values become constants of the text.
    ISQLParserInformation* piParseForDriver(CXError* pclError, const char*, ITableManager*,
                                            const CAUStringManip& clText) override {
        // The dialect's parser is not called here, so a text that it would refuse still goes on to
        // the driver statement.
        const std::string sText = sTextOf(clText);
        if (sText.empty()) {
            if (pclError) *pclError = CXError(err::SQLNotSupported, "an empty statement");
            return nullptr;
        }
        return piNewDriverStatement(sText);
    }

    ISQLParserInformation* piParseCompiledForDriver(CXError* pclError, const char*, ITableManager*,
                                                    CSimpleBuffer* pclCompiled, uint32_t, uint32_t nValues,
                                                    CAny* aclValues) override {
        try {
            const std::string sText = sCompiledText(pclCompiled);
            // Thrown rather than returned, so that an empty text and a failed binding reach the
            // caller through the same handler.
            if (sText.empty()) throw CXError(err::SQLNotSupported, "an empty statement");
            return piNewDriverStatement(xsBindDriverParameters(sText, nValues, aclValues));
        } catch (const CXError& clError) {
            if (pclError) *pclError = clError;
            return nullptr;
        }
    }

    ICommandeSql* piParseCommand(CXError* pclError, ITableManager*, const char* pszText) override {
        try {
            // A null text is replaced by an empty one, because a string_view cannot be made from a
            // null pointer.
            const std::unique_ptr<stStatement> pclStatement = xpclParseStatement(pszText ? pszText : "");
            return pclCommandOf(*pclStatement);
        } catch (const CXError& clError) {
            if (pclError) *pclError = clError;
            return nullptr;
        }
    }
};

}  // namespace

IRequeteManager* piGetQueryManager() {
    // Constructed at the first call and kept until the program ends, so the pointer stays valid
    // between calls.
    static CQueryManager s_clManager;
    return &s_clManager;
}
