#pragma once

#include <atomic>
#include <forward_list>
#include <string>

/// A text that one thread may change while others read it: every value that it has had stays valid until it ends.
/// Meant for settings, which take few different values.
class CStableText {
public:
    CStableText() = default;
    CStableText(const CStableText& clOther) { *this = clOther; }
    CStableText& operator=(const CStableText& clOther) { return *this = clOther.pszGet(); }
    /// Null is the empty text.
    CStableText& operator=(const char* pszText);

    const char* pszGet() const { return m_pszText.load(std::memory_order_acquire); }
    bool bEstVide() const { return *pszGet() == '\0'; }

private:
    std::atomic<const char*> m_pszText{""};
    std::forward_list<std::string> m_asValues;
};
