/*
 * Builds actions from a server's message or for a local context, and settles through an atomic
 * state and a semaphore whether a local one is carried out or given up.
 */
#include "clientcache/ActionClient.h"

#include "client/SerialiseClientServeur.h"

void CClientInfo::Serialize(CRZBuffer* pclBuffer) const {
    for (const CKLDSTR* psText : {&Login, &Machine, &Application, &Base, &Fichier})
        pclBuffer->SetString(psText->pszGetString());
}

void CClientInfo::xDeserialize(CRZBuffer* pclBuffer) {
    for (CKLDSTR* psText : {&Login, &Machine, &Application, &Base, &Fichier})
        *psText = CKLDSTR(pclBuffer->xpszGetString());
}

CActionClient::CActionClient(uint32_t dwCode, CSerialiseClientServeur* pclBody) : m_dwCode(dwCode) {
    if (bIsLocal()) xThrowInvalidMessage();
    pclBody->bDeserialisation();
    m_clClientInfo.xDeserialize(pclBody->pclGetRZBufferPartie(0, true));
    CAny* pclValues = nullptr;
    CSerializeRPC::bDeserializetabCAny(pclBody->pclGetRZBufferPartie(1, true), &m_nValues, &pclValues);
    m_aclValues.reset(pclValues);
}

CActionClient::CActionClient(CContext* pclContext, const char* pszText, int32_t nValue)
    : m_dwCode(action::Local), m_pclContext(pclContext), m_sText(pszText), m_nValue(nValue), m_clDone(0, 1) {}

void CActionClient::SetDone() {
    m_eState = eSTATE::Done;
    // Nothing may follow the post: the context that it wakes may destroy the action.
    m_clDone.Post();
}

bool CActionClient::bAwait(uint32_t dwMilliseconds) {
    if (m_clDone.WaitTimeout(dwMilliseconds) == sem::Ok) return true;
    // A timeout can race with bTake(), and the exchange decides: Queued means that nobody took the
    // action. Otherwise it is under way or finished, and Wait() consumes the post from SetDone().
    if (m_eState.exchange(eSTATE::GivenUp) == eSTATE::Queued) return false;
    m_clDone.Wait();
    return true;
}
