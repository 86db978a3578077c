#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "values/StrMemAlloc.h"
#include "values/TypeCodes.h"

/// What dynamic strings and binaries have in common: one pointer, null for the empty value, to the data of a
/// reference-counted block that is copied before it is changed. Lengths and positions count bytes.
class CKLBlock {
public:
    /// Read in place of the data of an empty value, as 8-bit or as wide text.
    alignas(wchar_t) static constexpr char ChaineVide[4] = {};

    static void s_AddRefStrMem(const void* pBlock) {
        if (pBlock) __atomic_add_fetch(&stStrMemHeader::s_stOf(pBlock).nReferences, 1, __ATOMIC_RELAXED);
    }
    static void s_ReleaseStrMem(const void* pBlock) {
        if (pBlock) __Release(pBlock);
    }
    /// type::AnsiString, type::UnicodeString or type::Binary, by the kind of the block.
    static uint16_t s_nGetTypeAUB(const void* pBlock);
    /// Gives the block the kind of one of these three types; any other type changes nothing.
    static void s_VerifieTypeAUB(const void* pBlock, uint16_t wType);

    /// The block, null for an empty value. Write into it only while it is not shared.
    uint8_t* pbyGetData() const { return m_pbyData; }
    uint32_t dwGetLength() const { return m_pbyData ? _stHeader().dwLength : 0; }
    uint32_t dwGetCapacity() const { return m_pbyData ? _stHeader().dwCapacity : 0; }
    uint32_t dwGetFlags() const { return m_pbyData ? _stHeader().dwFlags : 0; }
    bool bEstVide() const { return dwGetLength() == 0; }
    bool bIsShared() const { return m_pbyData && __atomic_load_n(&_stHeader().nReferences, __ATOMIC_ACQUIRE) > 1; }
    bool bHasMarker() const { return dwGetFlags() & strmem::Marker; }
    /// Every byte of the value, zeros included. Its data is never null.
    std::string_view svGetBytes() const {
        return {m_pbyData ? reinterpret_cast<const char*>(m_pbyData) : ChaineVide, dwGetLength()};
    }

    void Release() { s_ReleaseStrMem(std::exchange(m_pbyData, nullptr)); }
    /// Holds the block with a reference of its own.
    void Share(const void* pBlock) {
        s_AddRefStrMem(pBlock);
        Adopt(pBlock);
    }
    /// Holds the block with the caller's reference.
    void Adopt(const void* pBlock) {
        s_ReleaseStrMem(std::exchange(m_pbyData, static_cast<uint8_t*>(const_cast<void*>(pBlock))));
    }
    /// Hands the block and its reference to the caller.
    [[nodiscard]] uint8_t* pbyDetach() { return std::exchange(m_pbyData, nullptr); }

    /// Unsigned byte order, as -1, 0 or 1; with a count, of the first `dwCount` bytes only.
    static int nCompare(const CKLBlock& clA, const CKLBlock& clB);
    static int nCompare(const CKLBlock& clA, const CKLBlock& clB, uint32_t dwCount);
    static bool bCommencePar(const CKLBlock& clValue, const CKLBlock& clStart);
    /// Ignores case, accents and the spaces at both ends.
    static int nCompareSouple(const CKLBlock& clA, const CKLBlock& clB);
    /// Ignores case, accents, and all spaces and punctuation.
    static int nCompareTresSouple(const CKLBlock& clA, const CKLBlock& clB);

protected:
    CKLBlock() = default;
    CKLBlock(const CKLBlock& clOther) : m_pbyData(clOther.m_pbyData) { s_AddRefStrMem(m_pbyData); }
    CKLBlock(CKLBlock&& clOther) noexcept : m_pbyData(clOther.pbyDetach()) {}
    CKLBlock& operator=(const CKLBlock& clOther) {
        if (this != &clOther) Share(clOther.m_pbyData);
        return *this;
    }
    CKLBlock& operator=(CKLBlock&& clOther) noexcept {
        Adopt(clOther.pbyDetach());
        return *this;
    }
    ~CKLBlock() { s_ReleaseStrMem(m_pbyData); }

    stStrMemHeader& _stHeader() const { return stStrMemHeader::s_stOf(m_pbyData); }
    int32_t _nFind(std::string_view svPattern, uint32_t dwStart) const;

    uint8_t* m_pbyData = nullptr;

private:
    static void __Release(const void* pBlock);
};

