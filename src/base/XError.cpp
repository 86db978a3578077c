/*
 * Fills, copies, moves and resets error objects that gather a level, codes, message texts, typed
 * information and nested sub-errors. Setting a user error looks up its definition, applies the
 * level and detail, then puts the formatted message at the front of the user message; message
 * numbers that cannot be loaded leave a note in the debug message instead. Texts go through the
 * virtual string functions, and TextMembers lists those that resets, copies and moves must handle.
 * An error owns its sub-errors, so copying duplicates the whole tree while a light copy hands it
 * over and leaves the source empty.
 */
#include "base/XError.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "base/Ansi.h"
#include "base/TString.h"
#include "base/XMalloc.h"
#include "base/XStream.h"

namespace {

constexpr char szNewLine[] = "\r\n";
constexpr uint32_t NoMessageId = 0xFFFFFFFF;

bool bIsEmpty(const char* pszText) {
    return !pszText || !*pszText;
}

/// Gives the formatted message, or false and a debug text that says why there is none.
bool bLoadMessage(uint32_t nId, MessageArgs args, std::string& sText) {
    CTString clFormat;
    if (!bLoadMessageOfNumber(nId, &clFormat)) {
        // The caller receives this text in sText together with false, and decides where the notice
        // goes.
        sText = sFormatMessage("##(CXError)-Ressource <%1$u> non chargée##"_ansi, MakeMessageArgs(nMessageIdOf(nId)));
        return false;
    }
    sText = sFormatMessage(clFormat.pszGet(), args);
    if (!sText.empty()) return true;
    sText = sFormatMessage("##(CXError)-Ressource <%1$u> vide. LastError = <%2$u>##",
                           MakeMessageArgs(nMessageIdOf(nId), errno));
    return false;
}

std::string sFormatIfArguments(const char* pszFormat, MessageArgs args) {
    // Without arguments the text is not parsed, so a percent sign in it survives. A null format
    // must not reach the std::string conversion, and so takes the other branch.
    return pszFormat && args.empty() ? pszFormat : sFormatMessage(pszFormat, args);
}

}  // namespace

CXError::CXError() {
    // The other constructors delegate to this one, directly or in steps, so the module name is in
    // place before Copy or TakeContent compares components.
    CXError::__vpszAllocString(&m_pszInternalModule, gszModuleName);
}

CXError::CXError(CXError* pclOther, bool bLight) : CXError(*pclOther, bLight) {}

CXError::CXError(CXError& clOther, bool bLight) : CXError() {
    if (bLight)
        TakeContent(clOther);
    else
        Copy(clOther);
}

CXError::CXError(const CXError& clOther) : CXError() {
    Copy(clOther);
}

CXError::CXError(uint32_t nCode, MessageArgs args) : CXError() {
    ChangeUserErrorList(nCode, args);
}

CXError::CXError(const char* pszDebugText, uint32_t nCode, MessageArgs args) : CXError(nCode, args) {
    AddDebugMessageNoFormat(pszDebugText);
}

CXError::~CXError() {
    RAZ();
    // RAZ leaves this text alone because it is not in TextMembers, so it is freed separately.
    CXError::__vDeleteString(&m_pszInternalModule);
}

CXError& CXError::operator=(const CXError& clOther) {
    // Copying first keeps the source intact while this error is reset, even if the source is this
    // error or one of its sub-errors.
    CXError clCopy(clOther);
    LightCopy(&clCopy);
    return *this;
}

// RAZ, Copy and TakeContent all walk this list: a new text member must be added here, or it will
// be neither freed nor copied. m_pszInternalModule is left out because it belongs to the object
// and not to its content.
std::array<char * CXError::*, 8> CXError::TextMembers() {
    return {&CXError::m_pszUserMessage,      &CXError::m_pszDebugMessage, &CXError::m_pszFunctionName,
            &CXError::m_pszModName,          &CXError::m_pszModVersion,   &CXError::m_pszSystemErrorMessage,
            &CXError::m_pszTraitmentCaption, &CXError::m_pszObjectName};
}

