#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/AUString.h"
#include "base/CriticalSection.h"
#include "base/FunctionRef.h"
#include "base/OptionalText.h"
#include "base/Ref.h"
#include "base/XError.h"
#include "client/Reconnectable.h"
#include "clientcache/ActionClient.h"
#include "context/Command.h"
#include "context/StateVariables.h"
#include "host/VXContext.h"
#include "storage/HashTrigger.h"

class CComposanteVardex;
class CDataAccessParameters;
class CDescriptionArray;
class CHashInfoCpyCtx;
class CNAVXConnection;
class CRecordedPosition;
class CRZDInfoGroupe;
class CSQLManager;
class CSQLRequete;
class CSnapShot;
class CTable;
class CTableDesc;
class CTableManager;
class IAppelMethode;
class IVXTransaction;
enum class eFONC_CS : uint8_t;
enum class eSTATUS : int32_t;
template <class T>
class CTSimpleArray;

/// The database state of one program thread, and every command that runs on it. The engine manager makes and destroys
/// it. Each command holds the command lock, which is recursive: triggers and the error assistance run commands of their
/// own in the middle of another. Nothing else here locks.
class CContext final : public IVXContextExtended, public IReconnectable, private CStateVariables {
public:
    /// With one outside reference.
    explicit CContext(uint32_t nContextID);
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;
    virtual ~CContext();

    // The low half is IVXContext's, the high half IVXContextExtended's.
    int32_t nGetVersion() override { return 116 << 16 | 94; }
    int32_t nGetCompatSince() override { return 48 << 16 | 69; }
    int32_t nGetDllNum() override { return nVardexLibrary; }

#define VX_OPERATION(...) __VA_ARGS__ override;
#define VX_RETIRED(number)
#include "host/VXContext.def"
#include "host/VXContextExtended.def"
#undef VX_OPERATION
#undef VX_RETIRED

    // ---- Copy for a new thread (storage/CopyContext.h), and reconnection

    /// Fills a new context. The caller holds the source's command lock, and destroys this one on failure.
    virtual void vxCopyContext(CContext* pclContext, CContext* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Null: only the engine manager makes a context.
    virtual CContext* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) {
        return nullptr;
    }
    virtual void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

    void xReconnectSession(CReconnectInfo* pclInfo);
    void vxReconnect(CReconnectInfo* pclInfo) override;
    void vxReconnectPatch(CReconnectInfo*, CRZBuffer*) override {}
    uint32_t veGetReconnectID() override {
        return reconnect::Context;
    }

    // ---- Identity and parts

    /// The command lock: `const CCriticalScope clCommand(*pclContext);`.
    void EnterCritical() {
        m_mutexCommand.EnterCritical();
    }
    void LeaveCritical() {
        m_mutexCommand.LeaveCritical();
    }

    uint32_t nGetContextID() const {
        return m_nContextID;
    }
    const uint32_t* __pnGetContextID() const {
        return &m_nContextID;
    }
    int32_t nGetExternalRef() const {
        return m_nExternalRef;
    }
    CTableManager* pclGetTableManager() const {
        return &m_clTableManager;
    }
    /// Made at first need.
    CSQLManager* pclGetSQLManager();
    /// Null when none is bound.
    CComposanteVardex* pclGetComposanteVardex() const {
        return m_pclComposante;
    }
    CSQLRequete* pclGetRequeteFromIdTimer(uintptr_t nTimer);

    // ---- Settings

    bool bAutoCreate() const {
        return m_nAutoCreate != 0;
    }
    bool bJournal() const {
        return m_bJournal;
    }
    bool bGereTrigger() const {
        return m_bGereTrigger;
    }
    // The table manager's.
    bool bGeneralCheckCardinality() const;
    bool bGeneralOnDeleteRule() const;
    bool bGeneralOnUpdateRule() const;
    bool bTableNameExists(Text pszName) const;
    bool xbItemInTable(Text pszFile, Text pszItem) const;
    CTable* xpclSwapSnapShotLocalization(CSnapShot* pclResultSet) const;
    Text pszGetPathJnlOperation() const;
    Text pszGetPwdJnlOperation() const;
    Text pszGetPwdJnlIdentification() const;
    /// Both give the former value.
    int32_t __xnSetStatus(Text pszFile, Text pszItem, eSTATUS eStatus, int32_t nValue);
    int32_t __xnSetStatus(Text pszFile, eSTATUS eStatus, int32_t nValue);
    bool _xbVGereJournal(int32_t bActive, Text pszFile);

