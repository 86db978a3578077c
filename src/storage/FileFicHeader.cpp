// The data file's own header: its description, its key and the shape of its records.
#include <algorithm>
#include <cstring>

#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/SHA160.h"
#include "base/Scope.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileFicPreload.h"
#include "storage/VXError.h"
#include "tables/Upgrade.h"

namespace {

enum : uint32_t { Protected = 1, KeyStored = 2, NullSupported = 4, PlacesChecked = 8 };

constexpr uint32_t MaxPlaceSize = 1 << 30;
constexpr uint32_t MemoReferenceSize = 8;
/// Besides half its size again, what a description may gain before the records have to move.
constexpr uint32_t DescriptionGrowth = 2048;

/// Enciphers or deciphers a key under the default pass phrase.
CryptKey abyUnderPassPhrase(CryptKey abyKey, bool bEncipher) {
    CRZBuffer clBuffer;
    clBuffer.SetCryptMethod(eBUFFER_CRYPTMETHOD::RC5Rounds16);
    if (bEncipher)
        clBuffer.Set(abyKey.data(), abyKey.size());
    else
        clBuffer.SetCodedData(abyKey.data(), abyKey.size());
    std::memcpy(abyKey.data(), bEncipher ? clBuffer.pbyGetCodedBuffer() : clBuffer.pbyGetUncodedBuffer(),
                abyKey.size());
    return abyKey;
}

}  // namespace

CFileFic::CFileFic(CTableDesc* pclDesc) : CVXFile(filetype::Data, ValueCount, LostFrom) {
    SetTableDesc(pclDesc);
}

CFileFic::~CFileFic() {
    CFileFic::Close();
}

void CFileFic::Close() {
    m_pclPreload.reset();
    m_astBrackets.clear();
    m_apclSpareRecords.clear();
    CVXFile::Close();
    m_bHeaderKnown = false;
    m_abKeptSeen = {};
    SetCryptKey(nullptr);
}

void CFileFic::SetTableDesc(CTableDesc* pclDesc) {
    m_pclDesc = CRef<CTableDesc>::Share(pclDesc);
    m_bOwnDescription = false;
    m_apclSpareRecords.clear();
    if (pclDesc && !bIsOpen()) SetGenerationVersion(pclDesc->nGetGenerationVersion());
}

CTableDesc* CFileFic::pclGetTableDesc() const {
    return m_pclDesc.get();
}

CRef<CTableDesc> CFileFic::xpclReadStoredTableDesc() {
    CRZBuffer clBuffer;
    clBuffer.Set(m_abyDescription.data(), static_cast<uint32_t>(m_abyDescription.size()));
    clBuffer.Seek(0);
    auto pclDesc = MakeRef<CTableDesc>();
    try {
        pclDesc->bDeserialize(&clBuffer);
    } catch (CXError& clError) {
        _AddFileInfo(clError, nullptr);
        throw;
    }
    pclDesc->SetReplicat(m_eReplica);
    __CompleteDescription(*pclDesc);
    return pclDesc;
}

void CFileFic::__CompleteDescription(CTableDesc& clDesc) const {
    GUID stId;
    std::memcpy(&stId, m_abyBinaryId.data(), m_abyBinaryId.size());
    clDesc.SetFileGUID(stId);
    clDesc.SetStoredRoom(nGetDescriptionRoom());
    if (m_asPaths[SavePath] != clDesc.pszGetSaveTablePath()) clDesc.xSetSaveTablePath(m_asPaths[SavePath].c_str());
    if (m_asPaths[OperationPath] != clDesc.pszGetOperationTablePath())
        clDesc.xSetOperationTablePath(m_asPaths[OperationPath].c_str());
    if (m_asPaths[BackupPath] != clDesc.pszGetLogBackupPath()) clDesc.xSetLogBackupPath(m_asPaths[BackupPath].c_str());
    if (m_asPaths[ReplicationPath] != clDesc.pszGetReplicationPath())
        clDesc.xSetReplicationPath(m_asPaths[ReplicationPath].c_str());
}

