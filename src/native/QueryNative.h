#pragma once

#include <cstdint>

#include "base/TString.h"
#include "host/NADriver.h"
#include "native/TableNative.h"

class CDataAccess;
class CQueryAccessNative;
class CRZBuffer;
class CTableManager;
class IQueryExecution;
class ISQLParserInformation;

/// The rows of a query that another engine has run: a native table whose driver table is the query's result. It is in
/// no registry: the query access that reads it holds it, and it ends with that access.
class CQueryNative : public CTableNative {
public:
    CQueryNative(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod);

    bool bIsQueryNative() override { return true; }
    /// The item that the driver proposes to browse the rows on; empty when it proposes none.
    const char* pszGetBestParseItem() const { return m_sBestParseItem.pszGet(); }

    /// Runs a query under the name `pszName`, on behalf of the native access `dwAccessId`. The statement reaches the
    /// driver only through `piParsed`; without it the driver runs the statement that it keeps for that access. Returns
    /// the new table, which nothing holds yet, or null when the query gives no rows. Throws the driver's error.
    static CQueryNative* xExecuteQuery(uint32_t dwAccessId, CTableManager* pclManager, const char* pszName,
                                       CNAVXConnectionDescription* pclConnection, uint32_t dwOptions,
                                       ISQLParserInformation* piParsed, const IQueryExecution* piExecution);
    /// Runs again the statement that the driver keeps for the access `dwAccessId`, with the query's parameter values.
    static void xExecutePreparedQuery(uint32_t dwAccessId, CTableManager* pclManager, const char* pszName,
                                      CNAVXConnectionDescription* pclConnection, uint32_t dwOptions);
    /// The byte 14, `dwValue`, the access's count of records and two zeros, each 32 bits.
    static bool bSerializeInfos(CQueryAccessNative* pclAccess, CRZBuffer* pclBuffer, uint32_t dwValue);

    /// The query options as a driver takes them.
    static uint32_t dwDriverOptions(uint32_t dwOptions);

private:
    CTString m_sBestParseItem;
};

/// Hands a driver the engine's way of running one query, with the parse flags in the driver's form.
class CNAQueryExecution final : public INAQueryExecution {
public:
    explicit CNAQueryExecution(const IQueryExecution* piExecution);
    virtual ~CNAQueryExecution() = default;

    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    const char* pszGetTableName() override;
    bool bReinitExistingTable() override;
    uint32_t dwGetFlags() override;
    const char* pszGetParseItem() override;
    uint32_t nGetParseFlags() override { return m_dwParseFlags; }

private:
    const IQueryExecution* m_piExecution;
    uint32_t m_dwParseFlags;
};
