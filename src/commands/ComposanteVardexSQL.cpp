// The SQL functions of the language.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

namespace {

// Takes the place of the row when the caller of bSQLPremier names none. Being negative, it cannot
// be confused with a row number counted from 0 or 1.
constexpr int32_t nAllRows = -1;

}  // namespace

// Binds the variables that follow the query name in the language call. Nothing is returned, so a
// failure is not visible in a result.
void CComposanteVardex::bSQLAssocie(Text pszQuery) {
    // Comes before the variables are read, so that without a context there is nothing to release.
    if (!__pclGetContext()) return;
    // Position 2 is the first argument after pszQuery. An empty optional means that reading
    // failed, and the call is then skipped.
    std::optional<std::vector<IKLVariable*>> apiVariables = __ReadVariables(2, false);
    // Ownership depends on the outcome: after success the variables stay with the context, which
    // goes on using them, and only a refused call has them released here. Releasing them in both
    // cases would leave the context with dead pointers.
    if (apiVariables && !__bCall(&CContext::bSQLAssocie, pszQuery, apiVariables->size(), apiVariables->data()))
        __ReleaseVariables(*apiVariables);
}

// The 0 is the fallback for a call that yields no value, so callers cannot tell a failure from a
// genuine 0 by the result alone. The other integer functions here share this.
int32_t CComposanteVardex::bSQLAvance(Text pszQuery) {
    return __CallForValue(0, &CContext::bSQLAvance, pszQuery);
}

int32_t CComposanteVardex::bSQLBloque(Text pszQueryOrTable, Text pszCondition) {
    return __CallForValue(0, &CContext::bSQLBloque, pszQueryOrTable, pszCondition);
}

int32_t CComposanteVardex::bSQLChangeConnexion(int32_t nConnection) {
    return __CallForValue(0, &CContext::bSQLChangeConnexion, nConnection);
}

int32_t CComposanteVardex::bSQLDeconnecte() {
    return __CallForValue(0, &CContext::bSQLDeconnecte);
}

int32_t CComposanteVardex::bSQLExec(Text pszSql, Text pszQuery) {
    return __CallForValue(0, &CContext::bSQLExec, pszSql, pszQuery);
}

int32_t CComposanteVardex::bSQLFerme(Text pszQuery) {
    return __CallForValue(0, &CContext::bSQLFerme, pszQuery);
}

int32_t CComposanteVardex::bSQLModifie(Text pszQuery, int32_t nColumn, Text pszValue) {
    return __CallForValue(0, &CContext::bSQLModifie, pszQuery, nColumn, pszValue);
}

int32_t CComposanteVardex::bSQLReqExiste(Text pszQuery) {
    return __CallForValue(0, &CContext::bSQLReqExiste, pszQuery);
}

int32_t CComposanteVardex::bSQLTransaction(int32_t nOperation, Text pszConnection) {
    return __CallForValue(0, &CContext::bSQLTransaction, nOperation, pszConnection);
}

// Text results go through __sCallForText, which takes no fallback argument.
CKLDSTR CComposanteVardex::bSQLCol(Text pszQuery, int32_t nColumn) {
    return __sCallForText(&CContext::bSQLCol, pszQuery, nColumn);
}

CKLDSTR CComposanteVardex::bSQLListeTables(int32_t bFirstFlag, int32_t bSecondFlag) {
    return __sCallForText(&CContext::bSQLListeTables, bFirstFlag, bSecondFlag);
}

CKLDSTR CComposanteVardex::bSQLLitCol(Text pszQuery, int32_t nColumn) {
    return __sCallForText(&CContext::bSQLLitCol, pszQuery, nColumn);
}

int32_t CComposanteVardex::bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, Text pszDatabase, Text pszType,
                                        Text pszProvider) {
    return __CallForValue(0, &CContext::bSQLConnecte, pszSource, pszUser, pszPassword, pszDatabase, pszType,
                          pszProvider);
}

// The extended information needs a context method of its own, so a change to the connection
// arguments has to be made in both forms.
int32_t CComposanteVardex::bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, Text pszDatabase, Text pszType,
                                        Text pszProvider, Text pszExtendedInfo) {
    return __CallForValue(0, &CContext::bSQLConnecteEx, pszSource, pszUser, pszPassword, pszDatabase, pszType,
                          pszProvider, pszExtendedInfo);
}