uint32_t CFileFic::__nRoomBesideDescription() const {
    constexpr uint32_t FixedFields = 100;
    return FixedFields + 4 * static_cast<uint32_t>(m_anMemoOffsets.size()) + PathCount * PathBufferSize;
}

uint32_t CFileFic::nGetDescriptionRoom() const {
    return m_nKindHeaderRoom - std::min(m_nKindHeaderRoom, __nRoomBesideDescription());
}

uint32_t CFileFic::_vnKindHeaderRoom(uint32_t nSize) const {
    const auto nDescription = static_cast<uint32_t>(m_abyDescription.size());
    return std::max(nSize, __nRoomBesideDescription() + nDescription + nDescription / 2 + DescriptionGrowth);
}

CFileFic::KeyCheck CFileFic::__abyKeyCheck(const CryptKey& abyKey) const {
    CSHA160 clDigest;
    clDigest.AddData(m_abyBinaryId.data(), m_abyBinaryId.size());
    clDigest.AddData(abyKey.data(), abyKey.size());
    KeyCheck abyCheck;
    clDigest.FinalDigest(abyCheck.data());
    return abyCheck;
}

bool CFileFic::bGoodCryptKey(const CryptKey* pKey) const {
    return __abyKeyCheck(pKey ? *pKey : CryptKey{}) == m_abyKeyCheck;
}

void CFileFic::_vKeyChanged() {
    m_bKeyGood = bGoodCryptKey(pGetCryptKey());
}

void CFileFic::__xRequireKey() const {
    if (m_bKeyGood || !(m_bProtected || bIsEnciphered())) return;
    CXError clError = clMakeError(family::DataFile, 1, err::WrongPassword);
    _AddFileInfo(clError, nullptr);
    xThrowError(&clError);
}

std::vector<uint8_t> CFileFic::__xabyDescription() const {
    if (!m_pclDesc) xThrowError(family::DataFile, 2, err::InternalError);
    CRZBuffer clBuffer;
    m_pclDesc->bSerialize(&clBuffer);
    const uint8_t* pbyForm = clBuffer.pbyGetUncodedBuffer();
    return {pbyForm, pbyForm + clBuffer.dwGetSizeDirect()};
}

// All that follows from the description, the size of a record aside.
void CFileFic::__TakeSettings() {
    const CTableDesc& clDesc = *m_pclDesc;
    m_bNullSupported = clDesc.bGetNullSupported();
    m_nIdOffset = m_nIdSize = 0;
    m_anMemoOffsets.clear();
    for (uint32_t i = 0; i < clDesc.nGetNumItemPhysicallyInFic(); ++i) {
        const CItem* pclItem = clDesc.pclGetItem(i);
        if (pclItem && pclItem->bMemo_()) m_anMemoOffsets.push_back(m_nHeaderSize + pclItem->nGetOffset());
        if (!pclItem || !pclItem->bIDAuto() || m_nIdSize != 0) continue;
        m_nIdOffset = m_nHeaderSize + pclItem->nGetOffset();
        m_nIdSize = pclItem->nGetItemMemorySize();
    }
    if (clDesc.bGetSecure()) {
        m_bKeyStored = false;
        m_abyStoredKey = {};
    } else if (m_bKeyGood) {
        m_bKeyStored = true;
        m_abyStoredKey = abyUnderPassPhrase(*pGetCryptKey(), true);
    }
}

std::optional<std::size_t> CFileFic::s_nSeenValueOf(uint32_t dwType) {
    switch (dwType) {
    case filetype::Index: return IndexSeen;
    case filetype::Memo: return MemoSeen;
    case filetype::FullText: return FullTextSeen;
    default: return std::nullopt;
    }
}

