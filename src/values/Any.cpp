/*
 * Changes, moves, copies and reads a value whose type is chosen at run time. A new type means a
 * new type object built in the same bytes, picked from a table by type code, so that later virtual
 * calls reach the right class. Assignment shares contents through Duplique where it can, while
 * nCopy goes through __nCopyContents and, for an array, __nCopyElements, which calls nCopy again
 * for each element. Flags share a word with the type code, so copies and moves save them first and
 * set them last.
 */
#include "values/Any.h"

#include <cstdlib>
#include <memory>

#include "base/ManipAUB.h"
#include "values/AnyTypes.h"

namespace {

template <class TClass>
CAny_Intern* pclConstruct(void* pPlace, bool bGarde) {
    // The object is built inside m_abyIntern, which has room for a CAny_Intern and no more, so a
    // type class with a field of its own would not fit.
    static_assert(sizeof(TClass) == sizeof(CAny_Intern));
    return new (pPlace) TClass(bGarde);
}

using FnConstruct = CAny_Intern*(void* pPlace, bool bGarde);

/// By type code; null for the empty value and for a code that has no class.
constexpr std::array<FnConstruct*, 256> gapfnConstructors = [] {
    std::array<FnConstruct*, 256> apfn{};
    apfn[type::Bool] = pclConstruct<CAny_KLBOOL>;
    apfn[type::UI1] = pclConstruct<CAny_KLUI1>;
    apfn[type::UI2] = pclConstruct<CAny_KLUI2>;
    apfn[type::UI4] = pclConstruct<CAny_KLUI4>;
    apfn[type::UI8] = pclConstruct<CAny_KLUI8>;
    apfn[type::I1] = pclConstruct<CAny_KLI1>;
    apfn[type::I2] = pclConstruct<CAny_KLI2>;
    apfn[type::I4] = apfn[type::IX] = pclConstruct<CAny_KLI4>;
    apfn[type::I8] = pclConstruct<CAny_KLI8>;
    apfn[type::Currency] = pclConstruct<CAny_KLCY>;
    apfn[type::R4] = pclConstruct<CAny_KLR4>;
    apfn[type::R8] = pclConstruct<CAny_KLR8>;
    apfn[type::Decimal] = pclConstruct<CAny_KLDECIMAL>;
    apfn[type::UIX] = pclConstruct<CAny_KLUIX>;
    apfn[type::UnicodeString] = apfn[type::AnsiString] = pclConstruct<CAny_KLDSTR>;
    apfn[type::Char] = pclConstruct<CAny_KLCAR>;
    apfn[type::Text] = pclConstruct<CAny_KLCSTR>;
    apfn[type::Date] = pclConstruct<CAny_KLDATE>;
    apfn[type::Time] = pclConstruct<CAny_KLTIME>;
    apfn[type::DateTime] = pclConstruct<CAny_KLDATETIME>;
    apfn[type::Duration] = pclConstruct<CAny_KLDUREE>;
    apfn[type::Binary] = pclConstruct<CAny_KLBIN>;
    apfn[type::Buffer] = pclConstruct<CAny_KLBUFFER>;
    apfn[type::MemoImage] = pclConstruct<CAny_KLMEMOIMG>;
    apfn[type::Conveyor] = pclConstruct<CAny_KLCONVOYEUR>;
    apfn[type::Font] = pclConstruct<CAny_KLPOLICE>;
    apfn[type::Array] = pclConstruct<CAny_KLTABANY>;
    apfn[type::Object] = pclConstruct<CAny_KLOBJET_BASE>;
    apfn[type::WideText] = pclConstruct<CAny_KLWSTR>;
    apfn[type::ComponentObject] = pclConstruct<CAny_KLOBJET_COMPO>;
    return apfn;
}();

}  // namespace

void CAny::__ChangeType(uint16_t wType, bool bGarde) {
    // The area does not outlive the type object, so what is kept is carried over; a released pointer is not.
    stValueArea stKept;
    if (s_bOwnsContents(wGetType()))
        clIntern().~CAny_Intern();
    else if (bGarde)
        stKept = stGetArea();

    FnConstruct* pfnConstruct = gapfnConstructors[wType & type::CodeMask];
    if (!pfnConstruct) {
        new (m_abyIntern) CAny_Intern;
        return;
    }
    CAny_Intern* pclIntern = pfnConstruct(m_abyIntern, bGarde);
    pclIntern->m_wType = wType;
    // With bGarde the caller fills the area, so a missing IDecimal is not looked for. Without it,
    // Vide re-enters this function with the empty code, which has no constructor, and the
    // recursion stops there.
    if (bGarde)
        pclIntern->m_stArea = stKept;
    else if (wGetType() == type::Decimal && !Get<IDecimal*>())
        Vide();
}

void CAny::__TransfertValeurInterne(uint16_t wType, const void* pValeur) {
    // Old contents have to be released even when the type word stays the same, a case that
    // __SetType would skip. A number of the same type is simply overwritten.
    if (wGetTypeWord() != wType || s_bOwnsContents(wGetType())) __ChangeType(wType, true);
    std::memcpy(stGetArea().abyBytes, pValeur, sizeof(stValueArea));
}

CAny& CAny::operator=(CAny&& clOther) noexcept {
    // The source is emptied first: it may be this value, or an element of its array.
    const uint16_t wType = clOther.wGetTypeWord();
    const stValueArea stArea = clOther.stGetArea();
    // Building over the source without running its destructor is what hands the contents over:
    // nothing is released, and the saved area now stands for them.
    new (clOther.m_abyIntern) CAny_Intern;
    __TransfertValeurInterne(wType, &stArea);
    // Needed for an empty source that has a flag, since __ChangeType drops the flags there.
    SetFlags(wType);
    return *this;
}

