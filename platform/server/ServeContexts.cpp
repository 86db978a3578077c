// The copy of a context for a thread of the client, and the reconnection of a client whose link was lost.
#include <map>

#include "access/DataAccess.h"
#include "access/FilterProperty.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "client/Reconnectable.h"
#include "client/SerializeRPC.h"
#include "items/RecordedPosition.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {

/// The numbers of a serveraccess:: word.
eACCESS eAccessOf(uint32_t dwWord) {
    switch (dwWord) {
    case serveraccess::Read: return eACCESS::Read;
    case serveraccess::Write: return eACCESS::Write;
    default: return eACCESS::ReadWrite;
    }
}

/// Sets the filter of a copied access as its source's stands, active or not.
void CopyFilter(stServedAccess& stCopy, const CFilterProperty& clFilter, bool bActive, bool bOpen,
                const char* pszPassword) {
    CDataAccess& clAccess = *stCopy.pclAccess;
    if (bOpen && clAccess.vbNeedOpen(eACCESS::ReadWrite, true))
        clAccess.xVOuvre(eACCESS::ReadWrite, openopt::Automatic | openopt::NoClose, pszPassword);
    const CAUStringManip clCondition(clFilter.m_clCondition);
    if (!clFilter.m_bWithBounds && clCondition.bNullOrEmptyOrSpace()) return;
    const CHeapPtr<char> pszItem(clFilter.m_bWithBounds
                                     ? clAccess.xpzVFiltre(clFilter.m_clItemName.pszGet(), &clFilter.m_clLowerBound,
                                                           true, &clFilter.m_clUpperBound, true, clCondition, true)
                                     : clAccess.xpzVFiltre(clCondition));
    if (!bActive) clAccess.xVDesactiveFiltre(nullptr);
    stCopy.bFilterActive = bActive;
}

/// A new access of the new context on the file of each access named; the references are answered in pairs. Objects
/// that this server does not keep are left out of the answer.
uint32_t dwCopyOfContext(stRequest& stCall) {
    const auto nNewContext = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    if (clParts.nGetNbPartieTotal() < 3) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    // Among the pairs of the first part, the client names the context that the new one copies.
    CRZBuffer& clInfos = *clParts.pclGetRZBufferPartie(0, true);
    uint32_t nParent = nNewContext;
    for (uint32_t nLeft = CSerializeRPC::xdwGetCount(&clInfos, 2 * sizeof(uint32_t)); nLeft > 0; --nLeft) {
        const auto dwReference = clInfos.Read<uint32_t>();
        if (clInfos.Read<uint32_t>() == nNewContext) nParent = dwReference;
    }
    CRZBuffer& clRequests = *clParts.pclGetRZBufferPartie(1, true);
    const uint32_t nRequests = CSerializeRPC::xdwGetCount(&clRequests, 2 * sizeof(uint32_t));

    // The copy knows the files and links that its parent described, which the integrity of the links needs.
    const std::shared_ptr<CServedContext> pclCopy = stCall.clPeer.xpclCopyContext(nNewContext, nParent);
    std::vector<std::pair<uint32_t, uint32_t>> astCopies;
    for (uint32_t i = 0; i < nRequests; ++i) {
        const auto dwSource = clRequests.Read<uint32_t>();
        clRequests.Read<uint32_t>();
        auto [pclContext, pstSource] = stCall.clPeer.xFindAccessInAnyContext(dwSource);
        if (!pstSource) continue;
        std::unique_lock clSourceLock(pclContext->clGetLock());
        if (pstSource->pclAccess->vbSnapShot()) {
            astCopies.emplace_back(dwSource, dwCopyResultSet(*pclCopy, *pstSource));
            continue;
        }
        CTableDesc* pclDesc = pstSource->pclAccess->pclGetTableDesc();
        pclDesc->AddRef();
        const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
        const std::string sName = pstSource->sName;
        const std::string sDatabase = pstSource->sDatabase;
        const CTString sPassword(pstSource->pclAccess->pzGetPassword());
        // The copy filters as its source does; the client's copy keeps the filter and reads through this one.
        const auto pclFilter = CRef<CFilterProperty>::Share(pstSource->pclAccess->pclGetFilterProperty());
        const bool bFilterActive = pstSource->bFilterActive;
        const bool bOpen = !pstSource->pclAccess->vbNeedOpen(eACCESS::ReadWrite, false);
        clSourceLock.unlock();
        const std::lock_guard clLock(pclCopy->clGetLock());
        stServedAccess& stCopy = xstOpenAccess(stCall.clPeer, sDatabase, *pclCopy, sName.c_str(), pclDesc,
                                               sPassword.pszGet(), eOPENING::Open, eACCESS::ReadWrite, 0);
        if (pclFilter) CopyFilter(stCopy, *pclFilter, bFilterActive, bOpen, sPassword.pszGet());
        astCopies.emplace_back(dwSource, stCopy.dwReference);
    }
    // The new context goes on with the sessions of its parent, and closes them when it ends.
    CRZBuffer& clSessions = *clParts.pclGetRZBufferPartie(2, true);
    const uint32_t nSessions = CSerializeRPC::xdwGetCount(&clSessions, sizeof(uint32_t));
    for (uint32_t i = 0; i < nSessions; ++i) stCall.clPeer.ShareSession(clSessions.Read<uint32_t>());
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << static_cast<uint32_t>(astCopies.size());
        for (const auto& [dwSource, dwCopy] : astCopies) clPart << dwSource << dwCopy;
    });
    return reply::Answer;
}

