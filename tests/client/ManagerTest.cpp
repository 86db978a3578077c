#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/ManagerCS.h"
#include "support/ThrownError.h"

namespace {

/// A loopback address of this test alone, since the manager's port is fixed.
std::string strOwnAddress() {
    static std::atomic<int> nNext = 1;
    return "127." + std::to_string(getpid() % 200 + 20) + "." + std::to_string(nNext++) + ".1";
}

/// A server manager that greets (or not), then answers each line that begins with a key of its script.
class CScriptedManager {
public:
    CScriptedManager(std::map<std::string, std::vector<std::string>> mapScript, bool bGreets = true,
                     uint16_t wPort = CManagerCS::Port)
        : m_strAddress(strOwnAddress()), m_mapScript(std::move(mapScript)) {
        m_hListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in stAddress{};
        stAddress.sin_family = AF_INET;
        stAddress.sin_port = htons(wPort);
        inet_pton(AF_INET, m_strAddress.c_str(), &stAddress.sin_addr);
        const int nOn = 1;
        setsockopt(m_hListener, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
        EXPECT_EQ(bind(m_hListener, reinterpret_cast<sockaddr*>(&stAddress), sizeof stAddress), 0);
        listen(m_hListener, 1);
        m_clThread = std::thread([this, bGreets] { Serve(bGreets); });
    }
    ~CScriptedManager() {
        shutdown(m_hListener, SHUT_RDWR);
        close(m_hListener);
        if (m_hLink >= 0) shutdown(m_hLink, SHUT_RDWR);
        m_clThread.join();
        if (m_hLink >= 0) close(m_hLink);
    }
    const std::string& strAddress() const { return m_strAddress; }

private:
    void Serve(bool bGreets) {
        const int hLink = accept(m_hListener, nullptr, nullptr);
        if (hLink < 0) return;
        m_hLink = hLink;
        if (bGreets) Send("VXMANAGER 1.0\r\n");
        std::string strReceived;
        char achPiece[256];
        for (ssize_t nRead; (nRead = recv(hLink, achPiece, sizeof achPiece, 0)) > 0;) {
            strReceived.append(achPiece, static_cast<size_t>(nRead));
            for (size_t nEnd; (nEnd = strReceived.find("\r\n")) != std::string::npos;) {
                const std::string strLine = strReceived.substr(0, nEnd);
                strReceived.erase(0, nEnd + 2);
                for (const auto& [strKey, astrPieces] : m_mapScript)
                    if (strLine.starts_with(strKey))
                        for (const std::string& strPiece : astrPieces) Send(strPiece);
            }
        }
    }
    void Send(const std::string& strText) {
        send(m_hLink, strText.data(), strText.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::string m_strAddress;
    std::map<std::string, std::vector<std::string>> m_mapScript;
    int m_hListener = -1;
    std::atomic<int> m_hLink = -1;
    std::thread m_clThread;
};

const std::map<std::string, std::vector<std::string>> gmapInfo = {
    {"INFO", {"INFO\t1\t2\t3\t4\t5\tAlpha\t4900\tBe", "ta\t4901\r\n"}}};

TEST(ServerManager, NamesTheServerThatAnAddressMeans) {
    const std::tuple<const char*, const char*, const char*, uint32_t> astCases[] = {
        {":4901", nullptr, "Beta", 0}, {"", "", "Alpha", 0},         {":4901", "beta", "beta", 0},
        {"", "ALPHA", "ALPHA", 0},     {":4902", "Beta", "", 73236}, {":4903", nullptr, "", 73237},
        {":4901", "Gamma", "", 73241}, {"", "Gamma", "", 73241},
    };
    for (const auto& [pszPort, pszServer, pszName, nCode] : astCases) {
        CScriptedManager clManager(gmapInfo);
        const std::string strAddress = clManager.strAddress() + pszPort;
        SCOPED_TRACE(strAddress + " " + (pszServer ? pszServer : "(null)"));
        CManagerCS clClient;
        clClient.xConnect(strAddress.c_str());
        CTString sName;
        if (nCode != 0) {
            EXPECT_EQ(
                clThrownBy([&] { clClient.xGetServerName(&sName, strAddress.c_str(), pszServer); }).nGetUserErrorCode(),
                nCode);
        } else {
            clClient.xGetServerName(&sName, strAddress.c_str(), pszServer);
            EXPECT_STREQ(sName.pszGet(), pszName);
        }
    }
}

TEST(ServerManager, ReadsWholeLinesAndRaisesItsRefusals) {
    CScriptedManager clManager({{"STATUS\tAlpha", {"STATUS\tRUN", "NING\r\nSTATUS\tSTOPPED\r\n"}},
                                {"START\tBeta", {"ERROR\t12\tNo such server\r\n"}}});
    CManagerCS clClient;
    clClient.xConnect(clManager.strAddress().c_str());
    clClient.xSend("STATUS\tAlpha\r\n");
    CTString sLine;
    clClient.xRecvAndCheckACK(&sLine);
    EXPECT_STREQ(sLine.pszGet(), "STATUS\tRUNNING");
    clClient.xSend("START\tBeta\r\n");
    const CXError clError = clThrownBy([&] { clClient.xRecvAndCheckACK(nullptr); });
    EXPECT_EQ(clError.nGetUserErrorCode(), 73238u);
    EXPECT_NE(std::string(clError.pszGetUserMessage()).find("No such server"), std::string::npos);
}

TEST(ServerManager, TriesTheSecondPortAndReportsAManagerAbsentOrSilent) {
    CScriptedManager clSecond(gmapInfo, true, CManagerCS::SecondPort);
    CManagerCS clClient;
    clClient.xConnect(clSecond.strAddress().c_str());
    CTString sName;
    clClient.xGetServerName(&sName, clSecond.strAddress().c_str(), nullptr);
    EXPECT_STREQ(sName.pszGet(), "Alpha");

    EXPECT_EQ(clThrownBy([] { CManagerCS().xConnect(strOwnAddress().c_str()); }).nGetUserErrorCode(), 73202u);

    const uint32_t dwFormer = std::exchange(CManagerCS::ms_dwTimeout, 200);
    CScriptedManager clSilent(gmapInfo, false);
    EXPECT_EQ(clThrownBy([&] { CManagerCS().xConnect(clSilent.strAddress().c_str()); }).nGetUserErrorCode(), 73240u);
    CManagerCS::ms_dwTimeout = dwFormer;
}

}  // namespace
