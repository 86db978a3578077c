// The queries that the project keeps, by name: their text, their parameters and their preload; and the preload of a
// data file.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "component/InformationDLL.h"
#include "context/Command.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "host/SqlSauve.h"
#include "host/VM.h"
#include "host/VMData.h"
#include "items/ItemData.h"
#include "native/SQLManager.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

// Internal-error sites of the loader and of the query-code service.
constexpr uint32_t ElementNotLoadedSite = 76;
constexpr uint32_t CodeServiceSite = 77;
constexpr uint32_t CodeBuildSite = 78;
constexpr uint32_t ListServiceSite = 81;

/// What the service reads as a text: anything but a string is given as one.
void AsText(CAny* pclValue) {
    // The three string types stay as they are; another type, a number for instance, is cast in
    // place. Callers therefore pass a value of their own.
    const uint16_t wType = pclValue->wGetType();
    if (wType != type::UnicodeString && wType != type::AnsiString && wType != type::WideText)
        pclValue->nCastTo(type::Text);
}

// The error is taken by value: the site's text goes into the copy, and the caller's error, such as
// the const clFirst, keeps its content.
[[noreturn]] void xThrowWithSite(CXError clError, uint32_t nSite) {
    clError.AddDebugMessageNoFormat(CInternalErrorText(family::Context, nSite).pszGet());
    xThrowError(&clError);
}

// The result is never null: a null text gives an allocated empty string, and "abc" takes 4 bytes
// with its terminator. The memory comes from malloc and belongs to the caller.
char* pszHeapCopy(const char* pszText) {
    const size_t nLength = pszText ? std::strlen(pszText) : 0;
    auto* pszCopy = static_cast<char*>(std::malloc(nLength + 1));
    if (!pszCopy) throw CXExceptionMemory();
    if (nLength) std::memcpy(pszCopy, pszText, nLength);
    pszCopy[nLength] = '\0';
    return pszCopy;
}

/// The service of stored queries, which a failure of its own turns into an internal error of that site.
class CCodeService {
public:
    // A missing service throws here, so a CCodeService that has been built holds one and its users
    // need no test.
    explicit CCodeService(uint32_t nSite) : m_piService(service::SqlSauve, &m_clUnavailable) {
        if (!m_piService) xThrowWithSite(m_clUnavailable, nSite);
    }
    ISqlSauve* operator->() const { return m_piService.get(); }

private:
    // Has to stay declared before m_piService. Members are built in the order of declaration, and
    // the service receives this error's address while it is being built.
    CXError m_clUnavailable;
    CSQLService<ISqlSauve> m_piService;
};

}  // namespace

// Fills pclBuffer with the stored query and pszShortName with the name part of pszQuery. The short
// name's array must have ShortNameRoom characters.
void CContext::__xGetQueryBuffer(Text pszQuery, CSimpleBuffer* pclBuffer, char* pszShortName) {
    IVM* piVM = piGetVM();
    IVMData* piVMData = gpclVXManager->piGetVMData();
    if (!piVMData) xThrowError(family::Context, ElementNotLoadedSite, err::SQLQueryUnknown, pszQuery ? pszQuery : "");
    // First by the name that an alias stands for, then by the name as it was given.
    STElementRequest stRequest{.pszName = m_clTableManager.pszGetOriginalName(pszQuery),
                               .dwKind = element::Query,
                               .pclContent = pclBuffer,
                               .nProject = piVM ? piVM->nGetProjectValue() : 0};
    // A null return means that the element was loaded; a pointer is the error.
    if (const CXError* pclFirst = piVMData->pclLoadElement(&stRequest)) {
        // Copied before the second load, because the error belongs to the loader. If both attempts
        // fail, this first error is the one thrown.
        const CXError clFirst(*pclFirst);
        stRequest.pszName = nullptr;
        stRequest.pszPath = pszQuery;
        if (piVMData->pclLoadElement(&stRequest)) xThrowWithSite(clFirst, ElementNotLoadedSite);
    }
    // The collector is optional. It gets the request as the successful load left it, so by name or
    // by path.
    if (ICollecteurTopo* piCollector = CInformationDLL::ms_piCollecteurTopo)
        piCollector->ReportElement(piVM ? piVM->nGetTopologyValue(&stRequest) : 0, topology::Query, &stRequest);

    // Sized for the whole text, since its name part cannot be longer; the cut to ShortNameRoom
    // comes afterwards, in STR_nCopy.
    std::vector<char> aszName(std::strlen(pszQuery ? pszQuery : "") + 1, '\0');
    CDiskFile::SplitPath(pszQuery ? pszQuery : "", nullptr, aszName.data(), nullptr);
    const char* szName = aszName.data();
    STR_nCopy(pszShortName, ShortNameRoom, szName);
}

