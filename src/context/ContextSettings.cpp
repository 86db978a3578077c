// Where the files are, how they are shared, and what is checked on them.
#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t dwLocationInLibrary = 0x1;
constexpr uint32_t dwLocationOnDisk = 0x2;

constexpr int32_t nCachePageSize = 1;  // the only setting of VGereCache
constexpr int32_t nPageSizeLimit = 5000;
constexpr int32_t nLargestHalfPage = 50;

const char* pszDirectoryOf(const char* pszArgument) {
    return pszArgument && (bIsAllName(pszArgument) || std::strcmp(pszArgument, "?") == 0) ? "." : pszArgument;
}

void xCheckSwitch(int32_t bActive) {
    xCheckRange(bActive, 0, 1, 18);
}

/// The settings that the program's kinds of integrity stand for, in the order in which they are set.
std::vector<eSTATUS> xaeIntegritySettings(uint32_t dwKinds) {
    constexpr uint32_t dwCardinality = 0x1, dwOnUpdate = 0x2, dwOnDelete = 0x4, dwAll = 0x8;
    if (dwKinds == 0 || (dwKinds & dwAll)) return {eSTATUS::Integrity};
    xCheckOptions(dwKinds, dwCardinality | dwOnUpdate | dwOnDelete, 19);
    std::vector<eSTATUS> aeSettings;
    if (dwKinds & dwCardinality) aeSettings.push_back(eSTATUS::Cardinality);
    if (dwKinds & dwOnUpdate) aeSettings.push_back(eSTATUS::UpdateRule);
    if (dwKinds & dwOnDelete) aeSettings.push_back(eSTATUS::DeleteRule);
    return aeSettings;
}

}  // namespace

// ---- Modes and places

bool CContext::bVMode(_eVMODE* peFormer, Text pszFile, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    *peFormer = _eVMODE::MultiUser;
    return __bRunCommand(pszFile, shape::Full, [&] {
        xCheckRange(eMode, _eVMODE::SingleUser, _eVMODE::MultiUser);
        xCheckRange(eMethod, _eVLOCKMETHOD::Direct, _eVLOCKMETHOD::Reservation);
        *peFormer = m_clTableManager.xeSetVMode(pszFile, eMode, eMethod);
    });
}

bool CContext::bVChangeLocalisation(Text pszFile, uint32_t dwLocation, uint32_t nValues, CAny** ppclValues) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        xCheckOptions(dwLocation, dwLocationInLibrary | dwLocationOnDisk, 56);
        __xForFileOrGroup(pszFile, [&](Text pszName) {
            m_clTableManager.xVChangeLocalisation(pszName, dwLocation ? dwLocation : dwLocationOnDisk, nValues,
                                                  nValues ? *ppclValues : nullptr);
        });
    });
}

bool CContext::bVChangeNom(Text pszFile, Text pszPhysicalName) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        const CTString sName(pszFile && *pszFile ? pszFile
                                                 : m_clTableManager.xpclGetLastUsedDataAccess()->pszGetName());
        const Text pszName = sName.pszGet();
        if (bIsAllName(pszName) || !m_clTableManager.bIsClientServeur(pszName))
            return m_clTableManager.xVChangeNom(pszName, pszPhysicalName);

        const CDataAccessParameters* pclParameters =
            m_clTableManager.xpclGetDataAccessParameters(pszName, nullptr, false, false);
        const COptionalText sFormer(pclParameters ? pclParameters->pszGetPhysicalName() : nullptr);
        m_clTableManager.xVChangeNom(pszName, pszPhysicalName);
        const ScopeFail clUndo([&] { m_clTableManager.xVChangeNom(pszName, sFormer.pszGet()); });
        if (!xpclGetUserDataAccessIfOpened(pszName)) return;
        CNAVXConnection* pclServer = m_clTableManager.xpclGetVXServer(pszName, true);
        CSerialiseClientServeur clBody;
        pclServer->xdwCheck(
            pclServer->pclGetVXClient()->dwVChangeNom(pclServer, m_nContextID, pszName, pszPhysicalName, &clBody),
            &clBody);
    });
}

bool CContext::bVSubstNom(Text pszFile, Text pszPhysicalName) {
    return __bRunCommand(pszFile, shape::Full, [&] { m_clTableManager.xVChangeNom(pszFile, pszPhysicalName); });
}

