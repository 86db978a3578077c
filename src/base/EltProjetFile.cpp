#include "base/EltProjetFile.h"

#include <algorithm>
#include <cstring>

#include "base/Ansi.h"
#include "base/LittleEndian.h"
#include "base/RZBuffer.h"
#include "base/SimpleBuffer.h"
#include "base/TString.h"
#include "base/XError.h"

namespace {

constexpr uint32_t CounterSize = 4;
constexpr uint32_t LinkSize = 8;
constexpr uint32_t PartCountSize = 4;
constexpr uint32_t TableEntrySize = 5;
constexpr uint32_t LanguageHeaderSize = 6;
constexpr uint32_t LanguageEntrySize = 6;

// Offsets within a version header.
constexpr uint32_t TableFieldOffset = 16;
constexpr uint32_t WriterFieldsOffset = 32;
constexpr uint32_t VersionVIOffset = 46;
constexpr uint32_t TableOffset = 57;

/// With its low four bits free, a format that every reader accepts.
constexpr uint32_t AlwaysReadableFormat = 0x2FFF0;
constexpr uint16_t WriterFileVersion[] = {14, 0, 0, 9, 3};
constexpr char WriterVersionVI[] = "01F140030f";
/// The option byte of a part that has not been written yet.
constexpr uint8_t Unwritten = 0xFF;
constexpr uint32_t MoveBlockSize = 1024 * 1024;

uint32_t dwMajorOf(uint32_t dwVersion) {
    return dwVersion >> 16;
}

}  // namespace

CEltProjetFile::CEltProjetFile(uint32_t dwType, int nVersion) : CRZFile(dwType), m_nVersionDemandee(nVersion) {}

CEltProjetFile::CEltProjetFile(IXStream* piStream, uint32_t dwType, int nVersion)
    : CRZFile(piStream), m_nVersionDemandee(nVersion) {
    SetIdFichier(dwType);
}

void CEltProjetFile::Close() {
    m_astParties.clear();
    m_astLangues.clear();
    CRZFile::Close();
}

CXError& CEltProjetFile::clBeginShortRead(uint32_t nExpected, uint32_t nRead) const {
    CXError& clError = clBeginFileError();
    clError.AddDebugMessage("##(CEltProjetFile)-Octet attendu=<%1$u>, octet lu=<%2$u>##", nExpected, nRead);
    return clError;
}

void CEltProjetFile::xThrowBadHeader(CXError& clError) const {
    const char* pszProduct = pszVerNomProduit() ? pszVerNomProduit() : "";
    const uint32_t dwMajor = wVersionMajeureRZ();
    const uint32_t dwMinor = wVersionMineureRZ();
    clError.AddUserMessage(err::VersionHeaderInvalid);
    if (dwMinor == 0)
        clError.AddUserMessage(err::WrittenByMajor, pszProduct, dwMajor);
    else
        clError.AddUserMessage(err::WrittenByMajorMinor, pszProduct, dwMajor, dwMinor);
    xThrowFileError();
}

void CEltProjetFile::xThrowBadPartie(CXError& clError, uint32_t nPartie) const {
    clError.AddUserMessage(err::PartReadFailed, nPartie);
    xThrowFileError();
}

// Reads what the file holds of a range. Unlike the stream's own read, it takes an offset beyond any stream's end.
uint32_t CEltProjetFile::xnReadAvailable(int64_t oOffset, void* pBuffer, uint32_t nSize) {
    uint32_t nRead = 0;
    if (oOffset < xoGetSize()) xRead(oOffset, pBuffer, nSize, &nRead);
    return nRead;
}

uint32_t CEltProjetFile::xnAvailable(int64_t oOffset, uint64_t llWanted) {
    return static_cast<uint32_t>(
        std::clamp<int64_t>(xoGetSize() - oOffset, 0, static_cast<int64_t>(std::min<uint64_t>(llWanted, UINT32_MAX))));
}

// Versions

