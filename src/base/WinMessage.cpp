#include "base/WinMessage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Locale.h"
#include "base/Scope.h"

namespace {

std::string sSourceText(unsigned nFlags, const void* pSource) {
    if (nFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
        char szBuffer[256];
        return strerror_r(errno, szBuffer, sizeof szBuffer);
    }
    return pSource ? static_cast<const char*>(pSource) : "";
}

std::optional<std::string> sPrintList(const char* pszFormat, va_list pArguments) {
    va_list pCopy;
    va_copy(pCopy, pArguments);
    char* pszText = nullptr;
    const int nLength = vasprintf(&pszText, pszFormat, pCopy);
    va_end(pCopy);
    if (nLength < 0) return std::nullopt;
    const ScopeExit clFree([&] { free(pszText); });
    return std::string(pszText, nLength);
}

std::optional<std::string> sPrint(const char* pszFormat, ...) {
    va_list pArguments;
    va_start(pArguments, pszFormat);
    auto sText = sPrintList(pszFormat, pArguments);
    va_end(pArguments);
    return sText;
}

struct STInsert {
    size_t nIndex = 0;  ///< Of its first argument, from 0.
    std::string sFormat = "%s";
    std::string sUnexpanded;  ///< What stands for it when there are no arguments.

    /// A width or a precision given as "*" takes an argument of its own, before the value.
    size_t nValueIndex() const { return nIndex + std::min<size_t>(std::ranges::count(sFormat, '*'), 2); }

    bool bIsReal() const {
        const size_t nReal = sFormat.find_first_of("aAeEfFgG");
        return nReal < sFormat.find_first_of("cCdiopsSuxX");
    }

    template <class T>
    std::string sPrintValue(void* const* ppWords, T value) const {
        const char* pszFormat = sFormat.c_str();
        switch (nValueIndex() - nIndex) {
        case 0: return sPrint(pszFormat, value).value_or("");
        case 1: return sPrint(pszFormat, ppWords[nIndex], value).value_or("");
        default: return sPrint(pszFormat, ppWords[nIndex], ppWords[nIndex + 1], value).value_or("");
        }
    }

    std::string sExpand(void* const* ppWords) const {
        if (!ppWords) return sUnexpanded;
        void* const pValue = ppWords[nValueIndex()];
        if (!bIsReal()) return sPrintValue(ppWords, pValue);
        const CClassicLocaleScope clLocale;
        return sPrintValue(ppWords, std::bit_cast<double>(pValue));
    }
};

/// Reads the insert whose number begins `sRest`, and moves past it.
STInsert stTakeInsert(std::string_view& sRest) {
    const std::string_view sStart = sRest;
    size_t nNumber = 0;
    for (int nDigits = 0; nDigits < 2 && !sRest.empty() && sRest[0] >= '0' && sRest[0] <= '9'; ++nDigits) {
        nNumber = nNumber * 10 + (sRest[0] - '0');
        sRest.remove_prefix(1);
    }
    STInsert stInsert;
    stInsert.nIndex = nNumber - 1;
    if (sRest.starts_with('!')) {
        const size_t nClose = std::min(sRest.find('!', 1), sRest.size());
        stInsert.sFormat = '%' + std::string(sRest.substr(1, nClose - 1));
        sRest.remove_prefix(std::min(nClose + 1, sRest.size()));
        stInsert.sUnexpanded = '%' + std::string(sStart.substr(0, sStart.size() - sRest.size()));
    }
    return stInsert;
}

template <class TExpand>
std::string sExpandInserts(std::string_view sRest, TExpand sExpand) {
    std::string sText;
    while (!sRest.empty()) {
        const char c = sRest[0];
        sRest.remove_prefix(1);
        if (c == '\r') {
            sText += ' ';
            sRest.remove_prefix(sRest.starts_with('\n') ? 1 : 0);
        } else if (c == '\n') {
            sText += "\r\n";
        } else if (c != '%' || sRest.empty()) {
            sText += c;
        } else if (sRest[0] == '0') {
            break;
        } else if (sRest[0] >= '1' && sRest[0] <= '9') {
            sText += sExpand(stTakeInsert(sRest));
        } else {
            sText += sRest[0] == 'n' ? std::string_view("\r\n") : sRest.substr(0, 1);
            sRest.remove_prefix(1);
        }
    }
    return sText;
}

/// The arguments that the source uses, one word each. Reals travel apart from the others in a va_list, so only the
/// conversions tell where each argument lies.
std::vector<void*> apReadWords(std::string_view sSource, va_list pArguments) {
    std::vector<bool> abReal;
    sExpandInserts(sSource, [&](const STInsert& stInsert) {
        abReal.resize(std::max(abReal.size(), stInsert.nValueIndex() + 1));
        abReal[stInsert.nValueIndex()] = stInsert.bIsReal();
        return "";
    });
    std::vector<void*> apWords(abReal.size());
    va_list pCopy;
    va_copy(pCopy, pArguments);
    for (size_t n = 0; n < apWords.size(); ++n)
        apWords[n] = abReal[n] ? std::bit_cast<void*>(va_arg(pCopy, double)) : va_arg(pCopy, void*);
    va_end(pCopy);
    return apWords;
}

/// Returns the length stored, or nothing when memory is exhausted.
std::optional<unsigned> nDeliver(const std::string& sText, unsigned nFlags, char* pOut, size_t nSize) {
    if (nFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        nSize = std::max(nSize, sText.size() + 1);
        pOut = *reinterpret_cast<char**>(pOut) = static_cast<char*>(malloc(nSize));
        if (!pOut) return std::nullopt;
    }
    if (nSize == 0) return 0;
    const size_t nLength = sText.copy(pOut, nSize - 1);
    pOut[nLength] = '\0';
    return static_cast<unsigned>(nLength);
}

const char* pszPrompt(unsigned nType) {
    switch (nType) {
    case MB_OK: return "Appuyez sur ENTREE pour continuer : \n";
    case MB_OKCANCEL: return "Entrez votre choix (o = OK, c = CANCEL) pour continuer (exemple : o + ENTREE) : \n";
    case MB_YESNOCANCEL:
        return "Entrez votre choix (y = YES, n = NO, c = CANCEL) pour continuer (exemple : y + ENTREE) : \n";
    case MB_YESNO: return "Entrez votre choix (y = YES, n = NO) pour continuer (exemple : y + ENTREE) : \n";
    case MB_RETRYCANCEL: return "Entrez votre choix (r = RETRY, c = CANCEL) pour continuer (exemple : r + ENTREE) : \n";
    default: return "Entrez votre choix (r = RETRY, a = ABORT, i = IGNORE) pour continuer (exemple : r + ENTREE) : \n";
    }
}

/// Consumes one line, so that Enter alone is an answer, and returns its first letter.
int nReadAnswer() {
    int nFirst = EOF;
    for (int c = getchar(); c != EOF && c != '\n'; c = getchar()) {
        if (nFirst == EOF && c != ' ' && c != '\t') nFirst = c;
    }
    return nFirst;
}

}  // namespace

