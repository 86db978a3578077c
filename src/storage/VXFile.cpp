// Opening and closing, and the headers that seldom change.
#include "storage/VXFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "access/DataAccessParameters.h"
#include "base/CryptHomeMade.h"
#include "base/CryptRC5.h"
#include "base/DiskFile.h"
#include "base/IXRZLElement.h"
#include "base/Scope.h"
#include "host/VMData.h"
#include "host/XRZLElement.h"
#include "storage/Checksum.h"
#include "storage/FileFic.h"
#include "storage/FileLayout.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tables/SetExchange.h"

using namespace filelayout;

namespace {

/// The first format had no identity of its set; it is still read.
constexpr uint16_t FirstFormatVersion = 1;
constexpr uint16_t FormatVersion = 2;
constexpr uint8_t HugeFlag = 1;
constexpr uint32_t MaxKindHeaderRoom = 64 << 20;
constexpr int MaxProgress = 100;
constexpr uint32_t LocatedInLibrary = 1;

using FixedBytes = std::array<uint8_t, FixedEnd>;

// Leaves out the progress, which is rewritten alone.
uint32_t dwFixedChecksum(FixedBytes abyFixed, uint32_t nEnd = FixedEnd) {
    abyFixed[ProgressOffset] = 0;
    return dwChecksum(&abyFixed[FormatOffset + 4], nEnd - FormatOffset - 4);
}

uint32_t nFixedEndOf(uint16_t wVersion) {
    return wVersion == FirstFormatVersion ? FirstFixedEnd : FixedEnd;
}

void CopyIdentification(char (&szTarget)[CVXFile::IdentificationSize], const char* pszSource) {
    char szCopy[CVXFile::IdentificationSize] = {};
    if (pszSource) std::memcpy(szCopy, pszSource, strnlen(pszSource, sizeof szCopy - 1));
    std::memcpy(szTarget, szCopy, sizeof szCopy);
}

// A file that exists is emptied only once the sharing lock is held, and then not entirely: see __xCreate.
CRef<CDiskFile> xpclOpenDiskFile(const char* pszName, eACCESS eAccess, eCREATE eCreate, eFLAG eFlag) {
    auto pclDisk = MakeRef<CDiskFile>();
    try {
        const bool bMayCreate = eCreate != eCREATE::OpenExisting;
        pclDisk->xOpen(pszName, bIsWritable(eAccess) ? eACCESS::ReadWrite : eACCESS::Read, eSHARE::NoLock,
                       bMayCreate ? eCREATE::OpenAlways : eCREATE::OpenExisting, eFlag);
    } catch (CXError& clError) {
        const uint32_t dwCause = clError.dwGetSystemErrorCode();
        if (dwCause == EACCES || dwCause == EPERM || dwCause == EROFS)
            clError.AddInfoNumber(EIT_XINFO, xinfo::RightsError);
        throw;
    }
    return pclDisk;
}

}  // namespace

CVXFile::CVXFile(uint32_t dwType, uint32_t nStateValues, uint32_t nFormerStateValues)
    : CRZFile(dwType), m_nStateValues(nStateValues), m_nFormerStateValues(nFormerStateValues) {}

CVXFile::~CVXFile() {
    CVXFile::Close();
}

CRef<IXStream> CVXFile::xpiGetRZLElement(CDataAccessParameters* pclParameters, const char* pszName, uint32_t dwKind,
                                         IVM*, uint32_t* pdwLocation, bool) {
    if (pdwLocation) *pdwLocation = 0;
    IVMData* piMachine = gpclVXManager ? gpclVXManager->piGetVMData() : nullptr;
    if (!piMachine || !pclParameters || !(pclParameters->eGetLocation() & LocatedInLibrary)) return nullptr;
    uint32_t dwLocation = 0;
    const auto piElement = CRef<IXRZLElement>::Adopt(piMachine->piOpenElement(pszName, dwKind, &dwLocation));
    if (!piElement) return nullptr;
    if (pdwLocation) *pdwLocation = dwLocation;
    return MakeRef<CIXRZLElement>(piElement.get());
}

