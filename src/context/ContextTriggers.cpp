// The commands that set triggers, and the running of triggers around a write.
#include <span>

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "items/ItemNameExtractor.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/Trigger.h"

namespace {

using enum CTriggerE::ePOSITION;

// Accepted when triggers are activated, deactivated or deleted, where it stands for Before and
// After together. A description refuses it.
constexpr int32_t nBothPositions = 0;
/// The list option that adds the program's declarations to the files of the analysis.
constexpr uint32_t dwListAll = 0x20;

/// What VDécritTrigger_55 answers.
enum eSTATUS55 : int32_t { Done = 0, BadFile = 1, NoAnalysis = 2, Other = 4, BadCommand, BadPosition, BadProcedure };

// Turns an error code into the short status of the _55 commands. A code that is neither in the
// list nor in the switch becomes Other, which is 4; BadCommand, BadPosition and BadProcedure
// follow as 5, 6 and 7.
eSTATUS55 eStatusOf(const CXError& clError) {
    // Codes that have no name are raised by servers only.
    constexpr uint32_t anFileErrors[] = {err::FileNotDescribed,
                                         err::FileNotInAnalysis,
                                         70118,
                                         70132,
                                         err::WrongPassword,
                                         70516,
                                         70520,
                                         70521,
                                         70522,
                                         70525,
                                         70526,
                                         70527,
                                         70541,
                                         err::DescriptionMismatch,
                                         err::FileNameEmpty,
                                         err::SourceUnknown,
                                         err::StarAmongNames,
                                         err::ListSyntax,
                                         err::NameListedTwice};
    const uint32_t nCode = clError.nGetUserErrorCode();
    for (const uint32_t nFileError : anFileErrors)
        if (nCode == nFileError) return BadFile;
    switch (nCode) {
    case err::AnalysisNeeded: return NoAnalysis;
    case err::TriggerCommandUnknown: return BadCommand;
    case err::InvalidTriggerPosition: return BadPosition;
    case err::TriggerProcedureUnknown: return BadProcedure;
    default: return Other;
    }
}

}  // namespace

bool CContext::__bIsTransactionFile(const CDataAccess& clAccess) {
    const CTableDesc* pclDesc = clAccess.pclGetTableDesc();
    // An access without a description counts as an ordinary file.
    return pclDesc && pclDesc->bGetTransactionFile();
}

// For callers with no error site of their own: a write stopped by a trigger is then reported under
// this default one.
void CContext::xRunWithTriggers(CDataAccess& clAccess, uint32_t nFunction, CFunctionRef<void()> fnWrite) {
    xRunWithTriggers(clAccess, nFunction, fnWrite, family::Context, 30);
}

// Runs the Before triggers, the write and the After triggers. The Before triggers answer through
// m_cVAFaire, which can drop the write silently or make it fail. The family and site serve only to
// mark that failure.
void CContext::xRunWithTriggers(CDataAccess& clAccess, uint32_t nFunction, CFunctionRef<void()> fnWrite,
                                uint32_t nStopFamily, uint32_t nStopSite) {
    // Cross is a case apart: its triggers run even when triggers are switched off or the file is a
    // transaction file, and no answer can stop it.
    const bool bCross = nFunction == vxfunction::Cross;
    if (!bCross && (!m_bGereTrigger || __bIsTransactionFile(clAccess))) return fnWrite();

    // An answer that these triggers leave behind must not stop a later write; one of the program's own waits for it.
    char cOfProgram = m_cVAFaire;
    // Captures by reference on purpose: the value put back is the one cOfProgram holds on leaving,
    // after the change made below.
    const ScopeExit clForgetAnswer([&] { m_cVAFaire = cOfProgram; });

    clAccess.xbExecuteTrigger(this, nFunction, Before);
    if (!bCross) {
        // An answer that the program set beforehand serves for one write. If it was Abandon and
        // the triggers leave it, this write is dropped, 0 is put back, and the next write goes
        // through.
        if (cOfProgram == todo::Abandon || cOfProgram == todo::Error) cOfProgram = 0;
        // No error, no write and no After triggers: to the caller it looks like a normal return.
        if (m_cVAFaire == todo::Abandon) return;
        if (m_cVAFaire == todo::Error)
            xThrowError(nStopFamily, nStopSite, err::CancelledByTrigger, clAccess.pszGetName());
    }
    fnWrite();
    // Skipped if the write throws. What these triggers answer is not examined, and the guard above
    // wipes it.
    clAccess.xbExecuteTrigger(this, nFunction, After);
}

