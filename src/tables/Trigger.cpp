/*
 * Runs procedures of the program before or after record commands, and keeps the list of them for a
 * data file. A trigger is identified by one key made of its command and position, and the list
 * finds it through a hash table that exists only once a trigger has been added. Execution looks
 * the trigger up, describes the event in the context, then runs the procedure through its own
 * runner. Command names and numbers are translated by one static table, which serves execution and
 * listing alike. Copies into another context are registered in a map shared by the whole copy.
 */
#include "tables/Trigger.h"

#include <algorithm>

#include "base/ModuleVersion.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "host/VM.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"

namespace {

// Execution and listing share these letters. A position other than Before gives 'P'.
char cGetActionLetter(CTriggerE::ePOSITION ePosition) {
    return ePosition == CTriggerE::ePOSITION::Before ? 'A' : 'P';
}

}  // namespace

// Command 5 at position 1 gives the key 0x00050001, from which the accessors take back 5 and 1.
// Both numbers must fit in 16 bits: a larger position would spill into the command, and a larger
// command would lose its high bits.
CTrigger::CTrigger(uint32_t nFunction, ePOSITION ePosition, IProcedure* piProcedure, const char* pszName)
    : m_dwKey(nFunction << 16 | static_cast<uint32_t>(ePosition)),
      m_piProcedure(piProcedure),
      m_sProcedureName(pszName) {}

uint32_t CTrigger::sxnGetTriggerFunctionID(const char* pszCommand) {
    const auto bNames = [pszCommand](const stFunction& stCommand) {
        return STR_nCompare(pszCommand, stCommand.pszFrenchName, strmode::IgnoreCase) == 0 ||
               STR_nCompare(pszCommand, stCommand.pszEnglishName, strmode::IgnoreCase) == 0;
    };
    // This older spelling is accepted on input but kept out of the table, so the reverse lookup
    // gives the current name: "vmodify_55" comes back as VModify or VModifie.
    constexpr stFunction stOldModify{vxfunction::Modify, "VModifie_55", "VModify_55"};
    if (bNames(stOldModify)) return stOldModify.nId;

    const auto itCommand = std::ranges::find_if(sTabVXFunction, bNames);
    // The throw must not return, since the line below reads through the iterator.
    if (itCommand == sTabVXFunction.end()) xThrowError(family::Trigger, 0, err::TriggerCommandUnknown, pszCommand);
    return itCommand->nId;
}

const char* CTrigger::spszGetTriggerFunctionNameByID(uint32_t nFunction) {
    const auto itCommand = std::ranges::find(sTabVXFunction, nFunction, &stFunction::nId);
    if (itCommand == sTabVXFunction.end()) return nullptr;
    // A language letter other than 'A' gives the French name.
    return zVersionVI[VersionVILanguage] == 'A' ? itCommand->pszEnglishName : itCommand->pszFrenchName;
}

// The assignment takes the key, the active state and the name, and also the procedure pointer as
// it stands: the copy refers to the same procedure as its source.
void CTrigger::vxCopyContext(CContext*, CTrigger* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*, uint32_t) {
    *this = *pclSource;
    xRegisterCopy(pclMap, pclSource, this);
}

CTrigger* CTrigger::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                     uint32_t dwOptions) {
    // Held by the smart pointer until the copy is complete, so a throw frees it. The release then
    // hands it to the caller.
    auto pclCopy = std::make_unique<CTrigger>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

CTriggerList::CTriggerList(const char* pszTableName) : m_pszTableName(pszTableName) {}

CTriggerList::~CTriggerList() = default;

// The procedure is resolved before the table is touched, so a failure leaves the existing triggers
// as they were.
void CTriggerList::xAddTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition, const char* pszProcedure,
                               CContext* pclContext) {
    CXError clError;
    IVM* piVM = pclContext->piGetVM();
    IProcedure* piProcedure = piVM ? piVM->piFindProcedure(pszProcedure, &clError) : nullptr;
    // A context without a virtual machine ends here too, and is reported like an unknown
    // procedure.
    if (!piProcedure) {
        clError.ChangeUserError(err::TriggerProcedureUnknown, pszProcedure);
        xThrowError(&clError);
    }
    if (!m_pclTriggers) m_pclTriggers = std::make_unique<CHashTrigger>();
    m_pclTriggers->xAddTrigger(nFunction, ePosition, piProcedure, pszProcedure);
}