/// A filter as a reconnection part carries it.
struct stSentFilter {
    CAUStringManip clCondition;
    CKLDSTR clWide;
    CTString sCondition;
    uint32_t dwKind = 0;
    CTString sItem;
    CAny clMin, clMax;

    void Read(stRequest& stCall, CRZBuffer& clPart) {
        if (stCall.clPeer.pclGetForm()->bIsFoncSupported(eFONC_CS::UnicodeConditions)) {
            CSerialiseClientServeur::DeserialiseAUStringManip(&clPart, clCondition, &clWide);
        } else {
            sCondition = clPart.xpszGetString();
            clCondition = CAUStringManip(sCondition.pszGet());
        }
        dwKind = clPart.Read<uint32_t>();
        if (dwKind == 0) return;
        sItem = clPart.xpszGetString();
        if (!CSerializeRPC::bDeserializeCAny(&clPart, &clMin, 0) ||
            !CSerializeRPC::bDeserializeCAny(&clPart, &clMax, 0))
            xThrowInvalidMessage(stCall.clPeer.pszGetName());
    }
};

/// Brings an access of the lost connection back, opened and filtered as it was.
void ReconnectAccess(stRequest& stCall, CRZBuffer& clPart, uint64_t qwIdentity,
                     std::map<uint32_t, uint32_t>& mapReferences) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    const auto nContext = clPart.Read<uint32_t>();
    const auto dwFormer = clPart.Read<uint32_t>();
    const auto dwMode = clPart.Read<uint32_t>();
    clPart.Read<uint32_t>();
    const bool bOpen = clPart.Read<uint32_t>() != 0;
    const CTString sName(clPart.xpszGetString());
    CTableDesc* pclDesc = CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(&clPart, pclForm, 0);
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });

    stSentFilter stFilter;
    stFilter.Read(stCall, clPart);

    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    stServedAccess& stAccess = xstOpenAccess(stCall.clPeer, stCall.xstSession().sDatabase, *pclContext, sName.pszGet(),
                                             pclDesc, nullptr, eOPENING::Open, eACCESS::ReadWrite, 0);
    CDataAccess& clAccess = *stAccess.pclAccess;
    if (bOpen) clAccess.xVOuvre(eAccessOf(dwMode), 0, nullptr);
    if (stFilter.dwKind != 0) {
        const CHeapPtr<char> pszItem(clAccess.xpzVFiltre(stFilter.sItem.pszGet(), &stFilter.clMin, true,
                                                         &stFilter.clMax, true, stFilter.clCondition, true));
        stAccess.bFilterActive = true;
    } else if (!stFilter.clCondition.bNullOrEmptyOrSpace()) {
        const CHeapPtr<char> pszItem(clAccess.xpzVFiltre(stFilter.clCondition));
        stAccess.bFilterActive = true;
    }
    mapReferences[dwFormer] = stAccess.dwReference;
    stCall.clReply.AddPart([&](CRZBuffer& clAnswer) {
        clAnswer << qwIdentity << stAccess.dwReference;
        clAnswer.SetString(stAccess.sIdentification.c_str());
        clAnswer.SetString(stAccess.sPhysicalName.c_str());
        clAnswer.SetString(stAccess.sDirectory.c_str());
    });
}