CAny& CAny::operator=(const CAny& clOther) {
    if (&clOther == this) return *this;
    const uint16_t wFlags = clOther.wGetFlags();
    // Duplique on an empty value or an array would just add flags to the target, so these are
    // copied. A target that holds an array also comes here, because nCopy keeps the old array
    // alive while it reads.
    if (clOther.bIsEmpty() || clOther.wGetType() == type::Array || wGetType() == type::Array)
        nCopy(&clOther);
    else
        clOther.Duplique(this);
    SetFlags(wFlags);
    return *this;
}

int CAny::nCopy(const CAny* pSource) {
    // Read before the block below, at whose end the old array, and perhaps the source with it, is
    // destroyed.
    const bool bNull = pSource->bIsNull();
    if (pSource != this) {
        // The source may be an element of the array that this value holds.
        CAny clOldArray;
        if (wGetType() == type::Array) clOldArray = std::move(*this);
        __SetType(pSource->wGetType());
        if (const int nResult = __nCopyContents(*pSource); result::bFailed(nResult)) return nResult;
    }
    SetFlags(bNull ? type::NullFlag : 0);
    return result::Ok;
}

int CAny::__nCopyContents(const CAny& clSource) {
    // __SetType can leave this value empty, as for a decimal without a factory, and then the
    // contents have nowhere to go.
    if (wGetType() != clSource.wGetType()) return result::NotAvailable;
    switch (wGetType()) {
    case type::Decimal:
    case type::MemoImage:
    case type::Conveyor:
    case type::Font:
    case type::Object:
    case type::ComponentObject: SetValue(clSource.Get<void*>()); return result::Ok;
    case type::Array: return __nCopyElements(clSource.Get<stCountedPointer>());
    case type::UnicodeString:
    case type::AnsiString:
    case type::Text:
    case type::WideText:
    case type::Binary: {
        const std::string_view svData = clSource.svGetUtilData();
        // The view counts bytes, but SetValue counts the characters of a wide text: with a 4-byte
        // wchar_t, 20 bytes give 5.
        const size_t nUnit = wGetType() == type::WideText ? sizeof(wchar_t) : 1;
        SetValue(svData.data(), static_cast<uint32_t>(svData.size() / nUnit));
        // SetValue returns nothing, so a null pointer after non-empty data is how a failed
        // allocation shows.
        return svData.empty() || Get<void*>() ? result::Ok : result::NoMemory;
    }
    default: stGetArea() = clSource.stGetArea(); return result::Ok;
    }
}

int CAny::__nCopyElements(stCountedPointer stElements) {
    if (stElements.dwCount == 0) return result::Ok;
    auto* pclCopies = static_cast<CAny*>(std::malloc(stElements.dwCount * sizeof(CAny)));
    if (!pclCopies) return result::NoMemory;
    std::uninitialized_default_construct_n(pclCopies, stElements.dwCount);
    // The block is attached before it is filled, when its elements are already valid empty values,
    // so a failure halfway can be undone by SetValue(nullptr, 0).
    SetValue(pclCopies, stElements.dwCount);
    for (uint32_t i = 0; i < stElements.dwCount; ++i) {
        if (const int nResult = pclCopies[i].nCopy(static_cast<const CAny*>(stElements.pData) + i)) {
            SetValue(nullptr, 0);
            return nResult;
        }
    }
    return result::Ok;
}

CKLDSTRBase& CAny::clGetDSTR() {
    return *std::launder(reinterpret_cast<CKLDSTRBase*>(&stGetArea()));
}

CKLBINBase& CAny::clGetBIN() {
    return *std::launder(reinterpret_cast<CKLBINBase*>(&stGetArea()));
}

std::string_view CAny::svGetUtilData() const {
    void* pData = nullptr;
    uint32_t dwSize = 0;
    if (wGetType() == type::Array || nGetDataAdr(&pData) != result::Ok || !pData) return CAny_Intern::ChaineVide;
    nGetUtilDataSize(&dwSize);
    return {static_cast<const char*>(pData), dwSize};
}

int CAny::nGetINT(int* pnValue) const {
    // The switch takes the whole type word, so a value with a flag matches no case. Each case
    // loads at its own width and sign: the byte 0xFF gives 255 as UI1 and -1 as I1.
    switch (wGetTypeWord()) {
    case type::Bool:
    case type::I4:
    case type::UIX: *pnValue = Get<int32_t>(); return result::Ok;
    case type::UI1: *pnValue = Get<uint8_t>(); return result::Ok;
    case type::UI2: *pnValue = Get<uint16_t>(); return result::Ok;
    case type::I1: *pnValue = Get<int8_t>(); return result::Ok;
    case type::I2: *pnValue = Get<int16_t>(); return result::Ok;
    default: *pnValue = 0; return result::NotAvailable;
    }
}

int CAny::nGetREAL(double* pdValue) const {
    switch (wGetTypeWord()) {
    case type::R4: *pdValue = Get<float>(); return result::Ok;
    case type::R8: *pdValue = Get<double>(); return result::Ok;
    // Unlike nGetINT, this leaves the output as it was.
    default: return result::NotAvailable;
    }
}

int CAny::nGetManipAUB(STManipAUB* pstManip) const {
    const uint16_t wType = wGetTypeWord();
    if (wType != type::UnicodeString && wType != type::AnsiString && wType != type::Binary) return result::NotAvailable;
    *pstManip = {Get<uint8_t*>(), wType};
    return result::Ok;
}