void CVXFile::xOpen(const char* pszName, const char* pszAnalysisGUID, const char* pszTableGUID, bool bHuge,
                    eBUFFER_CRYPTMETHOD eCrypt, eBUFFER_PACKMETHOD ePack, eFORMAT eFormat, eACCESS eAccess,
                    eSHARE eShare, eCREATE eCreate, eFLAG eFlag) {
    CopyIdentification(m_szAnalysisGUID, pszAnalysisGUID);
    CopyIdentification(m_szTableGUID, pszTableGUID);
    m_bHuge = bHuge;
    m_eCrypt = eCrypt;
    m_ePack = ePack;
    m_eFormat = eFormat;
    const ScopeFail clForget([&] { m_szAnalysisGUID[0] = m_szTableGUID[0] = 0; });
    __xOpen(pszName, eAccess, eShare, eCreate, eFlag);
}

void CVXFile::__xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag) {
    const std::string sName = pszName;
    const CRef<IXStream> piLibrary = CRef<IXStream>::Share(m_pclDisk ? nullptr : piGetStream());
    if (m_bOpen) {
        const CryptKey abyKey = m_abyKey;
        Close();
        SetCryptKey(&abyKey);
    }
    const ScopeFail clClose([&] {
        Close();
        SetStream(piLibrary.get());
    });

    m_sName = sName;
    if (piLibrary) {
        piLibrary->xOpen(sName.c_str(), eCreate == eCREATE::CreateAlways ? eACCESS::ReadWrite : eACCESS::Read);
        __xUseStream(piLibrary.get(), nullptr, eShare);
    } else {
        // A set whose files a killed process was exchanging is made whole again before anything of it is read.
        if (dwIdFichier() == filetype::Data) CSetExchange::xRecover(pszName);
        const bool bNew =
            eCreate == eCREATE::CreateAlways || (eCreate == eCREATE::OpenAlways && !CDiskFile::bExist(pszName));
        const CRef<CDiskFile> pclDisk =
            xpclOpenDiskFile(sName.c_str(), bNew ? eACCESS::ReadWrite : eAccess, eCreate, eFlag);
        m_sName = pclDisk->pszGetName();
        __xUseStream(pclDisk.get(), pclDisk.get(), eShare);
    }
    m_bOpen = true;
    if (eCreate == eCREATE::CreateAlways ||
        (eCreate == eCREATE::OpenAlways && m_bWritable && m_clBytes.oGetExtent() == 0))
        __xCreate();
    else
        __xLoadHeaders();
}

void CVXFile::__xUseStream(IXStream* piStream, CDiskFile* pclDisk, eSHARE eShare) {
    m_clLocks.xAttach(pclDisk, pszGetName(), eShare != eSHARE::NoLock);
    m_clLocks.SetWaitingWord(nullptr, false);
    SetStream(piStream);
    m_pclDisk = CRef<CDiskFile>::Share(pclDisk);
    m_bWritable = pclDisk && bIsWritable(pclDisk->veGetAccess());
    m_clBytes.xAttach(piStream, m_bMapped ? pclDisk : nullptr);
    m_clBytes.xoMeasure();
    m_bStateKnown = false;
    // Another file may lie under the name by now, whose version means nothing beside the former one's.
    __NewOpening();
}

void CVXFile::__NewOpening() {
    static std::atomic<uint64_t> s_llOpenings = 0;
    m_llOpening = ++s_llOpenings;
}

void CVXFile::xReopen(uint32_t, int nFlush, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag) {
    if (!m_bOpen) return __xOpen(pszGetName(), eAccess, eShare, eCreate, eFlag);
    if (!m_pclDisk) return;
    if (nFlush != 0) xFlush();
    const bool bCreate = eCreate == eCREATE::CreateAlways;
    const CRef<CDiskFile> pclDisk =
        xpclOpenDiskFile(pszGetName(), bCreate ? eACCESS::ReadWrite : eAccess, eCreate, eFlag);
    // The name may lead to another file by now.
    if (pclDisk->stGetIdentity() != m_pclDisk->stGetIdentity()) {
        const bool bAlone = m_clLocks.bAlone();
        __xOpen(pszGetName(), bCreate || pclDisk->xoGetSize() == 0 ? eACCESS::ReadWrite : eAccess, eShare, eCreate,
                eFlag);
        if (bAlone) m_clLocks.xeLockFile(nullptr, 0, eLOCKTYPE::Header);
        return;
    }
    if (bIsWritable(pclDisk->veGetAccess()) == m_bWritable || _bInChange()) {
        m_clLocks.xAttach(m_pclDisk.get(), pszGetName(), eShare != eSHARE::NoLock);
    } else {
        __xUseStream(pclDisk.get(), pclDisk.get(), eShare);
        __WatchHeader();
    }
    if (bCreate) __xCreate();
}

