// Saved positions, the program's and those of table controls, and positions in thousandths.
#include <cstdio>

#include "access/DataAccess.h"
#include "base/XStream.h"
#include "context/Context.h"
#include "items/RecordedPosition.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t dwReturnOptions = 0xF;
constexpr uint32_t dwTableControlReturn = opt::NotLocking | 0x1000000;
constexpr uint32_t nThousandths = 1000;
constexpr int32_t nNoPosition = -1;

void CopyFileName(const CRecordedPosition& clPosition, char* pszName, uint32_t nSize) {
    std::snprintf(pszName, nSize, "%s", clPosition.bActivated() ? clPosition.pclGetDataAccess()->pszGetName() : "");
}

void xFreeOnAccess(CRecordedPosition* pclPosition) {
    if (CDataAccess* pclAccess = pclPosition->pclGetDataAccess()) pclAccess->xVLiberePosition(pclPosition);
}

void xCheckPrecision(_eVPRECISION ePrecision) {
    xCheckRange(ePrecision, _eVPRECISION::Low, _eVPRECISION::High);
}

}  // namespace

CRef<CRecordedPosition> CContext::__xpclSavePosition(CDataAccess& clAccess, Text pszItem, uint32_t dwOptions) {
    auto pclPosition = CRef<CRecordedPosition>::Share(clAccess.xpclVSauvePosition(pszItem, dwOptions));
    pclPosition->SetNewRecordFlag(clAccess.bGetNewRecordFlag());
    return pclPosition;
}

CDataAccess* CContext::__xpclReopenAccessOf(CRecordedPosition& clPosition) {
    CDataAccess* const pclAccess = clPosition.pclGetDataAccess();
    if (pclAccess && pclAccess->vbNeedOpen(eACCESS::Read, true)) __xAutoOpen(pclAccess, eACCESS::ReadWrite);
    return pclAccess;
}

void CContext::__xCheckReturnOptions(uint32_t dwOptions) {
    xCheckOptions(dwOptions, dwReturnOptions, 2);
}

void CContext::__xReturnTo(CCommand& clCommand, CRecordedPosition& clPosition, uint32_t dwOptions) {
    clCommand.SetAccess(clPosition.pclGetDataAccess());
    CDataAccess* const pclAccess = __xpclReopenAccessOf(clPosition);
    if (!pclAccess) return;
    pclAccess->xVRetourPosition(&clPosition, dwOptions);
    if (clPosition.bGetNewRecordFlag())
        pclAccess->SetNewRecordFlag();
    else
        pclAccess->ResetNewRecordFlag();
}

bool CContext::bVSauvePosition(int32_t* pnPosition, Text pszFile, Text pszItem) {
    return bVSauvePositionEx(pnPosition, pszFile, pszItem, 0);
}

bool CContext::bVSauvePositionEx(int32_t* pnPosition, Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, positionopt::SaveItemValues | positionopt::Keep, 84);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        *pnPosition = m_clTableManager.xhRemindPosition(__xpclSavePosition(clAccess, pszItem, dwOptions).get());
        clAccess.SavePositionId(*pnPosition);
    });
}

bool CContext::bVSauveTablePosition(int32_t* pnPosition, Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full, [&](CDataAccess& clAccess) {
        const auto pclPosition = __xpclSavePosition(clAccess, pszItem, opt::NotLocking);
        *pnPosition = m_clTableManager.xhRemindTableFieldPosition(pclPosition.get());
    });
}

bool CContext::bVCopieTablePosition(int32_t* pnCopy, int32_t nPosition) {
    return __bRunCommand([&] {
        CRecordedPosition* const pclPosition = m_clTableManager.xpclGetTableFieldPosition(nPosition);
        *pnCopy = nNoPosition;
        if (!pclPosition->bActivated()) return;
        *pnCopy = m_clTableManager.xhRemindTableFieldPosition(pclPosition);
        pclPosition->IncreaseCopy();
    });
}

bool CContext::bVNumEnrPosition(int64_t* pllRecord, int32_t nPosition) {
    return __bRunCommand([&] { *pllRecord = m_clTableManager.xpclGetPosition(nPosition)->llGetRecNum(); });
}

bool CContext::bVNumEnrTablePosition(int64_t* pllRecord, int32_t nPosition) {
    return __bRunCommand([&] { *pllRecord = m_clTableManager.xpclGetTableFieldPosition(nPosition)->llGetRecNum(); });
}

bool CContext::bVFichierPosition(char* pszName, uint32_t nSize, int32_t nPosition) {
    return __bRunCommand([&] { CopyFileName(*m_clTableManager.xpclGetPosition(nPosition), pszName, nSize); });
}

bool CContext::bVFichierTablePosition(char* pszName, uint32_t nSize, int32_t nPosition) {
    return __bRunCommand([&] { CopyFileName(*m_clTableManager.xpclGetTableFieldPosition(nPosition), pszName, nSize); });
}

