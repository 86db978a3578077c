#include "access/DataAccessParameters.h"

#include <algorithm>
#include <utility>

#include "base/DiskFile.h"
#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "host/Execution.h"
#include "host/VM.h"
#include "items/StatusItem.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/CopyContext.h"
#include "tablemanager/TableManager.h"
#include "tables/Trigger.h"
#include "values/Any.h"

namespace {

/// The kind of each entry of the handler array.
constexpr uint32_t gadwErrorKinds[] = {errorkind::Lock,       errorkind::DatabaseAccess, errorkind::Modification,
                                       errorkind::Duplicates, errorkind::Integrity,      errorkind::Password,
                                       errorkind::Reindex,    errorkind::ValueRequired,  errorkind::Disconnection};

// The settings of the client/server form, in its order.
constexpr eSTATUS gaeByteSettings[] = {eSTATUS::Duplicates, eSTATUS::Cardinality, eSTATUS::DeleteRule,
                                       eSTATUS::UpdateRule, eSTATUS::Setting6,    eSTATUS::Journal,
                                       eSTATUS::Setting8,   eSTATUS::Transaction, eSTATUS::Setting10};
constexpr eSTATUS gaeWordSettings[] = {eSTATUS::Space,     eSTATUS::Memo,           eSTATUS::Setting11,
                                       eSTATUS::Setting12, eSTATUS::Setting13,      eSTATUS::Setting14,
                                       eSTATUS::Security,  eSTATUS::StructureCheck, eSTATUS::SpecialOptions};

bool bIsCacheSetting(eSTATUS eStatus) {
    return eStatus == eSTATUS::Cache || eStatus == eSTATUS::CacheHalfPage || eStatus == eSTATUS::CachePageSize;
}

/// The source of a connection to local files is their directory.
const char* pszGetLocalDirectory(const CNAVXConnectionDescription* pclConnection) {
    if (!pclConnection || pclConnection->eGetProvider() != ePROVIDER::Local) return nullptr;
    const char* pszSource = pclConnection->pszGetConnectionDataBase();
    return pszSource && *pszSource ? pszSource : nullptr;
}

}  // namespace

_stONERRORDEF::_stONERRORDEF(eONERRORTYPE eHandlerType, const char* pszName, IAppelMethode* piCall)
    : eType(eHandlerType), clName(pszName), piMethod(piCall) {
    if (piMethod) piMethod->AddRef();
}

_stONERRORDEF::~_stONERRORDEF() {
    if (piMethod) piMethod->Release();
}

CDataAccessParameters::CDataAccessParameters(CContext* pclContext, const char* pszTable, const char* pszAbbreviation,
                                             const CDataAccessParameters* pclModel)
    : m_clTableName(pszTable),
      m_eLockMode(CInformationDLL::ms_nCodeProduitExecution == setting::WebServerProduct ? _eVMODE::MultiUser
                                                                                         : _eVMODE::SingleUser),
      m_clStatusItems(7, CHashTableBounce::nStringLogiqueCompare, CHashTableBounce::dwStringLogiqueHashVal),
      m_pclTriggers(std::make_unique<CTriggerList>(m_clTableName.pszGet())),
      m_pclContext(pclContext) {
    __SetAbbreviation(pszAbbreviation);
    if (pclModel) xCopy(pclModel, false);
}

CDataAccessParameters::~CDataAccessParameters() {
    // The table goes with the object: emptying it would allocate its empty form, which a destructor cannot risk.
    m_clStatusItems.ForEach([](const void*, void* pItem) { static_cast<CStatusItem*>(pItem)->dwRelease(); });
}

// ---- Names and places

void CDataAccessParameters::xSetTableName(const char* pszTable) {
    m_clTableName = pszTable;
    m_pclTriggers->SetTableName(m_clTableName.pszGet());
}

void CDataAccessParameters::__SetAbbreviation(const char* pszAbbreviation) {
    if (pszAbbreviation != m_szAbbreviation)
        STR_nCopy(m_szAbbreviation, sizeof m_szAbbreviation, pszAbbreviation ? pszAbbreviation : "");
}

