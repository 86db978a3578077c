#pragma once

#include <cstdint>
#include <type_traits>

#include "base/MessageFormat.h"

// Every message is one row `MESSAGE(number, Name, "text")` of BaseMessages.def or EngineMessages.def. The number is a
// message identifier, or from 70000 up a user error code (ErrorDefinitions.h gives its identifier and level). The text
// is ASCII and is a format (MessageFormat.h).

class CTString;
struct HINSTANCE__;

namespace err {
#define MESSAGE(number, name, text) inline constexpr uint32_t name = number;
#include "base/BaseMessages.def"
#include "base/EngineMessages.def"
#undef MESSAGE
}  // namespace err

/// The text of the row with exactly that number, or null. Two rows with one number are duplicate labels here.
constexpr const char* pszMessageRow(uint32_t nNumber) {
    switch (nNumber) {
#define MESSAGE(number, name, text) \
    case number:                    \
        return text;
#include "base/BaseMessages.def"
#include "base/EngineMessages.def"
#undef MESSAGE
    default: return nullptr;
    }
}

/// Marks a message number that is only known at run time, and whose arguments the compiler cannot check:
/// `clError.AddUserMessage(RuntimeMessage(nId), pszName)`.
struct RuntimeMessage {
    constexpr explicit RuntimeMessage(uint32_t nValue) : nNumber(nValue) {}
    uint32_t nNumber;
};

/// A message number whose text the compiler has checked against the kinds of its arguments.
template <eMESSAGEARG... aeKinds>
class CCheckedMessage {
public:
    consteval CCheckedMessage(uint32_t nNumber) : m_nNumber(nNumber) {
        constexpr eMESSAGEARG aeGiven[] = {aeKinds..., eMESSAGEARG::Text};  // the last keeps the array from being empty
        const char* pszText = pszMessageRow(nNumber);
        if (!pszText) throw "no message has this number";
        if (!bFormatAccepts(pszText, {aeGiven, sizeof...(aeKinds)})) throw "the arguments do not fit the message";
    }
    constexpr CCheckedMessage(RuntimeMessage stMessage) : m_nNumber(stMessage.nNumber) {}

    constexpr operator uint32_t() const { return m_nNumber; }

private:
    uint32_t m_nNumber;
};

/// The parameter type for a message number that is followed by its arguments. It takes a constant such as
/// `err::CopyFailed`, and fails the build unless the arguments fit its text (extra ones are allowed), or a
/// RuntimeMessage:
///
///     template <MessageArgument... Args>
///     void Log(MessageFor<Args...> nMessage, const Args&... args) { LogList(nMessage, MakeMessageArgs(args...)); }
template <class... Args>
using MessageFor = std::type_identity_t<CCheckedMessage<eMessageArgKind<Args>()...>>;

/// The machine's own source of texts: writes the text and returns its length, or 0 when it has none.
using PFNLoadString = int (*)(uint32_t nId, char* pszBuffer, int nSize);

bool DLLRES_bInit(HINSTANCE__* hInstance, int nUnused);
void DLLRES_Term();
/// False: the texts are compiled in, not kept in a library of their own.
bool DLLRES_bUtiliseDLLRes();
HINSTANCE__* ghGetRessourceHandle();
/// The language flag: non-zero selects the English names of the commands.
void DLLRES_SetLangue(int nLangue2);
bool DLLRES_bLangue2();
void DLLRES_SetFichierRZM(const char* pszPath);

/// The text of a message identifier, from the machine's loader when it has one and otherwise from the rows, where a
/// number above 16 bits stands for its low 16 bits. False, with `pclText` unchanged, when there is none.
bool DLLRES_bLoadString(uint32_t nId, CTString* pclText);
/// The same into a buffer, cut to `nSize` - 1 characters. Returns the length written, 0 when there is no text.
int DLLRES_nLoadString(uint32_t nId, char* pszBuffer, int nSize);
/// The text of a message identifier or of a user error code: the loader is asked for the code's identifier, and the
/// rows give a code's own text before the one that it shares with the other codes of its identifier.
bool bLoadMessageOfNumber(uint32_t nNumber, CTString* pclText);

/// The loader's text alone; 0 or false when it has none or no loader is installed.
int RZM_nLoadString(uint32_t nId, char* pszBuffer, int nSize);
bool RZM_bLoadString(uint32_t nId, CTString* pclText);

/// Formats a message into a new block of the C heap, which the caller frees. Returns the length; for 0, `*ppszOut` is
/// null.
int DLLRES_nFormatMessageList(uint32_t nId, char** ppszOut, MessageArgs args);
/// Formats a message; false when there is no such message or the result is empty.
bool DLLRES_bFormatMessageList(uint32_t nId, CTString* pclOut, MessageArgs args);
/// Formats a text of the caller's and returns the length of the result.
uint32_t DLLRES_dwFormatMessage(const char* pszFormat, CTString* pclOut, MessageArgs args);
uint32_t DLLRES_dwFormatMessage(const char* pszFormat, char** ppszOut, MessageArgs args);

template <MessageArgument... Args>
int DLLRES_nFormatMessage(MessageFor<Args...> nId, char** ppszOut, const Args&... args) {
    return DLLRES_nFormatMessageList(nId, ppszOut, MakeMessageArgs(args...));
}

template <MessageArgument... Args>
bool DLLRES_bFormatMessage(MessageFor<Args...> nId, CTString* pclOut, const Args&... args) {
    return DLLRES_bFormatMessageList(nId, pclOut, MakeMessageArgs(args...));
}

/// The codes of CommandeComposante, and what its argument is for each.
namespace rescommand {
inline constexpr int SetLanguage = 0;  ///< the language flag itself
inline constexpr int SetLoader = 2;    ///< a PFNLoadString, or null to remove it
inline constexpr int LoadString = 3;   ///< an stLoadStringRequest
}  // namespace rescommand

struct stLoadStringRequest {
    uint32_t dwUnused;
    uint32_t nId;
    char* pszBuffer;
    int32_t nSize;
    int32_t nResult;  ///< receives the result of DLLRES_nLoadString
};

/// What a component's export `CommandeComposante` does. Other codes are ignored.
void DLLRES_CommandeComposante(int nCode, void* pArgument);
