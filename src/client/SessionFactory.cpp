/*
 * Opens sessions on one connection in two exchanges. The first request carries a random challenge
 * for each session, and the reply brings a block and a proof from the server. Once that proof is
 * checked, the session gets its key and identifier and is attached to the connection; the second
 * request then carries the client's answer and its data access parameters. Parts are found by
 * position, so the order in which they are added matters. The HMAC and the random generator come
 * from the manager and are used under its crypto lock.
 */
#include "client/SessionFactory.h"

#include <algorithm>
#include <vector>

#include "access/DataAccessParameters.h"
#include "base/CharTables.h"
#include "base/Crypt.h"
#include "base/HMAC.h"
#include "base/RZRandom.h"
#include "client/FrameFields.h"
#include "client/SerialiseClientServeur.h"
#include "client/SessionCoding.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"
#include "clientcache/CacheManager.h"
#include "context/Context.h"
#include "host/UnicodeManager.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

// What one session needs between the steps: the challenge drawn for the first request is needed
// again to check the reply, and the answer computed then goes into the second request. The two
// pointers are borrowed.
struct CSessionFactory::stOpening {
    CNAVXConnection* pclSession;
    CNAVXConnectionDescription* pclDescription;
    CSimpleBuffer clChallenge{};
    CSimpleBuffer clAnswer{};
};

namespace {

// Combined by OR with the encryption method in one number, so no method may use this bit: a method
// of value 2 with compression would travel as 0x12.
constexpr uint32_t dwCompressionOption = 0x10;
constexpr uint32_t dwNoUnicodeService = 1;
constexpr uint32_t nProofSite = 3;

// A view, not a copy: it must not outlive the buffer or a change of its size.
std::span<const uint8_t> abyOf(const CSimpleBuffer& clBuffer) {
    return {clBuffer.pGetConstBuffer(), clBuffer.dwLng()};
}

// Never null, as _ComputeAnser takes the length of this text with strlen.
const char* pszUserOf(const CNAVXConnectionDescription& clDescription) {
    const char* pszUser = clDescription.pszGetConnectionUserName();
    return pszUser ? pszUser : "";
}

void WriteBlock(CRZBuffer& clPart, const CSimpleBuffer& clBlock) {
    clPart << clBlock.dwLng();
    clPart.Set(clBlock.pGetConstBuffer(), clBlock.dwLng());
}

// Null and 0 are the starting values, so a part that is not filled in gives an empty reader rather
// than one over indeterminate memory.
CFieldReader clReadPart(CSerialiseClientServeur& clReply, int nPart, const CVXClient& clClient) {
    uint8_t* pbyPart = nullptr;
    uint32_t dwLength = 0;
    clReply.bGetBufferPartie(nPart, &pbyPart, &dwLength);
    return {{pbyPart, dwLength}, clClient.pzGetServerAddrPort()};
}

void WriteClientDescription(CRZBuffer& clPart, const CVXClient& clClient, bool bAutoCreate) {
    for (const char* pszText : {clClient.pszProjectName(), clClient.pszGetClientComputerIP(),
                                clClient.pszGetClientComputerName(), clClient.pszGetClientVersion()})
        CSerializeRPC::SetString(&clPart, pszText);
    clPart << uint8_t{bAutoCreate};
}

// Each limit becomes the smaller of the two sides': 65536 here and 32768 on the server give 32768.
// The lambda reads from the same reader each time, so the three calls must keep the order in which
// _xpclSerializeInit writes the sizes.
void xReadSizes(CFieldReader clSizes, CVXClient& clClient) {
    const auto xdwLimit = [&](uint32_t dwOwn) {
        const auto dwServer = clSizes.Read<uint32_t>();
        // No transfer could make progress.
        if (dwServer == 0) xThrowInvalidMessage(clClient.pzGetServerAddrPort());
        return std::min(dwOwn, dwServer);
    };
    clClient.SetSendMaxSize(xdwLimit(gpclVXManager->dwGetTailleTrame()));
    clClient.SetTrameMaxSize(xdwLimit(CVXClient::DefaultTrameMaxSize));
    clClient.SetBlockMaxSize(xdwLimit(CVXClient::DefaultBlockMaxSize));
}

// Longer input is cut to the size of the key; shorter input leaves zeros at the end.
CryptKey abyFirstKeyBytes(std::span<const uint8_t> abyBytes) {
    CryptKey abyKey{};
    std::copy_n(abyBytes.begin(), std::min(abyBytes.size(), abyKey.size()), abyKey.begin());
    return abyKey;
}

// The session key arrives encrypted under the first bytes of the password hash. Decryption works
// in place, hence on a copy of the received bytes, and under the manager's cipher lock because the
// RC5 object is shared.
CryptKey abyDecipherKey(std::span<const uint8_t> abyReceived, const CSimpleBuffer& clHash) {
    CSimpleBuffer clKey(abyReceived.data(), static_cast<uint32_t>(abyReceived.size()));
    const CryptKey abyHashKey = abyFirstKeyBytes(abyOf(clHash));
    const CCriticalScope clSection(gpclVXManager->clGetCipherLock());
    gpclVXManager->clGetCryptRC5().Uncrypt(clKey.pGetBuffer(), clKey.dwLng(), &abyHashKey);
    return abyFirstKeyBytes(abyOf(clKey));
}

}  // namespace