void CEltProjetFile::xReadHeader(int64_t* poOffset) {
    CRZFile::xReadHeader(poOffset);
    uint8_t abyCounter[CounterSize];
    xRead(*poOffset, abyCounter, CounterSize);
    m_dwCptEnreg = LoadLE<uint32_t>(abyCounter);
    m_oPremiereVersion = *poOffset += CounterSize;

    const std::vector<int64_t> aoVersions = xLectureOffsetVersion();
    const auto nWanted = static_cast<uint32_t>(m_nVersionDemandee);
    const auto nCount = static_cast<uint32_t>(aoVersions.size());
    if (nWanted > nCount) {
        CXError& clError = clBeginFileError();
        clError.AddDebugMessage("##(CEltProjetFile)-Version demandée=<%1$u>, version max=<%2$u>##"_ansi, nWanted,
                                nCount);
        clError.AddUserMessage(err::VersionNotFound, nWanted);
        xThrowFileError();
    }
    xReadHeaderVersion(aoVersions[(nWanted ? nWanted : nCount) - 1]);
}

std::vector<int64_t> CEltProjetFile::xLectureOffsetVersion() {
    const int64_t oFileSize = xoGetSize();
    std::vector<int64_t> aoVersions;
    for (int64_t oVersion = m_oPremiereVersion;;) {
        aoVersions.push_back(oVersion);
        uint8_t abyLink[LinkSize] = {};
        const uint32_t nRead = xnReadAvailable(oVersion, abyLink, LinkSize);
        const auto oLink = LoadLE<int64_t>(abyLink);
        if (nRead < LinkSize || oLink < 0 || oLink >= oFileSize - oVersion) {
            CXError& clError = nRead < LinkSize ? clBeginShortRead(LinkSize, nRead) : clBeginFileError();
            clError.AddUserMessage(err::VersionLinkInvalid, pszGetName());
            xThrowFileError();
        }
        if (oLink == 0) return aoVersions;
        oVersion += oLink;
    }
}

int CEltProjetFile::xnNbVersion() {
    return static_cast<int>(xLectureOffsetVersion().size());
}

int64_t CEltProjetFile::xoGetOffsetVersion(int nVersion) {
    const std::vector<int64_t> aoVersions = xLectureOffsetVersion();
    if (nVersion < 0 || nVersion >= std::ssize(aoVersions)) return 0;
    return nVersion == 0 ? aoVersions.back() : aoVersions[nVersion - 1];
}

int CEltProjetFile::nRCFILEVERSION(int nIndex) const {
    return nIndex >= 0 && nIndex < std::ssize(m_awFileVersion) ? m_awFileVersion[nIndex] : 0;
}

std::vector<uint8_t> CEltProjetFile::xabyReadHeaderBytes(int64_t oOffset, uint64_t llSize) {
    uint32_t nRead = xnAvailable(oOffset, llSize);
    std::vector<uint8_t> abyBytes(nRead == llSize ? nRead : 0);
    if (!abyBytes.empty()) xRead(oOffset, abyBytes.data(), nRead, &nRead);
    if (nRead < llSize) xThrowBadHeader(clBeginShortRead(static_cast<uint32_t>(llSize), nRead));
    return abyBytes;
}

