#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "base/SimpleBuffer.h"
#include "client/Handles.h"

class CContext;
class CHashInfoCpyCtx;
class CHashTableBounce;
class CKLDSTR;
class CNAVXConnectionDescription;
class CReconnectInfo;
class CSerialiseClientServeur;
class CTableManager;
class ICopyContextInfo;
class INADriver;
enum class eBUFFER_CRYPTMETHOD : int32_t;
enum class eFONC_CS : uint8_t;
enum class ePROVIDER : int32_t;

/// One connection of a context: a session on a database server, a connection made by a native driver, or nothing at
/// all for the engine's own files. It serves the thread of its context.
class CNAVXConnection : public CRZUnknown {
public:
    /// What xInterruptedTransactionCS finds when there is none.
    static constexpr uint32_t NoTransaction = 0xFFFFFFFF;

    /// Empty, for the copy of a context.
    CNAVXConnection();
    /// Holds the description. A session that has no context speaks as context 0, with no table parameters.
    CNAVXConnection(CContext* pclContext, CNAVXConnectionDescription* pclDescription, bool bDynamicallyDescribed);
    /// Closes, and rolls back the native transactions, whatever fails.
    ~CNAVXConnection() override;
    CNAVXConnection(const CNAVXConnection&) = delete;
    CNAVXConnection& operator=(const CNAVXConnection&) = delete;

    virtual void vxCopyContext(CContext* pclContext, CNAVXConnection* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CNAVXConnection* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                              uint32_t dwOptions);
    /// Only now does the copy take its parent's session identifier.
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

    CNAVXConnectionDescription* pclGetConnectionDescription() const { return m_pclDescription.get(); }
    CContext* pclGetContext() const { return m_pclContext; }
    uint32_t nGetContextID() const;
    ePROVIDER eGetProvider() const;
    /// The data source, by which errors name the server. Never null.
    const char* pszGetSourceName() const;
    bool bDynamicallyDescribed() const { return m_bDynamicallyDescribed; }
    bool bAutoDestructOnClose() const { return m_bAutoDestructOnClose; }
    void SetAutoDestructOnClose(bool bAutoDestruct) { m_bAutoDestructOnClose = bAutoDestruct; }

    void xOpen(CTableManager* pclManager);
    /// Only a driver's refusal throws, and leaves the connection open.
    void xClose();
    bool bUserOpened() const { return m_bOpened; }
    bool bValidConnection();
    /// A text for the caller to free with STR_Delete; empty without a driver.
    void xConnexionDiagnostic(char** ppszResult, const char* pszRequest, uint32_t dwFlags);

    // Native drivers

    /// Null unless the connection is open or has a transaction.
    INADriver* piGetNADriver() const { return m_piDriver; }
    bool bTransactionOpened() const { return m_nNativeTransactions != 0; }
    /// A begin that the driver refuses still counts.
    void xTransactionBegin(const char* pszName);
    void xTransactionCommit(const char* pszName);
    void xTransactionRollBack(const char* pszName);
    /// The context's own transaction on the driver's database: begun with it, or when the connection opens
    /// while it is open, and ended with it.
    bool bInContextTransaction() const { return m_bInContextTransaction; }
    void xJoinContextTransaction();
    void xEndContextTransaction(bool bCommit);

    // The session on a server

    /// Null when closed. A reconnection replaces it, but the former one lasts until this connection closes.
    CVXClient* pclGetVXClient() const { return m_pclVXClient; }
    /// Takes over the caller's reference, and forgets the session identifier.
    void SetVXClient(CVXClient* pclClient);
    /// False without a server.
    bool bIsFoncSupported(eFONC_CS eCapability) const;
    /// handle::NoSession when there is none.
    uint32_t dwGetSessionId() const { return m_dwSessionId; }
    void SetSessionID(uint32_t dwSessionId) { m_dwSessionId = dwSessionId; }
    CSimpleBuffer* pclGetSessionKey() { return &m_clSessionKey; }
    eBUFFER_CRYPTMETHOD eGetCryptMethode() const;
    bool bCompress() const;
    /// Gives a call's result back, unless it is reply::Error: then throws the error that the body holds.
    uint32_t xdwCheck(uint32_t dwResult, CSerialiseClientServeur* pclBody) const;

    /// Joins the set if its link is lost. Throws err::ReconnectInTransaction.
    void xReconnect(CReconnectInfo* pclInfo);
    /// Writes the three parts that end these accesses on the server, and gives back one reference for each, which may
    /// destroy this object. With only one other reference left the session ends too: the caller holds the client.
    void TerminateCS(std::span<const uint32_t> adwAccesses, CSerialiseClientServeur* pclBody);
    /// Each tells a server that is not yet in the set, and adds it.
    void xSetLocale(uint32_t dwLocale, CHashTableBounce* pclClientsDone);
    void xChangeNation(uint32_t dwNation, CHashTableBounce* pclClientsDone);

    // Transactions on the server; these do nothing when it has none.

    bool bIsTransactionInProgress() const { return m_bTransactionInProgress; }
    void SetTransactionInProgress(bool bInProgress) { m_bTransactionInProgress = bInProgress; }
    void xStartTransactionCS(CContext* pclContext);
    void xCommitTransactionCS(CContext* pclContext);
    /// Also puts the former values back into the open accesses.
    void xRollBackTransactionCS(CContext* pclContext);
    /// These three open the connection if need be.
    void xRollBackAllInterruptedTransactionCS(CContext* pclContext);
    void xRollBackAllInterruptedTransactionCSOnDatabase(CContext* pclContext, const char* pszDatabase);
    void xInterruptedTransactionCS(CContext* pclContext, uint32_t* pdwTransaction, CKLDSTR* psStation,
                                   CKLDSTR* psApplication, CKLDSTR* psMachine);

private:
    void _xOpenCS(CTableManager* pclManager);
    void _xCloseCS();
    void __xCloseSession(CVXClient& clClient);
    uint32_t __xdwCheckOnDatabase(uint32_t dwResult, CSerialiseClientServeur* pclBody) const;
    void __ReleaseClients();
    bool __xbOpenForTransactions(CContext* pclContext);
    void __xRestoreRecords(CContext* pclContext, CSerialiseClientServeur& clReply);
    bool __xbFirstToTell(eFONC_CS eCapability, CHashTableBounce* pclClientsDone);

    void _xOpenNative();
    INADriver& __xiDriver();
    void _xReleaseDriver();
    void __xEndTransaction(bool bCommit, const char* pszName);
    [[noreturn]] void __xThrowDriverError();
    void __ReportTopology(int32_t nKind, const char* pszText) const;

    CRef<CNAVXConnectionDescription> m_pclDescription;
    bool m_bOpened = false;
    int32_t m_nNativeTransactions = 0;
    bool m_bInContextTransaction = false;
    bool m_bAutoDestructOnClose = false;
    bool m_bDynamicallyDescribed = false;
    INADriver* m_piDriver = nullptr;
    bool m_bOpeningServer = false;  ///< stays set when the opening failed on a lost link
    bool m_bTransactionInProgress = false;
    std::atomic<uint32_t> m_dwSessionId = handle::NoSession;
    uint32_t m_dwSavedSessionId = handle::NoSession;
    std::atomic<CVXClient*> m_pclVXClient = nullptr;
    CSimpleBuffer m_clSessionKey;
    CContext* m_pclContext = nullptr;
    /// Replaced by another thread's reconnection, while this one's may still be calling them.
    std::vector<CVXClient*> m_apclFormerClients;
};
