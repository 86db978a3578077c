// The version, the opening of sessions, the closing calls and the parameters of the tables.
#include <sys/random.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "access/DataAccessParameters.h"
#include "base/CryptRC5.h"
#include "base/HMAC.h"
#include "base/SHA160.h"
#include "base/Scope.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "platform/server/Families.h"
#include "platform/server/Paths.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Answers the requests that take a client from its first exchange to a session bound to a
// database, then those that close sessions and contexts or change table parameters. Opening is a
// challenge and response in two calls: dwInitConnection creates sessions under the client's own
// references and stores in each the answer it expects, then dwValidateConnection finds them by
// reference, compares the answer and binds database and context. The peer keeps sessions and
// contexts between calls. Both handlers that change table parameters hold the lock of the context
// concerned. The handlers are published as a table that pairs function codes with functions.
constexpr int16_t nMajorVersion = 1;
constexpr int16_t nMinorVersion = 10;
// The low four bits of a session's options select the cipher and the next bit asks for
// compression. Options of 0x13 thus give cipher 3, which is RC5Rounds16, with compression
// requested.
constexpr uint32_t dwCipherBits = 0xF;
constexpr uint32_t dwCompressionBit = 0x10;
constexpr uint32_t nChallengeSize = 8;
constexpr uint32_t nBlockSize = 16;
constexpr uint32_t dwSendSize = 1 << 20;
constexpr uint32_t nSite = 10;

Bytes abyRandom(size_t nSize) {
    Bytes abyData(nSize);
    // getrandom may deliver fewer bytes than asked, so the loop continues from nDone until the
    // buffer is full. A call that delivers nothing leaves nDone as it is and is tried again. A
    // size of 0 never enters the loop.
    for (size_t nDone = 0; nDone < nSize;) {
        const ssize_t nGot = getrandom(abyData.data() + nDone, nSize - nDone, 0);
        if (nGot > 0) nDone += static_cast<size_t>(nGot);
    }
    return abyData;
}

// Computes an HMAC over SHA-1 of the pieces taken as one continuous run of bytes. The boundaries
// between pieces do not enter the digest, but their order does, so both ends must feed them in the
// same order.
Bytes abyKeyedDigest(const Bytes& abyKey, std::initializer_list<std::span<const uint8_t>> aabyData) {
    CHMAC clKeyed(new CSHA160, true);
    clKeyed.SetKey(abyKey.data(), static_cast<uint32_t>(abyKey.size()));
    for (const auto abyData : aabyData) clKeyed.AddData(abyData.data(), static_cast<uint32_t>(abyData.size()));
    Bytes abyDigest(clKeyed.dwGetDigestSize());
    clKeyed.FinalDigest(abyDigest.data());
    return abyDigest;
}

// One error stands for a missing or unknown user, a zero reference, an unknown session and a wrong
// answer, so the client cannot tell these cases apart. It never returns, which lets callers use
// their pointers and optionals right after the test.
[[noreturn]] void xThrowRefused(const stRequest& stCall) {
    xThrowError(family::ServerLink, nSite, err::NativePassword, stCall.clPeer.clGetServer().pszGetName(), 0,
                "no such user, or not that password");
}

// Writes a 32-bit length and then the bytes, so a block of 16 bytes takes 20 in the part.
void PutBlock(CRZBuffer& clPart, std::span<const uint8_t> abyData) {
    clPart << static_cast<uint32_t>(abyData.size());
    clPart.Set(abyData.data(), static_cast<uint32_t>(abyData.size()));
}

// The span only borrows the bytes of the message, so it must not outlive clMessage. A part that
// cannot be obtained ends the request with an invalid message error.
std::span<const uint8_t> abyPartOf(CSerialiseClientServeur& clMessage, int nPart) {
    uint8_t* pbyData = nullptr;
    uint32_t dwLength = 0;
    if (!clMessage.bGetBufferPartie(nPart, &pbyData, &dwLength)) xThrowInvalidMessage();
    return {pbyData, dwLength};
}

/// The optional text of a part read with a CByteReader.
std::optional<std::string> osTakeText(CByteReader& clReader) {
    // A first byte of 0 means no text, which differs from an empty text: 00 gives nullopt, 01 00
    // gives an empty string, and 01 41 42 00 gives AB. A text cut short is not reported here; the
    // caller finds it with bFailed().
    if (clReader.Read<uint8_t>() == 0) return std::nullopt;
    std::string sText;
    while (const auto c = clReader.Read<uint8_t>()) sText += static_cast<char>(c);
    return sText;
}

