// A table access as the source of a query: its browse, UPDATE and DELETE, and the routing.
#include <chrono>
#include <thread>

#include "access/RecordRoutingTAS.h"
#include "access/TableAccess.h"
#include "base/LittleEndian.h"
#include "context/Context.h"
#include "host/CommandeSql.h"
#include "items/ItemData.h"
#include "items/RecordGeneric.h"

namespace {

/// Leaves the file to others now and then during a long operation.
class CYielder {
public:
    void YieldIfDue() {
        using namespace std::chrono_literals;
        // With records of 5 ms each, the calls at 5 to 20 ms return at once and the one at 25 ms
        // sleeps.
        if (Clock::now() - m_tResumed <= 20ms) return;
        std::this_thread::sleep_for(15ms);
        // Measured again after the sleep, so the pause itself does not count as time spent
        // working.
        m_tResumed = Clock::now();
    }

private:
    using Clock = std::chrono::steady_clock;
    // A steady clock does not jump when the system time is set, which could otherwise suppress the
    // pauses or bring them too early.
    Clock::time_point m_tResumed = Clock::now();
};

}  // namespace

void CTableAccess::xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                                         _stSQLOPERATION*, bool) {
    const CCriticalScope clSection(*this);
    // QueryMode makes a browse from First or Last forget the filtered items in __xbBeforeParse.
    // With no parse key set, xVLitxxx picks the item.
    xVLitxxx(pszGetQueryParseKey(), eDirection, llCount, ullOptions | opt::QueryMode | opt::NoRefresh);
}

CRecordedPosition* CTableAccess::xQueryMode_pclVSauvePosition(uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    return xpclVSauvePosition(pszGetQueryParseKey(), dwOptions);
}

void CTableAccess::xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    // Internal is part of RestoresFilter, so a query's return brings back bounds and filter
    // whatever the caller passes.
    xVRetourPosition(pclPosition, dwOptions | posopt::Internal);
}

// ---- UPDATE and DELETE. All the records are listed before the first one changes, which could move it in the browse.

void CTableAccess::xQueryMode_StartOperation(uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    m_clOperationRecords.clear();
    const bool bDuplicates = dwOptions & opt::CheckDuplicates;
    const bool bIntegrity = dwOptions & opt::CheckIntegrity;
    // Needed as soon as one of the checks is to be switched off, and before that is done below;
    // with both checks kept, the status source is left as it is.
    if (!bDuplicates || !bIntegrity) xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
    if (!bDuplicates) vxnSetStatus("*", eSTATUS::Duplicates, 0, true);
    if (!bIntegrity) xbSetIntegrityCheckToAll(eSTATUS::Integrity, false);
}

void CTableAccess::xQueryMode_KeepCurrentRecNum() {
    const CCriticalScope clSection(*this);
    // A browse step that found nothing leaves a number that must not be updated or deleted.
    if (m_bVTrouve) m_clOperationRecords.insert(llVNumEnr());
}

void CTableAccess::xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const eCOMMANDKIND eKind = pstOperation->piCommand->eGetKind();
    // Leaving on an empty list also protects the read of the last listed record at the end, which
    // needs at least one.
    if (m_clOperationRecords.empty() || (eKind != eCOMMANDKIND::Update && eKind != eCOMMANDKIND::Delete)) return;
    IValeursSql* piValues = eKind == eCOMMANDKIND::Update ? pstOperation->piCommand->piGetValues() : nullptr;
    const bool bSetsId = piValues && m_pclIdAutoItem && piValues->bSetsItem(m_pclIdAutoItem->pszGetName());

    // The record that the program has read must not look like somebody else's change afterwards.
    const CDataAccess* pclUser = m_pclContext->xpclGetUserDataAccessIfOpened(pszGetName());
    // With no user access open this is recnum::None, which matches none of the records found by
    // the browse.
    const int64_t llUserRecord = pclUser ? pclUser->pclGetOriginalRecord()->llGetRecNum() : recnum::None;

    CYielder clYielder;
    for (const int64_t llRecord : m_clOperationRecords) {
        if (piValues) {
            // The record is read in full first, because the command sets only some of its items
            // and the rest must be written back unchanged.
            xVLit(llRecord, 0, eLOCKTYPE::NotAsked, false);
            piValues->xSetValues(this);
            xVModifie(llRecord, bSetsId ? opt::SetAutoId : 0);
            if (llRecord == llUserRecord)
                vxClone(pclGetCurrentRecord(), pclUser->pclGetOriginalRecord(), recordclone::All);
        } else {
            xVSupprime(llRecord, 0);
            if (llRecord == llUserRecord) pclUser->pclGetOriginalRecord()->SetAsDeleted();
        }
        // Called between two records, when the change of one is complete and the next has not
        // begun.
        if (dwOptions & opt::Yield) clYielder.YieldIfDue();
    }
    // After an update the program's own access is placed on the last record of the list. A delete
    // leaves it where it is.
    if (piValues)
        m_pclContext->xpclGetUserDataAccess(pszGetName(), eOPENTIME::Read)
            ->xVLit(*m_clOperationRecords.rbegin(), 0, eLOCKTYPE::NotAsked, false);
}

void CTableAccess::xQueryMode_EndOperation() {
    const CCriticalScope clSection(*this);
    m_clOperationRecords.clear();
}

// ---- Routing

void CTableAccess::xInitRouting() {
    const CCriticalScope clSection(*this);
    // A second call keeps the existing routing and its offset. The serializing methods use
    // m_pclRouting without a test, so this has to run before them.
    if (!m_pclRouting) m_pclRouting = std::make_unique<CRecordRoutingTAS>();
}

void CTableAccess::SerializeRouting(CRecordGeneric* pclRecord) {
    const CCriticalScope clSection(*this);
    // The number takes eight bytes, little-endian, at the routing offset, so the layout does not
    // depend on the machine.
    StoreLE<int64_t>((*pclRecord)[m_pclRouting->m_nOffset], llVNumEnr());
}

void CTableAccess::SerializeRoutingNewRecord(CRecordGeneric* pclRecord) {
    const CCriticalScope clSection(*this);
    // A record not yet in the file has no number to carry.
    StoreLE<int64_t>((*pclRecord)[m_pclRouting->m_nOffset], recnum::None);
}

void CTableAccess::DeserializeRouting(CRecordGeneric* pclRecord) {
    const CCriticalScope clSection(*this);
    const auto llRecord = LoadLE<int64_t>((*pclRecord)[m_pclRouting->m_nOffset]);
    // Both records take the number, so that current and original still speak of the same record.
    // Their contents are not touched here.
    pclGetCurrentRecord()->SetRecNum(llRecord);
    m_pclOriginalRecord->SetRecNum(llRecord);
    m_bVEnDehors = false;
}

void CTableAccess::vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                                       uint32_t nOffset) const {
    const CCriticalScope clSection(*this);
    _GetTabCurrentRecId(pclGetCurrentRecord(), pclAccesses, pclIds, nOffset);
}
