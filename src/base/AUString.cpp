/*
 * Implements the text view that is either 8-bit or wide, and the owning text built on it. Every
 * change of the owned text ends in __Adopt, which receives a finished heap copy and frees the
 * previous one.
 */
#include "base/AUString.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "base/CodePages.h"
#include "base/StringFunctions.h"
#include "base/TString.h"

namespace {

wchar_t* xpszCopyWide(const wchar_t* psz) {
    wchar_t* pszCopy = STR_pszCreateW(psz);
    if (!pszCopy) throw CXExceptionMemory();
    return pszCopy;
}

std::wstring sWidened(const CAUStringManip& clText) {
    if (clText.bNullOrEmpty()) return {};
    if (clText.bIsWide()) return clText.pszGetWide();
    // The byte count is enough room, as no code page gives more characters than bytes; the string
    // then shrinks to the count really produced.
    const int nBytes = STR_nLen(clText.pszGetAnsi(), -1);
    std::wstring sWide(nBytes, L'\0');
    sWide.resize(
        MultiByteToWideCharLossy(STR_dwGetCurrentCodePage(), clText.pszGetAnsi(), nBytes, sWide.data(), nBytes));
    return sWide;
}

}  // namespace

void CAUStringManip::Get(CTString* pclOut) const {
    if (bIsWide())
        pclOut->SetUNICODE(pszGetWide());
    else
        pclOut->SetANSI(pszGetAnsi(), codepage::Western);
}

char* CAUStringManip::pszCreateNatif() const {
    CTString clText;
    Get(&clText);
    // An empty result is allocated separately, which keeps the promise of a non-null copy.
    return clText.bEstVide() ? STR_xpszCreate("") : clText.pszDetach();
}

bool CAUStringManip::bNullOrEmpty() const {
    return bIsNull() || (bIsWide() ? !*pszGetWide() : !*pszGetAnsi());
}

bool CAUStringManip::bNullOrEmptyOrSpace() const {
    if (bIsNull()) return true;
    // The span of blanks ends on the terminator exactly when nothing else is in the text.
    if (bIsWide()) return !pszGetWide()[std::wcsspn(pszGetWide(), L" \t")];
    return !pszGetAnsi()[std::strspn(pszGetAnsi(), " \t")];
}

// Frees the old text first, so the caller must have made its copy already; that order lets a text
// be set from a view of itself.
void CAUString::__Adopt(const CAUStringManip& clText) noexcept {
    XMALLOC_Del_(const_cast<void*>(m_clText.m_pText));
    m_clText = clText;
}

void CAUString::Clear() noexcept {
    __Adopt({});
}

void CAUString::Set(const CAUStringManip& clText) {
    if (clText.bIsNull())
        __Adopt(clText);
    else if (clText.bIsWide())
        __Adopt(xpszCopyWide(clText.pszGetWide()));
    else
        __Adopt(STR_xpszCreate(clText.pszGetAnsi()));
}

CAUString& CAUString::operator+=(const CAUStringManip& clText) {
    if (bIsWide() || clText.bIsWide())
        Set((sWidened(m_clText) + sWidened(clText)).c_str());
    else
        __Adopt(STR_xpszCreate(pszGetAnsi(), clText.pszGetAnsi()));
    return *this;
}
