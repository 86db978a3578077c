// The queries that a program runs from SQL text.
#include "base/AUString.h"
#include "base/ManipAUB.h"
#include "base/SimpleBuffer.h"
#include "context/Command.h"
#include "context/Context.h"
#include "host/VM.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

namespace queryopt {
inline constexpr uint32_t Interruptible = 0x2;
inline constexpr uint32_t WithoutCorrection = 0x4;
inline constexpr uint32_t NoRefresh = 0x8;
inline constexpr uint32_t WriteThrough = 0x2000;
inline constexpr uint32_t Accepted =
    0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x2000 | 0x20000 | 0x40000 | 0x100000 | 0x200000;
}  // namespace queryopt

constexpr uint32_t OptionsSite = 29;
constexpr uint32_t ConnectionSite = 69;
constexpr uint32_t CompiledConnectionSite = 67;
constexpr uint32_t CompiledQuerySite = 68;

}  // namespace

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
            clCommand.SetAccess(m_clTableManager.xpclInitUserQuery(pszQuery, pszConnection, dwOptions, clText));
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
            IVMData* piVMData = gpclVXManager->piGetVMData();
            if (!piVMData) xThrowError(family::Context, CompiledQuerySite, err::SQLQueryUnknown, pszQuery);
            CSimpleBuffer clCompiled;
            STElementRequest stRequest{.pszName = m_clTableManager.pszGetOriginalName(pszQuery),
                                       .dwKind = element::Query,
                                       .pclContent = &clCompiled};
            if (IVM* piVM = piGetVM()) stRequest.nProject = piVM->nGetProjectValue();
            if (const CXError* pclRefusal = piVMData->pclLoadElement(&stRequest)) throw *pclRefusal;
            clCommand.SetAccess(m_clTableManager.xpclInitUserQuery(pszQuery, pszConnection, dwOptions, &clCompiled,
                                                                   bRunAgain, nValues, ppclValues, nullptr));
        });
}
