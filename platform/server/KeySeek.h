// The place of a key along an index of the local engine.
#pragma once

#include <cstdint>
#include <span>

class CDataAccess;

/// Puts the access, along the key `pszItem`, on the first record whose key is at or after `abyKey` forward, or on the
/// last one at or before it backward, comparing over the length of `abyKey` in the index's order; the access is out
/// when there is none. The index is searched for the place, and only the records beside it are read. The local filter
/// must be off: it answers false, with the access anywhere, for an item that is no key of a local file set, and when
/// the index does not order the bytes as they compare, so that the caller must find the place itself.
bool bSeekKeyInIndex(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, bool bForward,
                     uint64_t ullOptions);
