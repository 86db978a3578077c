// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "context/Context.h"

bool CContext::bSQLTransaction(int32_t*, int32_t, IVXContext::Text) {
    xThrowPending("CContext::bSQLTransaction");
}

bool CContext::bSQLFormatColonneEx(char**, IVXContext::Text, uint32_t) {
    xThrowPending("CContext::bSQLFormatColonneEx");
}

bool CContext::bSQLConnecte(int32_t*, IVXContext::Text, IVXContext::Text, IVXContext::Text, IVXContext::Text,
                            IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bSQLConnecte");
}

bool CContext::bSQLDeconnecte(int32_t*) {
    xThrowPending("CContext::bSQLDeconnecte");
}

bool CContext::bSQLChangeConnexion(int32_t*, int32_t) {
    xThrowPending("CContext::bSQLChangeConnexion");
}

bool CContext::bSQLAssocie(IVXContext::Text, uint32_t, IKLVariable**) {
    xThrowPending("CContext::bSQLAssocie");
}

bool CContext::bSQLBloque(int32_t*, IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bSQLBloque");
}

bool CContext::bSQLAvance(int32_t*, IVXContext::Text) {
    xThrowPending("CContext::bSQLAvance");
}

bool CContext::bSQLDernier(IVXContext::Text) {
    xThrowPending("CContext::bSQLDernier");
}

bool CContext::bSQLCol(char**, IVXContext::Text, int32_t) {
    xThrowPending("CContext::bSQLCol");
}

bool CContext::bSQLExec(int32_t*, IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bSQLExec");
}

bool CContext::bSQLFerme(int32_t*, IVXContext::Text) {
    xThrowPending("CContext::bSQLFerme");
}

bool CContext::bSQLFormatColonne(char**) {
    xThrowPending("CContext::bSQLFormatColonne");
}

bool CContext::bSQLInfoGene(IVXContext::Text) {
    xThrowPending("CContext::bSQLInfoGene");
}

bool CContext::bSQLListeTables(char**, bool, bool) {
    xThrowPending("CContext::bSQLListeTables");
}

bool CContext::bSQLLitCol(char**, IVXContext::Text, int32_t) {
    xThrowPending("CContext::bSQLLitCol");
}

bool CContext::bSQLLitMemo(CKLMemoImage**, IVXContext::Text, int32_t) {
    xThrowPending("CContext::bSQLLitMemo");
}

bool CContext::bSQLModifie(int32_t*, IVXContext::Text, int32_t, IVXContext::Text) {
    xThrowPending("CContext::bSQLModifie");
}

bool CContext::bSQLPositionne(IVXContext::Text, int32_t) {
    xThrowPending("CContext::bSQLPositionne");
}

bool CContext::bSQLPrecedent(IVXContext::Text) {
    xThrowPending("CContext::bSQLPrecedent");
}

bool CContext::bSQLPremier(IVXContext::Text, int32_t) {
    xThrowPending("CContext::bSQLPremier");
}

bool CContext::bSQLReqExiste(int32_t*, IVXContext::Text) {
    xThrowPending("CContext::bSQLReqExiste");
}

bool CContext::bSQLSuivant(IVXContext::Text) {
    xThrowPending("CContext::bSQLSuivant");
}

bool CContext::bInitSQLTable(IVXContext::Text) {
    xThrowPending("CContext::bInitSQLTable");
}

bool CContext::bSQLListeSource(char**, IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bSQLListeSource");
}

bool CContext::bSQLColonne(char**, int32_t, IVXContext::Text, bool) {
    xThrowPending("CContext::bSQLColonne");
}

bool CContext::bSQLLitColForSQLTableODBC(CAny*, IVXContext::Text) {
    xThrowPending("CContext::bSQLLitColForSQLTableODBC");
}

bool CContext::bSQLConnecteEx(int32_t*, IVXContext::Text, IVXContext::Text, IVXContext::Text, IVXContext::Text,
                              IVXContext::Text, IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bSQLConnecteEx");
}

bool CContext::bSQLExecRZR(int32_t*, IVXContext::Text, uint32_t, CAny**) {
    xThrowPending("CContext::bSQLExecRZR");
}

bool CContext::bSQLColonneReq(char**, IVXContext::Text, bool) {
    xThrowPending("CContext::bSQLColonneReq");
}

bool CContext::bSQLLitMemoText(char**, IVXContext::Text, int32_t) {
    xThrowPending("CContext::bSQLLitMemoText");
}

bool CContext::bGetFICFirstCS(void**, IVXContext::Text, IVXContext::Text, IVXContext::Text, IVXContext::Text,
                              IVXContext::Text, bool, char*, uint32_t, char*, uint32_t, char*, uint32_t, uint32_t*,
                              CXError*) {
    xThrowPending("CContext::bGetFICFirstCS");
}

bool CContext::bGetFICNextCS(void**, char*, uint32_t, char*, uint32_t, char*, uint32_t, uint32_t*, CXError*) {
    xThrowPending("CContext::bGetFICNextCS");
}

bool CContext::bGetFICCloseCS(void**) {
    xThrowPending("CContext::bGetFICCloseCS");
}

bool CContext::bUpdateElement(IVXContext::Text, IVXContext::Text, IVXContext::Text, uint32_t, uint64_t,
                              IVXContext::Text, uint32_t) {
    xThrowPending("CContext::bUpdateElement");
}

bool CContext::bVUpdateElement(IVXContext::Text, IVXContext::Text, uint32_t, uint32_t) {
    xThrowPending("CContext::bVUpdateElement");
}

bool CContext::bVCheckElement(IVXContext::Text, IVXContext::Text, IVXContext::Text, uint32_t, uint32_t*) {
    xThrowPending("CContext::bVCheckElement");
}

bool CContext::bVSupprimeElement(IVXContext::Text, IVXContext::Text, uint32_t) {
    xThrowPending("CContext::bVSupprimeElement");
}

bool CContext::bVListeElementStocke(char**, IVXContext::Text, uint32_t) {
    xThrowPending("CContext::bVListeElementStocke");
}

bool CContext::bVDecritTriggerServeur(IVXContext::Text, IVXContext::Text, IVXContext::Text, int32_t, IVXContext::Text,
                                      IVXContext::Text) {
    xThrowPending("CContext::bVDecritTriggerServeur");
}

bool CContext::bVActiveTriggerServeur(IVXContext::Text, IVXContext::Text, IVXContext::Text, bool) {
    xThrowPending("CContext::bVActiveTriggerServeur");
}

bool CContext::bVDetruitTriggerServeur(IVXContext::Text, IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bVDetruitTriggerServeur");
}

bool CContext::bVListeTriggerServeur(char**, IVXContext::Text, IVXContext::Text) {
    xThrowPending("CContext::bVListeTriggerServeur");
}

bool CContext::bVCheckTrigger(IVXContext::Text, uint32_t*, stTRIGGER_CHECK**) {
    xThrowPending("CContext::bVCheckTrigger");
}

void CContext::FreeTriggerCheck(uint32_t, stTRIGGER_CHECK*) {
    xThrowPending("CContext::FreeTriggerCheck");
}

bool CContext::bVCheckElementAna(IVXContext::Text, IVXContext::Text, uint32_t, uint64_t, IVXContext::Text, uint32_t,
                                 IVXContext::Text, uint32_t*) {
    xThrowPending("CContext::bVCheckElementAna");
}
