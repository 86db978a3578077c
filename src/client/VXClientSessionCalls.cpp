// Remote calls: sessions, contexts, settings and transactions.
#include "client/RemoteCall.h"

// Each method here packs its arguments into one remote call: a temporary CRemoteCall takes the
// client and an eFUNCTION value, Send takes the arguments in a fixed order, and dwReply collects
// the answer, whose result becomes the return value. Calls made for a session hand it to the
// constructor, while the closing calls pass plain ids through Send. SetLocale and SetNation stop
// after Send and collect no answer. dwInitConnection keeps request and reply in two bodies,
// whereas dwValidateConnection and dwFreePositionObjectRef use one body for both directions.
uint32_t CVXClient::dwInitConnection(Body* pclRequest, Body* pclReply) {
    return CRemoteCall(this, eFUNCTION::InitConnection).Send(pclRequest).dwReply(pclReply);
}

uint32_t CVXClient::dwValidateConnection(Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ValidateConnection).Send(pclBody).dwReply(pclBody);
}

uint32_t CVXClient::dwCloseSession(uint32_t dwSessionId, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CloseSession).Send(dwSessionId).dwReply(pclBody);
}

uint32_t CVXClient::dwCloseSessionEx(uint32_t dwSessionId, uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CloseSessionEx).Send(dwSessionId, nContext).dwReply(pclBody);
}

uint32_t CVXClient::dwCloseContext(uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CloseContext).Send(nContext).dwReply(pclBody);
}

uint32_t CVXClient::dwCloseContextAndSession(uint32_t dwSessionId, uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CloseContextAndSession).Send(dwSessionId, nContext).dwReply(pclBody);
}

uint32_t CVXClient::dwFreePositionObjectRef(Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::FreePositionObjectRef).Send(pclBody).dwReply(pclBody);
}

// dwReply gets no target here, so the returned value is all the caller learns; there is no body to
// look into for details.
uint32_t CVXClient::dwSetVNbEssais(int32_t nKind, int32_t nAttempts) {
    return CRemoteCall(this, eFUNCTION::SetVNbEssais).Send(nKind, nAttempts).dwReply();
}

// The chain ends at Send, so the caller gets no status and cannot tell from this method whether
// the locale was accepted.
void CVXClient::SetLocale(Session* pclSession, uint32_t dwLocale) {
    CRemoteCall(this, eFUNCTION::SetLocale, pclSession).Send(dwLocale);
}

void CVXClient::SetNation(Session* pclSession, uint32_t dwNation) {
    CRemoteCall(this, eFUNCTION::SetNation, pclSession).Send(dwNation);
}

uint32_t CVXClient::dwStartTransaction(Session* pclSession, uint32_t nContext, const char* pszStation,
                                       const char* pszArgument, uint32_t dwOptions, Body* pclBody) {
    // The session travels through the constructor and the context through Send, so nContext comes
    // first among the sent fields.
    return CRemoteCall(this, eFUNCTION::StartTransaction, pclSession)
        .Send(nContext, pszStation, pszArgument, dwOptions)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwCommitTransaction(Session* pclSession, uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CommitTransaction, pclSession).Send(nContext).dwReply(pclBody);
}

uint32_t CVXClient::dwRollBackTransaction(Session* pclSession, uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::RollBackTransaction, pclSession).Send(nContext).dwReply(pclBody);
}

uint32_t CVXClient::dwRollBackAllInterruptedTransaction(Session* pclSession, uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::RollBackAllInterruptedTransaction, pclSession).Send(nContext).dwReply(pclBody);
}

uint32_t CVXClient::dwRollBackAllInterruptedTransactionOnDatabase(Session* pclSession, uint32_t nContext,
                                                                  const char* pszDatabase, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::RollBackAllInterruptedTransactionOnDatabase, pclSession)
        .Send(nContext, pszDatabase)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwInterruptedTransaction(Session* pclSession, uint32_t nContext, uint32_t* pdwTransaction,
                                             char** ppszStation, char** ppszApplication, char** ppszMachine,
                                             Body* pclBody) {
    // The targets are listed in the order in which the reply is unpacked, with the body last;
    // swapping two of the char** arguments would still compile but would exchange the texts.
    return CRemoteCall(this, eFUNCTION::InterruptedTransaction, pclSession)
        .Send(nContext)
        .dwReply(pdwTransaction, ppszStation, ppszApplication, ppszMachine, pclBody);
}
