#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "client/Frame.h"

class CTString;
class CVXClient;
class CXError;
struct stSessionCoding;

namespace family {
inline constexpr uint32_t ServerLink = 97;
inline constexpr uint32_t Socket = 116;
}  // namespace family

/// The TCP socket of one connection. One thread receives; any may send or close.
///
/// A failure closes it, and throws err::ServerTimeout, err::ServerLinkFailed or err::ServerLinkClosed. `pszName` names
/// the peer in a socket error; null stands for the connection's own name.
class CVXSocket {
public:
    using Milliseconds = std::chrono::milliseconds;

    explicit CVXSocket(const CVXClient* pclClient) : m_pclClient(pclClient) {}
    ~CVXSocket();

    /// Takes over a descriptor, before any other thread knows this object.
    void SetSocket(int hSocket);
    /// Ends the link and wakes whoever waits on it. The descriptor stays until the destructor, so that no thread can
    /// find its number given to another file.
    void Close();
    void Shutdown() { Close(); }
    bool bIsOpen() const { return m_bOpen; }
    /// The most bytes given to the system at once.
    void SetSendMaxSize(uint32_t dwSize) { m_dwSendMaxSize = dwSize; }

    /// Sends the frame whose plain body lies in the buffer, after the room for the header, which has the plain total
    /// length. A frame of the connection has no coding. The buffer's content is lost.
    void xCompressCryptSendWithTimeout(CBufferCom* pclBuffer, stFrameHeader stHeader, const stSessionCoding* pstCoding,
                                       const char* pszName);
    /// Receives a body of `*pdwLength` bytes into the buffer, which it sizes; the length becomes the plain one.
    void xRecvUnCompressUnCryptWithTimeout(CBufferCom* pclBuffer, uint32_t* pdwLength,
                                           const stSessionCoding* pstCoding);
    /// What two threads send is never interleaved.
    void xSendWithTimeout(const void* pData, uint32_t dwSize, const char* pszName);
    void xRecvWithTimeout(void* pData, uint32_t dwSize);

    void xWaitData();
    void xWaitData(Milliseconds clLimit);
    void xWaitConnected(Milliseconds clLimit, const char* pszName);
    /// Describes the local end.
    void InitHostName(CTString* psName, CTString* psIP, uint16_t* pwPort) const;
    /// For a call that cannot use this link any more; closes nothing.
    [[nodiscard]] CXError clMakeClosedError() const;

private:
    enum class eTIMEOUT : uint32_t { Receive = 1, ReceiveBlocked, Send, SendBlocked, Data, Connect };

    const char* __pszGetPeerName() const;
    bool __xbWait(short nEvents, Milliseconds clLimit, const char* pszName);
    void __xWaitWritable(uint32_t dwLeft, const char* pszName);
    void __xCheckPendingError(const char* pszName);
    [[noreturn]] void __xThrowTimeout(eTIMEOUT eKind, Milliseconds clLimit, uint32_t dwLeft);
    [[noreturn]] void __xThrowSocketError(int nError, const char* pszName);
    [[noreturn]] void __xThrowClosed();

    int m_hSocket = -1;
    std::atomic<bool> m_bOpen = false;
    const CVXClient* const m_pclClient;
    std::mutex m_clSendMutex;
    std::atomic<uint32_t> m_dwSendMaxSize = UINT32_MAX;
};