    // ---- Transaction

    /// Null outside a transaction.
    IVXTransaction* piGetTransaction() const {
        return m_piTransaction;
    }
    bool bIsTransactionInProgress() const {
        return m_bTransactionInProgress;
    }
    /// The transaction library is ending or cancelling the transaction.
    bool bUnvalidateOrValidateTransactionInProgress() const {
        return m_bUnvalidateOrValidateTransactionInProgress;
    }
    /// Null for every file.
    Text pszGetTRSFileList() const {
        return m_pszTRSFileList.pszGet();
    }
    /// The transaction has changed a record of that table: the table and its locks stay until the transaction ends,
    /// whatever the program closes meanwhile, so that its records are never taken for those of a transaction whose
    /// owner is gone.
    void KeepTableForTransaction(CTable* pclTable);
    /// Closes the program's access of that name, if it is open, and gives it; null when there is none.
    CDataAccess* pclVFerme(Text pszFile);

    Text pszGetVPoste() const {
        return m_sPoste.pszGetString();
    }

    // ---- State variables. No text is null, and a null one is set as empty.

    stUTILISATEUR* pstGetUtilisateur() {
        return &m_stUtilisateur;
    }
    stGROUPE* pstGetGroupe() {
        return &m_stGroupe;
    }
    CClientInfo* pclGetClientInfo() {
        return &m_clClientInfo;
    }
    stTASK* pstGetTask() {
        return &m_stTask;
    }
    _STVARSQLXX_55* pstGetVariableSQL55() {
        return &m_stVariableSQL55;
    }
    _stCONFIGURATIONRPCEX* pstGetConfigRPC() {
        return &m_stConfigRPC;
    }
    bool bVRAZTache();

    Text pszGetReindexTempDirectory() const {
        return m_sReindexTempDirectory.pszGetString();
    }
    void SetReindexTempDirectory(Text pszDirectory) {
        m_sReindexTempDirectory = CKLDSTR(pszDirectory);
    }
    Text pszGetCreateLocale() const {
        return m_sCreateLocale.pszGetString();
    }
    void SetCreateLocale(Text pszLocale) {
        m_sCreateLocale = CKLDSTR(pszLocale);
    }
    void SetVRep(Text pszDirectory) {
        m_sVRep = CKLDSTR(pszDirectory);
    }
    void SetVExt(Text pszExtension) {
        m_sVExt = CKLDSTR(pszExtension);
    }
    void SetVLEnr(int32_t nSize) {
        m_nVLenr = nSize;
    }
    void SetVGen(int64_t llGeneration) {
        m_llVGen = llGeneration;
    }
    /// Any thread may read it, through nGetNbModifiedRecord.
    void SetNbModifiedRecord(int32_t nRecords) {
        m_nNbModifiedRecord = nRecords;
    }
    /// Null for a command that failed before it found its access.
    void SetVX55RecordVar(CDataAccess* pclAccess);
    void SetVX55Var(CDataAccess* pclAccess);

    // ---- Triggers

    void xSetVNomFichier(Text pszFile) {
        m_sVNomFichier = CKLDSTR(pszFile);
    }
    void xSetVFonctionTrigger(Text pszCommand) {
        m_sVFonctionTrigger = CKLDSTR(pszCommand);
    }
    void SetVAction(char cAction) {
        m_cVAction = cAction;
    }
    char cGetVAfaire() const {
        return m_cVAFaire;
    }
    void ResetAfaire() {
        m_cVAFaire = 0;
    }
    /// Runs a write between the triggers of `nFunction` (a vxfunction::), and obeys V.AFaire. A crossing-out runs its
    /// triggers whatever the settings, and is never stopped.
    void xRunWithTriggers(CDataAccess& clAccess, uint32_t nFunction, CFunctionRef<void()> fnWrite);
    /// The same, with the family and site of the error that a trigger's stop raises.
    void xRunWithTriggers(CDataAccess& clAccess, uint32_t nFunction, CFunctionRef<void()> fnWrite, uint32_t nStopFamily,
                          uint32_t nStopSite);

