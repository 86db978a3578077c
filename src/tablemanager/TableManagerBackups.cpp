// The backups that a database server makes and restores, and the tasks that it runs on a schedule.
#include <vector>

#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/BackupDesc.h"
#include "client/Capabilities.h"
#include "client/KLTask.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "component/InformationDLL.h"
#include "host/GlobalFactory.h"
#include "host/KLTableau.h"
#include "host/ObjetComposante.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"
#include "values/AnyTypes.h"

namespace {

/// The marker before an array and before each of its values.
constexpr uint8_t ValueMarker = 15;
/// The count that a backup task announces for the seven fields of its backup description.
constexpr uint32_t BackupFieldsAnnounced = 6;
/// A backup gauge runs from 0 to 100 by steps of 1.
constexpr unsigned GaugeMaximum = 100;

// All the commands here report under the family of the table manager, so callers give only the
// site that identifies them.
void xRequire(const CNAVXConnection& clConnection, eFONC_CS eFunction, uint32_t nSite) {
    CTableManager::xRequireFunction(clConnection, eFunction, family::TableManager, nSite);
}

// The procedure has a French and an English name, and a task may have been written with either.
bool bIsBackupProcedure(const char* pszProcedure) {
    return STR_nCmpLogiqueAnsiFast(pszProcedure, "VSauvegarde") == 0 ||
           STR_nCmpLogiqueAnsiFast(pszProcedure, "VBackup") == 0;
}

// Each value is preceded by its own marker, in addition to the one before the whole array.
void WriteValue(CRZBuffer& clPart, const CAny& clValue) {
    clPart << ValueMarker;
    CSerializeRPC::bSerializeCAny(&clPart, &clValue, 0);
}

CAny clTextValue(const CKLDSTR& sText) {
    CAny clValue;
    clValue.__SetType(type::AnsiString);
    clValue.clGetDSTR() = sText;
    return clValue;
}

/// The backup description that a value of a task's parameters holds; throws the error of an object of another class.
const CBackupDesc* xpclBackupOf(const CAny& clValue) {
    auto* piReference = clValue.Get<IKLObjetReference*>();
    auto* piCompanion = dynamic_cast<IKLObjetComposante*>(piReference);
    void* pObject = nullptr;
    CXError clError;
    if (!piCompanion || !piCompanion->vbGetObjetC(pObject, CBackupDesc::ms_piType, 0, &clError) || !pObject) {
        // When the object itself reported an error, that one is thrown. The general error is only
        // for a value that failed without saying why, such as one that has no companion object.
        if (clError.nGetUserErrorCode() == 0) xThrowError(family::TableManager, 182, err::InvalidOption);
        xThrowError(&clError);
    }
    return static_cast<const CBackupDesc*>(pObject);
}

// The order of the fields is the format that the server reads, so none may be moved. It is not the
// order of the reply in xVInfoTache: here the description and the month come first, there the day
// of the month does and the description follows the numbers.
void xWriteTask(CRZBuffer& clPart, const CKLTask& clTask, CTableManager& clManager) {
    for (const CKLDSTR* psText : {&clTask.m_sDescription, &clTask.m_sMois, &clTask.m_sJourDuMois,
                                  &clTask.m_sJourDeLaSemaine, &clTask.m_sHeure, &clTask.m_sMinute})
        clPart.SetString(psText->pszGetString());
    // Here the day flag precedes the execution count and takes four bytes. In the reply that
    // xVInfoTache reads, it follows the count and takes one.
    clPart << static_cast<uint32_t>(clTask.m_bJourDuMoisOuDeLaSemaine)
           << static_cast<uint32_t>(clTask.m_nNombreExecution);
    clPart.SetString(clTask.m_sProcedure.pszGetString());
    // The cast is needed because the serialiser takes a modifiable array, although it only reads
    // the values.
    clManager.__xSerializeTaskParameter(&clPart, clTask.m_sProcedure.pszGetString(),
                                        const_cast<CBaseTableauKL&>(clTask.m_clParametre));
}

}  // namespace

