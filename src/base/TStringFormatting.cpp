#include <unistd.h>

#include <cstdio>
#include <random>

#include "base/Locale.h"
#include "base/Messages.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/WinMessage.h"

namespace {

/// A copy of an argument list, which can be read without using up the original.
struct stArgumentsCopy {
    explicit stArgumentsCopy(va_list source) { va_copy(args, source); }
    stArgumentsCopy(const stArgumentsCopy&) = delete;
    stArgumentsCopy& operator=(const stArgumentsCopy&) = delete;
    ~stArgumentsCopy() { va_end(args); }

    va_list args;
};

void FormatWith(decltype(&::FormatMessageA) pfnFormatter, CTString& clTarget, const char* pszFormat, va_list args) {
    stArgumentsCopy stCopy(args);
    char* pszText = nullptr;
    const unsigned nLength = pfnFormatter(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, pszFormat, 0, 0,
                                          reinterpret_cast<char*>(&pszText), 0, reinterpret_cast<void**>(&stCopy.args));
    CHeapPtr<char> pszOwned(pszText);
    if (nLength > 0) clTarget.SetBuffer(pszOwned.release());
}

}  // namespace

void CTString::FormatV(const char* pszFormat, va_list args) {
    // The arguments may point into this string, so it changes only once the result is complete.
    const CClassicLocaleScope clLocale;
    char szShort[512];
    const int nLength = std::vsnprintf(szShort, sizeof szShort, pszFormat, stArgumentsCopy(args).args);
    if (nLength < static_cast<int>(sizeof szShort)) return SetFromBinary(szShort, nLength < 0 ? 0 : nLength);
    char* pszLong = STR_xpszCreate(static_cast<size_t>(nLength));
    std::vsnprintf(pszLong, static_cast<size_t>(nLength) + 1, pszFormat, stArgumentsCopy(args).args);
    SetBuffer(pszLong);
}

void CTString::printf(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CTString::AddPrintf(const char* pszFormat, ...) {
    CTString clText;
    va_list args;
    va_start(args, pszFormat);
    clText.FormatV(pszFormat, args);
    va_end(args);
    Add(clText);
}

void CTString::FormatMessageA(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatWith(::FormatMessageA, *this, pszFormat, args);
    va_end(args);
}

void CTString::FormatMessageWin(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatMessageWinV(pszFormat, args);
    va_end(args);
}

void CTString::FormatMessageWinV(const char* pszFormat, va_list args) {
    FormatWith(::FormatMessageWin, *this, pszFormat, args);
}

void CTString::FichierTemporaire(const char* pszPrefix) {
    std::random_device random;
    const CTString clPrefix(pszPrefix && *pszPrefix ? pszPrefix : "file");
    do {
        printf("%s/%.5s%08x%08x", P_tmpdir, clPrefix.pszGet(), random(), random());
    } while (access(pszGet(), F_OK) == 0);
}

CTStringFormat::CTStringFormat(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CTStringFormatMessage::__Format(const char* pszFormat, MessageArgs args) {
    DLLRES_dwFormatMessage(pszFormat, this, args);
}
