// The life of an access to a server table: its opening on the server, alone or with others, its closing and its end.
#include "clientcache/DataAccessVXClient.h"

#include <algorithm>

#include "access/RecordRoutingTAS.h"
#include "analysis/Analysis.h"
#include "analysis/RZDInfo.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "items/RecordVX.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/Containers.h"
#include "tablemanager/TableManager.h"

namespace {

/// The kind that the initialisation sends.
constexpr int32_t UserAccessKind = 2;

}  // namespace

// Any mode other than the three named ones goes out as the server's default.
uint32_t CDataAccessVXClient::__dwModeWord(eACCESS eMode) {
    switch (eMode) {
    case eACCESS::Read: return serveraccess::Read;
    case eACCESS::Write: return serveraccess::Write;
    case eACCESS::ReadWrite: return serveraccess::ReadWrite;
    default: return serveraccess::Default;
    }
}

CDataAccessVXClient* CDataAccessVXClient::s_xpclNew(const char* pszName, CDataAccessParameters* pclParameters,
                                                    CContext* pclContext, bool bUser) {
    return new CDataAccessVXClient(pszName, pclParameters, pclContext, bUser ? 1 : 0);
}

// The option is reduced to 0 or 1 because the grouped opening writes it as a single byte: 256
// becomes 1 here, where a plain narrowing would give 0.
CDataAccessVXClient::CDataAccessVXClient(const char* pszName, CDataAccessParameters* pclParameters,
                                         CContext* pclContext, uint32_t dwOpenOption)
    : CDataAccess(pszName, pclParameters, pclContext), m_dwOpenOption(dwOpenOption ? 1 : 0) {}

CDataAccessVXClient::~CDataAccessVXClient() {
    // A destructor must not throw: the end is attempted whatever fails on the way.
    try {
        // Inside a destructor the call reaches this class's own version, never that of a derived
        // class.
        _vTerminate();
    } catch (...) {
    }
}

// ---- Helpers

CVXClient* CDataAccessVXClient::__pclClient() const {
    // Callers use the result without a test, so a missing session and a session without a client
    // both end in the same error.
    CVXClient* pclClient = m_pclSession ? m_pclSession->pclGetVXClient() : nullptr;
    if (!pclClient) xThrowError(family::ServerAccess, 1, err::ServerUnreachable, __pszDatabase());
    return pclClient;
}

// Names the database for error messages. It still answers when the session is gone, with the
// access's own name.
const char* CDataAccessVXClient::__pszDatabase() const {
    if (m_pclSession)
        if (const CNAVXConnectionDescription* pclDescription = m_pclSession->pclGetConnectionDescription())
            return pclDescription->pszGetConnectionDataBase();
    return pszGetName();
}

// Without a session every function counts as unsupported, so this may be asked at any time. The
// number is narrowed to eight bits.
bool CDataAccessVXClient::__bHas(uint32_t nCapability) const {
    return m_pclSession && m_pclSession->bIsFoncSupported(eFONC_CS{static_cast<uint8_t>(nCapability)});
}

// nSite goes into the error, which lets each caller be told apart.
void CDataAccessVXClient::__xNeed(uint32_t nCapability, uint32_t nSite) const {
    if (!__bHas(nCapability)) xThrowError(family::ServerAccess, nSite, err::ServerLacksFunction, __pszDatabase());
}

uint32_t CDataAccessVXClient::__nContext() const {
    return pclGetContext() ? pclGetContext()->nGetContextID() : 0;
}

// The test is on the original record, not on the current one. A record that exists but carries
// recnum::None counts as no record.
void CDataAccessVXClient::vxCurrentRecordMustBeDefined() const {
    if (!m_pclOriginalRecord || m_pclOriginalRecord->llGetRecNum() == recnum::None)
        xThrowError(family::ServerAccess, 95001, err::NoCurrentRecord, pszGetName());
}

// Only the value recnum::Current is resolved, through the original record; every other number is
// returned as given, without a check. So 12 stays 12.
int64_t CDataAccessVXClient::_vxllGetRealRecNum(int64_t llRecord) const {
    if (llRecord != recnum::Current) return llRecord;
    vxCurrentRecordMustBeDefined();
    return m_pclOriginalRecord->llGetRecNum();
}

