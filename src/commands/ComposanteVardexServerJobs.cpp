// What servers store and run: procedures, triggers, history, backups and scheduled tasks.
#include "client/BackupDesc.h"
#include "client/KLTask.h"
#include "commands/ComposanteVardex.h"
#include "context/Context.h"
#include "host/KLTableau.h"

namespace {

// The two refresh values are alternatives, not bits to combine: a forced update sends 4, not 2 + 4
// = 6.
constexpr uint32_t dwRefresh = 2;
constexpr uint32_t dwForceRefresh = 4;

// Wraps a record number as an 8-byte integer value, so that the record forms of
// VDerniereModification can share the forms that take a key value.
CAny clRecordNumber(int64_t llRecord) {
    CAny clValue;
    clValue.SetI8(llRecord);
    return clValue;
}

}  // namespace

// Runs a stored procedure with the arguments that follow the two names, and returns whatever value
// the context put into clResult.
CAny CComposanteVardex::VExecuteProcedure(Text pszConnection, Text pszProcedure) {
    CAny clResult;
    std::optional<std::vector<IKLVariable*>> apiVariables;
    // Variables are read only once a context exists. Without one the optional stays empty, so both
    // kinds of failure meet in the single test below.
    if (__pclGetContext()) apiVariables = __ReadVariables(3, true);
    if (!apiVariables) {
        // Gives the caller a typed integer 0 and not an unset value.
        clResult.SetI4(0);
        return clResult;
    }
    // The outcome is not tested, because the variables have to be released either way and clResult
    // is returned as the context left it.
    __bCall(&CContext::bVExecuteProcedure, &clResult, pszConnection, pszProcedure, apiVariables->size(),
            apiVariables->data());
    // Must follow the call, which works on these pointers. Unlike bSQLAssocie, the release happens
    // after success too, since the variables serve this one execution only.
    __ReleaseVariables(*apiVariables);
    return clResult;
}

// Any nonzero bForce selects the forced refresh. Collections and queries share one context method,
// and the storedelement value tells it which kind the name refers to.
int32_t CComposanteVardex::VMiseAJourCollection(Text pszConnection, Text pszCollection, int32_t bForce) {
    return __bCall(&CContext::bVUpdateElement, pszConnection, pszCollection, storedelement::Collection,
                   bForce ? dwForceRefresh : dwRefresh);
}

int32_t CComposanteVardex::VMiseAJourRequete(Text pszConnection, Text pszQuery, int32_t bForce) {
    return __bCall(&CContext::bVUpdateElement, pszConnection, pszQuery, storedelement::Query,
                   bForce ? dwForceRefresh : dwRefresh);
}

int32_t CComposanteVardex::VSupprimeCollection(Text pszConnection, Text pszCollection) {
    return __bCall(&CContext::bVSupprimeElement, pszConnection, pszCollection, storedelement::Collection);
}

int32_t CComposanteVardex::VSupprimeRequete(Text pszConnection, Text pszQuery) {
    return __bCall(&CContext::bVSupprimeElement, pszConnection, pszQuery, storedelement::Query);
}

CKLDSTR CComposanteVardex::VListeElementStocke(Text pszConnection, int32_t nOptions) {
    return __sCallForText(&CContext::bVListeElementStocke, pszConnection, nOptions);
}

// The strings are parameters held by value, so the pointers taken from them stay valid until the
// call has returned.
CKLDSTR CComposanteVardex::VListeTriggerServeur(CKLDSTR sConnection, CKLDSTR sFiles) {
    return __sCallForText(&CContext::bVListeTriggerServeur, sConnection.pszGetString(), sFiles.pszGetString());
}

CKLDSTR CComposanteVardex::VInfoSauvegarde(Text pszConnection, int32_t nBackup) {
    return __sCallForText(&CContext::bVInfoSauvegarde, pszConnection, nBackup);
}

CKLDSTR CComposanteVardex::VListeTache(Text pszConnection) {
    return __sCallForText(&CContext::bVListeTache, pszConnection);
}

// Without a connection argument the context receives a null connection. The two overloads differ
// in their number of arguments, five here and six below.
int32_t CComposanteVardex::VDecritTriggerServeur(CKLDSTR sTrigger, CKLDSTR sProcedure, int32_t nKind, CKLDSTR sFiles,
                                                 CKLDSTR sCommands) {
    return __bCall(&CContext::bVDecritTriggerServeur, nullptr, sTrigger.pszGetString(), sProcedure.pszGetString(),
                   nKind, sFiles.pszGetString(), sCommands.pszGetString());
}