    // ---- Accesses. A null or empty name is the access last used, and throws when there is none.

    /// Never null. The four middle values go to the table manager. With `bFillingError`, throws the error that the
    /// filling of a result set has met.
    CDataAccess* xpclGetUserDataAccess(Text pszFile, eOPENTIME eOpen, bool bCheck = true, Text pszPassword = nullptr,
                                       bool bOwnDescription = true, uint32_t dwFlags = 0, bool bFillingError = true);
    CDataAccess* xpclGetUserDataAccessIfOpened(Text pszFile, bool bFillingError = true);
    /// An access of the caller's own, which nobody holds yet. Bit 0 of the flags: the file is about to be created.
    CDataAccess* __xpclGetNewDataAccess(Text pszFile, Text pszPath, uint32_t dwFlags);
    /// The access of a view. With `bNoError`, null instead of any failure.
    CDataAccess* __xpclGetSnapShot(Text pszView, bool bNoError);
    /// Makes a view of one source and keeps it under its name; closes it when its creation fails.
    CDataAccess* xpclVcreeVueLocal(Text pszView, Text pszSource, Text pszItems, Text pszSort,
                                   const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nPageSize,
                                   bool bVerifyName);
    /// Has the server of the source make the view, and keeps its client side under its name.
    CDataAccess* __xpclCreeVueServeur(Text pszView, Text pszSource, Text pszItems, Text pszSort,
                                      const CAUStringManip& clCondition, uint32_t dwOptions);
    /// Opens a file at its first use: to write, failing that to read.
    void __xAutoOpen(CDataAccess* pclAccess, eACCESS eAccess);

    /// The text of a query of the project, without values, for the caller to `free`. The short name has 256 bytes.
    void xGetOriginalSQLCodeFromRZR(Text pszQuery, char* pszShortName, char** ppszCode);
    /// The same with the values of its parameters: those given or, without any, those that the program stored.
    void xGetSQLCodeFromRZR(Text pszQuery, char* pszShortName, char** ppszCode, uint32_t nValues, CAny** ppclValues);
    /// The room of a query's name without its directory and extension.
    static constexpr uint32_t ShortNameRoom = 256;
    /// Loads a query of the project into the buffer, and writes its name without directory and extension, in
    /// ShortNameRoom bytes. Throws what the machine refused.
    void __xGetQueryBuffer(Text pszQuery, CSimpleBuffer* pclBuffer, char* pszShortName);
    /// The names of its parameters, one a line, for the caller to `free`.
    void __xGetQueryParamList(char** ppszResult, Text pszShortName, CSimpleBuffer* pclBuffer);
    void _xGetSQLCodeFromRZR(char** ppszResult, Text pszShortName, CSimpleBuffer* pclBuffer, uint32_t nValues,
                             CAny** ppclValues);

    // ---- Errors met outside a command

    /// Records the error as a non-fatal one of a command, assistance included.
    bool bSetExternalError(CXError* pclError);
    /// Makes a copy of the error the current one, without any assistance.
    void SetCurrentError(const CXError& clError) {
        if (&clError == &m_clError) return;
        m_clError = clError;
        __SelectMainError();
    }
    /// The error of the last command that failed.
    const CXError& clGetCurrentError() const {
        return *m_pclCurrentError;
    }
    /// Offers a lost connection to the assistance; true when that asks for another try.
    bool bCatchCnxError(CXError* pclError);
    /// Shows an assistance window, on the main thread. `bFromLibrary`: it is one of the standard ones.
    void OpenWindowGUI(Text pszWindow, bool bFromLibrary, IVM* piVM);

private:
    // ---- Views
    bool __bVCreeVueAU(Text pszView, Text pszSource, Text pszItems, Text pszSort, const CAUStringManip& clCondition,
                       uint32_t dwOptions, uint32_t nPageSize);
    bool __bVExecuteVueAU(Text pszView, const CAUStringManip& clCondition);
    /// A new access of the program's to a source of a merge, opened.
    CDataAccess* __xpclGetSourceAccess(Text pszSource);
    /// The merged view, kept under its name. The first item, when it is not given, becomes the first source's first.
    CDataAccess* __xpclGetSnapShotAccess(Text pszView, Text pszFirst, Text pszSecond, Text* ppszFirstItem,
                                         Text pszSecondItem, int32_t nOperation);
    /// The given size, else the one of the state variables, else 100.
    uint32_t __nCorrectValuePageSize(uint32_t nPageSize) const;

