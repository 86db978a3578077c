/*
 * Decides whether a statement can be run by another database and, if so, hands it over rewritten.
 * The files that the parsed statement names are gathered first, and the route is refused unless
 * each is native and shares one connection. Only then is the text cut into tokens again and
 * rebuilt piece by piece, the tree serving for its files and its parameter names. The rebuilt text
 * goes to the table manager, which makes the access of the rows. The tests come before the
 * rewriting because that asks the manager for physical names and items of these files.
 */
#include "NativeRoute.h"

#include <algorithm>
#include <vector>

#include "DriverStatement.h"
#include "Expression.h"
#include "Parser.h"
#include "access/DataAccess.h"
#include "base/Ref.h"
#include "host/RequeteManager.h"
#include "host/TableManager.h"
#include "native/NAVXConnectionDescription.h"

namespace {

/// What SQL_GetCurrentPhysicalName may write.
constexpr std::size_t nPhysicalNameRoom = 4096;

// Gathers the real file names, not the aliases, and goes down into each branch of a union. A file
// that is read twice is listed twice, which does no harm to the tests made on the list.
void AddFilesOf(const stSelect& clSelect, std::vector<std::string>* pasFiles) {
    for (const stSource& clSource : clSelect.aclSources) pasFiles->push_back(clSource.sName);
    for (const auto& [pclUnion, bAll] : clSelect.aclUnions) AddFilesOf(*pclUnion, pasFiles);
}

// The written file comes before the files read: INSERT INTO A SELECT x FROM B gives A, B. The
// order matters, since the first name is the one passed on when the access is made.
std::vector<std::string> asFilesOf(const stStatement& clStatement) {
    std::vector<std::string> asFiles;
    if (!clStatement.sTable.empty()) asFiles.push_back(clStatement.sTable);
    if (clStatement.pclSelect) AddFilesOf(*clStatement.pclSelect, &asFiles);
    return asFiles;
}

/// Whether every file is a native table, and all of them on one connection.
bool bOnOneNativeConnection(ITableManager* piManager, const std::vector<std::string>& asFiles) {
    // Without this an empty list would pass the loop untested, and the caller would take the front
    // of an empty vector.
    if (asFiles.empty()) return false;
    const CNAVXConnectionDescription* pclFirst = nullptr;
    for (const std::string& sFile : asFiles) {
        if (!piManager->bSQL_TableNameExists(sFile.c_str()) || !piManager->vbSQL_IsTypeNative(sFile.c_str()))
            return false;
        CNAVXConnectionDescription* pclConnection = piManager->xpiGetConnectionDescription(sFile.c_str());
        if (!pclConnection) return false;
        // The reference is given back at once; from here on the pointer is only compared with
        // others, never read through.
        static_cast<INAConnectionDescription*>(pclConnection)->nExternalRelease();
        // The manager keeps the description of a connection, so that one connection is one description.
        if (pclFirst && pclFirst != pclConnection) return false;
        pclFirst = pclConnection;
    }
    return true;
}

// A quote inside the name is doubled, so that it does not end the name: a"b becomes "a""b".
std::string sQuotedName(const std::string& sName) {
    std::string sQuoted = "\"";
    for (const char c : sName) {
        if (c == '"') sQuoted += '"';
        sQuoted += c;
    }
    return sQuoted + "\"";
}

/// The statement in the other database's terms: each file becomes its table's quoted name there, each item a quoted
/// name, each text a text constant, and each parameter its value or its marker; the rest stays as it was written.
std::string xsDriverText(ITableManager* piManager, const std::vector<std::string>& asFiles, const std::string& sText,
                         const stStatement& clStatement, uint32_t nValues, const CAny* aclValues) {
    const auto bFile = [&](const std::string& sWord) {
        return std::any_of(asFiles.begin(), asFiles.end(), [&](const std::string& s) { return bSameName(s, sWord); });
    };
    const auto bItem = [&](const std::string& sWord) {
        return std::any_of(asFiles.begin(), asFiles.end(), [&](const std::string& s) {
            return piManager->xbSQL_ItemInTable(s.c_str(), sWord.c_str());
        });
    };
    const auto sTableOf = [&](const std::string& sFile) {
        // The room is filled with zeros beforehand, so that the first zero ends the name. If
        // nothing was written the name is empty, and the file's own name is used instead.
        std::string sPhysical(nPhysicalNameRoom, '\0');
        piManager->SQL_GetCurrentPhysicalName(sFile.c_str(), sPhysical.data());
        sPhysical.resize(sPhysical.find('\0'));
        return sQuotedName(sPhysical.empty() ? sFile : sPhysical);
    };
    // The text is read again because the rewriting follows its tokens, not the tree. Comments and
    // the original spacing are lost on the way.
    const std::vector<stToken> aclTokens = xaclTokenize(sText);
    std::string sResult;
    bool bGlued = true;  // no space before the next token
    for (std::size_t n = 0; n < aclTokens.size(); ++n) {
        const stToken& clToken = aclTokens[n];
        using eType = decltype(stToken::eType);
        if (clToken.eType == eType::End) break;
        const bool bDot = clToken.eType == eType::Symbol && clToken.sText == ".";
        // A word after a dot is an item even if a file has the same name: in Client.Client only
        // the first word becomes a table.
        const bool bAfterDot = n > 0 && aclTokens[n - 1].eType == eType::Symbol && aclTokens[n - 1].sText == ".";
        std::string sPiece;
        switch (clToken.eType) {
        case eType::Word:
        case eType::QuotedName:
            // Files are tried before items. A word that is neither, such as a keyword or an alias,
            // passes unchanged unless it was quoted.
            if (!bAfterDot && bFile(clToken.sText))
                sPiece = sTableOf(clToken.sText);
            else if (clToken.eType == eType::QuotedName || bItem(clToken.sText))
                sPiece = sQuotedName(clToken.sText);
            else
                sPiece = clToken.sText;
            break;
        case eType::Text: sPiece = sQuotedText(clToken.sText); break;
        case eType::Parameter: {
            const auto& asNames = clStatement.asParameters;
            const auto it = std::find_if(asNames.begin(), asNames.end(),
                                         [&](const std::string& s) { return bSameName(s, clToken.sText); });
            // The place of the name among the statement's parameters is the place of its value:
            // with parameters a, b the marker {b} takes aclValues[1], however often it occurs. The
            // value is bound alone, through a text made of a single marker.
            const auto nIndex = static_cast<uint32_t>(it - asNames.begin());
            sPiece = aclValues && nIndex < nValues ? xsBindDriverParameters("{p}", 1, &aclValues[nIndex])
                                                   : "{" + clToken.sText + "}";
            break;
        }
        default: sPiece = clToken.sText; break;
        }
        // Tokens are parted by one space except around a dot: f.Name=1, where f is an alias and
        // Name an item, becomes f."Name" = 1.
        if (!bGlued && !bDot && !bAfterDot) sResult += ' ';
        sResult += sPiece;
        bGlued = false;
    }
    return sResult;
}

}  // namespace

bool xbRunNatively(ITableManager* piManager, const char* pszName, uint32_t nMode, const stStatement& clStatement,
                   const std::string& sText, uint32_t nValues, const CAny* aclValues, IDataAccess** ppiAccess) {
    *ppiAccess = nullptr;
    const std::vector<std::string> asFiles = asFilesOf(clStatement);
    if (!bOnOneNativeConnection(piManager, asFiles)) return false;
    const auto piStatement = CRef<ISQLParserInformation>::Share(
        piNewDriverStatement(xsDriverText(piManager, asFiles, sText, clStatement, nValues, aclValues)));
    *ppiAccess = piManager->vxpclCreateQueryAccessADO(pszName, asFiles.front().c_str(), static_cast<int>(nMode),
                                                      piStatement.get(), nullptr);
    return true;
}
