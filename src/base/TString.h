#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/MessageFormat.h"

/// The owned 8-bit text. Positions and lengths count bytes from 0, and the text ends at its first zero byte.
///
/// A null text argument is the empty text, an argument may point into the string itself, and a position
/// outside the text finds and changes nothing. An operation that grows the text throws `CXExceptionMemory`
/// when memory is exhausted. One thread at a time.
class CTString {
public:
    CTString() = default;
    CTString(std::nullptr_t) {}
    CTString(const CTString& clOther) { Set(clOther.svGet()); }
    CTString(CTString&& clOther) noexcept { Swap(clOther); }
    CTString(const char* psz) { Set(psz); }
    /// At most the first `nLength` bytes; the whole text for -1.
    CTString(const char* psz, int32_t nLength) { Set(psz, static_cast<uint32_t>(nLength)); }
    explicit CTString(std::string_view svText) { Set(svText); }
    explicit CTString(const wchar_t* psz) { SetUNICODE(psz); }
    ~CTString() { Vide(); }

    CTString& operator=(const CTString& clOther);
    CTString& operator=(CTString&& clOther) noexcept;
    CTString& operator=(std::nullptr_t);
    CTString& operator=(const char* psz);
    CTString& operator=(char c);
    CTString& operator=(const wchar_t* psz);

    // ---- State

    bool bEstVide() const { return m_nLength == 0; }
    /// Empties the string and frees its memory.
    void Vide() noexcept;
    /// Never null; valid until the next change.
    const char* pszGet() const { return m_pszText ? m_pszText : ""; }
    std::string_view svGet() const { return {pszGet(), m_nLength}; }
    int32_t nTaille() const { return static_cast<int32_t>(m_nLength); }
    /// These two do not check the position, and so reach the bytes behind an embedded zero.
    char cGetChar(int32_t nPos) const { return m_pszText ? m_pszText[nPos] : '\0'; }
    void SetChar(int32_t nPos, char c);
    void Swap(CTString& clOther) noexcept {
        std::swap(m_pszText, clOther.m_pszText);
        std::swap(m_nLength, clOther.m_nLength);
        std::swap(m_nCapacity, clOther.m_nCapacity);
    }

    // ---- Setting

    void Set(const char* psz);
    void Set(std::string_view svText);
    void Set(const char* pszA, const char* pszB, const char* pszC);
    void Set(const char* psz, uint32_t dwMaxLength);
    void Set(char c);
    /// Keeps exactly `nSize` bytes, zeros included, and a terminator.
    void SetFromBinary(const char* pBytes, size_t nSize);
    /// Adopts a terminated text of the C heap, or null.
    void SetBuffer(char* psz);
    /// Hands the text over to the caller, who frees it with `STR_Delete`; null when there is no memory behind it.
    char* pszDetach() noexcept;
    /// A character that the code page lacks becomes "?".
    void SetWide(const wchar_t* psz, uint32_t nCodePage);
    /// To code page 1252.
    void SetUNICODE(const wchar_t* psz);
    void SetANSI(const char* psz, uint32_t /*nCodePage*/) { Set(psz); }

    // ---- Setting from the part of a text before (Debut) or after (Fin) its first or last `c`. They return the
    // position after that `c`. Without one, the plain forms take the whole text and return null, and the
    // `Existant` forms empty the string and return the text.

    const char* pszSetDebutPremier(const char* psz, char c);
    const char* pszSetDebutPremierExistant(const char* psz, char c);
    const char* pszSetDebutDernier(const char* psz, char c);
    const char* pszSetDebutDernierExistant(const char* psz, char c);
    const char* pszSetFinPremier(const char* psz, char c);
    const char* pszSetFinPremierExistant(const char* psz, char c);
    const char* pszSetFinDernier(const char* psz, char c);
    const char* pszSetFinDernierExistant(const char* psz, char c);

    // ---- Appending (in amortised constant time a byte) and inserting at the start

    void Add(const char* psz);
    void Add(const CTString& clOther) { Add(clOther.pszGet(), clOther.nTaille()); }
    /// Exactly `nCount` bytes, less a counted terminator.
    void Add(const char* pBytes, int32_t nCount);
    void Add(char c);
    [[gnu::format(printf, 2, 3)]] void AddPrintf(const char* pszFormat, ...);
    void Insert(const char* psz);
    void Insert(char c);
    CTString operator+(const char* psz) const;
    CTString operator+(const CTString& clOther) const { return *this + clOther.pszGet(); }
    template <class T>
    CTString& operator+=(const T& text) {
        Add(text);
        return *this;
    }

    // ---- Extracting

    CTString clMilieu(int32_t nPos) const;
    CTString clMilieu(int32_t nPos, int32_t nCount) const;
    CTString clDroite(int32_t nCount) const;
    CTString clGauche(int32_t nCount) const { return clMilieu(0, nCount); }
    /// The leading run made only of bytes of the set.
    CTString clContientUniquement(const char* pszSet) const;
    /// The leading run that holds no byte of the set.
    CTString clExclu(const char* pszSet) const;

    // ---- Searching: -1 when absent

    int32_t nPos(char c, int32_t nStart = 0) const;
    int32_t nPos(const char* pszPattern, int32_t nStart = 0) const;
    int32_t nRPos(char c) const;
    int32_t nRPos(const char* pszPattern) const;
    /// Ignores the case of ASCII letters only.
    int32_t nUpPos(const char* pszPattern, int32_t nStart = 0) const;
    int32_t nPosParmi(const char* pszSet) const;
    /// Counts occurrences that do not overlap.
    int32_t nNbOcc(const char* pszPattern) const;

