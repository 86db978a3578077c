#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FileList.h"
#include "UndoLog.h"
#include "base/FunctionRef.h"
#include "base/XError.h"
#include "host/VXContext.h"
#include "host/VXTransaction.h"

/// One transaction of one context, kept in a log of its own (UndoLog.h), or one cancel by files, or one test for an
/// interrupted transaction. The log is the truth: the object keeps only what speeds up the next entry, so that a
/// release with the transaction open leaves it whole on the disk, for a cancel by files to finish.
class CTransaction final : public IVXTransaction {
public:
    CTransaction() = default;
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override;
    void Release() override { delete this; }

    bool bStart(IVXContext* piContext, const char* pszLog, const char* pszFiles, uint32_t dwOptions) override;
    bool bValidate(uint32_t dwOptions) override;
    bool bCancel(uint32_t dwOptions) override;
    bool bSetRecordImage(const void* pData, uint32_t nSize, const void* pNullFlags, uint32_t nNullFlagsSize,
                         int32_t nState) override;
    bool bSetMemoImage(uint32_t nMemo, const void* pContent, uint32_t nSize) override;
    bool bSetMemoInfoImage(uint32_t nMemo, const void* pInfo, uint32_t nSize) override;
    OperationToken nRecordOperation(uint32_t nFunction, const char* pszFile, int64_t llRecord,
                                    uint32_t dwOptions) override;
    void Init(void*) override {}
    bool bValidateOperation(OperationToken nOperation) override;
    void CancelOperation(OperationToken nOperation) override;
    CXError* pclGetLastError() override { return &m_clError; }
    bool bCancelByFiles(IVXContext* piContext, const char* pszFiles) override;
    bool bFileInTransaction(const char* pszFile) override;
    int32_t nGetInterrupted(IVXContext* piContext, const char* pszFiles, char* pszStation, uint32_t nSize) override;
    void SetStation(const char* pszStation) override;
    bool bHoldsRecord(const char* pszFile, int64_t llRecord) override;
    bool bOpenSavepoint() override;

private:
    /// What the object knows of a file that the transaction has changed.
    struct stFILE {
        stFILENOTE stNote;
        int32_t nSecurity = 0;
        std::string sPassword;         ///< for a ciphered file
        std::set<int64_t> setRecords;  ///< that the transaction changed
    };

    ~CTransaction() = default;

    /// Runs `fnBody`; false, with the reason in m_clError, when it throws.
    bool __bRun(CFunctionRef<void()> fnBody);
    void __xRequireOpen() const;
    stFILE& __xstFileOf(const std::string& sName);
    stFILE* __pstFindFile(const char* pszName);
    /// Undoes what came after the token; then, with `bEnd`, frees the records and removes the log.
    void __xUndo(int64_t llAfter, bool bEnd);
    void __xFinishCommit();

    IVXContextExtended* m_piContext = nullptr;
    std::optional<CUndoLog> m_oLog;
    std::optional<CFileList> m_oFiles;
    std::string m_sStation;
    std::vector<stFILE> m_astFiles;
    std::optional<stRECORDIMAGE> m_oPending;
    int64_t m_llLastToken = NoOperation;
    int64_t m_llSavepoint = NoOperation;
    bool m_bUndoing = false;
    bool m_bCommitted = false;
    bool m_bSync = false;  ///< a file of the transaction asks for its changes to reach the disk
    CXError m_clError;
};
