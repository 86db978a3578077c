// What the SQL library asks of the manager while it builds a statement: the accesses that it declares, and names.
#include <cstring>

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "base/StringFunctions.h"
#include "base/TStringArray.h"
#include "index/FTDesc.h"
#include "items/Link.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/HashNativeDriver.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// Size in bytes that result buffers handed to CopyText must have, the closing zero included.
constexpr uint32_t nPathRoom = 4096;
/// The link that a program may not follow as a relation.
constexpr uint32_t dwUnrelated = 0x40;

// Cuts a text that is too long instead of failing: 5000 bytes leave the first 4095 and the closing
// zero. pszText must not be null, because its length is measured first.
void CopyText(char* pszResult, const char* pszText) {
    const std::size_t nLength = std::min(std::strlen(pszText), std::size_t{nPathRoom - 1});
    std::memcpy(pszResult, pszText, nLength);
    pszResult[nLength] = '\0';
}

}  // namespace

// Returns null both for a null name and for a name that was not declared. No reference is added
// here.
IDataAccess* CTableManager::__piSQL_GetDeclared(Text pszName) const {
    return pszName ? static_cast<IDataAccess*>(m_clSQLDeclaredAccesses.pGetElement(pszName)) : nullptr;
}

// An empty path is passed on as null, so both mean that no path was given.
IDataAccess* CTableManager::xpiGetNewDataAccess(Text pszName, Text pszPath, Text pszPassword) {
    return xpclGetNewDataAccess(pszName, true, pszPath && *pszPath ? pszPath : nullptr, pszPassword, true, 0);
}

// The first declaration of a name wins. A second access with the same name gets false and the
// entry already there stays as it was.
bool CTableManager::xbSQL_DeclareDataAccess(IDataAccess* piAccess) {
    const Text pszName = piAccess->pszGetName();
    if (m_clSQLDeclaredAccesses.bGetElement(pszName)) return false;
    m_clSQLDeclaredAccesses.xAddElement(pszName, piAccess);
    return true;
}

// With bNew false the caller gets the declared access itself; with bNew true it gets a new access
// made from the declared one. A name that was not declared gives null in both cases, and nothing
// is created.
IDataAccess* CTableManager::xpiSQL_GetExistingDataAccess(Text pszName, bool bNew) {
    IDataAccess* piAccess = __piSQL_GetDeclared(pszName);
    if (!piAccess || !bNew) return piAccess;
    return xpclGetNewDataAccess(static_cast<CDataAccess*>(piAccess));
}

// Forgets the declarations once the statement is set up. From here on the other SQL methods find
// no declared access and treat a name as one of the manager's own.
void CTableManager::SQL_EndQueryInit() {
    m_clSQLDeclaredAccesses.xDeleteAll();
}

// A declared name stands for itself and must not go through the manager's mapping, which could
// lead it to another table.
CTableManager::Text CTableManager::pszSQL_GetOriginalName(Text pszName) {
    if (pszName && m_clSQLDeclaredAccesses.bGetElement(pszName)) return pszName;
    return pszGetOriginalName(pszName);
}

// Adds a reference for the caller, who has to release it. The description comes from the declared
// access if there is one, otherwise from the original name; a null from either source ends in the
// same error.
ITableDesc* CTableManager::xpiSQL_GetTableDescWithRef(Text pszName) {
    IDataAccess* piDeclared = __piSQL_GetDeclared(pszName);
    CTableDesc* pclDesc = piDeclared ? static_cast<CDataAccess*>(piDeclared)->pclGetTableDesc()
                                     : xpclGetTableDesc(pszGetOriginalName(pszName));
    if (!pclDesc) xThrowError(family::TableManager, 40, err::FileNotDescribed, pszName ? pszName : "");
    pclDesc->AddRef();
    return pclDesc;
}