void CVXFile::xReopenSharedFile(uint32_t nContext, eACCESS eAccess, eSHARE eShare, eCREATE eCreate) {
    if (m_bOpen && eCreate != eCREATE::CreateAlways && (m_bWritable || !bIsWritable(eAccess)))
        m_clLocks.xAttach(m_pclDisk.get(), pszGetName(), eShare != eSHARE::NoLock);
    else
        xReopen(nContext, 0, eAccess, eShare, eCreate);
}

void CVXFile::Close() {
    SetCutShort();
    while (m_nChangeDepth > 0) LeaveFailedChange();
    while (m_nReadDepth > 0) LeaveRead();
    m_clLocks.Detach();
    m_clBytes.Detach();
    // A disk file ends with its last holder, and the locks of other objects may rest on it.
    if (m_pclDisk)
        SetStream(nullptr);
    else
        CRZFile::Close();
    m_pclDisk.Reset();
    m_llOpening = 0;
    m_bOpen = m_bWritable = m_bStateKnown = m_bStateChanged = m_bMarked = m_bCutShort = m_bUnflushed = false;
    m_bForeign = false;
    m_abySetIdentity = {};
}

void CVXFile::_xCheckOpen(bool bForWriting) const {
    if (m_bOpen && (m_bWritable || !bForWriting)) return;
    CXError clError = clMakeError(family::EngineFile, 1, err::FileAccessFailed, pszGetName());
    clError.SetSystemError(m_bOpen ? EACCES : EBADF);
    _AddFileInfo(clError, nullptr);
    xThrowError(&clError);
}

void CVXFile::_xCheckSizeLimit(int64_t oSize) const {
    if (oSize <= (m_bHuge ? MaxHugeSize : MaxSmallSize)) return;
    CXError clError = clMakeError(family::EngineFile, 2, err::FileAccessFailed, pszGetName());
    clError.SetSystemError(EFBIG);
    _AddFileInfo(clError, nullptr);
    xThrowError(&clError);
}

void CVXFile::_AddFileInfo(CXError& clError, const CFileUser& clUser) const {
    clError.AddInfo(EIT_SRCFILE, pszGetName());
    if (dwIdFichier() == filetype::Data) clError.AddInfo(EIT_PATHFIC, pszGetName());
    if (dwIdFichier() == filetype::Index) clError.AddInfo(EIT_PATHNDX, pszGetName());
    if (dwIdFichier() == filetype::Memo) clError.AddInfo(EIT_PATHMMO, pszGetName());
    if (const char* pszTable = clUser.pszGetName()) clError.AddInfo(EIT_LOGICALTABLENAME, pszTable);
}

void CVXFile::_vxThrowDamaged() const {
    CXError clError = clMakeError(family::EngineFile, 3, err::HeaderDamaged, pszGetName());
    _AddFileInfo(clError, nullptr);
    xThrowError(&clError);
}

void CVXFile::__WatchHeader() {
    uint8_t* pbyWord = m_clBytes.pbyMapped(WaitingWordOffset, sizeof(uint64_t));
    m_clLocks.SetWaitingWord(reinterpret_cast<uint64_t*>(pbyWord), m_clBytes.bWritesInPlace(),
                             m_clBytes.pbyMapped(AnnouncementOffset, 1));
}

