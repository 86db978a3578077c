#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "base/ErrorDefinitions.h"
#include "base/Messages.h"
#include "base/RZUnknown.h"
#include "base/TableauDeBuffer.h"

class CTString;

inline constexpr char gszModuleName[] = "rz140vx.so";
inline constexpr char gszModuleVersion[] = "14.00Icb";

/// The kinds of typed information. Those without a remark hold a copy of a text.
enum eERRORINFOTYPE : uint32_t {
    EIT_NONE = 0,
    EIT_SRCFILE = 1,
    EIT_DSTFILE = 2,
    EIT_USERNAME = 3,
    EIT_HELPFILE = 4,
    EIT_PATHRZD = 5,
    EIT_LOGICALTABLENAME = 6,
    EIT_ITEMNAME = 7,
    EIT_PATHFIC = 8,
    EIT_PATHNDX = 9,
    EIT_PATHMMO = 10,
    EIT_LINKNAME = 11,
    EIT_RECNUM = 12,  ///< a 64-bit number
    EIT_ODBCCODE = 13,
    EIT_ODBCDESCRIPTION = 14,
    EIT_BASECODE = 15,    ///< a 32-bit number
    EIT_NATIVECODE = 16,  ///< a 32-bit number
    EIT_ADOCODE = 17,     ///< a 32-bit number
    EIT_BASEMESSAGE = 18,
    EIT_NATIVEMESSAGE = 19,
    EIT_ADOMESSAGE = 20,
    EIT_DATAACCESS = 21,  ///< a CRZUnknown, held with one reference
    EIT_INFOCLIENT = 22,
    EIT_INFOSERVEUR = 23,
    EIT_PILEKL = 24,
    EIT_DATEHEURE = 25,
    EIT_LOCKINFO = 26,
    EIT_CORRIGE_ETAT = 27,
    EIT_INFOCS = 28,
    EIT_CONNECTION = 29,  ///< a pointer that is neither owned nor printed
    EIT_XINFO = 30,       ///< a 32-bit word of xinfo:: bits
    EIT_COMPOSANT = 31,
    EIT_SERVEURCS = 32,
    EIT_PILEC = 33,
};

namespace xinfo {
inline constexpr uint32_t RightsError = 1;
inline constexpr uint32_t NoAutomaticHandling = 2;
}  // namespace xinfo

/// A set of dump:: bits.
using eXERROR_INFO = uint32_t;

namespace dump {
inline constexpr eXERROR_INFO Module = 0x001;
inline constexpr eXERROR_INFO Context = 0x002;
inline constexpr eXERROR_INFO Level = 0x004;
inline constexpr eXERROR_INFO UserCode = 0x008;
inline constexpr eXERROR_INFO CompatibilityCode = 0x010;
inline constexpr eXERROR_INFO SystemCode = 0x020;
inline constexpr eXERROR_INFO SystemMessage = 0x040;
inline constexpr eXERROR_INFO UserMessage = 0x080;
inline constexpr eXERROR_INFO DebugMessage = 0x100;
inline constexpr eXERROR_INFO Infos = 0x200;
inline constexpr eXERROR_INFO Detail = 0x400;
inline constexpr eXERROR_INFO SubErrors = 0x800;
inline constexpr eXERROR_INFO All = 0xFFF;
inline constexpr eXERROR_INFO NoUserMessageCaption = 0x40000000;
inline constexpr eXERROR_INFO SkipEmpty = 0x80000000;
}  // namespace dump

/// The error object of the whole system: thrown by value, caught by reference, or filled through a pointer.
///
/// Texts given are copied, and may be the error's own. Texts returned are never null and last until the member
/// changes. Messages are lists of lines joined by CR LF. One thread uses an error at a time.
class CXError : public CRZUnknown {
public:
    CXError();
    /// Copies `other`, or with `bLight` moves its content here and leaves it empty.
    CXError(CXError* pclOther, bool bLight);
    CXError(CXError& clOther, bool bLight);
    CXError(const CXError& clOther);
    /// As SetUserError. `pszDebugText` is added to the debug message as it stands.
    CXError(uint32_t nCode, MessageArgs args);
    CXError(const char* pszDebugText, uint32_t nCode, MessageArgs args);
    template <MessageArgument... Args>
    explicit CXError(MessageFor<Args...> nCode, const Args&... args) : CXError(nCode, MakeMessageArgs(args...)) {}
    template <MessageArgument... Args>
    CXError(const char* pszDebugText, MessageFor<Args...> nCode, const Args&... args)
        : CXError(pszDebugText, nCode, MakeMessageArgs(args...)) {}
    ~CXError() override;

    /// Unlike Copy, replaces the sub-errors too.
    CXError& operator=(const CXError& clOther);