// Each call gives a separate clone of the description's default record. A missing description or
// missing defaults is an internal error and throws.
CRecord* CDataAccessVXClient::__pclNewRecord() const {
    const CTableDesc* pclDesc = pclGetTableDesc();
    const CRecord* pclDefaults = pclDesc ? pclDesc->pclGetDefaultRecord() : nullptr;
    if (!pclDefaults) {
        const CXError clError = clMakeInternalError(family::ServerAccess, 2);
        xThrowError(&clError);
    }
    return pclDefaults->vxpclGetClone(recordclone::All);
}

// The three records are distinct clones, so a change to one leaves the others as they were. The
// members are replaced one after the other, so a failure midway leaves the set mixed;
// __EnsureRecords clears it in that case.
void CDataAccessVXClient::__AllocateRecords() const {
    m_pclCurrentRecord = CRef<CRecord>::Share(__pclNewRecord());
    m_pclOriginalRecord = CRef<CRecord>::Share(__pclNewRecord());
    m_pclReplyRecord = CRef<CRecord>::Share(__pclNewRecord());
}

// The quiet variant: with no description, no defaults or an ended access it returns without
// records and without an error. Callers must therefore expect null records afterwards.
void CDataAccessVXClient::__EnsureRecords() const {
    if (m_pclCurrentRecord || m_bTerminated || !pclGetTableDesc() || !pclGetTableDesc()->pclGetDefaultRecord()) return;
    try {
        __AllocateRecords();
    } catch (...) {
        // All three go together, because the other methods test m_pclCurrentRecord alone to know
        // whether the set exists.
        m_pclCurrentRecord = m_pclOriginalRecord = m_pclReplyRecord = nullptr;
    }
}

// The variant for callers that cannot go on without records: a failed allocation reaches them as
// an exception.
void CDataAccessVXClient::__xNeedRecords() const {
    if (!m_pclCurrentRecord) __AllocateRecords();
}

// Records cloned from the former defaults would not fit a new description, so an existing set is
// made anew. An access that has none yet waits until they are needed.
void CDataAccessVXClient::__vxReinitRecords(CTableDesc*, CTableDesc*) {
    if (m_pclCurrentRecord) __AllocateRecords();
}

// The flag limits the access to one use of its cache, however many openings call this. xInit
// followed by _xVOuvre adds one use, and a single __Uncount gives it back.
void CDataAccessVXClient::__Count() {
    if (m_bCounted || !m_pclCacheEnreg) return;
    m_pclCacheEnreg->AddUse();
    m_bCounted = true;
}

// The flag is cleared before the release, so a repeated call gives nothing back twice.
void CDataAccessVXClient::__Uncount() {
    if (!m_bCounted) return;
    m_bCounted = false;
    if (m_pclCacheEnreg) m_pclCacheEnreg->ReleaseUse();
}

// The use is given back while the reference is still held; once the pointer is null, __Uncount
// could no longer reach the cache.
void CDataAccessVXClient::__DropCacheEnreg() {
    __Uncount();
    m_pclCacheEnreg = nullptr;
}

// Dropping the former cache also takes back this access's use, and none is added on the new one.
// The openings therefore call __Count after this, never before.
void CDataAccessVXClient::__xSetCacheEnreg(const char* pszId, const char* pszPhysicalName, const char* pszDirectory) {
    __DropCacheEnreg();
    m_sIdentification = pszId;
    // The cache client hands over a reference with the result, hence Adopt and not Share.
    m_pclCacheEnreg =
        CRef<CCacheEnreg>::Adopt(gpclCacheManager->pclGetCacheClient()->xpclGetCacheEnregOrCreateAndAddRef(
            pszId, pszPhysicalName, pszDirectory));
}

// The server's description does not know this program's RZD5 name and connection, so both are
// taken from the local description found under the table's original name. Without a context or a
// local description the received one is installed unchanged.
void CDataAccessVXClient::__xPatchAndSetDescription(CTableDesc* pclDesc) {
    // Holds the description while the calls below may throw.
    const auto pclReceived = CRef<CTableDesc>::Share(pclDesc);
    if (CTableManager* pclTables = pclGetContext() ? pclGetContext()->pclGetTableManager() : nullptr) {
        const char* pszOriginal = pclTables->pszGetOriginalName(pclDesc->pszGetLogicalName());
        if (CTableDesc* pclLocal = pclTables->xpclGetTableDesc(pszOriginal)) {
            const auto pclHeld = CRef<CTableDesc>::Share(pclLocal);
            pclDesc->xSetRZD5Name(pclLocal->pszGetRZD5Name());
            pclDesc->xSetInitialRZD5Name(pclLocal->pszGetRZD5Name());
            pclDesc->SetConnection(pclLocal->pclGetConnection());
        }
    }
    xSetTableDesc(pclDesc);
}

