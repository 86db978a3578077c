// Remote calls of the server as a whole: contexts, lists, descriptions, files and their copies, users and rights,
// statistics, indexes, backups, tasks, stored parameters, procedures, triggers and administration.
#include "base/SimpleBuffer.h"
#include "base/WinTime.h"
#include "client/RemoteCall.h"
#include "client/SerialiseClientServeur.h"
#include "values/KLBIN.h"

// Contexts and sessions

uint32_t CVXClient::dwCopyOfContext(uint32_t nNewContext, Body* pclBody) {
    // pclBody serves both directions: it is sent as the last request field and then given to
    // dwReply. A caller should not count on it still holding what it sent.
    return CRemoteCall(this, eFUNCTION::CopyOfContext).Send(nNewContext, pclBody).dwReply(pclBody);
}

// Made without a session object: nSessions and nContext are plain fields of the request, in that
// order, and both are uint32_t, so the compiler would not notice an exchange.
uint32_t CVXClient::dwTerminate(uint32_t nSessions, uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::Terminate).Send(nSessions, nContext, pclBody).dwReply(pclBody);
}

// Two separate bodies keep the request intact: pclRequest goes only to Send and pclReply only to
// dwReply. Most calls here use one object for what they send and what they receive, or send no
// body.
uint32_t CVXClient::dwReconnect(Session* pclSession, Body* pclRequest, Body* pclReply) {
    return CRemoteCall(this, eFUNCTION::Reconnect, pclSession).Send(pclRequest).dwReply(pclReply);
}

// No reply is read, hence the void result; pclBody is only an input.
void CVXClient::SpecialDebug(int32_t nWord, Body* pclBody) {
    CRemoteCall(this, eFUNCTION::SpecialDebug).Send(nWord, pclBody);
}

// Settings

uint32_t CVXClient::dwSetVPoste(Session* pclSession, uint32_t nContext, const char* pszStation, Body* pclBody) {
    // The station name is followed by pclBody, which is sent here as well as filled, so the caller
    // must prepare it before the call.
    return CRemoteCall(this, eFUNCTION::SetVPoste, pclSession).Send(nContext, pszStation, pclBody).dwReply(pclBody);
}

uint32_t CVXClient::dwSetCreateLocale(Session* pclSession, uint32_t nContext, const char* pszLocale, Body* pclBody) {
    // Unlike dwSetVPoste, this does not send pclBody. Whatever the caller left in it stays on this
    // side, and it serves for the reply alone.
    return CRemoteCall(this, eFUNCTION::SetCreateLocale, pclSession).Send(nContext, pszLocale).dwReply(pclBody);
}

// Reads no reply, so the caller gets no result code from it. The cast makes the kind a 32-bit
// argument whatever the underlying type of the enum is.
void CVXClient::SetDataAccessParameter(Session* pclSession, uint32_t nContext, const char* pszTable,
                                       eUpdateDataAccessParameter eKind, Body* pclBody) {
    CRemoteCall(this, eFUNCTION::SetDataAccessParameter, pclSession)
        .Send(nContext, pszTable, static_cast<uint32_t>(eKind), pclBody);
}

// Transactions

uint32_t CVXClient::dwRollBackTransactionID(Session* pclSession, uint32_t nContext, uint32_t dwTransaction,
                                            Body* pclBody) {
    // Context and transaction have the same type, so only their position tells them apart;
    // exchanged, they would compile and designate another transaction.
    return CRemoteCall(this, eFUNCTION::RollBackTransactionID, pclSession)
        .Send(nContext, dwTransaction)
        .dwReply(pclBody);
}

// The pointers given to dwReply stand in the order of the reply's fields: the list first, the body
// last. The other calls that return a ppszList follow the same pattern.
uint32_t CVXClient::dwListeTransaction(Session* pclSession, uint32_t nContext, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeTransaction, pclSession).Send(nContext).dwReply(ppszList, pclBody);
}

// The access alone designates what is freed; no context goes out, unlike in the two transaction
// calls above.
uint32_t CVXClient::dwFreeTransaction(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::FreeTransaction, pclSession).Send(dwAccess).dwReply(pclBody);
}

// Adds a signed 64-bit record number after the access, under a function code of its own, so the
// request of dwFreeTransaction keeps its layout.
uint32_t CVXClient::dwFreeTransactionRecnum(Session* pclSession, uint32_t dwAccess, int64_t llRecord, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::FreeTransactionRecnum, pclSession).Send(dwAccess, llRecord).dwReply(pclBody);
}

// Statistics, identifiers, indexes and journals

uint32_t CVXClient::dwVStatCalcule(Session* pclSession, uint32_t nContext, uint32_t dwAccess, const char* pszItem,
                                   int32_t nOptions, Body* pclBody) {
    // Context, access and item open the request in this order, as they do in the four statistics
    // calls that follow. A change to that common part concerns all five; nOptions is added here
    // only.
    return CRemoteCall(this, eFUNCTION::VStatCalcule, pclSession)
        .Send(nContext, dwAccess, pszItem, nOptions)
        .dwReply(pclBody);
}

// pdwTime stands among the inputs in the parameter list but belongs to the reply, so Send skips it
// and dwReply gets it ahead of the body.
uint32_t CVXClient::dwGetStatTime(Session* pclSession, uint32_t nContext, uint32_t dwAccess, uint32_t* pdwTime,
                                  const char* pszItem, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetStatTime, pclSession)
        .Send(nContext, dwAccess, pszItem)
        .dwReply(pdwTime, pclBody);
}

// The count comes through a 64-bit pointer because the uint32_t return value could not hold one
// above 4294967295. The return value is the result that dwReply gives, not the count.
uint32_t CVXClient::dwVStatNbDoublon(Session* pclSession, uint32_t nContext, uint32_t dwAccess, int64_t* pllCount,
                                     const char* pszItem, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VStatNbDoublon, pclSession)
        .Send(nContext, dwAccess, pszItem)
        .dwReply(pllCount, pclBody);
}

// Request and reply have the same shape as in dwVStatNbDoublon. The function code alone tells the
// server which count is wanted, so a wrong constant would yield a plausible but different number.
uint32_t CVXClient::dwVStatNbEnr(Session* pclSession, uint32_t nContext, uint32_t dwAccess, int64_t* pllCount,
                                 const char* pszItem, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VStatNbEnr, pclSession)
        .Send(nContext, dwAccess, pszItem)
        .dwReply(pllCount, pclBody);
}

