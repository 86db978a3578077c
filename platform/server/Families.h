// The families of functions that the server serves, each in a file of its own.
#pragma once

#include <span>
#include <vector>

#include "platform/server/Request.h"

// Declares one accessor per family and gathers their row tables into a single list, from which the
// dispatcher builds its map from function number to row on the first lookup. The map keeps the
// address of each row, so the arrays behind these spans must stay in place until the program ends.
std::span<const stFunctionRow> astSessionFunctions();
std::span<const stFunctionRow> astAccessFunctions();
std::span<const stFunctionRow> astBrowseFunctions();
std::span<const stFunctionRow> astWriteFunctions();
std::span<const stFunctionRow> astLockFunctions();
std::span<const stFunctionRow> astMemoFunctions();
std::span<const stFunctionRow> astTransactionFunctions();
std::span<const stFunctionRow> astFilterFunctions();
std::span<const stFunctionRow> astContextFunctions();
std::span<const stFunctionRow> astCopyFunctions();
std::span<const stFunctionRow> astLinkFunctions();
std::span<const stFunctionRow> astIndexFunctions();
std::span<const stFunctionRow> astResultSetFunctions();
std::span<const stFunctionRow> astStatisticFunctions();
std::span<const stFunctionRow> astJournalFunctions();
std::span<const stFunctionRow> astVersionFunctions();
std::span<const stFunctionRow> astIntegrityFunctions();

// The vector is built anew at each call, but it holds views and copies no row.
inline std::vector<std::span<const stFunctionRow>> aastFamilies() {
    // A family left out here compiles, yet pstFindFunction returns null for its numbers. Order
    // counts only if two rows share a number: the later one replaces the earlier in the map.
    return {astSessionFunctions(),   astAccessFunctions(),    astBrowseFunctions(),      astWriteFunctions(),
            astLockFunctions(),      astMemoFunctions(),      astTransactionFunctions(), astFilterFunctions(),
            astContextFunctions(),   astCopyFunctions(),      astLinkFunctions(),        astIndexFunctions(),
            astResultSetFunctions(), astStatisticFunctions(), astJournalFunctions(),     astVersionFunctions(),
            astIntegrityFunctions()};
}