// An access without a table manager, a description or a connection description is left
// unregistered, and no error is raised.
void CDataAccessVXClient::__xAddRep() {
    CTableManager* pclTables = pclGetContext() ? pclGetContext()->pclGetTableManager() : nullptr;
    const CTableDesc* pclDesc = pclGetTableDesc();
    if (!pclTables || !pclDesc) return;
    // The lookup returns a counted reference, which is adopted so that every way out releases it.
    const auto pclConnection =
        CRef<CNAVXConnectionDescription>::Adopt(pclTables->xpclGetNAVXConnectionDescription(pszGetName()));
    if (!pclConnection) return;
    char szPhysicalName[PathBufferSize];
    pclTables->GetPhysicalNameCS(pszGetName(), pclDesc, szPhysicalName);
    pclTables->xAddREP(pclDesc->pszGetAnalysisGUID(), pclDesc->pszGetTableGUID(), pszGetName(), szPhysicalName,
                       pclConnection->pszGetConnectionDataBase(), pclConnection->xpszGetIPServeurVX7(),
                       pclConnection->pszGetConnectionDefaultDataBase());
}

// ---- Construction and opening

void CDataAccessVXClient::xConstructor() {
    CNAVXConnectionDescription* pclDescription = pclGetDataAccessParameters()->xpclGetConnectionDescription(true);
    m_pclSession = CRef<CNAVXConnection>::Share(
        pclGetContext()->pclGetTableManager()->xpclGetConnection(pclDescription, true, true));
    m_pclClientRPC = m_pclSession->pclGetVXClient();
    // Must follow the session's assignment, since __bHas answers false without one and the format
    // would then always be 32. The larger value is 32 plus 512, so it keeps the bit of the
    // smaller.
    m_dwRecordFormat = __bHas(static_cast<uint32_t>(eFONC_CS::RecordFormat)) ? 544 : 32;
}

// Creates the access on the server. Only the extended call carries bCheck and bOwnDescription;
// with a server that lacks it they have no effect, and the reply has no description part.
void CDataAccessVXClient::xInit(bool bCheck, bool bOwnDescription) {
    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clReply(0, 10000);
    const CNAVXConnectionDescription* pclDescription = pclGetDataAccessParameters()->xpclGetConnectionDescription(true);
    const char* pszConnection = pclDescription ? pclDescription->pszGetName() : nullptr;
    const bool bEx = __bHas(static_cast<uint32_t>(eFONC_CS::NewUserDataAccessEx));
    const uint32_t dwResult =
        bEx ? pclClient->dwGetNewUserDataAccessEx(m_pclSession.get(), __nContext(),
                                                  static_cast<int32_t>(m_dwOpenOption), pszGetName(), UserAccessKind,
                                                  pzGetPassword(), pszConnection, bCheck, bOwnDescription, &clReply)
            : pclClient->dwGetNewUserDataAccess(m_pclSession.get(), __nContext(), static_cast<int32_t>(m_dwOpenOption),
                                                pszGetName(), UserAccessKind, pzGetPassword(), pszConnection, &clReply);
    __xReadInitReply(clReply, dwResult, bEx);
    // Comes after the reply is read, because reading it may replace the cache that is counted
    // here.
    __Count();
}

