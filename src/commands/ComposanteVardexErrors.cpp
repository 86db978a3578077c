// Errors, their assistance, and triggers.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

namespace {

constexpr int32_t nWholeItem = -1;
/// What the trigger commands of version 5.5 answer when they could not run.
constexpr int32_t nTriggerFailed = 4;

}  // namespace

int32_t CComposanteVardex::VErreur(int32_t nMode) {
    return __CallForValue(0, &CContext::bVErreur, nMode);
}

int32_t CComposanteVardex::VErreurBlocage() {
    return __CallForValue(0, &CContext::bVErreurBlocage);
}

int32_t CComposanteVardex::VErreurDoublon() {
    return __CallForValue(0, &CContext::bVErreurDoublon);
}

int32_t CComposanteVardex::VErreurIntegrite() {
    return __CallForValue(0, &CContext::bVErreurIntegrite);
}

int32_t CComposanteVardex::VErreurMotDePasse() {
    return __CallForValue(0, &CContext::bVErreurMotDePasse);
}

CKLDSTR CComposanteVardex::VErreurInfo(int32_t nKind) {
    return __sCallForText(&CContext::bVErreurInfo, nKind);
}

CAny CComposanteVardex::VErreurModification(Text pszFile, Text pszItem, int32_t nKind) {
    return VErreurModification(pszFile, pszItem, nWholeItem, nKind);
}

CAny CComposanteVardex::VErreurModification(Text pszFile, Text pszItem, int32_t nIndex, int32_t nKind) {
    CAny clValue;
    __bCall(&CContext::bVErreurModification, &clValue, pszFile, pszItem, nIndex, nKind);
    return clValue;
}

int32_t CComposanteVardex::VErreurEtatModification(Text pszFile, int32_t nKind) {
    return __CallForValue(_eVRECORDSTATE::Invalid, &CContext::bVErreurEtatModification, pszFile, nKind);
}

int32_t CComposanteVardex::VSurErreur(Text pszFile, int32_t nKinds, Text pszElement) {
    return __bCall(&CContext::bVSurErreur, pszFile, nKinds, piGetVM(), pszElement);
}

int32_t CComposanteVardex::VDecritTrigger(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition) {
    return __bCall(&CContext::bVDecritTrigger, pszFiles, pszCommands, pszProcedure, nPosition);
}

int32_t CComposanteVardex::VActiveTrigger(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bCall(&CContext::bVActiveTrigger, pszFiles, pszCommands, nPosition);
}

int32_t CComposanteVardex::VActiveTrigger(int32_t nPosition) {
    return VActiveTrigger(nullptr, nullptr, nPosition);
}

int32_t CComposanteVardex::VDesactiveTrigger(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bCall(&CContext::bVDesactiveTrigger, pszFiles, pszCommands, nPosition);
}

int32_t CComposanteVardex::VDesactiveTrigger(int32_t nPosition) {
    return VDesactiveTrigger(nullptr, nullptr, nPosition);
}

int32_t CComposanteVardex::VDetruitTrigger(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bCall(&CContext::bVDetruitTrigger, pszFiles, pszCommands, nPosition);
}

int32_t CComposanteVardex::VDetruitTrigger(int32_t nPosition) {
    return VDetruitTrigger(nullptr, nullptr, nPosition);
}

int32_t CComposanteVardex::VDecritTrigger_55(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition) {
    return __CallForValue(nTriggerFailed, &CContext::bVDecritTrigger_55, pszFiles, pszCommands, pszProcedure,
                          nPosition);
}

int32_t CComposanteVardex::VDecritTrigger_55(Text pszFiles, Text pszCommands, int32_t nPosition, int32_t bActivate) {
    return __CallForValue(nTriggerFailed, &CContext::bVActivateTrigger_55, pszFiles, pszCommands, nPosition, bActivate);
}

int32_t CComposanteVardex::VDecritTrigger_55(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __CallForValue(nTriggerFailed, &CContext::bVDetruitTrigger_55, pszFiles, pszCommands, nPosition);
}
