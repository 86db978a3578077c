#pragma once

#include <cstdint>

class CRZBuffer;
class CReconnectInfo;

/// The kinds of object that a server can restore.
namespace reconnect {
inline constexpr uint32_t Context = 0;
inline constexpr uint32_t DataAccess = 1;
inline constexpr uint32_t Position = 2;
inline constexpr uint32_t ResultSet = 3;
inline constexpr uint32_t Lock = 4;
}  // namespace reconnect

/// An object that holds state on a server, and has it restored after a lost link.
class IReconnectable {
public:
    /// Asks `pclInfo->pclGetPartie(session, this)`; if that gives a buffer, writes its state there and calls FinPartie.
    virtual void vxReconnect(CReconnectInfo* pclInfo) = 0;
    /// Takes its new references from the server's answer.
    virtual void vxReconnectPatch(CReconnectInfo* pclInfo, CRZBuffer* pclAnswer) = 0;
    /// A reconnect:: kind.
    virtual uint32_t veGetReconnectID() = 0;

protected:
    ~IReconnectable() = default;
};
