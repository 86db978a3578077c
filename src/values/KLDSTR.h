#pragma once

#include "values/KLBlock.h"

class CKLDSTR;

/// A dynamic string of 8-bit or of wide characters. Its data can always be read as a terminated text of either width.
/// See CKLBlock and CKLBlockOf for what it shares with binaries.
class CKLDSTRBase : public CKLBlockOf<true> {
public:
    /// Installs the engine's own allocator; Term frees what it has cached and forgets the machine's settings.
    static bool bInit();
    static void Term();

    CKLDSTRBase() = default;
    /// A null text, or a copy that cannot be made, gives the empty value.
    CKLDSTRBase(const char* pszText);
    CKLDSTRBase(const void* pBytes, uint32_t dwLength) { nAssignInit(pBytes, dwLength); }

    /// Never null.
    const char* pszGetString() const { return m_pbyData ? reinterpret_cast<const char*>(m_pbyData) : ChaineVide; }
    const wchar_t* pwszGetString() const { return m_pbyData ? reinterpret_cast<const wchar_t*>(m_pbyData) : L""; }

    /// Removes the white space, or the runs of one character, at both ends.
    void Trim();
    void Trim(char c);
    /// Removes the spaces at the end.
    void SansEspace();
    /// Cuts or pads to `dwLength` bytes.
    int nComplete(uint32_t dwLength, char cPad);
    /// Cuts or grows to `dwLength` bytes, of which those from `dwStart` on become `cPad`.
    int nComplete(uint32_t dwStart, uint32_t dwLength, char cPad);
    /// Cuts or pads to `dwCount` wide characters.
    int nCompleteUNICODE(uint32_t dwCount, wchar_t wcPad);

    using CKLBlock::nCompare;
    static int nCompare(const char* pszA, const char* pszB);
    int nCompareTo(const char* pszText) const;

    /// The first occurrence at or after `dwStart`; -1 when there is none, or the pattern is empty.
    int32_t nPos(const CKLDSTRBase& clPattern, uint32_t dwStart = 0) const;
    int32_t nPos(const char* pszPattern, uint32_t dwStart = 0) const;
    /// The last occurrence that begins at or before `dwStart`, or -1.
    int32_t nPosFin(const CKLDSTRBase& clPattern, uint32_t dwStart = UINT32_MAX) const;
    /// Occurrences do not overlap.
    int32_t nNbOcc(const char* pszPattern) const;
    /// As nMilieu; empty on failure.
    CKLDSTR clMilieu(uint32_t dwStart, int32_t nCount = -1) const;

    /// Makes room for `dwSize` bytes and keeps the length. A shared block that has the room stays shared.
    int nSetLength(uint32_t dwSize);
    /// Sets the length, within the capacity. With `bRelease`, the length 0 gives the block back.
    void SetUtilLength(uint32_t dwLength, bool bRelease = false);

    /// Becomes the wide form of `nCount` UTF-16 units (-1: up to the terminator).
    int nAssignUNICODE_UTF16(const uint16_t* pwUnits, int32_t nCount);
    using CKLBlockOf::nAffecteToANSI;
    /// Becomes the form in `dwCodePage` of `nLength` bytes of UTF-8 (-1: up to the terminator).
    int nAffecteToANSI(const char* pszUtf8, int32_t nLength, uint32_t dwCodePage, uint32_t dwFlags = 0,
                       const char* pszDefault = nullptr, int* pbUsedDefault = nullptr);
    /// Becomes the UTF-8 form of `nLength` bytes of `dwCodePage` (-1: up to the terminator).
    int nAffecteToUTF8(const char* pszText, int32_t nLength, uint32_t dwCodePage);

    /// The text in the other width, in the current character set, or null. Freed with STR_DeleteW and STR_Delete.
    wchar_t* pszCreateWSTR() const;
    char* pszCreateCSTR() const;

private:
    void __TrimAny(std::string_view svCharacters);
};

/// The language's dynamic string.
class CKLDSTR : public CKLDSTRBase {
public:
    using CKLDSTRBase::CKLDSTRBase;
    CKLDSTR() = default;
    CKLDSTR(const CKLDSTRBase& clOther) : CKLDSTRBase(clOther) {}
};
static_assert(sizeof(CKLDSTR) == sizeof(void*));
