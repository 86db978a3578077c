#pragma once

#include <atomic>
#include <unordered_map>
#include <vector>

#include "access/SnapShot.h"
#include "base/Ref.h"
#include "base/TString.h"
#include "client/Capabilities.h"
#include "client/Handles.h"
#include "client/Reconnectable.h"
#include "client/TrameSorter.h"

/// The sort of a result set as the server states it when it makes one.
namespace resultsort {
constexpr uint8_t None = 0;
constexpr uint8_t Ascending = 1;
constexpr uint8_t Descending = 2;
}  // namespace resultsort

class CHashTerminateDataAccess;
class CMemo;
class CNAVXConnection;
class CSerialiseClientServeur;
class CVXClient;

/// A result set that a database server computes: a view of a server file, or the result of a query on a server. The
/// server pushes its records page after page while the request that runs it is pending; the page sorter puts them back
/// in order and the fill thread copies them into the memory table, which the program reads like any result set.
///
/// It is registered in the cache manager under its connection and its server access number, so that the workers of
/// the connection find it for its pages, memos and filling errors.
class CSnapShotVXClient : public IReconnectable, public CSnapShot {
public:
    /// Takes a reference on the session.
    CSnapShotVXClient(CNAVXConnection* pclSession, const char* pszName, CTable* pclTable,
                      CDataAccessParameters* pclParameters, CContext* pclContext);
    ~CSnapShotVXClient() override;
    void _vTerminate() override;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::ServerSnapShot; }
    bool vbSnapShot() const override { return true; }
    uint32_t veGetReconnectID() override { return reconnect::ResultSet; }
    uint32_t vxdwGetCharset() override { return m_dwCharset; }
    bool vbUseDBOnServer(CNAVXConnection* pclSession, const char* pszDatabase) override;

    /// Null once it has been terminated.
    CNAVXConnection* pclGetConnection() const { return m_pclSession.get(); }
    CNAVXConnection* pclGetNAVXConnection() const { return m_pclSession.get(); }
    CVXClient* pclGetVXClient() const;
    bool bServerSupports(eFONC_CS eCapability) const;
    /// The key of the result set in the cache manager.
    uint32_t dwGetIdClient() const { return m_dwDataAccessServer; }
    void SetDataAccessServer(uint32_t dwAccess) { m_dwDataAccessServer = dwAccess; }
    /// Registers it in the cache manager under its connection and its server number.
    void Register();

    void xSetTableSrc(const char* pszTable) { m_sTableSrc = pszTable; }
    /// A join has its two files: the first one named as its source is not the side of its records.
    void SetJoin(bool bJoin) { m_bJoin = bJoin; }
    bool vbShowsReadRecord() const override { return !m_sTableSrc.bEstVide() && !m_bJoin; }
    void SetRoutingOffset(int64_t llOffset) { m_llRoutingOffset = llOffset; }
    void SetRoutingSize(uint32_t nSize) { m_nRoutingSize = nSize; }
    /// Without an offset of its own, the offset of its routing: that of the record numbers that a view made over this
    /// one keeps in its records.
    uint32_t nGetRecordRoutingOffset() const override {
        return m_llRoutingOffset < 0 ? CSnapShot::nGetRecordRoutingOffset() : static_cast<uint32_t>(m_llRoutingOffset);
    }
    uint32_t nGetRecordRoutingSizeFromSource() const override { return m_nRoutingSize; }
    /// The result of a query whose writes go to the server first.
    void SetServerKept(bool bKept) { m_bServerKept = bKept; }
    /// What the server needs to make the result set again after a lost link: the statement of a query, the options
    /// of a view.
    void SetQueryText(const CAUStringManip& clText) { m_sQueryText = CAUString(clText); }
    void SetViewOptions(uint32_t dwOptions) { m_dwViewOptions = dwOptions; }
    /// Adds a further session that the result set reads from, once, with a reference.
    void AddConnection(CNAVXConnection* pclSession);
    bool bUseConnection(const CNAVXConnection* pclSession) const;
    /// Reads the state of the result set that the server sent after its creation, and takes the sort that it states.
    void DeserializeSnapShotAfterInit(CRZBuffer* pclPart);

    // ---- What the workers of the connection call, under the cache manager's lock of result sets

    CTrameSorter& clGetSorter() { return m_clSorter; }
    uint8_t byGetExecNumber() const { return m_byExecNumber.load(); }
    bool bIsComplete() const { return m_bComplete.load(); }
    /// Keeps the error (its content is moved) as the filling error, and wakes the fill thread.
    void SetErrorDuringThreadFilling(CXError* pclError);
    /// The memo of that item for the record of that identifier, which has not come yet. The memo's description is in
    /// part 0 of the message. Its handle, given in `*pdwLent`, stays lent until the record is applied or the result set
    /// ends.
    CMemo* pclAddRecordMemoForPage(uint32_t dwRecord, uint32_t nMemo, CSerialiseClientServeur* pclMessage,
                                   uint32_t* pdwLent);

    // ---- What the page sorter calls, inside the critical section

    /// Adds the page's records to the memory table; false when no page follows it.
    bool bDeserialisePageNew(CSerialiseClientServeur* pclPage);
    bool bDeserialisePageOld(CSerialiseClientServeur* pclPage);

    // ---- Operations of a result set

    void xVExecuteVue(const CAUStringManip& clCondition) override;
    void xVEffaceVue() override;
    void xVVueVersFichier() override;
    void xVAjoute(uint32_t dwOptions) override;
    void xVModifie(int64_t llRecord, uint32_t dwOptions) override;
    void xVSupprime(int64_t llRecord, uint32_t dwOptions) override;
    void xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) override;
    void xVSupprimeTout() override;
    /// The version of the result set as its server counts it.
    uint32_t xnVVersion() override;
    /// The program's side of the view is its own access of the file that the server views.
    void vxCopyCurrentRecordIntoSource() override;
    void vxInitCurrentRecordFromSource() override;
    void vSetFillingErrorHandled(bool bRetry) override;
    /// Reads the first record, for a program that asks for a value before any read.
    void xAutoRead();
    /// Has the server make this a copy of the other.
    void xInitFromSnapShot(CSnapShotVXClient* pclOther);
    /// Tells the server that the program interrupted the fill.
    void OnEscape();
    /// When its server ends accesses in batches, ends the result set here and hands its references to the batch.
    void Terminate(CHashTerminateDataAccess* pclBatch);

    /// For a thread of the program: a result set on the same records, which its server copies too.
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    void vxCopyContext(CContext* pclContext, CSnapShotVXClient* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Takes the number of the server's copy of the source's access.
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;

    // ---- Reconnection

    void vxReconnect(CReconnectInfo* pclInfo) override;
    void vxReconnectPatch(CReconnectInfo* pclInfo, CRZBuffer* pclAnswer) override;

protected:
    void _vxFillTable(const CAUStringManip& clCondition, CItemData* pclItem, uint32_t dwOptions,
                      CXError* pclError) override;
    void vxThread_xFill(stFillThread& stThread) override;
    void _vOnStopFilling() const override { const_cast<CTrameSorter&>(m_clSorter).OnStop(); }
    /// The server locks and unlocks the file itself.
    void _vxLockSource() override {}
    void _vxUnLockSource() override {}

private:
    /// An empty one, that a copy of context fills.
    CSnapShotVXClient();

    /// A record that receives its memos before it comes.
    struct stMemoRecord {
        CRef<CRecord> pclRecord;
        std::vector<CHandle> aclLent;
    };
    enum class eWRITE { Add, Modify, Delete, CrossOut };

    /// Raises the execution number, and gives up the pages of the one before.
    void __NextExecution();
    /// Sends the execution of the view to the server, which pushes its pages meanwhile.
    void __xExecuteOnServer(const CAUStringManip& clCondition);
    /// Applies pages until the last one, a stop or a filling error that the program does not retry.
    void __xFillFromPages(stFillThread* pstThread);
    /// The filling error that the server or the link gave, taken away.
    std::unique_ptr<CXError> __pclTakeServerError();
    void __Terminate();
    /// A write that the server makes first, for a query's result kept on the server.
    void __xWriteOnServer(eWRITE eWrite, int64_t llRecord, uint32_t dwOptions, uint16_t* pwState);
    bool __bWritesOnServer() const { return m_bQueryMode && m_bServerKept; }
    void __xCheckServerError(uint32_t dwResult, CSerialiseClientServeur* pclReply) const;
    const char* __pszDatabase() const;

    CTString m_sTableSrc;
    int64_t m_llRoutingOffset = -1;
    uint32_t m_nRoutingSize = 0;
    std::atomic<uint8_t> m_byExecNumber = 0;
    std::atomic<bool> m_bComplete = false;
    CTrameSorter m_clSorter;
    uint32_t m_dwCharset = 0;
    CRef<CNAVXConnection> m_pclSession;
    /// The connection under which it is registered, while it is.
    CVXClient* m_pclRegisteredOn = nullptr;
    std::unordered_map<uint32_t, stMemoRecord> m_mapMemoRecords;
    std::vector<CRef<CNAVXConnection>> m_apclOtherSessions;
    bool m_bServerKept = false;
    bool m_bJoin = false;
    bool m_bEnded = false;
    /// A copy's source's number on the server, until the copy knows its own.
    uint32_t m_dwPendingServerReference = 0;
    CAUString m_sQueryText;
    uint32_t m_dwViewOptions = 0;

    // The state that the server gave.
    uint32_t m_dwCountEstimate = 0;
    uint8_t m_byFillState = 0;
    uint8_t m_abyViewState[2] = {};

    /// Guards the error below; never held across a wait.
    std::mutex m_clServerErrorMutex;
    std::unique_ptr<CXError> m_pclServerError;
    /// The generic record into which the fill thread reads each record of a page.
    CRef<CRecord> m_pclPageRecord;
};
