#pragma once

#include <cstdint>

class CContext;
class CDataAccess;
class CHashInfoCpyCtx;
class CHashTableBounce;
class CKLMemoImage;
class CSQLRequete;
class ICopyContextInfo;

/// The connections and the named queries of one context's SQL functions.
class CSQLManager {
public:
    explicit CSQLManager(CContext* pclContext);
    ~CSQLManager();

    /// Closes every query and every connection.
    void FermeSQLManager();
    /// What SQL.HandleODBC shows: the number of the current connection when it has an ODBC handle, else -1.
    int32_t hGetHandleODBC();
    CSQLRequete* pclGetRequeteFromIdTimer(uintptr_t nTimer);
    /// Writes the bytes that a memo value holds into a file.
    void xBinaireSauve(CKLMemoImage* pclMemo, const char* pszPath);
    /// Null when there is no such query, or it has no access.
    CDataAccess* pclGetDataAccessFromRequete(const char* pszQuery);

    void vxCopyContext(CContext* pclContext, CSQLManager* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions);
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);
};