uint64_t CFileFic::llGetSeenSequence(uint32_t dwType) const {
    const std::optional<std::size_t> nValue = s_nSeenValueOf(dwType);
    return nValue ? static_cast<uint64_t>(m_stState.allValues[*nValue]) : 0;
}

void CFileFic::SeeSequence(uint32_t dwType, uint64_t llSequence) {
    if (const std::optional<std::size_t> nValue = s_nSeenValueOf(dwType);
        nValue && bIsOpen() && !m_abKeptSeen[*nValue - IndexSeen])
        __llValue(*nValue) = static_cast<int64_t>(llSequence);
}

void CFileFic::xEnsureSetIdentity() {
    if (bIsBound()) return;
    xInChange(nullptr, [&] {
        if (bIsBound()) return;
        m_abySetIdentity = abyGetNextSetIdentity();
        m_abyNextSetIdentity = {};
        _xRewriteHeaders();
    });
}

const CVXFile::SetIdentity& CFileFic::abyGetNextSetIdentity() {
    if (m_abyNextSetIdentity == SetIdentity{}) {
        CRZGUID clId;
        clId.bGenere();
        std::memcpy(m_abyNextSetIdentity.data(), static_cast<GUID*>(&clId), m_abyNextSetIdentity.size());
    }
    return m_abyNextSetIdentity;
}

void CFileFic::_vxBeginCreation() {
    m_abySetIdentity = abyGetNextSetIdentity();
    m_abyNextSetIdentity = {};
    m_abyDescription = __xabyDescription();
    const CTableDesc& clDesc = *m_pclDesc;
    CRZGUID clId = clDesc.clGetFileGUID();
    if (clId == CRZGUID()) clId.bGenere();
    std::memcpy(m_abyBinaryId.data(), static_cast<GUID*>(&clId), m_abyBinaryId.size());
    m_pclDesc->SetFileGUID(clId);
    m_abyKeyCheck = __abyKeyCheck(*pGetCryptKey());
    m_bKeyGood = m_bHeaderKnown = true;
    m_eReplica = clDesc.eGetReplicat();
    m_asPaths = {clDesc.pszGetSaveTablePath(), clDesc.pszGetOperationTablePath(), clDesc.pszGetLogBackupPath(),
                 clDesc.pszGetReplicationPath()};
    m_nItems = clDesc.nGetNumItemPhysicallyInFic();
    m_nHeaderSize = CRecordVX::nGetHeaderSize(m_nItems);
    m_nPlaceSize =
        m_nHeaderSize + std::clamp(clDesc.nGetDiskRecordSize(), CRecordVX::nMinimumRecordDataSize, MaxPlaceSize);
    m_bChecked = true;
    m_apclSpareRecords.clear();
    __TakeSettings();
}

std::vector<uint8_t> CFileFic::_vxabyMakeKindHeader() {
    CRZBuffer clBuffer;
    clBuffer << uint32_t{(m_bProtected ? Protected : 0U) | (m_bKeyStored ? KeyStored : 0U) |
                         (m_bNullSupported ? NullSupported : 0U) | (m_bChecked ? PlacesChecked : 0U)};
    clBuffer << m_dwCharset << m_dwNdxGeneration << m_dwMmoGeneration;
    clBuffer.Set(m_abyBinaryId.data(), m_abyBinaryId.size());
    clBuffer.Set(m_abyKeyCheck.data(), m_abyKeyCheck.size());
    clBuffer.Set(m_abyStoredKey.data(), m_abyStoredKey.size());
    clBuffer << m_nItems << m_nPlaceSize << m_nIdOffset << m_nIdSize << static_cast<uint32_t>(m_anMemoOffsets.size());
    for (const uint32_t nOffset : m_anMemoOffsets) clBuffer << nOffset;
    for (const std::string& sPath : m_asPaths) clBuffer.SetString(sPath.c_str());
    clBuffer.Set(m_abyDescription.data(), static_cast<uint32_t>(m_abyDescription.size()));
    const uint8_t* pbyHeader = clBuffer.pbyGetUncodedBuffer();
    return {pbyHeader, pbyHeader + clBuffer.dwGetSizeDirect()};
}