// Others may have the first page mapped, so it is overwritten and never cut off.
void CVXFile::__xCreate() {
    _xCheckOpen(true);
    CLocks& clLocks = __clLeader().m_clLocks;
    clLocks.xLockHeader(nullptr, true);
    const ScopeExit clUnlock([&] { clLocks.UnlockHeader(true); });
    m_bStateKnown = false;
    _vxBeginCreation();
    const std::vector<uint8_t> abyKindHeader = _vxabyMakeKindHeader();
    m_nKindHeaderRoom = (_vnKindHeaderRoom(static_cast<uint32_t>(abyKindHeader.size())) + 63) / 64 * 64;
    __InstallCoding();

    // Nothing of the former content may be taken for sound once part of it is gone.
    // The announcements of other processes' locks stay: they go on holding them.
    const std::array<uint8_t, KindHeaderOffset> abyZeros{};
    m_clBytes.xoMeasure();
    m_clBytes.xWrite(0, abyZeros.data(), AnnouncementOffset);
    m_clBytes.xWrite(AnnouncementOffset + AnnouncementSize, abyZeros.data(),
                     KindHeaderOffset - AnnouncementOffset - AnnouncementSize);
    m_clBytes.xTruncate(KindHeaderOffset);
    m_bForeign = false;
    // A file of the set made before its data file takes the identity that the data file will have.
    if (m_pclDataFile && !m_pclDataFile->bIsOpen()) m_abySetIdentity = m_pclDataFile->abyGetNextSetIdentity();

    // The clock keeps the numbers of a new file from being taken for those of the file that it replaces.
    const auto llNow =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch() / std::chrono::nanoseconds(1));
    m_stState = {.llSequence = llNow, .dwLayout = static_cast<uint32_t>(llNow)};
    // The version starts again: the same version some changes later is of other records.
    __NewOpening();
    _vResetState();
    m_clBytes.xGrow(m_stState.oSize);
    _xCommitState();
    _xCommitState();
    __xWriteFixedHeader(abyKindHeader, 0);
    int64_t oOffset = 0;
    SetFormat(m_eFormat);
    xWriteHeader(&oOffset);
    m_bStateKnown = true;
    m_bRecovered = false;
    __WatchHeader();
}