    // ---- The frame (ContextFrame.cpp)
    //
    // It takes the command lock, runs the body, records whatever that throws as the context's error, offers it to the
    // recovery and the assistance, and runs the body again for as long as they ask. `pszFile` is the file that an error
    // is about; "" for a command without one. A body answers nothing, or the truth value of a command that succeeded.
    // What a failed pass must undo belongs in a ScopeFail of the body.

    /// For `fnBody()` or `fnBody(CCommand&)`.
    template <class TBody>
    bool __bRunCommand(Text pszFile, uint32_t dwShape, const TBody& fnBody) {
        return __bRunFrame(pszFile, dwShape, [&](CCommand& clCommand) {
            if constexpr (std::is_invocable_v<const TBody&, CCommand&>)
                return __bAnswerOf(fnBody, clCommand);
            else
                return __bAnswerOf(fnBody);
        });
    }
    /// The full frame of a command without a file.
    template <class TBody>
    bool __bRunCommand(const TBody& fnBody) {
        return __bRunCommand("", shape::Full, fnBody);
    }
    /// For `fnBody(CDataAccess&)`, when nothing is checked before the file is looked up.
    template <class TBody>
    bool __bRunOnAccess(Text pszFile, eOPENTIME eOpen, uint32_t dwShape, const TBody& fnBody) {
        return __bRunCommand(pszFile, dwShape, [&](CCommand& clCommand) { return fnBody(clCommand.xclAccess(eOpen)); });
    }
    /// For a body that fills `*ppszResult`, which is null at the start of each pass.
    template <class TBody>
    bool __bRunForText(char** ppszResult, Text pszFile, uint32_t dwShape, const TBody& fnBody) {
        *ppszResult = nullptr;
        const bool bSuccess = __bRunCommand(pszFile, dwShape, [&](CCommand& clCommand) {
            __FreeText(ppszResult);
            if constexpr (std::is_invocable_v<const TBody&, CCommand&>)
                return fnBody(clCommand);
            else
                return fnBody();
        });
        if (!bSuccess && (dwShape & shape::EmptyOnFailure)) __SetEmptyText(ppszResult);
        return bSuccess;
    }

    template <class TBody, class... Args>
    static bool __bAnswerOf(const TBody& fnBody, Args&... args) {
        if constexpr (std::is_void_v<decltype(fnBody(args...))>) {
            fnBody(args...);
            return true;
        } else {
            return fnBody(args...);
        }
    }
    bool __bRunFrame(Text pszFile, uint32_t dwShape, CFunctionRef<bool(CCommand&)> fnBody);
    void __RecordFailure(CCommand& clCommand, uint32_t dwShape, uint8_t* pbyState);
    static void __FreeText(char** ppszText);
    static void __SetEmptyText(char** ppszText);

    void __xOnContextTry();
    void __xCheckTestedError();
    bool __bBeginCatch(uint8_t* pbyState);
    void __EndWithoutRetry(uint8_t* pbyState);
    void __CtxCatchMemory(uint8_t* pbyState, bool bNonFatal, Text pszTable);
    void __CtxCatchXError(CXError* pclError, uint8_t* pbyState, bool bNonFatal, Text pszTable);
    void __CtxCatchAll(uint8_t* pbyState, Text pszTable);
    bool __bResendPassword();
    static Text __pszTableOnError(Text pszFile, const CDataAccess* pclAccess);
    void __SetError_LogicalTableName(CXError* pclError, Text pszTable);
    /// The transaction file never becomes the current access. Null leaves the context without one.
    void __SetCurrentAccess(CDataAccess* pclAccess);
    static bool __bIsTransactionFile(const CDataAccess& clAccess);
    static void __xCheckRecNum(int64_t llRecord);

    // ---- The error (ContextErrors.cpp)

