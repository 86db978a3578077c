// The class of each type code. Only CAny constructs them; everybody else reaches them through CAny_Intern's slots.
#pragma once

#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "values/AnyIntern.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"

class CRZUnknown;
class IDecimal;

/// All that the engine knows of the machine's objects.
class IKLObjetReference {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through this interface; Release is
    // the way to let go of one.
    ~IKLObjetReference() = default;
};

/// A type whose value form is the first `dwWidth` bytes of the area. So are its data, unless a derived class differs.
template <uint32_t dwWidth>
class CAnyFixed : public CAny_Intern {
public:
    using CAny_Intern::CAny_Intern;
    using CAny_Intern::SetValue;

    void Duplique(CAny* pDest) const override { _DuplicateFrom(pDest, &m_stArea); }
    int nGetSize(uint32_t* pdwSize) const override { return _nGive(pdwSize, dwWidth); }
    // The address points into the value itself, so it shows later changes and dies with the value.
    int nGetAdr(void** ppValue) const override { return _nGive(ppValue, &m_stArea); }
    int nFillBuffer(void* pBuffer) const override { return _nFill(pBuffer, &m_stArea, dwWidth); }
    int nGetDataSize(uint32_t* pdwSize) const override { return _nGive(pdwSize, dwWidth); }
    int nGetDataAdr(void** ppData) const override { return _nGive(ppData, &m_stArea); }
    int nFillDataBuffer(void* pBuffer) const override { return _nFill(pBuffer, &m_stArea, dwWidth); }
    // Exactly dwWidth bytes are read, so pValue must not be null. memmove allows for a source
    // inside the area, whose address nGetAdr hands out.
    void SetValue(const void* pValue) override { std::memmove(m_stArea.abyBytes, pValue, dwWidth); }

protected:
    // The _nGive overloads store an answer and return Ok, which keeps the getters to one
    // expression. The out pointer is written without a check, and sizes are narrowed to 32 bits.
    static int _nGive(uint32_t* pdwOut, size_t nSize) {
        *pdwOut = static_cast<uint32_t>(nSize);
        return result::Ok;
    }
    // The const is cast away, so the caller gets a writable address into the value's own content.
    static int _nGive(void** ppOut, const void* pAddress) {
        *ppOut = const_cast<void*>(pAddress);
        return result::Ok;
    }
    static int _nGive(const char** ppszOut, const void* pText) {
        *ppszOut = static_cast<const char*>(pText);
        return result::Ok;
    }
    // Skipping size 0 lets an empty value pass a null source, which memcpy does not allow even for
    // zero bytes.
    static int _nFill(void* pBuffer, const void* pBytes, size_t nSize) {
        if (nSize > 0) std::memcpy(pBuffer, pBytes, nSize);
        return result::Ok;
    }
};

/// A type that takes a counted text of either width as plain data.
template <class TBase>
class CAnyTextAsData : public TBase {
public:
    using TBase::SetValueFromANSI;
    using TBase::SetValueFromUNICODE;
    using TBase::TBase;

    // The count goes on unchanged, with no conversion and no scaling by character width, so it
    // means whatever the counted SetValue of TBase takes it to mean.
    void SetValueFromANSI(const void* pText, uint32_t dwLength) override { this->SetValue(pText, dwLength); }
    void SetValueFromUNICODE(const void* pText, uint32_t dwLength) override { this->SetValue(pText, dwLength); }
};

/// A type whose value area is one pointer, which is also what SetValue takes.
template <class T>
class CAnyPointer : public CAnyFixed<sizeof(void*)> {
public:
    using CAnyFixed::CAnyFixed;

    // Passes the held pointer and not the address of the area, because the setters of these types
    // take the text or object itself.
    void Duplique(CAny* pDest) const override { _DuplicateFrom(pDest, _pHeld()); }

protected:
    T* _pHeld() const { return m_stArea.Load<T*>(); }
    /// Returns the pointer held before.
    T* _pExchange(const void* pNew) {
        // Neither the old pointer is released nor the new one counted or copied. The caller has to
        // do both, and in an order that survives old and new being the same.
        T* pOld = _pHeld();
        m_stArea.Store(pNew);
        return pOld;
    }
};

// Numbers

class CAny_KLBOOL final : public CAnyTextAsData<CAnyFixed<4>> {
public:
    using CAnyTextAsData::CAnyTextAsData;
    using CAnyTextAsData::SetValue;
    void SetValue(const void* pData, uint32_t dwSize) override;
};