/// A record lock of an access brought back before it: the part names the access by its former reference.
void ReconnectRecordLock(stRequest& stCall, CRZBuffer& clPart, const std::map<uint32_t, uint32_t>& mapReferences) {
    const auto dwFormer = clPart.Read<uint32_t>();
    const auto llRecord = clPart.Read<int64_t>();
    const auto eLock = static_cast<eLOCKTYPE>(clPart.Read<uint8_t>());
    const auto itNew = mapReferences.find(dwFormer);
    if (itNew == mapReferences.end()) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    CAccessInUse clUse(stCall, itNew->second);
    clUse.clGet().xVBloqueNumEnr(llRecord, eLock);
    clUse.stGet().setRecordLocksAnnounced.insert(llRecord);
}

/// A saved position of an access brought back before it. Positions of this server hold nothing but what the client
/// sends back, so the same position is answered.
void ReconnectPosition(stRequest& stCall, CRZBuffer& clPart, uint64_t qwIdentity) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    clPart.Read<uint32_t>();
    for (int i = 0; i < 3; ++i) clPart.xpszGetString();
    stSentFilter stFilter;
    stFilter.Read(stCall, clPart);
    const auto pclPosition =
        CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
            &clPart, pclForm, positionopt::ServerOwned));
    stCall.clReply.AddPart([&](CRZBuffer& clAnswer) {
        clAnswer << qwIdentity;
        if (!pclPosition->bSerializeCS(&clAnswer, pclForm, positionopt::ServerOwned)) xThrowInvalidMessage();
    });
}

/// The parts come in order: a context, then its accesses, each followed by what belongs to it, which still names the
/// access by its reference on the lost connection. Accesses, their positions and their record locks are brought back,
/// and accesses and positions answered; nothing of a context needs an answer, and neither do locks.
uint32_t dwReconnect(stRequest& stCall) {
    stCall.xstSession();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    std::map<uint32_t, uint32_t> mapReferences;
    for (int nPart = 0; nPart < clParts.nGetNbPartieTotal(); ++nPart) {
        CRZBuffer& clPart = *clParts.pclGetRZBufferPartie(nPart, true);
        const auto dwKind = clPart.Read<uint32_t>();
        const auto qwIdentity = clPart.Read<uint64_t>();
        if (dwKind == reconnect::DataAccess) ReconnectAccess(stCall, clPart, qwIdentity, mapReferences);
        if (dwKind == reconnect::Position) ReconnectPosition(stCall, clPart, qwIdentity);
        if (dwKind == reconnect::Lock) ReconnectRecordLock(stCall, clPart, mapReferences);
        if (dwKind == reconnect::ResultSet) ReconnectResultSet(stCall, clPart, qwIdentity);
    }
    return reply::Answer;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::CopyOfContext, dwCopyOfContext},
    {eFUNCTION::Reconnect, dwReconnect},
};

}  // namespace

std::span<const stFunctionRow> astContextFunctions() {
    return gastRows;
}