    int nGetVersion() const { return 2; }
    int nGetCompatSince() const { return 2; }

    /// Back to no error.
    void RAZ();
    /// Drops the user message; its identifiers stay.
    void RAZUserMessage();

    // Level

    /// Going from an error to eERRORLEVEL::None resets everything.
    void SetErrorLevel(eERRORLEVEL eLevel);
    eERRORLEVEL eGetErrorLevel() const { return m_eLevel; }
    bool bIsError() const { return m_eLevel != eERRORLEVEL::None; }

    // User error code. The Set forms reset the error first; the Change forms put the new message before the old one.
    // Level and detail come from gstErrorDef; a code that is not there only makes the error fatal, with a debug text.

    template <MessageArgument... Args>
    void SetUserError(MessageFor<Args...> nCode, const Args&... args) {
        SetUserErrorList(nCode, MakeMessageArgs(args...));
    }
    template <MessageArgument... Args>
    void ChangeUserError(MessageFor<Args...> nCode, const Args&... args) {
        ChangeUserErrorList(nCode, MakeMessageArgs(args...));
    }
    void SetUserErrorList(uint32_t nCode, MessageArgs args);
    void ChangeUserErrorList(uint32_t nCode, MessageArgs args);
    /// With a text in place of the code's own message.
    void SetUserErrorMessage(uint32_t nCode, const char* pszText);
    void ChangeUserErrorMessage(uint32_t nCode, const char* pszText);
    /// The message identifier of a code; 0 for an undefined one.
    static uint32_t nGetRessourceIdFromUserErrorCode(uint32_t nCode);

    void SetUserErrorCode(uint32_t nCode) { m_nUserErrorCode = nCode; }
    uint32_t nGetUserErrorCode() const { return m_nUserErrorCode; }
    /// The compatibility code and the batch operation are one member.
    void SetUserErrorCode55(uint32_t nCode) { m_nCompatibilityCode = nCode; }
    uint32_t nGetUserErrorCode55() const { return m_nCompatibilityCode; }
    void SetBatchOperation(uint32_t nOperation) { m_nCompatibilityCode = nOperation; }
    uint32_t nGetBatchOperation() const { return m_nCompatibilityCode; }

    // User message. None of these changes the level. A user error code may stand for its message identifier.

    template <MessageArgument... Args>
    void AddUserMessage(MessageFor<Args...> nId, const Args&... args) {
        AddUserMessageList(nId, MakeMessageArgs(args...));
    }
    template <MessageArgument... Args>
    void AddUserMessageFirst(MessageFor<Args...> nId, const Args&... args) {
        AddUserMessageListFirst(nId, MakeMessageArgs(args...));
    }
    void AddUserMessageList(uint32_t nId, MessageArgs args);
    void AddUserMessageListFirst(uint32_t nId, MessageArgs args);
    void AddUserMessage(const char* pszText);
    void AddUserMessageFirst(const char* pszText);
    /// Ignores a null or empty text.
    void AddUserMessageNoFormat(const char* pszText);
    const char* pszGetUserMessage() const { return pszOrEmpty(m_pszUserMessage); }

    /// The identifiers of the messages, in their order in the user message; 0 past the last.
    uint32_t nNumErrorId() const { return static_cast<uint32_t>(m_tabErrorIds.nGetNbElement()); }
    uint32_t nGetErrorId(uint32_t i) const { return i < nNumErrorId() ? m_tabErrorIds[static_cast<int>(i)] : 0; }

    // Debug message

    template <MessageArgument... Args>
    void AddDebugMessage(MessageFor<Args...> nId, const Args&... args) {
        AddDebugMessageList(nId, MakeMessageArgs(args...));
    }
    /// A text without arguments is added as it stands.
    template <MessageArgument... Args>
    void AddDebugMessage(const char* pszFormat, const Args&... args) {
        AddDebugMessageList(pszFormat, MakeMessageArgs(args...));
    }
    /// Ignores the identifier 0xFFFFFFFF.
    void AddDebugMessageList(uint32_t nId, MessageArgs args);
    void AddDebugMessageList(const char* pszFormat, MessageArgs args);
    /// Both ignore a null or empty text.
    void AddDebugMessageNoFormat(const char* pszText);
    void AddDebugMessageFirst(const char* pszText);
    const char* pszGetDebugMessage() const { return pszOrEmpty(m_pszDebugMessage); }

    // System error