uint32_t dwCheckVersion(stRequest& stCall) {
    const stCapabilities& stAnnounced = stCall.clPeer.clGetServer().stGetSettings().stAnnounced;
    // The block starts with the major and minor versions as two 16-bit little-endian numbers, 01
    // 00 0A 00 for 1.10, and the capability bits follow. The size sent ahead of it therefore
    // counts 4 bytes more than the bits.
    Bytes abyVersion(4);
    StoreLE<int16_t>(abyVersion.data(), nMajorVersion);
    StoreLE<int16_t>(abyVersion.data() + 2, nMinorVersion);
    abyVersion.insert(abyVersion.end(), stAnnounced.abyBits.begin(), stAnnounced.abyBits.end());
    stCall.Out(static_cast<uint32_t>(abyVersion.size()));
    stCall.abyOut.insert(stCall.abyOut.end(), abyVersion.begin(), abyVersion.end());
    // The connection identifier travels inside the GUID part, after the GUID. A server that
    // announces ConnectionId without ServerGUID sends neither.
    if (stAnnounced.bHas(eFONC_CS::ServerGUID))
        stCall.clReply.AddPart([&](CRZBuffer& clPart) {
            clPart.SetString(stCall.clPeer.clGetServer().pszGetGUID());
            if (stAnnounced.bHas(eFONC_CS::ConnectionId)) clPart << stCall.clPeer.dwGetConnectionId();
        });
    return reply::Done;
}

uint32_t dwInitConnection(stRequest& stCall) {
    CSerialiseClientServeur clRequest;
    stCall.clFields.xReadBody(&clRequest);
    clRequest.bDeserialisation();
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    // New sessions wait here until every part has been handled. A refusal or an unknown cipher in
    // a later part throws before any session of this request reaches the peer.
    std::vector<std::shared_ptr<stPeerSession>> apstOpened;
    // Parts that open a session are mixed with others, so each is read as if it were one: it is
    // skipped unless the reads succeed, consume it exactly and find a challenge of 8 bytes. A
    // skipped part gets no answer and causes no error.
    for (int nPart = 0; nPart < clRequest.nGetNbPartieTotal(); ++nPart) {
        CByteReader clPart(abyPartOf(clRequest, nPart));
        const std::optional<std::string> osUser = osTakeText(clPart);
        const auto dwOptions = clPart.Read<uint32_t>();
        const auto dwReference = clPart.Read<uint32_t>();
        const auto nChallenge = clPart.Read<uint32_t>();
        const auto abyChallenge = clPart.abyTake(nChallenge);
        // The description of the client and the sizes are told by their shape.
        if (clPart.bFailed() || clPart.nRemaining() != 0 || nChallenge != nChallengeSize) continue;

        // A part without a user name yields no hash and so ends in the same refusal as an unknown
        // name.
        const std::optional<CUsers::Digest> oHash =
            osUser ? stCall.clPeer.clGetServer().clGetUsers().oGetPasswordHash(*osUser) : std::nullopt;
        if (!oHash || dwReference == 0) xThrowRefused(stCall);
        // The client chooses the session's identifier, and 0 is reserved as invalid. The same
        // number is stored in stCoding.
        auto pstSession = std::make_shared<stPeerSession>();
        pstSession->dwId = dwReference;
        pstSession->sUser = *osUser;
        pstSession->abyPasswordHash = *oHash;
        pstSession->stCoding.dwSessionId = dwReference;
        // Compression needs both the option bit for this session and the matching capability in
        // the client's form; if either is absent the session runs without it.
        pstSession->stCoding.bCompress =
            (dwOptions & dwCompressionBit) && clForm.bIsFoncSupported(eFONC_CS::Compression);
        // Cipher 0 leaves the method as the new session has it. Values other than 0, 1 and 3, such
        // as 2, fail the whole request instead of falling back to no cipher.
        switch (dwOptions & dwCipherBits) {
        case 0: break;
        case 1: pstSession->stCoding.eCryptMethod = eBUFFER_CRYPTMETHOD::HomeMade; break;
        case 3: pstSession->stCoding.eCryptMethod = eBUFFER_CRYPTMETHOD::RC5Rounds16; break;
        default: xThrowError(family::ServerLink, nSite, err::ServerLinkFailed, stCall.clPeer.pszGetName());
        }

        // A fresh block for each session makes the expected answer differ from one opening to the
        // next, even for the same user and password.
        const Bytes abyBlock = abyRandom(nBlockSize);
        // This is what the client must send back: the digest of the block followed by the user
        // name, keyed with the password hash. Only someone who holds that hash can compute it, so
        // the password itself does not have to travel.
        pstSession->abyExpectedAnswer = abyKeyedDigest(
            *oHash, {abyBlock, std::span(reinterpret_cast<const uint8_t*>(osUser->data()), osUser->size())});
        // The proof works in the other direction: it covers the client's own challenge and then
        // the block, so the client can check that the server holds the same hash.
        const Bytes abyProof = abyKeyedDigest(*oHash, {abyChallenge, abyBlock});
        // The function borrows locals of this round by reference and fills the session's key. It
        // must have run before pstSession is moved into apstOpened and the round ends.
        stCall.clReply.AddPart([&](CRZBuffer& clAnswer) {
            PutBlock(clAnswer, abyBlock);
            PutBlock(clAnswer, abyProof);
            clAnswer << dwReference;
            // Without a cipher the part stops after the reference, and no key is generated or
            // sent.
            if (pstSession->stCoding.eCryptMethod == eBUFFER_CRYPTMETHOD::None) return;
            const Bytes abyKey = abyRandom(pstSession->stCoding.abyKey.size());
            std::ranges::copy(abyKey, pstSession->stCoding.abyKey.begin());
            // The session key is enciphered under the leading bytes of the password hash, as many
            // as a CryptKey holds. The client has the same hash, so it can recover the key without
            // a further exchange.
            CryptKey abyHashKey{};
            std::copy_n(oHash->begin(), abyHashKey.size(), abyHashKey.begin());
            // Crypt works in place, so it is given a copy; abyKey was already stored unenciphered
            // in stCoding for the session's own use.
            Bytes abyEnciphered = abyKey;
            CCryptRC5 clRC5(16);
            clRC5.Crypt(abyEnciphered.data(), static_cast<uint32_t>(abyEnciphered.size()), &abyHashKey);
            PutBlock(clAnswer, abyEnciphered);
        });
        apstOpened.push_back(std::move(pstSession));
    }
    if (clForm.bIsFoncSupported(eFONC_CS::Sizes))
        stCall.clReply.AddPart([&](CRZBuffer& clPart) {
            // Three numbers go out: the send size of 1048576, the configured frame limit, and the
            // smaller of that limit and the default block maximum, so the third never exceeds the
            // second.
            const uint32_t dwLimit = stCall.clPeer.clGetServer().stGetSettings().dwFrameLimit;
            clPart << dwSendSize << dwLimit << std::min(dwLimit, CVXClient::DefaultBlockMaxSize);
        });
    for (auto& pstSession : apstOpened) stCall.clPeer.AddSession(std::move(pstSession));
    return reply::Answer;
}

