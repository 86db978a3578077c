#include "base/TemplateHashTable.h"

#include <iterator>

#include "base/StringFunctions.h"

namespace hashtable {

constexpr int LastIndex = std::size(Primes) - 1;

int nFirstPrimeIndex(uint32_t nPoolSize) {
    int nIndex = 0;
    while (nIndex < LastIndex && Primes[nIndex + 1] < uint64_t{nPoolSize} * 2) ++nIndex;
    return nIndex;
}

int xnGrownPrimeIndex(int nIndex, uint32_t nPoolSize) {
    // A first pool can already be as large as that of the next prime.
    while (++nIndex <= LastIndex)
        if (Primes[nIndex] / 2 > nPoolSize) return nIndex;
    throw CXExceptionMemory();
}

int nReducedPrimeIndex(int nIndex, uint32_t nElements) {
    --nIndex;
    while (nIndex > 0 && nElements < Primes[nIndex - 1] / 2) --nIndex;
    return nIndex;
}

uint32_t dwSumOfBytes(const char* pszText) {
    return dwSumOfBytes(pszText, [](char c) { return c; });
}

uint32_t dwSumOfUpperBytes(const char* pszText) {
    return dwSumOfBytes(pszText, cAsciiUpper);
}

}  // namespace hashtable