void CDataAccessParameters::xSetTableAbbreviation(const char* pszAbbreviation) {
    __SetAbbreviation(pszAbbreviation);
    UpdateServer(eUpdateDataAccessParameter::Abbreviation);
}

void CDataAccessParameters::xSetPassword(const char* pszPassword, bool bUserDefined, bool bPush) {
    m_bUserDefinedPassword = bUserDefined;
    const bool bChanged = STR_nCompare(m_clPassword.pszGet(), pszPassword ? pszPassword : "", strmode::IgnoreCase) != 0;
    m_clPassword = pszPassword;
    if (bChanged && bPush) UpdateServer(eUpdateDataAccessParameter::Password);
}

void CDataAccessParameters::SynchronizePasswordWithServer(CNAVXConnection* pclConnection) {
    _UpdateServerSend(eUpdateDataAccessParameter::Password, pclConnection);
}

void CDataAccessParameters::xSetDirectory(const char* pszDirectory, bool bPush) {
    if (!pszDirectory || m_clDirectory.bEstVide() || STR_nCmpLogiqueAnsiFast(pszDirectory, m_clDirectory.pszGet()) != 0)
        m_bDirectorySet = true;
    m_clDirectory = pszDirectory;
    m_clDirectory.SansEspace();
    CDiskFile::pszSlash2BackSlash(m_clDirectory);
    if (bPush) UpdateServer(eUpdateDataAccessParameter::Directory);
}

const char* CDataAccessParameters::pszGetDirectory() const {
    const char* pszOfConnection = m_bDirectorySet ? nullptr : pszGetLocalDirectory(m_pclConnection.get());
    return pszOfConnection ? pszOfConnection : pszOrNull(m_clDirectory);
}

void CDataAccessParameters::xSetPhysicalName(const char* pszName) {
    m_clPhysicalName = pszName;
    m_clPhysicalName.SansEspace();
    UpdateServer(eUpdateDataAccessParameter::PhysicalName);
}

uint32_t CDataAccessParameters::eGetLocation(uint32_t* pnValues, const CAny** ppclValues) const {
    if (pnValues) *pnValues = static_cast<uint32_t>(m_aclLocationValues.size());
    if (ppclValues) *ppclValues = m_aclLocationValues.data();
    return m_dwLocationKind;
}

void CDataAccessParameters::xSetLocation(uint32_t dwKind, uint32_t nValues, const CAny* pclValues) {
    std::vector<CAny> aclValues(nValues);
    for (uint32_t i = 0; i < nValues; ++i) aclValues[i].nCopy(&pclValues[i]);
    m_aclLocationValues = std::move(aclValues);
    m_dwLocationKind = dwKind;
}

CNAVXConnectionDescription* CDataAccessParameters::xpclGetConnectionDescription(bool bLookUp) {
    if (!m_pclConnection && bLookUp)
        m_pclConnection = CRef<CNAVXConnectionDescription>::Adopt(
            m_pclContext->pclGetTableManager()->xpclGetNAVXConnectionDescription(pszGetTableName()));
    return m_pclConnection.get();
}

void CDataAccessParameters::xSetConnection(CNAVXConnectionDescription* pclConnection) {
    CRef<CNAVXConnectionDescription> pclNew = CRef<CNAVXConnectionDescription>::Share(pclConnection);
    m_pclConnection.Reset();
    if (pclNew && pclNew->eGetProvider() == ePROVIDER::Local) {
        if (const char* pszDirectory = pszGetLocalDirectory(pclConnection)) xSetDirectory(pszDirectory, true);
        m_bDirectorySet = false;
    } else if (pclNew && pclNew->eGetProvider() != ePROVIDER::XML) {
        m_clDirectory.Vide();
    }
    m_pclConnection = std::move(pclNew);
    if (!m_bSynchronised) UpdateServer(eUpdateDataAccessParameter::All);
}