void CXError::RAZ() {
    for (const auto pMember : TextMembers())
        if (this->*pMember) __vDeleteString(&(this->*pMember));
    m_tabErrorIds.SupprimeTout();
    DeleteAllInfo();
    __DeleteAllSubError();
    // Set directly, because SetErrorLevel calls RAZ when the level drops to None and the two would
    // call each other without end.
    m_eLevel = eERRORLEVEL::None;
    m_nUserErrorCode = m_nCompatibilityCode = m_dwSystemErrorCode = m_nDetailId = 0;
    m_nFunctionSyntax = 0;
    m_wTraitmentLine = m_wTraitmentThread = 0;
}

void CXError::RAZUserMessage() {
    __vDeleteString(&m_pszUserMessage);
}

void CXError::SetErrorLevel(eERRORLEVEL eLevel) {
    // Because of this test, asking for None on an object that is not an error keeps any texts
    // already added to it.
    if (eLevel == m_eLevel) return;
    if (eLevel == eERRORLEVEL::None) RAZ();
    m_eLevel = eLevel;
}

// ---- Texts

char* CXError::__vpszAllocString(char** ppszMember, const char* pszText) {
    // Overwrites the member without freeing it, so callers pass one that holds nothing. The text
    // must not be null.
    return *ppszMember = strdup(pszText);
}

char* CXError::__vpszReallocString(char** ppszMember, const char* pszText) {
    if (pszText == *ppszMember) return *ppszMember;
    char* pszCopy = nullptr;
    // The copy is made before the old text is freed: pszText may point into it, and when memory is
    // short the old text survives.
    if (!__vpszAllocString(&pszCopy, pszText)) return nullptr;
    __vDeleteString(ppszMember);
    return *ppszMember = pszCopy;
}

char* CXError::__vpszReallocString(char** ppszMember, uint32_t nLength) {
    const bool bWasNull = !*ppszMember;
    // Widening before the addition keeps a length of 0xFFFFFFFF from wrapping to a size of 0.
    auto* pszResized = static_cast<char*>(XMALLOC_pResize_(*ppszMember, size_t{nLength} + 1));
    if (!pszResized) return nullptr;
    // A block that was null holds no text yet and must read as empty; otherwise the terminator
    // goes at the new length.
    pszResized[bWasNull ? 0 : nLength] = '\0';
    return *ppszMember = pszResized;
}

char* CXError::__vpszConcatString(char** ppszMember, const char* pszText) {
    // Both lengths are measured before the resize, which moves the terminator. The added text must
    // not lie inside the member, since the block may move; AddLine passes a separate string for
    // that reason.
    const size_t nOld = std::strlen(pszOrEmpty(*ppszMember));
    const size_t nAdded = std::strlen(pszText);
    if (nOld + nAdded > UINT32_MAX || !__vpszReallocString(ppszMember, static_cast<uint32_t>(nOld + nAdded)))
        return nullptr;
    // The extra byte copies the terminator: adding "cd" to "ab" resizes to length 4 and writes
    // three bytes at offset 2.
    std::memcpy(*ppszMember + nOld, pszText, nAdded + 1);
    return *ppszMember;
}

void CXError::__vDeleteString(char** ppszMember) {
    XMALLOC_Del_(std::exchange(*ppszMember, nullptr));
}

bool CXError::bSetText(char** ppszMember, const char* pszText) {
    // A null text clears the member and counts as success, so false means only that memory was
    // short.
    if (pszText) return __vpszReallocString(ppszMember, pszText) != nullptr;
    __vDeleteString(ppszMember);
    return true;
}

void CXError::AddLine(char** ppszMember, const char* pszText, ePLACE ePlace) {
    // Copied first, since the text may belong to the member about to change. With "A" stored,
    // adding "B" gives "A", CR LF, "B" at the end, or "B", CR LF, "A" at the front; an empty
    // member takes the text without a separator.
    const std::string sText = pszOrEmpty(pszText);
    if (bIsEmpty(*ppszMember))
        bSetText(ppszMember, sText.c_str());
    else if (ePlace == ePLACE::Last)
        __vpszConcatString(ppszMember, (szNewLine + sText).c_str());
    else
        bSetText(ppszMember, (sText + szNewLine + *ppszMember).c_str());
}