    void __ClearError();
    void __SelectMainError();
    void __SetErrorKindVariables(uint32_t nUserCode);
    /// Null for an error that need not be tested.
    bool* __pbTestedFlag(uint32_t nUserCode);
    void __ShouldErrorBeTested(uint32_t nUserCode);
    void __InitLastErrorCall();
    void __xErrorNotTested(uint32_t nCode);
    bool __bSetCurrentError(_eVERRORPARSE eMode);
    bool __bTestError(int32_t* pbResult, bool bOfThatKind, bool* pbTested);

    // ---- Assistance and recovery (ContextAssistance.cpp, ContextRecovery.cpp)

    static _eVERRORASSISTED __eGetErrorAssisted(uint32_t nUserCode);
    void __CallAssistance(uint8_t byState);
    void __xAssist(uint8_t byState);
    void __CallUserAssistance(const _stONERRORDEF* pstHandler);
    void __CallDefaultAssistance(_eVERRORASSISTED eKind, uint8_t byState);
    void __xCallConflictProcedure();
    void __OpenWindow(Text pszWindow, bool bFromLibrary);
    void __OpenPage(Text pszPage, bool bFromLibrary);
    void __CallProcedure(Text pszProcedure, IAppelMethode* piCall);
    void __RunElement(Text pszElement, IVM* piVM, CFunctionRef<bool(CXError*)> fnRun);
    void __ReadAnswer(Text pszElement, const CAny& clAnswer);
    /// False for an answer that means nothing.
    bool __bSetErrorLevel(uint32_t dwAnswer);

    bool __bRetryIndexError(uint8_t* pbyState, Text pszTable);
    /// The file is the error's, or else the command's own: an error that a server reports names no access.
    bool __bAutoIndexingCurrentError(Text pszTable);
    void __TakeDroppedRecordsError(CXError* pclRebuild, CDataAccess* pclAccess, Text pszTable);
    bool __bReinitPositionAferReindexByOther(uint8_t* pbyState, Text pszTable);

    // ---- Trigger commands (ContextTriggers.cpp)

    enum class eTRIGGEROPERATION { Add = 1, Activate, Deactivate, Delete };

    void __xVDecritTrigger(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition);
    bool __bChangeTriggers(eTRIGGEROPERATION eOperation, Text pszFiles, Text pszCommands, int32_t nPosition);
    void FOR_EVERY_FILE_AND_FUNCTION(eTRIGGEROPERATION eOperation, Text pszFiles, Text pszCommands, Text pszProcedure,
                                     int32_t nPosition);
    void FOR_EVERY_FUNCTION(const CTSimpleArray<char*>& clCommands, CDataAccessParameters* pclParameters,
                            int32_t nPosition, Text pszProcedure, eTRIGGEROPERATION eOperation);
    void FOR_EVERY_TYPE(CDataAccessParameters* pclParameters, uint32_t nFunction, int32_t nPosition, Text pszProcedure,
                        eTRIGGEROPERATION eOperation);
    void xDoOperation(CDataAccessParameters* pclParameters, uint32_t nFunction, CTriggerE::ePOSITION ePosition,
                      Text pszProcedure, eTRIGGEROPERATION eOperation);

    // ---- Variables, counts and services (ContextVariables.cpp, ContextCounts.cpp, ContextServices.cpp)

    void* __pGetVariable(int32_t nVariable);
    void __xCheckVariable(int32_t nVariable);
    static bool bCopystVarSQL55(const _STVARSQLXX_55& stSource, _STVARSQLXX_55* pstTarget);
    bool _bVNbEnr(int64_t* pllCount, Text pszFile, uint32_t dwOptions, uint32_t dwFlags);
    bool __bRunProperty(CXError* pclError, CFunctionRef<bool(CXError*)> fnAccess);
    bool __bInitTable(Text pszQuery, bool bForce, const IQueryExecution* piExecution);
    void __CloseOnServers();

    // ---- Files, connections and declarations