void CDataAccessParameters::SetDistantAccess(eDISTANTACCESS eKind, const char* pszText1, const char* pszText2,
                                             const char* pszText3, int32_t nValue, int32_t nPort) {
    m_eDistantAccess = eKind;
    m_aclDistantTexts = {pszText1, pszText2, pszText3};
    m_nDistantValue = nValue;
    m_nDistantPort = nPort;
}

void CDataAccessParameters::xSetPathJNL(const char* pszJournal, const char* pszOperations, const char* pszBackup) {
    m_clPathJNL = pszJournal;
    m_clPathOP = pszOperations;
    m_clLogBackupPath = pszBackup;
}

void CDataAccessParameters::xSetJournalInfo(const char* pszInfo) {
    m_clJournalInfo = pszInfo;
    UpdateServer(eUpdateDataAccessParameter::JournalInfo);
}

// ---- Settings

_eVMODE CDataAccessParameters::SetLockMode(_eVMODE eMode) {
    const _eVMODE eFormer = std::exchange(m_eLockMode, eMode);
    if (eFormer != eMode) UpdateServer(eUpdateDataAccessParameter::LockMode);
    return eFormer;
}

_eVLOCKMETHOD CDataAccessParameters::SetLockMethode(_eVLOCKMETHOD eMethod) {
    const _eVLOCKMETHOD eFormer = std::exchange(m_eLockMethod, eMethod);
    if (eFormer != eMethod) UpdateServer(eUpdateDataAccessParameter::LockMethod);
    return eFormer;
}

int32_t CDataAccessParameters::nSetStatus(eSTATUS eStatus, int32_t nValue, bool bPush) {
    const int32_t nFormer = m_clStatus.nSetStatus(eStatus, nValue);
    if (!bPush || nFormer == nValue) return nFormer;
    if (eStatus == eSTATUS::Journal) UpdateServer(eUpdateDataAccessParameter::Journal, nullptr, nValue);
    if (eStatus == eSTATUS::Transaction) UpdateServer(eUpdateDataAccessParameter::Transaction, nullptr, nValue);
    if (eStatus == eSTATUS::Transaction || eStatus == eSTATUS::StructureCheck)
        UpdateServer(eUpdateDataAccessParameter::Status, nullptr, static_cast<int32_t>(eStatus), nValue);
    return nFormer;
}

int32_t CDataAccessParameters::xnSetStatus(const char* pszItem, eSTATUS eStatus, int32_t nValue, bool bPush) {
    if (bPush && !bIsCacheSetting(eStatus))
        UpdateServer(eUpdateDataAccessParameter::ItemStatus, pszItem, static_cast<int32_t>(eStatus), nValue);
    if (bIsAllName(pszItem)) {
        m_clStatusItems.ForEach(
            [&](const void*, void* pItem) { __nSetStatus(static_cast<CStatusItem*>(pItem), eStatus, nValue); });
        return m_clStatus.nSetStatus(eStatus, nValue);
    }
    return __nSetStatus(xpclGetStatusItem(pszItem, false, true, nullptr), eStatus, nValue);
}

int32_t CDataAccessParameters::nGetStatus(const char* pszItem, eSTATUS eStatus) const {
    CStatusItem* pclItem = pclFindStatusItem(pszItem);
    return pclItem ? __nGetStatus(pclItem, eStatus) : nGetStatus(eStatus);
}

