/*
 * Changes a text by publishing a pointer into a list that only grows, so readers need no lock.
 */
#include "analysis/StableText.h"

#include <algorithm>
#include <cstring>

#include "base/CriticalSection.h"

namespace {
constinit CCriticalSection gclWriters;
}

CStableText& CStableText::operator=(const char* pszText) {
    if (!pszText) pszText = "";
    if (std::strcmp(pszText, pszGet()) == 0) return *this;

    const CCriticalScope clSection(gclWriters);
    // A value seen before reuses its node; adding one moves no other.
    const auto itKnown = std::ranges::find(m_asValues, pszText);
    const std::string& sValue = itKnown != m_asValues.end() ? *itKnown : m_asValues.emplace_front(pszText);
    m_pszText.store(sValue.c_str(), std::memory_order_release);
    return *this;
}
