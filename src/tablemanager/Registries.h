// What the table manager's source files share to go through its registries and to empty them.
#pragma once

#include <exception>
#include <vector>

#include "base/HashTableBounce.h"

constexpr bool bIsEmptyName(const char* pszName) {
    return !pszName || !*pszName;
}

/// The next value of a walk that starts at the cursor 0 and may be left at any point; null at its end. An entry counts
/// only when `bCounts(key, value)` says so.
template <class T, class Filter>
T* pclNextValue(CHashTableBounce& clTable, uint32_t* pnCursor, Filter bCounts) {
    for (;;) {
        const bool bFirst = *pnCursor == 0;
        void* pValue = nullptr;
        void* pKey = nullptr;
        if (!clTable.bParseTable(pnCursor, false, &pValue, &pKey)) return nullptr;
        if (bFirst) clTable.StopParsing();
        if (bCounts(pKey, *static_cast<T*>(pValue))) return static_cast<T*>(pValue);
    }
}

/// The values at this moment, of the entries that count.
template <class T, class Filter>
std::vector<T*> apclValuesOf(const CHashTableBounce& clTable, Filter bCounts) {
    std::vector<T*> apclValues;
    apclValues.reserve(clTable.dwGetNumElement());
    clTable.ForEach([&](const void* pKey, void* pValue) {
        if (bCounts(pKey, *static_cast<T*>(pValue))) apclValues.push_back(static_cast<T*>(pValue));
    });
    return apclValues;
}

template <class T>
std::vector<T*> apclValuesOf(const CHashTableBounce& clTable) {
    return apclValuesOf<T>(clTable, [](const void*, const T&) { return true; });
}

/// Empties a table whose entries each hold a reference.
template <class T>
void ReleaseValuesOf(CHashTableBounce& clTable) {
    const std::vector<T*> apclValues = apclValuesOf<T>(clTable);
    clTable.xDeleteAll();
    for (T* pclValue : apclValues) pclValue->dwRelease();
}

/// The steps of a closing, which all run whichever of them fails.
class CClosingSteps {
public:
    template <class Step>
    void Run(Step fnStep) noexcept {
        try {
            fnStep();
        } catch (...) {
            if (!m_pFirstFailure) m_pFirstFailure = std::current_exception();
        }
    }

    void xThrowFirstFailure() const {
        if (m_pFirstFailure) std::rethrow_exception(m_pFirstFailure);
    }

private:
    std::exception_ptr m_pFirstFailure;
};
