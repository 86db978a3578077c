/*
 * Puts a fixed 20-byte header in front of a file's own content and checks it whenever an existing
 * file is opened. Each public open runs the base class's open, decides whether the file counts as
 * new, and then writes the header from the object or reads it into the object. A refusal starts
 * the stream's error, adds a debug and a user message, and throws with the file's name. The static
 * queries need no `CRZFile` object: they fetch the raw header and pick single fields by offset.
 */
#include "base/RZFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "base/Ansi.h"
#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/StreamAlgorithms.h"
#include "base/XError.h"

namespace {

using HeaderBytes = std::array<uint8_t, CRZFile::dwTailleEnteteRZ()>;

// Both offsets follow the order of writing in `xWriteHeader`: signature and size take 4 bytes
// each, which gives 8; the type (4), minor version (2) and major version (1) then lead to 15. A
// change in that order must be repeated here.
constexpr std::size_t TypeOffset = 8;
constexpr std::size_t ProductOffset = 15;
/// Stands for the bytes that a short file lacks.
constexpr uint8_t Filler = 0xCD;

// Both ends of a range belong to it: 0x70006 is recognised, 0x70007 is not.
constexpr std::pair<uint32_t, uint32_t> KnownTypes[] = {
    {1, 0x10007},         {0x60001, 0x60001},   {0x70001, 0x70006},   {0x80001, 0x80002},   {0xA0001, 0xA0001},
    {0xB0001, 0xB0005},   {0xC0001, 0xC0005},   {0xD0001, 0xD0002},   {0xE0001, 0xE0003},   {0xF0001, 0xF0002},
    {0x100001, 0x100002}, {0x110001, 0x110001}, {0x120001, 0x120001}, {0x130001, 0x130001},
};

HeaderBytes xabyReadRawHeader(IXStream& clStream) {
    HeaderBytes abyHeader = {};
    clStream.xRead(0, abyHeader.data(), abyHeader.size());
    return abyHeader;
}

}  // namespace

CXError& CRZFile::clBeginFileError() const {
    return clBeginStreamError(_pclGetXError());
}

// Comes last in a refusal, after `clBeginFileError` and the messages, because it does not return.
void CRZFile::xThrowFileError() const {
    _pclGetXError()->AddInfo(EIT_SRCFILE, pszGetName());
    xThrowStreamError(_pclGetXError());
}

void CRZFile::xOpenEx(const char* pszName, eFORMAT eFormat, eACCESS eAccess, eSHARE eShare, eCREATE eCreate,
                      eFLAG eFlag, bool bForceHeader) {
    bool bCreated = false;
    CXFile::xOpen(pszName, eAccess, eShare, eCreate, eFlag, &bCreated);
    // `errno` still has to be that of the open, so no other call may come between. `OpenAlways`
    // counts as new unless `bCreated` is false and `errno` is EEXIST; the modes that are not named
    // here lead to reading.
    const bool bNew =
        eCreate == eCREATE::CreateAlways || (eCreate == eCREATE::OpenAlways && (bCreated || errno != EEXIST));
    xReadOrWriteHeader(bNew || bForceHeader, eFormat);
}

void CRZFile::xOpen(const char* pszName, eFORMAT eFormat, eACCESS eAccess, eSHARE eShare, eCREATE eCreate,
                    eFLAG eFlag) {
    xOpenEx(pszName, eFormat, eAccess, eShare, eCreate, eFlag, false);
}

void CRZFile::xReopen(eFORMAT eFormat, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag) {
    CXFile::xReopen(eAccess, eShare, eCreate, eFlag);
    // No creation flag is available here, so `errno` alone tells whether `OpenAlways` found an
    // existing file.
    xReadOrWriteHeader(eCreate == eCREATE::CreateAlways || (eCreate == eCREATE::OpenAlways && errno != EEXIST),
                       eFormat);
}

void CRZFile::xReadOrWriteHeader(bool bWrite, eFORMAT eFormat) {
    int64_t oOffset = 0;
    // Both header calls are virtual, so the override of a derived class runs and can continue at
    // the offset that the base version leaves.
    if (!bWrite) return xReadHeader(&oOffset);
    m_wFormat = static_cast<uint16_t>(eFormat);
    xWriteHeader(&oOffset);
}

void CRZFile::xWriteHeader(int64_t* poOffset) {
    // The members are set before the write, so the getters describe the new header from here on,
    // even if the write fails.
    m_dwTailleEntete = dwTailleEnteteRZ();
    m_wVersionMajeure = wVersionCouranteMajeureRZ();
    m_wVersionMineure = wVersionCouranteMineureRZ();
    m_byCodeProduit = byCodeProduitCourant();
    m_wReserve = 0;

    HeaderBytes abyHeader;
    CByteWriter clWriter(abyHeader);
    clWriter.Write<uint32_t>(mg_dwSignatureFichierTavrin);
    clWriter.Write<uint32_t>(m_dwTailleEntete);
    clWriter.Write<uint32_t>(m_dwIdFichier);
    // The minor version takes two bytes and comes before the major one, which is cut to a single
    // byte. The fields add up to exactly 20 bytes.
    clWriter.Write<uint16_t>(m_wVersionMineure);
    clWriter.Write<uint8_t>(static_cast<uint8_t>(m_wVersionMajeure));
    clWriter.Write<uint8_t>(m_byCodeProduit);
    clWriter.Write<uint16_t>(m_wFormat);
    clWriter.Write<uint16_t>(m_wReserve);

    uint32_t nWritten = 0;
    xWrite(*poOffset, abyHeader.data(), abyHeader.size(), &nWritten);
    // A partial write is refused too, and the offset then stays unchanged.
    if (nWritten < abyHeader.size()) {
        CXError& clError = clBeginFileError();
        clError.AddDebugMessage("##(IXStream)-A écrire=<%1$u>, écrit=<%2$u>##"_ansi, dwTailleEnteteRZ(), nWritten);
        clError.AddUserMessageFirst(err::HeaderWriteFailed, pszGetName());
        xThrowFileError();
    }
    *poOffset += nWritten;
}