// A number in native form in the first sizeof(T) bytes of the area. Steps are carried out even
// when they overflow; the result code is what tells the caller.
template <class T>
class CAnyNumber : public CAnyFixed<sizeof(T)> {
public:
    using CAnyFixed<sizeof(T)>::CAnyFixed;

    // Zero counts as positive. A floating NaN does not, since every comparison with it is false.
    bool bIsPositive() const override { return std::is_unsigned_v<T> || this->m_stArea.template Load<T>() >= T{}; }
    int nIncremente() override { return __nAdd(1); }
    int nDecremente() override { return __nAdd(-1); }

private:
    // For integers narrower than 8 bytes the builtin stores the wrapped sum and reports that it
    // wrapped: a uint8_t of 255 plus 1 becomes 0 with Overflow, and 0 minus 1 becomes 255 with
    // Overflow. For uint64_t the test is on the result, so a step up from INT64_MAX reports
    // Overflow although the sum is stored exactly.
    int __nAdd(int nStep) {
        T value = this->m_stArea.template Load<T>();
        bool bOverflow = false;
        if constexpr (std::is_integral_v<T>)
            bOverflow = __builtin_add_overflow(value, nStep, &value);
        else
            value += static_cast<T>(nStep);
        // The 8-byte types are judged as if they were all signed and could not overflow.
        if constexpr (sizeof(T) == 8) bOverflow = std::is_unsigned_v<T> && value > static_cast<T>(INT64_MAX);
        // A step of 1 is too small to push a finite float to infinity, so this reports a value
        // that was infinite or NaN already.
        if constexpr (std::is_same_v<T, float>) bOverflow = !__builtin_isfinite(value);
        // Stored on overflow too, so a caller that wants the old value back must have kept it.
        this->m_stArea.Store(value);
        return bOverflow ? result::Overflow : result::Ok;
    }
};

using CAny_KLUI1 = CAnyNumber<uint8_t>;
using CAny_KLUI2 = CAnyNumber<uint16_t>;
using CAny_KLUI4 = CAnyNumber<uint32_t>;
using CAny_KLUI8 = CAnyNumber<uint64_t>;
using CAny_KLI1 = CAnyNumber<int8_t>;
using CAny_KLI2 = CAnyNumber<int16_t>;
using CAny_KLI4 = CAnyNumber<int32_t>;
using CAny_KLI8 = CAnyNumber<int64_t>;
using CAny_KLR4 = CAnyNumber<float>;
using CAny_KLR8 = CAnyNumber<double>;

/// Never negative, though its steps overflow where a signed integer's do.
class CAny_KLUIX final : public CAnyNumber<int32_t> {
public:
    using CAnyNumber::CAnyNumber;
    // The inherited test would take a set top bit for a minus sign.
    bool bIsPositive() const override { return true; }
};

// The width comes from klTabSizeType, while the sign test reads the last byte of a CMoney, so the
// two sizes have to agree.
class CAny_KLCY final : public CAnyFixed<klTabSizeType[type::Currency]> {
public:
    using CAnyFixed::CAnyFixed;
    bool bIsPositive() const override;
    int nIncremente() override;
    int nDecremente() override;
};

/// Its data are the 18-byte form of the decimal, which has no address.
class CAny_KLDECIMAL final : public CAnyPointer<IDecimal> {
public:
    // Written out instead of inherited because both setters write into an existing decimal. With
    // bGarde set none is created, and the area stays as the base constructor leaves it.
    explicit CAny_KLDECIMAL(bool bGarde);
    ~CAny_KLDECIMAL() override { _DeleteDecimal(); }

    int nGetDataSize(uint32_t* pdwSize) const override;
    // The 18 bytes are produced on request by nFillDataBuffer, so there is no place in memory to
    // point at.
    int nGetDataAdr(void**) const override { return result::NotAvailable; }
    int nFillDataBuffer(void* pBuffer) const override;
    void SetValue(const void* piDecimal) override;
    void SetValue(const void* pData, uint32_t dwSize) override;
    bool bIsPositive() const override;

private:
    void _CreateDecimal(const IDecimal* piModel = nullptr);
    void _DeleteDecimal();
};

// Dates and times

using CAny_KLDATETIME = CAnyFixed<8>;
using CAny_KLDUREE = CAnyFixed<8>;

/// A text of at most `dwDigits` characters in the area, with zeros after it.
template <uint32_t dwDigits>
class CAnyDigits : public CAnyFixed<dwDigits> {
public:
    using CAnyFixed<dwDigits>::CAnyFixed;
    using CAnyFixed<dwDigits>::SetValue;
    using CAnyFixed<dwDigits>::SetValueFromUNICODE;