// Of the five statistics calls this is the one that also sends pclBody. The caller must fill it
// beforehand, and the reply then goes to the same object.
uint32_t CVXClient::dwVStatNbEnrIntervalle(Session* pclSession, uint32_t nContext, uint32_t dwAccess, int64_t* pllCount,
                                           const char* pszItem, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VStatNbEnrIntervalle, pclSession)
        .Send(nContext, dwAccess, pszItem, pclBody)
        .dwReply(pllCount, pclBody);
}

// Lower goes before upper, the order in which dwGetIdAutoBounds reads them back. Both are int64_t,
// so an exchange would pass the compiler.
uint32_t CVXClient::dwSetIdAutoBounds(Session* pclSession, uint32_t dwAccess, int64_t llLower, int64_t llUpper,
                                      Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SetIdAutoBounds, pclSession).Send(dwAccess, llLower, llUpper).dwReply(pclBody);
}

// Both bounds come through pointers, since the return value is taken by dwReply's result. Their
// order mirrors the request of dwSetIdAutoBounds.
uint32_t CVXClient::dwGetIdAutoBounds(Session* pclSession, uint32_t dwAccess, int64_t* pllLower, int64_t* pllUpper,
                                      Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetIdAutoBounds, pclSession)
        .Send(dwAccess)
        .dwReply(pllLower, pllUpper, pclBody);
}

// Sends llValue after the access and reads the same reply fields as dwGetIdAutoBounds, so a change
// to that reply's layout has to be made in both.
uint32_t CVXClient::dwGetNextIdAutoBounds(Session* pclSession, uint32_t dwAccess, int64_t llValue, int64_t* pllLower,
                                          int64_t* pllUpper, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetNextIdAutoBounds, pclSession)
        .Send(dwAccess, llValue)
        .dwReply(pllLower, pllUpper, pclBody);
}

// Three strings of one type stand side by side, so a caller that mixes them up gets no compiler
// error. The mode is cast to int32_t to fix its size, and the gauge is sent ahead of the fill
// rate.
uint32_t CVXClient::dwVReindexe(Session* pclSession, uint32_t nContext, const char* pszTable, const char* pszSecond,
                                const char* pszThird, _eVNDXMODE eMode, uint64_t qwGauge, uint32_t dwFillRate,
                                Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VReindexe, pclSession)
        .Send(nContext, pszTable, pszSecond, pszThird, static_cast<int32_t>(eMode), qwGauge, dwFillRate)
        .dwReply(pclBody);
}

// The reply is read by hand because it is one byte, without a body or a separate result code; that
// is also why there is no pclBody. The value returned therefore lies between 0 and 255.
uint32_t CVXClient::dwAutoIndexing(Session* pclSession, uint32_t dwAccess, int64_t llValue) {
    CRemoteCall clCall(this, eFUNCTION::AutoIndexing, pclSession);
    clCall.Send(dwAccess, llValue);
    return clCall.clGetReply().Read<uint8_t>();
}

// The progress goes to pdwProgress and the return value is dwReply's own result; a caller that
// looks only at the latter does not see how far the work has come.
uint32_t CVXClient::dwGetReindexationInProgress(Session* pclSession, uint32_t dwAccess, uint64_t qwGauge,
                                                uint32_t* pdwProgress, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetReindexationInProgress, pclSession)
        .Send(dwAccess, qwGauge)
        .dwReply(pdwProgress, pclBody);
}

// The verdict and the report text come back ahead of the body, in that order. The verdict is not
// the return value, so both have to be looked at.
uint32_t CVXClient::dwVVerifieIndex(Session* pclSession, uint32_t nContext, const char* pszTable, const char* pszItem,
                                    uint64_t qwGauge, uint32_t* pdwVerdict, char** ppszReport, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VVerifieIndex, pclSession)
        .Send(nContext, pszTable, pszItem, qwGauge)
        .dwReply(pdwVerdict, ppszReport, pclBody);
}

// New name, path and password are adjacent strings, while the backup directory comes only after
// dwOptions. pclBody closes the request and then takes the reply.
uint32_t CVXClient::dwUpgradeFIC(Session* pclSession, uint32_t nContext, const char* pszNewName, const char* pszPath,
                                 const char* pszPassword, uint32_t dwOptions, const char* pszBackupDirectory,
                                 uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::UpgradeFIC, pclSession)
        .Send(nContext, pszNewName, pszPath, pszPassword, dwOptions, pszBackupDirectory, qwGauge, pclBody)
        .dwReply(pclBody);
}

// Works from an access and sends no context, whereas dwVReindexe sends a context and a table name.
uint32_t CVXClient::dwJournalRecree(Session* pclSession, uint32_t dwAccess, uint32_t dwOption, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::JournalRecree, pclSession).Send(dwAccess, dwOption).dwReply(pclBody);
}

// nOptions separates the first three strings from the last two, and two 64-bit gauges end the
// request. Strings and gauges are told apart by position alone, so the first gauge must stay
// before the second.
uint32_t CVXClient::dwVRegenereFichier(Session* pclSession, uint32_t nContext, const char* pszFirst,
                                       const char* pszSecond, const char* pszThird, int32_t nOptions,
                                       const char* pszFourth, const char* pszFifth, uint64_t qwFirstGauge,
                                       uint64_t qwSecondGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VRegenereFichier, pclSession)
        .Send(nContext, pszFirst, pszSecond, pszThird, nOptions, pszFourth, pszFifth, qwFirstGauge, qwSecondGauge)
        .dwReply(pclBody);
}

// ppszResult stands second in the parameters but is an output: the request goes from dwAccess
// straight to pszFirst. pclBody is sent last and is then used for the reply.
uint32_t CVXClient::dwSearchHistory(Session* pclSession, uint32_t dwAccess, char** ppszResult, const char* pszFirst,
                                    const char* pszSecond, uint32_t dwOption, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SearchHistory, pclSession)
        .Send(dwAccess, pszFirst, pszSecond, dwOption, pclBody)
        .dwReply(ppszResult, pclBody);
}

// The two further strings go after dwOption, so the first four fields are placed as in
// dwSearchHistory. The body still comes last in both directions.
uint32_t CVXClient::dwSearchHistoryEx(Session* pclSession, uint32_t dwAccess, char** ppszResult, const char* pszFirst,
                                      const char* pszSecond, uint32_t dwOption, const char* pszThird,
                                      const char* pszFourth, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SearchHistoryEx, pclSession)
        .Send(dwAccess, pszFirst, pszSecond, dwOption, pszThird, pszFourth, pclBody)
        .dwReply(ppszResult, pclBody);
}

