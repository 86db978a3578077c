#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/RZSem.h"
#include "base/TString.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

class CContext;
class CRZBuffer;
class CSerialiseClientServeur;

/// The codes of the actions that name no procedure or window of the program.
namespace action {
inline constexpr uint32_t Message = 0x40000000;
inline constexpr uint32_t Disconnection = 0x40000001;
inline constexpr uint32_t Local = 0x40000002;
}  // namespace action

/// The client from which an action comes.
class CClientInfo {
public:
    /// In their order on the wire.
    CKLDSTR Login;
    CKLDSTR Machine;
    CKLDSTR Application;
    CKLDSTR Base;
    CKLDSTR Fichier;

    void Serialize(CRZBuffer* pclBuffer) const;
    void xDeserialize(CRZBuffer* pclBuffer);
};

/// Something that the machine's main thread is asked to do, through CVXManager::AddActionClient.
///
/// The manager destroys a server's action once it has run. A local one is shared with the context that waits for it:
/// the manager destroys it if bTake fails, and the context if bAwait succeeds.
class CActionClient {
public:
    static constexpr uint32_t LocalTimeout = 20000;

    /// A server's action. Throws for a malformed body, and for action::Local, which no server may ask for.
    CActionClient(uint32_t dwCode, CSerialiseClientServeur* pclBody);
    /// A local action: to open a window.
    CActionClient(CContext* pclContext, const char* pszText, int32_t nValue);

    uint32_t dwGetCode() const { return m_dwCode; }
    bool bIsLocal() const { return m_dwCode == action::Local; }
    const CClientInfo& clGetClientInfo() const { return m_clClientInfo; }
    uint32_t nGetNbValues() const { return m_nValues; }
    CAny* pclGetValues() const { return m_aclValues.get(); }

    // A local action

    CContext* pclGetContext() const { return m_pclContext; }
    const char* pszGetText() const { return m_sText.pszGet(); }
    int32_t nGetValue() const { return m_nValue; }

    /// For the manager. False when the context has given up.
    bool bTake() { return m_eState.exchange(eSTATE::Taken) != eSTATE::GivenUp; }
    /// For the manager, which must not touch the action afterwards.
    void SetDone();
    /// For the context. False when the action was not taken in time; one that was is awaited without limit.
    bool bAwait(uint32_t dwMilliseconds = LocalTimeout);

private:
    enum class eSTATE { Queued, Taken, GivenUp, Done };

    uint32_t m_dwCode;
    CClientInfo m_clClientInfo;
    uint32_t m_nValues = 0;
    std::unique_ptr<CAny[]> m_aclValues;
    CContext* m_pclContext = nullptr;
    CTString m_sText;
    int32_t m_nValue = 0;
    std::atomic<eSTATE> m_eState = eSTATE::Queued;
    CRZSem m_clDone;
};