bool CContext::bComparePosition(int32_t nFirst, int32_t nSecond) {
    return __bRunCommand([&] {
        return m_clTableManager.xpclGetPosition(nFirst)->vbOnSameRecord(m_clTableManager.xpclGetPosition(nSecond));
    });
}

bool CContext::bCompareTablePosition(int32_t nFirst, int32_t nSecond) {
    return __bRunCommand([&] {
        CRecordedPosition* const pclFirst = m_clTableManager.xpclGetTableFieldPosition(nFirst);
        CRecordedPosition* const pclSecond = m_clTableManager.xpclGetTableFieldPosition(nSecond);
        if (!pclFirst->vbOnSameRecord(pclSecond)) return false;
        if (!pclFirst->bActivated() || !pclSecond->bActivated()) return true;
        // The record numbers of another database do not tell its records apart.
        const eDATAACCESSTYPE eType = pclFirst->pclGetDataAccess()->eGetAccessType();
        if (eType != eDATAACCESSTYPE::NativeTable && eType != eDATAACCESSTYPE::NativeQuery) return true;
        return __xpclReopenAccessOf(*pclFirst)->xbCompareTablePosition(pclFirst, pclSecond);
    });
}

bool CContext::bVRetourPosition(int32_t nPosition, uint32_t dwOptions) {
    return __bRunCommand("", shape::Current | shape::RecordVariables, [&](CCommand& clCommand) {
        __xCheckReturnOptions(dwOptions);
        __xReturnTo(clCommand, *m_clTableManager.xpclGetPosition(nPosition), dwOptions | opt::FromProgram);
        if (!(dwOptions & positionopt::Keep)) m_clTableManager.DeletePosition(nPosition);
    });
}

bool CContext::bVRetourPosition_55(Text pszFile) {
    return __bRunCommand(pszFile, shape::Current | shape::RecordVariables, [&](CCommand& clCommand) {
        const int32_t nPosition = clCommand.xclAccess(eOPENTIME::Read).nGetSavedPositionId();
        __xReturnTo(clCommand, *m_clTableManager.xpclGetPosition(nPosition),
                    positionopt::SaveItemValues | opt::FromProgram);
        m_clTableManager.DeletePosition(nPosition);
    });
}

bool CContext::bVRetourTablePosition(int32_t nPosition, uint32_t dwOptions) {
    return __bRunCommand("", shape::RecordVariables, [&](CCommand& clCommand) {
        __xCheckReturnOptions(dwOptions);
        __xReturnTo(clCommand, *m_clTableManager.xpclGetTableFieldPosition(nPosition),
                    dwOptions | dwTableControlReturn);
        if (!(dwOptions & positionopt::Keep)) m_clTableManager.DeleteTableFieldPosition(nPosition);
    });
}

bool CContext::bVLiberePosition(int32_t nPosition) {
    return __bRunCommand([&] {
        xFreeOnAccess(m_clTableManager.xpclGetPosition(nPosition));
        m_clTableManager.DeletePosition(nPosition);
    });
}

bool CContext::bVLibereTablePosition(int32_t nPosition) {
    return __bRunCommand([&] {
        xFreeOnAccess(m_clTableManager.xpclGetTableFieldPosition(nPosition));
        m_clTableManager.DeleteTableFieldPosition(nPosition);
    });
}

bool CContext::bVPositionCourante(int32_t* pnPosition, Text pszFile, Text pszItem, _eVPRECISION ePrecision) {
    return _bVPositionCourante(pnPosition, pszFile, pszItem, ePrecision, 0);
}

bool CContext::_bVPositionCourante(int32_t* pnPosition, Text pszFile, Text pszItem, _eVPRECISION ePrecision,
                                   uint32_t dwFlags) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        xCheckPrecision(ePrecision);
        clCommand.xclAccess(eOPENTIME::Read).xVPositionCourante(pnPosition, pszItem, ePrecision, dwFlags);
    });
}

bool CContext::bVPositionne(Text pszFile, Text pszItem, uint32_t nPosition, _eVPRECISION ePrecision) {
    return _bVPositionne(pszFile, pszItem, nPosition, ePrecision, 0);
}

bool CContext::_bVPositionne(Text pszFile, Text pszItem, uint32_t nPosition, _eVPRECISION ePrecision,
                             uint32_t dwFlags) {
    return __bRunCommand(pszFile, shape::Current | shape::RecordVariables, [&](CCommand& clCommand) {
        if (nPosition >= nThousandths)
            xThrowError(family::Context, 4, err::PositionOutOfRange, nPosition, 1, nThousandths);
        xCheckPrecision(ePrecision);
        clCommand.xclAccess(eOPENTIME::Read).xVPositionne(pszItem, nPosition, ePrecision, dwFlags);
    });
}