// A declared access settles the question alone: if it lacks the item the answer is false, even
// when a table of that name would have it.
bool CTableManager::xbSQL_ItemInTable(Text pszTable, Text pszItem) {
    if (IDataAccess* piDeclared = __piSQL_GetDeclared(pszTable)) return piDeclared->piGetItemData(pszItem) != nullptr;
    return xbItemInTable(pszTable, pszItem);
}

bool CTableManager::bSQL_TableNameExists(Text pszName) {
    return (pszName && m_clSQLDeclaredAccesses.bGetElement(pszName)) || bTableNameExists(pszName);
}

CTableManager::Text CTableManager::pszSQL_GetPhysicalName(Text pszName) {
    return pszGetChangeName(pszName, nullptr);
}

// Answers false when the description cannot be fetched, so callers can ask about an unknown table
// without handling an exception.
bool CTableManager::bFullTextIndexInTable(Text pszTable, Text pszIndex) {
    CTableDesc* pclDesc = nullptr;
    try {
        pclDesc = xpclGetTableDesc(pszGetOriginalName(pszTable));
    } catch (const CXError&) {
        return false;
    }
    if (!pclDesc || !pszIndex) return false;
    for (uint32_t nIndex = 0; nIndex < pclDesc->nGetNumFTIndex(); ++nIndex)
        if (STR_nCmpLogiqueAnsiFast(pclDesc->pclGetFTDesc(nIndex)->pszGetName(), pszIndex) == 0) return true;
    return false;
}

// Gives the first index, in the order of the description, that accepts the items. pszResult needs
// 4096 bytes and is written only when the answer is true. pclError is filled only when a
// description was found but none of its indexes fits; a missing description gives false and leaves
// pclError alone.
bool CTableManager::bGetFullTextName(Text pszTable, CTStringArray* ptabItems, char* pszResult, CXError* pclError) {
    CTableDesc* pclDesc = nullptr;
    try {
        pclDesc = xpclGetTableDesc(pszGetOriginalName(pszTable));
    } catch (const CXError&) {
        return false;
    }
    if (!pclDesc) return false;
    for (uint32_t nIndex = 0; nIndex < pclDesc->nGetNumFTIndex(); ++nIndex) {
        const CFTDesc* pclIndex = pclDesc->pclGetFTDesc(nIndex);
        if (!pclIndex->bHasItem(ptabItems)) continue;
        CopyText(pszResult, pclIndex->pszGetName());
        return true;
    }
    if (pclError) {
        CTString clItems;
        ptabItems->bFusion(&clItems, ",");
        pclError->AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 41).pszGet());
        pclError->SetUserError(err::FullTextIndexUnknown, pszTable ? pszTable : "", clItems.pszGet());
    }
    return false;
}

// For a declared access the test uses that access's own name and description. Otherwise only the
// name is passed, with a null description.
bool CTableManager::vbSQL_IsTypeNative(Text pszName) {
    if (auto* pclDeclared = static_cast<CDataAccess*>(__piSQL_GetDeclared(pszName)))
        return _bIsTypeNative(pclDeclared->pszGetName(), pclDeclared->pclGetTableDesc(), false, false);
    return _bIsTypeNative(pszName, nullptr, false, false);
}

// Returns null, not an error, when there is no analysis, a name is missing, no relation joins the
// two items or the relation is marked dwUnrelated. Otherwise the caller owns the reference that
// pclDetach hands over.
ILink* CTableManager::xpiSQL_GetLink(Text pszTable, Text pszItem, Text pszOtherTable, Text pszOtherItem) {
    if (!m_pclAnalysis || !pszTable || !pszItem || !pszOtherTable || !pszOtherItem) return nullptr;
    CRZDInfoLiaison clRelation;
    if (!m_pclAnalysis->xbGetInfoLiaison(pszSQL_GetOriginalName(pszTable), pszItem,
                                         pszSQL_GetOriginalName(pszOtherTable), pszOtherItem, &clRelation) ||
        clRelation.nGetContrainte() == dwUnrelated)
        return nullptr;
    return CRef<CLink>::Share(__xpclNewLink(&clRelation)).pclDetach();
}

