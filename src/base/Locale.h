#pragma once

#include <clocale>

/// Puts the calling thread under the "C" locale while it lives, so that the C library parses and prints the
/// same way on every host.
class CClassicLocaleScope {
public:
    CClassicLocaleScope() : m_hPrevious(uselocale(s_hClassic())) {}
    ~CClassicLocaleScope() { uselocale(m_hPrevious); }
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;

private:
    static locale_t s_hClassic() {
        static const locale_t s_hLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        return s_hLocale;
    }

    locale_t m_hPrevious;
};

// The locale of the whole process.

inline const char* pszGetLocale(int nCategory) {
    return std::setlocale(nCategory, nullptr);
}
inline const char* pszSetLocale(int nCategory, const char* pszLocale) {
    return std::setlocale(nCategory, pszLocale);
}
inline const char* pszSetSystemLocale(int nCategory) {
    return std::setlocale(nCategory, "");
}
/// Goes back to the "C" locale, whatever the previous one was.
inline void UnsetLocale(int nCategory, const char* /*pszPrevious*/) {
    std::setlocale(nCategory, "C");
}

constexpr bool bWindowsNT() {
    return false;
}
constexpr bool bWindowsVista() {
    return false;
}
constexpr bool bWindowsSmartphone() {
    return false;
}