void CVXFile::__xLoadHeaders() {
    // No lock is taken, so that the headers of a file that another process holds can be read. A read that met a
    // rewriting fails its checksum and is made again.
    constexpr int Attempts = 3;
    for (int i = 1; !__xbLoadHeaders(); ++i) {
        if (i == Attempts) _vxThrowDamaged();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    __WatchHeader();
    _xRefresh();
}

bool CVXFile::__xbLoadHeaders() {
    int64_t oOffset = 0;
    xReadHeader(&oOffset);
    m_eFormat = eGetFormat();
    stState stLoaded;
    FixedBytes abyFixed;
    if (oOffset > WaitingWordOffset || m_clBytes.xoMeasure() < KindHeaderOffset || !__xbLoadState(stLoaded))
        return false;
    m_clBytes.xnRead(0, abyFixed.data(), FixedEnd);

    CByteReader clReader{std::span(abyFixed).subspan(FormatOffset)};
    const auto dwFixedSum = clReader.Read<uint32_t>();
    const auto wVersion = clReader.Read<uint16_t>();
    if ((wVersion != FormatVersion && wVersion != FirstFormatVersion) ||
        dwFixedSum != dwFixedChecksum(abyFixed, nFixedEndOf(wVersion)))
        return false;
    // A file of the first format belongs to no set until it is bound.
    if (wVersion == FirstFormatVersion) std::fill(abyFixed.begin() + FirstFixedEnd, abyFixed.end(), uint8_t{0});
    const auto eCrypt = static_cast<eBUFFER_CRYPTMETHOD>(clReader.Read<uint8_t>());
    const auto ePack = static_cast<eBUFFER_PACKMETHOD>(clReader.Read<uint8_t>());
    const auto byFlags = clReader.Read<uint8_t>();
    const auto byCopy = clReader.Read<uint8_t>();
    clReader.Skip(2);
    const auto dwGeneration = clReader.Read<uint32_t>();
    const auto nRoom = clReader.Read<uint32_t>();
    const auto nSize = clReader.Read<uint32_t>();
    const auto dwKindChecksum = clReader.Read<uint32_t>();
    if (eCrypt > eBUFFER_CRYPTMETHOD::RC5Rounds16 || ePack > eBUFFER_PACKMETHOD::ZLW || byCopy > 1 ||
        nRoom > MaxKindHeaderRoom || nSize > nRoom || KindHeaderOffset + 2 * int64_t{nRoom} > m_clBytes.oGetExtent())
        return false;
    std::vector<uint8_t> abyKindHeader(nSize);
    m_clBytes.xnRead(KindHeaderOffset + byCopy * nRoom, abyKindHeader.data(), nSize);
    if (dwChecksum(abyKindHeader.data(), nSize) != dwKindChecksum) return false;

    m_eCrypt = eCrypt;
    m_ePack = ePack;
    m_bHuge = byFlags & HugeFlag;
    m_byKindHeaderCopy = byCopy;
    m_dwGeneration = dwGeneration;
    m_nKindHeaderRoom = nRoom;
    m_eReplica = static_cast<_eVREPLICAT>(LoadLE<uint16_t>(&abyFixed[ReplicaOffset]));
    CopyIdentification(m_szAnalysisGUID, reinterpret_cast<const char*>(&abyFixed[AnalysisGUIDOffset]));
    CopyIdentification(m_szTableGUID, reinterpret_cast<const char*>(&abyFixed[TableGUIDOffset]));
    std::memcpy(m_abySetIdentity.data(), &abyFixed[SetIdentityOffset], SetIdentitySize);
    m_stState.dwLayout = stLoaded.dwLayout;
    __InstallCoding();
    _vxReadKindHeader(abyKindHeader);
    return true;
}

// The kind's header goes to its spare copy, and one small write then switches to it.
void CVXFile::__xWriteFixedHeader(std::span<const uint8_t> abyKindHeader, uint8_t byProgress) {
    const auto nSize = static_cast<uint32_t>(abyKindHeader.size());
    if (nSize > m_nKindHeaderRoom) xThrowError(family::EngineFile, 4, err::DescriptionTooLong, pszGetName());
    const uint8_t byCopy = !m_byKindHeaderCopy;
    m_bUnflushed = true;
    m_clBytes.xWrite(KindHeaderOffset + byCopy * m_nKindHeaderRoom, abyKindHeader.data(), nSize);

    FixedBytes abyFixed{};
    CByteWriter clWriter{std::span(abyFixed).subspan(FormatOffset + 4)};
    clWriter.Write<uint16_t>(FormatVersion);
    clWriter.Write<uint8_t>(static_cast<uint8_t>(m_eCrypt));
    clWriter.Write<uint8_t>(static_cast<uint8_t>(m_ePack));
    clWriter.Write<uint8_t>(m_bHuge ? HugeFlag : 0);
    clWriter.Write<uint8_t>(byCopy);
    clWriter.Skip(2);
    clWriter.Write<uint32_t>(m_dwGeneration);
    clWriter.Write<uint32_t>(m_nKindHeaderRoom);
    clWriter.Write<uint32_t>(nSize);
    clWriter.Write<uint32_t>(dwChecksum(abyKindHeader.data(), nSize));
    StoreLE<uint16_t>(&abyFixed[ReplicaOffset], static_cast<uint16_t>(m_eReplica));
    abyFixed[ProgressOffset] = byProgress;
    std::memcpy(&abyFixed[AnalysisGUIDOffset], m_szAnalysisGUID, IdentificationSize);
    std::memcpy(&abyFixed[TableGUIDOffset], m_szTableGUID, IdentificationSize);
    // A file of the set takes the identity of its data file, unless it was found to belong to another.
    if (m_pclDataFile && !m_bForeign && m_pclDataFile->bIsOpen()) m_abySetIdentity = m_pclDataFile->m_abySetIdentity;
    std::memcpy(&abyFixed[SetIdentityOffset], m_abySetIdentity.data(), SetIdentitySize);
    StoreLE<uint32_t>(&abyFixed[FormatOffset], dwFixedChecksum(abyFixed));
    // Not through the mapping: a process cannot die halfway through a system call on one page.
    m_pclDisk->xWrite(FormatOffset, &abyFixed[FormatOffset], FixedEnd - FormatOffset);
    m_byKindHeaderCopy = byCopy;
}

void CVXFile::_xRewriteHeaders() {
    const ScopeFail clReadAgain([&] {
        // What is in memory gives way to what the file holds.
        const stState stKept = m_stState;
        __xbLoadHeaders();
        m_stState = stKept;
    });
    // Moved before and after, so that others read the headers again whichever moment this process dies at.
    ++m_stState.dwLayout;
    _xCommitState();
    __xWriteFixedHeader(_vxabyMakeKindHeader(), static_cast<uint8_t>(CVXFile::vxnGetReindexationInProgress()));
    ++m_stState.dwLayout;
    m_bStateChanged = true;
}

void CVXFile::SetMode(_eVMODE eMode, _eVLOCKMETHOD eMethod) {
    m_eMode = eMode;
    m_clLocks.SetLockMethod(eMethod);
}

void CVXFile::__InstallCoding() {
    m_clBuffer.Clear();
    m_clBuffer.SetCryptMethod(m_eCrypt);
    m_clBuffer.SetPackMethod(m_ePack);
    m_clBuffer.SetCryptKey(&m_abyKey);
    switch (m_eCrypt) {
    case eBUFFER_CRYPTMETHOD::None: m_pclCipher.Reset(); return;
    case eBUFFER_CRYPTMETHOD::HomeMade: m_pclCipher = MakeRef<CCryptHomeMade>(); break;
    case eBUFFER_CRYPTMETHOD::RC5Rounds12: m_pclCipher = MakeRef<CCryptRC5>(12); break;
    case eBUFFER_CRYPTMETHOD::RC5Rounds16: m_pclCipher = MakeRef<CCryptRC5>(16); break;
    }
    m_pclCipher->bSetCryptKey(&m_abyKey);
}

void CVXFile::SetCryptKey(const CryptKey* pKey) {
    const CryptKey abyKey = pKey ? *pKey : CryptKey{};
    if (abyKey == m_abyKey) return;
    m_abyKey = abyKey;
    if (m_bOpen) __InstallCoding();
    _vKeyChanged();
}

void CVXFile::Encipher(uint8_t* pbyData, uint32_t nSize) {
    if (m_pclCipher) m_pclCipher->Crypt(pbyData, nSize, nullptr);
}

void CVXFile::Decipher(uint8_t* pbyData, uint32_t nSize) {
    if (m_pclCipher) m_pclCipher->Uncrypt(pbyData, nSize, nullptr);
}

bool CVXFile::bSameFileSet(const CVXFile& clOther) const {
    return std::strcmp(m_szAnalysisGUID, clOther.m_szAnalysisGUID) == 0 &&
           std::strcmp(m_szTableGUID, clOther.m_szTableGUID) == 0;
}

bool CVXFile::xbBelongsToSet() {
    if (!m_pclDataFile || !m_pclDataFile->bIsOpen()) return true;
    const CReadScope clReading(*this);
    const SetIdentity& abyOfData = m_pclDataFile->m_abySetIdentity;
    const bool bOtherSet = bIsBound() && abyOfData != SetIdentity{} && m_abySetIdentity != abyOfData;
    // Each write moves the sequence number on, so an older copy is behind what the data file last saw of this file.
    // A change cut short between this file's state and the data file's leaves this one ahead: that is no damage.
    const bool bOlder = m_stState.llSequence < m_pclDataFile->llGetSeenSequence(dwIdFichier());
    m_bForeign = bOtherSet || bOlder;
    return !m_bForeign;
}

void CVXFile::xBindToSet(const char* pszAnalysisGUID, const char* pszTableGUID) {
    xInChange(nullptr, [&] {
        m_bForeign = false;
        if (pszAnalysisGUID) CopyIdentification(m_szAnalysisGUID, pszAnalysisGUID);
        if (pszTableGUID) CopyIdentification(m_szTableGUID, pszTableGUID);
        _xRewriteHeaders();
        // The data file writes down where this file now stands.
        if (m_pclLeader != this) m_pclLeader->m_bStateChanged = true;
    });
}

void CVXFile::xChangeGUID(const char* pszAnalysisGUID, const char* pszTableGUID) {
    xInChange(nullptr, [&] {
        if (pszAnalysisGUID) CopyIdentification(m_szAnalysisGUID, pszAnalysisGUID);
        if (pszTableGUID) CopyIdentification(m_szTableGUID, pszTableGUID);
        _xRewriteHeaders();
    });
}

void CVXFile::xSetTypeOfReplicat(_eVREPLICAT eType) {
    xInChange(nullptr, [&] {
        m_eReplica = eType;
        _xRewriteHeaders();
    });
}

void CVXFile::vxSetReindexationInProgress(int nProgress, bool) {
    _xCheckOpen(true);
    const auto byProgress = static_cast<uint8_t>(std::clamp(nProgress, 0, MaxProgress));
    m_bUnflushed = true;
    m_clBytes.xWrite(ProgressOffset, &byProgress, 1);
}

int CVXFile::vxnGetReindexationInProgress() {
    _xCheckOpen(false);
    uint8_t byProgress = 0;
    m_clBytes.xnRead(ProgressOffset, &byProgress, 1);
    return std::min<int>(byProgress, MaxProgress);
}

void CVXFile::xFlush() {
    if (m_bWritable) m_pclDisk->xFlush();
    m_bUnflushed = false;
}

void CVXFile::xFlushChanges() {
    if (m_bUnflushed) xFlush();
}
