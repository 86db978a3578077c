// The road back: undoing what a log holds, through the commands of a context.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "UndoLog.h"

class IVXContextExtended;
class IVXTransactionFiles;

/// The engine's services for the library, reached through the module that holds the context. Released at the end.
class CEngineUtils {
public:
    explicit CEngineUtils(IVXContextExtended* piContext);
    ~CEngineUtils();
    CEngineUtils(const CEngineUtils&) = delete;
    CEngineUtils& operator=(const CEngineUtils&) = delete;

    /// Where the name leads now. Throws when it leads to no local data file.
    stFILENOTE xstDescribe(const std::string& sName, int32_t* pnSecurity) const;
    /// Empty when the context holds none.
    std::string sGetPassword(const std::string& sName) const;
    /// Whether the record still carries the transaction's mark.
    bool xbIsMarked(const std::string& sName, int64_t llRecord) const;

private:
    IVXContextExtended* const m_piContext;
    IVXTransactionFiles* m_piUtils = nullptr;
};

/// Undoes operations of one log, newest first, and notes each one in the log as it goes, so that an undo cut short
/// goes on where it stopped. The program's triggers are off meanwhile, and its error is kept. Throws the context's
/// error when one of its commands fails.
class CUndo {
public:
    CUndo(IVXContextExtended* piContext, CUndoLog& clLog, bool bSync);
    ~CUndo();
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;

    /// Those whose token is above `llAfter`, unless the table cancelled them or they are undone already.
    void xUndoAfter(const stLOGCONTENT& stContent, int64_t llAfter);
    /// Ends the transaction state of every record that the log names.
    void xFreeRecords(const stLOGCONTENT& stContent);

private:
    void __xUndo(const stOPERATION& stOperation, const stLOGCONTENT& stContent);
    /// Where the name leads must be where the changes were made.
    void __xCheckPath(const std::string& sName, const stLOGCONTENT& stContent) const;
    /// Takes the outcome of a command, and throws the context's error unless it is one of `anHarmless`, which mean
    /// that a former undo, cut short, did this step already.
    void __xRequire(bool bDone, std::initializer_list<uint32_t> anHarmless = {}) const;

    IVXContextExtended* const m_piContext;
    CUndoLog& m_clLog;
    const bool m_bSync;
    CEngineUtils m_clUtils;
    void* m_pSavedError = nullptr;
    int32_t m_bFormerTriggers = 1;
    const int m_nUnwinding;
};