void CEltProjetFile::xReadHeaderVersion(int64_t oVersion) {
    const auto xRefuseFormat = [&](uint32_t dwExpected, uint32_t dwRead) {
        CXError& clError = clBeginFileError();
        clError.AddDebugMessage(
            "##(CEltProjetFile)-Version entete majeure attendu=<%1$u>, Version entete majeure lu=<%2$u>##", dwExpected,
            dwRead);
        xThrowBadHeader(clError);
    };
    m_astParties.clear();
    m_astLangues.clear();
    m_oVersion = oVersion;

    std::vector<uint8_t> abyBytes = xabyReadHeaderBytes(oVersion + LinkSize, TableFieldOffset - LinkSize);
    m_dwTailleVersion = LoadLE<uint32_t>(&abyBytes[0]);
    m_dwVersionEntete = LoadLE<uint32_t>(&abyBytes[4]);
    // From format 4 on, the header itself says which readers it allows.
    const uint32_t dwMajor = dwMajorOf(m_dwVersionEntete);
    const bool bTooNew = dwMajor <= 3 && dwMajor > dwMajorOf(m_dwVersionAEcrire);
    if (dwMajor == 0 || (bTooNew && (m_dwVersionEntete & ~0xFu) != AlwaysReadableFormat))
        xRefuseFormat(dwMajorOf(m_dwVersionAEcrire), dwMajor);

    abyBytes = xabyReadHeaderBytes(oVersion + TableFieldOffset, WriterFieldsOffset - TableFieldOffset);
    const int64_t oTable = dwMajor == 1 ? WriterFieldsOffset : LoadLE<int64_t>(abyBytes.data());

    m_awFileVersion = {};
    m_szVersionVI = {};
    if (dwMajor > 2 || (m_dwVersionEntete & 0xFFFF) != 0) {
        abyBytes = xabyReadHeaderBytes(oVersion + WriterFieldsOffset, TableOffset - WriterFieldsOffset);
        CByteReader clReader(abyBytes);
        const auto dwOldestReader = clReader.Read<uint32_t>();
        if (dwOldestReader > m_dwVersionAEcrire) xRefuseFormat(dwOldestReader, m_dwVersionAEcrire);
        for (uint16_t& wNumber : m_awFileVersion) wNumber = clReader.Read<uint16_t>();
        if (abyBytes.back() == 0) clReader.ReadBytes(m_szVersionVI.data(), m_szVersionVI.size());
    }

    if (oTable < 0 || oTable > xoGetSize()) xThrowBadHeader(clBeginShortRead(PartCountSize, 0));
    m_oTable = oVersion + oTable;
    const auto dwCount = LoadLE<uint32_t>(xabyReadHeaderBytes(m_oTable, PartCountSize).data());
    if (dwCount == 0) xThrowBadHeader(clBeginFileError());
    abyBytes = xabyReadHeaderBytes(m_oTable + PartCountSize, uint64_t{dwCount} * TableEntrySize);
    CByteReader clTable(abyBytes);
    m_dwNbPartie = dwCount;
    m_astParties.resize(dwCount);
    for (stPartie& stEntry : m_astParties) stEntry = {clTable.Read<uint8_t>(), clTable.Read<uint32_t>()};
}

void CEltProjetFile::xWriteCounter(int64_t oOffset) {
    uint8_t abyCounter[CounterSize];
    StoreLE<uint32_t>(abyCounter, m_dwCptEnreg);
    xWrite(oOffset, abyCounter, CounterSize);
}

void CEltProjetFile::xWriteLink(int64_t oVersion, int64_t oLink) {
    uint8_t abyLink[LinkSize];
    StoreLE<int64_t>(abyLink, oLink);
    xWrite(oVersion, abyLink, LinkSize);
}

void CEltProjetFile::xWriteHeader(int64_t* poOffset) {
    CRZFile::xWriteHeader(poOffset);
    m_dwCptEnreg = 1;
    xWriteCounter(*poOffset);
    m_oPremiereVersion = *poOffset += CounterSize;
    xWriteHeaderVersion(m_oPremiereVersion);
}

void CEltProjetFile::xWriteGeneralHeader(uint32_t dwCounter) {
    m_dwCptEnreg = dwCounter;
    xWriteCounter(m_oPremiereVersion - CounterSize);
    // A longer common header stays: the counter and the versions lie after it.
    if (dwMajorOf(m_dwVersionEntete) != dwMajorOf(m_dwVersionAEcrire) && dwTailleEntete() == dwTailleEnteteRZ()) {
        int64_t oOffset = m_oPremiereVersion - CounterSize - dwTailleEnteteRZ();
        CRZFile::xWriteHeader(&oOffset);
    }
    xWriteHeaderVersion(m_oVersion);
}

