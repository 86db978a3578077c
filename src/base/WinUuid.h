#pragma once

#include "base/WinTypes.h"

/// The identifier is good, but its node is random and not a network address.
inline constexpr int RPC_S_UUID_LOCAL_ONLY = 1824;

/// A time-based identifier (RFC 4122, version 1) whose 16 bytes lie in memory in network order.
/// Returns RPC_S_UUID_LOCAL_ONLY the first time and 0 afterwards. Safe from any thread.
int UuidCreate(GUID* pstId);
bool IsEqualGUID(const GUID& stA, const GUID& stB);