// Takes over the server's access from the reply: part 0 holds its number and cache names, part 1
// the table access, and part 2 the description when bDescription is set.
void CDataAccessVXClient::__xReadInitReply(CSerialiseClientServeur& clReply, uint32_t dwResult, bool bDescription) {
    if (dwResult == reply::Error) m_pclSession->xdwCheck(dwResult, &clReply);
    if (dwResult != reply::Answer && dwResult != reply::Warning) xThrowInvalidMessage(__pszDatabase());
    clReply.bDeserialisation();
    CRZBuffer& clHead = *clReply.pclGetRZBufferPartie(0, true);
    // The fields have no tags, so the order of these reads is the format itself.
    const auto dwAccess = clHead.Read<uint32_t>();
    const CTString sId = clHead.xpszGetString();
    const CTString sPhysicalName = clHead.xpszGetString();
    const CTString sDirectory = clHead.xpszGetString();
    m_dwCharset = clHead.Read<uint32_t>();
    // Stored before the remaining parts are decoded: if one of them throws, the end of the access
    // still finds the number and closes it on the server.
    m_dwDataAccessServer = dwAccess;

    // Part 2 is handled before part 1, so the description is in place when the table access is
    // read.
    if (bDescription) {
        CTableDesc* pclDesc = CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
            clReply.pclGetRZBufferPartie(2, true), __pclClient(), 0);
        __xPatchAndSetDescription(pclDesc);
    }
    if (!bDeserializeTableAccess(clReply.pclGetRZBufferPartie(1, false))) xThrowInvalidMessage(__pszDatabase());
    // An unchanged identification keeps the cache, and with it the use that is already counted.
    if (!m_pclCacheEnreg || m_sIdentification.svGet() != sId.svGet())
        __xSetCacheEnreg(sId.pszGet(), sPhysicalName.pszGet(), sDirectory.pszGet());
    m_bNeedOpen = false;
    // The server's access is new and knows nothing of private settings chosen earlier, so they are
    // sent again.
    __xSendPrivateStatus();
    // A warning accompanies a complete answer, so it is handled last, when the access is ready for
    // use. Its part follows the others: index 3 after parts 0 to 2, or index 2 when there is no
    // description.
    if (dwResult == reply::Warning) clReply.xTraiteError(__pclClient(), __pszDatabase(), bDescription ? 3 : 2);
}

// The leading flag word tells which sections follow. False means that the base class could not
// read its section; a missing record is not a failure.
bool CDataAccessVXClient::bDeserializeTableAccess(CRZBuffer* pclBuffer) {
    const auto dwFlags = pclBuffer->Read<uint32_t>();
    if (!CDataAccess::bDeserialize(pclBuffer, dwFlags)) return false;
    int64_t llRecord = recnum::None;
    if (dwFlags & accessform::State) {
        // These two values are read only to move past them: the record number lies after 1 + 4
        // bytes.
        pclBuffer->Read<uint8_t>();
        pclBuffer->Read<uint32_t>();
        llRecord = pclBuffer->Read<int64_t>();
    }
    if (dwFlags & accessform::Record) {
        // A record may be announced with no bytes behind it. The result is then null, and the
        // access keeps the records it had.
        auto pclRecord = pclBuffer->dwGetBytesLeft() == 0
                             ? CRef<CRecord>()
                             : CRef<CRecord>::Share(CSerialiseClientServeur::pclDeserializeObjectCS<CRecord>(
                                   pclBuffer, __pclClient(), dwFlags));
        if (!pclRecord) return true;
        m_pclCurrentRecord = pclRecord;
        // The original and reply records are clones, so that later changes to the current one do
        // not reach them.
        m_pclOriginalRecord = CRef<CRecord>::Share(pclRecord->vxpclGetClone(recordclone::All));
        m_pclReplyRecord = CRef<CRecord>::Share(pclRecord->vxpclGetClone(recordclone::All));
    } else if (m_pclCurrentRecord) {
        // With no record section only the number changes, and it becomes recnum::None when the
        // state section is absent too.
        m_pclCurrentRecord->SetRecNum(llRecord);
    }
    return true;
}

void CDataAccessVXClient::_xVOuvre(eACCESS eAccess, uint32_t /*dwOptions*/, const char* pszPassword) {
    // Must precede the request, which takes the password from the parameters. A null password
    // leaves the stored one in use.
    if (pszPassword) pclGetDataAccessParameters()->xSetPassword(pszPassword, true, true);
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwKLVOuvre(m_pclSession.get(), m_dwDataAccessServer, __dwModeWord(eAccess),
                                                     pzGetPassword(), &clReply),
                           &clReply);
    clReply.bDeserialisation();
    CRZBuffer& clHead = *clReply.pclGetRZBufferPartie(0, true);
    // The byte 1 announces a cache identification. The two names behind it are read only when the
    // identification has changed; leaving them unread disturbs nothing, because the description
    // lies in a part of its own.
    if (clHead.Read<uint8_t>() == 1) {
        const CTString sId = clHead.xpszGetString();
        if (!m_pclCacheEnreg || m_sIdentification.svGet() != sId.svGet()) {
            const CTString sPhysicalName = clHead.xpszGetString();
            const CTString sDirectory = clHead.xpszGetString();
            __xSetCacheEnreg(sId.pszGet(), sPhysicalName.pszGet(), sDirectory.pszGet());
        }
    }
    // The part count is tested as well, since a server that has the function may still answer
    // without a description.
    if (__bHas(static_cast<uint32_t>(eFONC_CS::DescriptionOnOpen)) && clReply.nGetNbPartieTotal() > 1)
        __xPatchAndSetDescription(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
            clReply.pclGetRZBufferPartie(1, true), __pclClient(), 0));
    __xAddRep();
    // The mode and the open state change only once everything that can throw has passed, so a
    // failed opening leaves the access marked as it was.
    m_eOpenMode = eAccess;
    __Count();
    m_bNeedOpen = false;
}

