// The calls of a server that ask about a context of this process: its sessions, tables, settings and passwords.
#include <memory>

#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/CriticalSection.h"
#include "base/DiskFile.h"
#include "base/HashTableBounce.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/SerializeRPC.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nPasswordBuckets = 7;

/// The context that the request names next. A number that names none fails the call.
std::shared_ptr<CContext> xpclContextOf(stServerCall& stCall) {
    std::shared_ptr<CContext> pclContext = gpclVXManager->pclGetContextFromID(stCall.clRequest.Read<uint32_t>());
    if (!pclContext) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
    return pclContext;
}

CTableManager& clManagerOf(const std::shared_ptr<CContext>& pclContext) {
    return *pclContext->pclGetTableManager();
}

bool bHoldsSessionOn(CTableManager& clManager, const CVXClient& clClient) {
    for (const CRef<CNAVXConnection>& pclConnection : clManager.apclGetConnections())
        if (pclConnection->pclGetVXClient() == &clClient && pclConnection->bUserOpened()) return true;
    return false;
}

bool bIsFileKind(eDATATYPE eType) {
    return eType == eDATATYPE::Local || eType == eDATATYPE::Native || eType == eDATATYPE::ServerLocal;
}

/// The connection description of a table, or null; the reference is the caller's.
CRef<CNAVXConnectionDescription> pclConnectionOf(CTableManager& clManager, const char* pszTable) {
    return CRef<CNAVXConnectionDescription>::Adopt(clManager.xpclGetNAVXConnectionDescription(pszTable));
}

}  // namespace

// The server names the connection by a table that is reached through it.
uint32_t Wrapper_dwGetVXSessionId(stServerCall& stCall) {
    const auto dwContext = stCall.clRequest.Read<uint32_t>();
    const char* const pszTable = stCall.clRequest.xpszText();
    stCall.dwOutput = stCall.clRequest.Read<uint32_t>();
    const std::shared_ptr<CContext> pclContext = gpclVXManager->pclGetContextFromID(dwContext);
    if (!pclContext) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
    CTableManager& clManager = clManagerOf(pclContext);
    const auto pclDescription = pclConnectionOf(clManager, pszTable);
    if (!pclDescription) xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
    stCall.dwOutput = clManager.xpclGetConnection(pclDescription.get(), true, true)->dwGetSessionId();
    stCall.clReply.InitSerialisation();
    stCall.clReply.bTermineSerialisation();
    return reply::Done;
}

uint32_t Wrapper_dwGetTableDesc(stServerCall& stCall) {
    const auto pclContext = xpclContextOf(stCall);
    const char* const pszTable = stCall.clRequest.xpszText();
    CTableManager& clManager = clManagerOf(pclContext);
    const auto pclDesc =
        CRef<CTableDesc>::Share(clManager.xpclGetTableDesc(clManager.pszGetOriginalName(pszTable), nullptr, false));
    const auto pclConnection = pclConnectionOf(clManager, pszTable);
    stCall.clReply.InitSerialisation();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { pclDesc->bSerializeCS(&clPart, &stCall.clClient, 0); });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart.SetString(pclConnection ? pclConnection->pszGetConnectionDefaultDataBase() : nullptr);
    });
    stCall.clReply.bTermineSerialisation();
    return reply::Answer;
}

// A context that holds no session with this server is none of its clients, and is answered as an unknown one.
uint32_t Wrapper_bTableNameExists(stServerCall& stCall) {
    const auto pclContext = xpclContextOf(stCall);
    const char* const pszTable = stCall.clRequest.xpszText();
    CTableManager& clManager = clManagerOf(pclContext);
    return bHoldsSessionOn(clManager, stCall.clClient) && clManager.bTableNameExists(pszTable) ? reply::Done
                                                                                               : reply::NotDone;
}

uint32_t Wrapper_dwGetContextInitialState(stServerCall& stCall) {
    const auto pclContext = xpclContextOf(stCall);
    const CTableManager& clManager = clManagerOf(pclContext);
    stCall.clReply.InitSerialisation();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << uint32_t{clManager.bGeneralCheckCardinality()} << uint32_t{clManager.bGeneralOnDeleteRule()}
               << uint32_t{clManager.bGeneralOnUpdateRule()};
    });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart.SetString(pclContext->pszGetVPoste()); });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart.SetString(pclContext->pszGetCreateLocale()); });
    stCall.clReply.bTermineSerialisation();
    return reply::Answer;
}

