#pragma once

#include "base/TString.h"
#include "base/TableauDeBuffer.h"

/// An array of strings that it creates and deletes. A null text is the empty string. Adding throws
/// `CXExceptionMemory` when memory is exhausted, and the array keeps the elements that it had.
class CTStringArray : public CTTableau<CTString*> {
public:
    CTStringArray() = default;
    CTStringArray(int nGrowStep, int nShrinkStep) : CTTableau(nGrowStep, nShrinkStep) {}
    CTStringArray(CTStringArray&&) noexcept = default;
    CTStringArray& operator=(CTStringArray&& clOther) noexcept;
    ~CTStringArray() override;

    virtual void xAjoute(const CTString* pclText);
    virtual void xAjoute(const char* psz);
    virtual void xAjoute(const CTTableau<CTString*>& clOther);
    virtual void xInsere(const CTString* pclText, int i);
    virtual void xInsere(const char* psz, int i);
    /// These two store a new copy. The string that was at `i` becomes the caller's to delete.
    virtual void SetAt(const CTString* pclText, int i);
    virtual void SetAt(const char* psz, int i);
    virtual void Supprime(int i);
    virtual void SupprimeTout();
    virtual CTString* operator[](int i) const { return begin()[i]; }
    /// The first index from `nStart` on, or -1. Without `bCaseSensitive`, accents are ignored too.
    virtual int nRecherche(const char* psz, bool bCaseSensitive = true, int nStart = 0) const;
    /// In unsigned byte order; the `I` form ignores the case of ASCII letters.
    virtual void TrieCroisssant();
    virtual void TrieCroisssantI();
    virtual void TrieDecroisssant();
    /// Joins the strings. `*pclResult` is untouched when there are none, and when memory is exhausted (false).
    virtual bool bFusion(CTString* pclResult, const char* pszSeparator) const;
    /// Replaces the elements by the fields of the text, as `CTString::bExtraitChaine` delimits them.
    virtual void Decoupe(const CTString& clText, const char* pszSeparator);
    virtual void Decoupe(const char* psz, const char* pszSeparator);
    /// Appends `n` copies.
    virtual void xInitialise(const char* psz, int n);

    /// Appends a string that takes over the other's text, and leaves that one empty.
    void xAjouteRecupere(CTString* pclText);
    [[gnu::format(printf, 2, 3)]] void xAjoutePrintf(const char* pszFormat, ...);
    /// Appends an empty string when formatting fails.
    void xAjouteFormatMessageWin(const char* pszFormat, ...);

private:
    // The base's form would store one pointer `n` times.
    void xInitialise(CTString* const& pclText, int n) override;
};
