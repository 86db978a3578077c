#pragma once

#include <cstdint>
#include <span>

enum class eERRORLEVEL : uint32_t {
    None = 1,
    NonFatal = 2,
    Fatal = 3,
    Severe = 4,
    /// The error assistance, the automatic reindexing or a new password asks for the command to run again.
    Retry = 0x40000001,
    /// The endings that the error assistance can choose; the machine acts on them.
    Ending3 = 0x40000003,
    Ending4 = 0x40000004,
    Ending8 = 0x40000008,
};

/// What a user error code stands for.
struct stErrorDef {
    uint32_t nCode;
    uint32_t nMessageId;
    eERRORLEVEL eLevel = eERRORLEVEL::Fatal;
    uint32_t nDetailId = nCode;
};

/// Every user error code that can be raised, in increasing order.
extern const std::span<const stErrorDef> gstErrorDef;

/// The definition of a code, or null.
const stErrorDef* pstFindErrorDef(uint32_t nCode);

/// The message identifier of a defined user error code; any other number is an identifier already.
uint32_t nMessageIdOf(uint32_t nNumber);