bool CContext::bVDecritTrigger(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition) {
    return __bRunCommand([&] { __xVDecritTrigger(pszFiles, pszCommands, pszProcedure, nPosition); });
}

bool CContext::bVActiveTrigger(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bChangeTriggers(eTRIGGEROPERATION::Activate, pszFiles, pszCommands, nPosition);
}

bool CContext::bVDesactiveTrigger(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bChangeTriggers(eTRIGGEROPERATION::Deactivate, pszFiles, pszCommands, nPosition);
}

bool CContext::bVDetruitTrigger(Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bChangeTriggers(eTRIGGEROPERATION::Delete, pszFiles, pszCommands, nPosition);
}

bool CContext::bVDecritTrigger_55(int32_t* pnStatus, Text pszFiles, Text pszCommands, Text pszProcedure,
                                  int32_t nPosition) {
    // NonFatal and the status go together: the program is meant to read the result in pnStatus.
    return __bRunCommand("", shape::NonFatal, [&] {
        try {
            __xVDecritTrigger(pszFiles, pszCommands, pszProcedure, nPosition);
        } catch (const CXError& clError) {
            *pnStatus = eStatusOf(clError);
            // The status is stored before the error goes on to __bRunCommand, so the caller gets
            // both. Only a CXError sets a failure status.
            throw;
        }
        *pnStatus = Done;
    });
}

// These two report success whatever happens; the error stays in the context.

bool CContext::bVActivateTrigger_55(int32_t* pnStatus, Text pszFiles, Text pszCommands, int32_t nPosition,
                                    bool bActivate) {
    __bChangeTriggers(bActivate ? eTRIGGEROPERATION::Activate : eTRIGGEROPERATION::Deactivate, pszFiles, pszCommands,
                      nPosition);
    *pnStatus = Done;
    return true;
}

bool CContext::bVDetruitTrigger_55(int32_t* pnStatus, Text pszFiles, Text pszCommands, int32_t nPosition) {
    bVDetruitTrigger(pszFiles, pszCommands, nPosition);
    *pnStatus = Done;
    return true;
}

// Checks what a description needs beyond the other operations: a procedure, and one definite
// position. The range of the position is checked further on.
void CContext::__xVDecritTrigger(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition) {
    if (!pszProcedure || !*pszProcedure) xThrowError(family::Context, 18, err::TriggerProcedureUnknown, "");
    if (nPosition == nBothPositions) xThrowError(family::Context, 17, err::InvalidTriggerPosition, nPosition);
    FOR_EVERY_FILE_AND_FUNCTION(eTRIGGEROPERATION::Add, pszFiles, pszCommands, pszProcedure, nPosition);
}

// Shared by activation, deactivation and deletion. A null list of files or commands means all of
// them, a default that a description does not have. No procedure is passed, as these operations do
// not use one.
bool CContext::__bChangeTriggers(eTRIGGEROPERATION eOperation, Text pszFiles, Text pszCommands, int32_t nPosition) {
    return __bRunCommand([&] {
        FOR_EVERY_FILE_AND_FUNCTION(eOperation, pszFiles ? pszFiles : "*", pszCommands ? pszCommands : "*", nullptr,
                                    nPosition);
    });
}