    // One more than the digits, for the terminator: 9 bytes for a date and 10 for a time, however
    // short the text is.
    int nGetDataSize(uint32_t* pdwSize) const override { return this->_nGive(pdwSize, dwDigits + 1); }
    // Reads one byte past the digits, so the area must be wider than dwDigits and keep a zero
    // there.
    int nFillDataBuffer(void* pBuffer) const override { return this->_nFill(pBuffer, &this->m_stArea, dwDigits + 1); }
    void SetValue(const void* pszText) override;
    // The text is read in place, and the zero after the digits ends it.
    int nGetPCXSTR(const char** ppszText) const override { return this->_nGive(ppszText, &this->m_stArea); }
    int nFillUtilDataBuffer(void* pBuffer) const override;
    void SetValueFromUNICODE(const void* pwszText) override;
};
// The bodies are in AnyTypes.cpp, so another digit count would need its own explicit instantiation
// there.
extern template class CAnyDigits<8>;
extern template class CAnyDigits<9>;

class CAny_KLDATE final : public CAnyDigits<8> {
public:
    using CAnyDigits::CAnyDigits;
    // The full eight bytes even for a shorter or empty date, whose missing digits are then read as
    // zero bytes.
    int nGetUtilDataSize(uint32_t* pdwSize) const override { return nGetSize(pdwSize); }
};

class CAny_KLTIME final : public CAnyDigits<9> {
public:
    // A new time is nine '0' characters and not an empty text, unless bGarde is set.
    explicit CAny_KLTIME(bool bGarde) : CAnyDigits(bGarde) {
        if (!bGarde) m_stArea.Store("000000000");
    }
    // Unlike a date, a time reports the characters really present: "1230" gives 4.
    int nGetUtilDataSize(uint32_t* pdwSize) const override { return _nGive(pdwSize, __nGetStringLen()); }

private:
    // The bound of 9 stops the count when all the digits are in use, without relying on a
    // terminator.
    size_t __nGetStringLen() const { return strnlen(reinterpret_cast<const char*>(&m_stArea), 9); }
};

// Texts and bytes

class CAny_KLCAR final : public CAnyFixed<1> {
public:
    using CAnyFixed::CAnyFixed;
    using CAnyFixed::SetValueFromUNICODE;

    int nGetPCXSTR(const char** ppszText) const override { return _nGive(ppszText, &m_stArea); }
    // Fixed at 1, so a zero character still counts as one character.
    int nGetSTRLEN(uint32_t* pdwLength) const override { return _nGive(pdwLength, 1); }
    void SetValueFromUNICODE(const void* pwszText) override;
    void SetValueFromUNICODE_CP(int nCodePage, const void* pwszText) override;
    // The length is ignored: one character is taken whatever it says, even 0.
    void SetValueFromUNICODE_CP(int nCodePage, const void* pwszText, uint32_t) override {
        SetValueFromUNICODE_CP(nCodePage, pwszText);
    }
};

/// An owned, terminated text; null when it is empty or could not be allocated.
template <class TChar>
class CAnyText : public CAnyPointer<TChar> {
public:
    using CAnyPointer<TChar>::CAnyPointer;
    // The qualified name calls this class's version directly. The derived part is already gone
    // when this destructor runs, so an override there could not be reached anyway.
    ~CAnyText() override { CAnyText::__DeleteStr(); }

    // Overridden because the base would copy a null pointer out for an empty text; this one gives
    // the address of ChaineVide instead.
    int nFillBuffer(void* pBuffer) const override;
    int nGetDataSize(uint32_t* pdwSize) const override;
    // For an empty text this is the shared ChaineVide, so callers must not write through the
    // address.
    int nGetDataAdr(void** ppData) const override { return this->_nGive(ppData, __pszGetString()); }
    int nFillDataBuffer(void* pBuffer) const override;
    void SetValue(const void* pszText) override;
    void SetValue(const void* pszText, uint32_t dwLength) override;
    // The length is counted afresh on each call and stops at the first zero, so room reserved
    // through SetValueOption does not show.
    int nGetSTRLEN(uint32_t* pdwLength) const override { return this->_nGive(pdwLength, __nGetStringLen()); }
    int nGetUtilDataSize(uint32_t* pdwSize) const override;
    int nFillUtilDataBuffer(void* pBuffer) const override;
    void SetValueOption(const void* pszText, uint32_t dwLength, uint32_t dwOption) override;

