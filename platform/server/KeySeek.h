// Places along a key of the local engine, as the client names them: a key's bytes and a record number.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

class CDataAccess;

/// The record number of a place before every record of its key, and after every one.
inline constexpr int64_t llBeforeKey = 0;
inline constexpr int64_t llAfterKey = std::numeric_limits<int64_t>::max();

/// Starts the browse of `pszItem` afresh from the access's current record, which was read by its number. False when the
/// record is no longer along the item: another client has deleted it since it was found.
bool bBrowseFromCurrent(CDataAccess& clAccess, const char* pszItem);

/// Whether the access's current record lies beyond the place of `abyKey` and `llRecord` along the key `pszItem`:
/// after it forward, before it backward. Keys compare over the length of `abyKey`, in the index's order, and then by
/// their record numbers.
bool bBeyondPlace(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                  bool bForward);

/// Puts the access on the first record beyond a place, as bBeyondPlace tells; out when there is none. The index is
/// searched for the place, and only the record found is read: a record beside it that another holds refuses nothing.
/// The local filter must be off. False, with the access anywhere, for an item that is no key of a local file set, and
/// when the index does not order the bytes as they compare, so that the caller must find the record itself.
bool bSeekPlaceInIndex(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                       bool bForward, uint64_t ullOptions);

/// The same along the filter that the access has on: the first record beyond the place that the filter lets through,
/// read from the place on. False, with the access anywhere, for an item that is no key of a local file set, for a part
/// of a key whose index is collated, and when the step from the place finds no record beyond it while the index cannot
/// tell that there is none, so that the caller must find the record, or that there is none, itself.
bool bSeekPlaceAlongFilter(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey,
                           int64_t llRecord, bool bForward, uint64_t ullOptions);

/// Puts the browse of `pszItem` on the entry of `abyKey`, a whole key, and `llRecord` in the index, without reading the
/// record: the steps that follow go on from there, and test the filter of the access's own condition on the records
/// that they read. False, with the browse anywhere, when the index holds no such entry, and for an item that is no key
/// of a local file set.
bool bStandOnEntry(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord);

/// Whether the index of the key `pszItem` may hold an entry whose key begins with `abyKey`, told from its entries
/// alone, without reading a record. True also when it cannot tell: for an item that is no key of a local file set, and
/// while a filter of the access's own condition is on. The browse of the item is left anywhere.
bool bMayHoldKey(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey);