void CEltProjetFile::xWriteHeaderVersion(int64_t oVersion) {
    m_astParties.resize(m_dwNbPartie);
    std::vector<uint8_t> abyHeader(TableOffset + PartCountSize + m_astParties.size() * TableEntrySize);
    m_oVersion = oVersion;
    m_oTable = oVersion + TableOffset;
    m_dwTailleVersion = static_cast<uint32_t>(abyHeader.size() - LinkSize);
    m_dwVersionEntete = m_dwVersionAEcrire;
    std::ranges::copy(WriterFileVersion, m_awFileVersion.begin());
    std::ranges::copy(WriterVersionVI, m_szVersionVI.begin());

    CByteWriter clWriter(abyHeader);
    clWriter.Write<int64_t>(0);
    clWriter.Write<uint32_t>(m_dwTailleVersion);
    clWriter.Write<uint32_t>(m_dwVersionEntete);
    clWriter.Write<int64_t>(TableOffset);
    clWriter.Write<int64_t>(0);
    clWriter.Write<uint32_t>(m_dwVersionMiniLect);
    for (const uint16_t wNumber : m_awFileVersion) clWriter.Write<uint16_t>(wNumber);
    clWriter.WriteBytes(m_szVersionVI.data(), m_szVersionVI.size());
    clWriter.Write<uint32_t>(m_dwNbPartie);
    for (const stPartie& stEntry : m_astParties) {
        clWriter.Write<uint8_t>(stEntry.byOption);
        clWriter.Write<uint32_t>(stEntry.dwSize);
    }
    xWrite(oVersion, abyHeader.data(), static_cast<uint32_t>(abyHeader.size()));
    std::ranges::fill(m_astParties, stPartie{Unwritten, UINT32_MAX});
}

void CEltProjetFile::xCreeVersion() {
    const int64_t oNewest = xLectureOffsetVersion().back();
    const std::vector<stPartie> astKept = m_astParties;
    std::vector<CSimpleBuffer> aclData(astKept.size());
    for (uint32_t nPartie = 0; nPartie < astKept.size(); ++nPartie) xGetPartie(nPartie, &aclData[nPartie]);

    const int64_t oVersion = xoGetSize();
    xWriteHeaderVersion(oVersion);
    for (uint32_t nPartie = 0; nPartie < astKept.size(); ++nPartie) {
        const CSimpleBuffer& clData = aclData[nPartie];
        xInitPartie(nPartie, astKept[nPartie].byOption);
        xWrite(xoPlaceBlock(nPartie, clData.dwLng(), 0), clData.pGetConstBuffer(), clData.dwLng());
    }
    m_nVersionDemandee = 0;
    // Last, so that a copy that was cut short is never part of the chain.
    xWriteLink(oNewest, oVersion - oNewest);
}

void CEltProjetFile::xMoveDown(int64_t oFrom, int64_t oTo) {
    std::vector<uint8_t> abyBlock(xnAvailable(oFrom, MoveBlockSize));
    while (const uint32_t nRead = xnReadAvailable(oFrom, abyBlock.data(), static_cast<uint32_t>(abyBlock.size()))) {
        xWrite(oTo, abyBlock.data(), nRead);
        oFrom += nRead;
        oTo += nRead;
    }
    xSetSize(oTo);
}

void CEltProjetFile::xSupprimeVersion(int nVersion) {
    const std::vector<int64_t> aoVersions = xLectureOffsetVersion();
    const int nCount = static_cast<int>(aoVersions.size());
    if (nVersion == 0) nVersion = nCount;
    if (nCount == 1 || nVersion < 1 || nVersion > nCount) return;

    const int64_t oRemoved = aoVersions[nVersion - 1];
    const bool bWasLoaded = m_oVersion == oRemoved;
    if (nVersion == nCount) {
        xWriteLink(aoVersions[nVersion - 2], 0);
        xSetSize(oRemoved);
    } else {
        const int64_t oLink = aoVersions[nVersion] - oRemoved;
        xMoveDown(oRemoved + oLink, oRemoved);
        if (m_oVersion > oRemoved) {
            m_oVersion -= oLink;
            m_oTable -= oLink;
        }
    }
    if (m_nVersionDemandee > nVersion || m_nVersionDemandee == nCount) --m_nVersionDemandee;
    if (bWasLoaded) xReadHeaderVersion(nVersion == nCount ? aoVersions[nVersion - 2] : oRemoved);
}

uint32_t CEltProjetFile::dwGetTailleEntete(const void* pImage) {
    constexpr uint32_t SizeFieldOffset = dwTailleEnteteRZ() + CounterSize + LinkSize;
    return LoadLE<uint32_t>(static_cast<const uint8_t*>(pImage) + SizeFieldOffset) + SizeFieldOffset;
}

