// The queries that a program runs: from SQL text, by name, or from a compiled buffer; their parameters, and what the
// other libraries ask of a data source while it fills.
#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/ManipAUB.h"
#include "base/SimpleBuffer.h"
#include "context/Command.h"
#include "context/Context.h"
#include "host/PropertyNumbers.h"
#include "host/VM.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

namespace queryopt {
inline constexpr uint32_t Interruptible = 0x2;
inline constexpr uint32_t WithoutCorrection = 0x4;
inline constexpr uint32_t NoRefresh = 0x8;
inline constexpr uint32_t WithoutCorrectionVX = 0x10;
inline constexpr uint32_t WriteThrough = 0x2000;
inline constexpr uint32_t Accepted = Interruptible | WithoutCorrection | NoRefresh | WithoutCorrectionVX | 0x20 | 0x40 |
                                     WriteThrough | 0x20000 | 0x40000 | 0x100000 | 0x200000;
/// A preparation takes only these two.
inline constexpr uint32_t PrepareAccepted = WithoutCorrection | 0x20;
/// Added for the table manager: build and keep the query without running it.
inline constexpr uint32_t PrepareOnly = 0x40000000;
}  // namespace queryopt

constexpr uint32_t OptionsSite = 29;
constexpr uint32_t PrepareOptionsSite = 70;
constexpr uint32_t ConnectionSite = 69;
constexpr uint32_t PrepareConnectionSite = 66;
constexpr uint32_t CompiledConnectionSite = 67;
constexpr uint32_t BufferConnectionSite = 65;
constexpr uint32_t ReportConnectionSite = 68;

/// The file types that are browsed without a key: queries, views and the result sets of other engines.
bool bBrowsedWithoutKey(int nType) {
    return nType == 50 || nType == 55 || nType == 57 || (nType >= 62 && nType <= 71) || nType == 76 || nType == 78 ||
           nType == 80 || nType == 82 || (nType >= 85 && nType <= 87);
}

}  // namespace

CDataAccess* CContext::__pclQueryForCurrent(CDataAccess* pclAccess) {
    return pclAccess && !__bIsTransactionFile(*pclAccess) ? pclAccess : nullptr;
}

bool CContext::bVExecuteRequeteSQL(Text pszQuery, Text pszConnection, uint32_t dwOptions, Text pszSql) {
    return __bVExecuteRequeteSQL(pszQuery, pszConnection, dwOptions, CAUStringManip(pszSql));
}

bool CContext::bVExecuteRequeteSQLEx(Text pszQuery, Text pszConnection, uint32_t dwOptions, const STManipAUB* pstSql) {
    return __bVExecuteRequeteSQL(pszQuery, pszConnection, dwOptions,
                                 pstSql ? __clTextOf(*pstSql) : CAUStringManip(static_cast<const char*>(nullptr)));
}

bool CContext::__bVExecuteRequeteSQL(Text pszQuery, Text pszConnection, uint32_t dwOptions,
                                     const CAUStringManip& clText) {
    return __bRunCommand(
        pszQuery, shape::Current | shape::NonFatal | shape::NoDuplicatesWindow, [&](CCommand& clCommand) {
            xCheckOptions(dwOptions, queryopt::Accepted, OptionsSite);
            if (dwOptions & queryopt::NoRefresh) dwOptions |= queryopt::WriteThrough;
            if ((dwOptions & queryopt::WithoutCorrection) && !pszConnection)
                xThrowError(family::Context, ConnectionSite, err::ConnectionNameMissing);
            clCommand.SetAccess(
                __pclQueryForCurrent(m_clTableManager.xpclInitUserQuery(pszQuery, pszConnection, dwOptions, clText)));
        });
}

bool CContext::bVPrepareRequeteSQL(Text pszQuery, Text pszConnection, uint32_t dwOptions, Text pszSql) {
    return __bRunCommand(pszQuery, shape::Current | shape::NonFatal, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, queryopt::PrepareAccepted, PrepareOptionsSite);
        if ((dwOptions & queryopt::WithoutCorrection) && !pszConnection)
            xThrowError(family::Context, PrepareConnectionSite, err::ConnectionNameMissing);
        clCommand.SetAccess(__pclQueryForCurrent(m_clTableManager.xpclInitUserQuery(
            pszQuery, pszConnection, dwOptions | queryopt::PrepareOnly, CAUStringManip(pszSql))));
    });
}

