// The SQL functions of the language, which work on the named queries and connections of the SQL manager.
#include "context/Command.h"
#include "context/Context.h"
#include "native/SQLManager.h"
#include "native/SQLRequete.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// Site number carried by the error that nxTransactionOperation raises for a refused operation
// code.
constexpr uint32_t TransactionSite = 48;

/// Refuses an operation of SQLTransaction other than begin, commit and roll back.
int32_t nxTransactionOperation(int32_t nOperation) {
    // The accepted codes are 1, 2 and 3; 0, 4 or a negative value throws. Both callers call this
    // inside their command's lambda, while building the arguments, so a bad code stops the work
    // before either manager is asked to do anything.
    if (nOperation < 1 || nOperation > 3) xThrowError(family::Options, TransactionSite, err::InvalidOption);
    // The checked value comes back unchanged, which lets the check sit directly in an argument
    // list.
    return nOperation;
}

}  // namespace

bool CContext::bSQLConnecte(int32_t* pnResult, Text pszSource, Text pszUser, Text pszPassword, Text pszDatabase,
                            Text pszType, Text pszProvider) {
    // The null stands for the extended information that this form does not take, so both forms
    // share one path to the SQL manager.
    return bSQLConnecteEx(pnResult, pszSource, pszUser, pszPassword, pszDatabase, pszType, pszProvider, nullptr);
}

bool CContext::bSQLConnecteEx(int32_t* pnResult, Text pszSource, Text pszUser, Text pszPassword, Text pszDatabase,
                              Text pszType, Text pszProvider, Text pszExtended) {
    *pnResult = 0;
    // The result is already 0 at this point, so a failure before the manager writes its answer
    // cannot leave an old value in it. The lambda captures by reference and uses the caller's own
    // pointers.
    return __bRunCommand([&] {
        return pclGetSQLManager()->bSQLConnecte(pnResult, pszSource, pszUser, pszPassword, pszDatabase, pszType,
                                                pszProvider, pszExtended);
    });
}

bool CContext::bSQLDeconnecte(int32_t* pnResult) {
    // The null and the false are fixed here: a program calling this function has no way to choose
    // them.
    return __bRunCommand([&] { return pclGetSQLManager()->bSQLDeconnecte(pnResult, nullptr, false); });
}

bool CContext::bSQLChangeConnexion(int32_t* pnResult, int32_t nConnection) {
    return __bRunCommand([&] { return pclGetSQLManager()->bSQLChangeConnexion(pnResult, nConnection); });
}

bool CContext::bSQLAssocie(Text pszQuery, uint32_t nVariables, IKLVariable** apiVariables) {
    // The lambda returns nothing, so __bRunCommand sees only whether the call threw. The variables
    // go through as the caller's array with its count.
    return __bRunCommand([&] { pclGetSQLManager()->bSQLAssocie(pszQuery, nVariables, apiVariables); });
}

bool CContext::bSQLBloque(int32_t* pnResult, Text pszQueryOrTable, Text pszKind) {
    // The command needs a text for its name, so null becomes "" there. The manager still receives
    // the original pointer and can tell null from empty.
    return __bRunCommand(pszQueryOrTable ? pszQueryOrTable : "", shape::Full,
                         [&] { return pclGetSQLManager()->bSQLBloque(pnResult, pszQueryOrTable, pszKind); });
}

bool CContext::bSQLAvance(int32_t* pnResult, Text pszQuery) {
    // The query name is passed twice: once to identify the command to __bRunCommand, once for the
    // manager to find the query.
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->bSQLAvance(pnResult, pszQuery); });
}

bool CContext::bSQLDernier(Text pszQuery) {
    // There is no result parameter, so the manager's answer leaves only as the return value of the
    // lambda.
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->xbSQLDernier(pszQuery); });
}

bool CContext::bSQLCol(char** ppszResult, Text pszQuery, int32_t nColumn) {
    // Functions that give a text run through __bRunForText, which receives the same result pointer
    // as the manager.
    return __bRunForText(ppszResult, pszQuery, shape::Full,
                         [&] { return pclGetSQLManager()->xbSQLCol(ppszResult, pszQuery, nColumn); });
}

bool CContext::bSQLExec(int32_t* pnResult, Text pszSql, Text pszQuery) {
    // The only function here that runs with shape::NoDuplicatesWindow. The command is named after
    // the query, while the SQL text goes to the manager alone.
    return __bRunCommand(pszQuery, shape::NoDuplicatesWindow,
                         [&] { return pclGetSQLManager()->xbSQLExec(pnResult, pszSql, pszQuery); });
}

bool CContext::bSQLFerme(int32_t* pnResult, Text pszQuery) {
    // Runs without naming the query to the command, unlike the functions that move through its
    // rows.
    return __bRunCommand([&] { return pclGetSQLManager()->bSQLFerme(pnResult, pszQuery); });
}

bool CContext::bSQLFormatColonne(char** ppszResult) {
    // No query is involved, so the command gets an empty name.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { return pclGetSQLManager()->bSQLFormatColonne(ppszResult); });
}

bool CContext::bSQLFormatColonneEx(char** ppszResult, Text pszConnection, uint32_t dwOptions) {
    // This form goes to the table manager, not to the SQL manager as the plain one does, because
    // it names a connection and takes options.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xSQLFormatColonne(ppszResult, pszConnection, dwOptions); });
}

bool CContext::bSQLInfoGene(Text pszQuery) {
    // As in bSQLBloque, only the command sees "" for a null name.
    return __bRunCommand(pszQuery ? pszQuery : "", shape::Full,
                         [&] { return pclGetSQLManager()->xbSQLInfoGene(pszQuery); });
}