/// One entry of the parameters part: false after the default set, which ends it.
bool bReadParameters(CRZBuffer& clPart, CVXClient& clForm, CTableManager& clManager) {
    // A null name selects the default set and makes the function return false, which stops the
    // caller's loop. An empty but present name is still treated as a table name. The default set
    // must therefore come last in the part.
    const char* pszTable = CSerializeRPC::pszGetString(&clPart);
    const std::string sTable = pszTable ? pszTable : "";
    if (clPart.Read<uint8_t>() != CDataAccessParameters::Tag) xThrowInvalidMessage();
    CDataAccessParameters* pclSet = pszTable
                                        ? clManager.xpclGetDataAccessParameters(sTable.c_str(), nullptr, true, true)
                                        : clManager.pclGetDefaultDataAccessParameters();
    pclSet->bDeserializeCS(&clPart, &clForm, 0);
    return pszTable != nullptr;
}

uint32_t dwValidateConnection(stRequest& stCall) {
    CSerialiseClientServeur clRequest;
    stCall.clFields.xReadBody(&clRequest);
    clRequest.bDeserialisation();
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    // Parts come in pairs, table parameters first and validation second, so an odd count is
    // malformed. A request with no parts passes and does nothing.
    if (clRequest.nGetNbPartieTotal() % 2 != 0) xThrowInvalidMessage();
    for (int nPart = 0; nPart < clRequest.nGetNbPartieTotal(); nPart += 2) {
        // The second part of the pair is read first, because the session must be proven and the
        // context known before the parameters in the first part can be applied.
        CRZBuffer& clValidation = *clRequest.pclGetRZBufferPartie(nPart + 1, true);
        const auto dwSession = clValidation.Read<uint32_t>();
        const auto nAnswer = CSerializeRPC::xdwGetCount(&clValidation, 1);
        const uint8_t* pbyAnswer = clValidation.xpbyTake(nAnswer);
        const Bytes abyAnswer(pbyAnswer, pbyAnswer + nAnswer);
        const char* pszDatabase = CSerializeRPC::pszGetString(&clValidation);
        const std::string sDatabase = pszDatabase ? pszDatabase : "";
        // These two optional fields are read and dropped. They must still be consumed when the
        // client's form announces them, or the context number after them would be read from the
        // wrong place.
        if (clForm.bIsFoncSupported(eFONC_CS::DatabaseMustExist)) clValidation.Read<uint32_t>();
        if (clForm.bIsFoncSupported(eFONC_CS::ConnectionName)) CSerializeRPC::pszGetString(&clValidation);
        const auto nContext = clValidation.Read<uint32_t>();

        const std::shared_ptr<stPeerSession> pstSession = stCall.clPeer.pstFindSession(dwSession);
        if (!pstSession || abyAnswer != pstSession->abyExpectedAnswer) xThrowRefused(stCall);
        const std::filesystem::path clDatabase =
            xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory, sDatabase);
        // This comes after the answer has matched, so a refused client creates no folder. A folder
        // that already exists is no error; only the last level is created, so its parent must
        // exist.
        std::filesystem::create_directory(clDatabase);

        const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
        // Held until the end of this pair, since the loop below changes the parameters in the
        // context's table manager.
        const std::lock_guard clLock(pclContext->clGetLock());
        // A session that belongs to no context sends no entry at all.
        const uint8_t* pbyEnd = abyPartOf(clRequest, nPart).data() + abyPartOf(clRequest, nPart).size();
        CRZBuffer& clParameters = *clRequest.pclGetRZBufferPartie(nPart, true);
        // The position is tested before each entry, so an empty part reads nothing; otherwise
        // reading stops at the end or after the default set. The comparison relies on pbyEnd and
        // the buffer's position pointing into the same memory.
        while (clParameters.pbyGetCurrentBuffer() < pbyEnd &&
               bReadParameters(clParameters, clForm, *pclContext->clGetContext().pclGetTableManager())) {
        }
        // The session is marked validated last, so a failure while reading parameters leaves it
        // unvalidated. Pairs handled earlier in the same request stay validated.
        pstSession->sDatabase = sDatabase;
        pstSession->nContext = nContext;
        pstSession->bValidated = true;
    }
    return reply::Done;
}