void CDataAccessVXClient::xConnectStatusItemSource(const char* pszItem, eSTATUSITEMSOURCE eSource, bool bDefaults) {
    CDataAccess::xConnectStatusItemSource(pszItem, eSource, bDefaults);
    // The server checks the duplicates and the links by its own access's settings: they must be apart too.
    if (eSource != eSTATUSITEMSOURCE::Private || !bIsAllName(pszItem)) return;
    // Both choices are remembered, as the server's access may not exist yet or may be replaced;
    // each new one receives them through __xSendPrivateStatus.
    m_bPrivateStatus = true;
    m_bPrivateDefaults = bDefaults;
    __xSendPrivateStatus();
}

void CDataAccessVXClient::__xSendPrivateStatus() {
    // With no server access there is nothing to address. The remembered choice goes out when an
    // opening brings a number.
    if (!m_bPrivateStatus || m_dwDataAccessServer == 0) return;
    CSerialiseClientServeur clReply(0, 10000);
    try {
        m_pclSession->xdwCheck(__pclClient()->dwPrivateStatus(m_pclSession.get(), m_dwDataAccessServer,
                                                              m_bPrivateDefaults ? 1 : 0, &clReply),
                               &clReply);
    } catch (const CXError&) {
        // A server that does not know this call keeps its accesses' settings by its own rule: the access works on
        // as before. A lost link is reported by the next call that needs it.
        if (__pclClient()->bIsBroken()) throw;
        return;
    }
    // The server's access has taken its settings anew: the links' checks that this access switched go with them.
    __xSendOwnIntegrity();
}

// The local items are switched in every case. The server is told, and the choice remembered, only
// when this access has private settings.
void CDataAccessVXClient::xSetOwnIntegrityCheck(bool bCheck) {
    xbSetIntegrityCheckToAll(eSTATUS::Integrity, bCheck);
    if (!m_bPrivateStatus) return;
    m_obOwnIntegrity = bCheck;
    __xSendOwnIntegrity();
}

void CDataAccessVXClient::__xSendOwnIntegrity() {
    // The optional tells "never chosen" from a chosen false: only a choice is sent, and false goes
    // out as 0.
    if (!m_obOwnIntegrity || m_dwDataAccessServer == 0) return;
    CSerialiseClientServeur clReply(0, 10000);
    try {
        m_pclSession->xdwCheck(__pclClient()->dwPrivateIntegrity(m_pclSession.get(), m_dwDataAccessServer,
                                                                 *m_obOwnIntegrity ? 1 : 0, &clReply),
                               &clReply);
    } catch (const CXError&) {
        // A server that does not know this call checks the links as its context does, which errs on the safe side.
        if (__pclClient()->bIsBroken()) throw;
    }
}

// The server reopens by the mode it already has, so none is sent. The local open state, cache use
// and pages are left alone.
void CDataAccessVXClient::xReOpenSameMode() {
    CSerialiseClientServeur clReply(0, 10000);
    m_pclSession->xdwCheck(__pclClient()->dwReOpenSameMode(m_pclSession.get(), m_dwDataAccessServer, &clReply),
                           &clReply);
}

// The server is asked first, so an error leaves the local state as it was. The access number is
// kept, which lets a later _xVOuvre open the same server access again.
void CDataAccessVXClient::xVFerme(bool bReset) {
    if (m_dwDataAccessServer != 0) {
        CSerialiseClientServeur clReply(0, 10000);
        m_pclSession->xdwCheck(
            __pclClient()->dwVFerme(m_pclSession.get(), m_dwDataAccessServer, bReset ? 1 : 0, &clReply), &clReply);
    }
    m_bNeedOpen = true;
    __ReinitDataAccess(bReset);
    __Uncount();
}

