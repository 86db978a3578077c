#pragma once

#include <new>
#include <string_view>

#include "values/AnyIntern.h"

class CKLBINBase;
class CKLDSTRBase;
class CTString;
class IDecimal;
struct STManipAUB;

/// A value of the application language, of any type. Numbers, dates and times are held without any allocation. The
/// machine makes and reads values of this same class. One thread uses a value at a time.
///
/// Operations that return int give a `result::` code: 0 to 99 is a success.
class CAny {
public:
    CAny() { new (m_abyIntern) CAny_Intern; }
    /// A copy has the whole type word, and shares a dynamic string, a binary or an object.
    CAny(const CAny& clOther) : CAny() { *this = clOther; }
    CAny(CAny&& clOther) noexcept : CAny() { *this = static_cast<CAny&&>(clOther); }
    CAny& operator=(const CAny& clOther);
    CAny& operator=(CAny&& clOther) noexcept;
    ~CAny() {
        if (s_bOwnsContents(wGetType())) clIntern().~CAny_Intern();
    }

    // The type word.

    /// The type code, without flags.
    uint16_t wGetType() const { return wGetTypeWord() & type::CodeMask; }
    uint16_t wGetTypeWord() const { return clIntern().m_wType; }
    uint16_t wGetFlags() const { return wGetTypeWord() & type::Flags; }
    bool bIsEmpty() const { return wGetType() == type::Empty; }
    bool bIsNull() const { return wGetTypeWord() & type::NullFlag; }
    /// Replaces both flags by those of the type word `wFlags`.
    void SetFlags(uint16_t wFlags) { clIntern().m_wType = (wGetTypeWord() & ~type::Flags) | (wFlags & type::Flags); }
    void ClearFlags() { SetFlags(0); }
    /// Changes the null flag only: the type and the contents stay.
    void SetNull(bool bNull = true) { SetFlags((wGetFlags() & ~type::NullFlag) | (bNull ? type::NullFlag : 0)); }

    /// Does nothing when the value has exactly this type word. Otherwise releases the contents and takes the type's
    /// initial value or, with `bGarde`, leaves the value area for the caller to fill. A code that has no class gives
    /// the empty value, without flags. A decimal needs the machine's factory: without one the value becomes empty.
    void __SetType(uint16_t wType, bool bGarde = false) {
        if (wGetTypeWord() != wType) __ChangeType(wType, bGarde);
    }
    void Vide() { __SetType(type::Empty); }

    // Assignment: the type, the value as CAny_Intern::SetValue takes it, and no flags. What is given must not lie in
    // this value's own contents unless the type word stays the same.

    void Set(uint16_t wType, const void* pValue) {
        __SetType(wType);
        SetValue(pValue);
        ClearFlags();
    }
    void Set(uint16_t wType, const void* pData, uint32_t dwSize) {
        __SetType(wType);
        SetValue(pData, dwSize);
        ClearFlags();
    }
    void SetBool(bool bValue) { __SetNumber<int32_t>(type::Bool, bValue); }
    void SetI4(int32_t nValue) { __SetNumber(type::I4, nValue); }
    void SetUI4(uint32_t dwValue) { __SetNumber(type::UI4, dwValue); }
    void SetI8(int64_t llValue) { __SetNumber(type::I8, llValue); }
    void SetUI8(uint64_t ullValue) { __SetNumber(type::UI8, ullValue); }
    void SetR8(double dValue) { __SetNumber(type::R8, dValue); }
    void SetText(const char* pszText) { Set(type::Text, pszText); }
    void SetBinary(const void* pBytes, uint32_t dwSize) { Set(type::Binary, pBytes, dwSize); }

    /// Takes the source's type code, null flag and contents, with bytes of its own for a text, a dynamic string, a
    /// binary or an array.
    int nCopy(const CAny* pSource);
    /// Takes over a value area and what it points to.
    void __TransfertValeurInterne(uint16_t wType, const void* pValeur);

    // Reading.

    const stValueArea& stGetArea() const { return clIntern().m_stArea; }
    stValueArea& stGetArea() { return clIntern().m_stArea; }
    /// The value form, as the C++ type that the caller knows it to have: `int64_t`, `CMoney`, `IDecimal*`.
    template <class T>
    T Get() const {
        return stGetArea().Load<T>();
    }
    /// The string of a type::AnsiString or type::UnicodeString value, and the binary of a type::Binary value.
    CKLDSTRBase& clGetDSTR();
    const CKLDSTRBase& clGetDSTR() const { return const_cast<CAny*>(this)->clGetDSTR(); }
    CKLBINBase& clGetBIN();
    const CKLBINBase& clGetBIN() const { return const_cast<CAny*>(this)->clGetBIN(); }
    /// The useful data in place; nothing for the empty value, a decimal or an array. Its data is never null.
    std::string_view svGetUtilData() const;

    // These three answer result::NotAvailable for any other type, and for a value that has a flag.

    /// A boolean, or an integer of the types UI1, UI2, I1, I2, I4 and UIX. Gives 0 on failure.
    int nGetINT(int* pnValue) const;
    int nGetREAL(double* pdValue) const;
    /// The block of a dynamic string or a binary, without a reference.
    int nGetManipAUB(STManipAUB* pstManip) const;

    // Conversion, by the machine's rules; result::NotAvailable while no machine is bound.