// Both results start at -1 and are filled as far as the steps succeed. Without a connection both
// stay -1; if the driver throws while loading, the number is set and the identifier stays unknown.
void CTableManager::vxSQL_GetNativeDriverVersion(int* pnDriver, uint32_t* pdwIdentifier, Text pszName) {
    *pnDriver = -1;
    *pdwIdentifier = static_cast<uint32_t>(-1);
    const auto pclConnection = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pszName));
    if (!pclConnection) return;
    *pnDriver = CVXManager::nGetNumNativeDll(pclConnection->eGetProvider());
    // A negative number names no driver, so loading is not tried.
    if (*pnDriver < 0) return;
    // A driver that does not load keeps its identifier unknown; the number is still the answer.
    INADriver* piDriver = nullptr;
    try {
        piDriver = gpclVXManager->xpiGetDriver7(*pnDriver);
    } catch (const CXError&) {
        return;
    }
    // Keeps hold of the driver until the method returns. The look-up below goes by the number and
    // does not use the object.
    const CDriverRef clDriver(piDriver);
    CHashNativeDriver::bGetKnownIdentifier(*pnDriver, pdwIdentifier);
}

// Tries three sources and stops at the first that gives a name: the file property of an open
// access, then the changed name, then the table's description. pszResult needs room for 4096
// bytes.
void CTableManager::SQL_GetCurrentPhysicalName(Text pszName, char* pszResult) {
    *pszResult = '\0';
    // A declared access comes before one that the user opened under the same name.
    auto* pclAccess = static_cast<CDataAccess*>(__piSQL_GetDeclared(pszName));
    if (!pclAccess) pclAccess = pclGetUserDataAccessIfOpened(pszName);
    if (pclAccess) {
        CAny clFile;
        CXError clIgnored;
        // Failure here is not reported: an access without the property, or with a null or non-text
        // value, simply leads on to the next source.
        if (pclAccess->vbGetPropFile(-1, &clFile, &clIgnored) && clFile.wGetType() == type::Text && !clFile.bIsNull()) {
            const char* pszFile = nullptr;
            if (!result::bFailed(clFile.nGetPCXSTR(&pszFile)) && pszFile) return CopyText(pszResult, pszFile);
        }
    }
    if (const Text pszChanged = pszSQL_GetPhysicalName(pszName)) return CopyText(pszResult, pszChanged);

    const auto pclDesc = CRef<CTableDesc>::Share(xpclGetTableDesc(pszGetOriginalName(pszName)));
    eDATATYPE eType = pclDesc->eGetType();
    CRef<ConnectionDesc> pclConnection;
    // May change the type for a read access, so it has to run before the choice below. The name
    // then follows the type in effect and not just the one in the description.
    __xModifyTableType(&eType, &pclConnection, pszName, pclDesc.get(), nullptr, eACCESS::Read);
    CopyText(pszResult, eType == eDATATYPE::Native ? pclDesc->pszGetDBTableName() : pclDesc->pszGetPhysicalName());
}

// The connection is found from pszTable, while the new access is named pszName. The manager stays
// locked until the access is made.
CDataAccess* CTableManager::vxpclCreateQueryAccessADO(Text pszName, Text pszTable, int nMode,
                                                      ISQLParserInformation* piParsed,
                                                      const IQueryExecution* piExecution) {
    const CCriticalScope clSection(*this);
    const auto pclConnection = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pszTable));
    return __xpclInitNewQueryNative(pszName, pclConnection.get(), static_cast<uint32_t>(nMode), piParsed, piExecution);
}

// The lock taken here is released again inside __xpclInitNewQueryCS while the server works.
CDataAccess* CTableManager::vxpclCreateQueryAccessCS(Text pszName, int nMode, const CAUStringManip& clText,
                                                     ICommandeSql* piCommand) {
    const CCriticalScope clSection(*this);
    // The connection follows from the files of the statement.
    return __xpclInitNewQueryCS(pszName, nullptr, static_cast<uint32_t>(nMode), clText, piCommand);
}
