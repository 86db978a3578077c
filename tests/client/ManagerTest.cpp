#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/ManagerCS.h"
#include "support/ScriptedManager.h"
#include "support/ThrownError.h"

namespace {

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
            EXPECT_EQ(clThrownBy([&, pszServer = pszServer] {
                          clClient.xGetServerName(&sName, strAddress.c_str(), pszServer);
                      }).nGetUserErrorCode(),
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

    const CXError clAbsent = clThrownBy([] { CManagerCS().xConnect(strOwnAddress().c_str()); });
    EXPECT_EQ(std::pair(clAbsent.nGetUserErrorCode(), clAbsent.dwGetSystemErrorCode()),
              std::pair(73202u, static_cast<uint32_t>(ECONNREFUSED)));

    const uint32_t dwFormer = std::exchange(CManagerCS::ms_dwTimeout, 200);
    CScriptedManager clSilent(gmapInfo, false);
    EXPECT_EQ(clThrownBy([&] { CManagerCS().xConnect(clSilent.strAddress().c_str()); }).nGetUserErrorCode(), 73240u);
    CManagerCS::ms_dwTimeout = dwFormer;
}

}  // namespace