bool CContext::bVChangeRep(Text pszFile, Text pszDirectory) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        __xForFileOrGroup(pszFile,
                          [&](Text pszName) { m_clTableManager.xVChangeRep(pszName, pszDirectoryOf(pszDirectory)); });
    });
}

bool CContext::bVAssigne(Text pszFile, Text pszDirectory) {
    return bVChangeRep(pszFile, pszDirectory);
}

bool CContext::bVSubstRep(Text pszDirectory, Text pszSubstitute) {
    return __bRunCommand(
        [&] { m_clTableManager.VSubstRep(pszDirectoryOf(pszDirectory), pszDirectoryOf(pszSubstitute)); });
}

bool CContext::bVGereREP(int32_t* pnFormer, int32_t nMode, Text pszDirectory, Text pszAnalysis) {
    *pnFormer = 1;
    // The mode kept is the default 1 or one that an earlier call passed here, so it comes back unchanged.
    return __bRunCommand(
        [&] { *pnFormer = static_cast<int32_t>(m_clTableManager.xdwManageREP(nMode, pszDirectory, pszAnalysis)); });
}

bool CContext::bVPasse(Text pszFile, Text pszPassword) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        __xForFileOrGroup(pszFile, [&](Text pszName) { m_clTableManager.xVPasse(pszName, pszPassword); });
    });
}

// ---- Management options

bool CContext::bVGereDoublon(int32_t* pbFormer, Text pszFile, Text pszItem, int32_t bActive) {
    return __bRunCommand([&] {
        xCheckSwitch(bActive);
        *pbFormer = m_clTableManager.xnSetStatus(pszFile, pszItem, eSTATUS::Duplicates, bActive);
    });
}

bool CContext::bVGereIntegrite(int32_t* pbFormer, Text pszLink, Text pszFile, uint32_t dwKinds, int32_t bActive) {
    return __bRunCommand([&] {
        xCheckSwitch(bActive);
        for (const eSTATUS eSetting : xaeIntegritySettings(dwKinds))
            *pbFormer |= m_clTableManager.xbSetIntegrityCheck(pszLink, pszFile, eSetting, bActive);
    });
}

bool CContext::bVGereIntegriteCS(int32_t* pbFormer, Text pszConnection, Text pszSecond, IVXLinkDescription* piLink,
                                 uint32_t dwKinds, int32_t bActive) {
    return __bRunCommand([&] {
        xCheckSwitch(bActive);
        for (const eSTATUS eSetting : xaeIntegritySettings(dwKinds)) {
            const bool bFormer =
                m_clTableManager.xbSetIntegrityCheckCS(pszConnection, pszSecond, piLink, eSetting, bActive);
            *pbFormer = eSetting == eSTATUS::Integrity ? bFormer : *pbFormer | bFormer;
        }
    });
}

bool CContext::bVGereMemo(_eVMEMO* peFormer, Text pszFile, Text pszItem, _eVMEMO eMode) {
    return __bRunCommand([&] {
        xCheckRange(eMode, _eVMEMO::No, _eVMEMO::Automatic);
        *peFormer = _eVMEMO{m_clTableManager.xnSetStatus(pszFile, pszItem, eSTATUS::Memo, static_cast<int32_t>(eMode))};
    });
}

bool CContext::bEspaceSignificatif(int32_t* pbFormer, Text pszFile, Text pszItem, int32_t bActive) {
    return __bRunCommand([&] {
        const auto eSpace = bActive ? eVSPACEMANAGMENT::Pad : eVSPACEMANAGMENT::Trim;
        const eVSPACEMANAGMENT eFormer{
            m_clTableManager.xnSetStatus(pszFile, pszItem, eSTATUS::Space, static_cast<int32_t>(eSpace))};
        *pbFormer = eFormer == eVSPACEMANAGMENT::Pad;
    });
}

bool CContext::bVVerifieStructure(_eVDESCRIPTION* peFormer, Text pszFile, _eVDESCRIPTION eMode) {
    return __bRunCommand([&] {
        xCheckRange(eMode, _eVDESCRIPTION::Identical, _eVDESCRIPTION::NoCheck, 68);
        *peFormer = _eVDESCRIPTION{m_clTableManager.xeVVerifieStructure(pszFile, static_cast<int32_t>(eMode))};
    });
}