    /// Stores an `errno` value with its text.
    void SetSystemError(uint32_t dwCode);
    /// Stores the code with the text of the current `h_errno`.
    void SetSystemErrorForGetHostBy(uint32_t dwCode);
    /// A text without arguments is stored as it stands. The forms without a code set it to 0.
    template <MessageArgument... Args>
    void SetSystemErrorMessage(const char* pszFormat, const Args&... args) {
        SetSystemErrorMessageList(0, pszFormat, MakeMessageArgs(args...));
    }
    template <MessageArgument... Args>
    void SetSystemErrorMessage(uint32_t dwCode, const char* pszFormat, const Args&... args) {
        SetSystemErrorMessageList(dwCode, pszFormat, MakeMessageArgs(args...));
    }
    /// A number followed by a C string selects the form above: pass such a first argument as a string_view.
    template <MessageArgument... Args>
    void SetSystemErrorMessage(MessageFor<Args...> nId, const Args&... args) {
        SetSystemErrorMessageList(nId, MakeMessageArgs(args...));
    }
    void SetSystemErrorMessageList(uint32_t dwCode, const char* pszFormat, MessageArgs args);
    void SetSystemErrorMessageList(uint32_t nId, MessageArgs args);
    uint32_t dwGetSystemErrorCode() const { return m_dwSystemErrorCode; }
    const char* pszGetSystemErrorMessage() const { return pszOrEmpty(m_pszSystemErrorMessage); }

    // Where it was raised

    /// Names this component as the module: always with `bForce`, otherwise only when none is named yet.
    void InitModInfo(bool bForce);
    void InitModName(const char* pszName);
    void InitModVersion(const char* pszVersion);
    const char* pszGetModName() const { return pszOrEmpty(m_pszModName); }
    const char* pszGetModVersion() const { return pszOrEmpty(m_pszModVersion); }

    void SetVMContext(const char* pszCaption, const char* pszObject, uint16_t wLine, uint16_t wThread);
    const char* pszGetTraitmentCaption() const { return pszOrEmpty(m_pszTraitmentCaption); }
    const char* pszGetObjectName() const { return pszOrEmpty(m_pszObjectName); }
    uint16_t wGetTraitmentLine() const { return m_wTraitmentLine; }
    uint16_t wGetTraitmentThread() const { return m_wTraitmentThread; }

    void SetFunctionName(const char* pszName, uint8_t nSyntax);
    const char* pszGetFunctionName() const { return pszOrEmpty(m_pszFunctionName); }
    uint8_t nGetFunctionSyntax() const { return m_nFunctionSyntax; }

    void SetDetailId(uint32_t nDetailId) { m_nDetailId = nDetailId; }
    uint32_t nGetDetailId() const { return m_nDetailId; }

    // Typed information: at most one entry of each kind, in the order of first addition.

    /// `pValue` is the text, the address of the number, the CRZUnknown or the pointer. Null changes nothing.
    void AddInfo(eERRORINFOTYPE eKind, const void* pValue);
    /// The same, finding the CRZUnknown inside an object of a derived class.
    template <class T>
    requires std::is_convertible_v<T*, const CRZUnknown*>
    void AddInfo(eERRORINFOTYPE eKind, T* pclObject) {
        const void* pUnknown = static_cast<const CRZUnknown*>(pclObject);
        AddInfo(eKind, eKind == EIT_DATAACCESS ? pUnknown : static_cast<const void*>(pclObject));
    }
    /// Sets an entry of one of the numeric kinds.
    void AddInfoNumber(eERRORINFOTYPE eKind, int64_t llValue);
    void DeleteInfo(eERRORINFOTYPE eKind);

    uint32_t nNumInfo() const { return static_cast<uint32_t>(m_tabInfos.nGetNbElement()); }
    /// `*ppValue` receives the text, the CRZUnknown, the pointer, or a 32-bit number in place of a pointer. For
    /// EIT_RECNUM the caller points it at the 8 bytes that receive the number. Past the last entry the kind is
    /// EIT_NONE.
    void GetInfo(uint32_t i, eERRORINFOTYPE* peKind, const void** ppValue) const;
    /// As GetInfo, by kind; `ppValue` may be null.
    bool bGetInfo(eERRORINFOTYPE eKind, const void** ppValue) const;
    /// Typed readings: null or false when there is no such entry.
    const char* pszGetInfo(eERRORINFOTYPE eKind) const;
    bool bGetInfoNumber(eERRORINFOTYPE eKind, int64_t* pllValue) const;
    CRZUnknown* pclGetDataAccess() const;

    /// Set, clear and test xinfo:: bits.
    void SetXInfo(uint32_t dwBits, bool bSet);
    bool __bGetXInfo(uint32_t dwBits) const;
    void SetErreurDroit(bool bSet) { SetXInfo(xinfo::RightsError, bSet); }
    /// Marks a rights error when the stored system error is `dwCode`.
    void SetErreurDroitOnSystemError(uint32_t dwCode);
    bool bErreurDroit() const { return __bGetXInfo(xinfo::RightsError); }
    void SansTraitementAutomatique() { SetXInfo(xinfo::NoAutomaticHandling, true); }
    bool bSansTraitementAutomatique() const { return __bGetXInfo(xinfo::NoAutomaticHandling); }

