// What the SQL library and the SQL functions ask of the context of the running thread, outside any command.
#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/CriticalSection.h"
#include "context/Command.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "native/SQLManager.h"
#include "tablemanager/TableManager.h"

namespace {

// Takes an external reference before handing the description out, so the receiver holds one of its
// own and has to give it back. Null passes through untouched.
IVXDataSourceDescription* piLend(CTableDesc* pclDesc) {
    if (!pclDesc) return nullptr;
    pclDesc->ExternalAddRef();
    return pclDesc;
}

// The reference is counted on the CItemData, although the pointer handed out is the interface that
// the item gives for itself.
IVXItemData* piLend(CItemData* pclItem) {
    if (!pclItem) return nullptr;
    pclItem->ExternalAddRef();
    return pclItem->piGetVXItemData();
}

}  // namespace

// These three record no error: a failure is only false, with the answer left at 0 or null.

bool CContext::bSortableItem(Text pszFile, Text pszItem, int32_t* pbResult) {
    *pbResult = 0;
    // The exceptions are caught here and not by __bRunCommand, which is how these functions avoid
    // recording an error.
    try {
        // The scope belongs to the try block, so the section is already released when the handler
        // runs.
        const CCriticalScope clCommand(*this);
        CDataAccess* pclAccess = xpclGetUserDataAccess(pszFile, eOPENTIME::Never);
        // Any column of a query can be sorted: its result set is built for that.
        *pbResult = pclAccess->vbQuery() || pclAccess->xpclGetItemData(pszItem)->bKey_();
        return true;
    } catch (...) {
        *pbResult = 0;
        return false;
    }
}

bool CContext::bFilteredItem(Text pszFile, char** ppszResult) {
    *ppszResult = nullptr;
    // A file that is not open is no failure: the function returns true and the text stays null.
    try {
        const CCriticalScope clCommand(*this);
        if (CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile))
            *ppszResult = pclAccess->vxpszFilteredItem();
        return true;
    } catch (...) {
        // Frees a text that may already have been stored before the exception.
        __FreeText(ppszResult);
        return false;
    }
}

bool CContext::bNewFilterOnTable(Text pszFile, int32_t* pbResult, bool bClear) {
    *pbResult = 0;
    try {
        const CCriticalScope clCommand(*this);
        // As above, a file that is not open gives true with the answer 0.
        if (CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile))
            *pbResult = pclAccess->bNewFilterOnTable(bClear);
        return true;
    } catch (...) {
        *pbResult = 0;
        return false;
    }
}

CContext::Text CContext::pszGetNameOfLastParsedItem(Text pszFile) {
    Text pszItem = nullptr;
    // The return value is ignored: if the access cannot be had, the lambda does not assign pszItem
    // and the caller gets null.
    __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full,
                   [&](CDataAccess& clAccess) { pszItem = clAccess.vpszGetNameOfLastParsedItem(); });
    return pszItem;
}

IVXDataSourceDescription* CContext::piExternalGetSQLDataSourceDescription(Text pszQuery) {
    IVXDataSourceDescription* piResult = nullptr;
    // Null covers both a failed command and a query without a data access. Otherwise piLend has
    // counted a reference for the caller, even though the command itself is over.
    __bRunCommand(pszQuery, shape::Quiet, [&] {
        if (CDataAccess* pclAccess = pclGetSQLManager()->pclGetDataAccessFromRequete(pszQuery, true))
            piResult = piLend(pclAccess->pclGetTableDesc());
    });
    return piResult;
}

IVXItemData* CContext::piExternalGetSQLItemData(Text pszQuery, Text pszItem) {
    IVXItemData* piResult = nullptr;
    // Same path as for the description, but the item is looked up by name inside the command, so a
    // failure of that lookup also ends as null.
    __bRunCommand(pszQuery, shape::Quiet, [&] {
        if (CDataAccess* pclAccess = pclGetSQLManager()->pclGetDataAccessFromRequete(pszQuery, true))
            piResult = piLend(pclAccess->xpiExternalGetItemData(pszItem));
    });
    return piResult;
}

bool CContext::bSQLEnDehors() {
    // Reads the context's own variable directly, without starting a command.
    return m_stVariableSQL55.EnDehors != 0;
}

CContext::Text CContext::pszGetTriggerFileName() {
    Text pszName = nullptr;
    __bRunCommand([&] {
        // The table manager's section is held while the trigger's data access is fetched and its
        // name read, so the two belong together.
        const CCriticalScope clSection(m_clTableManager);
        if (const CDataAccess* pclAccess = m_clTableManager.pclGetTriggerDataAccess())
            pszName = pclAccess->pszGetName();
    });
    // Null when no trigger data access is set.
    return pszName;
}
