// Memos, to and from files and memory.
#include "access/DataAccess.h"
#include "context/Context.h"
#include "native/SQLManager.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/KLMemoImage.h"

namespace {

/// The top bit of a memo type is an option of the attachment.
constexpr uint32_t dwAttachOption = 0x80000000;
constexpr int nBinaryForm = 1;

CMemoE::eUSERMEMOTYPE xeUserTypeOf(uint32_t dwType) {
    constexpr uint32_t dwImage = 0x14, dwBinary = 0x17;
    if (dwType == 0) return CMemoE::eUSERMEMOTYPE::Binary;
    xCheckRange(dwType, dwImage, dwBinary, 6);
    return static_cast<CMemoE::eUSERMEMOTYPE>(dwType - dwImage);
}

}  // namespace

bool CContext::bVAttacheMemo(Text pszFile, Text pszItem, Text pszPath, _eVMEMOTYPE eType, Text pszInfo) {
    const auto dwType = static_cast<uint32_t>(eType);
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [&](CDataAccess& clAccess) {
        clAccess.vxVAttacheMemo(pszItem, pszPath, xeUserTypeOf(dwType & ~dwAttachOption), 0, pszInfo,
                                dwType & dwAttachOption);
    });
}

bool CContext::bVExtraitMemo(Text pszFile, Text pszItem, Text pszPath) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [&](CDataAccess& clAccess) {
        clAccess.vxVExtraitMemo(pszItem, pszPath && *pszPath ? pszPath : nullptr);
    });
}

bool CContext::bVExtraitMemoEx(CKLMemoImage* pclMemo, Text pszPath) {
    if (pclMemo->bUseKLBin()) return __bRunCommand([&] { pclGetSQLManager()->xBinaireSauve(pclMemo, pszPath); });
    if (pclMemo->pszNomRubrique()) return bVExtraitMemo(pclMemo->pszNomTable(), pclMemo->pszNomRubrique(), pszPath);
    return bVExtraitMemo(pclMemo->pszNomImage(), pszPath, nullptr);
}

bool CContext::bBinaireSauve(CKLMemoImage* pclMemo, Text pszPath) {
    return bVExtraitMemoEx(pclMemo, pszPath);
}

bool CContext::bVInfoMemo(char** ppszResult, Text pszFile, Text pszItem) {
    return __bRunForText(ppszResult, pszFile, shape::Full, [&](CCommand& clCommand) {
        *ppszResult = clCommand.xclAccess(eOPENTIME::Read).xpszVInfoMemo(pszItem);
    });
}

bool CContext::bBinaireInfo(char** ppszResult, CKLMemoImage* pclMemo) {
    return bVInfoMemo(ppszResult, pclMemo->pszNomTable(), pclMemo->pszNomRubrique());
}

bool CContext::bBinaireCharge(CAny* pclResult, Text pszImage, Text pszFile, Text pszItem) {
    return __bRunCommand([&] {
        auto pclMemo = MakeRef<CKLMemoImage>();
        pclMemo->SetNomImage(pszImage);
        pclMemo->SetLoadType(eLoadFromFile);
        pclMemo->SetNomTable(pszFile);
        pclMemo->SetNomRubrique(pszItem);
        stValueArea stArea;
        stArea.Store(pclMemo.pclDetach());
        pclResult->__TransfertValeurInterne(type::MemoImage, &stArea);
        pclResult->ClearFlags();
    });
}

bool CContext::bSetMemoData(Text pszFile, Text pszItem, const void* pData, uint32_t nSize) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.xSetMemoData(pszItem, nBinaryForm, pData, nSize); });
}

bool CContext::bGetMemoData(Text pszFile, Text pszItem, const void** ppData, uint32_t* pnSize) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.xGetMemoData(pszItem, ppData, pnSize); });
}

bool CContext::bGetMemoDataRecNum(Text pszFile, Text pszItem, int64_t llRecord, CAny* pclResult) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxGetMemoData(pszItem, llRecord, pclResult); });
}

bool CContext::bGetBestThumbRecNum(Text pszFile, Text pszItem, int64_t llRecord, uint32_t nWidth, uint32_t nHeight,
                                   int32_t nMode, CAny* pclResult) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full, [&](CDataAccess& clAccess) {
        clAccess.vxGetBestThumb(pszItem, llRecord, nMode, nWidth, nHeight, pclResult);
    });
}
