#pragma once

#include <cstddef>
#include <cstdint>

#include "values/TypeCodes.h"

// The engine exports both classes, since the descriptions that a program gives it take their properties as values.
class [[gnu::visibility("default")]] CAny;
class [[gnu::visibility("default")]] CAny_Intern;

/// The type object inside a CAny: the type word, the value area, and the operations of the type. This class is that
/// of the empty value; AnyTypes.h has the others, which add no field. The machine calls the same slots.
///
/// A value is seen in three ways. The *value form* is what is passed by value: the bytes of a number, the pointer of a
/// text. The *data* are the bytes that it stands for, and the *useful data* are those without a text's terminator.
/// Operations that return int give a `result::` code. No SetValue touches the type word.
class CAny_Intern {
public:
    /// Read in place of a null text of either width.
    alignas(wchar_t) static constexpr char ChaineVide[4] = {};

    CAny_Intern() = default;
    explicit CAny_Intern(bool /*bGarde*/) {}
    CAny_Intern(const CAny_Intern&) = delete;
    CAny_Intern& operator=(const CAny_Intern&) = delete;

    // Instances live only inside a CAny.
    static void* operator new(std::size_t, void* pPlace) noexcept { return pPlace; }
    static void operator delete(void*) {}

    virtual ~CAny_Intern() = default;
    /// Gives `pDest` this type, value and flags, sharing a dynamic string, a binary or an object. The empty value and
    /// an array only add their flags to whatever `pDest` holds; the machine's objects pass no flags.
    virtual void Duplique(CAny* pDest) const;

    virtual int nGetSize(uint32_t* pdwSize) const;
    virtual int nGetAdr(void** ppValue) const;
    /// For a dynamic string or a binary, `pBuffer` is a constructed CKLDSTR or CKLBIN, which is assigned.
    virtual int nFillBuffer(void* pBuffer) const;
    virtual int nGetDataSize(uint32_t* pdwSize) const;
    virtual int nGetDataAdr(void** ppData) const;
    virtual int nFillDataBuffer(void* pBuffer) const;

    /// `pValue` is the text itself for texts, dates and times, the pointer itself for a decimal, a buffer, an array or
    /// an object, and else the address of the value (of the CKLDSTR, of the CKLBIN).
    virtual void SetValue(const void* pValue);
    /// Assigns from data. The size counts characters for a wide text and elements for an array. Numbers, dates, times
    /// and decimals (18 bytes) ignore it: whoever holds stored or received bytes checks their length first.
    virtual void SetValue(const void* pData, uint32_t dwSize);

    virtual int nGetPCXSTR(const char** ppszText) const;
    virtual int nGetSTRLEN(uint32_t* pdwLength) const;
    virtual bool bIsPositive() const;
    virtual int nGetUtilDataSize(uint32_t* pdwSize) const;
    /// A date or a time writes a terminator after its useful data.
    virtual int nFillUtilDataBuffer(void* pBuffer) const;
    /// Integers wrap, and answer result::Overflow.
    virtual int nIncremente();
    virtual int nDecremente();

    /// Only a type of 8-bit characters converts wide text. Every other case is SetValue: without the length, but for a
    /// boolean, a binary, a buffer and an array.
    virtual void SetValueFromANSI(const void* pText);
    virtual void SetValueFromANSI(const void* pText, uint32_t dwLength);
    /// A type of 8-bit characters takes "?" for each character that the code page (1252 by default) lacks.
    virtual void SetValueFromUNICODE(const void* pText);
    virtual void SetValueFromUNICODE(const void* pText, uint32_t dwLength);
    virtual void SetValueFromANSI_CP(int nCodePage, const void* pText);
    virtual void SetValueFromANSI_CP(int nCodePage, const void* pText, uint32_t dwLength);
    virtual void SetValueFromUNICODE_CP(int nCodePage, const void* pText);
    virtual void SetValueFromUNICODE_CP(int nCodePage, const void* pText, uint32_t dwLength);
    /// With bit 0 of `dwOption`, a text gets room for `dwSize` characters, zeros after those of `pData`.
    virtual void SetValueOption(const void* pData, uint32_t dwSize, uint32_t dwOption);

protected:
    uint16_t _wCode() const { return m_wType & type::CodeMask; }
    /// Gives `pDest` this type code and these of its flags, and assigns it by `SetValue(pValue)`.
    void _DuplicateFrom(CAny* pDest, const void* pValue, uint16_t wFlags = type::Flags) const;

    uint16_t m_wType = type::Empty;
    stValueArea m_stArea;

    friend class CAny;
};