// ---- Backups

void CTableManager::xVSauvegarde(uint32_t* pdwBackup, Text pszConnection, CBackupDesc* pclBackup) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Backup, 165);
    const bool bGauge = pclBackup->m_dwJauge != 0;
    const bool bProcedures = !pclBackup->m_sProcedureAvant.bEstVide() || !pclBackup->m_sProcedureApres.bEstVide();
    // A gauge or procedures that the server does not know are refused, not dropped. This happens
    // before the gauge is registered or anything is sent.
    if (bGauge) xRequire(*pclConnection, eFONC_CS::BackupGauge, 170);
    if (bProcedures) xRequire(*pclConnection, eFONC_CS::BackupProcedures, 170);
    // Take a limit of 5. With BackupLimit, nLimit is 5 and dwBackupEx3 is used. With
    // BackupProcedures only, nLimit is 0, but the wish for a limit still selects dwBackupEx2. With
    // neither, and no procedures asked for, dwBackup or dwBackupEx is sent.
    const bool bLimits = pclConnection->bIsFoncSupported(eFONC_CS::BackupLimit);
    const uint32_t nLimit = bLimits ? static_cast<uint32_t>(pclBackup->m_nLimiteNombreSauvegarde) : 0;
    // A limit that the server cannot keep goes as 0 by the request of procedures; a server without those is sent
    // the older forms, which carry no limit at all.
    const bool bExtended =
        bProcedures || nLimit != 0 ||
        (pclBackup->m_nLimiteNombreSauvegarde != 0 && pclConnection->bIsFoncSupported(eFONC_CS::BackupProcedures));

    CGaugeControl clGauge(reinterpret_cast<HWND>(static_cast<uintptr_t>(pclBackup->m_dwJauge)), 0, GaugeMaximum, 1.0);
    // The registration gives the number by which the request refers to the gauge, and it must last
    // until the request has returned. Being declared after the gauge, it is destroyed first, so it
    // never refers to a gauge that is gone. Without a gauge it is made with null.
    const CGaugeRegistration clRegistration(bGauge ? &clGauge : nullptr);
    const Text pszSource = pclBackup->m_sSource.pszGetString();
    const Text pszDestination = pclBackup->m_sDestination.pszGetString();
    const Text pszDescription = pclBackup->m_sDescription.pszGetString();
    const Text pszBefore = pclBackup->m_sProcedureAvant.pszGetString();
    const Text pszAfter = pclBackup->m_sProcedureApres.pszGetString();
    const int32_t nWithIndex = pclBackup->m_bAvecIndex;
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    CSerialiseClientServeur clBody;
    uint32_t dwResult;
    // The extended case is tested first because it can carry a gauge as well as the procedures.
    // Testing the gauge first would send a backup with both by dwBackupEx, which has no place for
    // procedures.
    if (bExtended)
        dwResult = bLimits
                       ? pclClient->dwBackupEx3(pclConnection, pszSource, pszDestination, pszDescription, nWithIndex,
                                                pszBefore, pszAfter, 0, nLimit, clRegistration.qwGet(), &clBody)
                       : pclClient->dwBackupEx2(pclConnection, pszSource, pszDestination, pszDescription, nWithIndex,
                                                pszBefore, pszAfter, 0, clRegistration.qwGet(), &clBody);
    else if (bGauge)
        dwResult = pclClient->dwBackupEx(pclConnection, pszSource, pszDestination, pszDescription, nWithIndex, 0,
                                         clRegistration.qwGet(), &clBody);
    else
        dwResult =
            pclClient->dwBackup(pclConnection, pszSource, pszDestination, pszDescription, nWithIndex, 0, &clBody);
    pclConnection->xdwCheck(dwResult, &clBody);
    // The body serves for the request and the reply. It is opened for reading only after the check
    // has passed, and its first part begins with the number of the new backup. When a check
    // throws, *pdwBackup is not written.
    clBody.bDeserialisation();
    *pdwBackup = clBody.pclGetRZBufferPartie(0, true)->Read<uint32_t>();
}