bool CContext::bSQLListeTables(char** ppszResult, bool bDetailed, bool bWithoutSystem) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { return pclGetSQLManager()->xbSQLListeTables(ppszResult, bDetailed, bWithoutSystem); });
}

bool CContext::bSQLListeSource(char** ppszResult, Text pszFirst, Text pszSecond) {
    // The list comes back only through ppszResult, since the lambda gives no value to
    // __bRunForText.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { pclGetSQLManager()->bSQLListeSource(ppszResult, pszFirst, pszSecond); });
}

bool CContext::bSQLLitCol(char** ppszResult, Text pszQuery, int32_t nColumn) {
    return __bRunForText(ppszResult, pszQuery, shape::Full,
                         [&] { return pclGetSQLManager()->bSQLLitCol(ppszResult, pszQuery, nColumn); });
}

bool CContext::bSQLLitMemo(CKLMemoImage** ppclMemo, Text pszQuery, int32_t nColumn) {
    // The result is a memo image and not a text, so this uses __bRunCommand where bSQLLitMemoText
    // uses __bRunForText.
    return __bRunCommand(pszQuery, shape::Full,
                         [&] { return pclGetSQLManager()->bSQLLitMemo(ppclMemo, pszQuery, nColumn); });
}

bool CContext::bSQLLitMemoText(char** ppszResult, Text pszQuery, int32_t nColumn) {
    return __bRunForText(ppszResult, pszQuery, shape::Full,
                         [&] { return pclGetSQLManager()->bSQLLitMemoText(ppszResult, pszQuery, nColumn); });
}

bool CContext::bSQLModifie(int32_t* pnResult, Text pszQuery, int32_t nRow, Text pszValue) {
    // The manager reports through pnResult, and the lambda itself returns nothing.
    return __bRunCommand(pszQuery, shape::Full,
                         [&] { pclGetSQLManager()->bSQLModifie(pnResult, pszQuery, nRow, pszValue); });
}

bool CContext::bSQLPositionne(Text pszQuery, int32_t nRow) {
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->xbSQLPositionne(pszQuery, nRow); });
}

bool CContext::bSQLPrecedent(Text pszQuery) {
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->xbSQLPrecedent(pszQuery); });
}

bool CContext::bSQLPremier(Text pszQuery, int32_t nRow) {
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->xbSQLPremier(pszQuery, nRow); });
}

bool CContext::bSQLReqExiste(int32_t* pnResult, Text pszQuery) {
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->bSQLReqExiste(pnResult, pszQuery); });
}

bool CContext::bSQLSuivant(Text pszQuery) {
    return __bRunCommand(pszQuery, shape::Full, [&] { return pclGetSQLManager()->xbSQLSuivant(pszQuery); });
}

bool CContext::bSQLColonne(char** ppszResult, int32_t nConnection, Text pszTable, bool bDetailed) {
    // Calls the overload of the manager that takes a connection number and a table; bSQLColonneReq
    // calls the one that takes a query name.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { return pclGetSQLManager()->bSQLColonne(ppszResult, nConnection, pszTable, bDetailed); });
}

bool CContext::bSQLColonneReq(char** ppszResult, Text pszQuery, bool bDetailed) {
    // The query name reaches only the manager; the command itself runs under an empty name.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { return pclGetSQLManager()->bSQLColonne(ppszResult, pszQuery, bDetailed); });
}

bool CContext::bSQLTransaction(int32_t* pnResult, int32_t nOperation, Text pszConnection) {
    *pnResult = 0;
    // A null or empty connection name means the SQL manager's own handling, which receives
    // pnResult and fills it itself.
    if (!pszConnection || !*pszConnection)
        return __bRunCommand(
            [&] { return pclGetSQLManager()->bSQLTransaction(pnResult, nxTransactionOperation(nOperation)); });
    // With a named connection the table manager does the work and gives no result, so 1 is written
    // here once it has returned. If it throws, or if the operation is 4 for example, the
    // assignment is skipped and the result stays 0.
    return __bRunCommand([&] {
        m_clTableManager.xSQLTransaction(nxTransactionOperation(nOperation), pszConnection);
        *pnResult = 1;
    });
}

bool CContext::bInitSQLTable(Text pszQuery) {
    // Three steps in a fixed order: find a valid query, ask whether a table may browse it, then
    // mark it as used by a table. A refusal at either of the first two throws, so a refused query
    // is never marked here.
    return __bRunCommand(pszQuery, shape::Quiet, [&] {
        CSQLManager* pclManager = pclGetSQLManager();
        CSQLRequete* pclQuery = pclManager->pclGetValideRequeteByName(pszQuery);
        if (!pclQuery) {
            // A table control over a query that was never run is refused with a non-fatal error.
            CXError clError = clMakeError(family::SQLManager, 2, err::SQLQueryUnknown, pszQuery ? pszQuery : "");
            // The level has to be set before the throw, which is why this error is built by hand
            // and not raised by xThrowError as the next one is.
            clError.SetErrorLevel(eERRORLEVEL::NonFatal);
            throw clError;
        }
        // This refusal keeps the level that xThrowError gives it; only the unknown query above is
        // lowered to non-fatal.
        if (!pclManager->bAutoriseTable(pszQuery))
            xThrowError(family::SQLManager, 4, err::SQLQueryAlreadyBrowsed, pszQuery ? pszQuery : "");
        pclQuery->SetUsedAsTable();
    });
}

bool CContext::bSQLLitColForSQLTableODBC(CAny* pclResult, Text pszQuery) {
    // Runs with shape::Quiet, like bInitSQLTable, and gives the column as a CAny and not as a
    // text.
    return __bRunCommand(pszQuery, shape::Quiet,
                         [&] { return pclGetSQLManager()->bSQLLitColForSQLTable(pclResult, pszQuery); });
}
