#include "base/Messages.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/ErrorDefinitions.h"
#include "base/TString.h"

namespace {

constexpr bool bIsAscii(std::string_view svText) {
    return std::ranges::all_of(svText, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

#define MESSAGE(number, name, text) static_assert(bIsAscii(text), "the text of " #name " must be ASCII");
#include "base/BaseMessages.def"
#include "base/EngineMessages.def"
#undef MESSAGE

#define MESSAGE(number, name, text) number,
constexpr uint32_t anBaseNumbers[] = {
#include "base/BaseMessages.def"
};
constexpr uint32_t anEngineNumbers[] = {
#include "base/EngineMessages.def"
};
#undef MESSAGE
static_assert(std::ranges::is_sorted(anBaseNumbers), "BaseMessages.def must be sorted by number");
static_assert(std::ranges::is_sorted(anEngineNumbers), "EngineMessages.def must be sorted by number");

std::atomic<PFNLoadString> gpfnLoadStringRZM = nullptr;
std::atomic<bool> gbLangue2 = false;

/// Identifiers have 16 bits.
constexpr uint32_t IdentifierMask = 0xFFFF;

const char* pszOwnText(uint32_t nNumber) {
    if (const char* pszText = pszMessageRow(nNumber)) return pszText;
    // The text of an error code's identifier is in the row of that code.
    const uint32_t nId = nMessageIdOf(nNumber) & IdentifierMask;
    if (const char* pszText = pszMessageRow(nId)) return pszText;
    for (const stErrorDef& stDef : gstErrorDef) {
        const char* pszText = stDef.nMessageId == nId ? pszMessageRow(stDef.nCode) : nullptr;
        if (pszText) return pszText;
    }
    return nullptr;
}

}  // namespace

bool DLLRES_bInit(HINSTANCE__*, int) {
    return true;
}

void DLLRES_Term() {}

bool DLLRES_bUtiliseDLLRes() {
    return false;
}

HINSTANCE__* ghGetRessourceHandle() {
    return nullptr;
}

void DLLRES_SetLangue(int nLangue2) {
    gbLangue2 = nLangue2 != 0;
}

bool DLLRES_bLangue2() {
    return gbLangue2;
}

void DLLRES_SetFichierRZM(const char*) {}

int RZM_nLoadString(uint32_t nId, char* pszBuffer, int nSize) {
    const PFNLoadString pfnLoader = gpfnLoadStringRZM;
    return pfnLoader ? pfnLoader(nId, pszBuffer, nSize) : 0;
}

bool RZM_bLoadString(uint32_t nId, CTString* pclText) {
    if (!gpfnLoadStringRZM) return false;
    constexpr int FirstSize = 256;
    // The string's own terminator lies past what the loader may write.
    std::string sBuffer(FirstSize, '\0');
    int nLength = RZM_nLoadString(nId, sBuffer.data(), FirstSize);
    if (nLength > FirstSize) {
        sBuffer.assign(nLength, '\0');
        nLength = RZM_nLoadString(nId, sBuffer.data(), nLength);
    }
    if (nLength <= 0) return false;
    pclText->Set(sBuffer.c_str());
    return true;
}

bool DLLRES_bLoadString(uint32_t nId, CTString* pclText) {
    if (RZM_bLoadString(nId, pclText)) return true;
    const char* pszText = pszOwnText(nId & IdentifierMask);
    if (pszText) pclText->Set(pszText);
    return pszText != nullptr;
}

int DLLRES_nLoadString(uint32_t nId, char* pszBuffer, int nSize) {
    if (!pszBuffer || nSize <= 0) return 0;
    if (const int nLength = RZM_nLoadString(nId, pszBuffer, nSize); nLength > 0) return nLength;
    const char* pszText = pszOwnText(nId & IdentifierMask);
    const size_t nLength = std::string_view(pszText ? pszText : "").copy(pszBuffer, nSize - 1);
    pszBuffer[nLength] = '\0';
    return static_cast<int>(nLength);
}

bool bLoadMessageOfNumber(uint32_t nNumber, CTString* pclText) {
    if (RZM_bLoadString(nMessageIdOf(nNumber), pclText)) return true;
    const char* pszText = pszOwnText(nNumber);
    if (pszText) pclText->Set(pszText);
    return pszText != nullptr;
}

int DLLRES_nFormatMessageList(uint32_t nId, char** ppszOut, MessageArgs args) {
    CTString clFormat;
    DLLRES_bLoadString(nId, &clFormat);
    return static_cast<int>(DLLRES_dwFormatMessage(clFormat.pszGet(), ppszOut, args));
}

bool DLLRES_bFormatMessageList(uint32_t nId, CTString* pclOut, MessageArgs args) {
    CTString clFormat;
    return DLLRES_bLoadString(nId, &clFormat) && DLLRES_dwFormatMessage(clFormat.pszGet(), pclOut, args) > 0;
}

uint32_t DLLRES_dwFormatMessage(const char* pszFormat, CTString* pclOut, MessageArgs args) {
    pclOut->Set(sFormatMessage(pszFormat, args).c_str());
    return static_cast<uint32_t>(pclOut->nTaille());
}

uint32_t DLLRES_dwFormatMessage(const char* pszFormat, char** ppszOut, MessageArgs args) {
    const std::string sText = sFormatMessage(pszFormat, args);
    *ppszOut = sText.empty() ? nullptr : strdup(sText.c_str());
    return *ppszOut ? static_cast<uint32_t>(std::strlen(*ppszOut)) : 0;
}

void DLLRES_CommandeComposante(int nCode, void* pArgument) {
    switch (nCode) {
    case rescommand::SetLanguage: DLLRES_SetLangue(static_cast<int>(reinterpret_cast<intptr_t>(pArgument))); break;
    case rescommand::SetLoader: gpfnLoadStringRZM = reinterpret_cast<PFNLoadString>(pArgument); break;
    case rescommand::LoadString:
        if (auto* pstRequest = static_cast<stLoadStringRequest*>(pArgument))
            pstRequest->nResult = DLLRES_nLoadString(pstRequest->nId, pstRequest->pszBuffer, pstRequest->nSize);
        break;
    default: break;
    }
}