    /// These two do not free the text held.
    virtual void __CreateStr(const TChar* pszText);
    virtual void __CreateStr(const TChar* pszText, uint32_t dwLength);
    // Frees the text and leaves null, which the getters read as an empty text.
    virtual void __DeleteStr();

protected:
    const TChar* __pszGetString() const;
    size_t __nGetStringLen() const { return std::char_traits<TChar>::length(__pszGetString()); }
};
extern template class CAnyText<char>;
extern template class CAnyText<wchar_t>;

using CAny_KLWSTR = CAnyText<wchar_t>;

class CAny_KLCSTR final : public CAnyText<char> {
public:
    using CAnyText::CAnyText;

    int nGetPCXSTR(const char** ppszText) const override { return _nGive(ppszText, __pszGetString()); }
    void SetValueFromUNICODE(const void* pwszText) override;
    void SetValueFromUNICODE(const void* pwszText, uint32_t dwLength) override;
    void SetValueFromUNICODE_CP(int nCodePage, const void* pwszText) override;
    void SetValueFromUNICODE_CP(int nCodePage, const void* pwszText, uint32_t dwLength) override;
};

/// A type whose value area is a CKLDSTR or a CKLBIN.
template <class TBlock>
class CAnyBlock : public CAnyFixed<sizeof(void*)> {
public:
    // The block is constructed inside the bytes of the area, with or without bGarde, so _clHeld()
    // refers to a live object from here on. TBlock must therefore fit in the area, and for the
    // value form to be complete it must be no larger than a pointer.
    explicit CAnyBlock(bool bGarde) : CAnyFixed(bGarde) { ::new (m_stArea.abyBytes) TBlock; }
    // The area is plain bytes to the compiler, so no TBlock destructor runs by itself. Release is
    // what gives up the data.
    ~CAnyBlock() override { Release(); }

    int nFillBuffer(void* pBuffer) const override {
        // pBuffer must already contain a constructed TBlock, since Assign works on a live object
        // and not on raw memory.
        static_cast<TBlock*>(pBuffer)->Assign(_clHeld());
        return result::Ok;
    }
    // Takes the address of another block. Raw bytes have to come through the counted form below,
    // which knows their size.
    void SetValue(const void* pclValue) override { _clHeld().Assign(*static_cast<const TBlock*>(pclValue)); }
    /// Bytes that cannot be copied leave the value empty, not stale.
    void SetValue(const void* pData, uint32_t dwSize) override {
        if (_clHeld().nAssign(pData, dwSize) != result::Ok) Release();
        CKLBlock::s_VerifieTypeAUB(_clHeld().pbyGetData(), _wCode());
    }
    // The block's own length, without a terminator; CAny_KLDSTR adds that in its data size.
    int nGetUtilDataSize(uint32_t* pdwSize) const override { return _nGive(pdwSize, _clHeld().dwGetLength()); }
    int nFillUtilDataBuffer(void* pBuffer) const override {
        return _nFill(pBuffer, _clHeld().pbyGetData(), _clHeld().dwGetLength());
    }

    void Release() { _clHeld().Release(); }

protected:
    // The object was made by placement new inside a byte array, and std::launder makes a pointer
    // cast from those bytes valid for reaching it.
    TBlock& _clHeld() { return *std::launder(reinterpret_cast<TBlock*>(m_stArea.abyBytes)); }
    const TBlock& _clHeld() const { return *std::launder(reinterpret_cast<const TBlock*>(m_stArea.abyBytes)); }
};

// A string whose length is stored in its block, so it may contain zero characters. Its data run to
// the stored length plus a terminator, while nGetSTRLEN stops at the first zero.
class CAny_KLDSTR final : public CAnyBlock<CKLDSTRBase> {
public:
    using CAnyBlock::CAnyBlock;

    int nGetDataSize(uint32_t* pdwSize) const override { return _nGive(pdwSize, _clHeld().dwGetLength() + 1); }
    int nGetDataAdr(void** ppData) const override { return _nGive(ppData, pszGetString()); }
    // Copies one byte beyond the stored length, so the block has to keep a terminator there.
    int nFillDataBuffer(void* pBuffer) const override {
        return _nFill(pBuffer, pszGetString(), _clHeld().dwGetLength() + 1);
    }
    int nGetPCXSTR(const char** ppszText) const override { return _nGive(ppszText, pszGetString()); }
    // With a, b and a zero stored as three bytes this gives 2, while nGetDataSize gives 3 + 1 = 4.
    int nGetSTRLEN(uint32_t* pdwLength) const override { return _nGive(pdwLength, std::strlen(pszGetString())); }
    /// The forms without a length count the terminator as part of the string.
    void SetValueFromUNICODE(const void* pwszText) override;
    void SetValueFromUNICODE(const void* pwszText, uint32_t dwLength) override;
    void SetValueFromUNICODE_CP(int nCodePage, const void* pwszText) override;
    void SetValueFromUNICODE_CP(int nCodePage, const void* pwszText, uint32_t dwLength) override;