// A partial reset only empties the pages, which keep the positions they stand on. A full one also
// forgets positions, searches, filters, the pages themselves and the locks.
void CDataAccessVXClient::__ReinitDataAccess(bool bFull) {
    if (!bFull) {
        for (uint32_t i = 0; i < nGetNumItemData(); ++i)
            if (CLastItem* pclLast = pclGetNItemData(i)->pclGetLastItem(); pclLast && pclLast->bHasCachePage())
                pclLast->xpclGetCachePage(false)->Empty(false, true);
        return;
    }
    for (uint32_t i = 0; i < nGetNumItemData(); ++i) {
        CItemData* pclItem = pclGetNItemData(i);
        if (CLastItem* pclLast = pclItem->pclGetLastItem()) {
            pclLast->vSetVEndehors();
            pclLast->vForgetSearch();
            pclLast->ForgetFilter();
            pclLast->ReleaseCachePage();
        }
        pclItem->vxStopParsing();
    }
    ReleaseFilter(true);
    // With every item's filter forgotten no item is filtered, as in an access whose items are made anew.
    m_pclFilteredItem = m_pclOriginalFilteredItem = m_pclDeactivatedFilteredItem = nullptr;
    xDeleteAllLocks(eDELETE_LOCKS_MODE{1});
}

// ---- Grouped opening and closing

void CDataAccessVXClient::VOuvreListStart(CSerialiseClientServeur* pclRequest, const char* pszPassword) {
    // Refused before anything is written, so a replicated table leaves no half part in the request
    // it shares with other accesses.
    const CTableDesc* pclDesc = pclGetTableDesc();
    if (pclDesc && pclDesc->eGetReplicat() != _eVREPLICAT::NotReplicated) {
        xThrowError(family::ServerAccess, 95014, err::ReplicatedFileOnServer, pszGetName());
    }
    if (pszPassword) pclGetDataAccessParameters()->xSetPassword(pszPassword, true, false);
    pclRequest->AddPart([&](CRZBuffer& clPart) {
        clPart << dwGetListTag() << m_dwDataAccessServer;
        clPart.SetString(pszGetName());
        clPart << static_cast<uint8_t>(m_dwOpenOption);
        // The description travels only when the server has no access for this table yet, that is,
        // while the number is 0.
        if (m_dwDataAccessServer == 0 && pclDesc) pclDesc->bSerializeCS(&clPart, __pclClient(), 0);
    });
}

void CDataAccessVXClient::VCreationSiInexistantListStart(CSerialiseClientServeur* pclRequest, const char* pszPassword,
                                                         bool bLinks) {
    // Everything remembered of the former file is dropped before the request is written. The parts
    // then follow in a fixed order: the opening first, the links after it.
    __ReinitDataAccess(true);
    VOuvreListStart(pclRequest, pszPassword);
    if (bLinks) __xWriteLinks(pclRequest, true);
}

// Reads this access's share of a grouped reply. It installs the number, cache and description as a
// single opening does, then counts the use.
void CDataAccessVXClient::VOuvreListEnd(CRZBuffer* pclPart) {
    m_dwDataAccessServer = pclPart->Read<uint32_t>();
    if (pclPart->Read<uint8_t>() == 1) {
        const CTString sId = pclPart->xpszGetString();
        // Unlike in _xVOuvre, both names are read even when the identification is unchanged,
        // because the charset and the description follow in the same part.
        const CTString sPhysicalName = pclPart->xpszGetString();
        const CTString sDirectory = pclPart->xpszGetString();
        m_dwCharset = pclPart->Read<uint32_t>();
        if (!m_pclCacheEnreg || m_sIdentification.svGet() != sId.svGet())
            __xSetCacheEnreg(sId.pszGet(), sPhysicalName.pszGet(), sDirectory.pszGet());
        // Read only to reach the description behind it.
        pclPart->Read<uint32_t>();
        __xPatchAndSetDescription(
            CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(pclPart, __pclClient(), 0));
    }
    __xAddRep();
    __Count();
    m_bNeedOpen = false;
    __xSendPrivateStatus();
}

// The local half of a grouped closing: no closing request is sent from here. The reset is always
// the full one, and the access number is kept.
void CDataAccessVXClient::VFermeList() {
    m_bNeedOpen = true;
    __ReinitDataAccess(true);
    __Uncount();
}

// ---- End