// Databases and their files

uint32_t CVXClient::dwDataBaseList(Session* pclSession, char** ppszList, Body* pclBody) {
    // The request has no fields, but Send() cannot be left out: dwReply has nothing to read until
    // the call has gone out.
    return CRemoteCall(this, eFUNCTION::DataBaseList, pclSession).Send().dwReply(ppszList, pclBody);
}

// Differs from dwDataBaseList by the one field it sends; the reply is taken the same way, list
// before body.
uint32_t CVXClient::dwDataBaseListEx(Session* pclSession, char** ppszList, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DataBaseListEx, pclSession).Send(dwOptions).dwReply(ppszList, pclBody);
}

// Asks for no session, so it suits a caller that has a connection but no session yet. It has a
// function code of its own instead of calling dwDataBaseList with a null session.
uint32_t CVXClient::dwDataBaseListNoSession(char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DataBaseListNoSession).Send().dwReply(ppszList, pclBody);
}

uint32_t CVXClient::dwTableList(Session* pclSession, uint32_t dwOptions, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::TableList, pclSession).Send(dwOptions).dwReply(ppszList, pclBody);
}

// The context is placed ahead of dwOptions and not appended after it, so this request does not
// begin like that of dwTableList.
uint32_t CVXClient::dwTableListGUID(Session* pclSession, uint32_t nContext, uint32_t dwOptions, char** ppszList,
                                    Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::TableListGUID, pclSession).Send(nContext, dwOptions).dwReply(ppszList, pclBody);
}

// No ppszList here: whatever the server answers is left in pclBody, so the caller has to take the
// names from there, unlike with dwTableList.
uint32_t CVXClient::dwPhysicalNameList(Session* pclSession, const char* pszFirst, const char* pszSecond,
                                       const char* pszThird, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::PhysicalNameList, pclSession)
        .Send(pszFirst, pszSecond, pszThird)
        .dwReply(pclBody);
}

// Made without a session. As in dwPhysicalNameList the answer is left in pclBody, which is not
// sent.
uint32_t CVXClient::dwGetFicList(const char* pszDirectory, const char* pszFilter, int32_t nOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetFicList).Send(pszDirectory, pszFilter, nOptions).dwReply(pclBody);
}

// The reply is read as a single byte and any value but 0 counts as true. There is no body and no
// result code, so the bool is all that the caller learns.
bool CVXClient::bFichierExistOnDisk(const char* pszDatabase, const char* pszFile) {
    CRemoteCall clCall(this, eFUNCTION::FichierExistOnDisk);
    clCall.Send(pszDatabase, pszFile);
    return clCall.clGetReply().Read<uint8_t>() != 0;
}

uint32_t CVXClient::dwGetExternalTableDesc(Session* pclSession, const char* pszFirst, const char* pszSecond,
                                           Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetExternalTableDesc, pclSession).Send(pszFirst, pszSecond).dwReply(pclBody);
}

// nOption is appended, so the two strings keep the places that they have in
// dwGetExternalTableDesc.
uint32_t CVXClient::dwGetExternalTableDescEx(Session* pclSession, const char* pszFirst, const char* pszSecond,
                                             int32_t nOption, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetExternalTableDescEx, pclSession)
        .Send(pszFirst, pszSecond, nOption)
        .dwReply(pclBody);
}

// With no session to supply a database, the request names it, ahead of the table.
uint32_t CVXClient::dwGetExternalTableDescNoSession(const char* pszDatabase, const char* pszTable, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetExternalTableDescNoSession).Send(pszDatabase, pszTable).dwReply(pclBody);
}

// The file is given by name and not by access, so no context is needed; dwInformation chooses what
// is asked and the answer is left in pclBody.
uint32_t CVXClient::dwVInfoFichier(Session* pclSession, const char* pszFile, uint32_t dwInformation, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInfoFichier, pclSession).Send(pszFile, dwInformation).dwReply(pclBody);
}

uint32_t CVXClient::dwVSupprimeFichier(Session* pclSession, const char* pszFile, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VSupprimeFichier, pclSession).Send(pszFile).dwReply(pclBody);
}

// dwOptions follows the name under a separate function code; dwVSupprimeFichier has no place for
// options, so a caller that needs them must come here.
uint32_t CVXClient::dwVSupprimeFichierEx(Session* pclSession, const char* pszFile, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VSupprimeFichierEx, pclSession).Send(pszFile, dwOptions).dwReply(pclBody);
}

// Has the same parameter types as dwVSupprimeFichier but names a whole database. Mistaking one
// call for the other compiles, so check the function code when copying either.
uint32_t CVXClient::dwVSupprimeBDD(Session* pclSession, const char* pszDatabase, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VSupprimeBDD, pclSession).Send(pszDatabase).dwReply(pclBody);
}

uint32_t CVXClient::dwVSupprimeBDDEx(Session* pclSession, const char* pszDatabase, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VSupprimeBDDEx, pclSession).Send(pszDatabase, dwOptions).dwReply(pclBody);
}

// nDeny goes out as the full 32-bit value given; it is not reduced to 0 or 1 on the way.
uint32_t CVXClient::dwDenyDataBaseAccess(Session* pclSession, const char* pszDatabase, int32_t nDeny, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DenyDataBaseAccess, pclSession).Send(pszDatabase, nDeny).dwReply(pclBody);
}

// Copies of a file set

uint32_t CVXClient::dwVCopieFichierVersServeur(Session* pclSession, uint32_t nContext, const char* pszDestination,
                                               uint32_t dwFic, uint32_t dwNdx, uint32_t dwMmo, uint32_t dwOptions,
                                               uint64_t qwGauge, uint32_t nBlocks, uint32_t dwSource, Body* pclBody) {
    // Nine fields, six of them uint32_t after the destination: dwFic, dwNdx, dwMmo and dwOptions,
    // then the 64-bit gauge, then nBlocks and dwSource. An exchange among them would not be caught
    // by the compiler.
    return CRemoteCall(this, eFUNCTION::VCopieFichierVersServeur, pclSession)
        .Send(nContext, pszDestination, dwFic, dwNdx, dwMmo, dwOptions, qwGauge, nBlocks, dwSource)
        .dwReply(pclBody);
}

