// The life of a table manager, its copy for another thread, and what it knows of its context.
#include "tablemanager/TableManager.h"

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "context/Context.h"
#include "host/NADriver.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "storage/CopyContext.h"
#include "storage/VXUtil.h"
#include "tablemanager/Registries.h"

// The parameter set named "*" stands for every table, and its three integrity statuses seed the
// general flags. It is built from the context argument, so the context must be able to give its
// settings by then.
CTableManager::CTableManager(CContext* pclContext) : m_pclContext(pclContext), m_clDefaultParameters(pclContext, "*") {
    // A status is an integer and any value but 0 switches its rule on: 2 gives true, 0 gives
    // false.
    SetCardinalityRule(m_clDefaultParameters.nGetStatus(eSTATUS::Cardinality) != 0,
                       m_clDefaultParameters.nGetStatus(eSTATUS::DeleteRule) != 0,
                       m_clDefaultParameters.nGetStatus(eSTATUS::UpdateRule) != 0);
}

// Each step runs through CClosingSteps, which catches what it throws, so one failure doesn't keep
// the later registries from being emptied. An exception that left a destructor would end the
// process.
CTableManager::~CTableManager() {
    m_clError.RAZ();
    // Nobody is left to hear of a failure.
    CClosingSteps clSteps;
    // The preload thread works with this manager, so it is stopped before the connections and
    // registries go.
    if (m_bQueryBrowseStarted) clSteps.Run([&] { __TerminateQueryBrowseThread(&m_pstQueryBrowseThread, true); });
    clSteps.Run([&] { __CloseAllConnections(); });
    clSteps.Run([&] { __DeleteAllPosition(); });
    clSteps.Run([&] { __DeleteAllQueryParametersValue(); });
    clSteps.Run([&] { __DeleteAllDataAccessParameters(); });
    clSteps.Run([&] { __DeleteAllLink(); });
}

IVXContext* CTableManager::piGetContext() {
    return m_pclContext;
}

IVXUtil* CTableManager::piGetVXUtil() const {
    return gpclVXUtil;
}

uint32_t CTableManager::__nGetContextID() const {
    return m_pclContext->nGetContextID();
}

IVM* CTableManager::__piGetVM() const {
    return m_pclContext->piGetVM();
}

// ---- Copy for another thread

void CTableManager::vxCopyContext(CContext* pclContext, CTableManager* pclSource, CHashTableBounce* pclMap,
                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
    const auto xpclCopy = [&](auto* pclObject) { return xpclCopyOf(pclObject, pclContext, pclMap, piInfo, dwOptions); };

    // Registered before anything is copied, so that an object copied below can already find this
    // manager through the map, as bGetInterfaceHashReference does.
    xRegisterCopy(pclMap, pclSource, this);
    // Without a copy of the source's context in the map, the context given to the constructor
    // stays.
    if (CContext* pclOwner = pclFindCopy(pclMap, pclSource->m_pclContext)) m_pclContext = pclOwner;
    // The assignment is also the test: a null analysis is taken over as null, and a shared one
    // gets a reference for this manager.
    if ((m_pclAnalysis = pclSource->m_pclAnalysis)) m_pclAnalysis->dwAddRef();
    m_nLastSnapshotId = pclSource->m_nLastSnapshotId;
    m_dwLastNativeQueryId = pclSource->m_dwLastNativeQueryId;
    // Replaces the flags that the constructor took from the default parameters.
    SetCardinalityRule(pclSource->m_bGeneralCheckCardinality, pclSource->m_bGeneralOnDeleteRule,
                       pclSource->m_bGeneralOnUpdateRule);

    m_clDefaultParameters.vxCopyContext(pclContext, &pclSource->m_clDefaultParameters, pclMap, piInfo, dwOptions);
    // A set may be listed twice, by table name and by abbreviation, so this runs once per entry,
    // not per set.
    pclSource->m_clParameters.ForEach([&](const void* pKey, void* pValue) {
        if (m_clParameters.bGetElement(pKey)) return;
        auto* pclParameters = static_cast<CDataAccessParameters*>(pValue);
        auto pclCopy = CRef<CDataAccessParameters>::Share(xpclCopy(pclParameters));
        // Compares pointers, not text: the key is the very text that the set holds. The new entry
        // must likewise point into the copy's text, or it would dangle once the source's set is
        // destroyed.
        const bool bByName = pKey == pclParameters->pszGetTableName();
        m_clParameters.xAddElement(bByName ? pclCopy->pszGetTableName() : pclCopy->pszGetTableAbbreviation(),
                                   pclCopy.get());
        // The entry's own reference, taken only once the insertion has succeeded. If that throws,
        // pclCopy gives back its reference and none is left over.
        pclCopy->dwAddRef();
    });

    for (CLink* pclLink : apclValuesOf<CLink>(pclSource->m_clLinks)) __xAddLink(pclLink);
    m_clSubstDirectories.xDuplicate(&pclSource->m_clSubstDirectories);
    m_clAliases.xDuplicate(&pclSource->m_clAliases);
    m_clTableDescs.vxCopyContext(pclContext, &pclSource->m_clTableDescs, pclMap, piInfo, dwOptions);

    // The source's section is not held meanwhile: the copy of a result set waits for the thread that fills it.
    for (CDataAccess* pclAccess : pclSource->apclGetOpenedDataAccesses())
        if (!m_clAccesses.bGetElement(pclAccess->pszGetNAME()))
            if (CDataAccess* pclCopy = xpclCopy(pclAccess)) __xKeepDataAccess(pclCopy);

    // The list holds a reference on each connection, so none can be destroyed during the loop.
    for (const CRef<CNAVXConnection>& pclConnection : pclSource->apclGetConnections()) {
        INADriver* piDriver = pclConnection->piGetNADriver();
        // A connection whose native driver is too old for copying is left out; one without a
        // native driver is copied.
        if (piDriver && piDriver->nGetVersion() < driverversion::CopyConnections) continue;
        __xRegisterConnection(CRef<CNAVXConnection>::Share(xpclCopy(pclConnection.get())).get());
    }

    m_clPositions.vxCopyContext(pclContext, &pclSource->m_clPositions, pclMap, piInfo, dwOptions);
    m_clREP.vxCopyContext(pclContext, &pclSource->m_clREP, pclMap, piInfo, dwOptions);
    // An access that nothing here holds gets no copy, which nobody would ever close.
    m_pclLastUsedAccess = pclFindCopy(pclMap, pclSource->pclGetLastUsedDataAccess());
}

void CTableManager::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    // A false answer ends the pass here, before any access, position or connection is patched.
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses())
        pclAccess->vxPatchCopyContext(pclMap, pclNewReferences, false);
    m_clPositions.vxPatchCopyContext(pclMap, pclNewReferences, false);
    m_clTableFieldPositions.vxPatchCopyContext(pclMap, pclNewReferences, false);
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections())
        pclConnection->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

ITableManager* CTableManager::vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The overload called here returns null whatever it is given, so this does too.
    return vxpclCopyContext(nullptr, pclMap, piInfo, dwOptions);
}

// Finds the copy that vxCopyContext registered for this manager. Without one, the output is set to
// null and the result is false.
bool CTableManager::bGetInterfaceHashReference(ITableManager** ppiCopy, CHashTableBounce* pclMap, uint32_t) {
    *ppiCopy = pclFindCopy(pclMap, this);
    return *ppiCopy != nullptr;
}