int32_t CComposanteVardex::VDecritTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sProcedure,
                                                 int32_t nKind, CKLDSTR sFiles, CKLDSTR sCommands) {
    return __bCall(&CContext::bVDecritTriggerServeur, sConnection.pszGetString(), sTrigger.pszGetString(),
                   sProcedure.pszGetString(), nKind, sFiles.pszGetString(), sCommands.pszGetString());
}

// Activating and deactivating are one context method; the last argument, true here and false in
// VDesactiveTriggerServeur, is the sole difference.
int32_t CComposanteVardex::VActiveTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sFiles) {
    return __bCall(&CContext::bVActiveTriggerServeur, sConnection.pszGetString(), sTrigger.pszGetString(),
                   sFiles.pszGetString(), true);
}

int32_t CComposanteVardex::VDesactiveTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sFiles) {
    return __bCall(&CContext::bVActiveTriggerServeur, sConnection.pszGetString(), sTrigger.pszGetString(),
                   sFiles.pszGetString(), false);
}

int32_t CComposanteVardex::VDetruitTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sFiles) {
    return __bCall(&CContext::bVDetruitTriggerServeur, sConnection.pszGetString(), sTrigger.pszGetString(),
                   sFiles.pszGetString());
}

int32_t CComposanteVardex::VAnnuleSauvegarde(Text pszConnection, int32_t nBackup) {
    return __bCall(&CContext::bVAnnuleSauvegarde, pszConnection, nBackup);
}

int32_t CComposanteVardex::VSupprimeSauvegarde(Text pszConnection, int32_t nBackup) {
    return __bCall(&CContext::bVSupprimeSauvegarde, pszConnection, nBackup);
}

int32_t CComposanteVardex::VModifieTache(Text pszConnection, int32_t nTask, CKLTask* pclTask) {
    return __bCall(&CContext::bVModifieTache, pszConnection, nTask, pclTask);
}

int32_t CComposanteVardex::VSupprimeTache(Text pszConnection, int32_t nTask) {
    return __bCall(&CContext::bVSupprimeTache, pszConnection, nTask);
}

// Turns a record number into the general form: a null pszKey goes with a value that holds the
// record number instead of a key. For record 12 the context gets no key name and an 8-byte 12.
CKLDSTR CComposanteVardex::VDerniereModification(Text pszFile, int64_t llRecord, Text pszItems, int32_t nOptions) {
    const CAny clRecord = clRecordNumber(llRecord);
    return VDerniereModification(pszFile, nullptr, &clRecord, pszItems, nOptions);
}

CKLDSTR CComposanteVardex::VDerniereModification(Text pszFile, int64_t llRecord, Text pszItems, int32_t nOptions,
                                                 Text pszFieldSeparator, Text pszLineSeparator) {
    const CAny clRecord = clRecordNumber(llRecord);
    return VDerniereModification(pszFile, nullptr, &clRecord, pszItems, nOptions, pszFieldSeparator, pszLineSeparator);
}

CKLDSTR CComposanteVardex::VDerniereModification(Text pszFile, Text pszKey, const CAny* pclValue, Text pszItems,
                                                 int32_t nOptions) {
    return __sCallForText(&CContext::bVDerniereModification, pszFile, pszKey, pclValue, pszItems, nOptions);
}

// The form with separators has its own context method, so it is not the short form with default
// separators filled in.
CKLDSTR CComposanteVardex::VDerniereModification(Text pszFile, Text pszKey, const CAny* pclValue, Text pszItems,
                                                 int32_t nOptions, Text pszFieldSeparator, Text pszLineSeparator) {
    return __sCallForText(&CContext::bVDerniereModificationEx, pszFile, pszKey, pclValue, pszItems, nOptions,
                          pszFieldSeparator, pszLineSeparator);
}

// Gathers the separate arguments into a CBackupDesc and hands over to the overload that takes one,
// so both forms make the same request.
int32_t CComposanteVardex::VSauvegarde(Text pszConnection, Text pszSource, Text pszDestination, int32_t bWithIndex,
                                       Text pszDescription, HWND hGauge) {
    CBackupDesc clBackup;
    clBackup.m_sSource = pszSource;
    clBackup.m_sDestination = pszDestination;
    clBackup.m_bAvecIndex = bWithIndex;
    clBackup.m_sDescription = pszDescription;
    // The description holds the gauge as a number, so the window handle is converted and not
    // wrapped in a CGauge as in the restore functions.
    clBackup.m_dwJauge = dwWindowNumber(hGauge);
    return VSauvegarde(pszConnection, &clBackup);
}

// The value has to be converted to the 32-bit result of the language function; 0 is the fallback
// when no value was obtained.
int32_t CComposanteVardex::VSauvegarde(Text pszConnection, CBackupDesc* pclBackup) {
    return static_cast<int32_t>(__CallForValue(0, &CContext::bVSauvegarde, pszConnection, pclBackup));
}