// The password is inserted after the destination, which moves every later field by one place
// compared with dwVCopieFichierVersServeur. That is why the layout needs a function code of its
// own.
uint32_t CVXClient::dwVCopieFichierVersServeur2(Session* pclSession, uint32_t nContext, const char* pszDestination,
                                                const char* pszPassword, uint32_t dwFic, uint32_t dwNdx, uint32_t dwMmo,
                                                uint32_t dwOptions, uint64_t qwGauge, uint32_t nBlocks,
                                                uint32_t dwSource, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierVersServeur2, pclSession)
        .Send(nContext, pszDestination, pszPassword, dwFic, dwNdx, dwMmo, dwOptions, qwGauge, nBlocks, dwSource)
        .dwReply(pclBody);
}

// dwFtx goes between dwNdx and dwMmo, not at the end. A caller moving from the second form must
// insert its value there, or dwMmo would be taken for it.
uint32_t CVXClient::dwVCopieFichierVersServeur3(Session* pclSession, uint32_t nContext, const char* pszDestination,
                                                const char* pszPassword, uint32_t dwFic, uint32_t dwNdx, uint32_t dwFtx,
                                                uint32_t dwMmo, uint32_t dwOptions, uint64_t qwGauge, uint32_t nBlocks,
                                                uint32_t dwSource, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierVersServeur3, pclSession)
        .Send(nContext, pszDestination, pszPassword, dwFic, dwNdx, dwFtx, dwMmo, dwOptions, qwGauge, nBlocks, dwSource)
        .dwReply(pclBody);
}

// The three names and the three numbers follow the same order, fic, ndx, mmo, so that each number
// matches a name by position. Reordering one group means reordering the other.
uint32_t CVXClient::dwVCopieFichierVersClient(Session* pclSession, uint32_t nContext, const char* pszSource,
                                              const char* pszFic, const char* pszNdx, const char* pszMmo,
                                              uint32_t dwFic, uint32_t dwNdx, uint32_t dwMmo, uint32_t dwOptions,
                                              uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierVersClient, pclSession)
        .Send(nContext, pszSource, pszFic, pszNdx, pszMmo, dwFic, dwNdx, dwMmo, dwOptions, qwGauge)
        .dwReply(pclBody);
}

// Ftx is added to both groups, each time between Ndx and Mmo, which keeps names and numbers in
// step.
uint32_t CVXClient::dwVCopieFichierVersClient2(Session* pclSession, uint32_t nContext, const char* pszSource,
                                               const char* pszFic, const char* pszNdx, const char* pszFtx,
                                               const char* pszMmo, uint32_t dwFic, uint32_t dwNdx, uint32_t dwFtx,
                                               uint32_t dwMmo, uint32_t dwOptions, uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierVersClient2, pclSession)
        .Send(nContext, pszSource, pszFic, pszNdx, pszFtx, pszMmo, dwFic, dwNdx, dwFtx, dwMmo, dwOptions, qwGauge)
        .dwReply(pclBody);
}

// The call is made in pclSession, while the destination's session is only a number at the head of
// the request, before the context. Both numbers are uint32_t, so their order deserves care.
uint32_t CVXClient::dwVCopieFichierServeurVersServeur(Session* pclSession, uint32_t dwDestinationSessionId,
                                                      uint32_t nContext, const char* pszSource,
                                                      const char* pszDestination, int32_t nOptions, uint64_t qwGauge,
                                                      Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierServeurVersServeur, pclSession)
        .Send(dwDestinationSessionId, nContext, pszSource, pszDestination, nOptions, qwGauge)
        .dwReply(pclBody);
}

// The password goes right after the destination and pushes the options and the gauge back by one
// place; the leading four fields are those of dwVCopieFichierServeurVersServeur.
uint32_t CVXClient::dwVCopieFichierServeurVersServeur2(Session* pclSession, uint32_t dwDestinationSessionId,
                                                       uint32_t nContext, const char* pszSource,
                                                       const char* pszDestination, const char* pszPassword,
                                                       int32_t nOptions, uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierServeurVersServeur2, pclSession)
        .Send(dwDestinationSessionId, nContext, pszSource, pszDestination, pszPassword, nOptions, qwGauge)
        .dwReply(pclBody);
}

// Begins a copy that the caller reads block by block: *pdwCopy is the value to pass as dwCopy to
// the block and ending calls below. In the reply pnBlocks comes fifth, right after pdwMmo,
// although two inputs separate them in the parameters.
uint32_t CVXClient::dwVCopieFichierInitServeurSrc(Session* pclSession, uint32_t nContext, const char* pszSource,
                                                  uint32_t* pdwCopy, uint32_t* pdwFic, uint32_t* pdwNdx,
                                                  uint32_t* pdwMmo, uint32_t dwOptions, int32_t nWithGauge,
                                                  uint32_t* pnBlocks, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierInitServeurSrc, pclSession)
        .Send(nContext, pszSource, dwOptions, nWithGauge)
        .dwReply(pdwCopy, pdwFic, pdwNdx, pdwMmo, pnBlocks, pclBody);
}

// Sends exactly what dwVCopieFichierInitServeurSrc sends; only the reply is longer, with pdwFtx
// between pdwNdx and pdwMmo. Reading it with the older pointer list would shift the later values.
uint32_t CVXClient::dwVCopieFichierInitServeurSrc2(Session* pclSession, uint32_t nContext, const char* pszSource,
                                                   uint32_t* pdwCopy, uint32_t* pdwFic, uint32_t* pdwNdx,
                                                   uint32_t* pdwFtx, uint32_t* pdwMmo, uint32_t dwOptions,
                                                   int32_t nWithGauge, uint32_t* pnBlocks, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierInitServeurSrc2, pclSession)
        .Send(nContext, pszSource, dwOptions, nWithGauge)
        .dwReply(pdwCopy, pdwFic, pdwNdx, pdwFtx, pdwMmo, pnBlocks, pclBody);
}

// The caller keeps track of the position, as nothing here advances it: with blocks of 65536 bytes,
// the third one is asked for with oOffset 131072. The offset is 64 bits wide, so it can go beyond
// 4 GB.
uint32_t CVXClient::dwVCopieFichierServeurSrcGetBlock(Session* pclSession, uint32_t dwCopy, uint32_t dwSize,
                                                      int64_t oOffset, CSimpleBuffer* pclBlock, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierServeurSrcGetBlock, pclSession)
        .Send(dwCopy, dwSize, oOffset)
        .dwReply(pclBlock, pclBody);
}

