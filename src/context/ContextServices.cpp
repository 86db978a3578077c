// What the context offers the other libraries: properties, descriptions, and the undoing of changes.
#include "access/DataAccess.h"
#include "analysis/RZDAnalyse.h"
#include "analysis/TableDesc.h"
#include "base/SimpleBuffer.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "host/QueryExecution.h"
#include "host/SqlSauve.h"
#include "host/VM.h"
#include "items/ItemData.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Calculation.h"

namespace {

/// The options of the clone that a library gets of a description.
constexpr uint32_t dwDescriptionCopy = 3;
/// The flags with which a server's description is read.
constexpr uint32_t dwExternalDescription = 0x20;
/// The option of a query that a report needs.
constexpr uint32_t dwReportQuery = 0x10000000;

IVXDataSourceDescription* piLend(CTableDesc* pclDesc) {
    pclDesc->ExternalAddRef();
    return pclDesc;
}

IVXItemData* piLend(CItemData* pclItem) {
    pclItem->ExternalAddRef();
    return pclItem->piGetVXItemData();
}

}  // namespace

IVXItemData* CContext::piExternalGetItemData(Text pszFile, Text pszItem) {
    IVXItemData* piResult = nullptr;
    __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full,
                   [&](CDataAccess& clAccess) { piResult = piLend(clAccess.xpiExternalGetItemData(pszItem)); });
    return piResult;
}

IVXItemData* CContext::piExternalGetItemDataTable(Text pszFile, Text pszItem) {
    try {
        // A fill error is left for the program's next command: taken here, it would be lost with the others, and the
        // fill would wait for ever to be told what the program made of it.
        CDataAccess* pclAccess = xpclGetUserDataAccess(pszFile, eOPENTIME::Never, true, nullptr, true, 0, false);
        return piLend(pclAccess->xpiExternalGetItemData(pszItem));
    } catch (...) {
        return nullptr;
    }
}

bool CContext::bItemDataExist(Text pszFile, Text pszItem) {
    return m_clTableManager.bItemNameExists(pszFile, pszItem);
}

eVXOBJECTTYPE CContext::eGetObjectType(Text pszName) {
    return m_clTableManager.eGetObjectType(pszName);
}

// A refusal becomes the context's error; a success leaves the last command's error for the program to read.
bool CContext::__bRunProperty(CXError* pclError, CFunctionRef<bool(CXError*)> fnAccess) {
    const CCriticalScope clCommandLock(m_mutexCommand);
    if (fnAccess(&m_clError)) return true;
    __SelectMainError();
    if (pclError && pclError != &m_clError) *pclError = m_clError;
    return false;
}

bool CContext::bSetProperty(Text pszName, int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError) {
    return __bRunProperty(pclError, [&](CXError* pclOwn) {
        return m_clTableManager.bSetObjectProperty(pszName, nIndex, nProperty, pclValue, pclOwn);
    });
}

bool CContext::bGetProperty(Text pszName, int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError) {
    return __bRunProperty(pclError, [&](CXError* pclOwn) {
        return m_clTableManager.bGetObjectProperty(pszName, nIndex, nProperty, pclValue, pclOwn);
    });
}

bool CContext::bSetConnectionProperty(INAConnectionDescription* piConnection, int32_t nProperty, const CAny* pclValue,
                                      CXError* pclError) {
    auto* pclConnection = static_cast<CNAVXConnectionDescription*>(piConnection);
    return __bRunCommand("", shape::Quiet, [&] {
        CAny clFormer;
        CXError clUnreadable;
        int bEqual = 0;
        const bool bSame = pclConnection->bGetProperty(-1, nProperty, &clFormer, &clUnreadable) &&
                           !result::bFailed(nEgalite(clFormer, *pclValue, &bEqual)) && bEqual;
        if (!bSame && !pclConnection->bSetProperty(-1, nProperty, pclValue, pclError)) return false;
        m_clTableManager.xKeepConnection(pclConnection, !bSame, false);
        return true;
    });
}

bool CContext::bGetConnectionProperty(INAConnectionDescription* piConnection, int32_t nProperty, CAny* pclValue,
                                      CXError* pclError) {
    const CCriticalScope clCommandLock(m_mutexCommand);
    return static_cast<CNAVXConnectionDescription*>(piConnection)->bGetProperty(-1, nProperty, pclValue, pclError);
}

INAConnectionDescription* CContext::piGetNewConnectionDesc(Text pszConnection) {
    CNAVXConnectionDescription* pclResult = nullptr;
    __bRunCommand("", shape::Quiet, [&] {
        const CTString sWanted(pszConnection);
        CTString sName = sWanted;
        for (uint32_t n = 1; m_clTableManager.bConnectionExists(sName.pszGet()); ++n)
            sName.printf("%s%u", sWanted.pszGet(), n);
        auto pclNew = std::make_unique<CNAVXConnectionDescription>();
        pclNew->xSetConnectionName(m_nContextID, sName.pszGet());
        pclNew->xSetConnectionProvider(nullptr);
        pclResult = pclNew.release();
    });
    return pclResult;
}