uint32_t CEltProjetFile::s_dwGetCptEnreg(const char* pszPath) {
    CRZFile clFile;
    clFile.xOpen(pszPath, eFORMAT::Ansi, eACCESS::Read);
    uint8_t abyCounter[CounterSize];
    clFile.xRead(clFile.dwTailleEntete(), abyCounter, CounterSize);
    return LoadLE<uint32_t>(abyCounter);
}

bool CEltProjetFile::s_bGetVersionVI(const char* pszPath, CTString* pclVersion) {
    CRZFile clFile;
    clFile.xOpen(pszPath, eFORMAT::Ansi, eACCESS::Read);
    char szVersion[sizeof WriterVersionVI + 1] = {};
    uint32_t nRead = 0;
    clFile.xRead(int64_t{clFile.dwTailleEntete()} + CounterSize + VersionVIOffset, szVersion, sizeof WriterVersionVI,
                 &nRead);
    *pclVersion = szVersion;
    return true;
}

// Reading parts

uint8_t CEltProjetFile::byGetOptionPartie(uint32_t nPartie) const {
    return nPartie < m_astParties.size() ? m_astParties[nPartie].byOption : 0;
}

bool CEltProjetFile::bIsMultiLanguage(uint32_t nPartie) const {
    return byGetOptionPartie(nPartie) & partoption::MultiLanguage;
}

int CEltProjetFile::nType2Partie(uint8_t byType) const {
    for (uint32_t nPartie = 0; nPartie < m_astParties.size(); ++nPartie)
        if (byGetTypePartie(nPartie) == (byType & partoption::TypeMask)) return static_cast<int>(nPartie);
    return -1;
}

bool CEltProjetFile::bPartieRZL(uint32_t nPartie) const {
    const uint8_t byType = byGetTypePartie(nPartie);
    return byType == 1 || byType == 3 || (byType == 0 && nPartie == 1);
}

int64_t CEltProjetFile::oGetOffsetPartie(uint32_t nPartie) const {
    int64_t oOffset = m_oVersion + LinkSize + m_dwTailleVersion;
    for (uint32_t i = 0; i < nPartie && i < m_astParties.size(); ++i) oOffset += m_astParties[i].dwSize;
    return oOffset;
}

void CEltProjetFile::xCheckPartie(uint32_t nPartie) const {
    if (nPartie >= m_astParties.size()) xThrowBadPartie(clBeginFileError(), nPartie);
}

CEltProjetFile::stBlock CEltProjetFile::xstWholePartie(uint32_t nPartie) const {
    xCheckPartie(nPartie);
    return {oGetOffsetPartie(nPartie), m_astParties[nPartie].dwSize, 0};
}

void CEltProjetFile::xReadBlock(uint32_t nPartie, const stBlock& stWhere, void* pBuffer) {
    const uint32_t nRead = xnReadAvailable(stWhere.oOffset, pBuffer, stWhere.dwSize);
    if (nRead < stWhere.dwSize) xThrowBadPartie(clBeginShortRead(stWhere.dwSize, nRead), nPartie);
}

std::vector<CEltProjetFile::stBlock> CEltProjetFile::xastReadLangues(uint32_t nPartie) {
    const stBlock stWhole = xstWholePartie(nPartie);
    uint8_t abyHeader[LanguageHeaderSize];
    xReadBlock(nPartie, {stWhole.oOffset, LanguageHeaderSize, 0}, abyHeader);
    const uint32_t dwTableSize = LoadLE<uint16_t>(abyHeader + 4) * LanguageEntrySize;
    if (LoadLE<uint32_t>(abyHeader) != 0 || LanguageHeaderSize + dwTableSize > stWhole.dwSize)
        xThrowBadPartie(clBeginFileError(), nPartie);

    std::vector<uint8_t> abyTable(dwTableSize);
    xReadBlock(nPartie, {stWhole.oOffset + LanguageHeaderSize, dwTableSize, 0}, abyTable.data());
    std::vector<stBlock> astBlocks;
    int64_t oBlock = stWhole.oOffset + LanguageHeaderSize + dwTableSize;
    for (CByteReader clTable(abyTable); clTable.nRemaining() > 0; oBlock += astBlocks.back().dwSize) {
        const int nLangue = clTable.Read<uint16_t>();
        astBlocks.push_back({oBlock, clTable.Read<uint32_t>(), nLangue});
    }
    if (oBlock > stWhole.oOffset + stWhole.dwSize) xThrowBadPartie(clBeginFileError(), nPartie);
    return astBlocks;
}