// Joins the names with line ends: parameters A and B give "A\r\nB", and a query without parameters
// gives an empty string, not null. The caller owns the result.
void CContext::__xGetQueryParamList(char** ppszResult, Text pszShortName, CSimpleBuffer* pclBuffer) {
    *ppszResult = nullptr;
    const CCodeService piService(ListServiceSite);
    piService->Load(pszShortName, pclBuffer);
    std::string sList;
    for (uint32_t i = 0; i < piService->nGetNbParameters(); ++i) {
        if (i > 0) sList += "\r\n";
        // A parameter without a name still has its line, so the position in the list stays the
        // parameter's index.
        if (const char* pszName = piService->pszGetParameterName(i)) sList += pszName;
    }
    *ppszResult = pszHeapCopy(sList.c_str());
}

// Builds the query's text with its values put in. The values come either from the caller or, when
// none are given, from those the program has set for each parameter.
void CContext::_xGetSQLCodeFromRZR(char** ppszResult, Text pszShortName, CSimpleBuffer* pclBuffer, uint32_t nValues,
                                   CAny** ppclValues) {
    *ppszResult = nullptr;
    const CCodeService piService(CodeServiceSite);
    piService->Load(pszShortName, pclBuffer);
    std::vector<CAny> aclValues;
    // The values given are one array, which the first pointer leads to.
    const CAny* aclGiven = ppclValues ? *ppclValues : nullptr;
    // The two sources are not mixed. With 2 values given, 2 are sent and the query's own count is
    // not asked for; with 0 given and a query of 3 parameters, 3 are looked up.
    if (aclGiven && nValues >= 1) {
        aclValues.resize(nValues);
        for (uint32_t i = 0; i < nValues; ++i) {
            // The cast to text is done on this copy, so the caller's array keeps its types.
            aclValues[i].nCopy(&aclGiven[i]);
            AsText(&aclValues[i]);
        }
    } else {
        const uint32_t nCount = piService->nGetNbParameters();
        aclValues.resize(nCount);
        for (uint32_t i = 0; i < nCount; ++i) {
            m_clTableManager.xGetQueryParameterValue(pszShortName, piService->pszGetParameterName(i), &aclValues[i],
                                                     false, false);
            // A parameter that the program left without value is given as none.
            if (aclValues[i].bIsNull())
                aclValues[i].Vide();
            else
                AsText(&aclValues[i]);
        }
    }
    // The service may fail without giving an error. An empty CXError is then thrown in its place,
    // so that the failure still stops the command.
    if (!piService->bBuildSQLCode(&m_clTableManager, static_cast<uint32_t>(aclValues.size()), aclValues.data())) {
        const CXError* pclFailure = piService->pclGetError();
        xThrowWithSite(pclFailure ? *pclFailure : CXError(), CodeBuildSite);
    }
    *ppszResult = pszHeapCopy(piService->pszGetSQLCode());
}

// The caller sets *ppszCode beforehand, as bSQLExecRZR does with null: a query that cannot be
// loaded throws before _xGetSQLCodeFromRZR writes to it.
void CContext::xGetSQLCodeFromRZR(Text pszQuery, char* pszShortName, char** ppszCode, uint32_t nValues,
                                  CAny** ppclValues) {
    CSimpleBuffer clBuffer;
    __xGetQueryBuffer(pszQuery, &clBuffer, pszShortName);
    _xGetSQLCodeFromRZR(ppszCode, pszShortName, &clBuffer, nValues, ppclValues);
}

// The code is taken right after the load, without bBuildSQLCode, so no parameter value is looked
// up or put in.
void CContext::xGetOriginalSQLCodeFromRZR(Text pszQuery, char* pszShortName, char** ppszCode) {
    *ppszCode = nullptr;
    CSimpleBuffer clBuffer;
    __xGetQueryBuffer(pszQuery, &clBuffer, pszShortName);
    const CCodeService piService(CodeServiceSite);
    piService->Load(pszQuery, &clBuffer);
    *ppszCode = pszHeapCopy(piService->pszGetSQLCode());
}

