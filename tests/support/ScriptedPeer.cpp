/*
 * Plays the server end of the protocol on a loopback socket, so that a test can script replies,
 * make calls and inspect what the client sent. One thread runs Serve, which accepts a connection,
 * turns its bytes into plain frames with stReadFrame and records them, then runs the function's
 * handler or queues the frame for stNext. Replies go back through abyEncode and SendRaw, with the
 * options and key that OpenSessions stored for the session. m_clMutex guards the state shared with
 * the test; where m_clSendMutex is needed too, it is taken first or together with it.
 */
#include "support/ScriptedPeer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Compresseur.h"
#include "base/CryptHomeMade.h"
#include "base/HMAC.h"
#include "base/LittleEndian.h"
#include "base/SHA160.h"
#include "client/Frame.h"

namespace {

constexpr uint32_t dwCipherBits = 0xF;
constexpr uint32_t dwCompressionBit = 0x10;

uint32_t dwSizeOf(const Bytes& abyData) {
    return static_cast<uint32_t>(abyData.size());
}

// Adds little-endian 32-bit words modulo 2^32, then each of the up to three bytes left over at its
// plain value. For 01 02 00 00 05 that is 0x201 + 5 = 0x206.
uint32_t dwSum(std::span<const uint8_t> abyData) {
    uint32_t dwTotal = 0;
    for (size_t i = 0; i < abyData.size(); ++i)
        dwTotal += uint32_t{abyData[i]} << (i < abyData.size() / 4 * 4 ? i % 4 * 8 : 0);
    return dwTotal;
}

Bytes abyTake(CByteReader& clReader, size_t nSize) {
    const auto abyData = clReader.abyTake(nSize);
    return {abyData.begin(), abyData.end()};
}

Bytes abyTakeBlock(CByteReader& clReader) {
    return abyTake(clReader, clReader.Read<uint32_t>());
}

// A zero first byte means no text; otherwise bytes follow up to a zero, which is consumed but not
// kept. Absent and empty texts give the same result.
Bytes abyTakeOptionalText(CByteReader& clReader) {
    Bytes abyResult;
    if (clReader.Read<uint8_t>())
        while (const auto byCharacter = clReader.Read<uint8_t>()) abyResult.push_back(byCharacter);
    return abyResult;
}

Bytes abyDigest(IMessageDigest&& iDigest, const Bytes& abyData) {
    Bytes abyResult(iDigest.dwGetDigestSize());
    iDigest.AddData(abyData.data(), dwSizeOf(abyData));
    iDigest.FinalDigest(abyResult.data());
    return abyResult;
}

Bytes abyPasswordHash() {
    return abyDigest(CSHA160(), abyOf(CScriptedPeer::pszPassword));
}

// The HMAC key is the SHA-160 digest of the password, not the password itself.
Bytes abyKeyedDigest(const Bytes& abyData) {
    const Bytes abyHash = abyPasswordHash();
    CHMAC clKeyed(new CSHA160, true);
    clKeyed.SetKey(abyHash.data(), dwSizeOf(abyHash));
    return abyDigest(std::move(clKeyed), abyData);
}

// Works in place and keeps the length. Method 0 leaves the data plain, 1 takes CCryptHomeMade and
// every other value CCryptRC5, so 2 and 3 choose the same cipher here.
void ApplyCipher(uint32_t dwMethod, const CryptKey& abyKey, bool bEncipher, Bytes& abyData) {
    if (dwMethod == 0 || abyData.empty()) return;
    CCryptHomeMade clFast;
    CCryptRC5 clRC5(16);
    CCrypt& clCipher = dwMethod == 1 ? static_cast<CCrypt&>(clFast) : clRC5;
    (clCipher.*(bEncipher ? &CCrypt::Crypt : &CCrypt::Uncrypt))(abyData.data(), dwSizeOf(abyData), &abyKey);
}

Bytes abyRepack(const Bytes& abyData, bool bPack) {
    CCompresseur clPacker(1);
    clPacker.ChangeSource(abyData.data(), dwSizeOf(abyData));
    // The packer gives this size for the source set above, so ChangeSource comes first; the later
    // resize cuts the buffer to the length really produced.
    Bytes abyResult(bPack ? clPacker.dwTailleMinCompression() : clPacker.dwTailleDecompression());
    clPacker.ChangeDestination(abyResult.data(), dwSizeOf(abyResult));
    abyResult.resize(bPack ? clPacker.dwCompression() : clPacker.dwDecompression());
    return abyResult;
}

}  // namespace

