#include "values/KLDSTR.h"

#include <algorithm>
#include <cstring>

#include "base/CharTables.h"
#include "base/CodePages.h"
#include "base/StringFunctions.h"
#include "base/UnicodeText.h"

namespace {

std::string_view svOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

/// The length given, or the whole text's for -1; 0 for a null text.
int32_t nLengthOf(const char* pszText, int32_t nLength) {
    if (!pszText) return 0;
    return nLength == -1 ? static_cast<int32_t>(std::strlen(pszText)) : std::max(nLength, 0);
}

int nOrder(std::string_view svA, std::string_view svB) {
    return std::clamp(svA.compare(svB), -1, 1);
}

}  // namespace

bool CKLDSTRBase::bInit() {
    CStrMemAlloc::ms_pclAllocateur = &CStrMemAlloc::s_clDefault();
    CStrMemAlloc::ms_bAllocateurExterne = false;
    return true;
}

void CKLDSTRBase::Term() {
    // The machine may be unloaded before the last block is released.
    gpbMTEnCours = nullptr;
    gdwIndexRecycleur = gdwNoRecycler;
    CStrMemAlloc::s_clDefault().vSupprimeTout();
    CStrMemAlloc::ms_pclAllocateur = nullptr;
}

CKLDSTRBase::CKLDSTRBase(const char* pszText) {
    const size_t nLength = svOrEmpty(pszText).size();
    _nNew(nLength, pszText, static_cast<uint32_t>(nLength));
}

void CKLDSTRBase::__TrimAny(std::string_view svCharacters) {
    const size_t nLast = svGetBytes().find_last_not_of(svCharacters);
    if (nLast == std::string_view::npos) return Release();
    Tronque(static_cast<int32_t>(nLast + 1));
    if (bEstVide()) return;

    const auto dwFirst = static_cast<uint32_t>(svGetBytes().find_first_not_of(svCharacters));
    if (dwFirst == 0 || __nPrepareModification(dwGetLength()) != result::Ok) return;
    nAssign(m_pbyData + dwFirst, dwGetLength() - dwFirst);
}

void CKLDSTRBase::Trim() {
    __TrimAny(" \t\n\v\f\r");
}

void CKLDSTRBase::Trim(char c) {
    __TrimAny({&c, 1});
}

void CKLDSTRBase::SansEspace() {
    Tronque(static_cast<int32_t>(svGetBytes().find_last_not_of(' ') + 1));
}

int CKLDSTRBase::nComplete(uint32_t dwLength, char cPad) {
    return nComplete(dwGetLength(), dwLength, cPad);
}

int CKLDSTRBase::nComplete(uint32_t dwStart, uint32_t dwLength, char cPad) {
    dwStart = std::min({dwStart, dwLength, dwGetLength()});
    if (dwStart == dwLength && dwLength == dwGetLength()) return result::Ok;
    if (const int nResult = __nPrepareModification(dwLength)) return nResult;
    if (!m_pbyData) return result::Ok;
    std::memset(m_pbyData + dwStart, cPad, dwLength - dwStart);
    if (dwLength < dwGetLength()) _stHeader().dwFlags &= ~strmem::Marker;
    _SetLength(dwLength);
    return result::Ok;
}

int CKLDSTRBase::nCompleteUNICODE(uint32_t dwCount, wchar_t wcPad) {
    if (dwCount > strmem::MaxSize / sizeof(wchar_t)) return result::TooLong;
    const uint32_t dwOldCount = dwGetLength() / sizeof(wchar_t);
    if (const int nResult = nComplete(dwCount * sizeof(wchar_t), '\0')) return nResult;
    if (dwCount > dwOldCount) {
        std::fill_n(reinterpret_cast<wchar_t*>(m_pbyData) + dwOldCount, dwCount - dwOldCount, wcPad);
        s_VerifieTypeAUB(m_pbyData, type::UnicodeString);
    }
    return result::Ok;
}

int CKLDSTRBase::nCompare(const char* pszA, const char* pszB) {
    return nOrder(svOrEmpty(pszA), svOrEmpty(pszB));
}

int CKLDSTRBase::nCompareTo(const char* pszText) const {
    return nOrder(svGetBytes(), svOrEmpty(pszText));
}

int32_t CKLDSTRBase::nPos(const CKLDSTRBase& clPattern, uint32_t dwStart) const {
    return _nFind(clPattern.svGetBytes(), dwStart);
}

