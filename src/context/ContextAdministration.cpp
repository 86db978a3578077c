// The administration of a database server: its databases, users and groups. The table manager makes each request;
// these only run it in the frame.
#include "context/Context.h"
#include "tablemanager/TableManager.h"

// Wraps table manager calls in lambdas that a shared runner executes, and returns the runner's
// bool to the caller. Requests that produce text go through __bRunForText, which also receives the
// caller's result pointer; the others go through __bRunCommand. The lambdas capture by reference,
// so a runner has to execute them before the method returns. Nothing here enforces an order
// between requests: a user or a group is named afresh by its text in each call that concerns it.
bool CContext::bVListeBaseDeDonnees(char** ppszResult, Text pszConnection) {
    return bVListeBaseDeDonneesEx(ppszResult, pszConnection, databaselist::Plain);
}

bool CContext::bVListeBaseDeDonneesEx(char** ppszResult, Text pszConnection, uint32_t dwOptions) {
    // The result pointer is given twice: to the runner, together with an empty text, and to the
    // table manager call that fills it.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVListeBaseDeDonnees(ppszResult, pszConnection, dwOptions); });
}

bool CContext::bVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    return __bRunCommand([&] { m_clTableManager.xVInterditAccesBaseDeDonnees(pszConnection, pszDatabase); });
}

// Counterpart of bVInterditAccesBaseDeDonnees: it takes the same connection and database pair, and
// nothing here remembers that access was forbidden.
bool CContext::bFinVInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase) {
    return __bRunCommand([&] { m_clTableManager.xFinVInterditAccesBaseDeDonnees(pszConnection, pszDatabase); });
}

bool CContext::bVInfoServeur(Text pszConnection, uint32_t dwOptions, char** ppszResult) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVInfoServeur(pszConnection, dwOptions, ppszResult); });
}

// ---- Users

bool CContext::bVAjouteUtilisateur(Text pszConnection) {
    return __bRunCommand([&] { m_clTableManager.xVAjouteUtilisateur(pszConnection); });
}

bool CContext::bVInfoUtilisateur(Text pszConnection, Text pszUser) {
    // The lambda returns the table manager's bool to the runner, where most commands here return
    // nothing; bVInfoGroupe does the same. Dropping the return would lose that outcome.
    return __bRunCommand([&] { return m_clTableManager.xbVInfoUtilisateur(pszConnection, pszUser); });
}

bool CContext::bSupprimeUtilisateur(Text pszConnection, Text pszUser) {
    return __bRunCommand([&] { m_clTableManager.xSupprimeUtilisateur(pszConnection, pszUser); });
}

bool CContext::bVModifieUtilisateur(Text pszConnection, Text pszUser) {
    return __bRunCommand([&] { m_clTableManager.xVModifieUtilisateur(pszConnection, pszUser); });
}

bool CContext::bVListeUtilisateur(char** ppszResult, Text pszConnection) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVListeUtilisateur(ppszResult, pszConnection); });
}

bool CContext::bVListeUtilisateurConnecteEx(Text pszName, Text pszDatabase, Text pszFile, uint32_t dwOptions,
                                            char** ppszResult) {
    // Name, database and file are forwarded as received, null or empty included; no filter is
    // applied at this level.
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        m_clTableManager.xVListeUtilisateurConnecte(pszName, pszDatabase, pszFile, dwOptions, ppszResult);
    });
}

// ---- Groups

bool CContext::bVListeGroupe(char** ppszResult, Text pszConnection) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVListeGroupe(ppszResult, pszConnection); });
}

bool CContext::bVAjouteGroupe(Text pszConnection) {
    return __bRunCommand([&] { m_clTableManager.xVAjouteGroupe(pszConnection); });
}

bool CContext::bVSupprimeGroupe(Text pszConnection, Text pszGroup) {
    return __bRunCommand([&] { m_clTableManager.xVSupprimeGroupe(pszConnection, pszGroup); });
}

bool CContext::bVModifieGroupe(Text pszConnection, Text pszGroup) {
    return __bRunCommand([&] { m_clTableManager.xVModifieGroupe(pszConnection, pszGroup); });
}

bool CContext::bVInfoGroupe(Text pszConnection, Text pszGroup) {
    return __bRunCommand([&] { return m_clTableManager.xbVInfoGroupe(pszConnection, pszGroup); });
}