void CDataAccessVXClient::Terminate(CHashTerminateDataAccess* pclBatch) {
    // An access whose server cannot end accesses in groups is left untouched; _vTerminate then
    // closes it on its own.
    if (!m_pclSession || !__bHas(static_cast<uint32_t>(eFONC_CS::Terminate))) return;
    __Terminate();
    // The list is created on first use. Three accesses of one session give one entry with three
    // numbers, and three references added to that session.
    std::vector<uint32_t>& adwAccesses = (*pclBatch)[m_pclSession.get()];
    adwAccesses.push_back(m_dwDataAccessServer);
    // The batch stands for the session's reference until the server is told.
    m_pclSession->dwAddRef();
    // With no session and no number left, the later _vTerminate sends nothing for this access.
    m_pclSession = nullptr;
    m_dwDataAccessServer = 0;
}

// The local half of the end, shared by both ways of ending. Both callers give up m_pclSession only
// after it, so the locks are deleted while the session is still there.
void CDataAccessVXClient::__Terminate() {
    if (m_bTerminated) return;
    CDataAccess::_vTerminate();
    // A failure on the locks must not stop the release of the records and the cache below.
    try {
        xDeleteAllLocks(eDELETE_LOCKS_MODE{1});
    } catch (...) {
    }
    m_pclCurrentRecord = m_pclOriginalRecord = m_pclReplyRecord = nullptr;
    m_pclConflictRead = m_pclConflictFile = m_pclConflictUser = nullptr;
    m_pclRouting.reset();
    __DropCacheEnreg();
    m_sIdentification = nullptr;
}

void CDataAccessVXClient::_vTerminate() {
    __Terminate();
    // The local reference keeps the session alive through both requests, whatever happens to the
    // member.
    const CRef<CNAVXConnection> pclSession = std::move(m_pclSession);
    if (!pclSession) return;
    // Both are attempted: the call layer answers at once on a broken link, and an error here ends nothing else.
    try {
        // The manager may already be gone when an access ends late, hence the test. Positions are
        // freed before the access itself is closed.
        if (gpclCacheManager) gpclCacheManager->FreePositionObjectRefOnServer(pclSession.get());
    } catch (...) {
    }
    try {
        if (CVXClient* pclClient = pclSession->pclGetVXClient(); pclClient && m_dwDataAccessServer != 0) {
            CSerialiseClientServeur clReply(0, 10000);
            // The result is not checked: at this point an error could change nothing for the
            // caller.
            pclClient->dwCloseDataAccess(pclSession.get(), m_dwDataAccessServer, &clReply);
        }
    } catch (...) {
    }
    // Cleared even after a failure, so that the same number is not closed twice.
    m_dwDataAccessServer = 0;
}

// ---- Miscellaneous

void CDataAccessVXClient::xInitRouting() {
    // A second call keeps the routing that exists.
    if (!m_pclRouting) m_pclRouting = std::make_unique<CRecordRoutingTAS>();
}

void CDataAccessVXClient::xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) {
    // Both directions of the transfer take this same section, so a read of the record never meets
    // a half-written one.
    const CCriticalScope clSection(m_clSection);
    _xUpdateRecordToRZVXGeneric(pBuffer, nSize);
}

void CDataAccessVXClient::xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) {
    const CCriticalScope clSection(m_clSection);
    _xUpdateRecordFromRZVXGeneric(pBuffer, nSize);
}

// The sessions may differ, but they must share the very same client object. An equal server
// address is not enough. A null database name is compared as an empty one.
bool CDataAccessVXClient::vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) {
    if (!pclConnection || !m_pclSession || pclConnection->pclGetVXClient() != m_pclSession->pclGetVXClient())
        return false;
    const CNAVXConnectionDescription* pclDescription = m_pclSession->pclGetConnectionDescription();
    return pclDescription && STR_nCmpLogiqueAnsiFast(pszDatabase ? pszDatabase : "",
                                                     pclDescription->pszGetConnectionDefaultDataBase()) == 0;
}

// For a table whose description has no space setting the request is dropped without an error.
void CDataAccessVXClient::_vxSetSpace(const char* pszItem, eVSPACEMANAGMENT eSpace) {
    if (pclGetTableDesc() && pclGetTableDesc()->bGetSpace()) CDataAccess::_vxSetSpace(pszItem, eSpace);
}

// Answers -1, which no real count can be, without asking the server. The two statistics below do
// the same.
int64_t CDataAccessVXClient::xllStatNbRecordRange(const char*, const CAny*, const CAny*, int, int) {
    return -1;
}

int64_t CDataAccessVXClient::xllStatNbRecord(const char*) {
    return -1;
}

int64_t CDataAccessVXClient::xllStatNbDDuplicates(const char*) {
    return -1;
}