    /// Converts in place and keeps the flags. A failure leaves the value as it was. A buffer owns nothing, so a cast
    /// of anything else to type::Buffer gives a type::Binary.
    int nCastTo(uint16_t wType) { return wGetType() == wType ? result::Ok : __nConvert(wType); }
    /// Converts a text into the value area `pResult`, whose contents the caller then owns.
    static int s_nCastTo(void* pResult, const char* pszText, uint16_t wType);
    /// Reads a binary of exactly 8 bytes as a date-time or a duration; else result::IncompatibleTypes.
    int nCastFrom_BIN_DATEHEURE_To_DATEHEURE() { return __nRetypeBinary(type::DateTime); }
    int nCastFrom_BIN_DUREE_To_DUREE() { return __nRetypeBinary(type::Duration); }
    /// Builds a value from "value,typeName" or, failing that, from what the text looks like. Returns its type code.
    static uint16_t s_wConstruitValeurCAny(const char* pszText, CAny* pValue);

    // The operations of the type, which CAny_Intern describes.

    CAny_Intern& clIntern() { return *std::launder(reinterpret_cast<CAny_Intern*>(m_abyIntern)); }
    const CAny_Intern& clIntern() const { return *std::launder(reinterpret_cast<const CAny_Intern*>(m_abyIntern)); }

    void Duplique(CAny* pDest) const { clIntern().Duplique(pDest); }
    int nGetSize(uint32_t* pdwSize) const { return clIntern().nGetSize(pdwSize); }
    int nGetAdr(void** ppValue) const { return clIntern().nGetAdr(ppValue); }
    int nFillBuffer(void* pBuffer) const { return clIntern().nFillBuffer(pBuffer); }
    int nGetDataSize(uint32_t* pdwSize) const { return clIntern().nGetDataSize(pdwSize); }
    int nGetDataAdr(void** ppData) const { return clIntern().nGetDataAdr(ppData); }
    int nFillDataBuffer(void* pBuffer) const { return clIntern().nFillDataBuffer(pBuffer); }
    void SetValue(const void* pValue) { clIntern().SetValue(pValue); }
    void SetValue(const void* pData, uint32_t dwSize) { clIntern().SetValue(pData, dwSize); }
    int nGetPCXSTR(const char** ppszText) const { return clIntern().nGetPCXSTR(ppszText); }
    int nGetSTRLEN(uint32_t* pdwLength) const { return clIntern().nGetSTRLEN(pdwLength); }
    bool bIsPositive() const { return clIntern().bIsPositive(); }
    int nGetUtilDataSize(uint32_t* pdwSize) const { return clIntern().nGetUtilDataSize(pdwSize); }
    int nFillUtilDataBuffer(void* pBuffer) const { return clIntern().nFillUtilDataBuffer(pBuffer); }
    int nIncremente() { return clIntern().nIncremente(); }
    int nDecremente() { return clIntern().nDecremente(); }
    void SetValueFromANSI(const void* pText) { clIntern().SetValueFromANSI(pText); }
    void SetValueFromANSI(const void* pText, uint32_t dwLength) { clIntern().SetValueFromANSI(pText, dwLength); }
    void SetValueFromUNICODE(const void* pText) { clIntern().SetValueFromUNICODE(pText); }
    void SetValueFromUNICODE(const void* pText, uint32_t dwLength) { clIntern().SetValueFromUNICODE(pText, dwLength); }
    void SetValueFromANSI_CP(int nCodePage, const void* pText) { clIntern().SetValueFromANSI_CP(nCodePage, pText); }
    void SetValueFromANSI_CP(int nCodePage, const void* pText, uint32_t dwLength) {
        clIntern().SetValueFromANSI_CP(nCodePage, pText, dwLength);
    }
    void SetValueFromUNICODE_CP(int nCodePage, const void* pText) {
        clIntern().SetValueFromUNICODE_CP(nCodePage, pText);
    }
    void SetValueFromUNICODE_CP(int nCodePage, const void* pText, uint32_t dwLength) {
        clIntern().SetValueFromUNICODE_CP(nCodePage, pText, dwLength);
    }
    void SetValueOption(const void* pData, uint32_t dwSize, uint32_t dwOption) {
        clIntern().SetValueOption(pData, dwSize, dwOption);
    }

    /// Whether a value of that type code holds a pointer to something that it must release.
    static constexpr bool s_bOwnsContents(uint16_t wCode) {
        using namespace type;
        constexpr uint32_t dwOwning =
            1u << Decimal | 1u << UnicodeString | 1u << Text | 1u << AnsiString | 1u << Binary;
        return wCode >= MemoImage || (dwOwning >> wCode & 1);
    }

private:
    template <class T>
    void __SetNumber(uint16_t wType, T value) {
        __SetType(wType);
        stGetArea().Store(value);
    }
    void __ChangeType(uint16_t wType, bool bGarde);
    int __nCopyContents(const CAny& clSource);
    int __nCopyElements(stCountedPointer stElements);
    int __nConvert(uint16_t wType);
    int __nRetypeBinary(uint16_t wType);

    [[maybe_unused]] uint32_t m_dwReserved = 0;  // The machine's.
    alignas(CAny_Intern) unsigned char m_abyIntern[sizeof(CAny_Intern)];
};

/// Replaces `*pResult` by the text of a value for traces: the prefix, the type code when `bType`, then the value.
int nGetString(CTString* pResult, const CAny& clValue, const char* pszPrefix = nullptr, bool bType = false);
int nGetString(CTString* pResult, const CAny* pValue, const char* pszPrefix = nullptr, bool bType = false);