// The four objects remain the manager's: this takes a reference that the destructor gives back, so
// the pointers are used during the factory's lifetime alone.
CSessionFactory::CSessionFactory() {
    gpclVXManager->AddRefCrypto(&m_pclHMAC, &m_piDigest, &m_pclRandom, &m_pclCryptoLock);
}

CSessionFactory::~CSessionFactory() {
    gpclVXManager->ReleaseRefCrypto();
}

void CSessionFactory::xpclGetSession(bool bAutoCreate, CNAVXConnection* const* ppclSessions, uint32_t nCount) {
    // With no session, _xpclSerializeInit would find no client and dereference a null pointer.
    if (nCount == 0) return;
    std::vector<stOpening> astOpenings;
    for (CNAVXConnection* pclSession : std::span(ppclSessions, nCount))
        astOpenings.push_back({pclSession, pclSession->pclGetConnectionDescription()});

    CSerialiseClientServeur clRequest;
    CSerialiseClientServeur clReply;
    CVXClient* pclClient = _xpclSerializeInit(bAutoCreate, astOpenings, clRequest);
    clReply.xdwCheck(pclClient->dwInitConnection(&clRequest, &clReply), pclClient, pclClient->pzGetServerAddrPort());
    // Set after the check, so that a refused first exchange leaves the names to be sent again by
    // the next one.
    pclClient->SetNamesInitializedOnServer(true);
    clReply.bDeserialisation();
    // The reply has one part for each session, then the sizes: with 3 sessions, parts 0 to 2 are
    // theirs and part 3 holds the sizes.
    if (pclClient->bIsFoncSupported(eFONC_CS::Sizes))
        xReadSizes(clReadPart(clReply, static_cast<int>(nCount), *pclClient), *pclClient);

    clRequest.InitSerialisation();
    int nPart = 0;
    for (stOpening& stSession : astOpenings) {
        // Must come first: it computes the answer and sets the session identifier, both of which
        // _SerializeValidate writes.
        _xDeserializeAndCheck(stSession, clReply, nPart++);
        // The inner call runs first, as its result is an argument. Each session thus adds its
        // access parameters and then its validation: session 1 has parts 2 and 3.
        _SerializeValidate(stSession, _xdwSerializeDAP(stSession, clRequest), clRequest);
    }
    clRequest.bTermineSerialisation();
    // The sessions are already attached to the client here, and an error from this check does not
    // detach them.
    clRequest.xdwCheck(pclClient->dwValidateConnection(&clRequest), pclClient, pclClient->pzGetServerAddrPort());
}