int32_t CKLDSTRBase::nPos(const char* pszPattern, uint32_t dwStart) const {
    return _nFind(svOrEmpty(pszPattern), dwStart);
}

int32_t CKLDSTRBase::nPosFin(const CKLDSTRBase& clPattern, uint32_t dwStart) const {
    if (clPattern.bEstVide()) return -1;
    const size_t nAt = svGetBytes().rfind(clPattern.svGetBytes(), dwStart);
    return nAt == std::string_view::npos ? -1 : static_cast<int32_t>(nAt);
}

int32_t CKLDSTRBase::nNbOcc(const char* pszPattern) const {
    const std::string_view svPattern = svOrEmpty(pszPattern);
    int32_t nCount = 0;
    for (int32_t nAt = _nFind(svPattern, 0); nAt >= 0; nAt = _nFind(svPattern, nAt + svPattern.size())) ++nCount;
    return nCount;
}

CKLDSTR CKLDSTRBase::clMilieu(uint32_t dwStart, int32_t nCount) const {
    CKLDSTR clPiece;
    nMilieu(clPiece, dwStart, nCount);
    return clPiece;
}

int CKLDSTRBase::nSetLength(uint32_t dwSize) {
    return _nGrow(dwSize);
}

void CKLDSTRBase::SetUtilLength(uint32_t dwLength, bool bRelease) {
    if (dwLength == 0 && bRelease) return Release();
    if (m_pbyData && __nPrepareModification(dwLength) == result::Ok && m_pbyData) _SetLength(dwLength);
}

int CKLDSTRBase::nAssignUNICODE_UTF16(const uint16_t* pwUnits, int32_t nCount) {
    if (pwUnits && nCount == -1) nCount = static_cast<int32_t>(utf16len(pwUnits));
    if (!pwUnits || nCount <= 0) return nAssignInit(nullptr, 0);
    return _nConvert(nCount * sizeof(wchar_t), strmem::Unicode, [&](uint8_t* pbyOut) {
        return UTF16ToWideChar(pwUnits, nCount, reinterpret_cast<wchar_t*>(pbyOut), nCount) * sizeof(wchar_t);
    });
}

int CKLDSTRBase::nAffecteToANSI(const char* pszUtf8, int32_t nLength, uint32_t dwCodePage, uint32_t dwFlags,
                                const char* pszDefault, int* pbUsedDefault) {
    nLength = nLengthOf(pszUtf8, nLength);
    if (nLength == 0 || dwCodePage == codepage::Utf8) return nAssignInit(pszUtf8, nLength);
    const uint64_t ullRoom = uint64_t(nLength) + 1;
    return _nConvert(ullRoom, strmem::Ansi, [&](uint8_t* pbyOut) {
        return UTF8ToMultiByte(dwCodePage, pszUtf8, nLength, reinterpret_cast<char*>(pbyOut), static_cast<int>(ullRoom),
                               dwFlags, pszDefault, pbUsedDefault);
    });
}

int CKLDSTRBase::nAffecteToUTF8(const char* pszText, int32_t nLength, uint32_t dwCodePage) {
    nLength = nLengthOf(pszText, nLength);
    if (nLength == 0 || dwCodePage == codepage::Utf8) return nAssignInit(pszText, nLength);
    const uint64_t ullRoom = 4 * (uint64_t(nLength) + 1);
    return _nConvert(ullRoom, strmem::Ansi, [&](uint8_t* pbyOut) {
        return MultiByteToUTF8(dwCodePage, pszText, nLength, reinterpret_cast<char*>(pbyOut),
                               static_cast<int>(ullRoom));
    });
}

wchar_t* CKLDSTRBase::pszCreateWSTR() const {
    CKLDSTRBase clWide;
    return clWide.nAffecteToUNICODE(*this, STR_dwGetCurrentCodePage()) == result::Ok
               ? STR_pszCreateW(clWide.pwszGetString())
               : nullptr;
}

char* CKLDSTRBase::pszCreateCSTR() const {
    CKLDSTRBase clAnsi;
    return clAnsi.nAffecteToANSI(*this, STR_dwGetCurrentCodePage()) == result::Ok ? STR_pszCreate(clAnsi.pszGetString())
                                                                                  : nullptr;
}