uint32_t dwCloseContext(stRequest& stCall) {
    stCall.clPeer.CloseContext(stCall.clFields.Read<uint32_t>());
    return reply::Done;
}

uint32_t dwCloseSession(stRequest& stCall) {
    stCall.clPeer.CloseSession(stCall.clFields.Read<uint32_t>());
    return reply::Done;
}

uint32_t dwCloseSessionAndContext(stRequest& stCall) {
    // The session number comes first in the request, yet the context is closed first. Keeping the
    // reads as separate statements fixes their order.
    const auto dwSession = stCall.clFields.Read<uint32_t>();
    const auto nContext = stCall.clFields.Read<uint32_t>();
    stCall.clPeer.CloseContext(nContext);
    stCall.clPeer.CloseSession(dwSession);
    return reply::Done;
}

/// Applies what a client changed in the parameters of a table; "*" is the model of every table. The table need not
/// be open yet.
uint32_t dwSetDataAccessParameter(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszTable = stCall.clFields.xpszText();
    const auto eUpdate = static_cast<eUpdateDataAccessParameter>(stCall.clFields.Read<uint32_t>());
    CSerialiseClientServeur clRequest;
    stCall.clFields.xReadBody(&clRequest);
    clRequest.bDeserialisation();

    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    // The null test comes first, so bIsAllName never receives a null name. A missing name and the
    // all-tables name both select the default set.
    CDataAccessParameters& clSet = !pszTable || bIsAllName(pszTable)
                                       ? *clManager.pclGetDefaultDataAccessParameters()
                                       : *clManager.xpclGetDataAccessParameters(pszTable, nullptr, true, true);
    CRZBuffer& clPart = *clRequest.pclGetRZBufferPartie(0, true);
    using enum eUpdateDataAccessParameter;
    // Each case reads its own layout from the part, in the order the client wrote it. Values read
    // ahead into locals keep that order, because C++ does not fix the order in which arguments are
    // evaluated.
    switch (eUpdate) {
    case Abbreviation: clSet.SetAbbreviation(CSerializeRPC::pszGetString(&clPart)); break;
    case Password: {
        const bool bUserDefined = clPart.Read<uint32_t>() != 0;
        clSet.xSetPassword(CSerializeRPC::pszGetString(&clPart), bUserDefined, false);
        break;
    }
    case Directory: clSet.xSetDirectory(CSerializeRPC::pszGetString(&clPart), false); break;
    case ItemStatus: {
        const CTString sItem(CSerializeRPC::pszGetString(&clPart));
        const auto eStatus = static_cast<eSTATUS>(clPart.Read<uint16_t>());
        clSet.xnSetStatus(sItem.pszGet(), eStatus, static_cast<int32_t>(clPart.Read<uint32_t>()), false);
        break;
    }
    case JournalInfo: clSet.xSetJournalInfo(CSerializeRPC::pszGetString(&clPart)); break;
    case Location: {
        const auto dwKind = clPart.Read<uint32_t>();
        const auto nValues = CSerializeRPC::xdwGetCount(&clPart, 2);
        // All values are decoded before the location is set, so one that fails to decode leaves
        // the former location in place.
        std::vector<CAny> aclValues(nValues);
        for (CAny& clValue : aclValues)
            if (!CSerializeRPC::bDeserializeCAny(&clPart, &clValue, 0)) xThrowInvalidMessage();
        clSet.xSetLocation(dwKind, nValues, aclValues.data());
        break;
    }
    case PhysicalName: clSet.xSetPhysicalName(CSerializeRPC::pszGetString(&clPart)); break;
    case LockMode: clSet.SetLockMode(static_cast<_eVMODE>(clPart.Read<uint16_t>())); break;
    case LockMethod: clSet.SetLockMethode(static_cast<_eVLOCKMETHOD>(clPart.Read<uint16_t>())); break;
    case All: {
        if (clPart.Read<uint8_t>() != CDataAccessParameters::Tag) xThrowInvalidMessage();
        // The folders of the journals come with the rest: refused, they are those of before.
        const auto sKept = [](const char* pszPath) {
            return pszPath ? std::optional<std::string>(pszPath) : std::nullopt;
        };
        const auto pszOf = [](const std::optional<std::string>& sPath) { return sPath ? sPath->c_str() : nullptr; };
        const std::optional<std::string> asFormer[] = {sKept(clSet.pszGetPathJNL()), sKept(clSet.pszGetPathOP()),
                                                       sKept(clSet.pszGetLogBackupPath())};
        clSet.bDeserializeCS(&clPart, stCall.clPeer.pclGetForm(), 0);
        // The guard acts only when the scope is left by an exception, here one raised while the
        // journal places are checked. It puts back the three paths alone; the other parameters
        // just read stay changed.
        const ScopeFail clRestore(
            [&] { clSet.xSetPathJNL(pszOf(asFormer[0]), pszOf(asFormer[1]), pszOf(asFormer[2])); });
        xCheckJournalPlaces(*pclContext, xclDatabaseFolder(stCall.clPeer.clGetServer().stGetSettings().clDataDirectory,
                                                           stCall.xstSession().sDatabase));
        break;
    }
    // Journal and Transaction are forms of Status with the status code implied, so their part
    // holds only the 32-bit value.
    case Journal: clSet.nSetStatus(eSTATUS::Journal, static_cast<int32_t>(clPart.Read<uint32_t>()), false); break;
    case Transaction:
        clSet.nSetStatus(eSTATUS::Transaction, static_cast<int32_t>(clPart.Read<uint32_t>()), false);
        break;
    case Status: {
        const auto eStatus = static_cast<eSTATUS>(clPart.Read<uint16_t>());
        clSet.nSetStatus(eStatus, static_cast<int32_t>(clPart.Read<uint32_t>()), false);
        break;
    }
    // An update code with no case above is answered as a function the server lacks, and the set is
    // left unchanged.
    default: xThrowError(family::ServerLink, nSite, err::ServerLacksFunction, stCall.clPeer.clGetServer().pszGetName());
    }
    return reply::Done;
}

// A request is served only if its code has a row. CloseSessionEx and CloseContextAndSession share
// one handler and so must have the same fields in the same order. CheckVersion alone names a reply
// form; the other rows take the default.
constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::CheckVersion, dwCheckVersion, eREPLYFORM::WordResult},
    {eFUNCTION::InitConnection, dwInitConnection},
    {eFUNCTION::ValidateConnection, dwValidateConnection},
    {eFUNCTION::CloseContext, dwCloseContext},
    {eFUNCTION::CloseSession, dwCloseSession},
    {eFUNCTION::CloseSessionEx, dwCloseSessionAndContext},
    {eFUNCTION::CloseContextAndSession, dwCloseSessionAndContext},
    {eFUNCTION::SetDataAccessParameter, dwSetDataAccessParameter},
};

}  // namespace

// The span refers to a constant array that lasts as long as the program, so callers may keep it.
std::span<const stFunctionRow> astSessionFunctions() {
    return gastRows;
}