int32_t CDataAccessParameters::__nSetStatus(CStatusItem* pclItem, eSTATUS eStatus, int32_t nValue) {
    CItemManagment& clSettings = *pclItem->pclGetItemManagment();
    switch (eStatus) {
    case eSTATUS::Duplicates: return clSettings.bSetDuplicatesCheck(nValue != 0);
    case eSTATUS::Memo: return static_cast<int32_t>(clSettings.eSetMemoManagment(static_cast<_eVMEMO>(nValue)));
    case eSTATUS::Space: return static_cast<int32_t>(clSettings.eSetSpace(static_cast<eVSPACEMANAGMENT>(nValue)));
    case eSTATUS::Cache: return static_cast<int32_t>(clSettings.dwSetCachePageMinManagment(nValue));
    case eSTATUS::CacheHalfPage: return static_cast<int32_t>(clSettings.dwSetCachePageMaxManagment(nValue));
    case eSTATUS::CachePageSize: return static_cast<int32_t>(clSettings.dwSetCachePageSizeManagment(nValue));
    default: return 0;
    }
}

int32_t CDataAccessParameters::__nGetStatus(CStatusItem* pclItem, eSTATUS eStatus) {
    const CItemManagment& clSettings = *pclItem->pclGetItemManagment();
    switch (eStatus) {
    case eSTATUS::Duplicates: return clSettings.bGetDuplicatesCheck();
    case eSTATUS::Memo: return static_cast<int32_t>(clSettings.eGetMemoManagment());
    case eSTATUS::Space: return static_cast<int32_t>(clSettings.eGetSpace());
    default: return 0;
    }
}

CStatusItem* CDataAccessParameters::pclFindStatusItem(const char* pszItem) const {
    return pszItem ? static_cast<CStatusItem*>(m_clStatusItems.pGetElement(pszItem)) : nullptr;
}

CStatusItem* CDataAccessParameters::xpclGetStatusItem(const char* pszItem, bool, bool bKeep, bool* pbCreated) {
    CStatusItem* pclKept = pclFindStatusItem(pszItem);
    if (pbCreated) *pbCreated = !pclKept || !bKeep;
    if (pclKept && bKeep) return pclKept;

    auto pclNew = std::make_unique<CStatusItem>(pszItem);
    if (pclKept)
        pclNew->CopyStatus(pclKept);
    else
        for (const eSTATUS eStatus : {eSTATUS::Duplicates, eSTATUS::Memo, eSTATUS::Space, eSTATUS::Cache,
                                      eSTATUS::CacheHalfPage, eSTATUS::CachePageSize})
            __nSetStatus(pclNew.get(), eStatus, nGetStatus(eStatus));
    if (bKeep) __xKeepStatusItem(pclNew.get());
    return pclNew.release();
}

void CDataAccessParameters::__xKeepStatusItem(CStatusItem* pclItem) {
    m_clStatusItems.xAddElement(pclItem->pszGetItemName(), pclItem);
    pclItem->dwAddRef();
}

void CDataAccessParameters::__xFreeStatusItems() {
    // Released only once the table no longer holds them, so that a failure to empty it leaves every one in place.
    std::vector<CStatusItem*> apclItems;
    m_clStatusItems.ForEach([&](const void*, void* pItem) { apclItems.push_back(static_cast<CStatusItem*>(pItem)); });
    m_clStatusItems.xDeleteAll();
    for (CStatusItem* pclItem : apclItems) pclItem->dwRelease();
}

// ---- Error handlers and triggers

void CDataAccessParameters::xVSurErreur(uint32_t dwKinds, eONERRORTYPE eType, const char* pszName,
                                        IAppelMethode* piMethod) {
    for (int i = 0; i < NumErrorKinds; ++i)
        if (dwKinds & gadwErrorKinds[i])
            m_apstHandlers[i] = pszName ? std::make_unique<_stONERRORDEF>(eType, pszName, piMethod) : nullptr;
}

void CDataAccessParameters::GetOnErrorCall(uint32_t dwKind, const _stONERRORDEF** ppstHandler) const {
    const auto nEntry = std::find(std::begin(gadwErrorKinds), std::end(gadwErrorKinds), dwKind) - gadwErrorKinds;
    *ppstHandler = nEntry < NumErrorKinds ? m_apstHandlers[nEntry].get() : nullptr;
}

void CDataAccessParameters::xAddTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition, const char* pszProcedure,
                                        CContext* pclContext) {
    m_pclTriggers->xAddTrigger(nCommand, ePosition, pszProcedure, pclContext);
}