Bytes operator+(Bytes abyFirst, const Bytes& abySecond) {
    abyFirst.insert(abyFirst.end(), abySecond.begin(), abySecond.end());
    return abyFirst;
}

Bytes abyWord(uint32_t dwValue) {
    Bytes abyResult(4);
    StoreLE<uint32_t>(abyResult.data(), dwValue);
    return abyResult;
}

Bytes abyBlock(const Bytes& abyData) {
    return abyWord(dwSizeOf(abyData)) + abyData;
}

Bytes abyText(std::string_view svText) {
    return abyOf(svText) + Bytes{0};
}

// One part holding 61 62 gives 01 00 00 00, then 02 00 00 00, then 61 62. aabyPartsOf reads the
// same layout back.
Bytes abyMessage(const std::vector<Bytes>& aabyParts) {
    Bytes abyResult = abyWord(static_cast<uint32_t>(aabyParts.size()));
    for (const Bytes& abyPart : aabyParts) abyResult = abyResult + abyBlock(abyPart);
    return abyResult;
}

std::vector<Bytes> aabyPartsOf(const Bytes& abyMessage) {
    CByteReader clReader(abyMessage);
    std::vector<Bytes> aabyParts(clReader.Read<uint32_t>());
    for (Bytes& abyPart : aabyParts) abyPart = abyTakeBlock(clReader);
    EXPECT_TRUE(!clReader.bFailed() && clReader.nRemaining() == 0) << "not a message: " << strHex(abyMessage);
    return aabyParts;
}

Bytes abyStandardReply(uint32_t dwResult, const std::vector<Bytes>& aabyParts) {
    return abyBlock(abyMessage(aabyParts)) + Bytes{static_cast<uint8_t>(dwResult)};
}

Bytes abyErrorPart(uint32_t nCode, std::string_view svMessage, uint32_t dwLevel) {
    // The parentheses matter: Bytes(9) is nine zero bytes, where Bytes{9} would be one byte of
    // value 9.
    return Bytes{1, 0} + abyWord(dwLevel) + abyWord(nCode) + Bytes(9) + abyText(svMessage) + Bytes(13);
}

CScriptedPeer::CScriptedPeer(const stCapabilities& stAnnounced) : m_stAnnounced(stAnnounced) {
    sockaddr_in stAddress{};
    stAddress.sin_family = AF_INET;
    stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nSize = sizeof stAddress;
    auto* pstAddress = reinterpret_cast<sockaddr*>(&stAddress);
    m_hListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, so the system picks a free one; getsockname writes it
    // back into stAddress.
    if (bind(m_hListener, pstAddress, nSize) || listen(m_hListener, 8) || getsockname(m_hListener, pstAddress, &nSize))
        throw std::runtime_error("cannot listen on loopback");
    m_strAddress = "127.0.0.1:" + std::to_string(ntohs(stAddress.sin_port));

    On(eFUNCTION::CheckVersion, [this](const stPeerFrame& stRequest) { AnswerVersion(stRequest); });
    On(eFUNCTION::InitConnection, [this](const stPeerFrame& stRequest) { OpenSessions(stRequest); });
    On(eFUNCTION::ValidateConnection, [this](const stPeerFrame& stRequest) { ValidateSessions(stRequest); });
    for (const eFUNCTION eClosing : {eFUNCTION::CloseContext, eFUNCTION::CloseSession, eFUNCTION::CloseSessionEx,
                                     eFUNCTION::CloseContextAndSession})
        Answer(eClosing, abyStandardReply(reply::Done));
    m_clThread = std::thread([this] { Serve(); });
}