void CRZFile::xReadHeader(int64_t* poOffset) {
    HeaderBytes abyHeader;
    // Gives missing bytes a fixed value, so the message shows a repeatable signature: a file with
    // only the bytes 4E 56 reports 0xCDCD564E.
    abyHeader.fill(Filler);
    uint32_t nRead = 0;
    xRead(*poOffset, abyHeader.data(), abyHeader.size(), &nRead);

    CByteReader clReader(abyHeader);
    const auto dwSignature = clReader.Read<uint32_t>();
    // The count is tested as well, since a 10-byte file can carry the right signature and still
    // lack most fields.
    if (dwSignature != mg_dwSignatureFichierTavrin || nRead < abyHeader.size()) {
        CXError& clError = clBeginFileError();
        clError.AddDebugMessage("##(CRZFile)-Signature gérée=<%1$u>, signature lue=<%2$u>##"_ansi,
                                mg_dwSignatureFichierTavrin, dwSignature);
        clError.AddUserMessageFirst(err::BadSignature, "14.0", pszGetName());
        xThrowFileError();
    }

    // From here the members take the values read, and a refusal further down does not restore
    // them.
    m_dwTailleEntete = clReader.Read<uint32_t>();
    const auto dwType = clReader.Read<uint32_t>();
    m_wVersionMineure = clReader.Read<uint16_t>();
    m_wVersionMajeure = clReader.Read<uint8_t>();
    m_byCodeProduit = clReader.Read<uint8_t>();
    m_wFormat = clReader.Read<uint16_t>();
    m_wReserve = clReader.Read<uint16_t>();

    // The adopted type stays in the object, so reopening it on a file of another type is refused
    // unless `SetIdFichier` is called first.
    if (m_dwIdFichier == filetype::Any) m_dwIdFichier = dwType;
    if (m_dwIdFichier != dwType) {
        CXError& clError = clBeginFileError();
        clError.AddDebugMessage("##(CRZFile)-Type demandé=<%1$u>, type lu=<%2$u>##"_ansi, m_dwIdFichier, dwType);
        clError.AddUserMessageFirst(err::WrongFileType, pszGetName());
        xThrowFileError();
    }
    // Only a smaller header is refused. A recorded size of 32 is accepted, and the offset then
    // also skips the 12 bytes that are not interpreted.
    if (m_dwTailleEntete < dwTailleEnteteRZ()) {
        CXError& clError = clBeginFileError();
        clError.AddDebugMessage("##(CRZFile)-Taille entête attendue=<%1$u>, Taille entête lue=<%2$u>##"_ansi,
                                dwTailleEnteteRZ(), m_dwTailleEntete);
        clError.AddUserMessageFirst(err::BadHeaderSize, pszGetName());
        xThrowFileError();
    }
    *poOffset += m_dwTailleEntete;
}

uint32_t CRZFile::xdwIdFichierInconnu(IXStream* piStream) {
    const HeaderBytes abyHeader = xabyReadRawHeader(*piStream);
    const bool bSigned = LoadLE<uint32_t>(abyHeader.data()) == mg_dwSignatureFichierTavrin;
    // The 0 for an unsigned file equals `filetype::Any`, so test it before using it as a requested
    // type.
    return bSigned ? LoadLE<uint32_t>(&abyHeader[TypeOffset]) : 0;
}

uint32_t CRZFile::xdwIdFichierInconnu(const char* pszName) {
    CDiskFile clFile;
    clFile.xOpen(pszName, eACCESS::Read);
    return xdwIdFichierInconnu(&clFile);
}

uint8_t CRZFile::byGetCodeProduit(const char* pszName) {
    // Tested first so that a missing file gives 0 instead of an open error. Since 0 also has a
    // product name, the result alone does not show that the file exists.
    if (!CDiskFile::bExist(pszName)) return 0;
    CDiskFile clFile;
    clFile.xOpen(pszName, eACCESS::Read);
    return xabyReadRawHeader(clFile)[ProductOffset];
}

bool CRZFile::bIdReconnu(uint32_t dwIdFichier) {
    return std::ranges::any_of(
        KnownTypes, [&](const auto& stTypes) { return dwIdFichier >= stTypes.first && dwIdFichier <= stTypes.second; });
}

bool CRZFile::s_bIsProjet(uint32_t dwIdFichier) {
    // Exact values, not a range: 0x10002 is recognised by `bIdReconnu` but is no project.
    return dwIdFichier == 1 || dwIdFichier == 0x101 || dwIdFichier == 0x1001 || dwIdFichier == 0x10001;
}

const char* CRZFile::s_pszVerNomProduit(uint8_t byCode) {
    switch (byCode) {
    case 0: return "Tavrin";
    case 6: return "Tavrin (product 6)";
    case 20: return "Tavrin (product 20)";
    case 30: return "Tavrin (product 30)";
    default: return nullptr;
    }
}