// Takes the same dwCopy as the block reads, so it belongs after the last of them.
uint32_t CVXClient::dwVCopieFichierTermServeurSrc(Session* pclSession, uint32_t dwCopy, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCopieFichierTermServeurSrc, pclSession).Send(dwCopy).dwReply(pclBody);
}

// Users, groups and rights

uint32_t CVXClient::dwAjouteUtilisateur(Session* pclSession, const char* pszLogin, const char* pszFullName,
                                        const char* pszEmail, const char* pszPhone, const char* pszGroups,
                                        const char* pszDescription, const CSimpleBuffer* pclHash,
                                        const CSimpleBuffer* pclPhoto, Body* pclBody) {
    // Six strings in a row are followed by two buffers of the same type, hash before photo.
    // Neither group is protected by the types, so the order of the arguments has to be kept
    // exactly.
    return CRemoteCall(this, eFUNCTION::AjouteUtilisateur, pclSession)
        .Send(pszLogin, pszFullName, pszEmail, pszPhone, pszGroups, pszDescription, pclHash, pclPhoto)
        .dwReply(pclBody);
}

// Flags and validity are appended after the photo, so the eight fields before them are laid out as
// in dwAjouteUtilisateur.
uint32_t CVXClient::dwAjouteUtilisateurEx(Session* pclSession, const char* pszLogin, const char* pszFullName,
                                          const char* pszEmail, const char* pszPhone, const char* pszGroups,
                                          const char* pszDescription, const CSimpleBuffer* pclHash,
                                          const CSimpleBuffer* pclPhoto, uint32_t dwFlags, uint32_t dwValidity,
                                          Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AjouteUtilisateurEx, pclSession)
        .Send(pszLogin, pszFullName, pszEmail, pszPhone, pszGroups, pszDescription, pclHash, pclPhoto, dwFlags,
              dwValidity)
        .dwReply(pclBody);
}

// The login that finds the account comes first and its new one second; exchanged, the call would
// look for the new name. The remaining fields follow in the order of dwAjouteUtilisateur.
uint32_t CVXClient::dwModifieUtilisateur(Session* pclSession, const char* pszLogin, const char* pszNewLogin,
                                         const char* pszFullName, const char* pszEmail, const char* pszPhone,
                                         const char* pszGroups, const char* pszDescription,
                                         const CSimpleBuffer* pclHash, const CSimpleBuffer* pclPhoto, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ModifieUtilisateur, pclSession)
        .Send(pszLogin, pszNewLogin, pszFullName, pszEmail, pszPhone, pszGroups, pszDescription, pclHash, pclPhoto)
        .dwReply(pclBody);
}

// Extends dwModifieUtilisateur as dwAjouteUtilisateurEx extends dwAjouteUtilisateur: flags, then
// validity, after the photo.
uint32_t CVXClient::dwModifieUtilisateurEx(Session* pclSession, const char* pszLogin, const char* pszNewLogin,
                                           const char* pszFullName, const char* pszEmail, const char* pszPhone,
                                           const char* pszGroups, const char* pszDescription,
                                           const CSimpleBuffer* pclHash, const CSimpleBuffer* pclPhoto,
                                           uint32_t dwFlags, uint32_t dwValidity, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ModifieUtilisateurEx, pclSession)
        .Send(pszLogin, pszNewLogin, pszFullName, pszEmail, pszPhone, pszGroups, pszDescription, pclHash, pclPhoto,
              dwFlags, dwValidity)
        .dwReply(pclBody);
}

// The reply does not mirror the request of dwAjouteUtilisateur: the photo comes before the groups
// and not last, and no hash is returned. Aligning the two orders would mix up the fields.
uint32_t CVXClient::dwInfoUtilisateur(Session* pclSession, const char* pszLogin, char** ppszFullName, char** ppszEmail,
                                      char** ppszPhone, CSimpleBuffer* pclPhoto, char** ppszGroups,
                                      char** ppszDescription, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::InfoUtilisateur, pclSession)
        .Send(pszLogin)
        .dwReply(ppszFullName, ppszEmail, ppszPhone, pclPhoto, ppszGroups, ppszDescription, pclBody);
}

// The first six reply fields are those of dwInfoUtilisateur, and four more follow before the body.
// Expiry and creation arrive as text, while flags and validity are numbers.
uint32_t CVXClient::dwInfoUtilisateurEx(Session* pclSession, const char* pszLogin, char** ppszFullName,
                                        char** ppszEmail, char** ppszPhone, CSimpleBuffer* pclPhoto, char** ppszGroups,
                                        char** ppszDescription, uint32_t* pdwFlags, uint32_t* pdwValidity,
                                        char** ppszExpiry, char** ppszCreation, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::InfoUtilisateurEx, pclSession)
        .Send(pszLogin)
        .dwReply(ppszFullName, ppszEmail, ppszPhone, pclPhoto, ppszGroups, ppszDescription, pdwFlags, pdwValidity,
                 ppszExpiry, ppszCreation, pclBody);
}

uint32_t CVXClient::dwListeUtilisateur(Session* pclSession, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeUtilisateur, pclSession).Send().dwReply(ppszList, pclBody);
}

uint32_t CVXClient::dwSupprimeUtilisateur(Session* pclSession, const char* pszLogin, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeUtilisateur, pclSession).Send(pszLogin).dwReply(pclBody);
}

// The group's members travel as one string in pszUsers, after the description; dwInfoGroupe
// returns the two in the same order.
uint32_t CVXClient::dwAjouteGroupe(Session* pclSession, const char* pszGroup, const char* pszDescription,
                                   const char* pszUsers, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AjouteGroupe, pclSession)
        .Send(pszGroup, pszDescription, pszUsers)
        .dwReply(pclBody);
}

// The current name comes first, to find the group, and the new one second. The other two fields
// are placed as in dwAjouteGroupe.
uint32_t CVXClient::dwModifieGroupe(Session* pclSession, const char* pszGroup, const char* pszNewName,
                                    const char* pszDescription, const char* pszUsers, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ModifieGroupe, pclSession)
        .Send(pszGroup, pszNewName, pszDescription, pszUsers)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwInfoGroupe(Session* pclSession, const char* pszGroup, char** ppszDescription, char** ppszUsers,
                                 Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::InfoGroupe, pclSession)
        .Send(pszGroup)
        .dwReply(ppszDescription, ppszUsers, pclBody);
}

