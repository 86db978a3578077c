#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "base/Locale.h"
#include "base/StringFunctions.h"
#include "base/TString.h"

namespace {

template <class Integer, class Char>
Char* pszPrint(Integer value, Char* pszOut, int nBase) {
    char acText[65];
    char* pEnd = std::to_chars(acText, std::end(acText), value, std::clamp(nBase, 2, 36)).ptr;
    *std::copy(acText, pEnd, pszOut) = 0;
    return pszOut;
}

}  // namespace

char* ui64toa(uint64_t ullValue, char* pszOut, int nBase) {
    return pszPrint(ullValue, pszOut, nBase);
}

char* i64toa(int64_t llValue, char* pszOut, int nBase) {
    return pszPrint(llValue, pszOut, nBase);
}

wchar_t* ui64tow(uint64_t ullValue, wchar_t* pszOut, int nBase) {
    return pszPrint(ullValue, pszOut, nBase);
}

wchar_t* i64tow(int64_t llValue, wchar_t* pszOut, int nBase) {
    return pszPrint(llValue, pszOut, nBase);
}

uint64_t nGetEntierHexa(const char* psz, int& nDigits) {
    constexpr int nBase = 16;
    uint64_t ullValue = 0;
    for (nDigits = 0;; ++nDigits) {
        const int nDigit = nDigitValue(psz[nDigits]);
        if (nDigit < 0 || nDigit >= nBase) return ullValue;
        ullValue = ullValue * nBase + nDigit;
    }
}

double wtof(const wchar_t* psz) {
    const CTString clText(psz);
    const CClassicLocaleScope clLocale;
    return std::strtod(clText.pszGet(), nullptr);
}