void CTableManager::xVAnnuleSauvegarde(Text pszConnection, uint32_t dwBackup) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Backup, 166);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwCancelBackup(pclConnection, dwBackup, &clBody), &clBody);
}

void CTableManager::xVInfoSauvegarde(char** ppszResult, Text pszConnection, uint32_t dwBackup) {
    *ppszResult = nullptr;
    // The result is already null here, so a caller sees no stale pointer if the connection or the
    // capability check fails.
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Backup, 167);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwBackupInfo(pclConnection, dwBackup, ppszResult, &clBody),
                            &clBody);
}

void CTableManager::xVSupprimeSauvegarde(Text pszConnection, uint32_t dwBackup) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    // Deleting has a capability of its own: a server that makes and cancels backups may still
    // refuse this command.
    xRequire(*pclConnection, eFONC_CS::DeleteBackup, 176);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwDeleteBackup(pclConnection, dwBackup, 1, &clBody),
                            &clBody);
}

void CTableManager::xVRestaureSauvegarde(Text pszConnection, Text pszBackup, uint32_t dwBackup,
                                         IGaugeControl* piGauge) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::RestoreBackup, 171);
    // The two restoring commands differ only in the request they send. They give it as a function,
    // and __xRestore adds the gauge and the check around it.
    __xRestore(pclConnection, piGauge, [&](uint64_t qwGauge, CSerialiseClientServeur* pclBody) {
        return pclConnection->pclGetVXClient()->dwRestoreBackup(pclConnection, pszBackup, dwBackup, 0, qwGauge,
                                                                pclBody);
    });
}

void CTableManager::xVRestaureSauvegardeEx(Text pszConnection, Text pszBackup, uint32_t dwBackup, Text pszFirst,
                                           Text pszSecond, IGaugeControl* piGauge) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    // Restoring with two further texts needs the capability for procedures, not the plain
    // RestoreBackup that the simple form asks for.
    xRequire(*pclConnection, eFONC_CS::BackupProcedures, 174);
    __xRestore(pclConnection, piGauge, [&](uint64_t qwGauge, CSerialiseClientServeur* pclBody) {
        return pclConnection->pclGetVXClient()->dwRestoreBackupEx(pclConnection, pszBackup, dwBackup, 0, pszFirst,
                                                                  pszSecond, qwGauge, pclBody);
    });
}

void CTableManager::__xRestore(CNAVXConnection* pclConnection, IGaugeControl* piGauge,
                               CFunctionRef<uint32_t(uint64_t, CSerialiseClientServeur*)> fnCall) {
    // The gauge is optional; a null one skips both moves and is registered as null.
    if (piGauge) piGauge->Move(0);
    // Runs on every way out, so the gauge ends at its maximum even when the restoration throws.
    // Since the registration is declared later, it is ended before this last move.
    const ScopeExit clFull([&] {
        if (piGauge) piGauge->Move(piGauge->nGetMax());
    });
    const CGaugeRegistration clRegistration(piGauge);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(fnCall(clRegistration.qwGet(), &clBody), &clBody);
}

// ---- Scheduled tasks