void CContext::FOR_EVERY_FILE_AND_FUNCTION(eTRIGGEROPERATION eOperation, Text pszFiles, Text pszCommands,
                                           Text pszProcedure, int32_t nPosition) {
    // Tested before a list is read or a trigger touched. Anything from 0 up to After passes.
    if (nPosition < nBothPositions || nPosition > static_cast<int32_t>(After))
        xThrowError(family::Context, 17, err::InvalidTriggerPosition, nPosition);
    CItemNameList<> clFiles;
    CItemNameList<> clCommands;
    // Both lists are taken apart before the first change, so a malformed list of commands leaves
    // the triggers of every file as they were.
    CItemNameExtractor().xExtraction(pszFiles, &clFiles, false);
    CItemNameExtractor().xExtraction(pszCommands, &clCommands, false);

    // Only a description makes the parameters of a file that has none: the other operations pass over it.
    const auto xpclParameters = [&](Text pszFile) {
        return m_clTableManager.xpclGetDataAccessParameters(pszFile, nullptr, eOperation == eTRIGGEROPERATION::Add,
                                                            true);
    };
    // The site number tells in the error whether the unknown file came from the full list or was
    // named by the caller.
    const auto xCheckKnown = [&](Text pszFile, uint32_t nSite) {
        if (!bTableNameExists(pszFile)) xThrowError(family::Context, nSite, err::SourceUnknown, pszFile);
    };
    for (Text pszFile : clFiles) {
        if (bIsAllName(pszFile)) {
            uint32_t nFiles = 0;
            _stTABLEDESCRIPTION* astFiles = nullptr;
            // The manager allocates the array and must free it too; the guard does so even when an
            // operation on one of the files throws.
            m_clTableManager.xMakeTableDescriptionArray(dwListAll, &nFiles, &astFiles, true);
            const ScopeExit clFree([&] { m_clTableManager.FreeDescriptionArray(astFiles, nFiles); });
            for (const _stTABLEDESCRIPTION& stFile : std::span(astFiles, nFiles)) {
                xCheckKnown(stFile.pszText, 13);
                // A null result passes over this file and goes on with the next.
                if (CDataAccessParameters* pclParameters = xpclParameters(stFile.pszText))
                    FOR_EVERY_FUNCTION(clCommands, pclParameters, nPosition, pszProcedure, eOperation);
            }
        } else if (CDataAccessParameters* pclParameters = xpclParameters(pszFile)) {
            xCheckKnown(pszFile, 16);
            FOR_EVERY_FUNCTION(clCommands, pclParameters, nPosition, pszProcedure, eOperation);
        }
    }
}

// Applies the operation to each command listed for one file. The name that stands for all goes
// through the whole table of functions instead of a lookup by name.
void CContext::FOR_EVERY_FUNCTION(const CTSimpleArray<char*>& clCommands, CDataAccessParameters* pclParameters,
                                  int32_t nPosition, Text pszProcedure, eTRIGGEROPERATION eOperation) {
    for (Text pszCommand : clCommands) {
        if (bIsAllName(pszCommand)) {
            for (const CTrigger::stFunction& stFunction : CTrigger::sTabVXFunction)
                FOR_EVERY_TYPE(pclParameters, stFunction.nId, nPosition, pszProcedure, eOperation);
        } else {
            FOR_EVERY_TYPE(pclParameters, CTrigger::sxnGetTriggerFunctionID(pszCommand), nPosition, pszProcedure,
                           eOperation);
        }
    }
}

void CContext::FOR_EVERY_TYPE(CDataAccessParameters* pclParameters, uint32_t nFunction, int32_t nPosition,
                              Text pszProcedure, eTRIGGEROPERATION eOperation) {
    // Before is handled ahead of After. Position 0 matches both and makes two calls; any other
    // value makes at most one.
    for (const CTriggerE::ePOSITION ePosition : {Before, After})
        if (nPosition == nBothPositions || nPosition == static_cast<int32_t>(ePosition))
            xDoOperation(pclParameters, nFunction, ePosition, pszProcedure, eOperation);
}

// The last step, for one function at one position. Only Add reads the procedure and passes the
// context; the others get a null procedure. There is no default case, so a new operation does
// nothing until it is given one here.
void CContext::xDoOperation(CDataAccessParameters* pclParameters, uint32_t nFunction, CTriggerE::ePOSITION ePosition,
                            Text pszProcedure, eTRIGGEROPERATION eOperation) {
    switch (eOperation) {
    case eTRIGGEROPERATION::Add: pclParameters->xAddTrigger(nFunction, ePosition, pszProcedure, this); break;
    case eTRIGGEROPERATION::Activate: pclParameters->xActivateTrigger(nFunction, ePosition); break;
    case eTRIGGEROPERATION::Deactivate: pclParameters->xDeActivateTrigger(nFunction, ePosition); break;
    case eTRIGGEROPERATION::Delete: pclParameters->xDeleteTrigger(nFunction, ePosition); break;
    }
}
