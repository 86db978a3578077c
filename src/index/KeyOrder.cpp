/*
 * Compares two Unicode keys through the collator, for the indexes whose keys do not order as plain
 * bytes.
 */
#include "index/KeyOrder.h"

#include "base/ScratchArray.h"
#include "host/UnicodeManager.h"

int CKeyOrder::nCollate(const void* pFirst, const void* pSecond, uint32_t nSize) const {
    // Two bytes make a unit, so an odd last byte takes no part, and keys under two bytes compare
    // equal.
    const uint32_t nUnits = nSize / 2;
    if (nUnits == 0) return 0;

    // Keys lie at any alignment.
    CScratchArray<uint16_t> awTexts(2 * size_t{nUnits});
    uint16_t* pwFirst = awTexts.pGet();
    uint16_t* pwSecond = pwFirst + nUnits;
    std::memcpy(pwFirst, pFirst, 2 * size_t{nUnits});
    std::memcpy(pwSecond, pSecond, 2 * size_t{nUnits});

    const auto nLength = static_cast<int32_t>(nUnits);
    const int32_t nResult = m_piCollator->nCompare(pwFirst, nLength, pwSecond, nLength);
    const int nSign = (nResult > 0) - (nResult < 0);
    return m_bDescending ? -nSign : nSign;
}