CEltProjetFile::stBlock CEltProjetFile::_xGetOffsetTailleMulti(uint32_t nPartie, int nLangue) {
    if (!bIsMultiLanguage(nPartie)) return xstWholePartie(nPartie);
    const std::vector<stBlock> astBlocks = xastReadLangues(nPartie);
    if (astBlocks.empty()) xThrowBadPartie(clBeginFileError(), nPartie);
    if (nLangue < 0) return astBlocks[std::clamp(-2 - nLangue, 0, static_cast<int>(astBlocks.size()) - 1)];

    stBlock stChosen = astBlocks.front();
    for (const stBlock& stCandidate : astBlocks) {
        if (stCandidate.nLangue != nLangue) continue;
        stChosen = stCandidate;
        if (nLangue > 0) break;
    }
    return stChosen;
}

uint32_t CEltProjetFile::dwGetTaillePartie(uint32_t nPartie, int nLangue) {
    return (nLangue == 0 ? xstWholePartie(nPartie) : _xGetOffsetTailleMulti(nPartie, nLangue)).dwSize;
}

int CEltProjetFile::xnNbLanguePartie(uint32_t nPartie) {
    xCheckPartie(nPartie);
    return bIsMultiLanguage(nPartie) ? static_cast<int>(xastReadLangues(nPartie).size()) : 1;
}

void CEltProjetFile::xGetLanguePartie(uint32_t nPartie, uint16_t* pwLangues) {
    xCheckPartie(nPartie);
    if (!bIsMultiLanguage(nPartie)) {
        clBeginFileError();
        xThrowFileError();
    }
    for (const stBlock& stLangue : xastReadLangues(nPartie)) *pwLangues++ = static_cast<uint16_t>(stLangue.nLangue);
}

// The block lies inside the file, so its size is safe to allocate.
CEltProjetFile::stBlock CEltProjetFile::xstLocate(uint32_t nPartie, int nLangue, int* pnLangueLue) {
    const stBlock stWhere = nLangue == 0 ? xstWholePartie(nPartie) : _xGetOffsetTailleMulti(nPartie, nLangue);
    const uint32_t nAvailable = xnAvailable(stWhere.oOffset, stWhere.dwSize);
    if (nAvailable < stWhere.dwSize || stWhere.oOffset > xoGetSize())
        xThrowBadPartie(clBeginShortRead(stWhere.dwSize, nAvailable), nPartie);
    if (pnLangueLue) *pnLangueLue = stWhere.nLangue;
    return stWhere;
}

void CEltProjetFile::xGetPartie(uint32_t nPartie, CRZBuffer* pclBuffer, int nLangue, int* pnLangueLue, int) {
    const stBlock stWhere = xstLocate(nPartie, nLangue, pnLangueLue);
    uint32_t nRead = 0;
    xSeek(stWhere.oOffset);
    pclBuffer->xSetAllFromFile(this, stWhere.dwSize, &nRead);
    if (nRead < stWhere.dwSize) xThrowBadPartie(clBeginShortRead(stWhere.dwSize, nRead), nPartie);
}

void CEltProjetFile::xGetPartie(uint32_t nPartie, CSimpleBuffer* pclBuffer, int nLangue, int* pnLangueLue, int) {
    const stBlock stWhere = xstLocate(nPartie, nLangue, pnLangueLue);
    pclBuffer->SetSize(stWhere.dwSize);
    xReadBlock(nPartie, stWhere, pclBuffer->pGetBuffer());
}

// Writing parts