uint32_t CVXClient::dwListeGroupe(Session* pclSession, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeGroupe, pclSession).Send().dwReply(ppszList, pclBody);
}

// The flag goes ahead of the name here, whereas dwVSupprimeFichierEx and dwVSupprimeBDDEx put
// their options after it.
uint32_t CVXClient::dwSupprimeGroupe(Session* pclSession, int32_t nFlag, const char* pszGroup, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeGroupe, pclSession).Send(nFlag, pszGroup).dwReply(pclBody);
}

uint32_t CVXClient::dwListeUtilisateurConnecte(Session* pclSession, const char* pszDatabase, const char* pszTable,
                                               char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeUtilisateurConnecte, pclSession)
        .Send(pszDatabase, pszTable)
        .dwReply(ppszList, pclBody);
}

// dwOptions is appended to the two names of dwListeUtilisateurConnecte; the reply is read the same
// way.
uint32_t CVXClient::dwListeUtilisateurConnecte2(Session* pclSession, const char* pszDatabase, const char* pszTable,
                                                uint32_t dwOptions, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeUtilisateurConnecte2, pclSession)
        .Send(pszDatabase, pszTable, dwOptions)
        .dwReply(ppszList, pclBody);
}

// A number and one name replace the database and table of the two calls above, so the arguments
// cannot be carried over from one to the other.
uint32_t CVXClient::dwListeUtilisateurConnecteLogical(Session* pclSession, uint32_t dwWord, const char* pszName,
                                                      char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeUtilisateurConnecteLogical, pclSession)
        .Send(dwWord, pszName)
        .dwReply(ppszList, pclBody);
}

// dwKind stands between the first two strings, and three more strings follow. ppszResult, second
// in the parameters, is filled from the reply and takes no part in the request.
uint32_t CVXClient::dwVModifieDroit(Session* pclSession, char** ppszResult, const char* pszFirst, uint32_t dwKind,
                                    const char* pszSecond, const char* pszThird, const char* pszFourth,
                                    const char* pszFifth, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VModifieDroit, pclSession)
        .Send(pszFirst, dwKind, pszSecond, pszThird, pszFourth, pszFifth)
        .dwReply(ppszResult, pclBody);
}

// Shares its first three fields with dwVModifieDroit and then departs from it: dwOptions comes
// fourth, followed by two strings where the other sends three.
uint32_t CVXClient::dwVInfoDroit(Session* pclSession, char** ppszRights, const char* pszFirst, uint32_t dwKind,
                                 const char* pszSecond, uint32_t dwOptions, const char* pszThird, const char* pszFourth,
                                 Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInfoDroit, pclSession)
        .Send(pszFirst, dwKind, pszSecond, dwOptions, pszThird, pszFourth)
        .dwReply(ppszRights, pclBody);
}

// Administration of the server

uint32_t CVXClient::dwVInfoServeur(Session* pclSession, uint32_t dwKind, char** ppszInformation, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInfoServeur, pclSession).Send(dwKind).dwReply(ppszInformation, pclBody);
}

// Here the kind opens the request, unlike in the calls on rights, where a string precedes it.
// ppszValue is an output although it stands ahead of the inputs.
uint32_t CVXClient::dwVInfoPropriete(Session* pclSession, char** ppszValue, uint32_t dwKind, const char* pszFirst,
                                     const char* pszSecond, const char* pszThird, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInfoPropriete, pclSession)
        .Send(dwKind, pszFirst, pszSecond, pszThird)
        .dwReply(ppszValue, pclBody);
}

// Sends one string more than dwVInfoPropriete, at the end, and also reads a text back before the
// body.
uint32_t CVXClient::dwVModifiePropriete(Session* pclSession, char** ppszResult, uint32_t dwKind, const char* pszFirst,
                                        const char* pszSecond, const char* pszThird, const char* pszFourth,
                                        Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VModifiePropriete, pclSession)
        .Send(dwKind, pszFirst, pszSecond, pszThird, pszFourth)
        .dwReply(ppszResult, pclBody);
}

// nValueGiven and nFlag are one-byte integers, limited to -128 to 127. pclBody follows them in the
// request, so it must be filled before the call, and it is reused for the reply.
uint32_t CVXClient::dwConfigureServer(Session* pclSession, uint32_t dwSetting, int8_t nValueGiven, int8_t nFlag,
                                      Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ConfigureServer, pclSession)
        .Send(dwSetting, nValueGiven, nFlag, pclBody)
        .dwReply(pclBody);
}

// Has no fields to send, yet reads a reply like the other calls, so the caller does get a result.
uint32_t CVXClient::dwStopServer(Session* pclSession, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::StopServer, pclSession).Send().dwReply(pclBody);
}

uint32_t CVXClient::dwActionClient(Session* pclSession, uint32_t dwAction, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ActionClient, pclSession).Send(dwAction, pclBody).dwReply(pclBody);
}

// The figures go into a CKLBIN, which dwReply fills ahead of the body; dwFirst and dwSecond are
// both uint32_t and are told apart by position.
uint32_t CVXClient::dwGetInfoPerf(Session* pclSession, uint32_t dwFirst, uint32_t dwSecond, CKLBIN* pclFigures,
                                  Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetInfoPerf, pclSession).Send(dwFirst, dwSecond).dwReply(pclFigures, pclBody);
}

// The data comes back in a buffer of its own, apart from the body. dwGetAuditLog, in contrast,
// leaves its whole answer in pclBody.
uint32_t CVXClient::dwGetAuditInfo(Session* pclSession, uint32_t dwInformation, CSimpleBuffer* pclData, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetAuditInfo, pclSession).Send(dwInformation).dwReply(pclData, pclBody);
}

uint32_t CVXClient::dwGetAuditLog(Session* pclSession, uint32_t dwStart, uint32_t dwEnd, uint32_t dwDownload,
                                  Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetAuditLog, pclSession).Send(dwStart, dwEnd, dwDownload).dwReply(pclBody);
}

// Sends two single bytes but receives the priority as 32 bits, through pdwPriority and not as the
// return value.
uint32_t CVXClient::dwVPriority(Session* pclSession, int8_t nFirst, int8_t nSecond, uint32_t* pdwPriority,
                                Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VPriority, pclSession).Send(nFirst, nSecond).dwReply(pdwPriority, pclBody);
}

// Differs from dwVPriority in both directions: it sends one byte and the body, and hands back no
// priority.
uint32_t CVXClient::dwVPriorityCLient(Session* pclSession, int8_t nPriority, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VPriorityCLient, pclSession).Send(nPriority, pclBody).dwReply(pclBody);
}

