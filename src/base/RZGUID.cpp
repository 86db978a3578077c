/*
 * Converts identifiers to and from plain hexadecimal text without braces or hyphens, and leaves
 * creation and comparison to the UUID functions. Reading goes field by field in the order of
 * writing, and a failure at any field resets the whole object.
 */
#include "base/RZGUID.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/TString.h"
#include "base/WinUuid.h"

namespace {

// Succeeds only if all digits of the field are consumed: "12G4" for a 16-bit field stops after
// two. The caller guarantees that the characters exist.
template <class T>
bool bReadHexField(const char*& pszText, T& field) {
    const char* pcEnd = pszText + 2 * sizeof(T);
    pszText = std::from_chars(pszText, pcEnd, field, 16).ptr;
    return pszText == pcEnd;
}

}  // namespace

void CRZGUID::GUIDVersChaine(CTString* pclText) const {
    char szText[TextLength + 1];
    GUIDVersChaine(szText);
    pclText->Set(szText);
}

void CRZGUID::GUIDVersChaine(char* pszText) const {
    std::snprintf(pszText, TextLength + 1, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", Data1, Data2, Data3,
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
}

void CRZGUID::ChaineVersGUID(const char* pszText) {
    bool bRead = pszText && strnlen(pszText, TextLength) == TextLength && bReadHexField(pszText, Data1) &&
                 bReadHexField(pszText, Data2) && bReadHexField(pszText, Data3);
    for (uint8_t& byField : Data4) bRead = bRead && bReadHexField(pszText, byField);
    // Earlier fields may already be filled when a later one fails, so everything is reset.
    if (!bRead) *this = CRZGUID();
}

bool CRZGUID::bGenere() {
    const int nResult = UuidCreate(this);
    // An identifier that is unique only on this machine is accepted too.
    return nResult == 0 || nResult == RPC_S_UUID_LOCAL_ONLY;
}

bool CRZGUID::operator==(const CRZGUID& clOther) const {
    return IsEqualGUID(*this, clOther);
}