bool CContext::bVExecuteRequete(Text pszQuery, Text pszConnection, uint32_t dwOptions, bool bRunAgain, uint32_t nValues,
                                CAny** ppclValues) {
    return __bRunCommand(
        pszQuery, shape::Current | shape::NonFatal | shape::NoDuplicatesWindow, [&](CCommand& clCommand) {
            xCheckOptions(dwOptions, queryopt::Accepted, OptionsSite);
            if (dwOptions & queryopt::NoRefresh) dwOptions |= queryopt::WriteThrough;
            if ((dwOptions & queryopt::WithoutCorrection) && !pszConnection)
                xThrowError(family::Context, CompiledConnectionSite, err::ConnectionNameMissing);
            CSimpleBuffer clCompiled;
            char szShortName[ShortNameRoom] = {};
            __xGetQueryBuffer(pszQuery, &clCompiled, szShortName);
            clCommand.SetAccess(__pclQueryForCurrent(m_clTableManager.xpclInitUserQuery(
                szShortName, pszConnection, dwOptions, &clCompiled, bRunAgain, nValues, ppclValues, nullptr)));
        });
}

bool CContext::bVExecuteRequeteBuffer(Text pszQuery, CSimpleBuffer* pclCompiled, Text pszConnection, uint32_t dwOptions,
                                      bool bRunAgain, uint32_t nValues, CAny** ppclValues) {
    return __bRunCommand(
        pszQuery, shape::Current | shape::NonFatal | shape::NoDuplicatesWindow, [&](CCommand& clCommand) {
            xCheckOptions(dwOptions, queryopt::Accepted, OptionsSite);
            if (dwOptions & queryopt::NoRefresh) dwOptions |= queryopt::WriteThrough;
            if ((dwOptions & queryopt::WithoutCorrection) && !pszConnection)
                xThrowError(family::Context, BufferConnectionSite, err::ConnectionNameMissing);
            clCommand.SetAccess(__pclQueryForCurrent(m_clTableManager.xpclInitUserQuery(
                pszQuery, pszConnection, dwOptions, pclCompiled, bRunAgain, nValues, ppclValues, nullptr)));
        });
}

bool CContext::bVInitRequeteEtat(Text pszQuery, CSimpleBuffer* pclCompiled, Text pszConnection, uint32_t dwOptions,
                                 bool bRunAgain, uint32_t nValues, CAny** ppclValues) {
    // A report reads its source by itself: the program's current file stays as it is.
    return __bRunCommand(pszQuery, shape::Full, [&] {
        if ((dwOptions & queryopt::WithoutCorrection) && !pszConnection)
            xThrowError(family::Context, ReportConnectionSite, err::ConnectionNameMissing);
        m_clTableManager.xpclInitUserQuery(pszQuery, pszConnection, dwOptions, pclCompiled, bRunAgain, nValues,
                                           ppclValues, nullptr);
    });
}

bool CContext::bSetQueryParameterValue(Text pszQuery, Text pszParameter, const CAny* pclValue) {
    return __bRunCommand(pszQuery, shape::Quiet,
                         [&] { m_clTableManager.xSetQueryParameterValue(pszQuery, pszParameter, pclValue); });
}

bool CContext::bGetQueryParameterValue(Text pszQuery, Text pszParameter, CAny* pclValue) {
    return __bRunCommand(pszQuery, shape::Quiet, [&] {
        m_clTableManager.xGetQueryParameterValue(pszQuery, pszParameter, pclValue, true, false);
    });
}

// The counting services are called by other libraries while a result set fills: they take no command lock, and
// tell a failure only by their answer.

bool CContext::bNbEnrNeedParse(int32_t* pbResult, Text pszFile, Text pszItem) {
    try {
        *pbResult = xpclGetUserDataAccess(pszFile, eOPENTIME::Never)->bNbEnrNeedParse(pszItem);
        return true;
    } catch (...) {
        return false;
    }
}

bool CContext::bCanGiveNbEnrWhileFilling(int32_t* pbResult, Text pszFile) {
    try {
        *pbResult = xpclGetUserDataAccess(pszFile, eOPENTIME::Never)->vbCanGiveNbEnrWhileFilling();
        return true;
    } catch (...) {
        return false;
    }
}

bool CContext::bNbEnrWhileFilling(int64_t* pllCount, int32_t* pbComplete, Text pszFile) {
    try {
        bool bComplete = false;
        *pllCount = xpclGetUserDataAccess(pszFile, eOPENTIME::Never)->vxllNbEnrWhileFilling(&bComplete);
        *pbComplete = bComplete;
        return true;
    } catch (...) {
        return false;
    }
}

bool CContext::vbNeedParseKey(Text pszFile) {
    CAny clType;
    if (!bGetProperty(pszFile, -1, prop::Type, &clType, nullptr)) return true;
    int nType = 0;
    if (clType.nCastTo(type::I4) != result::Ok || clType.nGetINT(&nType) != result::Ok) return true;
    return !bBrowsedWithoutKey(nType);
}
