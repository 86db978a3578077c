// A database server on loopback that does only what a test tells it, with a framing of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "base/CryptKey.h"
#include "client/Capabilities.h"
#include "client/Functions.h"
#include "support/Bytes.h"

Bytes operator+(Bytes abyFirst, const Bytes& abySecond);
Bytes abyWord(uint32_t dwValue);
/// A length, then the bytes.
Bytes abyBlock(const Bytes& abyData);
/// With its terminator.
Bytes abyText(std::string_view svText);
/// A part count, then each part as a block.
Bytes abyMessage(const std::vector<Bytes>& aabyParts);
std::vector<Bytes> aabyPartsOf(const Bytes& abyMessage);
/// The usual end of a reply: a message as a block, then the result byte.
Bytes abyStandardReply(uint32_t dwResult, const std::vector<Bytes>& aabyParts = {});
/// A part that holds an error, without any optional field.
Bytes abyErrorPart(uint32_t nCode, std::string_view svMessage, uint32_t dwLevel = 3);

/// A frame, with its plain body.
struct stPeerFrame {
    int16_t nFunction = 0;
    uint8_t byCall = 0;
    uint32_t dwSession = 0;
    Bytes abyBody{};
};

/// Serves one connection after another. By itself it answers the version check, opens sessions and accepts the closing
/// calls; any other frame goes to its handler, or else waits for stNext. A frame whose checksums are wrong fails the
/// test.
class CScriptedPeer {
public:
    using Handler = std::function<void(const stPeerFrame&)>;
    static constexpr const char* pszPassword = "open sesame";
    static constexpr const char* pszGUID = "0123456789abcdef0123456789ABCDEF";

    explicit CScriptedPeer(const stCapabilities& stAnnounced = {eFONC_CS::Compression});
    ~CScriptedPeer();

    /// "127.0.0.1:port".
    const char* pszAddress() const { return m_strAddress.c_str(); }

    /// The handler runs on the peer's thread, and replaces what the peer would do by itself.
    void On(eFUNCTION eFunction, Handler fnHandler);
    /// Answers every call of the function with this body.
    void Answer(eFUNCTION eFunction, const Bytes& abyBody);
    /// The next frame that nothing has handled. Throws after 20 seconds.
    stPeerFrame stNext();
    /// Every frame received so far.
    std::vector<stPeerFrame> astReceived();
    std::vector<int> anFunctionsReceived();

    /// As it travels: compressed and enciphered when it names an open session.
    Bytes abyEncode(const stPeerFrame& stFrame);
    void Reply(const stPeerFrame& stRequest, const Bytes& abyBody);
    void Call(eCLIENTFUNCTION eFunction, uint8_t byCall, uint32_t dwSession, const Bytes& abyBody);
    void SendRaw(const Bytes& abyData);
    /// Ends the present connection.
    void Cut();
    /// Ends it once that many more bytes have been read.
    void CutAfter(size_t nBytes);

private:
    struct stSession {
        uint32_t dwOptions = 0;
        CryptKey abyKey{};
        Bytes abyExpectedAnswer{};
    };

    void Serve();
    std::optional<Bytes> abyRead(size_t nSize);
    std::optional<stPeerFrame> stReadFrame();
    stSession stSessionOf(uint32_t dwSession);
    void AnswerVersion(const stPeerFrame& stRequest);
    void OpenSessions(const stPeerFrame& stRequest);
    void ValidateSessions(const stPeerFrame& stRequest);

    const stCapabilities m_stAnnounced;
    int m_hListener = -1;
    std::string m_strAddress;

    std::mutex m_clSendMutex;
    std::mutex m_clMutex;  ///< guards what follows
    int m_hLink = -1;
    bool m_bEnding = false;
    std::optional<size_t> m_nBytesBeforeCut;
    std::map<int16_t, Handler> m_mapHandlers;
    std::map<uint32_t, stSession> m_mapSessions;
    std::vector<stPeerFrame> m_astReceived;
    std::deque<stPeerFrame> m_astUnhandled;
    std::condition_variable m_clFrameCame;
    std::thread m_clThread;
};
