// The loop statement of the language, which steps over the records that others have locked.
#include <string>

#include "context/Browsing.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/RecordedPosition.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

/// What the caller holds between the calls of one loop.
struct CKLParseCtx {
    std::string sFile;
    std::string sItem;
    int32_t nPosition = -1;
};

CKLParseCtx& xclLoopOf(void** ppLoop) {
    if (!*ppLoop) xThrowError(family::Context, 1, err::InternalError);
    return *static_cast<CKLParseCtx*>(*ppLoop);
}

/// A copy, since the frame needs the name after the loop has ended.
std::string sFileOf(void** ppLoop) {
    return *ppLoop ? static_cast<CKLParseCtx*>(*ppLoop)->sFile : "";
}

void StartLoop(void** ppLoop, const CDataAccess& clAccess) {
    const char* pszItem = clAccess.vpszGetNameOfLastParsedItem();
    if (!pszItem && clAccess.pclGetLastUsedItem()) pszItem = clAccess.pclGetLastUsedItem()->pszGetName();
    *ppLoop = new CKLParseCtx{clAccess.pszGetName(), pszItem ? pszItem : ""};
}

bool bIsOnServer(const CDataAccess& clAccess) {
    return clAccess.eGetAccessType() == eDATAACCESSTYPE::ServerTable;
}

/// False when the move has met a record that someone else has locked.
template <class TMove>
bool xbMoveUnlessLocked(const CDataAccess& clAccess, const TMove& fnMove) {
    try {
        fnMove();
        return true;
    } catch (const CXError& clError) {
        const uint32_t nCode = clError.nGetUserErrorCode();
        if (bLockRecordErrorCode(nCode) || (bIsOnServer(clAccess) && nCode == usererr::Lock)) return false;
        throw;
    }
}

/// Reads the next record that can be read, and answers whether there is one.
bool xbReadPastLocks(CDataAccess& clAccess, const char* pszItem, ePARSEDIRECTION eDirection, uint32_t dwOptions) {
    // Under a filter only the access knows which record comes next, so it does the skipping.
    const bool bFiltered =
        (clAccess.bActiveISQLFilter() || clAccess.pclGetFilteredItemData()) && !bIsOnServer(clAccess);
    CActiveSearchChange clSearch(clAccess, eDirection, false);
    const auto xbMove = [&](uint64_t ullHow) {
        return xbMoveUnlessLocked(
            clAccess, [&] { clAccess.xVLitxxx(pszItem, eDirection, 1, ullHow | dwOptions | opt::FromProgram); });
    };
    while (!xbMove(opt::ReadRecord | (bFiltered ? opt::SkipLocked : 0))) {
        if (bFiltered || !xbMove(opt::LockNo)) return false;
        eDirection = eOnwardFrom(eDirection);
        dwOptions &= dwOnwardOptions;
    }
    clSearch.Keep();
    return clAccess.bGetVTrouve();
}

}  // namespace

void CContext::KL_FreeParseCtx(void** ppLoop) {
    if (ppLoop) delete static_cast<CKLParseCtx*>(std::exchange(*ppLoop, nullptr));
}

bool CContext::__bRunLoop(void** ppLoop, Text pszFile, uint32_t dwShape, CFunctionRef<bool(CCommand&)> fnBody) {
    const bool bGoesOn = __bRunFrame(pszFile, dwShape, fnBody);
    if (!bGoesOn) KL_FreeParseCtx(ppLoop);
    return bGoesOn;
}

bool CContext::__KL_bParseTable(void** ppLoop, Text pszFile, Text pszItem, ePARSEDIRECTION eDirection,
                                uint32_t dwOptions) {
    const bool bStart = bStartsBrowse(eDirection);
    if (bStart) *ppLoop = nullptr;
    if (eDirection == ePARSEDIRECTION::First) dwOptions |= opt::LoopStart;
    const std::string sFile = sFileOf(ppLoop);
    const uint32_t dwShape = shape::RecordVariables | shape::NotNewRecord;
    return __bRunLoop(ppLoop, bStart ? pszFile : sFile.c_str(), dwShape, [&](CCommand& clCommand) {
        const uint32_t dwBrowse = __dwReading(xdwBrowseOptions(dwOptions, eDirection));
        if (!bStart) pszItem = xclLoopOf(ppLoop).sItem.c_str();
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        if (!xbReadPastLocks(clAccess, pszItem, eDirection, dwBrowse)) return false;
        if (bStart) StartLoop(ppLoop, clAccess);
        return true;
    });
}