CScriptedPeer::~CScriptedPeer() {
    {
        const std::lock_guard clLock(m_clMutex);
        m_bEnding = true;
    }
    // Shutting the listener down makes accept4 fail, and Cut makes a waiting recv return, so Serve
    // leaves both loops. m_bEnding covers a connection just accepted whose descriptor Cut could
    // not see yet. The listener is closed after the join, so that Serve cannot wait on a
    // descriptor number already reused.
    shutdown(m_hListener, SHUT_RDWR);
    Cut();
    m_clThread.join();
    close(m_hListener);
}

void CScriptedPeer::On(eFUNCTION eFunction, Handler fnHandler) {
    const std::lock_guard clLock(m_clMutex);
    m_mapHandlers[static_cast<int16_t>(eFunction)] = std::move(fnHandler);
}

void CScriptedPeer::Answer(eFUNCTION eFunction, const Bytes& abyBody) {
    On(eFunction, [this, abyBody](const stPeerFrame& stRequest) { Reply(stRequest, abyBody); });
}

// A frame already queued returns at once. A handler must not wait here for a new one, because it
// runs on the thread that would read it.
stPeerFrame CScriptedPeer::stNext() {
    std::unique_lock clLock(m_clMutex);
    if (!m_clFrameCame.wait_for(clLock, std::chrono::seconds(20), [this] { return !m_astUnhandled.empty(); }))
        throw std::runtime_error("the client sent nothing");
    stPeerFrame stFrame = std::move(m_astUnhandled.front());
    m_astUnhandled.pop_front();
    return stFrame;
}

std::vector<stPeerFrame> CScriptedPeer::astReceived() {
    const std::lock_guard clLock(m_clMutex);
    return m_astReceived;
}

std::vector<int> CScriptedPeer::anFunctionsReceived() {
    std::vector<int> anFunctions;
    for (const stPeerFrame& stFrame : astReceived()) anFunctions.push_back(stFrame.nFunction);
    return anFunctions;
}

// Gives a copy, usable without the lock. An unknown session yields options 0, so its frames travel
// neither compressed nor enciphered.
CScriptedPeer::stSession CScriptedPeer::stSessionOf(uint32_t dwSession) {
    const std::lock_guard clLock(m_clMutex);
    const auto itSession = m_mapSessions.find(dwSession);
    return itSession == m_mapSessions.end() ? stSession{} : itSession->second;
}

// Compression comes before the cipher, and stReadFrame undoes them in reverse. The 19 header bytes
// are function (2), total length (4), call (1), session (4), header sum (4) and body sum (4), so a
// plain body of 5 bytes announces 24. The body sum covers the plain body, not what travels.
Bytes CScriptedPeer::abyEncode(const stPeerFrame& stFrame) {
    const stSession stCoding = stSessionOf(stFrame.dwSession);
    Bytes abyBody = stCoding.dwOptions & dwCompressionBit ? abyRepack(stFrame.abyBody, true) : stFrame.abyBody;
    ApplyCipher(stCoding.dwOptions & dwCipherBits, stCoding.abyKey, true, abyBody);
    const Bytes abyStart =
        Bytes{static_cast<uint8_t>(stFrame.nFunction), static_cast<uint8_t>(stFrame.nFunction >> 8)} +
        abyWord(19 + dwSizeOf(abyBody)) + Bytes{stFrame.byCall} + abyWord(stFrame.dwSession);
    return abyStart + abyWord(dwSum(abyStart) ^ frame::HeaderMask) + abyWord(dwSum(stFrame.abyBody) ^ frame::BodyMask) +
           abyBody;
}

void CScriptedPeer::Reply(const stPeerFrame& stRequest, const Bytes& abyBody) {
    SendRaw(abyEncode({-1, stRequest.byCall, stRequest.dwSession, abyBody}));
}

void CScriptedPeer::Call(eCLIENTFUNCTION eFunction, uint8_t byCall, uint32_t dwSession, const Bytes& abyBody) {
    SendRaw(abyEncode({static_cast<int16_t>(eFunction), byCall, dwSession, abyBody}));
}