CVXClient* CSessionFactory::_xpclSerializeInit(bool bAutoCreate, std::span<stOpening> astOpenings,
                                               CSerialiseClientServeur& clRequest) {
    CVXClient* pclClient = nullptr;
    clRequest.InitSerialisation();
    for (stOpening& stSession : astOpenings) {
        CNAVXConnectionDescription& clDescription = *stSession.pclDescription;
        CVXClient* pclFound =
            CCacheManager::xOpenVXClient(clDescription.xpszGetIPServeurVX7(), clDescription.pszGetConnectionDataBase());
        stSession.pclSession->SetVXClient(pclFound);
        // The first session's link has been lost in the meantime.
        if (pclClient && pclFound != pclClient) throw pclClient->pclGetVXSocket()->clMakeClosedError();
        pclClient = pclFound;
        // Done before the options are written, so that the compression bit is not sent to a server
        // without that function.
        if (!pclClient->bIsFoncSupported(eFONC_CS::Compression)) clDescription.SetCompression(false);
        pclClient->xGetServeurNameAndIP(&clDescription);
        {
            // Covers the generator alone; the part is written outside the lock.
            const CCriticalScope clSection(*m_pclCryptoLock);
            m_pclRandom->GenerateBlock(&stSession.clChallenge, 1);
        }
        clRequest.AddPart([&](CRZBuffer& clPart) {
            CSerializeRPC::SetString(&clPart, clDescription.pszGetConnectionUserName());
            clPart << (static_cast<uint32_t>(clDescription.eGetCryptMethode()) |
                       (clDescription.bGetCompression() ? dwCompressionOption : 0));
            clPart << CHandle::s_dwNewNumber();
            WriteBlock(clPart, stSession.clChallenge);
        });
    }

    // The names and the sizes follow the parts of the sessions, so that session i stays part i.
    // With 2 sessions the sizes are part 3 when the names are sent, and part 2 otherwise.
    if (!pclClient->bNamesInitializedOnServer())
        clRequest.AddPart([&](CRZBuffer& clPart) { WriteClientDescription(clPart, *pclClient, bAutoCreate); });
    if (pclClient->bIsFoncSupported(eFONC_CS::Sizes))
        clRequest.AddPart([](CRZBuffer& clPart) {
            clPart << gpclVXManager->dwGetTailleTrame() << CVXClient::DefaultTrameMaxSize
                   << CVXClient::DefaultBlockMaxSize;
        });
    clRequest.bTermineSerialisation();
    return pclClient;
}

// The fields are read in the order they arrive: server block, proof, session identifier, then the
// key when the session is encrypted.
void CSessionFactory::_xDeserializeAndCheck(stOpening& stSession, CSerialiseClientServeur& clReply, int nPart) {
    CNAVXConnection& clSession = *stSession.pclSession;
    CVXClient& clClient = *clSession.pclGetVXClient();
    CFieldReader clPart = clReadPart(clReply, nPart, clClient);
    const Block abyServerBlock = clPart.xabyBlock();
    const Block abyProof = clPart.xabyBlock();
    stSessionCoding stCoding{clPart.Read<uint32_t>(), clSession.bCompress(), clSession.eGetCryptMethode()};

    CSimpleBuffer clHash;
    CVXManager::ComputePassWordHash(&clHash, stSession.pclDescription->pszGetConnectionPassword());
    // Throws on a wrong proof, before an answer is computed or the session is attached.
    _xCheckServeur(stSession, clHash, abyServerBlock, abyProof);
    stSession.clAnswer = _ComputeAnser(stSession, clHash, abyServerBlock);

    // The key block is read for encrypted sessions alone; without encryption abyKey stays all
    // zeros.
    if (stCoding.eCryptMethod != eBUFFER_CRYPTMETHOD::None) {
        const Block abyKey = clPart.xabyBlock();
        if (abyKey.empty()) xThrowInvalidMessage(clClient.pzGetServerAddrPort());
        stCoding.abyKey = abyDecipherKey(abyKey, clHash);
        clSession.pclGetSessionKey()->CopyBuffer(stCoding.abyKey.data(), sizeof stCoding.abyKey);
    }
    clSession.SetSessionID(stCoding.dwSessionId);
    clClient.AttachSession(&clSession, clSession.nGetContextID(), stCoding);
}

// The HMAC object keeps its state from SetKey to FinalDigest, so the lock covers the whole
// computation: another thread in between would mix its data in. The buffer is sized first because
// FinalDigest writes straight into it. The two blocks are digested one after the other, so their
// order changes the result.
CSimpleBuffer CSessionFactory::__clDigest(const CSimpleBuffer& clKey, Block abyFirst, Block abySecond) {
    const CCriticalScope clSection(*m_pclCryptoLock);
    CSimpleBuffer clDigest;
    clDigest.SetSize(m_pclHMAC->dwGetDigestSize());
    m_pclHMAC->SetKey(clKey.pGetConstBuffer(), clKey.dwLng());
    for (const Block abyData : {abyFirst, abySecond})
        m_pclHMAC->AddData(abyData.data(), static_cast<uint32_t>(abyData.size()));
    m_pclHMAC->FinalDigest(clDigest.pGetBuffer());
    return clDigest;
}

