// Queries that another engine runs: the call to its driver and the table that takes its rows.
#include "native/QueryNative.h"

#include <cstdlib>
#include <memory>

#include "access/QueryParametersValue.h"
#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "base/Ref.h"
#include "context/Context.h"
#include "host/DataSourceDescription.h"
#include "host/NAItemDescription.h"
#include "host/QueryExecution.h"
#include "host/RequeteManager.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NAVXContext.h"
#include "native/NativeError.h"
#include "native/TableAccessNative.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

uint32_t dwNativeDriverFlags(uint64_t ullOptions);

namespace {

// The sites of the internal errors of a run.
namespace site {
inline constexpr uint32_t Execute = 1;
inline constexpr uint32_t ExecutePrepared = 2;
}  // namespace site

constexpr uint8_t CountersTag = 14;

/// The query option of a preparation, which needs a driver that keeps statements.
constexpr uint32_t PrepareOnly = 0x40000000;

/// Runs a step of a query's execution: an exception that is no error of the engine becomes an internal error.
template <class Step>
auto xRunGuarded(CNAVXConnectionDescription* pclConnection, const char* pszName, uint32_t nSite, Step fnStep) {
    // The guard returns whatever the step returns, a pointer for one caller and nothing for the
    // other. Both public methods below run their whole body inside it.
    try {
        return fnStep();
    } catch (const CXError&) {
        // Rethrown as it is, so the driver's own error reaches the caller with its code and
        // messages intact.
        throw;
    } catch (...) {
        CNativeError::_xThrowFatalError(pclConnection, pszName, family::NativeQuery, nSite);
    }
}

// The driver reports failure by a false result and keeps the reason. It is fetched here, straight
// after the failed call and before another call to the driver could replace it.
void xCheck(bool bDone, INADriver* piDriver, CNAVXConnectionDescription* pclConnection) {
    if (!bDone) CNativeError::xThrowNativeError(piDriver->piGetLastError(pclConnection), pclConnection);
}

}  // namespace

// The bits have other positions on the driver's side, so each one is moved by the table: 0x2004
// gives 0x4 and 0x8, thus 0xC. An option without a row is dropped, and a new one reaches drivers
// only once it has a row here.
uint32_t CQueryNative::dwDriverOptions(uint32_t dwOptions) {
    struct stMove {
        uint32_t dwFrom;
        uint32_t dwTo;
    };
    static constexpr stMove astMoves[] = {{0x2, 0x2},          {0x4, 0x4},   {0x2000, 0x8},
                                          {PrepareOnly, 0x10}, {0x20, 0x20}, {0x10000000, 0x40}};
    uint32_t dwDriver = 0;
    for (const stMove& stRow : astMoves)
        if (dwOptions & stRow.dwFrom) dwDriver |= stRow.dwTo;
    return dwDriver;
}

CQueryNative::CQueryNative(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod)
    : CTableNative(pszName, eMode, eMethod) {}