void CFileFic::_vxReadKindHeader(std::span<const uint8_t> abyHeader) {
    CByteReader clReader(abyHeader);
    const auto dwFlags = clReader.Read<uint32_t>();
    m_bProtected = dwFlags & Protected;
    m_bKeyStored = dwFlags & KeyStored;
    m_bNullSupported = dwFlags & NullSupported;
    m_bChecked = dwFlags & PlacesChecked;
    for (uint32_t* pdwField : {&m_dwCharset, &m_dwNdxGeneration, &m_dwMmoGeneration})
        *pdwField = clReader.Read<uint32_t>();
    clReader.ReadBytes(m_abyBinaryId.data(), m_abyBinaryId.size());
    clReader.ReadBytes(m_abyKeyCheck.data(), m_abyKeyCheck.size());
    clReader.ReadBytes(m_abyStoredKey.data(), m_abyStoredKey.size());
    for (uint32_t* pnField : {&m_nItems, &m_nPlaceSize, &m_nIdOffset, &m_nIdSize}) *pnField = clReader.Read<uint32_t>();
    m_nHeaderSize = CRecordVX::nGetHeaderSize(m_nItems);
    const auto bInValues = [&](uint64_t llOffset, uint32_t nSize) {
        return llOffset >= m_nHeaderSize && llOffset + nSize <= m_nPlaceSize;
    };
    const auto nMemos = clReader.Read<uint32_t>();
    if (nMemos > clReader.nRemaining() || !bInValues(m_nHeaderSize, CRecordVX::nMinimumRecordDataSize) ||
        m_nPlaceSize - m_nHeaderSize > MaxPlaceSize || __oPlacesStart() > m_clBytes.oGetExtent() ||
        (m_nIdSize != 0 && ((m_nIdSize != 4 && m_nIdSize != 8) || !bInValues(m_nIdOffset, m_nIdSize))))
        _vxThrowDamaged();
    m_anMemoOffsets.resize(nMemos);
    for (uint32_t& nOffset : m_anMemoOffsets)
        if (nOffset = clReader.Read<uint32_t>(); !bInValues(nOffset, MemoReferenceSize)) _vxThrowDamaged();
    for (std::string& sPath : m_asPaths) {
        sPath.clear();
        while (const char cNext = clReader.Read<char>()) sPath += cNext;
    }
    const auto abyDescription = clReader.abyTake(clReader.nRemaining());
    if (clReader.bFailed()) _vxThrowDamaged();
    m_abyDescription.assign(abyDescription.begin(), abyDescription.end());
    m_apclSpareRecords.clear();

    if (!m_bHeaderKnown && m_bKeyStored) {
        const CryptKey abyKey = abyUnderPassPhrase(m_abyStoredKey, false);
        SetCryptKey(&abyKey);
    }
    _vKeyChanged();
    if (!m_pclDesc || (m_bOwnDescription && !m_bHeaderKnown)) {
        m_pclDesc = xpclReadStoredTableDesc();
        m_bOwnDescription = true;
    }
    __CompleteDescription(*m_pclDesc);
    m_bHeaderKnown = true;
}

void CFileFic::xSetCharset(const CFileUser& clUser, uint32_t dwCharset) {
    xInChange(clUser, [&] {
        m_dwCharset = dwCharset;
        _xRewriteHeaders();
    });
}

void CFileFic::__xChangePaths(const CFileUser& clUser, const std::array<const char*, PathCount>& apszPaths) {
    xInChange(clUser, [&] {
        for (std::size_t i = 0; i < PathCount; ++i)
            if (apszPaths[i]) m_asPaths[i] = apszPaths[i];
        _xRewriteHeaders();
    });
    if (m_pclDesc) __CompleteDescription(*m_pclDesc);
}