void CEltProjetFile::SetNbPartie(uint32_t nCount) {
    m_astParties.resize(nCount);
    m_astLangues.clear();
    m_dwNbPartie = nCount;
}

void CEltProjetFile::xInitPartie(uint32_t nPartie, uint8_t byOption, int nLangues) {
    xCheckPartie(nPartie);
    m_astParties[nPartie].byOption = byOption;
    m_astLangues.resize(m_astParties.size());
    m_astLangues[nPartie] = {static_cast<uint16_t>(nLangues), 0};
}

void CEltProjetFile::xWriteTableEntry(uint32_t nPartie) {
    uint8_t abyEntry[TableEntrySize] = {m_astParties[nPartie].byOption};
    StoreLE<uint32_t>(abyEntry + 1, m_astParties[nPartie].dwSize);
    xWrite(m_oTable + PartCountSize + int64_t{nPartie} * TableEntrySize, abyEntry, TableEntrySize);
}

// Enters a block in the tables of the file, and gives the offset at which it is to be written.
int64_t CEltProjetFile::xoPlaceBlock(uint32_t nPartie, uint32_t dwSize, int nLangue) {
    xCheckPartie(nPartie);
    if (nPartie == 0) {
        xWriteGeneralHeader(m_dwCptEnreg + 1);
        xSetSize(oGetOffsetPartie(0));
    }
    stPartie& stEntry = m_astParties[nPartie];
    if (stEntry.byOption == Unwritten) stEntry.byOption = 0;

    const int64_t oPartie = oGetOffsetPartie(nPartie);
    int64_t oBlock = oPartie;
    if (bIsMultiLanguage(nPartie) && nLangue != 0) {
        m_astLangues.resize(m_astParties.size());
        stLangues& stCounts = m_astLangues[nPartie];
        if (stCounts.wWritten >= stCounts.wExpected) xThrowBadPartie(clBeginFileError(), nPartie);
        if (stCounts.wWritten == 0) {
            stEntry.dwSize = LanguageHeaderSize + stCounts.wExpected * LanguageEntrySize;
            std::vector<uint8_t> abyHeader(stEntry.dwSize);
            StoreLE<uint16_t>(&abyHeader[4], stCounts.wExpected);
            xWrite(oPartie, abyHeader.data(), stEntry.dwSize);
        }
        uint8_t abyRecord[LanguageEntrySize];
        StoreLE<uint16_t>(abyRecord, static_cast<uint16_t>(nLangue));
        StoreLE<uint32_t>(abyRecord + 2, dwSize);
        xWrite(oPartie + LanguageHeaderSize + stCounts.wWritten * LanguageEntrySize, abyRecord, LanguageEntrySize);
        ++stCounts.wWritten;
        oBlock += stEntry.dwSize;
        stEntry.dwSize += dwSize;
    } else {
        stEntry.dwSize = dwSize;
    }
    xWriteTableEntry(nPartie);
    return oBlock;
}

void CEltProjetFile::xAddPartie(uint32_t nPartie, CRZBuffer* pclBuffer, int nLangue) {
    xSeek(xoPlaceBlock(nPartie, pclBuffer->dwGetCodedSize(), nLangue));
    pclBuffer->xToFile(this, nullptr);
}

void CEltProjetFile::xEcrasePartie(uint32_t nPartie, CRZBuffer* pclBuffer) {
    const int64_t oPartie = xstWholePartie(nPartie).oOffset;
    const uint32_t dwSize = pclBuffer->dwGetCodedSize();
    // A later version must be neither overwritten nor cut off.
    const std::vector<int64_t> aoVersions = xLectureOffsetVersion();
    const auto itNext = std::ranges::upper_bound(aoVersions, m_oVersion);
    if (itNext != aoVersions.end() && oPartie + dwSize > *itNext) xThrowBadPartie(clBeginFileError(), nPartie);

    xSeek(oPartie);
    pclBuffer->xToFile(this, nullptr);
    m_astParties[nPartie].dwSize = dwSize;
    xWriteTableEntry(nPartie);
    if (nPartie + 1 == m_astParties.size() && itNext == aoVersions.end()) xSetSize(oPartie + dwSize);
}