// Accepts a number in the database position, as when a program writes a plain 0 there. The
// parameter is unnamed because its value is dropped: 0 and 5 connect alike. The nullptr passed on
// cannot convert to int32_t, so it selects the Text overload and does not recurse.
int32_t CComposanteVardex::bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, int32_t, Text pszType,
                                        Text pszProvider) {
    return bSQLConnecte(pszSource, pszUser, pszPassword, nullptr, pszType, pszProvider);
}

int32_t CComposanteVardex::bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, int32_t, Text pszType,
                                        Text pszProvider, Text pszExtendedInfo) {
    return bSQLConnecte(pszSource, pszUser, pszPassword, nullptr, pszType, pszProvider, pszExtendedInfo);
}

// The outcome of __bCall is dropped, as in the other moves that return nothing.
void CComposanteVardex::bSQLDernier(Text pszQuery) {
    __bCall(&CContext::bSQLDernier, pszQuery);
}

void CComposanteVardex::bSQLInfoGene(Text pszQuery) {
    __bCall(&CContext::bSQLInfoGene, pszQuery);
}

void CComposanteVardex::bSQLPositionne(Text pszQuery, int32_t nRow) {
    __bCall(&CContext::bSQLPositionne, pszQuery, nRow);
}

void CComposanteVardex::bSQLPrecedent(Text pszQuery) {
    __bCall(&CContext::bSQLPrecedent, pszQuery);
}

void CComposanteVardex::bSQLSuivant(Text pszQuery) {
    __bCall(&CContext::bSQLSuivant, pszQuery);
}

int32_t CComposanteVardex::bSQLExecRZR(Text pszQuery) {
    // Starts at 0 so that a call which never reaches the context still returns a defined value.
    // The outcome of the run is not examined: whatever the context stored is returned.
    int32_t nResult = 0;
    // The values start at position 2, right after the query name.
    __bRunWithArguments(2, [&](CContext& clContext, uint32_t nValues, CAny** ppclValues) {
        return clContext.bSQLExecRZR(&nResult, pszQuery, nValues, ppclValues);
    });
    return nResult;
}

CKLDSTR CComposanteVardex::bSQLFormatColonne() {
    return __sCallForText(&CContext::bSQLFormatColonne);
}

CKLDSTR CComposanteVardex::bSQLFormatColonne(Text pszConnection, int32_t nOptions) {
    return __sCallForText(&CContext::bSQLFormatColonneEx, pszConnection, nOptions);
}

// Gives a null pointer when no memo is obtained, so test the result before using it.
CKLMemoImage* CComposanteVardex::bSQLLitMemo(Text pszQuery, int32_t nColumn) {
    return __CallForValue(nullptr, &CContext::bSQLLitMemo, pszQuery, nColumn);
}

CKLDSTR CComposanteVardex::bSQLLitMemoTexte(Text pszQuery, int32_t nColumn) {
    return __sCallForText(&CContext::bSQLLitMemoText, pszQuery, nColumn);
}

// The row comes first in the overload called here; the integer in front tells the two forms apart.
void CComposanteVardex::bSQLPremier(Text pszQuery) {
    bSQLPremier(nAllRows, pszQuery);
}

// The order turns round here: the language gives row then query, the context expects query then
// row.
void CComposanteVardex::bSQLPremier(int32_t nRow, Text pszQuery) {
    __bCall(&CContext::bSQLPremier, pszQuery, nRow);
}

CKLDSTR CComposanteVardex::SQLListeSource(Text pszType, Text pszProvider) {
    return __sCallForText(&CContext::bSQLListeSource, pszType, pszProvider);
}

CKLDSTR CComposanteVardex::SQLColonne(int32_t nConnection, Text pszTable, int32_t bDetailed) {
    return __sCallForText(&CContext::bSQLColonne, nConnection, pszTable, bDetailed);
}

// The type of the first argument decides the meaning: a number is a connection and needs a table
// name after it, while a text names a query and goes to another context method.
CKLDSTR CComposanteVardex::SQLColonne(Text pszQuery, int32_t bDetailed) {
    return __sCallForText(&CContext::bSQLColonneReq, pszQuery, bDetailed);
}