// Writes the table's relations for a creation, as a head part and then one part per link. A single
// byte 0 says that no links are asked for.
void CDataAccessVXClient::__xWriteLinks(CSerialiseClientServeur* pclRequest, bool bLinks) {
    if (!bLinks) {
        pclRequest->AddPart([](CRZBuffer& clPart) { clPart << uint8_t{0}; });
        return;
    }
    CTableManager* pclTables = pclGetContext()->pclGetTableManager();
    const char* pszTable = pclTables->pszGetOriginalName(pszGetName());
    const CAnalysis* pclAnalysis = pclTables->pclGetAnalysis();
    const std::vector<uint32_t>* panLinks = pclAnalysis ? pclAnalysis->panGetLiaisonsDuFichier(pszTable) : nullptr;
    if (!panLinks || panLinks->empty()) {
        pclRequest->AddPart([](CRZBuffer& clPart) { clPart << uint8_t{1} << uint32_t{0}; });
        return;
    }

    // Every other end must lie on this very server, which is checked before anything is written.
    constexpr uint32_t IgnoredConstraint = 64;
    const CNAVXConnectionDescription* pclOwn = m_pclSession->pclGetConnectionDescription();
    struct stLink {
        const CRZDInfoLiaison* pclRelation;
        bool bSource;
        CTString sDatabase;
    };
    // The links are gathered first because the head part gives their number, and because a refused
    // link must throw while the request is still unchanged.
    std::vector<stLink> astLinks;
    for (const uint32_t nLink : *panLinks) {
        const CRZDInfoLiaison& clRelation = pclAnalysis->aclGetLiaisons()[nLink];
        // Skipped links are not counted: of three relations with one skipped, the head gives 2 and
        // two parts follow.
        if (clRelation.nGetContrainte() == IgnoredConstraint) continue;
        // For a relation of a table with itself this is true, and the other end is then the same
        // table.
        const bool bSource = STR_nCmpLogiqueAnsiFast(pszTable, clRelation.pszGetFicSource()) == 0;
        const char* pszOther = bSource ? clRelation.pszGetFicRelie() : clRelation.pszGetFicSource();
        const auto pclOther =
            CRef<CNAVXConnectionDescription>::Adopt(pclTables->xpclGetNAVXConnectionDescription(pszOther));
        if (!pclOther || pclOther->eGetProvider() != ePROVIDER::Server)
            xThrowError(family::ServerAccess, 95009, err::LinkServerAndLocal, clRelation.pszGetNom());
        // When this session has no description the addresses cannot be compared, and the link is
        // refused as if it crossed servers.
        if (!pclOwn || STR_nCmpLogiqueAnsiFast(pclOther->xpszGetIPServeurVX7(), pclOwn->xpszGetIPServeurVX7()) != 0)
            xThrowError(family::ServerAccess, 95010, err::LinkAcrossServers, clRelation.pszGetNom());
        // The relation stays in the analysis and is only pointed to. The database name is put in a
        // string of its own, as pclOther is released at the end of each turn.
        astLinks.push_back({&clRelation, bSource, CTString(pclOther->pszGetConnectionDefaultDataBase())});
    }
    pclRequest->AddPart([&](CRZBuffer& clPart) { clPart << uint8_t{1} << static_cast<uint16_t>(astLinks.size()); });
    for (const stLink& stLink : astLinks) {
        const CRZDInfoLiaison& clRelation = *stLink.pclRelation;
        pclRequest->AddPart([&](CRZBuffer& clPart) {
            // The flag tells which end this table is; the name that follows is that of the other
            // end.
            clPart << uint8_t{stLink.bSource};
            clPart.SetString(stLink.bSource ? clRelation.pszGetFicRelie() : clRelation.pszGetFicSource());
            clPart.SetString(stLink.sDatabase.pszGet());
            clPart.SetString(clRelation.pszGetNom());
            // Items and cardinalities are written source first, whichever end this table is. Only
            // the flag and the table name above depend on the side.
            clPart.SetString(clRelation.pszGetRubSource());
            clPart.SetString(clRelation.pszGetRubRelie());
            for (const int16_t nCardinality : {clRelation.eGetCardMinSource(), clRelation.eGetCardMaxSource(),
                                               clRelation.eGetCardMinRelie(), clRelation.eGetCardMaxRelie()})
                clPart << static_cast<uint16_t>(nCardinality);
            clPart << static_cast<uint8_t>(clRelation.nGetContrainte());
        });
    }
}
