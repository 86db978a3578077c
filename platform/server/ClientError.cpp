#include "platform/server/ClientError.h"

#include "base/XError.h"
#include "storage/VXError.h"

namespace {

// An error of the base library has no user code, and the client gives it one by the numbers of its messages, which
// do not travel: it is given here. A missing file is left as it came, since the client tells one by the system code
// and opens with a warning on it.
uint32_t nUserCodeForClient(const CXError& clError) {
    const uint32_t nCode = clError.nGetUserErrorCode();
    if (nCode != 0 || !clError.bIsError()) return nCode;
    const uint32_t nMapped = __nGetUserErrorCodeFromInternalUserErrorCode(&clError);
    return nMapped == err::DataFileNotFound ? 0 : nMapped;
}

void ReplaceAll(std::string& sText, const std::string& sFolder, const std::string& sBy) {
    if (sFolder.empty()) return;
    for (size_t nAt = sText.find(sFolder); nAt != std::string::npos; nAt = sText.find(sFolder, nAt + sBy.size()))
        sText.replace(nAt, sFolder.size(), sBy);
}

void CopyForClient(const CXError& clFrom, CXError& clTo, const std::filesystem::path& clData,
                   const std::filesystem::path& clDatabase) {
    const auto sClean = [&](const char* pszText) { return sWithoutServerFolders(pszText, clData, clDatabase); };
    if (*clFrom.pszGetModName()) {
        clTo.InitModName(clFrom.pszGetModName());
        clTo.InitModVersion(clFrom.pszGetModVersion());
    }
    clTo.SetErrorLevel(clFrom.eGetErrorLevel());
    clTo.SetUserErrorCode(nUserCodeForClient(clFrom));
    clTo.SetUserErrorCode55(clFrom.nGetUserErrorCode55());
    clTo.SetSystemErrorMessageList(clFrom.dwGetSystemErrorCode(), sClean(clFrom.pszGetSystemErrorMessage()).c_str(),
                                   {});
    if (*clFrom.pszGetUserMessage()) clTo.AddUserMessageFirst(sClean(clFrom.pszGetUserMessage()).c_str());
    clTo.AddDebugMessageNoFormat(sClean(clFrom.pszGetDebugMessage()).c_str());
    clTo.SetDetailId(clFrom.nGetDetailId());
    clTo.SetVMContext(clFrom.pszGetTraitmentCaption(), clFrom.pszGetObjectName(), clFrom.wGetTraitmentLine(),
                      clFrom.wGetTraitmentThread());
    clTo.SetFunctionName(clFrom.pszGetFunctionName(), clFrom.nGetFunctionSyntax());

    for (uint32_t i = 0; i < clFrom.nNumInfo(); ++i) {
        eERRORINFOTYPE eKind = EIT_NONE;
        clFrom.GetInfo(i, &eKind, nullptr);
        int64_t llNumber = 0;
        if (const char* pszText = clFrom.pszGetInfo(eKind))
            clTo.AddInfo(eKind, sClean(pszText).c_str());
        else if (clFrom.bGetInfoNumber(eKind, &llNumber))
            clTo.AddInfoNumber(eKind, llNumber);
        // An access or a pointer of the server means nothing to the client.
    }
    for (int i = 0; i < clFrom.nGetNbSubError(); ++i) {
        CXError clSubError;
        CopyForClient(*clFrom.pclGetSubError(i), clSubError, clData, clDatabase);
        clTo.AddSubErrorLightNoUserMessage(&clSubError);
    }
}

}  // namespace

std::string sWithoutServerFolders(std::string sText, const std::filesystem::path& clData,
                                  const std::filesystem::path& clDatabase) {
    // The database's own files by their relative names, the longest folder first.
    if (!clDatabase.empty()) {
        ReplaceAll(sText, clDatabase.string() + "/", "");
        ReplaceAll(sText, clDatabase.string(), ".");
    }
    ReplaceAll(sText, clData.string() + "/", "");
    ReplaceAll(sText, clData.string(), ".");
    return sText;
}

CXError clErrorForClient(const CXError& clError, const std::filesystem::path& clData,
                         const std::filesystem::path& clDatabase) {
    CXError clCopy;
    CopyForClient(clError, clCopy, clData, clDatabase);
    // A missing file keeps no code, which the client's open would otherwise take for a fatal error.
    if (clCopy.nGetUserErrorCode() != 0) __nTransformUserErrorCodeForUser(&clCopy);
    return clCopy;
}