INAConnectionDescription* CContext::piGetExistingConnectionDesc(Text pszConnection) {
    CNAVXConnectionDescription* pclResult = nullptr;
    __bRunCommand("", shape::Quiet,
                  [&] { pclResult = m_clTableManager.xpclGetNewConnexionDescription(pszConnection, true); });
    return pclResult;
}

IVXDataSourceDescription* CContext::piExternalGetDataSourceDescription(Text pszName) {
    IVXDataSourceDescription* piResult = nullptr;
    __bRunCommand(pszName, shape::Full, [&] {
        piResult = piLend(m_clTableManager.xpclGetTableDesc(m_clTableManager.pszGetOriginalName(pszName)));
    });
    return piResult;
}

IVXDataSourceDescription* CContext::piExternalGetDataSourceDescriptionFromSourceEx(Text pszPath, Text pszPassword,
                                                                                   bool bCheckPassword) {
    IVXDataSourceDescription* piResult = nullptr;
    __bRunCommand([&] {
        const auto pclDesc = CRef<CTableDesc>::Adopt(
            m_clTableManager.xpclGetExternalTableDesc(nullptr, pszPath, pszPassword, bCheckPassword));
        piResult = piLend(pclDesc.get());
    });
    return piResult;
}

IVXDataSourceDescription* CContext::piExternalGetDataSourceDescriptionFromSourceExCS(Text pszConnection, Text pszPath,
                                                                                     Text pszPassword,
                                                                                     bool bCheckPassword) {
    IVXDataSourceDescription* piResult = nullptr;
    __bRunCommand([&] {
        CNAVXConnection* pclSession = m_clTableManager.xpclGetConnectionCS(pszConnection);
        const char* pszServer = pclSession->pszGetSourceName();
        if (!pclSession->bIsFoncSupported(eFONC_CS::ExternalDescription))
            xThrowError(family::Context, 125, err::ServerLacksFunction, pszServer);
        CVXClient* pclServer = pclSession->pclGetVXClient();
        CSerialiseClientServeur clBody;
        pclSession->xdwCheck(
            pclServer->dwGetExternalTableDescEx(pclSession, pszPath, pszPassword, bCheckPassword, &clBody), &clBody);
        if (!clBody.bDeserialisation() || clBody.nGetNbPartieTotal() == 0)
            xThrowError(family::Context, 125, err::ServerProtocolError, pszServer);
        CRZBuffer* pclPart = clBody.pclGetRZBufferPartie(clBody.nGetNbPartieTotal() > 1 ? 1 : 0, true);
        piResult = piLend(
            CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(pclPart, pclServer, dwExternalDescription));
    });
    return piResult;
}

IVXDataSourceDescription* CContext::piExternalGetDataSourceDescriptionCopy(const IVXDataSourceDescription* piSource) {
    IVXDataSourceDescription* piResult = nullptr;
    __bRunCommand([&] {
        piResult = piLend(m_clTableManager.xpclGetDataSourceDescriptionCopy(static_cast<const CTableDesc*>(piSource),
                                                                            dwDescriptionCopy));
    });
    return piResult;
}

bool CContext::bSetRecordValue(Text pszFile, const void* pData, uint32_t nSize, const uint8_t* pbyNullFlags,
                               uint32_t nNullSize) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full, [&](CDataAccess& clAccess) {
        clAccess.vxSetRecordFromTransactionBuffer(pData, nSize, pbyNullFlags, nNullSize);
    });
}

bool CContext::bSetMemoValue(Text pszFile, int32_t nMemo, const void* pData, uint32_t nSize) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxSetMemoFromTransactionBuffer(nMemo, pData, nSize); });
}

bool CContext::bSetInfoMemo(Text pszFile, int32_t nMemo, const void* pData, uint32_t nSize) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full, [&](CDataAccess& clAccess) {
        clAccess.vxSetInfoMemoFromTransactionBuffer(nMemo, pData, nSize);
    });
}

bool CContext::bFreeTransactionRecord(Text pszFile, int64_t llRecord) {
    return __bRunOnAccess(pszFile, eOPENTIME::Write, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxFreeTransactionRecord(llRecord); });
}

bool CContext::bSetTypeOfReplicat(Text pszFile, _eVREPLICAT eType) {
    return __bRunCommand(pszFile, shape::Full, [&](CCommand& clCommand) {
        xCheckRange(eType, _eVREPLICAT::NotReplicated, _eVREPLICAT::Replicated);
        clCommand.xclAccess(eOPENTIME::Write).vxSetTypeOfReplicat(eType);
    });
}

bool CContext::bSetIdAutoBounds(Text pszFile, int64_t llMin, int64_t llMax) {
    return __bRunOnAccess(pszFile, eOPENTIME::Write, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxSetIdAutoBounds(llMin, llMax); });
}