    CDataAccess* __xpclVOuvre(Text pszFile, Text pszPassword, eACCESS eAccess);
    CDataAccess* __xpclVouvreCSNew(Text pszFile, Text pszPassword, eACCESS eAccess);
    /// Whether the file is opened and closed through grouped requests. The connection may be null.
    bool __bOpenCloseCSList(CNAVXConnection* pclConnection, Text pszFile);
    /// One request for each server. `psFailedFile` may be null.
    void __xVCreationSiInexistantVouvreCSList(bool bOpen, const CDescriptionArray& clFiles, uint32_t dwOptions,
                                              Text pszPassword, eACCESS eAccess, CTString* psFailedFile);
    CDataAccess* __xpclVCreation(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir,
                                 uint32_t dwOptions);
    /// Null for a group or "*".
    CDataAccess* xpclVCreationSiInexistant(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir,
                                           uint32_t dwOptions);
    bool xbVFichierExiste(Text pszFile);
    // A null group is every file and every alias.
    void __xVFermeAllTableOrGroup(CRZDInfoGroupe* pclGroup);
    void __xVFermeAllTableCS(const CDescriptionArray& clFiles);
    void __xVForceEcritureAllTableOrGroup(CRZDInfoGroupe* pclGroup);
    /// Runs on each file of a group, or once on any other name.
    void __xForFileOrGroup(Text pszName, CFunctionRef<void(Text)> fnRun);

    void xVOuvreAnalyse(Text pszAnalysis, Text pszPassword, uint32_t dwOptions);
    void __xVChangeConnexion(Text pszFile, Text pszConnection);
    void __xCloseTableForConnectionChange(Text pszFile);
    void __xVAlias(Text pszFile, Text pszAlias, Text pszAbbreviation);

    void __xVVersFichier(CDataAccess* pclSource, Text pszDestination);
    /// A new description that nobody holds yet.
    CTableDesc* __xVF_pclGetDescDest(CDataAccess* pclSource);
    void __xVF_CheckDestFiles(CTableDesc* pclDesc, Text pszDestination, char* pszPath);

    /// One end of the copy of a file set; a local file has no connection.
    struct stCOPYEND {
        CNAVXConnection* pclConnection;
        Text pszFile;
    };
    struct stCOPY {
        stCOPYEND stTo;
        stCOPYEND stFrom;
        uint32_t dwOptions;
        IGaugeControl* piGauge;
        Text pszPassword;
    };
    void __xVCopieFichierClientVersClient(const stCOPY& stCopy);
    void __xVCopieFichierServeurVersClient(const stCOPY& stCopy);
    void __xVCopieFichierClientVersServeur(const stCOPY& stCopy);
    void __xVCopieFichierServeurVersServeur(const stCOPY& stCopy);
    void __xVCopieFichierServeurVersOtherServeur(const stCOPY& stCopy);
    void __VSupprimeFichierCS(CNAVXConnection* pclConnection, Text pszFile, uint32_t dwOptions);
    void __CloseDataAccessCSFromPhysicalName(CNAVXConnection* pclConnection, Text pszFile);
    void __CloseDataAccessCSFromDataBaseName(CNAVXConnection* pclConnection, Text pszDatabase);

    // ---- Reads, searches, writes and positions

    enum class eREAD { No, Yes };

    /// The options of a read, with the lock that VDebutVerrou implies.
    uint32_t __dwReading(uint32_t dwOptions) const;
    bool __bParseTable(Text pszFile, Text pszItem, ePARSEDIRECTION eDirection, int64_t llCount, eREAD eRead,
                       uint32_t dwOptions);
    /// `eEnd` is First or Last.
    bool __bSearch(Text pszFile, Text pszItem, const CAny* pclValue, eREAD eRead, uint32_t dwOptions,
                   ePARSEDIRECTION eEnd);
    bool __bSearch(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, eREAD eRead, uint32_t dwOptions,
                   ePARSEDIRECTION eEnd);
    [[noreturn]] static void __xRefuseNull(CCommand& clCommand, Text pszItem, uint32_t nSite);

    /// Runs one call of a loop of the language, which ends unless the body answers true.
    bool __bRunLoop(void** ppLoop, Text pszFile, uint32_t dwShape, CFunctionRef<bool(CCommand&)> fnBody);
    bool __KL_bParseTable(void** ppLoop, Text pszFile, Text pszItem, ePARSEDIRECTION eDirection, uint32_t dwOptions);
    bool __KL_bSearch(void** ppLoop, Text pszFile, Text pszItem, const CAny* pclValue, uint32_t dwOptions,
                      ePARSEDIRECTION eEnd);