void CFileFic::xChangeLogOperationPath(const CFileUser& clUser, const char* pszSave, const char* pszOperation,
                                       const char* pszBackup) {
    __xChangePaths(clUser, {pszSave, pszOperation, pszBackup, nullptr});
}

void CFileFic::xChangeReplicationPath(const CFileUser& clUser, const char* pszPath) {
    __xChangePaths(clUser, {nullptr, nullptr, nullptr, pszPath});
}

void CVXFile::xUpgradeVXFileHeader(const CUpgrade* pclPlan, const CTableDesc* pclDesc) {
    const char* pszAnalysis = m_pclDataFile ? m_pclDataFile->pszGetAnalysisGUID() : nullptr;
    const char* pszTable = m_pclDataFile ? m_pclDataFile->pszGetTableGUID() : nullptr;
    xChangeGUID(pclPlan->bForceAnalysisGUID() ? pclDesc->pszGetAnalysisGUID() : pszAnalysis,
                pclPlan->bForceTableGUID() ? pclDesc->pszGetTableGUID() : pszTable);
}

void CFileFic::xUpgradeHeader(const CFileUser& clUser, const CUpgrade* pclPlan, const CTableDesc*) {
    std::vector<uint8_t> abyDescription = __xabyDescription();
    if (abyDescription.size() > nGetDescriptionRoom())
        xThrowError(family::DataFile, 3, err::DescriptionTooLong, pszGetName());
    __xRequireLayout(m_pclDesc->nGetNumItemPhysicallyInFic(), m_pclDesc->nGetDiskRecordSize());
    // Entering the change may read the headers again, over what the caller has set.
    const std::array adwGenerations = {dwGetGenerationVersion(), m_dwNdxGeneration, m_dwMmoGeneration};
    xInChange(clUser, [&] {
        SetGenerationVersion(adwGenerations[0]);
        m_dwNdxGeneration = adwGenerations[1];
        m_dwMmoGeneration = adwGenerations[2];
        m_abyDescription = std::move(abyDescription);
        __TakeSettings();
        xUpgradeVXFileHeader(pclPlan, m_pclDesc.get());
    });
}

void CFileFic::UpgradeGeneralHeaderInfo(CFileFic* pclOld, const CUpgrade* pclPlan) {
    const CReadScope clReading(*pclOld);
    xInChange(nullptr, [&] {
        const int64_t llOwnLastId = __llValue(LastId);
        for (const std::size_t i : {LastId, MinId, MaxId}) __llValue(i) = pclOld->__llValue(i);
        if (pclPlan->bNewTableWithNewIDAuto()) __llValue(LastId) = std::max(__llValue(LastId), llOwnLastId);
        // The files that are not upgraded go on beside this one, in whatever state they are, and of the same set.
        m_stState.dwFlags |= pclOld->m_stState.dwFlags & (IndexDamaged | FullTextDamaged | RecordsLost);
        for (const std::size_t i : {LostFrom, LostTo, DamagedFirst, DamagedCount}) __llValue(i) = pclOld->__llValue(i);
        // What this set's own files of those kinds do from now on is not seen: they will not stay.
        m_abySetIdentity = pclOld->m_abySetIdentity;
        for (const auto& [nSeen, bUpgraded] :
             {std::pair{IndexSeen, pclPlan->bUpgradeIndex()}, std::pair{FullTextSeen, pclPlan->bUpgradeFTX()},
              std::pair{MemoSeen, pclPlan->bUpgradeMemo()}}) {
            if (bUpgraded) continue;
            __llValue(nSeen) = pclOld->__llValue(nSeen);
            m_abKeptSeen[nSeen - IndexSeen] = true;
        }
        _xBeginWrite();
        __xRecount(true);
        xChangeGUID(pclOld->pszGetAnalysisGUID(), pclOld->pszGetTableGUID());
    });
}