void CXError::AddMessage(char** ppszMember, uint32_t nId, MessageArgs args, ePLACE ePlace) {
    std::string sText;
    if (bLoadMessage(nId, args, sText))
        AddLine(ppszMember, sText.c_str(), ePlace);
    else
        AddDebugMessageNoFormat(sText.c_str());
    // Names this component only if no module is named yet, so adding a message does not displace
    // where the error came from.
    InitModInfo(false);
}

// ---- User error code

const stErrorDef* CXError::pstApplyDefinition(uint32_t nCode) {
    const stErrorDef* pstDef = pstFindErrorDef(nCode);
    if (pstDef) {
        m_nUserErrorCode = nCode;
        m_nDetailId = pstDef->nDetailId;
    } else {
        AddDebugMessage("##(CXError)-Pas de définition d'erreur dans gstErrorDef pour l'identifiant <%1$u>##"_ansi,
                        nCode);
    }
    // An undefined code leaves the previous user error code in place but still makes the error
    // fatal.
    SetErrorLevel(pstDef ? pstDef->eLevel : eERRORLEVEL::Fatal);
    return pstDef;
}

void CXError::SetUserErrorList(uint32_t nCode, MessageArgs args) {
    // Resets this error, but keeps its old texts alive: they may be among the arguments.
    const CXError clPrevious(this, true);
    ChangeUserErrorList(nCode, args);
}

void CXError::ChangeUserErrorList(uint32_t nCode, MessageArgs args) {
    if (pstApplyDefinition(nCode)) AddUserMessageListFirst(nCode, args);
    // Forced, unlike in AddMessage: a new user error code means that the error is now raised by
    // this component.
    InitModInfo(true);
}

void CXError::SetUserErrorMessage(uint32_t nCode, const char* pszText) {
    // The text may be one of this error's own, which RAZ frees.
    const std::string sText = pszOrEmpty(pszText);
    RAZ();
    ChangeUserErrorMessage(nCode, sText.c_str());
}

void CXError::ChangeUserErrorMessage(uint32_t nCode, const char* pszText) {
    if (pstApplyDefinition(nCode)) AddUserMessageFirst(pszText);
    InitModInfo(true);
}

uint32_t CXError::nGetRessourceIdFromUserErrorCode(uint32_t nCode) {
    const stErrorDef* pstDef = pstFindErrorDef(nCode);
    return pstDef ? pstDef->nMessageId : 0;
}

// ---- User and debug messages

void CXError::AddUserMessageList(uint32_t nId, MessageArgs args) {
    // The identifier is recorded even if its message then fails to load.
    m_tabErrorIds.xAjoute(nMessageIdOf(nId));
    AddMessage(&m_pszUserMessage, nId, args, ePLACE::Last);
}

void CXError::AddUserMessageListFirst(uint32_t nId, MessageArgs args) {
    // Inserted at the front to match the line order: with identifier 5 stored, adding 7 first
    // gives 7, 5. Plain texts record no identifier, so there can be more lines than identifiers.
    m_tabErrorIds.xInsere(nMessageIdOf(nId), 0);
    AddMessage(&m_pszUserMessage, nId, args, ePLACE::First);
}

void CXError::AddUserMessage(const char* pszText) {
    AddLine(&m_pszUserMessage, pszText, ePLACE::Last);
}

void CXError::AddUserMessageFirst(const char* pszText) {
    AddLine(&m_pszUserMessage, pszText, ePLACE::First);
}

void CXError::AddUserMessageNoFormat(const char* pszText) {
    // AddUserMessage itself would append an empty line to an existing message for such a text.
    if (!bIsEmpty(pszText)) AddUserMessage(pszText);
}

void CXError::AddDebugMessageList(uint32_t nId, MessageArgs args) {
    if (nId != NoMessageId) AddMessage(&m_pszDebugMessage, nId, args, ePLACE::Last);
}

void CXError::AddDebugMessageList(const char* pszFormat, MessageArgs args) {
    const std::string sText = sFormatIfArguments(pszFormat, args);
    if (!sText.empty()) return AddDebugMessageNoFormat(sText.c_str());
    const std::string sNotice =
        sFormatMessage("\r\n##(CXError)-Message non formaté : <%s>##"_ansi, MakeMessageArgs(pszFormat));
    // Appended directly because the notice brings its own line break, to which AddLine would add
    // another.
    __vpszConcatString(&m_pszDebugMessage, sNotice.c_str());
}