bool CContext::__KL_bSearch(void** ppLoop, Text pszFile, Text pszItem, const CAny* pclValue, uint32_t dwOptions,
                            ePARSEDIRECTION eEnd) {
    *ppLoop = nullptr;
    return __bRunLoop(ppLoop, pszFile, shape::RecordVariables | shape::NotNewRecord, [&](CCommand& clCommand) {
        const uint32_t dwSearch = __dwReading(xdwSearchOptions(dwOptions));
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        const auto xbSearch = [&](uint32_t dwHow) {
            return xbMoveUnlessLocked(clAccess, [&] { xSearchValue(clAccess, pszItem, *pclValue, dwHow, eEnd); });
        };
        const bool bFound = xbSearch(dwSearch | opt::ReadRecord)
                                ? clAccess.bGetVTrouve()
                                : xbSearch((dwSearch & ~opt::NoRefresh) | opt::LockNo) &&
                                      xbReadPastLocks(clAccess, pszItem, eOnwardFrom(eEnd), dwSearch & dwOnwardOptions);
        if (bFound) StartLoop(ppLoop, clAccess);
        return bFound;
    });
}

bool CContext::bKL_VLitPremier(void** ppLoop, Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __KL_bParseTable(ppLoop, pszFile, pszItem, ePARSEDIRECTION::First, dwOptions);
}

bool CContext::bKL_VLitDernier(void** ppLoop, Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __KL_bParseTable(ppLoop, pszFile, pszItem, ePARSEDIRECTION::Last, dwOptions);
}

bool CContext::bKL_VLitSuivant(void** ppLoop, uint32_t dwOptions) {
    return __KL_bParseTable(ppLoop, nullptr, nullptr, ePARSEDIRECTION::Next, dwOptions);
}

bool CContext::bKL_VLitPrecedent(void** ppLoop, uint32_t dwOptions) {
    return __KL_bParseTable(ppLoop, nullptr, nullptr, ePARSEDIRECTION::Previous, dwOptions);
}

bool CContext::bKL_bVLitRecherchePremier(void** ppLoop, Text pszFile, Text pszItem, const CAny* pclValue,
                                         uint32_t dwOptions) {
    return __KL_bSearch(ppLoop, pszFile, pszItem, pclValue, dwOptions, ePARSEDIRECTION::First);
}

bool CContext::bKL_bVLitRechercheDernier(void** ppLoop, Text pszFile, Text pszItem, const CAny* pclValue,
                                         uint32_t dwOptions) {
    return __KL_bSearch(ppLoop, pszFile, pszItem, pclValue, dwOptions, ePARSEDIRECTION::Last);
}

bool CContext::bKL_VSauvePosition(void** ppLoop) {
    return __bRunLoop(ppLoop, sFileOf(ppLoop).c_str(), shape::Full, [&](CCommand& clCommand) {
        CKLParseCtx& clLoop = xclLoopOf(ppLoop);
        const auto pclPosition = __xpclSavePosition(clCommand.xclAccess(eOPENTIME::Read), clLoop.sItem.c_str(), 0);
        clLoop.nPosition = m_clTableManager.xhRemindPosition(pclPosition.get());
        return true;
    });
}

bool CContext::bKL_VRetourPosition(void** ppLoop, uint32_t dwOptions) {
    dwOptions |= positionopt::SaveItemValues;
    return __bRunLoop(ppLoop, sFileOf(ppLoop).c_str(), shape::RecordVariables, [&](CCommand& clCommand) {
        __xCheckReturnOptions(dwOptions);
        const int32_t nPosition = xclLoopOf(ppLoop).nPosition;
        __xReturnTo(clCommand, *m_clTableManager.xpclGetPosition(nPosition), dwOptions);
        if (!(dwOptions & positionopt::Keep)) m_clTableManager.DeletePosition(nPosition);
        return clCommand.pclGetAccess()->bGetVTrouve();
    });
}
