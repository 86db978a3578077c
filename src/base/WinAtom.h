// The process-wide table of counted names, matched without regard to case. For one thread at a time.
#pragma once

#include <cstdint>

/// The identifier of the name, with one more reference; 0 for null.
uint16_t AddAtom(const char* pszName);
/// Drops one reference. Returns 0, or `wAtom` when it is unknown.
uint16_t DeleteAtom(uint16_t wAtom);
/// 0 when absent.
uint16_t FindAtom(const char* pszName);
/// Copies as strncpy does, so a name of `nSize` characters or more is not terminated. Returns the length copied.
unsigned GetAtomName(uint16_t wAtom, char* pOut, int nSize);
