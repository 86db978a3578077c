// The values of the current record by the rank of their item, and the record as one text.
#include "access/DataAccess.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {
/// What the commands give when the program gives no options.
constexpr uint32_t dwDefaultCopyOptions = 0x1000;
}  // namespace

bool CContext::bVVersRubrique(Text pszFile, uint32_t nRank, int32_t nIndex, Text pszSeparator, const CAny* pclValue) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current, [&](CDataAccess& clAccess) {
        CAny clValue(*pclValue);
        clAccess.xVVersRubrique(nRank, nIndex, pszSeparator, &clValue);
    });
}

bool CContext::bVVersRubrique(Text pszFile, uint32_t nRank, int32_t nIndex, Text pszSeparator, Text pszValue) {
    CAny clValue;
    clValue.SetText(pszValue);
    return bVVersRubrique(pszFile, nRank, nIndex, pszSeparator, &clValue);
}

bool CContext::bVRecupereRubrique(CAny* pclResult, Text pszFile, uint32_t nRank, int32_t nIndex, Text pszSeparator) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current, [&](CDataAccess& clAccess) {
        clAccess.xVRecupereRubrique(pclResult, nRank, nIndex, pszSeparator);
    });
}

bool CContext::bVRecupereRubrique(char** ppszResult, Text pszFile, uint32_t nRank, int32_t nIndex, Text pszSeparator) {
    return __bRunForText(ppszResult, pszFile, shape::Current, [&](CCommand& clCommand) {
        CAny clValue;
        clCommand.xclAccess(eOPENTIME::Never).xVRecupereRubrique(&clValue, nRank, nIndex, pszSeparator);
        const bool bText = !result::bFailed(clValue.nCastTo(type::AnsiString));
        *ppszResult = STR_xpszCreate(bText ? clValue.clGetDSTR().pszGetString() : "");
    });
}

bool CContext::bVRecupereEnregistrement(char** ppszResult, Text pszFile, Text pszSeparator, Text pszElementSeparator) {
    return __bRunForText(ppszResult, pszFile, shape::Current | shape::EmptyOnFailure, [&](CCommand& clCommand) {
        CKLDSTR sRecord;
        clCommand.xclAccess(eOPENTIME::Never).xVRecupereEnregistrement(&sRecord, pszSeparator, pszElementSeparator, 0);
        *ppszResult = STR_xpszCreate(sRecord.pszGetString());
    });
}

bool CContext::bVRecupereEnregistrementAU(CKLDSTR* psResult, Text pszFile, Text pszSeparator, Text pszElementSeparator,
                                          uint32_t dwFlags) {
    const bool bDone = __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current, [&](CDataAccess& clAccess) {
        clAccess.xVRecupereEnregistrement(psResult, pszSeparator, pszElementSeparator, dwFlags);
    });
    if (!bDone) psResult->Release();
    return bDone;
}

bool CContext::bVEnregistrementVersXML(char** ppszResult, Text pszFile, Text pszItems) {
    return __bRunForText(ppszResult, pszFile, shape::EmptyOnFailure, [&] {
        m_clTableManager.xVEnregistrementVersXML(ppszResult, pszFile, pszItems);
        __SetCurrentAccess(nullptr);
    });
}

bool CContext::bCompareItemValue(Text pszFile, Text pszItem, CAny* pclFirst, CAny* pclSecond, int32_t* pnResult) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full, [&](CDataAccess& clAccess) {
        *pnResult = clAccess.xpclGetItemData(pszItem)->xnCompareKey(pclFirst, pclSecond);
    });
}

bool CContext::bVListeAnalyse(char** ppszResult, Text pszDirectory, Text pszSeparator) {
    return __bRunForText(ppszResult, "", shape::EmptyOnFailure,
                         [&] { m_clTableManager.xVListeAnalyse(ppszResult, pszDirectory, pszSeparator); });
}

bool CContext::bVCopieEnreg(Text pszTarget, Text pszSource, Text pszItems, Text pszSourceItems, uint32_t dwOptions) {
    return __bRunCommand(pszTarget, shape::Full, [&] {
        dwOptions &= ~dwDefaultCopyOptions;
        xCheckOptions(dwOptions, copyopt::ResetFirst | copyopt::AutoId, 21);
        CDataAccess* pclSource = xpclGetUserDataAccess(pszSource, eOPENTIME::Never);
        xpclGetUserDataAccess(pszTarget, eOPENTIME::Never)
            ->xCopyRecordItems(pclSource, nullptr, pszItems, pszSourceItems, dwOptions | copyopt::AcceptNull);
    });
}

bool CContext::bVCopieEnreg_55(int32_t* pnCode, Text pszTarget, Text pszSource, bool bAutoId) {
    return __bRunCommand(pszTarget, shape::Full, [&] {
        const uint32_t dwOptions = bAutoId ? copyopt::AutoId : 0;
        CDataAccess* pclSource = xpclGetUserDataAccess(pszSource, eOPENTIME::Never);
        CDataAccess* pclTarget = xpclGetUserDataAccess(pszTarget, eOPENTIME::Never);
        if (STR_nCmpLogiqueAnsiFast(m_clTableManager.pszGetOriginalName(pszTarget),
                                    m_clTableManager.pszGetOriginalName(pszSource)) != 0)
            xThrowError(family::Context, 27, err::DescriptionsDiffer, pszTarget, pszSource);
        pclTarget->xCopyRecordItems(pclSource, nullptr, nullptr, nullptr, dwOptions);
        *pnCode = 0;
    });
}