bool CContext::bGetIdAutoBounds(Text pszFile, int64_t* pllMin, int64_t* pllMax) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxGetIdAutoBounds(pllMin, pllMax); });
}

bool CContext::bGetNextIdAutoBounds(Text pszFile, int64_t llCount, int64_t* pllMin, int64_t* pllMax) {
    return __bRunOnAccess(pszFile, eOPENTIME::Write, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxGetNextIdAutoBounds(llCount, pllMin, pllMax); });
}

bool CContext::bVRecordInfo(Text pszFile, int64_t llRecord, uint16_t* pwVersion, int32_t* pnTime, bool bWrite) {
    return __bRunOnAccess(pszFile, bWrite ? eOPENTIME::Write : eOPENTIME::Read, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.vxVRecordInfo(llRecord, pwVersion, pnTime, bWrite); });
}

bool CContext::bRZDPasswordProtected(Text pszAnalysis, int32_t* pbResult) {
    return __bRunCommand("", shape::Quiet, [&] { *pbResult = CRZDANALYSE::xbExisteMotDePasse(pszAnalysis); });
}

bool CContext::bInitTable(Text pszQuery, bool bForce) {
    return __bInitTable(pszQuery, bForce, nullptr);
}

bool CContext::bInitTableEx(const IQueryExecution* piExecution) {
    return __bInitTable(piExecution->pszGetTableName(), piExecution->bReinitExistingTable(), piExecution);
}

bool CContext::__bInitTable(Text pszQuery, bool bForce, const IQueryExecution* piExecution) {
    IVMData* piVMData = gpclVXManager->piGetVMData();
    if (!piVMData) return true;
    return __bRunCommand(pszQuery, shape::Full, [&] {
        // A copy, since running the query again ends the access that may have given the name.
        const CTString sName(pszQuery && *pszQuery ? pszQuery
                                                   : m_clTableManager.xpclGetLastUsedDataAccess()->pszGetName());
        const char* pszName = sName.pszGet();
        if (bTableNameExists(pszName)) {
            const CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszName);
            if (!pclAccess || !pclAccess->vbQuery()) return true;
            if (!bForce && !m_clTableManager.bQueryInParametersHaveChanged(pszName, false)) return true;
        }

        CSimpleBuffer clCompiled;
        STElementRequest stRequest{.pszName = m_clTableManager.pszGetOriginalName(pszName),
                                   .dwKind = element::Query,
                                   .pclContent = &clCompiled};
        if (IVM* piVM = piGetVM()) stRequest.nProject = piVM->nGetProjectValue();
        if (const CXError* pclRefusal = piVMData->pclLoadElement(&stRequest)) {
            m_clError = *pclRefusal;
            return false;
        }

        CXError clError;
        const CSQLService<ISqlSauve> piQuery(service::SqlSauve, &clError);
        if (!piQuery) {
            clError.AddDebugMessageNoFormat(CInternalErrorText(family::Context, 35).pszGet());
            xThrowError(&clError);
        }
        piQuery->Load(pszName, &clCompiled, &stRequest);
        const bool bHasParameters = !bForce && piQuery->nGetNbParameters() > 0;
        if (bHasParameters) {
            if (!m_clTableManager.bQueryInParametersHaveChanged(pszName, true)) return true;
            if (!xpclGetUserDataAccessIfOpened(pszName) && !m_clTableManager.bQueryParametersExists(pszName))
                xThrowError(family::Context, 75, err::QueryNotInitialised, pszName);
        }
        m_clTableManager.xpclInitUserQuery(pszName, nullptr, dwReportQuery, &clCompiled, bForce || bHasParameters, 0,
                                           nullptr, piExecution);
        return true;
    });
}

// Older forms of later operations.

bool CContext::bVListeUtilisateurConnecte(Text pszName, Text pszDatabase, Text pszFile, char** ppszResult) {
    return bVListeUtilisateurConnecteEx(pszName, pszDatabase, pszFile, 0, ppszResult);
}

bool CContext::bVCreationCollection(Text pszConnection, Text pszName, uint32_t dwOptions) {
    return bVUpdateElement(pszConnection, pszName, storedelement::Collection, dwOptions);
}

bool CContext::bVCheckCollection(Text pszServer, Text pszDatabase, Text pszName, uint32_t* pdwStatus) {
    return bVCheckElement(pszServer, pszDatabase, pszName, storedelement::Collection, pdwStatus);
}

bool CContext::bVSupprimeCollection(Text pszConnection, Text pszName) {
    return bVSupprimeElement(pszConnection, pszName, storedelement::Collection);
}

bool CContext::bVCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                              uint32_t dwOptions, IGaugeControl* piGauge) {
    return bVCopieFichier2(pszToConnection, pszToFile, pszFromConnection, pszFromFile, dwOptions, piGauge, nullptr);
}