void CTableManager::__xSerializeTaskParameter(CRZBuffer* pclPart, Text pszProcedure, CBaseTableauKL& clParameters) {
    IKLTableau* piArray = clParameters.piGetTableau();
    // A task without an array of parameters is written with a count of 0. The negative guard below
    // keeps such a count from turning into a huge size.
    const int32_t nCount = piArray ? piArray->nGetCount() : 0;
    std::vector<CAny> aclValues(static_cast<size_t>(std::max(nCount, 0)));
    // All values are fetched before anything is written, so an element that cannot be read throws
    // without leaving half an array in the part.
    for (int32_t i = 0; i < nCount; ++i) {
        CXError clError;
        if (!piArray->bGetElement(i, &aclValues[static_cast<size_t>(i)], &clError)) xThrowError(&clError);
    }

    *pclPart << ValueMarker;
    // The special form needs a backup procedure with exactly one argument that is a non-null
    // object. A call with its arguments given one by one takes the ordinary form, even for the
    // same procedure.
    const bool bBackup = bIsBackupProcedure(pszProcedure) && aclValues.size() == 1 &&
                         aclValues[0].wGetType() == type::ComponentObject &&
                         aclValues[0].Get<IKLObjetReference*>() != nullptr;
    // The ordinary form is a marker, the count, then a marker and a value for each parameter. Two
    // parameters give 15, 2, 15, first value, 15, second value.
    if (!bBackup) {
        *pclPart << static_cast<uint32_t>(aclValues.size());
        for (const CAny& clValue : aclValues) WriteValue(*pclPart, clValue);
        return;
    }
    // The count says six although seven fields follow: the servers read seven.
    const CBackupDesc& clBackup = *xpclBackupOf(aclValues[0]);
    *pclPart << BackupFieldsAnnounced;
    CAny clWithIndex;
    clWithIndex.SetBool(clBackup.m_bAvecIndex != 0);
    CAny clLimit;
    clLimit.SetUI4(static_cast<uint32_t>(clBackup.m_nLimiteNombreSauvegarde));
    // The server tells the fields apart by position alone: source, destination, index choice,
    // description, procedure before, procedure after, limit. The index choice stands between the
    // destination and the description.
    for (const CAny& clValue : {clTextValue(clBackup.m_sSource), clTextValue(clBackup.m_sDestination), clWithIndex,
                                clTextValue(clBackup.m_sDescription), clTextValue(clBackup.m_sProcedureAvant),
                                clTextValue(clBackup.m_sProcedureApres), clLimit})
        WriteValue(*pclPart, clValue);
}

int32_t CTableManager::xnVAjouteTache(Text pszConnection, CKLTask* pclTask) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Tasks, 167);
    CSerialiseClientServeur clBody;
    // The part must be added between the start and the end of the serialisation, and both come
    // before the request. The same body then receives the reply.
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) { xWriteTask(clPart, *pclTask, *this); });
    clBody.bTermineSerialisation();
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwAddTask(pclConnection, &clBody), &clBody);
    clBody.bDeserialisation();
    // The reply begins with the number of the new task, which the caller needs to modify, activate
    // or delete it.
    return static_cast<int32_t>(clBody.pclGetRZBufferPartie(0, true)->Read<uint32_t>());
}

// Sends the full description, not the differences, so pclTask must hold all the fields that the
// task is to keep. Nothing is read from the reply.
void CTableManager::xVModifieTache(Text pszConnection, int32_t nTask, CKLTask* pclTask) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::TaskInformation, 175);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) { xWriteTask(clPart, *pclTask, *this); });
    clBody.bTermineSerialisation();
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwModifyTask(pclConnection, nTask, &clBody), &clBody);
}