void CDataAccessParameters::xDeleteTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    m_pclTriggers->xDeleteTrigger(nCommand, ePosition);
}

void CDataAccessParameters::xDeActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    m_pclTriggers->xDeActivateTrigger(nCommand, ePosition);
}

void CDataAccessParameters::xActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    m_pclTriggers->xActivateTrigger(nCommand, ePosition);
}

bool CDataAccessParameters::xbExecuteTrigger(CContext* pclContext, uint32_t nCommand, CTriggerE::ePOSITION ePosition) {
    return m_pclTriggers->xbExecuteTrigger(pclContext, nCommand, ePosition);
}

void CDataAccessParameters::xVListeTrigger(CTString* pclList) {
    m_pclTriggers->xVListeTrigger(pclList);
}

// ---- Copies

void CDataAccessParameters::__xCopyValues(const CDataAccessParameters& clSource) {
    for (int i = 0; i < NumErrorKinds; ++i) {
        const _stONERRORDEF* pstHandler = clSource.m_apstHandlers[i].get();
        m_apstHandlers[i] = pstHandler ? std::make_unique<_stONERRORDEF>(pstHandler->eType, pstHandler->clName.pszGet(),
                                                                         pstHandler->piMethod)
                                       : nullptr;
    }
    m_clPassword = clSource.m_clPassword;
    m_bUserDefinedPassword = clSource.m_bUserDefinedPassword;
    m_clPathJNL = clSource.m_clPathJNL;
    m_clPathOP = clSource.m_clPathOP;
    m_clLogBackupPath = clSource.m_clLogBackupPath;
    m_clJournalInfo = clSource.m_clJournalInfo;
    m_eLockMode = clSource.m_eLockMode;
    m_eLockMethod = clSource.m_eLockMethod;
    m_clStatus = clSource.m_clStatus;
    m_clDirectory = clSource.m_clDirectory;
    m_bDirectorySet = clSource.m_bDirectorySet;
    m_clPhysicalName = clSource.m_clPhysicalName;
    xSetLocation(clSource.m_dwLocationKind, static_cast<uint32_t>(clSource.m_aclLocationValues.size()),
                 clSource.m_aclLocationValues.data());
    m_nDistantPort = clSource.m_nDistantPort;
    m_nDistantValue = clSource.m_nDistantValue;
    for (std::size_t i = 0; i < m_aclDistantTexts.size(); ++i)
        if (!clSource.m_aclDistantTexts[i].bEstVide()) m_aclDistantTexts[i] = clSource.m_aclDistantTexts[i];
}

void CDataAccessParameters::xCopy(const CDataAccessParameters* pclSource, bool bCopyNames) {
    if (pclSource == this) return;
    if (bCopyNames) {
        xSetTableName(pclSource->pszGetTableName());
        __SetAbbreviation(pclSource->m_szAbbreviation);
    }
    __xCopyValues(*pclSource);
    m_eDistantAccess = pclSource->m_eDistantAccess;
    m_pclConnection = CRef<CNAVXConnectionDescription>::Share(
        pclSource->m_pclConnection ? pclSource->m_pclConnection->xpclGetClone() : nullptr);
    __xFreeStatusItems();
    pclSource->m_clStatusItems.ForEach([this](const void*, void* pItem) {
        const auto* pclItem = static_cast<CStatusItem*>(pItem);
        xpclGetStatusItem(pclItem->pszGetItemName(), false, true, nullptr)->CopyStatus(pclItem);
    });
    m_pclTriggers->xCopy(pclSource->m_pclTriggers.get());
    if (!pclSource->m_bSynchronised) m_bSynchronised = false;
}

