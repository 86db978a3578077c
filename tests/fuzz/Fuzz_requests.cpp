// The requests of a client, as the stand-in server reads them from its socket: frames whose header and body checksums
// are set on the fuzzed bytes, for a session that has been opened and validated already, so that each function's own
// reader of its fields is reached. Each frame of the input is a byte that names a served function (or, from 0xF0, a
// raw number that follows), a length of two bytes, then the body. The server's replies are read and dropped.
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "FuzzFiles.h"
#include "base/LittleEndian.h"
#include "client/Frame.h"
#include "platform/server/Peer.h"
#include "platform/server/Request.h"
#include "platform/server/Server.h"
#include "platform/server/ServiceShop.h"
#include "storage/VXManager.h"

namespace {

constexpr uint32_t dwSessionId = 1;

struct stServed {
    CVXManager clEngine;
    CServiceShop clServices;
    std::unique_ptr<CServer> pclServer;
    std::vector<int16_t> anFunctions;

    stServed() {
        fuzz::BindMachine();
        gpclVXManager = &clEngine;
        if (!clEngine.bInit()) throw std::runtime_error("the engine does not start");
        clEngine.SetLibShop(&clServices);
        const std::string sData = fuzz::sPathOf("data");
        std::filesystem::create_directories(sData + "/shop");
        const std::string sUsers = fuzz::sPathOf("users");
        const std::string sLine = CUsers::sLineFor("clerk", "word") + "\n";
        fuzz::WriteFile(sUsers, {reinterpret_cast<const uint8_t*>(sLine.data()), sLine.size()});
        std::filesystem::permissions(sUsers, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        stServerSettings stSettings{std::filesystem::canonical(sData), 0, sUsers, CServer::s_stDefaultCapabilities};
        pclServer = std::make_unique<CServer>(stSettings, CUsers::xLoad(sUsers));
        for (int nFunction = INT16_MIN; nFunction <= INT16_MAX; ++nFunction)
            if (pstFindFunction(static_cast<int16_t>(nFunction)))
                anFunctions.push_back(static_cast<int16_t>(nFunction));
    }
};

stServed& stServer() {
    static stServed s_stServed;
    return s_stServed;
}

std::vector<uint8_t> abyFrames(const stServed& stAt, std::span<const uint8_t> abyInput) {
    std::vector<uint8_t> abyOut;
    uint8_t byCall = 0;
    for (size_t n = 0; n < abyInput.size();) {
        const uint8_t byChoice = abyInput[n++];
        int16_t nFunction = stAt.anFunctions[byChoice % stAt.anFunctions.size()];
        if (byChoice >= 0xF0) {
            if (n + 2 > abyInput.size()) break;
            nFunction = LoadLE<int16_t>(&abyInput[n]);
            n += 2;
        }
        if (n + 2 > abyInput.size()) break;
        const size_t nLength = std::min<size_t>(LoadLE<uint16_t>(&abyInput[n]), abyInput.size() - n - 2);
        n += 2;
        const std::span<const uint8_t> abyBody = abyInput.subspan(n, nLength);
        n += nLength;
        stFrameHeader stHeader;
        stHeader.nFunction = nFunction;
        stHeader.dwTotalLength = static_cast<uint32_t>(frame::HeaderSize + nLength);
        stHeader.byCallNumber = ++byCall;
        stHeader.dwSessionId = dwSessionId;
        stHeader.dwBodyChecksum = frame::dwChecksum(abyBody, frame::BodyMask);
        const size_t nAt = abyOut.size();
        abyOut.resize(nAt + frame::HeaderSize);
        stHeader.Store(&abyOut[nAt]);
        abyOut.insert(abyOut.end(), abyBody.begin(), abyBody.end());
    }
    return abyOut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    stServed& stAt = stServer();
    const std::vector<uint8_t> abyOut = abyFrames(stAt, {pbyData, nSize});
    int ahSockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ahSockets) != 0) __builtin_trap();
    {
        CPeer clPeer(*stAt.pclServer, ahSockets[0]);
        auto pstSession = std::make_shared<stPeerSession>();
        pstSession->dwId = dwSessionId;
        pstSession->sUser = "clerk";
        pstSession->bValidated = true;
        pstSession->sDatabase = "shop";
        pstSession->stCoding.dwSessionId = dwSessionId;
        clPeer.AddSession(pstSession);
        clPeer.Start();
        // The replies are read while the frames go, so that neither side waits on a full socket.
        std::thread clReader([hSocket = ahSockets[1]] {
            uint8_t abyReply[4096];
            while (read(hSocket, abyReply, sizeof abyReply) > 0) {
            }
        });
        for (size_t nDone = 0; nDone < abyOut.size();) {
            const ssize_t nSent = send(ahSockets[1], abyOut.data() + nDone, abyOut.size() - nDone, MSG_NOSIGNAL);
            if (nSent <= 0) break;
            nDone += static_cast<size_t>(nSent);
        }
        shutdown(ahSockets[1], SHUT_WR);
        clReader.join();
    }
    close(ahSockets[1]);
    return 0;
}
