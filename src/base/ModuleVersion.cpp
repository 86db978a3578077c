#include "base/ModuleVersion.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* pszAfterPoint(const char* pszVersion) {
    const char* pszPoint = std::strchr(pszVersion, '.');
    return pszPoint ? pszPoint + 1 : "";
}

}  // namespace

int nCompareVersionModule(const char* pszA, const char* pszB) {
    const auto nMajorA = std::strtol(pszA, nullptr, 10);
    const auto nMajorB = std::strtol(pszB, nullptr, 10);
    if (nMajorA != nMajorB) return nMajorA > nMajorB ? 1 : -1;
    return std::strcmp(pszAfterPoint(pszA), pszAfterPoint(pszB));
}