void CScriptedPeer::SendRaw(const Bytes& abyData) {
    // The send mutex keeps frames from mixing and Serve from closing the link during a send.
    // m_clMutex is released before send, so that Cut can still end a send that blocks.
    // MSG_NOSIGNAL makes a broken connection an error result instead of a SIGPIPE, which would by
    // default end the test process.
    const std::lock_guard clSending(m_clSendMutex);
    std::unique_lock clLock(m_clMutex);
    const int hLink = m_hLink;
    clLock.unlock();
    send(hLink, abyData.data(), abyData.size(), MSG_NOSIGNAL);
}

void CScriptedPeer::Cut() {
    const std::lock_guard clLock(m_clMutex);
    shutdown(m_hLink, SHUT_RDWR);
}

void CScriptedPeer::CutAfter(size_t nBytes) {
    const std::lock_guard clLock(m_clMutex);
    m_nBytesBeforeCut = nBytes;
}

std::optional<Bytes> CScriptedPeer::abyRead(size_t nSize) {
    Bytes abyData(nSize);
    for (size_t nRead = 0; nRead < nSize;) {
        const ssize_t nCame = recv(m_hLink, abyData.data() + nRead, nSize - nRead, 0);
        if (nCame <= 0) return std::nullopt;
        nRead += static_cast<size_t>(nCame);
        const std::lock_guard clLock(m_clMutex);
        if (!m_nBytesBeforeCut) continue;
        // After CutAfter(30), a header of 19 bytes leaves 11. The recv that brings the eleventh
        // then ends the connection, and its frame is dropped even if complete.
        if (static_cast<size_t>(nCame) >= *m_nBytesBeforeCut) return std::nullopt;
        *m_nBytesBeforeCut -= static_cast<size_t>(nCame);
    }
    return abyData;
}

std::optional<stPeerFrame> CScriptedPeer::stReadFrame() {
    const std::optional<Bytes> abyHeader = abyRead(19);
    if (!abyHeader) return std::nullopt;
    const uint8_t* pbyHeader = abyHeader->data();
    EXPECT_EQ(LoadLE<uint32_t>(pbyHeader + 11), dwSum({pbyHeader, 11}) ^ frame::HeaderMask);
    std::optional<Bytes> abyBody = abyRead(LoadLE<uint32_t>(pbyHeader + 2) - 19);
    if (!abyBody) return std::nullopt;

    stPeerFrame stFrame{LoadLE<int16_t>(pbyHeader), pbyHeader[6], LoadLE<uint32_t>(pbyHeader + 7)};
    const stSession stCoding = stSessionOf(stFrame.dwSession);
    ApplyCipher(stCoding.dwOptions & dwCipherBits, stCoding.abyKey, false, *abyBody);
    stFrame.abyBody = stCoding.dwOptions & dwCompressionBit ? abyRepack(*abyBody, false) : *abyBody;
    // Checked last because the sum covers the plain body, so a wrong key can show here.
    EXPECT_EQ(LoadLE<uint32_t>(pbyHeader + 15), dwSum(stFrame.abyBody) ^ frame::BodyMask);
    return stFrame;
}