bool CContext::bVGereCache(int32_t nKind, Text pszFile, Text pszItem, int32_t nSize, int32_t* pnFormer) {
    return __bRunCommand([&] {
        if (nKind != nCachePageSize) xRefuseOption(97);
        if (nSize < 0 || nSize >= nPageSizeLimit)
            xThrowError(family::Context, 4, err::CacheSizeOutOfRange, nSize, 1, nPageSizeLimit);
        const auto xnSet = [&](eSTATUS eSetting, int32_t nValue) {
            return m_clTableManager.xnSetStatus(pszFile, pszItem, eSetting, nValue);
        };
        *pnFormer = xnSet(eSTATUS::CachePageSize, nSize);
        const ScopeFail clUndoSize([&] { xnSet(eSTATUS::CachePageSize, std::exchange(*pnFormer, 0)); });
        const int32_t nFormerHalf = xnSet(eSTATUS::CacheHalfPage, std::clamp(nSize / 2, 1, nLargestHalfPage));
        const ScopeFail clUndoHalf([&] { xnSet(eSTATUS::CacheHalfPage, nFormerHalf); });
        xnSet(eSTATUS::Cache, 1);
    });
}

bool CContext::bVGereTrigger(int32_t* pbFormer, int32_t bActive) {
    return __bRunCommand([&] { *pbFormer = std::exchange(m_bGereTrigger, bActive != 0); });
}

// The retries are set through V.NbEssais.
bool CContext::bVNbEssais(int32_t* pnFormer, Text pszFile, int32_t) {
    const bool bSuccess = __bRunCommand(pszFile, shape::Full, [] {});
    if (!bSuccess) *pnFormer = 0;
    return bSuccess;
}

// ---- The links that a server keeps

bool CContext::bVAjouteLiaison(Text pszConnection, Text pszSecond, IVXLinkDescription* piLink) {
    return __bRunCommand([&] { m_clTableManager.xVAjouteLiaison(pszConnection, pszSecond, piLink); });
}

bool CContext::bVAjouteLiaisonAna(Text pszConnection, Text pszSecond, Text pszLink) {
    return __bRunCommand([&] { m_clTableManager.xVAjouteLiaison(pszConnection, pszSecond, pszLink); });
}

bool CContext::bVSupprimeLiaison(Text pszConnection, Text pszSecond, IVXLinkDescription* piLink) {
    return __bRunCommand([&] { m_clTableManager.xVSupprimeLiaison(pszConnection, pszSecond, piLink); });
}

bool CContext::bVSupprimeLiaisonAna(Text pszConnection, Text pszSecond, Text pszLink) {
    return __bRunCommand([&] { m_clTableManager.xVSupprimeLiaison(pszConnection, pszSecond, pszLink); });
}

// ---- For programs that run without the machine

bool CContext::bUpdateRecordToRZVX(Text pszFile, const void* pBuffer, uint32_t nSize) {
    return __bRunCommand(pszFile, shape::Quiet, [&](CCommand& clCommand) {
        if (!pBuffer) xThrowError(family::Context, 8, err::NullRecordBuffer, pszFile ? pszFile : "");
        clCommand.xclAccess(eOPENTIME::Never).xUpdateRecordToRZVX(pBuffer, nSize);
    });
}

bool CContext::bUpdateRecordFromRZVX(Text pszFile, void* pBuffer, uint32_t nSize) {
    return __bRunCommand(pszFile, shape::Quiet, [&](CCommand& clCommand) {
        if (!pBuffer) xThrowError(family::Context, 9, err::NullRecordBuffer, pszFile ? pszFile : "");
        clCommand.xclAccess(eOPENTIME::Never).xUpdateRecordFromRZVX(pBuffer, nSize);
    });
}

void CContext::GetLastUsedTable(char* pszName) {
    const CDataAccess* pclAccess = m_clTableManager.pclGetLastUsedDataAccess();
    std::strcpy(pszName, pclAccess ? pclAccess->pszGetName() : "");
}

bool CContext::bSetRZVX5Name(Text) {
    return false;
}