    static CRef<CRecordedPosition> __xpclSavePosition(CDataAccess& clAccess, Text pszItem, uint32_t dwOptions);
    static void __xCheckReturnOptions(uint32_t dwOptions);
    /// Answers the access of the position, reopened if it has been closed since; null when it has none.
    CDataAccess* __xpclReopenAccessOf(CRecordedPosition& clPosition);
    void __xReturnTo(CCommand& clCommand, CRecordedPosition& clPosition, uint32_t dwOptions);
    bool _bVPositionCourante(int32_t* pnPosition, Text pszFile, Text pszItem, _eVPRECISION ePrecision,
                             uint32_t dwFlags);
    bool _bVPositionne(Text pszFile, Text pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t dwFlags);

    /// `fnFilter` sets a filter on the access that it takes, and answers the name of the item to browse.
    bool __bRunFilter(char** ppszItem, Text pszFile, CFunctionRef<char*(CCommand&)> fnFilter);
    bool __bVFiltreAU(char** ppszResult, Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax,
                      CAUStringManip clCondition);
    bool __bVFiltreConditionAU(char** ppszResult, Text pszFile, const CAUStringManip& clCondition);
    /// The text of a language's argument.
    static CAUStringManip __clTextOf(const STManipAUB& stText);
    bool __bVExecuteRequeteSQL(Text pszQuery, Text pszConnection, uint32_t dwOptions, const CAUStringManip& clText);
    /// The query's access, unless it is the transaction file, which never becomes the current one.
    static CDataAccess* __pclQueryForCurrent(CDataAccess* pclAccess);

    // ---- Maintenance, transactions and journals

    /// From 0 to 100. The gauge may be null.
    static void __StartGauge(IGaugeControl* piGauge);
    /// Opens nothing, and does nothing without a name.
    void __xMakeNamedFileCurrent(Text pszFile);
    const char* __xpszFileForServer(Text pszFile);
    void xVReindexe(Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode, IGaugeControl* piGauge,
                    uint32_t nFillRate);
    void xVVerifieIndex(int32_t* pnResult, CTString* pclReport, Text pszFile, Text pszItem, IGaugeControl* piGauge);
    bool __bVStatTime(char** ppszResult, Text pszFile, Text pszItem, Text pszFormat);

    /// A new object of the transaction library; `nSite` names the step in the error.
    static IVXTransaction* __xpiNewTransaction(uint32_t nSite);
    /// Gives m_piTransaction back to the library, and forgets it.
    void __ReleaseTransaction();
    /// Once the transaction has ended: gives back what KeepTableForTransaction kept.
    void __ReleaseTransactionTables();
    void __xStartTransactionISAM(Text pszText, Text pszFiles);
    void __xCancelTransactionISAM(Text pszFiles);
    void __xCancelTransactionCS();
    bool __xbVTransactionInterrompueISAM(Text pszFiles);

    // ---- Structure upgrade

    /// The path of the data file of a file's journal table. `pszResult` has PathBufferSize bytes.
    void _xGetJnlFullName(char* pszResult, Text pszPath);
    /// Moves a data file, with the index and memo files beside it, into a directory.
    void _xMoveFile(Text pszSource, Text pszDirectory);

    /// Asks the server of the connection to make a data file again from its journal.
    void __xVRegenereFichierCS(CNAVXConnection* pclConnection, Text pszJournal, Text pszStart, Text pszEnd,
                               uint32_t dwOptions, Text pszPassword, Text pszDirectory, IGaugeControl* piGauge,
                               IGaugeControl* piSecondGauge);

    /// Removes the validation files of the transactions on that data file, unless one is interrupted.
    void __xVManageTransactionForUpgrade(Text pszPath);
    bool __bUpgradeFIC_CS(Text pszConnection, Text pszIdentifier, Text pszNewName, Text pszPath, Text pszPassword,
                          uint32_t dwOptions, Text pszBackupDirectory, IGaugeControl* piGauge);

    // ---- Queries, filters, views and SQL

    // ---- Servers