void CDataAccessParameters::vxCopyContext(CContext* pclContext, CDataAccessParameters* pclSource,
                                          CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    xRegisterCopy(pclMap, &pclSource->m_clStatus, &m_clStatus);
    m_pclContext = pclContext;
    xSetTableName(pclSource->pszGetTableName());
    __SetAbbreviation(pclSource->m_szAbbreviation);
    __xCopyValues(*pclSource);
    m_eDistantAccess = eDISTANTACCESS::None;
    m_pclConnection = CRef<CNAVXConnectionDescription>::Share(
        xpclCopyOf(pclSource->m_pclConnection.get(), pclContext, pclMap, piInfo, dwOptions));
    pclSource->m_clStatusItems.ForEach([&](const void*, void* pItem) {
        auto* pclItem = static_cast<CStatusItem*>(pItem);
        if (!pclFindStatusItem(pclItem->pszGetItemName()))
            __xKeepStatusItem(xpclCopyOf(pclItem, pclContext, pclMap, piInfo, dwOptions));
    });
    m_pclTriggers->vxCopyContext(pclContext, pclSource->m_pclTriggers.get(), pclMap, piInfo, dwOptions);
}

CDataAccessParameters* CDataAccessParameters::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                               ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CDataAccessParameters>(pclContext, "*");
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// ---- Servers

void CDataAccessParameters::UpdateServer(eUpdateDataAccessParameter eUpdate, const char* pszText, int32_t nValue1,
                                         int32_t nValue2) {
    m_bSynchronised = false;
    // The general set is filled before its context has a table manager.
    CTableManager* pclManager = m_pclContext ? m_pclContext->pclGetTableManager() : nullptr;
    if (!pclManager) return;
    CNAVXConnection* pclConnection = nullptr;
    if (bIsAllName(pszGetTableName())) {
        for (uint32_t nCursor = 0; pclManager->bParseConnectionCS(&nCursor, &pclConnection);)
            _UpdateServerSend(eUpdate, pclConnection, pszText, nValue1, nValue2);
        return;
    }
    pclConnection = pclManager->xpclGetVXServer(pszGetTableName(), false);
    if (pclConnection && pclConnection->bUserOpened() && pclConnection->pclGetVXClient())
        _UpdateServerSend(eUpdate, pclConnection, pszText, nValue1, nValue2);
}

void CDataAccessParameters::_UpdateServerSend(eUpdateDataAccessParameter eUpdate, CNAVXConnection* pclConnection,
                                              const char* pszText, int32_t nValue1, int32_t nValue2) {
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) { __xWriteUpdate(&clPart, pclClient, eUpdate, pszText, nValue1, nValue2); });
    clBody.bTermineSerialisation();
    m_bSynchronised = false;
    pclClient->SetDataAccessParameter(pclConnection, m_pclContext->nGetContextID(), pszGetTableName(), eUpdate,
                                      &clBody);
    m_bSynchronised = true;
}

void CDataAccessParameters::__xWriteUpdate(CRZBuffer* pclPart, CVXClient* pclClient, eUpdateDataAccessParameter eUpdate,
                                           const char* pszText, int32_t nValue1, int32_t nValue2) {
    switch (eUpdate) {
        using enum eUpdateDataAccessParameter;
    case Abbreviation: CSerializeRPC::SetString(pclPart, *m_szAbbreviation ? m_szAbbreviation : nullptr); break;
    case Password:
        *pclPart << uint32_t{m_bUserDefinedPassword};
        CSerializeRPC::SetString(pclPart, pszGetPassword());
        break;
    case Empty: break;
    case Directory: CSerializeRPC::SetString(pclPart, pszOrNull(m_clDirectory)); break;
    case ItemStatus: CSerializeRPC::SetString(pclPart, pszText); [[fallthrough]];
    case Status: *pclPart << static_cast<uint16_t>(nValue1) << nValue2; break;
    case JournalInfo: CSerializeRPC::SetString(pclPart, pszGetJournalInfo()); break;
    case Location:
        *pclPart << m_dwLocationKind << static_cast<uint32_t>(m_aclLocationValues.size());
        for (const CAny& clValue : m_aclLocationValues) CSerializeRPC::bSerializeCAny(pclPart, &clValue, 0);
        break;
    case PhysicalName: CSerializeRPC::SetString(pclPart, pszGetPhysicalName()); break;
    case LockMode: *pclPart << static_cast<uint16_t>(m_eLockMode); break;
    case LockMethod: *pclPart << static_cast<uint16_t>(m_eLockMethod); break;
    case All: bSerializeCS(pclPart, pclClient, 0); break;
    case Journal:
    case Transaction: *pclPart << nValue1; break;
    }
}

