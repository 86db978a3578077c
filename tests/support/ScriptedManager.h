// A server manager on a loopback address of its own, which answers lines as a test scripts them.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/ManagerCS.h"

/// A loopback address of this test alone, since the manager's port is fixed.
inline std::string strOwnAddress() {
    static std::atomic<int> nNext = 1;
    // Process 4321 gets 141 as the second number (4321 % 200 = 121, plus 20), and the third counts
    // up from 1. The process number separates test programs that run side by side, the counter the
    // managers within one.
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
        // Started after listen, so a client can connect as soon as the constructor returns, even
        // if the thread hasn't reached accept.
        m_clThread = std::thread([this, bGreets] { Serve(bGreets); });
    }
    ~CScriptedManager() {
        // Shutting the sockets down wakes a thread that is blocked in accept or recv; otherwise
        // join could wait forever. The link is closed after the join, when the thread can no
        // longer use its descriptor.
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
            // One recv may bring part of a line or several lines, so text is kept until its line
            // end has come.
            for (size_t nEnd; (nEnd = strReceived.find("\r\n")) != std::string::npos;) {
                const std::string strLine = strReceived.substr(0, nEnd);
                strReceived.erase(0, nEnd + 2);
                // Each key that begins the line answers, in the order of the map: with the keys
                // "A" and "AB", a line "ABC" gets both answers. A line that matches no key gets
                // none.
                for (const auto& [strKey, astrPieces] : m_mapScript)
                    if (strLine.starts_with(strKey))
                        for (const std::string& strPiece : astrPieces) Send(strPiece);
            }
        }
    }
    void Send(const std::string& strText) {
        // MSG_NOSIGNAL keeps a client that has already gone from ending the test program with
        // SIGPIPE.
        send(m_hLink, strText.data(), strText.size(), MSG_NOSIGNAL);
        // The pause makes it likely that the client receives the pieces separately.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::string m_strAddress;
    std::map<std::string, std::vector<std::string>> m_mapScript;
    int m_hListener = -1;
    std::atomic<int> m_hLink = -1;
    std::thread m_clThread;
};