void CXError::AddDebugMessageNoFormat(const char* pszText) {
    if (!bIsEmpty(pszText)) AddLine(&m_pszDebugMessage, pszText, ePLACE::Last);
}

void CXError::AddDebugMessageFirst(const char* pszText) {
    if (!bIsEmpty(pszText)) AddLine(&m_pszDebugMessage, pszText, ePLACE::First);
}

// ---- System error

void CXError::SetSystemError(uint32_t dwCode) {
    m_dwSystemErrorCode = dwCode;
    if (dwCode == 0) return __vDeleteString(&m_pszSystemErrorMessage);
    // Unlike strerror, this is never translated into the encoding of the host's locale.
    const char* pszText =
        dwCode == syserr::LockedByOther ? "Locked by another process" : strerrordesc_np(static_cast<int>(dwCode));
    // strerrordesc_np gives null for a number it does not know; 9999, for instance, is then stored
    // as "Unknown error 9999".
    if (pszText)
        bSetText(&m_pszSystemErrorMessage, pszText);
    else
        SetSystemErrorMessage(dwCode, "Unknown error %u", dwCode);
}

void CXError::SetSystemErrorForGetHostBy(uint32_t dwCode) {
    m_dwSystemErrorCode = dwCode;
    // The text comes from h_errno and not from dwCode, so call this before another host lookup
    // replaces h_errno.
    bSetText(&m_pszSystemErrorMessage, hstrerror(h_errno));
}

void CXError::SetSystemErrorMessageList(uint32_t dwCode, const char* pszFormat, MessageArgs args) {
    m_dwSystemErrorCode = dwCode;
    bSetText(&m_pszSystemErrorMessage, sFormatIfArguments(pszFormat, args).c_str());
}

void CXError::SetSystemErrorMessageList(uint32_t nId, MessageArgs args) {
    std::string sText;
    // The result is ignored on purpose of storage: on failure sText holds the notice, which
    // becomes the system error text.
    bLoadMessage(nId, args, sText);
    // Passed without arguments, so the finished text is not formatted a second time. This also
    // sets the system code to 0.
    SetSystemErrorMessage(sText.c_str());
}

// ---- Where it was raised

void CXError::InitModInfo(bool bForce) {
    if (!bForce && !bIsEmpty(m_pszModName)) return;
    InitModName(gszModuleName);
    InitModVersion(gszModuleVersion);
}

void CXError::InitModName(const char* pszName) {
    bSetText(&m_pszModName, pszName);
}

void CXError::InitModVersion(const char* pszVersion) {
    bSetText(&m_pszModVersion, pszVersion);
}

void CXError::SetVMContext(const char* pszCaption, const char* pszObject, uint16_t wLine, uint16_t wThread) {
    // The line and thread change only once both texts are stored.
    if (!bSetText(&m_pszTraitmentCaption, pszCaption) || !bSetText(&m_pszObjectName, pszObject)) return;
    m_wTraitmentLine = wLine;
    m_wTraitmentThread = wThread;
}

void CXError::SetFunctionName(const char* pszName, uint8_t nSyntax) {
    if (bSetText(&m_pszFunctionName, pszName)) m_nFunctionSyntax = nSyntax;
}

// ---- Sub-errors

void CXError::__AddSubError(CXError* pclError, bool bLight, bool bNoUserMessage) {
    // Made before the array is looked at, since the source may be this very error.
    auto pclSubError = std::make_unique<CXError>(pclError, bLight);
    // Created on first use. If this error was itself moved into the new sub-error, its array went
    // along and a fresh one is needed here.
    if (!m_ptabSubErrors) m_ptabSubErrors = new CTTableau<CXError*>;
    m_ptabSubErrors->xAjoute(pclSubError.get());
    // The unique_ptr lets go only after the array holds the pointer, so a failed insertion does
    // not leak the sub-error.
    const CXError* pclAdded = pclSubError.release();
    // The new entry is already counted, so 1 means that it is the first.
    if (!bNoUserMessage && nGetNbSubError() == 1) AddUserMessage(pclAdded->pszGetUserMessage());
}

