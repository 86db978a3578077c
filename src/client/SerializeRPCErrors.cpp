// Errors in a message.
#include "base/XError.h"
#include "client/SerializeRPC.h"

namespace {

// ReadError calls itself for sub-errors, so this bounds the stack that a message can use. The
// outer error is depth 0; depth 64 is still read and 65 throws.
constexpr int nMaxSubErrorDepth = 64;

// What follows the kind of an information entry. WriteInfo and ReadInfo both ask eFormOf, which
// keeps them in step; a Placeholder is a 32-bit number that the reader drops.
enum class eINFOFORM { Nothing, Text, Number32, Number64, Placeholder };

eINFOFORM eFormOf(uint32_t dwKind, uint32_t dwFlags) {
    switch (dwKind) {
    case EIT_RECNUM: return eINFOFORM::Number64;
    case EIT_BASECODE:
    case EIT_NATIVECODE:
    case EIT_ADOCODE: return eINFOFORM::Number32;
    case EIT_DATAACCESS: return eINFOFORM::Placeholder;
    case EIT_INFOCLIENT:
    case EIT_INFOSERVEUR:
    case EIT_PILEKL:
    // Without ErrorOrigin the kind still travels, but no value follows it.
    case EIT_DATEHEURE: return dwFlags & rpcflag::ErrorOrigin ? eINFOFORM::Text : eINFOFORM::Nothing;
    case EIT_NONE:
    case EIT_CORRIGE_ETAT: return eINFOFORM::Nothing;
    default: return dwKind <= EIT_INFOCS ? eINFOFORM::Text : eINFOFORM::Nothing;
    }
}

void WriteInfo(CRZBuffer& clBuffer, const CXError& clError, uint32_t nInfo, uint32_t dwFlags) {
    int64_t llNumber = 0;
    eERRORINFOTYPE eKind = EIT_NONE;
    const void* pValue = &llNumber;
    clError.GetInfo(nInfo, &eKind, &pValue);
    // The entry is replaced rather than left out, because the number of entries has already been
    // written. EIT_INFOCS has the Text form, so an empty text completes it.
    if (eKind == EIT_DATAACCESS && pValue) {
        // An access means nothing to the peer.
        clBuffer << uint32_t{EIT_INFOCS};
        clBuffer.SetString("");
        return;
    }
    clError.bGetInfoNumber(eKind, &llNumber);
    clBuffer << uint32_t{eKind};
    switch (eFormOf(eKind, dwFlags)) {
    case eINFOFORM::Text: clBuffer.SetString(clError.pszGetInfo(eKind)); break;
    case eINFOFORM::Number64: clBuffer << llNumber; break;
    case eINFOFORM::Number32:
    case eINFOFORM::Placeholder: clBuffer << static_cast<uint32_t>(llNumber); break;
    case eINFOFORM::Nothing: break;
    }
}

void ReadInfo(CRZBuffer& clBuffer, CXError& clError, uint32_t dwFlags) {
    const auto eKind = eERRORINFOTYPE{clBuffer.Read<uint32_t>()};
    switch (eFormOf(eKind, dwFlags)) {
    case eINFOFORM::Text: clError.AddInfo(eKind, clBuffer.xpszGetString()); break;
    case eINFOFORM::Number64: clError.AddInfoNumber(eKind, clBuffer.Read<int64_t>()); break;
    // The writer cuts the number to 32 bits, and the signed read restores a negative one: -2
    // travels as 4294967294 and comes back as -2.
    case eINFOFORM::Number32: clError.AddInfoNumber(eKind, clBuffer.Read<int32_t>()); break;
    // The number must still be consumed, or the next entry would be read from the wrong place.
    case eINFOFORM::Placeholder: clBuffer.Read<uint32_t>(); break;
    case eINFOFORM::Nothing: break;
    }
}

// The fields come as caption, line, function, syntax and object name. The setters group them
// differently, so the first four are read into locals to keep that order.
void ReadMachineContext(CRZBuffer& clBuffer, CXError& clError) {
    const char* pszCaption = clBuffer.xpszGetString();
    const auto wLine = clBuffer.Read<uint16_t>();
    const char* pszFunction = clBuffer.xpszGetString();
    const auto bySyntax = clBuffer.Read<uint8_t>();
    clError.SetVMContext(pszCaption, clBuffer.xpszGetString(), wLine, 0);
    clError.SetFunctionName(pszFunction, bySyntax);
}

// Reads the fields in the exact order in which bSerializeErreur writes them. They have no tags, so
// a change to one side needs the same change on the other.
void ReadError(CRZBuffer& clBuffer, CXError& clError, uint32_t dwFlags, int nDepth) {
    if (nDepth > nMaxSubErrorDepth) xThrowInvalidMessage();
    // The version is present only after a module name that is not empty.
    if (const char* pszModule = clBuffer.xpszGetString(); *pszModule) {
        clError.InitModName(pszModule);
        clError.InitModVersion(clBuffer.xpszGetString());
    }
    clError.SetErrorLevel(eERRORLEVEL{clBuffer.Read<uint32_t>()});
    clError.SetUserErrorCode(clBuffer.Read<uint32_t>());
    clError.SetUserErrorCode55(clBuffer.Read<uint32_t>());
    const auto dwSystemCode = clBuffer.Read<uint32_t>();
    // A system text is stored with its code; without a text, a code of 0 means that there is no
    // system error to set.
    if (const char* pszSystem = clBuffer.xpszGetString(); *pszSystem)
        clError.SetSystemErrorMessage(dwSystemCode, pszSystem);
    else if (dwSystemCode != 0)
        clError.SetSystemError(dwSystemCode);
    if (const char* pszUser = clBuffer.xpszGetString(); *pszUser) clError.AddUserMessageFirst(pszUser);
    clError.AddDebugMessageNoFormat(clBuffer.xpszGetString());
    clError.SetDetailId(clBuffer.Read<uint32_t>());
    if (dwFlags & rpcflag::ErrorContext) ReadMachineContext(clBuffer, clError);

    for (uint32_t n = CSerializeRPC::xdwGetCount(&clBuffer, sizeof(uint32_t)); n > 0; --n)
        ReadInfo(clBuffer, clError, dwFlags);
    // Four bytes is a low bound for a sub-error, enough to refuse an absurd count before the loop
    // starts.
    for (uint32_t n = CSerializeRPC::xdwGetCount(&clBuffer, sizeof(uint32_t)); n > 0; --n) {
        CXError clSubError;
        ReadError(clBuffer, clSubError, dwFlags, nDepth + 1);
        clError.AddSubErrorLightNoUserMessage(&clSubError);
    }
}

}  // namespace