uint32_t Wrapper_dwGetDBNamePhysicalName(stServerCall& stCall) {
    const auto pclContext = xpclContextOf(stCall);
    const char* const apszTables[] = {stCall.clRequest.xpszText(), stCall.clRequest.xpszText()};
    CTableManager& clManager = clManagerOf(pclContext);
    CRef<CTableDesc> apclDescs[2];
    CRef<CNAVXConnectionDescription> apclConnections[2];
    for (int i = 0; i < 2; ++i) {
        apclDescs[i] = CRef<CTableDesc>::Share(clManager.xpclGetTableDesc(apszTables[i], nullptr, false));
        apclConnections[i] = pclConnectionOf(clManager, apszTables[i]);
        if (!bIsFileKind(apclDescs[i]->eGetType()) || !apclConnections[i]) return reply::NotDone;
    }
    char aszPaths[2][PathBufferSize];
    for (int i = 0; i < 2; ++i) clManager.GetPhysicalNameCS(apszTables[i], apclDescs[i].get(), aszPaths[i]);
    stCall.clReply.InitSerialisation();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        for (const auto& pclConnection : apclConnections)
            clPart.SetString(pclConnection->pszGetConnectionDefaultDataBase());
        for (const char* pszPath : aszPaths) clPart.SetString(pszPath);
    });
    stCall.clReply.bTermineSerialisation();
    return reply::Answer;
}

uint32_t Wrapper_dwMakeTableDescriptionArray(stServerCall& stCall) {
    const auto pclContext = xpclContextOf(stCall);
    const auto dwSelection = stCall.clRequest.Read<uint32_t>();
    CTableManager& clManager = clManagerOf(pclContext);
    uint32_t nCount = 0;
    _stTABLEDESCRIPTION* pstArray = nullptr;
    clManager.xMakeTableDescriptionArray(dwSelection, &nCount, &pstArray, true);
    const ScopeExit clFree([&] { clManager.FreeDescriptionArray(pstArray, nCount); });
    stCall.clReply.InitSerialisation();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << nCount;
        for (uint32_t i = 0; i < nCount; ++i) CSerializeRPC::SetString(&clPart, pstArray[i].pszText);
    });
    stCall.clReply.bTermineSerialisation();
    return reply::Answer;
}

// The passwords go only to a server on which the context holds a session, under the key that the peer expects.
uint32_t Wrapper_dwGetPasswordList(stServerCall& stCall) {
    const auto dwContext = stCall.clRequest.Read<uint32_t>();
    const std::shared_ptr<CContext> pclContext = gpclVXManager->pclGetContextFromID(dwContext);
    if (!pclContext || !bHoldsSessionOn(clManagerOf(pclContext), stCall.clClient))
        xThrowInvalidMessage(stCall.clClient.pzGetServerAddrPort());
    CTableManager& clManager = clManagerOf(pclContext);

    CryptKey abyKey;
    for (size_t i = 0; i < abyKey.size(); i += sizeof dwContext) StoreLE<uint32_t>(abyKey.data() + i, dwContext);
    CRZBuffer clList(eBUFFER_CRYPTMETHOD::HomeMade, eBUFFER_PACKMETHOD::None, 0, CRZBuffer::DefaultGrowthStep, &abyKey);
    CHashTableBounce clPasswords(nPasswordBuckets, CHashTableBounce::nStringCompare, CHashTableBounce::dwStringHashVal);
    {
        // The texts belong to the table manager, whose own thread may change them meanwhile.
        const CCriticalScope clSection(clManager);
        clManager.GetPasswordList(&clPasswords);
        clPasswords.ForEach([&](const void* pKey, void*) { clList.SetString(static_cast<const char*>(pKey)); });
    }
    clList.CodeBuffer();
    stCall.clReply.InitSerialisation();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << clPasswords.dwGetNumElement() << clList.dwGetCodedSize();
        clPart.Set(clList.pbyGetCodedBuffer(), clList.dwGetCodedSize());
    });
    stCall.clReply.bTermineSerialisation();
    return reply::Answer;
}