void CTriggerList::xDeleteTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition) {
    if (m_pclTriggers) m_pclTriggers->xbDeleteTrigger(nFunction, ePosition);
}

void CTriggerList::xActivateTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition) {
    if (CTrigger* pclTrigger = _xpclGetTrigger(nFunction, ePosition)) pclTrigger->Activate();
}

// The trigger stays in the list, shown with '0', until it is activated again or deleted.
void CTriggerList::xDeActivateTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition) {
    if (CTrigger* pclTrigger = _xpclGetTrigger(nFunction, ePosition)) pclTrigger->DeActivate();
}

// The pointer is lent without a reference. Do not keep it across a deletion or a replacement.
CTrigger* CTriggerList::_xpclGetTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition) const {
    CTrigger* pclTrigger = nullptr;
    return m_pclTriggers && m_pclTriggers->bGetTrigger(nFunction, ePosition, &pclTrigger) ? pclTrigger : nullptr;
}

bool CTriggerList::xbExecuteTrigger(CContext* pclContext, uint32_t nFunction, CTriggerE::ePOSITION ePosition) {
    const CTrigger* pclTrigger = _xpclGetTrigger(nFunction, ePosition);
    // Leaves before the context is touched, so a command without an active trigger changes none of
    // its variables.
    if (!pclTrigger || !pclTrigger->bActive()) return false;

    // These are set before the run, so that the procedure finds the file, the position and the
    // command that called it.
    pclContext->xSetVNomFichier(m_pszTableName);
    pclContext->SetVAction(cGetActionLetter(ePosition));
    pclContext->xSetVFonctionTrigger(CTrigger::spszGetTriggerFunctionNameByID(nFunction));

    // The procedure may delete this trigger, and this list.
    IProcedure* piProcedure = pclTrigger->pGetKLMethod();
    IVM* piRunner = piProcedure->piGetRunner();
    piRunner->SetDatabaseContext(pclContext);
    CXError clError;
    // After this call neither a member nor pclTrigger may be read. Only locals are used from here
    // on.
    if (!piRunner->bRunProcedure(piProcedure, &clError)) xThrowError(&clError);
    return true;
}

void CTriggerList::xVListeTrigger(CTString* pclText) const {
    if (!m_pclTriggers) return;
    for (const CRef<CTrigger>& pclTrigger : m_pclTriggers->apclGetTriggers()) {
        // The separator goes before a line, never after the last, so several lists can be appended
        // to one text. A line reads, with tabs between its fields: file, procedure, command,
        // letter, state.
        if (!pclText->bEstVide()) pclText->Add("\r\n");
        pclText->AddPrintf("%s\t%s\t%s\t%c\t%c", m_pszTableName, pclTrigger->pszGetKLMethod(),
                           CTrigger::spszGetTriggerFunctionNameByID(pclTrigger->nGetFunctionId()),
                           cGetActionLetter(pclTrigger->eGetPosition()), pclTrigger->bActive() ? '1' : '0');
    }
}

void CTriggerList::xCopy(const CTriggerList* pclSource) {
    // The new table is built aside and moved in last, so a throw keeps the former triggers. A
    // source without triggers empties this list. The table name is not copied.
    std::unique_ptr<CHashTrigger> pclCopy;
    if (pclSource->m_pclTriggers) {
        pclCopy = std::make_unique<CHashTrigger>();
        pclCopy->xCopy(pclSource->m_pclTriggers.get());
    }
    m_pclTriggers = std::move(pclCopy);
}

void CTriggerList::vxCopyContext(CContext* pclContext, CTriggerList* pclSource, CHashTableBounce* pclMap,
                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    // A table has one owner, so the map cannot hold a copy of it yet.
    const CHashTrigger* pclTriggers = pclSource->m_pclTriggers.get();
    // The copy is made before reset destroys the former table.
    m_pclTriggers.reset(pclTriggers ? pclTriggers->vxpclCopyContext(pclContext, pclMap, piInfo, dwOptions) : nullptr);
}
