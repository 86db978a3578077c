#pragma once

#include <stdexcept>

/// Thrown by a slot that the machine keeps for itself: the engine never calls one.
[[noreturn]] inline void ThrowReservedSlot() {
    throw std::logic_error("a reserved slot of the machine was called");
}

/// Declares the reserved operation at slot `n` of one of the machine's interfaces, which callers reach by slot
/// number. It is written as a declaration, with a semicolon after it.
#define VX_RESERVED_SLOT(n)      \
    virtual void Reserved##n() { \
        ThrowReservedSlot();     \
    }                            \
    static_assert(true)