    /// The opened server connection of that name, when its server offers the function; else raises
    /// err::ServerLacksFunction at that site of the context's family.
    CNAVXConnection* __xpclGetServer(Text pszConnection, eFONC_CS eFunction, uint32_t nSite);
    /// For the rights and properties: the connection, once its function and database are checked, and in
    /// `psPhysicalFile` the data file as its server names it (empty for none).
    CNAVXConnection* __xpclGetRightsServer(Text pszConnection, _eVOBJECTLEVEL eLevel, Text pszDatabase, Text pszFile,
                                           uint32_t nFunctionSite, uint32_t nDatabaseSite, CTString* psPhysicalFile);
    /// Runs a stored procedure: `fnWrite` gives each parameter's value, and whether it goes by reference; `fnRead`
    /// takes each new value that the server gives.
    void __xExecuteProcedure(CAny* pclResult, Text pszConnection, Text pszProcedure, uint32_t nParameters,
                             uint32_t nSite, CFunctionRef<bool(uint32_t, CAny*)> fnWrite,
                             CFunctionRef<void(uint32_t, const CAny&)> fnRead);
    void __xAttacheDebogueur(Text pszConnection, uint32_t nSite, const CSimpleBuffer* pclData,
                             CFunctionRef<void(CRZBuffer&)> fnWrite);
    /// The value of a saved parameter, or the default that the server gives back for a name that has none.
    void __xVChargeParametreClient(CAny* pclResult, Text pszConnection, Text pszName, const CAny* pclDefault);

    // ---- State

    friend class CCommand;
    friend class CSQLConnexionVX;  // opens the analysis of an SQL connection inside the SQL command's frame

    /// Whether the program has looked at the last error of each kind that it must test.
    struct stTESTED {
        bool bDuplicates = true;
        bool bIntegrity = true;
        bool bLock = true;
        bool bPassword = true;
    };
    struct stERRORCONTEXT;

    const uint32_t m_nContextID;
    int32_t m_nExternalRef = 1;
    CCriticalSection m_mutexCommand;
    CCriticalSection m_mutexVariables;
    CComposanteVardex* m_pclComposante = nullptr;

    CXError m_clError;
    /// The error itself, one of its sub-errors, or null. Look a sub-error up again by its index before using it.
    CXError* m_pclCurrentError = &m_clError;
    int32_t m_nCurrentErrorIndex = -1;
    stTESTED m_stTested;
    // Where the error that must be tested was made.
    CKLDSTR m_sUntestedErrorFunction;
    CKLDSTR m_sUntestedErrorProcess;
    int32_t m_nUntestedErrorLine = 0;
    bool m_bErrorsFrozen = false;
    bool m_bSkipListChecks = false;
    CDataAccess* m_pclAutoReindexedAccess = nullptr;  ///< in the running command; only ever compared

    IVM* m_piAssistanceVM = nullptr;
    HWND m_hAssistanceParent = nullptr;
    int32_t m_nAssistanceInit = 0;
    bool m_bAssistanceRunning = false;
    Text m_pszAssistanceWindow = nullptr;

    int32_t m_nAutoCreate = 0;
    bool m_bJournal = true;
    bool m_bGereTrigger = true;
    bool m_bLockBlock = false;  ///< between VDebutVerrou and VFinVerrou
    std::atomic<int32_t> m_nNbModifiedRecord = 0;

    IVXTransaction* m_piTransaction = nullptr;
    bool m_bUnvalidateOrValidateTransactionInProgress = false;
    bool m_bTransactionInProgress = false;
    COptionalText m_pszTRSFileList;
    std::vector<CTable*> m_apclTransactionTables;  ///< one reference of the engine manager's each

    stUTILISATEUR m_stUtilisateur;
    stGROUPE m_stGroupe;
    CClientInfo m_clClientInfo;
    stTASK m_stTask;
    _STVARSQLXX_55 m_stVariableSQL55;
    CKLDSTR m_sReindexTempDirectory;
    CKLDSTR m_sCreateLocale;

    // Last, since they use the rest from their first moment to their last. Held apart to keep this header light.
    std::unique_ptr<CSQLManager> m_pclSQLManager;
    std::unique_ptr<CTableManager> m_pclTableManager;
    CTableManager& m_clTableManager;
};