bool CSerializeRPC::bSerializeErreur(CRZBuffer* pclBuffer, const CXError* pclError, uint32_t dwFlags) {
    CRZBuffer& clBuffer = *pclBuffer;
    clBuffer.SetString(pclError->pszGetModName());
    if (*pclError->pszGetModName()) clBuffer.SetString(pclError->pszGetModVersion());
    clBuffer << static_cast<uint32_t>(pclError->eGetErrorLevel()) << pclError->nGetUserErrorCode()
             << pclError->nGetUserErrorCode55() << pclError->dwGetSystemErrorCode();
    clBuffer.SetString(pclError->pszGetSystemErrorMessage());
    clBuffer.SetString(pclError->pszGetUserMessage());
    clBuffer.SetString(pclError->pszGetDebugMessage());
    clBuffer << pclError->nGetDetailId();
    if (dwFlags & rpcflag::ErrorContext) {
        clBuffer.SetString(pclError->pszGetTraitmentCaption());
        clBuffer << pclError->wGetTraitmentLine();
        clBuffer.SetString(pclError->pszGetFunctionName());
        clBuffer << pclError->nGetFunctionSyntax();
        clBuffer.SetString(pclError->pszGetObjectName());
    }

    // WriteInfo must write exactly one entry for each index, since the reader relies on this
    // count.
    clBuffer << pclError->nNumInfo();
    for (uint32_t i = 0; i < pclError->nNumInfo(); ++i) WriteInfo(clBuffer, *pclError, i, dwFlags);
    clBuffer << pclError->nGetNbSubError();
    // Sub-errors take the same layout and flags, without a type byte, and bring their own
    // sub-errors with them.
    for (int i = 0; i < pclError->nGetNbSubError(); ++i)
        bSerializeErreur(pclBuffer, pclError->pclGetSubError(i), dwFlags);
    return true;
}

// The fields go into `*pclError` as they are read, so a message that breaks off leaves it partly
// filled when the exception passes.
bool CSerializeRPC::bDeserializeErreur(CRZBuffer* pclBuffer, CXError* pclError, uint32_t dwFlags) {
    ReadError(*pclBuffer, *pclError, dwFlags, 0);
    return true;
}
