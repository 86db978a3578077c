// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "context/Context.h"

bool CContext::bSQLExecRZR(int32_t*, IVXContext::Text, uint32_t, CAny**) {
    xThrowPending("CContext::bSQLExecRZR");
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