    // ---- Comparing. The `I` forms ignore case and accents.

    bool operator==(const CTString& clOther) const { return svGet() == clOther.svGet(); }
    bool operator==(const char* psz) const { return bEstEgal(psz); }
    /// Unsigned byte order, for ordered containers.
    bool operator<(const CTString& clOther) const { return svGet() < clOther.svGet(); }
    bool bEstEgal(const char* psz) const;
    bool bEstEgalI(const char* psz) const;
    bool bEstEgalI(const CTString& clOther) const { return bEstEgalI(clOther.pszGet()); }
    bool bCommencePar(const char* psz) const;
    bool bCommenceParI(const char* psz) const;
    bool bTermineParI(const char* psz) const;

    // ---- Editing

    /// Removes `nCount` bytes at `nPos`, fewer at the end.
    void Coupe(int32_t nPos, int32_t nCount);
    void Tronque(int32_t nLength);
    void TronqueDebut(int32_t nCount) { Coupe(0, nCount); }
    /// Pads or cuts to `nLength` bytes.
    void Complete(int32_t nLength, char cPad);
    void Renverse();
    /// Replace every occurrence from `nStart` on; `RemplaceI` ignores case, accented letters included.
    void Remplace(const char* pszOld, const char* pszNew, int32_t nStart = 0);
    void RemplaceI(const char* pszOld, const char* pszNew, int32_t nStart = 0);
    void Remplace(char cOld, char cNew, int32_t nStart = 0);
    /// Replaces the `nCount` bytes at `nPos`.
    void Remplace(int32_t nPos, int32_t nCount, const char* pszNew);
    /// Turns non-breaking spaces into spaces.
    void Insecable();

    // ---- Fields, numbered from 0; the one after the last separator may be empty. An empty string has no
    // field, and an empty separator leaves the text whole. They return false, and leave their outputs alone,
    // when the field does not exist. Each call scans from the start: `CTStringArray::Decoupe` splits at once.

    bool bExtraitChainePos(int32_t nField, const char* pszSeparator, const char** ppStart, int32_t* pnLength) const;
    bool bExtraitChainePos(uint32_t dwField, char cSeparator, const char** ppStart, int32_t* pnLength) const;
    bool bExtraitChaine(int32_t nField, const char* pszSeparator, CTString* pclOut) const;
    bool bExtraitChaine(uint32_t dwField, char cSeparator, CTString* pclOut) const;
    bool bExtraitPosTailleChaine(int32_t nField, const char* pszSeparator, int* pnPos, int32_t* pnLength) const;
    bool bExtraitEtRemplaceChaine(int32_t nField, const char* pszSeparator, const char* pszNew);
    /// Tokens are the non-empty runs between bytes of the set.
    bool bExtraitChaineTok(int32_t nToken, const char* pszDelimiters, CTString* pclOut) const;

    // ---- Case, accents, blanks

    void Majuscule();
    void Minuscule();
    void SansAccent();
    /// Maps the text under a `strmode`, to upper case.
    void MapStringEx(uint32_t dwMode);
    /// Removes trailing spaces.
    void SansEspace();
    /// Removes white space at both ends.
    void Trim();
    void Trim(char c);
    void LTrim(char c);

    // ---- Conversion and formatting, whatever the locale

    /// Reads digits of the base up to the first other byte: no sign, blank or prefix. Wraps at 64 bits.
    int64_t nVal(int nBase = 10, int nStart = 0, int nCount = -1) const;
    /// Converts from code page 1252. `*pnCount` is the room in, and the count written or needed out, terminator
    /// included. False without enough room.
    bool bGetWide(wchar_t* pszOut, int* pnCount) const;
    /// Becomes an unused, unpredictable name in the system's temporary directory. No file is created.
    void FichierTemporaire(const char* pszPrefix);
    [[gnu::format(printf, 2, 3)]] void printf(const char* pszFormat, ...);
    /// Leaves `args` as it was. A format that the C library refuses gives the empty string.
    [[gnu::format(printf, 2, 0)]] void FormatV(const char* pszFormat, va_list args);
    /// Formats the printf way, positional conversions included. A failure leaves the text unchanged.
    void FormatMessageA(const char* pszFormat, ...);
    /// Formats with the numbered inserts %1 to %99. A failure leaves the text unchanged.
    void FormatMessageWin(const char* pszFormat, ...);
    void FormatMessageWinV(const char* pszFormat, va_list args);

private:
    /// Makes room for `nLength` bytes and a terminator, keeping the text.
    void _SetBufferSize(size_t nLength);
    void __SetLength(size_t nLength);
    void __MeasureAgain();
    bool __bHolds(const char* p) const;
    bool __bIsPosition(int32_t nPos) const { return nPos >= 0 && nPos <= nTaille(); }

    char* m_pszText = nullptr;  ///< On the C heap, terminated; or null.
    uint32_t m_nLength = 0;     ///< Offset of the first zero byte.
    uint32_t m_nCapacity = 0;   ///< Bytes that fit before the terminator.
};

/// A string formatted as it is built, like `CTString::printf`.
class CTStringFormat : public CTString {
public:
    [[gnu::format(printf, 2, 3)]] explicit CTStringFormat(const char* pszFormat, ...);
};

/// A string formatted from a message text; empty when formatting fails.
class CTStringFormatMessage : public CTString {
public:
    template <MessageArgument... Args>
    explicit CTStringFormatMessage(const char* pszFormat, const Args&... args) {
        __Format(pszFormat, MakeMessageArgs(args...));
    }

private:
    void __Format(const char* pszFormat, MessageArgs args);
};