// A backup can be designated by number or by name, and the context method has a place for both.
// This form fills in the number.
int32_t CComposanteVardex::VRestaureSauvegarde(Text pszConnection, int32_t nBackup, Window hGauge) {
    return __bCall(&CContext::bVRestaureSauvegarde, pszConnection, "", nBackup, CGauge(hGauge));
}

// The name designates the backup here, so the number is passed as 0.
int32_t CComposanteVardex::VRestaureSauvegarde(Text pszConnection, Text pszBackup, Window hGauge) {
    return __bCall(&CContext::bVRestaureSauvegarde, pszConnection, pszBackup, 0, CGauge(hGauge));
}

int32_t CComposanteVardex::VRestaureSauvegarde(Text pszConnection, int32_t nBackup, Text pszSource, Text pszDestination,
                                               Window hGauge) {
    return __bCall(&CContext::bVRestaureSauvegardeEx, pszConnection, "", nBackup, pszSource, pszDestination,
                   CGauge(hGauge));
}

int32_t CComposanteVardex::VRestaureSauvegarde(Text pszConnection, Text pszBackup, Text pszSource, Text pszDestination,
                                               Window hGauge) {
    return __bCall(&CContext::bVRestaureSauvegardeEx, pszConnection, pszBackup, 0, pszSource, pszDestination,
                   CGauge(hGauge));
}

// Builds a task from the schedule held in the context, the procedure name and the extra arguments,
// then adds it. Each failing step returns 0 before anything is sent, so no partly filled task is
// added.
int32_t CComposanteVardex::VAjouteTache(Text pszConnection, Text pszProcedure) {
    CKLTask clTask;
    // Comes first because the task needs the virtual machine and the error object before its
    // members are filled.
    if (!clTask.bInit(piGetVM(), pclGetError())) return 0;
    CContext* pclContext = __pclGetContext();
    if (!pclContext) return 0;

    // A reference to the context's own structure. The schedule is taken as it stands now, so a
    // program must have set its fields before this call.
    const stTASK& stSchedule = *pclContext->pstGetTask();
    clTask.m_sJourDuMois = stSchedule.JourDuMois;
    clTask.m_sJourDeLaSemaine = stSchedule.JourDeLaSemaine;
    clTask.m_sMois = stSchedule.Mois;
    clTask.m_sHeure = stSchedule.Heure;
    clTask.m_sMinute = stSchedule.Minute;
    clTask.m_nNombreExecution = stSchedule.NombreExecution;
    clTask.m_bJourDuMoisOuDeLaSemaine = stSchedule.JourDuMoisOuDeLaSemaine;
    clTask.m_sDescription = stSchedule.Description;
    clTask.m_sProcedure = pszProcedure;

    // Position 3 is the first argument after connection and procedure; these values become the
    // parameters of the procedure.
    const std::optional<std::vector<CAny>> aclValues = __ReadArguments(3);
    if (!aclValues) return 0;
    const auto nValues = static_cast<int32_t>(aclValues->size());
    // The array gets its full size before the loop, which only sets elements. With two extra
    // arguments it has room for two, filled at indexes 0 and 1.
    if (!clTask.m_clParametre.bAlloue(nValues, piGetVM(), pclGetError())) return 0;
    for (int32_t i = 0; i < nValues; ++i)
        if (!clTask.m_clParametre.piGetTableau()->bSetElement(i, &(*aclValues)[i], pclGetError())) return 0;
    // The pointer refers to a local object, which exists until the overload has returned.
    return VAjouteTache(pszConnection, &clTask);
}

int32_t CComposanteVardex::VAjouteTache(Text pszConnection, CKLTask* pclTask) {
    return static_cast<int32_t>(__CallForValue(0, &CContext::bVAjouteTache, pszConnection, pclTask));
}

CKLTask* CComposanteVardex::VInfoTache(Text pszConnection, int32_t nTask) {
    // The task that the context made is the caller's, also when the request failed after it was made.
    CKLTask* pclTask = nullptr;
    // The outcome is ignored on purpose: pclTask itself tells the caller, being still null if no
    // task was made.
    __bCall(&CContext::bVInfoTache, pszConnection, nTask, &pclTask);
    return pclTask;
}

// No state is given in this form, which the final true signals. With false there, the call would
// be the same as the overload below with bActive 0.
int32_t CComposanteVardex::VActiveTache(Text pszConnection, int32_t nTask) {
    return __CallForValue(0, &CContext::bVActiveTache, pszConnection, nTask, false, true);
}

int32_t CComposanteVardex::VActiveTache(Text pszConnection, int32_t nTask, int32_t bActive) {
    return __CallForValue(0, &CContext::bVActiveTache, pszConnection, nTask, bActive, false);
}
