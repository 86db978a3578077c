// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "client/Notifier.h"
#include "client/ReconnectInfo.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"

void CNotif::Process() {
    xThrowPending("CNotif::Process");
}

void CReconnectInfo::AddSession(CNAVXConnection*) {
    xThrowPending("CReconnectInfo::AddSession");
}

void CReconnectInfo::xReconnectSession() {
    xThrowPending("CReconnectInfo::xReconnectSession");
}

void CReconnectInfo::xExecute() {
    xThrowPending("CReconnectInfo::xExecute");
}

void CReconnectInfo::Disconnect() {
    xThrowPending("CReconnectInfo::Disconnect");
}

uint32_t CVXClient::dwTerminate(uint32_t, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwTerminate");
}

uint32_t CVXClient::dwCopyOfContext(uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwCopyOfContext");
}

uint32_t CVXClient::dwSetCreateLocale(CVXClient::Session*, uint32_t, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwSetCreateLocale");
}

void CVXClient::SetDataAccessParameter(CVXClient::Session*, uint32_t, const char*, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::SetDataAccessParameter");
}

uint32_t CVXClient::dwVCreationSiInnexistantVOuvreList(CVXClient::Session*, uint32_t, int32_t, uint32_t, uint8_t,
                                                       const char*, CVXClient::Body*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCreationSiInnexistantVOuvreList");
}

uint32_t CVXClient::dwVFermeList(CVXClient::Session*, int32_t, CVXClient::Body*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVFermeList");
}

uint32_t CVXClient::dwVDeclareExterne(CVXClient::Session*, uint32_t, const char*, const char*, const char*, const char*,
                                      CVXClient::Body*) {
    xThrowPending("CVXClient::dwVDeclareExterne");
}

uint32_t CVXClient::dwAnnuleDeclaration(CVXClient::Session*, uint32_t, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwAnnuleDeclaration");
}

uint32_t CVXClient::dwVChangeNom(CVXClient::Session*, uint32_t, const char*, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVChangeNom");
}

uint32_t CVXClient::dwVAnnuleAlias(CVXClient::Session*, uint32_t, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVAnnuleAlias");
}

uint32_t CVXClient::dwCancelAllAlias(uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwCancelAllAlias");
}

uint32_t CVXClient::dwVDecritLiaison(uint32_t, const char*, const char*, uint32_t, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVDecritLiaison");
}

uint32_t CVXClient::dwVListeLiaison(CVXClient::Session*, uint32_t, const char*, uint32_t, char**, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVListeLiaison");
}

uint32_t CVXClient::dwSetIntegrityCheckToAll(uint32_t, uint32_t, uint8_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwSetIntegrityCheckToAll");
}

uint32_t CVXClient::dwSetIntegrityCheck(uint32_t, const char*, const char*, const char*, const char*, const char*,
                                        const char*, const char*, const char*, uint32_t, uint8_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwSetIntegrityCheck");
}

uint32_t CVXClient::dwSetIntegrityCheck2(CVXClient::Session*, uint32_t, uint32_t, uint32_t, const char*, const char*,
                                         const char*, const char*, const char*, const char*, const char*, const char*,
                                         uint32_t, uint8_t, uint8_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwSetIntegrityCheck2");
}

uint32_t CVXClient::dwVInfoBlocage(CVXClient::Session*, uint32_t, uint32_t, const char*, int64_t, char**,
                                   CVXClient::Body*) {
    xThrowPending("CVXClient::dwVInfoBlocage");
}

uint32_t CVXClient::dwVReindexe(CVXClient::Session*, uint32_t, const char*, const char*, const char*, _eVNDXMODE,
                                uint64_t, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVReindexe");
}

uint32_t CVXClient::dwVVerifieIndex(CVXClient::Session*, uint32_t, const char*, const char*, uint64_t, uint32_t*,
                                    char**, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVVerifieIndex");
}

uint32_t CVXClient::dwTableList(CVXClient::Session*, uint32_t, char**, CVXClient::Body*) {
    xThrowPending("CVXClient::dwTableList");
}

uint32_t CVXClient::dwTableListGUID(CVXClient::Session*, uint32_t, uint32_t, char**, CVXClient::Body*) {
    xThrowPending("CVXClient::dwTableListGUID");
}

uint32_t CVXClient::dwTableExistsOnDisk(CVXClient::Session*, uint32_t, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwTableExistsOnDisk");
}

bool CVXClient::bFichierExistOnDisk(const char*, const char*) {
    xThrowPending("CVXClient::bFichierExistOnDisk");
}

uint32_t CVXClient::dwGetExternalTableDescEx(CVXClient::Session*, const char*, const char*, int32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwGetExternalTableDescEx");
}

uint32_t CVXClient::dwGetExternalTableDescNoSession(const char*, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwGetExternalTableDescNoSession");
}

uint32_t CVXClient::dwVSupprimeFichier(CVXClient::Session*, const char*, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVSupprimeFichier");
}

uint32_t CVXClient::dwVSupprimeFichierEx(CVXClient::Session*, const char*, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVSupprimeFichierEx");
}

uint32_t CVXClient::dwVCopieFichierVersServeur(CVXClient::Session*, uint32_t, const char*, uint32_t, uint32_t, uint32_t,
                                               uint32_t, uint64_t, uint32_t, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierVersServeur");
}