void CSessionFactory::_xCheckServeur(const stOpening& stSession, const CSimpleBuffer& clHash, Block abyServerBlock,
                                     Block abyProof) {
    // The server's proof is the digest of the client's challenge followed by the server's block,
    // keyed by the password hash. A proof of another length is unequal too. The temporary digest
    // lives until the end of the comparison, so the view of it stays valid.
    if (!std::ranges::equal(abyOf(__clDigest(clHash, abyOf(stSession.clChallenge), abyServerBlock)), abyProof))
        xThrowError(family::Client, nProofSite, err::ServerProofWrong, pszUserOf(*stSession.pclDescription));
}

// Same key as the server's proof but other data: the server's block, then the user name without
// its final zero.
CSimpleBuffer CSessionFactory::_ComputeAnser(const stOpening& stSession, const CSimpleBuffer& clHash,
                                             Block abyServerBlock) {
    const char* pszUser = pszUserOf(*stSession.pclDescription);
    return __clDigest(clHash, abyServerBlock, {reinterpret_cast<const uint8_t*>(pszUser), std::strlen(pszUser)});
}

// Returns how many entries the part holds, which _SerializeValidate sends in the next part. With
// no context the part is still added, empty, and the count is 0, so the alternation of parts is
// kept. Otherwise the default parameters come last under a null table name: two matching tables
// give 3.
uint32_t CSessionFactory::_xdwSerializeDAP(const stOpening& stSession, CSerialiseClientServeur& clRequest) {
    uint32_t nEntries = 0;
    clRequest.AddPart([&](CRZBuffer& clPart) {
        CContext* pclContext = stSession.pclSession->pclGetContext();
        if (!pclContext) return;
        const auto WriteEntry = [&](const char* pszTable, CDataAccessParameters& clParameters) {
            CSerializeRPC::SetString(&clPart, pszTable);
            clParameters.bSerializeCS(&clPart, stSession.pclSession->pclGetVXClient(), 0);
            ++nEntries;
        };
        CTableManager& clManager = *pclContext->pclGetTableManager();
        CDataAccessParameters* pclParameters = nullptr;
        // Descriptions are compared by address: parameters that use another description object,
        // even an equal one, are passed over.
        for (uint32_t nPosition = 0; clManager.bParseDataAccessParameter(&nPosition, &pclParameters);)
            if (pclParameters->xpclGetConnectionDescription(true) == stSession.pclDescription)
                WriteEntry(pclParameters->pszGetTableName(), *pclParameters);
        WriteEntry(nullptr, *clManager.pclGetDefaultDataAccessParameters());
    });
    return nEntries;
}

// The optional fields carry no mark of their own, so their presence depends on the functions
// supported, and their order must not change.
void CSessionFactory::_SerializeValidate(const stOpening& stSession, uint32_t nParameters,
                                         CSerialiseClientServeur& clRequest) {
    const CNAVXConnection& clSession = *stSession.pclSession;
    const CNAVXConnectionDescription& clDescription = *stSession.pclDescription;
    clRequest.AddPart([&](CRZBuffer& clPart) {
        clPart << clSession.dwGetSessionId();
        WriteBlock(clPart, stSession.clAnswer);
        CSerializeRPC::SetString(&clPart, clDescription.pszGetConnectionDefaultDataBase());
        if (clSession.bIsFoncSupported(eFONC_CS::DatabaseMustExist))
            clPart << uint32_t{clDescription.bDatabaseMustExist()};
        if (clSession.bIsFoncSupported(eFONC_CS::ConnectionName))
            CSerializeRPC::SetString(&clPart, clDescription.pszGetName());
        clPart << clSession.nGetContextID() << nParameters;
        if (clSession.bIsFoncSupported(eFONC_CS::CharacterSet)) clPart << STR_pstGetCharTabLocal()->dwId;
        if (clSession.bIsFoncSupported(eFONC_CS::Nation)) {
            // Without a Unicode service a fixed value is sent, so the field is present either way.
            IUnicodeManager* piUnicode = gpclVXManager->piGetUnicodeManager();
            clPart << (piUnicode ? piUnicode->dwGetUnicodeSetting() : dwNoUnicodeService);
        }
    });
}