bool CDataAccessParameters::bSerializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t) {
    CRZBuffer& clForm = *pclBuffer;
    const auto WriteText = [pclBuffer](const CTString& clText) {
        CSerializeRPC::SetString(pclBuffer, pszOrNull(clText));
    };
    clForm << Tag;
    CSerializeRPC::SetString(pclBuffer, *m_szAbbreviation ? m_szAbbreviation : nullptr);
    WriteText(m_clPassword);
    clForm << uint8_t{m_bUserDefinedPassword};
    for (const eSTATUS eStatus : gaeByteSettings) clForm << static_cast<uint8_t>(nGetStatus(eStatus));
    for (const eSTATUS eStatus : gaeWordSettings) clForm << nGetStatus(eStatus);
    clForm << static_cast<int32_t>(m_eLockMode) << static_cast<int32_t>(m_eLockMethod);
    WriteText(m_clDirectory);
    WriteText(m_clPhysicalName);
    clForm << uint8_t{m_bServerFlag} << static_cast<int32_t>(m_eDistantAccess);
    for (const CTString& clText : m_aclDistantTexts) WriteText(clText);
    clForm << m_nDistantPort << m_nDistantValue;
    WriteText(m_clPathJNL);
    WriteText(m_clPathOP);
    WriteText(m_clJournalInfo);
    clForm << m_dwLocationKind;
    CSerializeRPC::bSerializetabCAny(pclBuffer, static_cast<uint32_t>(m_aclLocationValues.size()),
                                     m_aclLocationValues.data());
    m_bSynchronised = true;
    return true;
}

bool CDataAccessParameters::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t, void*) {
    CRZBuffer& clForm = *pclBuffer;
    const auto pszReadText = [pclBuffer] { return CSerializeRPC::pszGetString(pclBuffer); };
    __SetAbbreviation(pszReadText());
    m_clPassword = pszReadText();
    m_bUserDefinedPassword = clForm.Read<uint8_t>() != 0;
    for (const eSTATUS eStatus : gaeByteSettings) m_clStatus.nSetStatus(eStatus, clForm.Read<uint8_t>());
    for (const eSTATUS eStatus : gaeWordSettings) m_clStatus.nSetStatus(eStatus, clForm.Read<int32_t>());
    m_eLockMode = static_cast<_eVMODE>(clForm.Read<int32_t>());
    m_eLockMethod = static_cast<_eVLOCKMETHOD>(clForm.Read<int32_t>());
    m_clDirectory = pszReadText();
    m_clPhysicalName = pszReadText();
    m_bServerFlag = clForm.Read<uint8_t>() != 0;
    m_eDistantAccess = static_cast<eDISTANTACCESS>(clForm.Read<int32_t>());
    for (CTString& clText : m_aclDistantTexts) clText = pszReadText();
    clForm >> m_nDistantPort >> m_nDistantValue;
    m_clPathJNL = pszReadText();
    m_clPathOP = pszReadText();
    m_clJournalInfo = pszReadText();
    m_pclConnection.Reset();

    const auto dwLocationKind = clForm.Read<uint32_t>();
    uint32_t nValues = 0;
    CAny* pclValues = nullptr;
    const bool bRead = CSerializeRPC::bDeserializetabCAny(pclBuffer, &nValues, &pclValues);
    const std::unique_ptr<CAny[]> aclValues(pclValues);
    xSetLocation(dwLocationKind, pclValues ? nValues : 0, pclValues);
    return bRead;
}
