#pragma once

#include <cstddef>

#include "base/WinTypes.h"

class CTString;

/// A 16-byte identifier. Its text is 32 upper-case hexadecimal digits: the three words, then the eight bytes.
class CRZGUID : public GUID {
public:
    static constexpr std::size_t TextLength = 32;

    CRZGUID() : GUID{} {}
    CRZGUID(const GUID& stId) : GUID(stId) {}

    void GUIDVersChaine(CTString* pclText) const;
    /// Writes `TextLength` characters and a terminator.
    void GUIDVersChaine(char* pszText) const;
    /// Either letter case. A text that does not begin with 32 hexadecimal digits gives the zero identifier.
    void ChaineVersGUID(const char* pszText);
    /// Takes a new time-based identifier.
    bool bGenere();

    bool operator==(const CRZGUID& clOther) const;
};
