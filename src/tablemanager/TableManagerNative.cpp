// What the table manager asks of a native driver on a connection: locks, transactions and automatic filters.
#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "host/RequeteManager.h"
#include "native/NAVXConnection.h"
#include "native/NativeCall.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

/// The option under which a statement goes to the driver as it was written.
constexpr uint32_t WithoutCorrection = 0x4;

enum : int32_t { Begin = 1, Commit = 2, RollBack = 3 };

// False for an empty name and for the name that stands for all tables. xVFiltreAuto relies on this
// to know whether there is a description to look up.
bool bNamesOneTable(const char* pszName) {
    return !bIsEmptyName(pszName) && !bIsAllName(pszName);
}

}  // namespace

void CTableManager::xSQLBloqueTable(ConnectionDesc* pclConnection, Text pszTable) {
    const CNativeCall clDriver(pclConnection, __nGetContextID());
    clDriver.xCheck(clDriver->bLockTable(pclConnection, pszTable));
}

// Works in two phases: the SQL library parses the statement under its own lock, then the driver
// gets the parsed form and locks the rows.
void CTableManager::xSQLBloqueRequete(ConnectionDesc* pclConnection, uint32_t dwOptions, const CAUStringManip& clText,
                                      Text pszName) {
    CXError clUnavailable;
    const CSQLService<IRequeteManager> piService(service::RequeteManager, &clUnavailable);
    if (!piService) {
        clUnavailable.AddDebugMessageNoFormat(CInternalErrorText(family::TableManager, 74).pszGet());
        xThrowError(&clUnavailable);
    }

    CRef<ISQLParserInformation> piStatement;
    {
        // The order of these two matters. The manager's section is left before the SQL lock is
        // taken, and at the end of the block the SQL lock goes first, so this thread does not wait
        // for the section while it holds the SQL lock.
        const CCriticalRelease clParsing(*this);
        const CCriticalScope clSQLLock(m_clSQLLock);
        // The error object belongs to the manager and is reused by each parse, so it is cleared
        // under the lock: an error left from before would otherwise pass for a failure of this
        // one.
        m_clError.RAZ();
        // The parser gets no manager when bit 0x4 is set: options 0x5 give a null pointer, options
        // 0x1 give this manager.
        piStatement = CRef<ISQLParserInformation>::Share(
            piService->piParseForDriver(&m_clError, pszName, dwOptions & WithoutCorrection ? nullptr : this, clText));
        // Throws a copy, made while the SQL lock is still held, because another thread may clear
        // m_clError as soon as the lock is free.
        if (!piStatement && m_clError.bIsError()) throw CXError(m_clError, true);
    }
    // Success would let the program believe that its rows are locked.
    if (!piStatement) xThrowError(family::TableManager, 75, err::SQLLibraryFailed);

    const CNativeCall clDriver(pclConnection, __nGetContextID());
    clDriver.xCheck(clDriver->bLockRows(pclConnection, piStatement.get()));
}

void CTableManager::xSQLTransaction(int32_t nOperation, Text pszConnection) {
    // The temporary reference lasts until the end of the statement, so the description outlives
    // the whole call.
    xSQLTransaction(nOperation, CRef<ConnectionDesc>::Share(xpclGetNewConnexionDescription(pszConnection, true)).get());
}

void CTableManager::xSQLTransaction(int32_t nOperation, ConnectionDesc* pclConnection) {
    CNAVXConnection* pclOpened = xpclGetConnection(pclConnection, false, true);
    if (nOperation == Begin) pclOpened->xTransactionBegin(nullptr);
    if (nOperation == Commit) pclOpened->xTransactionCommit(nullptr);
    if (nOperation == RollBack) pclOpened->xTransactionRollBack(nullptr);
}

// Gives a connection that is already open, or throws; the result is not null.
CRef<CNAVXConnectionDescription> CTableManager::__xpclOpenTableConnection(Text pszTable, CTableDesc* pclDesc) {
    eDATATYPE eType = pclDesc->eGetType();
    CRef<ConnectionDesc> pclConnection;
    __xModifyTableType(&eType, &pclConnection, pszTable, pclDesc, nullptr, eACCESS::None);
    if (!pclConnection) xThrowError(family::TableManager, 40, err::AccessKindUnavailable);
    xOpenConnection(pclConnection.get(), true);
    return pclConnection;
}

void CTableManager::xVFiltreAuto(bool bOn, Text pszTable1, Text pszTable2) {
    if (!pszTable1) pszTable1 = "";
    if (!pszTable2) pszTable2 = "";
    // The first name wins if it names one table, otherwise the second is taken: "" and "ORDERS"
    // give "ORDERS". If neither names a table, no description is found and the test below throws.
    const Text pszNamed = bNamesOneTable(pszTable1) ? pszTable1 : pszTable2;
    const auto pclDescribed =
        CRef<ConnectionDesc>::Adopt(bNamesOneTable(pszNamed) ? xpclGetNAVXConnectionDescription(pszNamed) : nullptr);
    if (!pclDescribed || pclDescribed->eGetProvider() != ePROVIDER::XML)
        xThrowError(family::TableManager, 41, err::AutoFilterNeedsXml, pszNamed);

    // An empty name or the name for all tables gives a null description, which is passed on to the
    // driver as such.
    const auto xpclDescOf = [&](Text pszTable) {
        return CRef<CTableDesc>::Share(bNamesOneTable(pszTable) ? xpclGetTableDesc(pszGetOriginalName(pszTable))
                                                                : nullptr);
    };
    const CRef<CTableDesc> pclDesc1 = xpclDescOf(pszTable1);
    const CRef<CTableDesc> pclDesc2 = xpclDescOf(pszTable2);
    const CRef<ConnectionDesc> pclConnection =
        __xpclOpenTableConnection(pszNamed, pclDesc2 ? pclDesc2.get() : pclDesc1.get());

    const CNativeCall clDriver(pclConnection.get(), __nGetContextID());
    // A driver older than this version is not called, and the method then returns without an
    // error.
    if (clDriver->nGetVersion() >= driverversion::AutoFilter)
        clDriver.xCheck(clDriver->bSetAutoFilter(clDriver.piGetContext(), pclConnection.get(), bOn, pszTable1,
                                                 pclDesc1.get(), pszTable2, pclDesc2.get()));
}