// Times the exchange and takes off the time that the server reports, which leaves the part spent
// on the network. The reply is read field by field here, because the first block has no use and
// the server's time is needed for the subtraction.
uint32_t CVXClient::dwPingPong(Session* pclSession, const CSimpleBuffer* pclData, uint32_t dwSizeBack,
                               uint32_t* pdwNetworkTime, Body* pclBody) {
    CRemoteCall clCall(this, eFUNCTION::PingPong, pclSession);
    // Taken just before Send, so that setting up the call is not counted.
    const uint32_t dwStart = GetTickCount();
    clCall.Send(pclData, dwSizeBack);
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 it gives
    // 16.
    const uint32_t dwElapsed = GetTickCount() - dwStart;
    CFieldReader clReply = clCall.clGetReply();
    // The returned block is not used, but reading it moves the reader on to the server's time;
    // without this line each later field would be read from the wrong place.
    clReply.xabyBlock();
    const auto dwServerTime = clReply.Read<uint32_t>();
    const auto abyBody = clReply.xabyBlock();
    // The result comes after the body, so it can be read only once that block has been passed.
    const auto nResult = clReply.Read<int8_t>();
    // The block is handed over while clCall is still in scope, since it is a view and not a copy
    // of its own.
    pclBody->SetContent(abyBody.data(), static_cast<uint32_t>(abyBody.size()));
    *pdwNetworkTime = dwElapsed - dwServerTime;
    // The signed byte is extended on conversion: 1 stays 1, while -1 becomes 4294967295.
    return static_cast<uint32_t>(nResult);
}

// Backups

uint32_t CVXClient::dwBackup(Session* pclSession, const char* pszSource, const char* pszDestination,
                             const char* pszDescription, int32_t nWithIndex, uint32_t dwOptions, Body* pclBody) {
    // Source, destination and description are adjacent strings, so exchanging the first two would
    // compile and reverse the backup's direction. nWithIndex goes ahead of the options.
    return CRemoteCall(this, eFUNCTION::Backup, pclSession)
        .Send(pszSource, pszDestination, pszDescription, nWithIndex, dwOptions)
        .dwReply(pclBody);
}

// Appends the gauge to the fields of dwBackup, whose order is otherwise kept.
uint32_t CVXClient::dwBackupEx(Session* pclSession, const char* pszSource, const char* pszDestination,
                               const char* pszDescription, int32_t nWithIndex, uint32_t dwOptions, uint64_t qwGauge,
                               Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::BackupEx, pclSession)
        .Send(pszSource, pszDestination, pszDescription, nWithIndex, dwOptions, qwGauge)
        .dwReply(pclBody);
}

// pszBefore and pszAfter are inserted between nWithIndex and dwOptions, so the options and the
// gauge are no longer where dwBackupEx has them.
uint32_t CVXClient::dwBackupEx2(Session* pclSession, const char* pszSource, const char* pszDestination,
                                const char* pszDescription, int32_t nWithIndex, const char* pszBefore,
                                const char* pszAfter, uint32_t dwOptions, uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::BackupEx2, pclSession)
        .Send(pszSource, pszDestination, pszDescription, nWithIndex, pszBefore, pszAfter, dwOptions, qwGauge)
        .dwReply(pclBody);
}

// nLimit goes between the options and the gauge, not at the end. It has the type of dwOptions, so
// exchanging the two would go unnoticed by the compiler.
uint32_t CVXClient::dwBackupEx3(Session* pclSession, const char* pszSource, const char* pszDestination,
                                const char* pszDescription, int32_t nWithIndex, const char* pszBefore,
                                const char* pszAfter, uint32_t dwOptions, uint32_t nLimit, uint64_t qwGauge,
                                Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::BackupEx3, pclSession)
        .Send(pszSource, pszDestination, pszDescription, nWithIndex, pszBefore, pszAfter, dwOptions, nLimit, qwGauge)
        .dwReply(pclBody);
}

// The backup is designated by its number; the text about it arrives through ppszInformation,
// before the body.
uint32_t CVXClient::dwBackupInfo(Session* pclSession, uint32_t dwBackup, char** ppszInformation, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::BackupInfo, pclSession).Send(dwBackup).dwReply(ppszInformation, pclBody);
}

uint32_t CVXClient::dwCancelBackup(Session* pclSession, uint32_t dwBackup, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CancelBackup, pclSession).Send(dwBackup).dwReply(pclBody);
}

// Sends a flag after the number, which dwCancelBackup does not have. The two calls are otherwise
// alike, so it is the function code that separates cancelling from deleting.
uint32_t CVXClient::dwDeleteBackup(Session* pclSession, uint32_t dwBackup, int32_t nFlag, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DeleteBackup, pclSession).Send(dwBackup, nFlag).dwReply(pclBody);
}

// The path precedes the number, and both are sent. The number and the options share a type, so
// only their order distinguishes them.
uint32_t CVXClient::dwRestoreBackup(Session* pclSession, const char* pszPath, uint32_t dwBackup, uint32_t dwOptions,
                                    uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::RestoreBackup, pclSession)
        .Send(pszPath, dwBackup, dwOptions, qwGauge)
        .dwReply(pclBody);
}

// The two extra strings go between the options and the gauge, as they do between nWithIndex and
// the options in dwBackupEx2; the gauge stays last.
uint32_t CVXClient::dwRestoreBackupEx(Session* pclSession, const char* pszPath, uint32_t dwBackup, uint32_t dwOptions,
                                      const char* pszBefore, const char* pszAfter, uint64_t qwGauge, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::RestoreBackupEx, pclSession)
        .Send(pszPath, dwBackup, dwOptions, pszBefore, pszAfter, qwGauge)
        .dwReply(pclBody);
}

// Scheduled tasks and stored parameters

uint32_t CVXClient::dwAddTask(Session* pclSession, Body* pclBody) {
    // The task is described entirely by pclBody, which must be filled before the call and is then
    // given to the reply.
    return CRemoteCall(this, eFUNCTION::AddTask, pclSession).Send(pclBody).dwReply(pclBody);
}

// The number goes before the body that holds the new settings. It is signed here and unsigned in
// the other task calls, but 32 bits wide in both cases.
uint32_t CVXClient::dwModifyTask(Session* pclSession, int32_t nTask, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ModifyTask, pclSession).Send(nTask, pclBody).dwReply(pclBody);
}

