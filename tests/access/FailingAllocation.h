#pragma once

#include <cstddef>

// The test program is linked with the engine's checked allocation wrapped, so that one allocation of a chosen size
// can fail as it would when memory runs out. A record that a view stores is one block with its image.
extern size_t gnFailingSize;  ///< 0: nothing fails
extern int gnFailAfter;       ///< allocations of that size that still succeed
extern int gnFailures;
