#pragma once

#include <cstdint>

#include "host/StdVersion.h"

class CXError;
class IVXContext;

/// What the engine offers the transaction library, in the slots that the library is built against. An object is used
/// by one thread at a time.
class IVXTransactionUtils : public IStdVersion {
public:
    /// Keeps a caller that mistakes the interface from being handed a password. It is no secret.
    static constexpr int64_t llGuard = 0x5658'5452'5355'5449;

    virtual IVXTransactionUtils* ExternalAddRef() = 0;
    /// Answers the references left; the last one destroys the object.
    virtual int32_t nExternalRelease() = 0;
    /// The password that the context holds for a data file or a journal, to be copied at once. Null when there is
    /// none, and for a wrong guard.
    virtual const char* pszGetName(IVXContext* piContext, const char* pszName, int64_t llCallerGuard) = 0;

protected:
    /// Its slot follows the operations above; the object ends with its last external reference.
    virtual ~IVXTransactionUtils() = default;
};

/// What the transaction library learns of a data file at its first change.
struct stTRSFILEINFO {
    char szPath[4096];  ///< the data file's path, without its extension
    bool bCiphered;     ///< its data or memo file is enciphered
    int32_t nSecurity;  ///< its VSécurité level
};

/// The engine's own transaction library also undoes records, and learns of their files through these, whose slots
/// follow those of the utilities. The object that the engine hands out for the utilities always offers them.
class IVXTransactionFiles : public IVXTransactionUtils {
public:
    /// Where the logical name leads now, opening the file if it must. False, with the reason in `pclError`, when it
    /// leads to no local data file.
    virtual bool bGetFileInfo(IVXContext* piContext, const char* pszName, stTRSFILEINFO* pstInfo,
                              CXError* pclError) = 0;
    /// Whether the record of that file still carries the mark of a transaction: one freed since, or one that was never
    /// written, is no longer the transaction's to undo. False, with the reason in `pclError`, on failure.
    virtual bool bIsTransactionRecord(IVXContext* piContext, const char* pszName, int64_t llRecord, bool* pbMarked,
                                      CXError* pclError) = 0;

protected:
    ~IVXTransactionFiles() override = default;
};