void CXError::__DeleteAllSubError() {
    // Detached before anything is deleted, so the member never points at an array being destroyed.
    // Each deleted sub-error frees its own sub-errors in turn through its destructor.
    const std::unique_ptr<CTTableau<CXError*>> ptabSubErrors(std::exchange(m_ptabSubErrors, nullptr));
    if (!ptabSubErrors) return;
    for (const CXError* pclSubError : *ptabSubErrors) delete pclSubError;
}

CXError* CXError::pclGetSubError(int n) const {
    return n >= 0 && n < nGetNbSubError() ? (*m_ptabSubErrors)[n] : nullptr;
}

// ---- Copies

bool CXError::bSameComponent(const CXError& clOther) const {
    // Compares the characters, since each object holds its own allocated copy of the name.
    return std::strcmp(pszOrEmpty(m_pszInternalModule), pszOrEmpty(clOther.m_pszInternalModule)) == 0;
}

// A numeric member added to the class must be listed here and in RAZ, or copies will lose it and
// resets will keep it.
void CXError::CopyNumbers(const CXError& clOther) {
    m_eLevel = clOther.m_eLevel;
    m_nUserErrorCode = clOther.m_nUserErrorCode;
    m_nCompatibilityCode = clOther.m_nCompatibilityCode;
    m_dwSystemErrorCode = clOther.m_dwSystemErrorCode;
    m_nDetailId = clOther.m_nDetailId;
    m_nFunctionSyntax = clOther.m_nFunctionSyntax;
    m_wTraitmentLine = clOther.m_wTraitmentLine;
    m_wTraitmentThread = clOther.m_wTraitmentThread;
}

void CXError::Copy(const CXError& clOther) {
    // Copying onto itself would empty the lists it reads from, and the sub-error loop would chase
    // a count that grows with each addition.
    if (&clOther == this) return;
    CopyNumbers(clOther);
    for (const auto pMember : TextMembers()) bSetText(&(this->*pMember), clOther.*pMember);

    m_tabErrorIds.SupprimeTout();
    for (const uint32_t nId : clOther.m_tabErrorIds) m_tabErrorIds.xAjoute(nId);

    DeleteAllInfo();
    // A data access is carried over only between errors made by the same component.
    for (const _stERRORINFO& stInfo : clOther.m_tabInfos)
        if (stInfo.eKind != EIT_DATAACCESS || bSameComponent(clOther)) StoreInfo(stInfo);

    // The user message is suppressed because the text copied above is already complete.
    for (int n = 0; n < clOther.nGetNbSubError(); ++n) __AddSubError(clOther.pclGetSubError(n), false, true);
}

void CXError::LightCopy(CXError* pclOther) {
    if (pclOther == this) return;
    // The source may be one of the sub-errors that are about to go.
    CTTableau<CXError*>* ptabOldSubErrors = std::exchange(m_ptabSubErrors, nullptr);
    // With the array detached, this reset leaves the old sub-errors alive until the source has
    // been emptied.
    RAZ();
    TakeContent(*pclOther);
    // Puts the old array back so that __DeleteAllSubError, which works on the member, frees it;
    // the line after that restores the new one.
    std::swap(m_ptabSubErrors, ptabOldSubErrors);
    __DeleteAllSubError();
    m_ptabSubErrors = ptabOldSubErrors;
}

/// This error must be empty.
void CXError::TakeContent(CXError& clOther) {
    CopyNumbers(clOther);
    // This error's texts are null, so the swap leaves the source with nulls and nothing is copied
    // or freed.
    for (const auto pMember : TextMembers()) std::swap(this->*pMember, clOther.*pMember);
    // Must come before the information table is taken over, or the data access would move along
    // with it.
    if (!bSameComponent(clOther)) clOther.DeleteInfo(EIT_DATAACCESS);
    m_tabErrorIds.Recupere(&clOther.m_tabErrorIds);
    m_tabInfos.Recupere(&clOther.m_tabInfos);
    std::swap(m_ptabSubErrors, clOther.m_ptabSubErrors);
    // Clears what the swaps left behind in the source, such as its level and codes.
    clOther.RAZ();
}
