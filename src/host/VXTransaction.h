#pragma once

#include <cstdint>

#include "host/Services.h"

class CXError;
class IVXContext;

/// The record commands, under the numbers that the journals, the triggers and the transaction library share.
namespace vxfunction {
inline constexpr uint32_t Add = 0;
inline constexpr uint32_t Open = 2;
inline constexpr uint32_t Write = 3;
inline constexpr uint32_t Read = 5;
inline constexpr uint32_t ReadLast = 6;
inline constexpr uint32_t ReadPrevious = 8;
inline constexpr uint32_t ReadFirst = 10;
inline constexpr uint32_t ReadNext = 14;
inline constexpr uint32_t Modify = 16;
inline constexpr uint32_t Cross = 18;
inline constexpr uint32_t Delete = 21;
inline constexpr uint32_t DeleteAll = 326;
}  // namespace vxfunction

namespace transactionopt {
/// IVXTransaction::bCancel undoes only what came after the savepoint, and leaves the transaction open.
inline constexpr uint32_t ToSavepoint = 0x10000;
/// The change ends or undoes a cascade. The same bit in the options of a change.
inline constexpr uint32_t CascadeEnd = 0x4000000;
}  // namespace transactionopt

/// One transaction, one cancel by files or one test for an interrupted transaction, in the transaction library. One
/// thread uses an object at a time. Releasing it neither commits nor loses an open transaction.
///
/// An operation that answers false leaves its reason in pclGetLastError. A list of files is null for all of them, a
/// list of logical names, or the path of a log. The library works on the files through the context's commands, on the
/// calling thread, and ends with bFreeTransactionRecord for every record that it was told of.
///
/// For each change a table hands over the before-image if there is one, records the operation, changes the files, and
/// validates or cancels the operation. Operations nest. Every byte handed over is copied at once.
class IVXTransaction : public ILentService {
public:
    using OperationToken = int64_t;
    static constexpr OperationToken NoOperation = 0;

    /// `pszLog` is the path of the log, or null for the default one.
    virtual bool bStart(IVXContext* piContext, const char* pszLog, const char* pszFiles, uint32_t dwOptions) = 0;
    /// After a failure the transaction is still open.
    virtual bool bValidate(uint32_t dwOptions) = 0;
    /// After a failure of level 3 the object is released, and what remains is undone by files.
    virtual bool bCancel(uint32_t dwOptions) = 0;

    /// Begins the before-image of the next operation. `nState` is the record's _eVRECORDSTATE.
    virtual bool bSetRecordImage(const void* pData, uint32_t nSize, const void* pNullFlags, uint32_t nNullFlagsSize,
                                 int32_t nState) = 0;
    /// The content of a memo; size 0 for none.
    virtual bool bSetMemoImage(uint32_t nMemo, const void* pContent, uint32_t nSize) = 0;
    /// The coded header of a binary memo, to be handed back as it is.
    virtual bool bSetMemoInfoImage(uint32_t nMemo, const void* pInfo, uint32_t nSize) = 0;
    /// Logs an operation (a vxfunction:: number) with the pending image, if any, and gives its token; NoOperation for a
    /// refusal. The entry is in the log when this returns.
    virtual OperationToken nRecordOperation(uint32_t nFunction, const char* pszFile, int64_t llRecord,
                                            uint32_t dwOptions) = 0;

    /// Once, before anything else.
    virtual void Init(void* hInstance) = 0;

    virtual bool bValidateOperation(OperationToken nOperation) = 0;
    /// The table has undone the change itself. NoOperation only drops a pending image.
    virtual void CancelOperation(OperationToken nOperation) = 0;

    /// Valid until the release.
    virtual CXError* pclGetLastError() = 0;
    /// Undoes and removes the interrupted transactions on these files; true also when there is none.
    virtual bool bCancelByFiles(IVXContext* piContext, const char* pszFiles) = 0;
    /// Whether a file takes part, touched or not. Names compare without case and accents.
    virtual bool bFileInTransaction(const char* pszFile) = 0;

    virtual void Transaction_EmptySlot_20() {}

    /// The identifier of a transaction on these files whose owner is gone, with its station; -1 when there is none.
    virtual int32_t nGetInterrupted(IVXContext* piContext, const char* pszFiles, char* pszStation, uint32_t nSize) = 0;
    virtual void SetStation(const char* pszStation) = 0;

    /// Whether the transaction has changed that record, which it may then read without a lock. Names compare without
    /// case and accents.
    virtual bool bHoldsRecord(const char* pszFile, int64_t llRecord) = 0;

    /// Notes the present end of the log, in place of the former savepoint.
    virtual bool bOpenSavepoint() = 0;

protected:
    ~IVXTransaction() = default;
};