uint32_t CVXClient::dwVCopieFichierVersServeur2(CVXClient::Session*, uint32_t, const char*, const char*, uint32_t,
                                                uint32_t, uint32_t, uint32_t, uint64_t, uint32_t, uint32_t,
                                                CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierVersServeur2");
}

uint32_t CVXClient::dwVCopieFichierVersServeur3(CVXClient::Session*, uint32_t, const char*, const char*, uint32_t,
                                                uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint32_t, uint32_t,
                                                CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierVersServeur3");
}

uint32_t CVXClient::dwVCopieFichierVersClient(CVXClient::Session*, uint32_t, const char*, const char*, const char*,
                                              const char*, uint32_t, uint32_t, uint32_t, uint32_t, uint64_t,
                                              CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierVersClient");
}

uint32_t CVXClient::dwVCopieFichierVersClient2(CVXClient::Session*, uint32_t, const char*, const char*, const char*,
                                               const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t,
                                               uint32_t, uint64_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierVersClient2");
}

uint32_t CVXClient::dwVCopieFichierServeurVersServeur(CVXClient::Session*, uint32_t, uint32_t, const char*, const char*,
                                                      int32_t, uint64_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierServeurVersServeur");
}

uint32_t CVXClient::dwVCopieFichierServeurVersServeur2(CVXClient::Session*, uint32_t, uint32_t, const char*,
                                                       const char*, const char*, int32_t, uint64_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierServeurVersServeur2");
}

uint32_t CVXClient::dwVCopieFichierInitServeurSrc(CVXClient::Session*, uint32_t, const char*, uint32_t*, uint32_t*,
                                                  uint32_t*, uint32_t*, uint32_t, int32_t, uint32_t*,
                                                  CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierInitServeurSrc");
}

uint32_t CVXClient::dwVCopieFichierInitServeurSrc2(CVXClient::Session*, uint32_t, const char*, uint32_t*, uint32_t*,
                                                   uint32_t*, uint32_t*, uint32_t*, uint32_t, int32_t, uint32_t*,
                                                   CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierInitServeurSrc2");
}

uint32_t CVXClient::dwVCopieFichierTermServeurSrc(CVXClient::Session*, uint32_t, CVXClient::Body*) {
    xThrowPending("CVXClient::dwVCopieFichierTermServeurSrc");
}

uint32_t Wrapper_AddPageToSnapShot(stServerCall&) {
    xThrowPending("Wrapper_AddPageToSnapShot");
}

uint32_t Wrapper_GetPageIdAndCurrentPosition(stServerCall&) {
    xThrowPending("Wrapper_GetPageIdAndCurrentPosition");
}

uint32_t Wrapper_dwGetVXSessionId(stServerCall&) {
    xThrowPending("Wrapper_dwGetVXSessionId");
}

uint32_t Wrapper_dwGetTableDesc(stServerCall&) {
    xThrowPending("Wrapper_dwGetTableDesc");
}

uint32_t Wrapper_bTableNameExists(stServerCall&) {
    xThrowPending("Wrapper_bTableNameExists");
}

uint32_t Wrapper_ErrorDuringThreadFilling(stServerCall&) {
    xThrowPending("Wrapper_ErrorDuringThreadFilling");
}

uint32_t Wrapper_dwGetContextInitialState(stServerCall&) {
    xThrowPending("Wrapper_dwGetContextInitialState");
}

uint32_t Wrapper_dwGetDBNamePhysicalName(stServerCall&) {
    xThrowPending("Wrapper_dwGetDBNamePhysicalName");
}

uint32_t Wrapper_dwGetBlock(stServerCall&) {
    xThrowPending("Wrapper_dwGetBlock");
}

uint32_t Wrapper_dwWriteBlock(stServerCall&) {
    xThrowPending("Wrapper_dwWriteBlock");
}

uint32_t Wrapper_dwGetBlockFromOtherServer(stServerCall&) {
    xThrowPending("Wrapper_dwGetBlockFromOtherServer");
}

uint32_t Wrapper_dwAddBlockToMemo(stServerCall&) {
    xThrowPending("Wrapper_dwAddBlockToMemo");
}

uint32_t Wrapper_dwGetMemoBlock(stServerCall&) {
    xThrowPending("Wrapper_dwGetMemoBlock");
}

uint32_t Wrapper_dwCreateMemoForSnapShot(stServerCall&) {
    xThrowPending("Wrapper_dwCreateMemoForSnapShot");
}

uint32_t Wrapper_dwAddBlockToMemoSnapShot(stServerCall&) {
    xThrowPending("Wrapper_dwAddBlockToMemoSnapShot");
}

uint32_t Wrapper_dwMakeTableDescriptionArray(stServerCall&) {
    xThrowPending("Wrapper_dwMakeTableDescriptionArray");
}

uint32_t Wrapper_dwGetPasswordList(stServerCall&) {
    xThrowPending("Wrapper_dwGetPasswordList");
}

uint32_t Wrapper_dwGetCachePageLimit(stServerCall&) {
    xThrowPending("Wrapper_dwGetCachePageLimit");
}

uint32_t Wrapper_dwAddLogBlock(stServerCall&) {
    xThrowPending("Wrapper_dwAddLogBlock");
}

uint32_t Wrapper_dwGetRZLBlock(stServerCall&) {
    xThrowPending("Wrapper_dwGetRZLBlock");
}