    // Sub-errors, which belong to their parent alone. The user message of the first is appended to the parent's.

    void AddSubError(const CXError* pclError) { __AddSubError(const_cast<CXError*>(pclError), false, false); }
    /// The Light forms leave `pclError` empty.
    void AddSubErrorLight(CXError* pclError) { __AddSubError(pclError, true, false); }
    void AddSubErrorLightNoUserMessage(CXError* pclError) { __AddSubError(pclError, true, true); }
    void DeleteAllSubError() { __DeleteAllSubError(); }
    /// Null when there is no such sub-error.
    CXError* pclGetSubError(int n) const;
    int nGetNbSubError() const { return m_ptabSubErrors ? m_ptabSubErrors->nGetNbElement() : 0; }

    // Copies. The reference count is never copied, nor a data access from one component to another.

    /// Keeps this error's sub-errors and appends the other's: call RAZ first to reuse an error.
    void Copy(const CXError& clOther);
    void Copy(const CXError* pclOther) { Copy(*pclOther); }
    /// Moves the other's whole content here and leaves it empty.
    void LightCopy(CXError* pclOther);

    // Dumps

    CTString StringDump(eXERROR_INFO dwSections) const;
    CTString StringDump() const;
    /// Appends the line of one entry, whose value is as GetInfo gives it.
    void DumpInfo(eERRORINFOTYPE eKind, const void* pValue, CTString* pclOut) const;
    void TraceDump() const {}

protected:
    struct _stERRORINFO {
        eERRORINFOTYPE eKind;
        union {
            char* pszText;
            int64_t llNumber;
            CRZUnknown* pclObject;
            const void* pPointer;
        };
    };

    // Every text is allocated and freed through these, and so by the component that made the error. They return the
    // member, or null when memory is short.
    virtual char* __vpszAllocString(char** ppszMember, const char* pszText);
    virtual char* __vpszReallocString(char** ppszMember, const char* pszText);
    virtual char* __vpszReallocString(char** ppszMember, uint32_t nLength);
    virtual char* __vpszConcatString(char** ppszMember, const char* pszText);
    virtual void __vDeleteString(char** ppszMember);
    virtual void __AddSubError(CXError* pclError, bool bLight, bool bNoUserMessage);
    virtual void __DeleteAllSubError();

    eERRORLEVEL m_eLevel = eERRORLEVEL::None;
    uint32_t m_nUserErrorCode = 0;
    char* m_pszUserMessage = nullptr;
    char* m_pszDebugMessage = nullptr;
    char* m_pszFunctionName = nullptr;
    char* m_pszModName = nullptr;
    char* m_pszModVersion = nullptr;
    uint8_t m_nFunctionSyntax = 0;
    uint32_t m_nDetailId = 0;
    CTTableau<uint32_t> m_tabErrorIds;
    CTTableau<_stERRORINFO> m_tabInfos;
    uint32_t m_dwSystemErrorCode = 0;
    char* m_pszSystemErrorMessage = nullptr;
    char* m_pszTraitmentCaption = nullptr;
    uint16_t m_wTraitmentLine = 0;
    uint16_t m_wTraitmentThread = 0;
    CTTableau<CXError*>* m_ptabSubErrors = nullptr;
    char* m_pszObjectName = nullptr;
    char* m_pszInternalModule = nullptr;  ///< the component that made this object; RAZ and copies leave it alone
    uint32_t m_nCompatibilityCode = 0;

private:
    enum class ePLACE { First, Last };
    enum class eINFOFORM { Invalid, Text, Number32, Number64, Object, Pointer };

    static const char* pszOrEmpty(const char* pszText) { return pszText ? pszText : ""; }
    static eINFOFORM eFormOf(eERRORINFOTYPE eKind);
    static std::array<char * CXError::*, 8> TextMembers();

    bool bSetText(char** ppszMember, const char* pszText);
    void AddLine(char** ppszMember, const char* pszText, ePLACE ePlace);
    void AddMessage(char** ppszMember, uint32_t nId, MessageArgs args, ePLACE ePlace);
    const stErrorDef* pstApplyDefinition(uint32_t nCode);

    int nFindInfo(eERRORINFOTYPE eKind) const;
    void StoreInfo(_stERRORINFO stInfo);
    void FreeInfo(_stERRORINFO& stInfo);
    void DeleteAllInfo();

    bool bSameComponent(const CXError& clOther) const;
    void CopyNumbers(const CXError& clOther);
    void TakeContent(CXError& clOther);
};