/// The operations that make or change a block. They differ between a string (`bText`), which keeps a wide terminator
/// after its length, and a binary. Those that return int give 0, result::NoMemory, result::TooLong or
/// result::CodePageFailed. A source may be the value itself, or lie inside it.
template <bool bText>
class CKLBlockOf : public CKLBlock {
public:
    /// Shares the other's block, then cuts to `nLength` bytes unless that is -1.
    void Assign(const CKLBlockOf& clOther, int32_t nLength = -1) {
        Share(clOther.m_pbyData);
        if (nLength != -1) Tronque(nLength);
    }
    /// Takes the other's block, and leaves it empty.
    void Take(CKLBlockOf& clOther) { Adopt(clOther.pbyDetach()); }
    /// Copies the bytes. A block that is not shared is used again, with its flags. -1 is no length: it is too long.
    int nAssign(const void* pBytes, uint32_t dwLength);
    /// Copies the bytes into a new block.
    int nAssignInit(const void* pBytes, uint32_t dwLength);
    /// Takes the block of a value of the other class, which becomes empty; copies its bytes when it is shared.
    int nRecupereInit(CKLBlockOf<!bText>& clOther);

    /// Cuts to `nLength` bytes, which clears the marker; -1 or a length that is not shorter changes nothing.
    void Tronque(int32_t nLength);
    /// Sets or clears strmem::Marker, on a copy when the block is shared.
    int nSetMarker(bool bMarker);

    /// The result has the marker when what is appended has it.
    int nConcat(const CKLBlockOf& clOther);
    int nConcat(const void* pBytes, uint32_t dwLength);
    /// Becomes A + B.
    int nConcatInit(const CKLBlockOf& clA, const CKLBlockOf& clB);
    /// Bit 0 of `nTake` allows A's block to be used, which leaves A empty unless it was shared.
    int nConcatInit(CKLBlockOf& clA, const CKLBlockOf& clB, int nTake);
    /// Appends the separator, unless one side already has it there or the other value is empty, then the other value.
    int nConcatSeparateur(const CKLBlockOf& clSeparator, const CKLBlockOf& clOther, bool bSkipWhenEmpty);

    /// `clOut` becomes `nCount` bytes from `dwStart`; -1 or too large a count means up to the end.
    int nMilieu(CKLBlockOf& clOut, uint32_t dwStart, int32_t nCount = -1) const;

    /// Becomes the wide form of `nLength` bytes (-1: up to the terminator), with room for `nExtra` more characters.
    int nAffecteToUNICODE(const char* pszText, int32_t nLength, uint32_t dwCodePage, uint32_t dwFlags = 0,
                          int32_t nExtra = 0);
    /// The same on a whole value, whose marker becomes the wide marker.
    int nAffecteToUNICODE(const CKLBlock& clAnsi, uint32_t dwCodePage, uint32_t dwFlags = 0);
    /// Becomes the 8-bit form of `nLength` wide characters, with room for `nExtra` more bytes.
    int nAffecteToANSI(const wchar_t* pwszText, int32_t nLength, uint32_t dwCodePage, uint32_t dwFlags = 0,
                       const char* pszDefault = nullptr, int* pbUsedDefault = nullptr, int32_t nExtra = 0);
    /// The same on a whole value, whose marker becomes the 8-bit marker.
    int nAffecteToANSI(const CKLBlock& clWide, uint32_t dwCodePage, uint32_t dwFlags = 0,
                       const char* pszDefault = nullptr, int* pbUsedDefault = nullptr);

protected:
    /// Replaces the value by a block with room for `dwSize` bytes that starts with `dwLength` of `pBytes`. Without
    /// bytes, a string has the length 0 and a binary the length `dwLength`. A failure changes nothing.
    int _nNew(uint64_t ullSize, const void* pBytes, uint32_t dwLength);
    /// Makes the block this value's alone, with room for `ullSize` bytes. A block that cannot be copied is dropped.
    int __nPrepareModification(uint64_t ullSize);
    /// Makes room for `ullSize` bytes. A block that has it stays as it is, even a shared one.
    int _nGrow(uint64_t ullSize);
    void _SetLength(uint32_t dwLength);
    /// Replaces the value by a block of the kind `dwKind` with `ullRoom` bytes, of which `fnFill(data)` fills as many
    /// as it returns: none is a failed conversion.
    template <class Fill>
    int _nConvert(uint64_t ullRoom, uint32_t dwKind, Fill fnFill);

private:
    int __nAppend(std::string_view svBytes, bool bMarker);
    int __nAppendMarker(uint32_t dwWidth, uint32_t dwKind);
};

extern template class CKLBlockOf<true>;
extern template class CKLBlockOf<false>;

template <bool bText>
template <class Fill>
int CKLBlockOf<bText>::_nConvert(uint64_t ullRoom, uint32_t dwKind, Fill fnFill) {
    CKLBlockOf clResult;
    if (const int nResult = clResult._nNew(ullRoom, nullptr, 0)) return nResult;
    const int64_t llFilled = fnFill(clResult.m_pbyData);
    if (llFilled <= 0) return result::CodePageFailed;
    clResult._SetLength(static_cast<uint32_t>(llFilled));
    if (bText) clResult._stHeader().dwFlags = dwKind;
    Take(clResult);
    return result::Ok;
}
