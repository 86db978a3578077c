#include "base/TStringArray.h"

#include <algorithm>
#include <memory>

#include "base/StringFunctions.h"

namespace {

const char* pszTextOf(const CTString* pclText) {
    return pclText ? pclText->pszGet() : "";
}

std::string_view svTextOf(const CTString* pclText) {
    return pclText ? pclText->svGet() : "";
}

}  // namespace

CTStringArray& CTStringArray::operator=(CTStringArray&& clOther) noexcept {
    if (this != &clOther) {
        SupprimeTout();
        Recupere(&clOther);
    }
    return *this;
}

CTStringArray::~CTStringArray() {
    CTStringArray::SupprimeTout();
}

void CTStringArray::xAjoute(const CTString* pclText) {
    xAjoute(pszTextOf(pclText));
}

void CTStringArray::xAjoute(const char* psz) {
    xInsere(psz, nGetNbElement());
}

void CTStringArray::xAjoute(const CTTableau<CTString*>& clOther) {
    // The other array may be this one, which grows meanwhile.
    for (int i = 0, nCount = clOther.nGetNbElement(); i < nCount; ++i) xAjoute(clOther[i]);
}

void CTStringArray::xAjouteRecupere(CTString* pclText) {
    xAjoute("");
    end()[-1]->Swap(*pclText);
}

void CTStringArray::xAjoutePrintf(const char* pszFormat, ...) {
    CTString clText;
    va_list args;
    va_start(args, pszFormat);
    clText.FormatV(pszFormat, args);
    va_end(args);
    xAjouteRecupere(&clText);
}

void CTStringArray::xAjouteFormatMessageWin(const char* pszFormat, ...) {
    CTString clText;
    va_list args;
    va_start(args, pszFormat);
    clText.FormatMessageWinV(pszFormat, args);
    va_end(args);
    xAjouteRecupere(&clText);
}

void CTStringArray::xInsere(const CTString* pclText, int i) {
    xInsere(pszTextOf(pclText), i);
}

void CTStringArray::xInsere(const char* psz, int i) {
    auto pclCopy = std::make_unique<CTString>(psz);
    CTTableau::xInsere(nullptr, i);
    CTTableau::SetAt(pclCopy.release(), i);
}

void CTStringArray::SetAt(const CTString* pclText, int i) {
    SetAt(pszTextOf(pclText), i);
}

void CTStringArray::SetAt(const char* psz, int i) {
    CTTableau::SetAt(new CTString(psz), i);
}

void CTStringArray::xInitialise(const char* psz, int n) {
    for (int i = 0; i < n; ++i) xAjoute(psz);
}

void CTStringArray::xInitialise(CTString* const& pclText, int n) {
    xInitialise(pszTextOf(pclText), n);
}

void CTStringArray::Supprime(int i) {
    delete begin()[i];
    CTTableau::Supprime(i);
}

void CTStringArray::SupprimeTout() {
    for (const CTString* pclText : *this) delete pclText;
    CTTableau::SupprimeTout();
}

int CTStringArray::nRecherche(const char* psz, bool bCaseSensitive, int nStart) const {
    const uint32_t dwMode = bCaseSensitive ? strmode::Exact : strmode::IgnoreCaseAndAccents;
    for (int i = std::max(nStart, 0); i < nGetNbElement(); ++i)
        if (STR_nEmptyNullCompare(pszTextOf(begin()[i]), psz, dwMode) == 0) return i;
    return -1;
}

void CTStringArray::TrieCroisssant() {
    std::ranges::sort(*this, std::less<>(), svTextOf);
}

void CTStringArray::TrieCroisssantI() {
    const auto byLower = [](char c) { return static_cast<uint8_t>(cAsciiLower(c)); };
    const auto bBefore = [&](std::string_view svA, std::string_view svB) {
        return std::ranges::lexicographical_compare(svA, svB, {}, byLower, byLower);
    };
    std::ranges::sort(*this, bBefore, svTextOf);
}

void CTStringArray::TrieDecroisssant() {
    std::ranges::sort(*this, std::greater<>(), svTextOf);
}

bool CTStringArray::bFusion(CTString* pclResult, const char* pszSeparator) const {
    if (bEstVide()) return true;
    const std::string_view svSeparator = pszSeparator ? pszSeparator : "";
    size_t nLength = svSeparator.size() * (nGetNbElement() - 1);
    for (const CTString* pclText : *this) nLength += svTextOf(pclText).size();
    char* pszJoined = nLength < INT32_MAX ? STR_pszCreate(nLength) : nullptr;
    if (!pszJoined) return false;
    char* pEnd = pszJoined;
    for (int i = 0; i < nGetNbElement(); ++i) {
        if (i > 0) pEnd = std::ranges::copy(svSeparator, pEnd).out;
        pEnd = std::ranges::copy(svTextOf(begin()[i]), pEnd).out;
    }
    pclResult->SetBuffer(pszJoined);
    return true;
}

void CTStringArray::Decoupe(const CTString& clText, const char* pszSeparator) {
    Decoupe(clText.pszGet(), pszSeparator);
}

void CTStringArray::Decoupe(const char* psz, const char* pszSeparator) {
    // The text may be one of the elements, so they go only once it is split.
    CTStringArray clFields(nGetPasAgrandissement(), nGetPasRetrecissement());
    const std::string_view svSeparator = pszSeparator ? pszSeparator : "";
    std::string_view svRest = psz ? psz : "";
    for (bool bMore = !svRest.empty(); bMore;) {
        const size_t nEnd = svSeparator.empty() ? std::string_view::npos : svRest.find(svSeparator);
        CTString clField(svRest.substr(0, nEnd));
        clFields.xAjouteRecupere(&clField);
        bMore = nEnd != std::string_view::npos;
        if (bMore) svRest.remove_prefix(nEnd + svSeparator.size());
    }
    *this = std::move(clFields);
}
