#pragma once

#include "host/VXTransactionUtils.h"

/// Gives the transaction library the passwords and the paths of a context's files. It starts with no reference.
class CTransactionUtils final : public IVXTransactionFiles {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return nVardexLibrary; }
    IVXTransactionUtils* ExternalAddRef() override;
    int32_t nExternalRelease() override;
    const char* pszGetName(IVXContext* piContext, const char* pszName, int64_t llCallerGuard) override;
    bool bGetFileInfo(IVXContext* piContext, const char* pszName, stTRSFILEINFO* pstInfo, CXError* pclError) override;
    bool bIsTransactionRecord(IVXContext* piContext, const char* pszName, int64_t llRecord, bool* pbMarked,
                              CXError* pclError) override;
    ~CTransactionUtils() override = default;

private:
    int32_t m_nExternalRefs = 0;
};