uint32_t CVXClient::dwDeleteTask(Session* pclSession, uint32_t dwTask, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DeleteTask, pclSession).Send(dwTask).dwReply(pclBody);
}

// Sends the number alone; what is known of the task comes back in pclBody, so anything that the
// caller had put there is not sent.
uint32_t CVXClient::dwVInfoTask(Session* pclSession, uint32_t dwTask, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInfoTask, pclSession).Send(dwTask).dwReply(pclBody);
}

uint32_t CVXClient::dwTaskList(Session* pclSession, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::TaskList, pclSession).Send().dwReply(ppszList, pclBody);
}

// dwState works both ways: its value goes out as the second field, and dwReply then writes the
// state into the same variable. The caller must set it beforehand and pass something that may be
// changed.
uint32_t CVXClient::dwActivateTask(Session* pclSession, uint32_t dwTask, uint32_t& dwState, int32_t nOption,
                                   Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ActivateTask, pclSession)
        .Send(dwTask, dwState, nOption)
        .dwReply(&dwState, pclBody);
}

// pclBody is sent here too, even though the call is made for what comes back in it, so its
// contents beforehand matter.
uint32_t CVXClient::dwChargeParam(Session* pclSession, const char* pszName, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ChargeParam, pclSession).Send(pszName, pclBody).dwReply(pclBody);
}

// Request and reply have exactly the shape of dwChargeParam; the function code alone separates
// saving from loading.
uint32_t CVXClient::dwSauveParam(Session* pclSession, const char* pszName, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SauveParam, pclSession).Send(pszName, pclBody).dwReply(pclBody);
}

// The name suffices, so unlike the two calls above this one sends no body.
uint32_t CVXClient::dwSupprimeParam(Session* pclSession, const char* pszName, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeParam, pclSession).Send(pszName).dwReply(pclBody);
}

uint32_t CVXClient::dwListeParam(Session* pclSession, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ListeParam, pclSession).Send().dwReply(ppszList, pclBody);
}

// Stored procedures, code elements and triggers

uint32_t CVXClient::dwExecuteProc(Session* pclSession, uint32_t nContext, const char* pszProcedure, Body* pclBody) {
    // pclBody accompanies the procedure's name in the request and then takes the reply. What the
    // caller passes in it is therefore not to be relied on afterwards.
    return CRemoteCall(this, eFUNCTION::ExecuteProc, pclSession).Send(nContext, pszProcedure, pclBody).dwReply(pclBody);
}

// After the kind and the 64-bit element come three strings, then a single byte and a 32-bit value.
// byOption must remain a uint8_t, or the argument would change its size.
uint32_t CVXClient::dwAddRZL(Session* pclSession, uint32_t dwKind, uint64_t qwElement, const char* pszName,
                             const char* pszVersion, const char* pszAnalysisGUID, uint8_t byOption, uint32_t dwContent,
                             Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AddRZL, pclSession)
        .Send(dwKind, qwElement, pszName, pszVersion, pszAnalysisGUID, byOption, dwContent)
        .dwReply(pclBody);
}

// Kind, element and name designate what is deleted and are placed as in dwAddRZL; the version and
// what follows it are not sent.
uint32_t CVXClient::dwDeleteRZL(Session* pclSession, uint32_t dwKind, uint64_t qwElement, const char* pszName,
                                Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DeleteRZL, pclSession).Send(dwKind, qwElement, pszName).dwReply(pclBody);
}

// Made without a session, with pszText put in front of five fields that keep the order of
// dwAddRZL. The verdict comes back through pdwVerdict and is distinct from the return value.
uint32_t CVXClient::dwCheckRZL(const char* pszText, uint32_t dwKind, uint64_t qwElement, const char* pszName,
                               const char* pszVersion, const char* pszAnalysisGUID, uint32_t* pdwVerdict,
                               Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CheckRZL)
        .Send(pszText, dwKind, qwElement, pszName, pszVersion, pszAnalysisGUID)
        .dwReply(pdwVerdict, pclBody);
}

// dwKinds restricts the list on the server's side; the text received is passed on without
// filtering here.
uint32_t CVXClient::dwStoredElementList(Session* pclSession, uint32_t dwKinds, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::StoredElementList, pclSession).Send(dwKinds).dwReply(ppszList, pclBody);
}

// The trigger's name goes before the procedure's, both being strings. The analysis is given as a
// GUID by pointer, not as text as in dwAddRZL, and pclBody is sent after the version.
uint32_t CVXClient::dwAddTrigger(Session* pclSession, const char* pszTrigger, const char* pszProcedure, int32_t nBefore,
                                 const GUID* pstAnalysis, uint32_t dwVersion, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AddTrigger, pclSession)
        .Send(pszTrigger, pszProcedure, nBefore, pstAnalysis, dwVersion, pclBody)
        .dwReply(pclBody);
}

// Sends pclBody after the name, whereas dwSupprimeParam, otherwise of the same shape, sends the
// name alone.
uint32_t CVXClient::dwDropTrigger(Session* pclSession, const char* pszTrigger, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::DropTrigger, pclSession).Send(pszTrigger, pclBody).dwReply(pclBody);
}

// One call serves to switch on and off: nActive carries the choice and goes out as given, before
// the body.
uint32_t CVXClient::dwActivateTrigger(Session* pclSession, const char* pszTrigger, int32_t nActive, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ActivateTrigger, pclSession)
        .Send(pszTrigger, nActive, pclBody)
        .dwReply(pclBody);
}

// Names no trigger among its fields; all that the server has to check must be in pclBody.
uint32_t CVXClient::dwCheckTrigger(Session* pclSession, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CheckTrigger, pclSession).Send(pclBody).dwReply(pclBody);
}

// Unlike dwTaskList and dwStoredElementList, this sends pclBody as well, so it should not hold
// leftovers from an earlier call. The list is read before the body is filled again.
uint32_t CVXClient::dwTriggerList(Session* pclSession, uint32_t dwOptions, char** ppszList, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::TriggerList, pclSession).Send(dwOptions, pclBody).dwReply(ppszList, pclBody);
}

// The debugger's data is an input buffer of its own, sent ahead of pclBody; only the latter is
// used for the reply.
uint32_t CVXClient::dwAttacheDebogueur(Session* pclSession, const CSimpleBuffer* pclDebugger, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AttacheDebogueur, pclSession).Send(pclDebugger, pclBody).dwReply(pclBody);
}