    const char* pszGetString() const { return _clHeld().pszGetString(); }
};

// Bytes have no terminator, so the data forms and the Util forms are the same here.
class CAny_KLBIN final : public CAnyTextAsData<CAnyBlock<CKLBINBase>> {
public:
    using CAnyTextAsData::CAnyTextAsData;

    int nGetDataSize(uint32_t* pdwSize) const override { return nGetUtilDataSize(pdwSize); }
    int nGetDataAdr(void** ppData) const override { return _nGive(ppData, _clHeld().pbyGetData()); }
    int nFillDataBuffer(void* pBuffer) const override { return nFillUtilDataBuffer(pBuffer); }
};

/// A type whose value area is a stCountedPointer.
class CAnyCounted : public CAnyTextAsData<CAnyFixed<sizeof(stCountedPointer)>> {
public:
    using CAnyTextAsData::CAnyTextAsData;

    // The unit depends on the derived class: bytes for CAny_KLBUFFER, elements for CAny_KLTABANY.
    int nGetDataSize(uint32_t* pdwSize) const override { return _nGive(pdwSize, _stHeld().dwCount); }
    int nGetDataAdr(void** ppData) const override { return _nGive(ppData, _stHeld().pData); }

protected:
    // Returns a copy, so a setter can store a new pair and still dispose of the old one.
    stCountedPointer _stHeld() const { return m_stArea.Load<stCountedPointer>(); }
    void _Hold(const void* pData, uint32_t dwCount) {
        m_stArea.Store(stCountedPointer{const_cast<void*>(pData), dwCount});
    }
};

// Borrows its bytes: it stores the pointer and count without copying or freeing anything, so the
// memory must outlive the value and its duplicates.
class CAny_KLBUFFER final : public CAnyCounted {
public:
    using CAnyCounted::CAnyCounted;

    void Duplique(CAny* pDest) const override;
    int nFillDataBuffer(void* pBuffer) const override { return _nFill(pBuffer, _stHeld().pData, _stHeld().dwCount); }
    // No size is known here, so the count is 0: the address can be read back, but nFillDataBuffer
    // copies nothing.
    void SetValue(const void* pData) override { _Hold(pData, 0); }
    void SetValue(const void* pData, uint32_t dwSize) override { _Hold(pData, dwSize); }
};

/// SetValue takes over an array from malloc, of constructed values.
class CAny_KLTABANY final : public CAnyCounted {
public:
    using CAnyCounted::CAnyCounted;
    // Setting null destroys the elements and frees the block, the same path as replacing the
    // array.
    ~CAny_KLTABANY() override { SetValue(nullptr, 0); }

    // Goes past the version in CAnyFixed, which works from the raw pointer and count. One array
    // must not get two owners, as both would destroy it.
    void Duplique(CAny* pDest) const override { CAny_Intern::Duplique(pDest); }
    // The elements are constructed values that own their content, so a byte copy of them would not
    // be usable.
    int nFillDataBuffer(void*) const override { return result::NotAvailable; }
    // Takes over an array of one, under the same rule: a block from malloc.
    void SetValue(const void* pElement) override { SetValue(pElement, 1); }
    void SetValue(const void* pElements, uint32_t dwCount) override;
};

// Objects. The value holds one reference; a pointer read from it holds none.

class CAnyUnknown final : public CAnyPointer<CRZUnknown> {
public:
    using CAnyPointer::CAnyPointer;
    using CAnyPointer::SetValue;
    // Gives back the one reference held; with nothing held it does nothing.
    ~CAnyUnknown() override { SetValue(nullptr); }

    void SetValue(const void* pclObject) override;
};

using CAny_KLMEMOIMG = CAnyUnknown;
using CAny_KLCONVOYEUR = CAnyUnknown;
using CAny_KLPOLICE = CAnyUnknown;

class CAny_KLOBJET_BASE final : public CAnyPointer<IKLObjetReference> {
public:
    using CAnyPointer::CAnyPointer;
    using CAnyPointer::SetValue;
    // Setting null releases the held object without adding a reference to anything.
    ~CAny_KLOBJET_BASE() override { SetValue(nullptr); }

    void Duplique(CAny* pDest) const override { _DuplicateFrom(pDest, _pHeld(), 0); }
    void SetValue(const void* piObject) override;
};

using CAny_KLOBJET_COMPO = CAny_KLOBJET_BASE;