unsigned FormatMessageWin(unsigned nFlags, const void* pSource, unsigned /*nMessageId*/, unsigned /*nLanguageId*/,
                          char* pOut, unsigned nSize, void** pArgs) {
    std::string sText = sSourceText(nFlags, pSource);
    if (!(nFlags & FORMAT_MESSAGE_IGNORE_INSERTS)) {
        std::vector<void*> apWords;
        if (pArgs && !(nFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY)) {
            apWords = apReadWords(sText, *reinterpret_cast<va_list*>(pArgs));
            pArgs = apWords.data();
        }
        sText = sExpandInserts(sText, [&](const STInsert& stInsert) { return stInsert.sExpand(pArgs); });
    }
    return nDeliver(sText, nFlags, pOut, nSize).value_or(0);
}

unsigned FormatMessageA(unsigned nFlags, const void* pSource, unsigned /*nMessageId*/, unsigned /*nLanguageId*/,
                        char* pOut, unsigned nSize, void** pArgs) {
    const std::string sFormat = sSourceText(nFlags, pSource);
    const CClassicLocaleScope clLocale;
    const auto sText =
        pArgs ? sPrintList(sFormat.c_str(), *reinterpret_cast<va_list*>(pArgs)) : sPrint(sFormat.c_str());
    if (!sText) {
        if (nFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) *reinterpret_cast<char**>(pOut) = nullptr;
        return 0;
    }
    return nDeliver(*sText, nFlags, pOut, nSize) ? static_cast<unsigned>(sText->size()) : 0;
}

int MessageBox(HWND /*hWindow*/, const char* pszText, const char* pszCaption, unsigned nType) {
    fprintf(stderr, "%s\n%s\n%s", pszCaption ? pszCaption : "", pszText ? pszText : "", pszPrompt(nType));
    switch (nReadAnswer()) {
    case 'a': return IDABORT;
    case 'c': return IDCANCEL;
    case 'i': return IDIGNORE;
    case 'n': return IDNO;
    case 'r':
        OutputDebugString(
            "Dans Anjuta, utiliser la Stack Trace pour voir la fonction en cours et F7 pour reprendre l'execution\n");
        return IDRETRY;
    case 'y': return IDYES;
    default: return IDOK;
    }
}

int MessageBoxW(HWND hWindow, const wchar_t* pwszText, const char* pszCaption, unsigned nType) {
    std::string sText;
    for (const wchar_t wc : std::wstring_view(pwszText ? pwszText : L""))
        sText += sPrint("%lc", static_cast<wint_t>(wc)).value_or("?");
    return MessageBox(hWindow, sText.c_str(), pszCaption, nType);
}

void OutputDebugString(const char* pszText) {
    if (pszText) fputs(pszText, stderr);
}