void CTableManager::xVInfoTache(Text pszConnection, int32_t nTask, CKLTask** ppclTask) {
    auto pclTask = MakeRef<CKLTask>();
    CXError clError;
    if (!pclTask->bInit(__piGetVM(), &clError)) xThrowError(&clError);
    // The reference is taken before the task is detached, and stays usable because the caller now
    // owns the object. If a later step throws, the caller still holds the task, perhaps partly
    // filled, and has to release it.
    CKLTask& clTask = *pclTask;
    *ppclTask = pclTask.pclDetach();

    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::TaskInformation, 177);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(
        pclConnection->pclGetVXClient()->dwVInfoTask(pclConnection, static_cast<uint32_t>(nTask), &clBody), &clBody);
    clBody.bDeserialisation();
    // A reply that its own fields overrun fails the command, before any room is made for what it announces.
    const auto xRead = [](auto fnRead) {
        // Turns any reading error into one error of this command, so the callers below need not
        // test each field.
        try {
            return fnRead();
        } catch (const CXError&) {
            xThrowError(family::TableManager, 183, err::InternalError);
        }
    };
    CRZBuffer& clPart = *clBody.pclGetRZBufferPartie(0, true);
    const auto sText = [&] { return CKLDSTR(xRead([&] { return clPart.xpszGetString(); })); };
    // The reply has its own order, which differs from xWriteTask: day of the month, day of the
    // week, month, hour, minute, then the count, the flag, the description and the procedure.
    for (CKLDSTR* psText :
         {&clTask.m_sJourDuMois, &clTask.m_sJourDeLaSemaine, &clTask.m_sMois, &clTask.m_sHeure, &clTask.m_sMinute})
        *psText = sText();
    clTask.m_nNombreExecution = static_cast<int32_t>(xRead([&] { return clPart.Read<uint32_t>(); }));
    clTask.m_bJourDuMoisOuDeLaSemaine = xRead([&] { return clPart.Read<uint8_t>(); });
    clTask.m_sDescription = sText();
    clTask.m_sProcedure = sText();

    // Each value takes at least its type word and its length.
    const auto nValues = xRead([&] { return clPart.Read<uint32_t>(); });
    // Three values need at least 3 * (2 + 4) = 18 bytes. The product is computed in 64 bits, since
    // a count near the 32-bit limit would otherwise wrap to a small number and pass. The check
    // stands before bAlloue, so a false count cannot cause a huge allocation.
    if (clPart.bEndOfBuffer(uint64_t{nValues} * (sizeof(uint16_t) + sizeof(uint32_t))))
        xThrowError(family::TableManager, 183, err::InternalError);
    if (!clTask.m_clParametre.bAlloue(static_cast<int32_t>(nValues), __piGetVM(), &clError)) xThrowError(&clError);
    for (uint32_t i = 0; i < nValues; ++i) {
        CAny clValue;
        xRead([&] { return CSerializeRPC::bDeserializeCAny(&clPart, &clValue, 0); });
        if (!clTask.m_clParametre.piGetTableau()->bSetElement(static_cast<int32_t>(i), &clValue, &clError))
            xThrowError(&clError);
    }
    // The task gets a companion object when it has none and a factory is available. Without a
    // factory, or when the factory gives null, the task is returned as it is.
    if (!clTask.vpiGetKLObjetComposante() && CInformationDLL::ms_piGlobalFactory)
        if (IKLObjetComposante* piCompanion = CInformationDLL::ms_piGlobalFactory->piNewKLObjetComposante(&clTask))
            clTask.vSetKLObjetComposante(piCompanion);
}

void CTableManager::xVListeTache(char** ppszList, Text pszConnection) {
    *ppszList = nullptr;
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Tasks, 167);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwTaskList(pclConnection, ppszList, &clBody), &clBody);
}

void CTableManager::xVSupprimeTache(Text pszConnection, uint32_t dwTask) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    // Listing, adding, deleting and activating need only the Tasks capability. Reading or
    // modifying a task needs TaskInformation.
    xRequire(*pclConnection, eFONC_CS::Tasks, 167);
    CSerialiseClientServeur clBody;
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwDeleteTask(pclConnection, dwTask, &clBody), &clBody);
}

bool CTableManager::xbVActiveTache(Text pszConnection, uint32_t dwTask, bool bActive, int32_t nMode) {
    CNAVXConnection* pclConnection = xpclGetConnectionCS(pszConnection);
    xRequire(*pclConnection, eFONC_CS::Tasks, 167);
    CSerialiseClientServeur clBody;
    // The result is read from this variable after the request, not from bActive, so the variable
    // must be the one passed to dwActivateTask.
    uint32_t dwState = bActive ? 1 : 0;
    pclConnection->xdwCheck(
        pclConnection->pclGetVXClient()->dwActivateTask(pclConnection, dwTask, dwState, nMode, &clBody), &clBody);
    return dwState != 0;
}
