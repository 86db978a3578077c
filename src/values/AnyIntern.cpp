/*
 * Gives the answers of the empty value, which are also the defaults for the other types. Requests
 * for a size, an address or a text fail and leave the output untouched, and assignments do
 * nothing. The text setters fall back in steps, dropping the code page, then the length, and end
 * in SetValue. Since each step is a virtual call, a type that overrides a short form is also
 * reached through the longer forms that it leaves alone.
 */
#include "values/AnyIntern.h"

#include "values/Any.h"

// SetFlags masks out the type code, so passing the whole word adds flags alone and keeps those
// that pDest had.
void CAny_Intern::Duplique(CAny* pDest) const {
    pDest->SetFlags(pDest->wGetFlags() | m_wType);
}

void CAny_Intern::_DuplicateFrom(CAny* pDest, const void* pValue, uint16_t wFlags) const {
    // Setting the type could release the contents that pValue points to, so a value duplicated
    // onto itself is left alone.
    if (&pDest->clIntern() == this) return;
    pDest->__SetType(_wCode());
    pDest->SetValue(pValue);
    pDest->SetFlags(m_wType & wFlags);
}

int CAny_Intern::nGetSize(uint32_t*) const {
    return result::EmptyValue;
}

int CAny_Intern::nGetAdr(void**) const {
    return result::EmptyValue;
}

int CAny_Intern::nFillBuffer(void*) const {
    return result::EmptyValue;
}

int CAny_Intern::nGetDataSize(uint32_t*) const {
    return result::EmptyValue;
}

int CAny_Intern::nGetDataAdr(void**) const {
    return result::EmptyValue;
}

int CAny_Intern::nFillDataBuffer(void*) const {
    return result::EmptyValue;
}

void CAny_Intern::SetValue(const void*) {}

void CAny_Intern::SetValue(const void* pData, uint32_t) {
    SetValue(pData);
}

int CAny_Intern::nGetPCXSTR(const char**) const {
    return result::NotAvailable;
}

int CAny_Intern::nGetSTRLEN(uint32_t*) const {
    return result::NotAvailable;
}

bool CAny_Intern::bIsPositive() const {
    return true;
}

int CAny_Intern::nGetUtilDataSize(uint32_t* pdwSize) const {
    return nGetDataSize(pdwSize);
}

int CAny_Intern::nFillUtilDataBuffer(void* pBuffer) const {
    return nFillDataBuffer(pBuffer);
}

int CAny_Intern::nIncremente() {
    return result::NotAvailable;
}

int CAny_Intern::nDecremente() {
    return result::NotAvailable;
}

void CAny_Intern::SetValueFromANSI(const void* pText) {
    SetValue(pText);
}

void CAny_Intern::SetValueFromANSI(const void* pText, uint32_t) {
    SetValueFromANSI(pText);
}

void CAny_Intern::SetValueFromUNICODE(const void* pText) {
    SetValue(pText);
}

void CAny_Intern::SetValueFromUNICODE(const void* pText, uint32_t) {
    SetValueFromUNICODE(pText);
}

void CAny_Intern::SetValueFromANSI_CP(int, const void* pText) {
    SetValueFromANSI(pText);
}

void CAny_Intern::SetValueFromANSI_CP(int, const void* pText, uint32_t dwLength) {
    SetValueFromANSI(pText, dwLength);
}

void CAny_Intern::SetValueFromUNICODE_CP(int, const void* pText) {
    SetValueFromUNICODE(pText);
}

void CAny_Intern::SetValueFromUNICODE_CP(int, const void* pText, uint32_t dwLength) {
    SetValueFromUNICODE(pText, dwLength);
}

void CAny_Intern::SetValueOption(const void* pData, uint32_t dwSize, uint32_t) {
    SetValue(pData, dwSize);
}