bool CContext::bVListeParamRequete(char** ppszResult, Text pszQuery, uint32_t) {
    return __bRunForText(ppszResult, pszQuery, shape::EmptyOnFailure, [&] {
        CSimpleBuffer clBuffer;
        char szShortName[ShortNameRoom] = {};
        __xGetQueryBuffer(pszQuery, &clBuffer, szShortName);
        __xGetQueryParamList(ppszResult, szShortName, &clBuffer);
    });
}

bool CContext::bSQLExecRZR(int32_t* pnResult, Text pszQuery, uint32_t nValues, CAny** ppclValues) {
    return __bRunCommand(pszQuery, shape::NoDuplicatesWindow, [&] {
        char szShortName[ShortNameRoom] = {};
        char* pszCode = nullptr;
        xGetSQLCodeFromRZR(pszQuery, szShortName, &pszCode, nValues, ppclValues);
        // Takes over the heap copy before the execution, which may throw. pszCode stays valid for
        // the call, as the holder is destroyed after it.
        const CHeapPtr<char> pszHeldCode(pszCode);
        return pclGetSQLManager()->xbSQLExec(pnResult, pszCode, szShortName);
    });
}

bool CContext::bVOptimiseRequete(Text pszQuery, uint32_t nValues, CAny** ppclValues) {
    CSimpleBuffer clBuffer;
    return __bRunCommand(pszQuery, shape::Full, [&] {
        char szShortName[ShortNameRoom] = {};
        __xGetQueryBuffer(pszQuery, &clBuffer, szShortName);
        // The values go on as they came: neither AsText nor the lookup of missing values is
        // applied here.
        m_clTableManager.xPreloadQuery(szShortName, &clBuffer, nValues, ppclValues);
    });
}

bool CContext::bVOptimise(Text pszFile, Text pszItem) {
    // Kept outside the lambda because the access is used again after the command. It stays null if
    // the access could not be had.
    CDataAccess* pclAccess = nullptr;
    const bool bSuccess = __bRunCommand(pszFile, shape::Full, [&](CCommand& clCommand) {
        pclAccess = &clCommand.xclAccess(eOPENTIME::Read);
        const eDATAACCESSTYPE eKind = pclAccess->eGetAccessType();
        const bool bNoItem = !pszItem || !*pszItem;
        // Only a Table access is preloaded here. For a ServerTable the item's name is checked and
        // nothing is loaded, and other kinds pass through without either.
        if (eKind == eDATAACCESSTYPE::Table && pclAccess->pclGetTable()) {
            const char* pszLoaded =
                bNoItem ? pclAccess->xpclGetItemData(static_cast<const char*>(nullptr))->pszGetName() : pszItem;
            // An item given as "*" reaches vPreLoad as it is, whereas the server branch skips its
            // check for it.
            pclAccess->pclGetTable()->vPreLoad(static_cast<CTableAccess*>(pclAccess), pszLoaded);
        } else if (eKind == eDATAACCESSTYPE::ServerTable && !(pszItem && std::strcmp(pszItem, "*") == 0)) {
            const char* pszChecked =
                bNoItem ? pclAccess->xpclGetItemData(static_cast<const char*>(nullptr))->pszGetName() : pszItem;
            const CTableDesc* pclDesc = pclAccess->pclGetTableDesc();
            if (!pclDesc || !pclDesc->pclGetItem(pszChecked))
                xThrowError(family::Context, 87, err::ItemUnknown, pszChecked, pclAccess->pszGetName());
        }
    });
    // The access becomes the last used one only after a command that succeeded. The critical scope
    // covers both the look at the description and the change.
    if (bSuccess && pclAccess) {
        const CCriticalScope clSection(m_clTableManager);
        const CTableDesc* pclDesc = pclAccess->pclGetTableDesc();
        // A transaction file is left out; an access without a description is recorded.
        if (!pclDesc || !pclDesc->bGetTransactionFile()) m_clTableManager.SetLastUsedDataAccess(pclAccess);
    }
    return bSuccess;
}