CQueryNative* CQueryNative::xExecuteQuery(uint32_t dwAccessId, CTableManager* pclManager, const char* pszName,
                                          CNAVXConnectionDescription* pclConnection, uint32_t dwOptions,
                                          ISQLParserInformation* piParsed, const IQueryExecution* piExecution) {
    return xRunGuarded(pclConnection, pszName, site::Execute, [&]() -> CQueryNative* {
        // The reference lasts for the whole step, whether it ends by a return or by an exception.
        const CRef<ISQLParserInformation> pclHeld = CRef<ISQLParserInformation>::Share(piParsed);
        const uint32_t dwDriver = dwDriverOptions(dwOptions);
        const auto pclContext = MakeRef<CNAVXContext>(pclManager->pclGetContext()->nGetContextID(), dwAccessId);
        // The holder gives the driver back on every early exit, up to the point where release()
        // hands it to the table.
        CDriverRef piDriver(gpclVXManager->xpiGetDriver(pclConnection->eGetProvider()));
        const int32_t nVersion = piDriver->nGetVersion();

        // Tested before the driver is asked to do anything, so a preparation that it could not
        // keep does not run as an ordinary query.
        if ((dwOptions & PrepareOnly) && nVersion < driverversion::QueryParameters) {
            CTString sAccess;
            CNativeError::gGetAccessName(pclConnection, &sAccess);
            xThrowError(family::NativeQuery, 3, err::NativeUnsupported, sAccess.pszGet());
        }
        CQueryParametersValue* pclValues = nullptr;
        // The values must reach the driver before the execution that uses them. With an older
        // driver pclValues stays null, and the step after the execution that depends on it is
        // skipped too.
        if (nVersion >= driverversion::QueryParameters) {
            pclValues = pclManager->xpclGetQueryParameterValue(pszName);
            xCheck(piDriver->bSetQueryParameters(pclContext.get(), pclConnection, pclValues), piDriver.get(),
                   pclConnection);
        }

        INATable* piResult = nullptr;
        // The extended call needs both an execution description and a driver recent enough to take
        // it. With either one lacking, the plain call is used and piExecution has no effect on the
        // run.
        if (piExecution && nVersion >= driverversion::ExecuteQueryEx) {
            // This wrapper lives on the stack and ends with the call, so a driver may use it only
            // during bExecuteQueryEx.
            CNAQueryExecution clExecution(piExecution);
            xCheck(piDriver->bExecuteQueryEx(&piResult, pclContext.get(), pszName, pclConnection, piParsed, dwDriver,
                                             &clExecution),
                   piDriver.get(), pclConnection);
        } else {
            xCheck(piDriver->bExecuteQuery(&piResult, pclContext.get(), pszName, pclConnection, piParsed, dwDriver),
                   piDriver.get(), pclConnection);
        }
        // Done once the execution has succeeded, since xCheck throws otherwise, and before the
        // test for rows, so that a query without rows also ties its values to this connection and
        // access.
        if (pclValues) {
            pclValues->SetConnection(pclConnection);
            pclValues->SetNativeId(dwAccessId);
        }
        if (!piResult) return nullptr;

        // From here the table owns the result and the driver reference.
        auto pclTable = std::make_unique<CQueryNative>(pszName, pclManager->eGetMode(), pclManager->eGetLockMode());
        // The identification is a C block, hence free() as its deleter. It has to live only until
        // _xInitFromResult returns.
        const std::unique_ptr<char, decltype(&std::free)> pszIdentification(
            xpzCreateIdentification(pszName, pclConnection), &std::free);
        // piDriver is empty after this line. If a later step throws, pclTable destroys the
        // half-built table during the unwinding.
        pclTable->_xInitFromResult(piDriver.release(), pclConnection, piResult, pszIdentification.get());
        INADataSourceDescription* piSource = piResult->piGetDataSourceDescription();
        if (!piSource) CNativeError::_xThrowFatalError(pclConnection, pszName, family::NativeQuery, site::Execute);
        pclTable->m_pclDesc = CRef<CTableDesc>::Share(CTableDesc::xpclGetTableDesc(piSource, pclConnection, pszName));
        // The proposal is optional. Its name is taken before the item description is given back,
        // as the pointer belongs to that description.
        if (INAItemDescription* piBest = piSource->piGetBestParseItemDesc()) {
            pclTable->m_sBestParseItem = piBest->pszGetName();
            piBest->nExternalRelease();
        }
        return pclTable.release();
    });
}

void CQueryNative::xExecutePreparedQuery(uint32_t dwAccessId, CTableManager* pclManager, const char* pszName,
                                         CNAVXConnectionDescription* pclConnection, uint32_t dwOptions) {
    // No driver version is tested here. A null parsed statement makes the driver run the one it
    // keeps for dwAccessId, so the same access must have prepared it earlier, and the new values
    // are set just before the run.
    xRunGuarded(pclConnection, pszName, site::ExecutePrepared, [&] {
        const auto pclContext = MakeRef<CNAVXContext>(pclManager->pclGetContext()->nGetContextID(), dwAccessId);
        const CDriverRef piDriver(gpclVXManager->xpiGetDriver(pclConnection->eGetProvider()));
        xCheck(piDriver->bSetQueryParameters(pclContext.get(), pclConnection,
                                             pclManager->xpclGetQueryParameterValue(pszName)),
               piDriver.get(), pclConnection);
        INATable* piResult = nullptr;
        xCheck(piDriver->bExecuteQuery(&piResult, pclContext.get(), pszName, pclConnection, nullptr,
                                       dwDriverOptions(dwOptions)),
               piDriver.get(), pclConnection);
        // A prepared statement is one that gives no rows.
        if (piResult) piResult->Release();
    });
}

bool CQueryNative::bSerializeInfos(CQueryAccessNative* pclAccess, CRZBuffer* pclBuffer, uint32_t dwValue) {
    // The count is taken before anything is written, so an exception while counting leaves the
    // buffer as it was. A reader must take the fields in the order written here.
    const auto dwCount = static_cast<uint32_t>(pclAccess->xllVNbEnr(countstate::Active, 0));
    *pclBuffer << CountersTag << dwValue << dwCount << uint32_t{0} << uint32_t{0};
    return true;
}

// The parse flags are converted once, here, while the other answers are asked of piExecution at
// each call. That pointer is borrowed and must outlive this object.
CNAQueryExecution::CNAQueryExecution(const IQueryExecution* piExecution)
    : m_piExecution(piExecution), m_dwParseFlags(dwNativeDriverFlags(piExecution->nGetParseFlags())) {}

const char* CNAQueryExecution::pszGetTableName() {
    return m_piExecution->pszGetTableName();
}

bool CNAQueryExecution::bReinitExistingTable() {
    return m_piExecution->bReinitExistingTable();
}

uint32_t CNAQueryExecution::dwGetFlags() {
    return m_piExecution->dwGetFlags();
}

const char* CNAQueryExecution::pszGetParseItem() {
    return m_piExecution->pszGetParseItem();
}
