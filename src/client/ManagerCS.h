#pragma once

#include <cstdint>

#include "base/TString.h"

/// A client of the server manager of a host: a line protocol on TCP, fields separated by tabs, lines ended by CR LF.
/// It lists the servers of the host with their ports, and starts them or tells their state. Used for one command.
class CManagerCS {
public:
    /// Milliseconds allowed for the connection, for each send, and for a whole line to arrive.
    static inline uint32_t ms_dwTimeout = 5000;
    static constexpr uint16_t Port = 5002;
    /// Tried once when nothing answers on Port.
    static constexpr uint16_t SecondPort = 4999;
    /// The longest machine name kept from an address.
    static constexpr uint32_t MachineLength = 250;

    CManagerCS() = default;
    CManagerCS(const CManagerCS&) = delete;
    CManagerCS& operator=(const CManagerCS&) = delete;
    ~CManagerCS() { Close(); }

    /// Connects to the manager of the host of "host" or "host:port", and reads its greeting.
    void xConnect(const char* pszAddress);
    void xSend(const char* pszText);
    /// The next line, without its CR LF.
    void xRecv(CTString* psLine);
    /// Also raises the manager's refusal. The line may be null.
    void xRecvAndCheckACK(CTString* psLine);
    /// The name of the server that the address and the optional name mean, checked against the manager's list.
    void xGetServerName(CTString* psName, const char* pszAddress, const char* pszServer);
    void Close();

private:
    /// Where a connection failed, for the error of the last try.
    struct stFailure {
        uint32_t nSite = 0;
        int nSystemError = 0;
    };
    static constexpr uint32_t SocketSite = 0;
    static constexpr uint32_t ConnectSite = 1;

    void __xSelect(bool bWrite, uint32_t dwMilliseconds);
    bool __bConnect(uint32_t dwAddress, uint16_t wPort, stFailure* pstFailed);

    int m_hSocket = -1;
    CTString m_sHost;
};