void CScriptedPeer::Serve() {
    for (int hLink; (hLink = accept4(m_hListener, nullptr, nullptr, SOCK_CLOEXEC)) != -1;) {
        const int nOn = 1;
        setsockopt(hLink, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
        {
            const std::lock_guard clLock(m_clMutex);
            m_hLink = hLink;
            if (m_bEnding) shutdown(hLink, SHUT_RDWR);
        }
        while (const std::optional<stPeerFrame> stFrame = stReadFrame()) {
            std::unique_lock clLock(m_clMutex);
            m_astReceived.push_back(*stFrame);
            // The handler is copied under the lock but runs without it, since Reply locks
            // m_clMutex again and that mutex is not recursive. For an unknown function, operator[]
            // enters an empty handler, which tests false.
            if (const Handler fnHandler = m_mapHandlers[stFrame->nFunction]) {
                clLock.unlock();
                fnHandler(*stFrame);
            } else {
                m_astUnhandled.push_back(*stFrame);
                m_clFrameCame.notify_all();
            }
        }
        // With both mutexes held, neither a sender nor Cut can use the descriptor after its close,
        // when its number may be reused. The limit of CutAfter ends with its connection.
        const std::scoped_lock clLock(m_clSendMutex, m_clMutex);
        m_nBytesBeforeCut.reset();
        close(std::exchange(m_hLink, -1));
    }
}

void CScriptedPeer::AnswerVersion(const stPeerFrame& stRequest) {
    const Bytes abyVersion = Bytes{1, 0, 10, 0} + Bytes(m_stAnnounced.abyBits.begin(), m_stAnnounced.abyBits.end());
    Reply(stRequest, abyBlock(abyVersion) + abyBlock(abyMessage({abyText(pszGUID) + abyWord(77)})) + abyWord(1));
}

// An opening part holds an optional user, the options, the session number and an 8-byte challenge.
// The peer proves that it knows the password by a keyed digest of the challenge and its own block.
// It stores the digest of its own block and the user, which ValidateSessions expects from the
// client.
void CScriptedPeer::OpenSessions(const stPeerFrame& stRequest) {
    CByteReader clBody(stRequest.abyBody);
    std::vector<Bytes> aabyAnswers;
    for (const Bytes& abyPart : aabyPartsOf(abyTakeBlock(clBody))) {
        CByteReader clPart(abyPart);
        const Bytes abyUser = abyTakeOptionalText(clPart);
        stSession stNew{clPart.Read<uint32_t>()};
        const auto dwSession = clPart.Read<uint32_t>();
        const Bytes abyChallenge = abyTakeBlock(clPart);
        // The parts that open no session are told by their shape.
        if (abyChallenge.size() != 8 || clPart.nRemaining() != 0) continue;

        const Bytes abyOwnBlock = abyNoise(8, 256, dwSession);
        stNew.abyExpectedAnswer = abyKeyedDigest(abyOwnBlock + abyUser);
        Bytes abyAnswer =
            abyBlock(abyOwnBlock) + abyBlock(abyKeyedDigest(abyChallenge + abyOwnBlock)) + abyWord(dwSession);
        if (stNew.dwOptions & dwCipherBits) {
            // The session keeps this key in plain. The copy that travels is enciphered with RC5
            // under the first bytes of the password hash, whichever cipher the session asks for.
            Bytes abyKey = abyNoise(16, 256, dwSession + 1000);
            std::ranges::copy(abyKey, stNew.abyKey.begin());
            CryptKey abyHashKey;
            std::copy_n(abyPasswordHash().begin(), abyHashKey.size(), abyHashKey.begin());
            ApplyCipher(3, abyHashKey, true, abyKey);
            abyAnswer = abyAnswer + abyBlock(abyKey);
        }
        aabyAnswers.push_back(abyAnswer);
        const std::lock_guard clLock(m_clMutex);
        m_mapSessions[dwSession] = stNew;
    }
    if (m_stAnnounced.bHas(eFONC_CS::Sizes)) aabyAnswers.push_back(abyWord(1000) + abyWord(1 << 30) + abyWord(4096));
    Reply(stRequest, abyStandardReply(reply::Answer, aabyAnswers));
}

void CScriptedPeer::ValidateSessions(const stPeerFrame& stRequest) {
    CByteReader clBody(stRequest.abyBody);
    const std::vector<Bytes> aabyParts = aabyPartsOf(abyTakeBlock(clBody));
    // Parts of odd index carry a session number and its answer: of four parts, 1 and 3 are
    // checked. The first wrong answer sends the error and returns, so the request gets a single
    // reply.
    for (size_t i = 1; i < aabyParts.size(); i += 2) {
        CByteReader clPart(aabyParts[i]);
        const stSession stOpened = stSessionOf(clPart.Read<uint32_t>());
        if (abyTakeBlock(clPart) != stOpened.abyExpectedAnswer)
            return Reply(stRequest, abyStandardReply(reply::Error, {abyErrorPart(73001, "Access denied.")}));
    }
    Reply(stRequest, abyStandardReply(reply::Done));
}
